/*
 * Checks how a client world mirrors entities out of server snapshots. Each test fills a snapshot
 * or single states, hands them to the entity manager, and then reads the entities back through
 * handles or looks at the calls that the test components wrote to a shared log. That log keeps
 * growing, so tests clear it just before the step whose calls they compare, and they pick entries
 * out by the start of their text. Client-only entities live in a list of their own beside the
 * mapped ones and follow other rules for spawning and deletion. A last plain test covers the hover
 * distance, which needs no world.
 */
#include "tests/game/world/ClientWorldTestUtil.h"

#include <climits>
#include <limits>

using namespace ClientWorldTest;
using ComponentTest::Log;

namespace {

using ClientEntityManagerTest = ClientWorldFixture;

TEST_F(ClientEntityManagerTest, EntriesChangedSinceTheLastAppliedSnapshotAndEntitiesNotHeldAreApplied)
{
    CSnapshot snapshot;
    snapshot.Reset(30, 0, 0, 0);
    const std::uint32_t now = snapshot.GetSequence();
    snapshot.AddEntityState(1, MakeState(Get("CW_BOLT_NORMAL"), {1, 0, 0}), now);
    // Stamped before the first snapshot this world applies: still made.
    snapshot.AddEntityState(2, MakeState(Get("CW_BOLT_NORMAL"), {2, 0, 0}), now - 1);
    snapshot.AddEntityState(3, MakeState(nullptr, {3, 0, 0}), now); // names no archetype
    Manager().ApplySnapshot(snapshot, 0);
    EXPECT_NE(Manager().GetEntityById(1).Get(), nullptr);
    ASSERT_NE(Manager().GetEntityById(2).Get(), nullptr);
    ExpectNear(Manager().GetEntityById(2).Get()->GetPosition(), {2, 0, 0});
    EXPECT_EQ(Manager().GetEntityAnyState(3).Get(), nullptr);

    // A known entity whose entry is older than the last snapshot applied
    // keeps its state.
    CSnapshot later;
    later.Reset(31, 0, 0, 0);
    // The stamp is that of snapshot 30, which has already been applied, so x stays 1 and the 9 in
    // this entry is ignored. What decides is the entry's stamp, not the sequence of the snapshot
    // that carries it.
    later.AddEntityState(1, MakeState(Get("CW_BOLT_NORMAL"), {9, 0, 0}), now);
    Manager().ApplySnapshot(later, 0);
    ExpectNear(Manager().GetEntityById(1).Get()->GetPosition(), {1, 0, 0});
    // The same id is entered again, now stamped with the carrying snapshot's own sequence. Such an
    // entry counts as changed even though this very snapshot was applied a moment ago.
    later.AddEntityState(1, MakeState(Get("CW_BOLT_NORMAL"), {9, 0, 0}), later.GetSequence());
    Manager().ApplySnapshot(later, 0);
    ExpectNear(Manager().GetEntityById(1).Get()->GetPosition(), {9, 0, 0});
}

TEST_F(ClientEntityManagerTest, WhatASkippedSnapshotChangedOrBroughtIsAppliedWithTheNext)
{
    // Snapshot 41 never reaches the world (it came while the level loaded, or
    // beside a newer one): its stamps travel on unchanged in 42.
    CSnapshot first;
    first.Reset(40, 0, 0, 0);
    first.AddEntityState(1, MakeState(Get("CW_BOLT_NORMAL"), {1, 0, 0}), first.GetSequence());
    Manager().ApplySnapshot(first, 0);
    CSnapshot skipped;
    skipped.Reset(41, 0, 0, 0);
    CSnapshot next;
    next.Reset(42, 0, 0, 0);
    // The last applied snapshot is 40 and the stamp is from 41, so the entry is newer than what
    // the world holds. Comparing stamps with 42, the snapshot being applied, would lose the move
    // to x = 5 for good.
    next.AddEntityState(1, MakeState(Get("CW_BOLT_NORMAL"), {5, 0, 0}), skipped.GetSequence());
    next.AddEntityState(7, MakeState(Get("CW_BOLT_NORMAL"), {7, 0, 0}), skipped.GetSequence());
    Manager().ApplySnapshot(next, 0);
    ExpectNear(Manager().GetEntityById(1).Get()->GetPosition(), {5, 0, 0});
    ASSERT_NE(Manager().GetEntityById(7).Get(), nullptr) << "an entity first seen in a skipped snapshot";
    ExpectNear(Manager().GetEntityById(7).Get()->GetPosition(), {7, 0, 0});
}

TEST_F(ClientEntityManagerTest, PlayerEntriesNameTheirLiveEntitiesAndTellWhichIsLocal)
{
    CSnapshot snapshot;
    snapshot.Reset(30, 0, 0, 0);
    SNetPlayerBlock block{};
    block.entityId = 4;
    // The block's entity id makes 4 the local player. Entity 4 also stands among the ordinary
    // entries, so the name pass below finds both 4 and 5 mapped.
    snapshot.SetLocalPlayerState(block, MakeState(Get("CW_SHOOTER"), {0, 0, 0}));
    snapshot.AddEntityState(4, MakeState(Get("CW_SHOOTER"), {0, 0, 0}), snapshot.GetSequence());
    snapshot.AddEntityState(5, MakeState(Get("CW_SHOOTER"), {1, 0, 0}), snapshot.GetSequence());
    SNetOwnerEntry owner{};
    owner.entityId = 4;
    snapshot.SetPlayerEntry(0, u"Ann", owner);
    owner.entityId = 5;
    snapshot.SetPlayerEntry(1, u"Bo", owner);
    // An owner without an entity: 0xFFFF is the id that client-only entities carry too, so it must
    // not lead to one of them.
    owner.entityId = 0xFFFF;
    snapshot.SetPlayerEntry(2, u"Cy", owner);
    owner.entityId = 6; // not mapped
    snapshot.SetPlayerEntry(3, u"Di", owner);
    Log().clear();
    Manager().ApplySnapshot(snapshot, 0);
    // The log holds the code of the name's first letter and then 1 for the local player or 0 for
    // another. Four entries went in, but only Ann (entity 4) and Bo (entity 5) have a live entity
    // to name.
    EXPECT_EQ(Calls("SetPlayerName 17"),
              (std::vector<std::string>{"SetPlayerName 17 " + std::to_string(int(u'A')) + ",1",
                                        "SetPlayerName 17 " + std::to_string(int(u'B')) + ",0"}));
}

TEST_F(ClientEntityManagerTest, TheApplyCounterWrapsWithoutOverflowAndMarksEveryEntity)
{
    world.SetLocalEntityId(4);
    CSnapshot snapshot;
    snapshot.Reset(30, 0, 0, 0);
    SNetPlayerBlock block{};
    block.entityId = 4;
    snapshot.SetLocalPlayerState(block, MakeState(Get("CW_SHOOTER"), {0, 0, 0}));
    CClientEntity* other = Apply(9, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
    ASSERT_NE(other, nullptr);

    // Past the largest signed value the count goes on.
    Manager().SetApplyCounter(INT32_MAX);
    Manager().ApplyLocalPlayerState(snapshot);
    EXPECT_EQ(Manager().GetApplyCounter(), INT32_MIN);
    CClientEntity* local = Manager().GetEntityById(4).Get();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetLastApplyCounter(), INT32_MIN);
    EXPECT_EQ(other->GetLastApplyCounter(), 0);

    // After 2^32 applications it is 0 again and every entity's counter -1,
    // but the local player's, which takes the new count.
    Manager().SetApplyCounter(UINT32_MAX);
    Log().clear();
    Manager().ApplyLocalPlayerState(snapshot);
    EXPECT_EQ(Manager().GetApplyCounter(), 0);
    // This entity last carried 0, and the new count is 0 as well. Without the reset to -1 it would
    // look as if it had been part of the current application.
    EXPECT_EQ(other->GetLastApplyCounter(), -1);
    EXPECT_EQ(local->GetLastApplyCounter(), 0);
    EXPECT_EQ(Calls("ApplyServerState 17").size(), 1u);
    Manager().ApplyLocalPlayerState(snapshot);
    EXPECT_EQ(Manager().GetApplyCounter(), 1);
    EXPECT_EQ(other->GetLastApplyCounter(), -1);
}

TEST_F(ClientEntityManagerTest, TheThreeRemovalListsTellTheComponentsWhatTheyShould)
{
    // Each case pairs the two flags given to RemoveEntities with the calls expected from component
    // 17. The destroy flag comes out as the last number of OnDestroyed, while silent holds back
    // both OnDeath and OnDestroyed.
    struct SCase {
        const char* list;
        bool destroyFlag, silent;
        std::vector<std::string> calls;
    };
    const SCase cases[] = {
        {"left", false, true, {}},
        {"destroyed", false, false, {"OnDeath 17", "OnDestroyed 17 0"}},
        {"killed", true, false, {"OnDeath 17", "OnDestroyed 17 1"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_NE(Apply(1, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0})), nullptr);
        ASSERT_NE(Apply(2, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0})), nullptr);
        Log().clear();
        // Id 77 is not mapped and has to be passed over without disturbing the removal of 1.
        Manager().RemoveEntities({1, 77}, c.destroyFlag, c.silent);
        // Deaths are gathered first and destructions after them, so the comparison covers which
        // calls came and with what flag, not how the two kinds were interleaved in the log.
        std::vector<std::string> calls = Calls("OnDeath 17");
        for (const std::string& call : Calls("OnDestroyed 17"))
            calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        // Matching is by the start of the entry, so OnDestroyed is not counted here. The component
        // itself ends once in each case, the silent one included.
        EXPECT_EQ(Calls("Destroyed 17").size(), 1u);
        EXPECT_EQ(Manager().GetEntityAnyState(1).Get(), nullptr);
        EXPECT_NE(Manager().GetEntityById(2).Get(), nullptr);
        // Entity 2 survives the removal. Clearing the world lets the next case create 1 and 2
        // afresh.
        Manager().DestroyEntities(-1, false);
    }
    // A dead entity destroyed is not told of its death again.
    SNetEntityState dead = MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0});
    dead.flags |= CClientEntity::kFlagDead;
    ASSERT_NE(Apply(3, dead), nullptr);
    Log().clear();
    Manager().RemoveEntities({3}, true, false);
    EXPECT_TRUE(Calls("OnDeath").empty());
    EXPECT_EQ(Calls("OnDestroyed 17"), std::vector<std::string>{"OnDestroyed 17 1"});
}

TEST_F(ClientEntityManagerTest, DestroyingAllButTheLocalPlayerKeepsItAndTheClientOnlyEntities)
{
    ASSERT_NE(Apply(4, MakeState(Get("CW_SHOOTER"), {0, 0, 0})), nullptr);
    ASSERT_NE(Apply(5, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0})), nullptr);
    ASSERT_NE(Apply(6, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0})), nullptr);
    ASSERT_TRUE(Manager().SpawnLocalEntityByName("CW_FLASH", {1, 0, 1}, 0));
    ASSERT_TRUE(Manager().SpawnLocalEntityByName("CW_FLASH", {2, 0, 2}, 0));
    CClientEntity* scheduled = Manager().GetLocalEntities()[1];
    Manager().DestroyLocalEntity(scheduled, false);

    // The first argument is the id to spare and -1 spares none. The second tells whether
    // client-only entities stay. Here 5 and 6 go, and of the two flashes only the one not yet
    // scheduled remains.
    Manager().DestroyEntities(4, true);
    ASSERT_EQ(Manager().GetEntities().size(), 1u);
    EXPECT_EQ(Manager().GetEntities().begin()->first, 4);
    // The scheduled one goes at once rather than outliving the call.
    ASSERT_EQ(Manager().GetLocalEntities().size(), 1u);
    EXPECT_EQ(Manager().GetPendingDeletionCount(), 0u);
    // A step after the call must not find the scheduled flash a second time, so the count stays at
    // 1.
    Manager().Update(1.0f / 30.0f);
    EXPECT_EQ(Manager().GetLocalEntities().size(), 1u);

    Manager().DestroyEntities(-1, false);
    EXPECT_TRUE(Manager().GetEntities().empty());
    EXPECT_TRUE(Manager().GetLocalEntities().empty());
}

TEST_F(ClientEntityManagerTest, AClientOnlyEntityScheduledTwiceIsDeletedOnce)
{
    ASSERT_TRUE(Manager().SpawnLocalEntityByName("CW_FLASH", {0, 0, 0}, 0));
    CClientEntity* flash = Manager().GetLocalEntities()[0];
    // The raw pointer is only good until the deleting step. The handle is taken now so that the
    // end of the entity can be seen afterwards without touching freed memory.
    const CHandle<CClientEntity> handle = flash->GetHandle();
    Log().clear();
    Manager().DestroyLocalEntity(flash, true);
    // The second call must neither add another pending deletion, which would delete the object
    // twice, nor tell the components again.
    Manager().DestroyLocalEntity(flash, true);
    EXPECT_EQ(Manager().GetPendingDeletionCount(), 1u);
    EXPECT_EQ(Calls("OnDestroyed 2"), std::vector<std::string>{"OnDestroyed 2 0"});
    // Still updated in the step that deletes it.
    Manager().Update(0.5f);
    EXPECT_EQ(Calls("Update 2"), std::vector<std::string>{"Update 2 0.50"});
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(Manager().GetLocalEntities().empty());
    EXPECT_EQ(Calls("Destroyed 2").size(), 1u);
}

TEST_F(ClientEntityManagerTest, OnlyClientOnlyArchetypesThatEndBySpawnWithoutAHandle)
{
    struct SCase {
        const char* name;
        bool spawns, withHandle;
    };
    // Spawning by name gives the caller nothing to end the entity with, so it is refused unless
    // the archetype ends by itself and has no server part. Asking for a handle is looser: CW_EMBER
    // and even CW_BOLT_NORMAL spawn that way, and only the unknown name fails.
    const SCase cases[] = {
        {"CW_FLASH", true, true},
        {"CW_EMBER", false, true},       // no LIFE_TIME
        {"CW_BOLT_NORMAL", false, true}, // has a server part
        {"NO_SUCH_THING", false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entities spawned through a handle in the case before are still there and would spoil the
        // size check below.
        Manager().DestroyEntities(-1, false);
        EXPECT_EQ(Manager().SpawnLocalEntityByName(c.name, {1, 2, 3}, 7), c.spawns);
        EXPECT_EQ(Manager().GetLocalEntities().size(), c.spawns ? 1u : 0u);
        const CHandle<CClientEntity> handle = Manager().SpawnLocalEntityHandle(c.name, {1, 2, 3}, 7);
        EXPECT_EQ(handle.IsValid(), c.withHandle);
        if (CClientEntity* entity = handle.Get()) {
            EXPECT_TRUE(entity->IsClientOnly());
            EXPECT_EQ(entity->GetId(), 0xFFFF);
            EXPECT_EQ(entity->GetOwnerPlayerIndex(), 7);
            ExpectNear(entity->GetSmoothedPosition(), {1, 2, 3});
        }
    }
    EXPECT_FALSE(Manager().SpawnLocalEntity(nullptr, {}, 0));
}

TEST_F(ClientEntityManagerTest, PassesReachOnlyTheLiveMirrorsAndTheClientOnlyEntities)
{
    ASSERT_NE(Apply(1, MakeState(Get("CW_PROP"), {0, 0, 0})), nullptr);
    SNetEntityState hidden = MakeState(Get("CW_PROP"), {0, 0, 0});
    // Active but not visible: this prop is live and gets updates, yet it should not be drawn like
    // prop 1. Flags of 0 on prop 3 leave it mapped but not live.
    hidden.flags = SNetEntityState::kFlagActive;
    ASSERT_NE(Apply(2, hidden), nullptr);
    SNetEntityState gone = MakeState(Get("CW_PROP"), {0, 0, 0});
    gone.flags = 0;
    ASSERT_NE(Apply(3, gone), nullptr);
    ASSERT_TRUE(Manager().SpawnLocalEntityByName("CW_FLASH", {0, 0, 0}, 0));
    EXPECT_EQ(Manager().GetEntityById(3).Get(), nullptr);
    EXPECT_NE(Manager().GetEntityAnyState(3).Get(), nullptr);

    Log().clear();
    Manager().Update(0.25f);
    EXPECT_EQ(Calls("Update 17").size(), 2u); // the two live props
    // The space at the end of the text keeps entries of component 17 from matching.
    EXPECT_EQ(Calls("Update 1 ").size(), 1u); // the flash's LIFE_TIME
    Log().clear();
    Manager().UpdateVisuals(0.25f, 0.5f);
    EXPECT_EQ(Calls("UpdateVisuals 2").size(), 3u);
    Log().clear();
    Manager().RenderAll(true);
    // Three entities are live, props 1 and 2 and the flash. Two get Render and one gets
    // RenderAlways, and prop 2 is the one without the visible flag.
    EXPECT_EQ(Calls("Render 2"), (std::vector<std::string>{"Render 2 1", "Render 2 1"}));
    EXPECT_EQ(Calls("RenderAlways 2"), std::vector<std::string>{"RenderAlways 2 1"});
    Log().clear();
    Manager().NotifyLevelLoaded();
    // The three are props 1, 2 and 3. The flash would make it four, so client-only entities are
    // not told of the loaded level.
    EXPECT_EQ(Calls("OnLevelLoaded 2").size(), 3u); // every mapped entity, alive or not

    // Save and restore pass over the excepted id.
    CClientEntity* first = Manager().GetEntityById(1).Get();
    CClientEntity* second = Manager().GetEntityById(2).Get();
    Manager().SaveStates(2);
    EXPECT_TRUE(first->IsStateSaved());
    EXPECT_FALSE(second->IsStateSaved());
    Manager().RestoreStates(0xFFFF);
    EXPECT_FALSE(first->IsStateSaved());
}

TEST_F(ClientEntityManagerTest, TheNearestProposalIsTheClosestOfTheLastUpdate)
{
    // Without a local player nothing is proposed.
    Manager().ProposeNearest(1, {1, 0, 0});
    Manager().Update(0.0f);
    EXPECT_EQ(Manager().GetNearestProposal(), -1);

    world.SetLocalEntityId(4);
    ASSERT_NE(Apply(4, MakeState(Get("CW_SHOOTER"), {0, 0, 0})), nullptr);
    Manager().ProposeNearest(1, {3, 0, 0});
    // The player stands at the origin, so the proposals are 3, 1 and 2 units away. This order
    // makes the second replace the first and the third fail to replace the second.
    Manager().ProposeNearest(2, {0, 0, 1});
    Manager().ProposeNearest(3, {0, 0, 2});
    EXPECT_EQ(Manager().GetNearestCandidate(), 2);
    // Update turns the candidate gathered so far into the proposal and empties the candidate. A
    // second Update with nothing proposed in between therefore gives -1.
    Manager().Update(0.0f);
    EXPECT_EQ(Manager().GetNearestProposal(), 2);
    EXPECT_EQ(Manager().GetNearestCandidate(), -1);
    Manager().Update(0.0f);
    EXPECT_EQ(Manager().GetNearestProposal(), -1);
}

} // namespace

namespace {

TEST(ClientHoverPick, OnlyPointsCloserThanSeventyWholePixelsArePicked)
{
    const std::int32_t screen[2] = {400, 300};
    struct SCase {
        float x, y;
        std::int64_t distance;
    };
    // The limit is strict on the squared distance, 70 * 70 = 4900. With 42 and 55 the sum is 1764
    // + 3025 = 4789 and the point is picked, with 42 and 56 it is 4900 and the answer is -1. The
    // last three rows hold values whose conversion to an integer is undefined in C++, and they too
    // expect -1.
    const SCase cases[] = {
        {400.0f, 300.0f, 0},
        {469.0f, 300.0f, 69 * 69},
        {469.9f, 300.0f, 69 * 69}, // whole pixels: the cursor's fraction is dropped
        {470.0f, 300.0f, -1},
        {400.0f, 230.0f, -1},
        {442.0f, 356.0f, -1}, // 42 and 56: 4900 exactly, not picked
        {442.0f, 355.0f, 42 * 42 + 55 * 55},
        {std::numeric_limits<float>::quiet_NaN(), 300.0f, -1},
        {std::numeric_limits<float>::infinity(), 300.0f, -1},
        {-3.0e38f, 300.0f, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(HoverDistanceSquared(screen, c.x, c.y), c.distance);
    }
}

} // namespace
