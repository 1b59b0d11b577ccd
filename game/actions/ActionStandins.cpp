/*
 * Tests a position against the random dungeon's grid after converting it to cell coordinates; a
 * null cell counts as blocked.
 */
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
