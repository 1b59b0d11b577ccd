#pragma once
// BUFFS: the buffs running on an entity.

#include "game/components/ComponentDef.h"

class CComponentBuffsDef : public IComponentDef {
public:
    explicit CComponentBuffsDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BUFFS; }
    bool HasClientPart() const override { return true; }

    // The owner's client is told of every buff change.
    bool GetNotifyClientGui() const { return notifyClientGui; }

private:
    bool notifyClientGui = false;
};
