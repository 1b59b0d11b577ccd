#include "core/math/Random.h"
#include "game/components/EnemyGroup.h"
#include "game/components/ShootMode.h"
#include "game/components/StageEvent.h"
#include "game/dungeon/DungeonTemplate.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/NameTableCheck.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ComponentTest::ParseBlock;

namespace {

TEST(EnemyGroupNames, StageEventsAndShootModesWithTheirFallbacks)
{
    GameTest::ExpectTable({{"NEW_DUNGEON", 0}, {"NEW_STAGE", 1}, {"EXIT_DUNGEON", 2}}, &StageEventFromName, 4,
                          {"", "NONE", "EXIT"});
    // A null name gets the same answer as an unlisted one, and so does the lower-case spelling,
    // because names match by exact case.
    EXPECT_EQ(StageEventFromName(nullptr), STAGE_EVENT_UNKNOWN);
    EXPECT_EQ(StageEventFromName("exit_dungeon"), STAGE_EVENT_UNKNOWN);
    GameTest::ExpectTable({{"NORMAL", 0},
                           {"DRAGGING", 1},
                           {"PARABOLIC_CHARGING", 2},
                           {"PARABOLIC_FIXED", 3},
                           {"CHARGING", 4}},
                          &ShootModeFromName, 0, {"", "PARABOLIC", "RAPID"});
    // The fallback here is a real mode, so a caller can't tell a misspelt name from an explicit
    // NORMAL.
    EXPECT_EQ(ShootModeFromName(nullptr), SHOOT_MODE_NORMAL);
}

// Copies the running sums of one size's bucket in stored order. A size with no bucket gives an
// empty vector, so comparing it with expected values fails instead of throwing.
std::vector<float> Cumulative(const CEnemyGroupTable& table, std::uint32_t size)
{
    std::vector<float> values;
    const auto bucket = table.GetBuckets().find(size);
    if (bucket != table.GetBuckets().end()) {
        for (const SEnemyGroupChoice& choice : bucket->second)
            values.push_back(choice.probability);
    }
    return values;
}

TEST(EnemyGroupTable, BucketsHoldCumulativeProbabilitiesBySize)
{
    // Groups are filed by how many member blocks they hold, not by their place in the text. The
    // two of size 1 have weights 1 and 3, so their sums are 1/4 = 0.25 and 4/4 = 1. The group of
    // three gives no weight and, alone in its bucket, still reaches 1. The last group has a weight
    // but no members and lands in bucket 0.
    CEnemyGroupTable table;
    ASSERT_TRUE(table.Load(ParseBlock("{ *PROBABILITY 1 { } } { *PROBABILITY 3 { *NAME \"A\" *LEVEL 7 } } "
                                      "{ { } { } { } } { *PROBABILITY 0 { } { } } { *PROBABILITY 0 { } { } } "
                                      "{ *PROBABILITY 2 }")));
    EXPECT_TRUE(table.IsLoaded());
    std::vector<std::uint32_t> sizes;
    for (const auto& [size, choices] : table.GetBuckets())
        sizes.push_back(size);
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    const std::vector<float> single = Cumulative(table, 1);
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(single.size(), 2u);
    EXPECT_FLOAT_EQ(single[0], 0.25f);
    EXPECT_FLOAT_EQ(single[1], 1.0f);
    // A bucket whose weights are all 0 keeps zeros.
    EXPECT_EQ(Cumulative(table, 2), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(Cumulative(table, 3), (std::vector<float>{1.0f}));
    // Groups of one size keep the order of the text, so index 1 is the group with the named member
    // and index 0 the one with the blank member.
    const SEnemyGroupMember& member = table.GetBuckets().at(1)[1].group->GetMembers()[0];
    EXPECT_EQ(member.name, "A");
    EXPECT_EQ(member.level, 7u);
    // A member without *LEVEL is level 1, not 0.
    EXPECT_EQ(table.GetBuckets().at(1)[0].group->GetMembers()[0].level, 1u);
    EXPECT_TRUE(table.AcquireResources());
    table.ReleaseResources();

    // A second load starts afresh.
    ASSERT_TRUE(table.Load(ParseBlock("{ { } }")));
    // One group of one member leaves a single bucket, where the first load had left four.
    EXPECT_EQ(table.GetBuckets().size(), 1u);
    table.Clear();
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_TRUE(table.GetBuckets().empty());
}

// Runs waves in a test world where WAVE_ENEMY's level and special-enemy components only note their
// parameters. Tests choose between two templates: dungeon, whose ENEMIES give WORLD_ENEMY, and
// AmbusherDungeon(), needed whenever the records are read.
class EnemyGroupWorld : public TestSupport::WorldFixture {
protected:
    // What the level and special-enemy components of WAVE_ENEMY were given.
    struct SSpawnRecord {
        // Stays at -1 if no LEVEL parameter arrives, which keeps "not given" apart from a level of
        // 0.
        std::int32_t level = -1;
        bool special = false;
    };
    // Static because the components are built through the class table and hold no pointer to the
    // fixture. The map therefore outlives each test and has to be cleared in SetUp. Reading it
    // with [] adds a default record for an unknown id.
    static std::map<std::uint16_t, SSpawnRecord>& Records()
    {
        static std::map<std::uint16_t, SSpawnRecord> records;
        return records;
    }
    // One class serves both component types and tells them apart by GetType() when the parameters
    // arrive.
    class CParamsRecorder : public ComponentTest::CTestComponent {
    public:
        CParamsRecorder(CEntity* entity, const IComponentDef* def) : CTestComponent(entity, def) {}
        void ApplyParams(const CComponentParams& params) override
        {
            // The first of the two components to report creates the record and the second fills in
            // the other field, so their order doesn't matter.
            SSpawnRecord& record = Records()[GetEntity()->GetId()];
            if (GetType() == COMPONENT_LEVEL)
                record.level = params.GetInt("LEVEL", -1);
            else
                record.special = params.GetBool("FORCE_SPECIAL_ENEMY", false);
        }
    };

    // The replacement definitions and components must be registered before WaveEnemy.def is
    // loaded, since loading builds the archetype from the registered classes. A fatal failure here
    // keeps the test body from running.
    void SetUp() override
    {
        WorldFixture::SetUp();
        Records().clear();
        // The spawn parameters are what is under test, not what the two
        // components acquire.
        classes.Def(COMPONENT_LEVEL, &ArchetypeTest::MakeLiveDef<COMPONENT_LEVEL>);
        classes.Def(COMPONENT_SPECIAL_ENEMY, &ArchetypeTest::MakeLiveDef<COMPONENT_SPECIAL_ENEMY>);
        classes.Component(COMPONENT_LEVEL, &TestSupport::MakeTestComponent<CParamsRecorder>);
        classes.Component(COMPONENT_SPECIAL_ENEMY, &TestSupport::MakeTestComponent<CParamsRecorder>);
        archetypes = world.GetArchetypeManager();
        ASSERT_NE(archetypes, nullptr);
        ASSERT_NE(archetypes->LoadArchetypeFile("Archetypes/Combat/WaveEnemy.def"), nullptr);
        dungeon = std::make_unique<CDungeonTemplate>(archetypes);
        ASSERT_TRUE(dungeon->LoadFromFile("DungeonTemplates/Test/Ambush.def"));
        ASSERT_NE(dungeon->FindTileSet("ENEMIES"), nullptr);
    }

    // A template whose ENEMIES are WAVE_ENEMY.
    std::unique_ptr<CDungeonTemplate> AmbusherDungeon()
    {
        auto ambushers = std::make_unique<CDungeonTemplate>(archetypes);
        const std::string text = "*ENEMIES { *ARCHETYPES { { *NAME \"WAVE_ENEMY\" } } } "
                                 "*PROPS { *ARCHETYPES { { *NAME \"WORLD_KEEPER\" } } }";
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(ambushers->LoadFromMemory("Ambushers.def", text.data(), text.size()));
        return ambushers;
    }

    // Each position's x is its own index, so the x of a spawned entity tells which position it was
    // given.
    static std::vector<CVector3> Positions(std::size_t count)
    {
        std::vector<CVector3> positions;
        for (std::size_t i = 0; i < count; ++i)
            positions.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        return positions;
    }

    // Leaves levelOffset and forceSpecial at their defaults; tests that need them set them on the
    // returned wave. The template and the list are held by pointer and must live until the wave
    // has been spawned.
    SEnemyWave Wave(const CDungeonTemplate* level, std::vector<CHandle<CEntity>>* spawned)
    {
        SEnemyWave wave;
        wave.dungeon = level;
        wave.random = &random;
        wave.zone = -1;
        wave.spawned = spawned;
        return wave;
    }

    // The x of each spawned entity, in spawn order.
    static std::vector<float> Xs(const std::vector<CHandle<CEntity>>& spawned)
    {
        // A handle whose entity is gone reads as -1, which no entry of Positions() uses.
        std::vector<float> xs;
        for (const CHandle<CEntity>& handle : spawned)
            xs.push_back(handle.Get() ? handle.Get()->GetPosition().x : -1.0f);
        return xs;
    }

    CArchetypeManager* archetypes = nullptr;
    std::unique_ptr<CDungeonTemplate> dungeon;
    CRandom random;
};

TEST_F(EnemyGroupWorld, WavesFillGreedilyFromTheLargestGroupThatFits)
{
    CEnemyGroupTable table;
    ASSERT_TRUE(table.LoadFile("EnemyGroups/Test/Wave.def"));
    EXPECT_EQ(Cumulative(table, 1), (std::vector<float>{0.25f, 1.0f}));
    const std::unique_ptr<CDungeonTemplate> ambushers = AmbusherDungeon();
    std::vector<CHandle<CEntity>> spawned;
    // Ten positions: a group of four leaves 6, another leaves 2, no further four fits, and two
    // groups of one use up the rest.
    table.SpawnGroups(&Entities(), Positions(10), Wave(ambushers.get(), &spawned));
    // 4 + 4, then the single ones: every position used once, in order.
    ASSERT_EQ(spawned.size(), 10u);
    EXPECT_EQ(Xs(spawned), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    std::vector<std::int32_t> levels;
    for (const CHandle<CEntity>& handle : spawned) {
        // The single PROPS member is not a WAVE_ENEMY: it records no level.
        const auto found = Records().find(handle.Get()->GetId());
        // find is used so that the lookup adds no record; 5 marks an entity that has none.
        levels.push_back(found == Records().end() ? 5 : found->second.level);
    }
    const std::vector<std::int32_t> firstEight(levels.begin(), levels.begin() + 8);
    // Parentheses make this eight fours; braces would make the two values 8 and 4.
    EXPECT_EQ(firstEight, (std::vector<std::int32_t>(8, 4)));
    // The draw decides which of the two single groups fills each remaining position, so both
    // outcomes are accepted.
    for (std::size_t i = 8; i < 10; ++i) {
        EXPECT_TRUE(levels[i] == 2 || levels[i] == 5) << levels[i];
    }

    // With two positions no group fits.
    CEnemyGroupTable large;
    ASSERT_TRUE(large.Load(ParseBlock("{ { *NAME \"ENEMIES\" } { *NAME \"ENEMIES\" } { *NAME \"ENEMIES\" } }")));
    // A wave that spawns nothing leaves the list as it was, so the ten earlier handles must go
    // before the emptiness check.
    spawned.clear();
    // Taken to show that a wave with no fitting group doesn't use up a random draw either, so it
    // can't shift the results of later waves.
    const std::uint32_t before = random.GetState();
    large.SpawnGroups(&Entities(), Positions(2), Wave(dungeon.get(), &spawned));
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(random.GetState(), before);
    // Nor without positions, or when only empty groups fit.
    CEnemyGroupTable empty;
    ASSERT_TRUE(empty.Load(ParseBlock("{ *PROBABILITY 1 } { { *NAME \"ENEMIES\" } { *NAME \"ENEMIES\" } }")));
    // With one position the pair is too big and only the memberless group fits. Choosing that
    // would use no position, so the fill has to stop instead of trying again.
    empty.SpawnGroups(&Entities(), Positions(1), Wave(dungeon.get(), &spawned));
    large.SpawnGroups(&Entities(), {}, Wave(dungeon.get(), &spawned));
    EXPECT_TRUE(spawned.empty());
}

TEST_F(EnemyGroupWorld, LevelOffsetAddsToEveryMember)
{
    CEnemyGroupTable table;
    ASSERT_TRUE(table.Load(ParseBlock("{ { *NAME \"ENEMIES\" *LEVEL 3 } { *NAME \"ENEMIES\" } }")));
    const std::unique_ptr<CDungeonTemplate> ambushers = AmbusherDungeon();
    std::vector<CHandle<CEntity>> spawned;
    SEnemyWave wave = Wave(ambushers.get(), &spawned);
    // The offset is added to the level from the table: 3 + 10 = 13 for the first member, and the
    // default 1 + 10 = 11 for the second.
    wave.levelOffset = 10;
    table.SpawnGroups(&Entities(), Positions(2), wave);
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(Records()[spawned[0].Get()->GetId()].level, 13);
    EXPECT_EQ(Records()[spawned[1].Get()->GetId()].level, 11);

    // A file's level may be any unsigned value: the sum is held to the
    // parameter's range instead of wrapping.
    CEnemyGroupTable extreme;
    ASSERT_TRUE(extreme.Load(ParseBlock("{ { *NAME \"ENEMIES\" *LEVEL 4294967295 } { *NAME \"ENEMIES\" *LEVEL 0 } }")));
    spawned.clear();
    // 4294967295 - 5 is far above the signed 32-bit maximum and is held at 2147483647; taking the
    // level as a signed 32-bit -1 would have given -6. At the low end 0 - 5 stays -5, so negative
    // results are not raised to zero.
    wave.levelOffset = -5;
    extreme.SpawnGroups(&Entities(), Positions(2), wave);
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(Records()[spawned[0].Get()->GetId()].level, 2147483647);
    EXPECT_EQ(Records()[spawned[1].Get()->GetId()].level, -5);
}

// Weights 1 and 3 put the border between the two groups at 0.25. Each group names a different tile
// set, so the archetype of the single spawned entity shows which group was drawn.
TEST_F(EnemyGroupWorld, DrawsPickWithinTheBucketByCumulativeWeight)
{
    CEnemyGroupTable table;
    ASSERT_TRUE(table.Load(ParseBlock("{ *PROBABILITY 1 { *NAME \"ENEMIES\" } } { *PROBABILITY 3 { *NAME \"PROPS\" } }")));
    // Seeds whose first draw is near 0.2 and near 0.5.
    auto seedFor = [](float low, float high) {
        // Starts at 1 so that 0 is free to mean that no seed was found. The narrowest ranges are
        // 0.0001 wide, so evenly spread draws would give about ten hits in this many seeds.
        for (std::uint32_t seed = 1; seed < 100000; ++seed) {
            CRandom probe;
            probe.SetSeed(seed);
            const float r = RandomRange(probe, 0.0f, 1.0f);
            if (r >= low && r <= high)
                return seed;
        }
        return 0u;
    };
    struct SCase {
        float low, high;
        const char* archetype;
    };
    // Just below and just above the first group's 0.25, and both ends.
    const SCase cases[] = {{0.19f, 0.21f, "WORLD_ENEMY"}, {0.49f, 0.51f, "WORLD_KEEPER"},
                           {0.24f, 0.2499f, "WORLD_ENEMY"}, {0.2501f, 0.26f, "WORLD_KEEPER"},
                           {0.0f, 0.0001f, "WORLD_ENEMY"}, {0.9999f, 1.0f, "WORLD_KEEPER"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.low);
        const std::uint32_t seed = seedFor(c.low, c.high);
        ASSERT_NE(seed, 0u);
        // Puts the wave's generator in the state the probe started from. The case holds only while
        // choosing the group is the first draw a wave makes; an earlier draw added to SpawnGroups
        // would upset it.
        random.SetSeed(seed);
        std::vector<CHandle<CEntity>> spawned;
        table.SpawnGroups(&Entities(), Positions(1), Wave(dungeon.get(), &spawned));
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(spawned[0].Get()->GetArchetype()->GetName(), c.archetype);
    }
}

TEST_F(EnemyGroupWorld, AForcedSpecialGoesToOneMemberOfTheFirstGroupOnly)
{
    // The table holds one group of four, so eight positions make two groups, with list indices 0
    // to 3 belonging to the first.
    CEnemyGroupTable table;
    ASSERT_TRUE(table.Load(ParseBlock("{ { *NAME \"ENEMIES\" } { *NAME \"ENEMIES\" } { *NAME \"ENEMIES\" } "
                                      "{ *NAME \"ENEMIES\" } }")));
    const std::unique_ptr<CDungeonTemplate> ambushers = AmbusherDungeon();
    std::vector<int> chosen(4, 0);
    constexpr int kWaves = 200;
    for (int wave = 0; wave < kWaves; ++wave) {
        // Old records are dropped so that a special flag from an earlier wave can't be counted
        // again if an entity id comes back.
        Records().clear();
        std::vector<CHandle<CEntity>> spawned;
        SEnemyWave forced = Wave(ambushers.get(), &spawned);
        forced.forceSpecial = true;
        table.SpawnGroups(&Entities(), Positions(8), forced);
        ASSERT_EQ(spawned.size(), 8u);
        int specials = 0;
        for (std::size_t i = 0; i < spawned.size(); ++i) {
            if (!Records()[spawned[i].Get()->GetId()].special)
                continue;
            ++specials;
            // Must come before the count below, which has only four slots.
            ASSERT_LT(i, 4u) << "a later group got a special enemy";
            ++chosen[i];
        }
        ASSERT_EQ(specials, 1);
        Entities().Clear();
    }
    // Every member takes its turn, near a quarter of the waves each.
    for (int count : chosen) {
        // The mean is 200 / 4 = 50 per member, and the limits accept 26 to 74. A pick that
        // favoured one member strongly would fall outside them.
        EXPECT_GT(count, kWaves / 8);
        EXPECT_LT(count, kWaves * 3 / 8);
    }

    // Without force, nobody.
    Records().clear();
    std::vector<CHandle<CEntity>> spawned;
    table.SpawnGroups(&Entities(), Positions(4), Wave(ambushers.get(), &spawned));
    ASSERT_EQ(spawned.size(), 4u);
    for (const CHandle<CEntity>& handle : spawned)
        EXPECT_FALSE(Records()[handle.Get()->GetId()].special);
}

TEST_F(EnemyGroupWorld, AMemberWithoutASetOrArchetypeIsSkippedAndTheWaveGoesOn)
{
    // A set of names the archetypes lack draws no archetype.
    CDungeonTemplate level(archetypes);
    const std::string text = "*ENEMIES { *ARCHETYPES { { *NAME \"WORLD_ENEMY\" } } } "
                             "*PROPS { *ARCHETYPES { { *NAME \"NOBODY\" } } }";
    // Loading succeeds although NOBODY names no archetype; the gap only shows when a member is
    // drawn from that set.
    ASSERT_TRUE(level.LoadFromMemory("Gaps.def", text.data(), text.size()));
    CEnemyGroupTable gaps;
    ASSERT_TRUE(gaps.Load(ParseBlock("{ { *NAME \"ENEMIES\" } { *NAME \"MISSING\" } { *NAME \"PROPS\" } "
                                     "{ *NAME \"ENEMIES\" } }")));
    std::vector<CHandle<CEntity>> spawned;
    // Of the four members, the second names a set the template lacks and the third a set with no
    // usable archetype. Their positions are passed over, not handed to the next member, which
    // would have given 0, 1, 2, 3.
    gaps.SpawnGroups(&Entities(), Positions(8), Wave(&level, &spawned));
    // Each group keeps its positions: members 0 and 3 of both groups.
    EXPECT_EQ(Xs(spawned), (std::vector<float>{0, 3, 4, 7}));

    // Without a template or an entity manager nothing is made, and nothing breaks.
    spawned.clear();
    gaps.SpawnGroups(&Entities(), Positions(4), Wave(nullptr, &spawned));
    gaps.SpawnGroups(nullptr, Positions(4), Wave(&level, &spawned));
    EXPECT_TRUE(spawned.empty());
    // Nor does a wave without a spawned list.
    const std::uint32_t alive = Entities().GetEntityCount();
    gaps.SpawnGroups(&Entities(), Positions(4), Wave(&level, nullptr));
    // Members 0 and 3 are still created; only the reporting of their handles is left out.
    EXPECT_EQ(Entities().GetEntityCount(), alive + 2);
}

TEST_F(EnemyGroupWorld, SpawnerSpendsItsPositionsOnce)
{
    CEnemyGroupTable table;
    ASSERT_TRUE(table.LoadFile("EnemyGroups/Test/Wave.def"));
    CEnemyGroupSpawner spawner(&table, &Entities());
    EXPECT_FALSE(spawner.IsReady());
    // Added before Init on purpose: Init starts with an empty list, so positions must be added
    // after it.
    spawner.AddPosition(CVector3(1, 0, 0));
    EXPECT_TRUE(spawner.Init());
    EXPECT_TRUE(spawner.IsReady());
    EXPECT_TRUE(spawner.GetPositions().empty());
    for (const CVector3& position : Positions(4))
        spawner.AddPosition(position);
    std::vector<CHandle<CEntity>> spawned;
    spawner.SpawnAndClear(Wave(dungeon.get(), &spawned));
    EXPECT_EQ(spawned.size(), 4u);
    EXPECT_TRUE(spawner.GetPositions().empty());
    // The first call used up the positions, so this one adds nothing and the list keeps its four
    // handles.
    spawner.SpawnAndClear(Wave(dungeon.get(), &spawned));
    EXPECT_EQ(spawned.size(), 4u);
    spawner.AddPosition(CVector3());
    spawner.Reset();
    EXPECT_FALSE(spawner.IsReady());
    EXPECT_TRUE(spawner.GetPositions().empty());

    CEnemyGroupSpawner without(nullptr, nullptr);
    without.AddPosition(CVector3());
    // With neither table nor entity manager nothing can spawn, but the positions are still
    // dropped.
    without.SpawnAndClear(Wave(dungeon.get(), &spawned));
    EXPECT_TRUE(without.GetPositions().empty());
}

TEST(EnemyGroupTable, FilesThatCannotBeReadFail)
{
    CEnemyGroupTable table;
    EXPECT_FALSE(table.LoadFile(""));
    EXPECT_FALSE(table.LoadFile(nullptr));
    EXPECT_FALSE(table.LoadFile("EnemyGroups/Test/Missing.def"));
    // None of the three failed loads leaves the table marked as loaded.
    EXPECT_FALSE(table.IsLoaded());
}

} // namespace
