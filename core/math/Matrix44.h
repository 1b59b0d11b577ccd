#pragma once
// A 4x4 matrix, sixteen floats row by row (element (r, c) at 4r + c), for
// column vectors: p' = M p, the translation in elements 3, 7 and 11, and
// A * B applies B first. Projections are left-handed with depth 0..1.

#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include <cstddef>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

class CQuaternion;

class CMatrix44 {
public:
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    constexpr CMatrix44() = default;
    constexpr CMatrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20, float m21,
                        float m22, float m23, float m30, float m31, float m32, float m33)
        : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
    {
    }

    static const CMatrix44 IDENTITY;

    float& operator()(int row, int column) { return m[row * 4 + column]; }
    float operator()(int row, int column) const { return m[row * 4 + column]; }

    // out = a * b; out may be a or b.
    static CMatrix44& Multiply(const CMatrix44& a, CMatrix44& out, const CMatrix44& b)
    {
#if defined(__SSE__)
        // Row i of the product is the rows of b weighted by row i of a.
        const __m128 b0 = _mm_loadu_ps(b.m), b1 = _mm_loadu_ps(b.m + 4), b2 = _mm_loadu_ps(b.m + 8), b3 = _mm_loadu_ps(b.m + 12);
        __m128 rows[4];
        for (int i = 0; i < 4; ++i) {
            const __m128 ai = _mm_loadu_ps(a.m + 4 * i);
            rows[i] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(ai, ai, 0x00), b0), _mm_mul_ps(_mm_shuffle_ps(ai, ai, 0x55), b1)),
                                 _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(ai, ai, 0xAA), b2), _mm_mul_ps(_mm_shuffle_ps(ai, ai, 0xFF), b3)));
        }
        // Stored as floats: a vector store may alias anything, and would make
        // callers reload every pointer after it.
        alignas(16) float r[16];
        for (int i = 0; i < 4; ++i)
            _mm_store_ps(r + 4 * i, rows[i]);
        for (int k = 0; k < 16; ++k)
            out.m[k] = r[k];
#else
        float r[16];
        for (int i = 0; i < 4; ++i) {
            const float* ai = a.m + 4 * i;
            for (int j = 0; j < 4; ++j)
                r[4 * i + j] = (ai[0] * b.m[j] + ai[1] * b.m[4 + j]) + (ai[2] * b.m[8 + j] + ai[3] * b.m[12 + j]);
        }
        for (int k = 0; k < 16; ++k)
            out.m[k] = r[k];
#endif
        return out;
    }
    static CMatrix44 Multiply(const CMatrix44& a, const CMatrix44& b)
    {
        CMatrix44 out;
        Multiply(a, out, b);
        return out;
    }
    CMatrix44 operator*(const CMatrix44& b) const { return Multiply(*this, b); }

    // The unit matrix with t in the fourth column.
    static CMatrix44 MakeTranslation(const CVector3& t)
    {
        return {1.0f, 0.0f, 0.0f, t.x, 0.0f, 1.0f, 0.0f, t.y, 0.0f, 0.0f, 1.0f, t.z, 0.0f, 0.0f, 0.0f, 1.0f};
    }
    // (M(0, j), M(1, j), M(2, j)).
    CVector3 GetColumn3(int j) const { return {m[j], m[4 + j], m[8 + j]}; }
    CVector3 GetTranslation() const { return {m[3], m[7], m[11]}; }

    // The upper 3x4 part: rotation, scale and translation.
    CVector3 TransformPoint(const CVector3& p) const
    {
        return {(m[0] * p.x + m[1] * p.y) + (m[2] * p.z + m[3]), (m[4] * p.x + m[5] * p.y) + (m[6] * p.z + m[7]),
                (m[8] * p.x + m[9] * p.y) + (m[10] * p.z + m[11])};
    }
    // The upper 3x3 only, no translation.
    CVector3& TransformDirection(CVector3& out, const CVector3& v) const
    {
        out = {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z, m[8] * v.x + m[9] * v.y + m[10] * v.z};
        return out;
    }
    CVector4 TransformVector4(const CVector4& v) const
    {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w, m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w, m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
    }
    // TransformPoint over an array; in and out may be the same array.
    void TransformPoints(const CVector3* in, CVector3* out, std::size_t count) const;

    // Multiplies the first three columns by the scale factors.
    CMatrix44& ScaleAxes(const CVector3& scale);
    // Row i = v; nothing happens when v is that very row.
    void SetRow(int i, const float* v);
    // out(r, c) = this(c, r); out must not be this.
    CMatrix44& Transpose(CMatrix44& out) const;
    // (|column 0|, |column 1|, |column 2|) of the upper 3x3.
    CVector3& GetAxisLengths(CVector3& out) const;

    // The general inverse by cofactors. A singular matrix gives false and
    // leaves out unchanged.
    bool Inverse(CMatrix44& out) const;
    // Inverse of an affine matrix whose upper 3x3 is a rotation times a scale:
    // row i of the result is column i over its squared length (a zero column
    // gives a zero row).
    CMatrix44& InverseAffine(CMatrix44& out) const;

    // The placement (local-to-world) matrix at eye whose +Z looks at target.
    void SetLookAt(const CVector3& eye, const CVector3& target, const CVector3& up);
    void SetLookAtDefaultUp(const CVector3& eye, const CVector3& target);
    void SetPerspectiveFov(float fieldOfView, float aspect, float nearPlane, float farPlane);
    void SetOrthographic(float height, float aspect, float nearPlane, float farPlane);
    void SetOrthoOffCenter(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    void SetRotationTranslation(const CQuaternion& rotation, float x, float y, float z);
};
static_assert(sizeof(CMatrix44) == 64);

inline constexpr CMatrix44 CMatrix44::IDENTITY{};

// At or below this w a projected point counts as behind the camera.
inline constexpr float kMinProjectedW = 1e-4f;

// The device-space bounds (min x, min y, max x, max y) of points under
// viewProjection; false when one lies at or behind the camera plane, where
// dividing by its w would mirror it or blow it up, or lands nowhere finite.
bool GetProjectedBounds(const CMatrix44& viewProjection, const CVector3* points, std::size_t count, float bounds[4]);
