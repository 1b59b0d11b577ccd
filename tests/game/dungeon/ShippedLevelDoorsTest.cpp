// The shipped levels on a server world with the shipped archetypes: each
// places its player spawn and an exit door, and the crypt its corridor
// doors, so a player can leave every level.

#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/Entity.h"
#include "game/world/LevelHolder.h"
#include "game/world/World.h"
#include "tests/support/ShippedWorldTest.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests load shipped templates into the inherited world, so a case only names its template and
// then reads back what the level placed.
class ShippedLevelDoorsTest : public TestSupport::CShippedWorldTest<> {
protected:

    // Walks the level's placed entities and counts those that match in kind, exact name and
    // component all at once. An entry whose entity no longer resolves is passed over, so a result
    // of 1 stands for one living, correctly built entity and not just for a placement record.
    std::size_t Count(const CServerRandomDungeon& level, EDungeonPlacement kind, const char* name,
                      EComponentType component) const
    {
        std::size_t found = 0;
        for (const SDungeonPlacedEntity& entry : level.GetPlacedEntities()) {
            CEntity* entity = entry.entity.Get();
            if (entry.kind == kind && entity && entity->GetName() == name && entity->GetComponent(component))
                ++found;
        }
        return found;
    }

};

TEST_F(ShippedLevelDoorsTest, EveryShippedLevelPlacesItsSpawnAndAnOpenExitDoor)
{
    // The corridors flag only switches on the check for automatic doors. Hall is marked false and
    // is then simply not asked about them.
    const struct {
        const char* level;
        bool corridors;
    } cases[] = {{"Crypt", true}, {"Hall", false}, {"Catacomb", true}};
    for (const auto& c : cases) {
        SLevelLoadRequest request;
        request.levelIndex = 1;
        request.templateName = c.level;
        ASSERT_TRUE(world.GetLevelHolder()->LoadLevel(request)) << c.level;
        const CServerRandomDungeon* level = world.GetLevelHolder()->GetRandomDungeon();
        ASSERT_NE(level, nullptr) << c.level;
        EXPECT_EQ(Count(*level, EDungeonPlacement::PLAYER_SPAWN, "PLAYER_SPAWN", COMPONENT_PLAYERSPAWN), 1u)
            << c.level;
        // Fatal, unlike the spawn check above: without an exit door the loop below would have
        // nothing to look at and would pass.
        ASSERT_EQ(Count(*level, EDungeonPlacement::EXIT_DOOR, "EXIT_DOOR", COMPONENT_DOOR), 1u) << c.level;
        for (const SDungeonPlacedEntity& entry : level->GetPlacedEntities()) {
            if (entry.kind == EDungeonPlacement::EXIT_DOOR)
                EXPECT_FALSE(entry.disabled) << c.level << ": the way on is not kept shut";
        }
        // Only a lower bound is checked, so the number of corridor doors may differ from one
        // layout to the next.
        if (c.corridors)
            EXPECT_GT(Count(*level, EDungeonPlacement::AUTOMATIC_DOOR, "AUTOMATIC_DOOR", COMPONENT_AUTOMATIC_DOOR), 0u)
                << c.level;
    }
}

// Enemies stand outside the room the players enter; a single hall is all one
// room and keeps the enemies its drawing marks (the arena's four survival
// spawners among them).
TEST_F(ShippedLevelDoorsTest, ShippedLevelsPlaceTheirEnemiesOutsideTheEntryRoom)
{
    const struct {
        const char* level;
        // Chooses the kind of check as well as the number. With 0, each enemy must lie outside
        // zone 0 and at least one must exist; with 4, as for Survival, exactly four are wanted and
        // their zones are not looked at.
        std::size_t drawn; // 0 for a level of rooms
        const char* name;
    } cases[] = {{"Crypt", 0, nullptr}, {"Catacomb", 0, nullptr}, {"Hall", 2, nullptr},
                 {"Survival", 4, "ENEMY_SPAWNER_SURVIVAL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SLevelLoadRequest request;
        request.levelIndex = 1;
        request.templateName = c.level;
        ASSERT_TRUE(world.GetLevelHolder()->LoadLevel(request));
        const CServerRandomDungeon* level = world.GetLevelHolder()->GetRandomDungeon();
        ASSERT_NE(level, nullptr);
        std::size_t enemies = 0;
        for (const SDungeonPlacedEntity& entry : level->GetPlacedEntities()) {
            // Entities that no longer resolve stay out of the count, and the same test lets the
            // name be read below without a null pointer.
            if (entry.kind != EDungeonPlacement::ENEMY || !entry.entity.Get())
                continue;
            ++enemies;
            if (c.name)
                EXPECT_EQ(entry.entity.Get()->GetName(), c.name);
            if (c.drawn == 0)
                EXPECT_NE(entry.zone, 0) << "an enemy in the entry room";
        }
        // A level of rooms needs at least one enemy, or the zone check in the loop would pass by
        // never running.
        if (c.drawn == 0)
            EXPECT_GT(enemies, 0u);
        else
            EXPECT_EQ(enemies, c.drawn);
    }
}

} // namespace
