/*
 * Checks the cache's transform handling on the recording device: which vertex constant registers a
 * setter uploads, in what order and with what values. Tests set matrices or texture coordinate
 * animations, then compare either the upload list from VertexUploads or the register contents with
 * products worked out by the test itself. An upload list covers everything since the last
 * ClearCalls, so the record is cleared before a new group of setters. Further tests cover clip
 * planes, screen-space matrices and the states left after drawing quads.
 */
#include "StateFixture.h"

#include <cmath>

namespace {

using namespace StateTest;

class TransformsTest : public CStateFixture {
protected:
    // (start register, count) of every vertex constant upload, oldest first.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> VertexUploads() const
    {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
        for (const Gfx::SRecordedCall& call : Calls("SetShaderConstantF")) {
            if (call.args[0] == static_cast<std::uint64_t>(Gfx::EShaderStage::Vertex))
                out.emplace_back(call.args[1], call.args[2]);
        }
        return out;
    }
};

using Uploads = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// A matrix with every element distinct, so that any product in the wrong
// order, a transposition or a row in the wrong register shows.
CMatrix44 MakeDistinct(float seed)
{
    CMatrix44 matrix;
    // i * i is taken before the remainder, so m[1] is seed + 0.75 while m[4] is seed + 2.0 (16 % 7
    // = 2, halved, plus 1.0); a transposed matrix therefore fails the comparison.
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = seed + static_cast<float>(i * i % 7) * 0.5f + static_cast<float>(i) * 0.25f;
    return matrix;
}

// The vertex registers reg .. reg + rows - 1 hold the matrix's rows 0 .. rows - 1.
void ExpectRegisterRows(const Gfx::CRecordingDevice& device, std::uint32_t reg, const CMatrix44& matrix,
                        int rows = 4)
{
    for (int row = 0; row < rows; ++row) {
        const float* values = device.GetConstantF(Gfx::EShaderStage::Vertex, reg + row);
        ASSERT_NE(values, nullptr);
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(values[column], matrix(row, column), 1e-3f) << "c" << reg + row << "." << column;
    }
}

void ExpectRegister(const Gfx::CRecordingDevice& device, std::uint32_t reg, float x, float y, float z, float w)
{
    const float* values = device.GetConstantF(Gfx::EShaderStage::Vertex, reg);
    ASSERT_NE(values, nullptr);
    const float expected[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-6f) << "c" << reg << "." << i;
}

void ExpectNear(const CMatrix44& a, const CMatrix44& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
}

TEST_F(TransformsTest, MatricesAndTheirRegisters)
{
    const CMatrix44 translation = CMatrix44::MakeTranslation({1.0f, 2.0f, 3.0f});
    cache.SetWorldMatrix(translation);
    // One world change reaches three places: the world matrix itself at c48, then
    // world-view-projection at c0 and world-view at c4, which both depend on it.
    EXPECT_EQ(VertexUploads(), (Uploads{{48, 4}, {0, 4}, {4, 4}}));
    ExpectNear(cache.GetViewWorld(), translation);

    device.ClearCalls();
    CMatrix44 projection;
    projection(0, 0) = 2.0f;
    cache.SetProjection(projection, 3, 0.5f, 100.0f);
    // The projection does not enter the world-view product, so c4 is not sent again; the depth
    // range at c8 and the projection at c17 follow instead.
    EXPECT_EQ(VertexUploads(), (Uploads{{0, 4}, {8, 1}, {17, 4}}));

    device.ClearCalls();
    const CMatrix44 view = CMatrix44::MakeTranslation({0.0f, 0.0f, -5.0f});
    cache.SetViewMatrix(view);
    ExpectNear(cache.GetViewWorld(), view * translation);
    EXPECT_EQ(VertexUploads(), (Uploads{{0, 4}, {4, 4}}));

    device.ClearCalls();
    cache.SetSecondWorldMatrix(translation);
    cache.SetReprojectionMatrix(projection);
    cache.SetSecondViewMatrix(view);
    // Three setters in a row: the second world sends c52 and both products that use it, the
    // reprojection just its own product at c9, and the second view both products again.
    EXPECT_EQ(VertexUploads(), (Uploads{{52, 4}, {9, 4}, {13, 3}, {9, 4}, {9, 4}, {13, 3}}));

    // The clip matrix is the transposed inverse of P x V.
    CMatrix44 inverse;
    // Plane coefficients need this form: if points move by M, the planes through them move by the
    // transposed inverse of M.
    ASSERT_TRUE((projection * view).Inverse(inverse));
    CMatrix44 expected;
    inverse.Transpose(expected);
    ExpectNear(cache.GetClipMatrix(), expected);
    // Setting a matrix from the stored one itself is safe.
    cache.SetWorldMatrix(cache.GetWorldMatrix());
    ExpectNear(cache.GetWorldMatrix(), translation);
}

TEST_F(TransformsTest, RegistersHoldTheProductsInTheirOrder)
{
    const CMatrix44 projection = MakeDistinct(1.0f);
    const CMatrix44 view = MakeDistinct(2.0f);
    const CMatrix44 world = MakeDistinct(3.0f);
    const CMatrix44 reprojection = MakeDistinct(4.0f);
    const CMatrix44 secondView = MakeDistinct(5.0f);
    const CMatrix44 secondWorld = MakeDistinct(6.0f);
    cache.SetProjection(projection, 1, 0.5f, 100.0f);
    cache.SetViewMatrix(view);
    cache.SetWorldMatrix(world);
    cache.SetReprojectionMatrix(reprojection);
    cache.SetSecondViewMatrix(secondView);
    cache.SetSecondWorldMatrix(secondWorld);
    cache.SetVSIntConstant(3);

    const CMatrix44 viewWorld = view * world;
    const CMatrix44 secondViewWorld = secondView * secondWorld;
    ExpectRegisterRows(device, Engine::kRegWorldViewProjection, projection * viewWorld);
    ExpectRegisterRows(device, Engine::kRegWorldView, viewWorld);
    // Near, far and their reciprocals: 1 / 0.5 = 2 and 1 / 100 = 0.01.
    ExpectRegister(device, Engine::kRegDepthRange, 0.5f, 100.0f, 2.0f, 0.01f);
    ExpectRegisterRows(device, Engine::kRegReprojection, reprojection * secondViewWorld);
    ExpectRegisterRows(device, Engine::kRegSecondWorldView, secondViewWorld, 3);
    ExpectRegisterRows(device, Engine::kRegProjection, projection);
    ExpectRegister(device, Engine::kRegIntConstant, 3.0f, 0.0f, 0.0f, 0.0f);
    ExpectRegisterRows(device, Engine::kRegWorld, world);
    ExpectRegisterRows(device, Engine::kRegSecondWorld, secondWorld);
    // The second view-world fills three registers only: c16 is untouched.
    ExpectRegister(device, Engine::kRegSecondWorldView + 3, 0.0f, 0.0f, 0.0f, 0.0f);

    // Stage 0's animation after the defaults: flag 0 and the identity's first three rows.
    cache.SetDefaultStates(4);
    ExpectRegister(device, Engine::kRegTexAnimFlags, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectRegisterRows(device, Engine::kRegTexAnimMatrices, CMatrix44(), 3);
    Engine::STexCoordAnim fixed;
    fixed.kind = 7;
    fixed.p[0] = 2.0f;
    fixed.p[1] = 3.0f;
    cache.SetTexCoordAnimation(2, fixed);
    ExpectRegister(device, Engine::kRegTexAnimFlags + 2, 1.0f, 0.0f, 0.0f, 0.0f);
    ExpectRegisterRows(device, Engine::kRegTexAnimMatrices + 6, cache.EvalAnimatedParam(fixed), 3);
    // A scale of 2 about the middle of the texture: the offset is 0.5 * (1 - 2) = -0.5, so the
    // coordinate 0.5 maps to 2 * 0.5 - 0.5 = 0.5.
    ExpectRegister(device, Engine::kRegTexAnimMatrices + 6, 2.0f, 0.0f, 0.0f, -0.5f);
}

TEST_F(TransformsTest, TexCoordAnimationsUseTheirOwnRegisters)
{
    Engine::STexCoordAnim scroll;
    scroll.kind = 1;
    scroll.p[0] = 0.5f;
    cache.GetFrameStats().UpdateStats(4.0f);
    // The scroll offset is speed times running time, 0.5 * 4 = 2, held in the last column.
    EXPECT_NEAR(cache.EvalAnimatedParam(scroll)(0, 3), 2.0f, 1e-6f);
    cache.SetTexCoordAnimation(7, scroll);
    // Stage 7 has its flag at 23 + 7 = 30 and its rows from 80 + 3 * 7 = 101.
    EXPECT_EQ(VertexUploads(), (Uploads{{30, 1}, {101, 3}}));
    cache.GetFrameStats().UpdateStats(1.0f);
    cache.SetTexCoordAnimation(7, scroll);
    // Setting the same animation again uploads nothing, even after a further UpdateStats, so the
    // total stays at two.
    EXPECT_EQ(VertexUploads().size(), 2u);

    // No stage's registers reach another's, the world matrices at c48 to c55,
    // the wind at c56 to c59 or the material and clear constants at c70 to c78.
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        const std::uint32_t flag = Engine::kRegTexAnimFlags + stage;
        const std::uint32_t first = Engine::kRegTexAnimMatrices + 3 * stage;
        EXPECT_TRUE(flag < Engine::kRegWorld && flag > Engine::kRegIntConstant);
        EXPECT_TRUE(first > 78 && first + 3 <= Gfx::kVertexConstantCount);
    }

    Engine::STexCoordAnim spin;
    spin.kind = 2;
    ExpectNear(cache.EvalAnimatedParam(spin), CMatrix44());
    // Dividing by the running time makes the angle p[0] * time a quarter turn. This relies on the
    // UpdateStats calls above having made that time non-zero.
    spin.p[0] = 3.14159265f / 2.0f / cache.GetFrameStats().GetRunningTime();
    const CMatrix44 quarter = cache.EvalAnimatedParam(spin);
    EXPECT_NEAR(quarter(0, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(quarter(0, 1), -1.0f, 1e-5f);
    // Turning about (0.5, 0.5) gives u' = 0.5 - (v - 0.5) = 1 - v, hence the factor -1 for v and
    // an offset of 1.
    EXPECT_NEAR(quarter(0, 3), 1.0f, 1e-5f);

    Engine::STexCoordAnim fixed;
    fixed.kind = 7;
    fixed.p[0] = 1.0f;
    fixed.p[1] = 1.0f;
    device.ClearCalls();
    cache.SetTexCoordAnimation(0, fixed);
    EXPECT_EQ(VertexUploads(), (Uploads{{23, 1}, {80, 3}}));
    Engine::STexCoordAnim none;
    cache.SetTexCoordAnimation(0, none);
    EXPECT_EQ(VertexUploads().size(), 2u);
}

TEST_F(TransformsTest, AtMostFourClipPlanes)
{
    for (int i = 0; i < 5; ++i)
        cache.PushClipPlane(CPlane({0.0f, 1.0f, 0.0f}, static_cast<float>(i)));
    // The fifth push finds four planes in place and is dropped without a device call.
    EXPECT_EQ(cache.GetClipPlaneCount(), 4u);
    EXPECT_EQ(Count("SetClipPlane"), 4u);
    cache.PopClipPlane();
    // The enable mask has one bit per active plane, (1 << count) - 1: 15 for four planes, back to
    // 7 after the pop.
    EXPECT_EQ(StateValues(Gfx::ERenderState::ClipPlaneEnable), (std::vector<std::uint64_t>{1, 3, 7, 15, 7}));
    // Three planes are left for five pops, so the last two meet an empty stack and must not take
    // the unsigned count below zero.
    for (int i = 0; i < 5; ++i)
        cache.PopClipPlane();
    EXPECT_EQ(cache.GetClipPlaneCount(), 0u);
}

TEST_F(TransformsTest, ScreenSpaceMatrices)
{
    cache.SetTargetViewport(1280, 720);
    const CMatrix44& pixels = cache.GetScreenProjection();
    const CVector4 topLeft = pixels.TransformVector4({0.0f, 0.0f, 0.0f, 1.0f});
    const CVector4 bottomRight = pixels.TransformVector4({1280.0f, 720.0f, 0.0f, 1.0f});
    // Pixel edges land on the clip edges: the layer has no half-pixel offset.
    EXPECT_NEAR(topLeft.x, -1.0f, 1e-6f);
    EXPECT_NEAR(topLeft.y, 1.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.x, 1.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.y, -1.0f, 1e-6f);
    // A viewport change rebuilds it.
    cache.SetTargetViewport(100, 100);
    EXPECT_NEAR(cache.GetScreenProjection()(0, 0), 0.02f, 1e-7f);

    const CMatrix44 toTexture = Engine::CRasterizerStateCache::MakeScreenToTextureMatrix(512.0f, 512.0f);
    const CVector4 a = toTexture.TransformVector4({-1.0f, 1.0f, 0.0f, 1.0f});
    const CVector4 b = toTexture.TransformVector4({1.0f, -1.0f, 0.0f, 1.0f});
    // Clip x and y in -1..1 become texture coordinates 0..1 with y flipped. A half-texel shift at
    // 512 would be about 0.00098, well above these tolerances.
    EXPECT_NEAR(a.x, 0.0f, 1e-7f);
    EXPECT_NEAR(a.y, 0.0f, 1e-7f);
    EXPECT_NEAR(b.x, 1.0f, 1e-6f);
    EXPECT_NEAR(b.y, 1.0f, 1e-6f);
    const CMatrix44 part = Engine::CRasterizerStateCache::MakeViewportToTextureMatrix(0.25f, 0.0f, 0.5f, 0.5f, 64, 64);
    EXPECT_NEAR(part.TransformVector4({1.0f, 1.0f, 0.0f, 1.0f}).x, 1.0f, 1e-6f);
}

TEST_F(TransformsTest, QuadsRestoreTheirStates)
{
    resources.AddShader(Gfx::EShaderStage::Vertex, 1, Gfx::ShaderId{1});
    resources.AddShader(Gfx::EShaderStage::Pixel, 2, Gfx::ShaderId{2});
    cache.SetVertexShader(1);
    cache.SetPixelShader(2);
    // Cull mode and world matrix get values of the test's own; depth test and depth function stay
    // as the fixture's default states left them. All four must read the same after both draws.
    cache.SetCullMode(1);
    const CMatrix44 world = CMatrix44::MakeTranslation({4.0f, 0.0f, 0.0f});
    cache.SetWorldMatrix(world);
    cache.DrawScreenQuad(CColor(1.0f, 0.0f, 0.0f, 1.0f));
    cache.DrawFullScreenQuad(1.0f, 1.5f, 10.0f);
    const auto draws = Calls("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 2u);
    // Two triangles make a quad; the next argument is the vertex stride in bytes, which differs
    // between the two quads.
    EXPECT_EQ(draws[0].args[1], 2u);
    EXPECT_EQ(draws[0].args[2], 24u);
    EXPECT_EQ(draws[1].args[2], 28u);
    EXPECT_EQ(cache.GetCullMode(), 1u);
    EXPECT_TRUE(cache.GetDepthTest());
    EXPECT_EQ(cache.GetDepthFunction(), 3u);
    ExpectNear(cache.GetWorldMatrix(), world);
}

} // namespace
