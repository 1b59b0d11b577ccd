// The shipped content as one set: every archetype loads, resolves and
// acquires on a server world; every name the code spawns exists; and no two
// components of one entity write the same bit of its snapshot record, so
// none overwrites what another tells the client.

#include "game/components/Component.h"
#include "game/components/ComponentSet.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "tests/support/ShippedContent.h"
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

using Bits = std::array<std::uint8_t, sizeof(SNetEntityState)>;

// Which bits of the record a writer changes: set on a cleared record or
// cleared on a filled one.
template <typename Write>
Bits TouchedBits(Write&& write)
{
    SNetEntityState cleared;
    SNetEntityState filled;
    std::memset(&cleared, 0x00, sizeof cleared);
    std::memset(&filled, 0xFF, sizeof filled);
    write(cleared);
    write(filled);
    Bits touched{};
    const auto* zero = reinterpret_cast<const std::uint8_t*>(&cleared);
    const auto* ones = reinterpret_cast<const std::uint8_t*>(&filled);
    for (std::size_t i = 0; i < touched.size(); ++i)
        touched[i] = static_cast<std::uint8_t>(zero[i] | static_cast<std::uint8_t>(~ones[i]));
    return touched;
}

template <typename Field>
void MarkField(Bits& bits, const Field SNetEntityState::*member, std::uint64_t mask = ~0ull)
{
    SNetEntityState probe;
    const std::size_t offset = reinterpret_cast<const std::uint8_t*>(&(probe.*member)) -
                               reinterpret_cast<const std::uint8_t*>(&probe);
    for (std::size_t i = 0; i < sizeof(Field); ++i)
        bits[offset + i] |= static_cast<std::uint8_t>(mask >> (8 * i));
}

// What the entity writes itself, around its components.
Bits EntityOwnBits()
{
    Bits bits{};
    MarkField(bits, &SNetEntityState::flags,
              SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible | SNetEntityState::kFlagAiming |
                  SNetEntityState::kFlagTeleport0 | SNetEntityState::kFlagTeleport1 |
                  SNetEntityState::kFlagAppearing | SNetEntityState::kFlagLagCorrection |
                  SNetEntityState::kFlagRefreshed);
    MarkField(bits, &SNetEntityState::flags2,
              SNetEntityState::kFlag2FollowParent | SNetEntityState::kFlag2RotateWithParent);
    MarkField(bits, &SNetEntityState::position);
    MarkField(bits, &SNetEntityState::archetypeId);
    MarkField(bits, &SNetEntityState::yaw);
    MarkField(bits, &SNetEntityState::yawSpeed);
    MarkField(bits, &SNetEntityState::parentId);
    MarkField(bits, &SNetEntityState::creationLevel);
    MarkField(bits, &SNetEntityState::directionIndex);
    MarkField(bits, &SNetEntityState::team);
    MarkField(bits, &SNetEntityState::ownerPlayerIndex);
    return bits;
}

std::string Overlap(const Bits& a, const Bits& b)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] & b[i])
            out << " byte " << i << " mask 0x" << std::hex << int(a[i] & b[i]) << std::dec;
    return out.str();
}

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

class ContentSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::OpenShippedContent(scratch));
        world.SetServer(&server);
        ASSERT_TRUE(world.Init(7, nullptr));
        world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
    }
    void TearDown() override
    {
        world.Clear();
        DestroyFileSystem();
    }

    FilesTest::CScratch scratch;
    TestSupport::CRecordingWorldServer server;
    CWorld world;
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
