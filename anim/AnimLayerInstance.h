#pragma once
// One graph layer on the model side: the bones it moves (the subtree under
// its first bone), its weight, and a stack of runtime nodes with fade
// weights, oldest first, so that a new node fades in over the old ones.

#include "anim/AnimNode.h"
#include "core/math/Transform.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Anim {

class IAnimableModel;

enum EAnimFadeState : std::int32_t {
    ANIM_FADE_FULL = 0,             // the weight stays
    ANIM_FADE_IN = 1,               // rises to 1, then FULL
    ANIM_FADE_OUT_PENDING = 2,      // rises to 1, then FADING_OUT
    ANIM_FADE_OUT = 3,              // falls; at 0 the entry and its node go
};

struct SAnimLayerNode {
    CAnimNode* node = nullptr; // owned; null is an empty node slot
    std::int32_t fadeState = ANIM_FADE_FULL;
    float weight = 1.0f;
    float rate = 0.0f; // weight per second
};

class CAnimLayerInstance {
public:
    CAnimLayerInstance() = default;
    CAnimLayerInstance(const CAnimLayerInstance&) = delete;
    CAnimLayerInstance& operator=(const CAnimLayerInstance&) = delete;
    ~CAnimLayerInstance() { Clear(); }

    // firstBone -1: every bone; false (and cleared) without a skeleton or for
    // a first bone not below its bone count.
    bool Setup(const IAnimableModel* skeleton, std::int32_t firstBone, float weight);
    void Clear();

    // The newest entry's node; null for an empty layer or an empty node slot.
    CAnimNode* GetCurrentNode() const;
    // Drops every entry and plays the node alone at full weight; takes it.
    void SetNode(CAnimNode* node);
    // The older entries fade out and the node fades in over the time; takes it.
    void FadeToNode(CAnimNode* node, float time);

    // Advances the fades and the nodes in one pass, oldest entry first.
    void Update(const SAnimAdvanceInfo& info);
    // Lays every entry over the pose in order; an empty slot moves its bones
    // toward the identity.
    void Blend(std::span<CTransform> pose, std::uint32_t boneCount) const;

    bool IsValid() const { return valid; }
    float GetWeight() const { return weight; }
    const std::vector<SAnimLayerNode>& GetNodes() const { return nodes; }
    const std::vector<SBoneWeight>& GetBoneMask() const { return boneMask; }
    // The share of one mask entry (1 at setup); an entry out of range is ignored.
    void SetBoneWeight(std::size_t entry, float boneWeight)
    {
        if (entry < boneMask.size())
            boneMask[entry].weight = boneWeight;
    }

private:
    void RemoveAllNodes();
    void AddAllBones(std::uint32_t count);
    void AddBoneSubtree(const IAnimableModel& skeleton, std::int32_t bone, std::uint32_t count);

    bool valid = false;
    std::vector<SAnimLayerNode> nodes;
    std::vector<SBoneWeight> boneMask;
    float weight = 1.0f;
};

} // namespace Anim
