/*
 * Reads a graph definition from its block tree and answers lookups on it. ReadDefinition goes down
 * through ReadAnimLayer and ReadAnimState to CreateAnimNodeDef, passing one node counter by
 * reference through the layers and states. Reading is all or nothing: a broken limit or repeated
 * name unloads the graph, while a state whose node could not be made stays, so the queries test
 * the node pointer. State names are cut to the stored length before they are compared.
 */
#include "anim/AnimGraph.h"

#include "anim/AnimGraphManager.h"
#include "anim/AnimNames.h"

#include <algorithm>
#include <cstring>

namespace Anim {

namespace {

// The positions are the EAnimTransitionMode values, so both must keep the same order.
constexpr const char* kTransitionModeNames[] = {"REPLACE", "FADE"};

// A fade time below 0 would move the weights away from their targets for
// ever; 0 already means at once.
float ReadTransitionTime(const DefinitionBlock::CDefNodeRef& block, const char* key)
{
    // A missing key gives 0.2 and -1.5 gives 0. Written as time > 0, the test also turns a NaN
    // into 0, since that comparison is false.
    const float time = block.GetFloat(key, kDefaultTransitionTime);
    return time > 0.0f ? time : 0.0f;
}

// Maps each name to its index in order; false at the first repeat.
template <typename Names>
bool BuildNameMap(CAnimNameMap& map, std::uint32_t count, Names nameOf)
{
    // emplace leaves an existing entry alone and reports it, which is how a repeat is found. The
    // names arrive already cut, so two that differ only after the 63rd character count as the
    // same.
    map.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        if (!map.emplace(nameOf(i), i).second)
            return false;
    return true;
}

const SAnimStateDef* FindInMap(const CAnimNameMap& map, const CAnimStateList& states, const char* name)
{
    if (!name)
        return nullptr;
    // Without the same cut as the stored names, a longer name could never match. The map's
    // std::less<> lets the search take a string_view, so no std::string is built.
    char key[64];
    CopyAnimName(key, name);
    const auto at = map.find(std::string_view(key));
    return at == map.end() ? nullptr : states.GetState(at->second);
}

} // namespace

std::int32_t AnimTransitionModeFromName(const char* name, std::int32_t defaultValue)
{
    return FindAnimName(kTransitionModeNames, name, defaultValue);
}

const SAnimTransitionDef* SAnimStateDef::FindOutTransition(const char* stateName) const
{
    if (!stateName)
        return nullptr;
    // Cut like the stored names, as FindState does.
    char key[64];
    CopyAnimName(key, stateName);
    // Goes through the list in file order, so of two transitions to the same state the earlier one
    // counts.
    for (const SAnimTransitionDef& transition : outTransitions)
        if (std::strcmp(transition.name, key) == 0)
            return &transition;
    return nullptr;
}

const SAnimStateDef* SAnimLayerDef::FindState(const char* stateName) const
{
    return FindInMap(stateNames, states, stateName);
}

bool ReadAnimState(SAnimStateDef& state, CAnimGraph* owner, const DefinitionBlock::CDefNodeRef& block,
                   const char* path, std::int32_t& nodeCounter)
{
    // The state owns the new node definition through its unique_ptr. The counter is shared with
    // the states read before and after, so it must be passed on and not restarted.
    state.node.reset(CreateAnimNodeDef(owner, block, path, nodeCounter));
    CopyAnimName(state.name, block.GetString("NAME", ""));
    CopyAnimName(state.automaticTransition, block.GetString("AUTOMATIC_TRANSITION", ""));
    state.inMode = AnimTransitionModeFromName(block.GetString("IN_TRANSITION_MODE", nullptr), ANIM_TRANSITION_FADE);
    state.inTime = ReadTransitionTime(block, "IN_TRANSITION_TIME");
    state.allowLoop = block.GetBool("ALLOW_LOOP", false);
    const DefinitionBlock::CDefNodeRef transitions = block.GetChild("OUT_TRANSITIONS");
    const std::uint32_t count = transitions.GetChildCount();
    state.outTransitions.assign(count, SAnimTransitionDef{});
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef entry = transitions.GetChildAt(i);
        SAnimTransitionDef& transition = state.outTransitions[i];
        // The target is kept as a name, since it may be a state further down the layer that has
        // not been read yet.
        CopyAnimName(transition.name, entry.GetString("NAME", ""));
        transition.mode = AnimTransitionModeFromName(entry.GetString("TRANSITION_MODE", nullptr), ANIM_TRANSITION_FADE);
        transition.time = ReadTransitionTime(entry, "TRANSITION_TIME");
    }
    return true;
}

bool BuildStateNameMap(SAnimLayerDef& layer)
{
    return BuildNameMap(layer.stateNames, layer.states.GetCount(),
                        [&](std::uint32_t i) { return std::string(layer.states.GetState(i)->name); });
}

// Reads the states in file order and builds the name map last, when their names are in place.
bool ReadAnimLayer(SAnimLayerDef& layer, CAnimGraph* owner, const DefinitionBlock::CDefNodeRef& block,
                   const char* path, std::int32_t& nodeCounter)
{
    CopyAnimName(layer.name, block.GetString("NAME", ""));
    CopyAnimName(layer.firstBone, block.GetString("FIRST_BONE", ""));
    layer.weight = block.GetFloat("WEIGHT", 1.0f);
    const DefinitionBlock::CDefNodeRef nodes = block.GetChild("NODES");
    const std::uint32_t count = nodes.GetChildCount();
    if (count < 1 || count > kMaxAnimStates)
        return false;
    // Clearing first makes Resize create fresh states; on its own it would keep those of an
    // earlier read.
    layer.states.Clear();
    layer.states.Resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!ReadAnimState(*layer.states.GetState(i), owner, nodes.GetChildAt(i), path, nodeCounter))
            return false;
    return BuildStateNameMap(layer);
}

CAnimGraph::CAnimGraph(std::int32_t param, CAnimGraphManager* manager)
    : IManagedResource(param, manager), graphManager(manager)
{
}

CAnimGraph::~CAnimGraph() { Unload(); }

// A null path or a file that does not load also empties the graph, so a failed read never leaves
// the previous definition in place.
bool CAnimGraph::ReadDefinition(const char* path)
{
    DefinitionBlock::CDefNodeRef root;
    if (!path || !root.LoadDefFile(path, -1, false)) {
        Unload();
        return false;
    }
    return ReadDefinition(root, path);
}

// Starts from an empty graph, so it can be called again on one already loaded. Each failure past
// this point unloads what was read so far.
bool CAnimGraph::ReadDefinition(const DefinitionBlock::CDefNodeRef& root, const char* path)
{
    Unload();
    std::int32_t nodeCounter = 0;
    const DefinitionBlock::CDefNodeRef layerBlocks = root.GetChild("ANIM_LAYERS");
    const std::uint32_t count = layerBlocks.GetChildCount();
    if (count < 1 || count > kMaxAnimLayers) {
        Unload();
        return false;
    }
    layers.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!ReadAnimLayer(layers[i], this, layerBlocks.GetChildAt(i), path, nodeCounter)) {
            Unload();
            return false;
        }
    // State names need to be unique only within their layer, but a repeated layer name refuses the
    // whole graph.
    if (!BuildLayerNameMap()) {
        Unload();
        return false;
    }
    // Set only after every check has passed, because IsReady reports this flag.
    graphLoaded = true;
    SetName(path);
    return true;
}

bool CAnimGraph::BuildLayerNameMap()
{
    return BuildNameMap(layerNames, GetLayerCount(), [&](std::uint32_t i) { return std::string(layers[i].name); });
}

// Can be called on an empty graph and is also what the destructor runs. graphManager is kept, so
// the graph can be read again afterwards.
void CAnimGraph::Unload()
{
    layerNames.clear();
    // The node definitions give their clips back as the states go.
    layers.clear();
    graphLoaded = false;
    IManagedResource::ReleaseData();
}

// An index out of range gives null for the layer and the state alike, the latter through
// CAnimStateList::GetState.
const SAnimStateDef* CAnimGraph::GetState(std::uint32_t layer, std::uint32_t state) const
{
    return layer < layers.size() ? layers[layer].states.GetState(state) : nullptr;
}

const SAnimStateDef* CAnimGraph::FindState(std::uint32_t layer, const char* name) const
{
    return layer < layers.size() ? layers[layer].FindState(name) : nullptr;
}

// Layers can hold states of the same name with different clips: durations of 1.2 and 0.8 give 1.2.
// A state without a node adds nothing.
float CAnimGraph::GetStateDuration(const char* name) const
{
    float duration = 0.0f;
    for (std::uint32_t i = 0; i < layers.size(); ++i) {
        const SAnimStateDef* state = FindState(i, name);
        if (state && state->node)
            duration = std::max(duration, state->node->GetDuration());
    }
    return duration;
}

// Adds to names layer by layer in state order and does not clear it first.
void CAnimGraph::CollectEventParams(std::int32_t type, std::vector<std::string>& names) const
{
    for (const SAnimLayerDef& layer : layers)
        for (std::uint32_t i = 0; i < layer.states.GetCount(); ++i)
            if (const SAnimStateDef* state = layer.states.GetState(i); state->node)
                state->node->CollectEventParams(type, names);
}

// Stops at the first node that reports the type, so a hit in an early layer spares the rest.
bool CAnimGraph::HasEventType(std::int32_t type) const
{
    for (const SAnimLayerDef& layer : layers)
        for (std::uint32_t i = 0; i < layer.states.GetCount(); ++i)
            if (const SAnimStateDef* state = layer.states.GetState(i); state->node && state->node->HasEventType(type))
                return true;
    return false;
}

CAnimManager* CAnimGraph::GetAnimManager() const { return graphManager ? graphManager->GetAnimManager() : nullptr; }

} // namespace Anim
