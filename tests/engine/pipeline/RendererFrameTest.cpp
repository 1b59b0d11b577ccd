// The renderer's frame on the recording device: the post filters' routing
// as a table, both on its own and through the filters' own passes; the
// order of the deferred and the forward path with fake renderables in every
// list; decal quality 0, an empty silhouette list, and the stencil left as
// the frame found it.

#include "engine/device/FrameBuffer.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/filters/Filter.h"
#include "engine/pipeline/layers/DeferredFog.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/PostRoute.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/support/StandinLog.h"
#include "engine/pipeline/environment/ColorGradingLUT.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/DecalManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;

using Runs = bool[POST_FILTER_COUNT];

// One row of the routing table: the filters that run, the light quality, and the complete list of
// steps that must come out.
struct SRouteCase {
    const char* name;
    // The order here carries no meaning. The filters become flags in an array indexed by filter,
    // so the order of the steps comes from ComputePostRoute alone.
    std::vector<std::uint32_t> on;
    std::uint32_t lightQuality;
    std::vector<SPostStep> steps;
};

// The rows pin three rules. The last filter that needs a destination of its own writes the back
// buffer. Filters before it alternate between the two temporary images: with four on, FULL goes to
// TEMP_1, TEMP_2, TEMP_1 and then the back buffer. Fog of war draws onto the image it is given and
// does not count as a later filter, so HDR before it already writes the back buffer; alone it
// leaves its result in FULL, and a copy has to follow.
const SRouteCase kRouteCases[] = {
    {"nothing at light quality 1: one copy", {}, 1, {{POST_COPY, IMAGE_FULL, IMAGE_BACK_BUFFER}}},
    {"nothing at light quality 2: HDR writes the back buffer", {POST_HDR}, 2,
     {{POST_HDR, IMAGE_FULL, IMAGE_BACK_BUFFER}}},
    {"only retro", {POST_RETRO}, 1, {{POST_RETRO, IMAGE_FULL, IMAGE_BACK_BUFFER}}},
    {"only fog of war: in place, then the copy", {POST_FOG_OF_WAR}, 0,
     {{POST_FOG_OF_WAR, IMAGE_FULL, IMAGE_FULL}, {POST_COPY, IMAGE_FULL, IMAGE_BACK_BUFFER}}},
    {"edge AA then motion blur", {POST_EDGE_AA, POST_MOTION_BLUR}, 1,
     {{POST_EDGE_AA, IMAGE_FULL, IMAGE_TEMP_1}, {POST_MOTION_BLUR, IMAGE_TEMP_1, IMAGE_BACK_BUFFER}}},
    {"HDR then fog of war, which is not later", {POST_HDR, POST_FOG_OF_WAR}, 3,
     {{POST_HDR, IMAGE_FULL, IMAGE_BACK_BUFFER}, {POST_FOG_OF_WAR, IMAGE_BACK_BUFFER, IMAGE_BACK_BUFFER}}},
    {"ping-pong over four", {POST_HDR, POST_EDGE_AA, POST_DEPTH_OF_FIELD, POST_COLOR_GRADING}, 2,
     {{POST_HDR, IMAGE_FULL, IMAGE_TEMP_1},
      {POST_EDGE_AA, IMAGE_TEMP_1, IMAGE_TEMP_2},
      {POST_DEPTH_OF_FIELD, IMAGE_TEMP_2, IMAGE_TEMP_1},
      {POST_COLOR_GRADING, IMAGE_TEMP_1, IMAGE_BACK_BUFFER}}},
    {"sun rays in place before a later filter", {POST_BLOOM, POST_SUN_RAYS, POST_ASCII}, 1,
     {{POST_BLOOM, IMAGE_FULL, IMAGE_TEMP_1},
      {POST_SUN_RAYS, IMAGE_TEMP_1, IMAGE_TEMP_1},
      {POST_ASCII, IMAGE_TEMP_1, IMAGE_BACK_BUFFER}}},
    {"sun rays last writes the back buffer", {POST_HEAT_DISTORTION, POST_SUN_RAYS}, 1,
     {{POST_HEAT_DISTORTION, IMAGE_FULL, IMAGE_TEMP_1}, {POST_SUN_RAYS, IMAGE_TEMP_1, IMAGE_BACK_BUFFER}}},
    {"fog of war between filters keeps the current image",
     {POST_HDR, POST_FOG_OF_WAR, POST_EDGE_AA}, 2,
     {{POST_HDR, IMAGE_FULL, IMAGE_TEMP_1},
      {POST_FOG_OF_WAR, IMAGE_TEMP_1, IMAGE_TEMP_1},
      {POST_EDGE_AA, IMAGE_TEMP_1, IMAGE_BACK_BUFFER}}},
};

TEST(PostRouteTest, SourcesAndDestinationsByTable)
{
    for (const SRouteCase& c : kRouteCases) {
        SCOPED_TRACE(c.name);
        // Empty braces set every flag to false, and the array is made anew for each row, so no
        // filter carries over from the row before.
        Runs runs = {};
        for (std::uint32_t filter : c.on)
            runs[filter] = true;
        // Whole vectors are compared, so a missing, extra or swapped step fails as well as a wrong
        // image.
        EXPECT_EQ(ComputePostRoute(runs, c.lightQuality), c.steps);
    }
}

// Starts a 64 by 32 renderer with one fake renderable for each render list, and offers helpers
// that search the two records. The renderer belongs to the rasterizer; the fixture only borrows
// it, but it owns the camera, the renderables and the material recorder that the renderer points
// to during a test.
class RendererFrameTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        keepRenderer = true;
        ASSERT_TRUE(Start(kWidth, kHeight));
        renderer = rasterizer->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 2;
        ASSERT_TRUE(renderer->Init(settings));
        // This sets the light manager's level, which is separate from the light level given to
        // Init. The post filter test changes this one to move between the plain copy and HDR.
        rasterizer->GetLightManager()->SetLightQuality(1);
        // The renderer is handed a pointer to a member of the fixture, so TearDown has to set it
        // back to null before the fixture goes away.
        renderer->SetRenderListMaterials(&materials);
        camera = std::make_unique<CCamera>(rasterizer);
        // The boxes used for the silhouettes in view end at z 6, well inside this distance, so the
        // far plane does not decide any of those cases.
        camera->SetFarPlane(50.0f);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
        TestSupport::GetStandinLog().clear();
        // The index in the vector is the list number, and the name "list" plus that number starts
        // each log entry, which is how the expected strings tell the lists apart.
        for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i)
            renderables.push_back(std::make_unique<RenderListTest::CFakeRenderable>(
                ("list" + std::to_string(i)).c_str(), &TestSupport::GetStandinLog()));
    }
    // The order matters: ResetFrame empties the render lists before the renderables they point to
    // are destroyed, and the camera, which was built on the rasterizer, goes before the base
    // fixture takes the device down.
    void TearDown() override
    {
        if (decal)
            decal->Release();
        rasterizer->GetDecalManager()->EndFrame();
        renderer->ResetFrame();
        renderer->SetRenderListMaterials(nullptr);
        camera.reset();
        renderables.clear();
        TestSupport::StopStandinLog();
        CPipelineFixture::TearDown();
    }
    // Adds one element to every list. List 6 holds the silhouettes and can be left out, which is
    // how a test asks for a frame with nothing to outline.
    void Fill(bool silhouettes)
    {
        for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i)
            if (i != 6 || silhouettes)
                renderer->AddRenderElem(i, RenderListTest::MakeElem(renderables[i].get(), 1));
    }
    // The log without the draw loop's begins and ends.
    std::vector<std::string> Calls(const std::vector<std::string>& keep)
    {
        // Entries stay in log order, so the result can be compared directly with an expected
        // sequence.
        std::vector<std::string> out;
        for (const std::string& call : TestSupport::GetStandinLog()) {
            if (call.find("BeginRender") != std::string::npos || call.find("EndRender") != std::string::npos)
                continue;
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test. An entry is added once per matching prefix, so prefixes that overlap
            // would list it twice.
            for (const std::string& prefix : keep)
                if (call.rfind(prefix, 0) == 0)
                    out.push_back(call);
        }
        return out;
    }
    // The index of the first device call binding the pixel shader, or -1.
    std::ptrdiff_t FirstBind(std::int32_t handle)
    {
        // The handle is turned into the shader's device id, because that id is what the recorded
        // call carries. A handle with no shader gives -1, the same answer as a shader that was
        // never bound.
        const CShader* shader = rasterizer->GetPixelShaderManager()->GetResource(handle);
        if (!shader)
            return -1;
        const auto id = static_cast<std::uint64_t>(shader->GetDeviceShader());
        const auto& calls = Recording().GetCalls();
        // The index counts all recorded calls, not just the binds, so the results for two shaders
        // can be compared to see which was bound first.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == "SetPixelShader" && calls[i].args.size() == 1 && calls[i].args[0] == id)
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    bool PixelShaderBound(std::int32_t handle) { return FirstBind(handle) >= 0; }
    void SetDecalQuality(std::uint32_t level) { rasterizer->GetDecalManager()->SetOption(level); }
    // A scorch mark of the built content in this frame's visible decals.
    void ShowDecal()
    {
        CDecalManager* decals = rasterizer->GetDecalManager();
        // Failed assertions in here return from this helper only, not from the test that called
        // it. A caller that must not go on without a decal has to check for that itself.
        const std::int32_t handle = decals->Acquire("Decals/Scorch.def");
        ASSERT_NE(handle, -1);
        decal = decals->CreateDecal(handle, 0, 4);
        // The handle is needed only to create the decal. It is given back at once, and the decal
        // is used further without it.
        decals->Release(handle);
        ASSERT_NE(decal, nullptr);
        decal->SetScale(CVector3(4.0f, 4.0f, 4.0f));
        // The decal is put into the visible set by hand, so no culling stands between the test and
        // the decal pass.
        decals->AddVisible(decal);
    }

    CRenderer* renderer = nullptr;
    // Null while no decal is shown. TearDown releases whatever is left here, so a test that
    // releases the decal earlier must also set this to null.
    CDecal* decal = nullptr;
    std::unique_ptr<CCamera> camera;
    std::vector<std::unique_ptr<RenderListTest::CFakeRenderable>> renderables;
    RenderListTest::CallLog materialLog;
    // Members are built in the order they are declared, so the log exists before the recorder
    // takes its address and is destroyed after it.
    RenderListTest::CRecordingMaterials materials{&materialLog};
};

// One prefix that matches the entries of all the fake renderables, whichever list they are in.
const std::vector<std::string> kFrameCalls = {"list"};

} // namespace

// Every list has an element, so the lists absent from the expected sequence, 2 and 4 among them,
// are ones the deferred path leaves alone and not ones that happened to be empty.
TEST_F(RendererFrameTest, DeferredPathInOrder)
{
    SetDecalQuality(2);
    ShowDecal();
    rasterizer->GetEnvironmentManager()->fogType = 1;
    Fill(true);
    renderer->BuildRenderLists();
    // Both records are emptied after the lists are built, so what follows comes from RenderFrame
    // only.
    TestSupport::GetStandinLog().clear();
    Recording().ClearCalls();
    renderer->RenderFrame();
    const std::vector<std::string> expected = {"list0 Render 0.0", "list1 Render 0.0", "list3 Render 0.0",
                                               "list5 Render 0.0", "list6 Render 0.0"};
    EXPECT_EQ(Calls(kFrameCalls), expected);
    // The decal pass draws into the filled G-buffer, before the SSAO reads it.
    CDecalManager* decals = rasterizer->GetDecalManager();
    // The first argument is the decal quality set above, the second the combination of maps, so
    // this is one exact permutation out of the set.
    const std::ptrdiff_t decalBind = FirstBind(decals->GetDeferredPixelShader(2, 4));
    // Needed before the order check below: a shader that was never bound gives -1, which would
    // count as earlier than any real index.
    EXPECT_GE(decalBind, 0);
    EXPECT_LT(decalBind, FirstBind(renderer->GetLayer(LAYER_SSAO)->GetPixelShader()));
    EXPECT_FALSE(PixelShaderBound(decals->GetForwardPixelShader(1)));
    for (std::uint32_t layer : {LAYER_SSAO, LAYER_AMBIENT, LAYER_APPLY_ALBEDO})
        EXPECT_TRUE(PixelShaderBound(renderer->GetLayer(layer)->GetPixelShader())) << layer;
    // The fog layer picks its shader by the environment's fog type, so the type 1 set above must
    // lead to shader 1. The cast relies on this layer slot holding a CDeferredFog.
    EXPECT_TRUE(PixelShaderBound(static_cast<CDeferredFog*>(renderer->GetLayer(LAYER_FOG))->GetFogShader(1)));
}

// The setup matches the deferred case, with a decal, fog and a full set of lists, so a pass that
// is missing here is missing because of the path and not for want of work.
TEST_F(RendererFrameTest, ForwardPathSkipsTheDeferredPasses)
{
    SetDecalQuality(2);
    ShowDecal();
    renderer->SetForwardPath(1);
    renderer->SetSunRays(0);
    rasterizer->GetEnvironmentManager()->fogType = 1;
    Fill(true);
    renderer->BuildRenderLists();
    TestSupport::GetStandinLog().clear();
    Recording().ClearCalls();
    renderer->RenderFrame();
    // Lists 2 and 4 stand where the deferred path has 1 and 3; lists 0, 5 and 6 are drawn on both
    // paths.
    const std::vector<std::string> expected = {"list0 Render 0.0", "list2 Render 0.0", "list4 Render 0.0",
                                               "list5 Render 0.0", "list6 Render 0.0"};
    EXPECT_EQ(Calls(kFrameCalls), expected);
    // The forward decal shader of the linear fog; no deferred permutation.
    CDecalManager* decals = rasterizer->GetDecalManager();
    EXPECT_TRUE(PixelShaderBound(decals->GetForwardPixelShader(1)));
    // All map combinations are tried, because looking only for the one this decal uses would miss
    // a deferred pass run with another permutation.
    for (std::uint32_t maps = 0; maps < CDecalManager::kMapCombinations; ++maps)
        EXPECT_FALSE(PixelShaderBound(decals->GetDeferredPixelShader(2, maps)));
    // A layer has a shader for each quality level, so all four are searched. The fog layer also
    // has shaders by fog type, which the loop after this one covers.
    for (std::uint32_t layer : {LAYER_SSAO, LAYER_AMBIENT, LAYER_APPLY_ALBEDO, LAYER_FOG})
        for (std::uint32_t quality = 0; quality < 4; ++quality)
            EXPECT_FALSE(PixelShaderBound(renderer->GetLayer(layer)->GetPixelShader(quality))) << layer;
    for (std::uint32_t type = 0; type < CDeferredFog::kFogTypeCount; ++type)
        EXPECT_FALSE(PixelShaderBound(static_cast<CDeferredFog*>(renderer->GetLayer(LAYER_FOG))->GetFogShader(type)));
}

TEST_F(RendererFrameTest, DecalQualityZeroAndNoSilhouettesSkipTheirPasses)
{
    SetDecalQuality(0);
    // A decal is in view on purpose: with none, the pass would have nothing to draw and the
    // quality of 0 would prove nothing.
    ShowDecal();
    for (std::uint32_t forward : {0u, 1u}) {
        SCOPED_TRACE(forward);
        renderer->SetForwardPath(forward);
        Fill(false);
        renderer->BuildRenderLists();
        TestSupport::GetStandinLog().clear();
        Recording().ClearCalls();
        renderer->RenderFrame();
        CDecalManager* decals = rasterizer->GetDecalManager();
        // Levels are searched as well as maps, so falling back to the shaders of another quality
        // level would also be noticed.
        for (std::uint32_t maps = 0; maps < CDecalManager::kMapCombinations; ++maps)
            for (std::uint32_t level = 0; level < CDecalManager::kLevels; ++level)
                EXPECT_FALSE(PixelShaderBound(decals->GetDeferredPixelShader(level, maps)));
        for (std::uint32_t i = 0; i < CDecalManager::kForwardShaders; ++i)
            EXPECT_FALSE(PixelShaderBound(decals->GetForwardPixelShader(i)));
        EXPECT_TRUE(Calls({"list6"}).empty());
        EXPECT_FALSE(PixelShaderBound(renderer->GetSilhouettePixelShader()));
        // Takes the elements out again. Without it the forward round would start with those of the
        // deferred round still in the lists.
        renderer->ResetFrame();
    }
}

// A silhouette whose box lies off the screen has nothing to outline; one on
// the screen still draws and is outlined.
TEST_F(RendererFrameTest, SilhouettesOffTheScreenSkipTheirPass)
{
    // The first two boxes lie far to one side: at a depth of 5 to 6, an offset of 40 is at least
    // 40 / 6, about 6.7 times the depth. The last one reaches from behind the camera to in front
    // of it, so its corners cannot simply be projected to a screen rectangle, and it has to count
    // as visible.
    const struct {
        const char* name;
        CBoundingBox box;
        bool drawn;
    } cases[] = {
        {"right of the screen", CBoundingBox(CVector3(40.0f, -1.0f, 5.0f), CVector3(41.0f, 1.0f, 6.0f)), false},
        {"below the screen", CBoundingBox(CVector3(-1.0f, -41.0f, 5.0f), CVector3(1.0f, -40.0f, 6.0f)), false},
        {"in view", CBoundingBox(CVector3(-1.0f, -1.0f, 5.0f), CVector3(1.0f, 1.0f, 6.0f)), true},
        {"round the camera", CBoundingBox(CVector3(-1.0f, -1.0f, -1.0f), CVector3(1.0f, 1.0f, 1.0f)), true},
    };
    for (std::uint32_t forward : {0u, 1u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", forward " << forward);
            renderer->SetForwardPath(forward);
            // The box is changed before Fill and BuildRenderLists, so that whichever of them reads
            // it sees this case's value.
            renderables[6]->box = c.box;
            Fill(true);
            renderer->BuildRenderLists();
            TestSupport::GetStandinLog().clear();
            Recording().ClearCalls();
            renderer->RenderFrame();
            // The list's own draw and the outline pass must go together: both happen for a box on
            // the screen, neither for one off it.
            EXPECT_EQ(!Calls({"list6"}).empty(), c.drawn);
            EXPECT_EQ(PixelShaderBound(renderer->GetSilhouettePixelShader()), c.drawn);
            // The scissor test must be off after the frame whether or not the silhouettes were
            // drawn, or it would cut the passes that follow.
            EXPECT_FALSE(rasterizer->GetScissorEnable());
            renderer->ResetFrame();
        }
    }
}

// Decals that bend the normals read a copy of them made before the decal
// pass; with no decal in view and no rain nothing reads it, so no copy is made.
TEST_F(RendererFrameTest, TheNormalCopyWaitsForADecalInViewOrRain)
{
    // One reason for the copy at a time: a decal, rain, or neither, with the answer expected.
    struct SCase {
        const char* name;
        bool decal;
        float rain;
        bool copied;
    };
    const SCase cases[] = {
        {"nothing to draw", false, 0.0f, false},
        {"a decal in view", true, 0.0f, true},
        {"rain", false, 0.8f, true},
    };
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    CDecalManager* decals = rasterizer->GetDecalManager();
    for (std::uint32_t quality : {2u, 3u}) {
        SetDecalQuality(quality);
        const CTexture* spare = textures->GetResource(renderer->GetGBuffer()->GetSpareNormal());
        ASSERT_NE(spare, nullptr);
        // The copy has no shader or log entry to look for here. It is recognised by its target,
        // the colour surface of the spare normal texture.
        const auto spareSurface = static_cast<std::uint64_t>(spare->GetColorSurface());
        for (const SCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at decal quality " << quality);
            if (c.decal) {
                // An assertion that fails inside ShowDecal ends only that function, so this check
                // is what stops the test as well.
                ASSERT_NO_FATAL_FAILURE(ShowDecal());
            }
            // Set in every case, also to 0, because the value stays in the environment: the rain
            // of 0.8 from the last case would otherwise reach the first case of the next quality
            // level.
            environment->SetRainIntensity(c.rain);
            Fill(false);
            renderer->BuildRenderLists();
            Recording().ClearCalls();
            renderer->RenderFrame();
            // Each match adds 1. The surface counts on whichever target slot it is bound, since
            // the slot is not looked at.
            std::size_t copies = 0;
            for (const Gfx::SRecordedCall& call : Recording().GetCalls())
                copies += call.name == "SetRenderTarget" && call.args.size() == 2 && call.args[1] == spareSurface;
            EXPECT_EQ(copies > 0, c.copied);
            renderer->ResetFrame();
            decals->EndFrame();
            // The decal must be gone before the next case, which may expect none. The pointer is
            // cleared so that TearDown does not release it a second time.
            if (decal) {
                decal->Release();
                decal = nullptr;
            }
        }
    }
    environment->SetRainIntensity(0.0f);
}

// The filters that read the half-size depth (fog of war, depth of field,
// sun rays) read it on both paths: each frame writes it.
TEST_F(RendererFrameTest, BothPathsWriteTheHalfSizeDepth)
{
    const CTexture* half = textures->GetResource(renderer->GetGBuffer()->GetHalfDepth());
    ASSERT_NE(half, nullptr);
    const auto halfSurface = static_cast<std::uint64_t>(half->GetColorSurface());
    for (std::uint32_t forward : {0u, 1u}) {
        SCOPED_TRACE(forward ? "forward" : "deferred");
        renderer->SetForwardPath(forward);
        Fill(false);
        renderer->BuildRenderLists();
        Recording().ClearCalls();
        renderer->RenderFrame();
        std::size_t draws = 0;
        // Follows target slot 0 through the calls. Binding the half-size surface sets it, binding
        // another surface clears it, and a draw counts only in between, so a target that is bound
        // but never drawn to does not pass.
        bool bound = false;
        for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
            if (call.name == "SetRenderTarget" && call.args.size() == 2 && call.args[0] == 0)
                bound = call.args[1] == halfSurface;
            else if (bound && call.name.rfind("Draw", 0) == 0)
                ++draws;
        }
        // At least one draw is asked for and no exact number, so the way the depth is reduced may
        // change without breaking this.
        EXPECT_GT(draws, 0u);
        renderer->ResetFrame();
    }
}

// The half-size normals have one reader, SSAO at quality 1: only then does
// the deferred frame write them.
TEST_F(RendererFrameTest, TheHalfSizeNormalsAreWrittenForTheHalfSizeSSAOAlone)
{
    const CTexture* half = textures->GetResource(renderer->GetGBuffer()->GetHalfNormal());
    ASSERT_NE(half, nullptr);
    const auto halfSurface = static_cast<std::uint64_t>(half->GetColorSurface());
    // Quality 0 to 3 are all run, so the half-size normals must be written at 1 and also stay
    // untouched on both sides of it.
    for (std::uint32_t quality : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(quality);
        ASSERT_TRUE(renderer->SetSSAOQuality(quality));
        Fill(false);
        renderer->BuildRenderLists();
        Recording().ClearCalls();
        renderer->RenderFrame();
        std::size_t draws = 0;
        bool bound = false;
        for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
            // Only slot 0 decides whether the surface is the current target; binds on other slots
            // leave the state as it was.
            if (call.name == "SetRenderTarget" && call.args.size() == 2 && call.args[0] == 0)
                bound = call.args[1] == halfSurface;
            else if (bound && call.name.rfind("Draw", 0) == 0)
                ++draws;
        }
        EXPECT_EQ(draws > 0, quality == 1);
        renderer->ResetFrame();
    }
}

TEST_F(RendererFrameTest, EveryPathLeavesTheStencilAsItFoundIt)
{
    // With a decal in view and silhouettes in half of the rounds, passes that may use the stencil
    // have something to draw, so there is state to put back.
    SetDecalQuality(3);
    ShowDecal();
    for (std::uint32_t forward : {0u, 1u}) {
        for (bool silhouettes : {false, true}) {
            SCOPED_TRACE(testing::Message() << "forward " << forward << ", silhouettes " << silhouettes);
            renderer->SetForwardPath(forward);
            Fill(silhouettes);
            renderer->BuildRenderLists();
            rasterizer->SetStencilEnable(false);
            // Four different values, so that two fields swapped on the way back would show. They
            // are set after BuildRenderLists, directly before the frame that has to preserve them.
            rasterizer->SetStencilOps(SStencilOps{1, 4, 6, 3});
            Recording().ClearCalls();
            renderer->RenderFrame();
            EXPECT_FALSE(rasterizer->GetStencilEnable());
            EXPECT_EQ(rasterizer->GetStencilOps(), (SStencilOps{1, 4, 6, 3}));
            // RenderFrame ends with the full-size target bound; the back buffer comes in only with
            // the post filters.
            EXPECT_EQ(rasterizer->GetRenderTarget(), renderer->GetTargetFrameBuffer(FRAME_FULL));
            // Shows that the round really went through the outline pass, or really skipped it, so
            // the stencil checks above speak for both.
            EXPECT_EQ(PixelShaderBound(renderer->GetSilhouettePixelShader()), silhouettes);
            renderer->ResetFrame();
        }
    }
}

TEST_F(RendererFrameTest, PostFiltersDrawTheirOwnPassesAlongTheRoute)
{
    CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
    // A blend's source table at progress 0 is the result as it stands: no pass of its own.
    CColorGradingLUT& lut = *environment.GetColorGradingLUT();
    // Each filter's own pass as "<filter> <stage 0>><target>" from the recorded calls.
    const struct {
        // Only draws with one of these shaders are reported. Helper passes that a filter makes
        // with other shaders are left out of the comparison.
        std::uint32_t index;
        const char* name;
    } own[] = {{FILTER_HDR, "HDR"},       {FILTER_FOG_OF_WAR, "FogOfWar"}, {FILTER_EDGE_AA, "EdgeAA"},
               {FILTER_COPY, "Copy"},     {FILTER_SUN_RAYS, "SunRays"},   {FILTER_COLOR_GRADING, "ColorGrading"},
               {FILTER_RETRO, "Retro"}};
    // Maps device ids back to filter names. It is called after the filters have run, in each case
    // anew, so it uses the shaders the filters hold at that point.
    auto names = [&] {
        std::map<std::uint64_t, std::string> shaders;
        for (const auto& filter : own)
            if (const CShader* shader =
                    rasterizer->GetPixelShaderManager()->GetResource(renderer->GetFilter(filter.index)->GetPixelShader()))
                shaders[static_cast<std::uint64_t>(shader->GetDeviceShader())] = filter.name;
        return shaders;
    };
    // Turns a recorded id into a texture name. A target is recorded by its surface and a source by
    // its texture, so the flag chooses which id to compare. An unknown image becomes "other",
    // which shows up in the failed comparison instead of being dropped.
    auto imageName = [&](std::uint64_t id, bool surface) -> std::string {
        for (std::int32_t handle : {renderer->GetTargetTexture(TARGET_FULL), renderer->GetTargetTexture(TARGET_TEMP_1),
                                    renderer->GetTargetTexture(TARGET_TEMP_2), renderer->GetGBuffer()->GetHalfDepth()}) {
            const CTexture* texture = textures->GetResource(handle);
            if (texture && id == (surface ? static_cast<std::uint64_t>(texture->GetColorSurface())
                                          : static_cast<std::uint64_t>(texture->GetDeviceTexture())))
                return texture->GetName();
        }
        if (surface && id == static_cast<std::uint64_t>(rasterizer->GetDefaultColorSurface()))
            return "back";
        return "other";
    };
    const struct {
        const char* name;
        std::uint32_t lightQuality;
        // Runs after everything has been switched off, so each case names only what it turns on.
        std::function<void()> setUp;
        std::vector<std::string> passes;
    } cases[] = {
        {"everything off at light quality 1", 1, [] {}, {"Copy FULL_RT>back"}},
        {"HDR at light quality 2", 2, [] {}, {"HDR FULL_RT>back"}},
        {"fog of war, in place, then the copy", 1,
         [&] {
             // The switch alone is not enough for this pass: the environment must have fog of war
             // on and a texture for it. Any existing texture will do here, because only the source
             // on stage 0 and the target are compared.
             renderer->SetFogOfWar(1);
             environment.fogOfWarOn = true;
             environment.fogOfWarTexture = renderer->GetTargetTexture(TARGET_OCT_2);
         },
         {"FogOfWar DOWNSAMPLED_DEPTH_RT>FULL_RT", "Copy FULL_RT>back"}},
        {"edge AA and colour grading", 1,
         [&] {
             renderer->SetEdgeAA(1);
             renderer->SetColorGrading(1);
             ASSERT_TRUE(lut.SetFrom("Textures/Engine/ColorGrading/ColorGradingDusk.tex"));
         },
         {"EdgeAA FULL_RT>TEMP_RT_1", "ColorGrading TEMP_RT_1>back"}},
        // The sun lies behind this camera: in place, the rays draw nothing.
        {"sun rays in place, then retro", 1,
         [&] {
             // Sun rays sit between the two filters in the route but work in place, so retro still
             // reads TEMP_RT_1, just as if they were absent.
             renderer->SetEdgeAA(1);
             renderer->SetSunRays(1);
             environment.SetSunEnabled(true);
             environment.retroOn = true;
         },
         {"EdgeAA FULL_RT>TEMP_RT_1", "Retro TEMP_RT_1>back"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The renderer's switches start on, so each one is turned off through its setter. The
        // environment's own conditions below have to be reset too, since the case before may have
        // set them.
        for (auto off : {&CRenderer::SetBloom, &CRenderer::SetEdgeAA, &CRenderer::SetSunRays, &CRenderer::SetMotionBlur,
                         &CRenderer::SetDOF, &CRenderer::SetHeatDistortion, &CRenderer::SetColorGrading,
                         &CRenderer::SetFogOfWar})
            (renderer->*off)(0);
        environment.fogOfWarOn = false;
        environment.fogOfWarTexture = -1;
        environment.SetSunEnabled(false);
        environment.retroOn = false;
        lut.ClearFrom();
        rasterizer->GetLightManager()->SetLightQuality(c.lightQuality);
        c.setUp();
        renderer->BuildRenderLists();
        // The target bound before, which the cache does not send again.
        std::uint64_t target = 0;
        // Starts from the target already bound. Fog of war draws into FULL_RT, which
        // BuildRenderLists has just bound, so no call for it need appear, and without this start
        // value the pass would be reported with the target "other".
        if (const CFrameBuffer* bound = rasterizer->GetRenderTarget())
            if (const CTexture* texture = textures->GetResource(bound->GetColorTarget(0)))
                target = static_cast<std::uint64_t>(texture->GetColorSurface());
        Recording().ClearCalls();
        renderer->ApplyPostFilters();
        const std::map<std::uint64_t, std::string> shaders = names();
        std::vector<std::string> passes;
        std::uint64_t shader = 0;
        std::uint64_t stage0 = 0;
        // Replays the calls as a small state machine: shader, stage 0 and target hold the latest
        // binds, and each full-screen draw by a known filter turns them into one line, such as
        // "EdgeAA FULL_RT>TEMP_RT_1".
        for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
            if (call.name == "SetPixelShader")
                shader = call.args[0];
            else if (call.name == "SetTexture" && call.args[0] == 0)
                stage0 = call.args[1];
            else if (call.name == "SetRenderTarget" && call.args[0] == 0)
                target = call.args[1];
            else if (call.name == "DrawPrimitiveUP" && shaders.count(shader))
                passes.push_back(shaders.at(shader) + " " + imageName(stage0, false) + ">" + imageName(target, true));
        }
        EXPECT_EQ(passes, c.passes);
        // The filters must end on the back buffer, also when the last pass was one that drew
        // nothing.
        EXPECT_EQ(rasterizer->GetRenderTarget(), renderer->GetBackBuffer());
    }
}

namespace {

// Marks on the recording device where its list drew: a clip-plane call
// carrying the list number, which nothing else in a frame makes.
class CMarkingRenderable : public RenderListTest::CFakeRenderable {
public:
    // No log is passed. The sky and the sun leave no log entries, so the lists have to leave their
    // marks among the device calls for the order to be comparable.
    CMarkingRenderable(CRasterizer* rasterizer, std::uint32_t list)
        : CFakeRenderable(("marked" + std::to_string(list)).c_str(), nullptr), rasterizer(rasterizer), list(list)
    {
    }
    void Render(std::uint32_t mesh, std::uint32_t part) override
    {
        CFakeRenderable::Render(mesh, part);
        // The list number travels as the first float of the plane. For list 2 that is 2.0f, which
        // the test gets back from the recorded bits.
        const float plane[4] = {static_cast<float>(list), 0.0f, 0.0f, 0.0f};
        rasterizer->GetDevice()->SetClipPlane(5, plane);
    }

private:
    CRasterizer* rasterizer;
    std::uint32_t list;
};

} // namespace

// The sky box and then the sun draw after list 0 and before the scene's
// first list, in either path.
TEST_F(RendererFrameTest, SkyAndSunDrawBetweenListZeroAndTheScene)
{
    CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
    ASSERT_NE(environment.GetSkyBox(), nullptr);
    environment.SetSkyBoxEnabled(true);
    environment.SetSunEnabled(true);
    CPixelShaderManager* pixelShaders = rasterizer->GetPixelShaderManager();
    // Acquired here only to learn the device ids to look for; both references are given back at
    // the end.
    const std::int32_t skyShader = pixelShaders->Acquire("Shaders/SkyBox.ps", 0);
    const std::int32_t sunShader = pixelShaders->Acquire(CEnvironmentManager::kSunPixelShader, 0);
    ASSERT_TRUE(skyShader != -1 && sunShader != -1);
    const auto deviceId = [&](std::int32_t handle) {
        return static_cast<std::uint64_t>(pixelShaders->GetResource(handle)->GetDeviceShader());
    };
    // The scene's first list depends on the path: 1 when deferred, 2 when forward, as in the
    // sequences of the two path tests.
    const struct {
        const char* name;
        std::int32_t forward;
        std::uint32_t sceneList;
    } cases[] = {{"deferred", 0, 1}, {"forward", 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->SetForwardPath(c.forward);
        renderer->SetSunRays(0);
        // These live for one round only, so ResetFrame must empty the lists before the end of the
        // loop body destroys them.
        CMarkingRenderable first(rasterizer, 0);
        CMarkingRenderable scene(rasterizer, c.sceneList);
        renderer->AddRenderElem(0, RenderListTest::MakeElem(&first, 1));
        renderer->AddRenderElem(c.sceneList, RenderListTest::MakeElem(&scene, 1));
        renderer->BuildRenderLists();
        Recording().ClearCalls();
        renderer->RenderFrame();
        renderer->ResetFrame();

        // What drew, in order: the two marks and every draw with the shader bound.
        std::vector<std::string> order;
        std::uint64_t bound = 0;
        // Marks are taken from clip plane 5, whose recorded argument is the bit pattern of a float
        // and has to be cast back before it is a number. Draws with any shader other than the two
        // wanted are ignored.
        for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
            if (call.name == "SetPixelShader" && call.args.size() == 1)
                bound = call.args[0];
            else if (call.name == "SetClipPlane" && call.args.size() >= 2 && call.args[0] == 5)
                order.push_back("list" + std::to_string(static_cast<int>(std::bit_cast<float>(
                                             static_cast<std::uint32_t>(call.args[1])))));
            else if (call.name.rfind("Draw", 0) == 0 && (bound == deviceId(skyShader) || bound == deviceId(sunShader)))
                order.push_back(bound == deviceId(skyShader) ? "sky" : "sun");
        }
        // The sun appears twice because its disc and its halo are separate draws, and both must
        // follow the sky.
        const std::vector<std::string> expected = {"list0", "sky", "sun", "sun",
                                                   "list" + std::to_string(c.sceneList)};
        EXPECT_EQ(order, expected) << "the sun's disc and its halo after the sky";
    }
    pixelShaders->Release(sunShader);
    pixelShaders->Release(skyShader);
}
