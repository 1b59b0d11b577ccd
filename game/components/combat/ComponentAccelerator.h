/*
 * Pairs the pad's shared definition, which reads one impulse value at load, with the component
 * that looks that value up at each collision and turns it into a push.
 */
#pragma once
// ACCELERATOR: a pad that speeds up what crosses it.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

class CComponentAcceleratorDef : public IComponentDef {
public:
    explicit CComponentAcceleratorDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        const bool ok = IComponentDef::Load(params, archetypeName);
        // Read even when the base load failed; the failure is still recorded through SetLoaded and
        // returned, so callers must go by the result and not by the impulse.
        impulse = params.GetFloat("IMPULSE", 50.0f);
        SetLoaded(ok);
        return ok;
    }
    EComponentType GetType() const override { return COMPONENT_ACCELERATOR; }
    bool HasClientPart() const override { return true; }

    float GetImpulse() const { return impulse; }

private:
    float impulse = 50.0f;
};

// Launches what touches it along its own facing.
class CComponentAccelerator : public IComponent {
public:
    CComponentAccelerator(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_ACCELERATOR; }
    void OnCollision(const SPhysicContactEx& contact) override;
};
