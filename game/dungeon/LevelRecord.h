#pragma once
// The level the server asks every client to build (SERVER_START_LOAD_LEVEL):
// the template, the level's identity and the three generation values, with
// the generation parameters beside them. 168 bytes, little-endian.

#include "game/dungeon/GenerationTemplate.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The TYPE of a stage of the level-info table.
enum ELevelType : std::int32_t {
    LEVEL_TYPE_NONE = 0,
    LEVEL_TYPE_MAIN_LEVEL = 1,
    LEVEL_TYPE_DUNGEON = 2,
    LEVEL_TYPE_SPECIAL_ROOM = 3,
    LEVEL_TYPE_BOSS_ROOM1 = 4,
    LEVEL_TYPE_BOSS_ROOM2 = 5,
    LEVEL_TYPE_BOSS_ROOM3 = 6,
    LEVEL_TYPE_VENDOR_ROOM = 7,
    LEVEL_TYPE_GOD_ROOM = 8,
    LEVEL_TYPE_DEATHMATCH = 9,
    LEVEL_TYPE_KOTH = 10,
    LEVEL_TYPE_CTF = 11,
    LEVEL_TYPE_SURVIVAL = 12,
    LEVEL_TYPE_CHALLENGE = 13,
    LEVEL_TYPE_MAZE = 14,
    LEVEL_TYPE_COUNT = 15,
};

enum class ELevelRecordError : std::int32_t {
    NONE = 0,
    SIZE,
    NAME,
    LEVEL_TYPE,
    STAGE,
    PARAMS,
};

struct SLevelRecord {
    static constexpr std::size_t kByteSize = 168;
    static constexpr std::size_t kNameSize = 64;
    static constexpr std::int16_t kMinStage = -1;
    static constexpr std::int16_t kMaxStage = 7;

    // Terminated; a dungeon template name.
    char templateName[kNameSize] = {};
    std::uint32_t templateCrc = 0;
    std::uint8_t levelType = LEVEL_TYPE_NONE;
    std::uint8_t levelIndex = 0;
    std::uint8_t theme = 0;
    std::uint8_t variant = 0;
    std::int16_t stage = -1;
    std::uint16_t worldInstance = 0;
    std::uint32_t bossId = 0;
    std::uint32_t seed = 0;
    SDungeonGenParams params;

    // False (the name left as it was) for a name that does not fit.
    bool SetTemplateName(const std::string& name);
    std::string GetTemplateName() const;

    void Write(std::uint8_t (&out)[kByteSize]) const;
    // Exactly kByteSize bytes. Every field is checked before anything is kept:
    // a refused record leaves this one as it was.
    ELevelRecordError Read(const std::uint8_t* data, std::uint64_t size);
};

const char* LevelRecordErrorText(ELevelRecordError error);
