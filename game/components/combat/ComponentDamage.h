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
    CComponentDamage(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentDamage() override { CComponentDamage::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_DAMAGE; }
    // Forgets the re-hit delays and the spawn-on-kill archetypes.
    void Deinit() override;

private:
    std::map<std::uint16_t, float> rehitDelays; // entity id to seconds left
    std::set<std::string> spawnOnKill;
};
