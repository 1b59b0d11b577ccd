#include "game/components/combat/ComponentPhysic.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentPhysicDef>> CComponentPhysicDef::Keys()
{
    using T = CComponentPhysicDef;
    static const SKey<T> keys[] = {
        Name("SHAPE", &T::shapeKind, "NULL", &DefBlocks::CollisionShapeKey),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
        Bool("BULLET", &T::bullet, false),
        Bool("SENSOR", &T::sensor, false),
        Bool("GHOST", &T::ghost, false),
        Bool("FREE_ROTATION", &T::freeRotation, false),
        Bool("IGNORE_HOLES", &T::ignoreHoles, false),
        Bool("IGNORE_WALLS", &T::ignoreWalls, false),
        Bool("CENTER_ON_ENTITY", &T::centerOnEntity, false),
        Bool("AFFECT_PATHFINDING", &T::affectPathfinding, true),
        Axis("SIZE_X", &T::size, 0, 1.0f),
        Axis("SIZE_Y", &T::size, 1, 1.0f),
        Axis("SIZE_Z", &T::size, 2, 1.0f),
        Float("LINEAR_DAMPING", &T::linearDamping, 1.0f),
        Float("MASS", &T::mass, 1.0f),
        Float("GRAVITY_MOD", &T::gravityMod, 1.0f),
        Float("RESTITUTION", &T::restitution, -1.0f),
        Float("FRICTION", &T::friction, 0.0f),
        Float("ACTIVATION_DELAY", &T::activationDelay, 0.0f),
        Float("NOTIFICATION_DELAY", &T::notificationDelay, 0.0f),
        Axis("OFFSET_X", &T::offset, 0, 0.0f),
        Axis("OFFSET_Y", &T::offset, 1, 0.0f),
        Axis("OFFSET_Z", &T::offset, 2, 0.0f),
        Float("DEATHMATCH_HIT_SCALE", &T::deathmatchHitScale, 1.0f),
        Bool("PLANE_XZ", &T::planeXZ, false),
        Bool("IGNORE_MAGNETS", &T::ignoreMagnets, false),
    };
    return keys;
}

bool CComponentPhysicDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    if (params.HasParam("RADIUS")) {
        const float diameter = params.GetFloat("RADIUS", 0.0f) * 2.0f;
        size = CVector3(diameter, diameter, diameter);
    }
    if (params.HasParam("HEIGHT"))
        size.y = params.GetFloat("HEIGHT", size.y);

    ownHitVolume = params.HasParam("HIT_VOLUME_SHAPE");
    hitVolumeShapeKind = ownHitVolume ? DefBlocks::CollisionShapeKey(params.GetString("HIT_VOLUME_SHAPE", "NULL"))
                                      : shapeKind;
    hitVolumeSize = size;
    const char* const axes[] = {"HIT_VOLUME_SIZE_X", "HIT_VOLUME_SIZE_Y", "HIT_VOLUME_SIZE_Z"};
    for (int axis = 0; axis < 3; ++axis) {
        if (!params.HasParam(axes[axis]))
            continue;
        float& value = axis == 0 ? hitVolumeSize.x : axis == 1 ? hitVolumeSize.y : hitVolumeSize.z;
        value = params.GetFloat(axes[axis], value);
        ownHitVolume = true;
    }
    if (params.HasParam("HIT_VOLUME_RADIUS")) {
        const float diameter = params.GetFloat("HIT_VOLUME_RADIUS", 0.0f) * 2.0f;
        hitVolumeSize = CVector3(diameter, diameter, diameter);
        ownHitVolume = true;
    }
    if (params.HasParam("HIT_VOLUME_HEIGHT")) {
        hitVolumeSize.y = params.GetFloat("HIT_VOLUME_HEIGHT", hitVolumeSize.y);
        ownHitVolume = true;
    }

    if (!centerOnEntity)
        offset.y += size.y * 0.5f;

    CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
    shape = DefBlocks::CreateShape(world, shapeKind, size);
    hitVolumeShape = DefBlocks::CreateShape(world, hitVolumeShapeKind, hitVolumeSize);
    // The radius and the box scale; the height of a cylinder or capsule does not.
    CVector3 scaled = hitVolumeSize;
    scaled.x *= deathmatchHitScale;
    if (hitVolumeShapeKind == COLLISION_SHAPE_BOX) {
        scaled.y *= deathmatchHitScale;
        scaled.z *= deathmatchHitScale;
    }
    deathmatchHitVolumeShape = DefBlocks::CreateShape(world, hitVolumeShapeKind, scaled);
    SetLoaded(ok);
    return ok;
}

void CComponentPhysicDef::Clear()
{
    DefBlocks::ReleaseShape(deathmatchHitVolumeShape);
    DefBlocks::ReleaseShape(hitVolumeShape);
    DefBlocks::ReleaseShape(shape);
    IComponentDef::Clear();
}

namespace {

CPhysicWorld* PhysicWorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    return physics && physics->IsReady() ? physics : nullptr;
}

std::uint32_t BodyFlags(const CComponentPhysicDef& def, std::int32_t group, bool serverSide)
{
    std::uint32_t flags = 0;
    if (def.IsSensor())
        flags |= PHYSIC_BODY_SENSOR;
    if (def.IsBullet())
        flags |= PHYSIC_BODY_CCD;
    if (def.IsGhost())
        flags |= PHYSIC_BODY_GHOST;
    if (def.IgnoresHoles())
        flags |= PHYSIC_BODY_IGNORE_HOLES;
    if (def.IgnoresWalls())
        flags |= PHYSIC_BODY_IGNORE_WALLS;
    if (def.HasFreeRotation())
        flags |= PHYSIC_BODY_FREE_ROTATION;
    if (!serverSide || !def.AffectsPathfinding())
        flags |= PHYSIC_BODY_NO_EVENTS;
    if (IsBigCollisionGroup(group))
        flags |= PHYSIC_BODY_BIG;
    return flags;
}

} // namespace

bool CComponentPhysic::Init()
{
    if (!IComponent::Init())
        return false;
    CEntity* entity = GetEntity();
    const auto* def = dynamic_cast<const CComponentPhysicDef*>(GetDef());
    CPhysicWorld* physics = PhysicWorldOf(entity);
    if (def == nullptr || physics == nullptr || def->GetShape() == nullptr) {
        SetInitialised(true);
        return true;
    }
    const std::int32_t group = entity->GetCollisionGroup();
    const bool dynamic = !IsStaticCollisionGroup(group);
    float restitution = def->GetRestitution();
    if (restitution < 0.0f)
        restitution = dynamic ? 0.0f : 1.0f;
    const float friction = dynamic ? def->GetFriction() : 0.5f;
    CQuaternion rotation;
    rotation.FromEuler(entity->GetYaw(), 0.0f, 0.0f);
    // The world takes a reference of the definition's shared shape.
    body = physics->CreateBody(dynamic, group, entity->GetTeam(), def->GetTeamTest(),
                               const_cast<CPhysicShape*>(def->GetShape()), entity->GetPosition() + def->GetOffset(),
                               rotation, def->GetMass(), def->GetLinearDamping(), 0.0f, def->GetGravityMod(),
                               restitution, friction, BodyFlags(*def, group, physics->IsServerSide()));
    if (body == nullptr) {
        SetInitialised(false);
        return false;
    }
    body->SetOwner(entity);
    if (def->IsPlaneXZ())
        body->SetLinearFactor(CVector3(1.0f, 0.0f, 1.0f));
    lastPosition = entity->GetPosition();
    SetInitialised(true);
    return true;
}

void CComponentPhysic::Deinit()
{
    for (std::uint32_t i = 0; i < hitVolumeCount; ++i)
        DestroyOwnedBody(hitVolumes[i]);
    hitVolumeCount = 0;
    hitVolumeIndex = 0;
    DestroyOwnedBody(body);
    IComponent::Deinit();
}
