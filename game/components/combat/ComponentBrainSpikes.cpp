/*
 * Turns synchronization events into one of three states and applies that state to the entity's
 * animation and physics. Events sent to the entity and, if the definition allows it, world events
 * both end in SetState, the one place that changes the state after construction. PostInit has to
 * run before events count, because it brings animation and physics in line with the starting
 * state.
 */
#include "game/components/combat/ComponentBrainSpikes.h"

#include "game/components/ComponentAnimation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/WorldEvent.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainSpikesDef>> CComponentBrainSpikesDef::Keys()
{
    using T = CComponentBrainSpikesDef;
    // Static because the returned span only points at the array and does not keep it alive.
    static const SKey<T> keys[] = {
        String("ANIM_OUT", &T::animOut, "Out"),
        String("ANIM_IN", &T::animIn, "In"),
        String("ANIM_WARNING", &T::animWarning, "Warning"),
        Bool("WORLD_EVENTS", &T::worldEvents, false),
        Float("ACTIVATION_DELAY", &T::activationDelay, 0.2f),
    };
    return keys;
}

bool CComponentBrainSpikesDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    // Keys are read even when the base load failed; the base result alone decides what is
    // reported.
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainSpikes::PostInit()
{
    const bool ok = CComponentBrain::PostInit();
    // Forced because state already holds STATE_IN: unforced, SetState would return early and never
    // switch the physics off.
    SetState(STATE_IN, true);
    return ok;
}

void CComponentBrainSpikes::SetState(std::int32_t newState, bool force)
{
    const auto* def = dynamic_cast<const CComponentBrainSpikesDef*>(GetDef());
    CEntity* entity = GetEntity();
    if (def == nullptr || entity == nullptr || (newState == state && !force))
        return;
    // A missing animation or physics component is skipped and the state still changes. Any value
    // other than out or warning plays the in animation.
    if (auto* animation = dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION))) {
        const std::string& name = newState == STATE_OUT       ? def->GetAnimOut()
                                  : newState == STATE_WARNING ? def->GetAnimWarning()
                                                              : def->GetAnimIn();
        animation->PlayAnimation(name);
    }
    if (auto* physic = dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC))) {
        physic->SetEnabled(newState == STATE_OUT);
        if (newState == STATE_OUT)
            physic->DelayActivation(def->GetActivationDelay());
    }
    state = newState;
}

void CComponentBrainSpikes::HandleEntityEvent(const SEntityEvent& event)
{
    // Unforced, so a repeated event restarts neither the animation nor the activation delay.
    if (event.type == ENTITY_EVENT_SYNCHRONIZED_ON)
        SetState(STATE_OUT, false);
    else if (event.type == ENTITY_EVENT_SYNCHRONIZED_OFF)
        SetState(STATE_IN, false);
    else if (event.type == ENTITY_EVENT_SYNCHRONIZED_WARNING)
        SetState(STATE_WARNING, false);
}

void CComponentBrainSpikes::OnWorldEvent(const SWorldEvent& event)
{
    CComponentBrain::OnWorldEvent(event);
    const auto* def = dynamic_cast<const CComponentBrainSpikesDef*>(GetDef());
    const CEntity* entity = GetEntity();
    if (def == nullptr || entity == nullptr || !def->GetWorldEvents())
        return;
    const auto syncIndex = static_cast<std::int32_t>(entity->GetLinkValue());
    // Room completion is matched by zone, the other three by link value: with link value 3, an ON
    // event with param 3 brings the spikes out and one with param 2 does nothing.
    if (event.type == WORLD_EVENT_ROOM_COMPLETE && event.param == entity->GetZoneId())
        SetState(STATE_IN, false);
    else if (event.type == WORLD_EVENT_SYNCHRONIZED_ON && event.param == syncIndex)
        SetState(STATE_OUT, false);
    else if (event.type == WORLD_EVENT_SYNCHRONIZED_OFF && event.param == syncIndex)
        SetState(STATE_IN, false);
    else if (event.type == WORLD_EVENT_SYNCHRONIZED_WARNING && event.param == syncIndex)
        SetState(STATE_WARNING, false);
}
