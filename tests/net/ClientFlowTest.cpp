// The client's game flow between levels against a scripted server on the
// ring: the fades of a restart and of the end of a game, the run map and its
// challenges, the end of a quest, the rewards and the loading screen's tips.

#include "tests/net/ClientTestPeer.h"
#include "tests/game/components/ClientComponentTestUtil.h"

#include "core/StringUtils.h"
#include "core/files/FileSystem.h"
#include "game/runmap/DungeonMaster.h"
#include "game/runmap/RunMapTypes.h"
#include "core/math/Random.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/rules/ClientMatchManager.h"
#include "game/world/ClientEntity.h"
#include "game/rules/GameInfo.h"
#include "game/session/GameSettings.h"
#include "game/world/Archetype.h"
#include "net/ClientFlow.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <string>

using namespace ClientTest;

namespace {

// Feeds server messages straight into the client with Route and checks the result in the client's
// state, its world's run map, the player profile and the services' log; records the client sends
// are collected through Flush and Received. ClientFlowTest joins a client over test data, and
// EnterMap puts it on a run map whose seed fixes what each node is. Log, save count and received
// records keep growing, so a test notes where they stood or clears them before it acts. The three
// offsets are places in the run record: node states, challenge ids and quest progress.
constexpr std::size_t kNodeStates = 10;
// 48 bytes of node states lie before this offset (58 - 10) and 48 bytes of challenge ids after it
// (106 - 58), one per node, so a grid can have at most 48 nodes.
constexpr std::size_t kChallenges = 58;
constexpr std::size_t kProgress = 106;

// A run record of a grid with one byte per node state and challenge id.
std::vector<std::uint8_t> RunInfo(std::uint8_t columns, std::uint8_t rows, std::uint8_t runType, std::uint8_t progress)
{
    // Node states, challenge ids and the player level stay zero unless a test patches them.
    std::vector<std::uint8_t> bytes(SRunInfo::kSize, 0);
    bytes[0] = columns;
    bytes[1] = rows;
    // The same seed EnterMap gives its own graph; if the two differed, the node it picks might not
    // be a challenge on the client's map.
    WriteLittleEndian32(bytes.data() + 4, 0xC0FFEEu);
    bytes[8] = 2;
    bytes[9] = runType;
    bytes[kProgress] = progress;
    return bytes;
}

std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t value : values) {
        // Grown first and addressed afterwards, since resize may move the buffer. Three values
        // make 12 bytes.
        bytes.resize(bytes.size() + 4);
        WriteLittleEndian32(bytes.data() + bytes.size() - 4, value);
    }
    return bytes;
}

// A joined client whose world holds the game info of the tests' data, with
// a challenge, two quests, masks and tips filled in by hand.
class ClientFlowTest : public ClientSessionFixture {
protected:
    void SetUp() override
    {
        // Made before the base SetUp and destroyed after its TearDown, so the session has the
        // tests' data for its whole life.
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        GetFileSystem()->SetDataRoot(std::string(FJT_SOURCE_DIR) + "/tests/game/data/");
        ASSERT_TRUE(GetFileSystem()->Init(CFileSystem::kDataVersion));
        GetFileSystem()->SetBasePath("");
        ClientSessionFixture::SetUp();
        // A failed assert inside the base SetUp returns only from there, so it has to be asked for
        // here before the client is used.
        if (HasFatalFailure())
            return;
        world().GetArchetypeManager().LoadArchetypes();
        ASSERT_NE(info(), nullptr);
        SChallengeInfo challenge;
        // Option 0 loads a level and option 1 does not; the tests rely on this order and on there
        // being just two.
        challenge.options = {{"TEXT_FIGHT", "LOAD_LEVEL", "", false}, {"TEXT_PAY", "GIVE_GOLD", "TEXT_PAID", false}};
        info()->AddChallenge(4, challenge);
        // Masks are numbered in the order added, so Owl is 2, the entry of maskOwned that the
        // quest's reward sets.
        info()->AddMask({"Hawk"});
        info()->AddMask({"Crow"});
        info()->AddMask({"Owl"});
        SMainQuestInfo quest;
        // Quest 1 opens quest 3 when it ends and has two steps, of which the second is the one
        // shown then.
        quest.index = 1;
        quest.rewardUnlockQuest = 3;
        quest.rewardMask = "Owl";
        quest.progression = {{"GUI/Quest/Step1.tex", "TEXT_STEP1"}, {"GUI/Quest/Step2.tex", "TEXT_STEP2"}};
        info()->AddQuest(quest);
        Join();
    }
    void TearDown() override
    {
        ClientSessionFixture::TearDown();
        DestroyFileSystem();
    }

    CClientWorld& world() { return *client->GetClientWorld(); }
    CGameInfo* info() { return world().GetArchetypeManager().GetGameInfo(); }
    void Route(ENetMessage kind, const std::vector<std::uint8_t>& payload = {})
    {
        // An empty vector's data() may or may not be null, so a message without payload passes
        // null explicitly.
        client->RouteMessage(GetWireId(kind), payload.empty() ? nullptr : payload.data(), payload.size());
    }
    // On the themed map of a 7 x 3 grid the record's seed builds: its first
    // challenge stop (challengeNode) gets the id 4; node 10 is the mid-run
    // boss (boss 3), node 8 a plain level.
    static constexpr std::uint8_t kBossNode = 10;
    static constexpr std::uint8_t kPlainNode = 8;
    CDungeonMasterClient& EnterMap()
    {
        std::vector<std::uint8_t> bytes = RunInfo(7, 3, 1, 1);
        // The record must carry a challenge id at the right node before the client sees it, so the
        // same map is built here first from the same size, run type and seed.
        CDungeonMaster graph;
        SRunMapParams params;
        params.columns = 7;
        params.rows = 3;
        params.runType = 1;
        params.seed = 0xC0FFEEu;
        graph.Build(params, info());
        // Stops at the first unlocked challenge. As challengeNode is a member, a later call in the
        // same test keeps the node already found.
        for (std::uint8_t i = 0; i < graph.GetNodeCount() && challengeNode == kNoRunMapNode; ++i)
            if (!graph.GetNode(i)->locked && graph.GetNode(i)->IsChallenge())
                challengeNode = i;
        EXPECT_NE(challengeNode, kNoRunMapNode) << "the seed's map holds no challenge";
        // The remainder keeps the index inside the 21 nodes even when the search found none and
        // challengeNode is still kNoRunMapNode.
        bytes[kChallenges + (challengeNode % 21)] = 4;
        client->SetClientState(CLIENT_STATE_LEVEL);
        Route(ENetMessage::GO_TO_MAP, bytes);
        CDungeonMasterClient* runMap = world().GetDungeonMasterClient();
        EXPECT_NE(runMap, nullptr);
        EXPECT_TRUE(runMap->GetNode(kBossNode)->IsBoss());
        EXPECT_EQ(runMap->GetNode(kBossNode)->bossId, 3);
        EXPECT_EQ(runMap->GetNode(kPlainNode)->flags & (NODE_BOSS | NODE_CHALLENGE), 0u);
        // Refers to the object in the client's world, so it lasts only until the world drops its
        // run map, as a restart's end does.
        return *runMap;
    }
    std::uint8_t challengeNode = kNoRunMapNode;
    // What the server received of a kind, in order.
    std::vector<std::vector<std::uint8_t>> Received(ENetMessage kind)
    {
        // The server's list keeps what earlier calls brought, so tests clear it before the step
        // they measure.
        server.Receive();
        std::vector<std::vector<std::uint8_t>> out;
        for (const SConnectionMessage& message : server.received)
            if (message.wireId == GetWireId(kind))
                out.push_back(message.payload);
        return out;
    }
    void Flush()
    {
        client->PumpLink(FakeNow());
        FakeNow() += kStepNs;
    }
};

TEST_F(ClientFlowTest, RestartAndEndGameFadeOnlyFromTheLevelWithTheInGameMode)
{
    struct SRow {
        const char* what;
        bool restart;
        std::int32_t state;
        std::int32_t mode;
        bool fades;
    };
    // A fade needs both MODE_MAIN and CLIENT_STATE_LEVEL. The refused rows miss one of the two
    // each, which shows that neither is enough alone.
    const SRow rows[] = {
        {"restart from the level", true, CLIENT_STATE_LEVEL, MODE_MAIN, true},
        {"restart on the map", true, CLIENT_STATE_RUN_MAP, MODE_MAIN, false},
        {"restart in the menus", true, CLIENT_STATE_LEVEL, MODE_MENU, false},
        {"end from the level", false, CLIENT_STATE_LEVEL, MODE_MAIN, true},
        {"end while the level ends", false, CLIENT_STATE_LEVEL_ENDING, MODE_MAIN, false},
        {"end in the menus", false, CLIENT_STATE_LEVEL, MODE_MENU, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        client->RequestGameModeImmediate(row.mode);
        client->Update(0.0f);
        ASSERT_EQ(client->GetGameModeId(), row.mode);
        client->SetClientState(row.state);
        const std::size_t start = services.log.size();
        const std::int32_t saves = services.saveRequests;
        Route(row.restart ? ENetMessage::GAME_RESTART_NOTIFY : ENetMessage::GAME_END);
        const std::vector<std::string> log = LogFrom(start);
        // After the fade, action 2 stands for a restart and 1 for the end of the game; the fade
        // itself is the same.
        const std::string action = row.restart ? "mode 3 SetAfterFadeAction 2" : "mode 3 SetAfterFadeAction 1";
        EXPECT_EQ(Contains(log, action), row.fades);
        EXPECT_EQ(Contains(log, "mode 3 SetFade 2"), row.fades);
        // The fade moves the state to LEVEL_ENDING, from which no second end can start.
        EXPECT_EQ(client->GetClientState(), row.fades ? CLIENT_STATE_LEVEL_ENDING : row.state);
        // A restart saves in any case, the end of a game only when it starts.
        EXPECT_EQ(services.saveRequests - saves, row.restart || row.fades ? 1 : 0);
    }
    // The death dialog: EXIT ends the game, RESTART restarts it.
    client->RequestGameModeImmediate(MODE_MAIN);
    client->Update(0.0f);
    client->SetClientState(CLIENT_STATE_LEVEL);
    std::size_t start = services.log.size();
    client->FinishLevelLoad();
    EXPECT_TRUE(Contains(LogFrom(start), "mode 3 SetAfterFadeAction 1"));
    // The first fade left the state at LEVEL_ENDING, so it is put back or the restart would not
    // fade.
    client->SetClientState(CLIENT_STATE_LEVEL);
    start = services.log.size();
    client->FinishLevelLoadAlt();
    EXPECT_TRUE(Contains(LogFrom(start), "mode 3 SetAfterFadeAction 2"));
    // The host's word while its restart fade is black.
    ASSERT_TRUE(client->SendGameRestartStart());
    Flush();
    EXPECT_EQ(Received(ENetMessage::GAME_RESTART_START).size(), 1u);
}

TEST_F(ClientFlowTest, TheRestartsEndEmptiesTheWorldSendsTheProfileAgainAndFadesIn)
{
    EnterMap();
    // Drops the profile sent while joining, so that the single record counted below is the new
    // one.
    server.received.clear();
    client->SetClientState(CLIENT_STATE_LEVEL);
    const std::size_t start = services.log.size();
    Route(ENetMessage::GAME_RESTART_END);
    EXPECT_EQ(world().GetDungeonMasterClient(), nullptr);
    EXPECT_TRUE(Contains(LogFrom(start), "mode 3 SetFade 0"));
    Flush();
    const auto infos = Received(ENetMessage::SEND_LOCAL_INFO);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].size(), SProfileData::kSize);
}

TEST_F(ClientFlowTest, TheRunMapIsTakenOnlyWhenItsGridFitsAndRaisesTheQuest)
{
    struct SRow {
        const char* what;
        std::uint8_t columns, rows;
        bool taken;
    };
    // 7 x 2 fails on its rows although 14 nodes would fit, 17 x 3 = 51 exceeds the 48 places, and
    // 16 x 3 = 48 fills them. The accepted row must stay last: after it a run map exists, and the
    // null check could no longer show a refusal.
    const SRow rows[] = {{"two rows", 7, 2, false},
                         {"more nodes than the arrays hold", 17, 3, false},
                         {"the largest grid that fits", 16, 3, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        client->SetClientState(CLIENT_STATE_LEVEL);
        const std::uint32_t errors = client->GetProtocolErrors();
        Route(ENetMessage::GO_TO_MAP, RunInfo(row.columns, row.rows, 1, 1));
        EXPECT_EQ(client->GetProtocolErrors() - errors, row.taken ? 0u : 1u);
        EXPECT_EQ(world().GetDungeonMasterClient() != nullptr, row.taken);
        EXPECT_EQ(client->GetClientState(), row.taken ? CLIENT_STATE_RUN_MAP : CLIENT_STATE_LEVEL);
    }

    // The record's fields land in the state, node by node.
    std::vector<std::uint8_t> bytes = RunInfo(7, 3, 1, 3);
    // In a node state the value 1 means open and 2 done, so 3 sets both.
    bytes[kNodeStates + 0] = 1;
    bytes[kNodeStates + 1] = 2;
    bytes[kNodeStates + 20] = 3;
    bytes[kChallenges + 20] = 9;
    bytes[2] = 0x0C; // the server's start level, whatever the local profile says
    // Low byte first: 0x0C and 0x01 give 0x010C, 268, which can't be confused with the profile's
    // level 3.
    bytes[3] = 0x01;
    services.profile.level = 3;
    // Run type 1 names quest 1, whose state rises from 1 to the record's progress 3.
    services.profile.questState[1] = 1;
    Route(ENetMessage::GO_TO_MAP, bytes);
    const SRunMapState& state = world().GetDungeonMasterClient()->GetState();
    EXPECT_EQ(state.columns, 7);
    EXPECT_EQ(state.rows, 3);
    EXPECT_EQ(state.seed, 0xC0FFEEu);
    EXPECT_EQ(state.currentNode, 2);
    EXPECT_EQ(state.runType, 1);
    EXPECT_EQ(state.playerLevel, 0x010C);
    EXPECT_EQ(state.open[0], 1);
    EXPECT_EQ(state.done[0], 0);
    EXPECT_EQ(state.open[1], 0);
    EXPECT_EQ(state.done[1], 1);
    EXPECT_EQ(state.open[20], 1);
    EXPECT_EQ(state.done[20], 1);
    EXPECT_EQ(state.challenge[20], 9);
    EXPECT_EQ(services.profile.questState[1], 3);
    // Never lowered; a run type past the quests leaves them.
    Route(ENetMessage::GO_TO_MAP, RunInfo(7, 3, 1, 2));
    EXPECT_EQ(services.profile.questState[1], 3);
    const SProfileData before = services.profile;
    Route(ENetMessage::GO_TO_MAP, RunInfo(7, 3, 200, 9));
    // Compares the whole array, so a change to the state of any quest would show.
    EXPECT_EQ(std::memcmp(before.questState, services.profile.questState, sizeof before.questState), 0);

    // Leaving the map hides it; an update shows it again and hides the challenge.
    client->SetClientState(CLIENT_STATE_MAP_CHANGE);
    EXPECT_FALSE(world().GetDungeonMasterClient()->IsShown());
    const std::size_t start = services.log.size();
    Route(ENetMessage::UPDATE_DUNGEON_MASTER_INFO, RunInfo(5, 3, 3, 1));
    EXPECT_TRUE(world().GetDungeonMasterClient()->IsShown());
    EXPECT_EQ(world().GetDungeonMasterClient()->GetState().columns, 5);
    EXPECT_TRUE(Contains(LogFrom(start), "HideChallenge"));
    // Unlike GO_TO_MAP, an update refreshes and shows the map without moving the client to the run
    // map state.
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_MAP_CHANGE);
}

TEST_F(ClientFlowTest, ChallengeWindowsOpenOnlyForAChallengeNodeAndAnOptionItHas)
{
    EnterMap();
    struct SRow {
        const char* what;
        ENetMessage kind;
        std::vector<std::uint8_t> payload;
        std::string shown; // empty: refused
    };
    // The 7 x 3 grid has nodes 0 to 20, so 21 is the first refused, and 0xFFFFFFFF would pass a
    // signed comparison as -1. A result record holds three words, of which the second is the
    // challenge and the third the option; the first, 77 here, does not reach the window.
    const SRow rows[] = {
        {"a challenge node", ENetMessage::SHOW_CHALLENGE_WINDOW, U32s({challengeNode}),
         "ShowChallenge 4 " + std::to_string(challengeNode)},
        {"a plain node", ENetMessage::SHOW_CHALLENGE_WINDOW, U32s({kPlainNode}), ""},
        {"past the nodes", ENetMessage::SHOW_CHALLENGE_WINDOW, U32s({21}), ""},
        {"a huge node", ENetMessage::SHOW_CHALLENGE_WINDOW, U32s({0xFFFFFFFFu}), ""},
        {"an option", ENetMessage::SHOW_CHALLENGE_RESULT_WINDOW, U32s({77, 4, 1}), "ShowChallengeResult 4 1"},
        {"an option past the list", ENetMessage::SHOW_CHALLENGE_RESULT_WINDOW, U32s({0, 4, 2}), ""},
        {"an unknown challenge", ENetMessage::SHOW_CHALLENGE_RESULT_WINDOW, U32s({0, 5, 0}), ""},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t start = services.log.size();
        const std::uint32_t errors = client->GetProtocolErrors();
        Route(row.kind, row.payload);
        EXPECT_EQ(client->GetProtocolErrors() - errors, row.shown.empty() ? 1u : 0u);
        if (!row.shown.empty())
            EXPECT_EQ(LogFrom(start), std::vector<std::string>{row.shown});
        else
            EXPECT_TRUE(LogFrom(start).empty());
    }
    // A challenge whose id the game info lacks shows nothing.
    std::vector<std::uint8_t> unknown = RunInfo(7, 3, 1, 1);
    // Id 6 was never added to the game info, so the node is still a challenge but has nothing to
    // show.
    unknown[kChallenges + challengeNode] = 6;
    Route(ENetMessage::UPDATE_DUNGEON_MASTER_INFO, unknown);
    const std::uint32_t errors = client->GetProtocolErrors();
    Route(ENetMessage::SHOW_CHALLENGE_WINDOW, U32s({challengeNode}));
    EXPECT_EQ(client->GetProtocolErrors() - errors, 1u);

    const std::size_t start = services.log.size();
    Route(ENetMessage::HIDE_CHALLENGE_WINDOWS);
    client->HideChallengeResult();
    // The message hides both windows, and the direct call adds the third entry, the result window
    // again.
    EXPECT_EQ(LogFrom(start), (std::vector<std::string>{"HideChallenge", "HideChallengeResult", "HideChallengeResult"}));
}

TEST_F(ClientFlowTest, MapChoicesSendTheirRecordsAndALevelLeavesTheMap)
{
    CDungeonMasterClient& runMap = EnterMap();
    server.received.clear();
    client->SendMapNodeChoice(6);
    Flush();
    EXPECT_EQ(Received(ENetMessage::GOTONODE_MAP), (std::vector<std::vector<std::uint8_t>>{{6, 1}}));

    struct SRow {
        const char* what;
        bool dialog;
        std::int32_t node, option;
        bool leaves;
        std::uint8_t loadLevel, enter, chosen;
        std::uint32_t optionOut, challengeOut, bossOut;
    };
    // Going straight to a node sends its boss id, 3 for the boss node, and no option. Going
    // through the dialog sets chosen, the option and challenge 4, and the client leaves only if
    // that option loads a level. The plain challenge row still sends its record, with enter 0, but
    // stays on the map.
    const SRow rows[] = {
        {"a boss level", false, kBossNode, 0, true, 0, 1, 0, 0, 0, 3},
        {"a plain level", false, kPlainNode, 0, true, 0, 1, 0, 0, 0, 0},
        {"a challenge", false, challengeNode, 0, false, 0, 0, 0, 0, 0, 0},
        {"an option that loads a level", true, challengeNode, 0, true, 1, 1, 1, 0, 4, 0},
        {"an option that does not", true, challengeNode, 1, false, 0, 0, 1, 1, 4, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A row that leaves changes the state, hides the map and shows the loading screen, so all
        // three are put back for the next row.
        client->SetClientState(CLIENT_STATE_RUN_MAP);
        runMap.SetShown(true);
        services.HideLoadingScreen();
        server.received.clear();
        const std::int32_t hides = runMap.GetLevelInfoHides();
        if (row.dialog)
            client->HandleDialogAction(row.option, 4, row.node);
        else
            client->SendGoToMapNode(static_cast<std::uint8_t>(row.node));
        Flush();
        const auto sent = Received(ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP);
        ASSERT_EQ(sent.size(), 1u);
        const std::vector<std::uint8_t>& bytes = sent[0];
        // The record by offset: node 0, loadLevel 4, enter 5, option 8, challenge 12, chosen 16,
        // boss 20. The words are little-endian, whatever the host's order.
        EXPECT_EQ(ReadLittleEndian32(bytes.data()), static_cast<std::uint32_t>(row.node));
        EXPECT_EQ(bytes[4], row.loadLevel);
        EXPECT_EQ(bytes[5], row.enter);
        EXPECT_EQ(ReadLittleEndian32(bytes.data() + 8), row.optionOut);
        EXPECT_EQ(ReadLittleEndian32(bytes.data() + 12), row.challengeOut);
        EXPECT_EQ(bytes[16], row.chosen);
        EXPECT_EQ(ReadLittleEndian32(bytes.data() + 20), row.bossOut);
        EXPECT_EQ(client->GetClientState(), row.leaves ? CLIENT_STATE_MAP_CHANGE : CLIENT_STATE_RUN_MAP);
        EXPECT_EQ(services.IsLoadingScreenShown(), row.leaves);
        EXPECT_EQ(runMap.GetLevelInfoHides() - hides, row.leaves ? 1 : 0);
        EXPECT_EQ(runMap.IsShown(), !row.leaves);
    }
    // A node the map does not hold sends nothing.
    server.received.clear();
    // The map's last node is 20. The dialog is tried with a node outside the map, and then with a
    // real node but option -1.
    client->SendGoToMapNode(40);
    client->HandleDialogAction(0, 4, 40);
    client->HandleDialogAction(-1, 4, challengeNode);
    Flush();
    EXPECT_TRUE(Received(ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP).empty());
}

TEST_F(ClientFlowTest, TheMapChangeAndTheNextLevelHideTheLevelInformation)
{
    CDungeonMasterClient& runMap = EnterMap();
    Route(ENetMessage::SERVER_MAP_CHANGE);
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_MAP_CHANGE);
    EXPECT_TRUE(services.IsLoadingScreenShown());
    EXPECT_FALSE(services.lastLoadingView.withTip);
    EXPECT_EQ(runMap.GetLevelInfoHides(), 0);
    // A level record this client cannot build ends the link, and the run
    // map goes with the world's shutdown.
    Route(ENetMessage::SERVER_START_LOAD_LEVEL, std::vector<std::uint8_t>(SLevelRecord::kByteSize, 0));
    // runMap refers to the object that is gone now, so nothing may read it from here on.
    EXPECT_EQ(world().GetDungeonMasterClient(), nullptr);
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_IDLE);
}

TEST_F(ClientFlowTest, RewardsAddWithinTheProfilesLimits)
{
    struct SRow {
        const char* what;
        ENetMessage kind;
        std::uint32_t before;
        std::int32_t amount;
        std::uint32_t after;
        bool saved;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Results are clamped instead of wrapping. 999990 + 100 stops at 999999 and 5 - 10 at 0; 998
    // plus the largest int32 would overflow a signed 32-bit sum and must still give 999;
    // experience is held only by its 32 bits, so 4294967280 + 100 ends at 4294967295. An amount of
    // 0 saves nothing.
    const SRow rows[] = {
        {"gold to its cap", ENetMessage::REWARD_GOLD, 999990, 100, 999999, true},
        {"gold taken below 0", ENetMessage::REWARD_GOLD, 5, -10, 0, true},
        {"medals of the largest amount", ENetMessage::REWARD_MEDALS, 998, kMax, 999, true},
        {"medals of the smallest amount", ENetMessage::REWARD_MEDALS, 10, kMin, 0, true},
        {"experience past 32 bits", ENetMessage::REWARD_XP, 0xFFFFFFF0u, 100, 0xFFFFFFFFu, true},
        {"experience added", ENetMessage::REWARD_XP, 1000, 250, 1250, true},
        {"nothing", ENetMessage::REWARD_GOLD, 7, 0, 7, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A reference to the profile field the kind concerns, so one loop can set and read all
        // three.
        std::uint32_t& field = row.kind == ENetMessage::REWARD_GOLD     ? services.profile.gold
                               : row.kind == ENetMessage::REWARD_MEDALS ? services.profile.medals
                                                                        : services.profile.experience;
        field = row.before;
        const std::int32_t saves = services.saveRequests;
        // A negative amount travels as its two's complement bits: -10 is sent as 0xFFFFFFF6.
        Route(row.kind, U32s({static_cast<std::uint32_t>(row.amount)}));
        EXPECT_EQ(field, row.after);
        EXPECT_EQ(services.saveRequests - saves, row.saved ? 1 : 0);
    }

    // Masks: within the 64 and not yet owned.
    services.profile.maskOwned[63] = 0;
    std::int32_t saves = services.saveRequests;
    Route(ENetMessage::REWARD_UNLOCKMASK, U32s({63}));
    EXPECT_EQ(services.profile.maskOwned[63], 1);
    EXPECT_EQ(services.saveRequests - saves, 1);
    saves = services.saveRequests;
    // A mask already owned is no error, there is just nothing to save; 64 is the first number past
    // the masks and counts as an error.
    Route(ENetMessage::REWARD_UNLOCKMASK, U32s({63}));
    const std::uint32_t errors = client->GetProtocolErrors();
    Route(ENetMessage::REWARD_UNLOCKMASK, U32s({64}));
    EXPECT_EQ(services.saveRequests - saves, 0);
    EXPECT_EQ(client->GetProtocolErrors() - errors, 1u);
}

TEST_F(ClientFlowTest, TheEndOfAQuestCompletesItUnlocksTheNextGivesItsMaskAndShowsItsLastStep)
{
    // State 4 is a quest under way and 0 one still closed; the end sets the first to
    // kQuestCompleted and the second to 1.
    services.profile.questState[1] = 4;
    services.profile.questState[3] = 0;
    services.profile.maskOwned[2] = 0;
    const std::size_t start = services.log.size();
    Route(ENetMessage::END_OF_QUEST, {1});
    EXPECT_EQ(services.profile.questState[1], SProfileData::kQuestCompleted);
    EXPECT_EQ(services.profile.questState[3], 1);
    EXPECT_EQ(services.profile.maskOwned[2], 1);
    EXPECT_TRUE(Contains(LogFrom(start), "ShowQuestMessage GUI/Quest/Step2.tex TEXT_STEP2 MSG_UNLOCK"));

    // The next quest already open: no unlock part.
    std::size_t again = services.log.size();
    Route(ENetMessage::END_OF_QUEST, {1});
    EXPECT_TRUE(Contains(LogFrom(again), "ShowQuestMessage GUI/Quest/Step2.tex TEXT_STEP2"));
    EXPECT_EQ(services.profile.questState[3], 1);

    // A quest byte past the profile's sixteen changes nothing.
    const SProfileData before = services.profile;
    const std::uint32_t errors = client->GetProtocolErrors();
    again = services.log.size();
    Route(ENetMessage::END_OF_QUEST, {16});
    Route(ENetMessage::END_OF_QUEST, {255});
    // Both bytes are refused, 16 as the first past the end and 255 as the largest a byte holds.
    EXPECT_EQ(client->GetProtocolErrors() - errors, 2u);
    EXPECT_TRUE(LogFrom(again).empty());
    EXPECT_EQ(std::memcmp(before.questState, services.profile.questState, sizeof before.questState), 0);
    // A quest the game info lacks is still completed, with nothing to show.
    again = services.log.size();
    Route(ENetMessage::END_OF_QUEST, {9});
    EXPECT_EQ(services.profile.questState[9], SProfileData::kQuestCompleted);
    // The exact list shows that the save is the only thing logged: no quest message.
    EXPECT_EQ(LogFrom(again), std::vector<std::string>{"RequestProfileSave"});
}

// The message boxes of the client and its mode host show English text, not their keys.
TEST(ClientTexts, TheKeysOfTheClientsMessageBoxesHaveEnglishTexts)
{
    std::set<std::string> keys;
    for (const char* name : {"Menu.txt", "Multiplayer.txt"}) {
        std::ifstream file(std::string(FJT_SOURCE_DIR) + "/data/Text/English/" + name);
        ASSERT_TRUE(file) << name;
        // The whole line is taken as the key when it starts with TEXT_, which is what rfind at
        // position 0 tests.
        for (std::string line; std::getline(file, line);)
            if (line.rfind("TEXT_", 0) == 0)
                keys.insert(line);
    }
    std::vector<const char*> shown = {CClient::kConnectionErrorText};
    // Runs one past MODE_TEST, so the text for a number beyond it is checked too.
    for (std::int32_t mode = MODE_NONE; mode <= MODE_TEST + 1; ++mode)
        shown.push_back(CGameModeHost::GetModeFailedText(mode));
    for (const char* key : shown)
        EXPECT_EQ(keys.count(key), 1u) << key << " has no English text";
}

TEST(ClientLoadingTip, TheBossesTipComesFirstElseOneOfNoBossIsDrawn)
{
    CGameInfo info;
    info.AddTip({"TIP_A", "A.tex", 0});
    info.AddTip({"TIP_BOSS2", "B2.tex", 2});
    info.AddTip({"TIP_B", "B.tex", 0});
    info.AddTip({"TIP_BOSS2_LATER", "B2b.tex", 2});
    info.AddTip({"TIP_C", "C.tex", 0});
    CRandom random(1);
    // Two tips belong to boss 2; the one added first wins.
    EXPECT_EQ(SelectLoadingTip(&info, 2, random)->tip, "TIP_BOSS2");
    // Boss 0 and a boss without a tip draw among A, B and C as the generator says.
    for (std::uint32_t boss : {0u, 5u}) {
        SCOPED_TRACE(boss);
        // Two generators with one seed run in step. They stay so only if each selection draws just
        // one number from 0 to 2, so a change in how often SelectLoadingTip draws can break the
        // later rounds.
        CRandom drawn(77);
        CRandom expected(77);
        const char* general[] = {"TIP_A", "TIP_B", "TIP_C"};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(SelectLoadingTip(&info, boss, drawn)->tip, general[expected.RangeInt(0, 2)]);
    }
    CGameInfo bossesOnly;
    bossesOnly.AddTip({"TIP_BOSS2", "B2.tex", 2});
    // With tips for bosses only, boss 0 has nothing to draw from; the result is null, as it is
    // without a game info.
    EXPECT_EQ(SelectLoadingTip(&bossesOnly, 0, random), nullptr);
    EXPECT_EQ(SelectLoadingTip(nullptr, 2, random), nullptr);
}

TEST_F(ClientFlowTest, TheLoadingScreenShowsALevelsTipOrItsDefaultPicture)
{
    info()->AddTip({"TIP_BOSS3", "Boss3.tex", 3});
    client->ShowLoadingScreen(true, 3);
    EXPECT_TRUE(services.lastLoadingView.withTip);
    EXPECT_EQ(services.lastLoadingView.tipText, "TIP_BOSS3");
    EXPECT_EQ(services.lastLoadingView.tipTexture, "Boss3.tex");
    EXPECT_FALSE(client->IsLoadingDone());
    // A mode request shows it without a tip ("DefBitmap").
    client->RequestGameMode(MODE_MAIN, CLIENT_STATE_WAITING, false);
    client->RequestGameMode(MODE_MENU, CLIENT_STATE_IDLE, false);
    EXPECT_FALSE(services.lastLoadingView.withTip);
    // The tip shown before must be gone, not just flagged as unused.
    EXPECT_TRUE(services.lastLoadingView.tipText.empty());
}

// The local player's HUD as the client shows and hides it.
class CHUDVisibility : public ClientComponentTest::CRecordingClientComponent, public IPlayerGUIAccess {
public:
    using CRecordingClientComponent::CRecordingClientComponent;
    void ShowEntityTooltip(const CHandle<CClientEntity>&) override {}
    bool CanTakePickup(const CHandle<CClientEntity>&) override { return false; }
    // Each call is kept, so the test can check order and number and not just the last value.
    void SetHUDVisible(bool visible) override { changes.push_back(visible); }
    std::vector<bool> changes;
};

IClientComponent* MakeHUDVisibility(CClientEntity* owner, const IComponentDef* def)
{
    // The entity created from the archetype below gets this object, which the test finds again
    // with dynamic_cast.
    return new CHUDVisibility(owner, def);
}

TEST_F(ClientFlowTest, TheMapHidesTheHUDAndTheNextLevelWaitsForThePlayerToShowIt)
{
    EnterMap();
    client->SetClientState(CLIENT_STATE_LEVEL);
    EXPECT_FALSE(world().GetDungeonMasterClient()->IsShown());
    // No local player yet: the level shows nothing until the player's entity is there.
    for (int i = 0; i < 3; ++i)
        Frame();

    // The local player's entity arrives: the next update shows the HUD, once.
    CSnapshot snapshot;
    snapshot.Reset(1, 0, 0, 1);
    SNetPlayerBlock block;
    block.entityId = 7;
    block.focusEntityId = 7;
    SNetEntityState state{};
    state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
    // The player's entity: a client-side body and HUD of the tests' data.
    ClientComponentTest::CScopedClientClasses classes;
    classes.Both<COMPONENT_PHYSIC>();
    classes.Def(COMPONENT_PLAYER_GUI, &ClientComponentTest::MakeClientDef<COMPONENT_PLAYER_GUI>);
    // Registered before the snapshot creates the entity, or the player would not carry the
    // recording HUD.
    classes.Client(COMPONENT_PLAYER_GUI, &MakeHUDVisibility);
    CArchetypeManager& archetypes = world().GetArchetypeManager();
    const CArchetype* archetype = archetypes.LoadArchetypeFile("Archetypes/ClientWorld/Shooter.def");
    archetypes.ResolveAllBases();
    ASSERT_NE(archetype, nullptr);
    state.archetypeId = archetype->GetId();
    state.parentId = 0xFFFF;
    state.ownerPlayerIndex = 255;
    snapshot.SetLocalPlayerState(block, state);
    snapshot.SetComplete(true);
    world().ApplyServerState(snapshot);
    world().ApplyWorldState(snapshot, 0);
    CClientEntity* local = world().GetLocalPlayerEntityAnyState();
    ASSERT_NE(local, nullptr);
    auto* hud = dynamic_cast<CHUDVisibility*>(local->GetComponent(COMPONENT_PLAYER_GUI));
    ASSERT_NE(hud, nullptr);
    // Applying the snapshot brings the entity but does not touch the HUD; that is the work of the
    // frames that follow.
    EXPECT_TRUE(hud->changes.empty());
    for (int i = 0; i < 3; ++i)
        Frame();
    // Three frames, one change: the HUD is told once and not again on each frame.
    EXPECT_EQ(hud->changes, std::vector<bool>{true});
    // Back on the map the HUD goes; the level after it shows it again.
    client->SetClientState(CLIENT_STATE_RUN_MAP);
    // Hiding happens inside SetClientState, with no frame in between, whereas showing waits for
    // the next frame.
    EXPECT_EQ(hud->changes, (std::vector<bool>{true, false}));
    client->SetClientState(CLIENT_STATE_LEVEL);
    Frame();
    EXPECT_EQ(hud->changes, (std::vector<bool>{true, false, true}));
}

// A world with its match manager: only a cooperative match's end fades out
// towards the disconnect; an arena's end is the arena's own.
TEST_F(ClientFlowTest, TheServersEndOfTheGameFadesOnlyACooperativeMatch)
{
    // The fixture's client goes first. The factory has to be in place before the new client's
    // Init, so that its world is the one with a match manager.
    client.reset();
    services.worldFactory = [this](IClientWorldClient& owner) -> std::unique_ptr<CClientWorld> {
        auto full = std::make_unique<CClientWorld>(&owner, &services.worldServices, &meta);
        // A world that fails to start is handed back as null, and full destroys it on return.
        return full->InitClientWorld() ? std::move(full) : nullptr;
    };
    client = std::make_unique<CClient>(nullptr, &services);
    ASSERT_TRUE(client->Init(MODE_MAIN));
    client->Update(kStep);
    ASSERT_EQ(client->GetGameModeId(), MODE_MAIN);
    ASSERT_NE(world().GetMatchManager(), nullptr);
    const struct {
        std::uint8_t mode;
        bool fades;
    } rows[] = {{GAME_MODE_COOP, true}, {GAME_MODE_DEATHMATCH, false}, {GAME_MODE_CTF, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.mode));
        CSnapshot snapshot;
        snapshot.Reset(1, 0, 0, 1);
        SSnapshotHeader header;
        header.gameMode = row.mode;
        snapshot.SetHeader(header);
        // The match mode comes from the snapshot's header, so it has to be applied before GAME_END
        // arrives.
        world().GetMatchManager()->ApplySnapshot(snapshot);
        ASSERT_EQ(world().GetMatchManager()->GetMatchMode(), row.mode);
        // Put back for each row, since the cooperative one leaves LEVEL_ENDING behind.
        client->SetClientState(CLIENT_STATE_LEVEL);
        const std::size_t start = services.log.size();
        const std::int32_t saves = services.saveRequests;
        Route(ENetMessage::GAME_END);
        EXPECT_EQ(Contains(LogFrom(start), "mode 3 SetFade 2"), row.fades);
        EXPECT_EQ(client->GetClientState(), row.fades ? CLIENT_STATE_LEVEL_ENDING : CLIENT_STATE_LEVEL);
        EXPECT_EQ(services.saveRequests - saves, row.fades ? 1 : 0);
    }
}

} // namespace
