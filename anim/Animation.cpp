/*
 * Connects the animation classes to the engine layers below by registering callbacks with them.
 * InitAnimation hands over a create and destroy pair for graph managers, a table of operations on
 * layer instances and another on graph handles. Control then comes back through these tables: the
 * engine holds pointers to animation objects and each entry forwards to the matching method. The
 * registrations must be in place before the engine needs its first graph manager, layer or graph
 * handle.
 */
#include "anim/Animation.h"

#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "anim/AnimLayerInstance.h"
#include "anim/AnimNode.h"
#include "engine/device/AnimGraphHook.h"
#include "engine/scene/SceneGraphHook.h"
#include "engine/scene/models/AnimLayerHook.h"

#include <new>

namespace {

Anim::CAnimGraphManager* CreateGraphManager()
{
    auto* manager = new (std::nothrow) Anim::CAnimGraphManager();
    // A manager whose Init fails is deleted here, so the caller gets a ready one or null.
    if (manager && !manager->Init()) {
        delete manager;
        manager = nullptr;
    }
    return manager;
}

void DestroyGraphManager(Anim::CAnimGraphManager* manager) { delete manager; }

// The model instances' side of the layers.
Engine::SAnimLayerOps MakeLayerOps()
{
    using Anim::CAnimLayerInstance;
    using Anim::CAnimNode;
    // The entries capture nothing and, apart from the two deletes, use the layer or node without a
    // null test, so callers must pass live objects.
    Engine::SAnimLayerOps ops;
    ops.create = []() -> CAnimLayerInstance* { return new (std::nothrow) CAnimLayerInstance(); };
    ops.destroy = [](CAnimLayerInstance* layer) { delete layer; };
    ops.setup = [](CAnimLayerInstance* layer, const Anim::IAnimableModel* skeleton, std::int32_t bone, float weight) {
        return layer->Setup(skeleton, bone, weight);
    };
    ops.update = [](CAnimLayerInstance* layer, float timeStep, const CTransform& motion) {
        // Packs the step and the motion into one advance record; its other fields keep their
        // defaults.
        Anim::SAnimAdvanceInfo info;
        info.dt = timeStep;
        info.motion = motion;
        layer->Update(info);
    };
    ops.blend = [](const CAnimLayerInstance* layer, CTransform* pose, std::uint32_t count) {
        // The span is built from the bare pointer, so pose must hold at least count transforms.
        layer->Blend(std::span<CTransform>(pose, count), count);
    };
    ops.currentNode = [](const CAnimLayerInstance* layer) { return layer->GetCurrentNode(); };
    ops.hasNodes = [](const CAnimLayerInstance* layer) { return !layer->GetNodes().empty(); };
    ops.setNode = [](CAnimLayerInstance* layer, CAnimNode* node) { layer->SetNode(node); };
    ops.fadeToNode = [](CAnimLayerInstance* layer, CAnimNode* node, float time) { layer->FadeToNode(node, time); };
    // Only asks whether the node covers count tracks; nothing is attached to the node here.
    ops.bindNode = [](CAnimNode* node, std::uint32_t count) { return node->CoversTracks(count); };
    ops.deleteNode = [](CAnimNode* node) { delete node; };
    return ops;
}

// The scene files' side of the graph handles.
Engine::SSceneGraphOps MakeSceneGraphOps()
{
    using Anim::CAnimGraphHandle;
    // The handle passed to the later entries must be one that create returned. It ends through its
    // own Destroy, not through delete as layers and nodes do.
    Engine::SSceneGraphOps ops;
    ops.create = [](Anim::CAnimGraphManager* manager, const char* name, Anim::IAnimNodeInfoProvider* provider) {
        return manager->CreateGraphHandle(name, provider);
    };
    ops.setModel = [](CAnimGraphHandle* handle, Anim::IAnimableModelWrapper* model) { handle->SetModel(model); };
    ops.setState = [](CAnimGraphHandle* handle, const char* state) { return handle->SetStateByName(state); };
    ops.update = [](CAnimGraphHandle* handle, float frameTime) { handle->Update(frameTime, 0.0f); };
    ops.destroy = [](CAnimGraphHandle* handle) { handle->Destroy(); };
    return ops;
}

} // namespace

// Clip and graph managers belong to their owners; nothing else is global.
// The rasterizer, below this library, makes the client's graph manager with
// its other managers through the factory registered here.
bool InitAnimation()
{
    // Creation and deletion are registered as a pair, so a manager made here is also deleted here,
    // where its full type is known.
    Engine::SetAnimGraphManagerFactory({&CreateGraphManager, &DestroyGraphManager});
    Engine::SetAnimLayerOps(MakeLayerOps());
    Engine::SetSceneGraphOps(MakeSceneGraphOps());
    return true;
}

// The factory stays: the rasterizer may delete its manager after this.
void ShutdownAnimation() {}
