#pragma once
// TAKE_DAMAGE: how an entity receives damage and shows it.

#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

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
