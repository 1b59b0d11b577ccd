/*
 * Decides critical hits, blocks and shield cover, and works out the number a hit displays.
 */
#include "game/components/combat/DamageRolls.h"

#include "core/math/Random.h"
#include "game/components/combat/TakeDamageLookups.h"

#include <algorithm>
#include <cmath>

namespace DamageRolls {

namespace {
constexpr float kTolerance = 1e-5f;
}

bool RollsCritical(CRandom& random, float chance)
{
    const float r = static_cast<float>(random.RangeInt(1, 100));
    // A chance of 25 succeeds on 1 to 25; 0 fails on every roll.
    return r <= chance + kTolerance;
}

bool RollsBlock(CRandom& random, float chance)
{
    const float r = static_cast<float>(random.RangeInt(1, 100));
    return r <= chance;
}

bool ShieldCovers(float yaw, float shieldAngle, CVector3 toward)
{
    const float length = toward.Length();
    if (!(length > kTolerance))
        return false;
    toward = toward * (1.0f / length);
    const CVector3 facing(std::sin(yaw), 0.0f, std::cos(yaw));
    // Compares cosines, which fall as the angle grows. A full angle of pi gives a limit of 0,
    // covering the front half.
    return facing.Dot(toward) >= std::cos(shieldAngle * 0.5f);
}

std::uint16_t ShownDamage(std::uint32_t damage, bool healthLocked, std::uint32_t maximum, bool& inPercent)
{
    std::uint32_t shown = std::min<std::uint32_t>(damage, 0xFFFF);
    inPercent = false;
    // Without a positive maximum there is no percentage: the damage is shown.
    if (healthLocked && maximum > 0) {
        inPercent = true;
        // Rounding up keeps small hits visible: 1 of 1000 is 0.1 percent and shows 1; 50 of 400
        // shows 13.
        shown = std::min<std::uint32_t>(
            TakeDamageLookups::RoundHalfUp(std::ceil(static_cast<float>(shown) * 100.0f / static_cast<float>(maximum))),
            0xFFFF);
    }
    return static_cast<std::uint16_t>(shown);
}

} // namespace DamageRolls
