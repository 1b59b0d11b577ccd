#pragma once
// LOA: the chat of a player's own client; made only for the owner.

#include "game/components/ComponentDef.h"

class CComponentLoaDef : public IComponentDef {
public:
    explicit CComponentLoaDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LOA; }
    bool HasClientPart() const override { return true; }
    bool IsOwnerOnly() const override { return true; }
};
