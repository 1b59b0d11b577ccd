#pragma once
// BRAIN_TOTEMSLOW: a totem whose ray slows what it reaches.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

class CComponentBrainTotemSlowDef : public CComponentBrainDef {
public:
    explicit CComponentBrainTotemSlowDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_TOTEMSLOW; }
    // The brain base's, then the ray's archetype TOTEMSLOW_RAY.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetMaxDistance() const { return maxDistance; }

private:
    float maxDistance = 10.0f;

    static std::span<const ComponentKeys::SKey<CComponentBrainTotemSlowDef>> Keys();
};

class CComponentBrainTotemSlow : public CComponentBrain {
public:
    CComponentBrainTotemSlow(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainTotemSlow() override { CComponentBrainTotemSlow::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_TOTEMSLOW; }
    // Destroys the ray.
    void Deinit() override;

private:
    CHandle<CEntity> partner;
    CHandle<CEntity> ray; // between the two totems
};
