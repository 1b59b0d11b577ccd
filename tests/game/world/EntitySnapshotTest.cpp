/*
 * Tests how an entity's state gets into one client's snapshot: what the records hold, and when the
 * entity pass sends, keeps or removes an entry. The fixture writes small archetypes into a scratch
 * data tree before the world starts, so its tests can spawn them by name. A test then moves, hides
 * or deactivates entities and builds snapshots one after another, handing each the one before,
 * because the outcome depends on what the previous snapshot held. Comparing an entry's stamp with
 * the snapshot's sequence tells fresh data from data carried over.
 */
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/world/PlayerTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace PlayerTest;

namespace {

// The expected yaw speed of 15 for half a radian agrees with a tick of this length, as 0.5 times
// 30 is 15.
constexpr float kStep = 1.0f / 30.0f;

// Networked archetypes of the tests' own: name, collision group and the
// extra keys.
struct SSnapArchetype {
    // Stem of the .def file under Archetypes/Snap; SetUp uses it both for the index line and for
    // the file it writes, so the two cannot drift apart.
    const char* file;
    const char* name;
    const char* group;
    // Pasted verbatim in front of *COMPONENTS, so a non-empty value must end with its own newline.
    const char* keys;
    // Second component after VISUALIZATION, or null for none.
    const char* extraComponent;
};

const SSnapArchetype kArchetypes[] = {
    {"Plain", "SNAP_PLAIN", "DYNAMIC_SMALL", "", nullptr},
    {"NoTurn", "SNAP_NO_TURN", "DYNAMIC_SMALL", "*SEND_ROT_SPEED 0\n", nullptr},
    {"Slow", "SNAP_SLOW", "DYNAMIC_SMALL", "*ONLINE_REFRESH_RATE 3\n", nullptr},
    {"SlowStatic", "SNAP_SLOW_STATIC", "STATIC", "*ONLINE_REFRESH_RATE 3\n", nullptr},
    {"Never", "SNAP_NEVER", "DYNAMIC_SMALL", "*ONLINE_REFRESH_RATE 0\n", nullptr},
    {"Always", "SNAP_ALWAYS", "DYNAMIC_SMALL", "*ONLINE_REFRESH_RATE -1\n", nullptr},
    {"Arrow", "SNAP_ARROW", "DYNAMIC_SMALL", "", "OFFSCREEN_ARROW"},
    {"Focus", "SNAP_FOCUS", "DYNAMIC_SMALL", "*ALLWAYS_UPDATE 1\n", "FOCUS_POINT"},
};

// Views of the player at the origin: 30 by 4/3 reaches 20 along x, the
// focus view 30 and the far view 40.
const CVector3 kNear(5.0f, 0.0f, 0.0f);
// Chosen to fall between the views: beyond 20, so outside the near view, yet within the focus view
// of 30 and the far view of 40.
const CVector3 kMiddle(26.0f, 0.0f, 0.0f);
// Beyond all three views, so an entity here is sent only when something other than distance lets
// it through.
const CVector3 kFar(100.0f, 0.0f, 0.0f);

// Adds the tests' archetypes to the player world and offers helpers that build a snapshot and ask
// what became of an entity in it.
class EntitySnapshotTest : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        classes.Def(COMPONENT_OFFSCREEN_ARROW, &ArchetypeTest::MakeLiveDef<COMPONENT_OFFSCREEN_ARROW>);
        // The recording component logs the calls it receives; ComponentTest::Reached reads that
        // log back.
        classes.Component(COMPONENT_OFFSCREEN_ARROW, &ComponentTest::MakeRecordingComponent);
        // The existing index is copied first and the new entries appended, so the archetypes it
        // already lists stay available.
        std::ifstream in(DataPath("Archetypes/Index.def"));
        std::stringstream index;
        index << in.rdbuf();
        for (const SSnapArchetype& a : kArchetypes) {
            index << "{ *FILE \"Archetypes/Snap/" << a.file << ".def\" }\n";
            std::ostringstream text;
            text << "*NAME \"" << a.name << "\"\n*ENTITY_PROFILE \"" << a.group << "\"\n" << a.keys
                 << "*COMPONENTS\n{\n    { *COMPONENT \"VISUALIZATION\" *PARAMS { *CLIENT_PART 1 } }\n";
            if (a.extraComponent)
                text << "    { *COMPONENT \"" << a.extraComponent << "\" }\n";
            text << "}\n";
            scratch.Write(std::string("data/DataCommon/Archetypes/Snap/") + a.file + ".def", text.str());
        }
        Rewrite("Archetypes/Index.def", index.str());
        // Started only after the index and the archetype files are written, so that the world
        // finds them. The player then goes to the origin, which the distances in kNear, kMiddle
        // and kFar are measured from.
        StartWorld(GAME_MODE_COOP);
        Activate(0, {0.0f, 0.0f, 0.0f});
        Players().Update(kStep);
    }

    // One client's snapshot of a tick as the server builds it: the entity
    // pass, then what the previous one held and this one left alone.
    CSnapshot Write(std::uint16_t tick, const CSnapshot* previous)
    {
        CSnapshot snapshot;
        // Reset comes first because the entity pass below is given the sequence read back from
        // this snapshot.
        snapshot.Reset(tick, 0, 0, 0);
        Entities().WriteSnapshot(tick, snapshot.GetSequence(), Player(0), snapshot, previous);
        // With no previous snapshot nothing is carried, so every entry comes from the pass itself.
        // The result is a separate object, which is why callers may assign it over the snapshot
        // they passed in as previous.
        if (previous)
            snapshot.CarryForward(*previous);
        return snapshot;
    }

    // Finds the entry by entity id, or returns null. The handle must still resolve, and the
    // pointer refers into the snapshot, so it is good only until that snapshot is overwritten or
    // destroyed.
    static const CSnapshot::SEntityEntry* Entry(const CSnapshot& snapshot, const CHandle<CEntity>& entity)
    {
        for (const CSnapshot::SEntityEntry& entry : snapshot.GetEntityStateMap())
            if (entry.id == entity.Get()->GetId())
                return &entry;
        return nullptr;
    }
    // Written afresh in this snapshot.
    static bool Sent(const CSnapshot& snapshot, const CHandle<CEntity>& entity)
    {
        // False both for a missing entry and for one carried over with an older stamp; tests that
        // need to tell these apart call Entry as well.
        const CSnapshot::SEntityEntry* entry = Entry(snapshot, entity);
        return entry && entry->stamp == snapshot.GetSequence();
    }
    // Looks in the list of entities that left with this very snapshot. An entity that was merely
    // never sent is not in it, so a missing entry does not imply a removal.
    static bool Removed(const CSnapshot& snapshot, const CHandle<CEntity>& entity)
    {
        const std::vector<std::uint16_t>& left = snapshot.GetLeftEntities();
        return std::find(left.begin(), left.end(), entity.Get()->GetId()) != left.end();
    }

    CHandle<CEntity> Make(const std::string& name, const CVector3& at, std::int32_t zone = -1)
    {
        CHandle<CEntity> entity = Spawn(name, at, {}, false, zone);
        // EXPECT rather than ASSERT, since ASSERT macros can only be used in functions returning
        // void. An invalid handle is therefore still returned to the caller.
        EXPECT_TRUE(entity.IsValid()) << name;
        return entity;
    }
};

SNetEntityState FromBytes(const std::uint8_t* bytes)
{
    SNetEntityState state;
    state.Read(bytes, SNetEntityState::kSize);
    return state;
}

TEST(EntitySnapshotRecords, EveryByteButTheValueAt54DecidesEquality)
{
    std::uint8_t bytes[SNetEntityState::kSize];
    // Gives neighbouring bytes different values; the cast wraps, so index 54 holds 163 and index
    // 85 holds 0.
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(3 * i + 1);
    const SNetEntityState base = FromBytes(bytes);
    EXPECT_TRUE(base == FromBytes(bytes));
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        std::uint8_t changed[SNetEntityState::kSize];
        std::copy(bytes, bytes + sizeof bytes, changed);
        // Flipping the top bit guarantees a different byte whatever was there: 163 at index 54
        // becomes 35.
        changed[i] ^= 0x80;
        // The value at 54 is two bytes wide, so a change in either half must leave the records
        // equal.
        const bool ignored = i == 54 || i == 55;
        EXPECT_EQ(base == FromBytes(changed), ignored) << i;
        EXPECT_EQ(base != FromBytes(changed), !ignored) << i;
    }
}

TEST_F(EntitySnapshotTest, TheEntityFillsItsStateAndClampsItsPlace)
{
    // Positions are stored as hundredths and clamped to 32000 either way: 2.5 becomes 250, while
    // 400 would be 40000 and -1000 would be -100000, so both stop at the limit.
    const CHandle<CEntity> entity = Make("SNAP_PLAIN", {400.0f, 2.5f, -1000.0f});
    CEntity& e = *entity.Get();
    SNetEntityState state;
    e.WriteSnapshot(state);
    EXPECT_EQ(state.archetypeId, e.GetArchetypeId());
    EXPECT_EQ(state.position[0], 32000);
    EXPECT_EQ(state.position[1], 250);
    EXPECT_EQ(state.position[2], -32000);
    EXPECT_EQ(state.flags, SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible);
    EXPECT_EQ(state.flags2, 0u);
    EXPECT_EQ(state.parentId, 0xFFFF);
    EXPECT_EQ(state.ownerPlayerIndex, 255);
    EXPECT_EQ(state.creationLevel, 1);
    EXPECT_EQ(state.yaw, FloatToHalf(e.GetYaw()));

    // The teleport count's two low bits, hidden and inactive.
    struct SCase {
        const char* what;
        std::uint32_t flags;
    };
    // The steps build on one another. The first teleport makes the count 1, which sets the low
    // bit; the second makes it 2, which clears that bit and sets the next. Hiding leaves the count
    // alone and drops only the visible bit.
    const SCase steps[] = {{"teleported", SNetEntityState::kFlagTeleport0 | SNetEntityState::kFlagVisible},
                           {"again", SNetEntityState::kFlagTeleport1 | SNetEntityState::kFlagVisible},
                           {"hidden", SNetEntityState::kFlagTeleport1},
                           {"inactive", SNetEntityState::kFlagTeleport1}};
    // Deactivated before the first step, so none of the expected values contains kFlagActive.
    e.SetActive(false, 0.0f);
    for (const SCase& c : steps) {
        // The label selects the action, so renaming a step changes what it does: any label other
        // than "hidden" and "inactive" teleports.
        if (std::string(c.what) == "hidden")
            e.SetVisible(false);
        else if (std::string(c.what) != "inactive")
            e.Teleport({1.0f, 0.0f, 1.0f});
        SNetEntityState s;
        e.WriteSnapshot(s);
        EXPECT_EQ(s.flags, c.flags) << c.what;
    }

    // Waking with a delay shows the appearing bit; a refresh rate above 1 has its own.
    e.SetActive(true, 1.0f);
    SNetEntityState waking;
    e.WriteSnapshot(waking);
    EXPECT_NE(waking.flags & SNetEntityState::kFlagAppearing, 0u);
    SNetEntityState slow;
    Make("SNAP_SLOW", kNear).Get()->WriteSnapshot(slow);
    EXPECT_EQ(slow.flags & SNetEntityState::kFlagRefreshed, SNetEntityState::kFlagRefreshed);
    EXPECT_EQ(waking.flags & SNetEntityState::kFlagRefreshed, 0u);
}

TEST_F(EntitySnapshotTest, EachWriteReachesTheComponentsOnce)
{
    CEntity& e = *Make("SNAP_ARROW", kNear).Get();
    // In the order the archetype lists them. Comparing whole vectors checks the order and also
    // that each component was reached exactly once.
    const std::vector<int> both = {COMPONENT_VISUALIZATION, COMPONENT_OFFSCREEN_ARROW};
    // The log is shared and keeps growing, so it is emptied before each call under test; otherwise
    // earlier calls would be counted too.
    ComponentTest::Log().clear();
    SNetEntityState state;
    e.WriteSnapshot(state);
    EXPECT_EQ(ComponentTest::Reached("WriteSnapshot"), both);
    EXPECT_TRUE(ComponentTest::Reached("WriteSpawnData").empty());

    // The spawn data is the state as well, and the entity's id in the block.
    ComponentTest::Log().clear();
    SNetPlayerBlock block;
    SNetEntityState spawned;
    e.WriteSpawnData(block, spawned);
    EXPECT_EQ(block.entityId, e.GetId());
    EXPECT_EQ(spawned.archetypeId, e.GetArchetypeId());
    EXPECT_EQ(ComponentTest::Reached("WriteSnapshot"), both);
    EXPECT_EQ(ComponentTest::Reached("WriteSpawnData"), both);

    ComponentTest::Log().clear();
    SNetOwnerEntry entry;
    e.WriteOwnerData(entry);
    EXPECT_EQ(ComponentTest::Reached("WriteOwnerData"), both);
    EXPECT_TRUE(ComponentTest::Reached("WriteSnapshot").empty());
}

TEST_F(EntitySnapshotTest, AnAttachedEntityNamesItsParentAndHowItFollows)
{
    const CHandle<CEntity> parent = Make("SNAP_PLAIN", kNear);
    const CHandle<CEntity> child =
        Entities().SpawnEntityAt("SNAP_PLAIN", parent, true, {0.0f, 0.0f, 2.0f}, 0.5f, CComponentParamsMap(), false);
    ASSERT_TRUE(child.IsValid());
    SNetEntityState state;
    state.flags2 = 0x1; // the entity's bits are added to what is there
    child.Get()->WriteSnapshot(state);
    // The parent is named by its entity id, where an unattached entity has 0xFFFF.
    EXPECT_EQ(state.parentId, parent.Get()->GetId());
    EXPECT_EQ(state.flags2, 0x1u | SNetEntityState::kFlag2FollowParent | SNetEntityState::kFlag2RotateWithParent);
}

TEST_F(EntitySnapshotTest, YawSpeedOnlyForArchetypesThatSendIt)
{
    for (const char* name : {"SNAP_PLAIN", "SNAP_NO_TURN"}) {
        CEntity& e = *Make(name, kNear).Get();
        // Called before the turn so that the half radian counts as movement within this tick.
        e.BeginTick();
        e.SetYaw(e.GetYaw() + 0.5f, false);
        SNetEntityState state;
        e.WriteSnapshot(state);
        // The tolerance of 0.02 leaves room for packing: half floats between 8 and 16 are about
        // 0.008 apart.
        const bool sends = std::string(name) == "SNAP_PLAIN";
        // Half a radian in one tick: 15 per second.
        EXPECT_NEAR(HalfToFloat(state.yawSpeed), sends ? 15.0f : 0.0f, 0.02f) << name;
    }
}

TEST_F(EntitySnapshotTest, TheOwnerEntryCarriesTheLatencyLessHalfATickWithinSixteenBits)
{
    CEntity& avatar = Avatar(0);
    struct SCase {
        std::uint32_t latency;
        std::uint16_t sent;
    };
    // Sixteen is taken off and the result held between 0 and 65535. Thus 10 gives 0 instead of
    // wrapping round, 120 gives 104, 65551 just reaches 65535, and 70000 is cut to it.
    const SCase cases[] = {{0, 0}, {10, 0}, {16, 0}, {17, 1}, {120, 104}, {65551, 65535}, {70000, 65535}};
    for (const SCase& c : cases) {
        server.latency = c.latency;
        SNetOwnerEntry entry;
        avatar.WriteOwnerData(entry);
        EXPECT_EQ(entry.latency, c.sent) << c.latency;
        EXPECT_EQ(entry.entityId, avatar.GetId());
        EXPECT_EQ(entry.team, avatar.GetTeam());
    }
    // The owner entry uses the same scale and limit as the entity state: -3 becomes -300, and 400
    // stops at 32000.
    avatar.SetPosition({-3.0f, 0.0f, 400.0f});
    SNetOwnerEntry entry;
    avatar.WriteOwnerData(entry);
    EXPECT_EQ(entry.position[0], -300);
    EXPECT_EQ(entry.position[2], 32000);
}

TEST_F(EntitySnapshotTest, TheOwnEntityGoesIntoTheLocalBlockOnlyWithThePlayersView)
{
    const CHandle<CEntity> near = Make("SNAP_PLAIN", kNear);
    CSnapshot snapshot = Write(1, nullptr);
    EXPECT_TRUE(Sent(snapshot, near));
    for (const CSnapshot::SEntityEntry& entry : snapshot.GetEntityStateMap())
        EXPECT_NE(entry.id, Avatar(0).GetId());
    EXPECT_EQ(snapshot.GetHeader().entityId, Avatar(0).GetId());
    EXPECT_EQ(snapshot.GetHeader().focusEntityId, Avatar(0).GetId());
    EXPECT_EQ(snapshot.GetEntityStates().archetypeId, Avatar(0).GetArchetypeId());

    // Only the focus id follows the view entity; the header's entity id stays with the avatar.
    Player(0).SetViewEntity(near);
    snapshot = Write(2, &snapshot);
    EXPECT_EQ(snapshot.GetHeader().focusEntityId, near.Get()->GetId());
    EXPECT_EQ(snapshot.GetHeader().entityId, Avatar(0).GetId());
}

TEST_F(EntitySnapshotTest, AnUnchangedStateKeepsItsStampAndAChangedOneTakesTheSequence)
{
    const CHandle<CEntity> entity = Make("SNAP_PLAIN", kNear);
    const CSnapshot first = Write(1, nullptr);
    const CSnapshot same = Write(2, &first);
    ASSERT_NE(Entry(same, entity), nullptr);
    // The old stamp shows that the second pass found nothing new, although the entity was in view
    // both times.
    EXPECT_EQ(Entry(same, entity)->stamp, first.GetSequence());
    entity.Get()->SetPosition({6.0f, 0.0f, 0.0f});
    const CSnapshot moved = Write(3, &same);
    EXPECT_TRUE(Sent(moved, entity));
}

TEST_F(EntitySnapshotTest, ARefreshRateOfThreeWithSpawnGroupTwoSendsOnTicksOneFourSeven)
{
    // Entities made together share their group and their ticks.
    std::vector<CHandle<CEntity>> fillers;
    while (true) {
        Entities().BeginSpawnGroup();
        const CHandle<CEntity> a = Make("SNAP_SLOW", kNear);
        const CHandle<CEntity> b = Make("SNAP_SLOW", kNear);
        Entities().EndSpawnGroup();
        ASSERT_EQ(a.Get()->GetSpawnGroup(), b.Get()->GetSpawnGroup());
        // An entity is due when tick plus spawn group divides by the rate. With remainder 2, ticks
        // 1, 4 and 7 qualify, while tick 0 does not, so the first send below is owed to the entity
        // being new. Pairs from other groups are destroyed and the next group is tried.
        if (a.Get()->GetSpawnGroup() % 3 == 2) {
            fillers = {a, b};
            break;
        }
        Entities().DestroyEntityNow(a.Get()->GetId(), false);
        Entities().DestroyEntityNow(b.Get()->GetId(), false);
    }
    // A new one is sent at once, whatever the tick.
    CSnapshot snapshot = Write(0, nullptr);
    EXPECT_TRUE(Sent(snapshot, fillers[0]));
    std::vector<int> sentTicks;
    for (std::uint16_t tick = 1; tick <= 9; ++tick) {
        // Moved on every tick so that the state always differs from the last one sent; only the
        // schedule can then hold it back.
        for (const CHandle<CEntity>& e : fillers)
            e.Get()->SetPosition({5.0f, 0.0f, 0.1f * tick});
        snapshot = Write(tick, &snapshot);
        if (Sent(snapshot, fillers[0]))
            sentTicks.push_back(tick);
        EXPECT_EQ(Sent(snapshot, fillers[0]), Sent(snapshot, fillers[1])) << tick;
        // Not due, it stays as last sent.
        EXPECT_NE(Entry(snapshot, fillers[0]), nullptr);
    }
    EXPECT_EQ(sentTicks, (std::vector<int>{1, 4, 7}));
}

TEST_F(EntitySnapshotTest, LeavingTheNearViewSendsItOnceAsInactiveAndLeavingTheFarViewRemovesIt)
{
    const CHandle<CEntity> entity = Make("SNAP_PLAIN", kNear);
    CSnapshot snapshot = Write(1, nullptr);
    ASSERT_TRUE(Sent(snapshot, entity));

    // At 26 the entity has left the near view but not the far one. The entry sent is the last one
    // with its active bit cleared, so it still shows 500 for the old x of 5, not 2600.
    entity.Get()->SetPosition(kMiddle);
    snapshot = Write(2, &snapshot);
    ASSERT_TRUE(Sent(snapshot, entity));
    EXPECT_EQ(Entry(snapshot, entity)->state.flags & SNetEntityState::kFlagActive, 0u);
    // The rest of the record is the one sent before.
    EXPECT_EQ(Entry(snapshot, entity)->state.position[0], 500);
    // The previous entry is already inactive, so it is just carried along with its old stamp.
    snapshot = Write(3, &snapshot);
    EXPECT_FALSE(Sent(snapshot, entity));
    EXPECT_NE(Entry(snapshot, entity), nullptr);

    entity.Get()->SetPosition(kFar);
    snapshot = Write(4, &snapshot);
    EXPECT_TRUE(Removed(snapshot, entity));
    EXPECT_EQ(Entry(snapshot, entity), nullptr);
    // The removal is reported once only: the previous snapshot no longer holds the entity, so
    // there is nothing left to drop.
    snapshot = Write(5, &snapshot);
    EXPECT_FALSE(Removed(snapshot, entity));
    EXPECT_EQ(Entry(snapshot, entity), nullptr);

    // Never sent and far away: nothing to remove.
    const CHandle<CEntity> stranger = Make("SNAP_PLAIN", kFar);
    snapshot = Write(6, &snapshot);
    EXPECT_FALSE(Removed(snapshot, stranger));
    EXPECT_EQ(Entry(snapshot, stranger), nullptr);
}

TEST_F(EntitySnapshotTest, AnEntityThatBecomesInactiveIsSentOnceWithoutItsActiveBit)
{
    const CHandle<CEntity> entity = Make("SNAP_PLAIN", kNear);
    CSnapshot snapshot = Write(1, nullptr);
    entity.Get()->SetActive(false, 0.0f);
    snapshot = Write(2, &snapshot);
    ASSERT_TRUE(Sent(snapshot, entity));
    EXPECT_EQ(Entry(snapshot, entity)->state.flags & SNetEntityState::kFlagActive, 0u);
    // Having gone out as inactive once, the entity stays quiet for as long as it sleeps.
    for (std::uint16_t tick = 3; tick <= 4; ++tick) {
        snapshot = Write(tick, &snapshot);
        EXPECT_FALSE(Sent(snapshot, entity)) << tick;
    }
    // Never seen before: an inactive entity is not sent at all.
    const CHandle<CEntity> asleep = Make("SNAP_PLAIN", kNear);
    asleep.Get()->SetActive(false, 0.0f);
    snapshot = Write(5, &snapshot);
    EXPECT_EQ(Entry(snapshot, asleep), nullptr);
}

TEST_F(EntitySnapshotTest, HiddenBeforeAndBackInViewIsSentOutOfTurnUnlessStatic)
{
    const CHandle<CEntity> moving = Make("SNAP_SLOW", kNear);
    const CHandle<CEntity> still = Make("SNAP_SLOW_STATIC", kNear);
    CSnapshot snapshot = Write(0, nullptr);
    for (const CHandle<CEntity>& e : {moving, still})
        e.Get()->SetPosition(kMiddle);
    snapshot = Write(1, &snapshot); // once more as inactive
    for (const CHandle<CEntity>& e : {moving, still})
        e.Get()->SetPosition(kNear);
    // Find a tick on which neither is due.
    std::uint16_t tick = 2;
    // Each entity rules out one remainder of three, so at least one is always free and the loop
    // ends after two increments at most.
    while ((tick + moving.Get()->GetSpawnGroup()) % 3 == 0 || (tick + still.Get()->GetSpawnGroup()) % 3 == 0)
        ++tick;
    snapshot = Write(tick, &snapshot);
    // The moving entity goes out although it is not due, because its last entry was inactive. The
    // static one in the same position has to wait for its turn.
    ASSERT_TRUE(Sent(snapshot, moving));
    EXPECT_NE(Entry(snapshot, moving)->state.flags & SNetEntityState::kFlagActive, 0u);
    EXPECT_FALSE(Sent(snapshot, still));
}

TEST_F(EntitySnapshotTest, RefreshRateZeroIsNeverDueAndNegativeIsSentFromAnywhere)
{
    const CHandle<CEntity> never = Make("SNAP_NEVER", kNear);
    const CHandle<CEntity> always = Make("SNAP_ALWAYS", kFar);
    // Has no refresh rate key, just like SNAP_PLAIN at the same place; the offscreen arrow
    // component is what gets it sent from this far away.
    const CHandle<CEntity> arrow = Make("SNAP_ARROW", kFar);
    const CHandle<CEntity> plain = Make("SNAP_PLAIN", kFar);
    CSnapshot snapshot = Write(1, nullptr);
    EXPECT_EQ(Entry(snapshot, never), nullptr);
    EXPECT_TRUE(Sent(snapshot, always));
    EXPECT_TRUE(Sent(snapshot, arrow));
    EXPECT_EQ(Entry(snapshot, plain), nullptr);
    // Without a change of state the entry would keep its old stamp and not count as sent.
    always.Get()->SetPosition({101.0f, 0.0f, 0.0f});
    snapshot = Write(2, &snapshot);
    EXPECT_TRUE(Sent(snapshot, always));
    EXPECT_EQ(Entry(snapshot, never), nullptr);
}

TEST_F(EntitySnapshotTest, AnUpdatedFocusPointWidensTheNearView)
{
    const CHandle<CEntity> middle = Make("SNAP_PLAIN", kMiddle);
    Entities().BuildUpdateList();
    ASSERT_FALSE(Entities().HasFocusPoint());
    // Neither write in this test gets a previous snapshot, so an entry can only come from the view
    // test. The temporary snapshot lives until the comparison is done, which keeps the returned
    // pointer usable.
    EXPECT_EQ(Entry(Write(1, nullptr), middle), nullptr);
    Make("SNAP_FOCUS", kNear);
    // The list has to be rebuilt after the spawn, since HasFocusPoint reflects the entities
    // gathered there.
    Entities().BuildUpdateList();
    ASSERT_TRUE(Entities().HasFocusPoint());
    EXPECT_TRUE(Sent(Write(2, nullptr), middle));
}

TEST_F(EntitySnapshotTest, InARoomedLevelTheEntitiesOfThePlayersZoneAreSentFromAnywhere)
{
    const CRandomDungeon& dungeon = LoadDungeon();
    ASSERT_TRUE(dungeon.UsesRooms());
    const CVector3 at = RoomCellCentre(dungeon);
    const std::int32_t room = dungeon.GetRoomIdAt(at);
    Activate(0, at);
    // The update has to run before the player's zone is read, as the player has just been moved
    // into the room.
    Players().Update(kStep);
    ASSERT_EQ(Player(0).GetZone(), room);
    // 200 away is well past the far view of 40, so distance would exclude both entities. They
    // share this one place, which leaves the zone as the only difference between them.
    const CVector3 away(at.x + 200.0f, 0.0f, at.z);
    const CHandle<CEntity> inRoom = Make("SNAP_PLAIN", away, room);
    const CHandle<CEntity> elsewhere = Make("SNAP_PLAIN", away, room + 1);
    const CSnapshot snapshot = Write(1, nullptr);
    EXPECT_TRUE(Sent(snapshot, inRoom));
    EXPECT_EQ(Entry(snapshot, elsewhere), nullptr);
}

} // namespace
