#pragma once
// BRAIN_FOLLOWER: an entity that follows its owner; no keys beyond the
// brain base.

#include "game/components/ComponentBrain.h"
#include "game/world/Handle.h"

class CComponentFollowerDef : public CComponentBrainDef {
public:
    explicit CComponentFollowerDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_FOLLOWER; }
};

class CComponentFollower : public CComponentBrain {
public:
    CComponentFollower(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_FOLLOWER; }

private:
    CHandle<CEntity> followed;
};
