#pragma once
// The multi node: a row of children laid along one value from 0 to 1 (child k
// of n at k / (n - 1)), blending the two neighbours of the node's blend
// value, which follows a named provider value at a set rate.

#include "anim/AnimNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Anim {

class CMultiAnimNodeDef : public CAnimNodeDef {
public:
    explicit CMultiAnimNodeDef(CAnimGraph* owner) : CAnimNodeDef(owner) {}
    ~CMultiAnimNodeDef() override { CMultiAnimNodeDef::Clear(); }

    // False when a child failed to read; true with no children.
    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char* path, std::int32_t& nodeCounter) override;
    // Deletes the children; the blend variable stays until the next read.
    void Clear() override;
    std::int32_t GetType() const override { return ANIM_NODE_MULTI; }
    float GetDuration() const override;
    void CollectEventParams(std::int32_t type, std::vector<std::string>& names) const override;
    bool HasEventType(std::int32_t type) const override;

    const std::vector<CAnimNodeDef*>& GetChildren() const { return children; }
    const std::string& GetBlendVariable() const { return blendVariable; }
    bool IsHardBlend() const { return hardBlend; }
    float GetBlendSpeed() const { return blendSpeed; } // the whole row per second

private:
    std::vector<CAnimNodeDef*> children;
    std::string blendVariable = "DEFAULT";
    bool hardBlend = false;
    float blendSpeed = 4.0f;
};

// The children around a blend value; -1 for none.
struct SMultiPick {
    std::int32_t lower = -1;
    std::int32_t upper = -1;
    float lowerWeight = 1.0f; // the upper's weight is 1 - this
};
SMultiPick PickChildren(float blend, std::size_t childCount);

class CMultiAnimNode : public CAnimNode {
public:
    CMultiAnimNode(CMultiAnimNodeDef* definition, IAnimNodeInfoProvider* provider) : CAnimNode(definition, provider) {}
    ~CMultiAnimNode() override { CMultiAnimNode::Release(); }

    bool Init() override;
    void Release() override;
    // Moves the blend toward the provider's value, then advances every child.
    void Advance(const SAnimAdvanceInfo& info) override;
    void Blend(std::span<CTransform> pose, std::span<const SBoneWeight> boneWeights, float weight) override;
    std::int32_t GetType() const override { return ANIM_NODE_MULTI; }
    bool CoversTracks(std::uint32_t count) const override;
    // The first child's answer that is not 1; 1 when all (or none) are.
    std::int32_t IsFinished() const override;
    void FireEvents(IAnimEventSender* sender, const SAnimLayerDef* layer, const SAnimStateDef* state) override;

    float GetBlend() const { return blend; }
    float GetTarget() const { return target; }
    const std::vector<CAnimNode*>& GetChildren() const { return children; }

private:
    const CMultiAnimNodeDef* Definition() const { return static_cast<const CMultiAnimNodeDef*>(definition); }

    std::vector<CAnimNode*> children;
    float blend = 0.0f;
    float target = 0.0f;
};

} // namespace Anim
