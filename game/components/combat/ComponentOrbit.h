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
    ~CComponentOrbit() override { CComponentOrbit::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_ORBIT; }
    void Update(float dt) override;
    // Placed on its circle round a live owner; without one it stays where
    // it was spawned.
    bool Init() override;
    // Still and ghosted, its collision actions off while it circles.
    bool PostInit() override;
    void Deinit() override { CComponentBrain::Deinit(); }
    // LAUNCH_ORBIT_ENTITIES sends it off along its angle at the event's speed.
    void HandleEntityEvent(const SEntityEvent& event) override;

    float GetRadius() const { return radius; }
    float GetHeight() const { return height; }
    float GetAngle() const { return angle; }
    bool IsOrbiting() const { return orbiting; }

private:
    const CComponentOrbitDef* Def() const { return static_cast<const CComponentOrbitDef*>(GetDef()); }

    float angle = 0.0f;
    float radius = 1.0f;
    float timeWithoutOwner = 0.0f;
    float height = 1.0f;
    CVector3 lastPosition;
    bool orbiting = true;
};
