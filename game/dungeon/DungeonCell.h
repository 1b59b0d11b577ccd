#pragma once
// The dungeon's vocabulary that the world and the components read before the
// dungeon classes: its kinds, the grid cell, and the mapping between world
// positions and cells (2 x 2 world units each, on the ground plane x, z).

#include "core/math/IntVector.h"
#include "core/math/Vector3.h"

#include <array>
#include <cstdint>

enum EDungeonKind : std::int32_t {
    DUNGEON_KIND_DUNGEON = 0,
    DUNGEON_KIND_CAVE = 1,
    DUNGEON_KIND_EXTERIOR = 2,
    DUNGEON_KIND_SINGLE_ROOM = 3,
    DUNGEON_KIND_BOSS = 4,
};

// DUNGEON and EXTERIOR.
bool DungeonKindUsesRooms(std::int32_t kind);
// DUNGEON and BOSS.
bool IsWideDungeonKind(std::int32_t kind);

// The room id of a position outside the grid.
constexpr std::int32_t kRoomIdOutside = static_cast<std::int32_t>(0x80000000u);
// The room id of a cell inside the grid that belongs to no room.
constexpr std::int32_t kRoomIdNone = -1;

struct SDungeonCell {
    static constexpr std::uint32_t kWall = 0x01;
    // Walls carry it too.
    static constexpr std::uint32_t kNoFloor = 0x02;
    static constexpr std::uint32_t kCorridor = 0x04;
    static constexpr std::uint32_t kObstacle = 0x08;
    static constexpr std::uint32_t kDoor = 0x10;
    static constexpr std::uint32_t kRoomBorder = 0x20;
    static constexpr std::uint32_t kPit = 0x40;
    // What makes a cell not empty: wall, no floor, obstacle, door, pit.
    static constexpr std::uint32_t kNotEmpty = kWall | kNoFloor | kObstacle | kDoor | kPit;
    static_assert(kNotEmpty == 0x5b);

    std::uint32_t flags = 0;
    // Negative when the cell belongs to no room.
    std::int32_t roomId = kRoomIdNone;

    bool IsEmpty() const { return (flags & kNotEmpty) == 0; }
};

// The four cells that share a side with the cell: east, west, south, north.
inline std::array<CIntVector2, 4> SideNeighbours(const CIntVector2& cell)
{
    return {CIntVector2(cell.x + 1, cell.y), CIntVector2(cell.x - 1, cell.y), CIntVector2(cell.x, cell.y + 1),
            CIntVector2(cell.x, cell.y - 1)};
}

// (floor(x / 2), floor(z / 2)); coordinates beyond the 32-bit range (and NaN)
// give a cell far outside any grid instead of an undefined conversion.
CIntVector2 WorldToCell(const CVector3& position);
// The cell's centre on the ground: ((x + 0.5) * 2, 0, (y + 0.5) * 2).
CVector3 CellToWorld(const CIntVector2& cell);

// A grid of cells, row by row, held elsewhere.
struct SDungeonGridView {
    const SDungeonCell* cells = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Null outside the grid (and for an empty view).
    const SDungeonCell* GetCell(const CIntVector2& cell) const;
    // True outside the grid or on a cell without floor.
    bool IsNoFloorAt(const CVector3& position) const;
    // kRoomIdOutside outside the grid, kRoomIdNone on a cell of no room.
    std::int32_t GetRoomIdAt(const CVector3& position) const;
};
