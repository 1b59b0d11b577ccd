/*
 * Keeps one process-wide set of graph operations and gives it out only while all five function
 * pointers in it are set.
 */
#include "engine/scene/SceneGraphHook.h"

namespace Engine {

namespace {

SSceneGraphOps& Ops()
{
    static SSceneGraphOps ops;
    return ops;
}

} // namespace

void SetSceneGraphOps(const SSceneGraphOps& ops) { Ops() = ops; }

const SSceneGraphOps* GetSceneGraphOps()
{
    const SSceneGraphOps& ops = Ops();
    const bool complete = ops.create && ops.setModel && ops.setState && ops.update && ops.destroy;
    return complete ? &ops : nullptr;
}

} // namespace Engine
