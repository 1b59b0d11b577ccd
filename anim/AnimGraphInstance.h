#pragma once
// One graph definition played for one model: per layer the current state and
// a pending switch. Requests become runtime nodes handed to the model's
// layers, each switch sends a "TRANSITION" event, a finished state follows
// its automatic transition, and the current nodes send their timed events.
// Game code holds it through a CAnimGraphHandle.

#include "anim/AnimEvent.h"
#include "core/files/Resource.h"

#include <cstdint>
#include <vector>

namespace Anim {

class CAnimGraph;
class CAnimGraphManager;
class IAnimableModelInstance;
class IAnimableModelWrapper;
class IAnimNodeInfoProvider;
struct SAnimStateDef;

struct SAnimLayerState {
    const SAnimStateDef* current = nullptr; // null only while unbound
    const SAnimStateDef* previous = nullptr; // null before the first switch
    std::int32_t pendingMode = 0;            // EAnimTransitionMode
    float pendingTime = 0.0f;                // seconds
    bool pending = false;
};

class CAnimGraphInstance : public IResourceInstance, public IAnimEventSender {
public:
    // provider: not owned; it must outlive the nodes the instance makes.
    CAnimGraphInstance(CAnimGraphManager* manager, IAnimNodeInfoProvider* provider);
    ~CAnimGraphInstance() override;

    // Holds the graph of the handle; false (and unbound) for -1 or a graph
    // that is not loaded.
    bool Bind(std::int32_t graph);
    // Drops the graph and the model.
    void Unbind();
    bool SetResource(std::int32_t id) override { return Bind(id); }
    // Every layer back at its first state, nothing pending.
    void ResetLayers();

    // Replaces the bound model (null: none) and restarts every layer at its
    // first state, without "TRANSITION" events.
    void SetModel(IAnimableModelInstance* model);
    // False for a layer outside the graph, an unknown state or the current
    // state without "ALLOW_LOOP"; the switch happens in the next Update.
    bool SetLayerState(std::int32_t layer, const char* name);
    // On every layer; true when any accepted.
    bool SetState(const char* name);
    // The frame time is not read: node time advances on the model side.
    void Update(float frameTime);
    float GetStateDuration(const char* name) const;

    const CAnimGraph* GetGraph() const { return graph; }
    IAnimableModelInstance* GetModel() const { return model; }
    std::size_t GetLayerStateCount() const { return layerStates.size(); }
    const SAnimLayerState* GetLayerState(std::size_t layer) const
    {
        return layer < layerStates.size() ? &layerStates[layer] : nullptr;
    }

private:
    CAnimGraphManager* graphManager;
    CAnimGraph* graph = nullptr;
    IAnimableModelInstance* model = nullptr;
    std::vector<SAnimLayerState> layerStates;
    IAnimNodeInfoProvider* provider;
};

// What game code holds for an animated model. Made valid around an instance
// by the graph manager; Destroy ends it.
class CAnimGraphHandle {
public:
    CAnimGraphHandle() = default;
    CAnimGraphHandle(const CAnimGraphHandle&) = delete;
    CAnimGraphHandle& operator=(const CAnimGraphHandle&) = delete;
    ~CAnimGraphHandle() { Reset(); }

    // Binds the wrapper's model instance (null wrapper or none: no model).
    void SetModel(IAnimableModelWrapper* wrapper);
    // Neither value is read by the step.
    void Update(float frameTime, float unused);
    bool SetStateByName(const char* name);
    bool SetLayerState(std::int32_t layer, const char* name);
    float GetStateDuration(const char* name) const;
    void AddEventListener(IAnimEventListener* listener, std::uint32_t mask);
    void RemoveEventListener(IAnimEventListener* listener);

    // Releases the held instance and holds the new one; valid when not null.
    bool SetInstance(CAnimGraphInstance* newInstance);
    void Reset();
    // Reset, then frees the handle.
    void Destroy();

    bool IsValid() const { return valid; }
    CAnimGraphInstance* GetInstance() const { return instance; }

private:
    bool valid = false;
    CAnimGraphInstance* instance = nullptr;
};

} // namespace Anim
