/*
 * Checks how network messages map to their ids on the wire, and which incoming ones a receiver
 * accepts. A kind is turned into its wire id, back into a kind and then into its name, so the
 * three lookups must agree. Acceptance depends on the id, the direction of travel and the payload
 * size together.
 */
#include "game/session/NetMessage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(NetMessage, WireIdsAreIndexPlusOne)
{
    struct SCase {
        ENetMessage kind;
        std::uint8_t wireId;
        const char* name;
    };
    const SCase cases[] = {
        {ENetMessage::CONNECTION_ACCEPTED, 1, "CONNECTION_ACCEPTED"},
        {ENetMessage::SERVER_SNAPSHOT, 7, "SERVER_SNAPSHOT"},
        {ENetMessage::CLIENT_INPUT, 8, "CLIENT_INPUT"},
        {ENetMessage::LOGIC_COMMAND, 9, "LOGIC_COMMAND"},
        {ENetMessage::SEND_LOCAL_INFO, 12, "SEND_LOCAL_INFO"},
        {ENetMessage::GAME_RESTART_END, 19, "GAME_RESTART_END"},
        {ENetMessage::GO_TO_MAP, 20, "GO_TO_MAP"},
        {ENetMessage::GOTONODE_MAP, 23, "GOTONODE_MAP"},
        {ENetMessage::END_OF_QUEST, 30, "END_OF_QUEST"},
        {ENetMessage::REQUEST_MATCH_END_COUNTDOWN, 32, "REQUEST_MATCH_END_COUNTDOWN"},
        {ENetMessage::REWARD_UNLOCKMASK, 36, "REWARD_UNLOCKMASK"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetWireId(c.kind), c.wireId);
        ENetMessage back;
        // Fatal on failure, because back has no value until the lookup succeeds.
        ASSERT_TRUE(GetNetMessageFromWireId(c.wireId, back));
        EXPECT_EQ(back, c.kind);
        ASSERT_NE(GetNetMessageInfo(c.kind), nullptr);
        EXPECT_EQ(std::string(GetNetMessageInfo(c.kind)->name), c.name);
    }
    EXPECT_EQ(static_cast<int>(ENetMessage::COUNT), 53);
    std::set<std::string> names;
    // The set drops duplicates, so 36 entries prove that ids 1 to 36 each have a name of their
    // own. If two shared one, the size would be 35.
    for (std::uint32_t id = 1; id <= 36; ++id) {
        ENetMessage kind;
        ASSERT_TRUE(GetNetMessageFromWireId(id, kind));
        names.insert(GetNetMessageInfo(kind)->name);
    }
    EXPECT_EQ(names.size(), 36u);
}

TEST(NetMessage, ReceiversCheckKindDirectionAndSize)
{
    const ENetDirection toClient = ENetDirection::ToClient;
    const ENetDirection toServer = ENetDirection::ToServer;
    struct SCase {
        std::uint32_t wireId;
        ENetDirection towards;
        std::uint64_t size;
        bool accepted;
    };
    // Message 12 takes exactly 1064 bytes and goes to the server, so 1063, 1065 and the other
    // direction fail. Message 9 travels both ways with a size range: 2 and 1026 pass, 1 and 1027
    // do not. Message 7 stops at 0xFFFF. The last size, 1 << 40, has zero in its low 32 bits, so
    // it would look empty if the size were narrowed before the check.
    const SCase cases[] = {
        {0, toServer, 0, false},     {37, toClient, 0, false},   {53, toServer, 0, false},
        {54, toClient, 0, false},    {255, toClient, 0, false},  {12, toServer, 1064, true},
        {12, toServer, 1063, false}, {12, toServer, 1065, false}, {12, toClient, 1064, false},
        {9, toServer, 2, true},      {9, toClient, 1026, true},  {9, toClient, 1027, false},
        {9, toServer, 1, false},     {22, toServer, 24, true},   {22, toServer, 23, false},
        {23, toServer, 2, true},     {23, toClient, 2, false},   {24, toServer, 0, true},
        {24, toServer, 1, false},    {20, toClient, 108, true},  {21, toClient, 107, false},
        {26, toClient, 4, true},     {27, toClient, 12, true},   {30, toClient, 1, true},
        {33, toClient, 4, true},     {36, toClient, 3, false},   {16, toServer, 0, true},
        {16, toServer, 4, false},    {7, toClient, 0x10000, false}, {7, toClient, 0xFFFF, true},
        {8, toServer, 1ull << 40, false},
    };
    // The streamed id, direction and size identify the failing row, as there is no trace scope
    // here.
    for (const SCase& c : cases)
        EXPECT_EQ(IsNetMessageAccepted(c.wireId, c.towards, c.size), c.accepted)
            << c.wireId << " " << static_cast<int>(c.towards) << " " << c.size;
}

} // namespace
