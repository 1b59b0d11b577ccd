#pragma once
// USABLE_PHYSIC_DISABLE: a use that turns an entity's body off.

#include "game/components/ComponentUsable.h"

class CComponentUsablePhysicDisableDef : public CComponentUsableDef {
public:
    explicit CComponentUsablePhysicDisableDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_PHYSIC_DISABLE; }
};

class CComponentUsablePhysicDisable : public CComponentUsable {
public:
    CComponentUsablePhysicDisable(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_PHYSIC_DISABLE; }
    // Turns off this entity's PHYSIC component, when it has one.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
};
