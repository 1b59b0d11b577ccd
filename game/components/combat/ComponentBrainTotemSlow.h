#pragma once
// BRAIN_TOTEMSLOW: a totem whose ray slows what it reaches.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstddef>
#include <vector>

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
    static constexpr const char* kTotemArchetype = "TOTEM_SLOW";
    static constexpr std::size_t kMaxTotems = 4; // per parent
    static constexpr float kBuffTime = 2.0f;
    static constexpr double kSlowModifier = -0.6;

    CComponentBrainTotemSlow(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainTotemSlow() override { CComponentBrainTotemSlow::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_TOTEMSLOW; }
    // Links to the nearest totem of the parent not linked back, and slows
    // the foes its ray crosses.
    void Update(float dt) override;
    // The oldest of four totems of the same parent goes.
    bool Init() override;
    // Destroys the ray.
    void Deinit() override;

    const CHandle<CEntity>& GetLinked() const { return partner; }
    const CHandle<CEntity>& GetRay() const { return ray; }

private:
    const CComponentBrainTotemSlowDef* Def() const
    {
        return dynamic_cast<const CComponentBrainTotemSlowDef*>(GetDef());
    }
    // The parent's other totems within the radius, in the query's order.
    std::vector<CHandle<CEntity>> Siblings(float radius, bool includeInactive) const;
    CHandle<CEntity> FindLink() const;

    CHandle<CEntity> partner;
    CHandle<CEntity> ray; // between the two totems
};
