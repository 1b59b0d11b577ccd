/*
 * Supplies the layout tests with one standard set of generation parameters and a hash that reduces
 * a layout's cells to a single comparable number.
 */
#pragma once
// Parameters and checks shared by the layout tests.

#include "game/dungeon/DungeonLayout.h"

#include <cstdint>

namespace DungeonLayoutTest {

inline SDungeonGenParams Params(std::int32_t kind, std::uint32_t width, std::uint32_t rooms)
{
    SDungeonGenParams params;
    params.kind = static_cast<std::uint32_t>(kind);
    params.width = width;
    params.height = width;
    // Half the maximum but never below 1: 12 rooms give a range of 6 to 12, and 1 room gives 1 to
    // 1.
    params.roomsMin = rooms / 2 > 0 ? rooms / 2 : 1;
    params.roomsMax = rooms;
    params.roomSizeMin = 4;
    params.roomSizeMax = 10;
    params.corridorWidth = 2;
    params.extraLinks = 300;
    params.stageCount = 1;
    params.exitDoors = 1;
    return params;
}

// FNV-1a over each cell's flags and room id, little-endian.
inline std::uint64_t HashCells(const SDungeonLayout& layout)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto add = [&hash](std::uint32_t word) {
        for (int b = 0; b < 4; ++b) {
            // Shifting takes the low byte first on any host, so stored hashes do not depend on its
            // byte order.
            hash ^= (word >> (8 * b)) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    };
    for (const SDungeonCell& cell : layout.cells) {
        add(cell.flags);
        add(static_cast<std::uint32_t>(cell.roomId));
    }
    return hash;
}

} // namespace DungeonLayoutTest
