// Champions: the roll, the kinds' stats and abilities, the extra drops, and
// the orbiting fire following its champion's activity.

#include "core/math/Random.h"
#include "game/actions/ComponentActionOnEvent.h"
#include "game/components/ComponentParams.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentSpecialEnemy.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/BrainKindsTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Checks champions at two levels: the roll directly on the archetype's definition, and the result
// on entities spawned in a test world. Spawn parameters can name a kind or force the roll, so most
// tests get a known champion without relying on chance. They then read its base stats, send it
// events or switch its activity, and look at what appears or changes around it. Extra drops need
// their drop type acquired before a champion dies, which the fixture does for gold.
constexpr CVector3 kHere{4.5f, 1.0f, 4.5f};

class SpecialEnemyTest : public BrainKindsTest::BrainKindsWorld {
protected:
    // Drop types are acquired and released as a bit mask, one bit per type.
    static constexpr std::uint32_t kGold = 1u << DROP_TYPE_GOLD;
    // The champions' extra drops are ready, as a level's preload makes them.
    void SetUp() override
    {
        BrainKindsWorld::SetUp();
        // Comes after the base set-up, which provides the world whose manager is used here. A
        // failure ends SetUp and the test body is not run.
        ASSERT_TRUE(world.GetArchetypeManager()->GetDropDefs()->AcquireDropTypes(kGold));
    }
    void TearDown() override
    {
        // Undone in reverse order, while the world and its drop definitions still exist.
        world.GetArchetypeManager()->GetDropDefs()->ReleaseDropTypes(kGold);
        BrainKindsWorld::TearDown();
    }
    // Gives the champion definition itself, so a roll can be tried thousands of times without
    // spawning anything. The archetype must be loaded and must carry this component.
    const CComponentSpecialEnemyDef& Def(const char* archetype)
    {
        const CArchetype* found = world.GetArchetypeManager()->FindArchetype(archetype);
        EXPECT_NE(found, nullptr) << archetype;
        return *dynamic_cast<const CComponentSpecialEnemyDef*>(found->GetComponentDef(COMPONENT_SPECIAL_ENEMY));
    }
    // Spawns at a fixed place with the champion parameters set. A null kind leaves the parameter
    // out and the archetype's own chance decides. A named kind skips the chance, so even
    // CHAMP_NEVER can become a tank, and "NONE" keeps a CHAMP_GRUNT plain.
    CHandle<CEntity> Champion(const char* archetype, const char* kind, bool force = false)
    {
        CComponentParamsMap params;
        CComponentParams& own = params.AddParams(COMPONENT_SPECIAL_ENEMY);
        if (kind != nullptr)
            own.SetCString("SPECIAL_ENEMY_TYPE", kind);
        if (force)
            own.SetBool("FORCE_SPECIAL_ENEMY", true);
        const CHandle<CEntity> spawned =
            Entities().SpawnEntityWithDefaultTeam(archetype, kHere, {}, {}, -1, params, 0, false, 0, 0);
        EXPECT_TRUE(spawned.IsValid());
        return spawned;
    }
    // For entities known to be alive and to carry the component; the result is a reference and
    // cannot report a missing one.
    static CComponentSpecialEnemy& Special(const CHandle<CEntity>& entity)
    {
        return *dynamic_cast<CComponentSpecialEnemy*>(entity.Get()->GetComponent(COMPONENT_SPECIAL_ENEMY));
    }
    static float Base(const CHandle<CEntity>& entity, EStatType stat)
    {
        return Stats(entity)->FindStat(stat)->GetBase();
    }
};

TEST_F(SpecialEnemyTest, TheRollNeedsAChanceAndAnAllowedKind)
{
    const CComponentSpecialEnemyDef& never = Def("CHAMP_NEVER");
    const CComponentSpecialEnemyDef& empty = Def("CHAMP_EMPTY");
    // 286 seeds from 1 to 1996, so the result does not hang on one lucky draw.
    for (std::uint32_t seed = 1; seed < 2000; seed += 7) {
        const auto s = static_cast<std::uint16_t>(seed);
        // Even a bonus of 100 does not help an archetype that has no chance of its own.
        EXPECT_EQ(never.RollType(s, 100.0f), SPECIAL_ENEMY_NONE) << seed;
        // Every roll succeeds at 100 %, but there is no kind to pick.
        EXPECT_EQ(empty.RollType(s, 0.0f), SPECIAL_ENEMY_NONE) << seed;
    }
}

TEST_F(SpecialEnemyTest, TheSettingsBonusRaisesFivePercentToFiftyFive)
{
    const CComponentSpecialEnemyDef& grunt = Def("CHAMP_GRUNT");
    CRandom seeds;
    // A fixed seed repeats the same 4000 rolls on each run, so the counts below do not vary
    // between runs.
    seeds.SetSeed(99);
    int plain = 0;
    int bonus = 0;
    constexpr int kRuns = 4000;
    for (int i = 0; i < kRuns; ++i) {
        const auto seed = static_cast<std::uint16_t>(seeds.RangeInt(1, 65535));
        plain += grunt.RollType(seed, 0.0f) != SPECIAL_ENEMY_NONE ? 1 : 0;
        // The bonus is in percentage points and is added, not multiplied: 5 + 50 = 55. The same
        // seed serves both rolls, so they differ only in the bonus.
        const std::int32_t kind = grunt.RollType(seed, 50.0f);
        bonus += kind != SPECIAL_ENEMY_NONE ? 1 : 0;
        // Relies on the kinds lying side by side in the enum, from assassin to fire.
        EXPECT_TRUE(kind == SPECIAL_ENEMY_NONE || (kind >= SPECIAL_ENEMY_ASSASSIN && kind <= SPECIAL_ENEMY_FIRE));
    }
    // Allows about 140 to 260 champions around the expected 200.
    EXPECT_NEAR(plain / double(kRuns), 0.05, 0.015);
    // The seeded generator's first draw is not quite uniform over the seeds.
    EXPECT_NEAR(bonus / double(kRuns), 0.55, 0.05);
}

TEST_F(SpecialEnemyTest, ForcingRollsWithACertainChanceButNeverWithoutProbability)
{
    // Forcing makes an existing chance certain but does not create one where there is none.
    EXPECT_EQ(Special(Champion("CHAMP_NEVER", nullptr, true)).GetSpecialType(), SPECIAL_ENEMY_NONE);
    // Five unforced grunts at five percent would all turn champion only about once in 3.2 million
    // tries, so passing shows that the force works.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(Special(Champion("CHAMP_GRUNT", nullptr, true)).GetSpecialType(), SPECIAL_ENEMY_NONE);
}

TEST_F(SpecialEnemyTest, ANamedTankGetsItsStatsIgnoresEvadeAndTellsClients)
{
    // An enemy's health grows with the joined clients: compared with a plain one.
    const CHandle<CEntity> plain = Champion("CHAMP_NEVER", nullptr);
    EXPECT_FALSE(plain.Get()->IgnoresEvade());
    const float health = Base(plain, STAT_HEALTH);
    const CHandle<CEntity> tank = Champion("CHAMP_NEVER", "TANK");
    CComponentSpecialEnemy& special = Special(tank);
    EXPECT_EQ(special.GetSpecialType(), SPECIAL_ENEMY_TANK);
    // Compared as a ratio, because the absolute health depends on the number of clients.
    EXPECT_FLOAT_EQ(Base(tank, STAT_HEALTH), 5.0f * health);
    EXPECT_FLOAT_EQ(Base(tank, STAT_BLOCK_CHANCE), 33.3f);
    // The tank pays with speed: 3.0 * 0.67 = 2.01.
    EXPECT_NEAR(Base(tank, STAT_MOVEMENT_SPEED), 3.0f * 0.67f, 1e-5f);
    EXPECT_TRUE(tank.Get()->IgnoresEvade());
    SNetEntityState state;
    special.WriteSnapshot(state);
    // A pointer to member picks the snapshot field that carries the kind, so the test follows the
    // layout instead of naming the field itself.
    EXPECT_EQ(state.*SnapshotLayout::kSpecialKind, SPECIAL_ENEMY_TANK);
}

TEST_F(SpecialEnemyTest, AnAssassinHitsHarderAndMovesFaster)
{
    const float health = Base(Champion("CHAMP_NEVER", nullptr), STAT_HEALTH);
    const CHandle<CEntity> assassin = Champion("CHAMP_NEVER", "ASSASSIN");
    EXPECT_FLOAT_EQ(Base(assassin, STAT_CRIT_CHANCE), 100.0f);
    EXPECT_FLOAT_EQ(Base(assassin, STAT_MOVEMENT_SPEED), 4.0f);
    // Health triples as well, again measured against a plain enemy from the same archetype.
    EXPECT_FLOAT_EQ(Base(assassin, STAT_HEALTH), 3.0f * health);
}

TEST_F(SpecialEnemyTest, ATankDropsExtraLootWhenItDiesAndAPlainGruntDoesNot)
{
    // Named "NONE" because a grunt left to its own chance could turn champion and drop loot here.
    const CHandle<CEntity> plain = Champion("CHAMP_GRUNT", "NONE");
    const CHandle<CEntity> tank = Champion("CHAMP_GRUNT", "TANK");
    ASSERT_EQ(Special(plain).GetSpecialType(), SPECIAL_ENEMY_NONE);
    plain.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_EQ(CountNamed("CHAMP_LOOT"), 0);
    // The event alone triggers the drop; the entity need not be destroyed. The plain grunt went
    // first, so the single loot counted now is the tank's.
    tank.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_EQ(CountNamed("CHAMP_LOOT"), 1);
    EXPECT_EQ(CountNamed("POISONFIELD"), 0);
}

TEST_F(SpecialEnemyTest, APoisonerPoisonsWhatItDamagesAndLeavesAFieldAtDeath)
{
    const CHandle<CEntity> poisoner = Champion("CHAMP_NEVER", "POISON");
    auto* actions = dynamic_cast<CComponentActionOnEvent*>(poisoner.Get()->GetComponent(COMPONENT_ACTION_ON_EVENT));
    ASSERT_NE(actions, nullptr);
    // The poison is an action hung on the damaging event. The test reads its value from the
    // component and deals no damage.
    EXPECT_FLOAT_EQ(actions->GetEventValue(ENTITY_EVENT_DAMAGING, "SPECIAL_POISON"), 100.0f);
    poisoner.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_EQ(CountNamed("POISONFIELD"), 1);
}

TEST_F(SpecialEnemyTest, AFireChampionsSixOrbitersFollowItsActivity)
{
    const CHandle<CEntity> fire = Champion("CHAMP_NEVER", "FIRE");
    // A reference into the component's own list, good here because this champion is neither
    // rebuilt nor destroyed.
    const std::vector<CHandle<CEntity>>& orbiters = Special(fire).GetOrbiters();
    ASSERT_EQ(orbiters.size(), 6u);
    for (const CHandle<CEntity>& orbiter : orbiters) {
        ASSERT_NE(orbiter.Get(), nullptr);
        EXPECT_EQ(orbiter.Get()->GetParentHandle().Get(), fire.Get());
        EXPECT_EQ(orbiter.Get()->GetTeam(), 2);
        // The fire has a damage stat of its own, read here as the effective value and not as the
        // base.
        EXPECT_FLOAT_EQ(Stats(orbiter)->GetStat(STAT_DAMAGE), 7.0f);
    }
    // With no delay the orbiters must have followed by the time the call returns, so no tick is
    // needed.
    fire.Get()->SetActive(false, 0.0f);
    for (const CHandle<CEntity>& orbiter : orbiters)
        EXPECT_FALSE(orbiter.Get()->IsActive());
    fire.Get()->SetActive(true, 0.0f);
    for (const CHandle<CEntity>& orbiter : orbiters)
        EXPECT_TRUE(orbiter.Get()->IsActive());
}

// A champion rebuilt in place (a hot reload) or initialised again must not
// leave its old ring of fire behind; one that is destroyed leaves its fire to
// run out by itself.
TEST_F(SpecialEnemyTest, AChampionTakenApartInPlaceTakesItsFireDown)
{
    const CHandle<CEntity> rebuilt = Champion("CHAMP_NEVER", "FIRE");
    // Copied, since the rebuild replaces the component that owns the list.
    const std::vector<CHandle<CEntity>> before = Special(rebuilt).GetOrbiters();
    ASSERT_EQ(before.size(), 6u);
    // The rebuild takes the old id, and the old fires must be gone when it returns, without a
    // separate flush.
    const CHandle<CEntity> again = Entities().RebuildEntity(rebuilt.Get()->GetId(), true);
    ASSERT_NE(again.Get(), nullptr);
    for (const CHandle<CEntity>& orbiter : before)
        EXPECT_EQ(orbiter.Get(), nullptr);

    const CHandle<CEntity> reinit = Champion("CHAMP_NEVER", "FIRE");
    const std::vector<CHandle<CEntity>> first = Special(reinit).GetOrbiters();
    ASSERT_TRUE(Special(reinit).Init());
    // Init only marks the old fires for destruction as far as this test demands; the flush makes
    // their handles go null.
    Entities().FlushPendingDestructions();
    for (const CHandle<CEntity>& orbiter : first)
        EXPECT_EQ(orbiter.Get(), nullptr);
    // The second Init clears the list and does not light a new ring.
    EXPECT_TRUE(Special(reinit).GetOrbiters().empty());

    const CHandle<CEntity> killed = Champion("CHAMP_NEVER", "FIRE");
    const std::vector<CHandle<CEntity>> ring = Special(killed).GetOrbiters();
    // An ordinary destruction is the opposite case: after the flush the champion is gone while its
    // six fires still exist.
    Entities().DestroyEntityByHandle(killed, true, false);
    Entities().FlushPendingDestructions();
    EXPECT_EQ(killed.Get(), nullptr);
    for (const CHandle<CEntity>& orbiter : ring)
        EXPECT_NE(orbiter.Get(), nullptr);
}

TEST_F(SpecialEnemyTest, GruntsOfTheFiveChanceBecomeChampionsNowAndThen)
{
    int champions = 0;
    for (int i = 0; i < 200; ++i) {
        const CHandle<CEntity> grunt = Champion("CHAMP_GRUNT", nullptr);
        champions += Special(grunt).GetSpecialType() != SPECIAL_ENEMY_NONE ? 1 : 0;
        // Removed at once so that 200 grunts do not pile up in the world.
        Entities().DestroyEntityNow(grunt.Get()->GetId(), false);
        Tick();
    }
    // The expected count is 10 of 200. The bounds are wide on purpose: no champion at all has a
    // chance of about 0.004 percent, and 40 would be four times the expectation.
    EXPECT_GT(champions, 0);
    EXPECT_LT(champions, 40);
}

} // namespace
