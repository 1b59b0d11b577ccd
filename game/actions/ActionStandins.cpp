#include "game/actions/ActionTreeNodeDef.h"
#include "game/actions/BehaviourTreeNode.h"

#include <new>

// Stand-in for the tree builders until the trees are built: a placeholder
// root for a file (or block) with a first child, null otherwise, so that the
// two tree brains load and fail by the rules they will keep; a placeholder
// has no resources.

namespace {

class CPlaceholderBehaviourNode final : public IBehaviourTreeNode {};
class CPlaceholderActionTreeNodeDef final : public CActionTreeNodeDef {};

} // namespace

IBehaviourTreeNode* CreateBehaviourTreeNode(const DefinitionBlock::CDefNodeRef& block)
{
    if (block.IsEmpty())
        return nullptr;
    return new (std::nothrow) CPlaceholderBehaviourNode();
}

CActionTreeNodeDef* CreateActionTreeNodeDef(const DefinitionBlock::CDefNodeRef& root, CArchetypeManager*)
{
    if (root.IsEmpty() || root.GetChildCount() == 0)
        return nullptr;
    return new (std::nothrow) CPlaceholderActionTreeNodeDef();
}

bool CActionTreeNodeDef::AcquireResources()
{
    return true;
}

void CActionTreeNodeDef::ReleaseResources()
{
}
