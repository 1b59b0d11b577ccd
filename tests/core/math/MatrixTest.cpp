/*
 * Checks matrix products, inverses, look-at placements, projections and point transforms, singly
 * and in batches. Expected values come from a double-precision reference product, from identities
 * such as a matrix times its inverse, or from small cases worked by hand. Matrices act on column
 * vectors, so the right-hand factor of a product applies first and the translation sits in the
 * fourth column. Several tests also run an operation with its output on top of its input.
 */
#include "MathTestHelpers.h"

#include <cstring>

namespace {

// Fills a matrix with repeatable values between -3 and 3 that follow no simple pattern, so swapped
// rows or columns show up. Equal seeds give equal matrices, which the untouched-output check for a
// singular matrix relies on.
CMatrix44 Sample(float seed)
{
    CMatrix44 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = std::sin(seed * static_cast<float>(i + 1) + static_cast<float>(i * i) * 0.7f) * 3.0f;
    return m;
}

CMatrix44 ReferenceProduct(const CMatrix44& a, const CMatrix44& b)
{
    CMatrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Summing in double and rounding once at the end keeps the reference more accurate
            // than a float product.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a(i, k)) * b(k, j);
            r(i, j) = static_cast<float>(sum);
        }
    return r;
}

// A rotation, scale and translation placement.
CMatrix44 Placement(const CQuaternion& rotation, const CVector3& scale, const CVector3& position)
{
    CMatrix44 m;
    // The braces take position, rotation, scale, which is not the order of this helper's
    // parameters.
    return CTransform{position, rotation, scale}.ToMatrix(m);
}

TEST(Matrix44, ProductIsRowByColumnAndMayAlias)
{
    const CMatrix44 a = Sample(1.0f);
    const CMatrix44 b = Sample(2.0f);
    EXPECT_TRUE(Near(a * b, ReferenceProduct(a, b), 1e-4f));
    CMatrix44 aliased = a;
    // The output is the left operand here and the right one below. A product that wrote its
    // elements straight into the output would go on to read overwritten values.
    CMatrix44::Multiply(aliased, aliased, b);
    EXPECT_TRUE(Near(aliased, ReferenceProduct(a, b), 1e-4f));
    aliased = b;
    CMatrix44::Multiply(a, aliased, aliased);
    EXPECT_TRUE(Near(aliased, ReferenceProduct(a, b), 1e-4f));

    // Column vectors: (T R) p applies R first.
    const CMatrix44 t = CMatrix44::MakeTranslation({1.0f, 2.0f, 3.0f});
    CMatrix44 r;
    AxisAngle(CVector3::UNIT_Y, HALF_PI).ToMatrix(r);
    // The quarter turn about Y takes +Z to +X, and the translation then gives (1 + 1, 2, 3). The
    // opposite order would give (4, 2, -1).
    EXPECT_TRUE(Near((t * r).TransformPoint(CVector3::UNIT_Z), {2.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(Near(t.GetColumn3(3), {1.0f, 2.0f, 3.0f}));
}

TEST(Matrix44, InversesUndoTheMatrix)
{
    const CMatrix44 matrices[] = {
        Sample(0.3f),
        Placement(AxisAngle({1.0f, 2.0f, 0.5f}, 1.1f), {1.0f, 1.0f, 1.0f}, {4.0f, -2.0f, 7.0f}),
        Placement(AxisAngle({0.0f, 1.0f, 0.0f}, -0.6f), {2.0f, 3.0f, 0.5f}, {-1.0f, 0.0f, 2.0f}),
    };
    for (const CMatrix44& m : matrices) {
        CMatrix44 inverse;
        // An assertion rather than an expectation, since the product below means nothing without
        // an inverse.
        ASSERT_TRUE(m.Inverse(inverse));
        EXPECT_TRUE(Near(m * inverse, CMatrix44::IDENTITY, 1e-4f));
    }
    // The affine inverse matches for rotations, also with a scale per axis.
    for (int i = 1; i < 3; ++i) {
        // Index 0 is left out because that sample matrix lacks the bottom row 0 0 0 1 and so is
        // not affine.
        CMatrix44 general;
        CMatrix44 affine;
        matrices[i].Inverse(general);
        matrices[i].InverseAffine(affine);
        EXPECT_TRUE(Near(affine, general, 1e-5f));
        CMatrix44 aliased = matrices[i];
        aliased.InverseAffine(aliased);
        EXPECT_TRUE(Near(aliased, general, 1e-5f));
    }
    // Singular: false, the output untouched; a zero column gives a zero row.
    CMatrix44 singular = CMatrix44::IDENTITY;
    // Element 5 is row 1, column 1, so the whole Y column becomes zero.
    singular.m[5] = 0.0f;
    CMatrix44 out = Sample(9.0f);
    EXPECT_FALSE(singular.Inverse(out));
    EXPECT_TRUE(Near(out, Sample(9.0f), 0.0f));
    // Unlike Inverse, this still writes its output: the collapsed axis yields 0 instead of a
    // division by zero, and the other axes invert as usual.
    singular.InverseAffine(out);
    EXPECT_EQ(out.m[5], 0.0f);
    EXPECT_EQ(out.m[0], 1.0f);

    // The second three numbers are twice the first three, so the determinant is 0.
    CMatrix33 flat{1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f, 0.0f, 0.0f, 1.0f};
    CMatrix33 flatInverse;
    EXPECT_FALSE(flat.Inverse(flatInverse));
    // The determinant is 2 * (1 - 0) - 1 * (0 - 3) = 5, so an inverse exists.
    const CMatrix33 skew{2.0f, 1.0f, 0.0f, 0.0f, 1.0f, 3.0f, 1.0f, 0.0f, 1.0f};
    CMatrix33 skewInverse;
    ASSERT_TRUE(skew.Inverse(skewInverse));
    const CVector3 v{1.0f, -2.0f, 0.5f};
    EXPECT_TRUE(Near(skewInverse * (skew * v), v));
}

TEST(Matrix44, LookAtBuildsAnOrthonormalPlacement)
{
    struct Case {
        CVector3 eye;
        CVector3 target;
        CVector3 up;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, CVector3::UNIT_Y},
        {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.0f, 8.0f}, CVector3::UNIT_Y},
        {{0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, CVector3::UNIT_Y}, // straight down: up is nudged
        {{0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, CVector3::UNIT_Y},  // straight up
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, CVector3::UNIT_Z},  // along another up
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -2.0f}, CVector3::UNIT_Z},
        {{2.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f}, CVector3::UNIT_Y}, // no direction at all
    };
    for (const Case& c : cases) {
        CMatrix44 m;
        m.SetLookAt(c.eye, c.target, c.up);
        const CVector3 x = m.GetColumn3(0), y = m.GetColumn3(1), z = m.GetColumn3(2);
        EXPECT_NEAR(x.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(y.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(z.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(x.Dot(y), 0.0f, 1e-5f);
        EXPECT_NEAR(x.Dot(z), 0.0f, 1e-5f);
        EXPECT_NEAR(y.Dot(z), 0.0f, 1e-5f);
        EXPECT_TRUE(Near(CVector3::Cross(x, y), z)); // handedness kept
        EXPECT_TRUE(Near(m.GetTranslation(), c.eye));
        // With eye and target equal there is no direction to compare, yet the axes must still pass
        // the checks above.
        if (c.target.Differs(c.eye)) {
            EXPECT_TRUE(Near(z, (c.target - c.eye).GetNormalized()));
        }
    }
    CMatrix44 m;
    m.SetLookAtDefaultUp(CVector3::ZERO, CVector3::UNIT_Z);
    EXPECT_TRUE(Near(m, CMatrix44::IDENTITY));
    // Looking down with up (0, 1, 0): up becomes (0, 1, -0.1), so right is -X.
    m.SetLookAtDefaultUp(CVector3::ZERO, {0.0f, -1.0f, 0.0f});
    // The right axis is up cross forward: (0, 1, -0.1) x (0, -1, 0) = (-0.1, 0, 0), which
    // normalises to -X.
    EXPECT_TRUE(Near(m.GetColumn3(0), -CVector3::UNIT_X));
}

CVector3 Project(const CMatrix44& projection, const CVector3& p)
{
    // The perspective matrix puts the depth z into w, so a point passed with it must not have z =
    // 0; the orthographic ones keep w at 1.
    const CVector4 h = projection.TransformVector4({p, 1.0f});
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

TEST(Matrix44, ProjectionsMapTheViewVolume)
{
    const float fov = 1.0f, aspect = 2.0f, n = 0.5f, f = 50.0f;
    CMatrix44 perspective;
    perspective.SetPerspectiveFov(fov, aspect, n, f);
    const float t = std::tan(fov / 2);
    EXPECT_TRUE(Near(Project(perspective, {0.0f, 0.0f, n}), {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(Project(perspective, {0.0f, 0.0f, f}), {0.0f, 0.0f, 1.0f}));
    // This is the upper right edge of the view at depth 10: the half height is t * 10 and the half
    // width is aspect times that. Dividing m[10] * 10 + m[11] by w = 10 gives the expected depth.
    EXPECT_TRUE(Near(Project(perspective, {t * aspect * 10.0f, t * 10.0f, 10.0f}), {1.0f, 1.0f, perspective.m[10] + perspective.m[11] / 10.0f}));

    CMatrix44 ortho;
    // The first argument acts as half the width, so the half height is 4 / 2 = 2.
    ortho.SetOrthographic(4.0f, aspect, n, f);
    EXPECT_TRUE(Near(Project(ortho, {4.0f, 2.0f, n}), {1.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(Near(Project(ortho, {-4.0f, -2.0f, f}), {-1.0f, -1.0f, 1.0f}));

    CMatrix44 offCentre;
    // This volume is centred on x = 20, so its two opposite corners check the offset as well as
    // the scale.
    offCentre.SetOrthoOffCenter(10.0f, 30.0f, -5.0f, 5.0f, 1.0f, 3.0f);
    EXPECT_TRUE(Near(Project(offCentre, {10.0f, -5.0f, 1.0f}), {-1.0f, -1.0f, 0.0f}));
    EXPECT_TRUE(Near(Project(offCentre, {30.0f, 5.0f, 3.0f}), {1.0f, 1.0f, 1.0f}));
}

TEST(Matrix44, SmallOperations)
{
    const CMatrix44 a = Sample(4.0f);
    CMatrix44 transposed;
    a.Transpose(transposed);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed(r, c), a(c, r));

    const CMatrix44 placed = Placement(AxisAngle({1.0f, 1.0f, 0.0f}, 0.8f), {2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f});
    CVector3 lengths;
    EXPECT_TRUE(Near(placed.GetAxisLengths(lengths), {2.0f, 3.0f, 4.0f}));
    CVector3 direction;
    // If the translation were applied, the zero vector would come out as (5, 6, 7).
    placed.TransformDirection(direction, CVector3::ZERO);
    EXPECT_TRUE(Near(direction, CVector3::ZERO)); // no translation

    CMatrix44 scaled = CMatrix44::MakeTranslation({1.0f, 1.0f, 1.0f});
    scaled.ScaleAxes({2.0f, 3.0f, 4.0f});
    // The scale acts before the translation: 1 * 2 + 1 = 3 in x, where scaling afterwards would
    // give 4.
    EXPECT_TRUE(Near(scaled.TransformPoint({1.0f, 1.0f, 1.0f}), {3.0f, 4.0f, 5.0f}));

    CMatrix44 rows;
    const float row[4] = {9.0f, 8.0f, 7.0f, 6.0f};
    rows.SetRow(2, row);
    // Elements are stored row by row, so m + 4 is the start of row 1. The 1 expected there below
    // comes from the default-constructed matrix.
    rows.SetRow(1, rows.m + 4); // its own row: nothing happens
    EXPECT_EQ(rows(2, 0), 9.0f);
    EXPECT_EQ(rows(2, 3), 6.0f);
    EXPECT_EQ(rows(1, 1), 1.0f);

    CMatrix44 fromQuaternion;
    AxisAngle(CVector3::UNIT_Z, 0.5f).ToMatrix(fromQuaternion);
    CMatrix44 rotationTranslation;
    rotationTranslation.SetRotationTranslation(AxisAngle(CVector3::UNIT_Z, 0.5f), 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(Near(rotationTranslation, CMatrix44::MakeTranslation({1.0f, 2.0f, 3.0f}) * fromQuaternion));
}

TEST(Matrix44, TransformPointsMatchesOnePointAtATime)
{
    const CMatrix44 m = Placement(AxisAngle({0.2f, 1.0f, -0.4f}, 1.7f), {1.5f, 1.0f, 0.5f}, {3.0f, -1.0f, 2.0f});
    // 37 is nine groups of four and one left over, so the in-place call meets both whole groups
    // and a remainder.
    CVector3 points[37];
    for (int i = 0; i < 37; ++i)
        points[i] = {static_cast<float>(i), std::sin(static_cast<float>(i)), -0.5f * static_cast<float>(i)};
    CVector3 expected[37];
    for (int i = 0; i < 37; ++i)
        expected[i] = m.TransformPoint(points[i]);
    m.TransformPoints(points, points, 37); // in place
    for (int i = 0; i < 37; ++i)
        EXPECT_TRUE(Near(points[i], expected[i], 0.0f)) << i;
}

// Every count around the groups of four, every start offset of the output:
// each point must be the same bits as one transformed alone, and nothing is
// written past the last.
TEST(Matrix44, TransformPointsMatchesAtEveryCountAndAlignment)
{
    const CMatrix44 m = Placement(AxisAngle({-0.7f, 0.3f, 0.9f}, 2.3f), {0.5f, 2.0f, 1.25f}, {-4.0f, 0.25f, 7.0f});
    const auto pointAt = [](std::size_t i) {
        const float f = static_cast<float>(i);
        return CVector3{std::sin(f) * 100.0f, std::cos(f * 0.37f), f * 1e-3f - 5.0f};
    };
    struct SCase {
        std::size_t count;
        // With three packed floats per point, offsets 0 to 3 shift the start by 0, 12, 8 and 4
        // bytes modulo 16, which covers each place a float can take in a 16-byte block.
        std::size_t outOffset; // in points
    };
    std::vector<SCase> cases;
    for (std::size_t count = 0; count <= 13; ++count)
        for (std::size_t offset = 0; offset < 4; ++offset)
            cases.push_back({count, offset});
    for (const SCase& c : cases) {
        std::vector<CVector3> in(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            in[i] = pointAt(i);
        // The extra point at the end is a guard: it lies directly after the last output and must
        // keep its -1. With an offset, storage[0] guards the front in the same way.
        std::vector<CVector3> storage(c.count + c.outOffset + 1, CVector3{-1.0f, -1.0f, -1.0f});
        CVector3* out = storage.data() + c.outOffset;
        // For a count of 0 the input vector is empty and its data pointer may be null, so nothing
        // may be read through it.
        m.TransformPoints(in.data(), out, c.count);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < c.count; ++i) {
            const CVector3 expected = m.TransformPoint(in[i]);
            // Comparing bytes also catches 0.0 against -0.0, which == would accept.
            wrong += std::memcmp(&out[i], &expected, sizeof expected) != 0;
        }
        EXPECT_EQ(wrong, 0u) << "count " << c.count << ", offset " << c.outOffset;
        EXPECT_EQ(storage.back().x, -1.0f) << "count " << c.count << ", offset " << c.outOffset;
        if (c.outOffset > 0) {
            EXPECT_EQ(storage[0].z, -1.0f) << "count " << c.count;
        }
    }
}

} // namespace
