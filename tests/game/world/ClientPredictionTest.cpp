// The prediction of the local player and the timing of the snapshots, on the
// whole client world with the tests' rings.

#include "game/dungeon/LevelRecord.h"
#include "game/world/ClientPrediction.h"
#include "net/SnapshotCodec.h"
#include "tests/game/world/ClientWorldFullTestUtil.h"

#include <string>
#include <vector>

using namespace ClientWorldFullTest;

namespace {

// Drives the client world's prediction and snapshot timing by filling a set of rings by hand and
// running one step at a time. Make gives the local player an x equal to the tick, so a position
// tells which snapshot was applied. Tests store such snapshots, set inputHead for the replay or
// serverTimeMs for the render time, then call Step and compare its report, the entities' positions
// and the component log. The render time is serverTimeMs less kInterpolationDelayMs. The rings
// carry state from one step to the next, so several table-driven tests begin each case with fresh
// ones.
constexpr std::uint16_t kLocal = 7;

class ClientPrediction : public ClientWorldFull {
protected:
    // A complete snapshot of a tick acknowledging an input, with the local
    // player at x = tick and, when given, one other entity.
    CSnapshot Make(std::uint16_t tick, std::uint16_t ack, std::uint16_t epoch = 0, std::uint16_t instance = 1,
                   bool complete = true)
    {
        CSnapshot snapshot;
        // Reset comes before the states are added, because each state is stored under the
        // snapshot's own sequence, read back through GetSequence.
        snapshot.Reset(tick, ack, epoch, instance);
        SNetPlayerBlock block;
        block.entityId = kLocal;
        block.focusEntityId = kLocal;
        // The local player is written twice with the same position, once with its player block and
        // once in the entity list, so both routes lead to x = tick.
        snapshot.SetLocalPlayerState(block, LiveState(Get("CWF_MOVER"), CVector3(tick, 0.0f, 0.0f)));
        snapshot.AddEntityState(kLocal, LiveState(Get("CWF_MOVER"), CVector3(tick, 0.0f, 0.0f)), snapshot.GetSequence());
        for (const auto& [id, position] : others)
            snapshot.AddEntityState(id, LiveState(Get("CWF_MOVER"), position), snapshot.GetSequence());
        snapshot.SetComplete(complete);
        return snapshot;
    }
    // Snapshots of ticks from first, 33 ms apart at 1000 + 33 * tick.
    void Store(std::uint16_t first, std::uint16_t count, std::uint16_t ack, std::uint16_t epoch = 0)
    {
        // The end is compared with != on a value cast back to 16 bits, so a range may run across
        // 65,535: first 65,534 and count 3 gives 65,534, 65,535 and 0. A < test would stop at once
        // there.
        for (std::uint16_t tick = first; tick != static_cast<std::uint16_t>(first + count); ++tick)
            StoreSnapshot(rings, Make(tick, ack, epoch), TimeOf(tick));
    }
    // The product is taken in 32 bits and does not wrap with the tick. Tick 65,535 is at 2,163,655
    // and tick 0 at 1,000, so these times fall back at the tick's wrap.
    static std::uint32_t TimeOf(std::uint16_t tick) { return 1000u + 33u * tick; }
    void Inputs(int count)
    {
        for (int i = 0; i < count; ++i)
            StoreInput(rings, SPlayerInput());
    }
    SClientStepReport Step(bool prediction = true, bool extrapolation = true)
    {
        // The interpolation function is left at its default. A test that needs blended positions
        // fills its own settings and sets interpolate.
        SClientStepSettings settings;
        settings.prediction = prediction;
        settings.extrapolation = extrapolation;
        return RunClientPredictionStep(*world, rings, settings);
    }
    CClientEntity* Entity(std::uint16_t id) { return world->GetEntityManager().GetEntityAnyState(id).Get(); }

    SClientPredictionRings rings;
    // Make reads this list when it is called. Changing it later leaves snapshots already built as
    // they were, so a test sets it before each Make or Store that should differ.
    std::vector<std::pair<std::uint16_t, CVector3>> others;
};

} // namespace

// The pending inputs are those between the acknowledged one and the head: head - ack - 1 in 16
// bits. Head 10 and ack 4 leave 5 to 9, five inputs. Beyond thirteen the budget cuts the replay
// short, and from sixteen on nothing is replayed at all, since the slot of the acknowledged input
// has been taken by a newer one.
TEST_F(ClientPrediction, TheReplayTakesTheInputsAfterTheAcknowledgedOneWithinItsBudget)
{
    struct SCase {
        const char* what;
        std::uint16_t head;
        std::uint16_t ack;
        bool sameEpoch;
        bool replayRan;
        std::int32_t replayed;
    };
    // In the last row 3 - 0xFFFD is 6 in 16 bits, so the five inputs 0xFFFE, 0xFFFF, 0, 1 and 2
    // are pending. The stale rows still expect replayRan to be true with a count of zero, which
    // sets them apart from the row with another epoch, where the replay does not run.
    const SCase cases[] = {
        {"five pending", 10, 4, true, true, 5},
        {"fifteen pending: 400 ms of steps", 20, 4, true, true, 13},
        {"thirteen pending", 20, 6, true, true, 13},
        {"twelve pending", 20, 7, true, true, 12},
        {"the head's predecessor: no step", 20, 19, true, true, 0},
        {"another epoch", 20, 4, false, false, 0},
        // Stale slots: an acknowledgement ahead of the head, or older than the ring.
        {"ack ahead of the head", 20, 23, true, true, 0},
        {"sixteen pending", 20, 3, true, true, 0},
        {"twenty pending", 24, 3, true, true, 0},
        {"pending across the wrap", 3, 0xFFFD, true, true, 5},
    };
    for (const SCase& c : cases) {
        SClientPredictionRings fresh;
        rings = fresh;
        rings.inputHead = c.head;
        // Resetting the inputs moves the rings to another epoch, while Store below still writes
        // snapshots of epoch 0, so the acknowledgement no longer speaks of these inputs.
        if (!c.sameEpoch)
            ResetInputs(rings);
        Store(1, 1, c.ack);
        // The log is cleared for each case so that the ApplyInput count below belongs to this step
        // alone.
        ComponentTest::Log().clear();
        const SClientStepReport report = Step();
        EXPECT_TRUE(report.predicted) << c.what;
        EXPECT_EQ(report.replayRan, c.replayRan) << c.what;
        EXPECT_EQ(report.replayedInputs, c.replayed) << c.what;
        // The reported number is checked against the calls that reached the component, so a count
        // without real replay would not pass.
        EXPECT_EQ(ComponentTest::Reached("ApplyInput").size(), static_cast<std::size_t>(c.replayed)) << c.what;
        // The server state is applied in every case.
        ASSERT_NE(Entity(kLocal), nullptr) << c.what;
        EXPECT_EQ(world->GetLocalEntityId(), kLocal);
    }
}

TEST_F(ClientPrediction, AnotherEpochSavesNothingYetTheStateIsAppliedAndCorrected)
{
    // This first step, in the matching epoch, puts the entity at x = 1. The later correction needs
    // that place to start from: without it there would be nothing between 1 and 2 to find.
    rings.inputHead = 5;
    Store(1, 1, 2);
    Step();
    CClientEntity* local = Entity(kLocal);
    ASSERT_NE(local, nullptr);
    ResetInputs(rings);
    // Stored after the reset but still with epoch 0, so acknowledgement 3 belongs to the old
    // inputs.
    Store(2, 1, 3);
    ComponentTest::Log().clear();
    const SClientStepReport report = Step();
    EXPECT_FALSE(report.replayRan);
    EXPECT_FALSE(local->IsStateSaved());
    EXPECT_TRUE(ComponentTest::Reached("ApplyInput").empty());
    // Placed at the server's x = 2, then half way back towards where it was drawn.
    EXPECT_NEAR(world->GetLastServerPosition().x, 2.0f, 1e-3f);
    EXPECT_GT(local->GetPosition().x, 1.0f + 1e-3f);
    EXPECT_LT(local->GetPosition().x, 2.0f - 1e-3f);
}

// From the newest snapshot the search goes back while the snapshots are complete and acknowledge
// the same input, and takes the last one reached. With acknowledgements 3, 3, 5, 5, 5 it goes from
// tick 5 through 4 to 3 and stops at tick 2. If the newest is itself incomplete there is no server
// state and no prediction.
TEST_F(ClientPrediction, TheServerStateIsTheOldestOfTheRunAcknowledgingTheNewestsInput)
{
    struct SCase {
        const char* what;
        std::vector<std::uint16_t> acks;   // of ticks 1, 2, ...
        std::vector<bool> complete;        // empty: all
        bool predicted;
        std::uint16_t serverTick;
    };
    // In the last row twenty snapshots share one acknowledgement, but the ring has kept the
    // sixteen from tick 5 to 20, so the search ends at 5 and not at 1.
    const SCase cases[] = {
        {"a run of three", {3, 3, 5, 5, 5}, {}, true, 3},
        {"a single newest", {3, 3, 3, 3, 5}, {}, true, 5},
        {"an incomplete one ends the run", {5, 5, 5, 5, 5}, {true, true, false, true, true}, true, 4},
        {"the newest not complete", {5, 5, 5, 5, 5}, {true, true, true, true, false}, false, 0},
        {"a run filling the ring", std::vector<std::uint16_t>(20, 5), {}, true, 5},
    };
    for (const SCase& c : cases) {
        SClientPredictionRings fresh;
        rings = fresh;
        rings.inputHead = 8;
        for (std::size_t i = 0; i < c.acks.size(); ++i) {
            const auto tick = static_cast<std::uint16_t>(i + 1);
            const bool complete = c.complete.empty() || c.complete[i];
            StoreSnapshot(rings, Make(tick, c.acks[i], 0, 1, complete), TimeOf(tick));
        }
        SClientStepReport report;
        // RunPrediction is called directly, without the snapshot application of a full step, so
        // the position checked below comes from the prediction's server state.
        EXPECT_EQ(RunPrediction(*world, rings, 1.0f / 30.0f, &report), c.predicted) << c.what;
        EXPECT_EQ(report.predicted, c.predicted) << c.what;
        if (c.predicted) {
            EXPECT_EQ(report.serverStateTick, c.serverTick) << c.what;
            EXPECT_NEAR(world->GetLastServerPosition().x, c.serverTick, 1e-3f) << c.what;
        }
    }
}

TEST_F(ClientPrediction, SnapshotsPassedByTheRenderTimeAreAppliedOneByOne)
{
    others = {{20, CVector3(5.0f, 0.0f, 5.0f)}};
    Store(1, 1, 0);
    // The three after the last applied one, the first of them sending entity 20 away.
    CSnapshot second = Make(2, 0);
    // Snapshot 2 lists entity 20 as removed although its states also hold it. That makes the
    // removal and the return in snapshot 3 two separate events.
    second.AddRemovedEntity(20);
    StoreSnapshot(rings, second, TimeOf(2));
    Store(3, 2, 0);
    // The render time is 5 ms past snapshot 4, so all four stored snapshots lie behind it.
    rings.serverTimeMs = TimeOf(4) + kInterpolationDelayMs + 5;

    SClientStepReport report = Step(false, false);
    // Snapshot 4 is held back although its time has passed: with nothing newer it waits to become
    // the first end of a pair, and lastAppliedTick stays at 3.
    EXPECT_EQ(report.singlesApplied, 2);
    EXPECT_FALSE(report.pairApplied);
    EXPECT_EQ(rings.lastAppliedTick, 3);
    // Entity 20 left with snapshot 2 and came back with 3.
    ASSERT_NE(Entity(20), nullptr);

    // A newer complete snapshot makes the fourth the first end of the pair.
    Store(5, 1, 0);
    // The clock has not moved since the last step. The arrival of snapshot 5 alone lets the pair
    // form.
    report = Step(false, false);
    EXPECT_EQ(report.singlesApplied, 0);
    EXPECT_TRUE(report.pairApplied);
    EXPECT_EQ(report.pairFrom, 4);
    EXPECT_EQ(report.pairTo, 5);
    EXPECT_EQ(rings.lastAppliedTick, 4);
    // Step sets no interpolation function, so x is that of the pair's first end. A blend at 5 of
    // 33 ms would give about 4.15.
    EXPECT_NEAR(Entity(kLocal)->GetPosition().x, 4.0f, 1e-3f);
}

// The render time jumps from snapshot 1 to snapshot 5 in one step. Only snapshot 3 carries the
// kill of entity 20, and the lists of 4 and 5 are empty, so going straight to the latest ones
// would leave 20 in the world.
TEST_F(ClientPrediction, ARemovalIsNotSkippedWhenSeveralSnapshotsArriveInOneStep)
{
    others = {{20, CVector3(5.0f, 0.0f, 5.0f)}};
    Store(1, 1, 0);
    rings.serverTimeMs = TimeOf(1) + kInterpolationDelayMs;
    Store(2, 1, 0);
    Step(false, false);
    ASSERT_NE(Entity(20), nullptr);
    others.clear();
    CSnapshot killed = Make(3, 0);
    killed.AddKilledEntity(20);
    StoreSnapshot(rings, killed, TimeOf(3));
    Store(4, 2, 0);
    rings.serverTimeMs = TimeOf(5) + kInterpolationDelayMs;
    const SClientStepReport report = Step(false, false);
    EXPECT_GE(report.singlesApplied, 1);
    EXPECT_EQ(world->GetEntityManager().GetEntityById(20).Get(), nullptr);
}

TEST_F(ClientPrediction, NothingIsAppliedBeforeTheRenderTimeReachesTheLastApplied)
{
    Store(1, 3, 0);
    // One millisecond before the first snapshot's time. The same setup without the -1 lets a pair
    // form, as other tests here show.
    rings.serverTimeMs = TimeOf(1) + kInterpolationDelayMs - 1;
    const SClientStepReport report = Step(false, false);
    EXPECT_EQ(report.singlesApplied, 0);
    EXPECT_FALSE(report.pairApplied);
    EXPECT_TRUE(world->GetEntityManager().GetEntities().empty());
}

// With snapshot 2 incomplete, snapshot 1 has no partner until 3 arrives. The pair then spans 1 to
// 3 and passes over 2, which covers twice the usual time.
TEST_F(ClientPrediction, AnIncompleteSnapshotIsNeverAnEndOfAPair)
{
    Store(1, 1, 0);
    StoreSnapshot(rings, Make(2, 0, 0, 1, false), TimeOf(2));
    rings.serverTimeMs = TimeOf(1) + kInterpolationDelayMs;
    SClientStepReport report = Step(false, false);
    EXPECT_FALSE(report.pairApplied);
    Store(3, 1, 0);
    report = Step(false, false);
    EXPECT_TRUE(report.pairApplied);
    EXPECT_EQ(report.pairFrom, 1);
    EXPECT_EQ(report.pairTo, 3);
}

TEST_F(ClientPrediction, TheRenderTimeIsComparedAcrossTheWrapOfTheClock)
{
    const std::uint32_t base = 0xFFFFFFF0u;
    StoreSnapshot(rings, Make(1, 0), base);
    StoreSnapshot(rings, Make(2, 0), base + 33u);
    // The render time is base + 10 = 0xFFFFFFFA, before the wrap, while the second snapshot's
    // time, base + 33, has wrapped to 17. A plain comparison would place that snapshot in the past
    // and find no pair. The difference has to be taken with its sign.
    rings.serverTimeMs = base + kInterpolationDelayMs + 10u; // past 2^32
    const SClientStepReport report = Step(false, false);
    EXPECT_TRUE(report.pairApplied);
    EXPECT_EQ(report.pairFrom, 1);
}

TEST(ClientPredictionLatency, HalfTheRoundTripAndTheDelayCappedAt200)
{
    struct SCase {
        std::uint32_t rtt;
        bool extrapolation;
        std::uint32_t latency;
    };
    // A round trip of 0 leaves just the interpolation delay, 99. Then 100 gives 50 + 99 = 149, and
    // 201 halves to 100 in whole numbers, giving 199, one below the cap. The largest value must be
    // halved before the delay is added, or the sum would wrap to a small latency instead of
    // reaching the cap.
    const SCase cases[] = {{0, true, 99}, {100, true, 149}, {201, true, 199}, {202, true, 200},
                           {1000, true, 200}, {100, false, 0}, {0xFFFFFFFFu, true, 200}};
    for (const SCase& c : cases)
        EXPECT_EQ(ExtrapolationLatency(c.rtt, c.extrapolation), c.latency) << c.rtt;
}

TEST_F(ClientPrediction, ANewWorldInstanceKeepsOnlyTheLocalPlayerAndTheClientOnlyEntities)
{
    // The flash archetype is loaded first because the local entity is spawned from it by name
    // further down.
    ASSERT_NE(world->GetArchetypeManager().LoadArchetypeFile("Archetypes/ClientWorld/Flash.def"), nullptr);
    others = {{20, CVector3(5.0f, 0.0f, 5.0f)}, {21, CVector3(6.0f, 0.0f, 5.0f)}};
    Store(1, 2, 0);
    rings.serverTimeMs = TimeOf(1) + kInterpolationDelayMs;
    Step(false, false);
    ASSERT_NE(Entity(20), nullptr);
    ASSERT_NE(Entity(kLocal), nullptr);
    ASSERT_TRUE(world->GetEntityManager().SpawnLocalEntityByName("CW_FLASH", CVector3(), 255));
    ASSERT_EQ(world->GetEntityManager().GetLocalEntities().size(), 1u);

    others.clear();
    // Snapshots 3 and 4 belong to instance 2 and carry no removal lists, so the loss of 20 and 21
    // cannot come from a listed removal. Two are stored because the pair needs a second end.
    CSnapshot next = Make(3, 0, 0, 2);
    CSnapshot after = Make(4, 0, 0, 2);
    StoreSnapshot(rings, next, TimeOf(3));
    StoreSnapshot(rings, after, TimeOf(4));
    rings.serverTimeMs = TimeOf(3) + kInterpolationDelayMs;
    Step(false, false);
    EXPECT_EQ(Entity(20), nullptr);
    EXPECT_EQ(Entity(21), nullptr);
    EXPECT_NE(Entity(kLocal), nullptr);
    EXPECT_EQ(world->GetEntityManager().GetLocalEntities().size(), 1u);
}

TEST_F(ClientPrediction, WithoutExtrapolationEveryEntityIsDrawnAtItsPosition)
{
    for (const bool extrapolation : {true, false}) {
        SClientPredictionRings fresh;
        rings = fresh;
        // Entities of the first pass would bring their extrapolation offsets into the second one,
        // so the world is emptied along with the rings.
        world->ResetEntities(false, false);
        rings.roundTripMs = 100;
        for (std::uint16_t tick = 1; tick <= 6; ++tick) {
            others = {{20, CVector3(tick * 0.5f, 0.0f, 0.0f)}};
            StoreSnapshot(rings, Make(tick, 0), TimeOf(tick));
            rings.serverTimeMs = TimeOf(tick) + kInterpolationDelayMs;
            const SClientStepReport report = Step(false, extrapolation);
            // 100 / 2 + 99 = 149. The latency is reported in each step, the first included, when a
            // single snapshot has been stored.
            EXPECT_EQ(report.latencyMs, extrapolation ? 149u : 0u);
        }
        ASSERT_NE(Entity(20), nullptr);
        if (!extrapolation) {
            EXPECT_FLOAT_EQ(Entity(20)->GetExtrapolationOffset().x, 0.0f);
        }
        // The local player is never extrapolated.
        EXPECT_FLOAT_EQ(Entity(kLocal)->GetExtrapolationOffset().x, 0.0f);
    }
}

// While the dungeon is being created a step leaves both the world and the rings' snapshots alone.
// That is why the second step, with nothing new stored, can still predict and apply the pair.
TEST_F(ClientPrediction, NothingRunsWhileTheLevelLoads)
{
    Store(1, 2, 0);
    rings.serverTimeMs = TimeOf(1) + kInterpolationDelayMs;
    world->CreateRandomDungeon(SLevelRecord(), 1, 0, 0, 0);
    SClientStepReport report = Step();
    EXPECT_FALSE(report.predicted);
    EXPECT_FALSE(report.pairApplied);
    EXPECT_TRUE(world->GetEntityManager().GetEntities().empty());
    world->DestroyRandomDungeon();
    report = Step();
    EXPECT_TRUE(report.predicted);
    EXPECT_TRUE(report.pairApplied);
}

// Each case checks all the outcomes and not just its own. Since the cases share one world, this
// also shows that a state's flags replace the earlier ones: the host pause of the second case must
// be gone in the third.
TEST_F(ClientPrediction, TheAppliedStatesFlagsPauseSlowAndEndTheGame)
{
    struct SCase {
        std::uint32_t flags;
        bool levelPlaying;
        bool paused;
        bool worldPaused;
        float targetScale;
        std::int32_t dialogState;
    };
    const SCase cases[] = {
        {0, true, false, false, 1.0f, 0},
        {SSnapshotHeader::kFlagHostPause, true, true, false, 1.0f, 0},
        {SSnapshotHeader::kFlagPause, true, false, true, 1.0f, 0},
        {SSnapshotHeader::kFlagSlowMotion, true, false, false, 0.4f, 0},
        {SSnapshotHeader::kFlagGameOver, true, false, false, 1.0f, 1},
        {SSnapshotHeader::kFlagGameOver, false, false, false, 1.0f, 0},
    };
    for (const SCase& c : cases) {
        // The dialog state is set back by hand, so that the 1 left by the first game-over case
        // cannot be taken for the result of the next, which expects 0 because the level is not
        // being played.
        world->SetDialogState(0);
        CSnapshot snapshot = Make(1, 0);
        SSnapshotHeader header;
        header.flags = c.flags;
        snapshot.SetHeader(header);
        SClientStepSettings settings;
        settings.levelPlaying = c.levelPlaying;
        // The same snapshot serves as both ends, so nothing is left to interpolate and the flags
        // are the one thing that varies.
        ASSERT_TRUE(ApplySnapshotPair(*world, rings, snapshot, snapshot, 0, 0, settings)) << c.flags;
        EXPECT_EQ(world->IsPaused(), c.paused) << c.flags;
        EXPECT_EQ(world->IsWorldPaused(), c.worldPaused) << c.flags;
        EXPECT_FLOAT_EQ(world->GetTargetTimeScale(), c.targetScale) << c.flags;
        EXPECT_EQ(world->GetDialogState(), c.dialogState) << c.flags << " " << c.levelPlaying;
    }
    // An incomplete end applies nothing.
    CSnapshot incomplete = Make(2, 0, 0, 1, false);
    SSnapshotHeader header;
    // Slow motion would lower the scale to 0.4. The last case left it at 1, so an unchanged 1
    // proves that the flags of an incomplete snapshot are ignored.
    header.flags = SSnapshotHeader::kFlagSlowMotion;
    incomplete.SetHeader(header);
    EXPECT_FALSE(ApplySnapshotPair(*world, rings, incomplete, incomplete, 0, 0, SClientStepSettings()));
    EXPECT_FLOAT_EQ(world->GetTargetTimeScale(), 1.0f);
}

TEST_F(ClientPrediction, WhilePausedTheReplayAndTheCorrectionHoldStill)
{
    rings.inputHead = 6;
    Store(1, 1, 0);
    Step();
    world->SetPauseFlags(false, true);
    Store(2, 1, 1);
    ComponentTest::Log().clear();
    const SClientStepReport report = Step();
    // Head 6 and acknowledgement 1 leave inputs 2 to 5. The four are counted as replayed although
    // none reaches a component, so the report alone does not tell that anything moved.
    EXPECT_EQ(report.replayedInputs, 4);
    EXPECT_TRUE(ComponentTest::Reached("ApplyInput").empty());
    // The server state is still applied, and not blended.
    EXPECT_NEAR(Entity(kLocal)->GetPosition().x, 2.0f, 1e-3f);
}

TEST_F(ClientPrediction, APairAppliesTheEarlierSnapshotsRemovalListsFirstEachWithItsEffects)
{
    // 20 left and came back (another entity under its id), 21 is destroyed,
    // 22 killed; the later snapshot kills 23.
    others = {{20, CVector3(1.0f, 0.0f, 0.0f)},
              {21, CVector3(2.0f, 0.0f, 0.0f)},
              {22, CVector3(3.0f, 0.0f, 0.0f)},
              {23, CVector3(4.0f, 0.0f, 0.0f)}};
    // The first snapshot is applied as both ends to bring the four entities into the world, so
    // that each removal below has something to act on.
    const CSnapshot first = Make(1, 0);
    SClientStepSettings settings;
    ASSERT_TRUE(ApplySnapshotPair(*world, rings, first, first, first.GetSequence(), 0, settings));
    for (const std::uint16_t id : {20, 21, 22, 23})
        ASSERT_NE(world->GetEntityManager().GetEntityById(id).Get(), nullptr) << id;

    others = {{20, CVector3(9.0f, 0.0f, 0.0f)}, {23, CVector3(4.0f, 0.0f, 0.0f)}};
    CSnapshot from = Make(2, 0);
    // This snapshot lists 20 as removed and holds a state for 20 at x = 9. If the states were
    // applied before the lists, the removal would take away the new entity.
    from.AddRemovedEntity(20);
    from.AddDestroyedEntity(21);
    from.AddKilledEntity(22);
    others = {{20, CVector3(9.0f, 0.0f, 0.0f)}};
    CSnapshot to = Make(3, 0);
    to.AddKilledEntity(23);
    ComponentTest::Log().clear();
    ASSERT_TRUE(ApplySnapshotPair(*world, rings, from, to, from.GetSequence(), 0, settings));

    // Effects for the destroyed one without, for the killed one with; none
    // for the one that left.
    std::vector<std::string> destroyed;
    // rfind with position 0 matches just at the start of the entry. The last character is the flag
    // passed to OnDestroyed: "0" for 21 and then "1" for 22, which also fixes the order of the two
    // lists.
    for (const std::string& entry : ComponentTest::Log())
        if (entry.rfind("OnDestroyed ", 0) == 0)
            destroyed.push_back(entry.substr(entry.size() - 1));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(ComponentTest::Reached("OnDeath").size(), 2u);
    EXPECT_EQ(Entity(21), nullptr);
    EXPECT_EQ(Entity(22), nullptr);
    // 23 dies with the later snapshot, not before.
    EXPECT_NE(world->GetEntityManager().GetEntityById(23).Get(), nullptr);
    // The new 20 is made from the state after its removal.
    ASSERT_NE(world->GetEntityManager().GetEntityById(20).Get(), nullptr);
    // The old 20 stood at x = 1. Finding the new one at 9 shows that it did not inherit the place
    // of the entity whose id it took.
    EXPECT_NEAR(Entity(20)->GetPosition().x, 9.0f, 0.01f);
}

TEST_F(ClientPrediction, ALateSnapshotNeverBecomesTheNewest)
{
    struct SCase {
        const char* what;
        std::vector<std::uint16_t> ticks; // in the order they arrive
        std::uint16_t newest;
    };
    // Newer is decided by the signed 16-bit difference of the ticks. From 0xFFFF to 1 it is +2, so
    // 1 stays the newest when 0xFFFF arrives after it, although 0xFFFF is the larger number and
    // has the later time by TimeOf.
    const SCase cases[] = {
        {"in order", {1, 2, 3}, 3},
        {"one late", {1, 5, 3}, 5},
        {"a repeat", {4, 4}, 4},
        {"late across the wrap", {0xFFFE, 1, 0xFFFF}, 1},
    };
    for (const SCase& c : cases) {
        SClientPredictionRings fresh;
        rings = fresh;
        for (const std::uint16_t tick : c.ticks)
            StoreSnapshot(rings, Make(tick, tick), TimeOf(tick));
        EXPECT_EQ(rings.newestTick, c.newest) << c.what;
        // The prediction starts from the newest.
        SClientStepReport report;
        ASSERT_TRUE(RunPrediction(*world, rings, 1.0f / 30.0f, &report)) << c.what;
        EXPECT_EQ(report.serverStateTick, c.newest) << c.what;
    }
}

TEST_F(ClientPrediction, ThePairAcrossTheTicksWrapIsInterpolatedOnTheContinuedTime)
{
    // The snapshots' own times fall from 2,184,500 ms to 0 between 65,535 and 0.
    SClientStepSettings settings;
    settings.prediction = false;
    settings.extrapolation = false;
    // The positions have to be blended here, or they would jump from snapshot to snapshot and the
    // even steps below could not be measured.
    settings.interpolate = InterpolateSnapshots;
    std::vector<float> drawn;
    // Both counters have 16 bits. The tick goes from 65,535 to 0 within the loop, so the loop's
    // end depends on step.
    for (std::uint16_t tick = 65530, step = 0; step < 14; ++tick, ++step) {
        others = {{20, CVector3(0.1f * step, 0.0f, 0.0f)}};
        // Without a time given, StoreSnapshot works it out and returns it. The returned time goes
        // on rising across the wrap, which makes it fit to set the clock from.
        const std::uint32_t time = StoreSnapshot(rings, Make(tick, 0));
        // Ticks are about 33.3 ms apart, so 50 ms is one and a half of them: at step 5 the render
        // time is half way between the snapshots of steps 3 and 4, where x is 0.35.
        rings.serverTimeMs = time + kInterpolationDelayMs - 50; // half way past the snapshot before
        const SClientStepReport report = RunClientPredictionStep(*world, rings, settings);
        // In steps 0 and 1 the render time is still before the first snapshot, so no pair can
        // exist yet. The checks start once pairs follow one another.
        if (step < 3)
            continue;
        EXPECT_TRUE(report.pairApplied) << tick;
        EXPECT_EQ(report.singlesApplied, 0) << tick;
        ASSERT_NE(Entity(20), nullptr);
        drawn.push_back(Entity(20)->GetPosition().x);
    }
    // 0.1 a step, half way between two snapshots.
    for (std::size_t i = 1; i < drawn.size(); ++i)
        EXPECT_NEAR(drawn[i] - drawn[i - 1], 0.1f, 0.011f) << i;
}
