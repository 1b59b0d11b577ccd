// The deferred light pass, the caster queue and the shadow mask on the
// recording device.

#include "engine/device/Buffers.h"
#include "engine/device/Shader.h"
#include "engine/pipeline/lights/LightPass.h"
#include "engine/pipeline/lights/ShadowMask.h"
#include "engine/resources/ShaderManager.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"
#include "tests/engine/pipeline/lights/LightTestUtil.h"

#include <cmath>
#include <algorithm>
#include <limits>
#include <string>

namespace {

using namespace LightTest;
using Engine::SLightRenderElem;

// Runs the light manager's pass against a recording device and judges it by what is left behind:
// draw counts, render-state writes, bound shaders and shader constants. A typical test makes a
// light through the base fixture, marks it visible, clears the recorded calls, calls Run and reads
// the log through the helpers here. Clearing comes right before Run so that calls made during
// setup are not counted with the pass. Tests that loop over lights end each turn with ResetFrame,
// so the next turn sees its own light. The caster tests skip Run and drive the manager's caster
// queue directly.
class LightPassTest : public CLightFixture {
protected:
    // Pixel shader handles in the order they were bound.
    std::vector<std::int32_t> BoundPixelShaders()
    {
        // The log holds device shader handles, while the light manager hands out slot indices, so
        // each recorded handle is translated by a scan over the shader table. A handle that
        // matches no slot adds nothing, and a shader bound twice appears twice.
        std::vector<std::int32_t> out;
        Engine::CPixelShaderManager* pixels = rasterizer->GetPixelShaderManager();
        for (const auto& call : Device().GetCalls()) {
            if (call.name != "SetPixelShader")
                continue;
            for (std::size_t i = 0; i < pixels->GetTableSize(); ++i)
                if (const Engine::CShader* shader = pixels->GetSlotResource(i))
                    if (static_cast<std::uint64_t>(shader->GetDeviceShader()) == call.args[0])
                        out.push_back(static_cast<std::int32_t>(i));
        }
        return out;
    }
    std::vector<std::uint64_t> RenderStates(Gfx::ERenderState state)
    {
        // Values keep their call order, so front() is the first value written since the last
        // ClearCalls. An empty result means the state was not written at all.
        std::vector<std::uint64_t> out;
        for (const auto& call : Device().GetCalls())
            if (call.name == "SetRenderState" && call.args[0] == static_cast<std::uint64_t>(state))
                out.push_back(call.args[1]);
        return out;
    }
    std::size_t Draws(const char* name) { return Device().Count(name); }
    void Run(bool shadows = true, Engine::CFrameBuffer* scratch = nullptr)
    {
        Engine::CRenderer* renderer = rasterizer->GetRenderer();
        // The same frame buffer serves as all three target arguments. Without a scratch buffer
        // that is the rasterizer's current render target, which is enough for tests that draw no
        // shadow.
        Engine::CFrameBuffer* f = scratch ? scratch : rasterizer->GetRenderTarget();
        Manager()->RenderLights(renderer->GetGBuffer(), -1, CBoundingBox(CVector3(-1, -1, 4), CVector3(1, 1, 6)),
                                shadows, f, f, f);
    }
    Engine::CFrameBuffer* Scratch()
    {
        // Created on first use, so tests without shadows allocate nothing, and returned again on
        // later calls. The local texture handle is released as soon as the frame buffer exists,
        // which leaves the frame buffer as the one thing TearDown has to release.
        if (!scratch) {
            const std::int32_t t = textures->CreateTexture("LIGHT_PASS_SCRATCH", 64, 64, Engine::TEXFMT_A8R8G8B8,
                                                           Engine::kTextureRenderTarget);
            scratch = rasterizer->CreateFrameBuffer(t, -1, -1, -1, -1);
            textures->Release(t);
        }
        return scratch;
    }
    void TearDown() override
    {
        // The frame buffer came from the fixture's rasterizer, so it goes before the base class
        // takes its own state down.
        if (scratch)
            scratch->Release();
        CLightFixture::TearDown();
    }
    Engine::CFrameBuffer* scratch = nullptr;
};

TEST_F(LightPassTest, LoadsTheFortyEightVariantsRowByRowAndFailsOnAFinishedRow)
{
    // The count is 4 qualities x 3 light types x 4 variants = 48. Variant bit 0 selects the
    // projected texture and bit 1 the shadow, as the variant test further down shows.
    CLightManager* manager = Manager();
    Engine::CPixelShaderManager* pixels = rasterizer->GetPixelShaderManager();
    // Each variant is the source with the defines of its quality, type and bits.
    for (std::uint32_t q = 0; q < 4; ++q)
        for (std::uint32_t t = 0; t < 3; ++t)
            for (std::uint32_t v = 0; v < 4; ++v) {
                const std::int32_t handle = manager->GetLightPixelShader(q, t, v);
                // Stops at the first missing variant; otherwise a failed load and a failed lookup
                // could both give -1 and compare equal below.
                ASSERT_NE(handle, -1) << q << t << v;
                // Rebuilds the key under which the shader manager stores the variant. For type 1
                // and variant 3 the low bits are 0x2 | 0x8 | 0x10 = 0x1A, with the quality's own
                // flag added on top.
                const std::uint32_t flags = Engine::QualityToShaderFlag(q) | (1u << t) | ((v & 1) ? 0x8u : 0u) |
                                            ((v & 2) ? 0x10u : 0u);
                EXPECT_EQ(pixels->Find(CLightManager::kLightPixelShader, static_cast<std::int32_t>(flags)), handle)
                    << q << t << v;
            }
    // Qualities run from 0 to 3, so 4 is the first index out of range and has to give -1 rather
    // than a neighbouring entry.
    EXPECT_EQ(manager->GetLightPixelShader(4, 0, 0), -1);
    // Release has to reset the stored handles as well, so that lookups give -1 until the next
    // load. The last variant (3, 2, 3) is probed to show that the reset reaches the end of the
    // table.
    manager->ReleaseLightShaders();
    EXPECT_EQ(manager->GetLightVertexShader(), -1);
    EXPECT_EQ(manager->GetLightPixelShader(3, 2, 3), -1);
    EXPECT_TRUE(manager->LoadLightShaders());
}

TEST_F(LightPassTest, GatesDrawOnlyLightsThatAreOnAndOfTheQuality)
{
    // Marked visible although it is switched off, so that the on/off gate alone keeps it out of
    // the pass.
    CLight* off = Point();
    off->SetOn(false);
    off->MarkVisible();
    CLight* fine = Make(Engine::LIGHT_POINT, 3);
    // In front of the camera, not around it.
    fine->SetPosition(CVector3(0.0f, 0.0f, 5.0f));
    fine->MarkVisible();
    // The second light was made with quality 3, one above the level set here, so neither light may
    // draw.
    ASSERT_TRUE(Manager()->SetLightQuality(2));
    Device().ClearCalls();
    Run();
    EXPECT_EQ(Draws("DrawIndexedPrimitive"), 0u) << "no volume drawn";
    EXPECT_EQ(Draws("DrawPrimitiveUP"), 0u) << "no quad drawn";
    // Raising the quality brings the light in without any reload.
    ASSERT_TRUE(Manager()->SetLightQuality(3));
    // Restarts the counts. Both lights are still marked from before, so the single volume and
    // single quad that follow belong to the quality-3 light, and the switched-off one still adds
    // nothing.
    Device().ClearCalls();
    Run();
    EXPECT_EQ(Draws("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(Draws("DrawPrimitiveUP"), 1u);
}

// An unshadowed point light around the camera, and an unshadowed volume
// light more than two ranges away, marks its volume in one draw of its back
// faces (front faces culled, counted where they lie behind the scene); a
// nearer one, and a shadowed one (its mask pass and blur need the exact
// marking), count front and back faces (two-sided). Each then draws one quad.
TEST_F(LightPassTest, AnUnshadowedLightMarksItsBackFacesAndAShadowedOneBothSides)
{
    struct SCase {
        std::int32_t type;
        float z;
        float radius;
        bool shadows;
        bool twoSided;
    };
    // Taking z as the distance from the camera: 4.8 < 5 puts the camera inside the point light,
    // and 5 > 2 x 1 is more than two ranges away, so both mark one side. At z 6 with radius 4 the
    // camera is outside (6 > 4) but nearer than 8, so both sides count. The spot at z 0 shows that
    // the rule for a surrounding light is for point lights alone. The shadowed point light repeats
    // the far case and differs in its shadow only.
    const SCase cases[] = {{Engine::LIGHT_POINT, 0.0f, 5.0f, false, false},
                           {Engine::LIGHT_POINT, 4.8f, 5.0f, false, false},
                           {Engine::LIGHT_POINT, 5.0f, 1.0f, false, false},
                           {Engine::LIGHT_POINT, 6.0f, 4.0f, false, true},
                           {Engine::LIGHT_SPOT, 0.0f, 5.0f, false, true},
                           {Engine::LIGHT_SPOT, 12.0f, 5.0f, false, false},
                           {Engine::LIGHT_POINT, 5.0f, 1.0f, true, true},
                           {Engine::LIGHT_SPOT, 2.0f, 5.0f, true, true}};
    // At shadow quality 0 the casting lights would be drawn unshadowed and the last two cases
    // would lose their meaning.
    ASSERT_TRUE(Manager()->SetShadowQuality(1));
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.z) + (c.shadows ? " shadowed" : ""));
        CLight* light = Make(c.type);
        light->SetPosition(CVector3(0.0f, 0.0f, c.z));
        light->SetRadius(c.radius);
        light->SetCastShadows(c.shadows);
        light->MarkVisible();
        Device().ClearCalls();
        Run(true, Scratch());
        const auto twoSided = RenderStates(Gfx::ERenderState::TwoSidedStencilMode);
        // Looks for the switch being turned on anywhere in the pass, since the state is put back
        // afterwards and its final value says nothing.
        EXPECT_EQ(std::find(twoSided.begin(), twoSided.end(), 1u) != twoSided.end(), c.twoSided);
        const auto culls = RenderStates(Gfx::ERenderState::CullMode);
        // Works in both directions: one-sided marking must cull clockwise faces at some point, and
        // a two-sided case must not do so anywhere in the pass.
        EXPECT_EQ(std::find(culls.begin(), culls.end(), static_cast<std::uint64_t>(Gfx::ECull::Clockwise)) !=
                      culls.end(),
                  !c.twoSided)
            << "front faces culled for the one-sided marking";
        // A shadowed light draws two quads, its mask and itself, so 2 - 1 = 1. If nothing were
        // drawn, the unsigned subtraction would wrap to a huge number and still fail the
        // comparison.
        EXPECT_EQ(Draws("DrawPrimitiveUP") - (c.shadows ? 1u : 0u), 1u) << "one light quad (and the mask's)";
        // The light stays with the manager after its case, so it is switched off to keep it out of
        // the following ones.
        light->SetOn(false);
        Manager()->ResetFrame();
    }
}

// The light's scissor is its volume's screen bounds within the sphere's
// rectangle; a light whose bounds are empty is not drawn at all, and a
// shadowed light's quad is scissored again after its mask (binding the
// mask's targets turned the scissor off).
TEST_F(LightPassTest, TheScissorIsTheVolumesBoundsAndEmptyBoundsDrawNothing)
{
    const std::uint32_t w = rasterizer->GetBackBufferWidth();
    const std::uint32_t h = rasterizer->GetBackBufferHeight();
    struct SCase {
        CVector3 position;
        float radius;
        bool inView;
    };
    // The camera looks along +Z; its field of view is 0.63 rad.
    const SCase cases[] = {{CVector3(0.0f, 0.0f, 10.0f), 1.0f, true},
                           {CVector3(3.0f, 1.0f, 8.0f), 0.5f, true},
                           {CVector3(30.0f, 0.0f, 5.0f), 1.0f, false},
                           {CVector3(0.0f, 0.0f, -10.0f), 1.0f, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.position.x) + ", " + std::to_string(c.position.z));
        CLight* light = Make(Engine::LIGHT_POINT);
        light->SetPosition(c.position);
        light->SetRadius(c.radius);
        // The rectangle and the volume matrix are read straight from the light before the pass
        // runs, so the light is brought up to date first, with no time passing.
        light->Update(0.0f);
        Engine::SScreenRect sphere;
        light->GetScissorRect(Camera(), w, h, sphere);
        Engine::SScreenRect mesh;
        const bool bounded =
            Engine::VolumeScreenRect(Camera(), Engine::LIGHT_POINT, light->GetLightVolumeMatrix(), w, h, mesh);
        // Expected even for the lights out of view: being off screen shows as an empty
        // intersection below, not as a false result here.
        EXPECT_TRUE(bounded);
        const Engine::SScreenRect both = Engine::IntersectRects(sphere, mesh);
        EXPECT_EQ(both.right > both.left && both.bottom > both.top, c.inView);
        if (c.inView) {
            // Compares areas, widened to 64 bits before the multiplication. Strictly smaller means
            // that the mesh bounds really cut something off the sphere's rectangle.
            EXPECT_LT(std::uint64_t(both.right - both.left) * (both.bottom - both.top),
                      std::uint64_t(sphere.right - sphere.left) * (sphere.bottom - sphere.top))
                << "tighter than the sphere's rectangle";
            // The centre's pixel lies inside.
            const CVector4 centre =
                Camera().GetViewProjectionMatrix().TransformVector4(CVector4(c.position.x, c.position.y, c.position.z, 1.0f));
            // Maps clip space to pixels: after the divide, x from -1..1 becomes 0..w, and y is
            // flipped because rows count downwards. The first light lies on the view axis, so its
            // x and y are 0 and it lands at (w / 2, h / 2).
            const float x = (centre.x / centre.w * 0.5f + 0.5f) * static_cast<float>(w);
            const float y = (0.5f - centre.y / centre.w * 0.5f) * static_cast<float>(h);
            EXPECT_TRUE(x >= both.left && x <= both.right && y >= both.top && y <= both.bottom);
        }
        light->MarkVisible();
        Device().ClearCalls();
        Run(false);
        // Volume and quad draws are summed, so an out-of-view light has to skip the stencil
        // marking as well as the lighting.
        EXPECT_EQ(Draws("DrawIndexedPrimitive") + Draws("DrawPrimitiveUP") > 0, c.inView);
        light->SetOn(false);
        Manager()->ResetFrame();
    }

    ASSERT_TRUE(Manager()->SetShadowQuality(1));
    CLight* shadowed = Make(Engine::LIGHT_POINT);
    shadowed->SetPosition(CVector3(0.0f, 0.0f, 10.0f));
    shadowed->SetRadius(2.0f);
    shadowed->SetCastShadows(true);
    shadowed->MarkVisible();
    Device().ClearCalls();
    Run(true, Scratch());
    // The scissor switch as it stands at each quad: the mask's, then the light's.
    std::vector<std::uint64_t> scissorAtQuads;
    // Replays the log as a small state machine: the last value written to the scissor switch is
    // noted at each quad. It starts at 0, so a pass that never turned the scissor on would fail.
    std::uint64_t scissor = 0;
    for (const auto& call : Device().GetCalls()) {
        if (call.name == "SetRenderState" && call.args[0] == static_cast<std::uint64_t>(Gfx::ERenderState::ScissorTestEnable))
            scissor = call.args[1];
        if (call.name == "DrawPrimitiveUP")
            scissorAtQuads.push_back(scissor);
    }
    ASSERT_FALSE(scissorAtQuads.empty());
    // The light's quad comes after its mask's quad, so the last entry is the one to test.
    EXPECT_EQ(scissorAtQuads.back(), 1u) << "the light's quad is scissored";
    EXPECT_FALSE(rasterizer->GetScissorEnable()) << "and the scissor is off after the pass";
}

TEST_F(LightPassTest, VolumeLightsMarkBitsZeroAndOneAndDirectionalLightsTestTheScene)
{
    struct SCase {
        std::int32_t type;
        std::uint64_t mask;
        std::size_t volumeDraws;
    };
    // Mask 3 is bits 0 and 1, where the volumes are counted. Mask 124 is 0x7C, bits 2 to 6, so a
    // directional light reads the scene's stencil bits and leaves the counting bits alone. It
    // needs no volume, hence 0 indexed draws.
    for (const SCase& c : {SCase{Engine::LIGHT_POINT, 3, 1}, SCase{Engine::LIGHT_SPOT, 3, 1},
                           SCase{Engine::LIGHT_DIRECTIONAL, 124, 0}}) {
        CLight* light = Make(c.type);
        light->MarkVisible();
        Device().ClearCalls();
        Run();
        EXPECT_EQ(Draws("DrawIndexedPrimitive"), c.volumeDraws) << c.type;
        // The masks belong to no state object: the light's stay set after it.
        EXPECT_EQ(rasterizer->GetStencilMask(), c.mask) << c.type;
        EXPECT_EQ(rasterizer->GetStencilWriteMask(), c.mask) << c.type;
        // The earlier lights are still switched on here, so ResetFrame alone has to drop them;
        // otherwise the directional case would count their volume draws.
        Manager()->ResetFrame();
    }
}

TEST_F(LightPassTest, TheVariantFollowsProjectionStrengthAndShadows)
{
    ASSERT_TRUE(Manager()->SetShadowQuality(1));
    const std::int32_t texture = textures->GetNoiseTexture();
    struct SCase {
        float strength;
        bool casts;
        bool shadowsEnabled;
        std::uint32_t variant;
    };
    // The texture is set in every case, so the strength decides: 1e-5 counts as no projection and
    // 0.5 sets bit 0. Casting sets bit 1, but only while the pass itself has shadows enabled, so
    // the last case falls back from 3 to 1.
    const SCase cases[] = {{1e-5f, false, true, 0}, {0.5f, false, true, 1}, {1e-5f, true, true, 2},
                           {0.5f, true, true, 3},   {0.5f, true, false, 1}};
    for (const SCase& c : cases) {
        Engine::CSpotLight* light = Spot();
        light->SetProjectedTexture(texture);
        light->SetProjectedStrength(c.strength);
        light->SetCastShadows(c.casts);
        light->MarkVisible();
        Device().ClearCalls();
        Run(c.shadowsEnabled, Scratch());
        const auto bound = BoundPixelShaders();
        const std::int32_t expected = Manager()->GetLightPixelShader(3, 1, c.variant);
        EXPECT_NE(std::find(bound.begin(), bound.end(), expected), bound.end()) << c.strength << c.casts;
        for (std::uint32_t v = 0; v < 4; ++v)
            if (v != c.variant) {
                // The other three variants must not be bound at any time in the pass, which also
                // rules out a bind that is later replaced.
                EXPECT_EQ(std::find(bound.begin(), bound.end(), Manager()->GetLightPixelShader(3, 1, v)), bound.end());
            }
        Manager()->ResetFrame();
    }
    // The second way to lose the shadow: the pass allows it and the light casts, but quality 0
    // turns it off, so the plain point variant is bound.
    ASSERT_TRUE(Manager()->SetShadowQuality(0));
    Engine::CPointLight* light = Point();
    light->SetCastShadows(true);
    light->MarkVisible();
    Device().ClearCalls();
    Run(true, Scratch());
    const auto bound = BoundPixelShaders();
    EXPECT_NE(std::find(bound.begin(), bound.end(), Manager()->GetLightPixelShader(3, 0, 0)), bound.end())
        << "no shadow at quality 0";
}

TEST_F(LightPassTest, TheConstantsScaleTheColoursAndTheStatesComeBack)
{
    Engine::CPointLight* light = Point();
    light->SetColor(CColor(0.5f, 0.25f, 1.0f, 1.0f));
    light->SetDiffuseTint(CColor(1.0f, 2.0f, 1.0f, 1.0f));
    light->SetSpecularTint(CColor(2.0f, 1.0f, 1.0f, 1.0f));
    light->SetIntensity(2.0f);
    light->MarkVisible();
    Manager()->SetLightScale(0.5f);
    // Values chosen so that a pass which left its own states behind would show up in the
    // comparisons after Run.
    rasterizer->SetBlendFunc(4, 5);
    rasterizer->SetCullMode(2);
    rasterizer->SetScissorEnable(false);
    const bool stencil = rasterizer->GetStencilEnable();
    const auto stencilOps = rasterizer->GetStencilOps();
    Device().ClearCalls();
    Run();
    // Colour x tint x intensity x light scale, where 2 x 0.5 = 1 cancels out. Diffuse green is
    // 0.25 x 2 = 0.5, and specular red is 0.5 x 2 = 1. The inputs are powers of two, so the
    // products are exact and can be compared without a tolerance.
    EXPECT_EQ(PS(4), (std::array<float, 4>{0.5f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(PS(5), (std::array<float, 4>{1.0f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(PS(0)[1], Camera().GetFarPlane());
    EXPECT_EQ(rasterizer->GetBlendSource(), 4u);
    EXPECT_EQ(rasterizer->GetBlendDest(), 5u);
    EXPECT_EQ(rasterizer->GetCullMode(), 2u);
    EXPECT_FALSE(rasterizer->GetWireframe());
    EXPECT_FALSE(rasterizer->GetScissorEnable());
    EXPECT_FALSE(rasterizer->GetTwoSidedStencil());
    EXPECT_EQ(rasterizer->GetStencilEnable(), stencil);
    EXPECT_EQ(rasterizer->GetStencilOps(), stencilOps);
    EXPECT_EQ(rasterizer->GetTexture(6), -1) << "the mask is unbound after the light";
}

TEST_F(LightPassTest, ALightWithoutAMapGetsAWhiteMaskAndNoInfiniteConstant)
{
    Engine::CDirectionalLight* light = Directional();
    light->SetCastShadows(true);
    light->MarkVisible();
    // A failed shadow-map creation: the light's shadow render gives -1.
    Manager()->ReleaseShadowMap();
    Device().ClearCalls();
    Run(true, Scratch());
    const std::uint64_t whiteClear = Gfx::kClearTarget;
    bool cleared = false;
    // The first argument of a recorded clear holds the flags and the second the colour. One white
    // colour clear anywhere in the pass is enough.
    for (const auto& call : Device().GetCalls())
        cleared = cleared || (call.name == "Clear" && (call.args[0] & whiteClear) && call.args[1] == 0xFFFFFFFFu);
    EXPECT_TRUE(cleared) << "the mask is left white";
    const auto bound = BoundPixelShaders();
    Engine::CShadowMask* mask = Manager()->GetShadowMask();
    EXPECT_EQ(std::find(bound.begin(), bound.end(), mask->GetShadowShader(3, 2)), bound.end()) << "no mask pass";
    // Checks the whole range c0 to c63, so that an infinity or NaN computed from the absent map is
    // caught in whichever register it lands.
    for (std::uint32_t reg = 0; reg < 64; ++reg)
        for (float value : PS(reg))
            EXPECT_TRUE(std::isfinite(value)) << "c" << reg;
}

TEST_F(LightPassTest, AMissingScratchTargetClearsTheMaskInsteadOfKeepingTheLastLights)
{
    Engine::CSpotLight* light = Spot();
    light->SetCastShadows(true);
    light->MarkVisible();
    Device().ClearCalls();
    // Only the middle of the three targets is null, so the shadow path starts with a valid frame
    // buffer and finds the gap on the way.
    Manager()->RenderLights(rasterizer->GetRenderer()->GetGBuffer(), -1, CBoundingBox(), true, Scratch(), nullptr,
                            Scratch());
    bool cleared = false;
    for (const auto& call : Device().GetCalls())
        cleared = cleared || (call.name == "Clear" && (call.args[0] & Gfx::kClearTarget) && call.args[1] == 0xFFFFFFFFu);
    EXPECT_TRUE(cleared);
    const auto bound = BoundPixelShaders();
    // Variant 2 has the shadow bit without projection. The shader choice stays the same, so the
    // cleared mask is what the light reads, which is why old contents must not survive in it.
    EXPECT_NE(std::find(bound.begin(), bound.end(), Manager()->GetLightPixelShader(3, 1, 2)), bound.end())
        << "still drawn with its shadow variant";
}

TEST(ShadowMaskCubeTest, EveryFaceHoldsItsNumberInItsColourBits)
{
    // Bit 0 of the face number fills red, bit 1 green and bit 2 blue, with alpha left at 0. Face 5
    // is binary 101, so red and blue give 0x00FF00FF.
    const std::uint32_t expected[6] = {0x00000000u, 0x00FF0000u, 0x0000FF00u, 0x00FFFF00u, 0x000000FFu, 0x00FF00FFu};
    for (std::uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(Engine::CShadowMask::IndexCubeTexel(face), expected[face]) << face;
}

// Casters that count how they are drawn.
class CCaster : public RenderListTest::CFakeRenderable {
public:
    CCaster() : CFakeRenderable("caster", nullptr) {}
    void BeginShadowRender(std::uint32_t mesh, const CMatrix44&, bool full) override
    {
        log.push_back("begin " + std::to_string(mesh) + (full ? " full" : ""));
    }
    void RenderShadowPart(std::uint32_t mesh, std::uint32_t part) override
    {
        log.push_back("mesh " + std::to_string(mesh) + " part " + std::to_string(part));
    }
    void EndShadowRender(std::uint32_t mesh) override { log.push_back("end " + std::to_string(mesh)); }
    void RenderInstancedShadow(std::uint32_t mesh, std::uint32_t part, Engine::CInstancingBuffer* buffer) override
    {
        log.push_back("instanced " + std::to_string(mesh) + "." + std::to_string(part) + " x" +
                      std::to_string(buffer->GetBatchCount()));
    }
    std::vector<std::string> log;
};

TEST_F(LightPassTest, CastersGroupByFlagsAndInstanceFromSixteen)
{
    CCaster a;
    CCaster b;
    CLightManager* manager = Manager();
    struct SCase {
        std::uint32_t count;
        std::size_t instancedCalls;
        std::size_t parts;
    };
    // The threshold seen from both sides: 15 equal elements give 15 single draws and no instanced
    // one, while 16 give one instanced call and no single draws.
    for (const SCase& c : {SCase{15, 0, 15}, SCase{16, 1, 0}}) {
        a.log.clear();
        manager->ClearCasterLists();
        for (std::uint32_t i = 0; i < c.count; ++i)
            manager->AddShadowCasterElem(SLightRenderElem(&a, 7, 1, 0, SLightRenderElem::kInstanced, 0.0f));
        manager->RenderShadowCasters(CMatrix44::IDENTITY, CMatrix44::IDENTITY, CVector3(0, 1, 0), 1.0f / 512.0f);
        // Batching does not change the grouping: the equal elements form one group whether they
        // are instanced or not.
        EXPECT_EQ(manager->GetCasterGroups().size(), 1u);
        EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "instanced 1.0 x16"), static_cast<long>(c.instancedCalls));
        EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "mesh 1 part 0"), static_cast<long>(c.parts)) << c.count;
    }

    // Equal flags: instanceable elements split by mesh, the others do not.
    manager->ClearCasterLists();
    // Meshes 1 and 2 are both instanceable and get a group each. The last two elements carry no
    // flags and share the third, although their renderables and meshes differ.
    manager->AddShadowCasterElem(SLightRenderElem(&a, 7, 1, 0, SLightRenderElem::kInstanced, 0.0f));
    manager->AddShadowCasterElem(SLightRenderElem(&a, 7, 2, 0, SLightRenderElem::kInstanced, 0.0f));
    manager->AddShadowCasterElem(SLightRenderElem(&a, 7, 1, 0, 0, 0.0f));
    manager->AddShadowCasterElem(SLightRenderElem(&b, 9, 3, 0, 0, 0.0f));
    manager->RenderShadowCasters(CMatrix44::IDENTITY, CMatrix44::IDENTITY, CVector3(0, 1, 0), 1.0f / 512.0f);
    EXPECT_EQ(manager->GetCasterGroups().size(), 3u);
    // The elements were built from the addresses of casters local to this test, so the queue is
    // emptied before those go out of scope.
    manager->ClearCasterLists();
}

TEST_F(LightPassTest, CasterDrawsSetBiasesAndDissolveThenRestoreThem)
{
    CCaster a;
    CLightManager* manager = Manager();
    // Distinct starting values for each state the caster pass changes, so the checks at the end
    // can tell a restore from a default.
    rasterizer->SetAlphaTest(false, 7);
    rasterizer->SetCullMode(1);
    rasterizer->SetDepthBias(0.25f);
    rasterizer->SetSlopeScaleDepthBias(0.5f);
    manager->ClearCasterLists();
    manager->AddShadowCasterElem(
        SLightRenderElem(&a, 1, 4, 0, SLightRenderElem::kDissolve | SLightRenderElem::kTwoSided, 0.75f));
    Device().ClearCalls();
    manager->RenderShadowCasters(CMatrix44::IDENTITY, CMatrix44::IDENTITY, CVector3(0, 1, 0), 0.5f);
    // The exact sequence matters: one begin, with the full flag for this element, then its part,
    // then the matching end.
    EXPECT_EQ(a.log, (std::vector<std::string>{"begin 4 full", "mesh 4 part 0", "end 4"}));
    // The dissolve amount given to the element arrives in the w component of c3.
    EXPECT_EQ(PS(3)[3], 0.75f);
    const auto slopes = RenderStates(Gfx::ERenderState::SlopeScaleDepthBias);
    ASSERT_FALSE(slopes.empty());
    // Float states are recorded as raw bits and have to be converted back. The first write is the
    // pass's own bias, 2000 x 0.5 = 1000; the restored 0.5 comes later.
    EXPECT_EQ(Gfx::BitsToFloat(static_cast<std::uint32_t>(slopes.front())), 1000.0f) << "2000 x texel size";
    const auto refs = RenderStates(Gfx::ERenderState::AlphaRef);
    ASSERT_FALSE(refs.empty());
    EXPECT_EQ(refs.front(), 128u);
    const auto culls = RenderStates(Gfx::ERenderState::CullMode);
    ASSERT_FALSE(culls.empty());
    EXPECT_EQ(culls.front(), static_cast<std::uint64_t>(Gfx::ECull::None));
    EXPECT_EQ(rasterizer->GetDepthBias(), 0.25f);
    EXPECT_EQ(rasterizer->GetSlopeScaleDepthBias(), 0.5f);
    EXPECT_FALSE(rasterizer->GetAlphaTest());
    EXPECT_EQ(rasterizer->GetAlphaRef(), 7u);
    EXPECT_EQ(rasterizer->GetCullMode(), 1u);
    // Unlike the states above, the vertex shader is not put back, so the variant that was used can
    // still be read after the pass.
    EXPECT_EQ(manager->GetShadowMapVertexShader(4), rasterizer->GetVertexShader()) << "the dissolve variant";
    manager->ClearCasterLists();
}

} // namespace
