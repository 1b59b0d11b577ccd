// The skinning kernels: influences by their stored weights, the fourth
// components, and the SSE3 versions against the portable ones.

#include "engine/scene/models/SkinningKernels.h"

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace Engine;

namespace {

// The fields Pack writes take 12 + 16 + 4 + 3 * 12 = 68 bytes; the last 8 keep its fill.
constexpr std::uint32_t kStride = 76; // the compiled skinned vertex, with its texture coordinate

// A source vertex in plain form. weights[i] belongs to bones[i], and the member order is free
// because Pack places each field by its own kSkinSource offset.
struct SVertex {
    float position[3];
    float weights[4];
    std::uint8_t bones[4];
    float normal[3];
    float tangent[3];
    float binormal[3];
};

std::vector<std::uint8_t> Pack(const std::vector<SVertex>& vertices)
{
    // The fill is deliberately not zero. Four 0xCD bytes read as a float of about -4.3e8, so a
    // kernel that reads outside the written fields gives a plainly wrong result instead of passing
    // by luck.
    std::vector<std::uint8_t> bytes(vertices.size() * kStride, 0xCD);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        std::uint8_t* at = bytes.data() + i * kStride;
        const SVertex& v = vertices[i];
        std::memcpy(at + kSkinSourcePosition, v.position, 12);
        std::memcpy(at + kSkinSourceWeights, v.weights, 16);
        std::memcpy(at + kSkinSourceIndices, v.bones, 4);
        std::memcpy(at + kSkinSourceNormal, v.normal, 12);
        std::memcpy(at + kSkinSourceTangent, v.tangent, 12);
        std::memcpy(at + kSkinSourceBinormal, v.binormal, 12);
    }
    return bytes;
}

// Skins the whole source in one call and returns 16 floats a vertex: position, normal, tangent and
// binormal, four floats each. The vertex count comes from the source size, so the source must be
// packed at kStride.
std::vector<float> RunKernel(SkinKernel kernel, const std::vector<std::uint8_t>& source, const CMatrix44* matrices)
{
    const std::uint32_t count = static_cast<std::uint32_t>(source.size() / kStride);
    // No test expects 123, so a float the kernel fails to write shows up, the fourth components
    // included.
    std::vector<float> out(std::size_t(count) * 16, 123.0f);
    kernel(out.data(), source.data(), matrices, kStride, count);
    return out;
}

// Bone 0 moves by (1, 0, 0), bone 1 by (0, 2, 0) and turns a quarter about Y.
std::vector<CMatrix44> TwoBones()
{
    // Only one element of bone 0 is set below, so the default matrix has to be the identity.
    std::vector<CMatrix44> bones(2);
    bones[0](0, 3) = 1.0f;
    CTransform turned;
    turned.position = CVector3(0, 2, 0);
    turned.rotation.SetEuler(1.5707964f, 0.0f, 0.0f);
    turned.ToMatrix(bones[1]);
    return bones;
}

} // namespace

// With p = (1, 0, 0), bone 0 gives (2, 0, 0) and bone 1 gives y = 2. Weights of 0.25 and 0.25 must
// then give y = 0.5. A kernel that renormalised would give 1, and one that took the last weight as
// 1 - 0.25 = 0.75 would give 1.5.
TEST(SkinningKernels, InfluencesFollowTheirStoredWeights)
{
    const std::vector<CMatrix44> bones = TwoBones();
    const CVector3 p(1, 0, 0);
    // The expected points come from the same matrices the kernels get, so the test does not depend
    // on which way the quarter turn goes.
    const CVector3 at0 = bones[0].TransformPoint(p);
    const CVector3 at1 = bones[1].TransformPoint(p);
    struct SCase {
        const char* name;
        std::uint32_t influences;
        float w0, w1;
        CVector3 expected;
    };
    const SCase cases[] = {
        // One influence: the weight is not read.
        {"one bone, weight 0.5", 1, 0.5f, 0.0f, at0},
        {"two bones, halves", 2, 0.5f, 0.5f, (at0 + at1) * 0.5f},
        // Nothing renormalises: weights summing to 0.5 halve the result.
        {"two bones, sum 0.5", 2, 0.25f, 0.25f, (at0 + at1) * 0.25f},
        {"three bones, third unused", 3, 0.5f, 0.5f, (at0 + at1) * 0.5f},
        {"four bones, second only", 4, 0.0f, 1.0f, at1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The third and fourth slots name real bones but weigh 0, so the kernels for three and
        // four influences may read them without changing the sum.
        SVertex v{{p.x, p.y, p.z}, {c.w0, c.w1, 0.0f, 0.0f}, {0, 1, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
        for (SkinKernel kernel : {GetPortableSkinKernel(c.influences), GetSkinKernel(c.influences)}) {
            const std::vector<float> out = RunKernel(kernel, Pack({v}), bones.data());
            EXPECT_NEAR(out[0], c.expected.x, 1e-5f);
            EXPECT_NEAR(out[1], c.expected.y, 1e-5f);
            EXPECT_NEAR(out[2], c.expected.z, 1e-5f);
        }
    }
}

// The vertex sits at the origin, so with one influence its position becomes bone 1's bare
// translation (0, 2, 0). A direction that wrongly took the translation would show the same 2 in
// its y.
TEST(SkinningKernels, DirectionsTurnWithoutTranslationAndEveryFourthComponentIsZero)
{
    const std::vector<CMatrix44> bones = TwoBones();
    // Negative weights must not leave -0 in a fourth component.
    SVertex v{{0, 0, 0}, {-1.0f, -0.5f, -0.25f, -0.125f}, {1, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (std::uint32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        for (SkinKernel kernel : {GetPortableSkinKernel(k), GetSkinKernel(k)}) {
            const std::vector<float> out = RunKernel(kernel, Pack({v}), bones.data());
            for (int e = 0; e < 4; ++e) {
                EXPECT_EQ(out[4 * e + 3], 0.0f);
                // -0.0f compares equal to 0.0f, so the check above cannot tell them apart; only
                // the sign bit can.
                EXPECT_FALSE(std::signbit(out[4 * e + 3]));
            }
            // One influence ignores the weight of -1, so the plain matrix product is the expected
            // value. With more influences the negative weights would scale it.
            if (k == 1) {
                CVector3 normal;
                bones[1].TransformDirection(normal, CVector3(1, 0, 0));
                EXPECT_NEAR(out[4], normal.x, 1e-6f);
                EXPECT_NEAR(out[5], normal.y, 1e-6f);
                EXPECT_NEAR(out[6], normal.z, 1e-6f);
                EXPECT_NEAR(out[1], 2.0f, 1e-6f); // the position keeps the translation
            }
        }
    }
}

// Each direction is a different unit axis and each axis has its own scale, so swapping two fields
// puts a 2, 3 or 4 in the wrong place. Bone 0 takes the position (1, 1, 1) to (2 + 10, 3 + 20, 4 +
// 30) = (12, 23, 34). Averaged with the untouched (1, 1, 1), that is (6.5, 12, 17.5).
TEST(SkinningKernels, EachDirectionIsReadFromItsOwnField)
{
    // Bone 0 scales by (2, 3, 4) and moves by (10, 20, 30); bone 1 is the identity.
    std::vector<CMatrix44> bones(2);
    bones[0].m[0] = 2.0f;
    bones[0].m[5] = 3.0f;
    bones[0].m[10] = 4.0f;
    bones[0].m[3] = 10.0f;
    bones[0].m[7] = 20.0f;
    bones[0].m[11] = 30.0f;
    const SVertex v{{1, 1, 1}, {0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Position, normal, tangent, binormal; bone 0 alone, then half of each
    // (scale (1.5, 2, 2.5), move (5, 10, 15)); the third and fourth weigh 0.
    const float alone[16] = {12, 23, 34, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0};
    const float halves[16] = {6.5f, 12, 17.5f, 0, 1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2.5f, 0};
    for (std::uint32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        for (SkinKernel kernel : {GetPortableSkinKernel(k), GetSse3SkinKernel(k)}) {
            // The getter gives null when there is no SSE3 kernel to run; the portable one is still
            // checked.
            if (!kernel)
                continue;
            const std::vector<float> out = RunKernel(kernel, Pack({v}), bones.data());
            const float* expected = k == 1 ? alone : halves;
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(out[i], expected[i]) << "value " << i;
        }
    }
}

// The comparison is exact, without a tolerance, so both versions must round alike. Reordering the
// additions in one of them can be enough to fail here.
TEST(SkinningKernels, Sse3KernelsEqualThePortableOnes)
{
    if (!GetSse3SkinKernel(1))
        GTEST_SKIP() << "no SSE3 on this processor";
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<CMatrix44> bones(9);
    // Only the first twelve elements, the three rows that hold the axes and the translation, are
    // random; the last row keeps its default.
    for (CMatrix44& bone : bones)
        for (int i = 0; i < 12; ++i)
            bone.m[i] = value(random);
    // 257 is one more than a multiple of 2, 4 or 8, so a kernel working in such groups would have
    // a single vertex left over.
    std::vector<SVertex> vertices(257);
    for (SVertex& v : vertices) {
        for (float& x : v.position)
            x = value(random);
        for (float& w : v.weights)
            w = weight(random);
        // The remainder keeps each index below the nine bones; a larger one would read past the
        // matrices.
        for (std::uint8_t& b : v.bones)
            b = static_cast<std::uint8_t>(random() % bones.size());
        for (float* d : {v.normal, v.tangent, v.binormal})
            for (int i = 0; i < 3; ++i)
                d[i] = value(random);
    }
    const std::vector<std::uint8_t> source = Pack(vertices);
    for (std::uint32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const std::vector<float> portable = RunKernel(GetPortableSkinKernel(k), source, bones.data());
        const std::vector<float> sse3 = RunKernel(GetSse3SkinKernel(k), source, bones.data());
        ASSERT_EQ(portable.size(), sse3.size());
        for (std::size_t i = 0; i < portable.size(); ++i)
            ASSERT_EQ(portable[i], sse3[i]) << "value " << i;
    }
}
