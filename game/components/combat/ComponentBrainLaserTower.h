#pragma once
// BRAIN_LASER_TOWER: a tower that wakes when something comes within its
// awake sphere, turns its laser towards it and attacks inside its attack
// sphere. Both spheres are made by Load; without them it fails.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

class CPhysicBody;

class CPhysicShape;

class CComponentBrainLaserTowerDef : public CComponentBrainDef {
public:
    explicit CComponentBrainLaserTowerDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}
    ~CComponentBrainLaserTowerDef() override { CComponentBrainLaserTowerDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_LASER_TOWER; }
    // The brain base's, then the LASER_ARQ archetype and WATCHER_TARGET.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetMinRotationSpeed() const { return minRotationSpeed; }
    float GetMaxRotationSpeed() const { return maxRotationSpeed; }
    float GetFov() const { return fov; }
    float GetChaseSpeed() const { return chaseSpeed; }
    bool GetAlwaysAwake() const { return alwaysAwake; }
    bool GetAllowInvertSpeed() const { return allowInvertSpeed; }
    const std::string& GetLaserArchetype() const { return laserArchetype; }
    float GetAttackRadius() const { return attackRadius; }
    const CVector3& GetOffset() const { return offset; }
    std::int32_t GetWorldEvent() const { return worldEvent; }
    float GetAwakeRadius() const { return awakeRadius; }
    const CPhysicShape* GetAwakeSphere() const { return awakeSphere; }
    const CPhysicShape* GetAttackSphere() const { return attackSphere; }

private:
    CPhysicShape* awakeSphere = nullptr; // owned
    CPhysicShape* attackSphere = nullptr; // owned
    float minRotationSpeed = 0.0f; // radians
    float maxRotationSpeed = 0.0f; // radians
    float chaseSpeed = 2.5f;
    float fov = 0.0f; // radians
    float attackRadius = 10.0f;
    std::string laserArchetype;
    bool alwaysAwake = true;
    bool allowInvertSpeed = true;
    std::int32_t worldEvent = 1;
    CVector3 offset;
    float awakeRadius = 20.0f;

    static std::span<const ComponentKeys::SKey<CComponentBrainLaserTowerDef>> Keys();
};

class CComponentBrainLaserTower : public CComponentBrain {
public:
    CComponentBrainLaserTower(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainLaserTower() override { CComponentBrainLaserTower::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_LASER_TOWER; }
    // A rotation speed between the two keys, negated at random when allowed.
    bool Init() override;
    // Removes the spheres and destroys the watcher target and the laser.
    void Deinit() override;
    float GetRotationSpeed() const { return rotationSpeed; }

private:
    float rotationSpeed = std::numbers::pi_v<float> / 4.0f; // rad/s
    CPhysicBody* awakeSphere = nullptr;  // owned
    CPhysicBody* attackSphere = nullptr; // owned
    std::vector<CHandle<CEntity>> touching;
    CHandle<CEntity> watcherTarget;
    CHandle<CEntity> laser;
    CVector3 aimPoint;
    CVector3 aimVelocity;
};
