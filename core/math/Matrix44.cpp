/*
 * Transforms points in bulk, inverts matrices, and builds camera placements and projections.
 * SetLookAt yields a local-to-world matrix, so its inverse, which InverseAffine can supply, has to
 * be applied before a projection. The projections map the near plane to depth 0 and the far plane
 * to 1. GetProjectedBounds takes the combined matrix and does the divide by w itself.
 */
#include "core/math/Matrix44.h"

#include "core/math/Matrix33.h"
#include "core/math/Quaternion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Whole groups of four points, which the compiler turns into vector code with
// the coefficients in registers.
[[gnu::noinline]] void TransformGroupsOfFour(const float* k, const CVector3* in, CVector3* out, std::size_t groups)
{
    const float m0 = k[0], m1 = k[1], m2 = k[2], m3 = k[3];
    const float m4 = k[4], m5 = k[5], m6 = k[6], m7 = k[7];
    const float m8 = k[8], m9 = k[9], m10 = k[10], m11 = k[11];
    for (std::size_t g = 0; g < groups; ++g, in += 4, out += 4) {
        for (int j = 0; j < 4; ++j) {
            // All three coordinates are read before out[j] is written; with in == out, the y and z
            // rows would otherwise use the new x.
            const float x = in[j].x, y = in[j].y, z = in[j].z;
            out[j].x = (m0 * x + m1 * y) + (m2 * z + m3);
            out[j].y = (m4 * x + m5 * y) + (m6 * z + m7);
            out[j].z = (m8 * x + m9 * y) + (m10 * z + m11);
        }
    }
}

} // namespace

void CMatrix44::TransformPoints(const CVector3* in, CVector3* out, std::size_t count) const
{
    // The rows are copied first: out may alias them, and every point is
    // transformed by the matrix as it was when the call began.
    float k[12];
    for (int i = 0; i < 12; ++i)
        k[i] = m[i];
    // A count of 10 gives two groups, and the loop below handles points 8 and 9.
    const std::size_t grouped = count / 4 * 4;
    TransformGroupsOfFour(k, in, out, count / 4);
    for (std::size_t i = grouped; i < count; ++i) {
        const float x = in[i].x, y = in[i].y, z = in[i].z;
        // Keep the sums grouped as in TransformGroupsOfFour and TransformPoint: float addition
        // depends on order, so another grouping could round a point differently according to its
        // index.
        out[i].x = (k[0] * x + k[1] * y) + (k[2] * z + k[3]);
        out[i].y = (k[4] * x + k[5] * y) + (k[6] * z + k[7]);
        out[i].z = (k[8] * x + k[9] * y) + (k[10] * z + k[11]);
    }
}

CMatrix44& CMatrix44::ScaleAxes(const CVector3& scale)
{
    // Equals this * diag(scale, 1), so the scale acts before the matrix and the translation column
    // stays as it was.
    for (int row = 0; row < 4; ++row) {
        m[4 * row] *= scale.x;
        m[4 * row + 1] *= scale.y;
        m[4 * row + 2] *= scale.z;
    }
    return *this;
}

void CMatrix44::SetRow(int i, const float* v)
{
    float* row = m + 4 * i;
    if (v == row)
        return;
    for (int k = 0; k < 4; ++k)
        row[k] = v[k];
}

CMatrix44& CMatrix44::Transpose(CMatrix44& out) const
{
    // In place this would lose data: m[1] would be overwritten with m[4] before m[4] could receive
    // the old m[1].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[4 * r + c] = m[4 * c + r];
    return out;
}

CVector3& CMatrix44::GetAxisLengths(CVector3& out) const
{
    // Lengths carry no sign, so a mirrored axis reports a positive scale.
    out = {GetColumn3(0).Length(), GetColumn3(1).Length(), GetColumn3(2).Length()};
    return out;
}

bool CMatrix44::Inverse(CMatrix44& out) const
{
    // 2x2 minors of the upper two rows (a) and the lower two rows (b).
    const float a0 = m[0] * m[5] - m[1] * m[4];
    const float a1 = m[0] * m[6] - m[2] * m[4];
    const float a2 = m[0] * m[7] - m[3] * m[4];
    const float a3 = m[1] * m[6] - m[2] * m[5];
    const float a4 = m[1] * m[7] - m[3] * m[5];
    const float a5 = m[2] * m[7] - m[3] * m[6];
    const float b0 = m[8] * m[13] - m[9] * m[12];
    const float b1 = m[8] * m[14] - m[10] * m[12];
    const float b2 = m[8] * m[15] - m[11] * m[12];
    const float b3 = m[9] * m[14] - m[10] * m[13];
    const float b4 = m[9] * m[15] - m[11] * m[13];
    const float b5 = m[10] * m[15] - m[11] * m[14];
    // Each upper minor is paired with the lower minor of the two remaining columns: a0 uses
    // columns 0 and 1, b5 columns 2 and 3.
    const float determinant = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    // A NaN passes the comparison with zero and is caught by isfinite. There is no tolerance,
    // because small scales are invertible: diag(0.001, 0.001, 0.001, 1) has determinant 1e-9.
    if (!(determinant != 0.0f) || !std::isfinite(determinant))
        return false;
    const float r = 1.0f / determinant;
    const CMatrix44 result{(m[5] * b5 - m[6] * b4 + m[7] * b3) * r,
                           (-m[1] * b5 + m[2] * b4 - m[3] * b3) * r,
                           (m[13] * a5 - m[14] * a4 + m[15] * a3) * r,
                           (-m[9] * a5 + m[10] * a4 - m[11] * a3) * r,
                           (-m[4] * b5 + m[6] * b2 - m[7] * b1) * r,
                           (m[0] * b5 - m[2] * b2 + m[3] * b1) * r,
                           (-m[12] * a5 + m[14] * a2 - m[15] * a1) * r,
                           (m[8] * a5 - m[10] * a2 + m[11] * a1) * r,
                           (m[4] * b4 - m[5] * b2 + m[7] * b0) * r,
                           (-m[0] * b4 + m[1] * b2 - m[3] * b0) * r,
                           (m[12] * a4 - m[13] * a2 + m[15] * a0) * r,
                           (-m[8] * a4 + m[9] * a2 - m[11] * a0) * r,
                           (-m[4] * b3 + m[5] * b1 - m[6] * b0) * r,
                           (m[0] * b3 - m[1] * b1 + m[2] * b0) * r,
                           (-m[12] * a3 + m[13] * a1 - m[14] * a0) * r,
                           (m[8] * a3 - m[9] * a1 + m[10] * a0) * r};
    // out is first touched here, so it may be this matrix and keeps its value on failure.
    out = result;
    return true;
}

CMatrix44& CMatrix44::InverseAffine(CMatrix44& out) const
{
    const CVector3 p = GetTranslation();
    // Starts as the identity, which supplies the bottom row 0, 0, 0, 1.
    CMatrix44 result;
    for (int i = 0; i < 3; ++i) {
        const CVector3 column = GetColumn3(i);
        const float lengthSquared = column.LengthSquared();
        // The columns must be perpendicular: row i then gives 1 with column i and 0 with the
        // others. Shear breaks this and needs Inverse. For a z scale of 2 and z translation of 6,
        // the row holds 0.5 and -3, so 14 maps back to 4.
        const CVector3 row = lengthSquared > 0.0f ? column * (1.0f / lengthSquared) : CVector3::ZERO;
        result.m[4 * i] = row.x;
        result.m[4 * i + 1] = row.y;
        result.m[4 * i + 2] = row.z;
        result.m[4 * i + 3] = -row.Dot(p);
    }
    out = result;
    return out;
}

void CMatrix44::SetLookAt(const CVector3& eye, const CVector3& target, const CVector3& up)
{
    // The basis fills the upper 3x3 and eye becomes the fourth column, so the local origin lands
    // on eye.
    const CMatrix33 basis = CMatrix33::LookAt(eye, target, up);
    const float* b = basis.m;
    *this = {b[0], b[1], b[2], eye.x, b[3], b[4], b[5], eye.y, b[6], b[7], b[8], eye.z, 0.0f, 0.0f, 0.0f, 1.0f};
}

void CMatrix44::SetLookAtDefaultUp(const CVector3& eye, const CVector3& target)
{
    SetLookAt(eye, target, CVector3::UNIT_Y);
}

void CMatrix44::SetPerspectiveFov(float fieldOfView, float aspect, float nearPlane, float farPlane)
{
    // fieldOfView is the full vertical angle in radians; a quarter turn gives y = 1.
    const float y = 1.0f / std::tan(fieldOfView * 0.5f);
    // The planes must differ. With near 1 and far 101 the depth row is 1.01 z - 1.01 and w is z,
    // so z = 1 gives 0 and z = 101 gives 101 / 101 = 1.
    const float depth = farPlane - nearPlane;
    *this = {y / aspect, 0.0f, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 0.0f, farPlane / depth, -nearPlane * farPlane / depth, 0.0f, 0.0f, 1.0f, 0.0f};
}

void CMatrix44::SetOrthographic(float height, float aspect, float nearPlane, float farPlane)
{
    // height is the full extent: 10 gives 0.2, so y = 5 reaches 1. w stays 1, which makes depth
    // linear in z.
    const float y = 2.0f / height;
    const float depth = farPlane - nearPlane;
    *this = {y / aspect, 0.0f, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / depth, -nearPlane / depth, 0.0f, 0.0f, 0.0f, 1.0f};
}

void CMatrix44::SetOrthoOffCenter(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    // Left 0 and right 800 map x = 0 to -1 and x = 800 to 1. A bottom above top makes height
    // negative and flips y, which suits coordinates that grow downwards.
    const float width = right - left;
    const float height = top - bottom;
    const float depth = farPlane - nearPlane;
    *this = {2.0f / width,
             0.0f,
             0.0f,
             -(right + left) / width,
             0.0f,
             2.0f / height,
             0.0f,
             -(top + bottom) / height,
             0.0f,
             0.0f,
             1.0f / depth,
             -nearPlane / depth,
             0.0f,
             0.0f,
             0.0f,
             1.0f};
}

void CMatrix44::SetRotationTranslation(const CQuaternion& rotation, float x, float y, float z)
{
    rotation.ToRotation33(*this);
    // Set after the rotation, so nothing from the matrix's earlier contents remains in the
    // translation column or bottom row.
    m[3] = x;
    m[7] = y;
    m[11] = z;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

bool GetProjectedBounds(const CMatrix44& viewProjection, const CVector3* points, std::size_t count, float bounds[4])
{
    // Inverted limits, so the first point replaces all four. With a count of 0 they are returned
    // as they are, with true.
    bounds[0] = bounds[1] = FLT_MAX;
    bounds[2] = bounds[3] = -FLT_MAX;
    for (std::size_t i = 0; i < count; ++i) {
        const CVector4 p = viewProjection.TransformVector4({points[i].x, points[i].y, points[i].z, 1.0f});
        // Written as a negation so that a NaN w is rejected too. After any false return, bounds
        // covers just the points before the failing one and must not be used.
        if (!(p.w > kMinProjectedW))
            return false;
        const float x = p.x / p.w;
        const float y = p.y / p.w;
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        // The bounds are not clipped to the -1..1 screen range, and depth is not tested.
        bounds[0] = std::min(bounds[0], x);
        bounds[1] = std::min(bounds[1], y);
        bounds[2] = std::max(bounds[2], x);
        bounds[3] = std::max(bounds[3], y);
    }
    return true;
}
