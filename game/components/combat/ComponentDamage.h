#pragma once
// DAMAGE: the damage an entity deals on contact.

#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <span>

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
