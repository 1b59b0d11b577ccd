/*
 * Supplies the run map's lookup keys, grid sizes and fixed-layout run record. Themes are resolved
 * through one table by index, while parameters get their grid from the run type and their seed
 * from the performance counter. Write and Read mirror each other byte for byte, so a change to one
 * offset or field must be made in both.
 */
#include "game/runmap/RunMapTypes.h"

#include "core/StringUtils.h"
#include "core/math/Timer.h"

#include <cstring>

namespace {

struct SThemeKeys {
    const char* levelName;
    const char* icon;
};

// Indexed directly by ERunMapTheme, so the rows must keep the enum's order; a row inserted in the
// middle would shift the keys of every later theme.
constexpr SThemeKeys kThemeKeys[] = {
    {"TEXT_LEVEL_CEMETERY", "CEMENTERY"},    {"TEXT_LEVEL_SWAMP", "SWAMP"},
    {"TEXT_LEVEL_JUNGLE", "JUNGLE"},         {"TEXT_LEVEL_LAVA", "LAVA"},
    {"TEXT_LEVEL_BONES", "QUEST_BONES"},     {"TEXT_LEVEL_FLOWERS", "QUEST_FLOWERS"},
    {"TEXT_LEVEL_FEATHERS", "QUEST_FEATHERS"}, {"TEXT_LEVEL_RUM", "QUEST_RUM"},
    {"TEXT_LEVEL_SPIDERS", "QUEST_BUTTS"},   {"TEXT_LEVEL_ESBIRRO1", "Q3_ESBIRRO1"},
    {"TEXT_LEVEL_ESBIRRO2", "Q3_ESBIRRO2"},  {"TEXT_LEVEL_ESBIRRO3", "Q3_ESBIRRO3"},
    {"TEXT_LEVEL_ESBIRRO4", "Q3_ESBIRRO4"},  {"TEXT_LEVEL_UNKNOWN", "DEFAULT"},
};
constexpr std::int32_t kThemeCount = static_cast<std::int32_t>(sizeof(kThemeKeys) / sizeof(kThemeKeys[0]));

const SThemeKeys& KeysOf(std::int32_t theme)
{
    // With 14 rows, 13 is the last valid index: both -1 and 14 fall back to row 13.
    return kThemeKeys[theme >= 0 && theme < kThemeCount ? theme : RUN_MAP_THEME_UNKNOWN];
}

std::uint32_t CounterSeed() { return static_cast<std::uint32_t>(GetPerformanceCounter()); }

} // namespace

const char* GetRunMapThemeLevelName(std::int32_t theme) { return KeysOf(theme).levelName; }

const char* GetRunMapThemeIcon(std::int32_t theme) { return KeysOf(theme).icon; }

void SRunMapParams::Init(std::uint8_t type)
{
    runType = type;
    seed = CounterSeed();
    currentNode = 0;
    SetForType(type);
}

// Sets the grid only; run type, seed and current node stay as they were. The largest grid, 10 by
// 3, gives 30 nodes, which fits the record's 48 slots.
void SRunMapParams::SetForType(std::uint8_t type)
{
    rows = kRows;
    switch (type) {
    case 0:
    case 1: columns = 7; break;
    case 3: columns = 5; break;
    case 4: columns = 6; break;
    default: columns = 10; break;
    }
}

SRunInfo::SRunInfo() : seed(CounterSeed()) {}

void SRunInfo::Write(std::uint8_t (&out)[kSize]) const
{
    out[0] = columns;
    out[1] = rows;
    // Low byte first: level 300 (0x012C) is stored as 0x2C, then 0x01.
    out[kPlayerLevelOffset] = static_cast<std::uint8_t>(playerLevel & 0xFF);
    out[kPlayerLevelOffset + 1] = static_cast<std::uint8_t>(playerLevel >> 8);
    WriteLittleEndian32(out + kSeedOffset, seed);
    out[kCurrentNodeOffset] = currentNode;
    out[kRunTypeOffset] = runType;
    std::memcpy(out + kNodeStatesOffset, nodeStates, kMaxNodes);
    std::memcpy(out + kChallengesOffset, challenges, kMaxNodes);
    out[kProgressOffset] = questProgress;
    out[kProgressOffset + 1] = reserved;
}

bool SRunInfo::Read(const std::uint8_t* bytes, std::size_t size)
{
    // Checked before the first assignment, so a rejected buffer leaves the record untouched and
    // the fixed offsets below stay within the 108 bytes.
    if (!bytes || size != kSize)
        return false;
    columns = bytes[0];
    rows = bytes[1];
    playerLevel = static_cast<std::uint16_t>(bytes[kPlayerLevelOffset] | (bytes[kPlayerLevelOffset + 1] << 8));
    seed = ReadLittleEndian32(bytes + kSeedOffset);
    currentNode = bytes[kCurrentNodeOffset];
    runType = bytes[kRunTypeOffset];
    std::memcpy(nodeStates, bytes + kNodeStatesOffset, kMaxNodes);
    std::memcpy(challenges, bytes + kChallengesOffset, kMaxNodes);
    questProgress = bytes[kProgressOffset];
    reserved = bytes[kProgressOffset + 1];
    return true;
}
