/*
 * Checks how the server's quest manager makes, announces, steps, replaces and deletes the current
 * quest, using fake quests entered in the constructor table and a world that records what is
 * broadcast. A test starts a quest by name, reaches the object through CTestQuest::Last(), drives
 * it with Update or ClearQuests, then compares the recorded events, the header bytes and the
 * number of live quests. The live count and the last pointer are static and outlive a fixture:
 * SetUp resets only the pointer, so the manager has to delete its quests for the count to fall
 * back to zero.
 */
#include "game/rules/QuestManagerServer.h"

#include "game/rules/Quest.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A quest the test drives: it runs once its first update has passed the
// start delay, and finishes (state 2) when told to.
class CTestQuest final : public IQuest {
public:
    explicit CTestQuest(std::uint8_t startState) : state(startState) { ++Alive(); }
    ~CTestQuest() override { --Alive(); }

    std::uint8_t GetKind() const override { return kind; }
    std::uint8_t GetState() const override { return state; }
    void Update(float dt) override
    {
        elapsed += dt;
        // The else allows one transition per update, so the update that starts the quest can't
        // also finish it. With finishAfter 2 and steps of 1, 0.5 and 0.5 the state goes 1, 1, 2.
        if (state == 0)
            state = kStateRunning;
        else if (finishAfter > 0.0f && elapsed >= finishAfter)
            state = 2;
    }
    void Stop() override
    {
        // Counted even when the quest ignores the request, so a test can see the call although the
        // state stays running.
        ++stops;
        if (!ignoresStop)
            state = 4;
    }
    void OnWorldEvent(const SWorldEvent& event) override { heard.push_back(event.type); }

    static int& Alive()
    {
        static int alive = 0;
        return alive;
    }
    // Not owned. It dangles once the manager deletes the quest, so dereference it only while that
    // quest is alive.
    static CTestQuest*& Last()
    {
        static CTestQuest* last = nullptr;
        return last;
    }

    std::uint8_t kind = 7;
    std::uint8_t state;
    float elapsed = 0.0f;
    // Total elapsed seconds at which the quest ends by itself; 0 means it never does.
    float finishAfter = 0.0f;
    int stops = 0;
    bool ignoresStop = false;
    std::vector<std::int32_t> heard;
};

// The makers hand over a raw pointer that the manager has to delete. Starting in state 0 keeps the
// quest silent until an update sets it running.
IQuest* MakeWaitingQuest(CQuestManagerServer&) { return CTestQuest::Last() = new CTestQuest(0); }
IQuest* MakeRunningQuest(CQuestManagerServer&) { return CTestQuest::Last() = new CTestQuest(IQuest::kStateRunning); }
// A name that is registered but yields no quest, which differs from an unknown name.
IQuest* MakeNothing(CQuestManagerServer&) { return nullptr; }

// Hears what the world broadcasts.
class CRecordingWorld final : public CWorld {
public:
    void BroadcastWorldEvent(const SWorldEvent& event) override
    {
        // Recorded before the callback, so an event broadcast from inside the callback is listed
        // after the one that caused it.
        events.push_back(event.type);
        if (onEvent)
            onEvent(event);
        CWorld::BroadcastWorldEvent(event);
    }
    std::vector<std::int32_t> events;
    std::function<void(const SWorldEvent&)> onEvent;
};

class QuestManagerServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table outlives the fixture, so the displaced entries are kept for TearDown. A null
        // one means the name was absent, and setting null removes it again.
        previous[0] = SetQuestConstructor("TEST_WAITING", &MakeWaitingQuest);
        previous[1] = SetQuestConstructor("TEST_RUNNING", &MakeRunningQuest);
        previous[2] = SetQuestConstructor("TEST_NOTHING", &MakeNothing);
        CTestQuest::Last() = nullptr;
        ASSERT_TRUE(quests.Init());
    }
    void TearDown() override
    {
        SetQuestConstructor("TEST_WAITING", previous[0]);
        SetQuestConstructor("TEST_RUNNING", previous[1]);
        SetQuestConstructor("TEST_NOTHING", previous[2]);
    }

    // Bytes 12 and 13 of the header as written.
    std::pair<int, int> HeaderBytes() const
    {
        SSnapshotHeader header;
        // Preset to 238, which no test expects, so a field that WriteState leaves alone shows up
        // instead of passing as zero.
        header.questKind = 0xEE;
        header.questState = 0xEE;
        quests.WriteState(header);
        std::uint8_t bytes[SSnapshotHeader::kSize] = {};
        header.Write(bytes);
        return {bytes[12], bytes[13]};
    }

    FQuestConstructor previous[3] = {};
    CRecordingWorld world;
    // Declared after world and therefore destroyed before it, while the pointer it was given is
    // still valid.
    CQuestManagerServer quests{nullptr, &world};
};

using Events = std::vector<std::int32_t>;

TEST_F(QuestManagerServerTest, WithoutAQuestTheKindAndStateAreZero)
{
    EXPECT_EQ(quests.GetCurrentQuest(), nullptr);
    EXPECT_EQ(quests.GetQuestKind(), 0);
    EXPECT_EQ(HeaderBytes(), std::make_pair(0, 0));
    quests.Update(1.0f);
    quests.ClearQuests();
    EXPECT_TRUE(world.events.empty());
}

TEST_F(QuestManagerServerTest, AQuestIsAnnouncedWhenItRunsAndWhenItEnds)
{
    ASSERT_TRUE(quests.StartLevelQuest("TEST_WAITING"));
    CTestQuest* quest = CTestQuest::Last();
    ASSERT_NE(quest, nullptr);
    quest->finishAfter = 2.0f;
    EXPECT_EQ(quests.GetCurrentQuest(), quest);
    EXPECT_EQ(quests.GetQuestKind(), 7);
    // The kind is written as soon as the quest exists; state 0 beside it tells that it has not
    // started.
    EXPECT_EQ(HeaderBytes(), std::make_pair(7, 0));
    EXPECT_TRUE(world.events.empty()) << "not running yet";

    quests.Update(1.0f);
    EXPECT_EQ(world.events, Events{WORLD_EVENT_QUEST_STARTED});
    EXPECT_EQ(HeaderBytes(), std::make_pair(7, 1));
    quests.Update(0.5f);
    EXPECT_EQ(world.events.size(), 1u) << "announced once";

    // 1 + 0.5 + 0.5 is exactly 2 in floating point, so this update is the one that finishes the
    // quest.
    quests.Update(0.5f);
    EXPECT_EQ(world.events, (Events{WORLD_EVENT_QUEST_STARTED, WORLD_EVENT_QUEST_FINISHED}));
    EXPECT_EQ(HeaderBytes(), std::make_pair(7, 2)) << "a finished quest stays current with its end state";
    quests.ClearQuests();
    EXPECT_EQ(world.events.size(), 2u) << "its end was already told";
    EXPECT_EQ(CTestQuest::Alive(), 0);
}

TEST_F(QuestManagerServerTest, ClearingStopsDeletesAndEndsARunningQuest)
{
    // In the second pass the state stays running after Stop, so the end event and the deletion
    // must not depend on the quest obeying.
    for (bool ignoresStop : {false, true}) {
        SCOPED_TRACE(ignoresStop);
        world.events.clear();
        ASSERT_TRUE(quests.StartLevelQuest("TEST_RUNNING"));
        CTestQuest* quest = CTestQuest::Last();
        quest->ignoresStop = ignoresStop;
        EXPECT_EQ(world.events, Events{WORLD_EVENT_QUEST_STARTED}) << "already running when made";

        int stops = 0;
        // Reads the count during the end broadcast, so the quest must still exist at that moment.
        // The value is copied out because the quest is gone once ClearQuests returns.
        world.onEvent = [&](const SWorldEvent&) { stops = quest->stops; };
        quests.ClearQuests();
        // The callback refers to stops and quest, which end with this pass, so it must not outlive
        // it.
        world.onEvent = nullptr;
        EXPECT_EQ(stops, 1) << "stopped before the end is told";
        EXPECT_EQ(world.events, (Events{WORLD_EVENT_QUEST_STARTED, WORLD_EVENT_QUEST_FINISHED}));
        EXPECT_EQ(quests.GetCurrentQuest(), nullptr);
        EXPECT_EQ(CTestQuest::Alive(), 0);
        EXPECT_EQ(quests.GetQuestKind(), 0);
    }
}

TEST_F(QuestManagerServerTest, ANewLevelsQuestReplacesTheOldOne)
{
    ASSERT_TRUE(quests.StartLevelQuest("TEST_RUNNING"));
    ASSERT_TRUE(quests.StartLevelQuest("TEST_WAITING"));
    // Replacing tells the old quest's end just as clearing does; the waiting quest adds no event
    // until it is updated.
    EXPECT_EQ(world.events, (Events{WORLD_EVENT_QUEST_STARTED, WORLD_EVENT_QUEST_FINISHED}));
    EXPECT_EQ(CTestQuest::Alive(), 1);
    ASSERT_TRUE(quests.StartLevelQuest(""));
    EXPECT_EQ(quests.GetCurrentQuest(), nullptr);
    EXPECT_EQ(CTestQuest::Alive(), 0);
}

TEST_F(QuestManagerServerTest, AListenerOfTheEndMayStartTheNextQuest)
{
    ASSERT_TRUE(quests.StartLevelQuest("TEST_RUNNING"));
    world.onEvent = [&](const SWorldEvent& event) {
        if (event.type == WORLD_EVENT_QUEST_FINISHED) {
            world.onEvent = nullptr;
            EXPECT_TRUE(quests.StartLevelQuest("TEST_WAITING"));
        }
    };
    // The listener starts a quest in the middle of this call, so ClearQuests must not reset the
    // current quest after telling the end, or it would lose the new one.
    quests.ClearQuests();
    ASSERT_NE(quests.GetCurrentQuest(), nullptr) << "the quest made meanwhile is kept";
    EXPECT_EQ(quests.GetCurrentQuest(), CTestQuest::Last());
    // One alive means the old quest was deleted and its successor was not.
    EXPECT_EQ(CTestQuest::Alive(), 1);
}

TEST_F(QuestManagerServerTest, UnknownAndFailingQuests)
{
    // An unknown name isn't a failure: the level goes on without a quest and one line names it in
    // quotes. Only this call is captured, so the newline count sees nothing else.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(quests.StartLevelQuest("NO_SUCH_QUEST"));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("\"NO_SUCH_QUEST\""), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_EQ(quests.GetCurrentQuest(), nullptr);

    EXPECT_FALSE(quests.StartLevelQuest("TEST_NOTHING")) << "a known quest that cannot be made";
    EXPECT_EQ(quests.GetCurrentQuest(), nullptr);

    CQuestManagerServer other(nullptr, &world);
    // Init passes on the failure of the level's quest, and may be called again afterwards.
    EXPECT_FALSE(other.Init("TEST_NOTHING"));
    EXPECT_TRUE(other.Init("TEST_RUNNING"));
    EXPECT_NE(other.GetCurrentQuest(), nullptr) << "Init starts the level's quest";
}

TEST_F(QuestManagerServerTest, TheQuestHearsTheWorldEventsAndTheTableReplaces)
{
    ASSERT_TRUE(quests.StartLevelQuest("TEST_RUNNING"));
    quests.OnWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_KILLED, 4));
    EXPECT_EQ(CTestQuest::Last()->heard, Events{WORLD_EVENT_ENTITY_KILLED});

    // Each call returns the constructor it displaces, which is what SetUp and TearDown rely on to
    // restore the table.
    EXPECT_EQ(SetQuestConstructor("TEST_RUNNING", &MakeWaitingQuest), &MakeRunningQuest);
    EXPECT_EQ(GetQuestConstructor("TEST_RUNNING"), &MakeWaitingQuest);
    EXPECT_EQ(SetQuestConstructor("TEST_RUNNING", nullptr), &MakeWaitingQuest);
    EXPECT_EQ(GetQuestConstructor("TEST_RUNNING"), nullptr) << "a null constructor removes the name";
}

} // namespace
