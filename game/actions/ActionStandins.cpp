#include "game/actions/BehaviourTreeNode.h"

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

