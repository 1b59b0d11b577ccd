#pragma once
// ANIMATION: the animation graph an entity plays (and the one of its frenzy
// mode). The graph file's time is kept for the hot reload.

#include "anim/AnimEvent.h"
#include "anim/AnimableModel.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Anim {
class CAnimGraph;
class CAnimNode;
struct SAnimStateDef;
} // namespace Anim

class CComponentAnimationDef : public IComponentDef {
public:
    explicit CComponentAnimationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_ANIMATION; }
    // The two graphs (each when named), then the particle systems the normal
    // graph's PARTICLE_INSTANCE and ATTACH_PARTICLE events name.
    bool AcquireResources() override;
    void ReleaseResources() override;
    bool HasClientPart() const override { return true; }
    // The ANIM_GRAPH file's time on disk differs from the one read at load.
    bool HasChangedOnDisk() const override;

    // Appends the PARAMS of every event of the type in the normal graph;
    // nothing without a loaded normal graph.
    void CollectAnimEventParams(std::int32_t type, std::vector<std::string>& names) const;
    bool HasAnimEvent(std::int32_t type) const;
    // The loaded normal graph, null before AcquireResources or when the side
    // has no graph manager.
    const Anim::CAnimGraph* GetGraph() const;

    const std::string& GetAnimGraph() const { return animGraph; }
    float GetMaxIdleSpeed() const { return maxIdleSpeed; }
    const std::string& GetTavorakAnimGraph() const { return tavorakAnimGraph; }
    bool GetIgnoreServerState() const { return ignoreServerState; }
    bool GetChangeToNormalOnEnd() const { return changeToNormalOnEnd; }
    const std::string& GetForcedAnim() const { return forcedAnim; }
    // -1 until AcquireResources.
    std::int32_t GetAnimGraphId() const { return graphHandle; }
    std::int32_t GetTavorakAnimGraphId() const { return tavorakGraphHandle; }
    const std::vector<std::int32_t>& GetEventHandles() const { return eventHandles; }

private:
    std::int32_t graphHandle = -1;
    std::int32_t tavorakGraphHandle = -1;
    float maxIdleSpeed = 0.75f;
    std::vector<std::int32_t> eventHandles;
    std::uint64_t fileTime = 0;
    bool ignoreServerState = false;
    bool changeToNormalOnEnd = true;
    std::string forcedAnim;
    std::string animGraph;
    std::string tavorakAnimGraph;

    static std::span<const ComponentKeys::SKey<CComponentAnimationDef>> Keys();
};

// One layer of a played graph.
struct SAnimLayerState {
    const Anim::SAnimStateDef* current = nullptr; // null until a state is played
    const Anim::SAnimStateDef* previous = nullptr;
    std::unique_ptr<Anim::CAnimNode> node; // null when the state has no node
    bool switched = false;                 // set by a switch, cleared by the next update
};

// Plays the entity's normal and frenzy graphs and sends their events to the
// listeners (brains, casts).
class CComponentAnimation : public IComponent,
                            public Anim::IAnimNodeInfoProvider,
                            public Anim::IAnimEventSender {
public:
    // The transform Update keeps.
    struct STransform {
        CVector3 position;
        CQuaternion rotation;
        float scale = 1.0f;
    };

    CComponentAnimation(CEntity* entity, const IComponentDef* def);
    ~CComponentAnimation() override;
    EComponentType GetType() const override { return COMPONENT_ANIMATION; }
    bool Init() override;
    // "INITIAL_ANIM" replaces the first states.
    void ApplyParams(const CComponentParams& params) override;
    void Update(float dt) override;
    void HandleEntityEvent(const SEntityEvent& event) override;
    // One byte per layer (0 to 3): the index of its current state.
    void WriteSnapshot(SNetEntityState& state) override;
    // Gives the graphs back; their ids to none again.
    void Deinit() override;

    // Radians from the facing to the movement, the last one while standing.
    float GetMovementAngle();
    float GetNodeParameter(const char* name);
    float GetDirection() override { return GetMovementAngle(); }
    float GetParameter(const char* name) override { return GetNodeParameter(name); }

    // Switches every layer of the active graph that has a state of that name;
    // true when any layer switched.
    bool PlayAnimation(const std::string& name);
    // The longest duration of the named state over the active graph's
    // layers, 0 when no layer has it.
    float GetAnimationLength(const std::string& name) const;
    // Selects the frenzy graph (true) or the normal one; nothing is played.
    void SetTavorakMode(bool on);
    bool IsTavorakMode() const { return tavorakMode; }

    std::int32_t GetGraphId() const { return graphId; }
    std::int32_t GetFrenzyGraphId() const { return frenzyGraphId; }
    const STransform& GetTransform() const { return transform; }
    float GetYawSpeed() const { return yawSpeed; }
    // The list of the active graph, and each list by itself.
    const std::vector<SAnimLayerState>& GetLayers() const { return tavorakMode ? frenzyLayers : layers; }
    const std::vector<SAnimLayerState>& GetNormalLayers() const { return layers; }
    const std::vector<SAnimLayerState>& GetFrenzyLayers() const { return frenzyLayers; }

private:
    const Anim::CAnimGraph* ActiveGraph() const { return tavorakMode ? frenzyGraph : graph; }
    std::vector<SAnimLayerState>& ActiveLayers() { return tavorakMode ? frenzyLayers : layers; }
    // A reference on the id and its graph object; null (and no reference)
    // when it has none.
    const Anim::CAnimGraph* HoldGraph(std::int32_t id);
    void ReleaseGraph(std::int32_t& id);
    STransform CurrentTransform() const;

    std::int32_t graphId = -1;
    const Anim::CAnimGraph* graph = nullptr; // owned by the graph manager
    std::vector<SAnimLayerState> layers;
    std::int32_t frenzyGraphId = -1;
    const Anim::CAnimGraph* frenzyGraph = nullptr;
    std::vector<SAnimLayerState> frenzyLayers;
    bool tavorakMode = false;
    float previousYaw = 0.0f;
    float yawSpeed = 0.0f; // radians per second
    float movementAngle = 0.0f;
    STransform transform;
};
