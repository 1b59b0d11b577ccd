/*
 * Builds rotations from angles, an axis, a matrix or a viewing direction, blends them, and writes
 * them out as matrices. The look-at functions build a matrix first and pass it through FromMatrix.
 * Matrices are read and written row by row, so the signs of the off-diagonal differences must
 * agree in both directions.
 */
#include "core/math/Quaternion.h"

#include "core/math/Matrix33.h"
#include "core/math/Matrix44.h"

CQuaternion& CQuaternion::Slerp(const CQuaternion& other, const float& t)
{
    // The copy can be negated without touching other, and keeps the target intact when other is
    // this object.
    CQuaternion target = other;
    float d = Dot(target);
    // Take the shorter arc.
    if (d < 0.0f) {
        d = -d;
        target = -target;
    }
    float w1;
    float w2;
    // Near d = 1 the sine tends to 0 and its inverse would blow up. A d that rounding pushed above
    // 1 also lands here, so acos never sees it.
    if (1.0f - d < 0.000001f) {
        w1 = 1.0f - t;
        w2 = t;
    } else {
        const float theta = std::acos(d);
        const float inverseSine = 1.0f / std::sin(theta);
        w1 = std::sin(theta * (1.0f - t)) * inverseSine;
        w2 = std::sin(theta * t) * inverseSine;
    }
    x = w1 * x + w2 * target.x;
    y = w1 * y + w2 * target.y;
    z = w1 * z + w2 * target.z;
    w = w1 * w + w2 * target.w;
    // Linear weights cut across the arc and leave a length slightly under 1.
    return Normalize();
}

CQuaternion& CQuaternion::Slerped(CQuaternion& out, const CQuaternion& other, const float& t) const
{
    CQuaternion result = *this;
    result.Slerp(other, t);
    out = result;
    return out;
}

void CQuaternion::SetEuler(float a, float b, float c)
{
    float sa, ca, sb, cb, sc, cc;
    SinCos(a * 0.5f, sa, ca);
    SinCos(b * 0.5f, sb, cb);
    SinCos(c * 0.5f, sc, cc);
    // These are the terms of Z(c) * X(b) * Y(a), so the turn about Y is applied first and the one
    // about Z last.
    x = ca * sb * cc - sa * cb * sc;
    y = ca * sb * sc + sa * cb * cc;
    z = ca * cb * sc + sa * sb * cc;
    w = ca * cb * cc - sa * sb * sc;
}

CQuaternion& CQuaternion::FromAxisAngle(const CVector3& axis, float angle)
{
    float s, c;
    SinCos(angle * 0.5f, s, c);
    *this = {axis.x * s, axis.y * s, axis.z * s, c};
    return *this;
}

CQuaternion& CQuaternion::FromMatrix(const CMatrix33& matrix)
{
    const float* m = matrix.m;
    const float m00 = m[0], m01 = m[1], m02 = m[2];
    const float m10 = m[3], m11 = m[4], m12 = m[5];
    const float m20 = m[6], m21 = m[7], m22 = m[8];
    const float trace = m00 + m11 + m22;
    if (trace > EPSILON) {
        // Here s is 2w, so 0.5 / s equals 1 / (4w). The identity has trace 3: s = 2, w = 1, and
        // the differences give 0.
        float s = std::sqrt(trace + 1.0f);
        w = s * 0.5f;
        s = 0.5f / s;
        x = (m21 - m12) * s;
        y = (m02 - m20) * s;
        z = (m10 - m01) * s;
        return *this;
    }
    // The largest diagonal element; ties go to the lower index.
    int index = 0;
    // Choosing the largest element keeps the root, and so the divisor, well above 0. A half turn
    // about Y has diagonal (-1, 1, -1) and trace -1: index 1, s = 2, y = 1, w = 0.
    if (m22 > MaxFloat(m00, m11))
        index = 2;
    else if (m00 < m11)
        index = 1;
    if (index == 0) {
        float s = std::sqrt(m00 - (m11 + m22) + 1.0f);
        x = s * 0.5f;
        s = 0.5f / s;
        y = (m10 + m01) * s;
        z = (m20 + m02) * s;
        w = (m21 - m12) * s;
    } else if (index == 1) {
        float s = std::sqrt(m11 - (m00 + m22) + 1.0f);
        y = s * 0.5f;
        s = 0.5f / s;
        z = (m21 + m12) * s;
        x = (m10 + m01) * s;
        w = (m02 - m20) * s;
    } else {
        float s = std::sqrt(m22 - (m00 + m11) + 1.0f);
        z = s * 0.5f;
        s = 0.5f / s;
        x = (m20 + m02) * s;
        y = (m21 + m12) * s;
        w = (m10 - m01) * s;
    }
    return *this;
}

void CQuaternion::SetLookAt(const CVector3& from, const CVector3& to)
{
    SetLookAtUp(from, to, CVector3::UNIT_Y);
}

void CQuaternion::SetLookAtUp(const CVector3& from, const CVector3& to, const CVector3& up)
{
    FromMatrix(CMatrix33::LookAt(from, to, up));
}

CQuaternion& CQuaternion::FromDirectionAndTurn(CQuaternion& out, const CVector3& direction, float roll)
{
    CQuaternion lookAt;
    lookAt.SetLookAt(CVector3::ZERO, direction);
    CQuaternion turn;
    turn.SetEuler(roll, 0.0f, 0.0f);
    // The right factor acts first, so the turn is about the world's Y, not the turned one.
    out = turn * lookAt;
    return out;
}

CMatrix44& CQuaternion::ToRotation33(CMatrix44& matrix) const
{
    float* m = matrix.m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[4] = 2.0f * (x * y + w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - w * x);
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (y * z + w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    return matrix;
}

CMatrix44& CQuaternion::ToMatrix(CMatrix44& out) const
{
    ToRotation33(out);
    out.m[3] = out.m[7] = out.m[11] = 0.0f;
    out.m[12] = out.m[13] = out.m[14] = 0.0f;
    out.m[15] = 1.0f;
    return out;
}
