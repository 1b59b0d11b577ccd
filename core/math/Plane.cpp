/*
 * Moves a plane by a matrix and finds where a segment crosses one.
 */
#include "core/math/Plane.h"

#include "core/math/Matrix44.h"

CPlane& CPlane::Transform(const CMatrix44& matrix)
{
    // For a unit normal this point lies on the plane, since normal . (normal * d) = d.
    const CVector3 point = matrix.TransformPoint(normal * d);
    CVector3 movedNormal;
    matrix.TransformDirection(movedNormal, normal);
    normal = movedNormal;
    d = movedNormal.Dot(point);
    return *this;
}

bool CPlane::IntersectSegment(const CVector3& a, const CVector3& b, CVector3* point, float* parameter) const
{
    const CVector3 direction = b - a;
    const float denominator = normal.Dot(direction);
    if (denominator >= -EPSILON && denominator <= EPSILON)
        return false;
    // Signed distances of 2 at a and -2 at b give -2 / -4 = 0.5.
    float t = (d - normal.Dot(a)) / denominator;
    if (t > ONE_PLUS_EPSILON || t < -EPSILON)
        return false;
    t = Clamp(t, 0.0f, 1.0f);
    if (parameter)
        *parameter = t;
    if (point)
        *point = a + direction * t;
    return true;
}
