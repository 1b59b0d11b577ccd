#pragma once
// BRAIN_SHOOT_ENEMY: an enemy that shoots from a distance at one or more
// targets.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <vector>

class CComponentShootEnemyDef : public CComponentBrainDef {
public:
    explicit CComponentShootEnemyDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOT_ENEMY; }

    float GetMinDistance() const { return minDistance; }
    std::uint32_t GetNumTargets() const { return numTargets; }

private:
    float minDistance = 10.0f;
    std::uint32_t numTargets = 1u;

    static std::span<const ComponentKeys::SKey<CComponentShootEnemyDef>> Keys();
};

class CComponentShootEnemy : public CComponentBrain {
public:
    // The pause after a volley.
    static constexpr float kCoolDown = 1.0f;

    CComponentShootEnemy(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOT_ENEMY; }

    // Ready: shoots at every live target of its list within range, then
    // cools down for kCoolDown.
    void Update(float dt) override;
    bool Init() override;

    bool IsCoolingDown() const { return state == kCoolingDown; }

private:
    static constexpr std::int32_t kReady = 0;
    static constexpr std::int32_t kCoolingDown = 1;

    const CComponentShootEnemyDef* Def() const;
    void Fire();

    std::int32_t state = kReady;
    float timer = 0.0f;
    // Scratch list of the targets of one volley.
    std::vector<CHandle<CEntity>> targets;
};
