/*
 * Exercises CSnapshot: the map of entity states kept in id order with a stamp each, the separate
 * lists of removed, destroyed and killed ids, the player entries by slot and the local player's
 * own block and state. CarryForward fills a snapshot from the one before it and skips ids that are
 * already held or listed, so a snapshot's own states and lists have to go in before that call.
 * Reset empties a snapshot for the next tick. The limits are tried by filling a container up to
 * its constant and adding one more.
 */
#include "game/session/Snapshot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The archetype id serves as a tag: it tells whose state an entry holds after a replacement or a
// carry.
SNetEntityState StateWith(std::uint16_t archetype)
{
    SNetEntityState state;
    state.archetypeId = archetype;
    return state;
}

// Keeps the order of the map, so comparing with a sorted list checks the sorting too.
std::vector<std::uint16_t> Ids(const CSnapshot& snapshot)
{
    std::vector<std::uint16_t> ids;
    for (const auto& entry : snapshot.GetEntityStateMap())
        ids.push_back(entry.id);
    return ids;
}

TEST(Snapshot, ResetSetsTickTimeAndIds)
{
    // Puts something into the map, a list, the header and a player slot, so that anything Reset
    // left behind would show.
    CSnapshot snapshot;
    snapshot.AddEntityState(4, StateWith(1), 10);
    snapshot.AddRemovedEntity(9);
    snapshot.SetComplete(true);
    SSnapshotHeader header;
    header.level = 3;
    snapshot.SetHeader(header);
    snapshot.SetPlayerEntry(2, u"Juvito", SNetOwnerEntry());

    struct SCase {
        std::uint16_t tick;
        std::uint32_t ms;
    };
    // The sequence is the tick's time in milliseconds at 30 ticks a second, rounded to the
    // nearest: tick 1 is 33.3 and gives 33, tick 2 is 66.7 and gives 67. The last tick gives
    // 2184500, which needs more than 16 bits.
    for (const SCase c : {SCase{0, 0}, SCase{1, 33}, SCase{2, 67}, SCase{30, 1000}, SCase{65535, 2184500}}) {
        snapshot.Reset(c.tick, 11, 12, 13);
        EXPECT_EQ(snapshot.GetTick(), c.tick);
        EXPECT_EQ(snapshot.GetSequence(), c.ms) << c.tick;
    }
    EXPECT_EQ(snapshot.GetAckInput(), 11);
    EXPECT_EQ(snapshot.GetInputEpoch(), 12);
    EXPECT_EQ(snapshot.GetWorldInstance(), 13);
    EXPECT_FALSE(snapshot.IsComplete());
    EXPECT_TRUE(snapshot.GetEntityStateMap().empty());
    EXPECT_TRUE(snapshot.GetLeftEntities().empty());
    EXPECT_EQ(snapshot.GetWorldHeader().level, 0);
    EXPECT_FALSE(snapshot.GetPlayerData()[2].present);
}

TEST(Snapshot, AddKeepsIdsSortedAndReplacesWithNewStamp)
{
    CSnapshot snapshot;
    // The id 3 comes twice. Adding a held id replaces its state and also answers true, so the
    // result does not tell a new entry from a replaced one.
    for (std::uint16_t id : {50, 3, 700, 3, 12})
        EXPECT_TRUE(snapshot.AddEntityState(id, StateWith(id), 100));
    EXPECT_TRUE(snapshot.AddEntityState(12, StateWith(99), 133));
    EXPECT_EQ(Ids(snapshot), (std::vector<std::uint16_t>{3, 12, 50, 700}));
    // Index 1 is id 12 in the order 3, 12, 50, 700.
    const auto& entry = snapshot.GetEntityStateMap()[1];
    EXPECT_EQ(entry.state.archetypeId, 99);
    EXPECT_EQ(entry.stamp, 133u);

    SNetEntityState out = StateWith(1);
    EXPECT_TRUE(snapshot.UpdateEntityState(50, out));
    EXPECT_EQ(out.archetypeId, 50);
    // Set back to 1, since a miss must leave the caller's state untouched.
    out = StateWith(1);
    EXPECT_FALSE(snapshot.HasEntity(51));
    EXPECT_FALSE(snapshot.UpdateEntityState(51, out));
    EXPECT_EQ(out.archetypeId, 1);
}

TEST(Snapshot, EntityMapRefusesThe1025thId)
{
    CSnapshot snapshot;
    // The even ids 0 to 2046 fill the map and leave gaps, so id 1 would go in near the front and
    // 60000 at the end. Both are refused and counted.
    for (std::uint16_t id = 0; id < CSnapshot::kMaxEntities; ++id)
        ASSERT_TRUE(snapshot.AddEntityState(static_cast<std::uint16_t>(id * 2), StateWith(1), 1));
    EXPECT_FALSE(snapshot.AddEntityState(1, StateWith(1), 2));
    EXPECT_FALSE(snapshot.AddEntityState(60000, StateWith(1), 2));
    EXPECT_EQ(snapshot.GetRefusedCount(), 2u);
    EXPECT_FALSE(snapshot.HasEntity(1));
    // A held id is still replaced when the map is full.
    EXPECT_TRUE(snapshot.AddEntityState(10, StateWith(7), 3));
    EXPECT_EQ(snapshot.GetEntityStateMap().size(), CSnapshot::kMaxEntities);
    // The count of refusals belongs to one snapshot and starts again with Reset.
    snapshot.Reset(1, 0, 0, 0);
    EXPECT_EQ(snapshot.GetRefusedCount(), 0u);
}

TEST(Snapshot, ListsRefuseDuplicatesAndOverflow)
{
    CSnapshot snapshot;
    EXPECT_TRUE(snapshot.AddRemovedEntity(5));
    EXPECT_FALSE(snapshot.AddRemovedEntity(5));
    EXPECT_TRUE(snapshot.AddDestroyedEntity(5)); // each list on its own
    EXPECT_TRUE(snapshot.AddKilledEntity(6));
    EXPECT_TRUE(snapshot.IsListed(6));
    EXPECT_FALSE(snapshot.IsListed(7));
    // Id 6 already takes one place, so kMaxListIds - 1 more fill the list. The 50000 after them is
    // new, and is refused for lack of room.
    for (std::uint16_t id = 100; id < 100 + CSnapshot::kMaxListIds - 1; ++id)
        ASSERT_TRUE(snapshot.AddKilledEntity(id));
    EXPECT_FALSE(snapshot.AddKilledEntity(50000));
    EXPECT_EQ(snapshot.GetKilledEntities().size(), CSnapshot::kMaxListIds);
}

TEST(Snapshot, CarryForwardSkipsHeldAndListedIds)
{
    CSnapshot previous;
    previous.Reset(1, 0, 0, 0);
    // The stamp is 10 plus the id, so a carried entry can be recognised: id 1 has 11 and id 5 has
    // 15.
    for (std::uint16_t id : {1, 2, 3, 4, 5, 8})
        previous.AddEntityState(id, StateWith(id), 10 + id);

    CSnapshot current;
    current.Reset(2, 0, 0, 0);
    current.AddEntityState(2, StateWith(200), 67);
    current.AddEntityState(6, StateWith(6), 67);
    current.AddRemovedEntity(3);
    current.AddDestroyedEntity(4);
    current.AddKilledEntity(8);
    // Of the ids 1, 2, 3, 4, 5 and 8, the current snapshot holds 2 and lists 3, 4 and 8, one in
    // each list. That leaves 1 and 5 to carry.
    current.CarryForward(previous);

    EXPECT_EQ(Ids(current), (std::vector<std::uint16_t>{1, 2, 5, 6}));
    const auto& map = current.GetEntityStateMap();
    EXPECT_EQ(map[0].stamp, 11u);        // carried: the stamp it had
    EXPECT_EQ(map[1].state.archetypeId, 200); // this snapshot's own state wins
    EXPECT_EQ(map[1].stamp, 67u);
    EXPECT_EQ(map[2].stamp, 15u);

    current.CarryForward(current); // itself: nothing changes
    EXPECT_EQ(Ids(current), (std::vector<std::uint16_t>{1, 2, 5, 6}));
}

TEST(Snapshot, CarryForwardStopsAtTheEntityLimit)
{
    CSnapshot previous;
    for (std::uint16_t id = 0; id < CSnapshot::kMaxEntities; ++id)
        previous.AddEntityState(id, StateWith(1), 1);
    CSnapshot current;
    current.AddEntityState(5000, StateWith(2), 2);
    current.AddEntityState(0, StateWith(2), 2);
    // Id 0 is held already, so 1023 ids want the 1022 free places and one is refused.
    current.CarryForward(previous);
    EXPECT_EQ(current.GetEntityStateMap().size(), CSnapshot::kMaxEntities);
    EXPECT_TRUE(current.HasEntity(5000)); // its own entries are never dropped
    EXPECT_EQ(current.GetRefusedCount(), 1u);
}

TEST(Snapshot, PlayerEntriesBySlot)
{
    CSnapshot snapshot;
    SNetOwnerEntry owner;
    owner.gold = 42;
    // The 22 letters are cut to the first 16.
    EXPECT_TRUE(snapshot.SetPlayerEntry(7, u"ABCDEFGHIJKLMNOPQRSTUV", owner));
    EXPECT_FALSE(snapshot.SetPlayerEntry(8, u"x", owner));
    EXPECT_FALSE(snapshot.SetPlayerEntry(-1, u"x", owner));
    // A null name is accepted and stored as an empty one; the slot still counts as filled.
    EXPECT_TRUE(snapshot.SetPlayerEntry(0, nullptr, owner));
    const CSnapshot::SPlayerEntry& entry = snapshot.GetPlayerData()[7];
    EXPECT_TRUE(entry.present);
    EXPECT_EQ(std::u16string(entry.name), u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(entry.owner.gold, 42u);
    EXPECT_EQ(snapshot.GetPlayerData()[0].name[0], 0);
    EXPECT_FALSE(snapshot.GetPlayerData()[1].present);
}

TEST(Snapshot, LocalPlayerBlockAndState)
{
    CSnapshot snapshot;
    SNetPlayerBlock block;
    block.entityId = 17;
    SNetEntityState state = StateWith(4);
    snapshot.SetLocalPlayerState(block, state);
    // GetHeader answers with the local player's block, whereas the snapshot's own header comes
    // from GetWorldHeader.
    EXPECT_EQ(snapshot.GetHeader().entityId, 17);
    EXPECT_EQ(snapshot.GetEntityStates().archetypeId, 4);
    EXPECT_FALSE(snapshot.HasEntity(17)); // the local entity is not in the map
}

} // namespace
