/*
 * Narrows a parameter interval that starts as 0 to 1, using outward-facing planes: a crossing into
 * the box raises its start, a crossing out lowers its end.
 */
#include "core/math/BoundingBox.h"

bool CBoundingBox::IntersectSegment(const CVector3& a, const CVector3& b, float* entry, float* exit) const
{
    const CPlane faces[6] = {{-CVector3::UNIT_X, -min.x}, {-CVector3::UNIT_Y, -min.y}, {-CVector3::UNIT_Z, -min.z},
                             {CVector3::UNIT_X, max.x},   {CVector3::UNIT_Y, max.y},   {CVector3::UNIT_Z, max.z}};
    const CVector3 direction = b - a;
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (const CPlane& face : faces) {
        // The start only grows and the end only shrinks, so later faces cannot reopen an empty
        // interval.
        if (t0 - t1 > EPSILON)
            break;
        const bool aOutside = face.SignedDistance(a) > EPSILON;
        const bool bOutside = face.SignedDistance(b) > EPSILON;
        if (aOutside && bOutside)
            return false;
        if (!aOutside && !bOutside)
            continue;
        const float denominator = face.normal.Dot(direction);
        if (std::fabs(denominator) <= EPSILON)
            continue;
        // For x from -1 to 3 and a box from 0 to 1, the minimum face gives 0.25 and the maximum
        // face 0.5.
        float t = (face.d - face.normal.Dot(a)) / denominator;
        if (t > ONE_PLUS_EPSILON || t < -EPSILON)
            continue;
        t = Clamp(t, 0.0f, 1.0f);
        if (denominator > 0.0f)
            t1 = MinFloat(t1, t); // leaving through this face
        else
            t0 = MaxFloat(t0, t); // entering
    }
    if (entry)
        *entry = t0;
    if (exit)
        *exit = t1;
    return t0 - t1 <= EPSILON;
}
