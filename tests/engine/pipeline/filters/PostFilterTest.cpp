// The post filters beside HDR and bloom on the recording device: what each
// needs before it draws, the sun rays' suppressions and composition, the
// constants and stages of each pass, the lookup-table rule, the heat
// cylinder and scroll, and the fog-of-war mapping and states.

#include "core/math/Matrix44.h"
#include "engine/device/EngineManagers.h"
#include "engine/pipeline/filters/BloomFilter.h"
#include "engine/pipeline/filters/FogOfWarFilter.h"
#include "engine/pipeline/filters/HDRFilter.h"
#include "engine/pipeline/filters/HeatDistortionFilter.h"
#include "engine/pipeline/filters/LookFilters.h"
#include "engine/pipeline/filters/SceneFilters.h"
#include "engine/pipeline/filters/SunRaysFilter.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/filters/PostFilterTestUtil.h"
#include "tests/support/StandinLog.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/DirectionalLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace Engine;
using PostFilterTest::ExpectRegister;
using PostFilterTest::SDraw;
namespace Gfx = Platform::Gfx;

namespace {

// Runs post filters on a recording device and compares the draws that Replay returns with the
// expected shaders, targets, textures, registers and render states. The device tests share one
// rhythm: set up the environment or the rasterizer, call Begin, Run a filter, then replay what was
// recorded. The fixture adds a camera with fixed planes and field of view, and later expectations
// are computed from those numbers. Tests that need no device call the free functions for the heat
// mesh, heat scroll, distance range and fog mapping directly. The filter tests then reuse some of
// those functions to build their expected registers.
class PostFiltersTest : public PostFilterTest::CPostFilterFixture {
protected:
    // The base fixture goes first because the rasterizer used below comes from it. The camera's
    // numbers are part of the tests' expectations: 0.5 and 50 reappear in the heat and fog
    // registers, half of 50 is the sun's distance, and tan(0.9 / 2) gives the heat pass its
    // extents. Changing one here means changing them there.
    void SetUp() override
    {
        CPostFilterFixture::SetUp();
        environment = rasterizer->GetEnvironmentManager();
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(50.0f);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
    }
    void TearDown() override
    {
        // The camera was built on the fixture's rasterizer, so it is destroyed before the base
        // fixture is torn down.
        camera.reset();
        TestSupport::StopStandinLog();
        CPostFilterFixture::TearDown();
    }
    // Moves the camera and repeats the Update and Apply steps of SetUp in the same order, so the
    // matrices a test reads afterwards belong to the new position.
    void PlaceCamera(const CVector3& position)
    {
        camera->SetPosition(position);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
    }
    // For tests that care about how many draws there were, not what they bound. It counts what was
    // recorded since Begin, so several Runs after one Begin are counted together.
    std::size_t DrawCount() { return Replay().size(); }

    // Borrowed from the rasterizer and not deleted here. Tests write its public fields directly to
    // steer the sun, heat and fog filters.
    CEnvironmentManager* environment = nullptr;
    std::unique_ptr<CCamera> camera;
};

// Drives each filter through a table: one run per required frame buffer with that one set to null,
// then one run with the full set. A filter with two spares is thus run three times, with missing
// equal to 0, 1 and 2.
TEST_F(PostFiltersTest, AFilterMissingAFrameBufferItNeedsDrawsNothing)
{
    CFrameBuffer* q0 = quarters[0];
    CFrameBuffer* q1 = quarters[1];
    CFrameBuffer* o0 = octs[0];
    CFrameBuffer* o1 = octs[1];
    CFrameBuffer* h0 = halves[0];
    CFrameBuffer* h1 = halves[1];
    const struct {
        const char* name;
        std::function<CFilter*(CRasterizer*)> make;
        // The frame buffers the filter takes; each is left out in turn.
        std::vector<CFrameBuffer*> spares;
        // True for the filters that are handed the camera. The others get null, so their last run
        // also shows that they draw without one.
        bool camera;
    } cases[] = {
        {"HDR", [](CRasterizer* r) { return new CHDRFilter(r); }, {q0, q1, o0, o1}, false},
        {"bloom", [](CRasterizer* r) { return new CBloomFilter(r); }, {q0, q1, o0, o1}, false},
        {"sun rays", [](CRasterizer* r) { return new CSunRaysFilter(r); }, {h0, h1}, true},
        {"motion blur", [](CRasterizer* r) { return new CMotionBlurFilter(r); }, {h0, h1}, false},
        {"depth of field", [](CRasterizer* r) { return new CDOFFilter(r); }, {h0, h1}, true},
        {"lerp", [](CRasterizer* r) { return new CLerpFilter(r); }, {h0}, false},
    };
    // The sun is placed against this axis, so -z puts it on the +z side, in front of the camera.
    // With the opposite sign the sun rays would be suppressed, and the final run would fail for a
    // reason unrelated to frame buffers.
    environment->SetSunDirection(CVector3(0, 0, -1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFilter> filter(c.make(rasterizer));
        ASSERT_TRUE(filter->Create());
        // Runs the filter with the spare at index missing left out. An index equal to the number
        // of spares matches none of them, so everything is supplied. Slots beyond the filter's own
        // list stay null: lerp fills the first and leaves three empty.
        auto run = [&](std::size_t missing) {
            CFrameBuffer* spares[4] = {};
            for (std::size_t i = 0; i < c.spares.size(); ++i)
                spares[i] = i == missing ? nullptr : c.spares[i];
            Begin();
            filter->Run(source, destination, spares[0], spares[1], spares[2], spares[3], gbuffer.get(),
                        c.camera ? camera.get() : nullptr);
            return DrawCount();
        };
        for (std::size_t missing = 0; missing < c.spares.size(); ++missing)
            EXPECT_EQ(run(missing), 0u) << "without spare " << missing;
        // The control run: with everything supplied the filter must draw, which shows that the
        // zeros above come from the absent buffer and not from some other missing input.
        EXPECT_GT(run(c.spares.size()), 0u);
    }
    // The HDR filter keeps its first frame for a frame that was drawn.
    CHDRFilter hdr(rasterizer);
    ASSERT_TRUE(hdr.Create());
    // The fourth buffer is null, so this Run draws nothing, and the first-frame flag must survive
    // it.
    hdr.Run(source, destination, q0, q1, o0, nullptr);
    EXPECT_TRUE(hdr.IsFirstFrame());
}

// Each row departs from a visible sun (white, strength 0.3, axis -z) in one respect: its place,
// its colour or its strength. The tolerance rows use 5e-6, including a negative strength, to show
// that the checks are not exact comparisons with zero.
TEST_F(PostFiltersTest, SunRaysAreSuppressedByTheirColourStrengthAndPlace)
{
    CSunRaysFilter rays(rasterizer);
    ASSERT_TRUE(rays.Create());
    const std::uint64_t copy = PixelShaderOf("Shaders/Simple.ps");
    const struct {
        const char* name;
        CColor color;
        float strength;
        CVector3 axis; // the sun light's world z; the sun is drawn against it
    } cases[] = {
        {"behind the camera", {1, 1, 1, 1}, 0.3f, {0, 0, 1}},
        {"black", {0, 0, 0, 1}, 0.3f, {0, 0, -1}},
        {"nothing", {0, 0, 0, 0}, 0.3f, {0, 0, -1}},
        {"within the tolerance of black", {5e-6f, 0, 0, 1}, 0.3f, {0, 0, -1}},
        {"no strength", {1, 1, 1, 1}, 0.0f, {0, 0, -1}},
        {"strength within the tolerance", {1, 1, 1, 1}, -5e-6f, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the sun's inputs are set again for every row, since the environment keeps its values
        // from one row to the next. The intensity stays at 1 so that the row's tint alone decides
        // the colour.
        environment->GetSun()->SetDiffuseTint(c.color);
        environment->SetSunLightIntensity(1.0f);
        environment->lightShaftsIntensity = c.strength;
        environment->SetSunDirection(c.axis);
        // Not in place: the source is copied.
        Begin();
        // The destination draws into the texture full, while the input is another texture.
        // Suppressing the rays must therefore still move the image across, or the next pass would
        // read stale contents.
        rays.Run(source, destination, halves[0], halves[1], nullptr, nullptr, nullptr, camera.get());
        std::vector<SDraw> draws = Replay();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].pixelShader, copy);
        EXPECT_EQ(draws[0].target, Surface(full));
        EXPECT_EQ(draws[0].textures[0], Texture(source));
        // In place: nothing.
        Begin();
        // Here the input is the destination's own texture, so the image is already where it
        // belongs and even the copy is left out.
        rays.Run(full, destination, halves[0], halves[1], nullptr, nullptr, nullptr, camera.get());
        EXPECT_EQ(DrawCount(), 0u);
    }
}

// Checks the sun's place first in the world, then on the screen, then in the shader's registers,
// and follows the four passes for both ways of composing the result.
TEST_F(PostFiltersTest, SunRaysRadiateFromWhereTheSunIsDrawn)
{
    // The camera stands ahead of the world origin, which is behind it; the
    // sun is drawn half the far distance against its light's z axis.
    PlaceCamera(CVector3(0, 0, 10));
    environment->GetSun()->SetDiffuseTint(CColor(1.0f, 0.8f, 0.6f, 1.0f));
    environment->SetSunLightIntensity(2.0f);
    environment->lightShaftsIntensity = 0.4f;
    environment->SetSunDirection(CVector3(0.0f, -0.6f, -0.8f));
    // Half the far distance is 25. Going against the axis (0, -0.6, -0.8) from (0, 0, 10) gives
    // (0, 0 + 25 * 0.6, 10 + 25 * 0.8) = (0, 15, 30). Measured from the world origin instead, z
    // would be 20, which is why the camera was moved.
    const CVector3 sun = ComputeSunPosition(camera->GetWorldPosition(), environment->GetSunDirection(), 50.0f);
    EXPECT_FLOAT_EQ(sun.x, 0.0f);
    EXPECT_FLOAT_EQ(sun.y, 15.0f);
    EXPECT_FLOAT_EQ(sun.z, 30.0f);
    const CVector4 clip = camera->GetViewProjectionMatrix().TransformVector4(CVector4(sun.x, sun.y, sun.z, 1));
    const CVector4 screen = ComputeSunScreenPosition(clip);
    // Sun and camera share x = 0, so the sun lies on the vertical centre line.
    EXPECT_NEAR(screen.x, 0.5f, 1e-5f);
    EXPECT_LT(screen.y, 0.5f); // above the middle, v down

    CSunRaysFilter rays(rasterizer);
    ASSERT_TRUE(rays.Create());
    const struct {
        const char* name;
        std::int32_t source;
    } cases[] = {{"composed", source}, {"in place", full}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Marker values that differ from the additive blend of the in-place pass. They are read
        // back at the end of the loop to show that the filter restores the caller's blend.
        rasterizer->SetBlendFunc(2, 3);
        Begin();
        rays.Run(c.source, destination, halves[0], halves[1], nullptr, nullptr, nullptr, camera.get());
        const std::vector<SDraw> draws = Replay();
        // The environment's sun is off: its halo adds no draw of its own.
        ASSERT_EQ(draws.size(), 4u);
        // The scene down-sampled, laid in black over the sun, smeared, then added.
        EXPECT_EQ(draws[0].target, SurfaceOf(halves[1]));
        // The two half-size buffers take turns: this pass reads the second and writes the first,
        // and the smear then writes the second again. No pass may sample the texture it draws to,
        // which is why two are needed.
        EXPECT_EQ(draws[1].target, SurfaceOf(halves[0]));
        EXPECT_EQ(draws[1].textures[0], Texture(TextureOf(halves[1])));
        EXPECT_EQ(draws[2].pixelShader, PixelShader(rays.GetPixelShader()));
        EXPECT_EQ(draws[2].target, SurfaceOf(halves[1]));
        ExpectRegister(draws[2].PS(0), screen.x, screen.y, screen.z, 1.0f);
        // The tint times the sun's intensity of 2: 1.0, 0.8 and 0.6 become 2.0, 1.6 and 1.2, and
        // alpha is scaled likewise from 1 to 2.
        ExpectRegister(draws[2].PS(1), 2.0f, 1.6f, 1.2f, 2.0f);
        ExpectRegister(draws[2].PS(2), 0.4f, 0.8f, 0.9f, 0.0f);
        const SDraw& last = draws[3];
        EXPECT_EQ(last.target, Surface(full));
        // In place, the scene is already in the target and cannot be sampled while it is drawn to,
        // so the rays are added by One/One blending with the plain copy shader. Otherwise a shader
        // reads scene and rays as two textures and writes their composition.
        if (c.source == full) {
            EXPECT_EQ(last.pixelShader, PixelShaderOf("Shaders/Simple.ps"));
            EXPECT_EQ(last.textures[0], Texture(TextureOf(halves[1])));
            EXPECT_EQ(last.State(Gfx::ERenderState::SrcBlend), static_cast<std::uint64_t>(Gfx::EBlend::One));
            EXPECT_EQ(last.State(Gfx::ERenderState::DestBlend), static_cast<std::uint64_t>(Gfx::EBlend::One));
        } else {
            EXPECT_EQ(last.pixelShader, PixelShaderOf("Shaders/ApplySunRays.ps"));
            EXPECT_EQ(last.textures[0], Texture(source));
            EXPECT_EQ(last.textures[1], Texture(TextureOf(halves[1])));
        }
        EXPECT_EQ(rasterizer->GetBlendSource(), 2u);
        EXPECT_EQ(rasterizer->GetBlendDest(), 3u);
    }
}

// Checks three filters in turn, each with its own Begin, so that the draw indices start again at
// zero for each.
TEST_F(PostFiltersTest, SceneFiltersBindTheirStagesAndConstants)
{
    // A source twice as wide as high shows which constants follow the width.
    const float w = static_cast<float>(kWidth);
    const float h = static_cast<float>(kHeight);

    CEdgeAAFilter edge(rasterizer);
    ASSERT_TRUE(edge.Create());
    Begin();
    edge.Run(source, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get());
    std::vector<SDraw> draws = Replay();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].textures[0], Texture(source));
    EXPECT_EQ(draws[0].textures[1], Texture(gbuffer->GetDepth()));
    EXPECT_EQ(draws[0].textures[2], Texture(gbuffer->GetNormal()));
    // The size of one texel of the source, separately for width and height.
    ExpectRegister(draws[0].PS(0), 1 / w, 1 / h, 0, 0);

    CMotionBlurFilter motion(rasterizer);
    ASSERT_TRUE(motion.Create());
    Begin();
    motion.Run(source, destination, halves[0], halves[1], nullptr, nullptr, gbuffer.get());
    draws = Replay();
    // The first draw takes the material properties into the first half-size buffer, and the last
    // reads that buffer back beside the scene. Both ends are pinned down here; of the two draws
    // between them just the count is checked.
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].textures[0], Texture(gbuffer->GetMaterialProps()));
    EXPECT_EQ(draws[0].target, SurfaceOf(halves[0]));
    EXPECT_EQ(draws[3].textures[0], Texture(source));
    EXPECT_EQ(draws[3].textures[1], Texture(TextureOf(halves[0])));
    EXPECT_EQ(draws[3].textures[2], Texture(gbuffer->GetHalfDepth()));
    ExpectRegister(draws[3].PS(0), 1, 0, 0, 0);

    CDOFFilter dof(rasterizer);
    ASSERT_TRUE(dof.Create());
    Begin();
    dof.Run(source, destination, halves[0], halves[1], nullptr, nullptr, gbuffer.get(), camera.get());
    draws = Replay();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].target, SurfaceOf(halves[0]));
    EXPECT_EQ(draws[1].textures[1], Texture(TextureOf(halves[0])));
    EXPECT_EQ(draws[1].textures[2], Texture(gbuffer->GetDepth()));
    EXPECT_EQ(draws[1].textures[3], Texture(textures->GetNoiseTexture()));
    ExpectRegister(draws[1].PS(0), 1, 100, camera->GetDepthOfFieldFocus(), 50);
    // Both components divide by the width, so the offsets do not follow the height. On a square
    // source 8 / w and 8 / h would be equal and a mix-up would pass unnoticed.
    ExpectRegister(draws[1].PS(1), 8 / w, 8 / w, 0, 0);
    // These, in contrast, follow both dimensions, at a quarter of each.
    ExpectRegister(draws[1].PS(2), 0.25f * w, 0.25f * h, 0, 0);
    // Neither filter takes the camera's absence or the G-buffer's lightly.
    Begin();
    // Two refusals are recorded under one Begin: depth of field without a camera and edge
    // smoothing without a G-buffer. A draw from either would make the count non-zero.
    dof.Run(source, destination, halves[0], halves[1], nullptr, nullptr, gbuffer.get(), nullptr);
    edge.Run(source, destination);
    EXPECT_EQ(DrawCount(), 0u);
}

// The wrong sizes include the right one turned on its side and widths just below and well above
// 256, so a test of the area or of a minimum size would not be enough to pass.
TEST_F(PostFiltersTest, OnlyA256By16LookupTableGrades)
{
    CColorGradingFilter grading(rasterizer);
    ASSERT_TRUE(grading.Create());
    EXPECT_FALSE(grading.HasValidLUT());
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        bool valid;
    } sizes[] = {{256, 16, true}, {16, 256, false}, {256, 32, false}, {128, 16, false}, {255, 16, false}, {512, 16, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const std::string name = "Table" + std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::int32_t lut = Target(name.c_str(), size.width, size.height);
        // The count before the filter takes the table. Comparing with it avoids assuming how many
        // references the fixture itself holds.
        const std::int32_t references = textures->GetResource(lut)->GetRefCount();
        grading.SetLUT(lut);
        // Setting the same table twice must add one reference, not two; otherwise the single
        // release below would leave one behind.
        grading.SetLUT(lut);
        EXPECT_EQ(textures->GetResource(lut)->GetRefCount(), references + 1);
        EXPECT_EQ(grading.HasValidLUT(), size.valid);
        Begin();
        grading.Run(source, destination);
        const std::vector<SDraw> draws = Replay();
        // A table of the wrong size is still held and counted, but Run draws nothing with it.
        ASSERT_EQ(draws.size(), size.valid ? 1u : 0u);
        if (size.valid) {
            EXPECT_EQ(draws[0].textures[1], Texture(lut));
        }
        // Passing -1 clears the table and gives back its reference, so the count returns to where
        // it began.
        grading.SetLUT(-1);
        EXPECT_EQ(textures->GetResource(lut)->GetRefCount(), references);
        EXPECT_FALSE(grading.HasValidLUT());
    }
    // The shipped neutral table passes the rule.
    const std::int32_t neutral = textures->Load("Textures/Engine/ColorGrading/ColorGradingDefault.tex");
    ASSERT_NE(neutral, -1);
    handles.push_back(neutral);
    grading.SetLUT(neutral);
    EXPECT_TRUE(grading.HasValidLUT());
    grading.ReleaseLUT();
    EXPECT_EQ(grading.GetLUT(), -1);
}

// Without a second image there is nothing to blend towards, so the filter draws nothing, not even
// a copy of the source. With one, the factor is repeated in all four components of the register.
TEST_F(PostFiltersTest, LerpNeedsItsSecondImage)
{
    CLerpFilter lerp(rasterizer);
    ASSERT_TRUE(lerp.Create());
    lerp.SetFactor(0.375f);
    Begin();
    lerp.Run(source, destination);
    EXPECT_EQ(DrawCount(), 0u);
    Begin();
    lerp.Run(source, destination, halves[1]);
    const std::vector<SDraw> draws = Replay();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].textures[0], Texture(source));
    EXPECT_EQ(draws[0].textures[1], Texture(TextureOf(halves[1])));
    ExpectRegister(draws[0].PS(0), 0.375f, 0.375f, 0.375f, 0.375f);
}

TEST_F(PostFiltersTest, CellLooksLoadTheirTexturesAndSizeTheirCells)
{
    const float w = static_cast<float>(kWidth);
    const float h = static_cast<float>(kHeight);
    CAsciiFilter ascii(rasterizer);
    CRetroFilter retro(rasterizer);
    const struct {
        const char* name;
        CCellLookFilter* filter;
        std::uint32_t textureWidth;
        std::uint32_t textureHeight;
        // The cell's side in source pixels, used both ways in the register check below: the first
        // two components are the number of cells across and down, the last two the size of one
        // cell in texture coordinates. Each pair is the reciprocal of the other.
        float cell;
    } cases[] = {{"ASCII", &ascii, 64, 8, 8}, {"retro", &retro, 4, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.filter->Create());
        EXPECT_EQ(textures->GetTextureSize(c.filter->GetLookTexture()),
                  (std::pair<std::uint32_t, std::uint32_t>(c.textureWidth, c.textureHeight)));
        Begin();
        // A null destination is accepted here and still gives one draw, unlike in the fog-of-war
        // filter, which then draws nothing.
        c.filter->Run(source, nullptr);
        const std::vector<SDraw> draws = Replay();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].textures[1], Texture(c.filter->GetLookTexture()));
        ExpectRegister(draws[0].PS(0), w / c.cell, h / c.cell, c.cell / w, c.cell / h);
    }
    Begin();
    ascii.Run(source, nullptr);
    // The ASCII texture is 64 texels wide with cells of 8, so it holds 64 / 8 = 8 of them, and
    // each takes 1 / 8 = 0.125 of its width.
    ExpectRegister(Replay().at(0).PS(1), 8.0f, 0.125f, 0, 0);
}

TEST(HeatMeshTest, ThreeRingsClosedByFans)
{
    std::uint8_t vertices[kHeatVertexCount * kHeatVertexBytes];
    std::uint16_t indices[kHeatIndexCount];
    // Fills the indices with 65535 so that any entry the builder leaves unwritten fails the range
    // check at the end.
    std::memset(indices, 0xFF, sizeof(indices));
    BuildHeatMesh(vertices, indices);
    // Reads a float by copying its bytes, as the buffer is raw storage with no promise of float
    // alignment. In each vertex the position starts at byte 0, the packed colour at 12 and the
    // texture coordinates at 16.
    auto floatAt = [&](std::uint32_t vertex, std::uint32_t offset) {
        float value;
        std::memcpy(&value, vertices + vertex * kHeatVertexBytes + offset, 4);
        return value;
    };
    const struct {
        float y;
        float v;
        // The outer rings differ from the middle one just in the high byte, 00 against FF; the
        // remaining bytes are all ones.
        std::uint32_t color;
    } rings[] = {{-1, -2, 0x00FFFFFFu}, {0, 0, 0xFFFFFFFFu}, {1, 2, 0x00FFFFFFu}};
    for (std::uint32_t ring = 0; ring < 3; ++ring)
        for (std::uint32_t i = 0; i < kHeatRingVertices; ++i) {
            SCOPED_TRACE(testing::Message() << "ring " << ring << " vertex " << i);
            const std::uint32_t n = ring * kHeatRingVertices + i;
            // Twelve steps make the full circle. Vertex 3, for example, has theta = pi / 2, so x =
            // 1, z = 0 and u = 8 * 3 / 12 = 2.
            const double theta = 2.0 * 3.14159265358979323846 * i / 12.0;
            EXPECT_NEAR(floatAt(n, 0), std::sin(theta), 1e-6);
            EXPECT_EQ(floatAt(n, 4), rings[ring].y);
            EXPECT_NEAR(floatAt(n, 8), std::cos(theta), 1e-6);
            std::uint32_t color;
            std::memcpy(&color, vertices + n * kHeatVertexBytes + 12, 4);
            EXPECT_EQ(color, rings[ring].color);
            EXPECT_FLOAT_EQ(floatAt(n, 16), 8.0f * i / 12.0f);
            EXPECT_EQ(floatAt(n, 20), rings[ring].v);
        }
    // The seam: vertex 0 and 12 of a ring share their place.
    EXPECT_NEAR(floatAt(0, 0), floatAt(12, 0), 1e-6);
    EXPECT_NEAR(floatAt(0, 8), floatAt(12, 8), 1e-6);

    // The lower fan turns around vertex 0. The twelve distinct corners of a ring need 10
    // triangles, or 30 indices, which is where the first wall starts.
    const std::uint16_t start[] = {0, 2, 1, 0, 3, 2};
    EXPECT_TRUE(std::equal(std::begin(start), std::end(start), indices));
    // The first quad between rings one and two, after the 10 fan triangles.
    const std::uint16_t quad[] = {0, 1, 14, 0, 14, 13};
    EXPECT_TRUE(std::equal(std::begin(quad), std::end(quad), indices + 30));
    // The same quad one ring higher, each index 13 larger. It comes after the 12 quads of the
    // lower wall, 12 * 6 = 72 indices later.
    const std::uint16_t upper[] = {13, 14, 27, 13, 27, 26};
    EXPECT_TRUE(std::equal(std::begin(upper), std::end(upper), indices + 30 + 72));
    // The last triangle of the upper fan, around vertex 26, the third ring's first. Its corners
    // run in the opposite order to the lower fan's, as the two caps face opposite ways.
    const std::uint16_t end[] = {26, 36, 37};
    EXPECT_TRUE(std::equal(std::begin(end), std::end(end), indices + kHeatIndexCount - 3));
    for (std::uint16_t index : indices)
        EXPECT_LT(index, kHeatVertexCount);
}

// The rows stress the wrap differently: many small steps, steps of several whole turns, steps near
// zero, and products so large that a float has no fraction left. The tiny negative speed matters
// most: 1 - 1e-8 rounds to exactly 1.0f, which lies outside the range.
TEST(HeatScrollTest, OffsetsStayInTheUnitRange)
{
    const struct {
        float speed[2];
        float dt;
        std::uint32_t frames;
    } cases[] = {
        {{0.0f, -0.05f}, 1.0f / 60.0f, 200000}, {{3.7f, -11.3f}, 0.25f, 5000}, {{1e-8f, -1e-8f}, 1.0f, 1000},
        {{0.5f, -0.5f}, 1e6f, 3},               {{-0.3f, 0.3f}, 1e30f, 2},
    };
    for (const auto& c : cases) {
        float offset[2] = {0.0f, 0.0f};
        for (std::uint32_t frame = 0; frame < c.frames; ++frame) {
            AdvanceHeatScroll(offset, c.speed, c.dt);
            // ASSERT stops at the first bad frame; EXPECT could print a message for each of up to
            // 200000.
            ASSERT_GE(offset[0], 0.0f) << frame;
            ASSERT_LT(offset[0], 1.0f) << frame;
            ASSERT_GE(offset[1], 0.0f) << frame;
            ASSERT_LT(offset[1], 1.0f) << frame;
        }
    }
    float offset[2] = {0.9f, 0.1f};
    const float speed[2] = {0.5f, -0.5f};
    // 0.9 + 0.5 * 0.5 = 1.15 wraps to 0.15, and 0.1 - 0.5 * 0.5 = -0.15 wraps up to 0.85.
    AdvanceHeatScroll(offset, speed, 0.5f);
    EXPECT_NEAR(offset[0], 0.15f, 1e-6f);
    EXPECT_NEAR(offset[1], 0.85f, 1e-6f);
}

TEST(HeatRangeTest, EqualDistancesGiveAFiniteStep)
{
    float c2[4];
    // The second component is the reciprocal of the distance between start and end, 1 / (101 - 1)
    // = 0.01; the other values pass through unchanged.
    ComputeHeatRangeConstant(1.0f, 101.0f, 0.0f, 1.0f, c2);
    ExpectRegister(c2, 1.0f, 0.01f, 0.0f, 1.0f);
    // The environment's clamps let end equal start.
    ComputeHeatRangeConstant(20.0f, 20.0f, 0.25f, 0.75f, c2);
    EXPECT_TRUE(std::isfinite(c2[1]));
    // With no distance left the divisor is held at 1e-5, which gives 1e5 instead of an infinity.
    EXPECT_FLOAT_EQ(c2[1], 1e5f);
}

TEST_F(PostFiltersTest, HeatDistortionScrollsAndDrawsItsCylinder)
{
    CHeatDistortionFilter heat(rasterizer);
    ASSERT_TRUE(heat.Create());
    environment->heatParams[0] = 0.5f;
    // Start and end are equal on purpose, so the guarded step of 1e5 is also seen in the register
    // that reaches the shader.
    environment->heatParams[1] = 20.0f;
    environment->heatParams[2] = 20.0f;
    environment->heatParams[3] = 0.25f;
    environment->heatParams[4] = 0.75f;
    environment->heatScroll[0] = 0.3f;
    environment->heatScroll[1] = -0.7f;
    // Makes the frame half a second long. The offsets then become 0.3 * 0.5 = 0.15 and -0.7 * 0.5
    // = -0.35, which wraps to 0.65.
    rasterizer->GetFrameStats().UpdateStats(0.5f);
    // Kept to compare after the run, since the filter draws with the depth test off and its own
    // cull mode and must put both back.
    const std::uint32_t cull = rasterizer->GetCullMode();
    const bool depthTest = rasterizer->GetDepthTest();
    Begin();
    heat.Run(source, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get(), camera.get());
    const std::vector<SDraw> draws = Replay();
    ASSERT_EQ(draws.size(), 1u);
    const SDraw& draw = draws[0];
    EXPECT_TRUE(draw.indexed);
    EXPECT_NEAR(heat.GetOffsetU(), 0.15f, 1e-6f);
    EXPECT_NEAR(heat.GetOffsetV(), 0.65f, 1e-6f);
    ExpectRegister(draw.VS(74), heat.GetOffsetU(), heat.GetOffsetV(), 0, 0);
    const CMatrix44 screen = CRasterizerStateCache::MakeScreenToTextureMatrix(kWidth, kHeight);
    for (std::uint32_t row = 0; row < 4; ++row)
        ExpectRegister(draw.VS(70 + row), screen.m[4 * row], screen.m[4 * row + 1], screen.m[4 * row + 2],
                       screen.m[4 * row + 3]);
    // Half the camera's field of view of 0.9. Multiplied by the far distance of 50 it gives half
    // the far plane's height; the aspect ratio widens it for x, and y is negated.
    const float tanHalf = std::tan(0.45f);
    ExpectRegister(draw.PS(0), 0.5f, 50.0f, tanHalf * 50.0f * camera->ComputeAspectRatio(), -tanHalf * 50.0f);
    ExpectRegister(draw.PS(1), 16.0f / kWidth, 16.0f / kHeight, 0, 0);
    ExpectRegister(draw.PS(2), 20.0f, 1e5f, 0.25f, 0.75f);
    for (std::uint32_t reg = 3; reg < 7; ++reg)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isfinite(draw.PS(reg)[i]));
    EXPECT_EQ(draw.textures[1], Texture(gbuffer->GetDepth()));
    EXPECT_EQ(draw.textures[2], Texture(heat.GetHeatTexture()));
    EXPECT_EQ(draw.State(Gfx::ERenderState::ZEnable), 0u);
    EXPECT_EQ(draw.State(Gfx::ERenderState::CullMode), static_cast<std::uint64_t>(Gfx::ECull::Clockwise));
    EXPECT_EQ(rasterizer->GetCullMode(), cull);
    EXPECT_EQ(rasterizer->GetDepthTest(), depthTest);
    // Without a camera or G-buffer nothing moves or draws.
    Begin();
    heat.Run(source, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get(), nullptr);
    EXPECT_EQ(DrawCount(), 0u);
    // Another half-second step would have moved the offset to 0.30, so the value shows that the
    // refused run did not advance the scroll either.
    EXPECT_NEAR(heat.GetOffsetU(), 0.15f, 1e-6f);
}

// Expected coordinates follow from the grid's size of 64 by 32: u = (x - 100) / 64 * 0.5 and v =
// (z + 40) / 32 * 0.25. The point at x = 132, z = -24 thus gives 0.25 and 0.125. Height plays no
// part, and the point beyond the grid continues the same line without clamping. The refused inputs
// at the end have no area, no depth, or no cover along u.
TEST(FogOfWarMappingTest, GridCornersLandOnTextureCorners)
{
    // A grid away from the origin, covering part of its texture.
    const CVector2 minimum(100.0f, -40.0f);
    const CVector2 maximum(164.0f, -8.0f);
    const CVector2 fraction(0.5f, 0.25f);
    float r[4];
    float s[2];
    ASSERT_TRUE(ComputeFogOfWarRect(minimum, maximum, fraction, r, s));
    // A camera turned and placed anywhere: view-space points map as their world places.
    CMatrix44 cameraWorld;
    cameraWorld.SetLookAt(CVector3(120.0f, 30.0f, -60.0f), CVector3(130.0f, 0.0f, -20.0f), CVector3(0, 1, 0));
    // The inverse takes the table's world points into view space, which is what the projection
    // expects; the projection itself is given the camera's world matrix and undoes this step.
    CMatrix44 worldToView;
    ASSERT_TRUE(cameraWorld.Inverse(worldToView));
    const CMatrix44 projection = ComputeFogOfWarProjection(r, s, cameraWorld);
    const struct {
        CVector3 world;
        float u;
        float v;
    } points[] = {
        {{100.0f, 0.0f, -40.0f}, 0.0f, 0.0f},  {{164.0f, 3.0f, -8.0f}, 0.5f, 0.25f},
        {{132.0f, -7.0f, -24.0f}, 0.25f, 0.125f}, {{164.0f, 0.0f, -40.0f}, 0.5f, 0.0f},
        {{228.0f, 0.0f, 24.0f}, 1.0f, 0.5f},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.world.x << ", " << p.world.z);
        const CVector3 view = worldToView.TransformPoint(p.world);
        const CVector4 uv = projection.TransformVector4(CVector4(view.x, view.y, view.z, 1.0f));
        EXPECT_NEAR(uv.x, p.u, 1e-4f);
        EXPECT_NEAR(uv.y, p.v, 1e-4f);
        // The mapping keeps w at 1, so u and v can be used without a division.
        EXPECT_NEAR(uv.w, 1.0f, 1e-6f);
    }
    // An empty grid or cover has no mapping.
    for (const auto& bad : {std::pair{minimum, fraction}, std::pair{CVector2(164.0f, -40.0f), fraction},
                            std::pair{maximum, CVector2(0.0f, 0.25f)}})
        EXPECT_FALSE(ComputeFogOfWarRect(minimum, bad.first, bad.second, r, s));
}

TEST_F(PostFiltersTest, FogOfWarBlendsOverTheMarkedPixels)
{
    CFogOfWarFilter fog(rasterizer);
    ASSERT_TRUE(fog.Create());
    EXPECT_TRUE(fog.CanRunInPlace());
    const std::int32_t visibility = Target("Visibility", 8, 8);
    environment->fogOfWarTexture = visibility;
    environment->fogOfWarMin = CVector2(-4, -4);
    environment->fogOfWarMax = CVector2(4, 4);
    environment->fogOfWarFraction = CVector2(1, 1);
    // Values unlike those the pass uses for its own stencil and blend, so that the checks after
    // the draw can tell a restored state from one left behind.
    rasterizer->SetStencilRef(9);
    rasterizer->SetStencilMask(0xFF);
    rasterizer->SetBlendFunc(1, 0);
    Begin();
    // Input and target are the same texture. The pass binds half-size depth and visibility instead
    // of the scene, and lets alpha blending darken what is already there.
    fog.Run(full, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get(), camera.get());
    std::vector<SDraw> draws = Replay();
    ASSERT_EQ(draws.size(), 1u);
    const SDraw& draw = draws[0];
    EXPECT_EQ(draw.target, Surface(full));
    EXPECT_EQ(draw.textures[0], Texture(gbuffer->GetHalfDepth()));
    EXPECT_EQ(draw.textures[1], Texture(visibility));
    EXPECT_EQ(draw.State(Gfx::ERenderState::StencilEnable), 1u);
    EXPECT_EQ(draw.State(Gfx::ERenderState::StencilFunc), static_cast<std::uint64_t>(Gfx::ECompare::NotEqual));
    EXPECT_EQ(draw.State(Gfx::ERenderState::StencilRef), 0u);
    // With reference 0 and NotEqual, a pixel passes when any of bits 2 to 6 is set. A stencil
    // value of 0x04 is drawn; 0x83 is not, as 0x83 & 0x7C = 0.
    EXPECT_EQ(draw.State(Gfx::ERenderState::StencilMask), 0x7Cu);
    EXPECT_EQ(draw.State(Gfx::ERenderState::SrcBlend), static_cast<std::uint64_t>(Gfx::EBlend::SrcAlpha));
    EXPECT_EQ(draw.State(Gfx::ERenderState::DestBlend), static_cast<std::uint64_t>(Gfx::EBlend::InvSrcAlpha));
    ExpectRegister(draw.PS(0), 0.5f, 50.0f, 0, 0);
    ExpectRegister(draw.PS(1), 0, 0, 0, 0.6f);
    float r[4];
    float s[2];
    // Builds the expected matrix with the functions that the mapping test above checks by numbers,
    // so here it is enough that the filter uploads the same rows.
    ASSERT_TRUE(ComputeFogOfWarRect(environment->fogOfWarMin, environment->fogOfWarMax,
                                    environment->fogOfWarFraction, r, s));
    const CMatrix44 projection = ComputeFogOfWarProjection(r, s, camera->GetWorldMatrix());
    for (std::uint32_t row = 0; row < 4; ++row)
        ExpectRegister(draw.PS(2 + row), projection.m[4 * row], projection.m[4 * row + 1], projection.m[4 * row + 2],
                       projection.m[4 * row + 3]);
    EXPECT_FALSE(rasterizer->GetStencilEnable());
    EXPECT_EQ(rasterizer->GetStencilRef(), 9u);
    EXPECT_EQ(rasterizer->GetStencilMask(), 0xFFu);
    EXPECT_EQ(rasterizer->GetBlendSource(), 1u);

    // Nothing to project, nowhere to draw or no camera: no pass.
    Begin();
    fog.Run(full, nullptr, nullptr, nullptr, nullptr, nullptr, gbuffer.get(), camera.get());
    fog.Run(full, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get(), nullptr);
    // Collapses the grid to a point, which makes ComputeFogOfWarRect return false while texture,
    // destination and camera are all present.
    environment->fogOfWarMax = environment->fogOfWarMin;
    fog.Run(full, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get(), camera.get());
    environment->fogOfWarTexture = -1;
    // Gives the grid its size again so that the missing texture is the sole reason left for the
    // last run to draw nothing.
    environment->fogOfWarMax = CVector2(4, 4);
    fog.Run(full, destination, nullptr, nullptr, nullptr, nullptr, gbuffer.get(), camera.get());
    EXPECT_EQ(DrawCount(), 0u);
}

} // namespace
