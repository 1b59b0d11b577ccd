#include "game/actions/ActionStandins.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/World.h"

float GetLoaValueOf(const CComponentLoa&)
{
    return 0.0f;
}

void SpendGoldOf(CComponentInventory& inventory, std::uint32_t amount)
{
    const std::uint32_t gold = inventory.GetGold();
    inventory.SetGold(gold > amount ? gold - amount : 0u);
}

bool IsCellBlockedIn(const CWorld& world, const CVector3& position)
{
    const CRandomDungeon* dungeon = world.GetRandomDungeon();
    if (!dungeon)
        return false;
    const SDungeonCell* cell = dungeon->GetLayout().GetView().GetCell(WorldToCell(position));
    return !cell || (cell->flags & SDungeonCell::kWall) != 0;
}
