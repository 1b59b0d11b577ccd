#pragma once
// BRAIN_WALL_BOUNCE: movement that bounces off walls; no keys beyond the
// brain base. It keeps the velocity it started with.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"

class CComponentWallBounceDef : public CComponentBrainDef {
public:
    explicit CComponentWallBounceDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_WALL_BOUNCE; }
};

class CComponentWallBounce : public CComponentBrain {
public:
    CComponentWallBounce(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_WALL_BOUNCE; }
    // A red line along the initial velocity, on the ground plane.
    void DebugDraw(IDbgDraw& drawer) override;
    // The entity's velocity after the brain's PostInit becomes the initial one.
    bool PostInit() override;

    const CVector3& GetInitialVelocity() const { return bounceVelocity; }

private:
    CVector3 bounceVelocity;
};
