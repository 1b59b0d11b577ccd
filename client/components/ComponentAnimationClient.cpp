/*
 * Drives an entity's animation graphs from snapshots and from its own motion. Init creates the
 * normal graph and, if the definition names one, a frenzy graph; the frenzy flag in the snapshot
 * selects which is active. ApplySnapshot changes the layer states that the server changed, Update
 * measures the turning speed, and UpdateVisuals binds the current model and advances the active
 * graph. GetParameter turns motion and aiming into numbers by name. The bound model is remembered
 * so that SetModel is called only on a change, and a graph switch has to clear it.
 */
#include "client/components/ComponentAnimationClient.h"

#include "anim/AnimGraph.h"
#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "core/math/MathUtils.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/MetaManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Presents an engine graph handle as an IClientAnimGraph, so the component works with the
// interface alone. The handle must not be null, as no method tests it.
class CGraphHandleAdapter final : public IClientAnimGraph {
public:
    explicit CGraphHandleAdapter(Anim::CAnimGraphHandle* handle) : handle(handle) {}
    // The handle is given up through Destroy rather than delete, here and in CreateGraph's failure
    // path.
    ~CGraphHandleAdapter() override { handle->Destroy(); }

    void SetModel(Anim::IAnimableModelWrapper* model) override { handle->SetModel(model); }
    void Update(float dt, float alpha) override { handle->Update(dt, alpha); }
    bool SetStateByName(const char* name) override { return handle->SetStateByName(name); }
    bool SetLayerState(std::int32_t layer, const char* name) override { return handle->SetLayerState(layer, name); }
    float GetStateDuration(const char* name) const override { return handle->GetStateDuration(name); }
    std::uint32_t GetLayerCount() const override
    {
        const Anim::CAnimGraph* graph = Graph();
        return graph ? graph->GetLayerCount() : 0;
    }
    const char* GetStateName(std::uint32_t layer, std::uint32_t index) const override
    {
        const Anim::CAnimGraph* graph = Graph();
        const Anim::SAnimStateDef* state = graph ? graph->GetState(layer, index) : nullptr;
        return state ? state->name : nullptr;
    }
    void AddEventListener(Anim::IAnimEventListener* listener, std::uint32_t mask) override
    {
        handle->AddEventListener(listener, mask);
    }
    void RemoveEventListener(Anim::IAnimEventListener* listener) override { handle->RemoveEventListener(listener); }

private:
    const Anim::CAnimGraph* Graph() const
    {
        // A handle may have no instance, and an instance no graph; the layer queries then report 0
        // layers or a null name.
        const Anim::CAnimGraphInstance* instance = handle->GetInstance();
        return instance ? instance->GetGraph() : nullptr;
    }

    Anim::CAnimGraphHandle* handle; // owned
};

bool Has(std::uint32_t word, std::uint32_t bit) { return (word & bit) != 0; }

std::uint8_t LayerByte(std::uint32_t word, std::uint32_t layer)
{
    // Each layer has one byte, lowest first: for the word 0x00030201, layer 1 gives 0x02. The
    // layer must be below 4, since a shift by 32 or more is undefined.
    return static_cast<std::uint8_t>((word >> (8 * layer)) & 0xFF);
}

} // namespace

const CComponentAnimationDef* CComponentAnimationClient::AnimationDef() const
{
    return dynamic_cast<const CComponentAnimationDef*>(GetDef());
}

std::unique_ptr<IClientAnimGraph> CComponentAnimationClient::CreateGraph(std::int32_t graphId)
{
    if (graphId == -1)
        return nullptr;
    const CComponentAnimationDef* def = AnimationDef();
    CArchetypeManager* archetypes = def ? def->GetArchetypeManager() : nullptr;
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    auto* graphs = meta ? dynamic_cast<Anim::CAnimGraphManager*>(meta->GetAnimGraphManager()) : nullptr;
    // Each link on the way to the graph manager may be missing, and all such cases end as a null
    // graph, which Init reports as failure.
    Anim::CAnimGraphHandle* handle = graphs ? graphs->CreateGraphHandleById(graphId, this) : nullptr;
    if (!handle)
        return nullptr;
    std::unique_ptr<IClientAnimGraph> adapter(new (std::nothrow) CGraphHandleAdapter(handle));
    // The adapter would have destroyed the handle; without one it has to be done here.
    if (!adapter)
        handle->Destroy();
    return adapter;
}

bool CComponentAnimationClient::Init(std::uint32_t initValue)
{
    bool ok = IClientComponent::Init(initValue);
    const CComponentAnimationDef* def = AnimationDef();
    if (!def || def->GetAnimGraph().empty())
        ok = false;
    if (ok) {
        normal = CreateGraph(def->GetAnimGraphId());
        ok = normal != nullptr;
    }
    // The frenzy graph is optional, but once it is named a failure to create it fails the whole
    // Init.
    if (ok && !def->GetTavorakAnimGraph().empty()) {
        frenzyGraph = CreateGraph(def->GetTavorakAnimGraphId());
        ok = frenzyGraph != nullptr;
    }
    // Starts from the present yaw, so the first Update does not see a turn from zero to wherever
    // the entity faces.
    if (const CClientEntity* owner = GetOwner())
        previousYaw = owner->GetSmoothedYaw();
    SetInitialised(ok);
    return ok;
}

void CComponentAnimationClient::Deinit()
{
    normal.reset();
    frenzyGraph.reset();
    // The model is not owned, only remembered. Forgetting it makes a later Init bind again, even
    // to the same model.
    boundModel = nullptr;
    IClientComponent::Deinit();
}

IClientAnimGraph* CComponentAnimationClient::GetActiveGraph() const
{
    // Without a frenzy graph the normal one keeps playing.
    if (frenzy && frenzyGraph)
        return frenzyGraph.get();
    return normal.get();
}

void CComponentAnimationClient::Update(float dt)
{
    IClientComponent::Update(dt);
    const CClientEntity* owner = GetOwner();
    // Written as a negation so that a NaN step is refused along with zero and negative ones. The
    // previous yaw is kept, and the next valid step measures from it.
    if (!owner || !(dt > 0.0f))
        return;
    const float yaw = owner->GetSmoothedYaw();
    // Wrapped first: a turn across the seam is a small turn, not a spike.
    yawSpeed = AngleDifference(previousYaw, yaw) / dt;
    previousYaw = yaw;
}

void CComponentAnimationClient::BindModel(bool dead)
{
    CClientEntity* owner = GetOwner();
    if (!normal || !owner)
        return;
    auto* models = dynamic_cast<IAnimatedModelSource*>(owner->GetComponent(COMPONENT_VISUALIZATION));
    if (!models)
        return;
    Anim::IAnimableModelWrapper* model = nullptr;
    // Frenzy goes before death when both hold. If the special model is absent, the current one is
    // used instead.
    if (frenzy)
        model = models->GetAnimatedModel(IAnimatedModelSource::ANIMATED_MODEL_TAVORAK);
    else if (dead)
        model = models->GetAnimatedModel(IAnimatedModelSource::ANIMATED_MODEL_BREAK);
    if (!model)
        model = models->GetAnimatedModel(IAnimatedModelSource::ANIMATED_MODEL_CURRENT);
    // A null model leaves the old binding alone, and an unchanged one is not set again.
    if (model && model != boundModel) {
        if (IClientAnimGraph* active = GetActiveGraph())
            active->SetModel(model);
        boundModel = model;
    }
}

void CComponentAnimationClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    BindModel(false);
    if (IClientAnimGraph* active = GetActiveGraph())
        active->Update(dt, alpha);
}

void CComponentAnimationClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                              bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // Taken before the flag is overwritten, because the rebinding below depends on the change.
    const bool wasFrenzy = frenzy;
    frenzy = Has(state.flags2, SnapshotLayout::kWord1Frenzy);
    const bool dead = Has(state.flags, SnapshotLayout::kWord0Dead);
    // A change of graph rebinds too: the other handle has not seen the model.
    if (dead != Has(previous.flags, SnapshotLayout::kWord0Dead) || !boundModel || wasFrenzy != frenzy) {
        if (wasFrenzy != frenzy)
            boundModel = nullptr;
        BindModel(dead);
    }
    const CComponentAnimationDef* def = AnimationDef();
    const std::uint32_t layers = state.*SnapshotLayout::kAnimation;
    const std::uint32_t previousLayers = previous.*SnapshotLayout::kAnimation;
    // Stands after the rebinding on purpose of order: a definition that ignores server states
    // still follows the frenzy flag and the model changes.
    if ((def && def->GetIgnoreServerState()) || layers == previousLayers)
        return;
    IClientAnimGraph* active = GetActiveGraph();
    if (!active)
        return;
    // Bounded by both the snapshot's layers and the graph's, so a graph with fewer layers is never
    // asked for one it lacks.
    const std::uint32_t count = std::min(kSnapshotLayers, active->GetLayerCount());
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t index = LayerByte(layers, i);
        // With 0x0201 after 0x0101, layer 0 stays at state 1 untouched and layer 1 goes from state
        // 1 to 2. Skipping equal bytes leaves alone a state set locally through SetStateByName.
        if (index == LayerByte(previousLayers, i))
            continue;
        const char* name = active->GetStateName(i, index);
        if (name && name[0] != '\0')
            active->SetLayerState(static_cast<std::int32_t>(i), name);
    }
}

bool CComponentAnimationClient::SetStateByName(const char* state)
{
    IClientAnimGraph* active = GetActiveGraph();
    return active && state && active->SetStateByName(state);
}

float CComponentAnimationClient::GetStateDuration(const char* state) const
{
    const IClientAnimGraph* active = GetActiveGraph();
    return active && state ? active->GetStateDuration(state) : 0.0f;
}

void CComponentAnimationClient::AddEventListener(Anim::IAnimEventListener* listener, std::uint32_t mask)
{
    // Both graphs get the listener, so events keep coming after a frenzy switch without
    // registering again.
    for (IClientAnimGraph* graph : {normal.get(), frenzyGraph.get()}) {
        if (graph)
            graph->AddEventListener(listener, mask);
    }
}

void CComponentAnimationClient::RemoveEventListener(Anim::IAnimEventListener* listener)
{
    for (IClientAnimGraph* graph : {normal.get(), frenzyGraph.get()}) {
        if (graph)
            graph->RemoveEventListener(listener);
    }
}

float CComponentAnimationClient::GetDirectionAngle()
{
    const CClientEntity* owner = GetOwner();
    const auto* physic = owner ? dynamic_cast<const IPhysicClientAccess*>(owner->GetComponent(COMPONENT_PHYSIC)) : nullptr;
    if (!physic)
        return 0.0f;
    const CVector3 velocity = physic->GetVelocity();
    // Standing still has no direction, so the last angle is kept instead of jumping to zero.
    if (velocity.Length() > 0.0f) {
        const float yaw = owner->GetRotation();
        // Sine and cosine bring the yaw into the range atan2 uses for the velocity. A yaw of 2 PI
        // becomes 0, and moving along +X then gives -PI/2.
        directionAngle = std::atan2(std::sin(yaw), std::cos(yaw)) - std::atan2(velocity.x, velocity.z);
    }
    return directionAngle;
}

float CComponentAnimationClient::GetParameter(const char* name)
{
    const CClientEntity* owner = GetOwner();
    if (!name || !owner)
        return 0.0f;
    // The size of the turn without its side, capped: a speed of -0.4 gives 0.4 and one of 2.5
    // gives 1.
    if (std::strcmp(name, "ROTATION") == 0)
        return Clamp(std::fabs(yawSpeed), 0.0f, 1.0f);
    if (std::strcmp(name, "ROTATION_SIDE") == 0)
        return yawSpeed >= 0.0f ? 1.0f : 0.0f;
    if (std::strcmp(name, "AIMING") == 0)
        return owner->IsAiming() ? 1.0f : 0.0f;
    // Looked up only now, so the turning and aiming parameters above also work for an entity
    // without physics.
    const auto* physic = dynamic_cast<const IPhysicClientAccess*>(owner->GetComponent(COMPONENT_PHYSIC));
    if (!physic)
        return 0.0f;
    const CVector3 velocity = physic->GetVelocity();
    if (std::strcmp(name, "SPEED") == 0) {
        const CComponentAnimationDef* def = AnimationDef();
        // Height is left out, so a straight fall does not count as moving. A velocity of (0.6, 5,
        // 0.8) has a ground speed of 1.0, above the 0.75 used without a definition.
        const float ground = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        return CompareFloats(ground, def ? def->GetMaxIdleSpeed() : 0.75f, GetEpsilon()) > 0 ? 1.0f : 0.0f;
    }
    if (std::strcmp(name, "ON_AIR") == 0)
        return CompareFloats(velocity.y, 0.0f, 0.1f) > 0 || CompareFloats(owner->GetPosition().y, 0.0f, 0.1f) > 0
                   ? 1.0f
                   : 0.0f;
    if (std::strcmp(name, "AIR_PHASE") == 0)
        return CompareFloats(velocity.y, 0.0f, GetEpsilon()) <= 0 ? 1.0f : 0.0f;
    return 0.0f;
}
