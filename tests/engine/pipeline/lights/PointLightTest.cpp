// The point light: boxes and volume, scissor rectangles (the camera-plane
// crossing included), depth and projector constants, overlap with nodes,
// and the cube-face atlas of its shadow render.

#include "tests/engine/pipeline/lights/LightTestUtil.h"

#include "core/math/Vector4.h"
#include "engine/device/Texture.h"

#include <limits>
#include <numbers>

namespace {

using namespace LightTest;
using Engine::SScreenRect;
using SceneTest::CBoxDrawable;
using SceneTest::Place;

// Tests a light whose position and range alone decide its boxes, its screen rectangle, its shader
// constants and its shadow faces. The camera stands at the origin looking along +Z, so expected
// rectangles follow from plain coordinates. Constants are written to pixel-shader registers and
// read back from the recording device, whose calls are cleared first where a test lists the
// registers written. For shadows the order matters: the quality is set, the light is switched to
// cast, casters are linked, and the atlas is rendered before its matrices are asked for.
class PointLightTest : public CLightFixture {
protected:
    SScreenRect Rect(Engine::CLight& light)
    {
        // Starts with values that no test expects, so a call that left the rectangle unwritten
        // would be noticed.
        SScreenRect rect{1, 2, 3, 4};
        light.GetScissorRect(Camera(), 1280, 720, rect);
        return rect;
    }
};

TEST_F(PointLightTest, TheRangeSizesBoxesSphereAndVolumeWhateverTheParentScale)
{
    Engine::CPointLight* light = Point();
    CBoxDrawable parent(rasterizer, 0);
    Place(parent, {1.0f, 2.0f, 3.0f}, {3.0f, 3.0f, 3.0f});
    parent.AttachChild(light, 0.0f, -1);
    // The parent's scale of 3 stretches the offset, putting the light at x = 1 + 3 * 1 = 4, but
    // not the range. With range 4 the boxes run from 0 to 8 in x, -2 to 6 in y and -1 to 7 in z.
    light->SetPosition({1.0f, 0.0f, 0.0f});
    light->SetRadius(4.0f);
    EXPECT_TRUE(Same(light->GetWorldScale(), CVector3(1, 1, 1)));
    EXPECT_TRUE(Near(light->GetWorldPosition(), CVector3(4, 2, 3)));
    EXPECT_TRUE(Near(light->GetBoundingBox().min, CVector3(0, -2, -1)));
    EXPECT_TRUE(Near(light->GetVisibilityBox().max, CVector3(8, 6, 7)));
    EXPECT_FLOAT_EQ(light->GetBoundingSphere().radius, 4.0f);
    EXPECT_TRUE(Near(light->GetLightVolumeTransform().scale, CVector3(4, 4, 4)));
    EXPECT_NEAR(light->GetLightVolumeMatrix()(0, 0), 4.0f, 1e-5f);

    light->SetRadius(4.000001f);
    EXPECT_TRUE(light->IsWorldValid()) << "a change within the tolerance is no change";
    EXPECT_FLOAT_EQ(light->GetRadius(), 4.0f);
    light->SetRadius(5.0f);
    EXPECT_FALSE(light->IsWorldValid());
    // A negative, NaN or infinite range is refused and the last good one, 5, stays.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        light->SetRadius(bad);
        EXPECT_FLOAT_EQ(light->GetRadius(), 5.0f) << bad;
    }
    // The parent lives on the stack and is gone before the fixture releases the light, so the two
    // are parted here.
    parent.DetachAll();
}

TEST_F(PointLightTest, ScissorRectangles)
{
    const SScreenRect whole{0, 0, 720, 1280};
    // The exact horizontal reach of a sphere of radius 2, for a sphere whose
    // centre lies on the camera plane with a corner exactly on the camera.
    const float aspect = Camera().ComputeAspectRatio();
    // A point at x on the camera plane is x * cos(half angle) away from the side plane of the
    // view. At this x that distance is 2, so a sphere of radius 2 just touches the plane.
    const float reach = 2.0f / std::cos(aspect * Camera().GetFieldOfView() * 0.5f);
    // In all but the first case the camera is outside the sphere, for example 3.04 away against a
    // range of 2.5, or 2.06 against 2. The spheres still reach both sides of the camera plane,
    // where projected corners have no usable bounds, so the whole screen is expected.
    struct SCase {
        const char* name;
        CVector3 position;
        float range;
    } cases[] = {
        {"camera inside", {0.0f, 0.0f, 1.0f}, 2.0f},
        {"centre on the camera plane", {reach, 0.0f, 0.0f}, 2.0f},
        {"crossing the camera plane in front", {3.0f, 0.0f, 0.5f}, 2.5f},
        {"crossing the camera plane behind", {0.0f, 2.0f, -0.5f}, 2.0f},
    };
    for (const SCase& c : cases) {
        Engine::CPointLight* light = Point();
        light->SetPosition(c.position);
        light->SetRadius(c.range);
        EXPECT_EQ(Rect(*light), whole) << c.name;
    }

    Engine::CPointLight* ahead = Point();
    ahead->SetPosition({0.0f, 0.0f, 20.0f});
    const SScreenRect centred = Rect(*ahead);
    EXPECT_GT(centred.left, 500u);
    EXPECT_LT(centred.right, 780u);
    // Left plus right equals the width when the rectangle is centred on 640; the tolerance of 1
    // allows for rounding to whole pixels.
    EXPECT_NEAR(double(centred.left + centred.right), 1280.0, 1.0);
    EXPECT_NEAR(double(centred.top + centred.bottom), 720.0, 1.0);
    EXPECT_LT(centred.top, centred.bottom);

    Engine::CPointLight* partly = Point();
    partly->SetPosition({10.0f, 0.0f, 20.0f});
    partly->SetRadius(3.0f);
    const SScreenRect clamped = Rect(*partly);
    // The sphere runs over the right border: the right edge is cut to the width, and the left one
    // stays on the screen.
    EXPECT_EQ(clamped.right, 1280u);
    EXPECT_GT(clamped.left, 640u);
    EXPECT_LT(clamped.left, 1280u);

    Engine::CPointLight* beside = Point();
    beside->SetPosition({100.0f, 0.0f, 20.0f});
    const SScreenRect off = Rect(*beside);
    // A light wholly off to the right gives left equal to right, a rectangle of no width, and not
    // one that wraps or lies outside the target.
    EXPECT_EQ(off.left, 1280u);
    EXPECT_EQ(off.right, 1280u) << "empty, on the border";
}

TEST_F(PointLightTest, DepthTermsStayFiniteForTinyRanges)
{
    // The near plane is at 0.1, so the last three ranges are equal to it or below it. Used
    // directly as the far plane they would divide by zero or turn the depth around.
    struct SCase {
        float range;
    } cases[] = {{10.0f}, {1.0f}, {0.1f}, {0.05f}, {0.0f}};
    for (const SCase& c : cases) {
        Engine::CPointLight* light = Point();
        light->SetPosition({1.0f, 2.0f, 3.0f});
        light->SetRadius(c.range);
        light->SetProjectedStrength(0.25f);
        light->SetLightConstants(6, CMatrix44::MakeTranslation({0.0f, 0.0f, 5.0f}), CMatrix44::IDENTITY);
        const auto position = PS(6);
        // The view matrix moves z by 5, so 3 becomes 8. The fourth component is the range as set,
        // even where the depth terms need a larger far plane.
        EXPECT_EQ(position, (std::array<float, 4>{1.0f, 2.0f, 8.0f, c.range})) << c.range;
        const auto depth = PS(7);
        EXPECT_TRUE(std::isfinite(depth[0]) && std::isfinite(depth[1])) << c.range;
        // The first term is far / (far - near), which is above 1 only while far is greater than
        // near.
        EXPECT_GT(depth[0], 1.0f) << "far above near: " << c.range;
        // z' = a + b / z is 0 at the near plane.
        EXPECT_NEAR(depth[0] + depth[1] / 0.1f, 0.0f, 1e-3f) << c.range;
        EXPECT_EQ(PS(8), (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
    }
    Engine::CPointLight* ten = Point();
    ten->SetRadius(10.0f);
    ten->SetLightConstants(6, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    // With near 0.1 and far 10 the terms are 10 / 9.9 and -(0.1 * 10) / 9.9.
    EXPECT_NEAR(PS(7)[0], 10.0f / 9.9f, 1e-5f);
    EXPECT_NEAR(PS(7)[1], -1.0f / 9.9f, 1e-5f);
}

TEST_F(PointLightTest, SpheresThatIntersectOverlap)
{
    Engine::CPointLight* light = Point();
    // A cube of edge 2 / sqrt(3) has a bounding sphere of radius 1.
    const float edge = 2.0f / std::sqrt(3.0f);
    // The range is left at its starting value. The limit falls at a distance of 2, where the
    // spheres only touch, and that still counts as an overlap.
    struct SCase {
        float distance;
        bool overlaps;
    } cases[] = {{0.0f, true}, {1.3f, true}, {1.9f, true}, {2.0f, true}, {2.1f, false}, {5.0f, false}};
    for (const SCase& c : cases) {
        CBoxDrawable node(rasterizer, 0);
        // 0.6 and 0.8 form a unit vector, so the node's centre is exactly the given distance from
        // the light at the origin.
        Place(node, {c.distance * 0.6f, c.distance * 0.8f, 0.0f}, {edge, edge, edge});
        EXPECT_EQ(light->Overlaps(node), c.overlaps) << c.distance;
    }
    EXPECT_FLOAT_EQ(light->GetDistanceSq({3.0f, 4.0f, 0.0f}), 25.0f);
}

TEST_F(PointLightTest, TheProjectorNeedsATextureAndStrength)
{
    Engine::CPointLight* light = Point();
    light->SetPosition({0.0f, 0.0f, 5.0f});
    const std::int32_t texture = Target("cookie", 8, 8);
    Device().ClearCalls();
    light->SetProjectorConstants(12, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_TRUE(WrittenRegisters().empty()) << "no texture";
    EXPECT_TRUE(light->SetProjectedTexture(texture));
    // A strength this close to zero counts as none, although a texture is now set.
    light->SetProjectedStrength(1e-6f);
    light->SetProjectorConstants(12, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_TRUE(WrittenRegisters().empty()) << "no strength";
    light->SetProjectedStrength(1.0f);
    light->SetProjectorConstants(12, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_EQ(WrittenRegisters(), Range(12, 4));
    // Register 14 is the third row of the matrix and its last component the shift in z: a light at
    // z = 5 gives -5.
    EXPECT_FLOAT_EQ(PS(14)[3], -5.0f) << "view space into the light's own space";
    // Passing -1 returns false yet still takes effect: the texture is removed.
    EXPECT_FALSE(light->SetProjectedTexture(-1));
    EXPECT_EQ(light->GetProjectedTexture(), -1);

    ASSERT_TRUE(light->LoadProjectedTexture("Textures/Lights/LanternCube.tex"));
    ASSERT_NE(textures->GetResource(light->GetProjectedTexture()), nullptr);
    EXPECT_TRUE(textures->GetResource(light->GetProjectedTexture())->IsCube());
    EXPECT_FALSE(light->LoadProjectedTexture("Textures/Lights/Missing.tex"));
}

TEST_F(PointLightTest, TheShadowRenderDrawsSixFacesIntoA3x2Atlas)
{
    ASSERT_TRUE(Manager()->SetShadowQuality(1));
    Engine::CPointLight* light = Point();
    light->SetPosition({1.0f, 2.0f, 3.0f});
    light->SetRadius(10.0f);
    CBoxDrawable caster(rasterizer, 0);
    caster.lightMask = ~0u;
    Place(caster, {2.0f, 2.0f, 3.0f}, {1.0f, 1.0f, 1.0f});
    const CBoundingBox bounds;

    Device().ClearCalls();
    EXPECT_EQ(light->RenderShadowMap(nullptr, Camera(), bounds, ~0u), -1) << "no shadows, nothing drawn";
    EXPECT_EQ(Device().Count("SetViewport"), 0u);

    light->SetCastShadows(true);
    // The count check after this matters: without a linked caster the submits expected below could
    // not happen.
    Manager()->LinkNodeToLights(&caster);
    ASSERT_EQ(light->GetShadowCasterCount(), 1u);
    const std::size_t depth = rasterizer->GetViewportStackDepth();
    Engine::CFrameBuffer* before = rasterizer->GetRenderTarget();
    const std::uint32_t cull = rasterizer->GetCullMode();
    Device().ClearCalls();
    const std::int32_t handle = light->RenderShadowMap(Tree(), Camera(), bounds, ~0u);
    EXPECT_NE(handle, -1);
    EXPECT_EQ(handle, Manager()->GetShadowMapTexture());
    EXPECT_EQ(light->GetFaceSize(), 256u);

    // From the atlas push on (binding the target sets a viewport of its own).
    std::vector<std::vector<std::uint64_t>> viewports;
    // Collects nothing until the first viewport of the full 768 x 512 atlas, then every one after
    // it.
    for (const auto& call : Device().GetCalls())
        if (call.name == "SetViewport" && (!viewports.empty() || (call.args[2] == 768 && call.args[3] == 512)))
            viewports.push_back({call.args[0], call.args[1], call.args[2], call.args[3]});
    // Face k has its 256-pixel cell at column k % 3 and row k / 3, so face 4 starts at 256, 256.
    // The full atlas viewport comes back after each face, which gives 1 + 6 * 2 = 13 entries.
    const std::vector<std::vector<std::uint64_t>> expected = {
        {0, 0, 768, 512},   {0, 0, 256, 256},   {0, 0, 768, 512}, {256, 0, 256, 256},
        {0, 0, 768, 512},   {512, 0, 256, 256}, {0, 0, 768, 512},         {0, 256, 256, 256},
        {0, 0, 768, 512},   {256, 256, 256, 256}, {0, 0, 768, 512},       {512, 256, 256, 256},
        {0, 0, 768, 512}};
    ASSERT_GE(viewports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(viewports[i], expected[i]) << i;
    EXPECT_EQ(CasterDraws(), 6u);
    EXPECT_EQ(caster.shadowSubmits, 6) << "the linked caster is submitted for every face";
    // The render must leave the viewport stack, target, cull mode and colour mask as it found
    // them.
    EXPECT_EQ(rasterizer->GetViewportStackDepth(), depth);
    EXPECT_EQ(rasterizer->GetRenderTarget(), before);
    EXPECT_EQ(rasterizer->GetCullMode(), cull);
    EXPECT_EQ(rasterizer->GetColorWriteMask(0), 15u);
    // The caster lives on this stack, so the frame is reset here and not left to the teardown,
    // which runs after the caster is gone.
    Manager()->ResetFrame();
}

TEST_F(PointLightTest, ShadowMatricesLookUpEachFaceInItsCell)
{
    ASSERT_TRUE(Manager()->SetShadowQuality(1));
    Engine::CPointLight* light = Point();
    light->SetPosition({1.0f, 2.0f, 3.0f});
    light->SetRadius(10.0f);
    Device().ClearCalls();
    light->SetShadowMatrices(40, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 1024, 1024);
    EXPECT_TRUE(WrittenRegisters().empty()) << "a light without shadows writes nothing";

    light->SetCastShadows(true);
    // Matrices are written once the light has rendered its atlas. A render without a tree or
    // casters is enough for that.
    ASSERT_NE(light->RenderShadowMap(nullptr, Camera(), CBoundingBox(), ~0u), -1);
    Device().ClearCalls();
    const CMatrix44 cameraWorld = CMatrix44::MakeTranslation({0.0f, 0.0f, 0.0f});
    light->SetShadowMatrices(40, CMatrix44::IDENTITY, cameraWorld, 1024, 1024);
    // Four registers for a leading matrix and four for each of the six faces: 4 + 6 * 4 = 28, from
    // 40 to 67.
    EXPECT_EQ(WrittenRegisters(), Range(40, 28));
    // A point straight along each face's direction lands on its cell's
    // centre, with no half-texel shift: the device samples at texel centres.
    for (std::uint32_t k = 0; k < 6; ++k) {
        const CVector3 p = CVector3(1.0f, 2.0f, 3.0f) + Engine::kCubeFaceDirections[k] * 5.0f;
        float row[4][4];
        for (int r = 0; r < 4; ++r) {
            const auto v = PS(44 + 4 * k + r);
            std::copy(v.begin(), v.end(), row[r]);
        }
        auto dot = [&](int r) { return row[r][0] * p.x + row[r][1] * p.y + row[r][2] * p.z + row[r][3]; };
        // The lookup is a perspective one: the first two rows are divided by the fourth to give
        // texture coordinates.
        const float w = dot(3);
        const float u = dot(0) / w;
        const float v = dot(1) / w;
        // The scale comes from the texture size passed in, 1024, and not from the atlas width of
        // 768. Face 4 lands at (256 + 128) / 1024 = 0.375 in both directions.
        EXPECT_NEAR(u, ((k % 3) * 256.0f + 128.0f) / 1024.0f, 1e-5f) << k;
        EXPECT_NEAR(v, ((k / 3) * 256.0f + 128.0f) / 1024.0f, 1e-5f) << k;
    }
    EXPECT_EQ(PS(40), (std::array<float, 4>{1, 0, 0, 0}));

    // The shader keeps its filter taps inside the face's cell by its size.
    Device().ClearCalls();
    light->SetShadowConstants(2, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 1024, 512);
    EXPECT_EQ(WrittenRegisters(), (std::set<std::uint32_t>{2, 3}));
    EXPECT_EQ(PS(2), (std::array<float, 4>{1, 2, 3, 10}));
    // The cell size as a fraction of the texture: 256 / 1024 = 0.25 across and 256 / 512 = 0.5
    // down.
    EXPECT_EQ(PS(3), (std::array<float, 4>{0.25f, 0.5f, 0, 0}));
}

} // namespace
