/*
 * Turns a centre, three axes and half sizes into corners and enclosing volumes, moves them by a
 * transform, and tests points and segments against them. The tests project onto the axes with dot
 * products, so they hold only while the axes stay unit length and perpendicular. Transform rotates
 * the axes without renormalising them.
 */
#include "core/math/OrientedBox.h"

#include "core/math/Transform.h"

COrientedBox& COrientedBox::FromBoundingBox(const CBoundingBox& box)
{
    Set(box.GetCenter(), CVector3::UNIT_X, CVector3::UNIT_Y, CVector3::UNIT_Z, (box.max - box.min) * 0.5f);
    return *this;
}

void COrientedBox::GetCorners(CVector3 corners[8]) const
{
    const CVector3 a = axisX * halfSizes.x;
    const CVector3 b = axisY * halfSizes.y;
    const CVector3 c = axisZ * halfSizes.z;
    corners[0] = centre + a + b + c;
    corners[1] = centre + a + b - c;
    corners[2] = centre + a - b + c;
    corners[3] = centre + a - b - c;
    corners[4] = centre - a + b + c;
    corners[5] = centre - a + b - c;
    corners[6] = centre - a - b + c;
    corners[7] = centre - a - b - c;
}

CBoundingBox COrientedBox::GetBoundingBox() const
{
    CVector3 corners[8];
    GetCorners(corners);
    CBoundingBox box;
    for (const CVector3& corner : corners)
        box.AddPoint(corner);
    return box;
}

CSphere COrientedBox::GetBoundingSphere() const
{
    // The axes are perpendicular, so the corners all lie equally far from the centre and one half
    // diagonal serves: half sizes (3, 4, 0) give radius 5.
    return {centre, (axisX * halfSizes.x + axisY * halfSizes.y + axisZ * halfSizes.z).Length()};
}

COrientedBox& COrientedBox::Transform(const CTransform& transform)
{
    centre = transform.TransformPoint(centre);
    axisX = transform.rotation.Rotate(axisX);
    axisY = transform.rotation.Rotate(axisY);
    axisZ = transform.rotation.Rotate(axisZ);
    // The scale acts along the box's own axes, not the world's.
    halfSizes = halfSizes * transform.scale;
    return *this;
}

bool COrientedBox::ContainsPoint(const CVector3& point, float margin) const
{
    const CVector3 v = point - centre;
    return std::fabs(v.Dot(axisX)) <= halfSizes.x + margin && std::fabs(v.Dot(axisY)) <= halfSizes.y + margin &&
           std::fabs(v.Dot(axisZ)) <= halfSizes.z + margin;
}

bool COrientedBox::IntersectSegment(const CVector3& from, const CVector3& to) const
{
    const CVector3 a = from - centre;
    const CVector3 b = to - centre;
    // Unit perpendicular axes keep lengths and proportions, so the answer in this frame is also
    // the answer in the world.
    const CVector3 localFrom{a.Dot(axisX), a.Dot(axisY), a.Dot(axisZ)};
    const CVector3 localTo{b.Dot(axisX), b.Dot(axisY), b.Dot(axisZ)};
    const CBoundingBox local{-halfSizes, halfSizes};
    return local.IntersectSegment(localFrom, localTo, nullptr, nullptr);
}
