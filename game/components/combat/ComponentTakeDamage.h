#pragma once
// TAKE_DAMAGE: how an entity receives damage and shows it.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/components/StatModifierRegister.h"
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
    static constexpr std::size_t kResourceCount = 8;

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
    // The eight handles of the fixed effect and status resources.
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
    std::array<std::int32_t, kResourceCount> resourceHandles{-1, -1, -1, -1, -1, -1, -1, -1};

    static std::span<const ComponentKeys::SKey<CComponentTakeDamageDef>> Keys();
};

// An attacker's topmost owner and the seconds it still counts as recent.
struct SRecentAttacker {
    CHandle<CEntity> attacker;
    float timeLeft = 0.0f;
};

class CComponentTakeDamage : public IComponent, public IStatModifierRegister {
public:
    // Until PostInit reads the HEALTH stat.
    static constexpr float kStartHealth = 4.0f;

    CComponentTakeDamage(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentTakeDamage() override { CComponentTakeDamage::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_TAKE_DAMAGE; }

    // The shield's field of view and the damage switch from the definition.
    bool Init() override;
    // Health and previous health from the HEALTH stat, when there are stats.
    bool PostInit() override;
    // Ends the berserker state and destroys its effect entity.
    void Deinit() override;

    // Stand-ins (WorldStandins.cpp) until the damage logic lands.
    virtual float GetHealth() const;
    virtual void SetHealth(float value);
    virtual bool IsDead() const;
    // Back to the HEALTH stat, the dead flag cleared; nothing without stats.
    virtual void ResetHealth();
    virtual bool IgnoresDamage() const;
    // While positive, contacts deal no damage; Update will count it down.
    virtual void SetContactImmunity(float seconds);
    // The entities that hit this one.
    virtual const std::vector<CHandle<CEntity>>& GetHitters() const;

    float GetPreviousHealth() const { return previousHealth; }
    float GetHitEffectTimer() const { return hitEffectTimer; }
    float GetShieldFov() const { return shieldFov; }
    float GetContactImmunity() const { return contactImmunity; }
    const std::vector<SRecentAttacker>& GetRecentAttackers() const { return recentAttackers; }
    const CHandle<CEntity>& GetBerserkerEffect() const { return berserkerEffect; }

    // Stand-in state that the damage logic will own; the world's callers
    // and tests set it directly until then.
    bool dead = false;
    bool ignoresDamage = false; // IGNORE_DAMAGE, copied by Init
    std::vector<CHandle<CEntity>> hitters;

private:
    float health = kStartHealth;
    float previousHealth = kStartHealth;
    float hitEffectTimer = -1.0f; // not running
    float shieldFov = -1.0f;      // no shield
    float contactImmunity = 0.0f;
    bool berserker = false;
    CHandle<CEntity> berserkerEffect;
    CHandle<CEntity> lastAttacker;
    std::vector<SRecentAttacker> recentAttackers;
};
