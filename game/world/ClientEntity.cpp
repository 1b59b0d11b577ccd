/*
 * Keeps a client entity in step with the server and works out where to draw it. ApplyState writes
 * the logical position and yaw from a snapshot, Update advances the gradual blends, and
 * Extrapolate adds an offset for the latency to give the smoothed position and yaw. Components
 * exist between a successful acquire of the archetype and Clear, and most calls pass straight
 * through to them when present. For the local player, SaveState, RestoreState and
 * CorrectPrediction also keep the physics body in line with the logical position. Contacts are
 * collected first and handed to the components later, in one pass.
 */
#include "game/world/ClientEntity.h"

#include "core/DbgDraw.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector2.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/ClientComponentSet.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/CollisionGroup.h"

#include <algorithm>
#include <cmath>

namespace {

// A half float from the wire that is not a number or infinite stands for
// nothing: the caller keeps what it had.
bool FiniteHalf(std::uint16_t bits, float& out)
{
    const float value = HalfToFloat(bits);
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace

CClientEntity::CClientEntity(CClientEntityManager* manager, std::uint16_t id, std::uint16_t parentId,
                             std::uint8_t ownerPlayerIndex, const CVector3& position, float yaw, std::uint8_t team,
                             std::int32_t directionIndex, bool clientOnly)
    : manager(manager), id(id), parentId(parentId), position(position), previousPosition(position),
      serverPosition(position), directionIndex(directionIndex), team(team), previousYaw(yaw), yaw(yaw),
      displayYaw(yaw), ownerPlayerIndex(ownerPlayerIndex), clientOnly(clientOnly), smoothedPosition(position),
      smoothedYaw(yaw)
{
}

CClientEntity::~CClientEntity()
{
    // Reaches the archetype manager through the entity manager and its world, so both must still
    // exist when an entity is destroyed.
    Clear();
    contacts.clear();
    name.clear();
}

CClientWorld* CClientEntity::GetWorld() const
{
    return manager ? manager->GetWorld() : nullptr;
}

void CClientEntity::Clear()
{
    // The components were built on the archetype's definition set, so they go before the hold on
    // the archetype is released.
    components.reset();
    if (archetype) {
        if (CClientWorld* world = GetWorld())
            world->GetArchetypeManager().ReleaseArchetype(archetype->GetId());
        archetype = nullptr;
    }
    initialised = false;
}

// Looked up by id at each call instead of kept as a pointer, since each applied state may name
// another parent.
CClientEntity* CClientEntity::GetLiveParent() const
{
    if (parentId == kNoEntity || !manager)
        return nullptr;
    return manager->GetEntityById(parentId).Get();
}

IPhysicClientAccess* CClientEntity::GetPhysic() const
{
    // A missing component gives null here as well, because dynamic_cast of a null pointer is null;
    // callers test just the result.
    return dynamic_cast<IPhysicClientAccess*>(GetComponent(COMPONENT_PHYSIC));
}

bool CClientEntity::InitFromArchetype(CArchetype* newArchetype, std::uint32_t initValue, bool owned)
{
    Clear();
    CClientWorld* world = GetWorld();
    initialised = newArchetype != nullptr && world != nullptr;
    if (initialised) {
        initialised = world->GetArchetypeManager().AcquireArchetype(newArchetype->GetId());
        // Held only once acquired, so that Clear releases exactly what was taken.
        if (initialised)
            archetype = newArchetype;
    }
    if (!initialised)
        return false;

    // FinishArchetypeReload compares this count with the archetype's current one to tell whether a
    // reload has taken place.
    archetypeReloadCount = archetype->GetReloadCount();
    collisionGroup = archetype->GetEntityProfile();
    name = archetype->GetName();
    archetypeId = archetype->GetId();
    lerpPosOnClient = archetype->LerpsPosOnClient();
    handlesUnderCursor = archetype->HandlesUnderCursor();
    isPlayer = archetype->IsPlayer();
    ownedLocally = owned;

    if (CClientEntity* parent = GetLiveParent()) {
        CVector3 offset;
        if (const CArchetype* parentArchetype = parent->GetArchetype()) {
            if (const auto* shoot =
                    dynamic_cast<const CComponentShootDef*>(parentArchetype->GetComponentDef(COMPONENT_SHOOT)))
                offset = RotatedAroundY(shoot->GetOffset(), parent->GetRotation());
        }
        // The vector from this entity to the parent's shot point. With the parent at the origin,
        // yaw 0, shoot offset (0, 0, 1) and this entity at (0, 0, 3), it is (0, 0, -2).
        // Extrapolate adds it to the drawn position of projectiles, and Update fades it out.
        shotOffset = parent->GetPosition() + offset - position;
        // The angle is stored relative to the parent's yaw so that ApplyState can turn the offset
        // with the parent. Yaw 0 points along +z, hence atan2 of x and z, undone there by sin for
        // x and cos for z.
        if (CompareFloats(shotOffset.Length(), 0.0f, GetEpsilon()) == 1)
            angleToParent = std::atan2(shotOffset.x, shotOffset.z) - parent->GetRotation();
        else
            angleToParent = 0.0f;
    }

    components = std::make_unique<CClientComponentSet>(this, archetype->GetComponentDefSet());
    // On failure the archetype stays acquired and the component set stays in place until the next
    // Clear.
    initialised = components->InitComponents(initValue, owned);
    return initialised;
}

bool CClientEntity::PostInit(std::uint32_t initValue)
{
    return !components || components->PostInitComponents(initValue);
}

void CClientEntity::ApplyState(const SNetEntityState& state, std::int32_t counter, bool reset)
{
    // The old flags are read before being overwritten: a teleport and a death are both recognised
    // by a change between two states.
    const bool wasAlive = alive;
    const bool wasVisible = visible;
    const bool wasDead = dead;
    const std::uint8_t previousTeleportBits = teleportBits;

    alive = (state.flags & SNetEntityState::kFlagActive) != 0;
    visible = (state.flags & SNetEntityState::kFlagVisible) != 0;
    aiming = (state.flags & SNetEntityState::kFlagAiming) != 0;
    dead = (state.flags & kFlagDead) != 0;
    parentId = state.parentId;
    // The two flags form a number from 0 to 3, and a change of that number signals a jump. Going
    // from 1 to 2 is a teleport; a repeated 2 is not.
    teleportBits = static_cast<std::uint8_t>(((state.flags & SNetEntityState::kFlagTeleport0) ? 1 : 0) |
                                             ((state.flags & SNetEntityState::kFlagTeleport1) ? 2 : 0));
    followParentPosition = (state.flags2 & SNetEntityState::kFlag2FollowParent) != 0;
    followParentYaw = (state.flags2 & SNetEntityState::kFlag2RotateWithParent) != 0;

    const bool teleport =
        reset || alive != wasAlive || visible != wasVisible || teleportBits != previousTeleportBits;

    // Extrapolate starts its wall ray at this previous position, and CorrectPrediction blends from
    // it and from the previous yaw.
    previousPosition = position;
    previousYaw = yaw;

    const CVector3 unpacked = UnpackVector3Short(state.position);
    serverPosition = unpacked;
    // An entity that lerps keeps its position here, and Update moves it towards serverPosition. A
    // teleport skips that and also moves previousPosition, so that neither the ray nor a blend
    // spans the jump.
    if (!lerpPosOnClient || teleport) {
        position = unpacked;
        if (teleport)
            previousPosition = position;
    }

    FiniteHalf(state.yaw, yaw);
    directionIndex = state.directionIndex;
    team = state.team;
    creationLevel = state.creationLevel;

    // Runs before lastState is replaced below, so the components receive the new state and the one
    // before it.
    if (components)
        components->ApplySnapshot(state, lastState, teleport);
    if (dead && !wasDead && components)
        components->OnDeath();

    // Rebuilds the horizontal part of the offset at the parent's new yaw, keeping its present,
    // partly faded length and its height. A length of 2 at an angle of pi/2 gives x = 2, z = 0.
    if ((state.flags & kFlagTurnWithParent) != 0) {
        if (const CClientEntity* parent = GetLiveParent()) {
            const float r = std::sqrt(shotOffset.x * shotOffset.x + shotOffset.z * shotOffset.z);
            const float a = parent->GetRotation() + angleToParent;
            shotOffset.x = std::sin(a) * r;
            shotOffset.z = std::cos(a) * r;
        }
    }

    lastApplyCounter = counter;
    lastState = state;
}

void CClientEntity::ApplyLocalPlayerState(const SNetPlayerBlock& player, const SNetEntityState& state,
                                          std::int32_t counter, bool reset)
{
    // The entity's own state goes first, so the components handle the player block with position,
    // flags and lastState already updated.
    ApplyState(state, counter, reset);
    if (components)
        components->ApplyServerState(player, state);
}

void CClientEntity::ApplyPlayerEntry(const char16_t* playerName, bool isLocalPlayer)
{
    if (components)
        components->SetPlayerName(playerName, isLocalPlayer);
}

void CClientEntity::Update(float dt)
{
    // Applies just to parents that are players. The yaw copied is the parent's displayYaw, the one
    // that turns gradually, not its logical yaw.
    if (followParentPosition) {
        const CClientEntity* parent = GetLiveParent();
        if (parent && parent->IsPlayer()) {
            position = parent->GetPosition();
            if (followParentYaw)
                yaw = parent->GetYaw();
        }
    }
    // Covers a share of the remaining distance: at dt = 0.016 that is 16 percent.
    if (lerpPosOnClient)
        position += (serverPosition - position) * (kLerpRate * dt);
    // At most 4 pi radians per second: the turn takes a fraction of a full turn.
    displayYaw = TurnAngleTowards(yaw, displayYaw, 2.0f * dt);
    // While this time is above zero, SetYaw ignores unblended sets.
    yawBlendTime = MaxFloat(yawBlendTime - dt, 0.0f);
    if (components)
        components->Update(dt);
    // Tested after the moves above, so the result fits this frame's position; without a world the
    // last result stands.
    if (CClientWorld* world = GetWorld())
        hiddenByFog = world->IsHiddenByFog(position);
    shotOffset -= shotOffset * (kShotOffsetFadeRate * dt);
}

void CClientEntity::Extrapolate(float dt, std::uint32_t latencyMs, bool reset)
{
    if (IsStaticCollisionGroup(collisionGroup)) {
        SnapToServer();
        return;
    }
    // Latency counts up to the archetype's limit: 150 ms with a limit of 100 gives t = 0.1
    // seconds. Without an archetype t is 0, so nothing is projected ahead.
    const std::uint32_t maxMs = archetype ? archetype->GetMaxExtrapolationMs() : 0;
    const float t = static_cast<float>(std::min(latencyMs, maxMs)) * 0.001f;
    CVector3 oldOffset = extrapolationOffset;
    float oldYawOffset = extrapolationYawOffset;
    const std::int32_t mode = archetype ? archetype->GetExtrapolationMode() : EXTRAPOLATION_NORMAL;

    CVector3 offset;
    float yawOffset = 0.0f;
    if (mode == EXTRAPOLATION_RAY) {
        // Swings the entity to the point at its present distance along the parent's facing,
        // measured from the parent's smoothed position and at its own height. The factor 4t takes
        // 40 percent of the way at t = 0.1. Without a live parent the last offset is kept.
        offset = extrapolationOffset;
        if (const CClientEntity* parent = GetLiveParent()) {
            const float r = (position - parent->GetPosition()).Length();
            CVector2 facing(0.0f, 1.0f);
            facing.Rotate(-parent->GetYaw());
            const CVector3& anchor = parent->GetSmoothedPosition();
            const CVector3 target =
                CVector3(anchor.x, position.y, anchor.z) + CVector3(facing.x, 0.0f, facing.y) * r;
            offset = (target - position) * (4.0f * t);
        }
    } else {
        IPhysicClientAccess* physic = GetPhysic();
        if (physic)
            offset = physic->GetVelocity() * t;
        // A body whose velocity is not a number stays where its state puts it.
        if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
            offset = CVector3();
        CClientWorld* world = GetWorld();
        if (mode != EXTRAPOLATION_PROJECTILE_NO_COLLISION && physic && world) {
            const std::uint16_t mask = mode == EXTRAPOLATION_PROJECTILE ? kProjectileRayMask : kRayMask;
            CVector3 hit;
            const CVector3 to = position + offset;
            // The ray starts at the previous position, not the current one, so a wall crossed
            // between the two states is found as well.
            if (world->GetPhysicWorld().RayCastFiltered(mask, team, 2, true, previousPosition, to, &hit)) {
                const CVector3 d = hit - position;
                // A hit ahead shortens the offset, while one behind cancels it instead of pulling
                // the entity back. At x = 5 with an offset of 3, a hit at 6 leaves 1 and a hit at
                // 4 leaves 0.
                offset = d.Dot(offset) > 0.0f ? d : CVector3();
                // A wall stops the offset at once: no smoothing towards it.
                oldOffset = offset;
            }
        }
        if (mode == EXTRAPOLATION_ROTATIVE || mode == EXTRAPOLATION_NORMAL_ROTATIVE) {
            float yawSpeed = 0.0f;
            FiniteHalf(lastState.yawSpeed, yawSpeed);
            yawOffset = yawSpeed * t;
        }
    }

    // Moves the offsets part of the way from their last values, 20 percent at dt = 0.02, so that a
    // new velocity does not make the visuals jump. A reset takes the new values at once.
    if (!reset) {
        const float s = dt / kSmoothingTime;
        offset = oldOffset + (offset - oldOffset) * s;
        yawOffset = oldYawOffset + (yawOffset - oldYawOffset) * s;
    }
    extrapolationOffset = offset;
    extrapolationYawOffset = yawOffset;

    smoothedPosition = position + extrapolationOffset;
    smoothedYaw = WrapAngle(displayYaw + extrapolationYawOffset);
    // Draws a projectile as if it left the parent's shot point; as the offset fades, the drawn
    // path joins the real one.
    if (mode == EXTRAPOLATION_PROJECTILE || mode == EXTRAPOLATION_PROJECTILE_NO_COLLISION)
        smoothedPosition += shotOffset;
}

// Takes the logical position and displayYaw, not serverPosition, and leaves the extrapolation
// offsets as they were.
void CClientEntity::SnapToServer()
{
    smoothedPosition = position;
    smoothedYaw = displayYaw;
}

// Keeps just part of the step from the previous position to the replayed one: at dt = 0.016, about
// 24 percent. The body is then moved too, so that physics continues from the corrected place.
void CClientEntity::CorrectPrediction(float dt)
{
    const float s = dt / kCorrectionTime;
    position = previousPosition + (position - previousPosition) * s;
    // 4 pi times s over 2 radians: s full turns' worth of fraction.
    yaw = TurnAngleTowards(yaw, previousYaw, s);
    if (IPhysicClientAccess* physic = GetPhysic())
        physic->MoveBodyTo(position);
}

void CClientEntity::SaveState()
{
    savedPosition = position;
    savedYaw = yaw;
    if (IPhysicClientAccess* physic = GetPhysic())
        savedVelocity = physic->GetVelocity();
    stateSaved = true;
}

// Must follow a SaveState, as stateSaved is not tested here. Velocity and body go back together
// with the position, so that a replay starts from matching values.
void CClientEntity::RestoreState()
{
    position = savedPosition;
    yaw = savedYaw;
    if (IPhysicClientAccess* physic = GetPhysic()) {
        physic->SetVelocity(savedVelocity);
        physic->MoveBodyTo(savedPosition);
    }
    stateSaved = false;
}

void CClientEntity::ApplyInput(float dt, const SPlayerInput& input)
{
    if (components)
        components->ApplyInput(dt, input);
}

void CClientEntity::UpdateExtrapolate(float dt)
{
    if (components)
        components->UpdateExtrapolate(dt);
}

void CClientEntity::UpdateVisuals(float dt, float alpha)
{
    if (components)
        components->UpdateVisuals(dt, alpha);
}

void CClientEntity::Render(bool rogueLike)
{
    if (components)
        components->Render(rogueLike);
}

void CClientEntity::RenderAlways(bool rogueLike)
{
    if (components)
        components->RenderAlways(rogueLike);
}

void CClientEntity::RenderLocalPlayer(bool rogueLike)
{
    if (components)
        components->RenderLocalPlayer(rogueLike);
}

void CClientEntity::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    if (components)
        components->ProcessOnlineCommand(commandId, reader);
}

void CClientEntity::NotifyLevelLoaded()
{
    if (components)
        components->OnLevelLoaded();
}

void CClientEntity::QueryHovered()
{
    if (components)
        components->AnyUnderCursor();
}

void CClientEntity::DebugDraw(IDbgDraw* drawer)
{
    if (drawer) {
        // Blue marks where the entity is drawn, green where the last applied state put it; the gap
        // between them is the smoothing and extrapolation.
        drawer->DrawWireSphere(smoothedPosition, 0.2f, CColor(0.0f, 0.0f, 1.0f, 1.0f));
        drawer->DrawWireSphere(UnpackVector3Short(lastState.position), 0.3f, CColor(0.0f, 1.0f, 0.0f, 1.0f));
    }
    if (components)
        components->DebugDraw();
}

// Leaves alive and the components as they are; BeginArchetypeReload calls Clear afterwards to
// remove them.
void CClientEntity::Kill(bool withEffects)
{
    if (!alive || !components)
        return;
    if (!dead)
        components->OnDeath();
    components->OnDestroyed(withEffects);
}

void CClientEntity::AddContact(CClientEntity* other, CPhysicBody* otherBody, CPhysicBody* ownBody,
                               std::int32_t otherGroup, bool otherNonSolid, const CVector3& point,
                               const CVector3& normal)
{
    if (!alive)
        return;
    // Stores a handle instead of the pointer, because the contact is kept until a later
    // ProcessContacts; a contact without an entity gets an empty handle.
    contacts.emplace_back(other ? other->GetHandle() : CHandle<CClientEntity>(), otherBody, ownBody, otherGroup,
                          otherNonSolid, point, normal);
}

void CClientEntity::ProcessContacts()
{
    // Sorting puts equal keys side by side, so comparing with the neighbour is enough to skip
    // repeats. Being stable, it lets the first recorded contact of a pair be the one reported. The
    // list itself stays filled until ClearContacts.
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const SPhysicContact& a, const SPhysicContact& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (i > 0 && contacts[i].key == contacts[i - 1].key)
            continue;
        // A component may end the entity's components: look again each time.
        if (components)
            components->OnEntityContact(contacts[i].otherEntity);
    }
}

// Filters just for a locally owned entity with a player GUI against a pickup; other pairs collide.
// A pickup for sale does not collide, and another one does so when the GUI says it cannot be
// taken.
bool CClientEntity::ShouldCollide(CClientEntity* other)
{
    if (!other || !ownedLocally)
        return true;
    auto* gui = dynamic_cast<IPlayerGUIAccess*>(GetComponent(COMPONENT_PLAYER_GUI));
    auto* pickup = dynamic_cast<IPickupClientAccess*>(other->GetComponent(COMPONENT_PICKUP));
    if (!gui || !pickup)
        return true;
    if (pickup->IsForSale())
        return false;
    return !gui->CanTakePickup(other->GetHandle());
}

bool CClientEntity::IsVisibleFor(bool fogTest) const
{
    // Fog hides an entity just when the caller asks for the fog test, and static collision groups
    // stay visible in it.
    return visible && !(fogTest && hiddenByFog && !IsStaticCollisionGroup(collisionGroup));
}

void CClientEntity::SetYaw(float newYaw, bool blend)
{
    if (!blend && CompareFloats(yawBlendTime, 0.0f, GetEpsilon()) == 1)
        return;
    yaw = WrapAngle(newYaw);
    // The leading :: is needed: inside the class the plain name would find the member getter,
    // which returns the time left.
    yawBlendTime = blend ? ::GetYawBlendTime() : 0.0f;
}

void CClientEntity::SetDirectionIndex(std::int32_t index)
{
    directionIndex = index;
    // An unblended set, so a recent blended yaw wins and the index changes alone. The drawn yaw
    // then takes whichever yaw resulted, without waiting for displayYaw to turn.
    SetYaw(GetDirectionYaw(index), false);
    smoothedYaw = yaw;
}

bool CClientEntity::BeginArchetypeReload()
{
    if (archetype && archetype->IsMarkedChanged()) {
        // Clear drops the archetype pointer, so it is kept here for FinishArchetypeReload. Kill
        // comes before Clear because it needs the components.
        archetypePendingReload = archetype;
        Kill(false);
        Clear();
    }
    return true;
}

bool CClientEntity::FinishArchetypeReload()
{
    // An equal count means the archetype was not reloaded, so there is nothing to rebuild.
    // InitFromArchetype stores the new count once it has acquired the archetype, so a further call
    // ends here.
    if (!archetypePendingReload || archetypePendingReload->GetReloadCount() == archetypeReloadCount)
        return true;
    return archetypePendingReload->IsUsable() && InitFromArchetype(archetypePendingReload, 0, ownedLocally) &&
           PostInit(0);
}

IClientComponent* CClientEntity::GetComponent(EComponentType type) const
{
    return components ? components->GetComponent(type) : nullptr;
}

const IComponentDef* CClientEntity::GetDef(EComponentType type) const
{
    if (!components || !components->GetDefinitions())
        return nullptr;
    return components->GetDefinitions()->GetDef(type);
}

float CClientEntity::GetAppearingTime() const
{
    // A time of zero or less counts as not set and gives 1.
    if (archetype && CompareFloats(archetype->GetAppearingTime(), 0.0f, GetEpsilon()) == 1)
        return archetype->GetAppearingTime();
    return 1.0f;
}
