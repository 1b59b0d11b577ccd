// The action kinds on a server world with the game's physics, stats and
// health, performed through real action lists.

#include "game/actions/ActionsEntity.h"
#include "game/actions/ActionsWorld.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/Buff.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/dungeon/ServerDungeonTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Runs action definitions written as text against real entities and checks what they do to health,
// stats, buffs, positions, events and spawned children. CList joins the definition side and the
// runtime side of an action list: Load parses the text, acquires the definitions' resources and
// creates the actions, and only then can a test perform, update or stop them. The first fixture
// adds a known buff and lookups by entity name, and the dungeon fixture loads a level on top of it
// for the kinds that read rooms, walls or the level number. Resource counting and number
// conversion are tested without a world.
class CList : public IActionDefHandler, public IActionHandler {
public:
    ~CList() override
    {
        // The runtime actions hold pointers to their definitions, so they go first. Both bases
        // have a ClearActions, hence the qualified calls. No action is stopped here, which the
        // drain test relies on to see what a mere deletion leaves behind.
        IActionHandler::ClearActions();
        IActionDefHandler::ClearActions();
    }
    // Takes only the children of an ACTIONS block, for example { *TYPE "BUFF" }, and wraps them
    // itself. A failed acquisition is recorded as a test failure but the actions are still
    // created, so texts that are meant to fail use a bare IActionDefHandler instead.
    void Load(const std::string& text, CArchetypeManager* manager)
    {
        const DefinitionBlock::CDefNodeRef root = ComponentTest::ParseBlock("*ACTIONS { " + text + " }");
        LoadActions(root.GetChild("ACTIONS"), manager);
        EXPECT_TRUE(IActionDefHandler::AcquireResources()) << text;
        std::vector<IActionDef*> defs;
        CopyActionDefs(defs);
        // Seed 0 creates every definition instead of a random subset, so GetActions()[i] matches
        // the i-th child in the text.
        CreateActions(defs, 0);
        SetDefHandler(this);
    }
    // Null means either an empty list or a first action of another type, so a wrong kind shows up
    // as a null pointer and not as a bad cast.
    template <class T> T* First() const { return GetActions().empty() ? nullptr : dynamic_cast<T*>(GetActions()[0]); }
};

class ActionKindsTest : public DamageTest::DamageWorld {
protected:
    void SetUp() override
    {
        DamageWorld::SetUp();
        // The buff cases name this buff in their text. NOT_A_BUFF is left unregistered on purpose
        // for the unknown-name case.
        world.GetArchetypeManager()->GetGameInfo()->AddBuff("ACT_TEST_BUFF");
    }
    void Load(CList& list, const std::string& text) { list.Load(text, world.GetArchetypeManager()); }
    void Perform(CList& list, const CHandle<CEntity>& performer, const CHandle<CEntity>& other = {},
                 const float* angle = nullptr)
    {
        // The empty tag selects every action of the list, and the null before it means that no
        // level is given. A test that needs a level calls PerformActions itself.
        list.PerformActions(performer, other, angle, nullptr, "");
    }
    // Searches all descendants, so the caller needs a parent that still exists. The order of
    // GetDescendants is kept, and tests rely on it: the first match is the one a teleport should
    // use, and the last is the newest shot.
    std::vector<CHandle<CEntity>> ChildrenNamed(const CHandle<CEntity>& parent, const std::string& name)
    {
        std::vector<CHandle<CEntity>> found;
        for (const CHandle<CEntity>& child : parent.Get()->GetDescendants()) {
            // A handle that no longer resolves is skipped, so an entity already removed does not
            // count as a child.
            if (child.Get() && child.Get()->GetName() == name)
                found.push_back(child);
        }
        return found;
    }
    std::uint32_t HealthOf(const CHandle<CEntity>& entity) { return Health(entity)->GetHealth(); }
    // The radius searches see only what a player in the game sees: slot 0
    // joins and stands aside, beyond the searches' radii.
    void Watch()
    {
        CPlayerList* players = world.GetPlayerManager();
        players->SetPlayerState(0, PLAYER_STATE_ACTIVE);
        // The entities of the tests that call this stand within about 6 units of the origin, so at
        // z = -15 the player stays out of the counts and the damage.
        players->GetPlayerInSlot(0)->GetEntityHandle().Get()->Teleport({0.0f, 0.0f, -15.0f});
        Step();
    }
};

// The two kinds left out are REGISTER and BEHAVIOUR. SPAWN and SHOOT name an archetype because
// they cannot be acquired without one, while the other kinds load here with no keys at all.
TEST_F(ActionKindsTest, EveryKindButTheBehavioursIsMadeByTheLists)
{
    CList list;
    Load(list, R"({ *TYPE "SPAWN" *SPAWN_ARCH "ACT_MARKER" } { *TYPE "SHOOT" *PROJ_ARCH "ACT_SHOT" }
        { *TYPE "BUFF" } { *TYPE "STAT" } { *TYPE "HURTSELF" } { *TYPE "DRAIN_HEALTH" } { *TYPE "TELEPORT" }
        { *TYPE "DAMAGE_HEAL_ENTITIES" } { *TYPE "IMPULSE_FORCE" } { *TYPE "DECOY" } { *TYPE "SEND_EVENT" })");
    const EActionType kinds[] = {ACTION_SPAWN,    ACTION_SHOOT,    ACTION_BUFF,
                                 ACTION_STAT,     ACTION_HURT_SELF, ACTION_DRAIN_HEALTH,
                                 ACTION_TELEPORT, ACTION_DAMAGE_HEAL_ENTITIES, ACTION_IMPULSE_FORCE,
                                 ACTION_DECOY,    ACTION_SEND_EVENT};
    // Must stop the test on a mismatch, since the loop below indexes the actions by the length of
    // kinds.
    ASSERT_EQ(list.GetActions().size(), std::size(kinds));
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(list.GetActions()[i]->GetType(), kinds[i]);
}

TEST_F(ActionKindsTest, SpawnAndShootWithoutAnArchetypeFailTheirAcquisition)
{
    // The cases are a missing key for both kinds and, for SHOOT, a name that no archetype has. All
    // of them load as definitions and fail only when acquired.
    for (const char* text : {R"({ *TYPE "SPAWN" })", R"({ *TYPE "SHOOT" })", R"({ *TYPE "SHOOT" *PROJ_ARCH "NOPE" })"}) {
        IActionDefHandler defs;
        defs.LoadActions(ComponentTest::ParseBlock(std::string("*ACTIONS { ") + text + " }").GetChild("ACTIONS"),
                         world.GetArchetypeManager());
        EXPECT_FALSE(defs.AcquireResources()) << text;
        // A bare handler has no destructor of its own to do this, unlike CList, so each round
        // clears its definitions by hand.
        defs.ClearActions();
    }
}

// The amount is what the health loses, so a negative value heals. Fractions are rounded up before
// they are applied, which makes 0.2 cost a whole point.
TEST_F(ActionKindsTest, HurtSelfHealsDealsAndTakesPercentages)
{
    struct SCase {
        const char* keys;
        std::uint32_t before; // health when performed
        std::uint32_t after;
    };
    // With *CURRENT the value is a fraction of the present health: 0.5 x 45 = 22.5, rounded up to
    // 23, leaves 22. Without it the value is a percentage of the stat: 50 % of 130 is 65, and 100
    // - 65 = 35. With the damage stat the amount is 10 x 2 = 20, which leaves 80.
    const SCase cases[] = {
        {"*VALUE -3", 100, 103},
        {"*VALUE 0.2", 100, 99},
        {"*VALUE 0", 100, 100},
        {"*PERCENT 1 *CURRENT 1 *VALUE 0.5", 45, 22},
        // Half of the HEALTH stat (130).
        {"*PERCENT 1 *VALUE 50", 100, 35},
        // DAMAGE 10 of the victim's own stats.
        {"*USE_DAMAGE_STAT 1 *DAMAGE_FACTOR 2", 100, 80},
    };
    for (const SCase& c : cases) {
        const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"DAMAGE", 10.0f}});
        // A victim starts with 130, so the hit takes the difference: 30 to begin at 100, or 85 to
        // begin at 45.
        Hit(victim, {}, 130 - c.before, Certain());
        // The expected result depends on the starting health, so a wrong start ends the test here
        // and is not blamed on the action.
        ASSERT_EQ(HealthOf(victim), c.before);
        CList list;
        Load(list, std::string("{ *TYPE \"HURTSELF\" ") + c.keys + " }");
        Perform(list, victim);
        EXPECT_EQ(HealthOf(victim), c.after) << c.keys;
        // The next round places its victim at the same spot, so this one is removed first.
        Entities().DestroyEntityByHandle(victim, false, false);
        Tick();
    }
}

TEST_F(ActionKindsTest, HurtSelfCanCritRulesCriticalHitsOut)
{
    // The performer hits itself and always lands a double critical when it may.
    const std::pair<const char*, std::uint32_t> cases[] = {{"", 120}, {"*CAN_CRIT 0", 120}, {"*CAN_CRIT 1", 125}};
    for (const auto& [keys, after] : cases) {
        // A chance of 100 takes the luck out of the test, and a critical damage of 200 doubles the
        // amount. From 130, a critical hit leaves 130 - 5 x 2 = 120 and a plain one 130 - 5 = 125.
        // Only *CAN_CRIT 1 gives the plain result: setting the key turns criticals off, while 0 or
        // no key allows them.
        const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"CRIT_CHANCE", 100.0f}, {"CRIT_DAMAGE", 200.0f}});
        CList list;
        Load(list, std::string("{ *TYPE \"HURTSELF\" *VALUE 5 ") + keys + " }");
        Perform(list, victim);
        EXPECT_EQ(HealthOf(victim), after) << keys;
        Entities().DestroyEntityByHandle(victim, false, false);
        Tick();
    }
}

TEST_F(ActionKindsTest, HurtSelfWithAHugeAmountKillsInsteadOfOverflowing)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"DAMAGE", 10.0f}});
    CList list;
    // The amount is 10 x 1e20, far beyond a 32-bit integer. If it wrapped to a negative number it
    // would heal, so the check is that health ends at exactly 0.
    Load(list, R"({ *TYPE "HURTSELF" *USE_DAMAGE_STAT 1 *DAMAGE_FACTOR 100000000000000000000 })");
    Perform(list, victim);
    EXPECT_EQ(HealthOf(victim), 0u);
}

// Counts every attempt, as the real manager does for an archetype it knows.
class CCountingArchetypes final : public CArchetypeManager {
public:
    // The base class gets null for all four of its pointers. That is enough because the two
    // overrides below answer from the name alone.
    CCountingArchetypes() : CArchetypeManager(nullptr, nullptr, nullptr, nullptr) {}
    bool AcquireArchetypeByName(const std::string& name) override
    {
        // Counted before the answer is known, so a refused attempt has to be released just like a
        // granted one. A caller that released only its successes would leave held above 0.
        ++held;
        // Two names are refused: one that the test texts ask for directly, and the beam archetype
        // that DRAIN_HEALTH asks for without naming it in its text.
        return name != "MISSING" && name != "PROJ_DRAIN_HEALTH";
    }
    void ReleaseArchetypeByName(const std::string&) override { --held; }

    // Attempts minus releases. A value above 0 means one was forgotten, and a value below 0 means
    // something was released that was never asked for.
    int held = 0;
};

TEST(ActionKindsResources, EveryAttemptTheManagerSawIsGivenBack)
{
    // The first two name no archetype, so whatever they attempt, if anything, must still balance.
    // The fourth mixes a granted SPAWN with a refused DRAIN_HEALTH in one list, so both outcomes
    // have to be given back by the same release.
    const char* texts[] = {
        R"({ *TYPE "SPAWN" })",
        R"({ *TYPE "SHOOT" })",
        R"({ *TYPE "SHOOT" *PROJ_ARCH "MISSING" })",
        R"({ *TYPE "SPAWN" *SPAWN_ARCH "IMP" } { *TYPE "DRAIN_HEALTH" })",
        R"({ *TYPE "DECOY" *DECOY "MISSING" })",
    };
    for (const char* text : texts) {
        CCountingArchetypes archetypes;
        IActionDefHandler defs;
        defs.LoadActions(ComponentTest::ParseBlock(std::string("*ACTIONS { ") + text + " }").GetChild("ACTIONS"),
                         &archetypes);
        EXPECT_FALSE(defs.AcquireResources()) << text;
        // Released although the acquisition failed: that is the order of calls under test, and it
        // must bring the count back to 0 and not below.
        defs.ReleaseResources();
        EXPECT_EQ(archetypes.held, 0) << text;
        defs.ClearActions();
    }
}

TEST(ActionKindsAmounts, CeilToSaturatedIntHoldsTheRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rounding goes towards positive infinity, so 22.5 becomes 23 but -0.5 becomes 0. Values
    // beyond the range stop at its ends, infinity included, and NaN gives 0 because it has no
    // nearest integer. The lowest value is written as -2147483647 - 1 because 2147483648 does not
    // fit an int.
    const std::pair<float, std::int32_t> cases[] = {
        {0.2f, 1}, {-3.0f, -3}, {-0.5f, 0}, {22.5f, 23}, {3e9f, 2147483647}, {-3e9f, -2147483647 - 1},
        {1e38f, 2147483647}, {std::numeric_limits<float>::infinity(), 2147483647}, {nan, 0}};
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(CeilToSaturatedInt(amount), expected) << amount;
}

// The value is cut to a whole number and then has to be at least the requirement: 9.99 counts as 9
// and misses 10, while 0 meets 0. The last two cases cover a negative value, which must not pass
// as a huge unsigned one, and a value too large for an integer, which must still pass.
TEST(ActionKindsAmounts, TheGodRequirementCutsTheValue)
{
    EXPECT_FALSE(MeetsJuvoRequirement(9.99f, 10));
    EXPECT_TRUE(MeetsJuvoRequirement(10.0f, 10));
    EXPECT_TRUE(MeetsJuvoRequirement(0.0f, 0));
    EXPECT_FALSE(MeetsJuvoRequirement(-1.0f, 1));
    EXPECT_TRUE(MeetsJuvoRequirement(1e20f, 10));
}

TEST_F(ActionKindsTest, DamageHealEntitiesSparesThePerformerAndBosses)
{
    const CHandle<CEntity> hero = Hero(0, {});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {2.0f, 0.0f, 0.0f});
    const CHandle<CEntity> boss = Victim("ACT_BOSS", {-2.0f, 0.0f, 0.0f});
    Watch();
    CList list;
    // Here a negative value does damage, the reverse of HURTSELF: -5 takes the victim from 130 to
    // 125. No other key is given, so this also shows the defaults: other sides are hit, bosses are
    // left out and the performer is spared.
    Load(list, R"({ *TYPE "DAMAGE_HEAL_ENTITIES" *VALUE -5 })");
    Perform(list, hero);
    EXPECT_EQ(HealthOf(victim), 125u);
    EXPECT_EQ(HealthOf(boss), 130u);
    EXPECT_EQ(HealthOf(hero), 100u);

    // With the bosses counted, and on the performer's own side nothing but itself.
    CList bosses;
    // The boss lost nothing in the first round, so 130 - 5 = 125 shows that this list alone has
    // hit it.
    Load(bosses, R"({ *TYPE "DAMAGE_HEAL_ENTITIES" *VALUE -5 *IGNORE_BOSS 0 })");
    Perform(bosses, hero);
    EXPECT_EQ(HealthOf(boss), 125u);
    CList friends;
    // The hero is the only entity on its own side here, so an unchanged 100 shows that the
    // performer is spared even when its team is the target.
    Load(friends, R"({ *TYPE "DAMAGE_HEAL_ENTITIES" *VALUE -5 *SAME_TEAM 1 })");
    Perform(friends, hero);
    EXPECT_EQ(HealthOf(hero), 100u);
}

TEST_F(ActionKindsTest, DrainTicksAfterTheTickTimeAndStopsWithTheVictim)
{
    const CHandle<CEntity> drainer = Victim("DMG_VICTIM", {});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {3.0f, 0.0f, 0.0f}, {{"HEALTH", 3.0f}});
    // Leaves the drainer at 120 of 130, since healing could not be seen at full health.
    Hit(drainer, {}, 10, Certain());
    CList list;
    Load(list, R"({ *TYPE "DRAIN_HEALTH" *TICK_TIME 1 *DAMAGE 1 *HEAL 2 })");
    // The drainer performs and the victim is passed as the other entity, so damage goes to the
    // second handle and healing to the first.
    Perform(list, drainer, victim);
    auto* drain = list.First<CActionDrainHealth>();
    ASSERT_NE(drain, nullptr);
    const CHandle<CEntity> beam = drain->GetBeam();
    ASSERT_TRUE(beam.IsValid());
    EXPECT_EQ(beam.Get()->GetName(), "PROJ_DRAIN_HEALTH");

    // Each update compares the timer with the tick time before adding its own step. With steps of
    // 0.5 and a tick time of 1, the timer reads 0, 0.5 and 1, so the first tick falls in the third
    // update and not in the second.
    list.UpdateActions(drainer, 0.5f); // timer 0: no tick
    list.UpdateActions(drainer, 0.5f); // timer 0.5
    EXPECT_EQ(HealthOf(victim), 3u);
    list.UpdateActions(drainer, 0.5f); // timer 1: the first tick
    EXPECT_EQ(HealthOf(victim), 2u);
    // One tick takes 1 from the victim, 3 to 2, and gives 2 to the drainer, 120 to 122.
    EXPECT_EQ(HealthOf(drainer), 122u);

    // The victim has 2 left, so a hit of 5 kills it without any help from the drain.
    Hit(victim, {}, 5, Certain());
    ASSERT_TRUE(Health(victim)->IsDead());
    // Two updates of a whole tick time each leave room for at least one more tick. The drainer
    // must stay at 122 all the same, because a dead victim feeds nobody.
    list.UpdateActions(drainer, 1.0f);
    list.UpdateActions(drainer, 1.0f);
    EXPECT_EQ(HealthOf(drainer), 122u);
    // The victim's death only switches the beam off. The entity itself remains, since the list has
    // not been stopped.
    ASSERT_TRUE(beam.IsValid());
    EXPECT_FALSE(beam.Get()->IsActive());
}

TEST_F(ActionKindsTest, ADrainDeletedWithoutAStopLeavesItsBeamAndAStopTakesIt)
{
    const CHandle<CEntity> drainer = Victim("DMG_VICTIM", {});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {3.0f, 0.0f, 0.0f});
    CHandle<CEntity> left;
    {
        // The inner scope ends the list's life without a StopActions call, so the action is
        // deleted while its beam is running.
        CList list;
        Load(list, R"({ *TYPE "DRAIN_HEALTH" })");
        Perform(list, drainer, victim);
        left = list.First<CActionDrainHealth>()->GetBeam();
    }
    // Gives a pending removal the chance to happen, so a handle that is still valid means the beam
    // really was left behind.
    Tick();
    EXPECT_TRUE(left.IsValid());

    CList list;
    Load(list, R"({ *TYPE "DRAIN_HEALTH" })");
    Perform(list, drainer, victim);
    const CHandle<CEntity> beam = list.First<CActionDrainHealth>()->GetBeam();
    // Stopping is what removes the beam, so whoever performs a drain has to stop it before
    // dropping the list. The handle is checked after a Tick.
    list.StopActions(drainer, victim, "");
    Tick();
    EXPECT_FALSE(beam.IsValid());
}

TEST_F(ActionKindsTest, BuffCountsEnemiesAroundForItsModifier)
{
    const CHandle<CEntity> hero = Hero(0, {});
    // Five enemies stand at x = 2, 3, 4, 5 and 6, an odd number so that two per point does not
    // divide evenly.
    for (int i = 0; i < 5; ++i)
        Victim("DMG_VICTIM", {2.0f + static_cast<float>(i), 0.0f, 0.0f});
    const CHandle<CEntity> target = Spawn("ACT_BUFFABLE", {0.0f, 0.0f, -3.0f});
    Watch();
    struct SCase {
        const char* keys;
        float modifier;
    };
    // Five enemies at two per point come to 3 and not 2.5. *MULT 0 gives that 3 as it is, and
    // without the key it becomes a hundredth of it, 0.03. The nearest enemy is 2 away from the
    // hero, so a radius of 1 counts none and *VALUE 7 remains. Without *ENEMIES_PER_POINT the
    // value is used as written.
    const SCase cases[] = {{"*ENEMIES_PER_POINT 2", 0.03f}, {"*ENEMIES_PER_POINT 2 *MULT 0", 3.0f},
                           {"*ENEMIES_PER_POINT 2 *CHECK_RADIUS 1 *VALUE 7", 7.0f}, {"*VALUE 4", 4.0f}};
    for (const SCase& c : cases) {
        CList list;
        // *OTHER_ENTITY 1 sends the buff to the target, while the hero stays the performer.
        Load(list, std::string("{ *TYPE \"BUFF\" *BUFFNAME \"ACT_TEST_BUFF\" *OTHER_ENTITY 1 ") + c.keys + " }");
        Perform(list, hero, target);
        auto* buff = list.First<CActionBuff>();
        ASSERT_TRUE(buff->GetBuff().IsValid()) << c.keys;
        // The fallback of -1 matches no expected modifier, so a parameter that was never set fails
        // the check.
        EXPECT_FLOAT_EQ(buff->GetParams().GetFloat("MODIFIER", -1.0f), c.modifier) << c.keys;
        // The buff given carries the same parameters.
        EXPECT_FLOAT_EQ(buff->GetBuff().Get()->GetParams().GetFloat("MODIFIER", -1.0f), c.modifier) << c.keys;
        // The buff has to be gone as soon as the stop returns, without a tick. This also leaves
        // the target without a buff for the next case.
        list.StopActions(hero, target, "");
        EXPECT_FALSE(buff->GetBuff().IsValid()) << c.keys;
    }
}

TEST_F(ActionKindsTest, BuffWithAnUnknownNameOrNoBuffsGivesNothing)
{
    const CHandle<CEntity> hero = Hero(0, {});
    const CHandle<CEntity> target = Spawn("ACT_BUFFABLE", {0.0f, 0.0f, -3.0f});
    CList list;
    // The first action names an unknown buff for a target that can take buffs. The second names a
    // known buff but lacks *OTHER_ENTITY, so it is meant for the hero, which gets none. Load
    // expects the acquisition to succeed, so an unknown buff name is no error before the perform.
    Load(list, R"({ *TYPE "BUFF" *BUFFNAME "NOT_A_BUFF" *OTHER_ENTITY 1 } { *TYPE "BUFF" *BUFFNAME "ACT_TEST_BUFF" })");
    Perform(list, hero, target);
    for (const IAction* action : list.GetActions())
        EXPECT_FALSE(static_cast<const CActionBuff*>(action)->GetBuff().IsValid());
}

TEST_F(ActionKindsTest, StatAppliesPlainOrLevelledValuesAndStopTakesThemBack)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"DAMAGE", 10.0f}});
    CList list;
    Load(list, R"({ *TYPE "STAT" { *STAT "DAMAGE" *VALUE 5 *TYPE "ADD" *SCALE_FACTOR 1 } })");
    list.PerformActions(victim, {}, nullptr, nullptr, "");
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 15.0f);
    // Every perform here is undone before the next one, otherwise the additions would pile up and
    // the final 25 could come from several of them.
    list.StopActions(victim, {}, "");
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 10.0f);
    const std::uint32_t level = 1;
    // Level 1 adds the same 5 as a perform without a level, so the scaling only begins above it.
    list.PerformActions(victim, {}, nullptr, &level, "");
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 15.0f);
    list.StopActions(victim, {}, "");
    const std::uint32_t three = 3;
    list.PerformActions(victim, {}, nullptr, &three, "");
    // At level 3 with a scale factor of 1 the 5 becomes 15, and 10 + 15 = 25.
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 25.0f);
}

TEST_F(ActionKindsTest, ShootFiresOnceOrABurstOfTurningShots)
{
    const CHandle<CEntity> shooter = Victim("DMG_VICTIM", {});
    // A spawn faces -Z (direction index 0); turned to +Z the shots' yaws read plainly.
    shooter.Get()->SetYawImmediate(0.0f);
    // One shot, offset by the angle, one ahead and one up.
    CList once;
    // Without a *DELAY the three shots of *NUM_SHOTS do not matter: a single one is fired, at
    // once.
    Load(once, R"({ *TYPE "SHOOT" *PROJ_ARCH "ACT_SHOT" *NUM_SHOTS 3 *SHOOT_ANGLE 0.2 })");
    Perform(once, shooter);
    std::vector<CHandle<CEntity>> shots = ChildrenNamed(shooter, "ACT_SHOT");
    ASSERT_EQ(shots.size(), 1u);
    // The shooter is at the origin with yaw 0, so the shot belongs at (sin 0.2, 1, cos 0.2). The
    // checks below take that apart into height, angle and a horizontal distance of 1.
    const CVector3 at = shots[0].Get()->GetPosition();
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_NEAR(std::atan2(at.x, at.z), 0.2f, 1e-5f);
    EXPECT_NEAR(at.x * at.x + at.z * at.z, 1.0f, 1e-5f);
    // The burst is followed by counting children of this name, so the single shot must be gone
    // first.
    Entities().DestroyEntityByHandle(shots[0], false, false);
    Tick();

    CList burst;
    Load(burst, R"({ *TYPE "SHOOT" *PROJ_ARCH "ACT_SHOT" *NUM_SHOTS 3 *DELAY 0.5 *SHOOT_ANGLE 0.2 })");
    Perform(burst, shooter);
    // A burst waits one delay before its first shot, so performing it spawns nothing yet.
    EXPECT_TRUE(ChildrenNamed(shooter, "ACT_SHOT").empty());
    // Uses up half of the first delay. If the second perform did not start the wait again, the
    // first shot would come at step 0 and fail the check for odd steps.
    burst.UpdateActions(shooter, 0.25f);
    // Performed again: from shot 0.
    Perform(burst, shooter);
    std::vector<float> yaws;
    // With steps of 0.25 and a delay of 0.5, the shots come at steps 1, 3 and 5. The loop runs on
    // to step 7, where a fourth shot would show if the burst did not end. Both numbers are exact
    // in binary, so no rounding moves a shot to another step.
    for (int step = 0; step < 8; ++step) {
        burst.UpdateActions(shooter, 0.25f);
        const std::vector<CHandle<CEntity>> now = ChildrenNamed(shooter, "ACT_SHOT");
        // A larger count means a new shot in this step, which is the last in the list. This works
        // because the earlier shots are still children of the shooter.
        if (now.size() > yaws.size()) {
            const CVector3 p = now.back().Get()->GetPosition();
            yaws.push_back(std::atan2(p.x, p.z));
            EXPECT_EQ(step % 2, 1) << "a shot every 0.5 s";
        }
    }
    ASSERT_EQ(yaws.size(), 3u);
    // Shot i is turned by i x 0.2, so the first of a burst flies straight ahead, unlike the single
    // shot above, which already takes the full angle.
    EXPECT_NEAR(yaws[0], 0.0f, 1e-5f);
    EXPECT_NEAR(yaws[1], 0.2f, 1e-5f);
    EXPECT_NEAR(yaws[2], 0.4f, 1e-5f);
    EXPECT_FALSE(burst.First<CActionShoot>()->IsBurstRunning());
}

TEST_F(ActionKindsTest, APlayerWithoutAnInputAimsWithItsOwnYaw)
{
    // Slot 255 has no input: the entity's yaw is used instead of a facing angle.
    const CHandle<CEntity> hero = Hero(0, {});
    hero.Get()->SetOwnerPlayerIndex(255);
    hero.Get()->SetYawImmediate(0.5f);
    CList list;
    Load(list, R"({ *TYPE "SHOOT" *PROJ_ARCH "ACT_SHOT" })");
    Perform(list, hero);
    const std::vector<CHandle<CEntity>> shots = ChildrenNamed(hero, "ACT_SHOT");
    ASSERT_EQ(shots.size(), 1u);
    const CVector3 p = shots[0].Get()->GetPosition();
    // Yaw 0 looks along +Z, so atan2(x, z) of the shot's place gives back the yaw that was used to
    // aim.
    EXPECT_NEAR(std::atan2(p.x, p.z), 0.5f, 1e-4f);

    CList decoy;
    Load(decoy, R"({ *TYPE "DECOY" *DIST 2 *DECOY "ACT_DECOY" })");
    // The blink moves the hero itself 2 units along its yaw, to about (0.96, 1.76) in x and z, and
    // leaves the decoy behind.
    Perform(decoy, hero);
    const CVector3 now = hero.Get()->GetPosition();
    EXPECT_NEAR(now.x, 2.0f * std::sin(0.5f), 1e-4f);
    EXPECT_NEAR(now.z, 2.0f * std::cos(0.5f), 1e-4f);
    const std::vector<CHandle<CEntity>> decoys = ChildrenNamed(hero, "ACT_DECOY");
    ASSERT_EQ(decoys.size(), 1u);
    // The decoy belongs to the hero but stands at the origin, where the hero was before the blink.
    // It does not follow it to the new place.
    EXPECT_NEAR(decoys[0].Get()->GetPosition().LengthSquared(), 0.0f, 1e-6f);
}

TEST_F(ActionKindsTest, TeleportUsesTheFirstMatchingChildOnly)
{
    const CHandle<CEntity> performer = Victim("DMG_VICTIM", {});
    CList spawn;
    Load(spawn, R"({ *TYPE "SPAWN" *SPAWN_ARCH "ACT_MARKER" })");
    Perform(spawn, performer);
    // Performing the spawn again without a stop adds a second marker and keeps the first, which
    // gives the teleport two candidates of the same name.
    Perform(spawn, performer);
    std::vector<CHandle<CEntity>> markers = ChildrenNamed(performer, "ACT_MARKER");
    ASSERT_EQ(markers.size(), 2u);
    // Opposite sides of the origin, so the sign of the performer's x tells which marker was used.
    markers[0].Get()->Teleport({4.0f, 0.0f, 0.0f});
    markers[1].Get()->Teleport({-4.0f, 0.0f, 0.0f});
    CList list;
    Load(list, R"({ *TYPE "TELEPORT" *ARCHETYPE "ACT_MARKER" })");
    Perform(list, performer);
    Tick();
    EXPECT_NEAR(performer.Get()->GetPosition().x, 4.0f, 1e-5f);
    // The marker that was used is consumed and the other one stays for a later teleport.
    EXPECT_FALSE(markers[0].IsValid());
    EXPECT_TRUE(markers[1].IsValid());
}

TEST_F(ActionKindsTest, SendEventSendsOnceAndMapsUnknownWorldEventsToZero)
{
    const CHandle<CEntity> performer = Victim("DMG_VICTIM", {});
    CList once;
    // "NONE" is a known name and means that no world event is sent, so only the entity event goes
    // out, and only for the first of the two performs.
    Load(once, R"({ *TYPE "SEND_EVENT" *WORLD_EVENT "NONE" *ENTITY_EVENT "DEAD" *SEND_ONCE 1 })");
    Perform(once, performer);
    Perform(once, performer);
    EXPECT_EQ(EventsOf(performer, ENTITY_EVENT_DEAD).size(), 1u);
    EXPECT_TRUE(world.Events(WORLD_EVENT_NONE).empty());

    CList misspelt;
    // The missing last letter is deliberate. An unknown name does not count as "NONE": an event is
    // still sent, with the type WORLD_EVENT_UNKNOWN and the performer's id.
    Load(misspelt, R"({ *TYPE "SEND_EVENT" *WORLD_EVENT "ROOM_COMPLET" })");
    // Drops whatever was recorded before, so that index 0 below is the event of this perform.
    world.events.clear();
    Perform(misspelt, performer);
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].type, WORLD_EVENT_UNKNOWN);
    EXPECT_EQ(world.events[0].param, performer.Get()->GetId());
}

TEST_F(ActionKindsTest, ImpulsePushesAwayAndNotFromTheSamePlace)
{
    const CHandle<CEntity> pushed = Victim("DMG_VICTIM", {});
    // Stands at x = -1, so away from it means +x for the entity at the origin.
    const CHandle<CEntity> from = Victim("DMG_VICTIM", {-1.0f, 0.0f, 0.0f});
    CList list;
    Load(list, R"({ *TYPE "IMPULSE_FORCE" *VALUE 3 })");
    Perform(list, pushed, from);
    // The velocity is read after a physics step. Only its direction is checked, so the test does
    // not depend on the mass or the strength of the push.
    Step();
    EXPECT_GT(pushed.Get()->GetVelocity().x, 0.0f);
}

// The dungeon tests' crypt as the level, at level number 3.
class ActionKindsDungeonTest : public ActionKindsTest {
protected:
    void SetUp() override
    {
        ActionKindsTest::SetUp();
        // The definition files have to exist before LoadLevel runs, because the request below only
        // names the template.
        scratch.Write("data/DataCommon/DungeonTemplates/TestCrypt.def", ServerDungeonTest::kDungeonText);
        scratch.Write("data/DataCommon/DungeonTemplates/TestCave.def", ServerDungeonTest::kCaveText);
        scratch.Write("data/DataCommon/GenerationTemplates/TestGen.def", ServerDungeonTest::kGenerationText);
        world.GetLevelHolder()->SetDungeonServices(services.Services(), &services);
        SLevelLoadRequest request;
        // The drain test computes its amounts from this number, so changing it changes the
        // expected health there.
        request.levelIndex = 3;
        request.templateName = "TestCrypt";
        ASSERT_TRUE(world.GetLevelHolder()->LoadLevel(request));
        // A failed ASSERT in SetUp keeps the test body from running, so the helpers below can
        // dereference the dungeon without checking it.
        ASSERT_NE(world.GetRandomDungeon(), nullptr);
        ASSERT_EQ(world.GetRandomDungeon()->GetDungeonType(), DUNGEON_KIND_DUNGEON);
        ASSERT_EQ(world.GetLevelNumber(), 3);
    }

    // A place outside the layout has no cell and counts as blocked, so a target beyond the map's
    // edge is treated like a wall.
    bool Blocked(const CVector3& at) const
    {
        const SDungeonCell* cell = Dungeon().GetLayout().GetView().GetCell(WorldToCell(at));
        return !cell || (cell->flags & SDungeonCell::kWall) != 0;
    }
    const CRandomDungeon& Dungeon() const { return *world.GetRandomDungeon(); }

    // A blink from a room cell's centre along an axis: what the target meets.
    struct SBlink {
        CVector3 start;
        float yaw = 0.0f;
        // A unit vector in the ground plane, made from the yaw as (sin, 0, cos), so multiplying it
        // by the distance gives the offset of the target.
        CVector3 direction;
        float distance = 0.0f;
        bool rayHits = false;
        // Only meaningful when rayHits is true.
        CVector3 hit;
    };
    // The wall check comes first, so the two room kinds are always open cells. OtherRoom means any
    // room id that differs from the start's, which includes an open cell that belongs to no room.
    enum class ETarget { Wall, OtherRoom, SameRoom };
    // The first blink whose target is of the kind and whose ray hits or not.
    bool FindBlink(ETarget kind, bool rayHits, SBlink& out)
    {
        const CRandomDungeon& dungeon = Dungeon();
        // The four axes: 0 is +Z, a quarter turn is +X, a half turn is -Z and the negative quarter
        // turn is -X.
        const float yaws[] = {0.0f, 1.5707964f, 3.1415927f, -1.5707964f};
        for (std::int32_t y = 0; y < dungeon.GetHeight(); ++y) {
            for (std::int32_t x = 0; x < dungeon.GetWidth(); ++x) {
                // Cells are 2 units wide, so the centre of cell (3, 1) is at x = 7, z = 3. The
                // start is 1 unit above the ground.
                const CVector3 start(x * 2.0f + 1.0f, 1.0f, y * 2.0f + 1.0f);
                const std::int32_t room = dungeon.GetRoomIdAt(start);
                // A negative id means that the place is in no room. The start has to be an open
                // cell inside a room, otherwise comparing the target's room with it would mean
                // nothing.
                if (room < 0 || Blocked(start))
                    continue;
                for (const float yaw : yaws) {
                    for (const float distance : {3.0f, 5.0f, 7.0f}) {
                        const CVector3 direction(std::sin(yaw), 0.0f, std::cos(yaw));
                        const CVector3 target = start + direction * distance;
                        const ETarget met = Blocked(target) ? ETarget::Wall
                                            : dungeon.GetRoomIdAt(target) == room ? ETarget::SameRoom
                                                                                  : ETarget::OtherRoom;
                        if (met != kind)
                            continue;
                        CVector3 hit;
                        // The target's kind and the ray are asked for separately because they can
                        // disagree: a target in another room may be refused although nothing
                        // stands in the way.
                        if (world.GetPhysicWorld()->RayCast(28, start, target, &hit) == rayHits) {
                            out = {start, yaw, direction, distance, rayHits, hit};
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }
    // The performer blinks; where it ends up and where its decoy is.
    std::pair<CVector3, std::vector<CHandle<CEntity>>> Blink(const SBlink& blink)
    {
        const CHandle<CEntity> performer = Victim("DMG_VICTIM", blink.start);
        // A spawn does not face the way the blink needs, so the yaw is set before the action reads
        // it.
        performer.Get()->SetYawImmediate(blink.yaw);
        CList list;
        Load(list, "{ *TYPE \"DECOY\" *DIST " + std::to_string(blink.distance) + " *DECOY \"ACT_DECOY\" }");
        Perform(list, performer);
        // Read straight after the perform, without an update or a tick: the blink is finished when
        // PerformActions returns.
        return {performer.Get()->GetPosition(), ChildrenNamed(performer, "ACT_DECOY")};
    }
    static void ExpectNear(const CVector3& a, const CVector3& b, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
    }

    ServerDungeonTest::CRecordingServices services;
};

TEST_F(ActionKindsDungeonTest, DecoyBlinksShortOfWallsAndRoomBoundariesOrNotAtAll)
{
    enum class EEnd { ShortOfTheHit, Start, Target };
    struct SCase {
        const char* what;
        ETarget target;
        bool rayHits;
        EEnd end;
    };
    const SCase cases[] = {
        {"into a wall: one unit short of it", ETarget::Wall, true, EEnd::ShortOfTheHit},
        {"across a room boundary, the target open: shortened by the ray", ETarget::OtherRoom, true,
         EEnd::ShortOfTheHit},
        // A refused target and a ray that hits nothing leave no hit point.
        {"refused with nothing on the ray: no blink", ETarget::OtherRoom, false, EEnd::Start},
        {"within its room: the whole distance", ETarget::SameRoom, false, EEnd::Target},
    };
    for (const SCase& c : cases) {
        SBlink blink;
        // The layout has to offer such a blink. If none is found the test fails, so a case can
        // never be skipped unnoticed.
        ASSERT_TRUE(FindBlink(c.target, c.rayHits, blink)) << c.what;
        const auto [at, decoys] = Blink(blink);
        // For a ray along +X that starts at x = 7 and hits at x = 10, the performer ends at x = 9,
        // one unit before the hit.
        const CVector3 expected = c.end == EEnd::ShortOfTheHit ? blink.hit - blink.direction
                                  : c.end == EEnd::Start       ? blink.start
                                                               : blink.start + blink.direction * blink.distance;
        ExpectNear(at, expected, c.what);
        // A decoy is left behind in every case, even when the blink is refused and the performer
        // has not moved.
        ASSERT_EQ(decoys.size(), 1u) << c.what;
        ExpectNear(decoys[0].Get()->GetPosition(), blink.start, c.what);
    }
}

TEST_F(ActionKindsDungeonTest, DrainGrowsWithTheLevelNumber)
{
    // Level 3, factor 2: 1 + 1 x 2 x (3 - 1) = 5 a tick each way.
    const CHandle<CEntity> drainer = Victim("DMG_VICTIM", {});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {3.0f, 0.0f, 0.0f});
    // Brings the drainer to 110, so two ticks of 5 end at 120 and the maximum of 130 never cuts
    // the healing short.
    Hit(drainer, {}, 20, Certain());
    CList list;
    Load(list, R"({ *TYPE "DRAIN_HEALTH" *TICK_TIME 1 *DIFFICULTY_FACTOR 2 *DAMAGE 1 *HEAL 1 })");
    Perform(list, drainer, victim);
    list.UpdateActions(drainer, 1.0f);
    EXPECT_EQ(HealthOf(victim), 130u) << "the first update comes before the first tick";
    list.UpdateActions(drainer, 1.0f);
    EXPECT_EQ(HealthOf(victim), 125u);
    EXPECT_EQ(HealthOf(drainer), 115u);
    // With a step as long as the tick time, every update after the first brings exactly one tick,
    // so both sides move by another 5.
    list.UpdateActions(drainer, 1.0f);
    EXPECT_EQ(HealthOf(victim), 120u);
    EXPECT_EQ(HealthOf(drainer), 120u);
}

} // namespace
