#pragma once
// A 3x3 matrix, nine floats row by row (m[0..2] is row 0), for column
// vectors. A look-at basis holds right, up and forward as its columns.

#include "core/math/Vector3.h"

class CMatrix33 {
public:
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    constexpr CMatrix33() = default;
    constexpr CMatrix33(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m{m00, m01, m02, m10, m11, m12, m20, m21, m22}
    {
    }

    static const CMatrix33 IDENTITY;

    float& operator()(int row, int column) { return m[row * 3 + column]; }
    float operator()(int row, int column) const { return m[row * 3 + column]; }

    CVector3 GetColumn(int j) const { return {m[j], m[3 + j], m[6 + j]}; }
    CVector3 GetRow(int i) const { return {m[3 * i], m[3 * i + 1], m[3 * i + 2]}; }
    CVector3 operator*(const CVector3& v) const
    {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z, m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }

    // The adjugate over the determinant (expanded along row 0). A singular
    // matrix gives false and a result that is not finite.
    bool Inverse(CMatrix33& out) const;

    // Columns right, up', forward for looking from eye towards target; an up
    // parallel to the direction is nudged by 0.1 first.
    static CMatrix33 LookAt(const CVector3& eye, const CVector3& target, const CVector3& up);
};
static_assert(sizeof(CMatrix33) == 36);

inline constexpr CMatrix33 CMatrix33::IDENTITY{};
