/*
 * Decides from id, direction and size alone, against one constant table, whether a message is
 * taken. IsNetMessageAccepted turns the wire id into a kind, fetches that kind's row and then
 * tests the row's direction and payload bounds; the first step that fails refuses the message. The
 * table is indexed by the enum's value, so both lists must keep the same order.
 */
#include "game/session/NetMessage.h"

namespace {

constexpr ENetDirection C = ENetDirection::ToClient;
constexpr ENetDirection S = ENetDirection::ToServer;
constexpr ENetDirection B = ENetDirection::Both;
constexpr std::uint32_t kAny = kMaxNetMessagePayload;
// The 2 bytes hold the command's id, so the largest logic message is 2 + 1024 = 1026 bytes.
constexpr std::uint32_t kLogic = 2 + kMaxLogicCommandPayload;
constexpr std::uint32_t kRunInfo = 108;

// Equal bounds demand an exact size. A kind added to the enum without a row here would shift later
// rows or leave a zeroed one, whose direction of 0 matches no receiver.
constexpr SNetMessageInfo kMessages[static_cast<int>(ENetMessage::FIRST_RESERVED)] = {
    {"CONNECTION_ACCEPTED", C, 0, kAny},
    {"SERVER_LEAVE", C, 0, kAny},
    {"SERVER_START_LOAD_LEVEL", C, 0, kAny},
    {"CLIENT_LEVEL_LOADED", S, 0, kAny},
    {"SERVER_END_LOAD_LEVEL", C, 0, kAny},
    {"SERVER_MAP_CHANGE", C, 0, kAny},
    {"SERVER_SNAPSHOT", C, 0, kAny},
    {"CLIENT_INPUT", S, 0, kAny},
    {"LOGIC_COMMAND", B, 2, kLogic},
    {"LOGIC_COMMAND_2", B, 2, kLogic},
    {"CHAT", B, 0, kAny},
    {"SEND_LOCAL_INFO", S, 1064, 1064},
    {"MATCH_STATE", C, 0, kAny},
    {"GAME_END", C, 0, kAny},
    {"GAME_RESTART_NOTIFY", C, 0, kAny},
    {"GAME_RESTART_START", S, 0, 0},
    {"CLIENT_REQUEST_STATE", S, 0, kAny},
    {"DEBUG_CHANGE_LEVEL", S, 0, kAny},
    {"GAME_RESTART_END", C, 0, kAny},
    {"GO_TO_MAP", C, kRunInfo, kRunInfo},
    {"UPDATE_DUNGEON_MASTER_INFO", C, kRunInfo, kRunInfo},
    {"CLIENT_ENTER_LEVEL_FROM_MAP", S, 24, 24},
    {"GOTONODE_MAP", S, 2, 2},
    {"UNLOCK_MAP", S, 0, 0},
    {"TEST_END_OF_ALPHA", S, 0, 0},
    {"SHOW_CHALLENGE_WINDOW", C, 4, 4},
    {"SHOW_CHALLENGE_RESULT_WINDOW", C, 12, 12},
    {"HIDE_CHALLENGE_WINDOWS", C, 0, 0},
    {"END_OF_DEMO", C, 0, 0},
    {"END_OF_QUEST", C, 1, 1},
    {"DEBUG_LOAD_LEVEL_FROM_INFO", S, 0, kAny},
    {"REQUEST_MATCH_END_COUNTDOWN", S, 0, kAny},
    {"REWARD_MEDALS", C, 4, 4},
    {"REWARD_GOLD", C, 4, 4},
    {"REWARD_XP", C, 4, 4},
    {"REWARD_UNLOCKMASK", C, 4, 4},
};

} // namespace

bool GetNetMessageFromWireId(std::uint32_t wireId, ENetMessage& out)
{
    // Wire id 1 gives kind 0 and 36 gives kind 35, the last row; 37 is refused. On failure out
    // keeps its value.
    if (wireId == 0 || wireId > static_cast<std::uint32_t>(ENetMessage::FIRST_RESERVED))
        return false;
    out = static_cast<ENetMessage>(wireId - 1);
    return true;
}

const SNetMessageInfo* GetNetMessageInfo(ENetMessage kind)
{
    const auto index = static_cast<std::uint32_t>(kind);
    return index < static_cast<std::uint32_t>(ENetMessage::FIRST_RESERVED) ? &kMessages[index] : nullptr;
}

bool IsNetMessageAccepted(std::uint32_t wireId, ENetDirection towards, std::uint64_t payloadSize)
{
    ENetMessage kind;
    if (!GetNetMessageFromWireId(wireId, kind))
        return false;
    // Never null here: the id check above has the same upper bound as the table.
    const SNetMessageInfo* info = GetNetMessageInfo(kind);
    // Directions are bits: a Both row (3) matches either side, while a ToServer row (2) against
    // ToClient (1) gives 0.
    if ((static_cast<std::uint8_t>(info->direction) & static_cast<std::uint8_t>(towards)) == 0)
        return false;
    return payloadSize >= info->minPayload && payloadSize <= info->maxPayload;
}
