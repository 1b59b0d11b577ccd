/*
 * Packs a player's level statistics into a fixed 20-byte record, shifting out each byte so that
 * the result does not depend on the host's byte order.
 */
#include "game/rules/RulesWorldLinks.h"

#include <cstring>

namespace {

void Put16(std::uint8_t*& out, std::uint16_t value)
{
    *out++ = static_cast<std::uint8_t>(value & 0xFF);
    *out++ = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t*& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<std::uint8_t>((value >> shift) & 0xFF);
}

} // namespace

void SScoreCounters::Write(std::uint8_t out[kSize]) const
{
    std::uint8_t* p = out;
    Put16(p, shots);
    Put16(p, accuracy);
    Put16(p, enemiesKilled);
    Put16(p, gold);
    Put16(p, items);
    Put16(p, damageTaken);
    std::uint32_t distanceBits = 0;
    // Copying the bytes takes the float's bits unchanged, where a cast would round the value.
    std::memcpy(&distanceBits, &distance, sizeof distanceBits);
    Put32(p, distanceBits);
    Put32(p, score);
}

