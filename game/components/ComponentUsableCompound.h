#pragma once
// USABLE_COMPOUND: one object offering several uses. Unlike the brain
// compound it files under its own type and always has both parts. Its own
// keys follow the sub-definitions; with REQUIRE_ALL_PLAYERS it keeps the
// sphere within which every player must stand.

#include "game/components/ComponentCompound.h"
#include "game/components/ComponentCompoundDef.h"
#include "game/components/ComponentKeys.h"
#include "game/components/ComponentUsable.h"
#include "game/world/WorldEvent.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CPhysicBody;
class CPhysicShape;
class CWorld;

class CComponentUsableCompoundDef
    : public CComponentCompoundDef<CComponentUsableDef, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND> {
public:
    // The handles AcquireResources fills, in this order.
    enum EHandle : std::uint32_t {
        HANDLE_USABLE_GUI,
        HANDLE_USING_GUI,
        HANDLE_LOCKED_GUI,
        HANDLE_NO_ENEMY_FREE_GUI,
        HANDLE_SPECIAL_TEXTURE,
        HANDLE_LOCK_PARTICLES,
        HANDLE_RADIUS_PARTICLES,
        HANDLE_COUNT,
    };

    explicit CComponentUsableCompoundDef(CArchetypeManager* manager) : CComponentCompoundDef(manager) {}
    ~CComponentUsableCompoundDef() override { CComponentUsableCompoundDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetBaseType() const override { return COMPONENT_USABLE_COMPOUND; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return true; }
    // The compound's, then the four layouts, the texture, the two particle
    // systems and the LOCK_ARCHETYPE archetype.
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t GetCharges() const { return charges; }
    float GetCooldown() const { return cooldown; }
    bool GetUpdateFxState() const { return updateFxState; }
    bool GetAutoUse() const { return autoUse; }
    float GetVisibilityDistance() const { return visibilityDistance; }
    float GetUseTime() const { return useTime; } // seconds
    const std::string& GetShowGuiMessage() const { return showGuiMessage; }
    bool GetDisableMinimap() const { return disableMinimap; }
    bool GetShowUsableGui() const { return showUsableGui; }
    float GetUsableGuiOffset() const { return usableGuiOffset; }
    const std::string& GetSpecialTexture() const { return specialTexture; }
    const std::string& GetLockParticles() const { return lockParticles; }
    const std::string& GetLockArchetype() const { return lockArchetype; }
    bool IsLockable() const { return lockable; }
    bool GetDissolveAfterUse() const { return dissolveAfterUse; }
    bool GetDisablePhysicWhenNoCharges() const { return disablePhysicWhenNoCharges; }
    const std::string& GetPlaySoundOnUse() const { return playSoundOnUse; }
    const std::string& GetPlaySoundOnStartUse() const { return playSoundOnStartUse; }
    const CVector3& GetLockParticlesScale() const { return lockParticlesScale; }
    float GetPlayerRadius() const { return playerRadius; }
    bool GetRequireAllPlayers() const { return requireAllPlayers; }
    const std::string& GetRadiusParticles() const { return radiusParticles; }
    std::int32_t GetEvent() const { return event; }
    std::int32_t GetWorldEvent() const { return worldEvent; }
    std::int32_t GetTeamTest() const { return teamTest; }
    // Only with REQUIRE_ALL_PLAYERS.
    const CPhysicShape* GetPlayerSphere() const { return playerSphere; }
    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetHandle(EHandle which) const { return handles[which]; }

private:
    std::int32_t charges = 1;
    float cooldown = 120.0f;
    bool updateFxState = false;
    bool autoUse = true;
    float visibilityDistance = -1.0f;
    float useTime = 0.0f;
    std::string showGuiMessage;
    bool disableMinimap = false;
    bool showUsableGui = true;
    float usableGuiOffset = 0.0f;
    std::string specialTexture;
    std::string lockParticles = "ParticleSystems/UsableLock.ps";
    std::string lockArchetype;
    bool lockable = false;
    bool dissolveAfterUse = false;
    bool disablePhysicWhenNoCharges = false;
    std::string playSoundOnUse;
    std::string playSoundOnStartUse;
    CVector3 lockParticlesScale{1.0f, 1.0f, 1.0f};
    float playerRadius = 5.0f;
    bool requireAllPlayers = false;
    std::string radiusParticles = "ParticleSystems/DoorRadius.ps";
    std::int32_t event = 44;
    std::int32_t worldEvent = 1;
    std::int32_t teamTest = 1;
    CPhysicShape* playerSphere = nullptr; // owned
    std::array<std::int32_t, HANDLE_COUNT> handles{-1, -1, -1, -1, -1, -1, -1};

    static std::span<const ComponentKeys::SKey<CComponentUsableCompoundDef>> Keys();
};

// One usable object with several kinds of use: it decides who may use it and
// when (charges, cooldown, lock, timed use, every player present) and tells
// every kind of each use.
class CComponentUsableCompound
    : public CComponentCompound<CComponentUsableDef, CComponentUsable, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND>,
      public IWorldEventListener {
public:
    using Compound = CComponentCompound<CComponentUsableDef, CComponentUsable, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND>;

    // Logic command telling the user's client which usable it used.
    static constexpr std::uint16_t kUsedCommand = 30;

    CComponentUsableCompound(CEntity* entity, const IComponentDef* def) : Compound(entity, def) {}
    ~CComponentUsableCompound() override { CComponentUsableCompound::Deinit(); }

    void Update(float dt) override;
    // The compound's Init, the definition's values, the lock entity (spawned
    // inactive) and the all-players sphere; always listens to world events.
    bool Init() override;
    // "CHARGES" refills to a new count, "COOLDOWN" replaces the cooldown.
    void ApplyParams(const CComponentParams& params) override;
    void Deinit() override;
    void OnCollision(const SPhysicContactEx& contact) override;
    void OnActiveChanged(bool active, float delay) override;
    void SetEnabled(bool on) override;
    void WriteSnapshot(SNetEntityState& state) override;
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader) override;
    // Every part in turn; the first that refuses decides.
    bool CanBeUsedBy(const CHandle<CEntity>& user) const override;
    // A room activated or completed in the usable's zone unlocks it.
    void OnWorldEvent(const SWorldEvent& event) override;

    // False (and nothing happens) while not ready, refused or locked. With a
    // use time the first call keeps the user and starts the countdown; the
    // use itself comes when the countdown ends.
    virtual bool Use(const CHandle<CEntity>& user);
    // A timed use running (unless ignored), or any part busy.
    virtual bool IsInUse(bool ignoreTimedUse) const;
    // A user came within (or left) the compound's range.
    void SetUserInRange(bool entered);
    // The user stops: an interrupted timed use starts over next time.
    void ReleaseUser(const CHandle<CEntity>& user);

    bool IsReady() const;
    bool IsAutoUse() const { return autoUse; }
    std::int32_t GetTeamTest() const;
    const std::string& GetShowGuiMessage() const;
    bool IsLocked() const { return locked; }
    bool IsLockable() const;
    void Lock();
    void Unlock();
    std::int32_t GetMaxCharges() const { return charges; }
    std::int32_t GetChargesLeft() const { return chargesLeft; }
    float GetCooldownTimer() const { return cooldownTimer; }
    float GetUseTimer() const { return useTimer; }
    bool IsTimedUseRunning() const { return timedUseRunning; }
    bool IsPromptShown() const { return promptShown; }
    bool IsVisible() const { return visible; }
    bool AreAllPlayersInside() const { return allPlayersInside; }
    int GetUsersInRange() const { return usersInRange; }
    const CHandle<CEntity>& GetLockEntity() const { return lockEntity; }
    const CPhysicBody* GetAllPlayersBody() const { return allPlayersBody; }

private:
    const CComponentUsableCompoundDef* CompoundDef() const;
    CWorld* World() const;
    // Every part, in list order.
    template <typename F> void ForEachPart(F&& f) const;
    void UpdateLockEntity(bool on);

    int charges = 1;
    int chargesLeft = 1;
    float cooldown = 0.0f;
    float cooldownTimer = 0.0f;
    bool waitingForRelease = false;
    float recentUseTimer = 0.0f;
    bool recentlyUsed = false;
    bool promptShown = false;
    bool autoUse = true;
    bool visible = false;
    float visibilityDistance = 0.0f;
    float useTimer = 0.0f;
    float useTime = 0.0f;
    bool timedUseRunning = false;
    int usersInRange = 0;
    bool locked = false;
    CHandle<CEntity> lockEntity;
    CPhysicBody* allPlayersBody = nullptr; // owned
    bool allPlayersInside = false;
    int playersInsideLastStep = 0;
    int playersInsideThisStep = 0;
    CWorld* listeningTo = nullptr;
};
