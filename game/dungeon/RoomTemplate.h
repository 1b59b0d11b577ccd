#pragma once
// A hand-drawn area, "RoomTemplates/<name>.rt": a ROWS list of { ROW "..." }
// entries of equal length, at most 64 x 64:
//   '#' wall, '.' floor, 'S' spawn, 'E' enemy, 'D' door,
//   'C' corridor, 'X' exit door (a floor cell of no room),
//   'a' to 'z' a mark: floor holding the archetype that the MARKS list names
//   for the letter, { *MARK "g" *ARCHETYPE "ENEMY_GRUNT" }.
// A single-area level takes the drawing as one room. A level of rooms takes
// each 4-connected stretch of room floor as a room (room 0 holds the first
// spawn) and each stretch of 'C' and 'D' cells as a corridor between the
// rooms it touches.

#include "core/defs/DefNode.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CRoomTemplate {
public:
    static constexpr std::int32_t kMaxSize = 64;

    enum ECell : char {
        kWall = '#',
        kFloor = '.',
        kSpawn = 'S',
        kEnemy = 'E',
        kDoor = 'D',
        kCorridor = 'C',
        kExit = 'X',
    };

    // False, with a reason in error and the template left empty, for no rows,
    // ragged rows, unknown characters, a mark the MARKS list does not name, a
    // malformed MARKS entry, more than 64 x 64 or no floor.
    bool Load(const DefinitionBlock::CDefNodeRef& root, std::string* error = nullptr);
    bool LoadFromFile(const char* path, std::string* error = nullptr);
    void Clear();

    std::int32_t GetWidth() const { return width; }
    std::int32_t GetHeight() const { return height; }
    // Row by row; '#' outside the template.
    char GetAt(std::int32_t x, std::int32_t y) const;
    // Anything but a wall stands on floor.
    bool IsFloorAt(std::int32_t x, std::int32_t y) const { return GetAt(x, y) != kWall; }
    bool IsLoaded() const { return width > 0; }

    static bool IsMark(char c) { return c >= 'a' && c <= 'z'; }
    // The archetype a mark stands for, null for a letter the list does not name.
    const char* GetMarkArchetype(char mark) const;

private:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<char> cells;
    std::array<std::string, 26> markArchetypes;
};
