/*
 * Runs a tower whose aim point moves over the ground, circling at rest and chasing a target once
 * one is seen. Two sensor bodies report contacts through OnCollision, which gathers them until the
 * next Update. Update decides from them whether the tower is awake, then calls FindTarget and
 * passes on to Track or Sweep, both of which move aimPoint and aimYaw. A watcher entity follows
 * the aim point while the tower is awake, and a laser entity follows it during tracking. The def
 * owns the sensor shapes, while each tower owns its bodies, watcher and laser.
 */
#include "game/components/combat/ComponentBrainLaserTower.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicContact.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainLaserTowerDef>> CComponentBrainLaserTowerDef::Keys()
{
    using T = CComponentBrainLaserTowerDef;
    // The stored angles go into std::cos and std::tan and are added to a yaw in radians, so the
    // fields must hold radians. The three OFFSET keys fill one vector.
    static const SKey<T> keys[] = {
        Angle("MIN_ROTATION_SPEED", &T::minRotationSpeed, 45.0f),
        Angle("MAX_ROTATION_SPEED", &T::maxRotationSpeed, 45.0f),
        Angle("FOV", &T::fov, 90.0f),
        Float("CHASE_SPEED", &T::chaseSpeed, 2.5f),
        Bool("ALLWAYS_AWAKE", &T::alwaysAwake, true),
        Bool("ALLOW_INVERT_SPEED", &T::allowInvertSpeed, true),
        String("LASER_ARQ", &T::laserArchetype, "PROJ_LASER"),
        Float("ATTACK_RADIUS", &T::attackRadius, 10.0f),
        Axis("OFFSET_X", &T::offset, 0, 0.0f),
        Axis("OFFSET_Y", &T::offset, 1, 0.0f),
        Axis("OFFSET_Z", &T::offset, 2, 0.0f),
        Name("WORLD_EVENT", &T::worldEvent, "NONE", &WorldEventIndex),
        Float("AWAKE_RADIUS", &T::awakeRadius, 20.0f),
    };
    return keys;
}

bool CComponentBrainLaserTowerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // The maximum never stays below the minimum.
    maxRotationSpeed = std::max(maxRotationSpeed, minRotationSpeed);
    // The shapes are built from the radii just read, so this has to follow ReadKeys. Without a
    // physics world there are no shapes and Load fails.
    CPhysicWorld* physics = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
    if (physics) {
        attackSphere = physics->CreateSphereShape(attackRadius);
        awakeSphere = physics->CreateSphereShape(awakeRadius);
    }
    ok = ok && attackSphere && awakeSphere;
    SetLoaded(ok);
    return ok;
}

void CComponentBrainLaserTowerDef::Clear()
{
    if (awakeSphere)
        awakeSphere->Release();
    if (attackSphere)
        attackSphere->Release();
    // Clearing the pointers keeps a second Clear from releasing the shapes again.
    awakeSphere = nullptr;
    attackSphere = nullptr;
    CComponentBrainDef::Clear();
}

bool CComponentBrainLaserTowerDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({laserArchetype.c_str(), "WATCHER_TARGET"});
    return base && own;
}

void CComponentBrainLaserTowerDef::ReleaseResources()
{
    ReleaseArchetypes({laserArchetype.c_str(), "WATCHER_TARGET"});
    CComponentBrainDef::ReleaseResources();
}

namespace {

// The watcher and the laser follow the aim point by their body when they
// have one.
void Follow(const CHandle<CEntity>& handle, const CVector3& point, const CVector3& velocity)
{
    CEntity* follower = handle.Get();
    if (follower == nullptr)
        return;
    // A follower with a physic component gets only the velocity and the point is ignored; one
    // without is placed on the point directly.
    if (follower->GetComponent(COMPONENT_PHYSIC))
        follower->SetVelocity(velocity);
    else
        follower->MoveTo(point);
}

} // namespace

bool CComponentBrainLaserTower::Init()
{
    bool ok = CComponentBrain::Init();
    const CComponentBrainLaserTowerDef* def = Def();
    CEntity* self = GetEntity();
    if (ok && def && self) {
        CPhysicWorld* physics = ComponentPhysicWorld(self);
        // Makes one sensor body on a shape borrowed from the def and gives it the tower as owner.
        // It returns null without a world or shape, which makes Init fail below.
        auto sensor = [&](std::int32_t teamTest, const CPhysicShape* shape, std::uint32_t flags) -> CPhysicBody* {
            if (physics == nullptr || shape == nullptr)
                return nullptr;
            CPhysicBody* body = physics->CreateBodySimple(false, COLLISION_GROUP_TRIGGERS, self->GetTeam(), teamTest,
                                                          const_cast<CPhysicShape*>(shape), self->GetPosition(), 0.0f,
                                                          0.0f, 0.0f, 0.0f, 1.0f, flags);
            if (body) {
                body->SetCollisionMask(kSensorMask);
                body->SetOwner(self);
            }
            return body;
        };
        // The two bodies are kept apart because OnCollision tells waking from attacking by
        // comparing contact.ownBody with these pointers.
        awakeSphere = sensor(1, def->GetAwakeSphere(), PHYSIC_BODY_SENSOR | PHYSIC_BODY_NO_DAMAGE);
        attackSphere = sensor(2, def->GetAttackSphere(), PHYSIC_BODY_SENSOR);
        ok = awakeSphere != nullptr && attackSphere != nullptr;
    }
    if (def) {
        CRandom& random = ComponentRandom(self);
        rotationSpeed = RandomBetween(random, def->GetMinRotationSpeed(), def->GetMaxRotationSpeed());
        // The random bit is drawn only when inversion is allowed, so this key also shifts which
        // random value the starting yaw gets.
        if (def->GetAllowInvertSpeed() && random.NextBool())
            rotationSpeed = -rotationSpeed;
        if (ok && self) {
            self->SetYawImmediate(RandomBetween(random, 0.0f, 2.0f * std::numbers::pi_v<float>));
            aimYaw = self->GetYaw();
            aimPoint = self->GetPosition() + CVector3(1.0f, 0.0f, 0.0f) * GetRestDistance();
            aimVelocity = CVector3::ZERO;
            // A missing watcher does not fail Init; Follow and WriteSnapshot both cope with an
            // empty handle.
            if (CEntityManager* entities = self->GetEntityManager())
                watcherTarget = entities->SpawnEntity(self->GetTeam(), "WATCHER_TARGET", aimPoint, CVector3::ZERO,
                                                      self->GetHandle(), self->GetZoneId(), CComponentParamsMap(), 0,
                                                      false, 0, 0);
        }
    }
    SetInitialised(ok);
    return ok;
}

float CComponentBrainLaserTower::GetRestDistance() const
{
    const CComponentBrainLaserTowerDef* def = Def();
    if (def == nullptr)
        return 0.0f;
    const CVector3& eye = def->GetOffset();
    const float radius = def->GetAttackRadius();
    // The atan2 is the angle, measured from straight down at the eye, to the ground at the attack
    // radius. Taking off half the field of view gives the middle of the view, and tan turns that
    // back into a ground distance. The far edge of the view thus lands on the attack radius. With
    // height 2, eye.z 0, radius 10 and 90 degrees: 78.7 - 45 = 33.7 degrees, and 2 * 0.667 = 1.33.
    return eye.y * std::tan(std::atan2(radius - eye.z, eye.y) - def->GetFov() * 0.5f) + eye.z;
}

CVector3 CComponentBrainLaserTower::Eye() const
{
    const CComponentBrainLaserTowerDef* def = Def();
    CVector3 offset = def ? def->GetOffset() : CVector3::ZERO;
    // The offset turns with aimYaw, so the eye swings round with the tower's head. The entity is
    // not checked here; callers must have done so.
    return GetEntity()->GetPosition() + RotateAroundY(offset, aimYaw);
}

void CComponentBrainLaserTower::OnCollision(const SPhysicContactEx& contact)
{
    CComponentBrain::OnCollision(contact);
    if (contact.ownBody == nullptr)
        return;
    if (contact.ownBody == awakeSphere) {
        if (contact.otherEntity.Get() != GetEntity())
            ++awakeTouches;
    } else if (contact.ownBody == attackSphere && contact.otherEntity.Get()) {
        // The same entity may be added more than once between updates. FindTarget tolerates that,
        // since an equal distance never replaces the best one.
        touching.push_back(contact.otherEntity);
    }
}

// Returns the nearest touching entity inside the view cone with a clear line of sight, or null. It
// relies on Update having checked the def and the entity.
CEntity* CComponentBrainLaserTower::FindTarget(const CVector3& eye)
{
    const CComponentBrainLaserTowerDef* def = Def();
    CEntity* self = GetEntity();
    CPhysicWorld* physics = ComponentPhysicWorld(self);
    CVector3 aim = aimPoint - eye;
    // With the aim point on the eye there is no direction to normalise, so nothing is found and
    // the tower sweeps.
    if (CompareFloats(aim.Length(), 0.0f, GetEpsilon()) <= 0)
        return nullptr;
    aim = aim / aim.Length();
    const float cosHalfFov = std::cos(def->GetFov() * 0.5f);
    CEntity* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const CHandle<CEntity>& handle : touching) {
        CEntity* target = handle.Get();
        if (target == nullptr)
            continue;
        CVector3 toTarget = target->GetPosition() - eye;
        const float distance = toTarget.Length();
        if (CompareFloats(distance, 0.0f, GetEpsilon()) <= 0)
            continue;
        toTarget = toTarget / distance;
        // Both vectors have length 1, so the dot product is the cosine of the angle between them.
        // A 90 degree view gives a limit of 0.707: a target 30 degrees off scores 0.866 and stays.
        // These cheap tests come before the ray cast.
        if (toTarget.Dot(aim) < cosHalfFov || distance >= bestDistance)
            continue;
        CVector3 hit;
        // A hit means something blocks the view. The ray ends one unit above the target's
        // position, and self is handed to the cast.
        if (physics && physics->RayCastClosest(CComponentBrain::kSightRayMask, 0, 0, false, eye,
                                               target->GetPosition() + CVector3(0.0f, 1.0f, 0.0f), self, &hit))
            continue;
        // best is null only until the first target is accepted, so one call broadcasts at most
        // once, even if a nearer target follows.
        if (best == nullptr && def->GetWorldEvent() != WORLD_EVENT_NONE) {
            if (CWorld* world = self->GetEntityManager() ? self->GetEntityManager()->GetWorld() : nullptr)
                world->BroadcastWorldEvent(SWorldEvent(def->GetWorldEvent(), self->GetId()));
        }
        best = target;
        bestDistance = distance;
    }
    return best;
}

void CComponentBrainLaserTower::Track(const CEntity& target, float dt)
{
    const CComponentBrainLaserTowerDef* def = Def();
    CEntity* self = GetEntity();
    // The laser is created on the first tracking update and again whenever its handle has gone
    // empty. It starts at the aim point as it was before this step.
    if (laser.Get() == nullptr && !def->GetLaserArchetype().empty()) {
        if (CEntityManager* entities = self->GetEntityManager())
            laser = entities->SpawnEntity(self->GetTeam(), def->GetLaserArchetype(), aimPoint, aimVelocity,
                                          self->GetHandle(), self->GetZoneId(), CComponentParamsMap(), 0, false, 0,
                                          0);
    }
    CVector3 v = target.GetPosition() - aimPoint;
    const float distance = v.Length();
    if (CompareFloats(distance, 0.0f, GetEpsilon()) > 0) {
        v = v / distance * def->GetChaseSpeed();
        const CVector3& at = self->GetPosition();
        // The yaw is taken from the aim point before it moves below. Atan2 of x over z makes yaw 0
        // point along +Z.
        aimYaw = Atan2Float(aimPoint.x - at.x, aimPoint.z - at.z);
    }
    // Within a unit of the target the aim slows down with the distance.
    aimVelocity = v * std::min(distance, 1.0f);
    aimPoint += aimVelocity * dt;
    // The laser gets the same velocity that has just moved aimPoint, which keeps a laser with a
    // body in step with it.
    Follow(laser, aimPoint, aimVelocity);
}

void CComponentBrainLaserTower::Sweep(float dt)
{
    const CComponentBrainLaserTowerDef* def = Def();
    CEntity* self = GetEntity();
    DestroyOwnedEntity(self, laser);
    const CVector3& at = self->GetPosition();
    // The resting point lies at the rest distance in the direction of aimYaw; sin for x and cos
    // for z match the Atan2 below.
    const CVector3 rest = at + CVector3(std::sin(aimYaw), 0.0f, std::cos(aimYaw)) * GetRestDistance();
    CVector3 v = rest - aimPoint;
    const float distance = v.Length();
    if (CompareFloats(distance, 0.0f, GetEpsilon()) > 0)
        v = v / distance * def->GetChaseSpeed();
    aimVelocity = v;
    aimPoint += v * dt;
    // The yaw is first brought back to where the aim point really is and only then advanced by one
    // rotation step. It therefore leads the point by a single step, and the next sweep pulls the
    // point after it.
    aimYaw = Atan2Float(aimPoint.x - at.x, aimPoint.z - at.z);
    aimYaw = WrapAngle(aimYaw + rotationSpeed * dt);
}

void CComponentBrainLaserTower::Update(float dt)
{
    CComponentBrain::Update(dt);
    const CComponentBrainLaserTowerDef* def = Def();
    CEntity* self = GetEntity();
    if (def == nullptr || self == nullptr)
        return;
    // The touches counted since the last update decide this one, and the count then restarts, so a
    // tower that is not always awake needs fresh contacts to stay awake.
    awake = def->GetAlwaysAwake() || awakeTouches > 0;
    awakeTouches = 0;
    if (awake) {
        if (const CEntity* target = FindTarget(Eye()))
            Track(*target, dt);
        else
            Sweep(dt);
        Follow(watcherTarget, aimPoint, aimVelocity);
    }
    self->SetYaw(aimYaw, false);
    // Cleared even while asleep; otherwise the contacts gathered by OnCollision would pile up and
    // old ones would count as targets later.
    touching.clear();
}

void CComponentBrainLaserTower::SetSensorsInWorld(bool on)
{
    if (awakeSphere)
        awakeSphere->SetInWorld(on);
    if (attackSphere)
        attackSphere->SetInWorld(on);
}

void CComponentBrainLaserTower::SetEnabled(bool on)
{
    CComponentBrain::SetEnabled(on);
    SetSensorsInWorld(on);
}

void CComponentBrainLaserTower::OnActiveChanged(bool active, float delay)
{
    CComponentBrain::OnActiveChanged(active, delay);
    // A tower that is activated while disabled keeps its sensors out of the world, so it gathers
    // no contacts from them.
    SetSensorsInWorld(active && IsEnabled());
}

void CComponentBrainLaserTower::WriteSnapshot(SNetEntityState& state)
{
    using namespace SnapshotLayout;
    CComponentBrain::WriteSnapshot(state);
    const CEntity* watcher = watcherTarget.Get();
    // The watcher's id tells the receiver which entity marks the aim; kNoWatcher stands for an
    // empty handle.
    state.*kAuxiliaryId = watcher ? watcher->GetId() : kNoWatcher;
    // The bit is cleared as well as set, so a value already in the state does not survive once the
    // laser is gone.
    if (laser.Get())
        state.*kFlags2 |= kWord1LaserAlerted;
    else
        state.*kFlags2 &= ~kWord1LaserAlerted;
}

void CComponentBrainLaserTower::DebugDraw(IDbgDraw& drawer)
{
    CComponentBrain::DebugDraw(drawer);
    const CComponentBrainLaserTowerDef* def = Def();
    const CEntity* self = GetEntity();
    if (def == nullptr || self == nullptr)
        return;
    const CVector3& at = self->GetPosition();
    const CVector3 eye = Eye();
    const CColor red(1.0f, 0.0f, 0.0f, 1.0f);
    const CColor green(0.0f, 1.0f, 0.0f, 1.0f);
    const CColor blue(0.0f, 0.0f, 1.0f, 1.0f);
    drawer.DrawWireSphere(at, def->GetAttackRadius(), red);
    const CEntity* watcher = watcherTarget.Get();
    // Without a watcher the drawing falls back to the tower's own aim point.
    const CVector3 watched = watcher ? watcher->GetPosition() : aimPoint;
    drawer.DrawLine(eye, watched, blue);
    drawer.DrawLine(at, eye, green);
    CVector3 along = watched - at;
    along.y = 0.0f;
    const float length = along.Length();
    // Flattened to the ground plane and stretched to the attack radius. A watched point straight
    // above or below the tower has no direction, so the line shrinks to the tower itself.
    const CVector3 reach = length > 0.0f ? at + along / length * def->GetAttackRadius() : at;
    drawer.DrawLine(at, reach, green);
    drawer.DrawLine(eye, reach, green);
}

void CComponentBrainLaserTower::Deinit()
{
    DestroyOwnedEntity(GetEntity(), laser);
    DestroyOwnedEntity(GetEntity(), watcherTarget);
    // Only the bodies go here. Their shapes belong to the def, which releases them in Clear.
    DestroyOwnedBody(awakeSphere);
    DestroyOwnedBody(attackSphere);
    touching.clear();
    awakeTouches = 0;
    CComponentBrain::Deinit();
}
