/*
 * Inverts a 3x3 matrix and builds the axes of a viewer looking from one point at another. Inverse
 * fills out even when it reports failure, so test its return value before using the result.
 */
#include "core/math/Matrix33.h"

bool CMatrix33::Inverse(CMatrix33& out) const
{
    // These cofactors of row 0 serve twice: they expand the determinant and, scaled, become column
    // 0 of the inverse.
    const float c00 = m[4] * m[8] - m[5] * m[7];
    const float c01 = m[5] * m[6] - m[3] * m[8];
    const float c02 = m[3] * m[7] - m[4] * m[6];
    const float determinant = m[0] * c00 + m[1] * c01 + m[2] * c02;
    const float r = 1.0f / determinant;
    const CMatrix33 result{c00 * r,
                           (m[2] * m[7] - m[1] * m[8]) * r,
                           (m[1] * m[5] - m[2] * m[4]) * r,
                           c01 * r,
                           (m[0] * m[8] - m[2] * m[6]) * r,
                           (m[2] * m[3] - m[0] * m[5]) * r,
                           c02 * r,
                           (m[1] * m[6] - m[0] * m[7]) * r,
                           (m[0] * m[4] - m[1] * m[3]) * r};
    // Copied from a local, so out may be this matrix.
    out = result;
    return determinant != 0.0f;
}

CMatrix33 CMatrix33::LookAt(const CVector3& eye, const CVector3& target, const CVector3& up)
{
    CVector3 forward = target - eye;
    const float lengthSquared = forward.LengthSquared();
    // Eye on the target has no direction: look along +Z rather than make NaNs.
    forward = lengthSquared > 0.0f ? forward * (1.0f / std::sqrt(lengthSquared)) : CVector3::UNIT_Z;
    // A direction parallel to up has no right axis: nudge up off it.
    CVector3 u = up;
    // Looking straight up with up = +Y, u becomes (0, 1, 0.1): right is then -X and the up axis
    // +Z, where the unchanged cross product would be zero.
    if (u.IsEqual(CVector3::UNIT_Y, EPSILON)) {
        if (forward.IsEqual(u, EPSILON))
            u.z += 0.1f;
        else if (forward.IsEqual(-u, EPSILON))
            u.z -= 0.1f;
    } else {
        if (forward.IsEqual(u, EPSILON))
            u.y -= 0.1f;
        else if (forward.IsEqual(-u, EPSILON))
            u.y += 0.1f;
    }
    const CVector3 right = CVector3::Cross(u, forward).GetNormalized();
    // forward and right are perpendicular unit vectors, so this needs no normalising.
    const CVector3 upAxis = CVector3::Cross(forward, right);
    return {right.x, upAxis.x, forward.x, right.y, upAxis.y, forward.y, right.z, upAxis.z, forward.z};
}
