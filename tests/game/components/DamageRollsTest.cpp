/*
 * Checks the damage arithmetic without a world: shield coverage by angle, the number shown for a
 * hit, and the critical and block rolls. The first two tests run tables of inputs and results. The
 * last draws from a seeded generator and looks only at the certain ends, 0 and 100 percent.
 */
#include "game/components/combat/DamageRolls.h"

#include "core/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(DamageRolls, AShieldCoversOnlyWhatComesWithinHalfItsAngleOfItsFacing)
{
    // A right angle, so the shield reaches 45 degrees to either side: (1, 1.1) lies about 42
    // degrees off the facing and is covered, (1.1, 1) about 48 degrees and is not.
    constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
    struct SCase {
        float yaw;
        float angle;
        CVector3 toward;
        bool covered;
    } const cases[] = {
        {0.0f, kQuarter, CVector3(0.0f, 0.0f, 5.0f), true},       // straight ahead, any length
        {0.0f, kQuarter, CVector3(0.0f, 0.0f, -1.0f), false},     // from behind
        {0.0f, kQuarter, CVector3(1.0f, 0.0f, 1.1f), true},       // just inside 45 degrees
        {0.0f, kQuarter, CVector3(1.1f, 0.0f, 1.0f), false},      // just outside
        {kQuarter, kQuarter, CVector3(3.0f, 0.0f, 0.0f), true},   // turned to face +x
        {0.0f, kQuarter, CVector3(0.0f, 0.0f, 0.0f), false},      // no way back to the attacker
    };
    for (const SCase& c : cases)
        EXPECT_EQ(DamageRolls::ShieldCovers(c.yaw, c.angle, c.toward), c.covered)
            << c.yaw << " " << c.toward.x << "," << c.toward.z;
}

TEST(DamageRolls, TheShownNumberIsTheDamageOrWithLockedHealthItsShareOfTheMaximum)
{
    struct SCase {
        std::uint32_t damage;
        bool locked;
        // A maximum of 0 allows no share, so the plain damage is shown and the percent flag stays
        // off.
        std::uint32_t maximum;
        // Only 16 bits wide: 70000 must stop at 0xFFFF, where a plain cast would wrap it to 4464.
        std::uint16_t shown;
        bool inPercent;
    } const cases[] = {
        {37, false, 200, 37, false},     {37, true, 200, 19, true},     // 18.5 % rounds up
        {37, true, 0, 37, false},        {70000, false, 100, 0xFFFF, false},
        {70000, true, 50, 0xFFFF, true}, {0, true, 100, 0, true},
    };
    for (const SCase& c : cases) {
        // Starts as the opposite of the expected value, so a call that never writes the flag
        // fails.
        bool inPercent = !c.inPercent;
        EXPECT_EQ(DamageRolls::ShownDamage(c.damage, c.locked, c.maximum, inPercent), c.shown) << c.damage;
        EXPECT_EQ(inPercent, c.inPercent) << c.damage;
    }
}

TEST(DamageRolls, AHundredPercentAlwaysRollsAndNothingNeverDoes)
{
    CRandom random(7);
    int critical = 0;
    int blocked = 0;
    for (int i = 0; i < 500; ++i) {
        critical += DamageRolls::RollsCritical(random, 100.0f) ? 1 : 0;
        blocked += DamageRolls::RollsBlock(random, 100.0f) ? 1 : 0;
        EXPECT_FALSE(DamageRolls::RollsCritical(random, 0.0f));
        EXPECT_FALSE(DamageRolls::RollsBlock(random, 0.0f));
    }
    EXPECT_EQ(critical, 500);
    EXPECT_EQ(blocked, 500);
}

} // namespace
