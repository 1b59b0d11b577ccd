#pragma once
// A sphere: centre and radius, four floats like a CVector4.

#include "core/math/Plane.h"
#include "core/math/Vector3.h"

class CSphere {
public:
    CVector3 centre{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;

    constexpr CSphere() = default;
    constexpr CSphere(const CVector3& centreValue, float radiusValue) : centre(centreValue), radius(radiusValue) {}

    // radius^2 + tolerance >= |point - centre|^2.
    bool ContainsPoint(const CVector3& point, float tolerance) const
    {
        return radius * radius + tolerance >= (point - centre).LengthSquared();
    }
    // With s = signed distance of the centre - tolerance: PLANE_FRONT when
    // s > radius, PLANE_BEHIND when s < -radius, else PLANE_STRADDLING.
    int ClassifyAgainstPlane(const CPlane& plane, float tolerance) const
    {
        const float s = plane.SignedDistance(centre) - tolerance;
        if (s > radius)
            return PLANE_FRONT;
        if (s < -radius)
            return PLANE_BEHIND;
        return PLANE_STRADDLING;
    }
    // True unless the squared distance of the centres exceeds
    // (r1 + r2)^2 + tolerance: touching spheres overlap.
    bool Overlaps(const CSphere& other, float tolerance) const
    {
        const float reach = radius + other.radius;
        return !(reach * reach + tolerance < (other.centre - centre).LengthSquared());
    }
};
static_assert(sizeof(CSphere) == 16);
