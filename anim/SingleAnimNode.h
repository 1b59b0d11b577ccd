#pragma once
// The single node: one clip played by a clip instance, with the clip's timed
// events.

#include "anim/AnimEvent.h"
#include "anim/AnimInstance.h"
#include "anim/AnimNode.h"

#include <cstdint>
#include <vector>

namespace Anim {

class CSingleAnimNodeDef : public CAnimNodeDef {
public:
    explicit CSingleAnimNodeDef(CAnimGraph* owner) : CAnimNodeDef(owner) {}
    ~CSingleAnimNodeDef() override;

    // True when the clip was found; the node index is taken either way.
    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char* path, std::int32_t& nodeCounter) override;
    // Gives the clip back; the events stay until the next read.
    void Clear() override;
    std::int32_t GetType() const override { return ANIM_NODE_SINGLE; }
    // The clip's frame count over its rate and the speed; 0 without a clip.
    float GetDuration() const override;
    void CollectEventParams(std::int32_t type, std::vector<std::string>& names) const override;
    bool HasEventType(std::int32_t type) const override;

    std::int32_t GetClipHandle() const { return clipHandle; }
    std::int32_t GetPlayMode() const { return playMode; }
    std::int32_t GetAdvanceMode() const { return advanceMode; }
    float GetSpeed() const { return speed; }
    const std::vector<SAnimEventDef>& GetEvents() const { return events; }
    std::int32_t GetNodeIndex() const { return nodeIndex; }

private:
    std::int32_t clipHandle = -1;
    std::int32_t playMode = ANIM_PLAY_LOOP;
    std::int32_t advanceMode = ANIM_ADVANCE_TIME;
    float speed = 1.0f;
    std::vector<SAnimEventDef> events;
    std::int32_t nodeIndex = -1;
};

class CSingleAnimNode : public CAnimNode {
public:
    CSingleAnimNode(CSingleAnimNodeDef* definition, IAnimNodeInfoProvider* provider) : CAnimNode(definition, provider) {}
    ~CSingleAnimNode() override;

    bool Init() override;
    void Release() override;
    void Advance(const SAnimAdvanceInfo& info) override;
    void Blend(std::span<CTransform> pose, std::span<const SBoneWeight> boneWeights, float weight) override;
    std::int32_t GetType() const override { return ANIM_NODE_SINGLE; }
    bool CoversTracks(std::uint32_t count) const override;
    std::int32_t IsFinished() const override;
    // Sends the events whose frames the latest step passed, each at most once.
    void FireEvents(IAnimEventSender* sender, const SAnimLayerDef* layer, const SAnimStateDef* state) override;

    CAnimInstance* GetInstance() const { return instance; }

private:
    const CSingleAnimNodeDef* Definition() const { return static_cast<const CSingleAnimNodeDef*>(definition); }

    CAnimInstance* instance = nullptr;
};

} // namespace Anim
