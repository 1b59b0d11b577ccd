#pragma once
// BRAIN_SHOOTBOOMERANG: a projectile that flies out and comes back.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

class CComponentShootBoomerangDef : public CComponentBrainDef {
public:
    explicit CComponentShootBoomerangDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTBOOMERANG; }

    float GetFlyTime() const { return flyTime; }
    float GetReturnSpeed() const { return returnSpeed; }
    bool GetReturnOnCollision() const { return returnOnCollision; }

private:
    float flyTime = 1.0f;
    float returnSpeed = 1.0f;
    bool returnOnCollision = false;

    static std::span<const ComponentKeys::SKey<CComponentShootBoomerangDef>> Keys();
};

class CComponentShootBoomerang : public CComponentBrain {
public:
    CComponentShootBoomerang(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTBOOMERANG; }
};
