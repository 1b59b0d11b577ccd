/*
 * Drives a dungeon instance map through creation, stage changes, failed builds and teardown, over
 * a fixture world whose services object logs its calls as strings. Each test fills a context with
 * pointers into that world, makes a map for a level number, selects a group and then creates a
 * level by template name. The order of the logged calls is a large part of what is checked, along
 * with the bodies and entities left in the world. Tests clear the log between steps, so an
 * expected list covers just the step before it.
 */
#include "game/dungeon/DungeonInstance.h"

#include "game/dungeon/DungeonEntityStages.h"

#include "tests/game/dungeon/DungeonLayoutTestUtil.h"
#include "tests/game/dungeon/ServerDungeonTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ServerDungeonTest;

namespace {

class DungeonInstanceTest : public ServerDungeonWorld {
protected:
    // The pointers are borrowed from the fixture, so a map made from this context must not outlive
    // the fixture's world. One services object plays two parts: it supplies the service callbacks
    // and acts as the template source.
    SDungeonInstanceContext Context()
    {
        SDungeonInstanceContext context;
        context.physics = &physics;
        context.entities = entities.get();
        context.archetypes = &manager;
        context.services = services.Services();
        context.templates = &services;
        context.act = "SINGLEPLAYER";
        context.levelType = LEVEL_TYPE_DUNGEON;
        return context;
    }
    // Selects group 0 so the map is ready for Create. The check is an EXPECT because a fatal
    // ASSERT can't be used in a function that returns a value. The default level 3 comes back as
    // levelIndex in the level record.
    std::unique_ptr<CDungeonInstanceMap> MakeMap(const SDungeonInstanceContext& context, std::uint32_t level = 3)
    {
        auto map = std::make_unique<CDungeonInstanceMap>(context, level);
        EXPECT_TRUE(map->Select(0));
        return map;
    }
    // The map goes first, while the physics and entities its context points at still exist. Left
    // to the destructor, it would be destroyed after the base class had torn the world down.
    void TearDown() override
    {
        map.reset();
        ServerDungeonWorld::TearDown();
    }

    std::unique_ptr<CDungeonInstanceMap> map;
};

TEST_F(DungeonInstanceTest, CreateClearsTheOldLevelBuildsAndHandsTheRecordOn)
{
    map = MakeMap(Context());
    // Selecting a group builds nothing: until Create there is no zone logic and no stage to
    // advance from.
    EXPECT_FALSE(map->HasZoneLogic());
    EXPECT_FALSE(map->NextStage());
    ASSERT_TRUE(map->Create("TestCrypt"));
    ASSERT_EQ(map->GetInstanceCount(), 1u);
    CDungeonInstance* instance = map->GetCurrent();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetCurrentStage(), 0);
    // The party enters at the level's first entry, not where it stood.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"DestroyAll", "BeginLevelLoad TestCrypt", "PlacePlayers"}));
    // The entry is compared with the first spawn cell turned into world coordinates, so players
    // can be placed only after the layout exists. That is why PlacePlayers is the last of the
    // three calls.
    ASSERT_EQ(services.entries.size(), 1u);
    ASSERT_FALSE(instance->GetDungeon()->GetLayout().spawnCells.empty());
    const CVector3 entry = CellToWorld(instance->GetDungeon()->GetLayout().spawnCells.front());
    EXPECT_FLOAT_EQ(services.entries.front().x, entry.x);
    EXPECT_FLOAT_EQ(services.entries.front().z, entry.z);
    // One Create sends one record. It carries the seed, stage, level index and template checksum,
    // and the block below shows that this is enough to rebuild the level.
    ASSERT_EQ(services.levelRecords.size(), 1u);
    const SLevelRecord& sent = services.levelRecords.front();
    EXPECT_EQ(sent.stage, 0);
    EXPECT_EQ(sent.levelIndex, 3);
    EXPECT_EQ(sent.levelType, LEVEL_TYPE_DUNGEON);
    EXPECT_EQ(sent.seed, instance->GetSeed());
    EXPECT_EQ(sent.templateCrc, instance->GetDungeon()->GetTemplates().dungeon.GetCrc());

    // A client reading the record builds the same cells.
    std::uint8_t bytes[SLevelRecord::kByteSize];
    // Goes through bytes instead of copying the struct, so that a field the generator needs but
    // Write leaves out would show up as different cells.
    sent.Write(bytes);
    SLevelRecord received;
    ASSERT_EQ(received.Read(bytes, sizeof(bytes)), ELevelRecordError::NONE);
    CRandomDungeon client(&manager);
    // Seed, level and stage come from the received record and not from the server's instance,
    // which keeps the two builds independent.
    ASSERT_TRUE(client.Generate(received, received.seed, received.levelIndex, received.stage, 0));
    EXPECT_EQ(DungeonLayoutTest::HashCells(client.GetLayout()),
              DungeonLayoutTest::HashCells(instance->GetDungeon()->GetLayout()));

    EXPECT_TRUE(map->HasZoneLogic());
    // Room 1 exists in the layout; -1 and 1000 stand for ids below and above the valid range and
    // must be refused.
    EXPECT_TRUE(map->MayActivateRoom(1));
    EXPECT_FALSE(map->MayActivateRoom(-1));
    EXPECT_FALSE(map->MayActivateRoom(1000));
    EXPECT_GT(entities->GetEntityCount(), 0u);
    // Sampled first because the check is relative: one Update and one UpdateLate together must
    // advance the path finder by exactly one tick, not two.
    const std::uint32_t ticks = instance->GetDungeon()->GetPathFinding()->GetTickCount();
    map->Update(0.03f);
    map->UpdateLate(0.03f);
    EXPECT_EQ(instance->GetDungeon()->GetPathFinding()->GetTickCount(), ticks + 1);

    // Zone completion reaches the dungeon's doors.
    map->OnZoneCompleted(0);
    EXPECT_FALSE(services.raisedIds.empty());

    // The same group creates again on its first instance; the old entities go.
    ASSERT_TRUE(map->Create("TestCrypt"));
    // The instance object is reused, so the pointer taken earlier stays good. Entity and body
    // totals equal to what the new dungeon placed show that nothing of the old build is left.
    EXPECT_EQ(map->GetInstanceCount(), 1u);
    EXPECT_EQ(map->GetCurrent(), instance);
    EXPECT_EQ(entities->GetEntityCount(), instance->GetDungeon()->GetPlacedEntities().size());
    EXPECT_EQ(physics.GetBodies().size(), instance->GetDungeon()->GetStaticBodyCount());
}

TEST_F(DungeonInstanceTest, AStageRoundTripParksAndRestoresTheFirstStage)
{
    map = MakeMap(Context());
    ASSERT_TRUE(map->Create("TestCrypt"));
    CDungeonInstance* instance = map->GetCurrent();
    const std::uint64_t firstCells = DungeonLayoutTest::HashCells(instance->GetDungeon()->GetLayout());
    // Handles are copied now because the dungeon's own list of placed entities is empty once the
    // stage has been restored.
    std::vector<CHandle<CEntity>> firstEntities;
    for (const SDungeonPlacedEntity& entry : instance->GetDungeon()->GetPlacedEntities())
        firstEntities.push_back(entry.entity);
    ASSERT_FALSE(firstEntities.empty());
    services.calls.clear();

    // r 0 takes the level's first STAGES entry.
    ASSERT_TRUE(map->Enter(0, 1, "", 0));
    EXPECT_EQ(instance->GetCurrentStage(), 1);
    EXPECT_EQ(instance->GetStageTemplate(1), "TestCave");
    EXPECT_EQ(instance->GetDungeon()->GetDungeonType(), DUNGEON_KIND_CAVE);
    EXPECT_FALSE(map->HasZoneLogic());
    EXPECT_EQ(services.calls, (std::vector<std::string>{"Store 0", "BeginLevelLoad TestCave", "PlacePlayers"}));
    // The entries and records are not cleared with the calls, so the latest one is read from the
    // back.
    EXPECT_EQ(WorldToCell(services.entries.back()), instance->GetDungeon()->GetLayout().spawnCells.front());
    EXPECT_EQ(services.levelRecords.back().stage, 1);
    // Only the new stage's bodies are in the world.
    EXPECT_EQ(physics.GetBodies().size(), instance->GetDungeon()->GetStaticBodyCount());

    services.calls.clear();
    // The current stage is parked before the earlier one is restored, so the two never share the
    // world.
    ASSERT_TRUE(map->ReturnToPrevious());
    EXPECT_EQ(instance->GetCurrentStage(), 0);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"Store 1", "Restore 0", "BeginLevelLoad TestCrypt",
                                                        "PlacePlayers"}));
    // The same cells, and nothing placed again: the parked entities come back.
    EXPECT_EQ(DungeonLayoutTest::HashCells(instance->GetDungeon()->GetLayout()), firstCells);
    EXPECT_TRUE(instance->GetDungeon()->GetPlacedEntities().empty());
    for (const CHandle<CEntity>& entity : firstEntities)
        EXPECT_TRUE(entity.IsValid());
    // Stage 0 has nothing before it, so a second return is refused.
    EXPECT_FALSE(map->ReturnToPrevious());

    // Back into stage 1: restored, on the template it was built from.
    services.calls.clear();
    // Both the name and the last argument differ from the first visit, but a stage that was
    // already built ignores them and keeps TestCave.
    ASSERT_TRUE(map->Enter(0, 1, "TestCrypt", 100));
    EXPECT_EQ(instance->GetStageTemplate(1), "TestCave");
    EXPECT_EQ(services.calls.at(1), "Restore 1");

    // Leaving discards every stage, the current one parked first: its restored
    // entities have no handles in the dungeon.
    services.calls.clear();
    map->Leave();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"Store 1", "Discard 0", "Discard 1"}));
    EXPECT_FALSE(instance->IsCreated());
    EXPECT_TRUE(physics.GetBodies().empty());
    // After Leave nothing is created, so even a stage request that worked before fails.
    EXPECT_FALSE(map->Enter(0, 1, "", 0));
}

TEST_F(DungeonInstanceTest, AFailedStageBuildLeavesTheCurrentStageAsItWas)
{
    map = MakeMap(Context());
    ASSERT_TRUE(map->Create("TestCrypt"));
    CDungeonInstance* instance = map->GetCurrent();
    // The pointer and the two counts are compared after each failure to show that the running
    // stage was neither replaced nor partly changed.
    CServerRandomDungeon* before = instance->GetDungeon();
    const std::size_t bodies = physics.GetBodies().size();
    const std::size_t count = entities->GetEntityCount();
    services.calls.clear();
    struct SCase {
        std::int32_t stage;
        const char* name;
    };
    // The first two cases fail on the name, an unknown one and one with a path in it. The last two
    // use a template that does build, which leaves the stage numbers 8 and -1 as the reason for
    // refusal.
    const SCase cases[] = {{1, "NoSuchTemplate"}, {1, "../TestCrypt"}, {8, "TestCave"}, {-1, "TestCave"}};
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(map->Enter(0, test.stage, test.name, 0));
        EXPECT_EQ(instance->GetCurrentStage(), 0);
        EXPECT_EQ(instance->GetDungeon(), before);
        EXPECT_EQ(physics.GetBodies().size(), bodies);
        EXPECT_EQ(entities->GetEntityCount(), count);
        // A failed build must not leave its name behind as the template of stage 1.
        EXPECT_TRUE(instance->GetStageTemplate(1).empty());
    }
    // An empty log means the failure is settled before anything is parked or announced. Create
    // follows the same rule: with an unknown name it does not even reach DestroyAll.
    EXPECT_TRUE(services.calls.empty());
    EXPECT_FALSE(map->Create("NoSuchTemplate"));
    EXPECT_EQ(instance->GetDungeon(), before);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(DungeonInstanceTest, WithoutANameOrStagesTheLevelInfoTablePicks)
{
    map = MakeMap(Context());
    // The cave names no stages: the table is asked with theme ANY and group 0.
    ASSERT_TRUE(map->Create("TestCave"));
    services.calls.clear();
    // No pick has been set yet, so the table is asked, gives no usable template and Enter fails
    // without storing the current stage.
    EXPECT_FALSE(map->Enter(0, 2, "", 50));
    EXPECT_EQ(services.calls, std::vector<std::string>{"Pick SINGLEPLAYER 3 2 13 0"});
    services.picked = "TestCrypt";
    services.calls.clear();
    ASSERT_TRUE(map->Enter(0, 2, "", 50));
    // Only the front is compared, since a successful build logs further calls after the pick.
    EXPECT_EQ(services.calls.front(), "Pick SINGLEPLAYER 3 2 13 0");
    EXPECT_EQ(map->GetCurrent()->GetStageTemplate(2), "TestCrypt");
}

TEST_F(DungeonInstanceTest, NextStageFollowsTheLevelsStagesUpToItsCount)
{
    map = MakeMap(Context());
    ASSERT_TRUE(map->Create("TestCrypt"));
    // TestGen has three stages; the crypt's only STAGES entry is the cave.
    ASSERT_TRUE(map->NextStage());
    EXPECT_EQ(map->GetCurrent()->GetStageTemplate(1), "TestCave");
    // Stages count from 0, so three stages allow two advances, 0 to 1 and 1 to 2. The third call
    // is refused and leaves stage 2 current.
    ASSERT_TRUE(map->NextStage());
    EXPECT_EQ(map->GetCurrent()->GetCurrentStage(), 2);
    EXPECT_FALSE(map->NextStage());
    EXPECT_EQ(map->GetCurrent()->GetCurrentStage(), 2);
    ASSERT_TRUE(map->ReturnToPrevious());
    EXPECT_EQ(map->GetCurrent()->GetCurrentStage(), 1);

    services.calls.clear();
    // The return from stage 2 made stage 1 current, so that one is parked first. Then all three
    // built stages are discarded in ascending order, including the already parked stage 2.
    map->ResetAll();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"Store 1", "Discard 0", "Discard 1", "Discard 2"}));
    EXPECT_TRUE(physics.GetBodies().empty());
    // With its instances gone the map can be given to another group, here 9, and starts without a
    // current instance.
    EXPECT_TRUE(map->Select(9));
    EXPECT_EQ(map->GetId(), 9u);
    EXPECT_EQ(map->GetInstanceCount(), 0u);
    EXPECT_EQ(map->GetCurrent(), nullptr);
}

TEST_F(DungeonInstanceTest, LevelDebugWritesEachBuiltLayout)
{
    SDungeonInstanceContext context = Context();
    context.levelDebug = true;
    context.saveFolder = scratch.Path("save/");
    // The level number names the debug file: level 5 writes Level_5.txt under DebugFiles in the
    // save folder.
    map = MakeMap(context, 5);
    ASSERT_TRUE(map->Create("TestCrypt"));
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("save/DebugFiles/Level_5.txt")));

    SDungeonInstanceContext quiet = Context();
    quiet.saveFolder = scratch.Path("quiet/");
    // The new map is constructed before the assignment destroys the old one, but Create runs only
    // after the old one is gone.
    map = MakeMap(quiet, 5);
    ASSERT_TRUE(map->Create("TestCrypt"));
    // Checks the folder and not the file: without the debug flag not even the directory may
    // appear.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("quiet/DebugFiles")));
}

// Through the entity manager itself: the first stage's entities leave the map
// while the second is played and come back under their ids.
TEST_F(DungeonInstanceTest, TheEntityManagerParksAndRestoresAStagesEntities)
{
    CEntityManagerStages stages(*entities);
    SDungeonInstanceContext context = Context();
    // Replaces just the stage service, so parking reaches the real entity manager while the other
    // services stay as the fixture set them.
    context.services.stages = &stages;
    map = MakeMap(context);
    ASSERT_TRUE(map->Create("TestCrypt"));
    // Ids are kept because the lookup by id is what must fail while the stage is parked and work
    // again afterwards.
    std::vector<std::uint16_t> firstIds;
    for (const SDungeonPlacedEntity& entry : map->GetCurrent()->GetDungeon()->GetPlacedEntities())
        if (const CEntity* entity = entry.entity.Get())
            firstIds.push_back(entity->GetId());
    ASSERT_FALSE(firstIds.empty());

    ASSERT_TRUE(map->Enter(0, 1, "", 0));
    EXPECT_TRUE(entities->HasStage(0));
    EXPECT_EQ(entities->GetParkedCount(0), firstIds.size());
    for (std::uint16_t id : firstIds)
        EXPECT_EQ(entities->GetEntityById(id).Get(), nullptr) << id;

    ASSERT_TRUE(map->ReturnToPrevious());
    // Restoring uses up the parked copy, so the manager no longer holds stage 0.
    EXPECT_FALSE(entities->HasStage(0));
    for (std::uint16_t id : firstIds)
        EXPECT_NE(entities->GetEntityById(id).Get(), nullptr) << id;
}

} // namespace
