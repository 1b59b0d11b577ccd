#pragma once
// The text picture of a layout that LEVEL_DEBUG asks for: one character per
// cell, a row per line, and a legend of the rooms below. It goes to the save
// folder because the data folder may be read-only.

#include "game/dungeon/DungeonLayout.h"

#include <cstdint>
#include <string>

// '#' wall, ' ' no floor, '=' corridor, '+' door slot, '@' spawn, '!' enemy,
// '.' floor of no room; a room's floor shows its symbol from the legend.
std::string FormatDungeonLayout(const SDungeonLayout& layout);

// "DebugFiles/Level_<level>.txt" under the save folder (ending in '/'), the
// folder made when missing, written through a temporary file. A failure
// prints one line and gives false.
bool WriteDungeonLayoutDump(const SDungeonLayout& layout, std::uint32_t level, const std::string& saveFolder);
