#pragma once
// Position, rotation and scale (ten floats). A point is scaled per component,
// then rotated, then moved.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

class CMatrix44;

class CTransform {
public:
    CVector3 position{0.0f, 0.0f, 0.0f};
    CQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    CVector3 scale{1.0f, 1.0f, 1.0f};

    constexpr CTransform() = default;
    constexpr CTransform(const CVector3& positionValue, const CQuaternion& rotationValue, const CVector3& scaleValue)
        : position(positionValue), rotation(rotationValue), scale(scaleValue)
    {
    }

    static const CTransform IDENTITY;

    CTransform& Assign(const CTransform& other)
    {
        if (this != &other)
            *this = other;
        return *this;
    }

    CVector3 TransformPoint(const CVector3& point) const { return position + rotation.Rotate(scale * point); }
    // Scale and rotation, no translation.
    CVector3 TransformDirection(const CVector3& v) const { return rotation.Rotate(scale * v); }

    // this is the parent; out may be this or child.
    CTransform& Combine(CTransform& out, const CTransform& child) const;
    // From this towards b: rotation slerped, position and scale lerped.
    CTransform& Interpolate(CTransform& out, const CTransform& b, float t) const;
    // In place towards target: rotation slerped first, then position and scale.
    CTransform& BlendTowards(const CTransform& target, float t);
    // Reciprocal scale, conjugate rotation, and the position that undoes the
    // old one (exact for a uniform scale).
    CTransform& Invert();
    CTransform GetInverse() const;

    bool ApproxEqual(const CTransform& other, float tolerance) const
    {
        return position.IsEqual(other.position, tolerance) && rotation.ApproxEqual(other.rotation, tolerance) &&
               scale.IsEqual(other.scale, tolerance);
    }
    bool Differs(const CTransform& other) const { return !ApproxEqual(other, EPSILON); }

    // The rotation with column j times scale j, the position in column 4.
    CMatrix44& ToMatrix(CMatrix44& out) const;

    // (position, the look-at rotation of direction turned by roll about Y, scale).
    static CTransform& InitAxisAngle(CTransform& out, const CVector3& position, const CVector3& direction, float roll,
                                     const CVector3& scale);
};
static_assert(sizeof(CTransform) == 40);

inline constexpr CTransform CTransform::IDENTITY{};
