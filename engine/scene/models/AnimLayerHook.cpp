/*
 * Keeps one operation table that registration replaces whole and that readers get only once every
 * pointer in it is set.
 */
#include "engine/scene/models/AnimLayerHook.h"

namespace Engine {

namespace {

SAnimLayerOps& Ops()
{
    // Built on first use, so a start-up registration cannot come before it.
    static SAnimLayerOps ops;
    return ops;
}

bool IsComplete(const SAnimLayerOps& ops)
{
    return ops.create && ops.destroy && ops.setup && ops.update && ops.blend && ops.currentNode && ops.hasNodes &&
           ops.setNode && ops.fadeToNode && ops.bindNode && ops.deleteNode;
}

} // namespace

void SetAnimLayerOps(const SAnimLayerOps& ops) { Ops() = ops; }

const SAnimLayerOps* GetAnimLayerOps() { return IsComplete(Ops()) ? &Ops() : nullptr; }

} // namespace Engine
