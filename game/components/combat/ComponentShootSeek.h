#pragma once
// BRAIN_SHOOTSEEK: a projectile that seeks its target, bounces and may
// oscillate on its way.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>

class CComponentShootSeekDef : public CComponentBrainDef {
public:
    explicit CComponentShootSeekDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTSEEK; }

    std::uint32_t GetBounces() const { return bounces; }
    float GetSpeed() const { return speed; }
    bool GetStraightVelocity() const { return straightVelocity; }
    bool GetForceYZero() const { return forceYZero; }
    bool GetRandomStart() const { return randomStart; }
    float GetSeekScale() const { return seekScale; }
    float GetSeekDist() const { return seekDist; }
    bool GetOscMov() const { return oscMov; }
    float GetOscFreq() const { return oscFreq; }
    float GetOscAmp() const { return oscAmp; }
    float GetSeekTimer() const { return seekTimer; }

private:
    std::uint32_t bounces = 0u;
    float speed = 1.0f;
    bool straightVelocity = false;
    bool forceYZero = true;
    bool randomStart = false;
    float seekScale = 1.0f;
    float seekDist = 5.0f;
    bool oscMov = false;
    float oscFreq = 1.0f;
    float oscAmp = 1.0f;
    float seekTimer = 0.15f;

    static std::span<const ComponentKeys::SKey<CComponentShootSeekDef>> Keys();
};

class CComponentShootSeek : public CComponentBrain {
public:
    CComponentShootSeek(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SHOOTSEEK; }
    float GetSeekScale() const { return seekScale; }

private:
    float seekScale = 1.0f;
    CHandle<CEntity> seekTarget;
    CVector3 randomStart;
    CVector3 launchDirection;
};
