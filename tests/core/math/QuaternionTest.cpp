/*
 * Checks conversions between quaternions and matrices, the order of products, Euler angles, slerp
 * and look-at. Expected values come from hand-worked half turns and quarter turns, or from a
 * second route to the same rotation, such as a matrix against a direct rotate. Comparisons go
 * through Near, where a third argument replaces the default tolerance. The tests share no state
 * and may run in any order.
 */
#include "MathTestHelpers.h"

namespace {

// Takes elements 0-2, 4-6 and 8-10, dropping the fourth element of each group and the last group,
// so that what ToMatrix writes can be fed back to FromMatrix, which reads a 3x3 matrix.
CMatrix33 Upper33(const CMatrix44& m)
{
    return {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
}

TEST(Quaternion, FromMatrixPicksTheStableBranch)
{
    struct Case {
        CMatrix33 matrix;
        CQuaternion expected;
    };
    // The identity has trace 3. The three half turns have trace -1, so w = sqrt(1 + trace) / 2 is
    // 0 and a formula that divides by w cannot be used. Each half turn has a different largest
    // component (y, x, z), so each needs its own branch.
    const Case cases[] = {
        {CMatrix33::IDENTITY, {0.0f, 0.0f, 0.0f, 1.0f}},
        {{-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}}, // half turn about Y
        {{1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}}, // about X
        {{-1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}, // about Z
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(CQuaternion().FromMatrix(c.matrix), c.expected));
}

TEST(Quaternion, MatrixRoundTripAndRotation)
{
    // Angles near or at a half turn (2.9, PI, -3.1) bring w close to 0, and 0.001 brings x, y and
    // z close to 0, so both weak ends of the matrix conversion are met.
    const CQuaternion rotations[] = {
        AxisAngle({0.0f, 1.0f, 0.0f}, 0.7f),  AxisAngle({1.0f, 2.0f, 3.0f}, 2.9f), AxisAngle({-1.0f, 0.5f, 0.0f}, PI),
        AxisAngle({0.0f, 0.0f, 1.0f}, -3.1f), AxisAngle({1.0f, 1.0f, 1.0f}, 0.001f),
    };
    const CVector3 v{0.3f, -1.2f, 2.0f};
    for (const CQuaternion& q : rotations) {
        CMatrix44 m;
        q.ToMatrix(m);
        // The matrix and the quaternion turn a vector alike.
        EXPECT_TRUE(Near(m.TransformPoint(v), q.Rotate(v), 1e-5f));
        CQuaternion back;
        back.FromMatrix(Upper33(m));
        // q and -q are the same rotation.
        EXPECT_TRUE(Near(back, q, 1e-5f) || Near(back, -q, 1e-5f));
    }
}

TEST(Quaternion, ProductsApplyTheRightFactorFirst)
{
    // The order shows in the result: b first takes Y to Z and a then takes Z to X. With a first, Y
    // would stay where it is and b would leave it at Z.
    const CQuaternion a = AxisAngle({0.0f, 1.0f, 0.0f}, HALF_PI);
    const CQuaternion b = AxisAngle({1.0f, 0.0f, 0.0f}, HALF_PI);
    const CVector3 v{0.0f, 1.0f, 0.0f};
    EXPECT_TRUE(Near((a * b).Rotate(v), a.Rotate(b.Rotate(v))));
    EXPECT_TRUE(Near((a * b).Rotate(v), {1.0f, 0.0f, 0.0f})); // Y -> Z about X, then Z -> X about Y
    // A quaternion that is not of unit length scales as q v q* does.
    const CQuaternion doubled{0.0f, 0.0f, 0.0f, 2.0f};
    // The factor enters twice, 2 * v * 2, so length 1 becomes 4. Rotate keeps a vector's length
    // when the quaternion has unit length.
    EXPECT_TRUE(Near(doubled.Rotate(v), {0.0f, 4.0f, 0.0f}));
}

TEST(Quaternion, EulerAndAxisAngle)
{
    for (float angle : {0.0f, 0.5f, 2.0f, -1.0f}) {
        CQuaternion q;
        // The arguments are the angles about Y, X and Z in that order. Setting one at a time ties
        // each parameter to its axis.
        q.SetEuler(angle, 0.0f, 0.0f);
        EXPECT_TRUE(Near(q, {0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)}));
        EXPECT_TRUE(Near(q, AxisAngle(CVector3::UNIT_Y, angle)));
        q.SetEuler(0.0f, angle, 0.0f);
        EXPECT_TRUE(Near(q, AxisAngle(CVector3::UNIT_X, angle)));
        EXPECT_TRUE(Near(CQuaternion().FromEuler(0.0f, 0.0f, angle), AxisAngle(CVector3::UNIT_Z, angle)));
    }
    // The combined angles turn about Y first, then about X, then about Z.
    CQuaternion combined;
    combined.SetEuler(0.4f, 0.3f, 0.2f);
    // Read from right to left: the rightmost factor, about Y, is applied first.
    const CQuaternion composed = AxisAngle(CVector3::UNIT_Z, 0.2f) * AxisAngle(CVector3::UNIT_X, 0.3f) * AxisAngle(CVector3::UNIT_Y, 0.4f);
    EXPECT_TRUE(Near(combined, composed));
}

TEST(Quaternion, SlerpEnds)
{
    const CQuaternion q1 = AxisAngle({0.0f, 1.0f, 0.0f}, 0.4f);
    const CQuaternion q2 = AxisAngle({1.0f, 0.0f, 1.0f}, 1.3f);
    struct Case {
        CQuaternion from;
        CQuaternion to;
        float t;
        CQuaternion expected;
    };
    // Near compares components, so the sign of the result matters here: aiming at -q2 must still
    // end on q2. In the last row a third of a 3.0 radian turn is 1.0 radian.
    const Case cases[] = {
        {q1, q2, 0.0f, q1},
        {q1, q2, 1.0f, q2},
        {q1, -q2, 1.0f, q2},        // the shorter arc ends on the negated target
        {q1, -q1, 0.5f, q1},        // opposite signs: the same rotation, linear weights
        {q1, q1, 0.7f, q1},
        {CQuaternion{0.0f, 0.0f, 0.0f, 2.0f}, CQuaternion::IDENTITY, 0.0f, CQuaternion::IDENTITY}, // normalised
        {CQuaternion::IDENTITY, AxisAngle(CVector3::UNIT_Y, HALF_PI), 0.5f, AxisAngle(CVector3::UNIT_Y, HALF_PI / 2)},
        {CQuaternion::IDENTITY, AxisAngle(CVector3::UNIT_Y, 3.0f), 1.0f / 3.0f, AxisAngle(CVector3::UNIT_Y, 1.0f)},
    };
    for (const Case& c : cases) {
        CQuaternion out;
        c.from.Slerped(out, c.to, c.t);
        EXPECT_TRUE(Near(out, c.expected, 2e-5f)) << "t = " << c.t;
        // The in-place form must give exactly what the out-parameter form gives, hence the zero
        // tolerance.
        CQuaternion inPlace = c.from;
        inPlace.Slerp(c.to, c.t);
        EXPECT_TRUE(Near(inPlace, out, 0.0f));
    }
}

TEST(Quaternion, LookAtTurnsPlusZTowardsTheTarget)
{
    // The last two directions run straight up and down, where a cross product with the world's up
    // axis is zero and gives no sideways axis. The lengths differ from 1 to show that distance has
    // no effect on the rotation.
    const CVector3 targets[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f}, {1.0f, 2.0f, 3.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
    const CVector3 from{1.0f, 1.0f, 1.0f};
    for (const CVector3& direction : targets) {
        CQuaternion q;
        q.SetLookAt(from, from + direction);
        EXPECT_TRUE(Near(q.Rotate(CVector3::UNIT_Z), direction.GetNormalized(), 1e-5f));
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
    }
    CQuaternion q;
    CQuaternion::FromDirectionAndTurn(q, {1.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_TRUE(Near(q.Rotate(CVector3::UNIT_Z), CVector3::UNIT_X));
    // The turn about world Y follows the look-at rotation.
    CQuaternion::FromDirectionAndTurn(q, CVector3::UNIT_Z, HALF_PI);
    EXPECT_TRUE(Near(q.Rotate(CVector3::UNIT_Z), CVector3::UNIT_X));
    // The look-at takes +Z to +X, and the quarter turn about Y then carries +X to -Z.
    CQuaternion::FromDirectionAndTurn(q, CVector3::UNIT_X, HALF_PI);
    EXPECT_TRUE(Near(q.Rotate(CVector3::UNIT_Z), -CVector3::UNIT_Z));
}

} // namespace
