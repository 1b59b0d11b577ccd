#pragma once
// A view volume: six planes whose normals point out of it, in the order
// lower, upper, left, right, near, far as seen in camera space (+z forward,
// +y up, +x right). A point inside is behind every plane.

#include "core/math/BoundingBox.h"
#include "core/math/OrientedBox.h"
#include "core/math/Plane.h"
#include "core/math/Sphere.h"

class CMatrix44;

class CFrustum {
public:
    enum EPlane : int { PLANE_LOWER = 0, PLANE_UPPER, PLANE_LEFT, PLANE_RIGHT, PLANE_NEAR, PLANE_FAR, PLANE_COUNT };
    // Returned by the classifiers when the volume lies wholly outside a plane.
    static constexpr int OUTSIDE = 0x80;

    CPlane planes[PLANE_COUNT];

    CFrustum& Assign(const CFrustum& other)
    {
        if (this != &other)
            *this = other;
        return *this;
    }

    // placement is the camera's local-to-world matrix; fieldOfView is
    // vertical, aspect is width over height.
    void SetPerspective(const CMatrix44& placement, float fieldOfView, float aspect, float nearPlane, float farPlane);
    void SetOrthographic(const CMatrix44& placement, float height, float aspect, float nearPlane, float farPlane);

    // Corner k is the meeting point of a fixed plane triple: near face
    // lower-left, lower-right, upper-right, upper-left, then the far face.
    // A degenerate frustum gives corners that are not finite.
    void GetCorners(CVector3 corners[8]) const;
    // The box with the far face's width and height over the whole depth.
    void GetOrientedBox(COrientedBox& box) const;

    // OUTSIDE when the volume lies wholly in front of a plane; otherwise bit i
    // set for every plane i it straddles (0: wholly inside).
    int ClassifyBox(const CBoundingBox& box) const;
    int ClassifySphere(const CSphere& sphere) const;
};
static_assert(sizeof(CFrustum) == 96);
