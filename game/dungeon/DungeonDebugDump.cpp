/*
 * Renders a dungeon layout as a text picture with a room list, and writes it to a file per level.
 * FormatDungeonLayout draws the cells first, then overlays the marks, and WriteDungeonLayoutDump
 * stores that text under a temporary name before giving it the final one.
 */
#include "game/dungeon/DungeonDebugDump.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr char kRoomSymbols[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t kRoomSymbolCount = sizeof(kRoomSymbols) - 1;

char RoomSymbol(std::int32_t room)
{
    // Symbols repeat after 62 rooms: room 62 shows as 0 again. Callers pass only non-negative ids.
    return kRoomSymbols[static_cast<std::size_t>(room) % kRoomSymbolCount];
}

} // namespace

std::string FormatDungeonLayout(const SDungeonLayout& layout)
{
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t height = static_cast<std::size_t>(layout.height);
    // The loops below index by width and height, so a cell list of another size gives an empty
    // text.
    if (layout.cells.size() != width * height)
        return std::string();
    std::string picture(width * height, ' ');
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const SDungeonCell& cell = layout.cells[i];
        // Walls carry the no-floor flag too, so they must be tested first or they would show as
        // blanks.
        if ((cell.flags & SDungeonCell::kWall) != 0)
            picture[i] = '#';
        else if ((cell.flags & SDungeonCell::kNoFloor) != 0)
            picture[i] = ' ';
        else if ((cell.flags & SDungeonCell::kCorridor) != 0)
            picture[i] = '=';
        else if (cell.roomId >= 0)
            picture[i] = RoomSymbol(cell.roomId);
        else
            picture[i] = '.';
    }
    // Marks off the grid are dropped. Later marks overwrite earlier ones, so a spawn cell shows
    // over an enemy cell, and that over a door slot.
    const auto mark = [&](const CIntVector2& at, char symbol) {
        if (at.x >= 0 && at.y >= 0 && at.x < layout.width && at.y < layout.height)
            picture[static_cast<std::size_t>(at.y) * width + static_cast<std::size_t>(at.x)] = symbol;
    };
    for (const CIntVector2& at : layout.doorSlots)
        mark(at, '+');
    for (const CIntVector2& at : layout.enemyCells)
        mark(at, '!');
    for (const CIntVector2& at : layout.spawnCells)
        mark(at, '@');

    std::string text;
    // Only an estimate to save reallocations; the text can still grow past it.
    text.reserve(picture.size() + height + 64 * (layout.rooms.size() + 4));
    char line[160];
    std::snprintf(line, sizeof(line), "%d x %d cells, %zu rooms, %zu corridors, exit room %d\n", layout.width,
                  layout.height, layout.rooms.size(), layout.corridors.size(), layout.exitRoom);
    text += line;
    // Row 0 comes first, so z grows down the page.
    for (std::size_t y = 0; y < height; ++y) {
        text.append(picture, y * width, width);
        text += '\n';
    }
    for (std::size_t r = 0; r < layout.rooms.size(); ++r) {
        const SDungeonRoom& room = layout.rooms[r];
        std::snprintf(line, sizeof(line), "%c room %zu: %d,%d %dx%d centre %d,%d\n", RoomSymbol(static_cast<std::int32_t>(r)),
                      r, room.x, room.y, room.width, room.height, room.centre.x, room.centre.y);
        text += line;
    }
    return text;
}

bool WriteDungeonLayoutDump(const SDungeonLayout& layout, std::uint32_t level, const std::string& saveFolder)
{
    const std::string folder = saveFolder + "DebugFiles/";
    char fileName[48];
    std::snprintf(fileName, sizeof(fileName), "Level_%u.txt", level);
    const std::string path = folder + fileName;
    const std::string temporary = path + ".tmp";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string text = FormatDungeonLayout(layout);
    // An empty save folder is treated as a failure to open.
    std::FILE* file = saveFolder.empty() ? nullptr : std::fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr;
    if (file) {
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // The close stands first in the expression so that it runs even after a short write; its
        // result counts because buffered data may fail only then.
        ok = std::fclose(file) == 0 && ok;
        // The final name is given only to a file written and closed in full; otherwise the
        // temporary is removed.
        ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
        if (!ok)
            std::remove(temporary.c_str());
    }
    if (!ok)
        std::fprintf(stderr, "dungeon: cannot write the level dump %s\n", path.c_str());
    return ok;
}
