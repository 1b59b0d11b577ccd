/*
 * Turns an archetype's physics parameters into collision shapes, and gives each entity that uses
 * them a main body and, where needed, a set of hit-volume bodies. Init makes the main body,
 * PostInit adds the hit volumes and then applies world membership and the start delays, and Update
 * copies the simulated position back to the entity. Body and entity positions differ by
 * TurnedOffset, which is added on the way into the physics world and subtracted on the way out.
 * Changes of velocity, friction and the like go through SetPhysicParam, which checks and records
 * them before ApplyPhysicParam touches the body.
 */
#include "game/components/combat/ComponentPhysic.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/combat/ComponentLagComp.h"
#include "game/rules/MatchManager.h"
#include "game/session/VectorPacking.h"
#include "game/world/EntityEvent.h"
#include "game/world/GameDefs.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ComponentKeys;

std::span<const SKey<CComponentPhysicDef>> CComponentPhysicDef::Keys()
{
    using T = CComponentPhysicDef;
    // Each entry ties a parameter name to a member and its default. The -1 of RESTITUTION means
    // "not given", and RestitutionFor later picks a value by collision group.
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

// The order of steps matters: keys first, then the radius and height shortcuts, then the hit
// volume, which starts from the finished body size, and last the shapes. A failed base load does
// not stop the rest; it only decides the result.
bool CComponentPhysicDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // RADIUS replaces all three SIZE_* values and HEIGHT then replaces y alone, so HEIGHT has to
    // come second. RADIUS 0.5 gives (1, 1, 1), and HEIGHT 1.8 after it gives (1, 1.8, 1).
    if (params.HasParam("RADIUS")) {
        const float diameter = params.GetFloat("RADIUS", 0.0f) * 2.0f;
        size = CVector3(diameter, diameter, diameter);
    }
    if (params.HasParam("HEIGHT"))
        size.y = params.GetFloat("HEIGHT", size.y);

    // Any HIT_VOLUME_* key read below also sets ownHitVolume, which makes NeedsHitVolumes true for
    // an entity of any group. Without such keys the hit volume copies the body's shape kind and
    // size.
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
    // Overwrites whatever the HIT_VOLUME_SIZE_* keys set; a HIT_VOLUME_HEIGHT still wins for y
    // because it is read afterwards.
    if (params.HasParam("HIT_VOLUME_RADIUS")) {
        const float diameter = params.GetFloat("HIT_VOLUME_RADIUS", 0.0f) * 2.0f;
        hitVolumeSize = CVector3(diameter, diameter, diameter);
        ownHitVolume = true;
    }
    if (params.HasParam("HIT_VOLUME_HEIGHT")) {
        hitVolumeSize.y = params.GetFloat("HIT_VOLUME_HEIGHT", hitVolumeSize.y);
        ownHitVolume = true;
    }

    // Raises the centre by half the body's height, so that the entity's position lies at the
    // bottom of the body: size.y 1.8 with OFFSET_Y 0 gives 0.9. The hit volumes use this same
    // offset, even when their own height differs.
    if (!centerOnEntity)
        offset.y += size.y * 0.5f;

    CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
    shape = DefBlocks::CreateShape(world, shapeKind, size);
    hitVolumeShape = DefBlocks::CreateShape(world, hitVolumeShapeKind, hitVolumeSize);
    // The radius and the box scale; the height of a cylinder or capsule does not.
    CVector3 scaled = hitVolumeSize;
    // With a scale of 1.5, a hit volume of (1, 1.8, 1) becomes (1.5, 2.7, 1.5) as a box, but (1.5,
    // 1.8, 1) for any other kind, where only x changes.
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

// Follows entity, manager, world and physics world, and gives null as soon as one link is missing
// or the physics world is not ready, so callers need a single check.
CPhysicWorld* PhysicWorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    return physics && physics->IsReady() ? physics : nullptr;
}

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The yaw counts only with free rotation; otherwise the body faces the yaw of its direction index
// and the passed yaw is ignored.
CQuaternion RotationFor(bool freeRotation, float yaw, std::int32_t directionIndex)
{
    CQuaternion rotation;
    rotation.FromEuler(freeRotation ? yaw : GetDirectionYaw(directionIndex), 0.0f, 0.0f);
    return rotation;
}

// Static categories bounce fully and grip at 0.5 unless told otherwise.
float RestitutionFor(const CComponentPhysicDef& def, bool isStatic)
{
    // Any negative value counts as not given, while an explicit 0 is kept, even for a static
    // group.
    const float restitution = def.GetRestitution();
    if (restitution >= 0.0f)
        return restitution;
    return isStatic ? 1.0f : 0.0f;
}

} // namespace

// Builds the main body from the loaded settings; the collision group decides whether it is
// dynamic, which friction it gets and which restitution stands in for a missing one.
CPhysicBody* CComponentPhysicDef::CreateBody(CPhysicWorld* world, std::int32_t group, std::uint8_t team,
                                             const CVector3& position, float yaw, std::int32_t directionIndex,
                                             bool ignoreProjectiles, bool serverSide) const
{
    if (world == nullptr || shape == nullptr)
        return nullptr;
    std::uint32_t flags = MotionFlags();
    if (sensor)
        flags |= PHYSIC_BODY_SENSOR;
    if (ghost)
        flags |= PHYSIC_BODY_GHOST;
    // Init passes the result of NeedsHitVolumes here, so an entity with hit volumes leaves
    // projectiles to them instead of its main body.
    if (ignoreProjectiles)
        flags |= PHYSIC_BODY_NO_PROJECTILES;
    // Events stay on only when both conditions hold: the world is server-side and the definition
    // affects pathfinding.
    if (!serverSide || !affectPathfinding)
        flags |= PHYSIC_BODY_NO_EVENTS;
    if (group == COLLISION_GROUP_STATIC_BIG || group == COLLISION_GROUP_DYNAMIC_BIG)
        flags |= PHYSIC_BODY_BIG;
    const bool isStatic = IsStaticCollisionGroup(group);
    // The FRICTION key matters for dynamic groups only; a static body gets 0.5 here.
    const float bodyFriction = isStatic ? 0.5f : friction;
    // The world takes a reference of the definition's shared shape.
    CPhysicBody* created =
        world->CreateBody(!isStatic, group, team, teamTest, shape, position,
                          RotationFor(freeRotation, yaw, directionIndex), mass, linearDamping, 0.0f, gravityMod,
                          RestitutionFor(*this, isStatic), bodyFriction, flags);
    // The zero in the factor takes out the vertical axis, which keeps the body's motion in the XZ
    // plane.
    if (created != nullptr && planeXZ)
        created->SetLinearFactor(CVector3(1.0f, 0.0f, 1.0f));
    return created;
}

std::uint32_t CComponentPhysicDef::MotionFlags() const
{
    std::uint32_t flags = 0;
    if (bullet)
        flags |= PHYSIC_BODY_CCD;
    if (ignoreHoles)
        flags |= PHYSIC_BODY_IGNORE_HOLES;
    if (ignoreWalls)
        flags |= PHYSIC_BODY_IGNORE_WALLS;
    if (freeRotation)
        flags |= PHYSIC_BODY_FREE_ROTATION;
    return flags;
}

// Makes a body that is dynamic whatever the entity's group, but has no gravity, damping, friction
// or bounce, and is always a ghost. It is meant to be placed by StepHitVolumes and the position
// callbacks, not to move by itself.
CPhysicBody* CComponentPhysicDef::CreateHitVolumeBody(CPhysicWorld* world, std::uint8_t team,
                                                      const CVector3& position, float yaw,
                                                      std::int32_t directionIndex, bool deathmatch) const
{
    CPhysicShape* volume = deathmatch ? deathmatchHitVolumeShape : hitVolumeShape;
    if (world == nullptr || volume == nullptr)
        return nullptr;
    const std::uint32_t flags = PHYSIC_BODY_GHOST | MotionFlags();
    return world->CreateBody(true, COLLISION_GROUP_HIT_VOLUME, team, teamTest, volume, position,
                             RotationFor(freeRotation, yaw, directionIndex), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             flags);
}

// Used in both directions: entity position plus this is the body's position, and Update subtracts
// it to get back. Both sides must use the same value, or the entity would shift each step.
CVector3 CComponentPhysic::TurnedOffset() const
{
    const CComponentPhysicDef* def = PhysicDef();
    if (def == nullptr)
        return CVector3();
    return def->HasFreeRotation() ? RotatedAroundY(def->GetOffset(), GetEntity()->GetYaw()) : def->GetOffset();
}

// The volumes need no null check because CreateHitVolumes stores only the ones that were made,
// packed from index 0.
template <class F> void CComponentPhysic::ForEachBody(F&& f)
{
    if (body != nullptr)
        f(*body);
    for (std::uint32_t i = 0; i < hitVolumeCount; ++i)
        f(*hitVolumes[i]);
}

void CComponentPhysic::PutBodiesInWorld(bool inWorld)
{
    ForEachBody([inWorld](CPhysicBody& b) { b.SetInWorld(inWorld); });
}

// Asked in Init for the projectile flag and again in PostInit before the volumes are made; the two
// answers have to agree, or projectiles would skip the main body with no volume to meet instead.
bool CComponentPhysic::NeedsHitVolumes() const
{
    const CComponentPhysicDef* def = PhysicDef();
    const std::int32_t group = GetEntity() ? GetEntity()->GetCollisionGroup() : -1;
    return (def != nullptr && def->HasOwnHitVolume()) || group == COLLISION_GROUP_CHARACTERS ||
           group == COLLISION_GROUP_SNAKE;
}

bool CComponentPhysic::Init()
{
    if (!IComponent::Init())
        return false;
    CEntity* entity = GetEntity();
    const CComponentPhysicDef* def = PhysicDef();
    CPhysicWorld* physics = PhysicWorldOf(entity);
    // Having no usable definition or physics world counts as success: the component simply lives
    // without a body, and the other methods check for that.
    if (def == nullptr || physics == nullptr) {
        SetInitialised(true);
        return true;
    }
    const CVector3 at = entity->GetPosition() + TurnedOffset();
    // Seeds the movement test of StepHitVolumes, so the first step measures from the starting
    // place and not from the origin.
    lastPosition = at;
    ignoreMagnets = def->IgnoresMagnets();
    body = def->CreateBody(physics, entity->GetCollisionGroup(), entity->GetTeam(), at, entity->GetYaw(),
                           entity->GetDirectionIndex(), NeedsHitVolumes(), physics->IsServerSide());
    if (body == nullptr) {
        SetInitialised(false);
        return false;
    }
    body->SetOwner(entity);
    SetInitialised(true);
    return true;
}

bool CComponentPhysic::PostInit()
{
    if (!IComponent::PostInit())
        return false;
    // The result is kept even when it is null; lagCompFound tells "looked up, there is none" from
    // "not looked up yet", in which case SetPhysicParam searches on each call.
    lagComp = FindLagComp();
    lagCompFound = true;
    CEntity* entity = GetEntity();
    const CComponentPhysicDef* def = PhysicDef();
    if (body == nullptr || def == nullptr)
        return true;
    const bool hasBrain = entity->GetComponent(COMPONENT_BRAIN) != nullptr;
    // An entity with a brain component gets no latency; others take the entity's own delay ticks.
    body->SetLatencyTicks(hasBrain ? 0 : static_cast<std::int32_t>(entity->GetDelayTicks()));
    if (NeedsHitVolumes())
        CreateHitVolumes();
    // A component switched off by its base stays out of the world.
    PutBodiesInWorld(entity->IsActive() && IsEnabled());
    // Both delays come after CreateHitVolumes because they act at once on the bodies that exist;
    // volumes made later would miss them.
    DelayActivation(def->GetActivationDelay());
    DelayNotification(def->GetNotificationDelay());
    return true;
}

// Fills the ring that StepHitVolumes turns. All volumes start at the same place and use the
// deathmatch shape only in an arena match.
void CComponentPhysic::CreateHitVolumes()
{
    CEntity* entity = GetEntity();
    const CComponentPhysicDef* def = PhysicDef();
    CPhysicWorld* physics = PhysicWorldOf(entity);
    const CEntityManager* manager = entity->GetEntityManager();
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
    const bool deathmatch = match != nullptr && match->IsArenaMatch();
    const CVector3 at = entity->GetPosition() + TurnedOffset();
    // An entity in a static group, or one without a damage component, gets one volume with history
    // slot -1. Others get kHitVolumeSlots volumes, numbered 0 to 8.
    const bool single =
        IsStaticCollisionGroup(entity->GetCollisionGroup()) || entity->GetComponent(COMPONENT_TAKE_DAMAGE) == nullptr;
    const std::uint32_t wanted = single ? 1u : static_cast<std::uint32_t>(kHitVolumeSlots);
    hitVolumeCount = 0;
    for (std::uint32_t i = 0; i < wanted; ++i) {
        CPhysicBody* volume = def->CreateHitVolumeBody(physics, entity->GetTeam(), at, entity->GetYaw(),
                                                       entity->GetDirectionIndex(), deathmatch);
        // A volume that could not be made is skipped without leaving a gap, so indices below
        // hitVolumeCount are valid.
        if (volume == nullptr)
            continue;
        volume->SetHistorySlot(single ? -1 : static_cast<std::int32_t>(i));
        volume->SetCurrentSlot(0);
        volume->SetHitPosition(at);
        volume->SetOwner(entity);
        hitVolumes[hitVolumeCount++] = volume;
    }
    hitVolumeIndex = 0;
}

// Moves one volume per step to the body's current place, while the others keep the places they
// were given earlier. The ring thus holds a short trail of positions as the entity moves.
void CComponentPhysic::StepHitVolumes()
{
    if (hitVolumeCount == 0)
        return;
    if (body != nullptr && body->IsDynamic()) {
        const CVector3 p = body->GetPosition();
        CPhysicBody* current = hitVolumes[hitVolumeIndex];
        const CVector3 move = p - lastPosition;
        // lastPosition stays as it is when the move is too small, so slow drift adds up until it
        // counts. At 4e-6 per step along one axis, two steps give 8e-6 and are ignored, and the
        // third reaches 1.2e-5 and is taken as movement.
        if (std::fabs(move.x) <= kTolerance && std::fabs(move.y) <= kTolerance && std::fabs(move.z) <= kTolerance) {
            current->SetHitDirection(CVector3());
        } else {
            current->SetPosition(p);
            current->SetHitDirection(move.GetNormalized());
            lastPosition = p;
        }
    }
    // Every volume, old places included, is told the newest position and which slot was written in
    // this step; this must happen before the index moves on.
    for (std::uint32_t i = 0; i < hitVolumeCount; ++i) {
        hitVolumes[i]->SetHitPosition(lastPosition);
        hitVolumes[i]->SetCurrentSlot(static_cast<std::int32_t>(hitVolumeIndex));
    }
    // With nine volumes 8 wraps to 0, and a single volume stays at 0. The early return above keeps
    // the divisor from being zero.
    hitVolumeIndex = (hitVolumeIndex + 1) % hitVolumeCount;
}

// Also run by the destructor. The count is zeroed so that a repeated call finds no volumes, and
// the lag-compensation lookup is forgotten so that a later PostInit or change searches again.
void CComponentPhysic::Deinit()
{
    for (std::uint32_t i = 0; i < hitVolumeCount; ++i)
        DestroyOwnedBody(hitVolumes[i]);
    hitVolumeCount = 0;
    hitVolumeIndex = 0;
    DestroyOwnedBody(body);
    lagComp = nullptr;
    lagCompFound = false;
    IComponent::Deinit();
}

// Settles the velocity, places the entity, then runs the delays and the hit volumes. The hit
// volumes come last because they read the body position that dragging may just have changed.
void CComponentPhysic::Update(float dt)
{
    if (body == nullptr)
        return;
    CEntity* entity = GetEntity();
    if (body->IsDynamic()) {
        CVector3 velocity = body->GetLinearVelocity();
        bool snapped = false;
        for (int axis = 0; axis < 3; ++axis) {
            // Treats each axis alone, so that tiny leftover speeds do not keep a body creeping:
            // (0.005, 3, 0) becomes (0, 3, 0). The velocity is written back only if an axis
            // changed.
            if (velocity[axis] != 0.0f && std::fabs(velocity[axis]) <= 0.01f) {
                velocity[axis] = 0.0f;
                snapped = true;
            }
        }
        if (snapped)
            body->SetLinearVelocity(velocity);
    }
    // While the holder resolves, the body is pinned two units above it and the simulated position
    // is overridden. When it no longer resolves, the body leads again.
    const CEntity* holder = dragger.Get();
    if (holder != nullptr) {
        const CVector3 held = holder->GetPosition() + CVector3(0.0f, 2.0f, 0.0f);
        body->SetPosition(held);
        entity->PlaceFromPhysics(held - TurnedOffset());
    } else {
        entity->PlaceFromPhysics(body->GetPosition() - TurnedOffset());
    }
    // A re-simulated step covers time that has already been counted, so it must not shorten the
    // delays or advance the ring.
    if (resimulating)
        return;
    if (activationPending) {
        activationDelay -= dt;
        // The tolerance absorbs rounding left by repeated subtraction; otherwise a tiny positive
        // remainder could cost one more step.
        if (activationDelay <= kTolerance) {
            activationDelay = 0.0f;
            activationPending = false;
            ForEachBody([](CPhysicBody& b) { b.EnableCollision(); });
        }
    }
    if (notificationPending) {
        notificationDelay -= dt;
        if (notificationDelay <= kTolerance) {
            notificationDelay = 0.0f;
            notificationPending = false;
            ForEachBody([](CPhysicBody& b) { b.EnableContactReports(); });
        }
    }
    StepHitVolumes();
}

void CComponentPhysic::UpdateExtrapolate(std::int32_t, float dt)
{
    resimulating = true;
    Update(dt);
    resimulating = false;
}

// Moves the main body and only the volume that the next StepHitVolumes will write. lastPosition is
// left alone, so that step sees the jump as movement and sets a direction from it.
void CComponentPhysic::OnPositionChanged(const CVector3& position)
{
    if (body == nullptr || !body->IsDynamic())
        return;
    const CVector3 at = position + TurnedOffset();
    body->SetPosition(at);
    if (hitVolumeCount > 0)
        hitVolumes[hitVolumeIndex]->SetPosition(at);
}

void CComponentPhysic::OnTeleported(const CVector3& position)
{
    IComponent::OnTeleported(position);
    GetEntity()->SetVelocity(CVector3());
}

// Turning also moves the body, because the offset turns with the yaw: an offset along x lies along
// z after a quarter turn. The passed yaw is used for rotation and offset alike, so they match
// whatever yaw the entity holds at this moment.
void CComponentPhysic::OnYawChanged(float yaw)
{
    const CComponentPhysicDef* def = PhysicDef();
    if (body == nullptr || !body->IsDynamic() || def == nullptr || !def->HasFreeRotation())
        return;
    CQuaternion rotation;
    rotation.FromEuler(yaw, 0.0f, 0.0f);
    const CVector3 at = GetEntity()->GetPosition() + RotatedAroundY(def->GetOffset(), yaw);
    body->SetRotation(rotation);
    body->SetPosition(at);
    if (hitVolumeCount > 0) {
        hitVolumes[hitVolumeIndex]->SetRotation(rotation);
        hitVolumes[hitVolumeIndex]->SetPosition(at);
    }
}

void CComponentPhysic::OnTeamChanged(std::uint8_t, std::uint8_t newTeam)
{
    ForEachBody([newTeam](CPhysicBody& b) { b.SetTeam(newTeam); });
}

void CComponentPhysic::OnActiveChanged(bool active, float)
{
    PutBodiesInWorld(active && IsEnabled());
}

// Either value ends a pending activation delay at once, while a notification delay goes on.
// IsEnabled is read back instead of using the argument, so the base class has the last word.
void CComponentPhysic::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    if (activationPending) {
        activationDelay = 0.0f;
        activationPending = false;
        ForEachBody([](CPhysicBody& b) { b.EnableCollision(); });
    }
    PutBodiesInWorld(IsEnabled());
}

void CComponentPhysic::RestoreCollisions()
{
    const CEntity* entity = GetEntity();
    PutBodiesInWorld(entity != nullptr && entity->IsActive() && IsEnabled());
}

void CComponentPhysic::DisableCollisions() { PutBodiesInWorld(false); }

// Delays do not add up; the longer one wins. With 0.5 s left, a call with 0.2 changes nothing and
// a call with 1.0 makes it 1.0. Update turns collision back on when the time runs out.
void CComponentPhysic::DelayActivation(float seconds)
{
    activationDelay = std::max(seconds, activationDelay);
    if (activationDelay > kTolerance) {
        activationPending = true;
        ForEachBody([](CPhysicBody& b) { b.DisableCollision(); });
    }
}

// Works like DelayActivation but holds back only the contact reports; the bodies go on colliding,
// and the two timers run independently.
void CComponentPhysic::DelayNotification(float seconds)
{
    notificationDelay = std::max(seconds, notificationDelay);
    if (notificationDelay > kTolerance) {
        notificationPending = true;
        ForEachBody([](CPhysicBody& b) { b.DisableContactReports(); });
    }
}

// Both ghost modes share one flag, so the first one entered stays in force and a request for the
// other is ignored until LeaveGhostMode, which ends either kind.
void CComponentPhysic::EnterGhostMode()
{
    if (ghostMode || body == nullptr)
        return;
    body->SuspendResponse();
    ghostMode = true;
}

void CComponentPhysic::EnterSensorGhostMode()
{
    if (ghostMode || body == nullptr)
        return;
    body->MakeGhost();
    ghostMode = true;
}

void CComponentPhysic::LeaveGhostMode()
{
    if (!ghostMode || body == nullptr)
        return;
    body->ClearGhost();
    ghostMode = false;
}

void CComponentPhysic::SetLinearVelocity(const CVector3& velocity)
{
    SetPhysicParam(PHYSIC_PARAM_SET_VELOCITY, velocity, 0.0f, false);
}

CVector3 CComponentPhysic::GetLinearVelocity() const { return body ? body->GetLinearVelocity() : CVector3(); }
float CComponentPhysic::GetGravityFactor() const { return body ? body->GetGravityFactor() : 0.0f; }
float CComponentPhysic::GetRestitution() const { return body ? body->GetRestitution() : 0.0f; }
float CComponentPhysic::GetLinearDamping() const { return body ? body->GetLinearDamping() : 0.0f; }

// The single gate for parameter changes. ApplyPhysicParam relies on the check here that the body
// exists and is dynamic.
void CComponentPhysic::SetPhysicParam(std::int32_t code, const CVector3& vector, float value, bool replaying)
{
    if (body == nullptr || !body->IsDynamic())
        return;
    // NaN would spread through the whole simulation.
    if (!IsFinite(vector) || !std::isfinite(value)) {
#ifndef NDEBUG
        std::fprintf(stderr, "physics: non-finite change %d refused on %s\n", static_cast<int>(code),
                     GetEntity()->GetName().c_str());
#endif
        return;
    }
    CEntity* entity = GetEntity();
    // A replayed change is already on record, so recording it again would duplicate it. A live
    // change made during re-simulation is recorded but not applied here, or it would take effect
    // once now and again in its replay.
    if (!replaying) {
        if (CComponentLagComp* lag = lagCompFound ? lagComp : FindLagComp())
            lag->RecordPhysicParam(SPhysicParamRecord{code, vector, value});
        const CEntityManager* manager = entity->GetEntityManager();
        if (manager != nullptr && manager->IsResimulating())
            return;
    }
    ApplyPhysicParam(code, vector, value);
}

CComponentLagComp* CComponentPhysic::FindLagComp() const
{
    return static_cast<CComponentLagComp*>(GetEntity()->GetComponent(COMPONENT_LAG_COMPESATION));
}

// Carries out a change that SetPhysicParam has let through; an unknown code does nothing.
void CComponentPhysic::ApplyPhysicParam(std::int32_t code, const CVector3& vector, float value)
{
    const CComponentPhysicDef* def = PhysicDef();
    switch (code) {
    case PHYSIC_PARAM_SET_VELOCITY:
        body->SetLinearVelocity(vector);
        break;
    case PHYSIC_PARAM_GRAVITY:
        body->SetGravityFactor(value);
        break;
    case PHYSIC_PARAM_ADD_VELOCITY:
        body->SetLinearVelocity(body->GetLinearVelocity() + vector);
        break;
    case PHYSIC_PARAM_ACCELERATE:
    case PHYSIC_PARAM_STEER: {
        const CVector3 current = body->GetLinearVelocity();
        CVector3 next = current + vector;
        // Squared lengths: the roots are needed only to scale.
        const float speed2 = current.LengthSquared();
        const float next2 = next.LengthSquared();
        // The value caps only a gain in speed, and a body already above the cap keeps its speed
        // but may turn. From (3, 0, 0), adding (4, 0, 0) with cap 5 gives (5, 0, 0). From (8, 0,
        // 0), adding (0, 0, 6) with cap 5 gives length 10, scaled by 0.8 to (6.4, 0, 4.8). A
        // negative value allows no gain at all. next2 is above zero here, so the division holds.
        if (next2 > speed2 && (value < 0.0f || next2 > value * value)) {
            const float limit = std::max(std::sqrt(speed2), value);
            next = next * (limit / std::sqrt(next2));
        }
        body->SetLinearVelocity(next);
        break;
    }
    case PHYSIC_PARAM_IMPULSE:
        body->ApplyImpulse(vector);
        break;
    case PHYSIC_PARAM_LINEAR_FACTOR:
        body->SetLinearFactor(vector);
        break;
    case PHYSIC_PARAM_DISABLE_FRICTION:
        body->SetFriction(0.0f);
        body->SetLinearDamping(0.0f);
        break;
    // Goes back to the definition's values, not to those before the change, so an earlier
    // PHYSIC_PARAM_LINEAR_DAMPING is lost as well.
    case PHYSIC_PARAM_RESTORE_FRICTION:
        if (def != nullptr) {
            body->SetFriction(def->GetFriction());
            body->SetLinearDamping(def->GetLinearDamping());
        }
        break;
    case PHYSIC_PARAM_RESTITUTION:
        body->SetRestitution(value);
        break;
    case PHYSIC_PARAM_RESTORE_RESTITUTION:
        // Passes false because only dynamic bodies get this far; a definition without RESTITUTION
        // therefore returns to 0.
        if (def != nullptr)
            body->SetRestitution(RestitutionFor(*def, false));
        break;
    case PHYSIC_PARAM_LINEAR_DAMPING:
        body->SetLinearDamping(value);
        break;
    case PHYSIC_PARAM_RESTORE_LINEAR_DAMPING:
        if (def != nullptr)
            body->SetLinearDamping(def->GetLinearDamping());
        break;
    default:
        break;
    }
}

void CComponentPhysic::HandleEntityEvent(const SEntityEvent& event)
{
    const bool dynamic = body != nullptr && body->IsDynamic();
    switch (event.type) {
    case ENTITY_EVENT_BEING_DRAGGED:
        // A source that no longer resolves is ignored, and any earlier holder stays.
        if (event.source.Get() != nullptr)
            dragger = event.source;
        break;
    case ENTITY_EVENT_STOP_BEING_DRAGGED:
        // Throws the entity with an impulse of length 3: at yaw 0 it is about (0, 2.12, 2.12). If
        // the holder is gone there is no throw, but the handle is cleared all the same.
        if (const CEntity* holder = dragger.Get()) {
            // Forward along the holder's yaw and 45 degrees up.
            const float yaw = holder->GetYaw();
            const float c = std::cos(PI / 4.0f);
            const float s = std::sin(PI / 4.0f);
            ApplyImpulse(CVector3(std::sin(yaw) * c, s, std::cos(yaw) * c) * 3.0f);
        }
        dragger = CHandle<CEntity>();
        break;
    case ENTITY_EVENT_SET_VELOCITY_X:
    case ENTITY_EVENT_SET_VELOCITY_Y:
    case ENTITY_EVENT_SET_VELOCITY_Z: {
        CVector3 velocity = GetLinearVelocity();
        // The axis comes from the distance to the X event, so the three event types must stay
        // consecutive and in X, Y, Z order. The other two axes keep their current speed.
        velocity[event.type - ENTITY_EVENT_SET_VELOCITY_X] = static_cast<float>(event.value);
        SetPhysicParam(PHYSIC_PARAM_SET_VELOCITY, velocity, 0.0f, false);
        break;
    }
    case ENTITY_EVENT_DISABLE_FRICTION:
        if (dynamic)
            DisableFriction();
        break;
    case ENTITY_EVENT_RESTORE_FRICTION:
        if (dynamic)
            RestoreFriction();
        break;
    case ENTITY_EVENT_SET_RESTITUTION:
        SetRestitution(static_cast<float>(event.value));
        break;
    case ENTITY_EVENT_RESTORE_RESTITUTION:
        RestoreRestitution();
        break;
    default:
        break;
    }
}

// Flags are OR-ed into the record and none is cleared, so bits set by others survive, and the
// record has to start out clean. A disabled component writes a zero velocity whatever its body
// does.
void CComponentPhysic::WriteSnapshot(SNetEntityState& record)
{
    record.*SnapshotLayout::kVelocity = IsEnabled() ? PackVector3Packed32(GetLinearVelocity()) : 0u;
    if (IsEnabled())
        record.flags |= kFlagEnabled;
    if (ghostMode)
        record.flags |= kFlagGhost;
    if (activationPending)
        record.flags |= kFlagActivationPending;
}
