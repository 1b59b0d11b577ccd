#pragma once
// An animation graph definition, read from a ".ang" text file: one to three
// layers, each moving a bone subtree with a weight and holding one to 256
// named states; each state holds a node definition, how the layer enters it,
// its out transitions, whether it may restart itself and which state follows
// when its node has finished. Nothing changes a definition once it is read.

#include "anim/AnimNode.h"
#include "core/defs/DefNode.h"
#include "core/files/Resource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Anim {

class CAnimGraphManager;
class CAnimManager;

constexpr std::uint32_t kMaxAnimLayers = 3;
constexpr std::uint32_t kMaxAnimStates = 256; // a state index fits in one byte
constexpr float kDefaultTransitionTime = 0.2f;

enum EAnimTransitionMode : std::int32_t {
    ANIM_TRANSITION_REPLACE = 0,
    ANIM_TRANSITION_FADE = 1,
};

// Exact names; a null, missing or unknown name gives the default.
std::int32_t AnimTransitionModeFromName(const char* name, std::int32_t defaultValue);

struct SAnimTransitionDef {
    char name[64] = {}; // the target state
    std::int32_t mode = ANIM_TRANSITION_FADE;
    float time = kDefaultTransitionTime; // seconds, never negative
};

struct SAnimStateDef {
    char name[64] = {};
    std::unique_ptr<CAnimNodeDef> node; // null when its block could not be read
    std::int32_t inMode = ANIM_TRANSITION_FADE;
    float inTime = kDefaultTransitionTime; // seconds, never negative
    std::vector<SAnimTransitionDef> outTransitions;
    bool allowLoop = false;
    char automaticTransition[64] = {}; // empty: none

    // The first out transition to the named state (names cut to 63 characters like FindState), or null.
    const SAnimTransitionDef* FindOutTransition(const char* stateName) const;
};

// A layer's states in file order.
class CAnimStateList {
public:
    void Resize(std::uint32_t count) { states.resize(count); }
    void Clear() { states.clear(); }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(states.size()); }
    bool IsEmpty() const { return states.empty(); }
    SAnimStateDef* GetState(std::uint32_t index) { return index < states.size() ? &states[index] : nullptr; }
    const SAnimStateDef* GetState(std::uint32_t index) const { return index < states.size() ? &states[index] : nullptr; }

private:
    std::vector<SAnimStateDef> states;
};

using CAnimNameMap = std::map<std::string, std::uint32_t, std::less<>>;

struct SAnimLayerDef {
    char name[64] = {};
    char firstBone[64] = {};
    float weight = 1.0f;
    CAnimStateList states;
    CAnimNameMap stateNames; // state name to index

    const SAnimStateDef* FindState(const char* stateName) const;
};

// Steps of the reader, open for the tests: false on a broken limit or a
// repeated name.
bool ReadAnimLayer(SAnimLayerDef& layer, CAnimGraph* owner, const DefinitionBlock::CDefNodeRef& block,
                   const char* path, std::int32_t& nodeCounter);
// Never fails: a node block that cannot be read leaves the state without a node.
bool ReadAnimState(SAnimStateDef& state, CAnimGraph* owner, const DefinitionBlock::CDefNodeRef& block,
                   const char* path, std::int32_t& nodeCounter);
bool BuildStateNameMap(SAnimLayerDef& layer);

class CAnimGraph : public IManagedResource {
public:
    explicit CAnimGraph(std::int32_t param = 0, CAnimGraphManager* manager = nullptr);
    ~CAnimGraph() override;

    // Graphs are text: the manager's load reads the definition file.
    bool LoadFromPath(const char* path) override { return ReadDefinition(path); }
    bool ReadDefinition(const char* path);
    // The same from a file already parsed; path names the graph.
    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& root, const char* path);
    std::int32_t GetKind() const override { return kResourceAnimGraph; }
    void Unload();
    void ReleaseData() override { Unload(); }
    bool Parse() override { return true; }
    bool IsReady() const override { return graphLoaded; }

    std::uint32_t GetLayerCount() const { return static_cast<std::uint32_t>(layers.size()); }
    const SAnimLayerDef* GetLayer(std::uint32_t index) const { return index < layers.size() ? &layers[index] : nullptr; }
    const SAnimStateDef* GetState(std::uint32_t layer, std::uint32_t state) const;
    // Through the layer's state-name map; names are cut to 63 characters like the stored ones.
    const SAnimStateDef* FindState(std::uint32_t layer, const char* name) const;
    // The longest duration of the named state over the layers; 0 when none has it.
    float GetStateDuration(const char* name) const;
    void CollectEventParams(std::int32_t type, std::vector<std::string>& names) const;
    bool HasEventType(std::int32_t type) const;

    CAnimGraphManager* GetGraphManager() const { return graphManager; }
    // The clip manager the graph's nodes load through; null without a manager.
    CAnimManager* GetAnimManager() const;

private:
    bool BuildLayerNameMap();

    CAnimGraphManager* graphManager;
    std::vector<SAnimLayerDef> layers;
    CAnimNameMap layerNames;
    bool graphLoaded = false;
};

} // namespace Anim
