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


#include "game/actions/ActionStandins.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/World.h"

bool IsCellBlockedIn(const CWorld& world, const CVector3& position)
{
    const CRandomDungeon* dungeon = world.GetRandomDungeon();
    if (!dungeon)
        return false;
    const SDungeonCell* cell = dungeon->GetLayout().GetView().GetCell(WorldToCell(position));
    return !cell || (cell->flags & SDungeonCell::kWall) != 0;
}
