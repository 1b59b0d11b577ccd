#pragma once
// ENERGYBALL: a ball of energy that hurts what it touches, within a sphere
// of RADIUS that Load makes (and fails without).

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>
#include <string>

class CPhysicBody;

class CPhysicShape;

class CComponentEnergyBallDef : public IComponentDef {
public:
    explicit CComponentEnergyBallDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentEnergyBallDef() override { CComponentEnergyBallDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_ENERGYBALL; }
    bool HasClientPart() const override { return true; }
    // The particle system by name.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetRadius() const { return radius; }
    const std::string& GetParticleSystem() const { return particleSystem; }
    std::int32_t GetParticleSystemHandle() const { return particleSystemHandle; }
    const CPhysicShape* GetSphere() const { return sphere; }

private:
    CPhysicShape* sphere = nullptr; // owned reference
    float radius = 2.0f;
    std::string particleSystem;
    std::int32_t particleSystemHandle = -1;
};

// A sensor while it moves; its owner catches it (and it is gone) once the
// catch delay has run out.
class CComponentEnergyBall : public IComponent {
public:
    static constexpr float kCatchDelay = 1.5f;
    static constexpr std::uint32_t kFlagMoving = 0x1000000;
    static constexpr std::uint32_t kFlagStill = 0x20000;

    CComponentEnergyBall(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentEnergyBall() override { CComponentEnergyBall::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ENERGYBALL; }
    void Update(float dt) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    void SetEnabled(bool on) override;
    void WriteSnapshot(SNetEntityState& state) override;
    // The sensor sphere; false without a physics world or a shape.
    bool Init() override;
    bool PostInit() override;
    // Removes the sphere.
    void Deinit() override;

    bool IsActive() const { return active; }
    float GetCatchDelay() const { return catchDelay; }
    CPhysicBody* GetSphere() const { return sphere; }

private:
    void PlaceSphere();

    bool active = true; // moving
    CPhysicBody* sphere = nullptr; // owned
    float catchDelay = kCatchDelay;
};
