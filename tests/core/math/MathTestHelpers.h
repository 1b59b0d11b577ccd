/*
 * Gives the tests one tolerant comparison, overloaded for vectors, quaternions and matrices. Each
 * overload returns a gtest AssertionResult, so a failed EXPECT_TRUE prints the values concerned
 * instead of a bare false. The vector and quaternion forms leave the decision to the type's own
 * method, while the matrix form goes element by element.
 */
#pragma once
// Tolerant comparisons of math values for the tests.

#include "core/math/Math.h"

#include <gtest/gtest.h>

inline ::testing::AssertionResult Near(const CVector3& actual, const CVector3& expected, float tolerance = 1e-5f)
{
    if (actual.IsEqual(expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                         << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult Near(const CQuaternion& actual, const CQuaternion& expected, float tolerance = 1e-5f)
{
    if (actual.ApproxEqual(expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
                                         << ") is not within " << tolerance << " of (" << expected.x << ", " << expected.y
                                         << ", " << expected.z << ", " << expected.w << ")";
}

inline ::testing::AssertionResult Near(const CMatrix44& actual, const CMatrix44& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= because a NaN difference fails every comparison and must count
        // as a mismatch. A tolerance of 0 still accepts equal elements.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual.m[i] << " vs " << expected.m[i];
    }
    return ::testing::AssertionSuccess();
}

// A rotation (unit quaternion) about a normalised axis.
inline CQuaternion AxisAngle(CVector3 axis, float angle)
{
    CQuaternion q;
    return q.FromAxisAngle(axis.Normalize(), angle);
}
