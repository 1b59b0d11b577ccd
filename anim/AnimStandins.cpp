/*
 * Forwards a graph's clip manager, null without a graph, and supplies a null node definition
 * whatever type is asked for.
 */
#include "anim/AnimStandins.h"

#include "anim/AnimNode.h"

#include <new>

namespace Anim {

CAnimManager* GetGraphAnimManager(const CAnimGraph* graph) { return graph ? graph->GetAnimManager() : nullptr; }

CAnimNodeDef* NewBlendAnimNodeDefStandin(CAnimGraph* owner, std::int32_t)
{
    return new (std::nothrow) CNullAnimNodeDef(owner);
}

} // namespace Anim
