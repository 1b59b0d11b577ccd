/*
 * Checks how stat values are loaded, scaled, modified and sent at spawn, and how registers put
 * modifiers on entities and take them back. Definitions are parsed from short parameter texts and
 * either read directly, given to a component without an entity, or reached through actors spawned
 * into a small test world. Most checks are tables of cases run in a loop, with the case text as
 * the trace, so a failure names its row. World tests must set the client count and the level
 * before spawning, because both go into the stats at that moment.
 */
#include "game/components/ComponentStats.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/StatModifierRegister.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/session/GameSettings.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "tests/game/world/ArchetypeTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using ComponentTest::ParseBlock;

// A record without a MAX reports exactly this value as its maximum, so the checks can compare it
// with plain equality instead of a float tolerance.
constexpr float kLargest = std::numeric_limits<float>::max();

// A loaded definition from the text of a PARAMS block.
std::unique_ptr<CComponentStatsDef> LoadDef(const std::string& params)
{
    // The null argument means that no archetype manager stands behind the definition, so
    // everything a test reads from it comes from the text or from the stat defaults.
    auto def = std::make_unique<CComponentStatsDef>(nullptr);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. A failed load is reported with its text and the test goes on with the
    // definition as it is.
    EXPECT_TRUE(def->Load(ParseBlock(params), "TEST")) << params;
    return def;
}

// One row per way a record can get its value: a bare parameter, a block, or the stat's default
// when the text doesn't name the stat or gives it unusable text. Values are clamped on reading, so
// VALUE 12 with MAX 9 reads as 9, and key names are case sensitive, so "*health 100" leaves HEALTH
// at its default 1.
TEST(ComponentStatsDefTest, EachStatFromAParameterABlockOrItsDefault)
{
    struct SCase {
        const char* params;
        EStatType stat;
        float value;
        float minimum;
        float maximum;
        float scaleFactor;
    };
    const SCase cases[] = {
        {"*HEALTH 100", STAT_HEALTH, 100, 0, kLargest, 0},
        // Inside a block the value defaults to 0, not to the stat's default.
        {"*HEALTH { *MAX 50 }", STAT_HEALTH, 0, 0, 50, 0},
        {"*RANGE { *VALUE 7.5 *MIN 2 *MAX 9 *SCALE_FACTOR 0.25 }", STAT_RANGE, 7.5f, 2, 9, 0.25f},
        {"*RANGE { *VALUE 12 *MAX 9 }", STAT_RANGE, 9, 0, 9, 0},
        {"*UNUSED 1", STAT_CRIT_DAMAGE, 200, 0, kLargest, 0},
        {"*HEALTH 100", STAT_SIGHT_FOV, -1, 0, kLargest, 0}, // below the minimum until modified
        {"*DAMAGE 2.2", STAT_DAMAGE, 3, 0, kLargest, 0},     // an integer stat reads rounded up
        {"*DAMAGE \"lots\"", STAT_DAMAGE, 1, 0, kLargest, 0},
        {"*health 100", STAT_HEALTH, 1, 0, kLargest, 0},
        {"*HEALTH 5 *HEALTH { *VALUE 7 }", STAT_HEALTH, 7, 0, kLargest, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        const auto def = LoadDef(c.params);
        // Loading makes a record for every stat, not just for those named in the text. This is
        // what lets the next line look up a stat the row never mentions.
        ASSERT_EQ(def->GetStats().size(), static_cast<std::size_t>(STAT_COUNT));
        const CStatValue& record = *def->GetStats().at(c.stat);
        // This stat's default -1 lies below the record's minimum 0, so the stored base and the
        // value read differ and are checked apart: GetBase gives -1, GetStat gives 0.
        if (c.stat == STAT_SIGHT_FOV) {
            // The record keeps the default; reading clamps it to the minimum.
            EXPECT_FLOAT_EQ(record.GetBase(), c.value);
            EXPECT_FLOAT_EQ(def->GetStat(c.stat), 0.0f);
        } else {
            EXPECT_FLOAT_EQ(def->GetStat(c.stat), c.value);
        }
        EXPECT_FLOAT_EQ(record.GetMin(), c.minimum);
        EXPECT_EQ(record.GetMax(), c.maximum);
        EXPECT_FLOAT_EQ(record.GetScaleFactor(), c.scaleFactor);
        EXPECT_FLOAT_EQ(def->GetStatMax(c.stat), c.maximum);
        EXPECT_EQ(record.IsInteger(), StatIsInteger(c.stat));
        EXPECT_TRUE(def->IsLoaded());
    }

    // Without records: the defaults and no maximum.
    const auto def = LoadDef("*HEALTH 100");
    // Drops the records that loading made. GetStat must then fall back to each stat's own default,
    // 1 for HEALTH and 20 for EVADE_SPEED, although the text had set HEALTH to 100.
    def->Clear();
    EXPECT_TRUE(def->GetStats().empty());
    EXPECT_FLOAT_EQ(def->GetStat(STAT_HEALTH), 1.0f);
    EXPECT_FLOAT_EQ(def->GetStat(STAT_EVADE_SPEED), 20.0f);
    EXPECT_EQ(def->GetStatMax(STAT_ATTACK_RATE), kLargest);
}

// The expected values follow base * (1 + (level - 1) * SCALE_FACTOR), with HEALTH also multiplied
// by the client factor. For 100 at factor 0.5, client factor 1.25 and level 3 that is 100 * 1.25 *
// 2 = 250. The client factor leaves DAMAGE alone.
TEST(ComponentStatsDefTest, BuildingScalesHealthByTheClientFactorAndEveryStatByItsLevelFactor)
{
    struct SCase {
        const char* params;
        float clientFactor;
        std::uint32_t level;
        EStatType stat;
        float expected;
    };
    // Clamping and rounding come after scaling. With MAX 200, level 4 would give 250 but reads
    // 200; 3 at factor 0.25 and level 2 gives 3.75, which RANGE keeps and the integer stat DAMAGE
    // rounds up to 4.
    const SCase cases[] = {
        {"*HEALTH 100", 1.5f, 1, STAT_HEALTH, 150},
        {"*DAMAGE 100", 1.5f, 1, STAT_DAMAGE, 100},
        {"*HEALTH { *VALUE 100 *SCALE_FACTOR 0.5 }", 1, 4, STAT_HEALTH, 250},
        {"*HEALTH { *VALUE 100 *SCALE_FACTOR 0.5 }", 1, 1, STAT_HEALTH, 100},
        {"*HEALTH { *VALUE 100 *SCALE_FACTOR 0.5 }", 1.25f, 3, STAT_HEALTH, 250},
        // The definition's maximum still holds after scaling.
        {"*HEALTH { *VALUE 100 *MAX 200 *SCALE_FACTOR 0.5 }", 1, 4, STAT_HEALTH, 200},
        {"*RANGE { *VALUE 3 *SCALE_FACTOR 0.25 }", 1, 2, STAT_RANGE, 3.75f},
        {"*DAMAGE { *VALUE 3 *SCALE_FACTOR 0.25 }", 1, 2, STAT_DAMAGE, 4},
        // No level factor: the level changes nothing.
        {"*DAMAGE 3", 1, 9, STAT_DAMAGE, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.params << " x" << c.clientFactor << " level " << c.level);
        const auto def = LoadDef(c.params);
        StatValueMap built;
        def->BuildStats(built, c.clientFactor, c.level);
        ASSERT_EQ(built.size(), static_cast<std::size_t>(STAT_COUNT));
        EXPECT_FLOAT_EQ(built.at(c.stat)->GetValue(), c.expected);
        // Scaling changes the value but not the limits: the built record still has the maximum of
        // the definition.
        EXPECT_FLOAT_EQ(built.at(c.stat)->GetMax(), def->GetStatMax(c.stat));
    }
    // The target is emptied first.
    StatValueMap built;
    // Fills the map first, so that the build from the empty definition below has records to
    // remove.
    LoadDef("*UNUSED 1")->BuildStats(built, 1, 1);
    // This definition was never loaded and has no records. Building from it must leave the map
    // empty rather than keep the earlier records or add defaults.
    CComponentStatsDef empty(nullptr);
    empty.BuildStats(built, 1, 1);
    EXPECT_TRUE(built.empty());
}

// A component of a definition made from text, without an entity.
struct SLoneStats {
    // The component gets a null entity, so no world, level or client count plays a part and its
    // stats start at the values written in the text. The definition has to be loaded before its
    // pointer is handed on, which the member order below ensures.
    explicit SLoneStats(const std::string& params) : def(LoadDef(params)), stats(nullptr, def.get())
    {
        // Checked with EXPECT because a fatal assertion can't be used in a constructor.
        EXPECT_TRUE(stats.Init());
    }
    // Must stay declared before the component. Members are built in this order and destroyed in
    // reverse, so the definition exists when the component takes its pointer and outlives the
    // component.
    std::unique_ptr<CComponentStatsDef> def;
    CComponentStats stats;
};

// The bool result tells whether the component holds the stat, not whether the modifier was
// accepted. A refused duplicate from the same owner therefore still returns true, while every
// operation on a missing stat returns false.
TEST(ComponentStatsTest, OperationsReachTheHeldStatAndMissOthers)
{
    SLoneStats lone("*HEALTH 50 *RANGE 10");
    CComponentStats& stats = lone.stats;
    EXPECT_TRUE(stats.HasStat(STAT_RANGE));
    EXPECT_TRUE(stats.AddModifier(STAT_RANGE, STAT_MODIFIER_ADD, 5, 9, STAT_PRIORITY_MEDIUM));
    // Refused (the owner holds one), but the stat is held.
    EXPECT_TRUE(stats.AddModifier(STAT_RANGE, STAT_MODIFIER_ADD, 500, 9, STAT_PRIORITY_LOW));
    // The arguments after the operation are the amount and then the life time in seconds of update
    // time. A multiply amount is added to 1, so 1 doubles the stat.
    EXPECT_TRUE(stats.AddTimedModifier(STAT_RANGE, STAT_MODIFIER_MULTIPLY, 1, 0.5f, STAT_PRIORITY_LOW));
    // Additions go in before the multiplication: (10 + 5) * (1 + 1) = 30. The refused 500 must not
    // show up here.
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 30.0f);
    // This changes the base itself and takes no owner, so nothing can take it back later. The sum
    // becomes (15 + 5) * 2 = 40.
    EXPECT_TRUE(stats.AddToStatBase(STAT_RANGE, STAT_MODIFIER_ADD, 5));
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 40.0f);
    // The timed one runs out over two updates.
    stats.Update(0.5f);
    // The first update uses up the whole 0.5 of life, yet the modifier still counts. It is dropped
    // by the next update, which leaves 15 + 5 = 20.
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 40.0f);
    stats.Update(0.5f);
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 20.0f);
    EXPECT_TRUE(stats.RemoveModifier(STAT_RANGE, 9));
    // Taking away owner 9's +5 leaves 15, the original 10 plus the lasting change of the base.
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 15.0f);
    EXPECT_TRUE(stats.SetStatBase(STAT_HEALTH, 20.5f));
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_HEALTH), 21.0f);

    // After Deinit the entity holds no stat: every operation misses, reads give defaults.
    stats.Deinit();
    // STAT_INVALID is in the list because a stat outside the valid ones must behave like a missing
    // one: operations return false and reading gives its default.
    for (EStatType stat : {STAT_HEALTH, STAT_RANGE, STAT_INVALID}) {
        SCOPED_TRACE(stat);
        EXPECT_FALSE(stats.HasStat(stat));
        EXPECT_FALSE(stats.SetStatBase(stat, 3));
        EXPECT_FALSE(stats.AddModifier(stat, STAT_MODIFIER_ADD, 1, 9, STAT_PRIORITY_MEDIUM));
        EXPECT_FALSE(stats.AddTimedModifier(stat, STAT_MODIFIER_ADD, 1, 1, STAT_PRIORITY_MEDIUM));
        EXPECT_FALSE(stats.AddToStatBase(stat, STAT_MODIFIER_ADD, 1));
        EXPECT_FALSE(stats.RemoveModifier(stat, 9));
        EXPECT_FLOAT_EQ(stats.GetStat(stat), StatDefaultValue(stat));
    }
    // Updating a component without records must do nothing rather than reach for stats that are
    // gone.
    stats.Update(1.0f);
}

// The tick ages only the stats that hold modifiers: each must still run
// out on time, also one that comes back after its stat's last ran out, and
// a record replaced under its modifiers is no longer aged.
TEST(ComponentStatsTest, TimedModifiersRunOutOnTimeOnEveryStatAndAgain)
{
    SLoneStats lone("*RANGE 10 *DAMAGE 4 *HEALTH 50");
    CComponentStats& stats = lone.stats;
    ASSERT_TRUE(stats.AddTimedModifier(STAT_RANGE, STAT_MODIFIER_ADD, 5, 0.5f, STAT_PRIORITY_LOW));
    ASSERT_TRUE(stats.AddTimedModifier(STAT_DAMAGE, STAT_MODIFIER_ADD, 2, 1.5f, STAT_PRIORITY_LOW));
    ASSERT_TRUE(stats.AddModifier(STAT_HEALTH, STAT_MODIFIER_ADD, 10, 7, STAT_PRIORITY_LOW));
    struct SStep {
        const char* what;
        float range;
        float damage;
    };
    // A modifier still counts after the update that brings its life to 0 and goes with the next
    // one. In steps of 0.5, the range's life of 0.5 shows in one step and the damage's 1.5 shows
    // in three, so the damage falls back to 4 in the fourth.
    const SStep steps[] = {
        {"both running", 15, 6}, {"the range's has run out", 10, 6}, {"the damage's still runs", 10, 6},
        {"both gone", 10, 4},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        stats.Update(0.5f);
        EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), step.range);
        EXPECT_FLOAT_EQ(stats.GetStat(STAT_DAMAGE), step.damage);
    }
    // A new one on a stat whose last ran out.
    ASSERT_TRUE(stats.AddTimedModifier(STAT_RANGE, STAT_MODIFIER_MULTIPLY, 1, 1.0f, STAT_PRIORITY_LOW));
    stats.Update(0.5f);
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 20.0f);
    stats.Update(0.5f);
    // The update before this one brings the life to 0, and this one removes the modifier.
    stats.Update(0.5f);
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 10.0f);
    // An untimed modifier stays through every update.
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_HEALTH), 60.0f);

    // A spawn value replaces the range's record while it holds a modifier.
    ASSERT_TRUE(stats.AddTimedModifier(STAT_RANGE, STAT_MODIFIER_ADD, 1, 1.0f, STAT_PRIORITY_LOW));
    CComponentParamsMap map;
    map.AddParams(COMPONENT_STATS).SetFloat("RANGE", 3);
    // Replacing the record throws away the modifier just added to it. The update that follows must
    // not age that old record, while the untouched HEALTH keeps its +10.
    stats.ApplyParamsFromMap(map);
    stats.Update(0.5f);
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_RANGE), 3.0f);
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_HEALTH), 60.0f);
}

TEST(ComponentStatsTest, InitNeedsAStatsDefinitionAndStartsOver)
{
    // This definition reports the stats type but is an object of another class. Init must look at
    // the real class rather than the reported type and refuse it. The component then stays
    // uninitialised and reads give defaults, here 1 for HEALTH.
    ComponentTest::CTestDef foreign(nullptr, COMPONENT_STATS, COMPONENT_STATS);
    CComponentStats wrong(nullptr, &foreign);
    EXPECT_FALSE(wrong.Init());
    EXPECT_FALSE(wrong.IsInitialised());
    EXPECT_FLOAT_EQ(wrong.GetStat(STAT_HEALTH), 1.0f);

    SLoneStats lone("*HEALTH 50");
    ASSERT_TRUE(lone.stats.AddModifier(STAT_HEALTH, STAT_MODIFIER_ADD, 5, 1, STAT_PRIORITY_MEDIUM));
    // The component was already initialised by the helper. A second Init rebuilds the records from
    // the definition, so the +5 is lost and HEALTH reads 50, not 55.
    ASSERT_TRUE(lone.stats.Init());
    EXPECT_FLOAT_EQ(lone.stats.GetStat(STAT_HEALTH), 50.0f);
}

// A spawn parameter doesn't change the base of the existing record but puts a new one in its
// place. The definition's minimum, maximum and level factor go with the old record, and so do its
// modifiers. The new record has minimum 0 and no real maximum, so 900 passes where the definition
// allowed 500 and -5 reads as 0.
TEST(ComponentStatsTest, SpawnParametersReplaceTheRecordOfTheirStat)
{
    struct SCase {
        const char* what;
        std::function<void(CComponentParams&)> set;
        EStatType stat;
        float expected;
        // Has to stay last: rows that leave it out get true, and just the two rows where the
        // record must survive say false.
        bool replaced = true;
    };
    const SCase cases[] = {
        {"a value below the definition's range", [](CComponentParams& p) { p.SetFloat("HEALTH", 40); }, STAT_HEALTH,
         40},
        {"a value above the definition's maximum", [](CComponentParams& p) { p.SetFloat("HEALTH", 900); },
         STAT_HEALTH, 900},
        {"a negative value meets the new minimum 0", [](CComponentParams& p) { p.SetFloat("HEALTH", -5); },
         STAT_HEALTH, 0},
        {"an integer stat stays integer", [](CComponentParams& p) { p.SetFloat("HEALTH", 40.2f); }, STAT_HEALTH, 41},
        {"an integer parameter", [](CComponentParams& p) { p.SetInt("HEALTH", 35); }, STAT_HEALTH, 35},
        {"a text parameter reads as 0", [](CComponentParams& p) { p.SetCString("HEALTH", "many"); }, STAT_HEALTH,
         0},
        {"other stats keep their records", [](CComponentParams& p) { p.SetFloat("HEALTH", 40); }, STAT_RANGE, 12,
         false},
        {"names are matched exactly", [](CComponentParams& p) { p.SetFloat("Health", 40); }, STAT_HEALTH, 400,
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SLoneStats lone("*HEALTH { *VALUE 200 *MIN 100 *MAX 500 *SCALE_FACTOR 0.5 } *RANGE 6");
        // A modifier on every stat, lost with a replaced record.
        for (EStatType stat : {STAT_HEALTH, STAT_RANGE})
            ASSERT_TRUE(lone.stats.AddModifier(stat, STAT_MODIFIER_MULTIPLY, 1, 3, STAT_PRIORITY_MEDIUM));
        // Confirms that the modifier is at work before the parameters arrive: 200 * (1 + 1) = 400.
        // The "Health" row expects this same number afterwards, and RANGE likewise stays at 6 * 2
        // = 12.
        ASSERT_FLOAT_EQ(lone.stats.GetStat(STAT_HEALTH), 400.0f);
        CComponentParamsMap map;
        c.set(map.AddParams(COMPONENT_STATS));
        lone.stats.ApplyParamsFromMap(map);
        EXPECT_FLOAT_EQ(lone.stats.GetStat(c.stat), c.expected);
        const CStatValue* record = lone.stats.FindStat(c.stat);
        ASSERT_NE(record, nullptr);
        // The modifier added above serves as a marker: it is still there if the record was kept
        // and gone if the record was replaced.
        EXPECT_EQ(record->GetModifiers().empty(), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(record->GetMax(), kLargest);
            EXPECT_FLOAT_EQ(record->GetMin(), 0.0f);
            EXPECT_FLOAT_EQ(record->GetScaleFactor(), 0.0f);
        }
    }
}

// HEALTH and DAMAGE go out as 16-bit numbers that stop at 0 and 65535 instead of wrapping, and NaN
// becomes 0. The attack rate goes out as its share of the maximum in 0 to 255 with the fraction
// cut off: 2 of 4 gives 127.5, sent as 127. Without a MAX the divisor is the largest float, so the
// share is 0.
TEST(ComponentStatsTest, SpawnDataIsLimitedToEachFieldsRange)
{
    struct SCase {
        const char* params;
        std::function<void(CComponentStats&)> then;
        std::uint16_t health;
        std::uint16_t damage;
        std::uint8_t attackRate;
        float movementSpeed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The row with spawn value 8 shows which maximum is the divisor. The replaced record has no
    // real maximum and would give 0; the expected 255 comes from the definition's 4, where 8 / 4 *
    // 255 = 510 is cut to the byte's limit.
    const SCase cases[] = {
        {"*HEALTH 100 *DAMAGE 3 *MOVEMENT_SPEED 4.5 *ATTACK_RATE { *VALUE 2 *MAX 4 }", nullptr, 100, 3, 127, 4.5f},
        {"*HEALTH 70000 *DAMAGE 5000000", nullptr, 65535, 65535, 0, 1},
        {"*HEALTH 65535.5 *DAMAGE 65534.2", nullptr, 65535, 65535, 0, 1},
        {"*ATTACK_RATE { *VALUE 1 *MAX 1 }", nullptr, 1, 1, 255, 1},
        // Negative values have no 16-bit unsigned form: 0.
        {"*HEALTH { *VALUE -5 *MIN -10 } *DAMAGE { *VALUE -70000 *MIN -100000 }", nullptr, 0, 0, 0, 1},
        {"*UNUSED 1",
         [nan](CComponentStats& s) {
             s.SetStatBase(STAT_HEALTH, nan);
             s.SetStatBase(STAT_DAMAGE, nan);
         },
         0, 0, 0, 1},
        // A maximum of 0 or below gives no fraction.
        {"*ATTACK_RATE { *VALUE 0 *MAX 0 }", nullptr, 1, 1, 0, 1},
        {"*ATTACK_RATE { *VALUE -2 *MIN -5 *MAX -1 }", nullptr, 1, 1, 0, 1},
        {"*ATTACK_RATE { *VALUE 1 *MAX 4 }", [nan](CComponentStats& s) { s.SetStatBase(STAT_ATTACK_RATE, nan); },
         1, 1, 0, 1},
        // A spawn value above the definition's maximum: at most 255.
        {"*ATTACK_RATE { *VALUE 1 *MAX 4 }",
         [](CComponentStats& s) {
             CComponentParams params;
             params.SetFloat("ATTACK_RATE", 8);
             s.ApplyParams(params);
         },
         1, 1, 255, 1},
        {"*ATTACK_RATE { *VALUE 1 *MAX 4 }", [](CComponentStats& s) { s.SetStatBase(STAT_ATTACK_RATE, -1); }, 1, 1,
         0, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        SLoneStats lone(c.params);
        // Rows with a null function send the stats just as the definition gives them;
        // std::function tests false when it is empty.
        if (c.then)
            c.then(lone.stats);
        // A fresh block for each row, so the checks on the untouched fields can compare with a
        // default one.
        SNetPlayerBlock block;
        lone.stats.WriteSpawnData(block);
        EXPECT_EQ(block.healthStat, c.health);
        EXPECT_EQ(block.damageStat, c.damage);
        EXPECT_EQ(block.attackRate, c.attackRate);
        // Movement speed is stored as a 16-bit half float and must be converted back before
        // comparing. The speeds used here, 1 and 4.5, have exact half forms, so no precision is
        // lost.
        EXPECT_FLOAT_EQ(HalfToFloat(block.movementSpeed), c.movementSpeed);
        // The other fields keep their defaults.
        EXPECT_EQ(block.entityId, SNetPlayerBlock().entityId);
        EXPECT_EQ(block.gold, SNetPlayerBlock().gold);
    }
}

TEST(ComponentStatsTest, TheFactoriesMakeTheStatsClasses)
{
    // The caller owns the definition and the component that come from these factories. The
    // component refers to the definition, so it is deleted first and the definition released after
    // it.
    IComponentDef* def = CreateComponentDef(nullptr, ParseBlock("*COMPONENT \"STATS\" *PARAMS { *HEALTH 30 }"), "A");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetType(), COMPONENT_STATS);
    EXPECT_EQ(def->GetBaseType(), COMPONENT_STATS);
    EXPECT_TRUE(def->HasServerPart());
    EXPECT_FALSE(def->HasClientPart());
    IComponent* component = CreateComponent(nullptr, def);
    ASSERT_NE(component, nullptr);
    // CreateComponent already ran Init, which is why the stats can be read at once.
    EXPECT_TRUE(component->IsInitialised());
    // The cast relies on the type check above: a definition of type COMPONENT_STATS yields a
    // CComponentStats.
    EXPECT_FLOAT_EQ(static_cast<CComponentStats*>(component)->GetStat(STAT_HEALTH), 30.0f);
    delete component;
    def->Release();
}

// Answers the connected-client count a test sets.
class CClientCountServer : public IServer {
public:
    // The sending calls drop their data and return false, so no test can depend on a message
    // getting through.
    bool SendLogicCommand(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendLogicCommandToOwner(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendLogicCommandChannel2(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendMessageToClients(std::uint8_t, std::uint8_t, const void*, std::uint32_t) override { return false; }
    void SendChatToClients(std::uint8_t, std::uint8_t, const char*, std::uint8_t) override {}
    void SendWideChatToClients(std::uint8_t, std::uint8_t, const char16_t*, std::uint8_t) override {}
    int GetClientCount() const override { return clients; }
    // Both counts answer with the same field, so setting it once is enough whichever of them the
    // spawn code asks.
    int CountConnectedClients() const override { return clients; }
    std::uint32_t GetClientLatency(std::uint8_t) const override { return 0; }
    IServerClient* GetClient(std::uint8_t) override { return nullptr; }
    void NotifyEntityDestroyed(std::uint16_t, bool) override {}
    bool IsIdReusable(std::uint16_t) const override { return true; }
    void SetLevelToLoad(const CLevelInfo*) override {}
    void BeginMapChange() override {}
    void SendRunMapToClients(bool) override {}
    const SGameSettings& GetGameSettings() const override { return settings; }

    // One client is the neutral setting: health grows from the second client on, so tests that
    // don't set this get unscaled values.
    int clients = 1;
    SGameSettings settings;
};

// The test actors with the game's stats classes, in a world behind a server.
class StatsWorldTest : public ArchetypeTest::ArchetypeWorld {
protected:
    // The order matters. The component classes must be registered before the archetypes load,
    // since loading creates definitions through them, and the entity manager comes last because it
    // takes both the world and the loaded archetypes.
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        statsDef = std::make_unique<ComponentTest::CScopedDefClass>(COMPONENT_STATS, &MakeStatsDef);
        for (EComponentType type : {COMPONENT_LIFE_TIME, COMPONENT_VISUALIZATION, COMPONENT_BRAIN_PLAYER,
                                    COMPONENT_BRAIN_CHASE_ENEMY})
            classes.Component(type, &ComponentTest::MakeRecordingComponent);
        classes.Component(COMPONENT_PHYSIC, &TestSupport::MakeTestComponent<CComponentPhysic>);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // actors that failed to load.
        ASSERT_TRUE(manager.LoadArchetypes());
        world.SetServer(&server);
        entities = std::make_unique<CEntityManager>(&world, &manager);
        entities->Init();
    }
    void TearDown() override
    {
        // The entities must go while the archetypes they were spawned from still exist, so this
        // comes before the base class takes its part down.
        entities.reset();
        ArchetypeWorld::TearDown();
    }

    static IComponentDef* MakeStatsDef(CArchetypeManager* archetypes) { return new CComponentStatsDef(archetypes); }

    CHandle<CEntity> Spawn(const std::string& name, std::uint8_t team,
                           const CComponentParamsMap& params = CComponentParamsMap())
    {
        return entities->SpawnEntity(team, name, {}, {}, {}, -1, params, 0, false, 0, 0);
    }
    CComponentStats* StatsOf(const CHandle<CEntity>& entity) { return CComponentStats::Of(entity.Get()); }

    // Declared before the world, which keeps a pointer to it, so the server is destroyed after the
    // world.
    CClientCountServer server;
    TestSupport::CTestWorld world;
    std::unique_ptr<CEntityManager> entities;
    std::unique_ptr<ComponentTest::CScopedDefClass> statsDef;
};

// A built level of the given number, as the level holder's dungeon reports it.
class CNumberedDungeon : public CRandomDungeon {
public:
    // Sets just the inherited level number; no level is generated, because the number is what
    // scaling reads.
    explicit CNumberedDungeon(std::uint32_t number) { levelNumber = number; }
};

TEST_F(StatsWorldTest, SpawnedStatsScaleWithTheWorldsCurrentLevel)
{
    struct SCase {
        std::optional<std::uint32_t> level;
        float health;
    };
    // The enemy's HEALTH is 100 with a level factor of 0.5; no level is level 1.
    const SCase cases[] = {{std::nullopt, 100}, {1, 100}, {3, 200}, {5, 300}};
    // The level goes in as base * (1 + (level - 1) * 0.5), so level 3 gives 200 and level 5 gives
    // 300.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.level ? static_cast<int>(*c.level) : -1);
        CNumberedDungeon dungeon(c.level.value_or(0));
        // The world holds a plain pointer to a local object. It is set for the spawn alone and
        // cleared right after, before the dungeon goes out of scope at the end of the pass. The
        // health read later shows that scaling happened at spawn and was kept.
        world.dungeon = c.level ? &dungeon : nullptr;
        const CHandle<CEntity> enemy = Spawn("ENEMY", 2);
        world.dungeon = nullptr;
        ASSERT_NE(StatsOf(enemy), nullptr);
        EXPECT_FLOAT_EQ(StatsOf(enemy)->GetStat(STAT_HEALTH), c.health);
        entities->DestroyEntityNow(enemy.Get()->GetId(), false);
    }
}

// The factor is 1 + 0.25 * (clients - 1), with 0 clients treated like 1, so 4 clients give 100 *
// 1.75 = 175. The team decides, not the archetype: a PLAYER spawned on team 2 grows too. Damage
// stays the same for any count.
TEST_F(StatsWorldTest, EnemyHealthGrowsByAQuarterForEveryClientBeyondTheFirst)
{
    struct SCase {
        const char* archetype;
        std::uint8_t team;
        int clients;
        float health;
        float damage;
    };
    // For the packed teams, 0x32 has low bits 2 and grows to 150 with three clients, while 0x21
    // has low bits 1 and stays at 100.
    const SCase cases[] = {
        {"ENEMY", 2, 0, 100, 2},      {"ENEMY", 2, 1, 100, 2},      {"ENEMY", 2, 2, 125, 2},
        {"ENEMY", 2, 3, 150, 2},      {"ENEMY", 2, 4, 175, 2},
        // The kind is the low four bits; the high ones are a player index.
        {"ENEMY", 0x32, 3, 150, 2},   {"ENEMY", 0x21, 3, 100, 2},
        {"PLAYER", 1, 3, 100, 3},     {"PLAYER", 0, 4, 100, 3},     {"PLAYER", 2, 3, 150, 3},
    };
    for (const SCase& c : cases) {
        // The braces turn the 8-bit team into an int; streamed as it is, it would print as a
        // character.
        SCOPED_TRACE(testing::Message() << c.archetype << " team " << int{c.team} << ", " << c.clients
                                        << " clients");
        server.clients = c.clients;
        const CHandle<CEntity> entity = Spawn(c.archetype, c.team);
        ASSERT_TRUE(entity.IsValid());
        CComponentStats* stats = StatsOf(entity);
        ASSERT_NE(stats, nullptr);
        EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), c.health);
        EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), c.damage);
        entities->DestroyEntityNow(entity.Get()->GetId(), false);
    }
}

TEST_F(StatsWorldTest, ASpawnParameterReplacesTheDefinitionsRangeOfItsStat)
{
    CComponentParamsMap params;
    params.AddParams(COMPONENT_STATS).SetFloat("HEALTH", 40);
    const CHandle<CEntity> enemy = Spawn("ENEMY", 2, params);
    ASSERT_TRUE(enemy.IsValid());
    CComponentStats* stats = StatsOf(enemy);
    ASSERT_NE(stats, nullptr);
    // The definition's MIN 10 and MAX 500 are gone with the record.
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), 40.0f);
    EXPECT_FLOAT_EQ(stats->FindStat(STAT_HEALTH)->GetMin(), 0.0f);
    EXPECT_EQ(stats->FindStat(STAT_HEALTH)->GetMax(), kLargest);
    // 5 lies below the definition's minimum of 10 and 1e6 above its maximum of 500. Both are read
    // back unchanged, so neither limit survived the replacement.
    ASSERT_TRUE(stats->SetStatBase(STAT_HEALTH, 5));
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), 5.0f);
    ASSERT_TRUE(stats->SetStatBase(STAT_HEALTH, 1e6f));
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), 1e6f);

    SNetPlayerBlock block;
    enemy.Get()->GetComponentSet()->WriteSpawnData(block);
    // The stat itself holds a million, but the 16-bit field in the spawn block stops at 65535.
    EXPECT_EQ(block.healthStat, 65535);
    EXPECT_EQ(block.damageStat, 2);

    // Without the parameter the definition's range holds.
    const CHandle<CEntity> plain = Spawn("ENEMY", 2);
    // The same 5 on an enemy spawned without the parameter is raised to the definition's minimum
    // of 10.
    ASSERT_TRUE(StatsOf(plain)->SetStatBase(STAT_HEALTH, 5));
    EXPECT_FLOAT_EQ(StatsOf(plain)->GetStat(STAT_HEALTH), 10.0f);
}

// Each block of the text becomes one entry. STAT and TYPE are required and must be known names
// given as text, so a numeric STAT 0 fails as well; PRIORITY may be missing but not unknown. A
// text without entries loads successfully with none.
TEST(StatModifierRegisterTest, LoadingStopsAtTheFirstNameOutsideItsTable)
{
    struct SCase {
        const char* block;
        bool ok;
        std::size_t loaded;
    };
    const SCase cases[] = {
        {"*UNUSED 1", true, 0},
        {"{ *STAT \"HEALTH\" *TYPE \"ADD\" } { *STAT \"DAMAGE\" *TYPE \"MULTIPLY\" *PRIORITY \"VERY_LOW\" }", true, 2},
        {"{ *STAT \"HEALTH\" *TYPE \"SUB\" }", false, 0},
        {"{ *STAT \"HEALTH\" *TYPE \"ADD\" *PRIORITY \"NORMAL\" }", false, 0},
        {"{ *TYPE \"ADD\" }", false, 0},
        {"{ *STAT \"HEALTH\" }", false, 0},
        {"{ *STAT \"Health\" *TYPE \"ADD\" }", false, 0},
        {"{ *STAT 0 *TYPE \"ADD\" }", false, 0},
        // What was read before the bad entry stays; what follows is not read.
        {"{ *STAT \"HEALTH\" *TYPE \"ADD\" } { *STAT \"NOPE\" *TYPE \"ADD\" } { *STAT \"RANGE\" *TYPE \"ADD\" }",
         false, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.block);
        IStatModifierRegister reg;
        EXPECT_EQ(reg.LoadStatModifiers(ParseBlock(c.block)), c.ok);
        EXPECT_EQ(reg.GetStatModifiers().size(), c.loaded);
    }

    IStatModifierRegister reg;
    // The first entry gives just the required names and so shows the defaults: value 1, medium
    // priority, not permanent, life time -1 and level factor 0. The second sets every field to
    // something else.
    ASSERT_TRUE(reg.LoadStatModifiers(ParseBlock(
        "{ *STAT \"RANGE\" *TYPE \"ADD\" }"
        "{ *STAT \"DAMAGE\" *TYPE \"MULTIPLY\" *VALUE 0.5 *PRIORITY \"HIGH\" *PERMANENT 1 *LIFE_TIME 3 "
        "*SCALE_FACTOR 0.25 }")));
    const std::vector<SStatModifier>& entries = reg.GetStatModifiers();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].stat, STAT_RANGE);
    EXPECT_EQ(entries[0].operation, STAT_MODIFIER_ADD);
    EXPECT_FLOAT_EQ(entries[0].value, 1.0f);
    EXPECT_EQ(entries[0].priority, STAT_PRIORITY_MEDIUM);
    EXPECT_FALSE(entries[0].permanent);
    EXPECT_FLOAT_EQ(entries[0].lifeTime, -1.0f);
    EXPECT_FLOAT_EQ(entries[0].scaleFactor, 0.0f);
    EXPECT_EQ(entries[1].stat, STAT_DAMAGE);
    EXPECT_EQ(entries[1].operation, STAT_MODIFIER_MULTIPLY);
    EXPECT_FLOAT_EQ(entries[1].value, 0.5f);
    EXPECT_EQ(entries[1].priority, STAT_PRIORITY_HIGH);
    EXPECT_TRUE(entries[1].permanent);
    EXPECT_FLOAT_EQ(entries[1].lifeTime, 3.0f);
    EXPECT_FLOAT_EQ(entries[1].scaleFactor, 0.25f);

    // Copies are appended; the source keeps its own.
    IStatModifierRegister other;
    reg.CopyStatModifiersTo(other);
    reg.CopyStatModifiersTo(other);
    // Copying a register onto itself must double its two entries and stop. Appending while walking
    // the growing list could run on without end or read storage that has moved. Entry 3 is then
    // the copy of entry 1, the DAMAGE one.
    reg.CopyStatModifiersTo(reg);
    EXPECT_EQ(other.GetStatModifiers().size(), 4u);
    ASSERT_EQ(reg.GetStatModifiers().size(), 4u);
    EXPECT_EQ(reg.GetStatModifiers()[3].stat, STAT_DAMAGE);
}

// A register loaded from the text of a STATSMODIF block.
std::unique_ptr<IStatModifierRegister> LoadRegister(const std::string& block)
{
    auto reg = std::make_unique<IStatModifierRegister>();
    EXPECT_TRUE(reg->LoadStatModifiers(ParseBlock(block))) << block;
    return reg;
}

// Owned on HEALTH, timed on DAMAGE, permanent on RANGE.
constexpr const char* kThreeKinds = "{ *STAT \"HEALTH\" *TYPE \"ADD\" *VALUE 10 }"
                                    "{ *STAT \"DAMAGE\" *TYPE \"ADD\" *VALUE 1 *LIFE_TIME 5 }"
                                    "{ *STAT \"RANGE\" *TYPE \"ADD\" *VALUE 1 *PERMANENT 1 }";

// The three kinds of entry react differently to a second application. The owned one is refused
// because the owner already holds one on HEALTH, so 100 becomes 110 and not 120. The timed and
// permanent ones carry no owner and add up: DAMAGE goes from 3 to 5 and RANGE rises by 2.
TEST_F(StatsWorldTest, ARegisterAppliedTwiceOwnsOneModifierButTimesAndBaseChangesTwice)
{
    const CHandle<CEntity> player = Spawn("PLAYER", 1);
    CComponentStats* stats = StatsOf(player);
    ASSERT_NE(stats, nullptr);
    // Read beforehand, so the later checks compare with the player's own range instead of a fixed
    // number.
    const float range = stats->GetStat(STAT_RANGE);
    auto reg = LoadRegister(kThreeKinds);
    reg->ApplyStatModifiers(player, std::nullopt);
    reg->ApplyStatModifiers(player, std::nullopt);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), 110.0f);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), 5.0f);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_RANGE), range + 2);
    // The register keeps one record per application, not per entity, so the same player is listed
    // twice and needs two removals to leave the list.
    EXPECT_EQ(reg->GetRegisteredEntities().size(), 2u);

    // One removal takes the owned modifier and one record; timed and
    // permanent changes stay.
    reg->RemoveStatModifiers(player);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), 100.0f);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), 5.0f);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_RANGE), range + 2);
    EXPECT_EQ(reg->GetRegisteredEntities().size(), 1u);
    // The timed ones run out.
    stats->Update(5.0f);
    // The first update brings the life time of 5 down to 0 but leaves the modifiers in place; a
    // further update is needed to drop them, even one with no time passing.
    stats->Update(0.0f);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), 3.0f);

    // An entity it never applied to, or an empty handle: nothing.
    const CHandle<CEntity> enemy = Spawn("ENEMY", 2);
    // Puts a modifier on the enemy by hand under the register's own id. Removal must first look
    // for the enemy in the register's records; going by the id alone would take this one away and
    // give 100 instead of 107.
    ASSERT_TRUE(StatsOf(enemy)->AddModifier(STAT_HEALTH, STAT_MODIFIER_ADD, 7, reg->GetOwnerId(), STAT_PRIORITY_LOW));
    reg->RemoveStatModifiers(enemy);
    reg->RemoveStatModifiers(CHandle<CEntity>());
    EXPECT_FLOAT_EQ(StatsOf(enemy)->GetStat(STAT_HEALTH), 107.0f);
    EXPECT_EQ(reg->GetRegisteredEntities().size(), 1u);
}

// The amount of an entry is scaled, not the stat: +10 at factor 0.5 and level 3 is 10 * (1 + 2 *
// 0.5) = 20, so HEALTH is 120. Level 0 gives 10 * (1 - 0.5) = 5, which needs level - 1 to go
// negative; in unsigned arithmetic it would wrap to a huge number.
TEST_F(StatsWorldTest, ALevelScalesEachEntryByItsOwnFactor)
{
    struct SCase {
        std::optional<std::uint32_t> level;
        float health;
        float range;
    };
    // HEALTH +10 at factor 0.5, RANGE x1.5 at factor 0 (never scaled).
    const SCase cases[] = {{std::nullopt, 110, 18}, {1, 110, 18}, {3, 120, 18}, {0, 105, 18}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.level ? static_cast<int>(*c.level) : -1);
        const CHandle<CEntity> player = Spawn("PLAYER", 1);
        CComponentStats* stats = StatsOf(player);
        // Fixes the base so that the expected range is a plain 12 * 1.5 = 18, whatever the
        // archetype says.
        ASSERT_TRUE(stats->SetStatBase(STAT_RANGE, 12));
        auto reg = LoadRegister("{ *STAT \"HEALTH\" *TYPE \"ADD\" *VALUE 10 *SCALE_FACTOR 0.5 }"
                                "{ *STAT \"RANGE\" *TYPE \"MULTIPLY\" *VALUE 0.5 }");
        reg->ApplyStatModifiers(player, c.level);
        EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), c.health);
        EXPECT_FLOAT_EQ(stats->GetStat(STAT_RANGE), c.range);
        // Destroys the register while the player still exists, so its release works on a live
        // entity before that entity goes.
        reg.reset();
        entities->DestroyEntityNow(player.Get()->GetId(), false);
    }
}

TEST_F(StatsWorldTest, EntitiesWithoutStatsAreNotRecorded)
{
    auto reg = LoadRegister(kThreeKinds);
    reg->ApplyStatModifiers(CHandle<CEntity>(), 2);
    // An entity without any components. Its handle is not empty, unlike the one above, so this
    // covers the case where the entity is found but has no stats.
    CEntity bare;
    reg->ApplyStatModifiers(bare.GetHandle(), 2);
    EXPECT_TRUE(reg->GetRegisteredEntities().empty());
}

// UnregisterAll takes the owned modifiers from every recorded entity but keeps the entries, so the
// register can be applied again. ReleaseStatModifiers also drops the entries. The destructor must
// give back the modifiers too, or they would stay on the stats with no owner left to remove them.
TEST_F(StatsWorldTest, UnregisteringKeepsTheEntriesReleasingDropsThemAndSkipsTheDead)
{
    const CHandle<CEntity> a = Spawn("PLAYER", 1);
    const CHandle<CEntity> b = Spawn("ENEMY", 2);
    auto reg = LoadRegister(kThreeKinds);
    reg->ApplyStatModifiers(a, std::nullopt);
    reg->ApplyStatModifiers(b, std::nullopt);
    EXPECT_FLOAT_EQ(StatsOf(a)->GetStat(STAT_HEALTH), 110.0f);
    EXPECT_FLOAT_EQ(StatsOf(b)->GetStat(STAT_HEALTH), 110.0f);
    reg->UnregisterAll();
    EXPECT_TRUE(reg->GetRegisteredEntities().empty());
    EXPECT_EQ(reg->GetStatModifiers().size(), 3u);
    EXPECT_FLOAT_EQ(StatsOf(a)->GetStat(STAT_HEALTH), 100.0f);
    EXPECT_FLOAT_EQ(StatsOf(b)->GetStat(STAT_HEALTH), 100.0f);

    // Applied again, then one entity dies before the release.
    reg->ApplyStatModifiers(a, std::nullopt);
    reg->ApplyStatModifiers(b, std::nullopt);
    // The register still has a record for this entity. The release below must notice that the
    // handle has become invalid, skip it, and go on to restore the player.
    entities->DestroyEntityNow(b.Get()->GetId(), false);
    ASSERT_FALSE(b.IsValid());
    reg->ReleaseStatModifiers();
    EXPECT_TRUE(reg->GetRegisteredEntities().empty());
    EXPECT_TRUE(reg->GetStatModifiers().empty());
    EXPECT_FLOAT_EQ(StatsOf(a)->GetStat(STAT_HEALTH), 100.0f);

    // The destructor releases too.
    auto lasting = LoadRegister(kThreeKinds);
    lasting->ApplyStatModifiers(a, std::nullopt);
    EXPECT_FLOAT_EQ(StatsOf(a)->GetStat(STAT_HEALTH), 110.0f);
    lasting.reset();
    EXPECT_FLOAT_EQ(StatsOf(a)->GetStat(STAT_HEALTH), 100.0f);
}

// A stat refuses a second modifier from the same owner, so two registers sharing an id would get
// in each other's way: the second +10 would be lost, and either could remove the other's.
TEST_F(StatsWorldTest, TwoRegistersOnOneStatKeepApartEvenAtAddressesFourGigabytesApart)
{
    // Two registers whose addresses agree in their low 32 bits, where an id
    // cut from the address would be shared.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The span covers 4 GiB plus one page to hold the second register. The shift is done in
    // size_t, since shifting a plain int by 32 would be undefined.
    const std::size_t span = (std::size_t{1} << 32) + page;
    // MAP_NORESERVE asks for the address range without setting aside swap space for it, and
    // anonymous pages get memory when first touched, so the two ends cost little.
    void* region = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    // Built in place, since the test needs to choose the addresses. The mapping starts on a page
    // boundary and 4 GiB is a multiple of the page size, so both positions are properly aligned.
    auto* low = new (region) IStatModifierRegister();
    auto* high = new (static_cast<char*>(region) + (std::size_t{1} << 32)) IStatModifierRegister();
    EXPECT_NE(low->GetOwnerId(), 0u);
    EXPECT_NE(high->GetOwnerId(), 0u);
    EXPECT_NE(low->GetOwnerId(), high->GetOwnerId());

    const CHandle<CEntity> player = Spawn("PLAYER", 1);
    for (IStatModifierRegister* reg : {low, high})
        ASSERT_TRUE(reg->LoadStatModifiers(ParseBlock("{ *STAT \"HEALTH\" *TYPE \"ADD\" *VALUE 10 }")));
    low->ApplyStatModifiers(player, std::nullopt);
    high->ApplyStatModifiers(player, std::nullopt);
    // 100 + 10 + 10: both owned modifiers were accepted on the same stat, which needs two
    // different ids.
    EXPECT_FLOAT_EQ(StatsOf(player)->GetStat(STAT_HEALTH), 120.0f);
    // Each takes back its own only.
    low->RemoveStatModifiers(player);
    EXPECT_FLOAT_EQ(StatsOf(player)->GetStat(STAT_HEALTH), 110.0f);
    // A second removal finds no record of the player in this register and must leave the other
    // register's +10 alone.
    low->RemoveStatModifiers(player);
    EXPECT_FLOAT_EQ(StatsOf(player)->GetStat(STAT_HEALTH), 110.0f);
    high->RemoveStatModifiers(player);
    EXPECT_FLOAT_EQ(StatsOf(player)->GetStat(STAT_HEALTH), 100.0f);

    // Objects built in place have no automatic destruction, so the destructors are called by hand,
    // and that has to happen before the memory under them is unmapped.
    low->~IStatModifierRegister();
    high->~IStatModifierRegister();
    ::munmap(region, span);

    // Ids are never repeated among live registers.
    std::vector<std::unique_ptr<IStatModifierRegister>> many(64);
    std::set<std::uint32_t> ids;
    for (auto& reg : many) {
        reg = std::make_unique<IStatModifierRegister>();
        ids.insert(reg->GetOwnerId());
    }
    EXPECT_EQ(ids.size(), many.size());
    EXPECT_FALSE(ids.contains(0u));
}

} // namespace
