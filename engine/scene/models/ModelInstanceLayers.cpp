// A model instance's animation layers. The layers belong to the animation
// library, which sits above the engine: the instance reaches them only
// through the operations that library registers (AnimLayerHook.h), and only
// from this file.

#include "engine/scene/models/ModelInstance.h"

#include "engine/resources/Model.h"

namespace Engine {

// The vector holds raw pointers, so emptying it frees nothing by itself; each layer has to go back
// through the registered destroy first.
void CModelInstance::ClearAnimLayers()
{
    const SAnimLayerOps* ops = GetAnimLayerOps();
    if (ops)
        for (Anim::CAnimLayerInstance* layer : animLayers)
            ops->destroy(layer);
    animLayers.clear();
}

std::int32_t CModelInstance::AddAnimLayer(const char* boneName, float weight)
{
    return AddAnimLayerAtBone(FindBone(boneName), weight);
}

// Returns the layer's position in animLayers, or -1 when no operations are registered, creation
// fails or setup refuses the bone.
std::int32_t CModelInstance::AddAnimLayerAtBone(std::int32_t bone, float weight)
{
    const SAnimLayerOps* ops = GetAnimLayerOps();
    Anim::CAnimLayerInstance* layer = ops ? ops->create() : nullptr;
    if (!layer)
        return -1;
    // The layer is not in the list yet, so nothing else would free it after a failed setup.
    if (!ops->setup(layer, model, bone, weight)) {
        ops->destroy(layer);
        return -1;
    }
    animLayers.push_back(layer);
    return static_cast<std::int32_t>(animLayers.size() - 1);
}

void CModelInstance::RemoveAnimLayer(std::int32_t layer)
{
    if (!IsLayerIndex(layer))
        return;
    GetAnimLayerOps()->destroy(animLayers[layer]);
    // Later layers move down by one: with layers 0, 1 and 2, removing 1 turns index 2 into 1, so
    // indices held by callers must be adjusted.
    animLayers.erase(animLayers.begin() + layer);
}

Anim::CAnimNode* CModelInstance::GetAnimLayerNode(std::int32_t layer)
{
    return IsLayerIndex(layer) ? GetAnimLayerOps()->currentNode(animLayers[layer]) : nullptr;
}

// The caller hands the node over and must not use it after a false result.
bool CModelInstance::GiveLayerNode(std::int32_t layer, Anim::CAnimNode* node, bool fade, float time)
{
    const SAnimLayerOps* ops = GetAnimLayerOps();
    if (!IsLayerIndex(layer)) {
        // The layer would have owned it.
        if (node && ops)
            ops->deleteNode(node);
        return false;
    }
    bool bound = true;
    // A null node skips binding and counts as success. A node that fails to bind is deleted and
    // the layer is still given null, so false here does not mean the layer kept its former node.
    if (node && !ops->bindNode(node, boneCount)) {
        ops->deleteNode(node);
        node = nullptr;
        bound = false;
    }
    if (fade)
        ops->fadeToNode(animLayers[layer], node, time);
    else
        ops->setNode(animLayers[layer], node);
    return bound;
}

bool CModelInstance::SetAnimLayerNode(std::int32_t layer, Anim::CAnimNode* node)
{
    return GiveLayerNode(layer, node, false, 0.0f);
}

bool CModelInstance::FadeAnimLayerToNode(std::int32_t layer, Anim::CAnimNode* node, float time)
{
    return GiveLayerNode(layer, node, true, time);
}

void CModelInstance::UpdateAnimLayers(float timeStep, const CTransform& motion)
{
    if (animLayers.empty())
        return;
    const SAnimLayerOps* ops = GetAnimLayerOps();
    bool anyNode = false;
    for (Anim::CAnimLayerInstance* layer : animLayers) {
        // Stays outside the short-circuited test below, so that each layer advances even after one
        // with nodes was found.
        ops->update(layer, timeStep, motion);
        anyNode = anyNode || ops->hasNodes(layer);
    }
    // Layers without nodes do not make a valid pose stale.
    if (!dependentStateValid || anyNode)
        Invalidate();
}

void CModelInstance::EvaluateAnimLayers()
{
    // Identity is the result for a bone that no layer moves, and the whole result when there are
    // no layers.
    for (std::uint32_t b = 0; b < boneCount; ++b)
        bonePoses[b].AnimPose = CTransform::IDENTITY;
    if (animLayers.empty())
        return;
    const SAnimLayerOps* ops = GetAnimLayerOps();
    // The layers blend into one contiguous array, kept from frame to frame.
    layerPose.assign(boneCount, CTransform::IDENTITY);
    // All layers get the same array in list order, so a later layer sees what the earlier ones
    // wrote.
    for (Anim::CAnimLayerInstance* layer : animLayers)
        ops->blend(layer, layerPose.data(), boneCount);
    for (std::uint32_t b = 0; b < boneCount; ++b)
        bonePoses[b].AnimPose = layerPose[b];
}

} // namespace Engine
