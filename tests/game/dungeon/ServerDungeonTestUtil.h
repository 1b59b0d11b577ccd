/*
 * Lets dungeon tests build and fill levels without the rest of the server. One recording object
 * answers the dungeon's calls and keeps what it was told; a fixture writes the templates, owns the
 * physics world and entity manager, and creates the dungeon on top of them. A test typically calls
 * MakeDungeon, passes the result of Record to Build, may go on to Place, and then compares the
 * level with the lists in services.
 */
#pragma once
// A headless server level for the dungeon tests: the tests' archetypes behind
// a scratch data folder, small dungeon and generation templates written into
// it, a server physics world, an entity manager and recording services.

#include "game/dungeon/DungeonStandins.h"
#include "game/dungeon/LevelRecord.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/runmap/RunMapTypes.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/world/ArchetypeTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ServerDungeonTest {

// Every call the dungeon makes into its services, in order, as text.
class CRecordingServices final : public IDungeonWorld,
                                 public IDungeonEntityStages,
                                 public IDungeonComponents,
                                 public ILevelTemplatePicker {
public:
    CRandom& GetRandom() override { return random; }
    // Null, the default, means there is no played node. A test that wants one sets hasRunMap and
    // fills node before it places the level.
    const SRunMapNode* GetPlayedNodeInfo() override { return hasRunMap ? &node : nullptr; }
    void BeginLevelLoad(const SLevelRecord& record) override
    {
        levelRecords.push_back(record);
        calls.push_back("BeginLevelLoad " + record.GetTemplateName());
    }
    // Ids go to a list of their own and not into calls, so their order relative to the text
    // entries is not kept.
    void RaiseIdEvent(std::uint32_t id) override { raisedIds.push_back(id); }
    void PlacePlayersAtStageEntry(const CVector3& position) override
    {
        entries.push_back(position);
        calls.push_back("PlacePlayers");
    }
    void SetZoneCount(std::int32_t count) override { zoneCounts.push_back(count); }
    void StoreLevelEntities(std::int32_t stage) override { calls.push_back("Store " + std::to_string(stage)); }
    // Claims success for whichever stage is asked, whether or not it was stored before.
    bool RestoreLevelEntities(std::int32_t stage) override
    {
        calls.push_back("Restore " + std::to_string(stage));
        return true;
    }
    void DiscardLevelEntities(std::int32_t stage) override { calls.push_back("Discard " + std::to_string(stage)); }
    void DestroyAllEntities() override { calls.push_back("DestroyAll"); }
    // One switch answers for every entity, so which of them end up locked depends on which ones
    // the dungeon asks about.
    bool IsLockable(const CEntity&) const override { return lockable; }
    void LockUsable(CEntity& usable) override { locked.push_back(usable.GetId()); }
    std::string PickTemplate(const std::string& act, std::int32_t level, std::int32_t type, std::int32_t theme,
                             std::uint32_t group) override
    {
        // Arguments are joined in parameter order: act "A", level 2, type 3, theme 4 and group 5
        // read "Pick A 2 3 4 5". The answer is whatever the test put in picked.
        calls.push_back("Pick " + act + " " + std::to_string(level) + " " + std::to_string(type) + " " +
                        std::to_string(theme) + " " + std::to_string(group));
        return picked;
    }

    // The same object fills all three slots, so calls made through different interfaces share one
    // list and keep their order. The pointers are valid only while this object lives.
    SDungeonServices Services() { return {this, this, this}; }

    CRandom random{7};
    SRunMapNode node;
    bool hasRunMap = false;
    bool lockable = false;
    std::string picked;
    std::vector<std::string> calls;
    std::vector<SLevelRecord> levelRecords;
    std::vector<std::uint32_t> raisedIds;
    std::vector<CVector3> entries;
    std::vector<std::int32_t> zoneCounts;
    std::vector<std::uint16_t> locked;
};

// Dungeon templates naming the tests' archetypes; generation templates of 48
// and 128 cells.
constexpr const char* kDungeonText = R"(
*KIND "DUNGEON"
*GENERATION_TEMPLATE "TestGen"
*ENEMIES { *ARCHETYPES { { *PROBABILITY 1 *NAME "ENEMY" } } }
*PROPS { *ARCHETYPES { { *PROBABILITY 1 *NAME "WALL" } } }
*EXIT_DOOR { *ARCHETYPES { { *PROBABILITY 1 { *NAME "WALL" } { *NAME "ENEMY" } } } }
*AUTOMATIC_DOOR { *ARCHETYPES { { *PROBABILITY 1 *NAME "WALL" } } }
*PLAYER_SPAWN { *ARCHETYPES { { *PROBABILITY 1 *NAME "PLAYER_SPAWN" } } }
*STAGES {
    { *TEMPLATE "TestCave" *PROBABILITY 1000 }
}
)";
// Names no props and no doors, unlike the dungeon template, which lists this one as a stage.
constexpr const char* kCaveText = R"(
*KIND "CAVE"
*GENERATION_TEMPLATE "TestGen"
*ENEMIES { *ARCHETYPES { { *PROBABILITY 1 *NAME "ENEMY" } } }
*PLAYER_SPAWN { *ARCHETYPES { { *PROBABILITY 1 *NAME "PLAYER_SPAWN" } } }
)";
// Both dungeon templates use it. At two world units a cell, 48 cells make a level 96 units wide
// and deep, the edge that the grid test probes; that test also reads back the 25 XP.
constexpr const char* kGenerationText = R"(
*WIDTH 48
*HEIGHT 48
*ROOMS_MIN 5
*ROOMS_MAX 8
*ROOM_SIZE_MIN 4
*ROOM_SIZE_MAX 8
*CORRIDOR_WIDTH 2
*EXTRA_LINKS 300
*ENEMIES_MIN 1
*ENEMIES_MAX 3
*STAGES 3
*XP 25
)";

class ServerDungeonWorld : public ArchetypeTest::ArchetypeWorld {
protected:
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        for (EComponentType type : {COMPONENT_LIFE_TIME, COMPONENT_STATS, COMPONENT_ANIMATION,
                                    COMPONENT_VISUALIZATION, COMPONENT_FOCUS_POINT, COMPONENT_BRAIN_PLAYER,
                                    COMPONENT_BRAIN_CHASE_ENEMY})
            classes.Component(type, &ComponentTest::MakeRecordingComponent);
        classes.Component(COMPONENT_PHYSIC, &TestSupport::MakeTestComponent<CComponentPhysic>);
        // A fatal failure here skips the test body but not TearDown, which therefore has to cope
        // with entities still being null.
        ASSERT_TRUE(manager.LoadArchetypes());
        scratch.Write("data/DataCommon/DungeonTemplates/TestCrypt.def", kDungeonText);
        scratch.Write("data/DataCommon/DungeonTemplates/TestCave.def", kCaveText);
        scratch.Write("data/DataCommon/GenerationTemplates/TestGen.def", kGenerationText);
        ASSERT_TRUE(physics.CreateWorld());
        entities = std::make_unique<CEntityManager>(&world, &manager);
        entities->Init();
    }
    void TearDown() override
    {
        // The dungeon was given raw pointers to the entity manager and the physics world, so it
        // goes first, and the physics world is taken down after both.
        dungeon.reset();
        entities.reset();
        physics.DestroyWorld();
        ArchetypeWorld::TearDown();
    }

    // The record a level request would send for the template.
    SLevelRecord Record(const std::string& name, std::uint32_t seed, std::int32_t stage = 0,
                        const SDungeonGenRequest& request = {})
    {
        // Checksum, kind and generation values are read from the written files, so the record
        // matches what Build will find there. Failures use EXPECT because ASSERT needs a function
        // that returns void.
        SDungeonStageTemplates templates(&manager);
        EXPECT_TRUE(templates.Load(name));
        SLevelRecord record;
        EXPECT_TRUE(record.SetTemplateName(name));
        record.templateCrc = templates.dungeon.GetCrc();
        record.levelType = LEVEL_TYPE_DUNGEON;
        record.stage = static_cast<std::int16_t>(stage);
        record.seed = seed;
        record.params = BuildDungeonGenParams(templates.dungeon.GetKind(), templates.generation, request);
        return record;
    }

    CServerRandomDungeon& MakeDungeon()
    {
        // Assigning over an earlier dungeon constructs the new one before the old is destroyed, so
        // both share the physics world for a moment. References returned earlier dangle
        // afterwards.
        dungeon = std::make_unique<CServerRandomDungeon>(&physics, entities.get(), &manager, services.Services());
        return *dungeon;
    }

    CRecordingServices services;
    CWorld world;
    CPhysicWorld physics{true};
    std::unique_ptr<CEntityManager> entities;
    std::unique_ptr<CServerRandomDungeon> dungeon;
};

} // namespace ServerDungeonTest
