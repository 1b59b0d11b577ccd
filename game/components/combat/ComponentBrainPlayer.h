#pragma once
// BRAIN_PLAYER: the brain of a player's avatar. Each step it turns the
// owning player's input record into movement, turning and shots in the
// carried weapon's shoot mode (straight, an aimed lob with a ground marker,
// a charged shot), or into a three-step melee combo in frenzy; it keeps the
// idle time, emotes, PvP hits and the dragged object for the snapshot.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/components/ShootMode.h"
#include "game/components/StatModifierRegister.h"
#include "game/world/Handle.h"

#include <array>
#include <cstdint>
#include <string>

struct SPlayerInput;

class CComponentBrainPlayerDef : public CComponentBrainDef {
public:
    explicit CComponentBrainPlayerDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_PLAYER; }
    bool HasClientPart() const override { return true; }
    // The brain base's, then the TARGET_MARK archetype.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetTargetMark() const { return targetMark; }
    bool GetSlowOnShoot() const { return slowOnShoot; }
    float GetHideTime() const { return hideTime; }

private:
    std::string targetMark;
    bool slowOnShoot = false;
    float hideTime = 4.0f;

    static std::span<const ComponentKeys::SKey<CComponentBrainPlayerDef>> Keys();
};

class CComponentBrainPlayer : public CComponentBrain, public IStatModifierRegister {
public:
    static constexpr std::int32_t kEmoteMessage = 37;
    static constexpr std::int32_t kMaxEmote = 3;
    static constexpr float kEmoteTime = 3.0f;
    static constexpr std::uint32_t kHistorySize = 10;
    // Lag compensation rewinds at most this many ticks.
    static constexpr std::int32_t kMaxRewindTicks = 8;
    // The aimed lob's marker: where it starts, how fast it moves out and how far.
    static constexpr float kMarkStart = 3.0f;
    static constexpr float kMarkSpeed = 6.0f;
    static constexpr float kMarkRange = 10.0f;
    static constexpr float kLobAngleDegrees = 75.0f;
    // The charged shot: charge per second, the least a release fires with,
    // and the speed of a full charge.
    static constexpr float kChargeRate = 1.25f;
    static constexpr float kMinCharge = 0.25f;
    static constexpr float kChargedShotSpeed = 45.0f;
    // How far ahead a frenzy stroke appears.
    static constexpr float kStrokeDistance = 1.5f;

    CComponentBrainPlayer(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainPlayer() override { CComponentBrainPlayer::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_PLAYER; }

    void Update(float dt) override;
    // One re-simulated step: moves and turns, never fires nor charges.
    void UpdateExtrapolate(std::int32_t ticks, float dt) override;
    // Contacts reach the dragged object too.
    void OnCollision(const SPhysicContactEx& contact) override;
    // The player bits go into the second flag word, where the client reads them.
    void WriteSnapshot(SNetEntityState& state) override;
    void WriteOwnerData(SNetOwnerEntry& record) override;
    // The brain's: the player block is filled by the other components.
    void WriteSpawnData(SNetPlayerBlock& block) override { CComponentBrain::WriteSpawnData(block); }
    // Spawns the target marker, inactive.
    bool Init() override;
    // Destroys the target marker.
    void Deinit() override;
    void HandleEntityEvent(const SEntityEvent& event) override;
    void OnNetworkTick() override;
    // Emote (37) from the owning player: one byte, at most 3.
    void HandleMessage(std::int32_t kind, std::uint8_t playerIndex, CBitReader& reader) override;
    void OnWorldEvent(const SWorldEvent& event) override;
    void OnAnimEvent(const Anim::SAnimEvent& event) override;

    void MoveFromInput(float dt);
    void ProcessInput(float dt, bool replay);
    void ShootNormal(float dt, bool replay);
    void UpdateTargetMark(float dt, bool replay);
    void UpdateChargeShot(float dt, bool replay);
    void SetShootMode(EShootMode mode);
    void SetTavorakMode(bool on);

    EShootMode GetShootMode() const { return shootMode; }
    float GetCharge() const { return charge; }
    float GetAimAngle() const { return aimAngle; }
    bool IsFiring() const { return firing; }
    bool IsTavorakMode() const { return frenzy; }
    bool IsComboPending() const { return comboPending; }
    std::uint32_t GetComboStep() const { return comboStep; }
    float GetIdleTime() const { return idleTime; }
    std::int32_t GetEmote() const { return emote; }
    float GetEmoteTime() const { return emoteTime; }
    std::int32_t GetPvpHitCount() const { return pvpHits; }
    std::uint8_t GetWeaponByte() const { return weaponByte; }
    const CHandle<CEntity>& GetDraggedObject() const { return draggedObject; }
    const CHandle<CEntity>& GetTargetMark() const { return targetMark; }

private:
    const CComponentBrainPlayerDef* PlayerDef() const;
    // The owning player's record; null for an owner index beyond the slots or
    // a slot whose player left, and then the avatar neither moves nor fires.
    const SPlayerInput* Input() const;
    float HideTime() const;
    void SetTargetMarkActive(bool on);
    // Whether the brain was in a special state at the tick ticksBack network
    // ticks ago; ticks before the history began count as not special.
    bool WasInSpecialState(std::int32_t ticksBack) const;

    EShootMode shootMode = SHOOT_MODE_NORMAL;
    float charge = 0.0f;
    float aimAngle = 0.0f; // degrees
    CHandle<CEntity> draggedObject;
    std::uint8_t weaponByte = 0;
    bool firing = false;
    CHandle<CEntity> targetMark; // the marker entity its aiming moves
    bool slowOnShoot = false;
    bool frenzy = false;
    bool comboPending = false;
    std::uint32_t comboStep = 0;
    std::array<bool, kHistorySize> specialHistory{};
    std::uint32_t historyCount = 0;
    float idleTime = 0.0f;
    std::int32_t emote = 0;
    float emoteTime = 0.0f;
    std::int32_t pvpHits = 0;
};
