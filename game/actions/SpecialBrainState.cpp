/*
 * Keeps the special state of a brain, such as fear, stun or a charge, and decides which state may
 * replace which. SetState compares priorities from one table and does the entry work of the new
 * state; Update then runs the step of the current one. A single timer serves the states in turn,
 * which is why entering most of them resets it. A charge gets its direction on entry and ends
 * itself by forcing IDLE.
 */
#include "game/actions/SpecialBrainState.h"

#include "core/math/Random.h"
#include "game/components/ComponentBrain.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/session/PlayerInput.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <cmath>
#include <cstring>

namespace {

struct SStateRow {
    const char* name;
    std::int32_t priority;
    std::uint32_t syncFlags;
};

// Indexed by ESpecialBrainState, so the rows must keep the order of the enum. A higher priority
// displaces a lower one. The last four states share one sync flag, so the flag alone does not tell
// them apart.
constexpr SStateRow kStates[SPECIAL_STATE_COUNT] = {
    {"IDLE", 1, 0},
    {"FEARED", 6, SnapshotLayout::kWord1Feared},
    {"CHARMED", 7, SnapshotLayout::kWord1Charmed},
    {"STUNNED", 8, SnapshotLayout::kWord1Stunned},
    {"CHARGING", 5, SnapshotLayout::kWord1OtherSpecialState},
    {"CASTING", 2, SnapshotLayout::kWord1OtherSpecialState},
    {"USING", 3, SnapshotLayout::kWord1OtherSpecialState},
    {"SPEAKING", 4, SnapshotLayout::kWord1OtherSpecialState},
};

bool InTable(std::int32_t state) { return state >= 0 && state < SPECIAL_STATE_COUNT; }

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

} // namespace

// A null or unknown name gives IDLE, so the caller cannot tell it from a real "IDLE".
ESpecialBrainState SpecialBrainStateFromName(const char* name)
{
    if (name == nullptr)
        return SPECIAL_STATE_IDLE;
    for (std::int32_t state = 0; state < SPECIAL_STATE_COUNT; ++state) {
        if (std::strcmp(kStates[state].name, name) == 0)
            return static_cast<ESpecialBrainState>(state);
    }
    return SPECIAL_STATE_IDLE;
}

const char* SpecialBrainStateName(std::int32_t state) { return InTable(state) ? kStates[state].name : ""; }

// 0 for a value outside the table, below the 1 of IDLE.
std::int32_t SpecialBrainStatePriority(std::int32_t state) { return InTable(state) ? kStates[state].priority : 0; }

std::uint32_t SpecialStateSyncFlags(std::int32_t state) { return InTable(state) ? kStates[state].syncFlags : 0; }

CEntity* CSpecialBrainState::Entity() const { return brain ? brain->GetEntity() : nullptr; }

void CSpecialBrainState::SetState(ESpecialBrainState next, bool force)
{
    if (!InTable(next))
        return;
    const bool changed = next != state;
    // STUNNED (8) breaks into CHARGING (5), but CASTING (2) is refused during FEARED (6). Equal
    // priority is refused as well, so a state restarts only by force, and going back to IDLE, the
    // lowest, needs force too.
    if (!force && SpecialBrainStatePriority(next) <= SpecialBrainStatePriority(state))
        return;
    switch (next) {
    case SPECIAL_STATE_IDLE:
    case SPECIAL_STATE_CHARMED:
    case SPECIAL_STATE_CASTING:
        timer = 0.0f;
        break;
    case SPECIAL_STATE_FEARED:
        // Forcing the state it is already in keeps the goal and the timer; the same holds for
        // STUNNED and CHARGING.
        if (changed) {
            PickFleeGoal();
            timer = 0.0f;
        }
        break;
    case SPECIAL_STATE_STUNNED:
        if (changed) {
            if (brain)
                brain->StopMoving();
            timer = 0.0f;
        }
        break;
    case SPECIAL_STATE_CHARGING:
        if (changed) {
            ComputeChargeDirection();
            timer = 0.0f;
        }
        break;
    // USING and SPEAKING have no entry work and leave the timer as it was.
    default:
        break;
    }
    state = next;
}

void CSpecialBrainState::ComputeChargeDirection()
{
    CEntity* entity = Entity();
    if (entity == nullptr)
        return;
    // The fallback for non-players and for a player who gives no direction.
    float yaw = entity->GetYaw();
    if (entity->IsPlayer()) {
        // The owning player may be gone (index 255, or a slot that left): then
        // the charge goes straight ahead.
        const std::uint8_t owner = entity->GetOwnerPlayerIndex();
        const CEntityManager* entities = entity->GetEntityManager();
        const CWorld* world = entities ? entities->GetWorld() : nullptr;
        const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        // The index is checked before the lookup, since 255 is not a slot.
        const CPlayer* player = (players && owner < CPlayerList::kSlotCount) ? players->GetPlayerInSlot(owner) : nullptr;
        if (player != nullptr && player->IsInGame()) {
            const SPlayerInput& input = player->GetInput();
            const float amount = chargeAims ? input.GetFireAmount() : input.GetMoveAmount();
            const float angle = chargeAims ? input.GetFacingAngle() : input.GetMoveAngle();
            // An aimed charge takes the facing angle even with no fire input, while a moving one
            // needs some input, as the angle of a stick at rest says nothing.
            if (amount > 0.0f || chargeAims)
                yaw = angle * kDegreesToRadians;
        }
    }
    // Yaw 0 points along +z and 90 degrees along +x: sin gives 1 and cos gives 0.
    CVector3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
    const float length = direction.Length();
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
        if (!entity->IsPlayer())
            entity->SetYaw(std::atan2(direction.x, direction.z), false);
    }
    chargeDirection = direction;
}

void CSpecialBrainState::StartCharging(float duration, float speed, bool damages, bool aims)
{
    chargeDuration = duration;
    chargeSpeed = speed;
    chargeDamages = damages;
    chargeAims = aims;
    // Comes after the fields above, because entering the state computes the direction and reads
    // chargeAims.
    SetState(SPECIAL_STATE_CHARGING, false);
    if (CEntity* entity = Entity())
        entity->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DODGE));
}

void CSpecialBrainState::Update(float dt)
{
    switch (state) {
    case SPECIAL_STATE_FEARED:
        UpdateFeared(dt);
        break;
    case SPECIAL_STATE_CHARMED:
        UpdateCharmed(dt);
        break;
    case SPECIAL_STATE_STUNNED:
        UpdateStunned(dt);
        break;
    case SPECIAL_STATE_CHARGING:
        UpdateCharging(dt);
        break;
    default:
        break;
    }
}

void CSpecialBrainState::UpdateFeared(float dt)
{
    timer += dt;
    // A new goal each second makes the flight erratic. The move order below is repeated every
    // frame towards the current one.
    if (timer >= 1.0f) {
        PickFleeGoal();
        timer = 0.0f;
    }
    if (brain)
        brain->MoveTo(fleeGoal, true, 0.0f, false);
}

void CSpecialBrainState::PickFleeGoal()
{
    CEntity* entity = Entity();
    if (entity == nullptr)
        return;
    // Without a world, and so without its random source, the goal is the spot where the entity
    // stands.
    fleeGoal = entity->GetPosition();
    CEntityManager* entities = entity->GetEntityManager();
    CWorld* world = entities ? entities->GetWorld() : nullptr;
    if (world == nullptr)
        return;
    // Up to 5 units either way on x and z, with the height kept.
    fleeGoal.x += RandomRange(world->GetRandom(), -5.0f, 5.0f);
    fleeGoal.z += RandomRange(world->GetRandom(), -5.0f, 5.0f);
}

void CSpecialBrainState::UpdateCharging(float dt)
{
    CEntity* entity = Entity();
    if (entity == nullptr)
        return;
    const bool hasPhysic = entity->GetComponent(COMPONENT_PHYSIC) != nullptr;
    // Set anew every frame, so the charge holds its direction and speed against whatever else
    // changes the velocity.
    if (hasPhysic)
        entity->SetVelocity(chargeDirection * chargeSpeed);
    timer += dt;
    if (!entity->IsPlayer())
        entity->SetYaw(std::atan2(chargeDirection.x, chargeDirection.z), false);
    // At 0.2 s a frame, a charge of 0.5 s ends in the third frame, with the timer at 0.6.
    if (chargeDuration <= timer) {
        // Sent while the state is still CHARGING; the change to IDLE and the stop follow.
        entity->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_END_ACTION));
        SetState(SPECIAL_STATE_IDLE, true);
        if (hasPhysic)
            entity->SetVelocity(CVector3());
    }
}

// With priority 2, casting can begin only from IDLE.
void CSpecialBrainState::EnterCasting() { SetState(SPECIAL_STATE_CASTING, false); }

void CSpecialBrainState::LeaveCasting()
{
    // If a stun or fear has replaced the cast, it stays: the forced change would otherwise end it
    // early.
    if (state == SPECIAL_STATE_CASTING)
        SetState(SPECIAL_STATE_IDLE, true);
}
