#pragma once
// The kinds of game message between a client and its server. A message goes
// out as its wire id (the kind's index plus 1) and its payload; a receiver
// takes only a known kind, sent in the right direction, with a payload within
// the kind's bounds.

#include <cstdint>

enum class ENetMessage : std::uint8_t {
    CONNECTION_ACCEPTED,
    SERVER_LEAVE,
    SERVER_START_LOAD_LEVEL,
    CLIENT_LEVEL_LOADED,
    SERVER_END_LOAD_LEVEL,
    SERVER_MAP_CHANGE,
    SERVER_SNAPSHOT,
    CLIENT_INPUT,
    LOGIC_COMMAND,
    LOGIC_COMMAND_2,
    CHAT,
    SEND_LOCAL_INFO,
    MATCH_STATE,
    GAME_END,
    GAME_RESTART_NOTIFY,
    GAME_RESTART_START,
    CLIENT_REQUEST_STATE,
    DEBUG_CHANGE_LEVEL,
    GAME_RESTART_END,
    GO_TO_MAP,
    UPDATE_DUNGEON_MASTER_INFO,
    CLIENT_ENTER_LEVEL_FROM_MAP,
    GOTONODE_MAP,
    UNLOCK_MAP,
    TEST_END_OF_ALPHA,
    SHOW_CHALLENGE_WINDOW,
    SHOW_CHALLENGE_RESULT_WINDOW,
    HIDE_CHALLENGE_WINDOWS,
    END_OF_DEMO,
    END_OF_QUEST,
    DEBUG_LOAD_LEVEL_FROM_INFO,
    REQUEST_MATCH_END_COUNTDOWN,
    REWARD_MEDALS,
    REWARD_GOLD,
    REWARD_XP,
    REWARD_UNLOCKMASK,
    // 37 to 53 are reserved: no receiver takes them.
    FIRST_RESERVED,
    COUNT = 53,
};

enum class ENetDirection : std::uint8_t {
    ToClient = 1,
    ToServer = 2,
    Both = ToClient | ToServer,
};

struct SNetMessageInfo {
    const char* name;
    ENetDirection direction;
    std::uint32_t minPayload;
    std::uint32_t maxPayload;
};

// Bound of a payload no narrower rule covers yet: what a 16-bit length holds.
inline constexpr std::uint32_t kMaxNetMessagePayload = 0xFFFF;
// A logic command: its 16-bit id and at most this many bytes.
inline constexpr std::uint32_t kMaxLogicCommandPayload = 1024;

inline constexpr std::uint8_t GetWireId(ENetMessage kind) { return static_cast<std::uint8_t>(kind) + 1; }
// The kind of a wire id; false for 0, a reserved or an unknown id.
bool GetNetMessageFromWireId(std::uint32_t wireId, ENetMessage& out);
// The row of a kind that is not reserved, else null.
const SNetMessageInfo* GetNetMessageInfo(ENetMessage kind);
// Whether a receiver takes the message: a known wire id, sent towards it, of
// a payload size within the kind's bounds.
bool IsNetMessageAccepted(std::uint32_t wireId, ENetDirection towards, std::uint64_t payloadSize);
