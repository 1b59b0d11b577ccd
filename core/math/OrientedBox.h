#pragma once
// An oriented box: centre, three unit perpendicular axes and the half sizes
// along them.

#include "core/math/BoundingBox.h"
#include "core/math/Sphere.h"
#include "core/math/Vector3.h"

class CTransform;

class COrientedBox {
public:
    CVector3 centre{0.0f, 0.0f, 0.0f};
    CVector3 axisX{1.0f, 0.0f, 0.0f};
    CVector3 axisY{0.0f, 1.0f, 0.0f};
    CVector3 axisZ{0.0f, 0.0f, 1.0f};
    CVector3 halfSizes{0.0f, 0.0f, 0.0f};

    constexpr COrientedBox() = default;

    void Set(const CVector3& centreValue, const CVector3& x, const CVector3& y, const CVector3& z, const CVector3& halfSizesValue)
    {
        centre = centreValue;
        axisX = x;
        axisY = y;
        axisZ = z;
        halfSizes = halfSizesValue;
    }
    COrientedBox& Assign(const COrientedBox& other)
    {
        if (this != &other)
            *this = other;
        return *this;
    }
    void SetAxisX(const CVector3& v) { axisX.CopyFrom(v); }
    void SetAxisY(const CVector3& v) { axisY.CopyFrom(v); }
    void SetAxisZ(const CVector3& v) { axisZ.CopyFrom(v); }

    // World axes, the box's middle and half extents.
    COrientedBox& FromBoundingBox(const CBoundingBox& box);
    // C+a+b+c, C+a+b-c, C+a-b+c, C+a-b-c, C-a+b+c, C-a+b-c, C-a-b+c, C-a-b-c
    // with a, b, c the axes times the half sizes.
    void GetCorners(CVector3 corners[8]) const;
    CBoundingBox GetBoundingBox() const;
    // Centre and |hx X + hy Y + hz Z|.
    CSphere GetBoundingSphere() const;
    CSphere ComputeBoundingSphere() const { return GetBoundingSphere(); }
    // Centre moved as a point, axes rotated, half sizes times the scale.
    COrientedBox& Transform(const CTransform& transform);
    // Within the half sizes plus margin along every axis.
    bool ContainsPoint(const CVector3& point, float margin) const;
    // Whether the segment from one point to another meets the box (tested in
    // the box's own frame with the axis-aligned slab test).
    bool IntersectSegment(const CVector3& from, const CVector3& to) const;
};
static_assert(sizeof(COrientedBox) == 60);
