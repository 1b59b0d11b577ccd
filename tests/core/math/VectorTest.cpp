/*
 * Checks the vector, box, polygon and colour helpers, mostly at the edges: tolerances, NaN, 16-bit
 * limits, arguments that alias the object being changed, and zero or vertical directions. Plane
 * rotations are also compared with the quaternion of the same yaw, which ties the two sign
 * conventions together. Tables of cases drive the polygon test, and each test builds its own
 * values.
 */
#include "MathTestHelpers.h"

#include <limits>

namespace {

TEST(Vector, DiffersUsesTheSystemTolerance)
{
    const CVector3 v{1.0f, 2.0f, 3.0f};
    // The tolerance lies between the two differences tried, 0.000005 and 0.00002. NaN must count
    // as different, although comparing it with a bound is false either way, so the test for
    // equality has to be the one that fails.
    EXPECT_FALSE(v.Differs({1.000005f, 2.0f, 3.0f}));
    EXPECT_TRUE(v.Differs({1.00002f, 2.0f, 3.0f}));
    EXPECT_TRUE(v.Differs({std::numeric_limits<float>::quiet_NaN(), 2.0f, 3.0f}));

    // Both bounds inclusive; NaN is never equal.
    const CVector4 one{1.0f, 1.0f, 1.0f, 1.0f};
    // 0.5 and 1.5 are exact in binary, so the differences equal the tolerance exactly and rounding
    // cannot decide the result.
    EXPECT_TRUE(one.ApproxEqual({1.5f, 1.0f, 0.5f, 1.0f}, 0.5f));
    EXPECT_FALSE(one.ApproxEqual({1.75f, 1.0f, 1.0f, 1.0f}, 0.5f));
    EXPECT_FALSE(one.ApproxEqual({1.0f, 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()}, 0.5f));
    EXPECT_FALSE(one.Differs(one));
}

TEST(Vector, ShortVectorToleranceDoesNotWrap)
{
    // The difference is 65535, which in 16 bits would wrap to -1 and pass a tolerance of 1. The
    // subtraction must therefore be done in a wider type.
    const CShortVector3 low{-32768, 0, 0};
    const CShortVector3 high{32767, 0, 0};
    EXPECT_FALSE(low.IsEqual(high, 1));
    EXPECT_TRUE(CShortVector3(5, 6, 7).IsEqual({6, 5, 7}, 1));
    EXPECT_FALSE(CShortVector3(5, 6, 7).Equals({6, 6, 7}));
    // Packed units are hundredths: -250 becomes -2.5.
    EXPECT_TRUE(Near(UnpackVector3Short({100, -250, 1}), {1.0f, -2.5f, 0.01f}, 1e-6f));
}

TEST(Vector, InPlaceAndOutOperations)
{
    CVector3 v{2.0f, 4.0f, 8.0f};
    // Each call returns the vector itself, so the steps chain: (1, 2, 4) after the division, (0,
    // 1, 3) after the subtraction.
    v.DivideInPlace(2.0f).SubInPlace({1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(Near(v, {0.0f, 1.0f, 3.0f}));
    CVector3 lerped;
    const float t = 0.25f;
    CVector3::ZERO.Lerp(lerped, {4.0f, 8.0f, -4.0f}, t);
    EXPECT_TRUE(Near(lerped, {1.0f, 2.0f, -1.0f}));
    lerped.LerpInPlace(lerped, t); // towards itself stays
    EXPECT_TRUE(Near(lerped, {1.0f, 2.0f, -1.0f}));
    EXPECT_TRUE(Near(CVector3::Cross(CVector3::UNIT_X, CVector3::UNIT_Y), CVector3::UNIT_Z));
    EXPECT_FLOAT_EQ(CVector3(3.0f, 4.0f, 12.0f).Length(), 13.0f);
    EXPECT_TRUE(Near(CVector3(0.0f, 3.0f, 4.0f).GetNormalized(), {0.0f, 0.6f, 0.8f}));

    CVector4 plane;
    // The normal is the cross product of the edges from the first point, (0, 0, 1) x (1, 0, 0) =
    // (0, 1, 0), so the order of points decides its side. The fourth component is the normal's dot
    // product with a point on the plane, +2 here, not -2.
    plane.SetPlaneFromPoints({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 1.0f}, {1.0f, 2.0f, 0.0f});
    EXPECT_TRUE(plane.ApproxEqual({0.0f, 1.0f, 0.0f, 2.0f}, 1e-6f));
    CVector4 product;
    CVector4(1.0f, 2.0f, 3.0f, 4.0f).MulComponents(product, {2.0f, 0.5f, 0.0f, -1.0f});
    EXPECT_TRUE(product.ApproxEqual({2.0f, 1.0f, 0.0f, -4.0f}, 0.0f));

    CVector2 v2{3.0f, 4.0f};
    CVector2 negated;
    v2.Negate(negated);
    EXPECT_TRUE(negated.IsEqual({-3.0f, -4.0f}, 0.0f));
    EXPECT_TRUE(v2.MultiplyComponents({2.0f, 0.5f}).IsEqual({6.0f, 2.0f}, 0.0f));
}

TEST(Vector, RotationsInThePlane)
{
    CVector2 v{1.0f, 0.0f};
    v.Rotate(HALF_PI);
    EXPECT_TRUE(v.IsEqual({0.0f, 1.0f}, 1e-6f)); // counter-clockwise with +y up
    EXPECT_NEAR(CVector2(0.0f, -2.0f).GetAngle(), -HALF_PI, 1e-6f);

    // Yaw 0 faces +Z and grows towards +X. The angles stay between -PI and PI because GetYaw
    // returns that range; a yaw of 4 would come back as 4 - 2 PI.
    for (float yaw : {0.0f, 0.3f, HALF_PI, 2.5f, -1.0f}) {
        const CVector3 turned = RotatedAroundY(CVector3::UNIT_Z, yaw);
        EXPECT_TRUE(Near(turned, {std::sin(yaw), 0.0f, std::cos(yaw)}, 1e-6f)) << yaw;
        EXPECT_NEAR(turned.GetYaw(), yaw, 1e-6f);
        // The same turn as the quaternion of that yaw.
        CQuaternion q;
        q.SetEuler(yaw, 0.0f, 0.0f);
        const CVector3 p{1.0f, 2.0f, 3.0f};
        EXPECT_TRUE(Near(RotatedAroundY(p, yaw), q.Rotate(p)));
    }
    EXPECT_TRUE(Near(MakeVector3XZ(ToVector2XZ({1.0f, 2.0f, 3.0f}), 5.0f), {1.0f, 5.0f, 3.0f}));
}

TEST(Vector, SetAndDirectionHelpersAtTheEdges)
{
    CVector3 v{1.0f, 2.0f, 3.0f};
    // The source is the destination itself, so Set must cope with reading what it writes.
    const CVector3& same = v;
    EXPECT_TRUE(Near(v.Set(same), {1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(Near(v.Set({-4.0f, 0.0f, 5.0f}), {-4.0f, 0.0f, 5.0f}));

    // Zero and vertical vectors have no heading: the yaw is atan2's 0, and a
    // turn about the vertical leaves them as they are.
    EXPECT_EQ(CVector3::ZERO.GetYaw(), 0.0f);
    EXPECT_EQ(CVector3::UNIT_Y.GetYaw(), 0.0f);
    EXPECT_TRUE(Near(RotatedAroundY(CVector3::ZERO, 1.0f), CVector3::ZERO, 0.0f));
    EXPECT_TRUE(Near(RotatedAroundY(CVector3::UNIT_Y * 3.0f, 2.0f), {0.0f, 3.0f, 0.0f}, 0.0f));
    EXPECT_NEAR(CVector3(0.0f, 0.0f, -1.0f).GetYaw(), PI, 1e-6f);
    EXPECT_NEAR(CVector3(-1.0f, 0.0f, 0.0f).GetYaw(), -HALF_PI, 1e-6f);
    // A whole turn and a turn in place through the copy leave the source alone.
    const CVector3 p{1.0f, -2.0f, 3.0f};
    EXPECT_TRUE(Near(RotatedAroundY(p, TWO_PI), p, 1e-5f));
    CVector3 turned = p;
    // RotateAroundY changes its argument and returns a reference to it, whereas RotatedAroundY
    // leaves the source alone. A quarter turn makes the new x the old z, 3, and the new z the
    // negated old x, -1.
    EXPECT_EQ(&RotateAroundY(turned, HALF_PI), &turned);
    EXPECT_TRUE(Near(turned, {3.0f, -2.0f, -1.0f}, 1e-6f));
    CVector2 zero{0.0f, 0.0f};
    EXPECT_TRUE(zero.Rotate(1.0f).IsEqual(CVector2::ZERO, 0.0f));

    CBoundingBox empty;
    // SetMax replaces the upper corner and leaves min at its empty value, so the next added point
    // sets min on all axes, while max grows just where the point exceeds 1, on x.
    empty.SetMax({1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(Near(empty.max, {1.0f, 1.0f, 1.0f}, 0.0f));
    EXPECT_TRUE(Near(empty.min, CVector3::MAX, 0.0f)); // still empty below
    empty.AddPoint({2.0f, -1.0f, 0.5f});
    EXPECT_TRUE(Near(empty.min, {2.0f, -1.0f, 0.5f}, 0.0f));
    EXPECT_TRUE(Near(empty.max, {2.0f, 1.0f, 1.0f}, 0.0f));
    CBoundingBox box{{0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f}};
    // The argument may be a reference to one of the box's own corners. With min passed, both
    // corners are at the origin and so is the centre.
    EXPECT_TRUE(Near(box.SetMax(box.max).max, {4.0f, 4.0f, 4.0f}, 0.0f));
    EXPECT_TRUE(Near(box.SetMax(box.min).GetCenter(), CVector3::ZERO, 0.0f));
}

TEST(Vector, PointInPolygon)
{
    const CVector2 square[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // An L: the notch at the upper right is outside.
    const CVector2 ell[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 2.0f}, {0.0f, 2.0f}};
    struct Case {
        const CVector2* corners;
        int count;
        CVector2 point;
        // The initial value of the inside flag, which a point inside flips and a point outside
        // leaves. Inside the square, true gives false; with zero corners, true comes back
        // unchanged.
        bool start;
        bool expected;
    };
    const Case cases[] = {
        {square, 4, {0.5f, 0.5f}, false, true},  {square, 4, {1.5f, 0.5f}, false, false},
        {square, 4, {0.5f, 0.5f}, true, false},  {square, 4, {1.5f, 0.5f}, true, true},
        {square, 4, {0.5f, 1.5f}, false, false}, {square, 4, {-0.5f, 0.5f}, false, false},
        {ell, 6, {0.5f, 1.5f}, false, true},     {ell, 6, {1.5f, 1.5f}, false, false},
        {ell, 6, {1.5f, 0.5f}, false, true},     {square, 0, {0.5f, 0.5f}, true, true},
        {nullptr, 4, {0.5f, 0.5f}, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon2D(c.corners, c.count, c.point, c.start), c.expected)
            << c.point.x << ", " << c.point.y << " start " << c.start;
}

TEST(Colour, PacksAndUnpacks)
{
    // Channels are clamped to 0..1, scaled by 255 and truncated: 1.2 gives FF, 0.5 gives 127.5 and
    // so 7F, -3 gives 00. Alpha takes the top byte, then red, green and blue.
    EXPECT_EQ(CColor(1.2f, 0.5f, -3.0f, 1.0f).ToARGB(), 0xFFFF7F00u);
    EXPECT_EQ(CColor::WHITE.ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(CColor::ZERO.ToARGB(), 0u);
    // Converting NaN to an integer is undefined in C++, so it must be caught before the cast; it
    // packs as 0.
    EXPECT_EQ(CColor(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f).ToARGB(), 0xFF000000u);
    CColor c;
    // The bytes are alpha 80, red FF, green 00 and blue 33, and 0x33 is 51, or 0.2 of 255.
    c.FromARGB(0x80FF0033u);
    EXPECT_TRUE(c.IsEqual({1.0f, 0.0f, 0.2f, 128.0f / 255.0f}, 1e-6f));
    EXPECT_TRUE(c.Modulate(CColor::GREY).IsEqual({0.5f, 0.0f, 0.1f, 128.0f / 255.0f}, 1e-6f));
    c.Add(CColor::BLACK);
    // Add sums alpha too and does not clamp, so a channel may exceed 1 until it is packed.
    EXPECT_FLOAT_EQ(c.a, 1.0f + 128.0f / 255.0f);
}

} // namespace
