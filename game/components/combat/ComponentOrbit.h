#pragma once
// BRAIN_ORBIT: an entity that circles its owner.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

class CComponentOrbitDef : public CComponentBrainDef {
public:
    explicit CComponentOrbitDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_ORBIT; }

    float GetSpeed() const { return speed; }
    float GetOrbitDist() const { return orbitDist; }
    bool GetOscMov() const { return oscMov; }
    float GetOscFreq() const { return oscFreq; }
    float GetOscAmp() const { return oscAmp; }
    float GetDestroyTime() const { return destroyTime; }

private:
    float speed = 0.5f;
    float orbitDist = 1.0f;
    bool oscMov = false;
    float oscFreq = 1.0f;
    float oscAmp = 1.0f;
    float destroyTime = 0.0f;

    static std::span<const ComponentKeys::SKey<CComponentOrbitDef>> Keys();
};

class CComponentOrbit : public CComponentBrain {
public:
    CComponentOrbit(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_ORBIT; }
    float GetRadius() const { return radius; }
    float GetHeight() const { return height; }
    bool IsOrbiting() const { return orbiting; }

private:
    float radius = 1.0f;
    float height = 1.0f;
    bool orbiting = true;
    CVector3 lastPosition;
};
