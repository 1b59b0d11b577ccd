/*
 * Blends a row of child animations by one named parameter. The definition reads the children in
 * order and the node builds a running child from each, so both rows share their indices. Advance
 * moves the blend value toward the parameter at a limited rate; Blend and FireEvents then pass it
 * to PickChildren, which finds the one or two neighbours it lies between. The children are spread
 * evenly over [0, 1], the first at 0 and the last at 1.
 */
#include "anim/MultiAnimNode.h"

#include "anim/AnimableModel.h"

#include <algorithm>
#include <cmath>

namespace Anim {

namespace {

constexpr float kEpsilon = 0.00001f;

} // namespace

bool CMultiAnimNodeDef::ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char* path,
                                       std::int32_t& nodeCounter)
{
    Clear();
    blendVariable = block.GetString("BLEND_VARIABLE", "DEFAULT");
    hardBlend = block.GetBool("HARD_BLEND", false);
    blendSpeed = block.GetFloat("BLEND_SPEED", 4.0f);
    const DefinitionBlock::CDefNodeRef nodes = block.GetChild("NODES");
    const std::uint32_t count = nodes.GetChildCount();
    children.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CAnimNodeDef* child = CreateAnimNodeDef(GetOwner(), nodes.GetChildAt(i), path, nodeCounter);
        // One unreadable child fails the whole node. Null is never stored, which is why the loops
        // over children below do not test for it; those read so far stay in the vector for Clear
        // to delete.
        if (!child) {
            loaded = false;
            return false;
        }
        children.push_back(child);
    }
    loaded = true;
    return true;
}

void CMultiAnimNodeDef::Clear()
{
    for (CAnimNodeDef* child : children)
        delete child;
    children.clear();
    loaded = false;
}

float CMultiAnimNodeDef::GetDuration() const
{
    float duration = 0.0f;
    for (const CAnimNodeDef* child : children)
        duration = std::max(duration, child->GetDuration());
    return duration;
}

void CMultiAnimNodeDef::CollectEventParams(std::int32_t type, std::vector<std::string>& names) const
{
    for (const CAnimNodeDef* child : children)
        child->CollectEventParams(type, names);
}

bool CMultiAnimNodeDef::HasEventType(std::int32_t type) const
{
    for (const CAnimNodeDef* child : children)
        if (child->HasEventType(type))
            return true;
    return false;
}

SMultiPick PickChildren(float blend, std::size_t count)
{
    SMultiPick pick;
    if (count == 0)
        return pick;
    // A single child has no spacing, and the division below would be by zero.
    if (count == 1) {
        pick.lower = 0;
        return pick;
    }
    const std::uint32_t last = static_cast<std::uint32_t>(count - 1);
    // Scales the blend to index units. With three children and a blend of 0.75, s is 1.5, so i is
    // 1, j is 2 and f is 0.5: children 1 and 2 at half weight each.
    const float s = blend / (1.0f / static_cast<float>(last));
    // The blend stays in [0, 1]; a value outside (or not a number) still
    // gives an index inside the row.
    const float whole = std::floor(s);
    std::uint32_t i = whole > 0.0f ? (whole < static_cast<float>(last) ? static_cast<std::uint32_t>(whole) : last) : 0;
    // At a blend of 1, i is already the last index; the min keeps j inside the row.
    const std::uint32_t j = std::min(i + 1, last);
    const float f = s - static_cast<float>(i);
    // A side with practically no weight is not selected, so a blend exactly on a child picks that
    // child alone.
    if (1.0f - f > kEpsilon)
        pick.lower = static_cast<std::int32_t>(i);
    if (f > kEpsilon)
        pick.upper = static_cast<std::int32_t>(j);
    pick.lowerWeight = 1.0f - f;
    return pick;
}

bool CMultiAnimNode::Init()
{
    // Drops the children of an earlier Init before the row is filled again.
    Release();
    initialised = true;
    const CMultiAnimNodeDef* def = Definition();
    if (!def) {
        initialised = false;
        return false;
    }
    children.reserve(def->GetChildren().size());
    for (CAnimNodeDef* childDef : def->GetChildren()) {
        CAnimNode* child = CreateAnimNode(childDef, provider);
        // Stops at the first failure; the nodes made so far stay in children until Release deletes
        // them.
        if (!child) {
            initialised = false;
            return false;
        }
        children.push_back(child);
    }
    return true;
}

void CMultiAnimNode::Release()
{
    for (CAnimNode* child : children)
        delete child;
    children.clear();
    initialised = false;
}

void CMultiAnimNode::Advance(const SAnimAdvanceInfo& info)
{
    const CMultiAnimNodeDef* def = Definition();
    if (def) {
        const float value = provider ? provider->GetParameter(def->GetBlendVariable().c_str()) : 0.0f;
        // Clamps to [0, 1], and a value that is not a number fails both comparisons and becomes 0.
        target = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
        const std::size_t n = children.size();
        // Rounds the target down to a child's position: with five children the spacing is 0.25, so
        // 0.6 becomes 0.5. Only the target is stepped; blend still moves there gradually. Fewer
        // than two children have no spacing to divide by.
        if (def->IsHardBlend() && n >= 2) {
            const float spacing = 1.0f / static_cast<float>(n - 1);
            target = spacing * std::floor(target / spacing);
        }
        const float diff = target - blend;
        // The speed is in full ranges per second: at 4, going from 0 to 1 takes a quarter of a
        // second. The min and max below prevent overshooting the target.
        const float step = def->GetBlendSpeed() * info.dt;
        if (diff > kEpsilon)
            blend = std::min(blend + step, target);
        else if (diff < -kEpsilon)
            blend = std::max(blend - step, target);
    }
    // Every child advances, also those without weight at the moment, so they are up to date when
    // the blend reaches them.
    for (CAnimNode* child : children)
        child->Advance(info);
}

void CMultiAnimNode::Blend(std::span<CTransform> pose, std::span<const SBoneWeight> boneWeights, float weight)
{
    const SMultiPick pick = PickChildren(blend, children.size());
    // The two weights add up to weight. The index test comes first because an unselected side has
    // no valid index.
    if (pick.lower >= 0 && pick.lowerWeight > kEpsilon)
        children[pick.lower]->Blend(pose, boneWeights, pick.lowerWeight * weight);
    if (pick.upper >= 0 && 1.0f - pick.lowerWeight > kEpsilon)
        children[pick.upper]->Blend(pose, boneWeights, (1.0f - pick.lowerWeight) * weight);
}

bool CMultiAnimNode::CoversTracks(std::uint32_t count) const
{
    for (const CAnimNode* child : children)
        if (!child->CoversTracks(count))
            return false;
    return true;
}

std::int32_t CMultiAnimNode::IsFinished() const
{
    // Finished only when every child reports 1; otherwise the first other value is passed on. An
    // empty row counts as finished.
    for (const CAnimNode* child : children)
        if (const std::int32_t finished = child->IsFinished(); finished != 1)
            return finished;
    return 1;
}

void CMultiAnimNode::FireEvents(IAnimEventSender* sender, const SAnimLayerDef* layer, const SAnimStateDef* state)
{
    // Repeats the selection and thresholds of Blend, so only children that contribute to the pose
    // send events. A change to one must be made in the other.
    const SMultiPick pick = PickChildren(blend, children.size());
    if (pick.lower >= 0 && pick.lowerWeight > kEpsilon)
        children[pick.lower]->FireEvents(sender, layer, state);
    if (pick.upper >= 0 && 1.0f - pick.lowerWeight > kEpsilon)
        children[pick.upper]->FireEvents(sender, layer, state);
}

} // namespace Anim
