#pragma once
// PHYSIC: the body of an entity in the physics world (its shapes, mass and
// collision settings). The three shapes are made once by Load and shared by
// the bodies of every entity of the archetype; Clear drops them.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <array>
#include <cstdint>
#include <span>

class CPhysicBody;
class CPhysicShape;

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

private:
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

class CComponentPhysic : public IComponent {
public:
    static constexpr std::size_t kHitVolumeSlots = 9;

    CComponentPhysic(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentPhysic() override { CComponentPhysic::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_PHYSIC; }

    // Stand-in until the component's behaviour lands: one body from the
    // definition's shape and keys in the entity's physics world, owned by the
    // entity. Nothing is made without a world, a shape or a physics
    // definition; a body the world refuses fails Init.
    bool Init() override;
    // Removes the body and the hit volumes.
    void Deinit() override;

    // Stand-ins (WorldStandins.cpp): the velocity is kept and given to the
    // body when there is one; collisions switch the body's.
    virtual void SetLinearVelocity(const CVector3& velocity);
    virtual CVector3 GetLinearVelocity() const;
    virtual void RestoreCollisions();
    virtual void DisableCollisions();
    bool HasCollisions() const { return collisions; }

    CPhysicBody* GetBody() const { return body; }
    std::uint32_t GetHitVolumeCount() const { return hitVolumeCount; }
    const CHandle<CEntity>& GetDragger() const { return dragger; }

private:
    CPhysicBody* body = nullptr; // owned
    std::array<CPhysicBody*, kHitVolumeSlots> hitVolumes{}; // owned, the first hitVolumeCount
    std::uint32_t hitVolumeCount = 0;
    std::uint32_t hitVolumeIndex = 0;
    CHandle<CEntity> dragger;
    CVector3 lastPosition;
    CVector3 velocity;
    bool collisions = true;
};
