#pragma once
// The grid of a generated level, built from its parameters and a seed alone:
// the server and every client build the same cells from the same inputs.
// Integers only, one generator of its own, every loop bounded.

#include "core/math/IntVector.h"
#include "game/dungeon/DungeonCell.h"
#include "game/dungeon/GenerationTemplate.h"

#include <cstdint>
#include <vector>

class CRoomTemplate;

struct SDungeonRoom {
    // The floor rectangle, in cells.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    CIntVector2 centre;
};

struct SDungeonCorridor {
    std::int32_t id = 0;
    std::int32_t roomA = 0;
    std::int32_t roomB = 0;
};

// A cell of a hand-drawn level that holds a named archetype: the room
// template's letter for it.
struct SDungeonMark {
    CIntVector2 cell;
    char mark = 0;
};

struct SDungeonLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Row by row, y * width + x.
    std::vector<SDungeonCell> cells;
    // Beside each cell: the id of the corridor carved through it, -1 for none.
    std::vector<std::int32_t> corridorIds;
    std::vector<SDungeonRoom> rooms;
    std::vector<SDungeonCorridor> corridors;
    // First corridor cells outside a room, where a door may stand.
    std::vector<CIntVector2> doorSlots;
    std::vector<CIntVector2> spawnCells;
    // Where enemies stand: a room template's marks, else per room a draw of
    // enemies min to max cells off the room's border.
    std::vector<CIntVector2> enemyCells;
    // A room template's exit door cells and marks.
    std::vector<CIntVector2> exitSlots;
    std::vector<SDungeonMark> marks;
    // Where an exit door leading to this stage puts the player.
    CIntVector2 destination;
    std::int32_t exitRoom = -1;

    SDungeonGridView GetView() const
    {
        return {cells.data(), width, height};
    }
    const SDungeonCell& At(std::int32_t x, std::int32_t y) const
    {
        return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// The 32-bit finaliser over seed ^ (0x9E3779B9 * (stage + 1)).
std::uint32_t MixDungeonSeed(std::uint32_t seed, std::uint32_t stage);

// False, the layout left empty, when not one room can be placed or the room
// template does not fit the grid. The parameters are validated on a copy
// first. roomTemplate (may be null) is the area of the single-area kinds and
// the drawn rooms and corridors of the kinds with rooms.
bool BuildDungeonLayout(const CRoomTemplate* roomTemplate, const SDungeonGenParams& params, std::uint32_t seed,
                        std::uint32_t stage, SDungeonLayout& layout);
