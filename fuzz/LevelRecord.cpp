// The level record a client reads from SERVER_START_LOAD_LEVEL, over any
// bytes: what Read accepts must write back as it came, and its parameters
// must build a layout (or fail cleanly) within the grid they name.
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/LevelRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SLevelRecord record;
    if (record.Read(data, size) != ELevelRecordError::NONE)
        return 0;
    std::uint8_t again[SLevelRecord::kByteSize];
    record.Write(again);
    // Bytes after the name's terminator are not kept.
    Check(std::memcmp(again, data, std::strlen(record.templateName) + 1) == 0);
    Check(std::memcmp(again + 64, data + 64, SLevelRecord::kByteSize - 64) == 0);

    SDungeonLayout layout;
    const std::uint32_t stage = record.stage < 0 ? 0u : static_cast<std::uint32_t>(record.stage);
    if (BuildDungeonLayout(nullptr, record.params, record.seed, stage, layout)) {
        Check(layout.width == static_cast<std::int32_t>(record.params.width));
        Check(layout.height == static_cast<std::int32_t>(record.params.height));
        Check(layout.cells.size() == static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    }
    return 0;
}
