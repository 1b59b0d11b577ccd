#pragma once
// Where a model instance meets the animation library above this one. The
// instance implements the two interfaces the graphs drive it through; the
// layers it owns are the animation library's, so that library registers, at
// start-up, the few operations the instance needs of them. Without a
// registration an instance makes no layers.

#include "core/math/Transform.h"

#include <cstdint>

namespace Anim {

class CAnimNode;
class CAnimLayerInstance;
class IAnimableModel;

// Layers are numbered in the order they were added, from 0; an index outside
// them changes nothing (a node given with it is deleted).
class IAnimableModelInstance {
public:
    // Deletes every layer and its nodes.
    virtual void ClearLayers() = 0;
    // A layer for the subtree of the named bone (every bone when no bone has
    // the name); its index, or -1 without a skeleton.
    virtual std::int32_t AddLayer(const char* firstBone, float weight) = 0;
    // The layer's newest node, or null.
    virtual CAnimNode* GetLayerNode(std::int32_t layer) = 0;
    // The layer plays the node alone at full weight and owns it. A node that
    // does not cover the model's bones is deleted, leaves an empty node slot
    // and gives false; null is an empty node slot.
    virtual bool SetLayerNode(std::int32_t layer, CAnimNode* node) = 0;
    // As SetLayerNode, with the older nodes fading out and this one in over
    // the time in seconds.
    virtual bool FadeLayerToNode(std::int32_t layer, CAnimNode* node, float time) = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    ~IAnimableModelInstance() = default;
};

class IAnimableModelWrapper {
public:
    // Null when the wrapper holds no model instance.
    virtual IAnimableModelInstance* GetAnimableModelInstance() = 0;

protected:
    ~IAnimableModelWrapper() = default;
};

} // namespace Anim

namespace Engine {

// What the model instance does with its layers and the nodes handed to it.
struct SAnimLayerOps {
    Anim::CAnimLayerInstance* (*create)() = nullptr;
    // Clears and deletes.
    void (*destroy)(Anim::CAnimLayerInstance* layer) = nullptr;
    bool (*setup)(Anim::CAnimLayerInstance* layer, const Anim::IAnimableModel* skeleton, std::int32_t firstBone,
                  float weight) = nullptr;
    void (*update)(Anim::CAnimLayerInstance* layer, float timeStep, const CTransform& motion) = nullptr;
    void (*blend)(const Anim::CAnimLayerInstance* layer, CTransform* pose, std::uint32_t boneCount) = nullptr;
    Anim::CAnimNode* (*currentNode)(const Anim::CAnimLayerInstance* layer) = nullptr;
    bool (*hasNodes)(const Anim::CAnimLayerInstance* layer) = nullptr;
    void (*setNode)(Anim::CAnimLayerInstance* layer, Anim::CAnimNode* node) = nullptr;
    void (*fadeToNode)(Anim::CAnimLayerInstance* layer, Anim::CAnimNode* node, float time) = nullptr;
    // Whether the node covers a skeleton of that many bones.
    bool (*bindNode)(Anim::CAnimNode* node, std::uint32_t boneCount) = nullptr;
    void (*deleteNode)(Anim::CAnimNode* node) = nullptr;
};

void SetAnimLayerOps(const SAnimLayerOps& ops);
// Null until every operation is registered.
const SAnimLayerOps* GetAnimLayerOps();

} // namespace Engine
