#pragma once
// SHOP: a shop's stock.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

class CComponentShopDef : public IComponentDef {
public:
    explicit CComponentShopDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SHOP; }
};

class CComponentShop : public IComponent {
public:
    CComponentShop(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_SHOP; }
};
