/*
 * Plays four child animations according to the direction of movement. The definition reads one
 * child per direction and the blend options; the node builds a running child from each. Advance
 * turns the node's own angle toward the provider's direction and moves all children on, then Blend
 * and FireEvents pick children from that angle with the same three pick functions. Those functions
 * expect an angle in [0, 360], which Advance keeps by wrapping after each turn.
 */
#include "anim/DirectionalAnimNode.h"

#include "anim/AnimableModel.h"

#include <algorithm>
#include <cmath>

namespace Anim {

namespace {

// In EAnimDirection order, since the same index selects the key and the child slot.
constexpr const char* kDirectionKeys[ANIM_DIRECTION_COUNT] = {"FORWARD", "LEFT", "RIGHT", "BACK"};
constexpr float kPi = 3.14159265358979323846f;

} // namespace

float FullTurnDegrees() { return 360.0f; }

float WrapAngle360(float x)
{
    const float turn = FullTurnDegrees();
    // Takes off whole turns: 730 / 360 floors to 2, which leaves 10. Exactly 360 becomes 0.
    if (x >= turn)
        return x - std::floor(x / turn) * turn;
    // Adds enough whole turns to get out of the negatives: for -90, floor(450 / 360) is 1 and the
    // result is 270.
    if (x < 0.0f)
        return x + std::floor((turn - x) / turn) * turn;
    return x;
}

float AngleDistance(float a, float b)
{
    // Measures the way round in both directions and keeps the shorter. For 10 and 350, c is 20 and
    // d is 340, so the distance is 20; the sign of the turn is lost and Advance has to find it
    // again.
    const float c = WrapAngle360(a - b);
    const float d = WrapAngle360(b - a);
    return std::fabs(d) < std::fabs(c) ? d : c;
}

SDirectionalPair PickBlendPair(float a)
{
    // Each quarter fades linearly from its first child to its second. At 120 the pair is right and
    // back with a first weight of 1 - 30 / 90, about 0.67. A boundary belongs to the quarter below
    // it, so 90 gives right through a first weight of 0.
    if (a <= 90.0f)
        return {ANIM_DIRECTION_FORWARD, ANIM_DIRECTION_RIGHT, 1.0f - a / 90.0f};
    if (a <= 180.0f)
        return {ANIM_DIRECTION_RIGHT, ANIM_DIRECTION_BACK, 1.0f - (a - 90.0f) / 90.0f};
    if (a <= 270.0f)
        return {ANIM_DIRECTION_BACK, ANIM_DIRECTION_LEFT, 1.0f - (a - 180.0f) / 90.0f};
    return {ANIM_DIRECTION_LEFT, ANIM_DIRECTION_FORWARD, 1.0f - (a - 270.0f) / 90.0f};
}

std::int32_t PickNearest(float a)
{
    // Forward is the only quarter that spans the wrap at 360, hence the two-sided test; the others
    // follow in ascending order and rely on the earlier returns.
    if (a <= 45.0f || a >= 315.0f)
        return ANIM_DIRECTION_FORWARD;
    if (a <= 135.0f)
        return ANIM_DIRECTION_RIGHT;
    if (a <= 225.0f)
        return ANIM_DIRECTION_BACK;
    return ANIM_DIRECTION_LEFT;
}

SDirectionalEighth PickEighth(float a)
{
    auto one = [](std::int32_t child) { return SDirectionalEighth{{child, child}, 1}; };
    auto two = [](std::int32_t first, std::int32_t second) { return SDirectionalEighth{{first, second}, 2}; };
    // Eight sectors of 45 degrees, centred on the multiples of 45. The straight ones give one
    // child and the diagonals two: 30 lies in 22.5 to 67.5 and gives forward and right.
    if (a <= 22.5f || a >= 337.5f)
        return one(ANIM_DIRECTION_FORWARD);
    if (a <= 67.5f)
        return two(ANIM_DIRECTION_FORWARD, ANIM_DIRECTION_RIGHT);
    if (a <= 112.5f)
        return one(ANIM_DIRECTION_RIGHT);
    if (a <= 157.5f)
        return two(ANIM_DIRECTION_RIGHT, ANIM_DIRECTION_BACK);
    if (a <= 202.5f)
        return one(ANIM_DIRECTION_BACK);
    if (a <= 247.5f)
        return two(ANIM_DIRECTION_BACK, ANIM_DIRECTION_LEFT);
    if (a <= 292.5f)
        return one(ANIM_DIRECTION_LEFT);
    return two(ANIM_DIRECTION_LEFT, ANIM_DIRECTION_FORWARD);
}

bool CDirectionalAnimNodeDef::ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char* path,
                                             std::int32_t& nodeCounter)
{
    Clear();
    bool all = true;
    for (std::int32_t i = 0; i < ANIM_DIRECTION_COUNT; ++i) {
        // Reading goes on after a failed child, so every slot is assigned. The children that were
        // read stay owned by this definition until Clear.
        children[i] = CreateAnimNodeDef(GetOwner(), block.GetChild(kDirectionKeys[i]), path, nodeCounter);
        all = all && children[i];
    }
    blendSpeed = block.GetFloat("BLEND_SPEED", 1.0f);
    hardBlend = block.GetBool("HARD_BLEND", false);
    hardBlend8 = block.GetBool("HARD_BLEND8", false);
    loaded = all;
    return loaded;
}

void CDirectionalAnimNodeDef::Clear()
{
    for (CAnimNodeDef*& child : children) {
        delete child;
        child = nullptr;
    }
    loaded = false;
}

CAnimNodeDef* CDirectionalAnimNodeDef::GetChild(std::int32_t direction) const
{
    return direction >= 0 && direction < ANIM_DIRECTION_COUNT ? children[direction] : nullptr;
}

float CDirectionalAnimNodeDef::GetDuration() const
{
    // The longest child counts, as any of them may be playing.
    float duration = 0.0f;
    for (const CAnimNodeDef* child : children)
        if (child)
            duration = std::max(duration, child->GetDuration());
    return duration;
}

void CDirectionalAnimNodeDef::CollectEventParams(std::int32_t type, std::vector<std::string>& names) const
{
    for (const CAnimNodeDef* child : children)
        if (child)
            child->CollectEventParams(type, names);
}

bool CDirectionalAnimNodeDef::HasEventType(std::int32_t type) const
{
    for (const CAnimNodeDef* child : children)
        if (child && child->HasEventType(type))
            return true;
    return false;
}

bool CDirectionalAnimNode::Init()
{
    // Frees the children of an earlier Init, which the assignments below would otherwise leak.
    Release();
    initialised = true;
    const CDirectionalAnimNodeDef* def = Definition();
    bool all = def != nullptr;
    for (std::int32_t i = 0; i < ANIM_DIRECTION_COUNT; ++i) {
        // A null child definition gives a null node, so one missing direction makes the whole Init
        // fail. Children already made remain until Release, which the destructor also calls.
        children[i] = def ? CreateAnimNode(def->GetChild(i), provider) : nullptr;
        all = all && children[i];
    }
    initialised = all;
    return initialised;
}

void CDirectionalAnimNode::Release()
{
    for (CAnimNode*& child : children) {
        delete child;
        child = nullptr;
    }
    initialised = false;
}

CAnimNode* CDirectionalAnimNode::GetChild(std::int32_t direction) const
{
    return direction >= 0 && direction < ANIM_DIRECTION_COUNT ? children[direction] : nullptr;
}

void CDirectionalAnimNode::Advance(const SAnimAdvanceInfo& info)
{
    const CDirectionalAnimNodeDef* def = Definition();
    // The provider's direction is in radians; without a provider the target is straight ahead.
    targetAngle = (provider ? provider->GetDirection() : 0.0f) * 180.0f / kPi;
    const float distance = AngleDistance(targetAngle, angle);
    if (distance > 0.00001f) {
        const float speed = def ? def->GetBlendSpeed() : 1.0f;
        // A speed of practically zero means no gradual turn: the angle jumps to the target.
        if (speed <= 0.00001f) {
            angle = targetAngle;
        } else {
            const float start = angle;
            const float step = speed * FullTurnDegrees() * info.dt;
            // Tests whether adding the distance lands on the target; if so the shorter way is
            // clockwise, otherwise the angle decreases. The min and max stop the turn at the
            // target. From 350 to 10 with speed 0.5 and a step of 0.05 s, the angle grows by 9 to
            // 359, and the next step reaches 368, wrapped to 8.
            if (AngleDistance(targetAngle, start + distance) <= 0.00001f)
                angle = std::min(start + step, start + distance);
            else
                angle = std::max(start - step, start - distance);
        }
        angle = WrapAngle360(angle);
    }
    // Works on a copy because info belongs to the caller. Children outside the current pick
    // advance too, so they have not stood still when the angle reaches them.
    SAnimAdvanceInfo childInfo = info;
    childInfo.distanceOnly = true;
    for (CAnimNode* child : children)
        if (child)
            child->Advance(childInfo);
}

void CDirectionalAnimNode::Blend(std::span<CTransform> pose, std::span<const SBoneWeight> boneWeights, float weight)
{
    const CDirectionalAnimNodeDef* def = Definition();
    if (!def)
        return;
    auto blend = [&](std::int32_t child, float w) {
        if (children[child])
            children[child]->Blend(pose, boneWeights, w);
    };
    // HARD_BLEND8 wins when both hard modes are set. In each mode the weights handed out add up to
    // weight.
    if (def->IsHardBlend8()) {
        const SDirectionalEighth pick = PickEighth(angle);
        if (pick.count == 1) {
            blend(pick.children[0], weight);
        } else {
            blend(pick.children[0], weight * 0.5f);
            blend(pick.children[1], weight * 0.5f);
        }
    } else if (def->IsHardBlend()) {
        blend(PickNearest(angle), weight);
    } else {
        const SDirectionalPair pair = PickBlendPair(angle);
        blend(pair.first, pair.firstWeight * weight);
        blend(pair.second, (1.0f - pair.firstWeight) * weight);
    }
}

bool CDirectionalAnimNode::CoversTracks(std::uint32_t count) const
{
    // All four must cover the tracks, since any of them can be picked later; an empty slot counts
    // as not covering.
    for (const CAnimNode* child : children)
        if (!child || !child->CoversTracks(count))
            return false;
    return true;
}

void CDirectionalAnimNode::FireEvents(IAnimEventSender* sender, const SAnimLayerDef* layer, const SAnimStateDef* state)
{
    const CDirectionalAnimNodeDef* def = Definition();
    if (!def)
        return;
    auto fire = [&](std::int32_t child) {
        if (children[child])
            children[child]->FireEvents(sender, layer, state);
    };
    // The mode order must match Blend, so that events come from the children that are shown. In
    // smooth mode both children of the pair fire, whatever their weights.
    if (def->IsHardBlend8()) {
        const SDirectionalEighth pick = PickEighth(angle);
        for (std::int32_t i = 0; i < pick.count; ++i)
            fire(pick.children[i]);
    } else if (def->IsHardBlend()) {
        fire(PickNearest(angle));
    } else {
        const SDirectionalPair pair = PickBlendPair(angle);
        fire(pair.first);
        fire(pair.second);
    }
}

} // namespace Anim
