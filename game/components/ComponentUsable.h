#pragma once
// The base of every usable definition (family USABLE): it reads no keys
// beyond the common ones; each usable class files under USABLE.

#include "game/components/ComponentDef.h"

class CComponentUsableDef : public IComponentDef {
public:
    explicit CComponentUsableDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    EComponentType GetType() const override { return COMPONENT_USABLE; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }
};
