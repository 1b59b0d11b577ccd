// The survival quest on a headless server world with the game's spawner
// class, two survival spawners and a two-foe tile set, on a fake clock.

#include "game/components/interaction/ComponentSpawner.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/Quest.h"
#include "game/rules/QuestManagerServer.h"
#include "game/rules/QuestSurvival.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/SpawnerTestUtil.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace DamageTest;

namespace {

// A level whose dungeon template and type the test gives.
class CSurvivalLevel : public CRandomDungeon {
public:
    // A constructor can't use ASSERT, so the result of loading is kept in loaded for EnterLevel to
    // check.
    CSurvivalLevel(CArchetypeManager* archetypes, const char* templatePath, std::uint8_t levelType)
        : CRandomDungeon(archetypes)
    {
        loaded = templates.dungeon.LoadFromFile(templatePath);
        record.levelType = levelType;
    }
    bool loaded = false;
};

class QuestSurvivalTest : public DamageWorld {
protected:
    // Done in the constructor so that the class choice is made before DamageWorld::SetUp runs.
    QuestSurvivalTest() { UseGameClasses(COMPONENT_SPAWNER); }
    void SetUp() override
    {
        DamageWorld::SetUp();
        CArchetypeManager* archetypes = world.GetArchetypeManager();
        SpawnerTestUtil::LoadFiles(*archetypes, {"FoeA", "FoeB", "Survival"});
        for (const char* name : {"SPN_FOE_A", "SPN_FOE_B", CQuestSurvival::kSpawnerName}) {
            ASSERT_TRUE(archetypes->AcquireArchetypeByName(name));
            // Noted only after the acquire succeeded. TearDown also runs when SetUp fails, and
            // then releases just what was taken.
            held.push_back(name);
        }
        // The world's listeners, the quest manager among them, join at a step.
        Step();
    }
    void TearDown() override
    {
        // The order matters: the quest goes while its level and archetypes still exist, then the
        // world lets go of the level, then the archetypes are released before the base class shuts
        // down.
        world.GetQuestManager()->ClearQuests();
        world.dungeon = nullptr;
        for (const std::string& name : held)
            world.GetArchetypeManager()->ReleaseArchetypeByName(name);
        DamageWorld::TearDown();
    }
    // The level is placed: the quest manager hears of it as from the level holder.
    void EnterLevel(const char* templatePath = "DungeonTemplates/Test/Survival.def",
                    std::uint8_t levelType = LEVEL_TYPE_DUNGEON)
    {
        level = std::make_unique<CSurvivalLevel>(world.GetArchetypeManager(), templatePath, levelType);
        ASSERT_TRUE(level->loaded);
        world.dungeon = level.get();
        // The manager picks the quest from the level in world.dungeon, so that pointer has to be
        // set before this broadcast.
        world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_DUNGEON_CHANGED));
    }
    void PlaceSpawners(int count)
    {
        for (int i = 0; i < count; ++i)
            spawners.push_back(Spawn(CQuestSurvival::kSpawnerName, CVector3(4.0f * static_cast<float>(i), 0, 8)));
    }
    CQuestSurvival* Quest() const
    {
        // Null without a quest and also for a quest of another class, so a non-null result checks
        // the type too.
        return dynamic_cast<CQuestSurvival*>(world.GetQuestManager()->GetCurrentQuest());
    }
    CComponentSpawner* SpawnerOfFirst() const
    {
        // Needs PlaceSpawners to have run and the first spawner to be alive.
        return dynamic_cast<CComponentSpawner*>(spawners[0].Get()->GetComponent(COMPONENT_SPAWNER));
    }
    void Run(float seconds)
    {
        // Thirty steps make a second. Adding a half rounds to the nearest step, as the product can
        // fall just short of a whole number: 4.9 gives 147 steps, 0.2 gives 6 and 0.1 gives 3.
        for (int i = 0; i < static_cast<int>(seconds * 30.0f + 0.5f); ++i)
            Step();
    }
    std::vector<CEntity*> Foes()
    {
        std::vector<CEntity*> found = SpawnerTestUtil::Live(Entities(), "SPN_FOE_A");
        const std::vector<CEntity*> more = SpawnerTestUtil::Live(Entities(), "SPN_FOE_B");
        found.insert(found.end(), more.begin(), more.end());
        return found;
    }
    void KillAll()
    {
        // Foes() returns a list of its own, so destroying entities doesn't disturb the loop.
        for (CEntity* foe : Foes())
            Entities().DestroyEntity(foe, false, true);
    }
    // The horde numbers slot 0 was told, drained.
    std::vector<std::uint32_t> HordeCommands()
    {
        std::vector<std::uint32_t> numbers;
        for (const TestSupport::SRecordedMessage& m : Reliable(0, CQuestSurvival::kHordeCommand)) {
            std::uint32_t n = 0;
            // A payload of another length leaves n at 0, which no expected list contains, so it
            // fails the comparison without being read.
            if (m.commandPayload.size() == 4)
                std::memcpy(&n, m.commandPayload.data(), 4);
            numbers.push_back(n);
        }
        return numbers;
    }

    // Owned here; world.dungeon only borrows it.
    std::unique_ptr<CSurvivalLevel> level;
    std::vector<CHandle<CEntity>> spawners;
    std::vector<std::string> held;
};

TEST_F(QuestSurvivalTest, ASurvivalLevelRunsTheQuestAsAWholeLevelQuest)
{
    PlaceSpawners(1);
    const CHandle<CEntity> elsewhere =
        Entities().SpawnEntityWithDefaultTeam("SPN_FOE_A", CVector3(30, 0, 30), {}, {}, 5, {}, 0, false, 0, 0);
    ASSERT_NE(elsewhere.Get(), nullptr);
    // The foe starts outside the active zone, so its change on entering the level, and back on
    // clearing, can be put down to the quest.
    EXPECT_FALSE(elsewhere.Get()->IsInActiveZone());
    world.events.clear();
    EnterLevel();
    ASSERT_NE(Quest(), nullptr);
    EXPECT_TRUE(Quest()->IsRunning());
    EXPECT_EQ(world.Events(WORLD_EVENT_QUEST_STARTED).size(), 1u);
    EXPECT_TRUE(elsewhere.Get()->IsInActiveZone()) << "every zone counts while it runs";
    SSnapshotHeader header;
    world.GetQuestManager()->WriteState(header);
    EXPECT_EQ(header.questKind, 3);
    EXPECT_EQ(header.questState, IQuest::kStateRunning);

    // Leaving the level clears it.
    world.GetQuestManager()->ClearQuests();
    EXPECT_EQ(world.Events(WORLD_EVENT_QUEST_FINISHED).size(), 1u);
    EXPECT_FALSE(elsewhere.Get()->IsInActiveZone());

    // A SURVIVAL level without a QUEST of its own gets the quest too; a
    // plain one gets none.
    EnterLevel("DungeonTemplates/Test/SurvivalBare.def", LEVEL_TYPE_SURVIVAL);
    EXPECT_NE(Quest(), nullptr);
    EnterLevel("DungeonTemplates/Test/SurvivalBare.def", LEVEL_TYPE_DUNGEON);
    EXPECT_EQ(world.GetQuestManager()->GetCurrentQuest(), nullptr);
    // The count runs on from the first clearing: replacing the bare level's quest with none brings
    // the second end.
    EXPECT_EQ(world.Events(WORLD_EVENT_QUEST_FINISHED).size(), 2u);
}

TEST_F(QuestSurvivalTest, HordesGrowAndComeOnTheDeathOfTheLastOrAfterAMinute)
{
    PlaceSpawners(2);
    DrainAll();
    EnterLevel();
    // The first horde is due 5 seconds after the quest starts. This stops at step 147, and the 6
    // steps further down reach 5.1 seconds.
    Run(4.9f);
    EXPECT_EQ(Quest()->GetHorde(), 0u);
    EXPECT_TRUE(Foes().empty());
    Run(0.2f);
    ASSERT_EQ(Quest()->GetHorde(), 1u);
    EXPECT_EQ(HordeCommands(), std::vector<std::uint32_t>{1});
    // One spawn per spawner at once and then one a second: 5 each.
    EXPECT_EQ(Foes().size(), 2u);
    Run(1.1f);
    EXPECT_EQ(Foes().size(), 4u);
    Run(3.0f);
    EXPECT_EQ(Foes().size(), 10u);
    // The ten foes are still alive and the minute is not out, so no new horde may come in these
    // seconds either.
    Run(3.0f);
    EXPECT_EQ(Foes().size(), 10u) << "the entries are spent";
    EXPECT_EQ(SpawnerOfFirst()->GetSequence().size(), CQuestSurvival::MembersFor(1));

    // All dead: horde 2 with 7 each.
    KillAll();
    // Three steps are enough: once the last foe is dead the next horde comes without another
    // 5-second wait.
    Run(0.1f);
    ASSERT_EQ(Quest()->GetHorde(), 2u);
    EXPECT_EQ(HordeCommands(), std::vector<std::uint32_t>{2});
    // Seven entries take six seconds, as the first spawns at once; the extra second is margin.
    Run(7.0f);
    EXPECT_EQ(Foes().size(), 14u);
    // The sequence is replaced for each horde. Appending would leave 5 + 7 = 12 entries.
    EXPECT_EQ(SpawnerOfFirst()->GetSequence().size(), 7u) << "only this horde's entries";

    // One survivor holds the next horde until the minute is out.
    std::vector<CEntity*> foes = Foes();
    for (std::size_t i = 1; i < foes.size(); ++i)
        Entities().DestroyEntity(foes[i], false, true);
    // 0.1 + 7.0 seconds have already run since the kill, so this stops at 59.5 seconds, and the
    // next second crosses the minute.
    Run(60.0f - 7.1f - 0.5f);
    EXPECT_EQ(Quest()->GetHorde(), 2u);
    Run(1.0f);
    EXPECT_EQ(Quest()->GetHorde(), 3u);
    EXPECT_EQ(HordeCommands(), std::vector<std::uint32_t>{3});
}

TEST_F(QuestSurvivalTest, ADestroyedSpawnerIsSkippedAndTheHordeEndsWithoutIt)
{
    PlaceSpawners(2);
    EnterLevel();
    Run(5.1f);
    ASSERT_EQ(Quest()->GetHorde(), 1u);
    ASSERT_EQ(Foes().size(), 2u);
    // This spawner still has four of its five entries to bring. They must not count as pending, or
    // horde 1 would wait for the minute instead of ending with its last foe.
    Entities().DestroyEntity(spawners[1].Get(), false, true);
    Run(4.1f);
    EXPECT_EQ(Foes().size(), 6u) << "five from the one left, one from the gone one";
    KillAll();
    Run(0.1f);
    EXPECT_EQ(Quest()->GetHorde(), 2u);
    // Only the spawner that is left takes part in horde 2, so the immediate spawn gives one foe,
    // not two.
    EXPECT_EQ(Foes().size(), 1u);
}

TEST_F(QuestSurvivalTest, WithoutSpawnersOrTileSetTheQuestRunsAndSpawnsNothing)
{
    DrainAll();
    EnterLevel();
    // Long enough to pass both the 5-second start and the minute, so neither timer may raise the
    // horde number while there is no spawner.
    Run(70.0f);
    EXPECT_TRUE(Quest()->IsRunning());
    EXPECT_EQ(Quest()->GetHorde(), 0u);
    EXPECT_TRUE(HordeCommands().empty());

    PlaceSpawners(1);
    // The reverse case: a spawner stands ready, but this level gives it nothing to spawn.
    EnterLevel("DungeonTemplates/Test/SurvivalBare.def", LEVEL_TYPE_SURVIVAL);
    Run(10.0f);
    EXPECT_TRUE(Quest()->IsRunning());
    EXPECT_TRUE(Foes().empty());
}

TEST_F(QuestSurvivalTest, MembersPerSpawnerGrowByTwoUpToTheCap)
{
    // The count is 5 + 2 * (n - 1), capped at 64: horde 30 gives 63, while 31 would give 65 and is
    // cut.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{1, 5}, {2, 7}, {3, 9}, {30, 63}, {31, 64}, {255, 64}};
    for (const auto& [n, members] : cases)
        EXPECT_EQ(CQuestSurvival::MembersFor(n), members) << n;
}

} // namespace

// A horde is over once its spawners are spent and its own members dead: not
// while they still spawn, and a survivor of an earlier horde holds nothing.
TEST_F(QuestSurvivalTest, AHordeEndsOnlyWhenSpentAndOnlyItsOwnMembersCount)
{
    PlaceSpawners(2);
    EnterLevel();
    Run(5.1f);
    ASSERT_EQ(Quest()->GetHorde(), 1u);
    KillAll();
    Run(0.1f);
    EXPECT_EQ(Quest()->GetHorde(), 1u) << "the spawners still have foes to bring";
    Run(4.5f);
    std::vector<CEntity*> foes = Foes();
    // Each spawner had brought one of its five foes before the kill, so four more from each make
    // eight.
    ASSERT_EQ(foes.size(), 8u);
    // A handle rather than the pointer, so that the check further down can tell whether the foe
    // still lives.
    const CHandle<CEntity> survivor = foes[0]->GetHandle();
    for (std::size_t i = 1; i < foes.size(); ++i)
        Entities().DestroyEntity(foes[i], false, true);
    // The survivor holds horde 1 until its minute is out, about 65 seconds in. This run ends at
    // 69.7, so horde 2 is then a few seconds old and 7 more seconds bring the rest of its foes.
    Run(60.0f);
    ASSERT_EQ(Quest()->GetHorde(), 2u);
    Run(7.0f);
    for (CEntity* foe : Foes())
        if (foe != survivor.Get())
            Entities().DestroyEntity(foe, false, true);
    ASSERT_NE(survivor.Get(), nullptr);
    // Horde 2 is far from its minute, so horde 3 can come this soon only if the survivor of horde
    // 1 isn't counted.
    Run(0.1f);
    EXPECT_EQ(Quest()->GetHorde(), 3u);
}
