/*
 * Builds six outward-facing planes in a local space that looks along +Z, then moves them by the
 * placement. Corners, the enclosing box and the visibility tests are all worked out from those
 * stored planes, so a setter has to run before the queries describe the wanted view.
 */
#include "core/math/Frustum.h"

#include "core/math/Matrix33.h"
#include "core/math/Matrix44.h"

void CFrustum::SetPerspective(const CMatrix44& placement, float fieldOfView, float aspect, float nearPlane, float farPlane)
{
    float sh, ch, sv, cv;
    const float h = fieldOfView * 0.5f;
    SinCos(h, sh, ch);
    // The field of view is the vertical angle in radians; the horizontal half-angle comes from its
    // tangent. At 90 degrees and aspect 2, atan(1 * 2) gives about 63.4 degrees to each side.
    SinCos(std::atan(std::tan(h) * aspect), sv, cv);
    planes[PLANE_LOWER] = {{0.0f, -ch, -sh}, 0.0f};
    planes[PLANE_UPPER] = {{0.0f, ch, -sh}, 0.0f};
    planes[PLANE_LEFT] = {{-cv, 0.0f, -sv}, 0.0f};
    planes[PLANE_RIGHT] = {{cv, 0.0f, -sv}, 0.0f};
    planes[PLANE_NEAR] = {{0.0f, 0.0f, -1.0f}, -nearPlane};
    planes[PLANE_FAR] = {{0.0f, 0.0f, 1.0f}, farPlane};
    for (CPlane& plane : planes)
        plane.Transform(placement);
}

void CFrustum::SetOrthographic(const CMatrix44& placement, float height, float aspect, float nearPlane, float farPlane)
{
    // The height is the full extent: height 10 and aspect 2 reach 5 up and down and 10 to each
    // side.
    planes[PLANE_LOWER] = {{0.0f, -1.0f, 0.0f}, height * 0.5f};
    planes[PLANE_UPPER] = {{0.0f, 1.0f, 0.0f}, height * 0.5f};
    planes[PLANE_LEFT] = {{-1.0f, 0.0f, 0.0f}, height * aspect * 0.5f};
    planes[PLANE_RIGHT] = {{1.0f, 0.0f, 0.0f}, height * aspect * 0.5f};
    planes[PLANE_NEAR] = {{0.0f, 0.0f, -1.0f}, -nearPlane};
    planes[PLANE_FAR] = {{0.0f, 0.0f, 1.0f}, farPlane};
    for (CPlane& plane : planes)
        plane.Transform(placement);
}

void CFrustum::GetCorners(CVector3 corners[8]) const
{
    // Near corners come first, then far ones, each from lower left through lower right and upper
    // right to upper left. GetOrientedBox relies on this order.
    static constexpr int kTriples[8][3] = {
        {PLANE_NEAR, PLANE_LOWER, PLANE_LEFT}, {PLANE_NEAR, PLANE_LOWER, PLANE_RIGHT},
        {PLANE_NEAR, PLANE_UPPER, PLANE_RIGHT}, {PLANE_NEAR, PLANE_UPPER, PLANE_LEFT},
        {PLANE_FAR, PLANE_LOWER, PLANE_LEFT},  {PLANE_FAR, PLANE_LOWER, PLANE_RIGHT},
        {PLANE_FAR, PLANE_UPPER, PLANE_RIGHT},  {PLANE_FAR, PLANE_UPPER, PLANE_LEFT}};
    for (int k = 0; k < 8; ++k) {
        const CPlane& p0 = planes[kTriples[k][0]];
        const CPlane& p1 = planes[kTriples[k][1]];
        const CPlane& p2 = planes[kTriples[k][2]];
        const CMatrix33 normals{p0.normal.x, p0.normal.y, p0.normal.z, p1.normal.x, p1.normal.y,
                                p1.normal.z, p2.normal.x, p2.normal.y, p2.normal.z};
        CMatrix33 inverse;
        normals.Inverse(inverse);
        // The corner lies on all three planes, so it solves normal · p = d for each; the inverse
        // normals applied to the d values give it.
        corners[k] = inverse * CVector3{p0.d, p1.d, p2.d};
    }
}

void CFrustum::GetOrientedBox(COrientedBox& box) const
{
    CVector3 c[8];
    GetCorners(c);
    const CVector3 nearCentre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    const CVector3 farCentre = (c[4] + c[5] + c[6] + c[7]) * 0.25f;
    const CVector3 depth = farCentre - nearCentre;
    // Measured on the far face, the larger end of a perspective view, so that the box covers the
    // near end too.
    const CVector3 width = (c[5] + c[6]) * 0.5f - (c[4] + c[7]) * 0.5f;
    const CVector3 height = (c[6] + c[7]) * 0.5f - (c[4] + c[5]) * 0.5f;
    box.Set((nearCentre + farCentre) * 0.5f, width.GetNormalized(), height.GetNormalized(), depth.GetNormalized(),
            {width.Length() * 0.5f, height.Length() * 0.5f, depth.Length() * 0.5f});
}

namespace {

// Bit i is set when the volume crosses plane i, so crossing planes 1 and 4 gives 2 + 16 = 18, and
// 0 means wholly inside. A volume beyond a corner but not wholly in front of one single plane is
// still reported as crossing.
template <typename Volume> int Classify(const CPlane (&planes)[CFrustum::PLANE_COUNT], const Volume& volume)
{
    int answer = 0;
    for (int i = 0; i < CFrustum::PLANE_COUNT; ++i) {
        const int side = volume.ClassifyAgainstPlane(planes[i], EPSILON);
        if (side == PLANE_FRONT)
            return CFrustum::OUTSIDE;
        if (side == PLANE_STRADDLING)
            answer |= 1 << i;
    }
    return answer;
}

} // namespace

int CFrustum::ClassifyBox(const CBoundingBox& box) const
{
    return Classify(planes, box);
}

int CFrustum::ClassifySphere(const CSphere& sphere) const
{
    return Classify(planes, sphere);
}
