/*
 * Plain value types whose components start at zero. The three 32-bit types offer member-wise
 * equality and named constants but no arithmetic. The 16-bit one compares through IsEqual, which
 * widens its components in Within; Equals is the same test with no slack. The size assertions pin
 * the layouts, so an added data member stops the build.
 */
#pragma once
// Integer vectors: pixel and cell sizes, grid cells, and the quantised
// positions of network snapshots.

#include <cstdint>

class CUIntVector2 {
public:
    // Unsigned, so subtracting a larger value wraps: 2 - 3 gives 4294967295.
    std::uint32_t x = 0;
    std::uint32_t y = 0;

    constexpr CUIntVector2() = default;
    constexpr CUIntVector2(std::uint32_t xValue, std::uint32_t yValue) : x(xValue), y(yValue) {}

    // Only declared here: a class is incomplete inside its own body, so a constexpr member of its
    // own type has to be defined after the closing brace.
    static const CUIntVector2 ZERO;
    static const CUIntVector2 ONE;
    static const CUIntVector2 UNIT_X;
    static const CUIntVector2 UNIT_Y;

    // Defaulted, so a component added later joins the comparison by itself.
    bool operator==(const CUIntVector2&) const = default;
};
static_assert(sizeof(CUIntVector2) == 8);

// inline lets the sources that include this header share one definition.
inline constexpr CUIntVector2 CUIntVector2::ZERO{0, 0};
inline constexpr CUIntVector2 CUIntVector2::ONE{1, 1};
inline constexpr CUIntVector2 CUIntVector2::UNIT_X{1, 0};
inline constexpr CUIntVector2 CUIntVector2::UNIT_Y{0, 1};

class CIntVector2 {
public:
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr CIntVector2() = default;
    constexpr CIntVector2(std::int32_t xValue, std::int32_t yValue) : x(xValue), y(yValue) {}

    static const CIntVector2 ZERO;
    static const CIntVector2 ONE;
    static const CIntVector2 UNIT_X;
    static const CIntVector2 UNIT_Y;

    bool operator==(const CIntVector2&) const = default;
};
static_assert(sizeof(CIntVector2) == 8);

inline constexpr CIntVector2 CIntVector2::ZERO{0, 0};
inline constexpr CIntVector2 CIntVector2::ONE{1, 1};
inline constexpr CIntVector2 CIntVector2::UNIT_X{1, 0};
inline constexpr CIntVector2 CIntVector2::UNIT_Y{0, 1};

class CIntVector3 {
public:
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    constexpr CIntVector3() = default;
    constexpr CIntVector3(std::int32_t xValue, std::int32_t yValue, std::int32_t zValue) : x(xValue), y(yValue), z(zValue) {}

    static const CIntVector3 ZERO;
    static const CIntVector3 ONE;
    static const CIntVector3 UNIT_X;
    static const CIntVector3 UNIT_Y;
    static const CIntVector3 UNIT_Z;

    bool operator==(const CIntVector3&) const = default;
};
static_assert(sizeof(CIntVector3) == 12);

inline constexpr CIntVector3 CIntVector3::ZERO{0, 0, 0};
inline constexpr CIntVector3 CIntVector3::ONE{1, 1, 1};
inline constexpr CIntVector3 CIntVector3::UNIT_X{1, 0, 0};
inline constexpr CIntVector3 CIntVector3::UNIT_Y{0, 1, 0};
inline constexpr CIntVector3 CIntVector3::UNIT_Z{0, 0, 1};

// Positions in hundredths of a unit (UnpackVector3Short, Vector3.h).
class CShortVector3 {
public:
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;

    constexpr CShortVector3() = default;
    constexpr CShortVector3(std::int16_t xValue, std::int16_t yValue, std::int16_t zValue) : x(xValue), y(yValue), z(zValue) {}

    // Componentwise within tolerance; the differences are taken in 32 bits so
    // that opposite extremes do not wrap.
    bool IsEqual(const CShortVector3& other, std::int16_t tolerance) const
    {
        // A negative tolerance matches nothing, not even equal vectors, because the lower limit
        // then lies above the upper one.
        return Within(x, other.x, tolerance) && Within(y, other.y, tolerance) && Within(z, other.z, tolerance);
    }
    bool Equals(const CShortVector3& other) const { return IsEqual(other, 0); }

private:
    // Both limits are included. With a = 32767, b = -32768 and tolerance 10 the upper limit is
    // -32758 and the test fails; a 16-bit difference would wrap to -1 and pass.
    static bool Within(std::int32_t a, std::int32_t b, std::int32_t tolerance) { return a <= b + tolerance && a >= b - tolerance; }
};
static_assert(sizeof(CShortVector3) == 6);
