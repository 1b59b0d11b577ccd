// The server world's run map: a cooperative game on a main quest builds it
// from the game settings, shows it, hands its played node to the levels and
// goes with the world.
#include "game/rules/GameInfo.h"
#include "game/runmap/DungeonMaster.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "net/Server.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class RunMapWorld : public TestSupport::WorldFixture {
protected:
    // A world on main quest 0 (MAINQUEST set) with the settings.
    CDungeonMaster* Start(const SGameSettings& settings, std::uint32_t seed = 1)
    {
        if (!world.Init(seed, nullptr, settings))
            return nullptr;
        SMainQuestInfo quest;
        quest.index = 0;
        quest.mainQuest = true;
        world.GetArchetypeManager()->GetGameInfo()->AddQuest(quest);
        server.runMapsSent.clear();
        return world.StartGame() ? world.GetDungeonMaster() : nullptr;
    }
};

} // namespace

TEST_F(RunMapWorld, AMainQuestBuildsItsMapAtTheSettingsLevelAndShowsIt)
{
    struct SCase {
        std::uint8_t hardcore;
        std::int32_t firstColumnLevel;
    };
    // Level 10: the start is 8 (11 in hardcore), column 1 one above it.
    for (const SCase c : {SCase{0, 9}, SCase{1, 12}}) {
        SCOPED_TRACE(int{c.hardcore});
        SGameSettings settings;
        settings.level = 10;
        settings.hardcore = c.hardcore;
        CDungeonMaster* map = Start(settings);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetWorld(), &world);
        EXPECT_EQ(server.runMapsSent, std::vector<bool>{false});
        ASSERT_EQ(map->GetNodeCount(), 21u);
        EXPECT_EQ(map->GetCurrentNode(), 7);
        EXPECT_TRUE(map->GetNode(8)->open);
        EXPECT_EQ(map->GetNode(8)->level, c.firstColumnLevel);
        // Every player's marker starts on the start.
        CPlayerList& players = *world.GetPlayerManager();
        for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
            if (const CPlayer* player = players.GetPlayerInSlot(slot))
                EXPECT_EQ(player->GetMapNode(), 7) << slot;
        }
        // The clients rebuild the map at the level the server plays.
        SRunInfo info;
        map->GetRunInfo(info);
        std::uint8_t bytes[SRunInfo::kSize];
        info.Write(bytes);
        EXPECT_EQ(bytes[2], 10);
        EXPECT_EQ(bytes[3], 0);
        EXPECT_EQ(bytes[9], 0);
    }
}

namespace {

// What a map is made of, node by node, in the order of the nodes.
std::vector<std::vector<std::int32_t>> Describe(const CDungeonMaster& map)
{
    std::vector<std::vector<std::int32_t>> nodes;
    for (std::uint32_t i = 0; i < map.GetNodeCount(); ++i) {
        const SRunMapNode& node = *map.GetNode(static_cast<std::uint8_t>(i));
        std::vector<std::int32_t> row{node.theme, static_cast<std::int32_t>(node.flags), node.level, node.variant,
                                      node.locked, node.doorCountA, node.doorCountB, node.challengeIndex};
        row.insert(row.end(), node.links.begin(), node.links.end());
        nodes.push_back(row);
    }
    return nodes;
}

} // namespace

TEST_F(RunMapWorld, TheWorldsSeedGivesTheSameMapEveryTime)
{
    struct SBuilt {
        std::uint32_t seed;
        std::vector<std::vector<std::int32_t>> nodes;
    };
    const auto build = [&](std::uint32_t worldSeed) {
        CDungeonMaster* map = Start(SGameSettings(), worldSeed);
        EXPECT_NE(map, nullptr);
        return map ? SBuilt{map->GetParams().seed, Describe(*map)} : SBuilt{};
    };
    const SBuilt first = build(5);
    const SBuilt again = build(5);
    ASSERT_FALSE(first.nodes.empty());
    EXPECT_EQ(again.seed, first.seed);
    EXPECT_EQ(again.nodes, first.nodes);
    // Another world's seed, another map.
    EXPECT_NE(build(6).seed, first.seed);
}

TEST_F(RunMapWorld, TheLevelsReadThePlayedNodeAndClearTakesTheMap)
{
    CDungeonMaster* map = Start(SGameSettings());
    ASSERT_NE(map, nullptr);
    IDungeonWorld& dungeonWorld = world;
    EXPECT_EQ(dungeonWorld.GetPlayedNodeInfo(), nullptr);
    map->SetPlayedNode(8);
    EXPECT_EQ(dungeonWorld.GetPlayedNodeInfo(), map->GetNode(8));
    // A new game builds a new map.
    ASSERT_TRUE(world.StartGame());
    EXPECT_NE(world.GetDungeonMaster(), nullptr);
    EXPECT_EQ(dungeonWorld.GetPlayedNodeInfo(), nullptr);
    world.Clear();
    EXPECT_EQ(world.GetDungeonMaster(), nullptr);
    EXPECT_EQ(dungeonWorld.GetPlayedNodeInfo(), nullptr);
}

TEST_F(RunMapWorld, TheServerShowsTheMapAndCompletesThePlayedNodeWhenItsLevelEnds)
{
    CServer net(CServer::kSlots, SGameSettings());
    net.SetWorld(&world);
    world.SetServer(&net);
    net.GetSlot(0)->SetState(CLIENT_SLOT_JOINED);
    const auto goToMap = [&net]() {
        std::vector<std::vector<std::uint8_t>> records;
        SQueuedMessage queued;
        while (net.GetSlot(0)->PopReliable(queued)) {
            const TestSupport::SRecordedMessage m = TestSupport::DecodeQueuedMessage(queued);
            if (m.Is(ENetMessage::GO_TO_MAP))
                records.push_back(m.bytes);
        }
        return records;
    };

    CDungeonMaster* map = Start(SGameSettings());
    ASSERT_NE(map, nullptr);
    // Each game start (the world's first in its Init, then this one) shows its map.
    auto records = goToMap();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[1].size(), SRunInfo::kSize);
    EXPECT_EQ(records[1][0], 7);
    EXPECT_EQ(records[1][SRunInfo::kCurrentNodeOffset], 7);
    EXPECT_EQ(records[1][SRunInfo::kNodeStatesOffset + 8], SRunInfo::kStateOpen);

    // The level of node 8 ends through its exit.
    map->SetPlayedNode(8);
    SLevelTransition leave;
    leave.leave = 1;
    leave.advanceRunMap = 1;
    world.RequestLevelChange(leave, false);
    world.Update(1.0f / 30.0f);
    records = goToMap();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][SRunInfo::kCurrentNodeOffset], 8);
    EXPECT_EQ(records[0][SRunInfo::kNodeStatesOffset + 8], SRunInfo::kStateOpen | SRunInfo::kStateDone);
    EXPECT_EQ(records[0][SRunInfo::kNodeStatesOffset + 9], SRunInfo::kStateOpen);
    EXPECT_EQ(records[0][SRunInfo::kProgressOffset], 2);
    EXPECT_EQ(map->GetPlayedNode(), kNoRunMapNode);

    world.Clear();
    world.SetServer(&server);
}
