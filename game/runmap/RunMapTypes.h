#pragma once
// The records of the run map: the parameters its graph is built from, one
// node per grid cell, the node flags and level themes, and the 108-byte run
// record that the server sends to its clients.

#include <cstddef>
#include <cstdint>
#include <vector>

// Node indexes are bytes; this one stands for no node wherever one is stored.
inline constexpr std::uint8_t kNoRunMapNode = 255;

// Copied whole; also the head of the client's record.
struct SRunMapParams {
    static constexpr std::uint8_t kRows = 3;

    // The run type's grid, a performance-counter seed, current node 0.
    void Init(std::uint8_t type);
    // Three rows; 7 columns for run types 0 and 1, 5 for 3, 6 for 4, else 10.
    void SetForType(std::uint8_t type);

    std::uint8_t columns = 0;
    std::uint8_t rows = 0;
    std::uint8_t currentNode = 0; // 0 on the server; the current node in the client's record
    std::uint8_t runType = 0;     // the main quest index
    std::uint32_t seed = 0;
};

enum ERunMapNodeFlag : std::uint32_t {
    NODE_BOSS = 0x10,
    NODE_PLAYER_START = 0x40,
    NODE_MODIFIERS = 0x100,
    NODE_CHALLENGE = 0x800,
    NODE_VENDOR = 0x1000,
    NODE_GOD = 0x2000,
    NODE_MAZE = 0x4000,
    NODE_PROGRESS = 0x20000, // completing it advances the quest by one
    NODE_END = 0x40000,      // completing it completes the main quest
};

enum ERunMapTheme : std::int32_t {
    RUN_MAP_THEME_CEMETERY = 0,
    RUN_MAP_THEME_SWAMP = 1,
    RUN_MAP_THEME_JUNGLE = 2,
    RUN_MAP_THEME_LAVA = 3,
    RUN_MAP_THEME_BONES = 4,
    RUN_MAP_THEME_FLOWERS = 5,
    RUN_MAP_THEME_FEATHERS = 6,
    RUN_MAP_THEME_RUM = 7,
    RUN_MAP_THEME_SPIDERS = 8,
    RUN_MAP_THEME_ESBIRRO1 = 9,
    RUN_MAP_THEME_ESBIRRO2 = 10,
    RUN_MAP_THEME_ESBIRRO3 = 11,
    RUN_MAP_THEME_ESBIRRO4 = 12,
    RUN_MAP_THEME_UNKNOWN = 13,
};

// The level-name text key and the map icon key of a theme; any value outside
// the table gives the unknown theme's keys.
const char* GetRunMapThemeLevelName(std::int32_t theme);
const char* GetRunMapThemeIcon(std::int32_t theme);

// One grid cell; node i sits in column i mod columns and row i div columns.
struct SRunMapNode {
    explicit SRunMapNode(std::uint8_t nodeIndex = 0) : index(nodeIndex) {}

    bool IsBoss() const { return (flags & NODE_BOSS) != 0; }
    bool IsChallenge() const { return (flags & NODE_CHALLENGE) != 0; }
    bool IsVendor() const { return (flags & NODE_VENDOR) != 0; }
    bool IsGod() const { return (flags & NODE_GOD) != 0; }
    bool IsMaze() const { return (flags & NODE_MAZE) != 0; }
    // A vendor, a god or a challenge: a stop that never blocks the way.
    bool IsSpecialStop() const { return IsVendor() || IsGod() || IsChallenge(); }

    std::int32_t theme = RUN_MAP_THEME_UNKNOWN;
    std::uint32_t flags = 0; // ERunMapNodeFlag
    std::uint8_t index;
    std::int32_t level = 1;   // difficulty of the node's level
    std::int32_t variant = 1; // column, quest theme or henchman; 0 for bosses and stops
    std::uint8_t open = 0;
    std::uint8_t done = 0;
    std::uint8_t locked = 1; // no node in this cell: never drawn, never linked
    // The level's optional exits: up to two doors of each count, one of each flag.
    std::int32_t doorCountA = 0;
    std::int32_t doorCountB = 0;
    std::int32_t reserved = 0;
    std::int32_t doorFlagA = 0;
    std::int32_t doorFlagB = 0;
    std::uint8_t bossId = 0;   // 1 to 5 on a boss node
    std::uint8_t bossKind = 0; // 1 mid-run, 2 final
    std::int32_t challengeIndex = 0; // only its low byte travels
    // Every link is stored on both nodes.
    std::vector<std::uint8_t> links;
};

// The wire record of GO_TO_MAP and UPDATE_DUNGEON_MASTER_INFO, little-endian:
// columns, rows, the players' level (u16), seed (u32), current node, run
// type, 48 node states (bit 0 open, bit 1 done), 48 challenge bytes, quest
// progress, one reserved byte.
struct SRunInfo {
    static constexpr std::size_t kSize = 108;
    static constexpr std::size_t kMaxNodes = 48;
    static constexpr std::size_t kPlayerLevelOffset = 2;
    static constexpr std::size_t kSeedOffset = 4;
    static constexpr std::size_t kCurrentNodeOffset = 8;
    static constexpr std::size_t kRunTypeOffset = 9;
    static constexpr std::size_t kNodeStatesOffset = 10;
    static constexpr std::size_t kChallengesOffset = 58;
    static constexpr std::size_t kProgressOffset = 106;
    static constexpr std::uint8_t kStateOpen = 0x01;
    static constexpr std::uint8_t kStateDone = 0x02;

    // All zero but a fresh performance-counter value in the seed.
    SRunInfo();

    void Write(std::uint8_t (&out)[kSize]) const;
    // False (and nothing changed) unless size is exactly kSize.
    bool Read(const std::uint8_t* bytes, std::size_t size);

    std::uint8_t columns = 0;
    std::uint8_t rows = 0;
    // The level the server started the run with, so that every client's
    // map shows the level numbers the server plays.
    std::uint16_t playerLevel = 0;
    std::uint32_t seed = 0;
    std::uint8_t currentNode = 0;
    std::uint8_t runType = 0;
    std::uint8_t nodeStates[kMaxNodes] = {};
    std::uint8_t challenges[kMaxNodes] = {};
    std::uint8_t questProgress = 0;
    std::uint8_t reserved = 0;
};
