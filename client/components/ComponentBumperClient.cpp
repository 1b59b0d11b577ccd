/*
 * Predicts bumps on contact and reconciles them with the bumps the server reports. OnEntityContact
 * pushes the touching entity, flashes and notes the bump as pending. ApplySnapshot later flashes
 * for a reported bump unless it matches a pending one of the local player. Flash starts a timer
 * that Update turns into the light's brightness. Three separate timers keep these apart: the
 * repeat delay per entity, the pending time per entity and one wait that blocks further predicted
 * flashes.
 */
#include "client/components/ComponentBumperClient.h"

#include "client/components/ClientEffects.h"
#include "client/components/ComponentAnimationClient.h"
#include "client/components/ComponentPhysicClient.h"
#include "core/math/MathUtils.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentBumper.h"
#include "game/session/NetSwitches.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/GameDefs.h"
#include "net/Client.h"

#include <algorithm>
#include <iterator>

namespace {

// The id field's value for no bump; lastBumped starts at -1, which is the same 16 bits.
constexpr std::uint16_t kNoBump = 0xFFFF;

// Lowers every timer by dt and drops those that reach zero, so being present in the map means
// still running. Erase supplies the next iterator, as the removed one is no longer valid.
template <typename Map> void RunDown(Map& timers, float dt)
{
    for (auto it = timers.begin(); it != timers.end();) {
        it->second -= dt;
        it = it->second <= 0.0f ? timers.erase(it) : std::next(it);
    }
}

} // namespace

const CComponentBumperDef* CComponentBumperClient::Def() const
{
    return dynamic_cast<const CComponentBumperDef*>(GetDef());
}

// Gives 0 without a world or when the world's client is not a CClient, leaving just the fixed
// margin in ConfirmationTime.
std::uint32_t CComponentBumperClient::RoundTripMs() const
{
    CClientWorld* world = ClientEffects::WorldOf(GetOwner());
    const auto* client = world ? dynamic_cast<const CClient*>(world->GetWorldClient()) : nullptr;
    return client ? client->GetRoundTripTime() : 0;
}

bool CComponentBumperClient::IsPredictionOn() const { return IsClientPredictionEnabled(); }

// Adds 99 ms to the round trip and converts to seconds: 51 ms gives 0.15.
float CComponentBumperClient::ConfirmationTime() const
{
    return (static_cast<float>(RoundTripMs()) + 99.0f) * 0.001f;
}

CVector3 CComponentBumperClient::LightPosition() const
{
    const CComponentBumperDef* def = Def();
    const CVector3 at = GetOwner() ? GetOwner()->GetSmoothedPosition() : CVector3();
    return def ? at + def->GetLightOffset() : at;
}

bool CComponentBumperClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const CComponentBumperDef* def = Def();
    // Without a bumper definition the component still initialises, but has no light and ignores
    // contacts.
    if (!def)
        return true;
    if (!ClientEffects::CreatePointLight(light)) {
        // The base Init has already succeeded, so the flag is reset to agree with the failure
        // returned.
        SetInitialised(false);
        return false;
    }
    // Creation can succeed without yielding a light, which is why every later use checks the
    // pointer.
    if (light) {
        const CVector3& c = def->GetLightColor();
        light->SetFlicker(false);
        light->SetRangeImmediate(def->GetLightRadius());
        light->SetColorImmediate(CColor(c.x, c.y, c.z, def->GetLightAlpha()));
        light->SetMultiplierImmediate(def->GetLightMult());
        light->SetCastShadows(false);
        light->SetPositionImmediate(LightPosition());
        light->SetEnabled(false);
        light->RefreshNode();
    }
    return true;
}

void CComponentBumperClient::Deinit()
{
    ClientEffects::Delete(light);
    stepContacts.clear();
    pendingPredictions.clear();
    IClientComponent::Deinit();
}

void CComponentBumperClient::OnEntityContact(const CHandle<CClientEntity>& other)
{
    IClientComponent::OnEntityContact(other);
    CClientEntity* entity = other.Get();
    CClientEntity* self = GetOwner();
    const CComponentBumperDef* def = Def();
    // An entity still in stepContacts was pushed a moment ago; pushing it again in each replay
    // step would repeat the bump.
    if (!entity || !self || !def || entity == self || stepContacts.contains(entity->GetId()))
        return;
    auto* physic = dynamic_cast<CComponentPhysicClient*>(entity->GetComponent(COMPONENT_PHYSIC));
    if (!physic)
        return;
    CVector3 push;
    // The push is worked out from both positions, and a non-finite result must not reach the
    // body's velocity.
    if (!ComputeHorizontalPush(entity->GetPosition(), self->GetPosition(), def->GetImpulse(),
                               entity->GetCollisionGroup(), push) ||
        !ClientEffects::IsFinite(push))
        return;
    // Replaces the velocity instead of adding to it. The push applies even when Flash declines to
    // show it.
    physic->SetVelocity(push);
    Flash(true);
    stepContacts[entity->GetId()] = BumperRepeatDelay;
    // Outlasts the repeat delay by the confirmation time, so the server's report can still find
    // the entry.
    pendingPredictions[entity->GetId()] = BumperRepeatDelay + ConfirmationTime();
}

void CComponentBumperClient::UpdateExtrapolate(float dt)
{
    IClientComponent::UpdateExtrapolate(dt);
    // Only the repeat delays run here; pending predictions count down in Update, so replaying
    // several steps does not use them up.
    RunDown(stepContacts, dt);
}

void CComponentBumperClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                           bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // The bump pair has a word of its own: flag word 0 carries the entity's bits.
    const std::uint32_t word = state.*SnapshotLayout::kBumpState;
    // The high half is the bumped entity and the low half a counter: 0x00050003 is entity 5 with
    // counter 3. The counter makes a second bump of the same entity visible as a change.
    const auto id = static_cast<std::uint16_t>(word >> 16);
    const auto counter = static_cast<std::uint16_t>(word & 0xFFFF);
    const bool same = id == static_cast<std::uint16_t>(lastBumped) && counter == lastCounter;
    const bool first = skipFirstSnapshot;
    skipFirstSnapshot = false;
    lastBumped = static_cast<std::int16_t>(id);
    lastCounter = counter;
    // The pair is stored before this exit, so a bump that predates the first snapshot is never
    // shown as new.
    if (first || id == kNoBump || same)
        return;
    CClientWorld* world = ClientEffects::WorldOf(GetOwner());
    const std::uint16_t local = world ? world->GetLocalEntityId() : CClientWorld::kNoEntity;
    // Bumps of other entities flash on the server's word, whatever was predicted for them.
    if (id != local) {
        Flash(false);
        return;
    }
    // A pending local bump has had its prediction handled already, so it is not flashed again.
    // Otherwise the report is shown, and the wait is cleared to let the next prediction flash.
    if (!IsPredictionOn() || !pendingPredictions.contains(id)) {
        Flash(false);
        confirmationWait = 0.0f;
    }
}

void CComponentBumperClient::Flash(bool predicted)
{
    const CComponentBumperDef* def = Def();
    // The wait blocks predicted flashes only; confirmed ones pass and restart the timer.
    if (!def || (predicted && confirmationWait > 0.0f))
        return;
    flashTimer = def->GetLightTime();
    ++flashCount;
    if (auto* animation = dynamic_cast<CComponentAnimationClient*>(
            GetOwner() ? GetOwner()->GetComponent(COMPONENT_ANIMATION) : nullptr))
        animation->SetStateByName(def->GetAnim().c_str());
    if (predicted)
        confirmationWait = ConfirmationTime();
}

void CComponentBumperClient::Update(float dt)
{
    IClientComponent::Update(dt);
    RunDown(pendingPredictions, dt);
    // Repeat delays do not outlive an Update, so the next replay starts with no contacts recorded.
    stepContacts.clear();
    const CComponentBumperDef* def = Def();
    const float lightTime = def ? def->GetLightTime() : 0.0f;
    // The remaining share of the flash: 0.25 left of 0.5 gives 0.5. A light time of about zero
    // gives 0 and avoids the division.
    lightLevel = CompareFloats(lightTime, 0.0f, GetEpsilon()) == 0 ? 0.0f : flashTimer / lightTime;
    lightOn = flashTimer > 0.0f && lightLevel > 0.0f;
    if (light && def) {
        light->Flush();
        light->SetMultiplier(def->GetLightMult() * lightLevel);
        light->SetPosition(LightPosition());
        light->SetEnabled(lightOn);
    }
    // Lowered after the level is computed, so the first Update after a flash shows full
    // brightness.
    flashTimer = std::max(flashTimer - dt, 0.0f);
    confirmationWait = std::max(confirmationWait - dt, 0.0f);
}

void CComponentBumperClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (light)
        light->Interpolate(dt, alpha);
}

void CComponentBumperClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    if (light)
        light->Submit();
}
