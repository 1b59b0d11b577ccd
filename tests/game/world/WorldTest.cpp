// The server world's life cycle, its tick with the countdown and level
// changes, its zones and the world header it writes for each client.

#include "game/components/ComponentFactory.h"
#include "game/rules/GameInfo.h"
#include "game/rules/MatchManager.h"
#include "game/runmap/DungeonMaster.h"
#include "game/session/NetMessage.h"
#include "game/session/Snapshot.h"
#include "game/world/LevelHolder.h"
#include "game/world/PersistentEvent.h"
#include "game/world/ServerMetaManager.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/WorldEventScript.h"
#include "tests/game/world/PlayerTestUtil.h"
#include "tests/support/RecordingLevelInfo.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One tick is a thirtieth of a second, so tick counts below read as time: 30 are one second, 150
// are five, and a ten-second countdown ends near tick 300.
constexpr float kTick = 1.0f / 30.0f;

// Keeps a copy of each event it hears, so that a test can count them afterwards. The world holds
// it by pointer, so it is removed from the world before it is destroyed.
class CRecordingListener final : public IWorldEventListener {
public:
    void OnWorldEvent(const SWorldEvent& event) override { events.push_back(event); }
    // Both the type and the param must match for an event to count; each comparison adds 0 or 1.
    // After room-complete events for zones 2 and 3, asking for zone 2 gives 1.
    int Count(std::int32_t type, std::int32_t param) const
    {
        int n = 0;
        for (const SWorldEvent& event : events)
            n += event.type == type && event.param == param;
        return n;
    }
    std::vector<SWorldEvent> events;
};

// The fixture's server, also keeping the game messages it is asked to send.
class CMessageServer final : public TestSupport::CRecordingWorldServer {
public:
    // Copies the payload, so that a recorded message stays readable after the sender's buffer is
    // gone. The payload must hold at least size bytes. The answer is true, so the world sees the
    // send as accepted.
    bool SendMessageToClients(std::uint8_t target, std::uint8_t wireId, const void* payload,
                              std::uint32_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(payload);
        messages.push_back({target, wireId, std::vector<std::uint8_t>(bytes, bytes + size)});
        return true;
    }
    struct SMessage {
        std::uint8_t target;
        std::uint8_t wireId;
        std::vector<std::uint8_t> payload;
    };
    std::vector<SMessage> messages;
};

// Serialises the header instead of reading its fields, so that the tests also pin the byte offsets
// and flag bits. Each call fills a new snapshot and therefore shows the world as it is at that
// moment.
std::array<std::uint8_t, SSnapshotHeader::kSize> HeaderOf(CWorld& world)
{
    CSnapshot snapshot;
    world.WriteClientState(1, 0, 0, 0, 0, snapshot, nullptr);
    std::array<std::uint8_t, SSnapshotHeader::kSize> bytes{};
    snapshot.GetWorldHeader().Write(bytes.data());
    return bytes;
}

// Reads four bytes with the lowest first: 88 13 00 00 in hex gives 0x1388, which is 5000. The
// index is not checked, so at + 3 must stay below the header's size.
std::uint32_t Le32(const std::array<std::uint8_t, SSnapshotHeader::kSize>& bytes, std::size_t at)
{
    // The top byte is made unsigned before its shift: a byte promotes to int, where a value from
    // 0x80 up shifted by 24 would run into the sign bit. The lower three bytes fit without it.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t(bytes[at + 3]) << 24);
}

// Adds a recording server and listener to the world that the base fixture has already built. A
// test body therefore starts one tick after a full Init, with no level loaded until it asks for
// one.
class WorldTest : public PlayerTest::PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        world.SetServer(&messages);
        world.AddWorldEventListener(&listener);
        // An added listener hears events from the next update on, so this tick is what lets the
        // fixture's listener hear what a test raises straight away.
        world.Update(kTick);
    }
    void TearDown() override
    {
        // Taken out while the world still stands, before the base fixture tears it down and before
        // the listener itself goes with the fixture.
        world.RemoveWorldEventListener(&listener);
        PlayerWorld::TearDown();
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            world.Update(kTick);
    }
    // Puts the world on the side quest path, so it must come before the call under test: StartGame
    // then loads a template instead of the run map, and RequestLevelChange answers with
    // END_OF_QUEST.
    void MakeSideQuest()
    {
        SMainQuestInfo quest;
        quest.index = 0;
        quest.mainQuest = false;
        quest.dungeonTemplate = "TestCrypt";
        quest.dungeonTemplateHardcore = "TestCave";
        world.GetArchetypeManager()->GetGameInfo()->AddQuest(quest);
    }

    CMessageServer messages;
    CRecordingListener listener;
};

TEST_F(WorldTest, InitStopsAtTheFirstFailingStepAndALaterInitStartsClean)
{
    // No PLAYER: the players cannot be made, nothing after them is.
    Rewrite("Archetypes/Test/Player.def", "*NAME \"NOT_A_PLAYER\"\n");
    EXPECT_FALSE(world.Init(1, nullptr));
    EXPECT_FALSE(world.IsInitialised());
    EXPECT_NE(world.GetDropManager(), nullptr);
    EXPECT_EQ(world.GetEventScript(), nullptr);
    EXPECT_EQ(world.GetLevelHolder(), nullptr);
    EXPECT_EQ(world.GetRuleSet(), nullptr);
    // A failed world does nothing in its tick or its client state.
    world.Update(kTick);
    CSnapshot snapshot;
    // Tick 9 is the marker: a snapshot that does not hold it afterwards shows that the call
    // returned before writing anything.
    world.WriteClientState(9, 0, 0, 0, 0, snapshot, nullptr);
    EXPECT_NE(snapshot.GetTick(), 9);

    // No index: the archetypes fail, no entity manager is made.
    std::filesystem::remove(DataPath("Archetypes/Index.def"));
    EXPECT_FALSE(world.Init(1, nullptr));
    EXPECT_NE(world.GetArchetypeManager(), nullptr);
    // The fixture's world had an entity manager, so null here shows that Init drops what an
    // earlier run built before it starts again.
    EXPECT_EQ(world.GetEntityManager(), nullptr);
    EXPECT_EQ(world.GetPlayerManager(), nullptr);
}

TEST_F(WorldTest, AFullInitHasEveryPartAndTheGameStartState)
{
    EXPECT_TRUE(world.IsInitialised());
    EXPECT_NE(world.GetRuleSet(), nullptr);
    EXPECT_NE(world.GetEventScript(), nullptr);
    ASSERT_NE(world.GetLevelHolder(), nullptr);
    EXPECT_EQ(world.GetLevelHolder()->GetActName(), "SINGLEPLAYER");
    EXPECT_EQ(world.GetLives(), 3);
    EXPECT_FALSE(world.IsGameOver());
    // The cooperative game without a side quest shows the run map.
    EXPECT_NE(world.GetDungeonMaster(), nullptr);
    EXPECT_EQ(world.GetDungeonMaster()->GetWorld(), &world);
}

TEST_F(WorldTest, PendingPersistentEventsJoinOnceAndTheListIsBounded)
{
    // Goes to the world itself and not to the pending list. Init discards it, which is why the
    // list below holds just the poison event.
    world.AddPersistentEvent(PERSISTENT_EVENT_Q3_HEAL_DISABLED);
    ASSERT_TRUE(AddPendingPersistentEvent(PERSISTENT_EVENT_Q3_POISON_DISABLED));
    // The pending list accepts a duplicate; it is Init that joins the value once.
    ASSERT_TRUE(AddPendingPersistentEvent(PERSISTENT_EVENT_Q3_POISON_DISABLED));
    ASSERT_TRUE(world.Init(1, nullptr));
    EXPECT_EQ(world.GetPersistentEvents(), std::vector<std::int32_t>{PERSISTENT_EVENT_Q3_POISON_DISABLED});
    EXPECT_TRUE(GetPendingPersistentEvents().empty());

    // The bound counts entries and not distinct values, so the same value repeated fills the list.
    for (std::size_t i = 0; i < kMaxPendingPersistentEvents; ++i)
        EXPECT_TRUE(AddPendingPersistentEvent(1));
    EXPECT_FALSE(AddPendingPersistentEvent(1));
    // The pending list belongs to no world and outlives each of them, so this Init also leaves it
    // empty for later tests in the same process.
    ASSERT_TRUE(world.Init(1, nullptr));
    EXPECT_TRUE(GetPendingPersistentEvents().empty());
}

TEST_F(WorldTest, EachGameModeLoadsItsLevel)
{
    struct SRow {
        std::int32_t mode;
        // The level type under which the mode's stage stands in the act's table. Both deathmatch
        // modes share one.
        std::int32_t entry;
    };
    for (const SRow& row : {SRow{GAME_MODE_DEATHMATCH, 9}, SRow{GAME_MODE_TEAM_DEATHMATCH, 9},
                            SRow{GAME_MODE_KING_OF_JUVO, 10}, SRow{GAME_MODE_CTF, 11}}) {
        SCOPED_TRACE(row.mode);
        SGameSettings settings;
        settings.gameMode = row.mode;
        ASSERT_TRUE(world.Init(1, nullptr, settings));
        EXPECT_EQ(world.GetLevelHolder()->GetCurrentLevel(), nullptr);
        EXPECT_EQ(world.GetDungeonMaster(), nullptr);
        // Without a table no level; the mode's stage loads its first template.
        ASSERT_TRUE(world.StartGame());
        EXPECT_EQ(world.GetLevelHolder()->GetCurrentLevel(), nullptr);
        // Lives for one row of the loop: it has to be gone again before the next row's StartGame,
        // which expects no table.
        TestSupport::CInstalledLevelInfo levelInfo;
        // The unloadable names are decoys. Taking the first stage instead of the one with the
        // mode's type, or the second template instead of the first, would leave the mode without a
        // level.
        levelInfo->SetAct(TestSupport::MakeLevelAct(
            "MULTIPLAYER", {{LEVEL_TYPE_NONE, {"NoSuchTemplate"}}, {row.entry, {"TestCrypt", "NoSuchTemplate"}}}));
        ASSERT_TRUE(world.StartGame());
        ASSERT_NE(world.GetLevelHolder()->GetCurrentLevel(), nullptr);
        EXPECT_NE(world.GetRandomDungeon(), nullptr);
        levelInfo->SetAct(TestSupport::MakeLevelAct("MULTIPLAYER", {{row.entry, {"NoSuchTemplate"}}}));
        // A missing table still counts as a successful start without a level, but a table whose
        // template cannot be loaded makes the start fail.
        EXPECT_FALSE(world.StartGame());
    }
}

TEST_F(WorldTest, ASideQuestPlaysItsTemplateInsteadOfTheRunMap)
{
    MakeSideQuest();
    messages.runMapsSent.clear();
    ASSERT_TRUE(world.StartGame());
    // The fixture's Init had made a dungeon master for the run map; starting the side quest
    // removes it.
    EXPECT_EQ(world.GetDungeonMaster(), nullptr);
    EXPECT_TRUE(messages.runMapsSent.empty());
    ASSERT_NE(world.GetLevelHolder()->GetCurrentLevel(), nullptr);
    EXPECT_EQ(world.GetSpecialEnemyChance(), 0.0f);
}

TEST_F(WorldTest, OutsideAMainQuestALevelChangeSendsEndOfQuestAndChangesNothing)
{
    MakeSideQuest();
    ASSERT_TRUE(world.ChangeLevel("TestCrypt", 1));
    // Both values must end alike: the quest check comes before the countdown is considered, so
    // neither a pause nor a pending change is left behind.
    for (const bool countdown : {true, false}) {
        messages.messages.clear();
        world.RequestLevelChange(SLevelTransition(0, 4, 1), countdown);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].wireId, GetWireId(ENetMessage::END_OF_QUEST));
        // Pins the number itself beside the enum's mapping, so that renumbering the messages fails
        // here and not at a client.
        EXPECT_EQ(messages.messages[0].wireId, 30);
        EXPECT_EQ(messages.messages[0].payload, std::vector<std::uint8_t>{0});
        EXPECT_FALSE(world.IsPaused());
        EXPECT_FALSE(world.IsCountdownRunning());
        EXPECT_FALSE(world.IsLevelChangePending());
        // The transition is stored although the change is not carried out: its group can be read
        // back.
        EXPECT_EQ(world.GetTransition().group, 4);
        EXPECT_FALSE(world.GetLevelHolder()->IsLevelLeft());
    }
}

TEST_F(WorldTest, ARequestedChangeTellsTheCurrentLevelItIsLeftWithTheTransitionsValues)
{
    SLevelTransition next(0, 0, 0);
    // Two different values, one of them negative, so that a swapped order or a lost sign would
    // show.
    next.leaveValues[0] = 7;
    next.leaveValues[1] = -3;
    // Without a level nobody hears of it.
    world.RequestLevelChange(next, true);
    EXPECT_FALSE(world.GetLevelHolder()->IsLevelLeft());
    ASSERT_TRUE(world.StartGame());
    ASSERT_TRUE(world.ChangeLevel("TestCrypt", 1));
    for (const bool countdown : {true, false}) {
        SCOPED_TRACE(countdown);
        world.RequestLevelChange(next, countdown);
        ASSERT_TRUE(world.GetLevelHolder()->IsLevelLeft());
        EXPECT_EQ(world.GetLevelHolder()->GetLeaveValues(), (std::array<std::int32_t, 2>{7, -3}));
        // The level is still the current one until the change is carried out.
        EXPECT_NE(world.GetRandomDungeon(), nullptr);
        int ticks = 0;
        // The limit keeps a change that never happens from looping for ever; a countdown needs
        // about 300 ticks.
        while (world.GetLevelHolder()->IsLevelLeft() && ticks < 310) {
            world.Update(kTick);
            ++ticks;
        }
        EXPECT_FALSE(world.IsLevelChangePending());
        EXPECT_FALSE(world.GetLevelHolder()->IsLevelLeft()) << "the next stage is a level of its own";
        // Without a countdown the first update carries out the change, so ticks is 1 and the
        // comparison gives false. With one it takes hundreds of ticks and gives true.
        EXPECT_EQ(ticks > 1, countdown);
    }
}

TEST_F(WorldTest, ALevelChangeWithCountdownRunsTenSecondsLaterWithThePauseHeld)
{
    messages.runMapsSent.clear();
    world.RequestLevelChange(SLevelTransition(), true);
    EXPECT_TRUE(world.IsPaused());
    Ticks(150);
    EXPECT_TRUE(world.IsPaused());
    EXPECT_TRUE(messages.runMapsSent.empty());
    const auto bytes = HeaderOf(world);
    EXPECT_EQ(Le32(bytes, 0), SSnapshotHeader::kFlagPause | SSnapshotHeader::kFlagCountdown);
    // The header carries the time left in milliseconds: 10000 less 150 ticks, which are 5000,
    // leaves 5000. The tolerance of 40 is a little more than one tick of 33.3.
    EXPECT_NEAR(static_cast<double>(Le32(bytes, 8)), 5000.0, 40.0);
    // Float steps of a thirtieth add up to ten seconds within a tick or two.
    int ticks = 150;
    while (messages.runMapsSent.empty() && ticks < 310) {
        world.Update(kTick);
        ++ticks;
    }
    EXPECT_GE(ticks, 299);
    EXPECT_LE(ticks, 301);
    EXPECT_FALSE(world.IsPaused());
    EXPECT_FALSE(world.IsCountdownRunning());
    EXPECT_FALSE(world.IsLevelChangePending());
    EXPECT_EQ(Le32(HeaderOf(world), 0), 0u);
}

TEST_F(WorldTest, ALevelChangeWithoutCountdownRunsInTheSameTick)
{
    messages.runMapsSent.clear();
    SLevelTransition leave;
    leave.advanceRunMap = 1;
    world.RequestLevelChange(leave, false);
    EXPECT_TRUE(world.IsLevelChangePending());
    EXPECT_FALSE(world.IsPaused());
    world.Update(kTick);
    // The request itself only marks the change as pending; the next update sends exactly one run
    // map, with the advance asked for in the transition.
    EXPECT_EQ(messages.runMapsSent, std::vector<bool>{true});
    EXPECT_FALSE(world.IsLevelChangePending());
}

TEST_F(WorldTest, WhenEveryPlayerIsDeadTheWorldCountsDownToGameOver)
{
    // No other slot counts as living here, so the death of slot 0 is the death of all. The next
    // test sets slot 1 active and the run goes on.
    Players().SetPlayerState(0, PLAYER_STATE_DEAD);
    world.Update(kTick);
    ASSERT_TRUE(world.IsRunLost());
    EXPECT_TRUE(world.IsPaused());
    Ticks(30);
    const auto bytes = HeaderOf(world);
    EXPECT_EQ(Le32(bytes, 0) & SSnapshotHeader::kFlagCountdown, SSnapshotHeader::kFlagCountdown);
    // One second of the ten has passed, so about 9000 milliseconds are left.
    EXPECT_NEAR(static_cast<double>(Le32(bytes, 8)), 9000.0, 40.0);
    // Together with the 30 ticks before, this makes 310 and passes the end of the countdown near
    // 300.
    Ticks(280);
    EXPECT_TRUE(world.IsGameOver());
    EXPECT_EQ(Le32(HeaderOf(world), 0) & SSnapshotHeader::kFlagGameOver, SSnapshotHeader::kFlagGameOver);
    // This countdown shares its pause and header flag with a level change but ends in game over,
    // so no change may be left waiting.
    EXPECT_FALSE(world.IsLevelChangePending());
}

TEST_F(WorldTest, ALivingPlayerKeepsTheRunGoing)
{
    Players().SetPlayerState(0, PLAYER_STATE_DEAD);
    Players().SetPlayerState(1, PLAYER_STATE_ACTIVE);
    Ticks(3);
    EXPECT_FALSE(world.IsRunLost());
    EXPECT_FALSE(world.IsPaused());
}

TEST_F(WorldTest, ClientLevelRequestsAreBoundedToRealTemplates)
{
    EXPECT_TRUE(world.ChangeLevel("TestCrypt", 2));
    EXPECT_NE(world.GetLevelHolder()->GetCurrentLevel(), nullptr);
    // An overlong name, a path that leads out of the templates' folder, an empty name and a plain
    // unknown one are all refused with false.
    for (const std::string& name : {std::string(64, 'a'), std::string("../Archetypes/Index"), std::string(),
                                    std::string("NoSuchTemplate")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(world.ChangeLevel(name, 1));
    }
    // The level-info pick: no table, a table without the act's templates,
    // then the stage's template.
    EXPECT_FALSE(world.LoadLevelFromInfo(1, 2, 3, 1));
    TestSupport::CInstalledLevelInfo levelInfo;
    EXPECT_FALSE(world.LoadLevelFromInfo(1, 2, 3, 1));
    levelInfo->SetAct(TestSupport::MakeLevelAct("SINGLEPLAYER", {{1, {"TestCave"}}}));
    EXPECT_TRUE(world.LoadLevelFromInfo(1, 2, 3, 1));
    // Two picks for three calls: the first call had no table to ask, while the second did ask and
    // found no templates for the act.
    ASSERT_EQ(levelInfo->GetAskedPicks().size(), 2u);
    EXPECT_EQ(levelInfo->GetAskedPicks().back().type, 1);
    EXPECT_EQ(levelInfo->GetAskedPicks().back().theme, 2);
    EXPECT_EQ(levelInfo->GetAskedPicks().back().group, 3u);
}

TEST_F(WorldTest, ZonesRaiseTheirEventsAndAClearedZoneNeverBecomesCurrent)
{
    world.zoneLogic = true;
    // Four zones make 0 to 3 valid, which covers both zones entered below.
    Entities().SetZoneCount(4);
    // Zone 2 holds no enemy, so entering it completes it at once and it does not become the
    // current zone.
    world.RaiseZoneEntered(2);
    EXPECT_EQ(listener.Count(WORLD_EVENT_ROOM_COMPLETE, 2), 1);
    EXPECT_EQ(world.GetCurrentZone(), CWorld::kNoZone);

    // The last argument puts the enemy into zone 3, which keeps that zone uncleared and lets it
    // become current.
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", CVector3(1.0f, 0.0f, 1.0f), {}, false, 3);
    ASSERT_NE(enemy.Get(), nullptr);
    world.RaiseZoneEntered(3);
    EXPECT_EQ(listener.Count(WORLD_EVENT_ACTIVATE_ROOM, 3), 1);
    EXPECT_EQ(world.GetCurrentZone(), 3);
    world.Update(kTick);
    EXPECT_EQ(world.GetCurrentZone(), 3);
    Entities().DestroyEntity(enemy.Get(), false, false);
    // The world finds the zone empty during its tick, not inside DestroyEntity. The completion is
    // raised once even though two ticks pass.
    Ticks(2);
    EXPECT_EQ(listener.Count(WORLD_EVENT_ROOM_COMPLETE, 3), 1);
    EXPECT_EQ(world.GetCurrentZone(), CWorld::kNoZone);
    EXPECT_EQ(world.GetLastZone(), 3);

    // A negative id raises no event, while 5 raises one.
    world.RaiseIdEvent(-1);
    world.RaiseIdEvent(5);
    EXPECT_EQ(listener.Count(WORLD_EVENT_ACTIVATE_CORRIDOR, 5), 1);
    EXPECT_EQ(listener.Count(WORLD_EVENT_ACTIVATE_CORRIDOR, -1), 0);
}

// Joins another listener while it hears an event.
class CJoiningListener final : public IWorldEventListener {
public:
    CJoiningListener(CWorld& world, IWorldEventListener& other) : world(world), other(other) {}
    void OnWorldEvent(const SWorldEvent&) override
    {
        // Two events are raised before the next update, so without this check the other listener
        // would be handed to the world twice.
        if (!joined)
            world.AddWorldEventListener(&other);
        joined = true;
    }
    CWorld& world;
    IWorldEventListener& other;
    bool joined = false;
};

TEST_F(WorldTest, AListenerAddedDuringATickHearsFromTheNextOne)
{
    CRecordingListener late;
    CJoiningListener joining(world, late);
    world.AddWorldEventListener(&joining);
    world.Update(kTick);
    world.RaiseIdEvent(1);
    // The first event makes the joining listener add the late one; the second shows that even a
    // later event before the next update does not reach it.
    world.RaiseIdEvent(2);
    EXPECT_TRUE(late.events.empty());
    world.Update(kTick);
    world.RaiseIdEvent(3);
    EXPECT_EQ(late.Count(WORLD_EVENT_ACTIVATE_CORRIDOR, 3), 1);
    // Both listeners are locals that end with this test, while the world lives on until the
    // fixture's TearDown, so they must be taken out here.
    world.RemoveWorldEventListener(&joining);
    world.RemoveWorldEventListener(&late);
}

// Remembers whether the world still had its managers when the entity went.
bool managersSeenAtDestruction = false;
// Tells a real result from a watcher that was never destroyed. It stands outside the class because
// the components are gone by the time the test looks.
int destructionsSeen = 0;

// Takes the place of the take-damage component and looks at its world from its destructor, the one
// moment at which the order of Clear can be seen.
class CManagerWatcher : public TestSupport::CRecordingAs<CComponentTakeDamage> {
public:
    CManagerWatcher(CEntity* entity, const IComponentDef* def) : CRecordingAs(entity, def) {}
    ~CManagerWatcher() override
    {
        // A missing entity, manager or world leaves the owner null, and the flag then becomes
        // false instead of a null pointer being followed.
        const CEntityManager* manager = GetEntity() ? GetEntity()->GetEntityManager() : nullptr;
        const CWorld* owner = manager ? manager->GetWorld() : nullptr;
        ++destructionsSeen;
        // Each destruction overwrites the flag, so it tells of the last one.
        managersSeenAtDestruction = owner && owner->GetMatchManager() && owner->GetDropManager() &&
                                    owner->GetQuestManager();
    }
};

TEST_F(WorldTest, ClearDestroysTheEntitiesWhileTheManagersStillExist)
{
    // Must come before Init, so that the entities Init creates already carry the watcher.
    classes.Component(COMPONENT_TAKE_DAMAGE, &TestSupport::MakeTestComponent<CManagerWatcher>);
    ASSERT_TRUE(world.Init(1, nullptr));
    // Reset after Init, so that only what Clear destroys is counted.
    destructionsSeen = 0;
    managersSeenAtDestruction = false;
    world.Clear();
    EXPECT_GT(destructionsSeen, 0);
    EXPECT_TRUE(managersSeenAtDestruction);
}

} // namespace

namespace {

TEST_F(WorldTest, APauseStopsTheEntitiesButNotTheCountdown)
{
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", CVector3(1.0f, 0.0f, 1.0f));
    ASSERT_NE(enemy.Get(), nullptr);
    world.Update(kTick);
    ComponentTest::Log().clear();
    world.RequestLevelChange(SLevelTransition(), true);
    Ticks(5);
    EXPECT_TRUE(ComponentTest::Entries("Update").empty());
    // Five ticks are about 0.167 seconds: the countdown moved on although no component was
    // updated.
    EXPECT_NEAR(world.GetCountdownTime(), 5 * kTick, 1e-4);
    // The host's own pause holds the entities as well, and clears only by its command.
    world.SetHostPause(true);
    // Lifts the pause that the level change set. The host's pause is kept apart from it and still
    // holds the entities.
    world.SetPaused(false);
    Ticks(1);
    EXPECT_TRUE(ComponentTest::Entries("Update").empty());
    EXPECT_EQ(Le32(HeaderOf(world), 0) & 0x3u, SSnapshotHeader::kFlagHostPause);
    world.SetHostPause(false);
    Ticks(1);
    EXPECT_FALSE(ComponentTest::Entries("Update").empty());
}

TEST(ServerMetaManagerTest, EveryGetterButTheGraphsGivesTheNullManager)
{
    CServerMetaManager meta;
    EXPECT_EQ(meta.GetModelManager(), nullptr);
    ASSERT_TRUE(meta.Init());
    // One shared object answers for all resources a server does not load, so callers get a usable
    // manager instead of a null pointer once Init has run.
    IResourceManager* null = meta.GetModelManager();
    ASSERT_NE(null, nullptr);
    for (IResourceManager* other : {meta.GetDecalManager(), meta.GetParticleSystemManager(), meta.GetRayManager(),
                                    meta.GetTextureManager(), meta.GetGUIManager(), meta.GetSoundBankManager(),
                                    meta.GetDebrisManager()})
        EXPECT_EQ(other, null);
    EXPECT_NE(meta.GetAnimGraphManager(), nullptr);
    EXPECT_NE(meta.GetAnimGraphManager(), null);
    // Any path gets handle 1, whether acquired or found. Get on that handle still gives null, so
    // holding a handle does not mean that there is a resource behind it.
    EXPECT_EQ(null->Acquire("Models/Any.mdl", 3), 1);
    EXPECT_EQ(null->Acquire("Models/Any.mdl"), 1);
    EXPECT_EQ(null->Find("Models/Any.mdl", 3), 1);
    EXPECT_EQ(null->Find("Models/Any.mdl"), 1);
    // These are fixed answers and not a count: AddRef reports 2, yet a single Release after it
    // reports 0.
    EXPECT_EQ(null->AddRef(1), 2);
    EXPECT_EQ(null->Release(1), 0);
    EXPECT_EQ(null->Get(1), nullptr);
    meta.Clear();
    EXPECT_EQ(meta.GetAnimGraphManager(), nullptr);
}

} // namespace

namespace {

TEST_F(WorldTest, ARefusedLevelChangeIsAskedAgainEveryTick)
{
    ASSERT_TRUE(world.ChangeLevel("TestCrypt", 1));
    SLevelTransition nowhere(0, 0, 99);
    nowhere.enter = 1;
    world.RequestLevelChange(nowhere, false);
    Ticks(3);
    // A refusal does not drop the request, so the change is still pending after three attempts.
    EXPECT_TRUE(world.IsLevelChangePending());
    EXPECT_TRUE(world.GetLevelHolder()->IsLevelLeft()) << "the refused change leaves the level where it was";
    // A change the level can carry out ends the wait.
    world.RequestLevelChange(SLevelTransition(0, 0, 0), false);
    world.Update(kTick);
    EXPECT_FALSE(world.IsLevelChangePending());
}

} // namespace
