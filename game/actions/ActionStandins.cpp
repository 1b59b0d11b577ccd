#include "game/actions/BehaviourTreeNode.h"
#include "game/components/ComponentBrain.h"

#include <new>

// Stand-in for the behaviour-tree builder until that tree is built: a
// placeholder root for a block, null for none, so that the brain loads and
// fails by the rules it will keep; a placeholder has no resources.

namespace {

class CPlaceholderBehaviourNode final : public IBehaviourTreeNode {};

} // namespace

IBehaviourTreeNode* CreateBehaviourTreeNode(const DefinitionBlock::CDefNodeRef& block)
{
    if (block.IsEmpty())
        return nullptr;
    return new (std::nothrow) CPlaceholderBehaviourNode();
}

// Stand-in for the brain base's resources until the brains are built: the
// animation events are not read, so no archetype is collected and the three
// flags stay clear.

bool CComponentBrainDef::AcquireResources()
{
    return true;
}

void CComponentBrainDef::ReleaseResources()
{
}
