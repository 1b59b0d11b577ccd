#pragma once
// Where the graph side meets the rest of the system: the supplier of the
// values nodes read, and the model instance a graph drives through the
// wrapper that holds it. The skeleton (Anim::IAnimableModel) is declared with
// the model resource below this library, which implements it.

#include "engine/resources/Model.h"

#include <cstdint>

namespace Anim {

class CAnimNode;

class IAnimNodeInfoProvider {
public:
    // Radians of the movement relative to the facing; 0 is straight ahead.
    virtual float GetDirection() = 0;
    // A named quantity, read by multi nodes by their blend variable.
    virtual float GetParameter(const char* name) = 0;

protected:
    ~IAnimNodeInfoProvider() = default;
};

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
