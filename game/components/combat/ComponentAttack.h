#pragma once
// ATTACK: an entity's close attack.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <limits>
#include <span>
#include <string>

class CComponentAttackDef : public IComponentDef {
public:
    explicit CComponentAttackDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_ATTACK; }
    // The ATTACK_ARCHETYPE archetype when named.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetAttackArchetype() const { return attackArchetype; }
    float GetOffset() const { return offset; }
    float GetTimeDelay() const { return timeDelay; }
    bool UsesTargetPos() const { return useTargetPos; }

private:
    std::string attackArchetype;
    float offset = 0.0f;
    float timeDelay = 0.0f;
    bool useTargetPos = false;

    static std::span<const ComponentKeys::SKey<CComponentAttackDef>> Keys();
};

class CComponentAttack : public IComponent {
public:
    CComponentAttack(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_ATTACK; }
    float GetTimeSinceLastAttack() const { return timeSinceLastAttack; }
    float GetAttackDuration() const { return attackDuration; }

private:
    float timeSinceLastAttack = std::numeric_limits<float>::max(); // no attack yet
    float attackDuration = 2.0f;
};
