/*
 * Quantises vectors for compact storage, one coordinate at a time: the 48-bit form goes through
 * PackShort, the 32-bit form through PackStep and UnpackStep, whose step counts must match between
 * packing and unpacking.
 */
#include "game/session/VectorPacking.h"

#include <cmath>

namespace {

constexpr float kShortRange = 320.0f;
constexpr float kShortScale = 100.0f;
constexpr float kPackedRange = 32.0f;

std::int16_t PackShort(float value)
{
    // The clamp would let NaN through, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    const float clamped = value < -kShortRange ? -kShortRange : (value > kShortRange ? kShortRange : value);
    return static_cast<std::int16_t>(clamped * kShortScale);
}

// The step of value among steps over [-32, 32), the last step for 32 and above.
std::uint32_t PackStep(float value, std::uint32_t steps)
{
    if (std::isnan(value))
        value = 0.0f;
    // With 2048 steps, 1.5 gives 33.5 * 32 = step 1072, which unpacks to 1.5 again; with 1024
    // steps a step is 0.0625 wide.
    const float scaled = (value + kPackedRange) * (static_cast<float>(steps) / (2.0f * kPackedRange));
    if (!(scaled > 0.0f))
        return 0;
    // The last step just fills the field; a larger number would spill out of its bits.
    if (scaled >= static_cast<float>(steps - 1))
        return steps - 1;
    return static_cast<std::uint32_t>(scaled);
}

float UnpackStep(std::uint32_t step, std::uint32_t steps)
{
    return static_cast<float>(step) * (2.0f * kPackedRange / static_cast<float>(steps)) - kPackedRange;
}

} // namespace

void PackVector3Short(const CVector3& v, std::int16_t out[3])
{
    out[0] = PackShort(v.x);
    out[1] = PackShort(v.y);
    out[2] = PackShort(v.z);
}

CVector3 UnpackVector3Short(const std::int16_t in[3])
{
    return {in[0] * 0.01f, in[1] * 0.01f, in[2] * 0.01f};
}

std::uint32_t PackVector3Packed32(const CVector3& v)
{
    return PackStep(v.x, 2048) | (PackStep(v.z, 2048) << 11) | (PackStep(v.y, 1024) << 22);
}

CVector3 UnpackVector3Packed32(std::uint32_t packed)
{
    return {UnpackStep(packed & 0x7FFu, 2048), UnpackStep(packed >> 22, 1024), UnpackStep((packed >> 11) & 0x7FFu, 2048)};
}
