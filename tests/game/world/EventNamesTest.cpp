/*
 * Pins the three event name tables to their numbers and checks how an entity event is filled and
 * how it holds handles. Each table below pairs a name with the number its lookup must give, and
 * goes to ExpectTable together with the lookup function, a further number and some names absent
 * from the table. The entity event tests then build events through the constructor and the static
 * factories, and follow a handle record's reference count while an event holds it.
 */
#include "game/world/EntityEvent.h"
#include "game/world/PersistentEvent.h"
#include "game/world/WorldEvent.h"
#include "tests/game/NameTableCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using GameTest::ExpectTable;
using GameTest::SName;

// Numbers run without a gap from 0 to 42. A name can recur in another table with another number:
// SYNCHRONIZED_ON is 21 here and 26 among the world events, so the lookups are not
// interchangeable.
const std::vector<SName> kEntityEvents = {
    {"DRAGGING_OBJECT", 0}, {"STOP_DRAGGING_OBJECT", 1}, {"BEING_DRAGGED", 2}, {"STOP_BEING_DRAGGED", 3},
    {"DEAD", 4}, {"RESURRECT", 5}, {"ATTACK_START", 6}, {"ATTACK_START2", 7},
    {"ATTACK_START3", 8}, {"ATTACK_END", 9}, {"KILLEDENTITY", 10}, {"KILLEDENEMY", 11},
    {"CHANGE_SPECIAL_STATE", 12}, {"REVERT_SPECIAL_STATE", 13}, {"GOD_UNLOCKED", 14}, {"DODGE", 15},
    {"END_ACTION", 16}, {"CHILD_DEAD", 17}, {"BEING_DAMAGED", 18}, {"DAMAGING", 19},
    {"SYNCHRONIZED_TICK", 20}, {"SYNCHRONIZED_ON", 21}, {"SYNCHRONIZED_OFF", 22}, {"SYNCHRONIZED_WARNING", 23},
    {"PROJECTILE_HIT", 24}, {"PVP_HIT", 25}, {"SHOOT", 26}, {"GOLD_PICKED", 27},
    {"ITEM_PICKED", 28}, {"EVENT_MEDAL_PICKED", 29}, {"CHEST_FOUND", 30}, {"SECRET_FOUND", 31},
    {"CRIT_DONE", 32}, {"CRIT_RECEIVED", 33}, {"LAUNCH_ORBIT_ENTITIES", 34}, {"SET_VELOCITY_X", 35},
    {"SET_VELOCITY_Y", 36}, {"SET_VELOCITY_Z", 37}, {"DISABLE_FRICTION", 38}, {"RESTORE_FRICTION", 39},
    {"SET_RESTITUTION", 40}, {"RESTORE_RESTITUTION", 41}, {"SPAWN_AMBUSH", 42},
};

const std::vector<SName> kWorldEvents = {
    {"UNKNOWN", 0}, {"NONE", 1}, {"PLAYER_DEAD", 2}, {"PLAYER_RESURRECT", 3},
    {"ACTIVATE_ROOM", 4}, {"LEVEL_END", 5}, {"ROOM_COMPLETE", 6}, {"ENTITY_DEAD", 7},
    {"ENTITY_KILLED", 8}, {"WEAPON_CHANGED", 9}, {"COLLISION", 10}, {"SWITCH_OFF", 11},
    {"ACTIVATE_CORRIDOR", 12}, {"ENTITY_PICKED", 13}, {"QUEST_STARTED", 14}, {"QUEST_FINISHED", 15},
    {"SPOTTED", 16}, {"FLAG_PICKED_UP", 17}, {"FLAG_DROPPED_DOWN", 18}, {"ENTITY_DROPPED", 19},
    {"AMBUSH_FINISHED", 20}, {"CTF_CAPTURED", 21}, {"CTF_RETURNED", 22}, {"RETURNED_TO_DUNGEON", 23},
    {"DUNGEON_CHANGED", 24}, {"EXIT_DOOR", 25}, {"SYNCHRONIZED_ON", 26}, {"SYNCHRONIZED_OFF", 27},
    {"SYNCHRONIZED_WARNING", 28}, {"QUEST_ITEM_FOUND", 29}, {"AGAOU_CRIT_BUFF", 30}, {"ACOLYTE_SUMMONING", 31},
};

// NONE is 0 here, but 1 among the world events and 44 for entity events.
const std::vector<SName> kPersistentEvents = {
    {"NONE", 0}, {"Q3_METEOROS_DISABLED", 1}, {"Q3_POISON_DISABLED", 2}, {"Q3_HEAL_DISABLED", 3},
    {"Q3_CANNONS_MAGNET_DISABLED", 4},
};

TEST(EventNamesTest, EntityEventsByName)
{
    // Every remaining entry would still match if one were dropped from the list, so the size is
    // pinned separately.
    ASSERT_EQ(kEntityEvents.size(), 43u);
    // "NONE" must stay unknown as text although ENTITY_EVENT_NONE exists. "Dead" and "DEAD_" sit
    // close to the entry "DEAD" to catch a comparison that ignores case or stops early.
    ExpectTable(kEntityEvents, EntityEventFromName, 44, {"NEW_DUNGEON", "NONE", "Dead", "DEAD_"});
    EXPECT_EQ(ENTITY_EVENT_NONE, 44);
}

TEST(EventNamesTest, WorldEventsByName)
{
    ASSERT_EQ(kWorldEvents.size(), 32u);
    ExpectTable(kWorldEvents, WorldEventFromName, 0, {"NEW_DUNGEON", "DEAD", "Level_End"});
}

TEST(EventNamesTest, PersistentEventsByName)
{
    // The first name is a prefix of a real entry and the second differs from one in a single
    // character.
    ExpectTable(kPersistentEvents, PersistentEventFromName, 0, {"Q3_METEOROS", "Q4_POISON_DISABLED"});
}

TEST(EntityEventTest, ConstructorsFillEveryField)
{
    const SEntityEvent valued(ENTITY_EVENT_GOLD_PICKED, 25);
    // Literal numbers instead of enumerators make a renumbered enum fail here too.
    EXPECT_EQ(valued.type, 27);
    EXPECT_EQ(valued.value, 25);
    EXPECT_TRUE(valued.name.empty());
    EXPECT_EQ(valued.source.GetData(), nullptr);
    EXPECT_EQ(valued.extra, 0);

    const SEntityEvent typed = SEntityEvent::FromType(ENTITY_EVENT_DEAD);
    EXPECT_EQ(typed.type, 4);
    EXPECT_EQ(typed.value, 0);
    EXPECT_TRUE(typed.name.empty());

    const SEntityEvent named = SEntityEvent::FromTypeAndName(ENTITY_EVENT_CHANGE_SPECIAL_STATE, "STUNNED");
    EXPECT_EQ(named.type, 12);
    EXPECT_EQ(named.name, "STUNNED");
    EXPECT_EQ(named.value, 0);
    EXPECT_EQ(named.other.GetData(), nullptr);
}

// Stands in for the entity: the event only holds handles to it.
struct SHandledStandIn : CHandled<SHandledStandIn> {};

TEST(EntityEventTest, EventsHoldTheirHandlesAndReleaseThem)
{
    // Lives on the heap so that it can die while the event still exists; the other object stays
    // until the test ends.
    auto source = std::make_unique<SHandledStandIn>();
    SHandledStandIn other;
    // The event's handles are typed for the entity; the record is the same kind.
    const CHandle<CEntity> sourceHandle(source->GetHandle().GetData());
    const CHandle<CEntity> otherHandle(other.GetHandle().GetData());
    CHandleData* record = sourceHandle.GetData();
    {
        const SEntityEvent event =
            SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_KILLEDENEMY, sourceHandle, otherHandle, "X");
        EXPECT_EQ(event.source, sourceHandle);
        EXPECT_EQ(event.other, otherHandle);
        EXPECT_EQ(event.name, "X");
        EXPECT_EQ(event.value, 0);
        // Three references: the object's own, sourceHandle's and the event's.
        EXPECT_EQ(record->GetRefCount(), 3);
        source.reset();
        EXPECT_EQ(event.source.Get(), nullptr);
        EXPECT_EQ(static_cast<void*>(event.other.Get()), static_cast<void*>(&other));
    }
    // The object's and the event's references are gone. The one left is sourceHandle's, which also
    // keeps the raw record pointer valid up to here.
    EXPECT_EQ(record->GetRefCount(), 1);
}

} // namespace
