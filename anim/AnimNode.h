#pragma once
// The node framework of animation graphs: a node definition is read once from
// a state's block; a runtime node is made from it whenever a layer enters the
// state, advanced each step, blended into the pose, and reports the timed
// events it passed.

#include "anim/AnimAdvanceInfo.h"
#include "core/defs/DefNode.h"
#include "core/math/Transform.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Anim {

class CAnimGraph;
class CAnimManager;
class IAnimEventSender;
class IAnimNodeInfoProvider;
struct SAnimLayerDef;
struct SAnimStateDef;

enum EAnimNodeType : std::int32_t {
    ANIM_NODE_NULL = 0,
    ANIM_NODE_SINGLE = 1,
    ANIM_NODE_MULTI = 2,
    ANIM_NODE_DIRECTIONAL = 3,
    ANIM_NODE_TYPE_COUNT = 4,
};

// 0 (NULL) for a null, missing or unknown name; found tells which.
std::int32_t AnimNodeTypeFromName(const char* name, bool* found = nullptr);

// One bone a layer moves and its weight.
struct SBoneWeight {
    std::int32_t bone = 0;
    float weight = 1.0f;
};

class CAnimNodeDef {
public:
    explicit CAnimNodeDef(CAnimGraph* owner) : owner(owner) {}
    CAnimNodeDef(const CAnimNodeDef&) = delete;
    CAnimNodeDef& operator=(const CAnimNodeDef&) = delete;
    virtual ~CAnimNodeDef() = default;

    // nodeCounter numbers the single nodes of the whole graph in reading order.
    virtual bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char* path, std::int32_t& nodeCounter);
    virtual void Clear() { loaded = false; }
    virtual std::int32_t GetType() const = 0;
    virtual float GetDuration() const = 0; // seconds
    // Appends the "PARAMS" of every event of the type the node holds.
    virtual void CollectEventParams(std::int32_t type, std::vector<std::string>& names) const = 0;
    virtual bool HasEventType(std::int32_t type) const = 0;

    bool IsLoaded() const { return loaded; }
    CAnimGraph* GetOwner() const { return owner; }
    // The clip manager of the owning graph's manager; null without one.
    CAnimManager* GetAnimManager() const;

protected:
    bool loaded = false;

private:
    CAnimGraph* owner;
};

class CAnimNode {
public:
    CAnimNode(CAnimNodeDef* definition, IAnimNodeInfoProvider* provider) : provider(provider), definition(definition) {}
    CAnimNode(const CAnimNode&) = delete;
    CAnimNode& operator=(const CAnimNode&) = delete;
    virtual ~CAnimNode() = default;

    virtual bool Init()
    {
        initialised = true;
        return true;
    }
    virtual void Release() { initialised = false; }
    virtual void Advance(const SAnimAdvanceInfo& info) = 0;
    // pose: the model's bone transforms by bone index.
    virtual void Blend(std::span<CTransform> pose, std::span<const SBoneWeight> boneWeights, float weight) = 0;
    virtual std::int32_t GetType() const = 0;
    virtual bool CoversTracks(std::uint32_t count) const = 0;
    // 1 once the node has played to its end.
    virtual std::int32_t IsFinished() const = 0;
    virtual void FireEvents(IAnimEventSender* sender, const SAnimLayerDef* layer, const SAnimStateDef* state) = 0;

    IAnimNodeInfoProvider* GetProvider() const { return provider; }
    CAnimNodeDef* GetDefinition() const { return definition; }
    bool IsInitialised() const { return initialised; }

protected:
    IAnimNodeInfoProvider* provider;
    CAnimNodeDef* definition;
    bool initialised = false;
};

// Plays nothing, never finishes, sends nothing.
class CNullAnimNodeDef : public CAnimNodeDef {
public:
    explicit CNullAnimNodeDef(CAnimGraph* owner) : CAnimNodeDef(owner) {}
    ~CNullAnimNodeDef() override { CNullAnimNodeDef::Clear(); }

    bool ReadDefinition(const DefinitionBlock::CDefNodeRef& block, const char* path, std::int32_t& nodeCounter) override;
    std::int32_t GetType() const override { return ANIM_NODE_NULL; }
    float GetDuration() const override { return 0.0f; }
    void CollectEventParams(std::int32_t, std::vector<std::string>&) const override {}
    bool HasEventType(std::int32_t) const override { return false; }
};

class CNullAnimNode : public CAnimNode {
public:
    using CAnimNode::CAnimNode;
    ~CNullAnimNode() override { CNullAnimNode::Release(); }

    bool Init() override
    {
        Release();
        initialised = true;
        return true;
    }
    void Advance(const SAnimAdvanceInfo&) override {}
    void Blend(std::span<CTransform>, std::span<const SBoneWeight>, float) override {}
    std::int32_t GetType() const override { return ANIM_NODE_NULL; }
    bool CoversTracks(std::uint32_t) const override { return true; }
    std::int32_t IsFinished() const override { return 0; }
    void FireEvents(IAnimEventSender*, const SAnimLayerDef*, const SAnimStateDef*) override {}
};

// Reads the block's "TYPE" and the node's keys; null when the read fails.
CAnimNodeDef* CreateAnimNodeDef(CAnimGraph* owner, const DefinitionBlock::CDefNodeRef& block, const char* path,
                                std::int32_t& nodeCounter);
// A new, unread definition of the type; null for a type outside 0-3.
CAnimNodeDef* NewAnimNodeDef(CAnimGraph* owner, std::int32_t type);
// A node of the definition's kind after a successful Init, else null.
CAnimNode* CreateAnimNode(CAnimNodeDef* definition, IAnimNodeInfoProvider* provider);

} // namespace Anim
