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
    // Filter value of the sensors: they meet characters only.
    static constexpr std::uint16_t kSensorMask = 1;
    static constexpr std::uint16_t kNoWatcher = 0xFFFF;

    CComponentBrainLaserTower(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainLaserTower() override { CComponentBrainLaserTower::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_LASER_TOWER; }
    void Update(float dt) override;
    void DebugDraw(IDbgDraw& drawer) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    void SetEnabled(bool on) override;
    // The watcher's id, and the laser bit while a foe is tracked.
    void WriteSnapshot(SNetEntityState& state) override;
    // Both sensors, a rotation speed between the two keys (negated at random
    // when allowed), a random yaw, the aim point at rest and the watcher.
    bool Init() override;
    // Destroys the laser and the watcher, then the sensors.
    void Deinit() override;

    // The horizontal distance from the tower at which the idle beam rests.
    float GetRestDistance() const;
    float GetRotationSpeed() const { return rotationSpeed; }
    const CVector3& GetAimPoint() const { return aimPoint; }
    const CVector3& GetAimVelocity() const { return aimVelocity; }
    float GetAimYaw() const { return aimYaw; }
    bool IsAwake() const { return awake; }
    const CHandle<CEntity>& GetLaser() const { return laser; }
    const CHandle<CEntity>& GetWatcher() const { return watcherTarget; }
    const CPhysicBody* GetAwakeSensor() const { return awakeSphere; }
    const CPhysicBody* GetAttackSensor() const { return attackSphere; }

private:
    const CComponentBrainLaserTowerDef* Def() const
    {
        return dynamic_cast<const CComponentBrainLaserTowerDef*>(GetDef());
    }
    CVector3 Eye() const;
    CEntity* FindTarget(const CVector3& eye);
    void Track(const CEntity& target, float dt);
    void Sweep(float dt);
    void SetSensorsInWorld(bool on);

    float rotationSpeed = std::numbers::pi_v<float> / 4.0f; // rad/s
    CPhysicBody* awakeSphere = nullptr;  // owned
    CPhysicBody* attackSphere = nullptr; // owned
    std::vector<CHandle<CEntity>> touching; // seen on the attack sensor
    std::int32_t awakeTouches = 0;
    bool awake = false;
    CHandle<CEntity> watcherTarget;
    CHandle<CEntity> laser;
    CVector3 aimPoint;
    CVector3 aimVelocity;
    float aimYaw = 0.0f;
};
