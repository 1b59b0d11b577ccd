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
#include <string>
#include <vector>

namespace Anim {
class CAnimGraphInstance;
}

class CComponentAnimationDef : public IComponentDef {
public:
    explicit CComponentAnimationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_ANIMATION; }
    // The two graphs (each when named), then the resources of the normal
    // graph's animation events.
    bool AcquireResources() override;
    void ReleaseResources() override;
    bool HasClientPart() const override { return true; }
    // The ANIM_GRAPH file's time on disk differs from the one read at load.
    bool HasChangedOnDisk() const override;

    const std::string& GetAnimGraph() const { return animGraph; }
    float GetMaxIdleSpeed() const { return maxIdleSpeed; }
    const std::string& GetTavorakAnimGraph() const { return tavorakAnimGraph; }
    bool GetIgnoreServerState() const { return ignoreServerState; }
    bool GetChangeToNormalOnEnd() const { return changeToNormalOnEnd; }
    const std::string& GetForcedAnim() const { return forcedAnim; }
    // -1 until AcquireResources.
    std::int32_t GetGraphHandle() const { return graphHandle; }
    std::int32_t GetTavorakGraphHandle() const { return tavorakGraphHandle; }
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

    CComponentAnimation(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentAnimation() override { CComponentAnimation::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ANIMATION; }
    // Gives the graphs back; their ids to none again.
    void Deinit() override;

    float GetDirection() override { return 0.0f; }
    float GetParameter(const char*) override { return 0.0f; }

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

private:
    std::int32_t graphId = -1;
    Anim::CAnimGraphInstance* graph = nullptr; // owned by the graph manager
    std::int32_t frenzyGraphId = -1;
    Anim::CAnimGraphInstance* frenzyGraph = nullptr;
    STransform transform;
    bool tavorakMode = false;
    std::vector<std::int32_t> graphResources;
    std::vector<std::int32_t> frenzyGraphResources;
};
