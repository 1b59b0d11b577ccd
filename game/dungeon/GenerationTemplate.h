#pragma once
// The sizes and counts a generated level is built with, read from
// "GenerationTemplates/<name>.def" and the 84-byte parameter record that the
// server sends so that the client builds the same layout.

#include "core/defs/DefNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SGenerationTemplate {
    std::uint32_t width = 64;
    std::uint32_t height = 64;
    std::uint32_t roomsMin = 4;
    std::uint32_t roomsMax = 8;
    std::uint32_t roomSizeMin = 4;
    std::uint32_t roomSizeMax = 10;
    std::uint32_t corridorWidth = 2;
    // Per mille.
    std::uint32_t extraLinks = 0;
    std::uint32_t enemiesMin = 0;
    std::uint32_t enemiesMax = 0;
    std::uint32_t stages = 1;
    std::int32_t xp = 0;
    std::uint32_t flags = 0;

    // Missing keys keep their defaults; a value outside its range is clamped
    // with one stderr line naming the file and the key.
    void Load(const DefinitionBlock::CDefNodeRef& root, const char* fileName);
    bool LoadFromFile(const char* path);
};

// What the level asks for beside the template.
struct SDungeonGenRequest {
    bool rogueLike = false;
    bool fog = false;
    bool lockUsables = false;
    // Negative: no destination stage.
    std::int32_t destinationStage = -1;
    std::uint32_t exitDoors = 1;
    std::uint32_t doorCountA = 0;
    std::uint32_t doorCountB = 0;
    std::uint32_t doorFlagA = 0;
    std::uint32_t doorFlagB = 0;
};

struct SDungeonGenParams {
    static constexpr std::uint32_t kFlagRogueLike = 0x1;
    static constexpr std::uint32_t kFlagDestinationStage = 0x2;
    static constexpr std::uint32_t kFlagFog = 0x4;
    static constexpr std::uint32_t kFlagLockUsables = 0x8;
    static constexpr std::size_t kWordCount = 21;
    static constexpr std::size_t kByteSize = kWordCount * 4;

    std::uint32_t flags = 0;
    std::uint32_t destinationStage = 0;
    std::uint32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t roomsMin = 0;
    std::uint32_t roomsMax = 0;
    std::uint32_t roomSizeMin = 0;
    std::uint32_t roomSizeMax = 0;
    std::uint32_t corridorWidth = 0;
    std::uint32_t extraLinks = 0;
    std::uint32_t stageCount = 0;
    std::uint32_t exitDoors = 0;
    std::uint32_t doorCountA = 0;
    std::uint32_t doorCountB = 0;
    std::uint32_t doorFlagA = 0;
    std::uint32_t doorFlagB = 0;
    std::uint32_t enemiesMin = 0;
    std::uint32_t enemiesMax = 0;
    std::uint32_t xp = 0;
    std::uint32_t reserved = 0;

    // Brings every field into its range (the client runs it on what the
    // server sends); true when nothing had to change.
    bool Validate();

    // Little-endian words in field order.
    void Write(std::uint8_t (&out)[kByteSize]) const;
    // False (nothing read) when fewer than 84 bytes are given.
    bool Read(const std::uint8_t* data, std::uint64_t size);
};
static_assert(sizeof(SDungeonGenParams) == SDungeonGenParams::kByteSize);

SDungeonGenParams BuildDungeonGenParams(std::int32_t kind, const SGenerationTemplate& generation,
                                        const SDungeonGenRequest& request);
