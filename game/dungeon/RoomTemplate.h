#pragma once
// A hand-drawn room, "RoomTemplates/<name>.rt": a ROWS list of { ROW "..." }
// entries of equal length, '#' wall, '.' floor, 'S' spawn, 'E' enemy,
// 'D' door, at most 64 x 64.

#include "core/defs/DefNode.h"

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
    };

    // False, with a reason in error and the template left empty, for no rows,
    // ragged rows, unknown characters, more than 64 x 64 or no floor.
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

private:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<char> cells;
};
