#pragma once
// TRAIL: a trail of entities left behind a moving one, one piece every SPACE
// units; evading stops the row and its end starts it again where the entity is.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <string>

class CComponentTrailDef : public IComponentDef {
public:
    explicit CComponentTrailDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // A SPACE at or below the tolerance would never be covered and is
    // reported once: such a trail leaves nothing.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_TRAIL; }
    // The ARCHETYPE archetype, when named.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // The distance between two entities of the trail.
    float GetSpace() const { return space; }
    const std::string& GetArchetype() const { return archetype; }
    bool HasUsableSpace() const;

private:
    float space = 1.0f;
    std::string archetype;
};

class CComponentTrail : public IComponent {
public:
    CComponentTrail(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_TRAIL; }

    // The row starts at the entity's position.
    bool Init() override;
    // Whole SPACE steps from the last piece towards the entity, each a
    // piece; a piece that cannot be made leaves the rest for the next update.
    void Update(float dt) override;
    // Switching on starts the row again with a piece where the entity is.
    void SetEnabled(bool on) override;
    void OnEvadeChanged(bool evading) override;

    const CVector3& GetLastPiece() const { return lastPiece; }

private:
    bool SpawnPiece(const CVector3& at);

    CVector3 lastPiece;
};
