#pragma once
// LIFE_TIME: an entity that lives for a while. A client may spawn an
// entity of its own that has one, so it counts as client-only although it
// also runs on the server.

#include "game/components/ComponentDef.h"

class CComponentLifeTimeDef : public IComponentDef {
public:
    explicit CComponentLifeTimeDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LIFE_TIME; }
    bool HasClientPart() const override { return true; }
    bool IsClientOnly() const override { return true; }
};
