/*
 * Keeps a pair of floats and does its arithmetic inline; the polygon test is the one function
 * compiled in Vector2.cpp. Add, Sub, Scale and the binary operators return new values, while the
 * InPlace calls, MultiplyComponents, Assign, Rotate and the compound operators change the object
 * and return it for chaining. Negate and Lerp write to the caller's out and return that, so a
 * chained call goes on with the result, not the source.
 */
#pragma once
// Two floats: screen positions, ground-plane positions (x, z), texture
// coordinates.

#include "core/math/MathUtils.h"

class CVector2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr CVector2() = default;
    constexpr CVector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    static const CVector2 ZERO;
    static const CVector2 ONE;
    static const CVector2 UNIT_X;
    static const CVector2 UNIT_Y;
    static const CVector2 MAX;
    // The most negative finite float, not the smallest positive one: a running maximum can start
    // here, a running minimum at MAX.
    static const CVector2 MIN;

    CVector2 Add(const CVector2& v) const { return {x + v.x, y + v.y}; }
    CVector2 Sub(const CVector2& v) const { return {x - v.x, y - v.y}; }
    CVector2 Scale(float s) const { return {x * s, y * s}; }
    CVector2& AddInPlace(const CVector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    CVector2& ScaleInPlace(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    CVector2& MultiplyComponents(const CVector2& v)
    {
        x *= v.x;
        y *= v.y;
        return *this;
    }
    CVector2& Negate(CVector2& out) const
    {
        out = {-x, -y};
        return out;
    }
    CVector2& Assign(const CVector2& v)
    {
        if (this != &v) {
            x = v.x;
            y = v.y;
        }
        return *this;
    }

    float Dot(const CVector2& v) const { return x * v.x + y * v.y; }
    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(x * x + y * y); }
    // out = this + (b - this) * t.
    CVector2& Lerp(CVector2& out, const CVector2& b, const float& t) const
    {
        // Both components are computed before out is written, so out may be this vector or b.
        out = {x + (b.x - x) * t, y + (b.y - y) * t};
        return out;
    }
    bool IsEqual(const CVector2& other, float tolerance) const
    {
        // The bounds are inclusive, so a tolerance of 0 asks for equal values; a NaN component
        // fails its comparisons and gives false.
        return other.x - tolerance <= x && x <= other.x + tolerance && other.y - tolerance <= y && y <= other.y + tolerance;
    }

    // atan2(y, x).
    float GetAngle() const { return std::atan2(y, x); }
    // Counter-clockwise for a positive angle with +y up, in place.
    CVector2& Rotate(float angle)
    {
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        // Held back because the y line still needs the old x. Turning (1, 0) by a quarter gives s
        // = 1, c = 0, so nx = 0 and y = 1; storing x first would leave (0, 0).
        const float nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        return *this;
    }

    CVector2 operator+(const CVector2& v) const { return {x + v.x, y + v.y}; }
    CVector2 operator-(const CVector2& v) const { return {x - v.x, y - v.y}; }
    CVector2 operator-() const { return {-x, -y}; }
    CVector2 operator*(float s) const { return {x * s, y * s}; }
    CVector2& operator+=(const CVector2& v) { return AddInPlace(v); }
    CVector2& operator-=(const CVector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    CVector2& operator*=(float s) { return ScaleInPlace(s); }
};
static_assert(sizeof(CVector2) == 8);

// Defined after the class because a constexpr object needs the complete type.
inline constexpr CVector2 CVector2::ZERO{0.0f, 0.0f};
inline constexpr CVector2 CVector2::ONE{1.0f, 1.0f};
inline constexpr CVector2 CVector2::UNIT_X{1.0f, 0.0f};
inline constexpr CVector2 CVector2::UNIT_Y{0.0f, 1.0f};
inline constexpr CVector2 CVector2::MAX{FLT_MAX, FLT_MAX};
inline constexpr CVector2 CVector2::MIN{-FLT_MAX, -FLT_MAX};

inline CVector2 operator*(float s, const CVector2& v) { return v * s; }

// Even-odd crossing test of point against the polygon of count corners, with
// the tolerance 0.00001; start is flipped once per edge crossed on the left.
// No corners (count <= 0 or null) gives start.
bool PointInPolygon2D(const CVector2* corners, int count, const CVector2& point, bool start);
