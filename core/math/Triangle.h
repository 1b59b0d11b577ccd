#pragma once
// A triangle of three corners.

#include "core/math/Vector3.h"

class CTriangle {
public:
    CVector3 p0{0.0f, 0.0f, 0.0f};
    CVector3 p1{0.0f, 0.0f, 0.0f};
    CVector3 p2{0.0f, 0.0f, 0.0f};

    constexpr CTriangle() = default;
    constexpr CTriangle(const CVector3& a, const CVector3& b, const CVector3& c) : p0(a), p1(b), p2(c) {}

    // (p1 - p0) x (p2 - p0), not normalised.
    CVector3 GetNormal() const { return CVector3::Cross(p1 - p0, p2 - p0); }
    // Whether the segment a to b crosses the triangle (edges count, within
    // 0.00001); a degenerate triangle never does. The parameter output may be
    // written even when the crossing lies outside the edges.
    bool IntersectSegment(const CVector3& a, const CVector3& b, CVector3* point, float* parameter) const;
};
static_assert(sizeof(CTriangle) == 36);
