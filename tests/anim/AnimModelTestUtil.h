#pragma once
// A test skeleton and a test model instance for the graph tests, until the
// engine's model instance exists: the instance keeps its layers in the order
// they were added, checks a node's tracks against the bone count before a
// layer takes it, advances every layer each frame, and builds its pose from
// the identity with every layer's blend in order. Also a provider with
// settable answers and a listener that keeps what it heard.

#include "anim/AnimEvent.h"
#include "anim/AnimLayerInstance.h"
#include "anim/AnimableModel.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AnimTest {

// Bones named by the caller with their parents (-1 for a root), in index order.
class CTestSkeleton final : public Anim::IAnimableModel {
public:
    struct SBone {
        std::string name;
        std::int32_t parent = -1;
    };
    explicit CTestSkeleton(const std::vector<SBone>& bones)
    {
        nodes.resize(bones.size());
        for (std::size_t i = 0; i < bones.size(); ++i)
            std::strncpy(nodes[i].name, bones[i].name.c_str(), Anim::kModelNodeNameBytes);
        // Children of a bone lie together in the child table, in index order.
        for (std::size_t i = 0; i < bones.size(); ++i) {
            nodes[i].firstChild = static_cast<std::uint32_t>(children.size());
            for (std::size_t c = 0; c < bones.size(); ++c)
                if (bones[c].parent == static_cast<std::int32_t>(i)) {
                    children.push_back(static_cast<std::int32_t>(c));
                    ++nodes[i].childCount;
                }
            nodes[i].parent = bones[i].parent;
        }
    }
    std::uint32_t GetNodeCount() const override { return static_cast<std::uint32_t>(nodes.size()); }
    const Anim::SModelNode* GetNode(std::uint32_t index) const override
    {
        return index < nodes.size() ? &nodes[index] : nullptr;
    }
    std::int32_t GetChild(std::uint32_t node, std::uint32_t i) const override
    {
        return node < nodes.size() && i < nodes[node].childCount ? children[nodes[node].firstChild + i] : -1;
    }
    std::int32_t FindBone(const char* name) const
    {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (std::strncmp(nodes[i].name, name, Anim::kModelNodeNameBytes) == 0)
                return static_cast<std::int32_t>(i);
        return -1;
    }

private:
    std::vector<Anim::SModelNode> nodes;
    std::vector<std::int32_t> children;
};

class CTestModelInstance final : public Anim::IAnimableModelInstance {
public:
    // skeleton: null for a model without one.
    explicit CTestModelInstance(const CTestSkeleton* skeleton) : skeleton(skeleton)
    {
        pose.resize(skeleton ? skeleton->GetNodeCount() : 0);
    }
    ~CTestModelInstance() { ClearLayers(); }

    void ClearLayers() override
    {
        ++clears;
        layers.clear();
    }
    std::int32_t AddLayer(const char* firstBone, float weight) override
    {
        auto layer = std::make_unique<Anim::CAnimLayerInstance>();
        const std::int32_t bone = skeleton ? skeleton->FindBone(firstBone) : -1;
        if (!layer->Setup(skeleton, bone, weight))
            return -1;
        layers.push_back(std::move(layer));
        return static_cast<std::int32_t>(layers.size() - 1);
    }
    Anim::CAnimNode* GetLayerNode(std::int32_t layer) override
    {
        return Inside(layer) ? layers[layer]->GetCurrentNode() : nullptr;
    }
    bool SetLayerNode(std::int32_t layer, Anim::CAnimNode* node) override { return Give(layer, node, false, 0.0f); }
    bool FadeLayerToNode(std::int32_t layer, Anim::CAnimNode* node, float time) override
    {
        return Give(layer, node, true, time);
    }
    std::int32_t AddRef() override { return ++references; }
    // Counts, rather than deletes, the releases that would have deleted it.
    std::int32_t Release() override
    {
        if (--references == 0)
            ++deaths;
        return references;
    }

    // One frame: every layer advanced, then the pose built.
    void Frame(float dt)
    {
        Anim::SAnimAdvanceInfo info;
        info.dt = dt;
        for (auto& layer : layers)
            layer->Update(info);
        BuildPose();
    }
    void BuildPose()
    {
        for (CTransform& bone : pose)
            bone = CTransform::IDENTITY;
        for (auto& layer : layers)
            layer->Blend(pose, static_cast<std::uint32_t>(pose.size()));
    }

    const Anim::CAnimLayerInstance* Layer(std::size_t index) const
    {
        return index < layers.size() ? layers[index].get() : nullptr;
    }
    std::size_t GetLayerCount() const { return layers.size(); }

    std::vector<CTransform> pose;
    std::int32_t references = 1;
    int deaths = 0;
    int clears = 0;
    // Every hand-over: (layer, faded, time).
    struct SHandOver {
        std::int32_t layer;
        bool faded;
        float time;
    };
    std::vector<SHandOver> handOvers;

private:
    bool Inside(std::int32_t layer) const { return layer >= 0 && static_cast<std::size_t>(layer) < layers.size(); }
    bool Give(std::int32_t layer, Anim::CAnimNode* node, bool fade, float time)
    {
        handOvers.push_back({layer, fade, time});
        if (!Inside(layer)) {
            delete node;
            return false;
        }
        bool covered = true;
        if (node && !node->CoversTracks(static_cast<std::uint32_t>(pose.size()))) {
            delete node;
            node = nullptr;
            covered = false;
        }
        if (fade)
            layers[layer]->FadeToNode(node, time);
        else
            layers[layer]->SetNode(node);
        return covered;
    }

    const CTestSkeleton* skeleton;
    std::vector<std::unique_ptr<Anim::CAnimLayerInstance>> layers;
};

class CTestWrapper final : public Anim::IAnimableModelWrapper {
public:
    explicit CTestWrapper(Anim::IAnimableModelInstance* instance) : instance(instance) {}
    Anim::IAnimableModelInstance* GetAnimableModelInstance() override { return instance; }

private:
    Anim::IAnimableModelInstance* instance;
};

class CTestProvider final : public Anim::IAnimNodeInfoProvider {
public:
    float GetDirection() override { return direction; }
    float GetParameter(const char* name) override
    {
        asked.emplace_back(name ? name : "");
        const auto at = parameters.find(name ? name : "");
        return at == parameters.end() ? 0.0f : at->second;
    }
    float direction = 0.0f; // radians
    std::map<std::string, float> parameters;
    std::vector<std::string> asked;
};

class CEventLog final : public Anim::IAnimEventListener {
public:
    void OnAnimEvent(const Anim::SAnimEvent& event) override { events.push_back(event); }
    // "TYPE layer/state params" of each event heard, for compact comparisons.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const Anim::SAnimEvent& event : events)
            lines.push_back(std::string(Anim::AnimEventTypeName(event.type)) + " " + event.layer + "/" + event.state + " " +
                            event.params);
        return lines;
    }
    std::vector<Anim::SAnimEvent> events;
};

} // namespace AnimTest
