#pragma once
// Three floats: positions, directions, scales. +y is up; the ground plane is
// (x, z).

#include "core/math/IntVector.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector2.h"

class CVector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr CVector3() = default;
    constexpr CVector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    static const CVector3 ZERO;
    static const CVector3 ONE;
    static const CVector3 UNIT_X;
    static const CVector3 UNIT_Y;
    static const CVector3 UNIT_Z;
    static const CVector3 MAX;
    static const CVector3 MIN;

    // New values.
    CVector3 Add(const CVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    CVector3 Sub(const CVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    CVector3 Negate() const { return {-x, -y, -z}; }
    CVector3 Scaled(float s) const { return {x * s, y * s, z * s}; }
    // The vector times 1 / s; no check for 0.
    CVector3 Divide(float s) const { return Scaled(1.0f / s); }
    CVector3 GetNormalized() const { return Scaled(1.0f / Length()); }
    static CVector3 Cross(const CVector3& a, const CVector3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    // In place.
    CVector3& SubInPlace(const CVector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    CVector3& ScaleInPlace(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // One reciprocal, three products; no check for 0.
    CVector3& DivideInPlace(float s) { return ScaleInPlace(1.0f / s); }
    // A zero vector is not guarded.
    CVector3& Normalize() { return ScaleInPlace(1.0f / Length()); }
    // Copies v; a vector set from itself stays as it is.
    CVector3& Set(const CVector3& v)
    {
        if (this != &v) {
            x = v.x;
            y = v.y;
            z = v.z;
        }
        return *this;
    }
    CVector3& CopyFrom(const CVector3& v) { return Set(v); }
    // Each component c becomes c + (target.c - c) * t.
    CVector3& LerpInPlace(const CVector3& target, const float& t)
    {
        x += (target.x - x) * t;
        y += (target.y - y) * t;
        z += (target.z - z) * t;
        return *this;
    }

    float Dot(const CVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // out = this + (b - this) * t.
    CVector3& Lerp(CVector3& out, const CVector3& b, const float& t) const
    {
        out = {x + (b.x - x) * t, y + (b.y - y) * t, z + (b.z - z) * t};
        return out;
    }
    // Yaw of a direction: atan2(x, z); the inverse of RotateAroundY.
    float GetYaw() const { return std::atan2(x, z); }

    // Componentwise within tolerance, both bounds inclusive; NaN is unequal.
    bool IsEqual(const CVector3& other, float tolerance) const
    {
        return x <= other.x + tolerance && x >= other.x - tolerance && y <= other.y + tolerance && y >= other.y - tolerance &&
               z <= other.z + tolerance && z >= other.z - tolerance;
    }
    bool Differs(const CVector3& other) const { return !IsEqual(other, EPSILON); }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    CVector3 operator+(const CVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    CVector3 operator-(const CVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    CVector3 operator-() const { return {-x, -y, -z}; }
    CVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Componentwise product.
    CVector3 operator*(const CVector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    CVector3 operator/(float s) const { return Divide(s); }
    CVector3& operator+=(const CVector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    CVector3& operator-=(const CVector3& v) { return SubInPlace(v); }
    CVector3& operator*=(float s) { return ScaleInPlace(s); }
    CVector3& operator/=(float s) { return DivideInPlace(s); }
};
static_assert(sizeof(CVector3) == 12);

inline constexpr CVector3 CVector3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr CVector3 CVector3::ONE{1.0f, 1.0f, 1.0f};
inline constexpr CVector3 CVector3::UNIT_X{1.0f, 0.0f, 0.0f};
inline constexpr CVector3 CVector3::UNIT_Y{0.0f, 1.0f, 0.0f};
inline constexpr CVector3 CVector3::UNIT_Z{0.0f, 0.0f, 1.0f};
inline constexpr CVector3 CVector3::MAX{FLT_MAX, FLT_MAX, FLT_MAX};
inline constexpr CVector3 CVector3::MIN{-FLT_MAX, -FLT_MAX, -FLT_MAX};

inline CVector3 operator*(float s, const CVector3& v) { return v * s; }

// Ground-plane conversions: (x, z) <-> (x, height, z).
inline CVector2 ToVector2XZ(const CVector3& v) { return {v.x, v.z}; }
inline CVector3 MakeVector3XZ(const CVector2& p, float height) { return {p.x, height, p.y}; }
inline CVector3 ToVector3XZ(const CVector2& p, float height) { return {p.x, height, p.y}; }

// Turns about +y so that a yaw a takes (0, 0, 1) to (sin a, 0, cos a).
inline CVector3& RotateAroundY(CVector3& v, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float nx = v.x * c + v.z * s;
    v.z = v.z * c - v.x * s;
    v.x = nx;
    return v;
}
inline CVector3 RotatedAroundY(const CVector3& v, float angle)
{
    CVector3 result = v;
    return RotateAroundY(result, angle);
}

// Snapshot positions are hundredths of a unit.
inline CVector3 UnpackVector3Short(const CShortVector3& packed)
{
    return {packed.x * 0.01f, packed.y * 0.01f, packed.z * 0.01f};
}
