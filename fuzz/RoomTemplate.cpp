// A room template of any text, drawn as a single area (plain and eroded) and
// as a level of rooms in a 72 x 72 grid: what loads builds a layout or fails
// with an empty one; a built layout keeps every listed cell on floor inside
// the grid, every corridor between rooms it has, and its exit room among them.
#include "core/defs/DefNode.h"
#include "game/dungeon/DungeonCell.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/RoomTemplate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckOnFloor(const SDungeonLayout& layout, const CIntVector2& cell)
{
    Check(cell.x >= 0 && cell.y >= 0 && cell.x < layout.width && cell.y < layout.height);
    Check((layout.At(cell.x, cell.y).flags & SDungeonCell::kNoFloor) == 0);
}

void CheckLayout(const SDungeonLayout& layout)
{
    Check(layout.cells.size() == static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    Check(layout.corridorIds.size() == layout.cells.size());
    Check(!layout.rooms.empty() && !layout.spawnCells.empty());
    CheckOnFloor(layout, layout.spawnCells.front());
    for (const CIntVector2& cell : layout.exitSlots)
        CheckOnFloor(layout, cell);
    for (const SDungeonMark& mark : layout.marks) {
        CheckOnFloor(layout, mark.cell);
        Check(CRoomTemplate::IsMark(mark.mark));
    }
    const auto roomCount = static_cast<std::int32_t>(layout.rooms.size());
    Check(layout.exitRoom >= 0 && layout.exitRoom < roomCount);
    for (const SDungeonCorridor& corridor : layout.corridors)
        Check(corridor.roomA >= 0 && corridor.roomA < roomCount && corridor.roomB >= 0 && corridor.roomB < roomCount);
    for (const SDungeonCell& cell : layout.cells)
        Check(cell.roomId < roomCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    DefinitionBlock::CDefNodeRef root;
    if (!root.LoadDefFromMemory("Fuzz.rt", reinterpret_cast<const char*>(data), size, -1))
        return 0;
    CRoomTemplate room;
    if (!room.Load(root))
        return 0;
    for (const std::int32_t kind : {DUNGEON_KIND_SINGLE_ROOM, DUNGEON_KIND_CAVE, DUNGEON_KIND_DUNGEON}) {
        SDungeonGenParams params;
        params.kind = static_cast<std::uint32_t>(kind);
        params.width = 72;
        params.height = 72;
        params.roomsMin = 1;
        params.roomsMax = 4;
        params.roomSizeMin = 4;
        params.roomSizeMax = 12;
        params.stageCount = 1;
        params.exitDoors = 1;
        SDungeonLayout layout;
        if (BuildDungeonLayout(&room, params, static_cast<std::uint32_t>(size), 0, layout))
            CheckLayout(layout);
        else
            Check(layout.cells.empty() && layout.rooms.empty());
    }
    return 0;
}
