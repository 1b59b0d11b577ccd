/*
 * Runs one object of the world: its place and facing, its components, its ties to a parent and
 * children, and what is sent about it. Init takes an archetype and builds the components from it,
 * PostInit completes them, and ReleaseAll undoes both. Within a tick, BeginTick shifts the old
 * positions, Update runs timers, components, children and lag correction, contacts are gathered
 * and dispatched, EndTick drops them and RecordTick stores the result. That history ring is what
 * RewindTo and ReplayTick work from. Most calls pass through to the component set and do nothing
 * while there is none.
 */
#include "game/world/Entity.h"

#include "core/math/MathUtils.h"
#include "game/components/Component.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/rules/ComponentBuffs.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityManager.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Quest.h"
#include "game/rules/QuestManagerServer.h"
#include "game/session/NetSwitches.h"
#include "game/session/Server.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "game/world/EntityEvent.h"
#include "game/world/GameDefs.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Sphere.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

CEntity::CEntity() = default;

// Nothing is acquired here; that is left to Init. Each stored position starts at the spawn point,
// so the first tick sees no movement, and the spawn point is also the home an evading enemy
// returns to.
CEntity::CEntity(CEntityManager* manager, CArchetypeManager* archetypes, std::uint16_t id, std::uint16_t serial,
                 std::uint32_t linkValue, std::uint16_t spawnGroup, std::int32_t stageIndex, std::int32_t zone,
                 std::uint8_t team, std::int32_t directionIndex, const CVector3& position,
                 const CHandle<CEntity>& parent, std::uint8_t teleportCount, std::uint32_t physicsTag)
    : entityManager(manager), archetypeManager(archetypes), id(id), serial(serial), linkValue(linkValue),
      spawnGroup(spawnGroup), stageIndex(stageIndex), zone(zone), team(team), teamMask(::GetTeamMask(team, false)),
      position(position), previousPosition(position), positionTwoBack(position), homePosition(position),
      directionIndex(directionIndex), parent(parent), lastCorrectedPosition(position),
      teleportCount(teleportCount), physicsTag(physicsTag)
{
}

CEntity::~CEntity() { ReleaseAll(); }

void CEntity::ResetLagCorrection()
{
    lagCorrectionTime = 0;
    lagCorrectionSide = 0;
    lagCorrectionOffset[0] = lagCorrectionOffset[1] = lagCorrectionOffset[2] = 0.0f;
    shooterSpawnPosition = CVector3();
    lagCorrectionYawOffset = 0.0f;
    lastCorrectedPosition = position;
}

bool CEntity::Init(CArchetype* from, const CVector3& startVelocity, const CComponentParamsMap& params)
{
    // Init may run again on a living entity, as after an archetype reload, so whatever the last
    // run built is given back first.
    ReleaseAll();
    ResetLagCorrection();

    initialised = from != nullptr && archetypeManager != nullptr;
    if (initialised) {
        archetypeTime = from->GetFileTime();
        archetype = from;
        // Held even when the acquisition fails: its count rose all the same,
        // and ReleaseAll gives it back.
        initialised = archetypeManager->AcquireArchetype(from->GetId());
    }
    if (initialised) {
        archetypeId = from->GetId();
        collisionGroup = from->GetEntityProfile();
        priority = from->GetPriority();
        onlineRefreshRate = from->GetOnlineRefreshRate();
        alwaysUpdate = from->IsAlwaysUpdate();
        alwaysPersist = from->IsAlwaysPersist();
        persistWithParent = from->IsPersistWithParent();
        lagCompensation = from->HasLagCompensation();
        networked = from->HasClientPart();
        name = from->GetName();
        onlineRadius = from->GetOnlineRadius();
        isPlayer = from->IsPlayer();
        appearingTime = from->GetAppearingTime();
        hasFocusPoint = from->GetComponentDef(COMPONENT_FOCUS_POINT) != nullptr;
        ignoreEvade = from->IgnoresEvade();
        components = std::make_unique<CComponentSet>(this, from->GetComponentDefSet());
        initialised = components->CreateComponents();
    }
    if (initialised) {
        components->ApplyParamsFromMap(params);
        if (CComponentPhysic* physic = GetPhysic())
            physic->SetLinearVelocity(startVelocity);
        // All three yaws start equal, so the entity does not appear to turn into its first
        // direction.
        yaw = previousYaw = displayedYaw = GetDirectionYaw(directionIndex);
        visible = from->IsInitiallyVisible();
        // Fills the ring with the starting state once velocity and yaw are set, so a rewind to
        // before the entity's first tick finds the spawn state and not empty slots.
        MarkAllHistoryDirty();
        if (from->HasProjectileLagCompensation())
            SetUpLagCorrection(startVelocity);
        if (const CWorld* world = GetWorld())
            creationLevel = static_cast<std::uint16_t>(world->GetLevelNumber());
    }
    return initialised;
}

// Has to follow a successful Init. Without components there is nothing to complete, and that
// counts as success.
bool CEntity::PostInit() { return components ? components->PostInitComponents() : true; }

void CEntity::ReleaseAll()
{
    // Leaves the followed parent's map first, while the id and the link are still there to find it
    // by.
    if (CEntity* followed = FollowedParent()) {
        followed->children.erase(id);
        followParent = false;
        rotateWithParent = false;
        attachOffset = CVector3();
    }
    // Detaching may delete a child at once, which then leaves this map.
    std::vector<CHandle<CEntity>> followers;
    for (const auto& [childId, child] : children)
        followers.push_back(child);
    for (const CHandle<CEntity>& child : followers) {
        if (CEntity* entity = child.Get())
            entity->Detach();
    }
    // The components were built from the archetype's definitions, so they go before the reference
    // to it is given back.
    components.reset();
    contacts.clear();
    if (archetype != nullptr) {
        if (archetypeManager != nullptr)
            archetypeManager->ReleaseArchetype(archetype->GetId());
        archetype = nullptr;
    }
    initialised = false;
}

IComponent* CEntity::GetComponent(EComponentType type) { return components ? components->GetComponent(type) : nullptr; }

const IComponent* CEntity::GetComponentConst(EComponentType type) const
{
    return components ? components->GetComponentConst(type) : nullptr;
}

IComponent* CEntity::FindComponent(EComponentType containerType, EComponentType wantedType)
{
    return components ? components->FindComponent(containerType, wantedType) : nullptr;
}

void CEntity::EnableAllComponents(bool honourInitialState)
{
    if (!components)
        return;
    if (honourInitialState)
        components->EnableAllHonouringInit(true);
    else
        components->SetEnabled(true);
}

void CEntity::DisableAllComponents()
{
    if (components)
        components->SetEnabled(false);
}

void CEntity::SetComponentEnabled(EComponentType type, bool on)
{
    if (components)
        components->SetComponentEnabled(type, on);
}

void CEntity::NotifyDestroyed(bool withEffects)
{
    // Only an active entity passes this on, so it has to be called before the entity is
    // deactivated or its components are released.
    if (active && components)
        components->OnDestroyed(withEffects);
}

void CEntity::NotifyEntityEntered(const CHandle<CEntity>& other)
{
    if (active && components)
        components->OnEntityEntered(other);
}

void CEntity::NotifyEntityLeft(const CHandle<CEntity>& other)
{
    if (active && components)
        components->OnEntityLeft(other);
}

CEntity* CEntity::FollowedParent() const { return followParent ? parent.Get() : nullptr; }

CVector3 CEntity::PlaceFor(const CVector3& target) const
{
    // While a parent is followed the target is ignored: the place is the parent's position plus
    // the offset turned by the parent's yaw. An entity attached this way cannot be moved off its
    // parent by MoveTo or Teleport.
    if (const CEntity* followed = FollowedParent())
        return followed->position + RotatedAroundY(attachOffset, followed->yaw);
    return target;
}

void CEntity::SetPosition(const CVector3& newPosition)
{
    // Does not mark the tick as moved, unlike MoveTo. RestoreHistory depends on this, since a
    // rewind must not count as a movement of its own.
    position = newPosition;
    if (components)
        components->OnPositionChanged(position);
}

void CEntity::MoveTo(const CVector3& target)
{
    SetPosition(PlaceFor(target));
    movedThisTick = true;
}

void CEntity::Teleport(const CVector3& target)
{
    // All three positions jump together, so nothing that compares them takes the teleport for very
    // fast travel.
    position = previousPosition = positionTwoBack = PlaceFor(target);
    // The components hear the caller's place, not the parent-relative one.
    if (components)
        components->OnTeleported(target);
    movedThisTick = true;
    // The low two bits of this count go into the snapshot, where a change tells a jump from a
    // movement.
    ++teleportCount;
    MarkAllHistoryDirty();
}

void CEntity::SetYawImmediate(float angle)
{
    const CEntity* followed = rotateWithParent ? FollowedParent() : nullptr;
    // An entity that turns with its parent takes the parent's yaw plus its offset, and the angle
    // passed in is dropped.
    yaw = followed ? WrapAngle(followed->yaw + yawOffset) : WrapAngle(angle);
    previousYaw = displayedYaw = yaw;
    yawLock = 0.0f;
    if (components)
        components->OnYawChanged(yaw);
    MarkAllHistoryDirty();
}

void CEntity::SetYaw(float angle, bool lock)
{
    // A locked yaw holds off ordinary callers until the lock has run down in Update; a caller that
    // asks for a lock gets through and starts the time again. The displayed yaw is not set here
    // but turns towards the new one tick by tick.
    if (!lock && yawLock > EPSILON)
        return;
    const CEntity* followed = rotateWithParent ? FollowedParent() : nullptr;
    yaw = followed ? WrapAngle(followed->yaw + yawOffset) : WrapAngle(angle);
    yawLock = lock ? GetYawBlendTime() : 0.0f;
    if (components)
        components->OnYawChanged(yaw);
}

void CEntity::SetDirectionIndex(std::int32_t index)
{
    directionIndex = index;
    SetYawImmediate(GetDirectionYaw(index));
}

void CEntity::SetDirectionDelayed(std::int32_t index)
{
    // A second call before the delay ends replaces the waiting direction and restarts the wait.
    // When it ends, the index changes but the yaw does not.
    pendingDirection = index;
    directionDelay = kDirectionDelay;
}

void CEntity::FaceDirectionFor(std::int32_t index)
{
    directionIndex = index;
    aimingTime = kAimingTime;
}

void CEntity::UpdateDirectionDelay(float dt)
{
    directionDelay -= dt;
    if (directionDelay <= 0.0f) {
        if (pendingDirection != kNoPendingDirection) {
            directionIndex = pendingDirection;
            pendingDirection = kNoPendingDirection;
        }
        directionDelay = 0.0f;
    }
}

void CEntity::MarkAllHistoryDirty()
{
    // Each slot gets the present state and is marked as moved, so a rewind lands here and
    // ReplayTick copies the record where it would otherwise extrapolate from a place the entity
    // has left.
    for (std::uint32_t tick = 0; tick < kHistoryLength; ++tick)
        StoreHistory(tick, true);
}

void CEntity::StoreHistory(std::uint32_t tick, bool moved)
{
    // The ring keeps the last kHistoryLength ticks; a newer tick overwrites the one that many
    // ticks before it.
    SEntityHistoryEntry& entry = history[tick % kHistoryLength];
    entry.moved = moved;
    entry.position = position;
    entry.yaw = yaw;
    entry.displayedYaw = displayedYaw;
    entry.velocity = GetVelocity();
}

void CEntity::RestoreHistory(std::uint32_t tick)
{
    const SEntityHistoryEntry& entry = history[tick % kHistoryLength];
    SetPosition(entry.position);
    yaw = entry.yaw;
    displayedYaw = entry.displayedYaw;
    SetVelocity(entry.velocity);
}

namespace {

// The ring slot `back` ticks before the tick counter, without wrapping the
// counter: a young entity's counter is smaller than the rewind.
std::uint32_t SlotBefore(std::uint32_t counter, std::uint32_t back)
{
    const std::uint32_t length = CEntity::kHistoryLength;
    // The length is added before the subtraction so that the unsigned value cannot go below zero.
    // With a length of 8, a counter of 2 and 5 ticks back, (2 + 8 - 5) % 8 gives slot 5.
    return (counter % length + length - back % length) % length;
}

} // namespace

void CEntity::RewindTo(std::uint32_t ticks)
{
    const std::uint32_t k = std::min(ticks, kMaxRewindTicks);
    // RecordTick raises the counter after storing, so the newest record lies one before it. With
    // the counter at 10, a rewind of 2 restores tick 7 and a rewind of 0 restores tick 9.
    RestoreHistory(SlotBefore(tickCounter, k + 1));
}

void CEntity::ReplayTick(std::uint32_t ticks, float dt)
{
    const std::uint32_t k = std::min(ticks, kMaxRewindTicks);
    const std::uint32_t slot = SlotBefore(tickCounter, k);
    // With the counter at 10 and ticks at 2, the step goes from tick 7 to tick 8. If tick 7 was
    // moved by hand, or the entity is not lag compensated, the recorded tick 8 is restored;
    // otherwise it is worked out anew from the present state.
    if (!lagCompensation || history[SlotBefore(tickCounter, k + 1)].moved) {
        RestoreHistory(slot);
        return;
    }
    displayedYaw = TurnAngleTowards(yaw, displayedYaw, kTurnRate * dt / TWO_PI);
    yawLock = std::max(0.0f, yawLock - dt);
    if (components)
        components->UpdateExtrapolate(static_cast<std::int32_t>(k), dt);
    // The replayed result replaces the old record, so later rewinds start from the corrected path.
    StoreHistory(slot, false);
}

std::uint32_t CEntity::LatencyOf(std::uint8_t playerIndex) const
{
    const CWorld* world = GetWorld();
    const IServer* server = world ? world->GetServer() : nullptr;
    // Where there is no server the latency is 0, which makes the extrapolation and correction
    // built on it come to nothing.
    return server ? server->GetClientLatency(playerIndex) : 0;
}

CVector3 CEntity::GetLagCompensatedPosition() const
{
    if (!IsLagCompensationEnabled() || !lagCompensation || !isPlayer || GetPhysic() == nullptr)
        return position;
    // The cap keeps a very slow connection from throwing the position far ahead. At 100 ms, if the
    // cap allows it, a velocity of (5, 0, 0) adds 0.5 to x.
    const std::uint32_t ms = std::min(LatencyOf(ownerPlayerIndex), kMaxLatencyExtrapolationMs);
    return position + GetVelocity() * (static_cast<float>(ms) * 0.001f);
}

CEntity* CEntity::LagCompensatedParent() const
{
    // A parent without lag compensation is treated as no parent at all, which switches the
    // projectile correction off.
    CEntity* up = parent.Get();
    return up != nullptr && up->lagCompensation ? up : nullptr;
}

namespace {

struct SYawBasis {
    CVector3 right;
    CVector3 up;
    CVector3 forward;
};

SYawBasis BasisOf(float yaw)
{
    // At yaw 0 forward is +z and right is +x; at a quarter turn forward is +x and right is -z.
    // This matches the atan2(x, z) used for headings here.
    return {CVector3(std::cos(yaw), 0.0f, -std::sin(yaw)), CVector3(0.0f, 1.0f, 0.0f),
            CVector3(std::sin(yaw), 0.0f, std::cos(yaw))};
}

} // namespace

void CEntity::SetUpLagCorrection(const CVector3& velocity)
{
    const CEntity* shooter = LagCompensatedParent();
    if (shooter == nullptr || !shooter->isPlayer)
        return;
    shooterSpawnPosition = shooter->position;
    // The shot's heading and its spawn offset are both kept relative to the shooter's yaw, so that
    // UpdateLagCorrection can rebuild them from whatever yaw the shooter has later.
    lagCorrectionYawOffset = std::atan2(velocity.x, velocity.z) - shooter->yaw;
    // The correction lasts as long as the shooter's latency, up to the cap; with no latency it is
    // off from the start.
    lagCorrectionTime = std::min(LatencyOf(shooter->ownerPlayerIndex), kMaxLagCorrectionMs);
    const SYawBasis basis = BasisOf(shooter->yaw);
    const CVector3 offset = position - shooterSpawnPosition;
    lagCorrectionOffset[0] = offset.Dot(basis.right);
    lagCorrectionOffset[1] = offset.Dot(basis.up);
    lagCorrectionOffset[2] = offset.Dot(basis.forward);
}

void CEntity::UpdateLagCorrection()
{
    if (lagCorrectionTime == 0 || !IsLagCompensationEnabled() || archetype == nullptr ||
        !archetype->HasProjectileLagCompensation())
        return;
    const CEntity* shooter = LagCompensatedParent();
    if (shooter == nullptr)
        return;
    const float y = shooter->yaw;
    const SYawBasis basis = BasisOf(y);
    // Where the shot would have started had the shooter already faced the present way. While the
    // shooter's yaw is unchanged, this is the real spawn point.
    const CVector3 corrected = shooterSpawnPosition + basis.right * lagCorrectionOffset[0] +
                               basis.up * lagCorrectionOffset[1] + basis.forward * lagCorrectionOffset[2];
    const float angle = y + lagCorrectionYawOffset;
    const CVector3 velocity = GetVelocity();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // Measured from the last corrected start, so this is the whole flight up to now and not just
    // the last tick. Its length is kept and laid along the new heading, which bends the path
    // without speeding the shot up; height is carried over untouched.
    const CVector3 moved = position - lastCorrectedPosition;
    const float distance = std::sqrt(moved.x * moved.x + moved.z * moved.z);
    const CVector3 newVelocity(std::sin(angle) * speed, velocity.y, std::cos(angle) * speed);
    const CVector3 displacement(std::sin(angle) * distance, moved.y, std::cos(angle) * distance);

    const float turn = AngleDifference(std::atan2(moved.x, moved.z), std::atan2(displacement.x, displacement.z));
    const std::int32_t side = turn > kLagCorrectionSideTolerance ? 1 : (turn < -kLagCorrectionSideTolerance ? -1 : 0);
    // A turn within the tolerance gives side 0, which also differs from an earlier 1 or -1, so the
    // correction ends as soon as the shot stops bending the way it began.
    if (lagCorrectionSide != 0 && lagCorrectionSide != side) {
        // Swinging back across the shot would bend it twice: it flies on as it is.
        lagCorrectionTime = 0;
        return;
    }
    SetVelocity(newVelocity);
    MoveTo(corrected + displacement);
    lastCorrectedPosition = corrected;
    lagCorrectionSide = side;
}

CComponentPhysic* CEntity::GetPhysic() const
{
    return components ? static_cast<CComponentPhysic*>(components->GetComponent(COMPONENT_PHYSIC)) : nullptr;
}

CWorld* CEntity::GetWorld() const { return entityManager ? entityManager->GetWorld() : nullptr; }

void CEntity::SetVelocity(const CVector3& velocity)
{
    if (CComponentPhysic* physic = GetPhysic())
        physic->SetLinearVelocity(velocity);
}

CVector3 CEntity::GetVelocity() const
{
    const CComponentPhysic* physic = GetPhysic();
    return physic ? physic->GetLinearVelocity() : CVector3();
}

void CEntity::SetAttachment(bool follow, bool rotate, const CVector3& offset, float offsetYaw)
{
    // Only stores the link's settings. Following also needs the parent handle, and the parent's
    // Update moves just the children that were put in its map by AddChild.
    followParent = follow;
    rotateWithParent = rotate;
    attachOffset = offset;
    yawOffset = offsetYaw;
}

void CEntity::SetParentHandle(const CHandle<CEntity>& handle)
{
    parent = handle;
    // With this set, IsPersistent follows the parent even if the archetype does not ask for it.
    parentPersistenceLink = true;
}

void CEntity::ClearParentHandle()
{
    parent.Reset();
    parentPersistenceLink = false;
}

std::uint16_t CEntity::GetRootId() const
{
    const CEntity* root = this;
    // Climbs until an entity has no living parent: if 7 hangs under 3 and 3 under 1, the answer is
    // 1, and an entity without a parent gives its own id. The chain must not loop, or this would
    // not end.
    while (const CEntity* up = root->parent.Get())
        root = up;
    return root->id;
}

void CEntity::SetActive(bool on, float delay)
{
    if (archetype != nullptr && archetype->IgnoresDelay())
        delay = 0.0f;
    // A delay still running is closed first. Otherwise a new call with no delay would leave the
    // physics and brain components switched off with no timer to bring them back.
    if (activationDelay > 0.0f) {
        activationDelay = 0.0f;
        SetDelayedComponentsEnabled(true);
    }
    if (components)
        components->OnActiveChanged(on, delay);
    active = on;
    activationDelay = delay;
    if (delay > 0.0f)
        SetDelayedComponentsEnabled(false);
}

void CEntity::SetDelayedComponentsEnabled(bool on)
{
    if (!components)
        return;
    for (IComponent* component : components->GetComponents()) {
        // Physics and brains alone are held back during the delay; the other components keep
        // running.
        if (component->GetType() == COMPONENT_PHYSIC || component->GetBaseType() == COMPONENT_BRAIN)
            component->SetEnabled(on);
    }
}

void CEntity::UpdateActivationDelay(float dt)
{
    if (activationDelay <= 0.0f)
        return;
    activationDelay -= dt;
    // The tolerance stops a rounding remainder from costing one more tick of waiting.
    if (activationDelay <= EPSILON) {
        activationDelay = 0.0f;
        SetDelayedComponentsEnabled(true);
    }
}

void CEntity::AddChild(const CHandle<CEntity>& child)
{
    if (const CEntity* entity = child.Get())
        children[entity->id] = child;
}

void CEntity::RemoveChild(const CHandle<CEntity>& child)
{
    // A handle that is already dead gives no id, so its entry stays in the map, where Update
    // passes over it.
    if (const CEntity* entity = child.Get())
        children.erase(entity->id);
}

void CEntity::AddDescendant(const CHandle<CEntity>& descendant)
{
    CEntity* entity = descendant.Get();
    if (entity == nullptr)
        return;
    // Each descendant goes into the full list and into exactly one of the other two, chosen by its
    // brain at this moment. Update clears dead handles out of all three.
    descendants.push_back(descendant);
    if (entity->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_ORBIT) != nullptr)
        orbitingDescendants.push_back(descendant);
    else
        otherDescendants.push_back(descendant);
}

bool CEntity::RegistersOnlyChildren() const { return archetype != nullptr && archetype->RegistersOnlyChildren(); }

void CEntity::Detach()
{
    if (!followParent)
        return;
    // The link is cleared before the manager is called, so a repeated Detach returns at once.
    // Losing the parent does not set the entity free: it is handed over for destruction.
    followParent = false;
    rotateWithParent = false;
    attachOffset = CVector3();
    if (entityManager != nullptr)
        entityManager->DestroyEntity(this, false, false);
}

bool CEntity::ShouldUpdate(const CPlayerList* players, bool rooms) const
{
    if (alwaysUpdate)
        return true;
    // The test is made on the floor plane, so height does not take an entity out of a player's
    // range.
    if (players && players->IsVisibleToAnyPlayer(CSphere(CVector3(position.x, 0.0f, position.z), onlineRadius), zone,
                                                 rooms))
        return true;
    const CEntity* up = parent.Get();
    // A child out of range itself is still updated while something above it in the parent chain
    // is.
    return up != nullptr && up->ShouldUpdate(players, rooms);
}

void CEntity::NotifyCollision(const SPhysicContactEx& contact)
{
    if (active && components)
        components->OnCollision(contact);
}

void CEntity::SendEntityEvent(const SEntityEvent& event)
{
    if (active && components)
        components->HandleEntityEvent(event);
}

void CEntity::HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    // Unlike collisions and entity events, messages also reach the components of an inactive
    // entity.
    if (components)
        components->HandleMessage(command, playerIndex, reader);
}

void CEntity::SetHidden(bool hidden)
{
    if (CComponentPhysic* physic = GetPhysic())
        physic->SetEnabled(!hidden);
    visible = !hidden;
}

void CEntity::SetPhysicsDisabled(bool disabled)
{
    if (CComponentPhysic* physic = GetPhysic())
        physic->SetEnabled(!disabled);
}

void CEntity::SetTeam(std::uint8_t newTeam)
{
    if (newTeam == team)
        return;
    const std::uint8_t oldTeam = team;
    // The manager hears of the change while the entity still carries its old team; the components
    // hear of it once the new team and mask are in place.
    if (entityManager != nullptr)
        entityManager->OnEntityTeamChanged(this, oldTeam, newTeam);
    team = newTeam;
    teamMask = ::GetTeamMask(newTeam, false);
    if (components)
        components->OnTeamChanged(oldTeam, newTeam);
}

bool CEntity::IsInActiveZone() const
{
    // A quest of the whole level makes every zone active; otherwise the
    // current zone decides.
    const CWorld* world = GetWorld();
    // An entity without a zone counts as active even when there is no world.
    if (zone < 0)
        return true;
    if (world == nullptr)
        return false;
    if (const CQuestManagerServer* quests = world->GetQuestManager())
        if (quests->GetQuestKind() == IQuest::kKindWholeLevel)
            return true;
    return world->GetCurrentZone() == zone;
}

bool CEntity::IsBoss() const { return archetype != nullptr && archetype->IsBoss(); }

bool CEntity::IsCharacterEnemy() const
{
    return IsEnemyTeam() &&
           (collisionGroup == COLLISION_GROUP_CHARACTERS || collisionGroup == COLLISION_GROUP_SNAKE);
}

std::size_t CEntity::CountDescendants(bool onlyDamageable) const
{
    // This count may include descendants that died since the last Update; the filtered count below
    // leaves them out.
    if (!onlyDamageable)
        return descendants.size();
    std::size_t count = 0;
    for (const CHandle<CEntity>& handle : descendants) {
        const CEntity* entity = handle.Get();
        const auto* damage = entity ? static_cast<const CComponentTakeDamage*>(
                                          entity->GetComponentConst(COMPONENT_TAKE_DAMAGE))
                                    : nullptr;
        if (damage != nullptr && !damage->IgnoresDamage())
            ++count;
    }
    return count;
}

bool CEntity::IsPersistent() const
{
    if (alwaysPersist)
        return true;
    const CEntity* up = parent.Get();
    // Persistence is passed down the chain: the parent must itself persist, by its own archetype
    // or through its own parent.
    return (persistWithParent || parentPersistenceLink) && up != nullptr && up->IsPersistent();
}

void CEntity::BeginTick()
{
    // The order matters: the older place is taken over before previousPosition is overwritten. The
    // yaw kept here is what WriteSnapshot measures the turning speed from.
    positionTwoBack = previousPosition;
    previousPosition = position;
    previousYaw = yaw;
}

void CEntity::Update(float dt)
{
    const auto dead = [](const CHandle<CEntity>& handle) { return !handle.IsValid(); };
    std::erase_if(descendants, dead);
    std::erase_if(orbitingDescendants, dead);
    std::erase_if(otherDescendants, dead);

    UpdateDirectionDelay(dt);
    aimingTime = std::max(0.0f, aimingTime - dt);
    // The turn helper turns by a whole turn times its fraction.
    displayedYaw = TurnAngleTowards(yaw, displayedYaw, kTurnRate * dt / TWO_PI);
    yawLock = std::max(0.0f, yawLock - dt);
    UpdateEvade(dt);
    if (components)
        components->Update(dt);

    // A child may be destroyed by what it hears; the map is walked by copy.
    std::vector<CHandle<CEntity>> followers;
    followers.reserve(children.size());
    for (const auto& [childId, child] : children)
        followers.push_back(child);
    for (const CHandle<CEntity>& handle : followers) {
        CEntity* child = handle.Get();
        if (child == nullptr)
            continue;
        // Runs after the components, so children take up the place and yaw the parent reached in
        // this tick and do not trail one behind.
        child->MoveTo(position + RotatedAroundY(child->attachOffset, yaw));
        if (child->rotateWithParent)
            child->SetYaw(yaw + child->yawOffset, false);
        child->visible = visible;
    }

    UpdateActivationDelay(dt);
    if (appearingTime > 0.0f)
        appearingTime = std::max(0.0f, appearingTime - dt);
    // Comes before the time is taken off, so the last part of a step is still corrected. 50 ms at
    // 33 ms a step goes 50, 17, 0 and is corrected twice.
    UpdateLagCorrection();
    const auto step = static_cast<std::uint32_t>(std::lround(std::max(0.0f, dt) * 1000.0f));
    // Taking off no more than what is left keeps the unsigned time from wrapping round to a huge
    // value.
    lagCorrectionTime -= std::min(lagCorrectionTime, step);
}

void CEntity::UpdateEvade(float dt)
{
    if (!IsCharacterEnemy() || ignoreEvade)
        return;
    if (evading) {
        // An enemy that does not get home in time is put there. The distance is measured
        // afterwards, so the evade normally ends in the same tick.
        if (evadeTime < kEvadeGiveUpTime - EPSILON)
            evadeTime += dt;
        else
            Teleport(homePosition);
    }
    const float d = (homePosition - position).LengthSquared();
    const CWorld* world = GetWorld();
    const bool zoneLogic = world != nullptr && world->HasZoneLogic();
    if (!zoneLogic && d > kEvadeStartDistance * kEvadeStartDistance) {
        // The order to walk home is given again on each tick spent beyond the start distance,
        // while SetEvading returns at once from the second call on.
        if (auto* navigation = static_cast<CComponentNavigation*>(GetComponent(COMPONENT_NAVIGATION)))
            navigation->MoveTo(homePosition, true, 0.0f, false);
        // Starting and ending use separate distances, and between them the present state is kept.
        // Zone logic stops new evades but lets a running one finish.
        SetEvading(true);
    } else if (evading && d <= kEvadeEndDistance * kEvadeEndDistance) {
        SetEvading(false);
    }
}

void CEntity::SetBrainsEnabled(bool on)
{
    if (!components)
        return;
    for (IComponent* component : components->GetComponents()) {
        if (component->GetBaseType() == COMPONENT_BRAIN)
            component->SetEnabled(on);
    }
}

void CEntity::SetEvading(bool on)
{
    // Without this return each repeated call would add another buff and set the evade time back to
    // zero, and the give-up time would not be reached.
    if (on == evading)
        return;
    if (components)
        components->OnEvadeChanged(on);
    SetBrainsEnabled(!on);
    auto* buffs = static_cast<CComponentBuffs*>(GetComponent(COMPONENT_BUFFS));
    if (on) {
        if (buffs != nullptr) {
            const CGameInfo* info = archetypeManager ? archetypeManager->GetGameInfo() : nullptr;
            // The handle is kept so that the end of the evade removes this very buff.
            evadeBuff = buffs->AddBuff(info ? info->FindBuffDef("EVADE") : nullptr, -1.0f, id);
        }
    } else {
        if (buffs != nullptr && evadeBuff.IsValid())
            buffs->RemoveBuff(evadeBuff);
        evadeBuff.Reset();
    }
    if (auto* navigation = static_cast<CComponentNavigation*>(GetComponent(COMPONENT_NAVIGATION)))
        navigation->Reinit();
    evadeTime = 0.0f;
    evading = on;
}

void CEntity::OnNotUpdated()
{
    // An entity that is not updated cannot walk home, so its evade is finished here in one jump.
    if (IsCharacterEnemy() && evading) {
        Teleport(homePosition);
        SetEvading(false);
    }
}

void CEntity::CheckOutOfLevel(float dt)
{
    if (!IsCharacterEnemy())
        return;
    const CWorld* world = GetWorld();
    const bool outside = world != nullptr && (world->IsOffFloor(position) || world->IsOutsideZone(position, zone));
    if (!outside) {
        // Only time spent outside without a break counts; one check inside starts it afresh.
        outOfLevelTime = 0.0f;
        return;
    }
    outOfLevelTime += dt;
    if (outOfLevelTime > kOutOfLevelTolerance && entityManager != nullptr)
        entityManager->DestroyEntity(this, false, true);
}

void CEntity::EndTick()
{
    if (components)
        components->ClearFrameState();
    contacts.clear();
}

void CEntity::RecordTick()
{
    // The record goes into the counter's slot before the counter is raised, which is why rewinds
    // reach one slot further back. The moved flag is cleared after it has been stored, ready for
    // the next tick.
    StoreHistory(tickCounter, movedThisTick);
    movedThisTick = false;
    if (components)
        components->OnNetworkTick();
    ++tickCounter;
}

void CEntity::AddContact(CEntity* other, CPhysicBody* otherBody, CPhysicBody* ownBody, std::int32_t otherGroup,
                         bool otherNonSolid, const CVector3& point, const CVector3& normal)
{
    if (!active)
        return;
    // Only the first contact of a pair is dispatched (the sort is stable):
    // the later points of its manifolds and sub-steps need no record.
    const std::uint64_t key = MakePhysicContactKey(ownBody, otherBody);
    for (const SPhysicContactEx& known : contacts)
        if (known.key == key)
            return;
    CVector3 at = position;
    bool lagCompensated = false;
    if (otherGroup == COLLISION_GROUP_HIT_VOLUME && otherBody != nullptr && ownBody != nullptr &&
        ownBody->GetLatencyTicks() > 0) {
        // Carries the entity's place over by as much as the hit volume's hit position differs from
        // its present one. With the entity at x 3, the hit position at 5 and the body at 6, the
        // contact is recorded at x 2.
        at = at + (otherBody->GetHitPosition() - otherBody->GetPosition());
        lagCompensated = true;
    }
    contacts.emplace_back(other ? other->GetHandle() : CHandle<CEntity>(), otherBody, ownBody, otherGroup,
                          otherNonSolid, point, normal, lagCompensated, at);
}

void CEntity::DispatchContacts()
{
    // Stable either way. An entity mostly has a handful of contacts, which
    // the insertion sort orders without the buffer the library's stable sort
    // takes from the heap on every call.
    constexpr std::size_t kInsertionSortLimit = 24;
    if (contacts.size() > kInsertionSortLimit) {
        std::stable_sort(contacts.begin(), contacts.end(),
                         [](const SPhysicContactEx& a, const SPhysicContactEx& b) { return a.key < b.key; });
    } else {
        for (std::size_t i = 1; i < contacts.size(); ++i) {
            // Equal keys are not moved past each other, here or in the inner loop, so contacts of
            // one pair stay in the order they came.
            if (!(contacts[i].key < contacts[i - 1].key))
                continue;
            SPhysicContactEx moving = contacts[i];
            std::size_t at = i;
            for (; at > 0 && moving.key < contacts[at - 1].key; --at)
                contacts[at] = contacts[at - 1];
            contacts[at] = moving;
        }
    }
    // Each record is copied before the components hear it: what they do may
    // add to or end the list.
    const std::size_t count = contacts.size();
    std::uint64_t lastKey = 0;
    // The count is fixed beforehand, so contacts added by a component are not heard in this pass,
    // and the second test ends the loop if the list was cleared meanwhile.
    for (std::size_t i = 0; i < count && i < contacts.size(); ++i) {
        // The first contact skips the comparison because lastKey starts at 0, which proves nothing
        // about a key of 0.
        if (i != 0 && contacts[i].key == lastKey)
            continue;
        lastKey = contacts[i].key;
        const SPhysicContactEx contact = contacts[i];
        NotifyCollision(contact);
    }
}

bool CEntity::ShouldCollideWith(CEntity* other)
{
    if (other == nullptr || !isPlayer)
        return true;
    auto* inventory = static_cast<CComponentInventory*>(GetComponent(COMPONENT_INVENTORY));
    auto* pickup = static_cast<CComponentPickup*>(other->GetComponent(COMPONENT_PICKUP));
    if (inventory == nullptr || pickup == nullptr)
        return true;
    // Asking has an effect: an item not for sale is picked up here if it can be. Both a picked-up
    // item and one for sale let the player through; an item that cannot be taken collides.
    return !(pickup->IsForSale() || inventory->TryPickUp(other->GetHandle()));
}

void CEntity::ReleaseArchetypeIfChanged()
{
    if (archetype == nullptr || !archetype->IsMarkedChanged())
        return;
    // Velocity and archetype are saved before ReleaseAll takes the physics component and the
    // archetype pointer away. The components are told of the end while they still exist.
    reloadVelocity = GetVelocity();
    reloadArchetype = archetype;
    NotifyDestroyed(false);
    ReleaseAll();
}

bool CEntity::ReacquireArchetype()
{
    CArchetype* kept = reloadArchetype;
    // No reload is waiting, which is a success with nothing done.
    if (kept == nullptr)
        return true;
    // A file that does not load yet: the next reload tries again.
    if (!kept->IsUsable())
        return false;
    reloadArchetype = nullptr;
    if (!Init(kept, CVector3(), CComponentParamsMap()) || !PostInit())
        return false;
    // Init is given a zero velocity, and the saved one is put back once all components are
    // complete.
    SetVelocity(reloadVelocity);
    return true;
}

CHandle<CEntity> CEntity::FindNearestHitter() const
{
    const auto* damage = static_cast<const CComponentTakeDamage*>(GetComponentConst(COMPONENT_TAKE_DAMAGE));
    if (damage == nullptr)
        return {};
    CHandle<CEntity> nearest;
    float best = FLT_MAX;
    for (const SRecentAttacker& recent : damage->GetRecentAttackers()) {
        const CHandle<CEntity>& handle = recent.attacker;
        const CEntity* hitter = handle.Get();
        // Attackers that have died, or that belong to other collision groups, are passed over, so
        // the result can be an empty handle even after recent hits.
        if (hitter == nullptr || (hitter->collisionGroup != COLLISION_GROUP_CHARACTERS &&
                                  hitter->collisionGroup != COLLISION_GROUP_SNAKE))
            continue;
        const float d = (hitter->position - position).LengthSquared();
        // Squared distances are enough for comparing, and of two equally near hitters the earlier
        // in the list wins.
        if (d < best) {
            best = d;
            nearest = handle;
        }
    }
    return nearest;
}

void CEntity::DebugDraw(IDbgDraw& drawer)
{
    drawer.DrawWireSphere(position, 0.1f, CColor::WHITE);
    drawer.DrawWireSphere(CVector3(position.x, 0.0f, position.z), onlineRadius, CColor::GREY);
    if (lagCorrectionTime > 0)
        drawer.DrawWireSphere(lastCorrectedPosition, 0.1f, CColor::ORANGE);
    const CVector3 raised(position.x, position.y + 0.1f, position.z);
    // The line shows how far the entity travels in a quarter of a second.
    drawer.DrawLine(raised, raised + GetVelocity() * 0.25f, CColor::YELLOW);
    if (components)
        components->DebugDraw(drawer);
}

namespace {

constexpr float kTickSeconds = 0.033333335f;
// Half a tick in whole milliseconds: the share of the round trip the client
// already waits for between snapshots.
constexpr std::uint32_t kHalfTickMs = 16;

} // namespace

void CEntity::WriteSnapshot(SNetEntityState& state)
{
    state.archetypeId = archetypeId;
    PackVector3Short(position, state.position);
    state.yaw = FloatToHalf(yaw);
    const bool sendsTurn = archetype != nullptr && archetype->SendsRotationSpeed();
    // The turn since BeginTick divided by the length of a tick: 0.1 radians in one tick is sent as
    // about 3 radians a second.
    state.yawSpeed = sendsTurn ? FloatToHalf(AngleDifference(previousYaw, yaw) / kTickSeconds) : FloatToHalf(0.0f);
    // Only the low byte is sent, so an index of -1 arrives as 255.
    state.directionIndex = static_cast<std::uint8_t>(directionIndex & 0xFF);
    state.team = team;
    const CEntity* up = parent.Get();
    state.parentId = up ? up->id : 0xFFFF;
    state.ownerPlayerIndex = ownerPlayerIndex;
    state.creationLevel = creationLevel;

    std::uint32_t flags = 0;
    if (active)
        flags |= SnapshotLayout::kWord0Active;
    if (visible)
        flags |= SnapshotLayout::kWord0Visible;
    if (IsAiming())
        flags |= SnapshotLayout::kWord0Aiming;
    // A count of 5 sets the first bit alone. Counts four apart look the same to the receiver.
    if (teleportCount & 1)
        flags |= SnapshotLayout::kWord0Teleport0;
    if (teleportCount & 2)
        flags |= SnapshotLayout::kWord0Teleport1;
    if (activationDelay > EPSILON || appearingTime > EPSILON)
        flags |= SnapshotLayout::kWord0Appearing;
    if (IsLagCompensationEnabled() && lagCorrectionTime > 0)
        flags |= SnapshotLayout::kWord0LagCorrection;
    if (onlineRefreshRate > 1)
        flags |= SnapshotLayout::kWord0Refreshed;
    state.flags = flags;
    // These bits are added to what the state already holds, while the first flags word is replaced
    // as a whole.
    if (followParent)
        state.flags2 |= SnapshotLayout::kWord1FollowParent;
    if (rotateWithParent)
        state.flags2 |= SnapshotLayout::kWord1RotateWithParent;

    // Called last, so the components write into a state that already has the entity's own fields.
    if (components)
        components->WriteSnapshot(state);
}

void CEntity::WriteSpawnData(SNetPlayerBlock& block, SNetEntityState& state)
{
    block.entityId = id;
    WriteSnapshot(state);
    if (components)
        components->WriteSpawnData(block);
}

void CEntity::WriteOwnerData(SNetOwnerEntry& entry)
{
    entry.entityId = id;
    PackVector3Short(position, entry.position);
    // The entry holds 16 bits: a round trip beyond them is sent as the most it can say.
    const std::uint32_t latency = LatencyOf(ownerPlayerIndex);
    // A latency of 100 is sent as 84, one of 10 as 0 and one of 70000 as 65535. The inner minimum
    // keeps the unsigned subtraction from wrapping.
    entry.latency = static_cast<std::uint16_t>(std::min<std::uint32_t>(latency - std::min(latency, kHalfTickMs), 0xFFFF));
    entry.team = team;
    if (components)
        components->WriteOwnerData(entry);
}

void CEntity::WriteLocalPlayerBlock(CSnapshot& snapshot)
{
    SNetPlayerBlock block;
    SNetEntityState state;
    const CWorld* world = GetWorld();
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    // Without a world, a player list or a player in the slot, the block keeps its default focus
    // entity and is still sent.
    if (const CPlayer* player = players ? players->GetPlayerInSlot(ownerPlayerIndex) : nullptr)
        player->WriteViewEntityId(block.focusEntityId);
    WriteSpawnData(block, state);
    snapshot.SetLocalPlayerState(block, state);
}
