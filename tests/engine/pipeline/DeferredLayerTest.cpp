// The deferred layers on the recording device: which passes draw at which
// quality, the stencil selection and blending each draws under and leaves
// behind, the SSAO target by quality, and quality changes that fail.

#include "core/math/Random.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/layers/DeferredAmbient.h"
#include "engine/pipeline/layers/DeferredApplyAlbedo.h"
#include "engine/pipeline/layers/DeferredFog.h"
#include "engine/pipeline/layers/DeferredSSAO.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

// The two sizes differ, so a target made with width and height swapped fails the size checks, and
// both halve exactly, to 32 by 16.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;

// The device state a draw ran under, replayed from the recorded calls.
struct SDrawState {
    // Each field stays 0 until the replay meets a call that sets it, so a 0 can mean either "set
    // to 0" or "never sent".
    std::uint64_t stencilEnable = 0;
    std::uint64_t stencilFunc = 0;
    std::uint64_t stencilMask = 0;
    std::uint64_t stencilRef = 0;
    std::uint64_t stencilPass = 0;
    std::uint64_t sourceBlend = 0;
    std::uint64_t destBlend = 0;
    // The second argument of the last SetTexture on stage 2. The albedo test takes any nonzero
    // value to mean that a texture was bound.
    std::uint64_t stage2 = 0;
};

// Recorded arguments are plain 64-bit integers, so the enumerators need this cast before they can
// be compared with them.
std::uint64_t State(Gfx::ERenderState state) { return static_cast<std::uint64_t>(state); }

// Gives each test a started device, the G-buffer, light buffers and camera that a layer's Run
// takes, and a known stencil, blend and target state. A test takes Mark(), runs a layer and hands
// the mark to DrawsSince() to see the state each later draw ran under. ExpectStatesKept() then
// compares the rasterizer with what SetUp left.
class DeferredLayerTest : public PipelineTest::CPipelineFixture {
protected:
    // A fatal assertion here ends SetUp and gtest skips the test body, so the tests use these
    // members without checking them for null.
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight));
        full = Target("FULL_RT", kWidth, kHeight);
        fullFrame = FrameBuffer(full);
        temp = FrameBuffer(Target("TEMP_RT_1", kWidth, kHeight));
        half = FrameBuffer(Target("HALF_RT_1", kWidth / 2, kHeight / 2));
        gbuffer = std::make_unique<CGBuffer>(rasterizer);
        ASSERT_TRUE(gbuffer->Init(full, -1));
        lights = std::make_unique<CLightPrePassBuffer>(rasterizer);
        // Quality 3 is the highest these tests use. The albedo test changes it later through
        // SetQuality().
        ASSERT_TRUE(lights->Init(3, -1));
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(50.0f);
        camera->Update(1.0f / 30.0f);
        // What the layers must leave as they found it.
        rasterizer->SetRenderTarget(fullFrame);
        // The reference 9 and mask 0xFF differ from the 0 and 0x7C the layers draw under, so a
        // layer that does not put them back is noticed. ExpectStatesKept() repeats all these
        // values as literals, so the two places have to change together.
        rasterizer->SetStencilEnable(true);
        rasterizer->SetStencilOps(SStencilOps{0, 0, 2, 7});
        rasterizer->SetStencilRef(9);
        rasterizer->SetStencilMask(0xFF);
        rasterizer->SetBlendFunc(1, 0);
    }
    // The three objects were made with the rasterizer, so they go first, in reverse order of
    // creation. Left to their unique_ptr members they would live until the fixture's destructor,
    // after the base TearDown has run. A reset on a pointer that SetUp never filled does nothing.
    void TearDown() override
    {
        camera.reset();
        lights.reset();
        gbuffer.reset();
        CPipelineFixture::TearDown();
    }

    // The number of calls so far is also the index the next call will get. A mark is good only
    // while the recording is not cleared before DrawsSince() reads it.
    std::size_t Mark() { return Recording().GetCalls().size(); }
    // The state of every draw recorded after the mark.
    std::vector<SDrawState> DrawsSince(std::size_t mark)
    {
        std::vector<SDrawState> draws;
        // One running state is carried through the whole replay. Each draw stores a copy of it, so
        // later calls do not alter what an earlier draw saw.
        SDrawState state;
        const std::vector<Gfx::SRecordedCall> calls = Recording().GetCalls();
        // The replay starts at the first call, not at the mark, because a state set before the
        // mark still holds for a draw after it. Starting at the mark would report such a state as
        // 0.
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const Gfx::SRecordedCall& call = calls[i];
            // The size check comes before the reads of args, and a call of another shape is passed
            // over.
            if (call.name == "SetRenderState" && call.args.size() == 2) {
                const std::uint64_t value = call.args[1];
                const std::uint64_t which = call.args[0];
                // States outside this chain are ignored. The switch that enables blending is one
                // of them, so sourceBlend and destBlend give the factors in force but not whether
                // blending was on.
                if (which == State(Gfx::ERenderState::StencilEnable))
                    state.stencilEnable = value;
                else if (which == State(Gfx::ERenderState::StencilFunc))
                    state.stencilFunc = value;
                else if (which == State(Gfx::ERenderState::StencilMask))
                    state.stencilMask = value;
                else if (which == State(Gfx::ERenderState::StencilRef))
                    state.stencilRef = value;
                else if (which == State(Gfx::ERenderState::StencilPass))
                    state.stencilPass = value;
                else if (which == State(Gfx::ERenderState::SrcBlend))
                    state.sourceBlend = value;
                else if (which == State(Gfx::ERenderState::DestBlend))
                    state.destBlend = value;
            } else if (call.name == "SetTexture" && call.args.size() == 2 && call.args[0] == 2) {
                state.stage2 = call.args[1];
            } else if (call.name == "DrawPrimitiveUP" && i >= mark) {
                // Only draws at or after the mark are kept: with a mark of 40, the draw at index
                // 39 is dropped and the one at 40 stored. DrawPrimitiveUP is the one draw call
                // counted, so an empty result speaks for that call alone.
                draws.push_back(state);
            }
        }
        return draws;
    }
    // The caller's stencil, blending and target are back.
    void ExpectStatesKept()
    {
        // These getters give the rasterizer's own view of the state, while DrawsSince() works from
        // the calls that reached the device.
        EXPECT_EQ(rasterizer->GetRenderTarget(), fullFrame);
        EXPECT_TRUE(rasterizer->GetStencilEnable());
        EXPECT_EQ(rasterizer->GetStencilOps(), (SStencilOps{0, 0, 2, 7}));
        EXPECT_EQ(rasterizer->GetStencilRef(), 9);
        EXPECT_EQ(rasterizer->GetStencilMask(), 0xFF);
        EXPECT_EQ(rasterizer->GetBlendSource(), 1u);
        EXPECT_EQ(rasterizer->GetBlendDest(), 0u);
    }
    // Checks that a draw shades only pixels with one of the stencil bits 2 to 6 set. The test
    // compares reference and stencil after masking both with 0x7C: a stencil of 0x04 gives 4
    // against 0 and passes, while 0x83 gives 0 against 0 and fails. Keep leaves the marks in place
    // for the layers that run next.
    void ExpectSelected(const SDrawState& draw)
    {
        EXPECT_EQ(draw.stencilEnable, 1u);
        EXPECT_EQ(draw.stencilFunc, static_cast<std::uint64_t>(Gfx::ECompare::NotEqual));
        EXPECT_EQ(draw.stencilPass, static_cast<std::uint64_t>(Gfx::EStencilOp::Keep));
        EXPECT_EQ(draw.stencilMask, 0x7Cu);
        EXPECT_EQ(draw.stencilRef, 0u);
    }
    // Tests write the fog fields straight into this object between runs. The fog layer picks them
    // up at its next Run, with no new Init.
    CEnvironmentManager& Environment() { return *rasterizer->GetEnvironmentManager(); }

    // As elsewhere in these tests, -1 is the handle for no texture.
    std::int32_t full = -1;
    // The fixture's own TearDown does not delete these three raw pointers. Only the unique_ptr
    // members below are released there.
    CFrameBuffer* fullFrame = nullptr;
    CFrameBuffer* temp = nullptr;
    CFrameBuffer* half = nullptr;
    std::unique_ptr<CGBuffer> gbuffer;
    std::unique_ptr<CLightPrePassBuffer> lights;
    std::unique_ptr<CCamera> camera;
};

} // namespace

// Builds the 16 texels twice to show that the result repeats, then draws from a generator of its
// own with the same seed to check every vector's direction and length.
TEST(DeferredSSAONoiseTest, UnitVectorsFromSeedZero)
{
    std::uint32_t first[16];
    std::uint32_t second[16];
    CDeferredSSAO::BuildNoiseTexels(first);
    CDeferredSSAO::BuildNoiseTexels(second);
    // Three draws per texel from a generator seeded with 0, the first draw in blue.
    CRandom random(0);
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i], second[i]);
        EXPECT_EQ(first[i] >> 24, 0xFFu);
        // Exactly three numbers are drawn per texel, in texel order. One draw more or fewer would
        // shift every vector after it. The mapping below takes a draw of 0 to -1 and one of 32767
        // to 1.
        float e[3];
        for (float& value : e)
            value = 2.0f * static_cast<float>(random.Next()) / 32767.0f - 1.0f;
        const float length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // Undoes the packing of a component into a colour channel: a channel of 0 gives -1, one of
        // 1 gives 1.
        const float blue = PipelineTest::Channel(first[i], PipelineTest::kBlue) * 2.0f - 1.0f;
        const float green = PipelineTest::Channel(first[i], PipelineTest::kGreen) * 2.0f - 1.0f;
        const float red = PipelineTest::Channel(first[i], PipelineTest::kRed) * 2.0f - 1.0f;
        // One byte step covers 2 / 255, about 0.00784, of the range from -1 to 1. The tolerance of
        // 1 / 127, about 0.00787, therefore accepts a texel that was truncated as well as one that
        // was rounded.
        EXPECT_NEAR(blue, e[0] / length, 1.0f / 127.0f);
        EXPECT_NEAR(green, e[1] / length, 1.0f / 127.0f);
        EXPECT_NEAR(red, e[2] / length, 1.0f / 127.0f);
        // Three channels each off by a full step change the length by at most about 0.0136, which
        // fits in 0.02.
        EXPECT_NEAR(std::sqrt(red * red + green * green + blue * blue), 1.0f, 0.02f);
    }
}

TEST_F(DeferredLayerTest, SSAOTargetByQuality)
{
    CDeferredSSAO ssao(rasterizer);
    ASSERT_TRUE(ssao.Init(0, kWidth, kHeight));
    // Quality 0 makes no target, yet GetResultTexture() still gives a usable handle, the default
    // texture, so whoever samples the occlusion needs no special case.
    EXPECT_EQ(ssao.GetTarget(), -1);
    EXPECT_EQ(ssao.GetFrameBuffer(), nullptr);
    ASSERT_NE(ssao.GetDefaultTexture(), -1);
    EXPECT_EQ(ssao.GetResultTexture(), ssao.GetDefaultTexture());
    EXPECT_NE(ssao.GetNoiseTexture(), -1);

    const std::int32_t vertexShader = ssao.GetVertexShader();
    // Counted after Init, so the comparison after the loop sees only shaders that a quality change
    // would create.
    const std::size_t shadersMade = Recording().Count("CreatePixelShader") + Recording().Count("CreateVertexShader");
    // The steps shrink the target and grow it again, so one kept from the step before would have
    // the wrong size. The last step changes the quality but not the size.
    const struct {
        std::uint32_t quality;
        std::uint32_t width;
        std::uint32_t height;
    } steps[] = {{2, kWidth, kHeight}, {1, kWidth / 2, kHeight / 2}, {2, kWidth, kHeight}, {3, kWidth, kHeight}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.quality);
        ASSERT_TRUE(ssao.SetQuality(step.quality));
        EXPECT_EQ(ssao.GetQuality(), step.quality);
        ASSERT_NE(ssao.GetTarget(), -1);
        ASSERT_NE(ssao.GetFrameBuffer(), nullptr);
        EXPECT_EQ(textures->GetTextureSize(ssao.GetTarget()), std::make_pair(step.width, step.height));
        EXPECT_EQ(ssao.GetResultTexture(), ssao.GetTarget());
        std::uint32_t minification = 0;
        std::uint32_t magnification = 0;
        textures->GetFilter(ssao.GetTarget(), minification, magnification);
        EXPECT_EQ(minification, kFilterLinear);
        EXPECT_EQ(magnification, kFilterLinear);
    }
    // Quality changes rebuild the target only.
    EXPECT_EQ(ssao.GetVertexShader(), vertexShader);
    EXPECT_EQ(Recording().Count("CreatePixelShader") + Recording().Count("CreateVertexShader"), shadersMade);

    // Going back to 0 has to drop the target made in the loop and return the readers to the
    // default texture.
    ASSERT_TRUE(ssao.SetQuality(0));
    EXPECT_EQ(ssao.GetTarget(), -1);
    EXPECT_EQ(ssao.GetResultTexture(), ssao.GetDefaultTexture());
    const std::size_t mark = Mark();
    // The destination is null because the layer draws into a target of its own.
    ssao.Run(gbuffer.get(), lights.get(), camera.get(), nullptr, temp, half);
    EXPECT_TRUE(DrawsSince(mark).empty());
}

TEST_F(DeferredLayerTest, AFailedSSAOQualityChangeIsNotReportedAsDoneTheSecondTime)
{
    // The layer starts at quality 0, so its own target name is still free for the blocker below.
    CDeferredSSAO ssao(rasterizer);
    ASSERT_TRUE(ssao.Init(0, kWidth, kHeight));
    // A texture under the target's name that no frame buffer takes.
    const std::int32_t blocker = textures->CreateTexture(CDeferredSSAO::kTargetName, kWidth, kHeight,
                                                         TEXFMT_A8R8G8B8, kTextureDynamic);
    ASSERT_NE(blocker, -1);
    EXPECT_FALSE(ssao.SetQuality(2));
    // Had the failed call already stored quality 2, this one would find nothing to change and
    // return true without a target. It must fail again for as long as the cause lasts.
    EXPECT_FALSE(ssao.SetQuality(2));
    EXPECT_EQ(ssao.GetFrameBuffer(), nullptr);
    // No half-made target is handed to the readers.
    EXPECT_EQ(ssao.GetResultTexture(), ssao.GetDefaultTexture());
    const std::size_t mark = Mark();
    ssao.Run(gbuffer.get(), lights.get(), camera.get(), nullptr, temp, half);
    EXPECT_TRUE(DrawsSince(mark).empty());

    // Giving up the blocker frees the target's name, so the same request now succeeds on the same
    // layer, without another Init.
    textures->Release(blocker);
    ASSERT_TRUE(ssao.SetQuality(2));
    EXPECT_EQ(ssao.GetQuality(), 2u);
    ASSERT_NE(ssao.GetFrameBuffer(), nullptr);
    EXPECT_EQ(textures->GetTextureSize(ssao.GetTarget()), std::make_pair(kWidth, kHeight));
}

TEST_F(DeferredLayerTest, SSAODrawsAndBlursUnderTheStencilAboveQualityOneOnly)
{
    CDeferredSSAO ssao(rasterizer);
    ASSERT_TRUE(ssao.Init(3, kWidth, kHeight));
    for (std::uint32_t quality : {3u, 2u, 1u}) {
        SCOPED_TRACE(quality);
        // The first turn asks for the quality Init already set, which has to count as success too.
        ASSERT_TRUE(ssao.SetQuality(quality));
        const std::size_t mark = Mark();
        ssao.Run(gbuffer.get(), lights.get(), camera.get(), nullptr, temp, half);
        const std::vector<SDrawState> draws = DrawsSince(mark);
        // The occlusion, then the blur's two passes.
        ASSERT_EQ(draws.size(), 3u);
        for (const SDrawState& draw : draws) {
            if (quality > 1)
                ExpectSelected(draw);
            else
                // The half-size target does not match the full-size stencil.
                EXPECT_EQ(draw.stencilEnable, 0u);
        }
        // At quality 1 the draws ran with the stencil test off, so here this also proves that it
        // was switched on again.
        ExpectStatesKept();
        std::uint32_t minification = 0;
        std::uint32_t magnification = 0;
        // Read after the run, since this is the filter the result has when other layers sample it.
        textures->GetFilter(ssao.GetTarget(), minification, magnification);
        EXPECT_EQ(minification, kFilterLinear);
        // The inputs keep their own point filtering.
        textures->GetFilter(gbuffer->GetHalfDepth(), minification, magnification);
        EXPECT_EQ(minification, kFilterPoint);
        textures->GetFilter(gbuffer->GetHalfNormal(), minification, magnification);
        EXPECT_EQ(minification, kFilterPoint);
    }
}

TEST_F(DeferredLayerTest, EveryLayerShadesTheMarkedPixelsAndRestores)
{
    CDeferredAmbient ambient(rasterizer);
    CDeferredApplyAlbedo albedo(rasterizer);
    CDeferredFog fog(rasterizer);
    ASSERT_TRUE(ambient.Init(3, kWidth, kHeight));
    ASSERT_TRUE(albedo.Init(3, kWidth, kHeight));
    ASSERT_TRUE(fog.Init(3, kWidth, kHeight));
    // Type 0 draws no fog, which would fail the check for one draw below.
    Environment().fogType = 1;
    // Ambient light goes into the light buffer's frame buffer and the other two layers into the
    // full-size one. Only the ambient case therefore moves away from the bound target and has to
    // bring it back.
    const struct {
        const char* name;
        CDeferredLayer* layer;
        CFrameBuffer* destination;
    } cases[] = {{"ambient", &ambient, lights->GetSingleFrameBuffer()},
                 {"albedo", &albedo, fullFrame},
                 {"fog", &fog, fullFrame}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t mark = Mark();
        c.layer->Run(gbuffer.get(), lights.get(), camera.get(), c.destination);
        const std::vector<SDrawState> draws = DrawsSince(mark);
        ASSERT_EQ(draws.size(), 1u);
        ExpectSelected(draws[0]);
        ExpectStatesKept();
    }
}

TEST_F(DeferredLayerTest, LayersAtQualityZeroDoNotRun)
{
    CDeferredAmbient ambient(rasterizer);
    CDeferredApplyAlbedo albedo(rasterizer);
    ASSERT_TRUE(ambient.Init(0, kWidth, kHeight));
    ASSERT_TRUE(albedo.Init(0, kWidth, kHeight));
    const std::size_t mark = Mark();
    // The destination is not the bound target, so the last check would catch a layer that binds it
    // before looking at its quality and then leaves early.
    ambient.Run(gbuffer.get(), lights.get(), camera.get(), lights->GetSingleFrameBuffer());
    albedo.Run(gbuffer.get(), lights.get(), camera.get(), fullFrame);
    EXPECT_TRUE(DrawsSince(mark).empty());
    EXPECT_EQ(rasterizer->GetRenderTarget(), fullFrame);
}

TEST_F(DeferredLayerTest, AlbedoReadsTheSecondLightTargetAtQualityThreeOnly)
{
    CDeferredApplyAlbedo albedo(rasterizer);
    // One layer is initialised three times in a row, so Init also has to work on a layer that is
    // already set up.
    for (std::uint32_t quality : {3u, 2u, 1u}) {
        SCOPED_TRACE(quality);
        ASSERT_TRUE(albedo.Init(quality, kWidth, kHeight));
        // The light buffers are set to the layer's quality, so both sides agree on whether there
        // is a second light target.
        ASSERT_TRUE(lights->SetQuality(quality, -1));
        // Empties stage 2, so a texture there at the draw must come from Run itself.
        rasterizer->SetTexture(2, -1);
        const std::size_t mark = Mark();
        albedo.Run(gbuffer.get(), lights.get(), camera.get(), fullFrame);
        const std::vector<SDrawState> draws = DrawsSince(mark);
        ASSERT_EQ(draws.size(), 1u);
        // Both sides are booleans: stage 2 must be bound at quality 3 and empty at 2 and 1.
        EXPECT_EQ(draws[0].stage2 != 0, quality == 3);
        // The stage has to be empty again afterwards. A light target still bound for reading would
        // clash with the next pass that draws into it.
        EXPECT_EQ(rasterizer->GetTexture(2), -1);
    }
}

TEST_F(DeferredLayerTest, FogByTypeAndBlendingByTheAdditiveFlag)
{
    CDeferredFog fog(rasterizer);
    ASSERT_TRUE(fog.Init(3, kWidth, kHeight));
    // Type 0 has a shader as well, although the layer draws nothing for it.
    for (std::uint32_t type = 0; type < CDeferredFog::kFogTypeCount; ++type)
        ASSERT_NE(fog.GetFogShader(type), -1);
    // Both values are a single bit at position 14 + type: 1 << 15 is 0x8000 and 1 << 18 is
    // 0x40000.
    EXPECT_EQ(CDeferredFog::GetFogShaderFlags(1), 0x8000u);
    EXPECT_EQ(CDeferredFog::GetFogShaderFlags(4), 0x40000u);

    const auto srcAlpha = static_cast<std::uint64_t>(Gfx::EBlend::SrcAlpha);
    // The source factor is the same for every type that draws. Only the destination factor follows
    // the additive flag, and for rows with no draw it is not looked at.
    const struct {
        std::uint32_t type;
        bool additive;
        std::size_t draws;
        std::uint64_t dest;
    } cases[] = {
        {0, false, 0, 0},
        {1, false, 1, static_cast<std::uint64_t>(Gfx::EBlend::InvSrcAlpha)},
        {2, true, 1, static_cast<std::uint64_t>(Gfx::EBlend::One)},
        {3, false, 1, static_cast<std::uint64_t>(Gfx::EBlend::InvSrcAlpha)},
        {4, true, 1, static_cast<std::uint64_t>(Gfx::EBlend::One)},
        // An unknown type from outside draws nothing.
        {7, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Environment().fogType = c.type;
        Environment().additiveFog = c.additive;
        const std::size_t mark = Mark();
        fog.Run(gbuffer.get(), lights.get(), camera.get(), fullFrame);
        const std::vector<SDrawState> draws = DrawsSince(mark);
        ASSERT_EQ(draws.size(), c.draws);
        if (!draws.empty()) {
            EXPECT_EQ(draws[0].sourceBlend, srcAlpha);
            EXPECT_EQ(draws[0].destBlend, c.dest);
            // Run does not put the pixel shader back, so the one still bound shows which type's
            // shader was used.
            EXPECT_EQ(rasterizer->GetPixelShader(), fog.GetFogShader(c.type));
        }
        // Holds for the types that draw nothing too: leaving early must not disturb the state
        // either.
        ExpectStatesKept();
    }
}

TEST_F(DeferredLayerTest, AmbientHoldsOneReferenceToItsOcclusionTexture)
{
    CDeferredAmbient ambient(rasterizer);
    ASSERT_TRUE(ambient.Init(3, kWidth, kHeight));
    // The test owns one reference to each texture from its creation. Release() returns how many
    // are left, so a 0 below means the layer holds none.
    const std::int32_t first = textures->CreateTexture("OcclusionA", 4, 4, TEXFMT_A8R8G8B8, kTextureRenderTarget);
    const std::int32_t second = textures->CreateTexture("OcclusionB", 4, 4, TEXFMT_A8R8G8B8, kTextureRenderTarget);
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    ambient.SetOcclusionTexture(first);
    // Setting another texture has to give up the reference to the one before, or the first Release
    // below would return 1.
    ambient.SetOcclusionTexture(second);
    EXPECT_EQ(ambient.GetOcclusionTexture(), second);
    // Only the test's own references are left on the first.
    EXPECT_EQ(textures->Release(first), 0);
    // The layer lets go before the test does, so the test's Release is the last one for the second
    // texture.
    ambient.ReleaseOcclusionTexture();
    EXPECT_EQ(ambient.GetOcclusionTexture(), -1);
    EXPECT_EQ(textures->Release(second), 0);
}

TEST(DeferredAmbientMatrixTest, RigidInverseUndoesAScaledRotationAndMove)
{
    // Read four values to a row: a quarter turn about z scaled by 2, with the move (3, -1, 5) in
    // the last column.
    CMatrix44 matrix(0.0f, -2.0f, 0.0f, 3.0f, 2.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 2.0f, 5.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // The scale is dropped, not inverted, so the result has entries of 1 where a general inverse
    // would have 0.5. The unscaled turn's transpose takes (3, -1, 5) to (-1, -3, 5), and its
    // negative (1, 3, -5) is the expected last column.
    const CMatrix44 inverse = CDeferredAmbient::InverseRigid(matrix);
    // The rotation's transpose, and the move undone through it.
    const CMatrix44 expected(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 1.0f, -5.0f, 0.0f, 0.0f, 0.0f,
                             1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(inverse.m[i], expected.m[i]) << i;
}
