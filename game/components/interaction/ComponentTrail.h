#pragma once
// TRAIL: a trail of entities left behind a moving one.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <string>

class CComponentTrailDef : public IComponentDef {
public:
    explicit CComponentTrailDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_TRAIL; }
    // The ARCHETYPE archetype, when named.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // The distance between two entities of the trail.
    float GetSpace() const { return space; }
    const std::string& GetArchetype() const { return archetype; }

private:
    float space = 1.0f;
    std::string archetype;
};

class CComponentTrail : public IComponent {
public:
    CComponentTrail(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_TRAIL; }

private:
    CVector3 lastPosition;
};
