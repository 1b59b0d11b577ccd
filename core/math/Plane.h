#pragma once
// A plane: the points p with normal . p = d. The signed distance of p is
// normal . p - d, positive in front (the side the normal points to).

#include "core/math/Vector3.h"

class CMatrix44;

// Classification codes shared by every test against a plane.
enum EPlaneSide : int {
    PLANE_FRONT = 0,
    PLANE_BEHIND = 1,
    PLANE_ON = 2,        // points only
    PLANE_STRADDLING = 3 // volumes only
};

class CPlane {
public:
    CVector3 normal{0.0f, 0.0f, 0.0f};
    float d = 0.0f;

    constexpr CPlane() = default;
    constexpr CPlane(const CVector3& normalValue, float distance) : normal(normalValue), d(distance) {}

    // The normal is copied, not normalised.
    CPlane& FromNormalAndPoint(const CVector3& normalValue, const CVector3& point)
    {
        normal = normalValue;
        d = normalValue.Dot(point);
        return *this;
    }
    // Normal = normalised (b - a) x (c - a), no check for a zero length.
    CPlane& FromPoints(const CVector3& a, const CVector3& b, const CVector3& c)
    {
        return FromNormalAndPoint(CVector3::Cross(b - a, c - a).GetNormalized(), a);
    }

    float SignedDistance(const CVector3& p) const { return normal.Dot(p) - d; }
    // PLANE_FRONT above tolerance, PLANE_BEHIND below -tolerance, else PLANE_ON.
    int ClassifyPoint(const CVector3& p, float tolerance) const
    {
        const float s = SignedDistance(p);
        if (s > tolerance)
            return PLANE_FRONT;
        if (s < -tolerance)
            return PLANE_BEHIND;
        return PLANE_ON;
    }
    CPlane& Negate()
    {
        normal = -normal;
        d = -d;
        return *this;
    }
    // Moves the plane by a rotation with translation (no inverse transpose).
    CPlane& Transform(const CMatrix44& matrix);
    // The crossing of the segment a to b within [-0.00001, 1.00001]; the
    // parameter is clamped to [0, 1]. A segment parallel to the plane misses.
    bool IntersectSegment(const CVector3& a, const CVector3& b, CVector3* point, float* parameter) const;
};
static_assert(sizeof(CPlane) == 16);
