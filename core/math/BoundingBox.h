#pragma once
// An axis-aligned box: minimum and maximum corner. A default box is empty
// (minimum +FLT_MAX, maximum -FLT_MAX), so AddPoint and Merge grow it from
// nothing.

#include "core/math/Plane.h"
#include "core/math/Sphere.h"
#include "core/math/Vector3.h"

class CBoundingBox {
public:
    CVector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    CVector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    constexpr CBoundingBox() = default;
    constexpr CBoundingBox(const CVector3& minimum, const CVector3& maximum) : min(minimum), max(maximum) {}

    CBoundingBox& Assign(const CBoundingBox& other)
    {
        if (this != &other)
            *this = other;
        return *this;
    }

    // Only the maximum corner; an empty box keeps its empty minimum, so the
    // next AddPoint or Merge still takes the smaller corner from its input.
    CBoundingBox& SetMax(const CVector3& maximum)
    {
        max.Set(maximum);
        return *this;
    }

    CVector3 GetCenter() const { return (min + max) * 0.5f; }
    CBoundingBox& Merge(const CBoundingBox& other)
    {
        min = {MinFloat(min.x, other.min.x), MinFloat(min.y, other.min.y), MinFloat(min.z, other.min.z)};
        max = {MaxFloat(max.x, other.max.x), MaxFloat(max.y, other.max.y), MaxFloat(max.z, other.max.z)};
        return *this;
    }
    CBoundingBox& AddPoint(const CVector3& p)
    {
        min = {MinFloat(min.x, p.x), MinFloat(min.y, p.y), MinFloat(min.z, p.z)};
        max = {MaxFloat(max.x, p.x), MaxFloat(max.y, p.y), MaxFloat(max.z, p.z)};
        return *this;
    }

    // Centre and half the diagonal.
    CSphere GetBoundingSphere() const { return {GetCenter(), (max - min).Length() * 0.5f}; }
    CSphere ComputeBoundingSphere() const { return GetBoundingSphere(); }

    // PLANE_FRONT when the whole box lies in front within tolerance (touching
    // counts), PLANE_BEHIND when wholly behind, else PLANE_STRADDLING.
    int ClassifyAgainstPlane(const CPlane& plane, float tolerance) const
    {
        const CVector3& n = plane.normal;
        const CVector3 nearCorner{n.x >= 0.0f ? min.x : max.x, n.y >= 0.0f ? min.y : max.y, n.z >= 0.0f ? min.z : max.z};
        if (plane.SignedDistance(nearCorner) >= -tolerance)
            return PLANE_FRONT;
        const CVector3 farCorner{n.x >= 0.0f ? max.x : min.x, n.y >= 0.0f ? max.y : min.y, n.z >= 0.0f ? max.z : min.z};
        if (plane.SignedDistance(farCorner) <= tolerance)
            return PLANE_BEHIND;
        return PLANE_STRADDLING;
    }

    // Clips the parameter interval of the segment a to b against the six
    // face planes. A segment with both ends beyond one face returns false at
    // once and writes nothing; otherwise the entry and exit parameters are
    // written and the result is whether the interval is not empty.
    bool IntersectSegment(const CVector3& a, const CVector3& b, float* entry, float* exit) const;
};
static_assert(sizeof(CBoundingBox) == 24);
