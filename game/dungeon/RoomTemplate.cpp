/*
 * Reads a drawn room from definition rows into a flat array of characters, checking each one on
 * the way. Load gathers marks and cells in locals and stores them only after the last check, so a
 * refused drawing leaves an empty template. The getters rely on those checks and answer bad
 * coordinates or letters with a wall or null.
 */
#include "game/dungeon/RoomTemplate.h"

#include "game/world/Archetype.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsDrawnCell(char c)
{
    // strchr also matches the terminator, so '\0' has to be ruled out first.
    return c != '\0' && std::strchr("#.SEDCX", c) != nullptr;
}

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

void CRoomTemplate::Clear()
{
    width = 0;
    height = 0;
    cells.clear();
    markArchetypes.fill(std::string());
}

const char* CRoomTemplate::GetMarkArchetype(char mark) const
{
    if (!IsMark(mark))
        return nullptr;
    const std::string& name = markArchetypes[static_cast<std::size_t>(mark - 'a')];
    return name.empty() ? nullptr : name.c_str();
}

char CRoomTemplate::GetAt(std::int32_t x, std::int32_t y) const
{
    // With width and height 0 this covers all coordinates, so an empty template reads as solid
    // wall.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return kWall;
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

bool CRoomTemplate::Load(const DefinitionBlock::CDefNodeRef& root, std::string* error)
{
    Clear();
    const DefinitionBlock::CDefNodeRef rows = root.GetChild("ROWS");
    const std::uint32_t rowCount = rows.GetChildCount();
    if (rowCount == 0)
        return Fail(error, "no rows");
    if (rowCount > static_cast<std::uint32_t>(kMaxSize))
        return Fail(error, "more than 64 rows");
    // Filled before the rows are read, since each letter in a row is checked against it. An empty
    // string means the letter is not named.
    std::array<std::string, 26> marks;
    const DefinitionBlock::CDefNodeRef markList = root.GetChild("MARKS");
    for (std::uint32_t i = 0; i < markList.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef entry = markList.GetChildAt(i);
        const char* mark = entry.GetString("MARK", "");
        const char* archetype = entry.GetString("ARCHETYPE", "");
        // An empty MARK fails on its first character, so the second is not read past the end.
        if (!IsMark(mark[0]) || mark[1] != '\0')
            return Fail(error, "mark " + std::to_string(i) + " is not one letter from a to z");
        if (!*archetype)
            return Fail(error, std::string("mark '") + mark[0] + "' names no archetype");
        // 'g' goes to index 6. A letter listed twice keeps its last archetype.
        marks[static_cast<std::size_t>(mark[0] - 'a')] = archetype;
    }
    std::vector<char> read;
    std::size_t rowWidth = 0;
    bool anyFloor = false;
    for (std::uint32_t y = 0; y < rowCount; ++y) {
        const char* row = rows.GetChildAt(y).GetString("ROW", "");
        const std::size_t length = std::strlen(row);
        // The first row sets the width that the others must match.
        if (y == 0)
            rowWidth = length;
        if (length == 0 || length != rowWidth)
            return Fail(error, "row " + std::to_string(y) + " is empty or of another length");
        if (length > static_cast<std::size_t>(kMaxSize))
            return Fail(error, "row " + std::to_string(y) + " is longer than 64");
        for (std::size_t x = 0; x < length; ++x) {
            if (IsMark(row[x]) && marks[static_cast<std::size_t>(row[x] - 'a')].empty())
                return Fail(error, "row " + std::to_string(y) + " uses mark '" + row[x] + "', which MARKS does not name");
            if (!IsMark(row[x]) && !IsDrawnCell(row[x]))
                return Fail(error, "row " + std::to_string(y) + " has an unknown character");
            // Marks, doors and corridors count as floor here too, not just '.'.
            anyFloor = anyFloor || row[x] != kWall;
        }
        read.insert(read.end(), row, row + length);
    }
    if (!anyFloor)
        return Fail(error, "no floor");
    cells = std::move(read);
    markArchetypes = std::move(marks);
    width = static_cast<std::int32_t>(rowWidth);
    height = static_cast<std::int32_t>(rowCount);
    return true;
}

bool CRoomTemplate::LoadFromFile(const char* path, std::string* error)
{
    // Needed here as well: when the file cannot be read, Load and its own Clear are not reached.
    Clear();
    DefinitionBlock::CDefNodeRef root;
    if (!LoadDataDefFile(root, path))
        return Fail(error, "cannot be read");
    return Load(root, error);
}
