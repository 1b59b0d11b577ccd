#pragma once
// DAMAGE: the damage an entity deals on contact.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>

class CComponentDamageDef : public IComponentDef {
public:
    explicit CComponentDamageDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_DAMAGE; }

    float GetImpulseForce() const { return impulseForce; }
    float GetTimeBetweenDamages() const { return timeBetweenDamages; }
    float GetHealFactorOnDamage() const { return healFactorOnDamage; }
    bool AppliesImpulseFromParent() const { return applyImpulseFromParent; }
    bool DamagesAll() const { return damageAll; }
    bool AppliesImpulseAlways() const { return applyImpulseAlways; }
    bool IsPercentDamage() const { return percentDamage; }

private:
    float impulseForce = 0.0f;
    float timeBetweenDamages = 1.0f;
    float healFactorOnDamage = 0.0f;
    bool applyImpulseFromParent = false;
    bool damageAll = false;
    bool applyImpulseAlways = false;
    bool percentDamage = false;

    static std::span<const ComponentKeys::SKey<CComponentDamageDef>> Keys();
};

class CComponentDamage : public IComponent {
public:
    // The spawn parameter that hands on-kill archetypes to what a dealer
    // spawns; the parameter maps hold no lists, so the names travel as one
    // text, separated by commas.
    static constexpr const char* kSpawnOnKillParam = "SPAWN_ON_KILL";
    static constexpr char kSpawnOnKillSeparator = ',';

    CComponentDamage(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentDamage() override { CComponentDamage::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_DAMAGE; }

    // The cooldowns run down; those at or below 0 are dropped.
    void Update(float dt) override;
    bool Init() override;
    // SPAWN_ON_KILL names join the on-kill set.
    void ApplyParams(const CComponentParams& params) override;
    // Forgets the cooldowns and the spawn-on-kill archetypes.
    void Deinit() override;

    bool IsInCooldownFor(const CHandle<CEntity>& victim) const;
    void RegisterHit(const CHandle<CEntity>& victim);
    // Every victim may be hit again at once (a returning boomerang).
    void ClearCooldowns() { rehitDelays.clear(); }
    // Spawns the on-kill archetypes where a victim died, handing them the set
    // and the DAMAGE stat so that chains go on.
    void OnVictimKilled(const CVector3& position);
    void AddSpawnOnKill(const std::string& names);

    float GetImpulseForce() const { return impulseForce; }
    bool AppliesImpulseAlways() const { return applyImpulseAlways; }
    bool DamagesAll() const { return damageAll; }
    bool IsPercentDamage() const;
    float GetHealFactorOnDamage() const;
    bool AppliesImpulseFromParent() const;
    const std::set<std::string>& GetSpawnOnKill() const { return spawnOnKill; }
    const std::map<std::uint16_t, float>& GetCooldowns() const { return rehitDelays; }

    static std::string JoinNames(const std::set<std::string>& names);

private:
    const CComponentDamageDef* Def() const;

    float impulseForce = 0.0f;
    std::map<std::uint16_t, float> rehitDelays; // entity id to seconds left
    std::set<std::string> spawnOnKill;
    bool damageAll = false;
    bool applyImpulseAlways = false;
};
