/*
 * Checks how the level holder keeps one map per group, passes updates and transitions to the
 * current one, and drops them all when a transition leaves the group. The fixture's world does the
 * work, while services.calls and server.runMapsSent record what was asked of the services and sent
 * by the server. Loading a level writes to these records too, so tests clear them just before the
 * step they examine.
 */
#include "game/world/LevelHolder.h"

#include "game/world/EntityManager.h"
#include "tests/game/world/PlayerTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PlayerTest;

namespace {

class LevelHolderTest : public PlayerWorld {
protected:
    CLevelHolder& Holder() { return *world.GetLevelHolder(); }
    // Only the group and the template name vary between tests. The stage parameter 7 is the value
    // read back from the holder after a load.
    static SLevelLoadRequest Request(std::uint32_t group, const std::string& name = "TestCrypt")
    {
        SLevelLoadRequest request;
        request.group = group;
        request.levelIndex = 3;
        request.stageParameter = 7;
        request.templateName = name;
        return request;
    }
};

TEST_F(LevelHolderTest, TheWorldStartsItWithTheActAndNoLevel)
{
    // IsLoaded speaks of the act and not of a level: it is true here although there is no current
    // map.
    EXPECT_TRUE(Holder().IsLoaded());
    EXPECT_EQ(Holder().GetActName(), "SINGLEPLAYER");
    EXPECT_EQ(Holder().GetStartParameter(), 0);
    EXPECT_EQ(Holder().GetCurrentLevel(), nullptr);
    EXPECT_EQ(world.GetRandomDungeon(), nullptr);
    EXPECT_EQ(world.GetStageIndex(), -1);
    // Forwards without a level do nothing.
    EXPECT_FALSE(Holder().HasZoneLogic());
    Holder().OnZoneCompleted(2);
    Holder().Update(0.03f);
    Holder().UpdateLate(0.03f);
}

TEST_F(LevelHolderTest, LoadingAGroupAgainReusesItsMap)
{
    ASSERT_TRUE(Holder().LoadLevel(Request(0)));
    CDungeonInstanceMap* first = Holder().GetCurrentLevel();
    ASSERT_NE(first, nullptr);
    // The map's id is the group it was loaded for, which is how a second request finds it.
    EXPECT_EQ(first->GetId(), 0u);
    EXPECT_EQ(Holder().GetStageParameter(), 7u);
    ASSERT_NE(world.GetRandomDungeon(), nullptr);
    EXPECT_EQ(world.GetStageIndex(), 0);
    EXPECT_TRUE(Holder().HasZoneLogic());

    services.calls.clear();
    ASSERT_TRUE(Holder().LoadLevel(Request(0)));
    EXPECT_EQ(Holder().GetCurrentLevel(), first);
    EXPECT_EQ(Holder().GetMapCount(), 1u);
    EXPECT_EQ(first->GetInstanceCount(), 1u);
    // The order matters: the old entities go first, then the load begins, and the players are
    // placed last.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"DestroyAll", "BeginLevelLoad TestCrypt", "PlacePlayers"}));

    // A template that does not load fails the level.
    EXPECT_FALSE(Holder().LoadLevel(Request(1, "NoSuchTemplate")));
    // The map made for group 1 stays in the holder although its level failed to load.
    EXPECT_EQ(Holder().GetMapCount(), 2u);
}

TEST_F(LevelHolderTest, TheWorldRunsTheFirstUpdateOnlyThroughItsLevelHolderStep)
{
    ASSERT_TRUE(Holder().LoadLevel(Request(0)));
    CServerRandomDungeon* dungeon = Holder().GetRandomDungeon();
    ASSERT_NE(dungeon, nullptr);
    // The path finding's tick count shows whether the dungeon was updated at all.
    const std::uint32_t ticks = dungeon->GetPathFinding()->GetTickCount();
    world.Update(1.0f / 30.0f);
    // The ordinary world update must leave the dungeon alone; otherwise it would advance in both
    // steps of a frame.
    EXPECT_EQ(dungeon->GetPathFinding()->GetTickCount(), ticks);
    world.UpdateLevelHolder(1.0f / 30.0f);
    EXPECT_GT(dungeon->GetPathFinding()->GetTickCount(), ticks);
}

TEST_F(LevelHolderTest, TransitionsInsideTheGroupGoToTheCurrentMap)
{
    ASSERT_TRUE(Holder().LoadLevel(Request(0)));
    // The game start showed the run map; the transitions below must not.
    server.runMapsSent.clear();
    CDungeonInstanceMap* map = Holder().GetCurrentLevel();
    // The second argument is the group. It equals the loaded one, so the transition stays on the
    // current map.
    SLevelTransition enter(0, 0, 1);
    enter.enter = 1;
    services.calls.clear();
    ASSERT_TRUE(Holder().HandleTransition(enter));
    EXPECT_EQ(map->GetCurrent()->GetCurrentStage(), 1);
    EXPECT_EQ(world.GetStageIndex(), 1);
    // The stage being left is stored before anything else happens.
    EXPECT_EQ(services.calls.front(), "Store 0");

    SLevelTransition back(0, 0, 0);
    back.goBack = 1;
    ASSERT_TRUE(Holder().HandleTransition(back));
    EXPECT_EQ(map->GetCurrent()->GetCurrentStage(), 0);

    // Neither flag: the next stage.
    ASSERT_TRUE(Holder().HandleTransition(SLevelTransition(0, 0, 0)));
    // With no flag set, the current stage decides: it was 0, so the next is 1, even though the
    // request's last argument is 0.
    EXPECT_EQ(map->GetCurrent()->GetCurrentStage(), 1);
    EXPECT_TRUE(server.runMapsSent.empty());
    EXPECT_EQ(Holder().GetCurrentLevel(), map);
}

TEST_F(LevelHolderTest, LeavingTheGroupDeletesEveryMapAndSendsTheRunMap)
{
    struct SCase {
        const char* what;
        std::int32_t group;
        std::uint8_t leave;
        std::uint8_t advance;
    };
    // Two separate reasons to leave: the flag alone suffices inside group 0, and a different group
    // suffices without it. The advance flag also differs, so both values of the sent run map are
    // seen.
    const SCase cases[] = {
        {"the leave flag in the same group", 0, 1, 0},
        {"another group", 5, 0, 1},
    };
    for (const SCase& c : cases) {
        server.runMapsSent.clear();
        ASSERT_TRUE(Holder().LoadLevel(Request(2)));
        // Group 0 is loaded last and becomes current; group 2's map stays behind it, and leaving
        // must delete that one too.
        ASSERT_TRUE(Holder().LoadLevel(Request(0)));
        ASSERT_EQ(Holder().GetMapCount(), 2u);
        SLevelTransition request(0, c.group, 1);
        // Set in both rows to show that leaving takes precedence over entering a stage.
        request.enter = 1;
        request.leave = c.leave;
        request.advanceRunMap = c.advance;
        EXPECT_TRUE(Holder().HandleTransition(request)) << c.what;
        EXPECT_EQ(Holder().GetCurrentLevel(), nullptr) << c.what;
        EXPECT_EQ(Holder().GetMapCount(), 0u) << c.what;
        EXPECT_EQ(world.GetRandomDungeon(), nullptr) << c.what;
        // Exactly one run map goes out per departure, carrying the advance flag.
        EXPECT_EQ(server.runMapsSent, std::vector<bool>{c.advance != 0}) << c.what;
    }
    // Without a level every transition leaves.
    EXPECT_TRUE(Holder().HandleTransition(SLevelTransition(0, 0, 0)));
    // The list was last cleared at the start of the second row, so it holds that row's entry and
    // the one just sent.
    EXPECT_EQ(server.runMapsSent.size(), 2u);
}

TEST_F(LevelHolderTest, ClearingDiscardsTheMapsAndTheParkedStages)
{
    ASSERT_TRUE(Holder().LoadLevel(Request(0)));
    // Parks the entities under stage 4 directly, without a transition, so that Clear has something
    // to discard.
    Entities().StoreLevelEntities(4);
    ASSERT_TRUE(Entities().HasStage(4));
    Holder().Clear();
    EXPECT_FALSE(Entities().HasStage(4));
    EXPECT_EQ(Holder().GetMapCount(), 0u);
    EXPECT_EQ(Holder().GetCurrentLevel(), nullptr);
    EXPECT_FALSE(Holder().IsLoaded());
    EXPECT_EQ(Holder().GetStartParameter(), -1);
    // Clear also forgot the act, so the holder needs Init before it counts as loaded again.
    EXPECT_TRUE(Holder().Init("ARENA", 2));
    EXPECT_EQ(Holder().GetActName(), "ARENA");
}

} // namespace
