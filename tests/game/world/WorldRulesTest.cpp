// The server world's rule managers: made by Init for the game mode, stepped
// by the world's tick, their header parts in each client's snapshot, and
// drops spawned from the world's drop table.
#include "game/rules/DropManager.h"
#include "game/rules/DropManagerDef.h"
#include "game/rules/DropType.h"
#include "game/rules/MatchManager.h"
#include "game/rules/Quest.h"
#include "game/rules/QuestManagerServer.h"
#include "game/session/NetMessage.h"
#include "game/session/Snapshot.h"
#include "game/world/PlayerList.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "tests/support/NullDbgDraw.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using TestSupport::WorldFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class WorldRulesTest : public WorldFixture {};

TEST_F(WorldRulesTest, InitMakesTheManagersForTheModeAndFailsForAModeWithoutRules)
{
    struct SRow {
        std::int32_t mode;
        bool ok;
        const char* act;
    };
    // The rows run on one world without a Clear between them, so each Init has to replace what the
    // last one made. The two failing modes come after a good one, so managers left over from CTF
    // would show.
    for (const SRow& row : {SRow{GAME_MODE_COOP, true, "SINGLEPLAYER"}, SRow{GAME_MODE_CTF, true, "MULTIPLAYER"},
                            SRow{GAME_MODE_NONE, false, nullptr}, SRow{GAME_MODE_COUNT, false, nullptr}}) {
        SCOPED_TRACE(row.mode);
        SGameSettings settings;
        settings.gameMode = row.mode;
        EXPECT_EQ(world.Init(1234, nullptr, settings), row.ok);
        EXPECT_EQ(world.IsInitialised(), row.ok);
        // Asserted, because the lines below use the match manager of a good row.
        ASSERT_EQ(world.GetMatchManager() != nullptr, row.ok);
        if (row.ok) {
            EXPECT_STREQ(world.GetMatchManager()->GetActName(), row.act);
            EXPECT_NE(world.GetDropManager(), nullptr);
            EXPECT_NE(world.GetQuestManager(), nullptr);
        } else {
            // Nothing after the failing step was made.
            EXPECT_EQ(world.GetDropManager(), nullptr);
        }
    }
    world.Clear();
    EXPECT_EQ(world.GetMatchManager(), nullptr);
    EXPECT_EQ(world.GetQuestManager(), nullptr);
    EXPECT_EQ(world.GetDropManager(), nullptr);
}

// A quest with values that are easy to find in the header bytes. It counts its updates, which
// shows whether the world stepped it.
class CHeaderQuest final : public IQuest {
public:
    std::uint8_t GetKind() const override { return 7; }
    std::uint8_t GetState() const override { return state; }
    void Update(float) override { ++updates; }
    void Stop() override { state = 2; }
    std::uint8_t state = kStateRunning;
    int updates = 0;
};

IQuest* MakeHeaderQuest(CQuestManagerServer&) { return new CHeaderQuest; }

TEST_F(WorldRulesTest, TheClientStateHeaderHoldsTheWorldQuestAndMatchParts)
{
    SGameSettings settings;
    settings.gameMode = GAME_MODE_DEATHMATCH;
    ASSERT_TRUE(world.Init(1234, nullptr, settings));
    // The table of constructors is shared by the whole program, so the former entry is kept and
    // put back at the end of the test.
    const FQuestConstructor before = SetQuestConstructor("HEADER_QUEST", &MakeHeaderQuest);
    ASSERT_TRUE(world.GetQuestManager()->StartLevelQuest("HEADER_QUEST"));
    // The cast holds because the constructor registered under this name makes nothing else.
    auto* quest = static_cast<CHeaderQuest*>(world.GetQuestManager()->GetCurrentQuest());
    ASSERT_NE(quest, nullptr);

    // Paused: the quest and the match still step.
    world.SetPaused(true);
    // Set together with the pause so that one header byte has to carry both flags.
    world.SetGameOver(true);
    world.Update(1.0f / 30.0f);
    // Exactly one update for one tick, although the world is paused.
    EXPECT_EQ(quest->updates, 1);
    EXPECT_EQ(world.GetMatchManager()->GetPhase(), MATCH_PHASE_RUNNING);

    CSnapshot snapshot;
    // The tick, acknowledged input, epoch and instance all differ, so two of them swapped on the
    // way would be noticed.
    world.WriteClientState(40, 5, 2, 1, 0, snapshot, nullptr);
    EXPECT_EQ(snapshot.GetTick(), 40);
    EXPECT_EQ(snapshot.GetAckInput(), 5);
    EXPECT_EQ(snapshot.GetInputEpoch(), 2);
    EXPECT_EQ(snapshot.GetWorldInstance(), 1);
    std::array<std::uint8_t, SSnapshotHeader::kSize> bytes{};
    snapshot.GetWorldHeader().Write(bytes.data());
    EXPECT_EQ(bytes[0], SSnapshotHeader::kFlagPause | SSnapshotHeader::kFlagGameOver);
    EXPECT_EQ(bytes[12], 7) << "quest kind";
    EXPECT_EQ(bytes[13], IQuest::kStateRunning) << "quest state";
    // Numbers of two bytes have the low byte first. Both bytes are 0xFF here, and the level after
    // them is 1 followed by 0.
    EXPECT_EQ(bytes[14] | (bytes[15] << 8), 0xFFFF) << "no lives shown";
    EXPECT_EQ(bytes[16] | (bytes[17] << 8), 1) << "level";
    EXPECT_EQ(bytes[18], MATCH_PHASE_RUNNING);
    EXPECT_EQ(bytes[19], GAME_MODE_DEATHMATCH);

    // The pointer to the quest is not used after this call.
    world.GetQuestManager()->ClearQuests();
    world.WriteClientState(41, 0, 0, 0, 0, snapshot, nullptr);
    // The same snapshot and the same byte array are filled again, so the quest's 7 must be
    // overwritten with 0 and not merely left out.
    snapshot.GetWorldHeader().Write(bytes.data());
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[13], 0);
    SetQuestConstructor("HEADER_QUEST", before);
}

// Its kind is all that matters: the world asks the current quest for it when deciding which zones
// are active.
class CWholeLevelQuest final : public IQuest {
public:
    std::uint8_t GetKind() const override { return kKindWholeLevel; }
    std::uint8_t GetState() const override { return kStateRunning; }
    void Update(float) override {}
    void Stop() override {}
};

IQuest* MakeWholeLevelQuest(CQuestManagerServer&) { return new CWholeLevelQuest; }

TEST_F(WorldRulesTest, AQuestOfTheWholeLevelMakesEveryZoneActive)
{
    // The last argument puts the enemy in zone 3, and the assertion below makes sure that this is
    // not the current zone.
    const CHandle<CEntity> elsewhere = Spawn("WORLD_ENEMY", CVector3(1.0f, 0.0f, 2.0f), {}, false, 3);
    ASSERT_NE(elsewhere.Get(), nullptr);
    ASSERT_NE(world.GetCurrentZone(), 3);
    EXPECT_FALSE(elsewhere.Get()->IsInActiveZone());

    const FQuestConstructor before = SetQuestConstructor("WHOLE_LEVEL_QUEST", &MakeWholeLevelQuest);
    ASSERT_TRUE(world.GetQuestManager()->StartLevelQuest("WHOLE_LEVEL_QUEST"));
    // No tick runs in between, so the answer follows the current quest at the time of asking, and
    // falls back as soon as the quest is cleared.
    EXPECT_TRUE(elsewhere.Get()->IsInActiveZone());

    world.GetQuestManager()->ClearQuests();
    EXPECT_FALSE(elsewhere.Get()->IsInActiveZone());
    SetQuestConstructor("WHOLE_LEVEL_QUEST", before);
}

TEST_F(WorldRulesTest, TheClientStateHoldsTheEntitiesAndKeepsTheStampOfAnUnchangedOne)
{
    CPlayerList& players = *world.GetPlayerManager();
    players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
    players.SetPlayerState(1, PLAYER_STATE_ACTIVE);
    // Moves the second player's avatar away from the first, so the two do not stand in one place.
    players.PlacePlayer(1, CVector3(4.0f, 0.0f, 4.0f), false);
    const CHandle<CEntity> still = Spawn("WORLD_NET_ENEMY", CVector3(1.0f, 0.0f, 2.0f));
    const CHandle<CEntity> moving = Spawn("WORLD_NET_ENEMY", CVector3(-3.0f, 0.0f, 0.5f));
    // The server alone knows it: no client part.
    const CHandle<CEntity> serverOnly = Spawn("WORLD_ENEMY", CVector3(2.0f, 0.0f, 0.0f));
    ASSERT_TRUE(still.IsValid() && moving.IsValid() && serverOnly.IsValid());
    const CEntity& own = *players.GetPlayerInSlot(0)->GetEntityHandle().Get();
    const CEntity& other = *players.GetPlayerInSlot(1)->GetEntityHandle().Get();
    CSnapshot first;
    world.WriteClientState(10, 0, 0, 0, 0, first, nullptr);
    ASSERT_TRUE(first.HasEntity(still.Get()->GetId()));
    SNetEntityState state;
    ASSERT_TRUE(first.UpdateEntityState(moving.Get()->GetId(), state));
    // Positions travel as whole hundredths: -3.0 becomes -300 and 0.5 becomes 50.
    EXPECT_EQ(state.position[0], -300);
    EXPECT_EQ(state.position[2], 50);
    EXPECT_EQ(state.archetypeId, moving.Get()->GetArchetypeId());
    EXPECT_FALSE(first.HasEntity(serverOnly.Get()->GetId()));
    // The own avatar comes in the local player block, the other player's
    // as an entity; the six empty slots' avatars are inactive and not sent.
    EXPECT_FALSE(first.HasEntity(own.GetId()));
    EXPECT_EQ(first.GetHeader().entityId, own.GetId());
    EXPECT_EQ(first.GetEntityStates().archetypeId, own.GetArchetypeId());
    EXPECT_TRUE(first.HasEntity(other.GetId()));
    // The three are the two net enemies and the other player's avatar.
    EXPECT_EQ(first.GetEntityStateMap().size(), 3u);

    // The only change between the two snapshots.
    moving.Get()->SetPosition(CVector3(-2.0f, 0.0f, 0.5f));
    CSnapshot second;
    // Written against the first snapshot. An entry equal to the one there keeps the older stamp,
    // and a changed one takes the new snapshot's sequence.
    world.WriteClientState(11, 0, 0, 0, 0, second, &first);
    EXPECT_EQ(second.GetEntityStateMap().size(), 3u);
    for (const CSnapshot::SEntityEntry& entry : second.GetEntityStateMap()) {
        const bool changed = entry.id == moving.Get()->GetId();
        // The enemy that stood still and the other player's avatar keep the first sequence; only
        // the moved enemy has the second.
        EXPECT_EQ(entry.stamp, changed ? second.GetSequence() : first.GetSequence()) << entry.id;
    }
    // Another slot's client sees the first player's avatar and gets its own.
    CSnapshot theirs;
    world.WriteClientState(11, 0, 0, 0, 1, theirs, nullptr);
    EXPECT_TRUE(theirs.HasEntity(own.GetId()));
    EXPECT_FALSE(theirs.HasEntity(other.GetId()));
    EXPECT_EQ(theirs.GetHeader().entityId, other.GetId());
    // A slot past the eight has no player and sees nothing, but hears the world.
    CSnapshot nobody;
    // The slot count is the first number past the last slot, so it is the smallest one without a
    // player.
    world.WriteClientState(12, 0, 0, 0, CPlayerList::kSlotCount, nobody, nullptr);
    EXPECT_TRUE(nobody.GetEntityStateMap().empty());
    // 0xFFFF stands for no entity, since 0 could be taken for an id.
    EXPECT_EQ(nobody.GetHeader().entityId, 0xFFFF);
    EXPECT_EQ(nobody.GetWorldHeader().level, 1);
}

TEST_F(WorldRulesTest, ADropSpawnsFromTheWorldsDropTable)
{
    // A single entry means that the draw has one outcome, so the archetype below can be checked
    // exactly.
    Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES {\n    { *ARCHETYPE \"WORLD_ENEMY\" *WEIGHT 1 }\n} }\n");
    ASSERT_TRUE(world.Init(1234, nullptr));
    CDropManager* drops = world.GetDropManager();
    ASSERT_NE(drops, nullptr);
    // The world's own table is what the drop manager reads.
    ASSERT_TRUE(world.GetDropDefs()->AcquireDropTypes(1u << DROP_TYPE_GOLD));
    EXPECT_TRUE(drops->AreDropTypesReady(1u << DROP_TYPE_GOLD));
    std::vector<std::uint16_t> ids;
    // The ids of the spawned entities are added to the list given, which is how the test finds the
    // drop.
    drops->SpawnDrops(1u << DROP_TYPE_GOLD, CVector3(4.0f, 0.0f, 1.0f), {}, {}, &ids, {});
    ASSERT_EQ(ids.size(), 1u);
    const CHandle<CEntity> drop = Entities().GetEntityById(ids[0]);
    ASSERT_TRUE(drop.IsValid());
    EXPECT_EQ(drop.Get()->GetArchetype()->GetName(), "WORLD_ENEMY");
    EXPECT_FLOAT_EQ(drop.Get()->GetPosition().x, 4.0f);
    // A type the table does not name drops nothing.
    drops->SpawnDrops(1u << DROP_TYPE_WEAPON, {}, {}, {}, &ids, {});
    // Still the one id from before: the second call added nothing and did not clear the list.
    EXPECT_EQ(ids.size(), 1u);
    world.GetDropDefs()->ReleaseDropTypes(1u << DROP_TYPE_GOLD);
}

// Counts lines only, since a cross is drawn with them; the other drawing calls go to the base
// class.
class CCrossCounter final : public TestSupport::CNullDbgDraw {
public:
    void DrawLine(const CVector3&, const CVector3&, const CColor&) override { ++lines; }
    int lines = 0;
};

TEST_F(WorldRulesTest, TheServerDebugFlagSwitchesTheDropCrosses)
{
    Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES {\n    { *ARCHETYPE \"WORLD_ENEMY\" *WEIGHT 1 }\n} }\n");
    ASSERT_TRUE(world.Init(1234, nullptr));
    CServer server(1, SGameSettings());
    server.SetWorld(&world);
    // The list of ids may be null when the caller does not need it.
    world.GetDropManager()->SpawnDrops(1u << DROP_TYPE_GOLD, {}, {}, {}, nullptr, {});
    // The word replaces the flags as a whole. The second one lacks the drop bit, so the crosses
    // must vanish although the drop is still there.
    for (const std::uint32_t word : {std::uint32_t{kServerDebugDrop}, std::uint32_t{kServerDebugPhysics}}) {
        SCOPED_TRACE(word);
        server.ApplyDebugFlags(word);
        // A new counter for each word, so lines from the first do not count for the second.
        CCrossCounter drawer;
        world.GetDropManager()->DrawDebug(drawer);
        EXPECT_EQ(drawer.lines > 0, word == kServerDebugDrop);
    }
}

// Hears LEVEL_END and notes what the slot had queued by then.
class CLevelEndWatcher final : public IWorldEventListener {
public:
    explicit CLevelEndWatcher(CServerClient& slot) : slot(slot) {}
    void OnWorldEvent(const SWorldEvent& event) override
    {
        if (event.type == WORLD_EVENT_LEVEL_END)
            queuedAtLevelEnd = static_cast<int>(slot.GetReliableQueued());
    }
    CServerClient& slot;
    // Stays -1 if LEVEL_END never comes, which keeps that apart from an empty queue at 0.
    int queuedAtLevelEnd = -1;
};

TEST_F(WorldRulesTest, TheLevelStatisticsGoOutBeforeLevelEnd)
{
    CServer server(2, SGameSettings());
    CLevelEndWatcher watcher(*server.GetSlot(0));
    // The world outlives this server and the watcher: it lets go of both first.
    struct SRestore {
        CWorld& world;
        IServer* server;
        IWorldEventListener* listener;
        // Runs on a failed assertion too, since that returns early. Declared last, it is destroyed
        // first, while the watcher and the server still exist. The world is cleared with this
        // server still set and only then gets the fixture's server back.
        ~SRestore()
        {
            world.RemoveWorldEventListener(listener);
            world.Clear();
            world.SetServer(server);
        }
    } restore{world, &this->server, &watcher};
    server.SetWorld(&world);
    world.SetServer(&server);
    ASSERT_TRUE(world.Init(1234, nullptr));
    // A new server gives out its first slot, the one the watcher looks at.
    ASSERT_EQ(server.AllocateSlot(false), 0);
    // Joined by hand, so the slot counts as a client that messages are queued for.
    server.GetSlot(0)->SetState(CLIENT_SLOT_JOINED);
    world.AddWorldEventListener(&watcher);
    // A listener added to the world is pending until a tick merges it; without this update the
    // watcher would miss LEVEL_END.
    world.Update(1.0f / 30.0f); // the watcher joins the listeners
    server.SendRunMapToClients(false);
    // One message was queued when the event came. 0 would mean that the event went first, and -1
    // that it was not heard.
    EXPECT_EQ(watcher.queuedAtLevelEnd, 1);
    SQueuedMessage message;
    // Messages leave in the order they were queued, so this is the one the watcher counted.
    ASSERT_TRUE(server.GetSlot(0)->PopReliable(message));
    EXPECT_EQ(message.wireId, GetWireId(ENetMessage::MATCH_STATE));
    ASSERT_FALSE(message.bytes.empty());
    // The first byte tells which kind of match state the message carries.
    EXPECT_EQ(message.bytes[0], MATCH_STATE_LEVEL_STATISTICS);
}

} // namespace
