#pragma once
// Scalar constants and numeric helpers shared by every subsystem. Angles are
// radians unless a name says degrees; float comparisons use EPSILON.

#include <cfloat>
#include <cmath>
#include <cstdint>

inline constexpr float EPSILON = 0.00001f;
inline constexpr float ONE_PLUS_EPSILON = 1.00001f;
inline constexpr float ONE_MINUS_EPSILON = 0.99999f;
inline constexpr float PI = 3.141592653589793f;
inline constexpr float TWO_PI = 2.0f * PI;
inline constexpr float HALF_PI = 0.5f * PI;
inline constexpr float E = 2.718281828459045f;

// The program-wide tolerance.
inline constexpr float GetEpsilon() { return EPSILON; }

// Min and max keep the second argument on a tie.
inline float MaxFloat(float a, float b) { return b < a ? a : b; }
inline float MinFloat(float a, float b) { return a < b ? a : b; }
inline int MaxInt(int a, int b) { return b < a ? a : b; }
inline int MinInt(int a, int b) { return a < b ? a : b; }
inline std::uint32_t MinUnsigned(std::uint32_t a, std::uint32_t b) { return a < b ? a : b; }
inline std::uint32_t MaxUnsigned(std::uint32_t a, std::uint32_t b) { return b < a ? a : b; }
inline std::uint32_t ClampUnsigned(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return MaxUnsigned(low, MinUnsigned(value, high));
}

// The high bound is applied first, so a low bound above the high one wins; a
// NaN gives hi (then lo when lo is not below it).
inline float Clamp(float x, float lo, float hi)
{
    const float e = hi > x ? x : hi;
    return lo < e ? e : lo;
}

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// 1, -1 or 0 as a - b (rounded to float) lies above, below or within tolerance.
inline int CompareFloats(float a, float b, float tolerance)
{
    const float difference = a - b;
    if (difference > tolerance)
        return 1;
    if (difference < -tolerance)
        return -1;
    return 0;
}

inline float SqrtFloat(float x) { return std::sqrt(x); }
inline float SinFloat(float x) { return std::sin(x); }
inline float CosFloat(float x) { return std::cos(x); }
inline float TanFloat(float x) { return std::tan(x); }
inline float AtanFloat(float x) { return std::atan(x); }
inline float Atan2Float(float y, float x) { return std::atan2(y, x); }
inline void SinCos(float x, float& sine, float& cosine)
{
    sine = std::sin(x);
    cosine = std::cos(x);
}

// These go through double precision and round the result once.
inline float Floor(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }
inline float Ceil(float x) { return static_cast<float>(std::ceil(static_cast<double>(x))); }
inline float Powf(float a, float b) { return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b))); }
inline float Cosf(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float Acosf(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
inline float Absf(float x) { return static_cast<float>(std::fabs(static_cast<double>(x))); }

inline float DegToRad(float degrees) { return static_cast<float>(static_cast<double>(PI) * degrees / 180.0); }
inline float RadToDeg(float radians) { return radians * 180.0f / PI; }
inline constexpr float FullTurnDegrees() { return 360.0f; }

// Toward zero; values beyond the int range saturate, NaN gives 0.
int TruncateToInt(float x);
// Halves away from zero; values beyond the int range saturate, NaN gives 0.
int RoundToInt(float x);
// x + 0.5 truncated; 0 for results not above 0 and for NaN; the low 32 bits
// of the truncated value beyond 2^32.
std::uint32_t RoundToUnsigned(float x);
std::uint32_t DoubleToUIntRounded(double x);
// Seconds to whole milliseconds through RoundToUnsigned (1/30 s gives 33).
inline std::uint32_t SecondsToMilliseconds(float seconds) { return RoundToUnsigned(seconds * 1000.0f); }

// Only the low byte counts.
inline float ByteToUnit(std::uint32_t v) { return static_cast<float>(v & 0xFFu) / 255.0f; }
// Rounded up to the next multiple of 4 (of 32); multiples stay.
int AlignUp4(int n);
int AlignUp32(int n);
// The exponent e with 2^(e-1) < n <= 2^e; 0 for n <= 1, 32 above 2^31.
int CeilLog2(std::uint32_t n);

// IEEE 754 binary16 to binary32, exact (subnormals, infinities, NaN payload).
float HalfToFloat(std::uint16_t bits);
// binary32 to binary16 with the mantissa truncated (toward zero): values too
// large for a half become infinities, values too small for its subnormals
// signed zeros; NaN stays a quiet NaN.
std::uint16_t FloatToHalf(float value);

// Colour bytes. A channel is x * 255 truncated and limited to 0..255.
std::uint32_t ColorChannelToByte(float x);
inline std::uint32_t PackARGB(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
inline std::uint32_t AlphaOfARGB(std::uint32_t argb) { return argb >> 24; }

// Headings in [0, 2pi) and [0, 360).
float WrapAngle(float x);
float WrapAngle360(float degrees);
// b - a brought into [-pi, pi] by whole turns; 0 when either is not finite.
float AngleDifference(float a, float b);
// From a towards b along the shorter arc, wrapped.
float LerpAngle(float a, float b, float t);
