/*
 * Stores four floats that callers read as a point, a constant, a plane or a sphere; nothing in the
 * object records which. Scaled, MulComponents and Lerp write to the caller's out and return it,
 * while Assign, Set, DivideInPlace, Normalize and the plane setters change the object itself.
 * SetPlaneFromPoints derives a unit normal with CVector3 and hands it to SetPlane, which fills w.
 */
#pragma once
// Four floats: homogeneous points, shader constants, and planes
// (normal, d) or spheres (centre, radius) in raw form.

#include "core/math/Vector3.h"

class CVector4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr CVector4() = default;
    constexpr CVector4(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}
    constexpr CVector4(const CVector3& v, float wValue) : x(v.x), y(v.y), z(v.z), w(wValue) {}

    static const CVector4 ZERO;
    static const CVector4 ONE;
    static const CVector4 MAX;
    static const CVector4 MIN;

    static CVector4 FromVector3(const CVector3& v, float wValue) { return {v, wValue}; }

    CVector4& Assign(const CVector4& v)
    {
        if (this != &v)
            *this = v;
        return *this;
    }
    CVector4& Set(const CVector3& v, float wValue)
    {
        *this = {v, wValue};
        return *this;
    }
    CVector4& Scaled(CVector4& out, float s) const
    {
        out = {x * s, y * s, z * s, w * s};
        return out;
    }
    CVector4& MulComponents(CVector4& out, const CVector4& v) const
    {
        // The product is complete before out is written, so out may be this vector or v.
        out = {v.x * x, v.y * y, v.z * z, v.w * w};
        return out;
    }
    // Four true divisions.
    CVector4& DivideInPlace(float s)
    {
        // s is a copy, so dividing by the vector's own w works: (2, 4, 6, 2) becomes (1, 2, 3, 1).
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    CVector4& Lerp(CVector4& out, const CVector4& b, const float& t) const
    {
        out = {x + (b.x - x) * t, y + (b.y - y) * t, z + (b.z - z) * t, w + (b.w - w) * t};
        return out;
    }
    // No check for 0.
    CVector4& Normalize()
    {
        // The length includes w, so a plane's normal does not come out as unit length: (0, 3, 0,
        // 4) has length 5 and becomes (0, 0.6, 0, 0.8).
        const float r = 1.0f / std::sqrt(x * x + y * y + z * z + w * w);
        x *= r;
        y *= r;
        z *= r;
        w *= r;
        return *this;
    }
    float Dot(const CVector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    // Componentwise within tolerance, both bounds inclusive; NaN is unequal.
    bool ApproxEqual(const CVector4& v, float tolerance) const
    {
        return x <= v.x + tolerance && x >= v.x - tolerance && y <= v.y + tolerance && y >= v.y - tolerance &&
               z <= v.z + tolerance && z >= v.z - tolerance && w <= v.w + tolerance && w >= v.w - tolerance;
    }
    bool IsEqual(const CVector4& v, float tolerance) const { return ApproxEqual(v, tolerance); }
    bool Differs(const CVector4& v) const { return !ApproxEqual(v, EPSILON); }

    // As a plane: (normal, normal . point), the normal unchanged.
    CVector4& SetPlane(const CVector3& normal, const CVector3& point)
    {
        *this = {normal, normal.Dot(point)};
        return *this;
    }
    // The plane through a, b, c: normal (b - a) x (c - a) normalised.
    CVector4& SetPlaneFromPoints(const CVector3& a, const CVector3& b, const CVector3& c)
    {
        // The points must not lie on one line, as their cross product would be zero. For (0, 0,
        // 5), (1, 0, 5), (0, 1, 5) the normal is (0, 0, 1) and w is 5; swapping b and c negates
        // both.
        const CVector3 normal = CVector3::Cross(b - a, c - a).GetNormalized();
        return SetPlane(normal, a);
    }

    // Drops w without dividing by it.
    CVector3 GetVector3() const { return {x, y, z}; }
    // i counts floats from x, 0 to 3, and is not checked; the members must stay adjacent and in
    // this order.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};
static_assert(sizeof(CVector4) == 16);

inline constexpr CVector4 CVector4::ZERO{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr CVector4 CVector4::ONE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr CVector4 CVector4::MAX{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
inline constexpr CVector4 CVector4::MIN{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
