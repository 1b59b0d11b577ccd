// The game server's slots and sends: which slots a target reaches on each
// channel, payload and kind bounds, chat text, the queue bounds, latency,
// client requests and the level and run-map steps.
#include "game/world/physics/PhysicWorld.h"
#include "net/ServerThread.h"
#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TestSupport::CServerRecorder;
using TestSupport::SRecordedMessage;
using TestSupport::SRecordedRequest;

namespace {

// Builds a counting pattern that wraps at 256: Bytes(3, 254) gives 254, 255, 0. A payload that
// arrives shifted or cut no longer compares equal to it.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// Slots 0-5: FREE, PENDING, CONNECTED, JOINED, LOADING, IN_GAME; 6 and 7 FREE.
void SetUpStates(CServerRecorder& recorder)
{
    // The state rises with the slot number, so the callers' expected lists read as states: {2, 3,
    // 4, 5} is CONNECTED up to IN_GAME, with PENDING and FREE left out.
    recorder.SetSlotState(1, CLIENT_SLOT_PENDING);
    recorder.SetSlotState(2, CLIENT_SLOT_CONNECTED);
    recorder.SetSlotState(3, CLIENT_SLOT_JOINED);
    recorder.SetSlotState(4, CLIENT_SLOT_LOADING);
    recorder.SetSlotState(5, CLIENT_SLOT_IN_GAME);
}

// Wraps one send method in a common signature so that a single table of targets can run over all
// of them. The flag secondChannel picks the queue that must hold the message; the other queue must
// then be empty.
struct SSender {
    const char* name;
    bool secondChannel;
    std::function<bool(CServer&, std::uint8_t target)> send;
    ENetMessage kind;
};

const std::vector<SSender>& Senders()
{
    // Static storage is required here: the lambdas have an empty capture list and can name the
    // array only because it is not an automatic variable.
    static const std::uint8_t payload[3] = {7, 8, 9};
    static const std::vector<SSender> senders = {
        {"SendLogicCommand", false, [](CServer& s, std::uint8_t t) { return s.SendLogicCommand(t, 41, payload, 3); },
         ENetMessage::LOGIC_COMMAND},
        {"SendLogicCommandChannel2", true,
         [](CServer& s, std::uint8_t t) { return s.SendLogicCommandChannel2(t, 38, payload, 3); },
         ENetMessage::LOGIC_COMMAND_2},
        {"SendMessageToClients", false,
         [](CServer& s, std::uint8_t t) {
             // The size is passed by hand because the four bytes contain zeros, so the length of
             // the literal as a C string would be 1.
             return s.SendMessageToClients(t, GetWireId(ENetMessage::REWARD_GOLD), "\x10\0\0\0", 4);
         },
         ENetMessage::REWARD_GOLD},
    };
    return senders;
}

TEST(ServerTargets, EachSenderReachesConnectedSlotsByTarget)
{
    struct SRow {
        std::uint8_t target;
        std::vector<int> reached;
        // Tells two failures apart. Targets 0 and 1 are valid slots that are not connected, so the
        // send returns false and counts nothing; 8 and 127 name no slot and raise the refused
        // count.
        bool refusedTarget;
    };
    // A target with the high bit set means all connected slots, whatever its low bits say: 0x83 is
    // 0x80 plus 3, yet it reaches 2, 3, 4 and 5. Without that bit the value is a slot index.
    const std::vector<SRow> rows = {
        {0, {}, false},          {1, {}, false},          {2, {2}, false},  {3, {3}, false},
        {5, {5}, false},         {0x80, {2, 3, 4, 5}, false}, {255, {2, 3, 4, 5}, false},
        {0x83, {2, 3, 4, 5}, false}, {8, {}, true},       {127, {}, true},
    };
    for (const SSender& sender : Senders()) {
        for (const SRow& row : rows) {
            SCOPED_TRACE(std::string(sender.name) + " target " + std::to_string(row.target));
            // A fresh recorder for each pair of sender and target keeps the refused count at 0 or
            // 1 and the queues free of earlier messages.
            CServerRecorder recorder;
            SetUpStates(recorder);
            CServer& server = recorder.GetServer();
            EXPECT_EQ(sender.send(server, row.target), !row.reached.empty());
            EXPECT_EQ(server.GetRefusedTargetCount(), row.refusedTarget ? 1u : 0u);
            std::vector<int> reached;
            for (int slot = 0; slot < CServer::kSlots; ++slot) {
                // Both queues are taken for each slot, so a message sent on the wrong channel is
                // reported as such and not just as a slot that was not reached.
                const auto other = sender.secondChannel ? recorder.TakeReliable(slot) : recorder.TakeChannel2(slot);
                EXPECT_TRUE(other.empty()) << "slot " << slot << " got a message on the other channel";
                const auto got = sender.secondChannel ? recorder.TakeChannel2(slot) : recorder.TakeReliable(slot);
                if (got.empty())
                    continue;
                reached.push_back(slot);
                ASSERT_EQ(got.size(), 1u);
                EXPECT_TRUE(got[0].Is(sender.kind));
            }
            EXPECT_EQ(reached, row.reached);
        }
    }
}

// The same number means different things to the two calls: 255 is a broadcast as a target but no
// player at all as an owner. An effect without an owner must not go out to everybody.
TEST(ServerTargets, OwnerOfNoPlayerReachesNobodyWhereTarget255ReachesAll)
{
    CServerRecorder recorder;
    recorder.Join(0);
    recorder.Join(6);
    CServer& server = recorder.GetServer();

    EXPECT_FALSE(server.SendLogicCommandToOwner(255, 6, nullptr, 0));
    EXPECT_FALSE(server.SendLogicCommandToOwner(8, 6, nullptr, 0));
    EXPECT_TRUE(recorder.TakeReliable(0).empty());
    EXPECT_TRUE(recorder.TakeReliable(6).empty());

    // An owner that is a joined slot gets the command alone; slot 0 is joined too and stays empty.
    EXPECT_TRUE(server.SendLogicCommandToOwner(6, 7, nullptr, 0));
    EXPECT_TRUE(recorder.TakeLogicCommands(0).empty());
    // The braces make a list of one element with the value 7, not seven elements. Taking also
    // empties the queue, which is why the broadcast below is seen alone.
    EXPECT_EQ(recorder.TakeLogicCommands(6), std::vector<std::uint16_t>{7});

    EXPECT_TRUE(server.SendLogicCommand(255, 6, nullptr, 0));
    EXPECT_EQ(recorder.TakeLogicCommands(0), std::vector<std::uint16_t>{6});
    EXPECT_EQ(recorder.TakeLogicCommands(6), std::vector<std::uint16_t>{6});
}

TEST(ServerPayloads, LogicCommandCarriesItsIdAndUpTo1024Bytes)
{
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "channel 2" : "channel 0");
        CServerRecorder recorder;
        recorder.Join(1);
        CServer& server = recorder.GetServer();
        // Gives both channels the same call, so the id and size bounds are checked with identical
        // input on each of them.
        auto send = [&](std::uint16_t id, const void* payload, std::uint32_t size) {
            return second ? server.SendLogicCommandChannel2(1, id, payload, size)
                          : server.SendLogicCommand(1, id, payload, size);
        };
        const std::vector<std::uint8_t> full = Bytes(1024, 3);
        const std::vector<std::uint8_t> over = Bytes(1025);
        // The size bound counts the payload without the id, so 1024 is the largest accepted value
        // and 1025 the first one refused.
        EXPECT_TRUE(send(0x1234, full.data(), 1024));
        EXPECT_FALSE(send(0x1234, over.data(), 1025));
        // A null payload is refused only when a size comes with it; null with size 0 is a valid
        // command without data. With the 1025 bytes above this makes the two counted refusals.
        EXPECT_FALSE(send(5, nullptr, 4));
        EXPECT_TRUE(send(9, nullptr, 0));
        EXPECT_EQ(server.GetRefusedPayloadCount(), 2u);

        const auto got = second ? recorder.TakeChannel2(1) : recorder.TakeReliable(1);
        ASSERT_EQ(got.size(), 2u);
        // Two id bytes precede the payload, low byte first: 2 + 1024 = 1026, and 0x1234 travels as
        // 0x34, 0x12.
        EXPECT_EQ(got[0].bytes.size(), 1026u);
        EXPECT_EQ(got[0].bytes[0], 0x34);
        EXPECT_EQ(got[0].bytes[1], 0x12);
        EXPECT_EQ(got[0].commandPayload, full);
        EXPECT_EQ(got[1].commandId, 9);
        EXPECT_TRUE(got[1].commandPayload.empty());
    }
}

TEST(ServerPayloads, MessagesToClientsMustBeAClientKindWithinItsBounds)
{
    struct SRow {
        const char* what;
        std::uint32_t wireId;
        std::uint32_t size;
        bool sent;
    };
    // The size must fit the kind: 108 bytes pass for GO_TO_MAP while 107 and 109 fail, and a kind
    // without a body accepts only 0. Kinds that a client sends are refused although they have wire
    // ids of their own.
    const std::vector<SRow> rows = {
        {"run info", GetWireId(ENetMessage::GO_TO_MAP), 108, true},
        {"run info short", GetWireId(ENetMessage::GO_TO_MAP), 107, false},
        {"run info long", GetWireId(ENetMessage::GO_TO_MAP), 109, false},
        {"empty kind", GetWireId(ENetMessage::HIDE_CHALLENGE_WINDOWS), 0, true},
        {"empty kind with bytes", GetWireId(ENetMessage::HIDE_CHALLENGE_WINDOWS), 1, false},
        {"client's kind", GetWireId(ENetMessage::CLIENT_INPUT), 12, false},
        {"client's request", GetWireId(ENetMessage::GOTONODE_MAP), 2, false},
        {"wire id 0", 0, 0, false},
        {"reserved", 40, 0, false},
    };
    // Longer than the largest size in the table, so even the row of 109 bytes points at valid
    // memory and its refusal comes from the size rule alone.
    const std::vector<std::uint8_t> bytes = Bytes(200);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CServerRecorder recorder;
        recorder.Join(0);
        CServer& server = recorder.GetServer();
        EXPECT_EQ(server.SendMessageToClients(kAllClients, static_cast<std::uint8_t>(row.wireId), bytes.data(), row.size),
                  row.sent);
        EXPECT_EQ(recorder.TakeReliable(0).size(), row.sent ? 1u : 0u);
        // A refused kind and a refused size land in the same payload counter; a sent message
        // leaves it at 0.
        EXPECT_EQ(server.GetRefusedPayloadCount(), row.sent ? 0u : 1u);
    }

    // A second-channel command sent by wire id stays on the second channel.
    CServerRecorder recorder;
    recorder.Join(0);
    // The command id 38 as two bytes, low byte first, then one payload byte. Sending by wire id
    // expects the id already packed into the bytes, unlike SendLogicCommandChannel2, which takes
    // it as an argument.
    const std::uint8_t command[] = {38, 0, 1};
    EXPECT_TRUE(recorder.GetServer().SendMessageToClients(0, GetWireId(ENetMessage::LOGIC_COMMAND_2), command, 3));
    EXPECT_TRUE(recorder.TakeReliable(0).empty());
    const auto got = recorder.TakeChannel2(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].commandId, 38);
}

TEST(ServerChat, NarrowTextIsWidenedFromWindows1252AndCutAt255Units)
{
    CServerRecorder recorder;
    recorder.Join(0);
    recorder.Join(2);
    CServer& server = recorder.GetServer();

    // The flag comes before the text and the sender after it. The two differ here, 1 and 255, so
    // swapping them would fail the checks below.
    server.SendChatToClients(kAllClients, 1, "A\x80\x9F\xE9\x81", 255);
    for (int slot : {0, 2}) {
        const auto got = recorder.TakeReliable(slot);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(got[0].Is(ENetMessage::CHAT));
        EXPECT_FALSE(got[0].malformed);
        EXPECT_EQ(got[0].chatSender, 255);
        EXPECT_EQ(got[0].chatFlag, 1);
        // Euro sign, Y with diaeresis, e acute; 0x81 has no character and stays as it is.
        EXPECT_EQ(got[0].chatText, std::u16string(u"A\u20AC\u0178\u00E9\u0081"));
    }

    // The limit counts UTF-16 units and not bytes, so 300 two-byte characters are cut to 255 of
    // them.
    const std::u16string longText(300, u'\u4E2D');
    server.SendWideChatToClients(2, 0, longText.c_str(), 3);
    EXPECT_TRUE(recorder.TakeReliable(0).empty());
    const auto got = recorder.TakeReliable(2);
    ASSERT_EQ(got.size(), 1u);
    // The header is three bytes: sender, flag and length in units. The length has a single byte,
    // which can hold no more than 255, and the whole message is 3 + 510 = 513 bytes.
    EXPECT_EQ(got[0].bytes.size(), 3u + 255u * 2u);
    EXPECT_EQ(got[0].bytes[2], 255);
    EXPECT_EQ(got[0].chatText, longText.substr(0, 255));
    EXPECT_EQ(got[0].chatSender, 3);

    // Null text still sends a message, with length 0, so the result is just the header: sender 1,
    // flag 0, length 0.
    server.SendChatToClients(0, 0, nullptr, 1);
    const auto empty = recorder.TakeReliable(0);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].bytes, (std::vector<std::uint8_t>{1, 0, 0}));
}

// The two channels answer a full queue in opposite ways. The reliable one cannot lose a message
// without breaking its promise, so the slot is marked for disconnection; the second one gives up
// its oldest entries and the client stays.
TEST(ServerQueues, ReliableChannelOverflowMarksTheSlotAndSecondChannelDropsTheOldest)
{
    {
        // Commands without payload take two bytes each, 512 in total, so it is the message count
        // and not the byte bound that is reached.
        SCOPED_TRACE("256 messages");
        CServerRecorder recorder;
        CServerClient& client = recorder.Join(0);
        CServer& server = recorder.GetServer();
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(server.SendLogicCommand(0, static_cast<std::uint16_t>(i), nullptr, 0));
        EXPECT_FALSE(client.IsDisconnectPending());
        EXPECT_FALSE(server.SendLogicCommand(0, 256, nullptr, 0));
        EXPECT_TRUE(client.IsDisconnectPending());
        EXPECT_STREQ(client.GetDisconnectReason(), "overflow");
        // The refused message is not queued, and the 256 accepted ones stay where they are.
        EXPECT_EQ(client.GetReliableQueued(), 256u);
    }
    {
        SCOPED_TRACE("64 KiB");
        CServerRecorder recorder;
        CServerClient& client = recorder.Join(0);
        CServer& server = recorder.GetServer();
        // With the two id bytes each message comes to 1024 bytes. Only 64 are queued, far below
        // the bound of 256 messages, so the next send can fail on bytes alone.
        const std::vector<std::uint8_t> payload = Bytes(1022);
        // 64 messages of 1024 bytes fill 64 KiB exactly; one byte more overflows.
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(server.SendLogicCommand(0, 1, payload.data(), 1022));
        EXPECT_EQ(client.GetReliableBytes(), 64u * 1024u);
        EXPECT_FALSE(client.IsDisconnectPending());
        EXPECT_FALSE(server.SendLogicCommand(0, 1, nullptr, 0));
        EXPECT_STREQ(client.GetDisconnectReason(), "overflow");
        // A slot on its way out takes nothing more, even after draining.
        recorder.TakeReliable(0);
        EXPECT_FALSE(server.SendLogicCommand(0, 1, nullptr, 0));
    }
    {
        SCOPED_TRACE("channel 2");
        CServerRecorder recorder;
        CServerClient& client = recorder.Join(0);
        // Six more than the queue holds: ids 0 to 5 are pushed out, leaving 6 at the front and the
        // last id sent at the back.
        const int sent = static_cast<int>(kMaxChannel2Queued) + 6;
        for (int i = 0; i < sent; ++i)
            recorder.GetServer().SendLogicCommandChannel2(0, static_cast<std::uint16_t>(i), nullptr, 0);
        const auto got = recorder.TakeChannel2(0);
        ASSERT_EQ(got.size(), kMaxChannel2Queued);
        EXPECT_EQ(got.front().commandId, 6);
        EXPECT_EQ(got.back().commandId, sent - 1);
        EXPECT_EQ(client.GetDroppedChannel2Count(), 6u);
        EXPECT_FALSE(client.IsDisconnectPending());
    }
}

TEST(ServerSlots, MaximumCountsAndLookups)
{
    struct SRow {
        int start;
        std::int32_t mode;
        int maximum;
    };
    // The maximum is the smaller of what was asked and what the mode allows: 8 in a cooperative
    // game gives 4, and 12 in CTF gives 8, while 2 in a deathmatch stays 2. The unknown mode 99
    // allows nobody.
    for (const SRow& row : std::vector<SRow>{{8, GAME_MODE_COOP, 4}, {2, GAME_MODE_DEATHMATCH, 2},
                                             {1, 0, 1}, {12, GAME_MODE_CTF, 8}, {3, 99, 0}}) {
        SCOPED_TRACE(row.start);
        SGameSettings settings;
        settings.gameMode = row.mode;
        CServer server(row.start, settings);
        EXPECT_EQ(server.GetMaxClients(), row.maximum);
        // Slots are handed out in ascending order until the maximum is reached, then the call
        // returns -1. With a maximum of 0 the loop is skipped and the very first call fails.
        for (int i = 0; i < row.maximum; ++i)
            EXPECT_EQ(server.AllocateSlot(false), i);
        EXPECT_EQ(server.AllocateSlot(false), -1);
        EXPECT_EQ(server.GetGameSettings().gameMode, row.mode);
    }

    CServerRecorder recorder;
    SetUpStates(recorder);
    CServer& server = recorder.GetServer();
    EXPECT_EQ(server.CountConnectedClients(), 4);
    EXPECT_EQ(server.GetClientCount(), 4);
    EXPECT_EQ(server.GetClient(0), nullptr);
    // A lookup is wider than the count: the pending slot 1 is returned here although
    // CountConnectedClients leaves it out. Code that walks the slots through GetClient therefore
    // also meets clients that are not connected yet.
    EXPECT_EQ(server.GetClient(1), &recorder.Slot(1));
    EXPECT_EQ(server.GetClient(5), &recorder.Slot(5));
    EXPECT_EQ(server.GetClient(8), nullptr);
    EXPECT_EQ(server.GetClient(255), nullptr);
    // A freed slot is the first one handed out again.
    recorder.SetSlotState(3, CLIENT_SLOT_FREE);
    // Lookup and count follow the slot's current state, so freeing slot 3 takes effect at once and
    // the count drops from 4 to 3.
    EXPECT_EQ(server.GetClient(3), nullptr);
    EXPECT_EQ(server.CountConnectedClients(), 3);
}

TEST(ServerLatency, RoundTripOnlyForARemoteClientInASlot)
{
    struct SRow {
        const char* what;
        std::uint8_t slot;
        EClientSlotState state;
        bool local;
        std::uint32_t expected;
    };
    // Every slot is given 42 ms, so an expected 0 must come from the rule and not from an unset
    // value. A pending client does report its time, although sends do not reach it.
    const std::vector<SRow> rows = {
        {"remote", 2, CLIENT_SLOT_IN_GAME, false, 42},  {"pending", 2, CLIENT_SLOT_PENDING, false, 42},
        {"local", 2, CLIENT_SLOT_IN_GAME, true, 0},     {"empty", 2, CLIENT_SLOT_FREE, false, 0},
        {"slot 8", 8, CLIENT_SLOT_IN_GAME, false, 0},   {"slot 255", 255, CLIENT_SLOT_IN_GAME, false, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CServerRecorder recorder;
        for (int slot = 0; slot < CServer::kSlots; ++slot) {
            // Slots 0 to 7 are all filled in the last two rows. An index wrapped into the range
            // would turn 8 into 0 or 255 into 7 and show up as 42.
            if (row.state != CLIENT_SLOT_FREE)
                recorder.SetSlotState(slot, row.state, row.local);
            recorder.Slot(slot).SetRoundTripMs(42);
        }
        EXPECT_EQ(recorder.GetServer().GetClientLatency(row.slot), row.expected);
    }
}

TEST(ServerRequests, SenderIsTheConnectionsSlotWhateverThePayloadSays)
{
    CServerRecorder recorder;
    recorder.Join(3);
    recorder.SetSlotState(5, CLIENT_SLOT_IN_GAME);
    recorder.SetSlotState(1, CLIENT_SLOT_CONNECTED);

    // The payload starts with what a forged sender byte would look like.
    EXPECT_TRUE(recorder.Request(3, 0x0125, {0, 1, 2}));
    EXPECT_TRUE(recorder.Request(5, 37, {3}));
    EXPECT_TRUE(recorder.Request(5, 8));
    // Each entry holds id, sending slot and payload, in order of arrival. The first payload begins
    // with 0, yet the sender recorded is 3.
    const std::vector<SRecordedRequest> expected = {{0x0125, 3, {0, 1, 2}}, {37, 5, {3}}, {8, 5, {}}};
    EXPECT_EQ(recorder.GetWorld().requests, expected);
}

TEST(ServerRequests, RefusedRequestsReachNoWorld)
{
    struct SRow {
        const char* what;
        int slot;
        std::uint8_t wireId;
        std::vector<std::uint8_t> bytes;
    };
    const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
    // The bytes {8, 0} are a complete command with id 8, so the first three rows fail for the
    // slot's state alone. In the slot 3 rows the state is good and the message is at fault: half
    // an id, one payload byte too many, a kind that only the server sends in its correct size, or
    // an id that is not accepted.
    const std::vector<SRow> rows = {
        {"connected, not joined", 1, logic, {8, 0}},
        {"pending", 2, logic, {8, 0}},
        {"free", 0, logic, {8, 0}},
        {"no kind", 3, logic, {8}},
        {"payload of 1025", 3, logic, Bytes(2 + 1025)},
        {"server's kind", 3, GetWireId(ENetMessage::GO_TO_MAP), Bytes(108)},
        {"unknown wire id", 3, 200, {8, 0}},
        {"wire id 0", 3, 0, {8, 0}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CServerRecorder recorder;
        recorder.SetSlotState(1, CLIENT_SLOT_CONNECTED);
        recorder.SetSlotState(2, CLIENT_SLOT_PENDING);
        recorder.Join(3);
        // Goes to the slot directly, because these rows need raw wire ids and broken bodies.
        EXPECT_FALSE(recorder.Slot(row.slot).ProcessMessage(row.wireId, row.bytes.data(), row.bytes.size()));
        EXPECT_TRUE(recorder.GetWorld().requests.empty());
    }

    // The largest request passes whole.
    CServerRecorder recorder;
    recorder.Join(3);
    EXPECT_TRUE(recorder.Request(3, 1, Bytes(1024)));
    ASSERT_EQ(recorder.GetWorld().requests.size(), 1u);
    EXPECT_EQ(recorder.GetWorld().requests[0].payload, Bytes(1024));
}

TEST(ServerRequests, ReaderGivesZerosPastThePayload)
{
    // Reads 8 and then 16 bits from a payload of one byte, so the first read fits and the second
    // runs past the end.
    struct CReadingWorld : CWorld {
        void BroadcastMessage(std::int32_t, std::uint8_t, CBitReader& reader) override
        {
            first = reader.ReadBits(8);
            second = reader.ReadBits(16);
            failed = reader.HasError();
        }
        // Starting at 99 makes the expected 0 meaningful: it must have come from the reader.
        std::uint32_t first = 99, second = 99;
        bool failed = false;
    } world;
    // Declared after the world whose address it is given, so the server is destroyed first and
    // does not outlive that world.
    CServer server(8, SGameSettings());
    server.SetWorld(&world);
    server.GetSlot(0)->SetState(CLIENT_SLOT_JOINED);
    const std::uint8_t bytes[] = {4, 0, 0xAB, 0xCD};
    // The size says 3 of the 4 bytes: two for the id and 0xAB as payload. 0xCD lies just behind
    // the end and would show up in the second value if the reader went too far.
    ASSERT_TRUE(server.GetSlot(0)->ProcessMessage(GetWireId(ENetMessage::LOGIC_COMMAND), bytes, 3));
    EXPECT_EQ(world.first, 0xABu);
    EXPECT_EQ(world.second, 0u); // the byte after the payload is not read
    EXPECT_TRUE(world.failed);
}

TEST(ServerRunMap, WithoutARunMapOnlyLevelEndIsBroadcast)
{
    CServerRecorder recorder;
    recorder.Join(0);
    CServer& server = recorder.GetServer();
    // Even a request to advance completes and sends nothing here, but the level still ends and the
    // server still enters the run-map state.
    server.SendRunMapToClients(true);
    EXPECT_EQ(recorder.GetWorld().events, std::vector<std::int32_t>{WORLD_EVENT_LEVEL_END});
    EXPECT_EQ(server.GetState(), SERVER_STATE_RUN_MAP);
    EXPECT_TRUE(recorder.TakeReliable(0).empty());
}

TEST(ServerRunMap, RunMapIsCompletedOnlyWhenAdvancingAndSentToConnectedSlots)
{
    for (bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance" : "stay");
        CServerRecorder recorder;
        recorder.Join(0);
        recorder.SetSlotState(1, CLIENT_SLOT_PENDING);
        recorder.SetSlotState(4, CLIENT_SLOT_LOADING);
        TestSupport::CHandBuiltRunMap& runMap = recorder.AddRunMap();
        // Node 5 is set up as an open progress node and as the one being played, so that advancing
        // has something to complete.
        runMap.At(5).flags = NODE_PROGRESS;
        runMap.At(5).open = 1;
        runMap.SetPlayedNode(5);
        recorder.GetServer().SendRunMapToClients(advance);

        EXPECT_EQ(runMap.GetNode(5)->done, advance ? 1 : 0);
        EXPECT_EQ(recorder.GetWorld().events, std::vector<std::int32_t>{WORLD_EVENT_LEVEL_END});
        EXPECT_TRUE(recorder.TakeReliable(1).empty());
        for (int slot : {0, 4}) {
            const auto got = recorder.TakeReliable(slot);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(got[0].Is(ENetMessage::GO_TO_MAP));
            // Must stop the test on failure, since the checks below index into the record.
            ASSERT_EQ(got[0].bytes.size(), SRunInfo::kSize);
            // The record is read after the completion.
            EXPECT_EQ(got[0].bytes[0], 4);
            // The state byte of node 5 is 1 while it is only open and 3 once it is also done; the
            // progress value goes from 1 to 2 along with it.
            EXPECT_EQ(got[0].bytes[SRunInfo::kNodeStatesOffset + 5], advance ? 3 : 1);
            EXPECT_EQ(got[0].bytes[SRunInfo::kProgressOffset], advance ? 2 : 1);
        }
    }
}

TEST(ServerLevels, LevelLoadAndMapChangeStates)
{
    CServerRecorder recorder;
    recorder.Join(2);
    recorder.SetSlotState(3, CLIENT_SLOT_PENDING);
    CServer& server = recorder.GetServer();
    EXPECT_EQ(server.GetState(), SERVER_STATE_PLAYING);

    // The recorder's address serves as a distinct non-null pointer, so the later comparison proves
    // that the very same pointer was kept.
    const auto* level = reinterpret_cast<const CLevelInfo*>(&recorder); // only stored, never read
    recorder.GetWorld().BeginLevelLoad(level);
    EXPECT_EQ(recorder.GetWorld().events, std::vector<std::int32_t>{WORLD_EVENT_DUNGEON_CHANGED});
    EXPECT_EQ(server.GetState(), SERVER_STATE_LEVEL_LOADING);
    EXPECT_EQ(server.GetLevelToLoad(), level);

    server.BeginMapChange();
    EXPECT_EQ(server.GetState(), SERVER_STATE_MAP_CHANGE);
    // The queue was not emptied after the level load, so finding exactly one message also shows
    // that the load itself sent slot 2 nothing on this channel.
    const auto got = recorder.TakeReliable(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].Is(ENetMessage::SERVER_MAP_CHANGE));
    EXPECT_TRUE(got[0].bytes.empty());
    EXPECT_TRUE(recorder.TakeReliable(3).empty());
}

TEST(ServerDebug, PhysicsBitSwitchesTheServerPhysicsDebugDrawing)
{
    CServerRecorder recorder;
    CServer& server = recorder.GetServer();
    server.ApplyDebugFlags(kServerDebugPhysics); // no physics world yet: only kept
    EXPECT_EQ(server.GetDebugFlags(), kServerDebugPhysics);

    recorder.GetWorld().SetPhysicWorld(std::make_unique<CPhysicWorld>(true));
    // The world owns the physics object through the unique_ptr it was given, so this reference
    // holds only as long as the world keeps that object.
    CPhysicWorld& physics = *recorder.GetWorld().GetPhysicWorld();
    server.ApplyDebugFlags(kServerDebugPhysics | kServerDebugEntity);
    EXPECT_TRUE(physics.IsDebugDrawing());
    // The flags replace the earlier ones instead of adding to them: three other bits are set, the
    // physics bit is absent, and drawing goes off.
    server.ApplyDebugFlags(kServerDebugEntity | kServerDebugDungeon | kServerDebugDrop);
    EXPECT_FALSE(physics.IsDebugDrawing());
}

} // namespace
