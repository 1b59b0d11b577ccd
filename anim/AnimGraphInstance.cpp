/*
 * Turns requests for named states into nodes on a model's layers. SetLayerState only records the
 * wanted state and how to reach it; Update later builds the node, gives it to the model and sends
 * the event. Bind has to succeed before a state can be found, and a model must be set before
 * Update does anything. The instance counts a reference on its model and a handle counts one on
 * its instance. The handle's playback calls forward to the instance and do nothing, or answer
 * false or zero, when there is none.
 */
#include "anim/AnimGraphInstance.h"

#include "anim/AnimGraph.h"
#include "anim/AnimGraphManager.h"
#include "anim/AnimableModel.h"

namespace Anim {

CAnimGraphInstance::CAnimGraphInstance(CAnimGraphManager* manager, IAnimNodeInfoProvider* provider)
    : IResourceInstance(manager), graphManager(manager), provider(provider)
{
}

CAnimGraphInstance::~CAnimGraphInstance()
{
    Unbind();
    layerStates.clear();
}

bool CAnimGraphInstance::Bind(std::int32_t handle)
{
    if (graphManager && IResourceInstance::SetResource(handle)) {
        CAnimGraph* bound = graphManager->GetResource(handle);
        if (bound && bound->IsReady()) {
            graph = bound;
            layerStates.assign(graph->GetLayerCount(), SAnimLayerState{});
            ResetLayers();
            return true;
        }
    }
    Unbind();
    return false;
}

void CAnimGraphInstance::Unbind()
{
    graph = nullptr;
    if (model) {
        model->Release();
        model = nullptr;
    }
    IResourceInstance::ReleaseResource();
}

void CAnimGraphInstance::ResetLayers()
{
    for (std::size_t i = 0; i < layerStates.size(); ++i) {
        SAnimLayerState& state = layerStates[i];
        state.current = graph ? graph->GetState(static_cast<std::uint32_t>(i), 0) : nullptr;
        state.previous = nullptr;
        state.pending = false;
    }
}

void CAnimGraphInstance::SetModel(IAnimableModelInstance* newModel)
{
    // The new model is held before the old one goes: they may be the same.
    if (newModel)
        newModel->AddRef();
    if (model) {
        model->Release();
        model = nullptr;
    }
    // Done even for a null model, so that a switch requested for the old model is not played on
    // the next one.
    ResetLayers();
    if (!newModel)
        return;
    model = newModel;
    model->ClearLayers();
    const std::uint32_t count = graph ? graph->GetLayerCount() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const SAnimLayerDef* layer = graph->GetLayer(i);
        const std::int32_t index = model->AddLayer(layer->firstBone, layer->weight);
        if (index < 0)
            continue;
        const SAnimStateDef* first = layer->states.GetState(0);
        if (first && first->node)
            if (CAnimNode* node = CreateAnimNode(first->node.get(), provider))
                model->SetLayerNode(index, node);
    }
}

bool CAnimGraphInstance::SetLayerState(std::int32_t layer, const char* name)
{
    if (!graph || layer < 0 || static_cast<std::size_t>(layer) >= layerStates.size())
        return false;
    SAnimLayerState& state = layerStates[layer];
    // Looked up on the state being left, before current changes. When that state has a transition
    // for this name, its mode and time win over the target's own entry values.
    const SAnimTransitionDef* out = state.current ? state.current->FindOutTransition(name) : nullptr;
    const SAnimStateDef* target = graph->FindState(static_cast<std::uint32_t>(layer), name);
    if (!target)
        return false;
    // Asking for the current state again is refused by default, so a caller may repeat its request
    // each frame without restarting the node.
    if (target == state.current && !target->allowLoop)
        return false;
    // Two requests before one Update leave only the last: from A, asking for B and then C gives
    // previous B and current C, with one switch still to make.
    state.previous = state.current;
    state.current = target;
    state.pendingMode = out ? out->mode : target->inMode;
    state.pendingTime = out ? out->time : target->inTime;
    state.pending = true;
    return true;
}

bool CAnimGraphInstance::SetState(const char* name)
{
    bool accepted = false;
    // The call stands left of the || so that it is made for every layer, even after one has
    // accepted.
    for (std::size_t i = 0; i < layerStates.size(); ++i)
        accepted = SetLayerState(static_cast<std::int32_t>(i), name) || accepted;
    return accepted;
}

void CAnimGraphInstance::Update(float)
{
    if (!model || !graph)
        return;
    for (std::size_t i = 0; i < layerStates.size(); ++i) {
        const auto layer = static_cast<std::int32_t>(i);
        SAnimLayerState& state = layerStates[i];
        // A request already pending goes ahead of the automatic transition. An automatic one
        // accepted here is carried out by the pending block below, in the same Update.
        if (!state.pending && state.current && state.current->automaticTransition[0] != '\0') {
            const CAnimNode* node = model->GetLayerNode(layer);
            if (node && node->IsFinished() == 1)
                SetLayerState(layer, state.current->automaticTransition);
        }
        const SAnimLayerDef* layerDef = graph->GetLayer(static_cast<std::uint32_t>(i));
        if (state.pending) {
            // current is not null here: only SetLayerState sets pending, and it does so after
            // storing a state it found.
            SendEvent(ANIM_CHANNEL_LOGIC, ANIM_EVENT_TRANSITION, layerDef->name, state.current->name,
                      state.previous ? state.previous->name : "", "");
            CAnimNode* node = state.current->node ? CreateAnimNode(state.current->node.get(), provider) : nullptr;
            if (state.pendingMode == ANIM_TRANSITION_FADE)
                model->FadeLayerToNode(layer, node, state.pendingTime);
            else
                model->SetLayerNode(layer, node);
            state.pending = false;
        }
        // The node is fetched again because the switch may have replaced it; its events go out
        // under the state that is now current.
        if (state.current)
            if (CAnimNode* node = model->GetLayerNode(layer))
                node->FireEvents(this, layerDef, state.current);
    }
}

float CAnimGraphInstance::GetStateDuration(const char* name) const
{
    return graph ? graph->GetStateDuration(name) : 0.0f;
}

void CAnimGraphHandle::SetModel(IAnimableModelWrapper* wrapper)
{
    if (instance)
        instance->SetModel(wrapper ? wrapper->GetAnimableModelInstance() : nullptr);
}

void CAnimGraphHandle::Update(float frameTime, float)
{
    if (instance)
        instance->Update(frameTime);
}

bool CAnimGraphHandle::SetStateByName(const char* name) { return instance && instance->SetState(name); }

bool CAnimGraphHandle::SetLayerState(std::int32_t layer, const char* name)
{
    return instance && instance->SetLayerState(layer, name);
}

float CAnimGraphHandle::GetStateDuration(const char* name) const
{
    return instance ? instance->GetStateDuration(name) : 0.0f;
}

void CAnimGraphHandle::AddEventListener(IAnimEventListener* listener, std::uint32_t mask)
{
    if (instance)
        instance->AddListener(listener, mask);
}

void CAnimGraphHandle::RemoveEventListener(IAnimEventListener* listener)
{
    if (instance)
        instance->RemoveListener(listener);
}

bool CAnimGraphHandle::SetInstance(CAnimGraphInstance* newInstance)
{
    // Held first, so that handing the held instance again keeps it alive.
    if (newInstance)
        newInstance->AddRef();
    if (instance)
        instance->Release();
    instance = newInstance;
    valid = instance != nullptr;
    return valid;
}

void CAnimGraphHandle::Reset()
{
    if (instance)
        instance->Release();
    instance = nullptr;
    valid = false;
}

void CAnimGraphHandle::Destroy()
{
    Reset();
    // The handle must have been made with new, and nothing may touch it after this call.
    delete this;
}

} // namespace Anim
