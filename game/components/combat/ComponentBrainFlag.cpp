/*
 * Runs a capture-the-flag flag as a small state machine: at base, carried, dropped or scored.
 * Collisions drive pick-ups, returns and captures, the carrier's death drops the flag, and Update
 * times the way home from the dropped and scored states. The functions in MatchToken send the drag
 * events and world events and are also used by the hill token. The carrier handle is filled on
 * pick-up and emptied by Release, so the callers of Release must set the next state themselves.
 */
#include "game/components/combat/ComponentBrainFlag.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/PhysicContact.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainFlagDef>> CComponentBrainFlagDef::Keys()
{
    using T = CComponentBrainFlagDef;
    static const SKey<T> keys[] = {
        Byte("TEAM", &T::team, 0),
    };
    return keys;
}

bool CComponentBrainFlagDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

// Both acquisitions run even if the first fails, and only then are the results combined.
// ReleaseResources gives back both without asking which one succeeded.
bool CComponentBrainFlagDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({"FLAGBASE"});
    return base && own;
}

void CComponentBrainFlagDef::ReleaseResources()
{
    ReleaseArchetypes({"FLAGBASE"});
    CComponentBrainDef::ReleaseResources();
}

void CComponentBrainFlag::Deinit()
{
    DestroyOwnedEntity(GetEntity(), base);
    CComponentBrain::Deinit();
}

namespace MatchToken {

// A player without a take-damage component does not qualify: the cast of a null component yields
// null.
bool IsQualifyingPlayer(const CEntity* entity)
{
    if (entity == nullptr || !entity->IsPlayer())
        return false;
    const auto* health =
        dynamic_cast<const CComponentTakeDamage*>(entity->GetComponentConst(COMPONENT_TAKE_DAMAGE));
    return health != nullptr && health->GetHealth() != 0;
}

// Each side receives the other as the event's source. Only events are sent here; the caller
// records the carrier and its own state.
void SendPickUp(CEntity& object, CEntity& player)
{
    SEntityEvent dragging = SEntityEvent::FromType(ENTITY_EVENT_DRAGGING_OBJECT);
    dragging.source = object.GetHandle();
    player.SendEntityEvent(dragging);
    SEntityEvent dragged = SEntityEvent::FromType(ENTITY_EVENT_BEING_DRAGGED);
    dragged.source = player.GetHandle();
    object.SendEntityEvent(dragged);
}

void SendRelease(CEntity& object, CHandle<CEntity>& carrier)
{
    // The object is told first, while the carrier handle is still filled, since that handle is the
    // event's source.
    SEntityEvent released = SEntityEvent::FromType(ENTITY_EVENT_STOP_BEING_DRAGGED);
    released.source = carrier;
    object.SendEntityEvent(released);
    CEntity* holder = carrier.Get();
    const auto* health =
        holder ? dynamic_cast<const CComponentTakeDamage*>(holder->GetComponentConst(COMPONENT_TAKE_DAMAGE)) : nullptr;
    // A carrier that no longer exists or has no health left gets no event; the object is released
    // all the same.
    if (health != nullptr && health->GetHealth() != 0) {
        SEntityEvent stop = SEntityEvent::FromType(ENTITY_EVENT_STOP_DRAGGING_OBJECT);
        stop.source = object.GetHandle();
        holder->SendEntityEvent(stop);
    }
    // The handle is the caller's own member, passed by reference, so this empties it there. It has
    // to come after the last use above.
    carrier = CHandle<CEntity>();
}

// Does nothing when the entity has no manager or the manager has no world.
void Broadcast(const CEntity& from, std::int32_t type, std::int32_t param)
{
    CEntityManager* entities = from.GetEntityManager();
    if (CWorld* world = entities ? entities->GetWorld() : nullptr)
        world->BroadcastWorldEvent(SWorldEvent(type, param));
}

bool IsListening(const IComponent& component)
{
    const CEntity* entity = component.GetEntity();
    return component.IsEnabled() && entity != nullptr && entity->IsActive();
}

} // namespace MatchToken

bool CComponentBrainFlag::Init()
{
    bool ok = CComponentBrain::Init();
    CEntity* self = GetEntity();
    if (ok && self) {
        homePosition = self->GetPosition();
        state = STATE_AT_BASE;
        stateTime = 0.0f;
        self->SetYawImmediate(GetDirectionYaw(0));
        // The base is spawned only after the brain's own Init has succeeded, and a spawn that
        // yields no entity fails the whole Init. Deinit destroys the base through this handle.
        if (CEntityManager* entities = self->GetEntityManager())
            base = entities->SpawnEntity(0, "FLAGBASE", homePosition, CVector3::ZERO, CHandle<CEntity>(), -1,
                                         CComponentParamsMap(), 0, false, 0, 0);
        ok = base.Get() != nullptr;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentBrainFlag::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    // The yaw is set again on each update, so the flag keeps one facing whatever its state.
    self->SetYaw(GetDirectionYaw(0), false);
    if (state == STATE_DROPPED) {
        stateTime += dt;
        if (stateTime >= kReturnTime) {
            // A timed return sends 0 as the parameter, while a return by a player's touch sends
            // that player's index.
            MatchToken::Broadcast(*self, WORLD_EVENT_CTF_RETURNED, 0);
            GoHome();
        }
    } else if (state == STATE_SCORED) {
        stateTime += dt;
        if (stateTime >= kScoredTime)
            GoHome();
    }
}

// Reached from the dropped and scored states, where the carrier handle is already empty, so it
// resets only the state, the timer and the place.
void CComponentBrainFlag::GoHome()
{
    state = STATE_AT_BASE;
    stateTime = 0.0f;
    if (CEntity* self = GetEntity()) {
        self->Teleport(homePosition);
        self->MarkAllHistoryDirty();
    }
}

void CComponentBrainFlag::Release()
{
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    MatchToken::SendRelease(*self, carrier);
    const CVector3 at = self->GetPosition();
    // Sets the flag down at height 0 under the point where it was let go: (3, 1.2, 5) becomes (3,
    // 0, 5).
    self->Teleport(CVector3(at.x, 0.0f, at.z));
}

// Called on both flags of a capture. The carried one is released first; the one at its base has no
// carrier and skips that step. Both then ignore touches for kScoredTime, until Update sends them
// home.
void CComponentBrainFlag::Score()
{
    if (state == STATE_CARRIED)
        Release();
    state = STATE_SCORED;
    stateTime = 0.0f;
}

// A carried flag looks for another flag to score at; a flag at base or dropped looks for a player.
// The carried flag alone handles a capture: for the flag at its base the contact is no qualifying
// player, so its own handler does nothing.
void CComponentBrainFlag::OnCollision(const SPhysicContactEx& contact)
{
    CComponentBrain::OnCollision(contact);
    CEntity* self = GetEntity();
    CEntity* other = contact.otherEntity.Get();
    const CComponentBrainFlagDef* def = Def();
    if (self == nullptr || other == nullptr || def == nullptr)
        return;
    if (state == STATE_CARRIED) {
        // The flag that is touched must itself be at base, so a capture has to wait while that
        // flag is carried, dropped or in its scored pause.
        auto* home = dynamic_cast<CComponentBrainFlag*>(other->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_FLAG));
        if (home == nullptr || home == this || home->GetState() != STATE_AT_BASE)
            return;
        // The holder is read before Score, which empties the carrier handle through Release.
        // Without a qualifying holder the capture still takes place, but no event is broadcast.
        const CEntity* holder = carrier.Get();
        if (MatchToken::IsQualifyingPlayer(holder))
            MatchToken::Broadcast(*self, WORLD_EVENT_CTF_CAPTURED, holder->GetOwnerPlayerIndex());
        Score();
        home->Score();
        return;
    }
    if (state != STATE_AT_BASE && state != STATE_DROPPED)
        return;
    if (!MatchToken::IsQualifyingPlayer(other))
        return;
    // The team number sits above the low four bits: a GetTeam value of 0x20 gives 2, which matches
    // TEAM 2.
    const std::uint8_t team = static_cast<std::uint8_t>(other->GetTeam() >> 4);
    // A player of another team takes the flag from its base or from the ground. One of its own
    // team sends a dropped flag home at once and has no effect on a flag at base.
    if (team != def->GetTeam()) {
        MatchToken::SendPickUp(*self, *other);
        state = STATE_CARRIED;
        carrier = other->GetHandle();
        MatchToken::Broadcast(*self, WORLD_EVENT_FLAG_PICKED_UP, other->GetOwnerPlayerIndex());
    } else if (state == STATE_DROPPED) {
        MatchToken::Broadcast(*self, WORLD_EVENT_CTF_RETURNED, other->GetOwnerPlayerIndex());
        GoHome();
    }
}

void CComponentBrainFlag::OnWorldEvent(const SWorldEvent& event)
{
    CComponentBrain::OnWorldEvent(event);
    if (!MatchToken::IsListening(*this) || state != STATE_CARRIED || event.type != WORLD_EVENT_PLAYER_DEAD)
        return;
    // The event's parameter is compared with the holder's entity id, so the deaths of other
    // players are ignored.
    const CEntity* holder = carrier.Get();
    if (holder == nullptr || holder->GetId() != event.param)
        return;
    // IsListening has already ruled out a null entity, which this dereference relies on.
    MatchToken::Broadcast(*GetEntity(), WORLD_EVENT_FLAG_DROPPED_DOWN, holder->GetOwnerPlayerIndex());
    Release();
    state = STATE_DROPPED;
    // Restarts the count towards kReturnTime, so a flag dropped a second time gets the full 20
    // seconds again.
    stateTime = 0.0f;
}
