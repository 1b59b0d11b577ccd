/*
 * Converts between world positions and grid cells and answers floor and room queries on a borrowed
 * grid. The position queries go through WorldToCell and then GetCell, whose null for an outside
 * cell each of them turns into its own answer.
 */
#include "game/dungeon/DungeonCell.h"

#include <cmath>

namespace {

std::int32_t FloorToCell(float coordinate)
{
    // Floor, not truncation: -0.5 belongs to cell -1, while a plain cast would put it in cell 0.
    const double cell = std::floor(static_cast<double>(coordinate) / 2.0);
    // Written as a negated comparison because every comparison with NaN is false.
    if (!(cell >= -2147483648.0))
        return INT32_MIN; // NaN lands here too
    if (cell > 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(cell);
}

} // namespace

bool DungeonKindUsesRooms(std::int32_t kind)
{
    return kind == DUNGEON_KIND_DUNGEON || kind == DUNGEON_KIND_EXTERIOR;
}

bool IsWideDungeonKind(std::int32_t kind)
{
    return kind == DUNGEON_KIND_DUNGEON || kind == DUNGEON_KIND_BOSS;
}

CIntVector2 WorldToCell(const CVector3& position)
{
    return {FloorToCell(position.x), FloorToCell(position.z)};
}

CVector3 CellToWorld(const CIntVector2& cell)
{
    return {(static_cast<float>(cell.x) + 0.5f) * 2.0f, 0.0f, (static_cast<float>(cell.y) + 0.5f) * 2.0f};
}

const SDungeonCell* SDungeonGridView::GetCell(const CIntVector2& cell) const
{
    if (!cells || cell.x < 0 || cell.y < 0 || cell.x >= width || cell.y >= height)
        return nullptr;
    // The index is computed in 64 bits so that a large grid cannot overflow it.
    return &cells[static_cast<std::int64_t>(cell.y) * width + cell.x];
}

bool SDungeonGridView::IsNoFloorAt(const CVector3& position) const
{
    const SDungeonCell* cell = GetCell(WorldToCell(position));
    return !cell || (cell->flags & SDungeonCell::kNoFloor) != 0;
}

std::int32_t SDungeonGridView::GetRoomIdAt(const CVector3& position) const
{
    const SDungeonCell* cell = GetCell(WorldToCell(position));
    if (!cell)
        return kRoomIdOutside;
    return cell->roomId < 0 ? kRoomIdNone : cell->roomId;
}
