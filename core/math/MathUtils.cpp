#include "core/math/MathUtils.h"

#include <climits>
#include <cstring>

namespace {

// x >= period: x - period floor(x / period); x < 0: x + period
// floor((period - x) / period). An exact negative multiple of the period and
// float rounding can land on the period itself or just below 0, which would
// index past the end of a heading table, so the result is brought back into
// [0, period).
float WrapPeriod(float x, float period)
{
    float r = x;
    if (x >= period)
        r = x - period * std::floor(x / period);
    else if (x < 0.0f)
        r = x + period * std::floor((period - x) / period);
    if (r < 0.0f)
        r += period;
    if (r >= period)
        r -= period;
    if (r < 0.0f)
        r = 0.0f;
    return r;
}

} // namespace

int TruncateToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(v);
}

int RoundToInt(float x)
{
    return x >= 0.0f ? TruncateToInt(x + 0.5f) : TruncateToInt(x - 0.5f);
}

std::uint32_t RoundToUnsigned(float x)
{
    const float v = static_cast<float>(static_cast<double>(x) + 0.5);
    // Beyond 2^63 the float is a multiple of 2^40, so its low 32 bits are 0.
    if (!(v > 0.0f) || v >= 9223372036854775808.0f)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
}

std::uint32_t DoubleToUIntRounded(double x)
{
    const double v = x + 0.5;
    if (!(v > 0.0) || v >= 9223372036854775808.0)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
}

int AlignUp4(int n)
{
    const std::uint32_t u = static_cast<std::uint32_t>(n);
    return static_cast<int>((u & 3u) == 0 ? u : (u & ~3u) + 4u);
}

int AlignUp32(int n)
{
    const std::uint32_t u = static_cast<std::uint32_t>(n);
    return static_cast<int>((u & 31u) == 0 ? u : (u & ~31u) + 32u);
}

int CeilLog2(std::uint32_t n)
{
    if (n <= 1)
        return 0;
    return 32 - __builtin_clz(n - 1);
}

float HalfToFloat(std::uint16_t bits)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(bits & 0x8000u) << 16;
    std::uint32_t exponent = (bits >> 10) & 0x1Fu;
    std::uint32_t mantissa = bits & 0x3FFu;
    std::uint32_t result;
    if (exponent == 0) {
        if (mantissa == 0) {
            result = sign;
        } else {
            // Subnormal: shift the leading one into the implicit position.
            exponent = 113;
            while ((mantissa & 0x400u) == 0) {
                mantissa <<= 1;
                --exponent;
            }
            mantissa &= 0x3FFu;
            result = sign | (exponent << 23) | (mantissa << 13);
        }
    } else if (exponent == 31) {
        result = sign | 0x7F800000u | (mantissa << 13);
    } else {
        result = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &result, sizeof value);
    return value;
}

std::uint16_t FloatToHalf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::int32_t exponent = static_cast<std::int32_t>((bits >> 23) & 0xFFu);
    const std::uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent == 0xFF) {
        if (mantissa == 0)
            return static_cast<std::uint16_t>(sign | 0x7C00u);
        // The payload's top bits, with the quiet bit so that it stays a NaN.
        return static_cast<std::uint16_t>(sign | 0x7E00u | (mantissa >> 13));
    }
    const std::int32_t halfExponent = exponent - 127 + 15;
    if (halfExponent >= 31)
        return static_cast<std::uint16_t>(sign | 0x7C00u);
    if (halfExponent <= 0) {
        // Subnormal half: the implicit one joins the mantissa, shifted out
        // with the bits below the half's last place.
        if (halfExponent < -10)
            return sign;
        const std::uint32_t full = mantissa | 0x800000u;
        return static_cast<std::uint16_t>(sign | (full >> (14 - halfExponent)));
    }
    return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(halfExponent) << 10) | (mantissa >> 13));
}

std::uint32_t ColorChannelToByte(float x)
{
    const float v = x * 255.0f;
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(v);
}

float WrapAngle(float x)
{
    return WrapPeriod(x, TWO_PI);
}

float WrapAngle360(float degrees)
{
    return WrapPeriod(degrees, 360.0f);
}

float AngleDifference(float a, float b)
{
    const float difference = b - a;
    if (!std::isfinite(difference))
        return 0.0f;
    // Whole turns off b one at a time, as long as that stays short: far-apart
    // values, or values whose float spacing exceeds a turn, would loop for
    // long or for ever, and take the remainder of the difference instead.
    if (std::fabs(difference) <= 64.0f * PI) {
        int turns = 0;
        if (a < b) {
            while (b - a > PI && turns++ < 40)
                b -= TWO_PI;
        } else {
            while (b - a < -PI && turns++ < 40)
                b += TWO_PI;
        }
        if (turns <= 40)
            return b - a;
    }
    return std::remainder(difference, TWO_PI);
}

float LerpAngle(float a, float b, float t)
{
    return WrapAngle(a + Lerp(0.0f, AngleDifference(a, b), t));
}
