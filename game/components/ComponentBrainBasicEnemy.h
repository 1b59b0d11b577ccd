#pragma once
// BRAIN_COMPOUND_BASICENEMY: a brain compound that may wait for a target to
// come within its activation radius.

#include "game/components/ComponentBrainCompound.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>

class CComponentBrainBasicEnemyDef : public CComponentBrainCompoundDef {
public:
    explicit CComponentBrainBasicEnemyDef(CArchetypeManager* manager) : CComponentBrainCompoundDef(manager) {}

    // The compound's Load (brain keys, then SUB_COMPONENTS), then its own keys.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_COMPOUND_BASICENEMY; }

    bool IsWaiting() const { return wait; }
    // Squared when given; -1 when not.
    float GetActivateRadius() const { return activateRadius; }

private:
    bool wait = false;
    float activateRadius = -1.0f;

    static std::span<const ComponentKeys::SKey<CComponentBrainBasicEnemyDef>> Keys();
};

// A brain compound whose mode picks which of its sub-brains (attack, chase,
// idle) run.
class CComponentBrainBasicEnemy : public CComponentBrainCompound {
public:
    CComponentBrainBasicEnemy(CEntity* entity, const IComponentDef* def) : CComponentBrainCompound(entity, def) {}

    enum EMode : std::int32_t { kAsleep = 0, kWaiting = 1, kAwake = 2, kAttacking = 3 };

    EComponentType GetType() const override { return COMPONENT_BRAIN_COMPOUND_BASICENEMY; }

    // Asleep, waiting, awake or attacking by the definition.
    bool PostInit() override;
    // Waiting: wakes on a player within the radius. Awake: holds the chase
    // while the target is in reach. Attacking: awake again once it is not.
    void Update(float dt) override;
    // Asleep or waiting: a touch by a live entity of the first player team
    // wakes it (asleep, with a chat line to every client).
    void OnCollision(const SPhysicContactEx& contact) override;
    // Only the attack's start and end, which switch the mode; nothing is
    // passed on to the brain or the sub-brains.
    void HandleEntityEvent(const SEntityEvent& event) override;

    // Switches the sub-brains and the navigation on and off for the mode;
    // attacking only holds the chase.
    void SetMode(std::int32_t newMode);
    std::int32_t GetMode() const { return mode; }

    static constexpr const char16_t* kWakeUpLine = u"Don't disturb sleeping spirits!";

private:
    IComponent* SubBrain(EComponentType type);

    std::int32_t mode = kAwake;
};
