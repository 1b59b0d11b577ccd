/*
 * Composes, blends and inverts transforms and writes them as matrices. Interpolate, like Combine,
 * finishes its result before writing out, so out may be one of the inputs. The rotation is
 * expected to be of unit length, since neither the conjugate nor the matrix form divides by the
 * length.
 */
#include "core/math/Transform.h"

#include "core/math/Matrix44.h"

CTransform& CTransform::Combine(CTransform& out, const CTransform& child) const
{
    const CTransform result{TransformPoint(child.position), rotation * child.rotation, scale * child.scale};
    out = result;
    return out;
}

CTransform& CTransform::Interpolate(CTransform& out, const CTransform& b, float t) const
{
    CTransform result;
    rotation.Slerped(result.rotation, b.rotation, t);
    position.Lerp(result.position, b.position, t);
    scale.Lerp(result.scale, b.scale, t);
    out = result;
    return out;
}

CTransform& CTransform::BlendTowards(const CTransform& target, float t)
{
    // target may be this: read what it holds before anything changes.
    const CTransform goal = target;
    rotation.Slerp(goal.rotation, t);
    position.LerpInPlace(goal.position, t);
    scale.LerpInPlace(goal.scale, t);
    return *this;
}

CTransform& CTransform::Invert()
{
    // Scale and rotation are inverted first because the position below uses the new values. No
    // scale component may be 0. Scale 2 and position (4, 0, 0) without rotation give scale 0.5 and
    // position (-2, 0, 0).
    scale = {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z};
    rotation = rotation.Conjugate();
    position = -(rotation.Rotate(position) * scale);
    return *this;
}

CTransform CTransform::GetInverse() const
{
    CTransform inverse = *this;
    return inverse.Invert();
}

CMatrix44& CTransform::ToMatrix(CMatrix44& out) const
{
    rotation.ToRotation33(out);
    float* m = out.m;
    for (int row = 0; row < 3; ++row) {
        // Scaling columns, not rows, applies the scale before the rotation, as TransformPoint
        // does.
        m[4 * row] *= scale.x;
        m[4 * row + 1] *= scale.y;
        m[4 * row + 2] *= scale.z;
    }
    m[3] = position.x;
    m[7] = position.y;
    m[11] = position.z;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return out;
}

CTransform& CTransform::InitAxisAngle(CTransform& out, const CVector3& position, const CVector3& direction, float roll,
                                      const CVector3& scale)
{
    CQuaternion rotation;
    CQuaternion::FromDirectionAndTurn(rotation, direction, roll);
    out = {position, rotation, scale};
    return out;
}
