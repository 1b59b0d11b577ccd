#pragma once
// The directional node: four children for moving forward, left, right and
// back, chosen or blended by the direction of movement relative to the
// facing. Its own angle turns toward the provider's at a set rate. Angles are
// degrees growing clockwise seen from above: 0 forward, 90 right, 180 back,
// 270 left.

#include "anim/AnimNode.h"

#include <cstdint>

namespace Anim {

float FullTurnDegrees();
// Into [0, 360]; an exact negative multiple of 360 gives 360.
float WrapAngle360(float angle);
// The unsigned angular distance, in [0, 180] apart from the 360 case.
float AngleDistance(float a, float b);

enum EAnimDirection : std::int32_t {
    ANIM_DIRECTION_FORWARD = 0,
    ANIM_DIRECTION_LEFT = 1,
    ANIM_DIRECTION_RIGHT = 2,
    ANIM_DIRECTION_BACK = 3,
    ANIM_DIRECTION_COUNT = 4,
};

// Smooth mode: the two children around the angle and the first one's weight.
struct SDirectionalPair {
    std::int32_t first = ANIM_DIRECTION_FORWARD;
    std::int32_t second = ANIM_DIRECTION_RIGHT;
    float firstWeight = 1.0f;
};
SDirectionalPair PickBlendPair(float angle);
// "HARD_BLEND": the child of the nearest quarter.
std::int32_t PickNearest(float angle);
// "HARD_BLEND8": one child (count 1) or an ordered pair at half weight each.
struct SDirectionalEighth {
    std::int32_t children[2] = {ANIM_DIRECTION_FORWARD, ANIM_DIRECTION_FORWARD};
    std::int32_t count = 1;
};
SDirectionalEighth PickEighth(float angle);

class CDirectionalAnimNodeDef : public CAnimNodeDef {
public:
    explicit CDirectionalAnimNodeDef(CAnimGraph* owner) : CAnimNodeDef(owner) {}
    ~CDirectionalAnimNodeDef() override { CDirectionalAnimNodeDef::Clear(); }

    // True only when all four children were read; a missing block is a null child.
    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char* path, std::int32_t& nodeCounter) override;
    void Clear() override;
    std::int32_t GetType() const override { return ANIM_NODE_DIRECTIONAL; }
    float GetDuration() const override;
    void CollectEventParams(std::int32_t type, std::vector<std::string>& names) const override;
    bool HasEventType(std::int32_t type) const override;

    // In the order forward, left, right, back.
    CAnimNodeDef* GetChild(std::int32_t direction) const;
    float GetBlendSpeed() const { return blendSpeed; } // full turns per second
    bool IsHardBlend() const { return hardBlend; }
    bool IsHardBlend8() const { return hardBlend8; }

private:
    CAnimNodeDef* children[ANIM_DIRECTION_COUNT] = {};
    float blendSpeed = 1.0f;
    bool hardBlend = false;
    bool hardBlend8 = false;
};

class CDirectionalAnimNode : public CAnimNode {
public:
    CDirectionalAnimNode(CDirectionalAnimNodeDef* definition, IAnimNodeInfoProvider* provider)
        : CAnimNode(definition, provider)
    {
    }
    ~CDirectionalAnimNode() override { CDirectionalAnimNode::Release(); }

    bool Init() override;
    void Release() override;
    // Turns toward the provider's direction, then advances all four children
    // by distance only.
    void Advance(const SAnimAdvanceInfo& info) override;
    void Blend(std::span<CTransform> pose, std::span<const SBoneWeight> boneWeights, float weight) override;
    std::int32_t GetType() const override { return ANIM_NODE_DIRECTIONAL; }
    bool CoversTracks(std::uint32_t count) const override;
    std::int32_t IsFinished() const override { return 0; }
    void FireEvents(IAnimEventSender* sender, const SAnimLayerDef* layer, const SAnimStateDef* state) override;

    float GetAngle() const { return angle; }
    float GetTargetAngle() const { return targetAngle; }
    CAnimNode* GetChild(std::int32_t direction) const;

private:
    const CDirectionalAnimNodeDef* Definition() const { return static_cast<const CDirectionalAnimNodeDef*>(definition); }

    CAnimNode* children[ANIM_DIRECTION_COUNT] = {};
    float angle = 0.0f;
    float targetAngle = 0.0f;
};

} // namespace Anim
