// The server's session flow on a built world: its states and the level
// loading with its clients, the client messages with their checks, chat,
// restarts, the end of a game, leaving, joining on the ring and the start.
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/session/NetMessage.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "net/LogicSocket.h"
#include "net/Packet.h"
#include "net/Server.h"
#include "net/Sockets.h"
#include "tests/support/RecordingLevelInfo.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using TestSupport::SRecordedMessage;

// The step the tests hand to Update, in seconds: 30 steps make one second of server time.
constexpr float kTick = 1.0f / 30.0f;

// Write gets only a pointer, so the buffer has the full size when it is filled and is cut or
// zero-extended afterwards. That is how the rows with 1063 and 1065 bytes get an otherwise valid
// record of the wrong length.
Bytes Profile(std::size_t size = SProfileData::kSize)
{
    Bytes bytes(SProfileData::kSize);
    SProfileData().Write(bytes.data());
    bytes.resize(size);
    return bytes;
}

// The declared count is separate from the text so that a test can make the two disagree. The
// leading 7 and 3 are a sender and a flag that the server has to replace with its own. Units go
// low byte first: "hi" declared as 2 gives 7, 3, 2, 0x68, 0, 0x69, 0.
Bytes Chat(const std::u16string& text, std::size_t declared)
{
    Bytes bytes{7, 3, static_cast<std::uint8_t>(declared)};
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// Low byte first, whatever the host's byte order: 0xDEAD at 12 writes AD DE 00 00. The caller
// makes sure that four bytes exist from at on.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// CLIENT_ENTER_LEVEL_FROM_MAP's 24 bytes.
Bytes Enter(std::uint32_t node, bool enter, bool optionChosen = false, std::uint32_t option = 0,
            bool loadLevel = false)
{
    // Bytes not written below stay zero. The node is at 0, the two flags at 4 and 5, the option at
    // 8 and its chosen flag at 16, so an option of 0 can be told from no option at all.
    Bytes bytes(24, 0);
    PutU32(bytes, 0, node);
    bytes[4] = loadLevel ? 1 : 0;
    bytes[5] = enter ? 1 : 0;
    PutU32(bytes, 8, option);
    PutU32(bytes, 12, 0xDEAD); // a challenge id the server must not take
    bytes[16] = optionChosen ? 1 : 0;
    PutU32(bytes, 20, 0xBEEF); // a boss id the server must not take
    return bytes;
}

// A server in front of a world that Init built (eight avatars, the
// cooperative run map).
class ServerSessionTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        MakeServer();
    }
    void TearDown() override
    {
        // The world is cleared while the server it points to still exists. It is then pointed at
        // the fixture's own server before net is destroyed, so the base TearDown never meets a
        // pointer to a dead server.
        world.Clear();
        world.SetServer(&server);
        net.reset();
        WorldFixture::TearDown();
    }

    // Can be called again in the middle of a test. The world is pointed at the new server before
    // the move destroys the old one, so it never refers to a dead server. Slots, queues and
    // counters start afresh, and a reference from an earlier Slot or Put no longer holds.
    void MakeServer(const SGameSettings& settings = SGameSettings())
    {
        auto next = std::make_unique<CServer>(CServer::kSlots, settings);
        next->SetWorld(&world);
        world.SetServer(next.get());
        net = std::move(next);
    }

    // In place of the world's run map.
    TestSupport::CHandBuiltRunMap& HandBuiltRunMap(std::uint8_t columns)
    {
        auto runMap = std::make_unique<TestSupport::CHandBuiltRunMap>(columns);
        runMap->SetWorld(&world);
        // Taken before the move, which leaves runMap null. The reference is good for as long as
        // the world keeps this map, so a later HandBuiltRunMap call ends its use.
        TestSupport::CHandBuiltRunMap& kept = *runMap;
        world.SetDungeonMaster(std::move(runMap));
        return kept;
    }

    CServerClient& Slot(int slot) { return *net->GetSlot(slot); }
    // Sets the slot's state directly, with no hello and no link. Since local defaults to false, a
    // second Put without it also takes the host mark away again.
    CServerClient& Put(int slot, EClientSlotState state, bool local = false)
    {
        Slot(slot).SetState(state);
        Slot(slot).SetLocal(local);
        return Slot(slot);
    }

    // Empties the slot's reliable queue, so a second call returns only what was queued in between.
    // Tests also call it just to drop messages they do not look at. Snapshots are not in this
    // queue and are checked through the slot itself.
    std::vector<SRecordedMessage> Take(int slot)
    {
        std::vector<SRecordedMessage> out;
        SQueuedMessage queued;
        while (Slot(slot).PopReliable(queued))
            out.push_back(TestSupport::DecodeQueuedMessage(queued));
        return out;
    }
    // Drains the queue as Take does, so a test uses one or the other for the same messages.
    std::vector<ENetMessage> Kinds(int slot)
    {
        std::vector<ENetMessage> kinds;
        for (const SRecordedMessage& m : Take(slot))
            kinds.push_back(m.kind);
        return kinds;
    }

    // Hands the payload straight to the slot's message handling, without ring or connection. The
    // result tells whether the server took the message.
    bool Send(int slot, ENetMessage kind, const Bytes& bytes = {})
    {
        return Slot(slot).ProcessMessage(GetWireId(kind), bytes.data(), bytes.size());
    }

    std::unique_ptr<CServer> net;
};

// Follows a load from the start message to the wait's end with one client that reports in time and
// one that does not. The payload of CLIENT_LEVEL_LOADED is the world instance as two bytes, low
// byte first, then 1 for a built level or 0 for a failed one.
TEST_F(ServerSessionTest, ALevelLoadWaitsForItsClientsAndALaggardGoesInWhenItReports)
{
    Put(0, CLIENT_SLOT_IN_GAME);
    Put(1, CLIENT_SLOT_JOINED);
    Put(2, CLIENT_SLOT_CONNECTED); // not joined: not part of the level yet
    net->SetLevelToLoad(nullptr);
    ASSERT_EQ(net->GetState(), SERVER_STATE_LEVEL_LOADING);

    // SetLevelToLoad has changed the server's state already, but the start messages go out in this
    // Update.
    net->Update(kTick);
    for (int slot : {0, 1}) {
        EXPECT_EQ(Slot(slot).GetState(), CLIENT_SLOT_LOADING);
        const auto got = Take(slot);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].Is(ENetMessage::SERVER_START_LOAD_LEVEL));
        EXPECT_EQ(got[0].bytes.size(), SLevelRecord::kByteSize);
    }
    EXPECT_TRUE(Take(2).empty());

    // Slot 0 reports; slot 1 lags. A report of another instance is refused.
    EXPECT_FALSE(Send(0, ENetMessage::CLIENT_LEVEL_LOADED, {1, 0, 1}));
    EXPECT_TRUE(Send(0, ENetMessage::CLIENT_LEVEL_LOADED, {0, 0, 1}));
    EXPECT_FALSE(Send(0, ENetMessage::CLIENT_LEVEL_LOADED, {0, 0, 1})); // once
    // The server's clock: just short of 30 s it still waits.
    const int ticksToWait = static_cast<int>(CServer::kLevelLoadWaitSeconds / kTick);
    // 30 s at 1/30 s a step is about 900 steps, and the Update above was one of them. Leaving out
    // two keeps the wait just short of its limit, and the three steps that follow take it past, so
    // float rounding in the division or the summed time does not decide the result.
    for (int i = 0; i < ticksToWait - 2; ++i)
        net->Update(kTick);
    EXPECT_EQ(net->GetState(), SERVER_STATE_LEVEL_LOADING);
    // Slot 0 has reported but hears nothing yet: the end message is held back until the wait is
    // over.
    EXPECT_TRUE(Take(0).empty());
    for (int i = 0; i < 3; ++i)
        net->Update(kTick);
    EXPECT_EQ(net->GetState(), SERVER_STATE_PLAYING);
    EXPECT_EQ(Kinds(0), std::vector<ENetMessage>{ENetMessage::SERVER_END_LOAD_LEVEL});
    EXPECT_EQ(Slot(0).GetState(), CLIENT_SLOT_IN_GAME);
    // The timeout lets the game go on without slot 1 and does not pull it in. Its late report
    // below is answered directly, with no Update in between.
    EXPECT_TRUE(Take(1).empty());
    EXPECT_EQ(Slot(1).GetState(), CLIENT_SLOT_LOADING);

    EXPECT_TRUE(Send(1, ENetMessage::CLIENT_LEVEL_LOADED, {0, 0, 1}));
    EXPECT_EQ(Kinds(1), std::vector<ENetMessage>{ENetMessage::SERVER_END_LOAD_LEVEL});
    EXPECT_EQ(Slot(1).GetState(), CLIENT_SLOT_IN_GAME);
}

// The wait ends when no client is left to wait for, long before the time limit. Slots 0 and 3
// leave a gap between them, so the count cannot rest on neighbouring slots.
TEST_F(ServerSessionTest, EveryClientReportingEndsTheWaitAtOnce)
{
    Put(0, CLIENT_SLOT_JOINED);
    Put(3, CLIENT_SLOT_JOINED);
    net->SetLevelToLoad(nullptr);
    net->Update(kTick);
    // Drops the start messages, so that the checks at the end see only what the reports brought.
    Take(0);
    Take(3);
    EXPECT_TRUE(Send(0, ENetMessage::CLIENT_LEVEL_LOADED, {0, 0, 1}));
    // One of two clients has reported, which must not be enough to start playing.
    net->Update(kTick);
    EXPECT_EQ(net->GetState(), SERVER_STATE_LEVEL_LOADING);
    // A client that could not build the level is no longer waited for, and stays out.
    EXPECT_TRUE(Send(3, ENetMessage::CLIENT_LEVEL_LOADED, {0, 0, 0}));
    net->Update(kTick);
    EXPECT_EQ(net->GetState(), SERVER_STATE_PLAYING);
    EXPECT_EQ(Kinds(0), std::vector<ENetMessage>{ENetMessage::SERVER_END_LOAD_LEVEL});
    EXPECT_TRUE(Take(3).empty());
    EXPECT_EQ(Slot(3).GetState(), CLIENT_SLOT_LOADING);
}

TEST_F(ServerSessionTest, SuspendedTheWorldStandsAndSnapshotsCarryThePausedBit)
{
    Put(0, CLIENT_SLOT_IN_GAME);
    net->SetSuspended(true);
    net->Update(kTick);
    // Looked up by the server's current tick: the suspended server still builds and queues a
    // snapshot, and that is how its clients learn of the pause.
    const CSnapshot* built = Slot(0).GetSnapshot(net->GetTick());
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built->GetWorldHeader().flags & SSnapshotHeader::kFlagPause, 0u);
    EXPECT_TRUE(Slot(0).HasSnapshotQueued());
    net->SetSuspended(false);
    net->Update(kTick);
    EXPECT_EQ(Slot(0).GetSnapshot(net->GetTick())->GetWorldHeader().flags & SSnapshotHeader::kFlagPause, 0u);

    // Debug command 18 toggles the slow-motion bit; 21 and 17 need the host's player.
    EXPECT_TRUE(net->RunDebugCommand(SERVER_DEBUG_SLOW_MOTION));
    // The toggle shows up in the next snapshot built, so an Update is needed before the header is
    // read.
    net->Update(kTick);
    EXPECT_NE(Slot(0).GetSnapshot(net->GetTick())->GetWorldHeader().flags & SSnapshotHeader::kFlagSlowMotion, 0u);
    EXPECT_TRUE(net->RunDebugCommand(SERVER_DEBUG_SLOW_MOTION));
    EXPECT_FALSE(net->IsSlowMotion());
    EXPECT_FALSE(net->RunDebugCommand(SERVER_DEBUG_GATHER_PLAYERS)); // no host
    EXPECT_FALSE(net->RunDebugCommand(99));
}

// The host is the slot marked local, whatever its number, so slot 2 is used here. The same slot is
// tried first as remote and then as local, which leaves the mark as the only difference between
// refusal and success.
TEST_F(ServerSessionTest, GatheringPlacesEveryPlayerAroundTheHostsAvatar)
{
    CPlayerList& players = *world.GetPlayerManager();
    CEntity* host = players.GetPlayerInSlot(2)->GetEntityHandle().Get();
    ASSERT_NE(host, nullptr);
    // Far enough from the origin that the 3-unit tolerance below cannot be met by an avatar left
    // near it.
    host->SetPosition(CVector3(40.0f, 0.0f, -12.0f));
    // A remote slot is no host.
    Put(2, CLIENT_SLOT_JOINED);
    EXPECT_FALSE(net->RunDebugCommand(SERVER_DEBUG_GATHER_PLAYERS));
    Put(2, CLIENT_SLOT_JOINED, true);
    EXPECT_TRUE(net->RunDebugCommand(SERVER_DEBUG_GATHER_PLAYERS));
    // Neither slot has a client here. Their players have avatars from the fixture all the same,
    // and those are moved too.
    for (std::uint32_t slot : {0u, 5u}) {
        const CVector3 at = players.GetPlayerInSlot(slot)->GetEntityHandle().Get()->GetPosition();
        EXPECT_NEAR(at.x, 40.0f, 3.0f) << slot;
        EXPECT_NEAR(at.z, -12.0f, 3.0f) << slot;
    }
}

TEST_F(ServerSessionTest, TheHostsPauseFlagsPauseOnlyASinglePlayerWorld)
{
    // The server has not been started as single player yet, so the flags must leave the world
    // running.
    net->SetHostPauseFlags(1);
    EXPECT_FALSE(world.IsPaused());
    SServerStartOptions options;
    options.singlePlayer = true;
    options.openSockets = false;
    net->Start(options, nullptr);
    // Start rebuilds the world the server was given.
    net->Update(kTick);
    // Start itself does not build the world; the first Update after it does. The flags are tried
    // only once the world exists again.
    ASSERT_TRUE(world.IsInitialised());
    net->SetHostPauseFlags(4);
    EXPECT_TRUE(world.IsPaused());
    net->SetHostPauseFlags(0);
    EXPECT_FALSE(world.IsPaused());
}

// One row: a message from slot 0 in a slot state and a server state, taken
// or refused, and the messages slot 0 then finds queued.
struct SMessageCase {
    const char* name;
    ENetMessage kind;
    Bytes bytes;
    EClientSlotState slotState;
    bool local;
    EServerState serverState;
    // Compared with Send's result and also with the refusal counter, which has to be 0 for a
    // message taken and 1 for one refused.
    bool taken;
    // The whole queue in order, so an empty list means that slot 0 must hear nothing.
    std::vector<ENetMessage> replies;
};

// Runs each row on a new server and a new run map but in the same world. Rows must therefore not
// count on what an earlier row did to the world, and a new row needs its full starting state in
// its own fields.
TEST_F(ServerSessionTest, ClientMessagesAreCheckedBySizeSlotStateAndSender)
{
    using M = ENetMessage;
    // Short names keep a row on one or two lines. Rows that need a state used only once spell it
    // out.
    const auto C = CLIENT_SLOT_CONNECTED;
    const auto J = CLIENT_SLOT_JOINED;
    const auto L = CLIENT_SLOT_LOADING;
    const auto P = SERVER_STATE_PLAYING;
    const auto R = SERVER_STATE_RUN_MAP;
    // Four bytes go before the name, so the two payloads are 67 and 68 bytes long.
    const Bytes name63(4 + 63, 'a');
    const Bytes name64(4 + 64, 'a');
    const std::vector<SMessageCase> cases = {
        {"profile", M::SEND_LOCAL_INFO, Profile(), C, false, P, true, {}},
        {"profile short", M::SEND_LOCAL_INFO, Profile(1063), C, false, P, false, {}},
        {"profile long", M::SEND_LOCAL_INFO, Profile(1065), C, false, P, false, {}},
        {"profile before connecting", M::SEND_LOCAL_INFO, Profile(), CLIENT_SLOT_PENDING, false, P, false, {}},
        {"state before joining", M::CLIENT_REQUEST_STATE, {}, C, false, P, false, {}},
        {"state of a level", M::CLIENT_REQUEST_STATE, {}, J, false, P, true, {M::SERVER_START_LOAD_LEVEL}},
        {"state of a level loading", M::CLIENT_REQUEST_STATE, {}, J, false, SERVER_STATE_LEVEL_LOADING, true,
         {M::SERVER_START_LOAD_LEVEL}},
        {"state of the map", M::CLIENT_REQUEST_STATE, {}, J, false, R, true, {M::GO_TO_MAP}},
        {"state while the map changes", M::CLIENT_REQUEST_STATE, {}, J, false, SERVER_STATE_MAP_CHANGE, false, {}},
        {"loaded short", M::CLIENT_LEVEL_LOADED, {0, 0}, L, false, P, false, {}},
        {"loaded not loading", M::CLIENT_LEVEL_LOADED, {0, 0, 1}, J, false, P, false, {}},
        {"loaded", M::CLIENT_LEVEL_LOADED, {0, 0, 1}, L, false, P, true, {M::SERVER_END_LOAD_LEVEL}},
        {"restart from a remote slot", M::GAME_RESTART_START, {}, J, false, P, false, {}},
        {"restart with a payload", M::GAME_RESTART_START, {1}, J, true, P, false, {}},
        {"restart from the host", M::GAME_RESTART_START, {}, J, true, P, true,
         {M::MATCH_STATE, M::GO_TO_MAP, M::GAME_RESTART_END}},
        {"logic command before joining", M::LOGIC_COMMAND, {1, 0}, C, false, P, false, {}},
        {"chat", M::CHAT, Chat(u"hi", 2), C, false, P, true, {M::CHAT}},
        {"chat cut", M::CHAT, Chat(u"hi", 3), C, false, P, false, {}},
        {"chat empty", M::CHAT, {}, C, false, P, false, {}},
        {"node outside the map", M::GOTONODE_MAP, {9, 0}, J, false, R, false, {}},
        {"closed node", M::GOTONODE_MAP, {1, 0}, J, false, R, false, {}},
        {"open node", M::GOTONODE_MAP, {0, 5}, J, false, R, true, {}},
        {"node outside the map state", M::GOTONODE_MAP, {0, 0}, J, false, P, false, {}},
        {"node short", M::GOTONODE_MAP, {0}, J, false, R, false, {}},
        {"unlock from a remote slot", M::UNLOCK_MAP, {}, J, false, R, false, {}},
        {"unlock from the host", M::UNLOCK_MAP, {}, J, true, R, true, {M::UPDATE_DUNGEON_MASTER_INFO}},
        {"unlock before joining", M::UNLOCK_MAP, {}, C, true, R, false, {}},
        {"end of alpha from a remote slot", M::TEST_END_OF_ALPHA, {}, J, false, R, false, {}},
        {"end of alpha from the host", M::TEST_END_OF_ALPHA, {}, J, true, R, true, {M::UPDATE_DUNGEON_MASTER_INFO}},
        {"change level from a remote slot", M::DEBUG_CHANGE_LEVEL, name63, J, false, P, false, {}},
        {"change level name too long", M::DEBUG_CHANGE_LEVEL, name64, J, true, P, false, {}},
        {"change level without a template", M::DEBUG_CHANGE_LEVEL, name63, J, true, P, false, {}},
        {"change level without a name", M::DEBUG_CHANGE_LEVEL, {1, 0, 0, 0}, J, true, P, false, {}},
        {"level from info from a remote slot", M::DEBUG_LOAD_LEVEL_FROM_INFO, Bytes(16), J, false, P, false, {}},
        {"level from info short", M::DEBUG_LOAD_LEVEL_FROM_INFO, Bytes(15), J, true, P, false, {}},
        {"match end from a remote slot", M::REQUEST_MATCH_END_COUNTDOWN, {1}, J, false, P, false, {}},
        {"match end from the host", M::REQUEST_MATCH_END_COUNTDOWN, {1}, J, true, P, true, {}},
        {"match end long", M::REQUEST_MATCH_END_COUNTDOWN, {1, 1}, J, true, P, false, {}},
        {"enter short", M::CLIENT_ENTER_LEVEL_FROM_MAP, Bytes(23), J, false, R, false, {}},
        {"enter outside the map state", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(0, true), J, false, P, false, {}},
        {"enter before joining", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(0, true), C, false, R, false, {}},
        {"enter a closed node", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(1, true), J, false, R, false, {}},
        {"enter a done node", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(2, true), J, false, R, false, {}},
        {"enter outside the map", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(9, true), J, false, R, false, {}},
        {"enter a node", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(0, true), J, false, R, true,
         {M::HIDE_CHALLENGE_WINDOWS}},
        {"option on a plain node", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(0, false, true), J, false, R, false, {}},
        {"look at a challenge", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(3, false), J, false, R, true,
         {M::SHOW_CHALLENGE_WINDOW}},
        {"enter a challenge past its options", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(3, true), J, false, R, false, {}},
        {"option outside the challenge", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(3, false, true, 3), J, false, R, false,
         {}},
        {"option of a challenge the game info lacks", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(4, false, true, 0), J,
         false, R, false, {}},
        {"dialog option", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(3, false, true, 0), J, false, R, true,
         {M::SHOW_CHALLENGE_RESULT_WINDOW, M::UPDATE_DUNGEON_MASTER_INFO}},
        {"level option", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(3, false, true, 1), J, false, R, true,
         {M::HIDE_CHALLENGE_WINDOWS}},
        {"rewarding option", M::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(3, false, true, 2), J, false, R, true,
         {M::REWARD_XP, M::UPDATE_DUNGEON_MASTER_INFO}},
        {"a client's own kind", M::GO_TO_MAP, Bytes(108), J, true, R, false, {}},
        {"snapshot from a client", M::SERVER_SNAPSHOT, {}, J, true, P, false, {}},
    };
    for (const SMessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server brings the refusal counter back to 0 and empties the queues, which the
        // exact comparisons below rely on.
        MakeServer();
        // Six nodes: 0 an open vendor, 1 closed, 2 done, 3 an open challenge
        // of three options, 4 an open challenge the game info lacks.
        TestSupport::CHandBuiltRunMap& runMap = HandBuiltRunMap(2);
        runMap.At(0).open = 1;
        runMap.At(0).flags = NODE_VENDOR;
        runMap.At(2).open = 1;
        runMap.At(2).done = 1;
        runMap.At(3).open = 1;
        runMap.At(3).flags = NODE_CHALLENGE;
        // The index links the node to the challenge added to the game info below under 2. Node 4
        // names 7, which nobody adds, so its option has nothing to be looked up in.
        runMap.At(3).challengeIndex = 2;
        runMap.At(4).open = 1;
        runMap.At(4).flags = NODE_CHALLENGE;
        runMap.At(4).challengeIndex = 7;
        // Valid options are 0 to 2, so the row with option 3 is the first one past the end. Each
        // action has its own visible answer: the dialog shows a result window, the level hides the
        // challenge windows and the reward sends REWARD_XP.
        SChallengeInfo challenge;
        challenge.options.resize(3);
        challenge.options[0].action = "SHOW_DIALOG";
        challenge.options[1].action = "LOAD_LEVEL";
        challenge.options[2].action = "GIVE_XP";
        world.GetArchetypeManager()->GetGameInfo()->AddChallenge(2, challenge);
        // The state is reached through the server's own calls. A row that wants
        // SERVER_STATE_PLAYING needs none of them, because a server that was just made is already
        // in it; the assertion below confirms this for each row.
        if (c.serverState == SERVER_STATE_RUN_MAP)
            net->SendRunMapToClients(false);
        else if (c.serverState == SERVER_STATE_MAP_CHANGE)
            net->BeginMapChange();
        else if (c.serverState == SERVER_STATE_LEVEL_LOADING)
            net->SetLevelToLoad(nullptr);
        ASSERT_EQ(net->GetState(), c.serverState);
        // The slot is set up only after the state change, and the queue is then drained, so the
        // replies compared below come from this row's message alone.
        Put(0, c.slotState, c.local);
        Take(0);
        EXPECT_EQ(Send(0, c.kind, c.bytes), c.taken);
        EXPECT_EQ(net->GetRefusedMessageCount(), c.taken ? 0u : 1u);
        // Checked for refused rows too: a refused message must not leave an answer behind.
        EXPECT_EQ(Kinds(0), c.replies);
    }
}

// Two rules are tested: the sender's slot decides whose player moves, whatever the payload says,
// and the level picked comes from the node's own data.
TEST_F(ServerSessionTest, ARunMapNodeIsTheSendersOwnAndItsLevelIsTheNodes)
{
    Put(0, CLIENT_SLOT_JOINED);
    Put(2, CLIENT_SLOT_JOINED);
    TestSupport::CHandBuiltRunMap& runMap = HandBuiltRunMap(2);
    for (std::size_t i = 0; i < runMap.GetNodeCount(); ++i)
        runMap.At(i).open = 1;
    // Node 4 gets values that differ from each other, so a field used in place of another would
    // show in the recorded pick.
    runMap.At(4).flags = NODE_BOSS;
    runMap.At(4).bossKind = 2;
    runMap.At(4).bossId = 77;
    runMap.At(4).theme = 3;
    runMap.At(4).level = 5;
    runMap.At(4).variant = 1;
    net->SendRunMapToClients(false);

    // Slot 2 names slot 0's player: it moves its own.
    CPlayerList& players = *world.GetPlayerManager();
    const std::uint8_t slot0Node = players.GetPlayerInSlot(0)->GetMapNode();
    // If slot 0 already stood on node 4, the check that it was not moved would prove nothing.
    ASSERT_NE(slot0Node, 4);
    // The first byte is the node and the second names a player, here 0, although slot 2 is
    // sending.
    EXPECT_TRUE(Send(2, ENetMessage::GOTONODE_MAP, {4, 0}));
    EXPECT_EQ(players.GetPlayerInSlot(2)->GetMapNode(), 4);
    EXPECT_EQ(players.GetPlayerInSlot(0)->GetMapNode(), slot0Node);

    // The level-info pick of the node's kind, theme and variant.
    TestSupport::CInstalledLevelInfo levelInfo;
    // A reference to the recorder's list, so picks made later in the test appear in it without
    // asking again.
    const auto& asked = levelInfo->GetAskedPicks();
    EXPECT_TRUE(Send(2, ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(4, true)));
    ASSERT_EQ(asked.size(), 1u);
    // bossKind 2 selects the second boss room, and the node's variant 1 arrives as the pick's
    // group.
    EXPECT_EQ(asked[0].type, LEVEL_TYPE_BOSS_ROOM2);
    EXPECT_EQ(asked[0].theme, 3);
    EXPECT_EQ(asked[0].group, 1u);
    EXPECT_EQ(runMap.GetPlayedNode(), 4);

    // The kinds of the node flags.
    const std::pair<std::uint32_t, std::int32_t> kinds[] = {
        {NODE_GOD, LEVEL_TYPE_GOD_ROOM},     {NODE_VENDOR, LEVEL_TYPE_VENDOR_ROOM},
        {NODE_MAZE, LEVEL_TYPE_MAZE},        {NODE_BOSS, LEVEL_TYPE_BOSS_ROOM1},
        {0, LEVEL_TYPE_MAIN_LEVEL},
    };
    for (const auto& [flags, kind] : kinds) {
        runMap.At(1).flags = flags;
        // Set in every pass, but only the NODE_BOSS row expects a boss room, so it also shows that
        // the other kinds ignore it.
        runMap.At(1).bossKind = 1;
        // Entering is taken only in the run map state, so each pass brings the server back to the
        // map before it enters node 1 again.
        net->SendRunMapToClients(false);
        EXPECT_TRUE(Send(0, ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(1, true)));
        EXPECT_EQ(asked.back().type, kind) << flags;
    }
    // Node indexes beyond a byte name no node.
    EXPECT_FALSE(Send(0, ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP, Enter(256 + 1, true)));
}

// The allowance is counted per sender over one second, on the time last passed to ReceiveLinks.
// The test can therefore place a line exactly, down to the nanosecond. Slot 1 is only connected
// and may chat, while slot 2 is pending and gets nothing.
TEST_F(ServerSessionTest, ChatIsRelayedFromItsSenderAtMostFourLinesASecond)
{
    Put(0, CLIENT_SLOT_JOINED);
    Put(1, CLIENT_SLOT_CONNECTED);
    Put(2, CLIENT_SLOT_PENDING);
    const std::int64_t second = 1'000'000'000;
    std::int64_t now = 5 * second;
    net->ReceiveLinks(now);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Send(1, ENetMessage::CHAT, Chat(u"line", 4)));
    EXPECT_FALSE(Send(1, ENetMessage::CHAT, Chat(u"flood", 5)));
    // Another sender has its own allowance.
    EXPECT_TRUE(Send(0, ENetMessage::CHAT, Chat(u"mine", 4)));
    for (int slot : {0, 1}) {
        const auto got = Take(slot);
        // Four lines from slot 1 and one from slot 0. The refused line reached nobody, and senders
        // get their own lines back.
        ASSERT_EQ(got.size(), 5u);
        EXPECT_EQ(got[0].chatSender, 1); // the slot, not the byte it sent
        // The payload carried 3 as its flag, and the relayed line has 0 in its place.
        EXPECT_EQ(got[0].chatFlag, 0);
        EXPECT_EQ(got[0].chatText, u"line");
        EXPECT_EQ(got[4].chatSender, 0);
    }
    EXPECT_TRUE(Take(2).empty());
    // A second after the first line one more goes.
    now += second - 1;
    // The first four lines were taken at 5 s. This is 5.999999999 s, so they still fill the
    // allowance; one nanosecond later, at exactly 6 s, the next line is taken.
    net->ReceiveLinks(now);
    EXPECT_FALSE(Send(1, ENetMessage::CHAT, Chat(u"early", 5)));
    net->ReceiveLinks(now + 1);
    EXPECT_TRUE(Send(1, ENetMessage::CHAT, Chat(u"later", 5)));
    // The longest line: 255 units.
    net->ReceiveLinks(now + 10 * second);
    // 255 is also the largest count that the payload's single length byte can hold.
    EXPECT_TRUE(Send(1, ENetMessage::CHAT, Chat(std::u16string(255, u'x'), 255)));
    // The queue still holds the line sent just before, so the long one is looked for at the back.
    EXPECT_EQ(Take(0).back().chatText.size(), 255u);
}

// Asking again within the same level is not an error: the message is taken each time, but only the
// first one restarts the game. The exact lists below also show that the repeats send nothing more.
TEST_F(ServerSessionTest, TheHostRestartsOncePerLevel)
{
    Put(0, CLIENT_SLOT_IN_GAME, true);
    Put(1, CLIENT_SLOT_IN_GAME);
    for (int repeat = 0; repeat < 3; ++repeat)
        EXPECT_TRUE(Send(0, ENetMessage::GAME_RESTART_START));
    EXPECT_EQ(net->GetRestartCount(), 1u);
    // The others hear it first; everybody hears the end. The restarted
    // cooperative game shows its run map again, after the level's statistics.
    using M = ENetMessage;
    // Slot 1 gets GAME_RESTART_NOTIFY ahead of the rest, while the host, who asked for the
    // restart, does not get it.
    EXPECT_EQ(Kinds(1),
              (std::vector<M>{M::GAME_RESTART_NOTIFY, M::MATCH_STATE, M::GO_TO_MAP, M::GAME_RESTART_END}));
    EXPECT_EQ(Kinds(0), (std::vector<M>{M::MATCH_STATE, M::GO_TO_MAP, M::GAME_RESTART_END}));
    // A new level lets the host restart again.
    net->SetLevelToLoad(nullptr);
    // Taken while the new level is still loading: no Update has run since SetLevelToLoad.
    EXPECT_TRUE(Send(0, ENetMessage::GAME_RESTART_START));
    EXPECT_EQ(net->GetRestartCount(), 2u);
}

// The first Update runs without game over and shows that nothing is sent early. Two more follow
// the change, so a second GAME_END would show up in the lists. Slot 1 is only connected and must
// hear it as well.
TEST_F(ServerSessionTest, GameOverSendsGameEndOnceToEveryClient)
{
    Put(0, CLIENT_SLOT_IN_GAME);
    Put(1, CLIENT_SLOT_CONNECTED);
    net->Update(kTick);
    EXPECT_TRUE(Take(0).empty());
    world.SetGameOver(true);
    net->Update(kTick);
    net->Update(kTick);
    for (int slot : {0, 1})
        EXPECT_EQ(Kinds(slot), std::vector<ENetMessage>{ENetMessage::GAME_END});
    EXPECT_TRUE(net->HasSentGameEnd());
}

// Follows one slot from its first profile, through a repaired one and a repeated one, to the kick
// that frees it. The reference stays good throughout because this test never makes another server.
TEST_F(ServerSessionTest, AProfileActivatesTheSlotsPlayerAndLeavingFreesIt)
{
    CServerClient& slot = Put(3, CLIENT_SLOT_CONNECTED);
    CPlayerList& players = *world.GetPlayerManager();
    ASSERT_EQ(players.GetPlayerState(3), PLAYER_STATE_INACTIVE);
    Bytes profile = Profile();
    // The nickname is stored as 16-bit units from byte 8 on, low byte first.
    profile[8] = 'Z'; // the nickname's first unit
    profile[9] = 0;
    ASSERT_TRUE(Send(3, ENetMessage::SEND_LOCAL_INFO, profile));
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_JOINED);
    EXPECT_TRUE(slot.HasProfile());
    EXPECT_EQ(players.GetPlayerState(3), PLAYER_STATE_ACTIVE);
    EXPECT_EQ(players.GetPlayerInSlot(3)->GetName(), u"Z");
    // The record kept is the one repaired against the world's game info.
    SPinInfo pin;
    // The game info now knows two levels for pin 4, so the 9 sent below is cut to 2. Gold is
    // limited in the same repair, from 5000000 to 999999.
    pin.index = 4;
    pin.levels = 2;
    world.GetArchetypeManager()->GetGameInfo()->AddPin(pin);
    SProfileData sent;
    // Reading the bytes back into a record lets the test change fields by name and write them out
    // again, with no offsets to keep up to date.
    sent.Read(profile.data(), profile.size());
    sent.gold = 5000000;
    sent.pinLevel[4] = 9;
    Bytes raised(SProfileData::kSize);
    sent.Write(raised.data());
    // A second profile is taken from a slot that has already joined, and its values replace the
    // first ones.
    ASSERT_TRUE(Send(3, ENetMessage::SEND_LOCAL_INFO, raised));
    EXPECT_EQ(slot.GetProfile().gold, 999999u);
    EXPECT_EQ(slot.GetProfile().pinLevel[4], 2);
    // Sent again (after a restart) it keeps the slot's state.
    slot.SetState(CLIENT_SLOT_IN_GAME);
    // With the slot in the game, a repeated profile must not put it back to CLIENT_SLOT_JOINED.
    ASSERT_TRUE(Send(3, ENetMessage::SEND_LOCAL_INFO, profile));
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_IN_GAME);

    // Kicked: the next send frees the slot and its player.
    ASSERT_TRUE(InitSockets());
    CLogicSocket ring;
    SLogicSocketSetup setup;
    setup.serverEnd = true;
    ASSERT_TRUE(ring.Open(setup));
    net->SetSockets(&ring, nullptr);
    // Put opened no link, so the slot gets one here; side 0 is the client's end of the ring.
    ASSERT_TRUE(slot.OpenLink(SNetAddress::FromSide(0), 0, 1));
    // Only marks the slot. It is freed, and its player made inactive, when SendLinks next runs.
    slot.MarkForDisconnect(ELeaveReason::Kicked);
    net->SendLinks(0);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_FREE);
    EXPECT_FALSE(slot.HasProfile());
    EXPECT_EQ(players.GetPlayerState(3), PLAYER_STATE_INACTIVE);
    ring.Close();
    ShutdownSockets();
}

// Joins through real packets instead of Put: hello in, free slot taken, acceptance out and decoded
// by a client connection. Both ends of the ring are opened from one setup with only serverEnd
// changed, and both are closed before ShutdownSockets.
TEST_F(ServerSessionTest, LocalHelloOnTheRingTakesALocalSlotAndIsAccepted)
{
    ASSERT_TRUE(InitSockets());
    CLogicSocket serverRing;
    CLogicSocket clientRing;
    SLogicSocketSetup setup;
    setup.serverEnd = true;
    ASSERT_TRUE(serverRing.Open(setup));
    setup.serverEnd = false;
    ASSERT_TRUE(clientRing.Open(setup));
    // The values differ from the defaults of an empty payload, and matchParameter has four
    // different bytes, so the order in which they are written can be seen below.
    SGameSettings settings;
    settings.gameMode = GAME_MODE_COOP;
    settings.matchParameter = 0x01020304;
    settings.hardcore = 1;
    settings.mainQuest = 2;
    settings.level = 9;
    MakeServer(settings);
    net->SetSockets(&serverRing, nullptr);
    Put(0, CLIENT_SLOT_JOINED); // taken: the hello gets the next free slot

    std::uint8_t hello[kControlHeaderBytes];
    ASSERT_EQ(WriteControlPacket(kControlLocalHello, nullptr, 0, hello, sizeof hello), sizeof hello);
    // Garbage from the ring is counted and takes nothing.
    const std::uint8_t junk[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(clientRing.Send(SNetAddress::FromSide(1), junk, sizeof junk));
    ASSERT_TRUE(clientRing.Send(SNetAddress::FromSide(1), hello, sizeof hello));
    net->ReceiveLinks(0);
    // The junk and the hello both count, since neither came from a linked address when it arrived.
    // Only the hello takes a slot.
    EXPECT_EQ(net->GetUnknownSenderCount(), 2u);
    CServerClient& slot = Slot(1);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_CONNECTED);
    EXPECT_TRUE(slot.IsLocal());
    EXPECT_TRUE(slot.HasLink());

    CNetConnection client;
    SConnectionSetup clientSetup;
    clientSetup.towards = ENetDirection::ToClient;
    clientSetup.fromRing = true;
    ASSERT_TRUE(client.Init(clientSetup));
    // The acceptance waits in the slot until SendLinks puts it on the ring, so this has to run
    // before the client receives.
    net->SendLinks(0);
    client.Receive(0, clientRing);
    SConnectionMessage accepted;
    ASSERT_TRUE(client.PopDelivered(accepted));
    ASSERT_EQ(accepted.wireId, GetWireId(ENetMessage::CONNECTION_ACCEPTED));
    // The last seven bytes are the settings from above: matchParameter low byte first as 4, 3, 2,
    // 1, then hardcore 1, mainQuest 2 and level 9.
    const Bytes expected = {1, 4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1, 1, 2, 9};
    EXPECT_EQ(accepted.payload, expected);

    // A second hello from the linked address goes to its slot and takes no other.
    ASSERT_TRUE(clientRing.Send(SNetAddress::FromSide(1), hello, sizeof hello));
    net->ReceiveLinks(0);
    // Slot 2 would be the next one free, so it shows whether the second hello took a slot.
    EXPECT_EQ(Slot(2).GetState(), CLIENT_SLOT_FREE);
    serverRing.Close();
    clientRing.Close();
    ShutdownSockets();
}

// The events a server posts while it starts.
class CRecordingSink final : public IServerEventSink {
public:
    // Keeps only the kind and order of the events; the data passed along is dropped.
    void PostServerEvent(EServerEvent event, const void*, std::uint32_t) override { events.push_back(event); }
    std::vector<EServerEvent> events;
};

TEST_F(ServerSessionTest, StartingBuildsTheWorldAndReportsReadyOrFailure)
{
    CRecordingSink sink;
    SServerStartOptions options;
    options.openSockets = false;
    // The fixture's world is already built. Clearing it first means that finding it initialised
    // below shows the server's own work.
    world.Clear();
    net->Start(options, &sink);
    // Start returns before any building is done. The world, the event and the next state all come
    // from the first Update.
    EXPECT_EQ(net->GetState(), SERVER_STATE_STARTING);
    net->Update(kTick);
    EXPECT_TRUE(world.IsInitialised());
    EXPECT_EQ(sink.events, std::vector<EServerEvent>{SERVER_EVENT_LOCAL_READY});
    // The cooperative game opens on the run map.
    EXPECT_EQ(net->GetState(), SERVER_STATE_RUN_MAP);

    // Without its ring the server fails and its world is never stepped.
    sink.events.clear();
    // This server has had no SetSockets call, so with openSockets true it has no ring to start on.
    MakeServer();
    options.openSockets = true;
    net->Start(options, &sink);
    net->Update(kTick);
    EXPECT_EQ(sink.events, std::vector<EServerEvent>{SERVER_EVENT_FAILED});
    EXPECT_EQ(net->GetState(), SERVER_STATE_FAILED);
    // A client in the game would get a snapshot if the server stepped. The unchanged tick and the
    // missing snapshot together show that Update does nothing after the failure.
    Put(0, CLIENT_SLOT_IN_GAME);
    const std::uint16_t tick = net->GetTick();
    net->Update(kTick);
    EXPECT_EQ(net->GetTick(), tick);
    EXPECT_FALSE(Slot(0).HasBuiltSnapshot());
}

} // namespace
