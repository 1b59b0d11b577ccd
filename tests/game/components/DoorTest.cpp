// Exit doors, corridor doors and the door prompt on a server world with the
// game's physics and health behind a real server.

#include "game/components/ComponentUsableCompound.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/components/interaction/ComponentUsableDoor.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/GameDefs.h"
#include "game/world/LevelHolder.h"
#include "game/world/PlayerList.h"
#include "tests/game/components/TakeDamageTestUtil.h"
#include "tests/game/dungeon/ServerDungeonTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace DamageTest;

// Far from the world's own avatars at the origin.
const CVector3 kDoorAt(41.0f, 0.0f, 45.0f);

// Fixture that spawns doors by archetype name, steps the world and reads the outcome from three
// places: the component itself, the flag words it writes to a snapshot, and the events the world
// has recorded. The number of joined clients decides how many players an exit door waits for, so
// the exit door tests set it with KeepClients before they place one.
class DoorWorld : public DamageWorld {
protected:
    // gtest runs the constructor before SetUp, so the four types are switched over before a test
    // body can spawn a door. The lookup helpers below cast to these classes and would return null
    // for any other class.
    DoorWorld()
    {
        for (const EComponentType type : {COMPONENT_DOOR, COMPONENT_AUTOMATIC_DOOR, COMPONENT_USABLE_COMPOUND,
                                          COMPONENT_USABLE_DOOR})
            UseGameClasses(type);
    }
    // Joins the first n slots and frees the rest up to kJoinedSlots, so a call can lower the count
    // as well as raise it. KeepClients(1) leaves slot 0 joined, and then an exit door opens
    // without a player beside it.
    void KeepClients(int n)
    {
        for (int slot = 0; slot < kJoinedSlots; ++slot)
            server->GetSlot(slot)->SetState(slot < n ? CLIENT_SLOT_JOINED : CLIENT_SLOT_FREE);
    }
    // A failed spawn is reported with the archetype name, but the invalid handle is still
    // returned. Callers therefore check the component pointer they get from it before going on.
    CHandle<CEntity> Place(const std::string& name, const CVector3& at = kDoorAt, std::int32_t zone = -1,
                           std::int32_t direction = 0, const CComponentParamsMap& params = {})
    {
        const CHandle<CEntity> made =
            Entities().SpawnEntityWithDefaultTeam(name, at, {}, {}, zone, params, direction, false, 0, 0);
        EXPECT_TRUE(made.IsValid()) << name;
        return made;
    }
    // Null when the handle is stale, the entity has no such component, or the component is of
    // another class. One ASSERT_NE on the result covers all three.
    static CComponentDoor* Door(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentDoor*>(entity.Get()->GetComponent(COMPONENT_DOOR)) : nullptr;
    }
    static CComponentAutomaticDoor* AutoDoor(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentAutomaticDoor*>(
                                  entity.Get()->GetComponent(COMPONENT_AUTOMATIC_DOOR))
                            : nullptr;
    }
    // The prompt door carries two components of the usable type, the compound and the door's own.
    // A lookup by COMPONENT_USABLE alone would not say which one is meant, so the specific type is
    // passed too.
    static CComponentUsableCompound* Usable(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentUsableCompound*>(
                                  entity.Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND))
                            : nullptr;
    }
    static CComponentUsableDoor* Prompt(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentUsableDoor*>(
                                  entity.Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_DOOR))
                            : nullptr;
    }
    // The state is zeroed first, so a field the component does not write reads as 0. The tests
    // that expect a bit to be clear depend on this.
    static SNetEntityState Snapshot(IComponent& component)
    {
        SNetEntityState state{};
        component.WriteSnapshot(state);
        return state;
    }
    // The layout constant is a pointer to member applied to a temporary snapshot. The word is
    // returned by value, so nothing refers to the snapshot afterwards.
    static std::uint32_t Word1(IComponent& c) { return Snapshot(c).*SnapshotLayout::kFlags; }
    static std::uint32_t Word2(IComponent& c) { return Snapshot(c).*SnapshotLayout::kFlags2; }
    // Thirty steps make a second, so waits are given as counts: 75 steps are 2.5 s.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // Counts over the whole recorded log. A player who stays in the trigger can add more than one,
    // so tests ask for at least one rather than exactly one.
    std::size_t Travels() const { return world.Events(WORLD_EVENT_EXIT_DOOR).size(); }
    // A request from a joined slot, as its connection hands it over.
    void Request(int slot, std::uint16_t kind, const std::vector<std::uint8_t>& payload)
    {
        // The command number goes first, low byte before high, and the payload follows: kind
        // 0x0102 with payload 05 becomes 02 01 05.
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(kind & 0xFF), static_cast<std::uint8_t>(kind >> 8)};
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        server->GetSlot(slot)->ProcessMessage(GetWireId(ENetMessage::LOGIC_COMMAND), bytes.data(), bytes.size());
    }
    // The entity id, low byte first: 300 is 0x012C and gives 2C 01. The same bytes serve as the
    // payload of a confirmation and as the expected payload of the open and close commands. The
    // entity must be alive, as the handle is not checked.
    static std::vector<std::uint8_t> IdBytes(const CHandle<CEntity>& entity)
    {
        const std::uint16_t id = entity.Get()->GetId();
        return {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    }
    // Levels load by plain name: the two-room level beside the others.
    void InstallTwoRoomLevel()
    {
        // Both paths lie in the scratch copy of the data, so the source tree is not touched. This
        // has to run before the level is loaded by its plain name.
        std::filesystem::copy_file(DataPath("DungeonTemplates/Test/TwoRooms.def"),
                                   DataPath("DungeonTemplates/TwoRooms.def"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The first placed entity of the kind that still exists, or null. The pointer leads into the
    // level's own list, so copy the entity handle out of it before the level is replaced.
    static const SDungeonPlacedEntity* PlacedOf(const CServerRandomDungeon& level, EDungeonPlacement kind)
    {
        for (const SDungeonPlacedEntity& entry : level.GetPlacedEntities()) {
            if (entry.kind == kind && entry.entity.IsValid())
                return &entry;
        }
        return nullptr;
    }
    // The level holder's, until the world is cleared.
    ServerDungeonTest::CRecordingServices services;

    // Neither the player nor its avatar is checked for null, so the slot must already have both.
    CEntity& Avatar(std::uint32_t slot) { return *world.GetPlayerManager()->GetPlayerInSlot(slot)->GetEntityHandle().Get(); }
};

// Avatars kept across levels, as the game's own are.
class DoorLevelWorld : public DoorWorld {
protected:
    // Set in the constructor so that it is in place before SetUp runs. The level test holds one
    // avatar handle across the change and needs it to stay valid.
    DoorLevelWorld() { avatarKeys = "*ALWAYS_PERSIST 1"; }
};

} // namespace

// No hero is placed near the door, so the first opening shows that a lone client does not have to
// stand inside. The enemies are then added one at a time, which leaves each change of the door
// with one possible cause.
TEST_F(DoorWorld, OneClientNeedsOnlyAClearAreaAndEnemiesThatCanBeHurtCloseIt)
{
    KeepClients(1);
    const CHandle<CEntity> entity = Place("DOOR_NEW");
    CComponentDoor* door = Door(entity);
    ASSERT_NE(door, nullptr);
    Steps(2);
    EXPECT_TRUE(door->IsOpen()) << "a single client is always every player";
    EXPECT_NE(Word1(*door) & CComponentDoor::kOpenBit, 0u);
    EXPECT_EQ(Word2(*door) & 0x9E0u, 0u);

    // Alive and three units away like the foe below, but on the other side; what differs is
    // whether it can be hurt.
    const CHandle<CEntity> ghost = Victim("DOOR_GHOST", kDoorAt + CVector3(3.0f, 0.0f, 0.0f));
    Steps(3);
    EXPECT_TRUE(door->IsOpen()) << "an enemy that cannot be hurt";

    const CHandle<CEntity> victim = Victim("DOOR_FOE", kDoorAt + CVector3(-3.0f, 0.0f, 0.0f));
    Steps(3);
    EXPECT_FALSE(door->IsOpen());
    EXPECT_EQ(Word1(*door) & CComponentDoor::kOpenBit, 0u);
    // Masking both bits and comparing with one of them proves two things at once: enemies near is
    // set and clear is not.
    EXPECT_EQ(Word2(*door) & (CComponentDoor::kEnemiesNearBit | CComponentDoor::kClearBit),
              CComponentDoor::kEnemiesNearBit);
    EXPECT_TRUE(entity.Get()->GetComponent(COMPONENT_PHYSIC)->IsEnabled()) << "the closed door stands";

    // The body may still lie there, so the door has to go by life and not by presence.
    Health(victim)->Kill({});
    Steps(3);
    EXPECT_TRUE(door->IsOpen()) << "a dead enemy";
    EXPECT_FALSE(entity.Get()->GetComponent(COMPONENT_PHYSIC)->IsEnabled()) << "the open door lets players through";
}

// The area is free of enemies throughout, so the door's state depends on the players alone.
TEST_F(DoorWorld, TwoClientsKeepItShutUntilBothPlayersStandInside)
{
    KeepClients(2);
    CComponentDoor* door = Door(Place("DOOR_NEW"));
    ASSERT_NE(door, nullptr);
    // The second client is joined, but its player is not at the door yet.
    const CHandle<CEntity> first = Hero(0, kDoorAt + CVector3(0.0f, 0.0f, 2.5f));
    Steps(3);
    EXPECT_FALSE(door->IsOpen());
    // The two bits are independent: the area can be clear while a player is still missing.
    EXPECT_EQ(Word2(*door) & (CComponentDoor::kPlayersMissingBit | CComponentDoor::kClearBit),
              CComponentDoor::kPlayersMissingBit | CComponentDoor::kClearBit);
    // The timer runs for a player who is inside even though the door stays shut for the other one.
    EXPECT_GT(world.GetPlayerManager()->GetPlayerInSlot(0)->GetDoorTimer(), 0.0f) << "inside and nothing blocks";

    const CHandle<CEntity> second = Hero(1, kDoorAt + CVector3(2.5f, 0.0f, 0.0f));
    Steps(3);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_EQ(Word2(*door) & 0x9E0u, 0u);

    // A corpse keeps its health but is no living player.
    Health(second)->Kill({});
    // The entity must outlast its death here. Otherwise the door might close because the player is
    // gone, and the check for a dead one would prove nothing.
    ASSERT_TRUE(second.IsValid());
    Steps(3);
    EXPECT_FALSE(door->IsOpen()) << "a dead player is not inside";
    EXPECT_NE(Word2(*door) & CComponentDoor::kPlayersMissingBit, 0u);
}

// With one client and no enemies the door would stand open, so each closing below comes from the
// event just sent. The quest and room events act at once, which is why no step runs between a
// broadcast and its check.
TEST_F(DoorWorld, QuestsRoomsAndAReturnKeepItShutForTheirTime)
{
    KeepClients(1);
    // The door belongs to zone 3, the number the room events are compared with.
    CComponentDoor* door = Door(Place("DOOR_NEW", kDoorAt, 3));
    ASSERT_NE(door, nullptr);
    Steps(2);
    ASSERT_TRUE(door->IsOpen());

    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_QUEST_STARTED));
    EXPECT_FALSE(door->IsOpen());
    EXPECT_NE(Word2(*door) & CComponentDoor::kQuestBit, 0u);
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_QUEST_FINISHED));
    EXPECT_TRUE(door->IsOpen());

    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_ROOM, 4));
    EXPECT_TRUE(door->IsOpen()) << "another room";
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_ROOM, 3));
    EXPECT_FALSE(door->IsOpen());
    EXPECT_NE(Word2(*door) & CComponentDoor::kRoomActiveBit, 0u);
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, 3));
    EXPECT_TRUE(door->IsOpen());

    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_RETURNED_TO_DUNGEON));
    // The wait is 2.5 s, or 75 steps. Checking after 74 and again after 76 leaves one step on
    // either side, so rounding in the summed time cannot decide the result.
    Steps(74);
    EXPECT_FALSE(door->IsOpen()) << "2.5 s have not passed";
    Steps(2);
    EXPECT_TRUE(door->IsOpen());
}

TEST_F(DoorWorld, AnEnemyNearStopsTheDoorTimerButNotTheCount)
{
    KeepClients(1);
    Place("DOOR_NEW");
    // The enemy is in place two steps before the hero arrives. No step then sees the hero inside a
    // clear area, so the timer has to be exactly zero and not merely small.
    Victim("DOOR_FOE", kDoorAt + CVector3(-4.0f, 0.0f, 0.0f));
    Steps(2);
    Hero(0, kDoorAt + CVector3(0.0f, 0.0f, 2.5f));
    Steps(3);
    EXPECT_FLOAT_EQ(world.GetPlayerManager()->GetPlayerInSlot(0)->GetDoorTimer(), 0.0f);
}

TEST_F(DoorWorld, APlayerWalkingIntoTheOpenTriggerTravels)
{
    KeepClients(1);
    CComponentDoor* door = Door(Place("DOOR_NEW", kDoorAt, -1, 1));
    ASSERT_NE(door, nullptr);
    Steps(2);
    ASSERT_TRUE(door->IsOpen());
    // An open door sends nobody on by itself; the event needs a player in the trigger.
    EXPECT_EQ(Travels(), 0u);
    // Direction 1 puts the trigger half a unit behind the door.
    Hero(0, kDoorAt - GetDirectionVector(1) * 0.5f);
    Steps(2);
    // The hero stays in the trigger for both steps, so a second event is allowed.
    EXPECT_GE(Travels(), 1u);
    EXPECT_EQ(world.GetTransition().templateName, "TestCave");
}

TEST_F(DoorWorld, TheExitCellIsOneStepAheadOfTheDoor)
{
    KeepClients(1);
    // kDoorAt lies in cell (20, 22).
    const struct {
        // Cells are two units wide: 41 / 2 = 20.5 and 45 / 2 = 22.5 give cell (20, 22). Directions
        // 0 and 1 then move y by -1 and +1, directions 2 and 3 move x by -1 and +1, and the other
        // coordinate stays.
        std::int32_t direction;
        std::int32_t x, y;
    } cases[] = {{0, 20, 21}, {1, 20, 23}, {2, 19, 22}, {3, 21, 22}};
    for (const auto& c : cases) {
        CComponentParamsMap params;
        params.AddParams(COMPONENT_DOOR).SetUInt("LEVEL_TYPE", 6);
        // The second call for the same component type has to extend the first set and not replace
        // it, since both values are expected in the transition.
        params.AddParams(COMPONENT_DOOR).SetUInt("STAGE_DEST_ID", 2);
        const CHandle<CEntity> entity = Place("DOOR_PROMPT", kDoorAt, -1, c.direction, params);
        Steps(2);
        ASSERT_TRUE(Door(entity)->IsOpen());
        // Travel is called directly, so no player is needed and the transition can be read at
        // once.
        Door(entity)->Travel();
        const SLevelTransition& sent = world.GetTransition();
        EXPECT_EQ(sent.leaveValues[0], c.x) << c.direction;
        EXPECT_EQ(sent.leaveValues[1], c.y) << c.direction;
        EXPECT_EQ(sent.firstValue, 6);
        EXPECT_EQ(sent.group, 2);
        // A new stage sets neither the enter nor the return flag.
        EXPECT_EQ(sent.enter + sent.goBack + sent.leave + sent.advanceRunMap, 0);
        // The next case uses the same spot, so the old door goes first and a step lets the world
        // finish removing it.
        Entities().DestroyEntityByHandle(entity, false, false);
        Steps(1);
    }
}

TEST_F(DoorWorld, ANewDungeonDoorTakesTheLevelNumberOnceAndAnExitDoorLeavesTheFirstDungeon)
{
    KeepClients(1);
    scratch.Write("data/DataCommon/DungeonTemplates/TestCrypt.def", ServerDungeonTest::kDungeonText);
    scratch.Write("data/DataCommon/DungeonTemplates/TestCave.def", ServerDungeonTest::kCaveText);
    scratch.Write("data/DataCommon/GenerationTemplates/TestGen.def", ServerDungeonTest::kGenerationText);
    CLevelHolder& holder = *world.GetLevelHolder();
    holder.SetDungeonServices(services.Services(), &services);
    // The template stays the same for both loads, so a difference in the transitions comes from
    // the group or the level index.
    const auto load = [&](std::uint32_t group, std::uint32_t levelIndex) {
        SLevelLoadRequest request;
        request.group = group;
        request.levelIndex = levelIndex;
        request.templateName = "TestCrypt";
        return holder.LoadLevel(request);
    };
    ASSERT_TRUE(load(0, 3));
    // Placed after the first load because the door takes its number from the level that is
    // current: index 3 gives stage 4. Both pointers are used again after the second load, so these
    // doors must outlive it.
    CComponentDoor* next = Door(Place("DOOR_NEW"));
    CComponentDoor* out = Door(Place("DOOR_EXIT", kDoorAt + CVector3(0.0f, 0.0f, 20.0f)));
    ASSERT_TRUE(next && out);
    Steps(2);
    ASSERT_TRUE(next->IsOpen() && out->IsOpen());

    next->Travel();
    EXPECT_EQ(world.GetTransition().enter, 1);
    EXPECT_EQ(world.GetTransition().goBack, 0);
    EXPECT_EQ(world.GetTransition().stage, 4);
    // In group 0 the exit door sets the return, leave and run map flags together. After the load
    // with group 1 the return flag is the one that remains.
    out->Travel();
    EXPECT_EQ(world.GetTransition().enter, 0);
    EXPECT_EQ(world.GetTransition().goBack, 1);
    EXPECT_EQ(world.GetTransition().leave, 1) << "the first dungeon";
    EXPECT_EQ(world.GetTransition().advanceRunMap, 1);

    ASSERT_TRUE(load(1, 7));
    // A number worked out afresh from index 7 would be 8, so 4 shows that the first value was
    // kept.
    next->Travel();
    EXPECT_EQ(world.GetTransition().stage, 4) << "taken once and kept";
    out->Travel();
    EXPECT_EQ(world.GetTransition().goBack, 1);
    EXPECT_EQ(world.GetTransition().leave + world.GetTransition().advanceRunMap, 0);
}

TEST_F(DoorWorld, ThePromptOpensOnUseAndClosesBeyondTwoUnits)
{
    KeepClients(2);
    const CHandle<CEntity> entity = Place("DOOR_PROMPT");
    CComponentDoor* door = Door(entity);
    ASSERT_TRUE(door && Usable(entity) && Prompt(entity));
    world.GetPlayerManager()->SetPlayerState(1, PLAYER_STATE_ACTIVE);
    CEntity& avatar = Avatar(1);
    ASSERT_TRUE(avatar.IsPlayer());
    avatar.SetPosition(kDoorAt + CVector3(1.0f, 0.0f, 0.0f));
    Steps(2);
    // Empties the queues, so that the commands counted below were sent after this point.
    DrainAll();

    // The use goes to the compound, which has to hand it on to the door's own usable for the
    // prompt to open. The prompt is kept per slot, so slot 0 sees nothing of it.
    ASSERT_TRUE(Usable(entity)->Use(avatar.GetHandle()));
    EXPECT_TRUE(Prompt(entity)->IsPromptOpen(1));
    EXPECT_FALSE(Prompt(entity)->IsPromptOpen(0));
    const auto opened = Reliable(1, CComponentUsableDoor::kOpenCommand);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].commandPayload, IdBytes(entity));
    EXPECT_TRUE(Reliable(0, CComponentUsableDoor::kOpenCommand).empty());

    // 41 + 2 is exact in floating point, so the distance is exactly 2.0 and the check really tests
    // the limit itself. At 2.01 the prompt closes within one tick.
    avatar.SetPosition(kDoorAt + CVector3(2.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_TRUE(Prompt(entity)->IsPromptOpen(1)) << "2.0 is not beyond";
    EXPECT_TRUE(Reliable(1, CComponentUsableDoor::kCloseCommand).empty());
    avatar.SetPosition(kDoorAt + CVector3(2.01f, 0.0f, 0.0f));
    Tick();
    EXPECT_FALSE(Prompt(entity)->IsPromptOpen(1));
    const auto closed = Reliable(1, CComponentUsableDoor::kCloseCommand);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].commandPayload, IdBytes(entity));
}

// Both heroes stand inside and no enemy is near, so the disabling is what keeps the door shut.
// Wrong requests come first and must leave it disabled before the right one is sent.
TEST_F(DoorWorld, ADisabledDoorOpensOnlyForTheConfirmationOfAnOpenPrompt)
{
    KeepClients(2);
    const CHandle<CEntity> entity = Place("DOOR_PROMPT");
    const CHandle<CEntity> other = Place("DOOR_PROMPT", kDoorAt + CVector3(0.0f, 0.0f, 20.0f));
    CComponentDoor* door = Door(entity);
    ASSERT_NE(door, nullptr);
    const CHandle<CEntity> hero = Hero(0, kDoorAt + CVector3(1.0f, 0.0f, 0.0f));
    Hero(1, kDoorAt + CVector3(-1.0f, 0.0f, 0.0f));
    door->Disable();
    Steps(3);
    ASSERT_FALSE(door->IsOpen());
    // A travel may show as a pending level change or as a running countdown, and either counts.
    const auto travelled = [&] { return world.IsLevelChangePending() || world.IsCountdownRunning(); };

    // Nobody was prompted yet.
    Request(0, CComponentDoor::kConfirmCommand, IdBytes(entity));
    EXPECT_FALSE(door->IsDoorEnabled());
    ASSERT_TRUE(Usable(entity)->Use(hero));
    ASSERT_TRUE(Prompt(entity)->IsPromptOpen(0));
    // Another slot, a short request and another door's id change nothing.
    Request(1, CComponentDoor::kConfirmCommand, IdBytes(entity));
    // One byte of a two-byte id.
    Request(0, CComponentDoor::kConfirmCommand, {IdBytes(entity)[0]});
    // The sender's prompt is open at the first door, not at the one named here.
    Request(0, CComponentDoor::kConfirmCommand, IdBytes(other));
    EXPECT_FALSE(door->IsDoorEnabled());
    EXPECT_TRUE(Door(other)->IsDoorEnabled());
    EXPECT_FALSE(travelled());

    // No step runs between the request and the checks, so the confirmation itself has to enable
    // the door and start the travel.
    Request(0, CComponentDoor::kConfirmCommand, IdBytes(entity));
    EXPECT_TRUE(door->IsDoorEnabled());
    EXPECT_TRUE(travelled());
}

TEST_F(DoorWorld, ACorridorDoorPassesItsFirstActivationOnAndFollowsItsRoom)
{
    CComponentParamsMap params;
    // The door joins corridors 7 and 3 and stands in room 5, so each event below can be matched by
    // its number.
    params.AddParams(COMPONENT_AUTOMATIC_DOOR).SetInt("CORRIDOR_0_ID", 7);
    params.AddParams(COMPONENT_AUTOMATIC_DOOR).SetInt("CORRIDOR_1_ID", 3);
    const CHandle<CEntity> entity = Place("DOOR_AUTO", kDoorAt, 5, 0, params);
    CComponentAutomaticDoor* door = AutoDoor(entity);
    ASSERT_NE(door, nullptr);
    IComponent* physic = entity.Get()->GetComponent(COMPONENT_PHYSIC);
    Steps(1);
    EXPECT_TRUE(physic->IsEnabled());
    EXPECT_EQ(Word1(*door) & CComponentAutomaticDoor::kOpenBit, 0u);

    world.events.clear();
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_CORRIDOR, 3));
    const auto corridors = world.Events(WORLD_EVENT_ACTIVATE_CORRIDOR);
    // The first event is the 3 sent here, the second the 7 passed on by the door. If the 7 were
    // passed on in turn there would be a third, so an open door has to end the chain.
    ASSERT_EQ(corridors.size(), 2u);
    EXPECT_EQ(corridors[1].param, 7);
    EXPECT_TRUE(door->IsOpen());
    // IsOpen changes with the event, but the physics component follows in the next step.
    Steps(1);
    EXPECT_FALSE(physic->IsEnabled());
    EXPECT_NE(Word1(*door) & CComponentAutomaticDoor::kOpenBit, 0u);

    world.events.clear();
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_CORRIDOR, 3));
    EXPECT_EQ(world.Events(WORLD_EVENT_ACTIVATE_CORRIDOR).size(), 1u) << "already open: nothing passed on";

    // The door's own room starts, so it shuts and locks although a corridor had opened it.
    // Completing the room undoes both.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ACTIVATE_ROOM, 5));
    EXPECT_TRUE(door->IsLocked());
    EXPECT_NE(Word2(*door) & CComponentAutomaticDoor::kLockedBit, 0u);
    Steps(1);
    EXPECT_TRUE(physic->IsEnabled());
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, 5));
    EXPECT_TRUE(door->IsOpen());
    EXPECT_FALSE(door->IsLocked());
    EXPECT_EQ(Word2(*door) & CComponentAutomaticDoor::kLockedBit, 0u);
}

TEST_F(DoorLevelWorld, APlayerLeavesATwoRoomLevelThroughItsExitDoorOntoTheNextLevelsSpawn)
{
    KeepClients(1);
    InstallTwoRoomLevel();
    SLevelLoadRequest request;
    request.templateName = "TwoRooms";
    ASSERT_TRUE(world.GetLevelHolder()->LoadLevel(request));
    const CServerRandomDungeon* level = world.GetLevelHolder()->GetRandomDungeon();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->GetLayout().rooms.size(), 2u);
    EXPECT_EQ(world.GetStageIndex(), 0);
    const SDungeonPlacedEntity* exit = PlacedOf(*level, EDungeonPlacement::EXIT_DOOR);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->entity.Get()->GetName(), "DOOR_NEW") << "the main door is the set's first";
    EXPECT_NE(PlacedOf(*level, EDungeonPlacement::AUTOMATIC_DOOR), nullptr) << "the corridor's other end";
    EXPECT_NE(PlacedOf(*level, EDungeonPlacement::PLAYER_SPAWN), nullptr);
    const SDungeonPlacedEntity* foe = PlacedOf(*level, EDungeonPlacement::ENEMY);
    ASSERT_NE(foe, nullptr);
    // Copied because exit points into the list of the level that is about to be left.
    const CHandle<CEntity> door = exit->entity;
    CComponentDoor* exitDoor = Door(door);
    ASSERT_NE(exitDoor, nullptr);

    // The way out opens once the level's foe is dead and the player is there.
    Health(foe->entity)->Kill({});
    world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
    CEntity& avatar = Avatar(0);
    // Taken before the change, so its validity afterwards shows that the same avatar was carried
    // over.
    const CHandle<CEntity> hero = avatar.GetHandle();
    // The same half unit behind the door as in the trigger test, worked out from the direction the
    // level gave this door.
    const CVector3 trigger = door.Get()->GetPosition() - GetDirectionVector(door.Get()->GetDirectionIndex()) * 0.5f;
    avatar.Teleport(trigger);
    // At most 90 steps, three seconds, for the door to open and the next level to load. The loop
    // ends as soon as the stage number changes, so the avatar is checked close to its arrival.
    for (int i = 0; i < 90 && world.GetStageIndex() == 0; ++i)
        Step();

    ASSERT_GE(Travels(), 1u) << "the door never let the player through";
    const SLevelTransition& sent = world.GetTransition();
    EXPECT_EQ(sent.enter, 1);
    EXPECT_EQ(sent.stage, 1) << "the first level's number";
    EXPECT_EQ(world.GetStageIndex(), 1) << "the next level was not loaded";
    EXPECT_FALSE(world.IsLevelChangePending());
    const CServerRandomDungeon* next = world.GetLevelHolder()->GetRandomDungeon();
    ASSERT_NE(next, nullptr);
    // The old pointer is compared and not read, since its level has been left.
    EXPECT_NE(next, level);
    EXPECT_EQ(next->GetLevelRecord().GetTemplateName(), "TwoRooms");
    // Either a stale handle or an inactive entity counts as gone.
    EXPECT_FALSE(door.IsValid() && door.Get()->IsActive()) << "the old level's door is gone";
    ASSERT_NE(PlacedOf(*next, EDungeonPlacement::EXIT_DOOR), nullptr) << "the next level has its own way out";

    // On the new level's spawn, at the first slot's place beside it.
    ASSERT_TRUE(hero.IsValid());
    const CVector3 spawn = CellToWorld(next->GetLayout().spawnCells.front());
    EXPECT_NEAR(hero.Get()->GetPosition().x, spawn.x - 0.5f, 1e-3f);
    EXPECT_NEAR(hero.Get()->GetPosition().z, spawn.z - 0.5f, 1e-3f);
}
