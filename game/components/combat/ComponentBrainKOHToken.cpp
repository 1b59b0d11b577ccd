/*
 * Runs a token that a live player can pick up by touch, that drops when its carrier dies and that
 * goes back to its start after lying untouched for a while. It shares the pick-up and release
 * events with the flag through MatchToken, but it has no teams, no base entity and no scoring
 * state.
 */
#include "game/components/combat/ComponentBrainKOHToken.h"

#include "game/components/combat/ComponentBrainFlag.h"
#include "game/world/Entity.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/PhysicContact.h"

bool CComponentBrainKOHToken::Init()
{
    const bool ok = CComponentBrain::Init();
    if (const CEntity* self = GetEntity())
        homePosition = self->GetPosition();
    state = STATE_FREE;
    stateTime = 0.0f;
    SetInitialised(ok);
    return ok;
}

void CComponentBrainKOHToken::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    // Time counts only while the token is dropped; a free or carried token leaves the timer alone.
    if (self == nullptr || state != STATE_DROPPED)
        return;
    stateTime += dt;
    if (stateTime < kReturnTime)
        return;
    state = STATE_FREE;
    stateTime = 0.0f;
    self->MoveTo(homePosition);
    self->MarkAllHistoryDirty();
}

void CComponentBrainKOHToken::OnCollision(const SPhysicContactEx& contact)
{
    CComponentBrain::OnCollision(contact);
    CEntity* self = GetEntity();
    CEntity* other = contact.otherEntity.Get();
    // The player's team is not looked at. A token already carried ignores further touches, so it
    // cannot be taken from a live carrier.
    if (self == nullptr || (state != STATE_FREE && state != STATE_DROPPED) || !MatchToken::IsQualifyingPlayer(other))
        return;
    MatchToken::SendPickUp(*self, *other);
    state = STATE_CARRIED;
    holder = other->GetHandle();
    // The parameter is the player's entity id, where the flag sends the owner's player index for
    // the same event.
    MatchToken::Broadcast(*self, WORLD_EVENT_FLAG_PICKED_UP, other->GetId());
}

void CComponentBrainKOHToken::OnWorldEvent(const SWorldEvent& event)
{
    CComponentBrain::OnWorldEvent(event);
    CEntity* self = GetEntity();
    if (self == nullptr || !MatchToken::IsListening(*this) || state != STATE_CARRIED ||
        event.type != WORLD_EVENT_PLAYER_DEAD)
        return;
    const CEntity* carrier = holder.Get();
    if (carrier == nullptr || carrier->GetId() != event.param)
        return;
    MatchToken::Broadcast(*self, WORLD_EVENT_FLAG_DROPPED_DOWN, carrier->GetId());
    // Empties holder. The token is not moved here, so it stays where the carrier died until it is
    // picked up or its time runs out.
    MatchToken::SendRelease(*self, holder);
    state = STATE_DROPPED;
    stateTime = 0.0f;
}
