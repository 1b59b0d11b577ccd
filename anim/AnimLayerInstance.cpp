/*
 * Mixes a stack of fading nodes into a pose over a chosen set of bones. Setup empties the layer
 * and builds the bone mask, SetNode and FadeToNode fill the stack, Update moves the fade weights
 * and advances the nodes, and Blend applies them oldest first. The layer owns its nodes and
 * deletes them when they are replaced, faded out or cleared.
 */
#include "anim/AnimLayerInstance.h"

#include "engine/resources/Model.h"

#include <algorithm>
#include <cmath>

namespace Anim {

bool CAnimLayerInstance::Setup(const IAnimableModel* skeleton, std::int32_t firstBone, float layerWeight)
{
    Clear();
    weight = layerWeight;
    const std::uint32_t count = skeleton ? skeleton->GetNodeCount() : 0;
    // Widened to 64 bits because in an unsigned comparison -1 would become 4294967295, and the
    // request for every bone would be refused.
    valid = skeleton && std::int64_t{firstBone} < std::int64_t{count};
    if (!valid) {
        Clear();
        return false;
    }
    boneMask.reserve(count);
    if (firstBone < 0)
        AddAllBones(count);
    else
        AddBoneSubtree(*skeleton, firstBone, count);
    return true;
}

void CAnimLayerInstance::Clear()
{
    RemoveAllNodes();
    boneMask.clear();
    valid = false;
}

void CAnimLayerInstance::RemoveAllNodes()
{
    for (SAnimLayerNode& entry : nodes)
        delete entry.node;
    nodes.clear();
}

void CAnimLayerInstance::AddAllBones(std::uint32_t count)
{
    for (std::uint32_t bone = 0; bone < count; ++bone)
        boneMask.push_back({static_cast<std::int32_t>(bone), 1.0f});
}

void CAnimLayerInstance::AddBoneSubtree(const IAnimableModel& skeleton, std::int32_t root, std::uint32_t count)
{
    // Depth first, parent before children, by an explicit stack: the child
    // tables come from a file, so a bone out of range or met a second time
    // (a cycle) is skipped rather than followed.
    std::vector<bool> added(count, false);
    std::vector<std::int32_t> pending{root};
    while (!pending.empty()) {
        const std::int32_t bone = pending.back();
        pending.pop_back();
        if (bone < 0 || static_cast<std::uint32_t>(bone) >= count || added[bone])
            continue;
        added[bone] = true;
        boneMask.push_back({bone, 1.0f});
        const SModelNode* record = skeleton.GetNode(static_cast<std::uint32_t>(bone));
        // Capped at the bone count, so a wrong count in a record cannot make the loop below run on
        // far past any real child list.
        const std::uint32_t children = record ? std::min(record->childCount, count) : 0;
        // Pushed last child first, so that the first child is walked first.
        for (std::uint32_t c = children; c-- > 0;)
            pending.push_back(skeleton.GetChild(static_cast<std::uint32_t>(bone), c));
    }
}

CAnimNode* CAnimLayerInstance::GetCurrentNode() const { return nodes.empty() ? nullptr : nodes.back().node; }

void CAnimLayerInstance::SetNode(CAnimNode* node)
{
    // Every held node is deleted here, so the new one must not already be on the stack.
    RemoveAllNodes();
    nodes.push_back({node, ANIM_FADE_FULL, 1.0f, 0.0f});
}

void CAnimLayerInstance::FadeToNode(CAnimNode* node, float time)
{
    // A time of 0.25 gives a rate of 4 per second. A time near zero gets a huge rate instead of a
    // division by zero, so the fade ends within one ordinary step.
    const float rate = std::fabs(time) <= 0.00001f ? 1e6f : 1.0f / time;
    // Entries already on their way out keep their own rate; a new fade does not restart them.
    for (SAnimLayerNode& entry : nodes)
        if (entry.fadeState != ANIM_FADE_OUT_PENDING && entry.fadeState != ANIM_FADE_OUT) {
            entry.fadeState = ANIM_FADE_OUT_PENDING;
            entry.rate = rate;
        }
    nodes.push_back({node, ANIM_FADE_IN, 0.0f, rate});
}

void CAnimLayerInstance::Update(const SAnimAdvanceInfo& info)
{
    const float dt = info.dt;
    for (std::size_t i = 0; i < nodes.size();) {
        SAnimLayerNode& entry = nodes[i];
        switch (entry.fadeState) {
        case ANIM_FADE_IN:
            entry.weight += entry.rate * dt;
            if (entry.weight >= 1.0f) {
                entry.weight = 1.0f;
                entry.fadeState = ANIM_FADE_FULL;
            }
            break;
        // An entry replaced while still fading in climbs to 1 before it falls: from 0.5 at rate 2
        // it needs about 0.25 seconds up and then 0.5 down. One already at 1 spends a single
        // Update here.
        case ANIM_FADE_OUT_PENDING:
            entry.weight += entry.rate * dt;
            if (entry.weight >= 1.0f) {
                entry.weight = 1.0f;
                entry.fadeState = ANIM_FADE_OUT;
            }
            break;
        case ANIM_FADE_OUT:
            entry.weight -= entry.rate * dt;
            if (entry.weight <= 0.0f) {
                delete entry.node;
                // The next entry moves into index i, so the loop continues without the increment;
                // entry must not be used after this.
                nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            break;
        default:
            break;
        }
        if (entry.node)
            entry.node->Advance(info);
        ++i;
    }
}

void CAnimLayerInstance::Blend(std::span<CTransform> pose, std::uint32_t boneCount) const
{
    if (boneMask.empty())
        return;
    // The pose may be shorter than the skeleton, and first() requires a count within its size.
    const std::span<CTransform> bones = pose.first(std::min<std::size_t>(pose.size(), boneCount));
    for (const SAnimLayerNode& entry : nodes) {
        const float w = entry.weight * weight;
        if (entry.node) {
            entry.node->Blend(bones, boneMask, w * boneMask.front().weight);
            continue;
        }
        for (const SBoneWeight& bone : boneMask)
            if (static_cast<std::size_t>(bone.bone) < bones.size())
                bones[bone.bone].BlendTowards(CTransform::IDENTITY, w * bone.weight);
    }
}

} // namespace Anim
