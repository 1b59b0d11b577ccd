/*
 * Moves an entity by setting its physics body's velocity parameters, either straight at a
 * destination or from waypoint to waypoint. MoveTo picks the mode from the settings and records
 * the goal; Update then carries it on through SteerToward, Steer and ApplyVelocity, so callers
 * need not steer non-player movement themselves. Path objects belong to the path finder: this
 * component holds a handle, reuses it across requests and returns it in ReleasePath. A path is
 * followed only while both the flag is set and the handle still resolves, which is checked anew
 * before use.
 */
#include "game/components/combat/ComponentNavigation.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "core/math/Vector2.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;

std::span<const SKey<CComponentNavigationDef>> CComponentNavigationDef::Keys()
{
    using T = CComponentNavigationDef;
    static const SKey<T> keys[] = {
        Bool("USE_PATH_FINDING", &T::usePathFinding, false),
        Float("FOLLOW_PATH_RADIUS", &T::followPathRadius, 0.5f),
        Bool("ADD_NOISE", &T::addNoise, false),
        Bool("ADD_ANGLE_NOISE", &T::addAngleNoise, false),
        Float("NOISE_AMPLITUDE", &T::noiseAmplitude, 2.0f),
        Float("NOISE_FREQ", &T::noiseFreq, 0.5f),
    };
    return keys;
}

// The keys are read even if the base load fails, but the result depends on the base load alone.
bool CComponentNavigationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

namespace {

// Puts a path point on the plane y = 0. Distances to a waypoint therefore include the entity's own
// height.
CVector3 Ground(const CVector2& point) { return CVector3(point.x, 0.0f, point.y); }

} // namespace

CComponentNavigation::CComponentNavigation(CEntity* entity, const IComponentDef* def) : IComponent(entity, def)
{
    // The values are copied, so movement never goes back to the definition. If the cast fails the
    // defaults stay, and the noise below is set up from whichever values won.
    if (const auto* navigationDef = dynamic_cast<const CComponentNavigationDef*>(def))
        settings = navigationDef->GetSettings();
    noise.SetAmplitudeFrequency(settings.noiseAmplitude, settings.noiseFreq);
}

// Null also when the world's dungeon is of another class than the server one.
CDungeonPathFinding* GetWorldPathFinding(const CWorld* world)
{
    auto* dungeon = world ? dynamic_cast<CServerRandomDungeon*>(world->GetRandomDungeon()) : nullptr;
    return dungeon ? dungeon->GetPathFinding() : nullptr;
}

CDungeonPathFinding* CComponentNavigation::PathFinding() const
{
    return GetWorldPathFinding(World());
}

CWorld* CComponentNavigation::World() const
{
    CEntityManager* entities = GetEntity() ? GetEntity()->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

bool CComponentNavigation::Init()
{
    const bool ok = IComponent::Init();
    CWorld* world = World();
    // A random start between 0 and 100 keeps entities with equal settings from wobbling in step.
    // Without a world the phase starts at 0.
    noisePhase = world ? RandomRange(world->GetRandom(), 0.0f, kNoisePhaseRange) : 0.0f;
    SetInitialised(ok);
    return ok;
}

void CComponentNavigation::Deinit()
{
    ReleasePath();
    IComponent::Deinit();
}

void CComponentNavigation::DebugDraw(IDbgDraw& drawer)
{
    IComponent::DebugDraw(drawer);
    if (const CDungeonPath* found = path.Get(); found && found->IsFound())
        found->DrawDebug(&drawer);
}

// Forgets the progress along the path but keeps the handle, so the next request can pass the same
// object to the search.
void CComponentNavigation::ClearPath()
{
    hasPath = false;
    waypointIndex = 0;
}

void CComponentNavigation::Stop()
{
    ClearPath();
    movingStraight = false;
}

void CComponentNavigation::ReleasePath()
{
    ClearPath();
    // Makes repeated calls harmless, which matters because the destructor runs Deinit again.
    if (!path.IsValid())
        return;
    // The finder may already be gone; the handle is then only dropped.
    if (CDungeonPathFinding* finder = PathFinding())
        finder->ReleasePath(path);
    path.Reset();
}

bool CComponentNavigation::MoveTo(const CVector3& position, bool turnWhileMoving, float arrivalDistance,
                                  bool playerDriven)
{
    turn = turnWhileMoving;
    CEntity* entity = GetEntity();
    const CVector3 offset = position - entity->GetPosition();
    const float dist = offset.Length();
    // Straight mode. A player-driven move steers at once for this call and leaves the straight
    // flag off, so Update does not steer it a second time and the result is false. Other moves
    // only store the destination, and Update does the steering.
    if (!settings.usePathFinding) {
        const bool beyond = dist > arrivalDistance;
        if (beyond) {
            const CVector3 direction = offset / dist;
            if (playerDriven)
                Steer(direction, direction, -1.0f, playerDriven, turn, false);
        } else {
            CVector3 ignored;
            // Arrival sets a zero velocity, since clearing the flags alone would not touch the
            // body.
            ApplyVelocity(ignored, CVector3(), 0.0f, playerDriven);
            Stop();
        }
        destination = position;
        movingStraight = beyond && !playerDriven;
        return movingStraight;
    }
    if (CompareFloats(dist, 0.0f, GetEpsilon()) == 0)
        return false;
    const CWorld* world = World();
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    // A ray without a hit means a clear line; with no physics world the line counts as clear.
    const bool clear = physics == nullptr || !physics->RayCast(kPathTestMask, entity->GetPosition(), position, nullptr);
    // Being near is not enough if something is in the way: at distance 1.5 with an arrival
    // distance of 2, a wall between the two still leads to a path request.
    if (CompareFloats(dist, arrivalDistance, GetEpsilon()) > 0 || !clear)
        return RequestPath(position);
    // Near and in clear sight: arrived.
    Stop();
    return false;
}

bool CComponentNavigation::RequestPath(const CVector3& position)
{
    const CVector3& at = GetEntity()->GetPosition();
    const CVector2 from(at.x, at.z);
    const CVector2 to(position.x, position.z);
    CDungeonPath* current = path.Get();
    hasPath = hasPath && current != nullptr;
    // Points are stored from the destination backwards, so the first point is the goal. An
    // unchanged goal keeps the path, and a goal that moved within its cell only overwrites that
    // point, both without a search.
    if (hasPath && current->IsFound()) {
        if (current->IsAtFirstPoint(to))
            return true;
        if (current->IsSameCell(to)) {
            current->GetFirstPoint() = to;
            return true;
        }
    }
    CDungeonPathFinding* finder = PathFinding();
    bool search = true;
    if (current != nullptr && finder != nullptr) {
        // Spreads searches over the ticks by path id. With 4 live paths, id 6 searches when the
        // tick count modulo 4 is 2, so on ticks 2, 6 and 10. The lower bound of 1 avoids a modulo
        // by zero. On other ticks the old path, if there is one, is followed further; an entity
        // without a path object searches at once.
        const std::uint32_t n = std::clamp(finder->GetLivePathCount(), 1u, kMaxReplanSpread);
        search = current->GetId() % n == finder->GetTickCount() % n;
    }
    if (search) {
        hasPath = FindDungeonPath(finder, pathMask, from, to, kPathOptions, path, kPathRadius);
        // A new path is walked from its start, so the old index must not survive.
        waypointIndex = 0;
    }
    return hasPath;
}

void CComponentNavigation::Update(float dt)
{
    IComponent::Update(dt);
    const CDungeonPath* current = path.Get();
    hasPath = hasPath && current != nullptr;
    if (hasPath) {
        const std::uint32_t count = current->GetPointCount();
        // The index counts from the end of the stored points, which is the start of the walk.
        CVector3 waypoint = Ground(current->GetPointFromEnd(waypointIndex));
        const float reach = (waypoint - GetEntity()->GetPosition()).Length();
        // At most one waypoint is passed per update. With a radius of 0.5 and a distance of 0.4
        // the index moves on and this step already steers at the next point.
        if (settings.followPathRadius >= reach) {
            ++waypointIndex;
            if (waypointIndex >= count)
                ClearPath(); // this step still steers toward the old waypoint
            else
                waypoint = Ground(current->GetPointFromEnd(waypointIndex));
        }
        // Noise is limited to the leg towards the last point, so earlier waypoints are approached
        // directly. The count test keeps the unsigned subtraction from wrapping at zero.
        SteerToward(waypoint, settings.addNoise && count > 0 && waypointIndex == count - 1, dt);
    } else if (movingStraight) {
        SteerToward(destination, settings.addNoise, dt);
    }
    // Advances while idle too.
    noisePhase += dt;
}

void CComponentNavigation::SteerToward(const CVector3& point, bool withNoise, float dt)
{
    CVector3 d = point - GetEntity()->GetPosition();
    const float dist = d.Length();
    // Guards the division below; at the point itself there is no direction to steer in.
    if (CompareFloats(dist, 0.0f, GetEpsilon()) <= 0)
        return;
    d = d / dist;
    CVector3 move = d;
    if (withNoise)
        AddNoise(move, d, dist, dt);
    Steer(move, d, -1.0f, false, turn, settings.addAngleNoise);
}

void CComponentNavigation::AddNoise(CVector3& out, const CVector3& d, float distance, float) const
{
    // For a level direction this is the same vector turned a quarter about the vertical axis: (0,
    // 0, 1) gives (1, 0, 0).
    const CVector3 side(d.z, d.y, -d.x);
    const float fade = std::min(distance / kNoiseFadeDistance, 1.0f);
    const float n = noise.Sample(noisePhase);
    // Example: heading (0, 0, 1), distance 2 and a sample of 1 give a fade of 0.5 and a sum of
    // (0.5, 0, 1). Scaling to length 1 makes it about (0.45, 0, 0.89), so noise bends the course
    // without changing the speed.
    out = d + side * (n * fade);
    const float length = out.Length();
    // The sum can vanish only for a vertical direction; the plain direction is then used.
    if (length > GetEpsilon())
        out = out / length;
    else
        out = d;
}

bool CComponentNavigation::Steer(const CVector3& move, const CVector3& /*face*/, float speed, bool playerDriven,
                                 bool turnToward, bool faceMove)
{
    CEntity* entity = GetEntity();
    CComponentStats* stats = CComponentStats::Of(entity);
    if (stats == nullptr)
        return false;
    // An exact comparison is fine here because -1 is a marker passed in literally, not a computed
    // value.
    if (speed == -1.0f)
        speed = stats->GetStat(STAT_MOVEMENT_SPEED);
    const float force = stats->GetStat(STAT_MOVEMENT_FORCE);
    if (playerDriven) {
        // Only a slot that still has a player in the game scales the speed.
        const std::uint8_t slot = entity->GetOwnerPlayerIndex();
        const CWorld* world = World();
        const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        // The slot is checked against the slot count before the lookup; an owner index outside it
        // leaves the speed unscaled.
        const CPlayer* player = players && slot < CPlayerList::kSlotCount ? players->GetPlayerInSlot(slot) : nullptr;
        if (player != nullptr && player->IsInGame())
            speed *= player->GetInput().GetMoveAmount();
    }
    // Force scales the velocity vector but not the separate speed argument. With speed 4 and force
    // 0.5 the vector has length 2 for a unit direction, while 4 is passed as the speed.
    const CVector3 velocity = move * (speed * force);
    CVector3 after;
    ApplyVelocity(after, velocity, speed, playerDriven);
    if (turnToward) {
        const CVector3& direction = faceMove ? move : after;
        // Without horizontal movement there is no heading to take, so the entity keeps its yaw.
        if (direction.x != 0.0f || direction.z != 0.0f)
            entity->SetYaw(direction.GetYaw(), false);
    }
    return true;
}

void CComponentNavigation::ApplyVelocity(CVector3& out, const CVector3& velocity, float speed, bool playerDriven)
{
    // The static cast relies on the component registered under this type being a CComponentPhysic;
    // null stays null.
    auto* physic = static_cast<CComponentPhysic*>(GetEntity()->GetComponent(COMPONENT_PHYSIC));
    if (physic == nullptr) {
        out = CVector3();
        return;
    }
    physic->SetPhysicParam(playerDriven ? PHYSIC_PARAM_STEER : PHYSIC_PARAM_ACCELERATE, velocity, speed, false);
    // Read back from the body after the change, so Steer turns by the body's velocity and not by
    // the requested one.
    out = physic->GetLinearVelocity();
}
