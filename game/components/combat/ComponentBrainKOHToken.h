#pragma once
// BRAIN_KOHTOKEN: the token of a hill game; no keys beyond the brain base.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/world/Handle.h"

class CComponentBrainKOHTokenDef : public CComponentBrainDef {
public:
    explicit CComponentBrainKOHTokenDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_KOHTOKEN; }
};

class CComponentBrainKOHToken : public CComponentBrain {
public:
    CComponentBrainKOHToken(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_KOHTOKEN; }

private:
    CHandle<CEntity> holder;
    CVector3 homePosition;
};
