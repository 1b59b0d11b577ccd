// The server world's steps beside its tick: the rewind and replay of lag
// compensation, the debug drawing of its parts, the players' placement at a
// stage entry and the archetype hot reload over the world's own avatars.
#include "game/components/Component.h"
#include "game/components/ComponentSet.h"
#include "game/rules/DropManager.h"
#include "game/rules/DropManagerDef.h"
#include "game/rules/DropType.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/world/PlayerTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ComponentTest::Entries;
using ComponentTest::Log;

constexpr float kTick = 1.0f / 30.0f;

class WorldStepTest : public PlayerTest::PlayerWorld {
protected:
    static std::vector<int> Types(const CHandle<CEntity>& entity)
    {
        std::vector<int> types;
        if (const CComponentSet* set = entity.Get()->GetComponentSet()) {
            for (const IComponent* component : set->GetComponents())
                types.push_back(component->GetType());
        }
        return types;
    }
    // The ticks back of each re-simulation that the physics components heard.
    static std::vector<std::string> PhysicsReplays()
    {
        std::vector<std::string> ticks;
        const std::string prefix = "UpdateExtrapolate " + std::to_string(COMPONENT_PHYSIC) + " ";
        for (const std::string& entry : Entries("UpdateExtrapolate")) {
            if (entry.rfind(prefix, 0) == 0)
                ticks.push_back(entry.substr(prefix.size()));
        }
        return ticks;
    }
};

TEST_F(WorldStepTest, ALateInputRewindsTheEntitiesAndReplaysEachTickWithoutContacts)
{
    Players().PlacePlayersAt({100.0f, 0.0f, 100.0f});
    const CHandle<CEntity> player = Spawn("WORLD_PLAYER", {1.0f, 0.0f, -20.0f});
    // Two overlapping sensor spheres: any physics step with contacts reports them.
    const CHandle<CEntity> a = Spawn("WORLD_NO_EVADE", {-20.0f, 0.0f, 0.0f});
    const CHandle<CEntity> b = Spawn("WORLD_NO_EVADE", {-19.7f, 0.0f, 0.0f});
    for (int i = 1; i <= 10; ++i) {
        player.Get()->SetPosition(CVector3(static_cast<float>(i), 0.0f, -20.0f));
        world.Update(kTick);
    }
    ASSERT_TRUE(a.Get()->GetContacts().empty()) << "the tick's passes used them up";

    world.RewindEntities(3);
    EXPECT_FLOAT_EQ(player.Get()->GetPosition().x, 7.0f);
    Log().clear();
    for (std::uint32_t k = 3; k >= 1; --k) {
        world.ReplayTick(k, kTick);
        EXPECT_TRUE(a.Get()->GetContacts().empty()) << k;
        EXPECT_TRUE(b.Get()->GetContacts().empty()) << k;
    }
    EXPECT_EQ(PhysicsReplays(), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FALSE(Entities().IsResimulating());
    // The same pair does report through a step with contacts.
    world.GetPhysicWorld()->Step(kTick, true, true, CPhysicWorld::kEveryEntity);
    EXPECT_FALSE(a.Get()->GetContacts().empty());
}

// Tags each call with the part of the world that makes it: the drop crosses
// by their colour, the players' view boxes, the entities' spheres and
// velocity lines, and the library's wireframe for every other line. The tags
// go into the component log, so that the components' own drawing keeps its
// place among them.
class CPartDrawer final : public TestSupport::CNullDbgDraw {
public:
    void DrawLine(const CVector3&, const CVector3&, const CColor& colour) override
    {
        if (colour.r == 1.0f && colour.g == 0.8f && colour.b == 0.1f)
            Log().push_back("drops");
        else if (colour.r == CColor::YELLOW.r && colour.g == CColor::YELLOW.g && colour.b == CColor::YELLOW.b)
            Log().push_back("entities");
        else
            Log().push_back("physics");
    }
    void DrawWireSphere(const CVector3&, float, const CColor&) override { Log().push_back("entities"); }
    void DrawOrientedBox(const COrientedBox&, const CColor&) override { Log().push_back("players"); }
};

std::vector<std::string> PartsInOrder()
{
    std::vector<std::string> parts;
    for (std::string entry : Log()) {
        if (entry.rfind("DebugDraw ", 0) == 0)
            entry = "entities";
        if (parts.empty() || parts.back() != entry)
            parts.push_back(entry);
    }
    return parts;
}

TEST_F(WorldStepTest, TheDebugDrawingGoesThroughEachPartInOrderAndOnlyWhenSwitchedOn)
{
    Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES {\n    { *ARCHETYPE \"WORLD_ENEMY\" *WEIGHT 1 }\n} }\n");
    ASSERT_TRUE(world.Init(1234, nullptr));
    Activate(0, {0.0f, 0.0f, 0.0f});
    Spawn("WORLD_NO_EVADE", {3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(world.GetDropDefs()->AcquireDropTypes(1u << DROP_TYPE_GOLD));
    world.GetDropManager()->SpawnDrops(1u << DROP_TYPE_GOLD, {5.0f, 0.0f, 5.0f}, {}, {}, nullptr, {});
    world.Update(kTick);
    CPartDrawer drawer;

    Log().clear();
    world.DebugDraw(drawer);
    EXPECT_TRUE(Log().empty()) << "every part draws only when asked";

    world.GetPhysicWorld()->SetDebugDraw(true);
    Entities().SetDebugDraw(true);
    Players().SetDebugDraw(true);
    world.GetDropManager()->SetDebugDraw(true);
    Log().clear();
    world.DebugDraw(drawer);
    EXPECT_EQ(PartsInOrder(), (std::vector<std::string>{"physics", "entities", "players", "drops"}));
    world.GetDropDefs()->ReleaseDropTypes(1u << DROP_TYPE_GOLD);
}

TEST_F(WorldStepTest, PlayersArePlacedAtAStageEntryDrawnWithTheWorldsGenerator)
{
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot)
        Players().PlacePlayer(slot, {-50.0f, 0.0f, -50.0f}, false);
    // Without a level there is no entry: nobody moves.
    world.PlacePlayersAtStageEntry();
    EXPECT_FLOAT_EQ(Avatar(0).GetPosition().x, -50.0f);

    const CRandomDungeon& dungeon = LoadDungeon();
    CRandom expectedRandom = world.GetRandom();
    CVector3 entry;
    bool found = false;
    dungeon.GetStageDestination(entry, expectedRandom, -1, found);
    ASSERT_TRUE(found);
    world.PlacePlayersAtStageEntry();
    // The world's generator made the draw, and the players stand around it.
    EXPECT_EQ(world.GetRandom().Next(), expectedRandom.Next());
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const CVector3& at = Avatar(slot).GetPosition();
        EXPECT_NEAR(at.x, entry.x, 0.5f);
        EXPECT_NEAR(at.z, entry.z, 0.5f);
        EXPECT_EQ(Avatar(slot).GetStageIndex(), dungeon.GetStageIndex());
    }
}

TEST_F(WorldStepTest, AHotReloadOfThePlayersArchetypeRebuildsTheAvatarsInPlace)
{
    EXPECT_TRUE(world.ReloadChangedArchetypes()) << "nothing changed";
    std::vector<CHandle<CEntity>> avatars;
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot)
        avatars.push_back(Player(slot).GetEntityHandle());
    const std::uint16_t firstId = avatars[0].Get()->GetId();
    const int priorityWas = avatars[0].Get()->GetPriority();
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY");
    const IComponent* enemyPhysic = enemy.Get()->GetComponent(COMPONENT_PHYSIC);

    std::ifstream in(DataPath("Archetypes/Test/Player.def"));
    std::stringstream text;
    text << in.rdbuf() << "*PRIORITY " << priorityWas + 4 << "\n";
    Rewrite("Archetypes/Test/Player.def", text.str());
    Log().clear();
    EXPECT_TRUE(world.ReloadChangedArchetypes());
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(avatars[slot].IsValid());
        EXPECT_EQ(Player(slot).GetEntityHandle(), avatars[slot]);
        EXPECT_EQ(avatars[slot].Get()->GetPriority(), priorityWas + 4);
        EXPECT_EQ(avatars[slot].Get()->GetOwnerPlayerIndex(), slot);
    }
    EXPECT_EQ(avatars[0].Get()->GetId(), firstId);
    // The enemy's archetype did not change: its components were left alone.
    ASSERT_TRUE(enemy.IsValid());
    EXPECT_EQ(enemy.Get()->GetComponent(COMPONENT_PHYSIC), enemyPhysic);
    EXPECT_TRUE(server.destroyed.empty()) << "no client drops a rebuilt entity";
}

// An edit that makes two bases each other's keeps the players and the
// enemies in the session, their handles and ids unchanged, until the file is
// mended and a later reload rebuilds them.
TEST_F(WorldStepTest, AReloadBrokenByACycleKeepsTheAvatarsAndEnemiesUntilTheFileIsMended)
{
    std::vector<CHandle<CEntity>> avatars;
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot)
        avatars.push_back(Player(slot).GetEntityHandle());
    const CHandle<CEntity> enemy = Spawn("ENEMY", {2.0f, 0.0f, 2.0f});
    ASSERT_TRUE(enemy.IsValid());
    const std::uint16_t enemyId = enemy.Get()->GetId();
    const std::vector<int> avatarTypes = Types(avatars[0]);
    const std::vector<int> enemyTypes = Types(enemy);
    ASSERT_FALSE(avatarTypes.empty());
    ASSERT_FALSE(enemyTypes.empty());

    std::ifstream in(DataPath("Archetypes/Test/BaseActor.def"));
    std::stringstream good;
    good << in.rdbuf();
    Rewrite("Archetypes/Test/BaseActor.def", good.str() + "*BASE_ARCHETYPE \"ENEMY\"\n");
    EXPECT_FALSE(world.ReloadChangedArchetypes());
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(avatars[slot].IsValid());
        EXPECT_EQ(Player(slot).GetEntityHandle(), avatars[slot]);
    }
    ASSERT_TRUE(enemy.IsValid());
    EXPECT_EQ(enemy.Get()->GetId(), enemyId);
    EXPECT_TRUE(Types(enemy).empty()) << "it waits without components";
    EXPECT_TRUE(server.destroyed.empty()) << "no client drops an entity that waits";
    // A new one of the broken archetype fails now, and the world steps on.
    EXPECT_FALSE(Spawn("ENEMY").IsValid());
    world.Update(kTick);
    EXPECT_FALSE(world.ReloadChangedArchetypes()) << "nothing mended yet";

    Rewrite("Archetypes/Test/BaseActor.def", good.str() + "*PRIORITY 5\n");
    EXPECT_TRUE(world.ReloadChangedArchetypes());
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(avatars[slot].IsValid());
        EXPECT_EQ(Types(avatars[slot]), avatarTypes);
        EXPECT_EQ(avatars[slot].Get()->GetOwnerPlayerIndex(), slot);
    }
    ASSERT_TRUE(enemy.IsValid());
    EXPECT_EQ(Types(enemy), enemyTypes);
    EXPECT_TRUE(Spawn("ENEMY").IsValid());
    EXPECT_TRUE(server.destroyed.empty());
}

// An entity whose destruction is pending still ends its tick: its contacts
// and frame state are handled and its tick goes into the history, and only
// then does it go.
TEST_F(WorldStepTest, ADoomedEntityEndsAndRecordsItsLastTickBeforeItGoes)
{
    const CHandle<CEntity> doomed = Spawn("WORLD_NO_EVADE", {3.0f, 0.0f, 3.0f});
    world.Update(kTick);
    Log().clear();
    world.Update(kTick);
    const std::size_t ticks = Entries("OnNetworkTick").size();
    const std::size_t cleared = Entries("ClearFrameState").size();
    ASSERT_GT(ticks, 0u);
    ASSERT_GT(cleared, 0u);

    Entities().DestroyEntityByHandle(doomed, true, false);
    Log().clear();
    world.Update(kTick);
    EXPECT_EQ(doomed.Get(), nullptr);
    EXPECT_EQ(Entries("OnNetworkTick").size(), ticks);
    EXPECT_EQ(Entries("ClearFrameState").size(), cleared);
}

TEST_F(WorldStepTest, TheFloorAndZoneQueriesReadTheCurrentDungeon)
{
    const CVector3 farAway(-500.0f, 0.0f, -500.0f);
    EXPECT_FALSE(world.CWorld::IsOffFloor(farAway)) << "no level: nothing is off the floor";
    EXPECT_FALSE(world.IsOutsideZone(farAway, 0));

    const CRandomDungeon& dungeon = LoadDungeon();
    const CVector3 inRoom = RoomCellCentre(dungeon);
    const std::int32_t room = dungeon.GetRoomIdAt(inRoom);
    const CVector3 inOtherRoom = RoomCellCentre(dungeon, room);
    const std::int32_t otherRoom = dungeon.GetRoomIdAt(inOtherRoom);
    ASSERT_NE(room, otherRoom);
    EXPECT_TRUE(world.CWorld::IsOffFloor(farAway));
    EXPECT_FALSE(world.CWorld::IsOffFloor(inRoom));
    EXPECT_FALSE(world.IsOutsideZone(inRoom, room));
    EXPECT_TRUE(world.IsOutsideZone(inOtherRoom, room));
    EXPECT_TRUE(world.IsOutsideZone(inRoom, otherRoom));
    EXPECT_FALSE(world.IsOutsideZone(inOtherRoom, -1)) << "an entity of no zone";
    // A floor cell of no room joins the rooms: walking through it is not leaving.
    bool corridorSeen = false;
    for (std::int32_t y = 0; y < dungeon.GetHeight() && !corridorSeen; ++y) {
        for (std::int32_t x = 0; x < dungeon.GetWidth() && !corridorSeen; ++x) {
            const CVector3 centre(x * 2.0f + 1.0f, 0.0f, y * 2.0f + 1.0f);
            if (dungeon.GetRoomIdAt(centre) < 0 && !dungeon.IsOffGrid(centre)) {
                corridorSeen = true;
                EXPECT_FALSE(world.IsOutsideZone(centre, room));
            }
        }
    }
    EXPECT_TRUE(corridorSeen);
}

// Every step outside the tick is safe on a world that was never built, whose
// Init failed, or that was cleared.
TEST(WorldStepsWithoutAWorld, DoNothingBeforeInitAfterAFailedInitAndAfterClear)
{
    TestSupport::CNullDbgDraw drawer;
    const auto runEveryStep = [&](CWorld& world) {
        world.RewindEntities(3);
        world.ReplayTick(3, kTick);
        world.DebugDraw(drawer);
        world.PlacePlayersAtStageEntry();
        world.UpdateLevelHolder(kTick);
        world.UpdateDungeonMaster(kTick);
        EXPECT_FALSE(world.ReloadChangedArchetypes());
    };
    CWorld fresh;
    runEveryStep(fresh);
    CWorld cleared;
    cleared.Clear();
    runEveryStep(cleared);
}

TEST_F(WorldStepTest, AHalfBuiltWorldTakesEveryStepWithoutHarm)
{
    // No PLAYER archetype: Init stops at the players, after the entities.
    Rewrite("Archetypes/Test/Player.def", "*NAME \"NOT_A_PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n");
    ASSERT_FALSE(world.Init(1234, nullptr));
    ASSERT_NE(world.GetEntityManager(), nullptr);
    TestSupport::CNullDbgDraw drawer;
    world.RewindEntities(3);
    world.ReplayTick(3, kTick);
    world.DebugDraw(drawer);
    world.PlacePlayersAtStageEntry();
    world.UpdateLevelHolder(kTick);
    world.UpdateDungeonMaster(kTick);
    world.ReloadChangedArchetypes();
    world.Clear();
    EXPECT_EQ(world.GetEntityManager(), nullptr);
}

} // namespace
