// The directional light: whole-target rectangle, signed distance, its
// constants, the projected texture along the light or straight down, and
// the choice of cascade routine.

#include "tests/engine/pipeline/lights/LightTestUtil.h"

namespace {

using namespace LightTest;

// Checks how a directional light, which lights the whole target rather than a bounded volume,
// answers the calls made on it while a frame is drawn. The tests take a light from the shared
// fixture, call it, and read back what reached the recording device: the registers written, their
// values, and the draws and clears. Recorded calls pile up, so a test clears them just before the
// step whose writes it counts.
class DirectionalLightTest : public CLightFixture {};

TEST_F(DirectionalLightTest, TheRectangleIsTheWholeTargetAndEveryNodeOverlaps)
{
    Engine::CDirectionalLight* light = Directional();
    // The four fives are filler: a field that GetScissorRect left unwritten would still read 5 and
    // fail the comparison.
    Engine::SScreenRect rect{5, 5, 5, 5};
    light->GetScissorRect(Camera(), 1280, 720, rect);
    EXPECT_EQ(rect, (Engine::SScreenRect{0, 0, 720, 1280}));
    SceneTest::CBoxDrawable node(rasterizer, 0);
    SceneTest::Place(node, {1000.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(light->Overlaps(node));
    EXPECT_TRUE(light->IsVisible(Camera().GetFrustum()));
}

TEST_F(DirectionalLightTest, DistanceIsSignedAlongTheDirection)
{
    Engine::CDirectionalLight* light = Directional();
    light->SetDirection({1.0f, -2.0f, 2.0f});
    // The direction handed in has length 3 (1 + 4 + 4 = 9), so these distances hold only if the
    // light normalises it. For this light GetDistanceSq gives a plain signed distance: five units
    // against the direction is -5, not 25. The point (2, 1, 0) gives 2 - 2 + 0 = 0, as it lies
    // square to the direction.
    const CVector3 dir = CVector3(1.0f, -2.0f, 2.0f) / 3.0f;
    struct SCase {
        CVector3 point;
        float distance;
    } cases[] = {{dir * -5.0f, -5.0f}, {{0.0f, 0.0f, 0.0f}, 0.0f}, {{2.0f, 1.0f, 0.0f}, 0.0f}, {dir * 3.0f, 3.0f}};
    for (const SCase& c : cases)
        EXPECT_NEAR(light->GetDistanceSq(c.point), c.distance, 1e-5f) << c.distance;
}

TEST_F(DirectionalLightTest, LightAndShadowConstantsFillTheirRegisters)
{
    Engine::CDirectionalLight* light = Directional();
    light->SetProjectedStrength(0.5f);
    Device().ClearCalls();
    light->SetLightConstants(6, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_EQ(WrittenRegisters(), Range(6, 2));
    // The direction is written reversed. Float comparison treats -0 and 0 as equal, so the signs
    // of the zeros are not checked.
    EXPECT_EQ(PS(6), (std::array<float, 4>{-0.0f, -0.0f, -1.0f, 1.0f}));
    EXPECT_EQ(PS(7), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));

    // Set by hand, so that no shadow render has to run before the constants can be checked.
    light->splitDistances[0] = 10.0f;
    light->splitDistances[1] = 20.0f;
    light->splitDistances[2] = 40.0f;
    light->cascadeAtlas[2][3] = 0.5f;
    Device().ClearCalls();
    light->SetShadowConstants(2, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 2048, 2048);
    // From base 2, offsets 4, 8 and 12 (registers 6, 10 and 14) must stay unwritten. The splits
    // land at offset 13, and cascadeAtlas[2] in register 13, the third of 11 to 13.
    EXPECT_EQ(WrittenRegisters(), (std::set<std::uint32_t>{2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15}));
    EXPECT_EQ(PS(15), (std::array<float, 4>{10.0f, 20.0f, 40.0f, 0.0f}));
    EXPECT_EQ(PS(13)[3], 0.5f);

    Device().ClearCalls();
    light->SetShadowMatrices(40, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 2048, 2048);
    EXPECT_TRUE(WrittenRegisters().empty()) << "no shadows, no matrices";
    light->SetCastShadows(true);
    light->SetShadowMatrices(40, CMatrix44::IDENTITY, CMatrix44::IDENTITY, 2048, 2048);
    EXPECT_EQ(WrittenRegisters(), Range(40, 4));
}

TEST_F(DirectionalLightTest, TheWorldProjectionIgnoresTheLightsTurn)
{
    Engine::CDirectionalLight* light = Directional();
    const std::int32_t texture = Target("clouds", 32, 32);
    ASSERT_TRUE(light->SetProjectedTexture(texture));
    light->SetProjectedTextureScale({0.01f, 0.01f});
    // Reads the four registers back as one array of 16 floats, so that two projections can be
    // compared as a whole.
    auto projector = [&] {
        light->SetProjectorConstants(12, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
        std::array<float, 16> m{};
        for (std::uint32_t r = 0; r < 4; ++r) {
            const auto row = PS(12 + r);
            std::copy(row.begin(), row.end(), m.begin() + 4 * r);
        }
        return m;
    };
    light->SetWorldProjection(true);
    light->SetDirection({0.0f, -1.0f, 0.2f});
    const auto downA = projector();
    light->SetDirection({1.0f, -1.0f, 0.0f});
    const auto downB = projector();
    EXPECT_EQ(downA, downB);
    light->SetWorldProjection(false);
    // Taken while the light still points along (1, -1, 0); the direction changes before the next
    // call, so the two matrices must differ.
    const auto alongB = projector();
    light->SetDirection({0.0f, -1.0f, 0.2f});
    EXPECT_NE(projector(), alongB);

    // The texture stays set, so the strength of zero alone must stop the constants from being
    // written.
    light->SetProjectedStrength(0.0f);
    Device().ClearCalls();
    light->SetProjectorConstants(12, CMatrix44::IDENTITY, CMatrix44::IDENTITY);
    EXPECT_TRUE(WrittenRegisters().empty());
}

TEST_F(DirectionalLightTest, TheShadowRenderTakesTheRoutineOfTheSwitch)
{
    Engine::CDirectionalLight* light = Directional();
    // Reaching into all three slices of the camera's view.
    const CBoundingBox visible(CVector3(-1.0f, -1.0f, 4.0f), CVector3(1.0f, 1.0f, 0.9f * Camera().GetFarPlane()));
    // Kept to show at the end that both routines put the caller's render target back.
    Engine::CFrameBuffer* before = rasterizer->GetRenderTarget();
    Device().ClearCalls();
    EXPECT_EQ(light->RenderShadowMap(Tree(), Camera(), visible, ~0u), -1);
    EXPECT_TRUE(Device().GetCalls().empty()) << "a light without shadows touches nothing";
    light->SetCastShadows(true);
    // Nothing known to cast: the convex routine only clears the target.
    EXPECT_EQ(light->RenderShadowMap(Tree(), Camera(), visible, ~0u), Manager()->GetShadowMapTexture());
    EXPECT_EQ(CasterDraws(), 0u);
    EXPECT_EQ(Device().Count("Clear"), 1u);
    Manager()->SetDirectionalShadowMode(false);
    // No caster is linked between the two renders, so the step from 0 to 3 draws comes from the
    // mode switch alone.
    Device().ClearCalls();
    EXPECT_EQ(light->RenderShadowMap(Tree(), Camera(), visible, ~0u), Manager()->GetShadowMapTexture());
    EXPECT_EQ(CasterDraws(), 3u) << "the plain routine fits and draws every cascade";
    EXPECT_EQ(rasterizer->GetRenderTarget(), before);
}

} // namespace
