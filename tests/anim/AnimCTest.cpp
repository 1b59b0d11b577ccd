#include "core/math/MathUtils.h"
#include "tests/anim/AnimTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimTest;

class AnimC : public AnimFixture {};

TEST_F(AnimC, RefusesDescriptionsTheGameWouldNotLoad)
{
    const char* cases[] = {
        "bone\npos 0 0 0 0\n",                         // no frame count
        "frames 0\n",                                  // no frames
        "frames 10\npos 0 0 0 0\n",                    // a key before any bone
        "frames 10\nbone\npos 5 0 0 0\npos 5 1 0 0\n", // two keys on one frame
        "frames 10\nbone\npos 5 0 0 0\npos 4 1 0 0\n", // out of order
        "frames 10\nbone\nscale 10 1 1 1\n",           // at the frame count
        "frames 10\nbone\npos -1 0 0 0\n",
        "frames 10\nbone\npos 1 70000 0 0\n",          // too large for a half
        "frames 10\nbone\npos 1 nan 0 0\n",
        "frames 10\nbone\nrot 1 0 0 0 0\n",            // no rotation at all
        "frames 10\nbone\nrot 1 0 0 0\n",              // a quaternion needs four numbers
        "frames 10\nfps 0\n",
        "frames 10\njump 1\n",
    };
    for (const char* description : cases) {
        int status = 0;
        EXPECT_TRUE(Compile(description, &status).empty()) << description;
        EXPECT_NE(status, 0) << description;
    }
}

TEST_F(AnimC, StoresRotationsWithANonNegativeW)
{
    const Bytes file = Compile("frames 4\nbone\n"
                               "rot 0 0 0 0 -1\n"            // -identity
                               "rot 1 0 -0.7071068 0 -0.7071068\n" // -(quarter turn about Y)
                               "euler 2 0 90 0\n"            // the quarter turn by angles
                               "rot 3 0 0 2 0\n");           // normalised: half a turn about Z
    ASSERT_FALSE(file.empty());
    const std::size_t keys = KeyArrayAt(file, 1) + 4;
    const CQuaternion expected[] = {{0.0f, 0.0f, 0.0f, 1.0f},
                                    {0.0f, 0.7071068f, 0.0f, 0.7071068f},
                                    {0.0f, 0.7071068f, 0.0f, 0.7071068f},
                                    {0.0f, 0.0f, 1.0f, 0.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const CQuaternion q = Anim::DecodeRotationKey(file.data() + keys + 8 * i);
        EXPECT_EQ(ReadLittleEndian16(file.data() + keys + 8 * i), i);
        EXPECT_TRUE(q.ApproxEqual(expected[i], 2e-3f)) << i << ": " << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
    // Halves round to nearest: 0.1 is stored as the half nearest to it.
    const Bytes position = Compile("frames 2\nbone\npos 0 0.1 -2 65504\n");
    ASSERT_FALSE(position.empty());
    const std::size_t key = KeyArrayAt(position, 0) + 4;
    EXPECT_EQ(ReadLittleEndian16(position.data() + key + 2), 0x2E66);
    EXPECT_EQ(ReadLittleEndian16(position.data() + key + 4), 0xC000);
    EXPECT_EQ(ReadLittleEndian16(position.data() + key + 6), 0x7BFF);
}
