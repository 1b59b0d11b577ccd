// The shipped content as one set: every archetype loads, resolves and
// acquires on a server world; every name the code spawns exists; and no two
// components of one entity write the same bit of its snapshot record, so
// none overwrites what another tells the client.

#include "game/components/Component.h"
#include "game/components/ComponentLevelStats.h"
#include "game/components/ComponentSet.h"
#include "game/components/combat/ComponentPhysic.h"
#include "core/math/MathUtils.h"
#include "game/world/Entity.h"
#include "game/world/Player.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "tests/support/ShippedWorldTest.h"
#include "tests/support/SnapshotBits.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bits = TestSupport::SnapshotBits;
using TestSupport::EntityOwnBits;
using TestSupport::Overlap;
using TestSupport::TouchedBits;

std::string TypeLabel(const IComponent& component)
{
    return "component type " + std::to_string(static_cast<int>(component.GetType()));
}

std::string ReadSource(const std::string& relative)
{
    std::ifstream in(std::string(FJT_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every *NAME "X" of a definition file.
std::vector<std::string> NamesIn(const std::string& text)
{
    std::vector<std::string> names;
    static const std::regex name(R"re(\*NAME\s+"([^"]+)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

class ContentSetTest : public TestSupport::CShippedWorldTest<> {
protected:
    void SetUp() override
    {
        CShippedWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
    }
};

TEST_F(ContentSetTest, EveryListedArchetypeLoadsResolvesAndAcquires)
{
    CArchetypeManager* archetypes = world.GetArchetypeManager();
    ASSERT_GT(archetypes->GetArchetypeCount(), 0u);
    for (std::uint16_t id = 0; id < archetypes->GetArchetypeCount(); ++id) {
        const CArchetype* archetype = archetypes->GetArchetype(id);
        ASSERT_NE(archetype, nullptr) << "id " << id;
        SCOPED_TRACE(archetype->GetName());
        EXPECT_TRUE(archetypes->AcquireArchetype(id));
        archetypes->ReleaseArchetype(id);
    }
}

// The names the code spawns or acquires by their fixed text, and what the
// preload list keeps for it.
TEST_F(ContentSetTest, EveryNameTheCodeSpawnsExists)
{
    std::vector<std::string> names = {
        "PLAYER", "PROJ_PLAYER", "PROJ_ENEMY", "ATTACK", "ENEMY_ATTACK", "ENEMY_GRUNT", "ENEMY_ARCHER",
        "ENEMY_BT", "ENEMY_AT", "CHEST", "GOLD", "HEALTHPOTION", "WEAPON_TRIPLE", "JUVO_RELIC",
        "BERSERKER_FX", "PLAYER_DEAD_FX", "STEADY_SHOT_FX", "PROJ_HOMINGMISSILE", "GOLD_WELL", "GOLD_DUMMY",
        "EXPLOSION_TAVORAK", "EXPLOSION_TEAR", "EXPLOSION_TEAR_SELF", "POISONFIELD", "PROJ_ORBIT_ENEMY_FIRE",
        "TARGET_MARK"};
    for (const std::string& preloaded : NamesIn(ReadSource("data/Archetypes/Preload.def")))
        names.push_back(preloaded);
    for (const std::string& name : names)
        EXPECT_NE(world.GetArchetypeManager()->FindArchetype(name), nullptr) << name;
}

// Each archetype spawned beside the player and stepped; every bit each of
// its components wrote, at spawn and after a second, is its own.
TEST_F(ContentSetTest, NoTwoWritersOfAnEntityShareASnapshotBit)
{
    CArchetypeManager* archetypes = world.GetArchetypeManager();
    CEntityManager* entities = world.GetEntityManager();
    const Bits entityBits = EntityOwnBits();
    std::vector<std::string> spawned;
    for (std::uint16_t id = 0; id < archetypes->GetArchetypeCount(); ++id) {
        CArchetype* archetype = archetypes->GetArchetype(id);
        ASSERT_NE(archetype, nullptr);
        SCOPED_TRACE(archetype->GetName());
        const CHandle<CEntity> made =
            entities->SpawnEntityWithDefaultTeam(archetype->GetName(), {3.0f, 0.0f, 0.0f}, {}, {}, -1, {}, 0,
                                                 false, 0, 0);
        if (!made.Get())
            continue;  // spawned only by its owner, with its parameters
        spawned.push_back(archetype->GetName());
        // By creation index: the entity may be gone before the comparison.
        std::map<std::size_t, std::pair<std::string, Bits>> touched;
        for (int step = 0; step < 31 && made.Get(); ++step) {
            if (step == 0 || step == 30) {
                CComponentSet* set = made.Get()->GetComponentSet();
                ASSERT_NE(set, nullptr);
                for (std::size_t i = 0; i < set->GetComponents().size(); ++i) {
                    IComponent* component = set->GetComponents()[i];
                    const Bits bits = TouchedBits([&](SNetEntityState& state) { component->WriteSnapshot(state); });
                    auto& [label, all] = touched[i];
                    label = TypeLabel(*component);
                    for (std::size_t b = 0; b < all.size(); ++b)
                        all[b] |= bits[b];
                }
            }
            world.Update(1.0f / 30.0f);
        }
        for (auto first = touched.begin(); first != touched.end(); ++first) {
            const auto& [firstName, firstBits] = first->second;
            const std::string againstEntity = Overlap(firstBits, entityBits);
            EXPECT_TRUE(againstEntity.empty()) << firstName << " writes the entity's own" << againstEntity;
            for (auto second = std::next(first); second != touched.end(); ++second) {
                const std::string shared = Overlap(firstBits, second->second.second);
                EXPECT_TRUE(shared.empty()) << firstName << " and " << second->second.first << " share" << shared;
            }
        }
        if (made.Get())
            entities->DestroyEntity(made.Get(), false, false);
        world.Update(1.0f / 30.0f);
    }
    // Only what needs an owner's parameters stays out.
    EXPECT_GE(spawned.size() * 4, std::size_t(archetypes->GetArchetypeCount()) * 3) << ::testing::PrintToString(spawned);
}

} // namespace

namespace {

// The avatar holding fire for two seconds: its shots come several a second
// and fly far enough in their lifetime to cross a room.
TEST_F(ContentSetTest, ThePlayersHeldFireShootsOftenAndFar)
{
    CPlayerList* players = world.GetPlayerManager();
    CEntity* avatar = players->GetPlayerInSlot(0)->GetEntityHandle().Get();
    ASSERT_NE(avatar, nullptr);
    SPlayerInput input;
    input.fireAmount = 255;
    input.facingAngle = FloatToHalf(90.0f); // along +x
    std::set<std::uint16_t> shots;
    float fastest = 0.0f;
    for (int step = 0; step < 60; ++step) {
        players->SetPlayerInput(0, input);
        world.Update(1.0f / 30.0f);
        for (std::uint16_t id = 0; id < 512; ++id) {
            CEntity* entity = world.GetEntityManager()->GetEntityById(id).Get();
            if (!entity || entity->GetName() != "PROJ_PLAYER")
                continue;
            shots.insert(id);
            if (auto* physic = static_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)))
                fastest = std::max(fastest, physic->GetLinearVelocity().Length());
        }
    }
    const auto* stats = static_cast<CComponentLevelStats*>(avatar->GetComponent(COMPONENT_LEVEL_STATS));
    ASSERT_NE(stats, nullptr);
    EXPECT_GE(stats->GetCounters().shots, 4u);
    EXPECT_FALSE(shots.empty());
    // Two seconds of flight cover at least the 20 units of a room.
    EXPECT_GE(fastest * 2.0f, 20.0f);
}

// Shots pass through the side that fired them: an avatar walking the way it
// shoots keeps its shots in the air instead of losing each on its own hit
// volume the step after it is fired.
TEST_F(ContentSetTest, AWalkingPlayersShotsFlyOnThroughItsOwnHitVolume)
{
    CPlayerList* players = world.GetPlayerManager();
    SPlayerInput input;
    input.fireAmount = 255;
    input.facingAngle = FloatToHalf(90.0f); // along +x
    input.moveAngle = FloatToHalf(90.0f);
    input.moveAmount = 255;
    std::size_t flying = 0;
    for (int step = 0; step < 45; ++step) {
        players->SetPlayerInput(0, input);
        world.Update(1.0f / 30.0f);
        flying = 0;
        for (std::uint16_t id = 0; id < 512; ++id)
            if (CEntity* entity = world.GetEntityManager()->GetEntityById(id).Get(); entity && entity->GetName() == "PROJ_PLAYER")
                ++flying;
    }
    // Four a second, each alive for two seconds unless it meets something.
    EXPECT_GE(flying, 4u);
}

// A player 200 ms away: its shots carry the six ticks by which its actions
// lag, so that they hit where that player saw their targets.
TEST_F(ContentSetTest, ThePlayersShotsCarryItsDelayTicks)
{
    server.latency = 200;
    CPlayerList* players = world.GetPlayerManager();
    SPlayerInput input;
    input.fireAmount = 255;
    std::set<std::uint32_t> delays;
    for (int step = 0; step < 30; ++step) {
        players->SetPlayerInput(0, input);
        world.Update(1.0f / 30.0f);
        for (std::uint16_t id = 0; id < 512; ++id)
            if (CEntity* entity = world.GetEntityManager()->GetEntityById(id).Get(); entity && entity->GetName() == "PROJ_PLAYER")
                delays.insert(entity->GetDelayTicks());
    }
    EXPECT_EQ(delays, std::set<std::uint32_t>{6u});
}

} // namespace
// The hand-drawn level loads on the shipped server and places what it draws:
// each mark's archetype in its room's zone, the corridor's door between the
// rooms and the exit door at its cell.
TEST_F(ContentSetTest, TheDrawnLevelPlacesItsMarksAndDoorsInTheirRooms)
{
    ASSERT_TRUE(world.StartGame());
    ASSERT_TRUE(world.ChangeLevel("CONTENT_TEST", 1));
    const auto* dungeon = dynamic_cast<const CServerRandomDungeon*>(world.GetRandomDungeon());
    ASSERT_NE(dungeon, nullptr);
    ASSERT_EQ(dungeon->GetLayout().rooms.size(), 2u);
    // Drawing cell (x, y) is grid cell (x + 5, y + 5).
    struct SExpected {
        const char* archetype;
        CIntVector2 cell;
        std::int32_t zone;
    };
    const SExpected expected[] = {
        {"PLAYER_SPAWN", {6, 9}, 0},     {"ENEMY_GRUNT", {14, 8}, 0},   {"ENEMY_GRUNT", {14, 10}, 0},
        {"ENEMY_ARCHER", {23, 7}, 0},    {"HEALTHPOTION", {20, 9}, 0},  {"CHEST", {18, 11}, 0},
        {"ENEMY_BT", {8, 24}, 1},        {"ENEMY_AT", {23, 24}, 1},     {"AUTOMATIC_DOOR", {15, 14}, kRoomIdNone},
        {"EXIT_DOOR", {16, 26}, kRoomIdNone},
    };
    std::vector<const SDungeonPlacedEntity*> placed;
    for (const SDungeonPlacedEntity& entry : dungeon->GetPlacedEntities())
        placed.push_back(&entry);
    for (const SExpected& want : expected) {
        SCOPED_TRACE(want.archetype);
        const auto found = std::find_if(placed.begin(), placed.end(), [&](const SDungeonPlacedEntity* entry) {
            const CEntity* entity = entry->entity.Get();
            return entity && entity->GetArchetype()->GetName() == want.archetype && entry->cell == want.cell;
        });
        ASSERT_NE(found, placed.end()) << "at " << want.cell.x << "," << want.cell.y;
        EXPECT_EQ((*found)->entity.Get()->GetZoneId(), want.zone);
        placed.erase(found);
    }
    EXPECT_TRUE(placed.empty()) << placed.size() << " more, the first " << placed.front()->entity.Get()->GetArchetype()->GetName();

    // The corridor's door opens once the first room is cleared.
    CEntity* door = nullptr;
    for (const SDungeonPlacedEntity& entry : dungeon->GetPlacedEntities())
        if (entry.kind == EDungeonPlacement::AUTOMATIC_DOOR)
            door = entry.entity.Get();
    ASSERT_NE(door, nullptr);
    const auto* corridor = dynamic_cast<const CComponentAutomaticDoor*>(door->GetComponent(COMPONENT_AUTOMATIC_DOOR));
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(corridor->GetCorridorIds(), (std::set<std::int32_t>{0}));
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i)
            world.Update(1.0f / 30.0f);
    };
    // No avatar stands in the room here: the world is told it was entered.
    steps(10);
    world.RaiseZoneEntered(0);
    ASSERT_EQ(world.GetCurrentZone(), 0);
    steps(10);
    EXPECT_FALSE(corridor->IsOpen());
    for (const SDungeonPlacedEntity& entry : dungeon->GetPlacedEntities()) {
        if (entry.zone == 0 && entry.entity.Get() && (entry.entity.Get()->GetTeam() & 0x0F) == 2)
            world.GetEntityManager()->DestroyEntityByHandle(entry.entity, true, false);
    }
    steps(2);
    EXPECT_TRUE(corridor->IsOpen());
}
