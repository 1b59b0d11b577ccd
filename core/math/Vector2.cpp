/*
 * Walks the polygon's edges and toggles a flag at each crossing left of the point.
 */
#include "core/math/Vector2.h"

bool PointInPolygon2D(const CVector2* corners, int count, const CVector2& point, bool start)
{
    if (!corners || count <= 0)
        return start;
    bool result = start;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const CVector2& ci = corners[i];
        const CVector2& cj = corners[j];
        const bool iBelow = ci.y - point.y < -EPSILON;
        const bool jBelow = cj.y - point.y < -EPSILON;
        // Equal flags mean no crossing; horizontal edges stop here too, so cj.y - ci.y below is
        // never 0.
        if (iBelow == jBelow)
            continue;
        const float x = ci.x + (point.y - ci.y) / (cj.y - ci.y) * (cj.x - ci.x);
        if (x - point.x < -EPSILON)
            result = !result;
    }
    return result;
}
