/*
 * Checks how position, rotation and scale work together in a transform: combining parent and
 * child, the matrix form, inversion, blending and tolerance-based equality. Two constant
 * transforms serve as fixtures, and tests that modify one work on a copy. Results are compared
 * with nested point transforms, matrix products or hand-worked numbers.
 */
#include "MathTestHelpers.h"

namespace {

// The parent's scale is uniform on purpose of the tests below: nesting and inversion hold exactly
// in position, rotation and scale form just for such a parent. The child's scale differs per axis.
const CTransform kParent{{5.0f, 1.0f, -2.0f}, AxisAngle(CVector3::UNIT_Y, HALF_PI), {2.0f, 2.0f, 2.0f}};
const CTransform kChild{{1.0f, 0.0f, 0.0f}, AxisAngle({1.0f, 0.0f, 1.0f}, 0.7f), {0.5f, 1.0f, 3.0f}};

TEST(Transform, CombinePlacesTheChildInTheParent)
{
    CTransform combined;
    kParent.Combine(combined, kChild);
    // Parent scale 2: the child at (1, 0, 0) lands at parent.position + rotation (2, 0, 0).
    EXPECT_TRUE(Near(combined.position, kParent.position + kParent.rotation.Rotate({2.0f, 0.0f, 0.0f})));
    // The quarter turn about Y takes (2, 0, 0) to (0, 0, -2), and adding (5, 1, -2) gives (5, 1,
    // -4).
    EXPECT_TRUE(Near(combined.position, {5.0f, 1.0f, -4.0f}));
    EXPECT_TRUE(Near(combined.scale, {1.0f, 2.0f, 6.0f}));
    // With a uniform parent scale, combining is nesting.
    const CVector3 p{0.3f, -1.0f, 2.0f};
    EXPECT_TRUE(Near(combined.TransformPoint(p), kParent.TransformPoint(kChild.TransformPoint(p)), 1e-5f));
    // ToMatrix fills its argument and the three results meet in one expression, so each needs its
    // own matrix.
    CMatrix44 parentMatrix, childMatrix, combinedMatrix;
    EXPECT_TRUE(Near(combined.ToMatrix(combinedMatrix), kParent.ToMatrix(parentMatrix) * kChild.ToMatrix(childMatrix), 1e-5f));

    // Output and source are the same object here, so Combine must not read a field it has already
    // overwritten.
    CTransform aliased = kParent;
    aliased.Combine(aliased, kChild);
    EXPECT_TRUE(aliased.ApproxEqual(combined, 0.0f));
}

TEST(Transform, MatrixMatchesTransformPoint)
{
    CMatrix44 m;
    kChild.ToMatrix(m);
    for (const CVector3& p : {CVector3{0.0f, 0.0f, 0.0f}, CVector3{1.0f, 2.0f, 3.0f}, CVector3{-4.0f, 0.5f, 1.0f}}) {
        EXPECT_TRUE(Near(m.TransformPoint(p), kChild.TransformPoint(p), 1e-5f));
        CVector3 direction;
        EXPECT_TRUE(Near(m.TransformDirection(direction, p), kChild.TransformDirection(p), 1e-5f));
    }
}

TEST(Transform, InverseUndoesAUniformlyScaledTransform)
{
    // Undoing scale, then rotation, then translation puts the inverse scale after the inverse
    // rotation. With one factor for all axes the two can be swapped, so the inverse is again a
    // transform.
    const CTransform inverse = kParent.GetInverse();
    const CVector3 p{0.3f, -1.0f, 2.0f};
    EXPECT_TRUE(Near(inverse.TransformPoint(kParent.TransformPoint(p)), p, 1e-5f));
    EXPECT_TRUE(Near(inverse.scale, {0.5f, 0.5f, 0.5f}));
    CTransform twice = inverse;
    EXPECT_TRUE(twice.Invert().ApproxEqual(kParent, 1e-5f));
}

TEST(Transform, BlendAndInterpolate)
{
    CTransform blended = kParent;
    blended.BlendTowards(kChild, 0.0f);
    EXPECT_TRUE(blended.ApproxEqual(kParent, 1e-6f));
    blended.BlendTowards(kChild, 1.0f);
    EXPECT_TRUE(blended.ApproxEqual(kChild, 1e-5f));
    blended.BlendTowards(blended, 0.5f); // towards itself: unchanged
    EXPECT_TRUE(blended.ApproxEqual(kChild, 1e-5f));

    CTransform half;
    kParent.Interpolate(half, kChild, 0.5f);
    // Position and scale are plain averages, here (3, 0.5, -1) and (1.25, 1.5, 2.5), while
    // rotation goes through slerp.
    EXPECT_TRUE(Near(half.position, (kParent.position + kChild.position) * 0.5f));
    EXPECT_TRUE(Near(half.scale, (kParent.scale + kChild.scale) * 0.5f));
    CQuaternion rotation;
    EXPECT_TRUE(Near(half.rotation, kParent.rotation.Slerped(rotation, kChild.rotation, 0.5f)));
    // Blending halfway is interpolating halfway.
    CTransform stepped = kParent;
    EXPECT_TRUE(stepped.BlendTowards(kChild, 0.5f).ApproxEqual(half, 1e-6f));
    CTransform aliased = kParent;
    aliased.Interpolate(aliased, kChild, 0.5f);
    EXPECT_TRUE(aliased.ApproxEqual(half, 0.0f));
}

TEST(Transform, EqualityAndAxisAngle)
{
    CTransform nudged = kParent;
    // A change of 0.000005 stays within the tolerance and 0.0001 exceeds it. The scale nudge is
    // still in place at the second check, but has just been shown not to count.
    nudged.scale.z += 0.000005f;
    EXPECT_FALSE(kParent.Differs(nudged));
    nudged.rotation.w += 0.0001f;
    EXPECT_TRUE(kParent.Differs(nudged));
    EXPECT_TRUE(CTransform::IDENTITY.ApproxEqual(CTransform{}, 0.0f));

    CTransform placed;
    CTransform::InitAxisAngle(placed, {1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f}, 0.0f, {2.0f, 2.0f, 2.0f});
    // The vector before the angle is the direction local +Z is turned to. UNIT_Z scaled by 2
    // becomes (2, 0, 0), and the position (1, 2, 3) brings it to (3, 2, 3).
    EXPECT_TRUE(Near(placed.TransformPoint(CVector3::UNIT_Z), {3.0f, 2.0f, 3.0f}));
}

} // namespace
