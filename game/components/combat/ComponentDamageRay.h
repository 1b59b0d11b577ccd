#pragma once
// BRAIN_DAMAGERAY: a ray that hurts what it touches at intervals.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

class CComponentDamageRayDef : public CComponentBrainDef {
public:
    explicit CComponentDamageRayDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_DAMAGERAY; }
    // The brain base's, then the ray's archetype SKELETONHEAD_RAY.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetMaxDistance() const { return maxDistance; }
    float GetDamageTime() const { return damageTime; }
    float GetDamageMod() const { return damageMod; }

private:
    float maxDistance = 10.0f;
    float damageTime = 0.25f;
    float damageMod = 0.3f;

    static std::span<const ComponentKeys::SKey<CComponentDamageRayDef>> Keys();
};

class CComponentDamageRay : public CComponentBrain {
public:
    CComponentDamageRay(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentDamageRay() override { CComponentDamageRay::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_DAMAGERAY; }
    // Destroys the ray.
    void Deinit() override;

private:
    CHandle<CEntity> carrier;
    [[maybe_unused]] bool dropped = false;
    CHandle<CEntity> ray;
};
