/*
 * Applies a register's stat modifiers to an entity twice, then removes them record by record until
 * none is left. Each application leaves one record, and each removal takes one record back. Only
 * the owned health modifier is undone by this; the permanent and timed changes outlive every
 * removal.
 */
#include "game/components/ComponentStats.h"
#include "game/components/StatModifierRegister.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using StatModifierWorld = DamageTest::DamageWorld;

SStatModifier Entry(EStatType stat, float value, bool permanent, float lifeTime)
{
    SStatModifier entry;
    entry.stat = stat;
    entry.value = value;
    entry.operation = STAT_MODIFIER_ADD;
    entry.priority = STAT_PRIORITY_MEDIUM;
    entry.permanent = permanent;
    entry.lifeTime = lifeTime;
    return entry;
}

TEST_F(StatModifierWorld, AddedEntriesApplyAndEachRemovalTakesOneRecordLeavingBaseAndTimedChanges)
{
    const CHandle<CEntity> foe = Spawn("BRN_FOE", {});
    const CHandle<CEntity> other = Spawn("BRN_FOE", {4, 0, 0});
    CComponentStats* stats = Stats(foe);
    ASSERT_NE(stats, nullptr);
    // Read before anything is applied, so the later checks compare against whatever the archetype
    // gives.
    const float range = stats->GetStat(STAT_RANGE);
    const float damage = stats->GetStat(STAT_DAMAGE);

    IStatModifierRegister reg;
    reg.AddStatModifiers({Entry(STAT_HEALTH, 10, false, -1), Entry(STAT_RANGE, 1, true, -1),
                          Entry(STAT_DAMAGE, 2, false, 5)});
    ASSERT_EQ(reg.GetStatModifiers().size(), 3u);
    reg.AddStatModifiers({});
    EXPECT_EQ(reg.GetStatModifiers().size(), 3u);

    reg.ApplyStatModifiers(foe, std::nullopt);
    // The second pass cannot stack the health modifier, so health stays at 100 + 10, yet it still
    // leaves a second record.
    reg.ApplyStatModifiers(foe, std::nullopt);
    // One owned modifier per owner and stat; base and timed changes twice.
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), 110.0f);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_RANGE), range + 2);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), damage + 4);
    ASSERT_EQ(reg.GetRegisteredEntities().size(), 2u);

    EXPECT_FALSE(reg.RemoveStatModifiers(other));
    EXPECT_FALSE(reg.RemoveStatModifiers(CHandle<CEntity>()));
    EXPECT_TRUE(reg.RemoveStatModifiers(foe));
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_HEALTH), 100.0f);
    // Health is already back at 100, but this call still returns true because it takes the second
    // record; the third finds none.
    EXPECT_TRUE(reg.RemoveStatModifiers(foe));
    EXPECT_FALSE(reg.RemoveStatModifiers(foe));
    EXPECT_TRUE(reg.GetRegisteredEntities().empty());
    // What is permanent or timed stays after every removal.
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_RANGE), range + 2);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), damage + 4);
}

} // namespace
