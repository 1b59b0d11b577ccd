/*
 * Checks planes, boxes, spheres, frusta and triangles against tables of hand-worked cases. The
 * expected values fix conventions that the shapes share: a plane is the set of points whose dot
 * product with the normal equals d, the front is the side the normal points to, and a segment
 * parameter runs from 0 at the first end to 1 at the second. Frustum normals point outwards, so a
 * point inside is behind the six planes. The frustum tests build on the plane and box classes, so
 * a break there can show up in them too.
 */
#include "MathTestHelpers.h"

namespace {

const CBoundingBox kUnitBox{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};

TEST(Plane, ClassifyAndIntersect)
{
    CPlane plane;
    // The edges from the first point are +z and +x, whose cross product is +y; swapping the last
    // two points would turn the normal down.
    plane.FromPoints({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f}); // y = 1, normal up
    EXPECT_TRUE(Near(plane.normal, CVector3::UNIT_Y));
    EXPECT_FLOAT_EQ(plane.d, 1.0f);
    EXPECT_EQ(plane.ClassifyPoint({0.0f, 2.0f, 0.0f}, EPSILON), PLANE_FRONT);
    EXPECT_EQ(plane.ClassifyPoint({0.0f, 0.0f, 0.0f}, EPSILON), PLANE_BEHIND);
    EXPECT_EQ(plane.ClassifyPoint({5.0f, 1.000005f, 0.0f}, EPSILON), PLANE_ON);

    struct Case {
        CVector3 a;
        CVector3 b;
        bool hits;
        float parameter;
    };
    // The parameter is the share of the height covered before y = 1: from 3 down to -1 that is 2
    // of 4, so 0.5. Crossing works from either side.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, true, 0.5f},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.999995f, 0.0f}, true, 1.0f}, // 0.000005 short: clamped to 1
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.9f, 0.0f}, false, 0.0f},
        {{0.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.0f}, false, 0.0f}, // lying in the plane: parallel
        {{0.0f, 3.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, false, 0.0f},
        {{0.0f, 3.0f, 0.0f}, {2.0f, -1.0f, 0.0f}, true, 0.5f},
    };
    for (const Case& c : cases) {
        CVector3 point{-9.0f, -9.0f, -9.0f};
        float t = -9.0f;
        ASSERT_EQ(plane.IntersectSegment(c.a, c.b, &point, &t), c.hits) << c.b.y;
        if (c.hits) {
            EXPECT_NEAR(t, c.parameter, 1e-6f);
            EXPECT_TRUE(Near(point, c.a + (c.b - c.a) * t));
        }
        // Both results are optional, and leaving them out must not change the answer.
        EXPECT_EQ(plane.IntersectSegment(c.a, c.b, nullptr, nullptr), c.hits);
    }

    CPlane moved = plane;
    moved.Transform(CMatrix44::MakeTranslation({3.0f, 2.0f, 1.0f}));
    // d grows by the part of the move along the normal: 1 + 2 = 3. The shifts in x and z do not
    // count.
    EXPECT_FLOAT_EQ(moved.d, 3.0f);
    CMatrix44 turn;
    AxisAngle(CVector3::UNIT_Z, HALF_PI).ToMatrix(turn); // +y turns to -x
    moved = plane;
    moved.Transform(turn);
    EXPECT_TRUE(Near(moved.normal, -CVector3::UNIT_X));
    // Rotation leaves d at 1, and (-1, 0, 0) dotted with the normal -x is 1.
    EXPECT_EQ(moved.ClassifyPoint({-1.0f, 0.0f, 0.0f}, EPSILON), PLANE_ON);
    EXPECT_FLOAT_EQ(moved.Negate().d, -1.0f);
}

TEST(BoundingBox, ClassifyAgainstPlanes)
{
    struct Case {
        CPlane plane;
        float tolerance;
        int expected;
    };
    // Only the box's extent along the normal matters. For the slanted planes the unit box spans 0
    // to 1.414, so d = 0.7 cuts it and 1.5 lies beyond it.
    const Case cases[] = {
        {{{1.0f, 0.0f, 0.0f}, 0.0f}, EPSILON, PLANE_FRONT},    // touching from the front
        {{{1.0f, 0.0f, 0.0f}, 1.0f}, EPSILON, PLANE_BEHIND},   // touching from behind
        {{{1.0f, 0.0f, 0.0f}, 0.5f}, EPSILON, PLANE_STRADDLING},
        {{{-1.0f, 0.0f, 0.0f}, -1.0f}, EPSILON, PLANE_FRONT},  // negative normal picks max
        {{{-1.0f, 0.0f, 0.0f}, 0.0f}, EPSILON, PLANE_BEHIND},
        {{{1.0f, 0.0f, 0.0f}, 0.001f}, 0.01f, PLANE_FRONT},    // within the caller's tolerance
        {{{0.0f, 0.7071068f, 0.7071068f}, 0.7f}, EPSILON, PLANE_STRADDLING},
        {{{0.0f, 0.7071068f, 0.7071068f}, 1.5f}, EPSILON, PLANE_BEHIND},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kUnitBox.ClassifyAgainstPlane(c.plane, c.tolerance), c.expected) << c.plane.d;
}

TEST(BoundingBox, IntersectSegment)
{
    struct Case {
        CVector3 a;
        CVector3 b;
        bool hits;
        // Tells two kinds of miss apart. With both ends beyond one face the outputs keep their old
        // values; a miss found by comparing entry with exit has already written them.
        bool written;
        float entry;
        float exit;
    };
    // In the third row y comes down to 1 at (2 - 1) / 1.5 = 2/3, but x has already left at (1 -
    // 0.5) / 1.5 = 1/3. Entry after exit means a miss. Starting inside gives entry 0, and z from
    // 0.5 to 3 leaves at 0.5 / 2.5 = 0.2.
    const Case cases[] = {
        {{0.2f, 0.2f, 0.2f}, {0.8f, 0.7f, 0.6f}, true, true, 0.0f, 1.0f},         // both ends inside
        {{2.0f, 0.5f, 0.5f}, {3.0f, 0.2f, 0.1f}, false, false, 0.0f, 0.0f},        // both beyond +X
        {{0.5f, 2.0f, 0.5f}, {2.0f, 0.5f, 0.5f}, false, true, 2.0f / 3.0f, 1.0f / 3.0f}, // beside an edge
        {{-1.0f, 0.5f, 0.5f}, {3.0f, 0.5f, 0.5f}, true, true, 0.25f, 0.5f},       // straight through
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 3.0f}, true, true, 0.0f, 0.2f},         // from inside out
        {{0.5f, -1.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, true, true, 1.0f, 1.0f},        // ends on the face
    };
    for (const Case& c : cases) {
        float entry = -7.0f, exit = -7.0f;
        EXPECT_EQ(kUnitBox.IntersectSegment(c.a, c.b, &entry, &exit), c.hits) << c.a.x << " " << c.a.y;
        if (c.written) {
            EXPECT_NEAR(entry, c.entry, 1e-6f);
            EXPECT_NEAR(exit, c.exit, 1e-6f);
        } else {
            EXPECT_EQ(entry, -7.0f);
            EXPECT_EQ(exit, -7.0f);
        }
        EXPECT_EQ(kUnitBox.IntersectSegment(c.a, c.b, nullptr, nullptr), c.hits);
    }
}

TEST(BoundingBox, GrowsFromEmpty)
{
    CBoundingBox box;
    // The first point becomes both corners. A box that began at the origin instead of empty would
    // keep min.x at 0 here.
    box.AddPoint({1.0f, -2.0f, 3.0f});
    EXPECT_TRUE(Near(box.min, {1.0f, -2.0f, 3.0f}));
    EXPECT_TRUE(Near(box.max, {1.0f, -2.0f, 3.0f}));
    box.Merge(kUnitBox);
    EXPECT_TRUE(Near(box.min, {0.0f, -2.0f, 0.0f}));
    EXPECT_TRUE(Near(box.max, {1.0f, 1.0f, 3.0f}));
    const CSphere sphere = CBoundingBox({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 4.0f}).GetBoundingSphere();
    EXPECT_TRUE(Near(sphere.centre, {1.0f, 2.0f, 2.0f}));
    EXPECT_FLOAT_EQ(sphere.radius, 3.0f);
}

TEST(Sphere, ContainsClassifiesAndOverlaps)
{
    const CSphere zero{{1.0f, 2.0f, 3.0f}, 0.0f};
    EXPECT_TRUE(zero.ContainsPoint({1.0f, 2.0f, 3.0f}, 0.0f));
    const CSphere unit{{0.0f, 0.0f, 0.0f}, 1.0f};
    EXPECT_TRUE(unit.ContainsPoint({1.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_FALSE(unit.ContainsPoint({1.01f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(unit.ContainsPoint({1.01f, 0.0f, 0.0f}, 0.03f)); // the tolerance adds to r^2

    const CPlane floor{CVector3::UNIT_Y, -1.0f}; // y = -1
    // The distance equals the radius. A sphere in contact straddles, whereas a box in contact
    // counts as in front or behind.
    EXPECT_EQ(unit.ClassifyAgainstPlane(floor, EPSILON), PLANE_STRADDLING); // touching from the front
    EXPECT_EQ(CSphere({0.0f, 0.5f, 0.0f}, 1.0f).ClassifyAgainstPlane(floor, EPSILON), PLANE_FRONT);
    EXPECT_EQ(CSphere({0.0f, -3.0f, 0.0f}, 1.0f).ClassifyAgainstPlane(floor, EPSILON), PLANE_BEHIND);
    EXPECT_EQ(CSphere({0.0f, -1.5f, 0.0f}, 1.0f).ClassifyAgainstPlane(floor, EPSILON), PLANE_STRADDLING);

    // Intersecting spheres overlap: the reach is the summed radii, squared.
    struct Case {
        float r1;
        float r2;
        float distance;
        bool overlaps;
    };
    // The sum is squared, not the radii one by one: for 3 and 0.5 the limit is 12.25, so 3.4
    // (11.56) overlaps and 3.6 (12.96) does not, although 9 + 0.25 would reject both.
    const Case cases[] = {
        {1.0f, 1.0f, 1.9f, true}, {1.0f, 1.0f, 1.5f, true}, {1.0f, 1.0f, 2.0f, true}, // touching
        {1.0f, 1.0f, 2.1f, false}, {3.0f, 0.5f, 3.4f, true}, {3.0f, 0.5f, 3.6f, false},
        {0.0f, 0.0f, 0.0f, true},  {0.5f, 0.0f, 0.6f, false},
    };
    for (const Case& c : cases) {
        const CSphere a{{1.0f, 1.0f, 1.0f}, c.r1};
        // 0.6 and 0.8 form a unit vector, so the centres lie the given distance apart without
        // sharing an axis line.
        const CSphere b{{1.0f, 1.0f + c.distance * 0.6f, 1.0f + c.distance * 0.8f}, c.r2};
        EXPECT_EQ(a.Overlaps(b, EPSILON), c.overlaps) << c.r1 << " " << c.r2 << " at " << c.distance;
        EXPECT_EQ(b.Overlaps(a, EPSILON), c.overlaps);
    }
}

TEST(OrientedBox, FromBoxCornersAndBounds)
{
    const CBoundingBox box{{0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}};
    COrientedBox oriented;
    oriented.FromBoundingBox(box);
    const CBoundingBox back = oriented.GetBoundingBox();
    EXPECT_TRUE(Near(back.min, box.min));
    EXPECT_TRUE(Near(back.max, box.max));
    EXPECT_FLOAT_EQ(oriented.GetBoundingSphere().radius, std::sqrt(14.0f));

    CVector3 corners[8];
    oriented.GetCorners(corners);
    // The index is three bits, and a set bit picks the low side: 1 for z, 2 for y, 4 for x. Corner
    // 7 is therefore the minimum.
    EXPECT_TRUE(Near(corners[0], {2.0f, 4.0f, 6.0f}));
    EXPECT_TRUE(Near(corners[1], {2.0f, 4.0f, 0.0f}));
    EXPECT_TRUE(Near(corners[2], {2.0f, 0.0f, 6.0f}));
    EXPECT_TRUE(Near(corners[4], {0.0f, 4.0f, 6.0f}));
    EXPECT_TRUE(Near(corners[7], {0.0f, 0.0f, 0.0f}));

    // Transforming the box moves its corners as points.
    const CTransform transform{{1.0f, -1.0f, 2.0f}, AxisAngle({1.0f, 2.0f, 0.5f}, 0.9f), {2.0f, 0.5f, 3.0f}};
    COrientedBox moved = oriented;
    // The uneven scale keeps this a box because its axes are still the world axes, which the scale
    // stretches without skewing.
    moved.Transform(transform);
    CVector3 movedCorners[8];
    moved.GetCorners(movedCorners);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Near(movedCorners[i], transform.TransformPoint(corners[i]), 2e-5f)) << i;
}

TEST(OrientedBox, ContainsAndIntersects)
{
    // A unit cube turned 45 degrees about Y: its corners poke out to |x| = 0.707.
    COrientedBox box;
    const CQuaternion turn = AxisAngle(CVector3::UNIT_Y, PI / 4);
    box.Set({0.0f, 0.0f, 0.0f}, turn.Rotate(CVector3::UNIT_X), turn.Rotate(CVector3::UNIT_Y), turn.Rotate(CVector3::UNIT_Z),
            {0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(box.ContainsPoint({0.7f, 0.0f, 0.0f}, 0.0f));
    // (0.5, 0, 0.5) lies 0.707 out along a face normal, 0.207 past the half size of 0.5, which a
    // tolerance of 0.3 covers.
    EXPECT_FALSE(box.ContainsPoint({0.5f, 0.0f, 0.5f}, 0.0f));
    EXPECT_TRUE(box.ContainsPoint({0.5f, 0.0f, 0.5f}, 0.3f));

    EXPECT_TRUE(box.IntersectSegment({-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}));
    // Clips the corner edge: at x = 0.69 the cross-section |x| + |z| <= 0.707 is only about 0.017
    // deep to each side.
    EXPECT_TRUE(box.IntersectSegment({0.69f, 0.0f, -1.0f}, {0.69f, 0.0f, 1.0f}));
    // Inside the axis-aligned bounds but beside the turned faces.
    EXPECT_FALSE(box.IntersectSegment({0.6f, -1.0f, 0.6f}, {0.6f, 1.0f, 0.6f}));
    EXPECT_FALSE(box.IntersectSegment({2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}));
}

TEST(Frustum, PerspectiveVolume)
{
    const float n = 1.0f, f = 10.0f;
    CFrustum frustum;
    frustum.SetPerspective(CMatrix44::IDENTITY, HALF_PI, 2.0f, n, f);
    const CVector3 middle{0.0f, 0.0f, (n + f) / 2};
    for (const CPlane& plane : frustum.planes)
        EXPECT_EQ(plane.ClassifyPoint(middle, EPSILON), PLANE_BEHIND);
    EXPECT_EQ(frustum.planes[CFrustum::PLANE_NEAR].ClassifyPoint({0.0f, 0.0f, 0.5f}, EPSILON), PLANE_FRONT);
    EXPECT_EQ(frustum.planes[CFrustum::PLANE_FAR].ClassifyPoint({0.0f, 0.0f, 11.0f}, EPSILON), PLANE_FRONT);
    EXPECT_EQ(frustum.planes[CFrustum::PLANE_RIGHT].ClassifyPoint({30.0f, 0.0f, 5.0f}, EPSILON), PLANE_FRONT);
    EXPECT_EQ(frustum.planes[CFrustum::PLANE_UPPER].ClassifyPoint({0.0f, 6.0f, 5.0f}, EPSILON), PLANE_FRONT);

    // Vertical half angle 45 degrees, horizontal tan = 2.
    CVector3 corners[8];
    frustum.GetCorners(corners);
    // 0 is the near lower left, 2 the near upper right, 5 the far lower right and 7 the far upper
    // left. The far pair has values ten times larger, so its rounding error is larger too.
    EXPECT_TRUE(Near(corners[0], {-2.0f * n, -n, n}, 1e-5f));
    EXPECT_TRUE(Near(corners[2], {2.0f * n, n, n}, 1e-5f));
    EXPECT_TRUE(Near(corners[5], {2.0f * f, -f, f}, 1e-4f));
    EXPECT_TRUE(Near(corners[7], {-2.0f * f, f, f}, 1e-4f));

    // Placed by a matrix, the corners move with it.
    CMatrix44 placement;
    placement.SetLookAtDefaultUp({3.0f, 4.0f, 5.0f}, {-2.0f, 0.0f, 9.0f});
    CFrustum placed;
    placed.SetPerspective(placement, HALF_PI, 2.0f, n, f);
    CVector3 placedCorners[8];
    placed.GetCorners(placedCorners);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Near(placedCorners[i], placement.TransformPoint(corners[i]), 1e-4f)) << i;

    // The oriented box encloses the whole frustum.
    COrientedBox box;
    placed.GetOrientedBox(box);
    for (const CVector3& corner : placedCorners)
        EXPECT_TRUE(box.ContainsPoint(corner, 1e-3f));
    // Enclosing is not enough: the depth must also fit closely, (10 - 1) / 2 = 4.5.
    EXPECT_NEAR(box.halfSizes.z, (f - n) / 2, 1e-4f);
}

TEST(Frustum, OrthographicVolumeAndItsBox)
{
    CFrustum frustum;
    // Height 2 and ratio 1.5 give half sizes of 1 and 1.5. The shift by -1 moves the depth from
    // 1..5 to 0..4, so the centre is at 2.
    frustum.SetOrthographic(CMatrix44::MakeTranslation({0.0f, 0.0f, -1.0f}), 2.0f, 1.5f, 1.0f, 5.0f);
    COrientedBox box;
    frustum.GetOrientedBox(box);
    EXPECT_TRUE(Near(box.centre, {0.0f, 0.0f, 2.0f}, 1e-5f));
    EXPECT_TRUE(Near(box.halfSizes, {1.5f, 1.0f, 2.0f}, 1e-5f));
    EXPECT_TRUE(Near(box.axisX, CVector3::UNIT_X));
    EXPECT_TRUE(Near(box.axisY, CVector3::UNIT_Y));
    EXPECT_TRUE(Near(box.axisZ, CVector3::UNIT_Z));
}

TEST(Frustum, ClassifiesBoxesAndSpheres)
{
    // Lower y = -1, upper y = 1, left x = -1, right x = 1, near z = 1, far z = 10.
    CFrustum frustum;
    frustum.SetOrthographic(CMatrix44::IDENTITY, 2.0f, 1.0f, 1.0f, 10.0f);
    struct Case {
        CBoundingBox box;
        int expected;
    };
    // A set bit marks a plane that the shape crosses: 0x1 lower, 0x2 upper, 0x4 left, and 0x3F the
    // six together. 0 means wholly inside. Being beyond a single plane settles OUTSIDE, whatever
    // the others say.
    const Case cases[] = {
        {{{-0.5f, -0.5f, 2.0f}, {0.5f, 0.5f, 3.0f}}, 0},                   // inside
        {{{-2.0f, -2.0f, 2.0f}, {0.0f, 0.0f, 3.0f}}, 0x1 | 0x4},           // crosses lower and left
        {{{2.0f, -5.0f, -5.0f}, {3.0f, 5.0f, 50.0f}}, CFrustum::OUTSIDE},  // beyond right, whatever else
        {{{-5.0f, -5.0f, 0.0f}, {5.0f, 5.0f, 20.0f}}, 0x3F},              // encloses the frustum
        {{{1.0f, -0.5f, 2.0f}, {2.0f, 0.5f, 3.0f}}, CFrustum::OUTSIDE},   // touching right from outside
        {{{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.0f}}, CFrustum::OUTSIDE},  // touching near from outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.ClassifyBox(c.box), c.expected) << c.box.min.x << " " << c.box.min.z;

    EXPECT_EQ(frustum.ClassifySphere({{0.0f, 0.0f, 5.0f}, 0.5f}), 0);
    EXPECT_EQ(frustum.ClassifySphere({{0.0f, 0.0f, 5.0f}, 20.0f}), 0x3F);
    EXPECT_EQ(frustum.ClassifySphere({{0.0f, 1.0f, 5.0f}, 0.5f}), 0x2);
    EXPECT_EQ(frustum.ClassifySphere({{0.0f, 0.0f, -3.0f}, 1.0f}), CFrustum::OUTSIDE);
}

TEST(Frustum, DegenerateVolumesNeverHoldSeparateBoxes)
{
    struct Case {
        float fov;
        float aspect;
        float n;
        float f;
        bool empty;
    };
    const Case cases[] = {
        {HALF_PI, 1.0f, 5.0f, 5.0f, false},  // near on far: a slice
        {0.0f, 1.0f, 1.0f, 10.0f, false},    // no field of view: a segment
        {HALF_PI, 0.0f, 1.0f, 10.0f, false}, // no width: a triangle
        {HALF_PI, 1.0f, 10.0f, 1.0f, true},  // near beyond far: nothing
    };
    // At 90 degrees and ratio 1 the side planes are x = z and y = z, so with z up to 3 a box
    // starting at 3 at most touches the volume, which counts as outside.
    const CBoundingBox aside{{3.0f, 3.0f, 2.0f}, {4.0f, 4.0f, 3.0f}};
    const CBoundingBox behindEye{{-1.0f, -1.0f, -4.0f}, {1.0f, 1.0f, -2.0f}};
    const CBoundingBox aroundAxis{{-0.1f, -0.1f, 4.0f}, {0.1f, 0.1f, 6.0f}};
    for (const Case& c : cases) {
        CFrustum frustum;
        frustum.SetPerspective(CMatrix44::IDENTITY, c.fov, c.aspect, c.n, c.f);
        EXPECT_EQ(frustum.ClassifyBox(aside), CFrustum::OUTSIDE) << c.fov << " " << c.aspect << " " << c.n;
        EXPECT_EQ(frustum.ClassifyBox(behindEye), CFrustum::OUTSIDE);
        // A box around what is left of the volume crosses it, never holds all of it.
        const int answer = frustum.ClassifyBox(aroundAxis);
        if (c.empty) {
            // The box ends at z = 6, before the near plane at 10.
            EXPECT_EQ(answer, CFrustum::OUTSIDE);
        } else {
            EXPECT_NE(answer, CFrustum::OUTSIDE) << c.fov << " " << c.aspect << " " << c.n;
            EXPECT_NE(answer, 0);
        }
        // Corners and the box of such a volume are computed without failing.
        CVector3 corners[8];
        frustum.GetCorners(corners);
        COrientedBox box;
        frustum.GetOrientedBox(box);
    }
}

TEST(Triangle, IntersectSegment)
{
    const CTriangle triangle{{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
    // The plain cross product, not scaled to length 1; 4 is twice the area of 2.
    EXPECT_TRUE(Near(triangle.GetNormal(), {0.0f, 0.0f, 4.0f}));
    struct Case {
        CVector3 a;
        CVector3 b;
        bool hits;
    };
    // The long edge is x + y = 2, so 1.01 + 1.01 = 2.02 is just past it, while a point on the edge
    // still counts as a hit.
    const Case cases[] = {
        {{0.5f, 0.5f, -1.0f}, {0.5f, 0.5f, 1.0f}, true},
        {{1.0f, 1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, true},      // on the long edge
        {{1.01f, 1.01f, -1.0f}, {1.01f, 1.01f, 1.0f}, false},
        {{-0.01f, 0.5f, 1.0f}, {-0.01f, 0.5f, -1.0f}, false}, // beside the left edge, from above
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 2.0f}, false},      // does not reach the plane
        {{0.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}, false},      // in the plane: parallel
    };
    for (const Case& c : cases) {
        CVector3 point;
        float t = -1.0f;
        EXPECT_EQ(triangle.IntersectSegment(c.a, c.b, &point, &t), c.hits) << c.a.x << " " << c.a.y;
        if (c.hits) {
            EXPECT_NEAR(t, 0.5f, 1e-6f);
            EXPECT_TRUE(Near(point, {c.a.x, c.a.y, 0.0f}));
        }
    }
    const CTriangle line{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}};
    // The segment does pass through (1, 1, 1), but a triangle without area has a zero normal and
    // so no plane to meet.
    EXPECT_FALSE(line.IntersectSegment({1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}, nullptr, nullptr));
    const CTriangle point{{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    EXPECT_FALSE(point.IntersectSegment({1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}, nullptr, nullptr));
}

} // namespace
