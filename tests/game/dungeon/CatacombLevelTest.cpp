// The catacomb on a server world with the shipped archetypes: it places what
// its drawing marks, its entry room is safe to stand in and the way on opens
// as soon as the party comes in.

#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "tests/support/ShippedWorldTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class CatacombLevelTest : public TestSupport::CShippedWorldTest<> {
protected:
    void SetUp() override
    {
        CShippedWorldTest::SetUp();
        ASSERT_TRUE(world.StartGame());
        ASSERT_TRUE(world.ChangeLevel("Catacomb", 1));
        dungeon = dynamic_cast<const CServerRandomDungeon*>(world.GetRandomDungeon());
        ASSERT_NE(dungeon, nullptr);
    }

    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            world.Update(1.0f / 30.0f);
    }

    const CServerRandomDungeon* dungeon = nullptr;
};

TEST_F(CatacombLevelTest, EveryMarkOfTheDrawingIsPlacedInItsRoom)
{
    ASSERT_EQ(dungeon->GetLayout().rooms.size(), 3u);
    // Each mark's archetype, how often the drawing holds it and its room.
    const struct {
        const char* archetype;
        std::size_t count;
        std::int32_t zone;
    } marks[] = {
        {"SANCTUARY", 1, 0},       {"WISP", 1, 0},           {"SWIFT_FOUNTAIN", 1, 0},  {"TOME", 1, 0},
        {"SHOP", 1, 0},            {"VENDOR_ITEMBASE", 2, 0}, {"LASER_TOWER", 1, 1},    {"ELECTRIC_FENCE", 1, 1},
        {"FENCE_SWITCH", 1, 1},    {"FLOOR_SPIKES", 4, 1},    {"BLADE_TOWER", 1, 1},    {"SPIKE_BLOCK", 1, 1},
        {"CANNON_BOUNCER", 1, 1},  {"SKULL_TOTEM", 1, 1},     {"TOTEM_SLOW", 2, 1},     {"PLAGUE_VENT", 1, 1},
        {"PLAGUE_CAULDRON", 1, 1}, {"ALARM_BELL", 1, 1},      {"ENEMY_GUNNER", 1, 1},   {"ENEMY_SERPENT", 1, 1},
        {"ENEMY_GHOUL", 1, 1},     {"RUBBLE", 1, 1},          {"CHEST", 1, 1},          {"CANNON_CIRCLER", 1, 2},
        {"AMBUSH_CIRCLE", 1, 2},   {"HEALING_SPRING", 1, 2},
    };
    std::map<std::string, std::map<std::int32_t, std::size_t>> placed;
    for (const SDungeonPlacedEntity& entry : dungeon->GetPlacedEntities())
        if (const CEntity* entity = entry.entity.Get())
            ++placed[entity->GetArchetype()->GetName()][entity->GetZoneId()];
    for (const auto& mark : marks) {
        SCOPED_TRACE(mark.archetype);
        EXPECT_EQ(placed[mark.archetype][mark.zone], mark.count);
    }
}

TEST_F(CatacombLevelTest, AnAvatarAtTheEntryStandsUnharmedAndTheWayOnOpens)
{
    for (const SDungeonPlacedEntity& entry : dungeon->GetPlacedEntities()) {
        const CEntity* entity = entry.entity.Get();
        if (entry.zone == 0 && entity && entry.kind == EDungeonPlacement::ENEMY)
            ADD_FAILURE() << entity->GetArchetype()->GetName() << " waits in the entry room";
    }
    CPlayerList& players = *world.GetPlayerManager();
    players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
    Steps(1);
    CEntity* avatar = players.GetPlayerInSlot(0)->GetEntityHandle().Get();
    ASSERT_NE(avatar, nullptr);
    const auto* health = dynamic_cast<const CComponentTakeDamage*>(avatar->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(health, nullptr);
    const std::uint32_t full = health->GetHealth();
    // Twenty seconds at the spawn: nothing of the level reaches it there.
    Steps(600);
    EXPECT_EQ(health->GetHealth(), full);
    EXPECT_FALSE(health->IsDead());
    // The entry room holds no enemy: entered, it is cleared at once and its
    // corridor's door opens.
    const CComponentAutomaticDoor* door = nullptr;
    for (const SDungeonPlacedEntity& entry : dungeon->GetPlacedEntities()) {
        const CEntity* entity = entry.entity.Get();
        const auto* corridor = entity ? dynamic_cast<const CComponentAutomaticDoor*>(
                                            const_cast<CEntity*>(entity)->GetComponent(COMPONENT_AUTOMATIC_DOOR))
                                      : nullptr;
        if (corridor && corridor->GetCorridorIds().count(0))
            door = corridor;
    }
    ASSERT_NE(door, nullptr);
    world.RaiseZoneEntered(0);
    Steps(10);
    EXPECT_TRUE(door->IsOpen());
}

// The warding totems either side of the trap room's way hold a ray between
// them: one of the dead standing on it is slowed, one beside it is not.
TEST_F(CatacombLevelTest, TheWardingTotemsSlowTheDeadOnTheirRay)
{
    std::vector<CEntity*> totems;
    for (const SDungeonPlacedEntity& entry : dungeon->GetPlacedEntities())
        if (CEntity* entity = entry.entity.Get(); entity && entity->GetArchetype()->GetName() == "TOTEM_SLOW")
            totems.push_back(entity);
    ASSERT_EQ(totems.size(), 2u);
    const CVector3 between = (totems[0]->GetPosition() + totems[1]->GetPosition()) * 0.5f;
    // The dead are only stepped near a player: one stands a little off the way.
    CPlayerList& players = *world.GetPlayerManager();
    players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
    Steps(1);
    CEntity* avatar = players.GetPlayerInSlot(0)->GetEntityHandle().Get();
    ASSERT_NE(avatar, nullptr);
    avatar->MoveTo(between + CVector3(6.0f, 0.0f, 6.0f));
    world.RaiseZoneEntered(1);
    CEntityManager& entities = *world.GetEntityManager();
    const auto spawn = [&](const CVector3& at) {
        return entities.SpawnEntityWithDefaultTeam("ENEMY_GHOUL", at, {}, {}, 1, {}, 0, false, 0, 0);
    };
    const CHandle<CEntity> onRay = spawn(between);
    const CHandle<CEntity> aside = spawn(between + CVector3(0.0f, 0.0f, 4.0f));
    ASSERT_TRUE(onRay.Get() && aside.Get());
    const float speed = CComponentStats::Of(aside.Get())->GetStat(STAT_MOVEMENT_SPEED);
    Steps(10);
    ASSERT_TRUE(onRay.Get() && aside.Get());
    EXPECT_LT(CComponentStats::Of(onRay.Get())->GetStat(STAT_MOVEMENT_SPEED), speed * 0.9f);
    EXPECT_FLOAT_EQ(CComponentStats::Of(aside.Get())->GetStat(STAT_MOVEMENT_SPEED), speed);
}

} // namespace
