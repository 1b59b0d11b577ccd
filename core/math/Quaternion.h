#pragma once
// Rotations as quaternions (x, y, z, w), w the scalar part stored last.
// Products are Hamilton products: a * b rotates by b first, then by a.

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

class CMatrix33;
class CMatrix44;

class CQuaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr CQuaternion() = default;
    constexpr CQuaternion(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}

    static const CQuaternion IDENTITY;

    static CQuaternion Multiply(const CQuaternion& a, const CQuaternion& b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    CQuaternion operator*(const CQuaternion& b) const { return Multiply(*this, b); }
    CQuaternion Conjugate() const { return {-x, -y, -z, w}; }
    CQuaternion operator-() const { return {-x, -y, -z, -w}; }

    // The vector part of q (v, 0) q*, exact also for a quaternion that is not
    // of unit length: (w^2 - u.u) v + 2 (u.v) u + 2 w (u x v).
    CVector3 Rotate(const CVector3& v) const
    {
        const CVector3 u{x, y, z};
        const CVector3 uv = CVector3::Cross(u, v);
        const float s = w * w - u.Dot(u);
        const float d = 2.0f * u.Dot(v);
        return {s * v.x + d * u.x + 2.0f * w * uv.x, s * v.y + d * u.y + 2.0f * w * uv.y, s * v.z + d * u.z + 2.0f * w * uv.z};
    }

    float Dot(const CQuaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    // No check for 0.
    CQuaternion& Normalize()
    {
        CVector4 v = ToVector4();
        v.Normalize();
        *this = {v.x, v.y, v.z, v.w};
        return *this;
    }
    CQuaternion& Assign(const CQuaternion& q)
    {
        if (this != &q)
            *this = q;
        return *this;
    }
    CVector4 ToVector4() const { return {x, y, z, w}; }
    bool ApproxEqual(const CQuaternion& q, float tolerance) const { return ToVector4().ApproxEqual(q.ToVector4(), tolerance); }
    bool IsEqual(const CQuaternion& q, float tolerance) const { return ApproxEqual(q, tolerance); }
    bool Differs(const CQuaternion& q) const { return !ApproxEqual(q, EPSILON); }

    // Spherical interpolation towards other along the shorter arc, in place,
    // normalised; linear weights when the two are within 0.000001.
    CQuaternion& Slerp(const CQuaternion& other, const float& t);
    CQuaternion& Slerped(CQuaternion& out, const CQuaternion& other, const float& t) const;

    // (a, 0, 0) turns by a about Y, (0, b, 0) by b about X, (0, 0, c) by c about Z.
    void SetEuler(float a, float b, float c);
    CQuaternion& FromEuler(float a, float b, float c)
    {
        SetEuler(a, b, c);
        return *this;
    }
    // (axis sin(angle / 2), cos(angle / 2)); the axis is used as given.
    CQuaternion& FromAxisAngle(const CVector3& axis, float angle);
    // The unit quaternion of a rotation matrix: by the trace when it is above
    // EPSILON, otherwise from the largest diagonal element.
    CQuaternion& FromMatrix(const CMatrix33& m);
    // The rotation that turns +Z from one point towards another.
    void SetLookAt(const CVector3& from, const CVector3& to);
    void SetLookAtUp(const CVector3& from, const CVector3& to, const CVector3& up);
    // The look-at rotation of direction followed by a turn of roll about world Y.
    static CQuaternion& FromDirectionAndTurn(CQuaternion& out, const CVector3& direction, float roll);

    // Writes only the upper 3x3 of matrix; not normalised first.
    CMatrix44& ToRotation33(CMatrix44& matrix) const;
    // The rotation with no translation and bottom row (0, 0, 0, 1).
    CMatrix44& ToMatrix(CMatrix44& out) const;
};
static_assert(sizeof(CQuaternion) == 16);

inline constexpr CQuaternion CQuaternion::IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};
