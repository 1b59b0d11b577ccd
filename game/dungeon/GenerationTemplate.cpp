/*
 * Produces the numbers a level is generated from and moves them to and from bytes. A definition is
 * read into a generation template, BuildDungeonGenParams joins that with the level's request, and
 * Write and Read carry the resulting record as 21 words. Ranges are enforced twice: while reading
 * a definition, with a message for each correction, and in Validate, which reports only whether
 * something changed. Both places spell out the same limits, so a limit has to be changed in both.
 */
#include "game/dungeon/GenerationTemplate.h"

#include "core/StringUtils.h"
#include "game/dungeon/DungeonCell.h"
#include "game/world/Archetype.h"

#include <algorithm>
#include <cstdio>

namespace {

// Both limits are inclusive. They are signed 64-bit so that a negative entry compares as negative:
// WIDTH -5 becomes 8, where an unsigned comparison would have turned it into 256.
struct SRange {
    const char* key;
    std::int64_t min;
    std::int64_t max;
};

constexpr SRange kWidth{"WIDTH", 8, 256};
constexpr SRange kHeight{"HEIGHT", 8, 256};
constexpr SRange kRooms{"ROOMS", 1, 64};
constexpr SRange kRoomSize{"ROOM_SIZE", 3, 32};
constexpr SRange kCorridorWidth{"CORRIDOR_WIDTH", 1, 4};
constexpr SRange kExtraLinks{"EXTRA_LINKS", 0, 1000};
constexpr SRange kEnemies{"ENEMIES", 0, 32};
constexpr SRange kStages{"STAGES", 1, 8};

// An absent key returns the passed value without a range check or a message, so the defaults in
// the header have to lie within the ranges themselves. A present WIDTH of 300 is reported and
// returned as 256.
std::uint32_t ReadClamped(const DefinitionBlock::CDefNodeRef& root, const char* fileName, const char* key,
                          const SRange& range, std::uint32_t value)
{
    if (!root.HasParam(key))
        return value;
    const std::int64_t read = root.GetInt(key, static_cast<std::int32_t>(value));
    const std::int64_t clamped = std::clamp(read, range.min, range.max);
    if (clamped != read)
        std::fprintf(stderr, "%s: %s %lld clamped to %lld\n", fileName ? fileName : "?", key,
                     static_cast<long long>(read), static_cast<long long>(clamped));
    return static_cast<std::uint32_t>(clamped);
}

// True when it was already in range.
bool Clamp(std::uint32_t& value, std::uint32_t min, std::uint32_t max)
{
    const std::uint32_t clamped = std::clamp(value, min, max);
    const bool same = clamped == value;
    value = clamped;
    return same;
}

// A maximum below its minimum is raised to it.
bool Order(std::uint32_t min, std::uint32_t& max)
{
    if (max >= min)
        return true;
    max = min;
    return false;
}

} // namespace

// Starts from a default-built template, and each read passes the member's own current value as the
// fallback, so a key missing from this definition can't keep a value from an earlier load.
void SGenerationTemplate::Load(const DefinitionBlock::CDefNodeRef& root, const char* fileName)
{
    *this = SGenerationTemplate();
    width = ReadClamped(root, fileName, "WIDTH", kWidth, width);
    height = ReadClamped(root, fileName, "HEIGHT", kHeight, height);
    roomsMin = ReadClamped(root, fileName, "ROOMS_MIN", kRooms, roomsMin);
    roomsMax = ReadClamped(root, fileName, "ROOMS_MAX", kRooms, roomsMax);
    roomSizeMin = ReadClamped(root, fileName, "ROOM_SIZE_MIN", kRoomSize, roomSizeMin);
    roomSizeMax = ReadClamped(root, fileName, "ROOM_SIZE_MAX", kRoomSize, roomSizeMax);
    corridorWidth = ReadClamped(root, fileName, "CORRIDOR_WIDTH", kCorridorWidth, corridorWidth);
    extraLinks = ReadClamped(root, fileName, "EXTRA_LINKS", kExtraLinks, extraLinks);
    enemiesMin = ReadClamped(root, fileName, "ENEMIES_MIN", kEnemies, enemiesMin);
    enemiesMax = ReadClamped(root, fileName, "ENEMIES_MAX", kEnemies, enemiesMax);
    stages = ReadClamped(root, fileName, "STAGES", kStages, stages);
    // Not clamped, and may be negative.
    xp = root.GetInt("XP", 0);
    flags = root.GetUInt("FLAGS", 0);
    // The maximum is held by reference so that Order changes the member itself. This step needs
    // both ends already clamped: ROOMS_MIN 12 without a ROOMS_MAX meets the default 8, which is
    // raised to 12 and stays in range because the minimum already is.
    const struct {
        const char* key;
        std::uint32_t min;
        std::uint32_t& max;
    } pairs[] = {{"ROOMS_MAX", roomsMin, roomsMax},
                 {"ROOM_SIZE_MAX", roomSizeMin, roomSizeMax},
                 {"ENEMIES_MAX", enemiesMin, enemiesMax}};
    for (const auto& pair : pairs) {
        if (!Order(pair.min, pair.max))
            std::fprintf(stderr, "%s: %s raised to its minimum %u\n", fileName ? fileName : "?", pair.key,
                         pair.min);
    }
}

// When the file can't be loaded, the values held before the call remain.
bool SGenerationTemplate::LoadFromFile(const char* path)
{
    DefinitionBlock::CDefNodeRef root;
    if (!LoadDataDefFile(root, path))
        return false;
    Load(root, path);
    return true;
}

// Corrects the record in place and doesn't stop at the first problem. The door fields, xp and
// reserved are left as they are and don't affect the result.
bool SDungeonGenParams::Validate()
{
    bool ok = true;
    // The call stands to the left of "&& ok" on purpose: with the operands swapped, the first
    // correction would short-circuit the later ones and leave their fields out of range.
    ok = Clamp(kind, DUNGEON_KIND_DUNGEON, DUNGEON_KIND_BOSS) && ok;
    ok = Clamp(width, 8, 256) && ok;
    ok = Clamp(height, 8, 256) && ok;
    ok = Clamp(roomsMin, 1, 64) && ok;
    ok = Clamp(roomsMax, 1, 64) && ok;
    // Comes after both clamps, so a raised maximum can't leave the range.
    ok = Order(roomsMin, roomsMax) && ok;
    ok = Clamp(roomSizeMin, 3, 32) && ok;
    ok = Clamp(roomSizeMax, 3, 32) && ok;
    ok = Order(roomSizeMin, roomSizeMax) && ok;
    ok = Clamp(corridorWidth, 1, 4) && ok;
    ok = Clamp(extraLinks, 0, 1000) && ok;
    ok = Clamp(stageCount, 1, 8) && ok;
    ok = Clamp(enemiesMin, 0, 32) && ok;
    ok = Clamp(enemiesMax, 0, 32) && ok;
    ok = Order(enemiesMin, enemiesMax) && ok;
    // Relies on stageCount being clamped above. Stages count from 0, so with stageCount 3 a
    // destination of 3 loses its flag, and the next check then sets the field to 0.
    if ((flags & kFlagDestinationStage) != 0 && destinationStage >= stageCount) {
        flags &= ~kFlagDestinationStage;
        ok = false;
    }
    // Without the flag the field has just one accepted value, 0.
    if ((flags & kFlagDestinationStage) == 0 && destinationStage != 0) {
        destinationStage = 0;
        ok = false;
    }
    const std::uint32_t known = kFlagRogueLike | kFlagDestinationStage | kFlagFog | kFlagLockUsables;
    if ((flags & ~known) != 0) {
        flags &= known;
        ok = false;
    }
    return ok;
}

namespace {

// The record's words in their order.
constexpr std::uint32_t SDungeonGenParams::*kWords[SDungeonGenParams::kWordCount] = {
    &SDungeonGenParams::flags,       &SDungeonGenParams::destinationStage, &SDungeonGenParams::kind,
    &SDungeonGenParams::width,       &SDungeonGenParams::height,           &SDungeonGenParams::roomsMin,
    &SDungeonGenParams::roomsMax,    &SDungeonGenParams::roomSizeMin,      &SDungeonGenParams::roomSizeMax,
    &SDungeonGenParams::corridorWidth, &SDungeonGenParams::extraLinks,     &SDungeonGenParams::stageCount,
    &SDungeonGenParams::exitDoors,   &SDungeonGenParams::doorCountA,       &SDungeonGenParams::doorCountB,
    &SDungeonGenParams::doorFlagA,   &SDungeonGenParams::doorFlagB,        &SDungeonGenParams::enemiesMin,
    &SDungeonGenParams::enemiesMax,  &SDungeonGenParams::xp,               &SDungeonGenParams::reserved,
};

} // namespace

// The order of kWords is the byte format, so moving an entry breaks exchange with a side using the
// old order. Shifting makes the bytes independent of the host: width is word 3, and 64 is written
// as 0x40 at byte 12 followed by three zeros.
void SDungeonGenParams::Write(std::uint8_t (&out)[kByteSize]) const
{
    for (std::size_t i = 0; i < kWordCount; ++i) {
        const std::uint32_t word = this->*kWords[i];
        for (std::size_t b = 0; b < 4; ++b)
            out[i * 4 + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
}

// Copies the words without any range check, so the caller has to run Validate before using them.
// Bytes past the 84th are ignored.
bool SDungeonGenParams::Read(const std::uint8_t* data, std::uint64_t size)
{
    if (!data || size < kByteSize)
        return false;
    for (std::size_t i = 0; i < kWordCount; ++i)
        this->*kWords[i] = ReadLittleEndian32(data + i * 4);
    return true;
}

SDungeonGenParams BuildDungeonGenParams(std::int32_t kind, const SGenerationTemplate& generation,
                                        const SDungeonGenRequest& request)
{
    SDungeonGenParams params;
    if (request.rogueLike)
        params.flags |= SDungeonGenParams::kFlagRogueLike;
    if (request.fog)
        params.flags |= SDungeonGenParams::kFlagFog;
    if (request.lockUsables)
        params.flags |= SDungeonGenParams::kFlagLockUsables;
    // Stage 0 is a real destination, so the flag, not the number, tells it from having none.
    if (request.destinationStage >= 0) {
        params.flags |= SDungeonGenParams::kFlagDestinationStage;
        params.destinationStage = static_cast<std::uint32_t>(request.destinationStage);
    }
    // A negative kind, such as DungeonKindFromName returns for an unknown name, becomes 0.
    params.kind = kind < 0 ? 0u : static_cast<std::uint32_t>(kind);
    params.width = generation.width;
    params.height = generation.height;
    params.roomsMin = generation.roomsMin;
    params.roomsMax = generation.roomsMax;
    params.roomSizeMin = generation.roomSizeMin;
    params.roomSizeMax = generation.roomSizeMax;
    params.corridorWidth = generation.corridorWidth;
    params.extraLinks = generation.extraLinks;
    params.stageCount = generation.stages;
    params.exitDoors = request.exitDoors;
    params.doorCountA = request.doorCountA;
    params.doorCountB = request.doorCountB;
    params.doorFlagA = request.doorFlagA;
    params.doorFlagB = request.doorFlagB;
    params.enemiesMin = generation.enemiesMin;
    params.enemiesMax = generation.enemiesMax;
    // A negative value keeps its bit pattern: -1 is carried as 4294967295.
    params.xp = static_cast<std::uint32_t>(generation.xp);
    // The result is ignored because the corrections are what matter: a requested destination of 5
    // with three stages is dropped here, and LevelRecord's Read would refuse a record that still
    // needed correcting.
    params.Validate();
    return params;
}
