/*
 * Tests a segment against a triangle by crossing it with the triangle's plane, then checking the
 * crossing against a plane through each edge.
 */
#include "core/math/Triangle.h"

#include "core/math/Plane.h"

bool CTriangle::IntersectSegment(const CVector3& a, const CVector3& b, CVector3* point, float* parameter) const
{
    CVector3 normal = GetNormal();
    if (normal.IsEqual(CVector3::ZERO, EPSILON))
        return false;
    normal.Normalize();
    CPlane plane;
    plane.FromNormalAndPoint(normal, p0);
    CVector3 crossing;
    if (!plane.IntersectSegment(a, b, &crossing, parameter))
        return false;
    // The inside of each edge is the side the other corner lies on.
    const CVector3* corners[3] = {&p0, &p1, &p2};
    for (int i = 0; i < 3; ++i) {
        const CVector3& start = *corners[i];
        const CVector3& end = *corners[(i + 1) % 3];
        CPlane edge;
        // The product points inward for either winding: corners (0, 0, 0), (1, 0, 0), (0, 1, 0)
        // have normal +Z, and Z x X = Y faces the third corner.
        edge.FromNormalAndPoint(CVector3::Cross(normal, end - start), start);
        if (edge.ClassifyPoint(crossing, EPSILON) == PLANE_BEHIND)
            return false;
    }
    if (point)
        *point = crossing;
    return true;
}
