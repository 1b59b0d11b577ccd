/*
 * Drives the player entity from three inputs. Server state sets the movement speed and control
 * mode, snapshots set the frenzy flag and the hit counter, and ApplyInput uses the speed, mode and
 * frenzy flag to steer the body. Steering and the hit sound are limited to the local player's
 * entity, while a camera shake event is acted on for whichever entity raised it. PostInit
 * registers with the animation component and Deinit must undo that.
 */
#include "client/components/ComponentBrainPlayerClient.h"

#include "client/components/ComponentAnimationClient.h"
#include "client/components/ComponentAudio.h"
#include "client/components/ComponentPhysicClient.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "game/components/SnapshotLayout.h"
#include "game/session/PlayerInput.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/GameDefs.h"

#include <cmath>

namespace {

bool Has(std::uint32_t word, std::uint32_t bit) { return (word & bit) != 0; }

// Null for a null entity, a missing component or one of another class, so callers need a single
// check.
CComponentAnimationClient* AnimationOf(const CClientEntity* entity)
{
    return entity ? dynamic_cast<CComponentAnimationClient*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr;
}

} // namespace

// The kNoEntity test comes first so that an unassigned local id can never match an owner.
bool CComponentBrainPlayerClient::IsLocalPlayerEntity() const
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    return world && world->GetLocalEntityId() != CClientEntity::kNoEntity && world->GetLocalEntityId() == owner->GetId();
}

bool CComponentBrainPlayerClient::PostInit(std::uint32_t initValue)
{
    if (!IClientComponent::PostInit(initValue))
        return false;
    // An entity without an animation component still initialises; it just gets no events, and
    // listening stays false.
    if (CComponentAnimationClient* animation = AnimationOf(GetOwner())) {
        animation->AddEventListener(this, Anim::ANIM_CHANNEL_GRAPHICS);
        listening = true;
    }
    return true;
}

void CComponentBrainPlayerClient::Deinit()
{
    IClientComponent::Deinit();
    // The flag makes a second call harmless, which matters because the destructor calls Deinit
    // again. The animation component is looked up afresh, as it may already be gone.
    if (listening) {
        if (CComponentAnimationClient* animation = AnimationOf(GetOwner()))
            animation->RemoveEventListener(this);
        listening = false;
    }
}

void CComponentBrainPlayerClient::ApplyInput(float dt, const SPlayerInput& input)
{
    IClientComponent::ApplyInput(dt, input);
    CClientEntity* owner = GetOwner();
    // Any mode other than CONTROL_FREE drops the input completely, facing and attack included.
    if (!owner || controlMode != CONTROL_FREE || !IsLocalPlayerEntity())
        return;
    auto* physic = dynamic_cast<CComponentPhysicClient*>(owner->GetComponent(COMPONENT_PHYSIC));

    // Movement: the steps of the server brain's player-driven move.
    const float amount = input.GetMoveAmount();
    if (amount > GetStickDeadZone()) {
        const CVector3 from = owner->GetPosition();
        // Starts from the entity's present rotation; the resulting target matters only as an
        // offset from the current position.
        float stickYaw = owner->GetRotation();
        CVector3 target;
        StickToWorldDirection(input, from, stickYaw, stickYaw, target);
        const CVector3 offset = target - from;
        const float distance = offset.Length();
        // The distance test guards the division below when the target equals the position.
        if (distance > 0.0f && std::isfinite(movementSpeed)) {
            // Stick travel scales the speed: an amount of 0.5 with a movementSpeed of 6 asks for
            // 3, which is also the limit given to the body.
            const float speed = amount * movementSpeed;
            std::int32_t index = 0;
            float yaw = 0.0f;
            CVector3 desired;
            ComputeMoveDirection(offset / distance, speed, index, yaw, desired);
            if (physic) {
                physic->SetVelocityLimited(desired, speed);
                // The server faces the body's velocity once it has steered.
                const CVector3 after = physic->GetVelocity();
                // A body at rest horizontally has no heading, so the yaw from ComputeMoveDirection
                // is kept.
                if (after.x != 0.0f || after.z != 0.0f)
                    yaw = after.GetYaw();
            }
            // An aiming player strafes without turning.
            if (!owner->IsAiming())
                owner->SetYaw(yaw, false);
        }
    }

    // Facing: the fire stick turns the entity and holds the turn.
    if (input.GetFireAmount() > GetStickDeadZone()) {
        // The angle is in degrees, with 0 along +Z and 90 along +X. This block follows movement so
        // that the fire stick has the last word on yaw.
        const float a = DegToRad(input.GetFacingAngle());
        const CVector3 facing(std::sin(a), 0.0f, std::cos(a));
        owner->SetYaw(facing.GetYaw(), true);
        if (!frenzy) {
            if (CComponentAnimationClient* animation = AnimationOf(owner))
                animation->SetStateByName("Attack");
        }
    }
}

void CComponentBrainPlayerClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    frenzy = Has(state.flags2, SnapshotLayout::kWord1Frenzy);
    // Packs two flag bits into a value from 0 to 3. Any change counts as a hit, not just a rise,
    // so going from 3 to 0 plays the sound too.
    const std::uint8_t counter = static_cast<std::uint8_t>((Has(state.flags2, SnapshotLayout::kWord1PvpHit0) ? 1 : 0) |
                                                           (Has(state.flags2, SnapshotLayout::kWord1PvpHit1) ? 2 : 0));
    // A new entity plays nothing for the count it arrives with.
    if (teleported)
        hitCounter = counter;
    if (counter != hitCounter && IsLocalPlayerEntity()) {
        if (auto* audio = dynamic_cast<CComponentAudio*>(GetOwner()->GetComponent(COMPONENT_AUDIO)))
            audio->PlaySound("ON_PVP_HIT");
    }
    // Stored for every entity, local or not, so the next comparison is always with the latest
    // snapshot.
    hitCounter = counter;
}

void CComponentBrainPlayerClient::ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state)
{
    IClientComponent::ApplyServerState(player, state);
    const CClientEntity* owner = GetOwner();
    // The block describes one player, so it must not alter the brain of another entity.
    if (!owner || player.entityId != owner->GetId())
        return;
    const float speed = HalfToFloat(player.movementSpeed);
    // A half float can encode infinity or NaN; such a value is dropped and the last good speed
    // stays.
    if (std::isfinite(speed))
        movementSpeed = speed;
    // Later tests win: death over any special state.
    std::int32_t mode = CONTROL_FREE;
    // The order of these tests is the priority. Charmed and feared together give CONTROL_FEARED;
    // stunned and dead together give CONTROL_DEAD.
    if (Has(state.flags2, SnapshotLayout::kWord1Charmed))
        mode = CONTROL_CHARMED;
    if (Has(state.flags2, SnapshotLayout::kWord1Feared))
        mode = CONTROL_FEARED;
    if (Has(state.flags2, SnapshotLayout::kWord1Stunned))
        mode = CONTROL_STUNNED;
    if (Has(state.flags2, SnapshotLayout::kWord1OtherSpecialState))
        mode = CONTROL_SPECIAL;
    if (Has(state.flags, SnapshotLayout::kWord0Dead))
        mode = CONTROL_DEAD;
    controlMode = mode;
    restricted = mode != CONTROL_FREE;
}

void CComponentBrainPlayerClient::OnAnimEvent(const Anim::SAnimEvent& event)
{
    if (event.type != Anim::ANIM_EVENT_CAMERA_SHAKE)
        return;
    // With no owner, world or camera the event is ignored.
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    if (CGameCamera* camera = world ? world->GetGameCamera() : nullptr)
        camera->StartShake(kShakeDuration, kShakeAmplitude);
}
