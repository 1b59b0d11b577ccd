#pragma once
// PHYSIC: the body of an entity in the physics world (its shapes, mass and
// collision settings). The three shapes are made once by Load and shared by
// the bodies of every entity of the archetype; Clear drops them.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/Handle.h"

#include <array>
#include <cstdint>
#include <span>

class CComponentLagComp;
class CPhysicBody;
class CPhysicShape;
class CPhysicWorld;
struct SEntityEvent;
struct SNetEntityState;

class CComponentPhysicDef : public IComponentDef {
public:
    explicit CComponentPhysicDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentPhysicDef() override { CComponentPhysicDef::Clear(); }

    // The keys, then the offset rule (half the body's height is added to
    // OFFSET_Y unless CENTER_ON_ENTITY) and the shapes. A shape that cannot
    // be made stays null; the result is the base's.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_PHYSIC; }
    bool HasClientPart() const override { return true; }

    bool IsBullet() const { return bullet; }
    bool IsSensor() const { return sensor; }
    bool IsGhost() const { return ghost; }
    bool IgnoresHoles() const { return ignoreHoles; }
    bool IgnoresWalls() const { return ignoreWalls; }
    bool HasFreeRotation() const { return freeRotation; }
    bool IsCenteredOnEntity() const { return centerOnEntity; }
    bool AffectsPathfinding() const { return affectPathfinding; }
    std::int32_t GetTeamTest() const { return teamTest; }
    std::int32_t GetShapeKind() const { return shapeKind; }
    std::int32_t GetHitVolumeShapeKind() const { return hitVolumeShapeKind; }
    // A HIT_VOLUME_* key was given.
    bool HasOwnHitVolume() const { return ownHitVolume; }
    const CVector3& GetSize() const { return size; }
    const CVector3& GetHitVolumeSize() const { return hitVolumeSize; }
    float GetLinearDamping() const { return linearDamping; }
    float GetMass() const { return mass; }
    float GetGravityMod() const { return gravityMod; }
    float GetRestitution() const { return restitution; }
    float GetActivationDelay() const { return activationDelay; }
    float GetNotificationDelay() const { return notificationDelay; }
    float GetFriction() const { return friction; }
    const CPhysicShape* GetShape() const { return shape; }
    const CPhysicShape* GetHitVolumeShape() const { return hitVolumeShape; }
    const CPhysicShape* GetDeathmatchHitVolumeShape() const { return deathmatchHitVolumeShape; }
    const CVector3& GetOffset() const { return offset; }
    float GetDeathmatchHitScale() const { return deathmatchHitScale; }
    bool IsPlaneXZ() const { return planeXZ; }
    bool IgnoresMagnets() const { return ignoreMagnets; }

    // The main body, or null without a shape or when the world refuses it.
    CPhysicBody* CreateBody(CPhysicWorld* world, std::int32_t group, std::uint8_t team, const CVector3& position,
                            float yaw, std::int32_t directionIndex, bool ignoreProjectiles, bool serverSide) const;
    // A hit volume (category HIT_VOLUME, no contact response), or null
    // without a hit-volume shape.
    CPhysicBody* CreateHitVolumeBody(CPhysicWorld* world, std::uint8_t team, const CVector3& position, float yaw,
                                     std::int32_t directionIndex, bool deathmatch) const;

private:
    // The flags the main body and the hit volumes share: fast motion, holes,
    // walls and free rotation.
    std::uint32_t MotionFlags() const;

    bool bullet = false;
    bool sensor = false;
    bool ghost = false;
    bool ignoreHoles = false;
    bool ignoreWalls = false;
    bool freeRotation = false;
    bool centerOnEntity = false;
    bool affectPathfinding = true;
    std::int32_t teamTest = 0;
    std::int32_t shapeKind = 0;
    std::int32_t hitVolumeShapeKind = 0;
    bool ownHitVolume = false;
    CVector3 size{1.0f, 1.0f, 1.0f};          // full extents
    CVector3 hitVolumeSize{1.0f, 1.0f, 1.0f}; // full extents
    float linearDamping = 1.0f;
    float mass = 1.0f;
    float gravityMod = 1.0f;
    float restitution = -1.0f;
    float activationDelay = 0.0f;
    float notificationDelay = 0.0f;
    float friction = 0.0f;
    CPhysicShape* shape = nullptr;                    // owned reference
    CPhysicShape* hitVolumeShape = nullptr;           // owned reference
    CPhysicShape* deathmatchHitVolumeShape = nullptr; // owned reference
    CVector3 offset;
    float deathmatchHitScale = 1.0f;
    bool planeXZ = false;
    bool ignoreMagnets = false;

    static std::span<const ComponentKeys::SKey<CComponentPhysicDef>> Keys();
};

// One physics parameter change, as the lag-compensation component keeps it.
struct SPhysicParamRecord {
    std::int32_t code = 0;
    CVector3 vector;
    float value = 0.0f;
};

// The numbered changes of CComponentPhysic::SetPhysicParam.
enum EPhysicParam : std::int32_t {
    PHYSIC_PARAM_SET_VELOCITY = 0,
    PHYSIC_PARAM_GRAVITY = 1,
    PHYSIC_PARAM_ADD_VELOCITY = 2,
    PHYSIC_PARAM_ACCELERATE = 3,
    PHYSIC_PARAM_STEER = 4,
    PHYSIC_PARAM_IMPULSE = 5,
    PHYSIC_PARAM_LINEAR_FACTOR = 6,
    PHYSIC_PARAM_DISABLE_FRICTION = 7,
    PHYSIC_PARAM_RESTORE_FRICTION = 8,
    PHYSIC_PARAM_RESTITUTION = 9,
    PHYSIC_PARAM_RESTORE_RESTITUTION = 10,
    PHYSIC_PARAM_LINEAR_DAMPING = 11,
    PHYSIC_PARAM_RESTORE_LINEAR_DAMPING = 12,
};

class CComponentPhysic : public IComponent {
public:
    static constexpr std::size_t kHitVolumeSlots = 9;
    static constexpr float kTolerance = 1e-5f;
    // Snapshot flags.
    static constexpr std::uint32_t kFlagEnabled = SnapshotLayout::kWord0PhysicEnabled;
    static constexpr std::uint32_t kFlagGhost = SnapshotLayout::kWord0Ghost;
    static constexpr std::uint32_t kFlagActivationPending = SnapshotLayout::kWord0ActivationPending;

    CComponentPhysic(CEntity* entity, const IComponentDef* def)
        : IComponent(entity, def), physicDef(dynamic_cast<const CComponentPhysicDef*>(def))
    {
    }
    ~CComponentPhysic() override { CComponentPhysic::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_PHYSIC; }

    // The main body at the entity's place. Fails for a definition without a
    // shape or a body the world refuses; without a physics world (or with a
    // definition of another class) there is nothing to make and no body.
    bool Init() override;
    // Delay ticks of the body, the hit volumes, the two delays.
    bool PostInit() override;
    // Every hit volume, then the main body.
    void Deinit() override;
    void Update(float dt) override;
    // Update without the delays counting down or the ring moving.
    void UpdateExtrapolate(std::int32_t ticks, float dt) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnPositionChanged(const CVector3& position) override;
    void OnTeleported(const CVector3& position) override;
    void OnYawChanged(float yaw) override;
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override;
    // Clears the activation delay; the bodies are in the world exactly when on.
    void SetEnabled(bool on) override;
    void WriteSnapshot(SNetEntityState& record) override;
    void HandleEntityEvent(const SEntityEvent& event) override;

    // Only on a dynamic body. A live change goes to the lag-compensation
    // component first and waits for its replay during a re-simulation pass.
    // A non-finite vector or value is refused.
    void SetPhysicParam(std::int32_t code, const CVector3& vector, float value, bool replaying);
    void ApplyImpulse(const CVector3& impulse) { SetPhysicParam(PHYSIC_PARAM_IMPULSE, impulse, 0.0f, false); }
    void DisableFriction() { SetPhysicParam(PHYSIC_PARAM_DISABLE_FRICTION, CVector3(), 0.0f, false); }
    void RestoreFriction() { SetPhysicParam(PHYSIC_PARAM_RESTORE_FRICTION, CVector3(), 0.0f, false); }
    void SetRestitution(float value) { SetPhysicParam(PHYSIC_PARAM_RESTITUTION, CVector3(), value, false); }
    void RestoreRestitution() { SetPhysicParam(PHYSIC_PARAM_RESTORE_RESTITUTION, CVector3(), 0.0f, false); }
    // Code 0.
    virtual void SetLinearVelocity(const CVector3& velocity);
    // Zero without a body.
    virtual CVector3 GetLinearVelocity() const;
    float GetGravityFactor() const;
    float GetRestitution() const;
    float GetLinearDamping() const;
    // The definition has a hit volume, or the entity is a character or a snake.
    bool NeedsHitVolumes() const;

    // Every body into the world when the entity is active and the component
    // enabled, else out; Disable takes every body out.
    virtual void RestoreCollisions();
    virtual void DisableCollisions();
    // The bodies do not collide (activation) or report no contacts
    // (notification) for at least the seconds.
    void DelayActivation(float seconds);
    void DelayNotification(float seconds);
    bool IsActivationPending() const { return activationPending; }
    float GetActivationDelay() const { return activationDelay; }
    bool IsNotificationPending() const { return notificationPending; }
    float GetNotificationDelay() const { return notificationDelay; }

    // No gravity and no contact response on the main body (the sensor kind
    // is also reported as non-solid) until LeaveGhostMode.
    void EnterGhostMode();
    void EnterSensorGhostMode();
    void LeaveGhostMode();
    bool IsInGhostMode() const { return ghostMode; }
    bool IgnoresMagnets() const { return ignoreMagnets; }

    CPhysicBody* GetBody() const { return body; }
    std::uint32_t GetHitVolumeCount() const { return hitVolumeCount; }
    CPhysicBody* GetHitVolume(std::uint32_t index) const { return index < hitVolumeCount ? hitVolumes[index] : nullptr; }
    std::uint32_t GetHitVolumeCursor() const { return hitVolumeIndex; }
    const CHandle<CEntity>& GetDragger() const { return dragger; }

private:
    // Null for a definition of another class (test and benchmark stand-ins).
    const CComponentPhysicDef* PhysicDef() const { return physicDef; }
    // The definition's offset, turned by the yaw with FREE_ROTATION.
    CVector3 TurnedOffset() const;
    void CreateHitVolumes();
    void StepHitVolumes();
    // Every body, the main one first.
    template <class F> void ForEachBody(F&& f);
    void PutBodiesInWorld(bool inWorld);
    void ApplyPhysicParam(std::int32_t code, const CVector3& vector, float value);
    CComponentLagComp* FindLagComp() const;

    const CComponentPhysicDef* physicDef; // not owned
    // The entity's lag-compensation component, found once its set is complete.
    CComponentLagComp* lagComp = nullptr;
    bool lagCompFound = false;
    CPhysicBody* body = nullptr; // owned
    std::array<CPhysicBody*, kHitVolumeSlots> hitVolumes{}; // owned, the first hitVolumeCount
    std::uint32_t hitVolumeCount = 0;
    std::uint32_t hitVolumeIndex = 0;
    CVector3 lastPosition;
    CHandle<CEntity> dragger;
    float activationDelay = 0.0f;
    bool activationPending = false;
    float notificationDelay = 0.0f;
    bool notificationPending = false;
    bool resimulating = false;
    bool ghostMode = false;
    bool ignoreMagnets = false;
};
