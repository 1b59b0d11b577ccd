#pragma once
// TAKE_DAMAGE: how an entity receives damage and shows it.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/StatModifierRegister.h"
#include "core/math/Vector3.h"
#include "game/world/Handle.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CComponentTakeDamageDef : public IComponentDef {
public:
    // The bits of the accepted-damage mask that the IGNORE_*_DAMAGE keys clear.
    static constexpr std::uint32_t kContactDamage = 1;
    static constexpr std::uint32_t kProjectileDamage = 2;
    static constexpr std::uint32_t kAttackDamage = 4;
    static constexpr std::uint32_t kExplosionDamage = 8;
    // The layout, the dead particles and the seven status textures.
    static constexpr std::size_t kResourceCount = 9;

    enum EDeadBehaviour : std::int32_t {
        DEAD_BEHAVIOUR_DESTROY = 0,
        DEAD_BEHAVIOUR_LEAVE_CORPSE = 1,
        DEAD_BEHAVIOUR_EXPLOSION = 2,
    };

    explicit CComponentTakeDamageDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // DEAD_PARTICLES is read only for the EXPLOSION behaviour.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_TAKE_DAMAGE; }
    bool HasClientPart() const override { return true; }
    // Each step only after the earlier ones succeeded: the health-bar layout,
    // DEAD_PARTICLES, BERSERKER_FX, PLAYER_DEAD_FX, the status textures.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetInvulnerableTime() const { return invulnerableTime; }
    float GetRedTime() const { return redTime; }
    std::int32_t GetDeadEvent() const { return deadEvent; }
    std::int32_t GetPersistentEvent() const { return persistentEvent; }
    std::int32_t GetDeadBehaviour() const { return deadBehaviour; }
    float GetCorpseTime() const { return corpseTime; }
    float GetGuiHealthOffset() const { return guiHealthOffset; }
    float GetGuiHealthScale() const { return guiHealthScale; }
    bool DrawsGuiHealth() const { return drawGuiHealth; }
    bool IsGodMode() const { return godMode; }
    bool IsLightSensitive() const { return lightSensitive; }
    bool IgnoresImpulse() const { return ignoreImpulse; }
    bool IgnoresDamage() const { return ignoreDamage; }
    std::uint32_t GetDamageOnChildDead() const { return damageOnChildDead; }
    float GetShieldFov() const { return shieldFov; }
    bool DamagesParent() const { return damageToParent; }
    bool IgnoresSelfDamage() const { return ignoreSelfDamage; }
    bool HasBossGui() const { return bossGui; }
    bool HealsOnKill() const { return healOnKill; }
    const std::string& GetName() const { return name; }
    // Every bit set but those of the ignored damage sources.
    std::uint32_t GetAcceptedDamage() const { return acceptedDamage; }
    bool SpawnsOnDamage() const { return spawnOnDamage; }
    const std::string& GetSpawnOnDamageArchetype() const { return spawnOnDamageArchetype; }
    const std::string& GetDeadParticles() const { return deadParticles; }
    const std::array<std::int32_t, kResourceCount>& GetResourceHandles() const { return resourceHandles; }

private:
    float invulnerableTime = 0.0f;
    float redTime = 0.2f;
    std::int32_t deadEvent = 1;
    std::int32_t persistentEvent = 0;
    std::int32_t deadBehaviour = DEAD_BEHAVIOUR_DESTROY;
    float corpseTime = 3.0f;
    float guiHealthOffset = 0.0f;
    float guiHealthScale = 1.0f;
    bool drawGuiHealth = false;
    bool godMode = false;
    bool lightSensitive = false;
    bool ignoreImpulse = false;
    bool ignoreDamage = false;
    std::uint32_t damageOnChildDead = 0;
    float shieldFov = -1.0f;
    bool damageToParent = false;
    bool ignoreSelfDamage = false;
    bool bossGui = false;
    bool healOnKill = true;
    std::string name;
    std::uint32_t acceptedDamage = 0xFFFFFFFFu;
    bool spawnOnDamage = false;
    std::string spawnOnDamageArchetype;
    std::string deadParticles;
    std::array<std::int32_t, kResourceCount> resourceHandles{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The two effect archetypes held, so that a release gives back only those.
    std::uint8_t archetypesHeld = 0;

    static std::span<const ComponentKeys::SKey<CComponentTakeDamageDef>> Keys();
};

// An attacker's topmost owner and the seconds it still counts as recent.
struct SRecentAttacker {
    CHandle<CEntity> attacker;
    float timeLeft = 0.0f;
};

// What a hit may skip or add, in the order callers pass them.
struct SDamageOptions {
    bool applyImpulseAlways = false; // hit reaction even without damage
    bool noHitReaction = false;
    bool noThorns = false;
    bool pierceGodMode = false;
    bool ignoreShield = false;
    bool contactHit = false; // respects the attacker's damage-component cooldown
    bool percentDamage = false; // the amount is a percentage of HEALTH
    bool noCritical = false;
    bool noBlock = false;
};

// The damage message a player's client shows (logic command 38, 8 bytes).
struct SDamageMessage {
    static constexpr std::uint16_t kCommand = 38;
    static constexpr std::size_t kSize = 8;
    static constexpr std::uint32_t kFlagCritical = 0x2;
    static constexpr std::uint32_t kFlagBlocked = 0x10;
    static constexpr std::uint32_t kFlagNoInvulnerability = 0x20;
    static constexpr std::uint32_t kFlagPercent = 0x40;

    std::uint16_t entityId = 0;
    std::uint16_t shown = 0;
    std::uint32_t flags = 0;

    void Write(std::uint8_t out[kSize]) const;
};

// The announcement of a player's resurrection (logic command 41, 8 bytes).
struct SPlayerHUDInfo {
    static constexpr std::uint16_t kCommand = 41;
    static constexpr std::size_t kSize = 8;
    static constexpr std::uint32_t kKindResurrection = 7;

    std::uint32_t kind = kKindResurrection;
    std::uint8_t playerSlot = 255;
    std::uint8_t other = 255;

    // The two bytes after the fields are zeros.
    void Write(std::uint8_t out[kSize]) const;
};

class CComponentTakeDamage : public IComponent, public IStatModifierRegister {
public:
    // Until PostInit reads the HEALTH stat.
    static constexpr std::uint32_t kStartHealth = 4;
    static constexpr float kTolerance = 1e-5f;
    static constexpr float kRecentAttackerTime = 0.5f;
    static constexpr float kSpawnOnDamageCooldown = 1.0f;
    static constexpr float kBerserkerRatio = 0.25f;
    // Snapshot flags word bits.
    static constexpr std::uint32_t kSnapshotInvulnerable = SnapshotLayout::kWord0Invulnerable;
    static constexpr std::uint32_t kSnapshotHurt = SnapshotLayout::kWord0Red;
    static constexpr std::uint32_t kSnapshotDead = SnapshotLayout::kWord0Dead;

    enum EDeathState : std::uint8_t { DEATH_STATE_ALIVE = 0, DEATH_STATE_CORPSE = 1 };

    CComponentTakeDamage(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentTakeDamage() override { CComponentTakeDamage::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_TAKE_DAMAGE; }

    void Update(float dt) override;
    // Contact damage from a damage dealer.
    void OnCollision(const SPhysicContactEx& contact) override;
    void WriteSnapshot(SNetEntityState& state) override;
    void WriteSpawnData(SNetPlayerBlock& block) override;
    void WriteOwnerData(SNetOwnerEntry& entry) override;
    // God mode, invulnerability time, death behaviour and shield from the definition.
    bool Init() override;
    // Health and the last seen maximum from the HEALTH stat, when there are stats.
    bool PostInit() override;
    // Ends the berserker state and destroys its effect entity.
    void Deinit() override;
    // CHILD_DEAD and CRIT_DONE.
    void HandleEntityEvent(const SEntityEvent& event) override;

    // The one way damage is taken; ignored hits simply return.
    void ApplyDamage(const CHandle<CEntity>& attacker, const CVector3& source, std::uint32_t amount, float impulseForce,
                     const SDamageOptions& options, std::uint32_t damageFlags);
    // Health back by the amount scaled by HEAL_MODIFIER, up to HEALTH; nothing
    // while no-healing is on.
    void Heal(std::uint32_t amount);
    // An extra life is spent on a resurrection, else the entity dies.
    void Kill(const CHandle<CEntity>& attacker);
    void Die(const CHandle<CEntity>& killer);
    void Resurrect();

    virtual bool IsDead() const;
    // Back to the HEALTH stat, alive again; the health stays without stats.
    virtual void ResetHealth();
    void ClampHealth();
    // Health against HEALTH in percent; 0 without stats or a positive HEALTH.
    float GetHealthPercent() const;
    std::uint32_t GetHealth() const { return health; }
    // World code and tests set health outright: truncated, negative is 0.
    void SetHealth(float value);
    virtual bool IgnoresDamage() const;

    void SetGodMode(bool on) { godMode = on; }
    void SetThorns(bool on) { thorns = on; }
    void SetHealHitter(bool on) { healHitter = on; }
    void SetHealthLocked(bool on) { healthLocked = on; }
    void SetNoHealing(bool on) { noHealing = on; }
    void SetBerserker(bool on, float value);
    void AddExtraLife() { ++extraLives; }
    void RemoveExtraLife();

    // While positive, contacts deal no damage and the entity shows as invulnerable.
    void SetContactImmunity(float seconds) { invulnerableDisplayTime = seconds; }
    float GetContactImmunity() const { return invulnerableDisplayTime; }
    // The root attacker counts as recent for the next half second.
    void RememberAttacker(const CHandle<CEntity>& attacker);

    std::uint32_t GetPreviousHealth() const { return lastMaximum; }
    std::int32_t GetExtraLives() const { return extraLives; }
    float GetInvulnerableTimeLeft() const { return invulnerableTimeLeft; }
    float GetHitEffectTimer() const { return hurtFlashTime; }
    float GetShieldFov() const { return shieldAngle; }
    bool IsGodMode() const { return godMode; }
    bool HasThorns() const { return thorns; }
    std::uint8_t GetDeathState() const { return deathState; }
    float GetTimeSinceDeath() const { return timeSinceDeath; }
    bool IsBerserkerApplied() const { return berserkerApplied; }
    float GetSpawnOnDamageCooldown() const { return spawnOnDamageCooldown; }
    const std::vector<SRecentAttacker>& GetRecentAttackers() const { return recentAttackers; }
    const CHandle<CEntity>& GetBerserkerEffect() const { return berserkerEffect; }

private:
    const CComponentTakeDamageDef* Def() const;
    // The maximum health: HEALTH truncated, 0 without stats.
    std::uint32_t MaximumHealth() const;
    void HitReaction(const CHandle<CEntity>& attacker, const CHandle<CEntity>& root, const CVector3& source,
                     float force, bool shielded, bool noInvulnerability);
    void SendDamageMessage(const CEntity& self, const CEntity* root, std::uint16_t shown, std::uint32_t flags);

    // One hit on its way through ApplyDamage's steps (ComponentTakeDamageHit.cpp).
    struct SHit;
    bool PassesContactCooldown(SHit& hit);
    void ScaleDamage(SHit& hit);
    void ApplyCriticalAndModifier(SHit& hit);
    void ReflectThorns(SHit& hit);
    void CheckShield(SHit& hit);
    bool TakeHit(SHit& hit);
    bool LoseHealth(SHit& hit);
    void HealOnDamage(SHit& hit);
    void TellAttacker(SHit& hit);
    void ForwardToParent(SHit& hit);
    void SpawnOnDamage(const SHit& hit);
    void UpdateBerserker();
    void EndBerserker();

    std::uint32_t health = kStartHealth;
    std::uint32_t lastMaximum = kStartHealth;
    std::int32_t extraLives = 0;
    float invulnerableDisplayTime = 0.0f;
    float invulnerableTime = 0.0f;
    float invulnerableTimeLeft = 0.0f;
    float hurtFlashTime = -1.0f; // not running
    bool godMode = false;
    bool thorns = false;
    std::uint8_t deathState = DEATH_STATE_ALIVE;
    float timeSinceDeath = 0.0f;
    bool berserker = false;
    float berserkerValue = 0.0f;
    bool berserkerApplied = false;
    CHandle<CEntity> berserkerEffect;
    std::int32_t deathBehaviour = CComponentTakeDamageDef::DEAD_BEHAVIOUR_DESTROY;
    float regenerationClock = 0.0f;
    float spawnOnDamageCooldown = -1.0f;
    CHandle<CEntity> lastAttacker;
    float shieldAngle = -1.0f; // no shield
    bool noHealing = false;
    bool healHitter = false;
    bool healthLocked = false;
    std::vector<SRecentAttacker> recentAttackers;
};
