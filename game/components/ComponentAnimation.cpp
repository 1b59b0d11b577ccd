/*
 * Plays the animation graphs of a server entity, steps them with its movement and writes the
 * current states into the snapshot. The definition loads the graphs and the particle systems the
 * normal one names; the component takes its own graph references in Init and builds one layer
 * state per graph layer. Entity events, parameters, the forced animation and automatic transitions
 * all switch states through PlayAnimation. Update then sends the transition events and advances
 * the nodes, which can ask the component for speed, aiming and turning. The frenzy flag selects
 * graph and layer list together, so a layer index fits both.
 */
#include "game/components/ComponentAnimation.h"

#include "anim/AnimGraph.h"
#include "anim/AnimGraphManager.h"
#include "anim/AnimNode.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/GameDefs.h"
#include "game/world/SnapshotRecords.h"

#include <cmath>
#include <cstring>

using namespace ComponentKeys;

namespace {

Anim::CAnimGraphManager* GraphManagerOf(const CArchetypeManager* manager)
{
    // The cast gives null both for an absent manager and for one of another type; callers treat
    // either as having no graph.
    return dynamic_cast<Anim::CAnimGraphManager*>(
        DefBlocks::ResourceManagerOf(manager, DefBlocks::EResource::ANIM_GRAPH));
}

// The event types whose PARAMS name particle systems to preload.
constexpr std::int32_t kParticleEventTypes[] = {Anim::ANIM_EVENT_PARTICLE_INSTANCE, Anim::ANIM_EVENT_ATTACH_PARTICLE};

} // namespace

std::span<const SKey<CComponentAnimationDef>> CComponentAnimationDef::Keys()
{
    using T = CComponentAnimationDef;
    static const SKey<T> keys[] = {
        String("ANIM_GRAPH", &T::animGraph, ""),
        Float("MAX_IDLE_SPEED", &T::maxIdleSpeed, 0.75f),
        String("TAVORAK_ANIM_GRAPH", &T::tavorakAnimGraph, ""),
        Bool("IGNORE_SERVER_STATE", &T::ignoreServerState, false),
        Bool("CHANGE_TO_NORMAL_ON_END", &T::changeToNormalOnEnd, true),
        String("FORCED_ANIM", &T::forcedAnim, ""),
    };
    return keys;
}

bool CComponentAnimationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // The baseline for HasChangedOnDisk, which uses the same 0 for an empty name, so a definition
    // without a graph does not read as changed. The frenzy graph's file is not tracked.
    fileTime = animGraph.empty() ? 0 : GetFileModificationTime(animGraph.c_str());
    SetLoaded(ok);
    return ok;
}

bool CComponentAnimationDef::HasChangedOnDisk() const
{
    return (animGraph.empty() ? 0 : GetFileModificationTime(animGraph.c_str())) != fileTime;
}

const Anim::CAnimGraph* CComponentAnimationDef::GetGraph() const
{
    if (graphHandle < 0)
        return nullptr;
    Anim::CAnimGraphManager* graphs = GraphManagerOf(GetArchetypeManager());
    return graphs ? graphs->GetResource(graphHandle) : nullptr;
}

void CComponentAnimationDef::CollectAnimEventParams(std::int32_t type, std::vector<std::string>& names) const
{
    if (const Anim::CAnimGraph* graph = GetGraph())
        graph->CollectEventParams(type, names);
}

bool CComponentAnimationDef::HasAnimEvent(std::int32_t type) const
{
    const Anim::CAnimGraph* graph = GetGraph();
    return graph && graph->HasEventType(type);
}

bool CComponentAnimationDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // The graphs come first: CollectAnimEventParams below reads the normal graph through
    // graphHandle and would find no names without it.
    if (!DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, animGraph, graphHandle) ||
        !DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, tavorakAnimGraph, tavorakGraphHandle))
        return false;
    eventHandles.clear();
    std::vector<std::string> systems;
    for (const std::int32_t type : kParticleEventTypes)
        CollectAnimEventParams(type, systems);
    for (const std::string& system : systems) {
        std::int32_t handle = -1;
        // An event without PARAMS names nothing to load.
        if (system.empty())
            continue;
        if (!DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, system, handle))
            return false;
        // One entry per event, repeats included: a system named by two events is acquired twice
        // and released twice, which keeps the counts even.
        eventHandles.push_back(handle);
    }
    return true;
}

void CComponentAnimationDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    for (std::int32_t& handle : eventHandles)
        DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, handle);
    eventHandles.clear();
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, tavorakGraphHandle);
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, graphHandle);
    IComponentDef::ReleaseResources();
}

CComponentAnimation::CComponentAnimation(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}

CComponentAnimation::~CComponentAnimation() { CComponentAnimation::Deinit(); }

const Anim::CAnimGraph* CComponentAnimation::HoldGraph(std::int32_t id)
{
    const auto* def = static_cast<const CComponentAnimationDef*>(GetDef());
    Anim::CAnimGraphManager* graphs = def ? GraphManagerOf(def->GetArchetypeManager()) : nullptr;
    const Anim::CAnimGraph* found = graphs ? graphs->GetResource(id) : nullptr;
    // This reference is separate from the definition's own and must be paired with one
    // ReleaseGraph, since the layers keep pointers into the graph.
    if (found)
        graphs->AddRef(id);
    return found;
}

void CComponentAnimation::ReleaseGraph(std::int32_t& id)
{
    if (id != -1) {
        const auto* def = static_cast<const CComponentAnimationDef*>(GetDef());
        if (Anim::CAnimGraphManager* graphs = def ? GraphManagerOf(def->GetArchetypeManager()) : nullptr)
            graphs->Release(id);
    }
    // Reset even when no manager was found, so a later call does not release the same id again.
    id = -1;
}

bool CComponentAnimation::Init()
{
    // The base Init calls the virtual Deinit, so a repeated Init first drops the old layers and
    // graph references.
    bool ok = IComponent::Init();
    const auto* def = static_cast<const CComponentAnimationDef*>(GetDef());
    if (ok && def) {
        // The normal graph is required, and a missing one fails Init. The frenzy graph is
        // optional, but once the definition has an id for it, it must be found too. Each id is
        // stored only after its reference is held, so Deinit releases just what was taken.
        graph = def->GetAnimGraphId() == -1 ? nullptr : HoldGraph(def->GetAnimGraphId());
        if (graph)
            graphId = def->GetAnimGraphId();
        ok = graph != nullptr;
        if (ok && def->GetTavorakAnimGraphId() != -1) {
            frenzyGraph = HoldGraph(def->GetTavorakAnimGraphId());
            if (frenzyGraph)
                frenzyGraphId = def->GetTavorakAnimGraphId();
            ok = frenzyGraph != nullptr;
        }
    } else {
        ok = false;
    }
    if (ok) {
        // Playing acts on the active list, the normal one here: the frenzy
        // layers start without a state.
        for (const Anim::CAnimGraph* played : {graph, frenzyGraph}) {
            if (!played)
                continue;
            std::vector<SAnimLayerState>& list = played == graph ? layers : frenzyLayers;
            for (std::uint32_t i = 0; i < played->GetLayerCount(); ++i) {
                // The slot has to exist before PlayAnimation runs, because that walks the list and
                // can only switch layers already in it.
                list.emplace_back();
                const Anim::SAnimLayerDef* layer = played->GetLayer(i);
                if (!layer->states.IsEmpty())
                    PlayAnimation(layer->states.GetState(0)->name);
            }
        }
        // Start values for Update, so that the first step does not see a jump from the origin or
        // from yaw 0.
        transform = CurrentTransform();
        previousYaw = GetEntity() ? GetEntity()->GetDisplayedYaw() : 0.0f;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentAnimation::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    // This works only after Init; before that there is no active graph and PlayAnimation returns
    // false.
    if (const char* initial = params.GetStringOr("INITIAL_ANIM", nullptr))
        PlayAnimation(initial);
}

bool CComponentAnimation::PlayAnimation(const std::string& name)
{
    const Anim::CAnimGraph* played = ActiveGraph();
    if (!played)
        return false;
    std::vector<SAnimLayerState>& list = ActiveLayers();
    bool switched = false;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const Anim::SAnimStateDef* state = played->FindState(i, name.c_str());
        SAnimLayerState& layer = list[i];
        // A layer already in the state is left running unless the state allows looping, in which
        // case it restarts with a new node. Layers without the name keep what they play.
        if (!state || (state == layer.current && !state->allowLoop))
            continue;
        layer.node.reset(Anim::CreateAnimNode(state->node.get(), this));
        // Only the latest switch is remembered: going from Normal to Attack to Dead between two
        // updates leaves Attack as previous, and Update sends a single transition event.
        layer.previous = layer.current;
        layer.current = state;
        layer.switched = true;
        switched = true;
    }
    return switched;
}

float CComponentAnimation::GetAnimationLength(const std::string& name) const
{
    const Anim::CAnimGraph* played = ActiveGraph();
    return played ? played->GetStateDuration(name.c_str()) : 0.0f;
}

// The layers left behind keep their states and nodes but stop advancing until the mode changes
// back.
void CComponentAnimation::SetTavorakMode(bool on) { tavorakMode = on; }

CComponentAnimation::STransform CComponentAnimation::CurrentTransform() const
{
    // Without an entity this stays the default transform. The rotation comes from the direction
    // index, while yawSpeed follows the displayed yaw; the scale stays 1.
    STransform now;
    if (const CEntity* entity = GetEntity()) {
        now.position = entity->GetPosition();
        now.rotation = GetDirectionRotation(entity->GetDirectionIndex());
    }
    return now;
}

void CComponentAnimation::Update(float dt)
{
    IComponent::Update(dt);
    const auto* def = static_cast<const CComponentAnimationDef*>(GetDef());
    // Asked for on each update, so a state set by an event is replaced again here; a forced state
    // that does not loop simply runs on.
    if (def && !def->GetForcedAnim().empty())
        PlayAnimation(def->GetForcedAnim());
    const float yaw = GetEntity() ? GetEntity()->GetDisplayedYaw() : 0.0f;
    // Not wrapped: a turn across the seam reads as a fast one for a step.
    yawSpeed = dt > 0.0f ? (yaw - previousYaw) / dt : 0.0f;
    previousYaw = yaw;

    const STransform now = CurrentTransform();
    const CTransform previous(transform.position, transform.rotation,
                              CVector3(transform.scale, transform.scale, transform.scale));
    const CTransform current(now.position, now.rotation, CVector3(now.scale, now.scale, now.scale));
    Anim::SAnimAdvanceInfo info;
    info.dt = dt;
    // The step from the last update's transform to this one, relative to the former. The old
    // transform must be copied before it is overwritten below.
    previous.GetInverse().Combine(info.motion, current);
    transform = now;

    const Anim::CAnimGraph* played = ActiveGraph();
    std::vector<SAnimLayerState>& list = ActiveLayers();
    for (std::uint32_t i = 0; played && i < list.size(); ++i) {
        SAnimLayerState& layer = list[i];
        if (!layer.current)
            continue;
        // A layer switched since the last update is skipped, so its new state is announced and
        // advanced before it can be left. PlayAnimation may also switch other layers with that
        // state name; those already passed in this loop are announced in the next update.
        if (!layer.switched && layer.node && layer.node->IsFinished() != 0 && layer.current->automaticTransition[0])
            PlayAnimation(layer.current->automaticTransition);
        const Anim::SAnimLayerDef* layerDef = played->GetLayer(i);
        // Also reached right after an automatic transition, so the event goes out in the same
        // update and before the new node advances. The previous name is null for a layer's first
        // state.
        if (layer.switched) {
            SendEvent(Anim::ANIM_CHANNEL_LOGIC, Anim::ANIM_EVENT_TRANSITION, layerDef->name, layer.current->name,
                      layer.previous ? layer.previous->name : nullptr, "");
            layer.switched = false;
        }
        if (layer.node) {
            layer.node->Advance(info);
            layer.node->FireEvents(this, layerDef, layer.current);
        }
    }
}

void CComponentAnimation::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    const auto* def = static_cast<const CComponentAnimationDef*>(GetDef());
    // A graph that lacks the named state ignores the event, since PlayAnimation then switches
    // nothing.
    switch (event.type) {
    case ENTITY_EVENT_DEAD:
        PlayAnimation("Dead");
        break;
    case ENTITY_EVENT_RESURRECT:
        PlayAnimation("Resurrect");
        break;
    case ENTITY_EVENT_ATTACK_START:
        PlayAnimation("Attack");
        break;
    case ENTITY_EVENT_ATTACK_START2:
        PlayAnimation("Attack2");
        break;
    case ENTITY_EVENT_ATTACK_START3:
        PlayAnimation("Attack3");
        break;
    case ENTITY_EVENT_ATTACK_END:
    case ENTITY_EVENT_END_ACTION:
        // Both endings return to Normal only if the definition asks for it; otherwise the attack
        // state stays until something else switches it.
        if (def && def->GetChangeToNormalOnEnd())
            PlayAnimation("Normal");
        break;
    case ENTITY_EVENT_DODGE:
        PlayAnimation("Dodge");
        break;
    default:
        break;
    }
}

void CComponentAnimation::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    const Anim::CAnimGraph* played = ActiveGraph();
    const std::vector<SAnimLayerState>& list = GetLayers();
    // Layer i fills bits 8i to 8i+7. State 2 on layer 0 and state 5 on layer 1 give 2 + 5 * 256 =
    // 1282. The indexes belong to the active graph, and a layer without a state leaves its byte 0.
    std::uint32_t word = 0;
    for (std::uint32_t i = 0; played && i < 4 && i < list.size(); ++i) {
        const Anim::SAnimLayerDef* layer = played->GetLayer(i);
        if (!layer || !list[i].current)
            continue;
        for (std::uint32_t index = 0; index < 256 && index < layer->states.GetCount(); ++index) {
            if (layer->states.GetState(index) == list[i].current) {
                word |= index << (8 * i);
                break;
            }
        }
    }
    state.*SnapshotLayout::kAnimation = word;
}

float CComponentAnimation::GetMovementAngle()
{
    const CEntity* entity = GetEntity();
    const auto* physic =
        entity ? dynamic_cast<const CComponentPhysic*>(const_cast<CEntity*>(entity)->GetComponent(COMPONENT_PHYSIC))
               : nullptr;
    if (!physic)
        return 0.0f;
    const CVector3 velocity = physic->GetLinearVelocity();
    if (CompareFloats(velocity.Length(), 0.0f, GetEpsilon()) > 0) {
        const float yaw = entity->GetDisplayedYaw();
        // Sine and cosine bring the yaw into -pi to pi, but the difference is not wrapped. Facing
        // yaw 0 and moving along +x gives 0 - pi/2, about -1.57.
        movementAngle = std::atan2(std::sin(yaw), std::cos(yaw)) - std::atan2(velocity.x, velocity.z);
    }
    return movementAngle;
}

float CComponentAnimation::GetNodeParameter(const char* name)
{
    CEntity* entity = GetEntity();
    if (!name || !entity)
        return 0.0f;
    // The strength of the turn without its side: 0.3 radians per second gives 0.3, and 1 or more
    // gives 1. ROTATION_SIDE tells the direction.
    if (std::strcmp(name, "ROTATION") == 0)
        return Clamp(std::fabs(yawSpeed), 0.0f, 1.0f);
    if (std::strcmp(name, "ROTATION_SIDE") == 0)
        return yawSpeed >= 0.0f ? 1.0f : 0.0f;
    if (std::strcmp(name, "AIMING") == 0)
        return entity->IsAiming() ? 1.0f : 0.0f;
    // The names above need no physic component and are answered without one; those below give 0
    // when it is absent.
    const auto* physic = dynamic_cast<const CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC));
    if (!physic)
        return 0.0f;
    const CVector3 velocity = physic->GetLinearVelocity();
    if (std::strcmp(name, "SPEED") == 0) {
        const auto* def = static_cast<const CComponentAnimationDef*>(GetDef());
        // Height is left out, so a jump on the spot does not count as moving. The answer is a
        // switch, not a speed: velocity (0.6, 5, 0.8) has ground speed 1.0, which passes a limit
        // of 0.75 and gives 1.
        const float ground = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        return CompareFloats(ground, def ? def->GetMaxIdleSpeed() : 0.75f, GetEpsilon()) > 0 ? 1.0f : 0.0f;
    }
    // Rising or being above height 0 is enough, each with a tolerance of 0.1; a falling entity
    // counts through its height.
    if (std::strcmp(name, "ON_AIR") == 0)
        return CompareFloats(velocity.y, 0.0f, 0.1f) > 0 || CompareFloats(entity->GetPosition().y, 0.0f, 0.1f) > 0
                   ? 1.0f
                   : 0.0f;
    // 0 while rising, 1 when level or falling.
    if (std::strcmp(name, "AIR_PHASE") == 0)
        return CompareFloats(velocity.y, 0.0f, GetEpsilon()) <= 0 ? 1.0f : 0.0f;
    return 0.0f;
}

void CComponentAnimation::Deinit()
{
    // The nodes first: they were made from the graphs' definitions.
    layers.clear();
    frenzyLayers.clear();
    graph = nullptr;
    frenzyGraph = nullptr;
    // Called after the pointers are cleared, as the release may end the graph's life. The ids
    // return to -1, so the destructor can run this again after an explicit Deinit.
    ReleaseGraph(graphId);
    ReleaseGraph(frenzyGraphId);
    IComponent::Deinit();
}
