// The spot light: cone volume and boxes, aiming, the cone constants, node
// overlap through its frustum, and its one shadow map.

#include "tests/engine/pipeline/lights/LightTestUtil.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using namespace LightTest;
using SceneTest::CBoxDrawable;
using SceneTest::Place;

// These tests configure a spot light through its setters, then read back either what it derives
// (volume transform, boxes, target, view projection) or the pixel registers and calls captured by
// the recording device. Several tests never set a position, direction or fall-off, and so rest on
// the light starting at the origin, facing +Z, with a kPi / 4 cone. The device's log accumulates,
// so tests that inspect written registers or calls clear it before the step they measure.
class SpotLightTest : public CLightFixture {};

constexpr float kPi = static_cast<float>(std::numbers::pi);

TEST_F(SpotLightTest, TheVolumeStretchesTheUnitConeToTheFallOff)
{
    // v is tan(fallOff / 2) / tan(kPi / 8): the fall-off is the full opening angle and the unit
    // cone is modelled at kPi / 4. For kPi / 2 that gives 1 / 0.41421 = 2.41421.
    struct SCase {
        float fallOff, range, v;
    } cases[] = {
        {kPi / 4, 1.0f, 1.0f}, {kPi / 4, 3.0f, 1.0f}, {kPi / 2, 1.0f, 2.41421356f}, {0.2f, 10.0f, 0.2422293f}};
    for (const SCase& c : cases) {
        Engine::CSpotLight* light = Spot();
        light->SetFallOff(c.fallOff);
        light->SetRadius(c.range);
        const CVector3 scale = light->GetLightVolumeTransform().scale;
        EXPECT_NEAR(scale.x, c.v * c.range, 1e-4f) << c.fallOff;
        EXPECT_NEAR(scale.y, c.v * c.range, 1e-4f) << c.fallOff;
        EXPECT_NEAR(scale.z, c.range, 1e-5f) << c.fallOff;
    }
}

TEST_F(SpotLightTest, TheBoxHoldsTheFarDiscAndThePositionForAnyCone)
{
    for (float fallOff : {0.05f * kPi, kPi / 4, 0.5f * kPi}) {
        Engine::CSpotLight* light = Spot();
        light->SetPosition({1.0f, 2.0f, 3.0f});
        light->SetFallOff(fallOff);
        light->SetRadius(10.0f);
        const CBoundingBox& box = light->GetBoundingBox();
        EXPECT_LE(box.min.z, 3.0f) << fallOff;
        // The box extends past the far plane by the far disc's radius: at a fall-off of kPi / 2
        // the disc's radius is 10, so the box ends at 23, not 13.
        EXPECT_NEAR(box.max.z, 13.0f + std::tan(fallOff / 2) * 10.0f, 1e-4f) << fallOff;
        EXPECT_LE(box.min.x, 1.0f);
        EXPECT_GE(box.max.x, 1.0f);
        const CSphere& sphere = light->GetBoundingSphere();
        EXPECT_TRUE(sphere.ContainsPoint({1.0f, 2.0f, 3.0f}, 1e-4f));
        // The target lies one radius along the light's axis, 3 + 10 = 13, whatever the fall-off.
        EXPECT_TRUE(Near(light->GetTarget(), CVector3(1.0f, 2.0f, 13.0f)));
    }
}

TEST_F(SpotLightTest, TheFallOffIsClampedToAUsableCone)
{
    // The stored range is 0.05 kPi to 0.5 kPi. A negative angle goes to the lower limit; its sign
    // is not dropped, or -1 would be stored as 1.
    struct SCase {
        float angle, stored;
    } cases[] = {{3.0f, 0.5f * kPi}, {kPi, 0.5f * kPi}, {0.01f, 0.05f * kPi}, {0.0f, 0.05f * kPi},
                 {-1.0f, 0.05f * kPi}, {1.0f, 1.0f},       {0.5f * kPi, 0.5f * kPi}};
    for (const SCase& c : cases) {
        Engine::CSpotLight* light = Spot();
        light->SetFallOff(c.angle);
        EXPECT_NEAR(light->GetFallOff(), c.stored, 1e-6f) << c.angle;
        // The volume and the shadow projection stay finite at either end.
        const CVector3 scale = light->GetLightVolumeTransform().scale;
        EXPECT_TRUE(std::isfinite(scale.x)) << c.angle;
        EXPECT_TRUE(std::isfinite(light->GetViewProjection().m[0])) << c.angle;
    }
    Engine::CSpotLight* light = Spot();
    light->SetFallOff(0.7f);
    // Every ordered comparison with a NaN is false, so a plain clamp could let it through. 0.7 is
    // inside the range and equals neither limit, which shows that the earlier value was kept.
    light->SetFallOff(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(light->GetFallOff(), 0.7f) << "not a number is ignored";
}

TEST_F(SpotLightTest, AimingAtTheCurrentTargetChangesNothing)
{
    Engine::CSpotLight* light = Spot();
    light->SetPosition({0.0f, 5.0f, 0.0f});
    light->AimAtDefaultUp({3.0f, 1.0f, 0.0f});
    // Aiming also sets the radius to the target's distance: the offset (3, -4, 0) has length 5.
    EXPECT_NEAR(light->GetRadius(), 5.0f, 1e-5f);
    EXPECT_TRUE(Near(light->GetTarget(), CVector3(3.0f, 1.0f, 0.0f), 1e-4f));
    // The world matrix has to be valid before the second aim, otherwise the check after it could
    // not show that nothing was invalidated.
    ASSERT_TRUE(light->IsWorldValid());
    light->AimAtDefaultUp(light->GetTarget());
    EXPECT_TRUE(light->IsWorldValid());
}

TEST_F(SpotLightTest, LightConstantsGiveTheConeInViewSpace)
{
    Engine::CSpotLight* light = Spot();
    light->SetPosition({0.0f, 0.0f, 2.0f});
    light->SetRadius(6.0f);
    light->SetLightConstants(6, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_EQ(PS(6), (std::array<float, 4>{0.0f, 0.0f, 2.0f, 6.0f}));
    const auto towards = PS(7);
    EXPECT_NEAR(towards[2], -1.0f, 1e-6f) << "towards the light, against +Z";
    // The cone constants use half the fall-off: c is about 0.9239, and the scale 1 / (1 - c) about
    // 13.14, which maps cosines from c to 1 onto 0 to 1.
    const float c = std::cos(kPi / 8);
    EXPECT_NEAR(PS(8)[0], c, 1e-6f);
    EXPECT_NEAR(PS(8)[1], 1.0f / (1.0f - c), 1e-3f);
    EXPECT_EQ(PS(9)[0], 1.0f);

    // An angle of 0 would make 1 / (1 - c) infinite.
    light->SetFallOff(0.0f);
    // The lower limit of 0.05 kPi keeps the scale finite, at about 324.
    EXPECT_GT(light->GetFallOff(), 0.0f);
    light->SetLightConstants(6, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_TRUE(std::isfinite(PS(8)[1]));
}

TEST_F(SpotLightTest, NodesOverlapWhenTheirBoxReachesIntoTheCone)
{
    Engine::CSpotLight* light = Spot();
    light->SetRadius(10.0f);
    // At z = 5 the cone's radius is 5 x tan(kPi / 8), about 2.07. The last case has its centre
    // outside at x = 2.5, yet its box reaches in; the others lie behind the light, past its range
    // or far to the side.
    struct SCase {
        CVector3 centre;
        bool overlaps;
    } cases[] = {{{0.0f, 0.0f, 5.0f}, true},
                 {{0.0f, 0.0f, -3.0f}, false},
                 {{0.0f, 0.0f, 12.0f}, false},
                 {{8.0f, 0.0f, 5.0f}, false},
                 {{2.5f, 0.0f, 5.0f}, true}};
    for (const SCase& c : cases) {
        CBoxDrawable node(rasterizer, 0);
        Place(node, c.centre, {1.0f, 1.0f, 1.0f});
        EXPECT_EQ(light->Overlaps(node), c.overlaps) << c.centre.x << " " << c.centre.z;
    }
}

TEST_F(SpotLightTest, TheShadowMapIsOneCornerOfTheSharedTarget)
{
    ASSERT_TRUE(Manager()->SetShadowQuality(1));
    Engine::CSpotLight* light = Spot();
    light->SetRadius(8.0f);
    // A light that casts no shadows returns -1 in place of a texture handle.
    EXPECT_EQ(light->RenderShadowMap(Tree(), Camera(), CBoundingBox(), ~0u), -1);
    light->SetCastShadows(true);
    Device().ClearCalls();
    EXPECT_EQ(light->RenderShadowMap(Tree(), Camera(), CBoundingBox(), ~0u), Manager()->GetShadowMapTexture());
    EXPECT_EQ(light->GetShadowSize(), 256u) << "min(1024 / 2, 256)";
    bool corner = false;
    for (const auto& call : Device().GetCalls())
        corner = corner || (call.name == "SetViewport" && call.args[0] == 0 && call.args[1] == 0 &&
                            call.args[2] == 256 && call.args[3] == 256);
    EXPECT_TRUE(corner);
    EXPECT_EQ(CasterDraws(), 1u);

    Device().ClearCalls();
    light->SetShadowConstants(2, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 1024, 512);
    // Scale and offset take clip space to the 256 x 256 corner of a 1024 x 512 target: x = 1 gives
    // 0.125 + 0.125 = 0.25 = 256 / 1024, and y = -1 gives 0.25 + 0.25 = 0.5 = 256 / 512. The y
    // scale is negative because texture v runs downwards.
    EXPECT_EQ(PS(3), (std::array<float, 4>{0.125f, -0.25f, 0.125f, 0.25f}));
    light->SetShadowMatrices(40, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 1024, 512);
    // The log was not cleared between the two uploads, so c2 and c3 from the shadow constants
    // appear beside the matrix's four rows.
    EXPECT_EQ(WrittenRegisters(), (std::set<std::uint32_t>{2, 3, 40, 41, 42, 43}));
    light->SetCastShadows(false);
    Device().ClearCalls();
    light->SetShadowMatrices(40, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 1024, 512);
    EXPECT_TRUE(WrittenRegisters().empty());
}

TEST_F(SpotLightTest, TheProjectorLoadsA2DTexture)
{
    Engine::CSpotLight* light = Spot();
    // A failed load leaves the handle at -1, and the projector then uploads nothing.
    EXPECT_FALSE(light->LoadProjectedTexture("Textures/Lights/Missing.tex"));
    EXPECT_EQ(light->GetProjectedTexture(), -1);
    Device().ClearCalls();
    light->SetProjectorConstants(12, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_TRUE(WrittenRegisters().empty());
    ASSERT_TRUE(light->LoadProjectedTexture("Textures/Lights/WindowCookie.tex"));
    EXPECT_EQ(textures->GetTextureSize(light->GetProjectedTexture()), std::make_pair(64u, 64u));
    light->SetProjectorConstants(12, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_EQ(WrittenRegisters(), Range(12, 4));
    // The cone's centre line lands on the texture's centre.
    const auto u = PS(12), v = PS(13), w = PS(15);
    const CVector3 p(0.0f, 0.0f, 0.5f);
    auto dot = [&](const std::array<float, 4>& row) { return row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3]; };
    // The tolerance of 0.02 is a little over one texel of the 64-texel texture, 1 / 64 = 0.0156.
    EXPECT_NEAR(dot(u) / dot(w), 0.5f, 0.02f);
    EXPECT_NEAR(dot(v) / dot(w), 0.5f, 0.02f);
}

} // namespace
