// The engine's test scene on the built content, over the recording device:
// everything it places, its environment, the pad's test controls and the
// debug volumes; a missing asset fails its load.

#include "anim/Animation.h"
#include "anim/AnimGraphInstance.h"
#include "core/input/InputDevices.h"
#include "engine/device/DbgDraw.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/scene/cameras/FreeCamera.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "frontend/GameModeFactory.h"
#include "frontend/modes/TestGameMode.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "tests/engine/scene/SceneTestUtil.h"
#include "video/VideoPlayer.h"

#include <gtest/gtest.h>

namespace {

// Loads the test scene from packed assets, runs frames by hand and reads back what it placed, lit
// and drew. A subclass replaces the opening of the film, so a test needs no decode thread and can
// also make the film fail. Each test loads its own mode, and the volume count is read after a
// Render. The pad test feeds button states straight to ApplyPad and follows two vectors, the box
// offset and the sweep, which add up from call to call.
constexpr float kStep = 1.0f / 30.0f;

// The film's rings without a decode thread; or no film at all.
class CRingsTestMode : public CTestGameMode {
public:
    using CTestGameMode::CTestGameMode;
    bool opens = true;

protected:
    // With opens false the player is never touched, and Load sees a film that could not be opened.
    bool OpenVideo(Video::CVideoPlayer& player) override { return opens && player.OpenRingsOnly(); }
};

class TestMode : public SceneTest::CRecordingRasterizerTest {
protected:
    void SetUp() override
    {
        // Must come before the base set-up, whose rasterizer makes the graph manager through the
        // animation system.
        ASSERT_TRUE(InitAnimation());
        CRecordingRasterizerTest::SetUp();
    }

    CStandinClientServices services;
    CClient client{nullptr, &services};
};

// Builds a pad state with one bit per button index: index 3, for example, sets the value 8.
// Repeated buttons change nothing.
SPadState Pad(std::initializer_list<std::int32_t> buttons)
{
    SPadState pad;
    for (std::int32_t button : buttons)
        pad.buttons |= 1u << button;
    return pad;
}

} // namespace

TEST_F(TestMode, TheGameMakesItAndItPlacesEverythingItNames)
{
    // The factory's object is checked for its type and id only; the loading below uses the
    // subclass with the replaced film.
    std::unique_ptr<IGameMode> made = CreateFrontEndGameMode(MODE_TEST, client);
    ASSERT_NE(dynamic_cast<CTestGameMode*>(made.get()), nullptr);
    EXPECT_EQ(made->GetModeId(), MODE_TEST);

    CRingsTestMode mode(&client);
    ASSERT_TRUE(mode.Load()) << "every asset of the scene is packed";
    ASSERT_TRUE(mode.Init());
    EXPECT_EQ(mode.GetStateCount(), 0u);

    ASSERT_NE(mode.GetCamera(), nullptr);
    SceneTest::ExpectNear(mode.GetCamera()->GetPosition(), CVector3(140.0f, 4.0f, 100.0f));
    // Turned 45 degrees about the vertical: looking between +X and +Z.
    const CVector3 forward = mode.GetCamera()->GetRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f));
    // Halfway between the axes, a unit vector has x and z near 0.707. The 0.5 bound rules out the
    // opposite heading, which also has x equal to z.
    EXPECT_NEAR(forward.x, forward.z, 1e-4f);
    EXPECT_GT(forward.z, 0.5f);

    ASSERT_NE(mode.GetModel(), nullptr);
    ASSERT_NE(mode.GetGraph(), nullptr);
    EXPECT_TRUE(mode.GetGraph()->IsValid());
    ASSERT_NE(mode.GetParticles(), nullptr);

    // One whole frame runs first, so the lights, the environment and the volume count are read as
    // a frame leaves them.
    mode.Update(kStep);
    mode.Interpolate(kStep, 1.0f);
    mode.Render();
    Engine::CLight* red = mode.GetPointLight()->GetNode();
    Engine::CLight* blue = mode.GetSpotLight()->GetNode();
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(red->GetType(), Engine::LIGHT_POINT);
    EXPECT_EQ(blue->GetType(), Engine::LIGHT_SPOT);
    EXPECT_TRUE(red->GetCastShadows());
    EXPECT_TRUE(blue->GetCastShadows());
    SceneTest::ExpectNear(red->GetWorldTransform().position, CVector3(-2.0f, 2.0f, 1.0f));
    SceneTest::ExpectNear(blue->GetWorldTransform().position, CVector3(2.0f, 2.0f, -1.0f));

    Engine::CEnvironmentManager& environment = *Raster().GetEnvironmentManager();
    EXPECT_TRUE(environment.IsSunEnabled());
    // One sum covers three channels: if none is negative, it is zero just when each of them is
    // zero.
    EXPECT_NEAR(environment.GetAmbientColor().r + environment.GetAmbientColor().g + environment.GetAmbientColor().b,
                0.0f, 1e-6f);
    const CVector3 sun = environment.GetSunDirection();
    // Together these two checks ask for a direction along (1, -1, 1).
    EXPECT_NEAR(sun.x, -sun.y, 1e-4f);
    EXPECT_NEAR(sun.x, sun.z, 1e-4f);
    EXPECT_NEAR(environment.GetWindIntensity(), 0.0f, 1e-6f);
    EXPECT_EQ(mode.GetDrawnVolumeCount(), 4) << "the volume, the box, their intersection and its sweep";

    mode.Shutdown();
    EXPECT_EQ(mode.GetCamera(), nullptr);
    EXPECT_EQ(mode.GetModel(), nullptr);
    EXPECT_EQ(mode.GetGraph(), nullptr);
    EXPECT_EQ(mode.GetVideoPlayer(), nullptr);
}

TEST_F(TestMode, AMissingFilmFailsTheLoadAndTheHalfMadeSceneStillRuns)
{
    // The client installs a mode made on its immediate path all the same.
    CRingsTestMode mode(&client);
    // Set before Load, since that is where the film is opened.
    mode.opens = false;
    EXPECT_FALSE(mode.Load());
    // Load gives up at the film, before the particles are made, so the frames below run without
    // them.
    EXPECT_EQ(mode.GetParticles(), nullptr);
    mode.Init();
    for (int i = 0; i < 3; ++i) {
        mode.Update(kStep);
        mode.Interpolate(kStep, 0.5f);
        mode.Render();
    }
    EXPECT_EQ(mode.GetDrawnVolumeCount(), 4);
}

TEST_F(TestMode, ThePadsTestControlsMoveTheVectorsAndTheBoxCanLeaveTheVolume)
{
    CRingsTestMode mode(&client);
    ASSERT_TRUE(mode.Load());
    ASSERT_TRUE(mode.Init());
    // The expected vectors are running totals, because the rows act on the same mode one after
    // another; reordering the rows would break them.
    struct SCase {
        SPadState pad;
        CVector3 box;
        CVector3 sweep;
    };
    const CVector3 sweep = mode.GetSweep();
    // At 0.2 seconds a press moves the box by 0.1 and the sweep by 0.05. Up raises the box along y
    // but moves the sweep along z.
    const float dt = 0.2f;
    const SCase cases[] = {
        {Pad({BUTTON_A, BUTTON_RIGHT}), {0.1f, 0.0f, 0.0f}, sweep},
        {Pad({BUTTON_A, BUTTON_UP}), {0.1f, 0.1f, 0.0f}, sweep},
        {Pad({BUTTON_B, BUTTON_LEFT}), {0.1f, 0.1f, 0.0f}, sweep + CVector3(-0.05f, 0.0f, 0.0f)},
        {Pad({BUTTON_X, BUTTON_UP}), {0.1f, 0.1f, 0.0f}, sweep + CVector3(-0.05f, 0.0f, 0.05f)},
        // B or X alone acts on the film, not on the vectors.
        {Pad({BUTTON_B}), {0.1f, 0.1f, 0.0f}, sweep + CVector3(-0.05f, 0.0f, 0.05f)},
        {Pad({BUTTON_X}), {0.1f, 0.1f, 0.0f}, sweep + CVector3(-0.05f, 0.0f, 0.05f)},
    };
    for (const SCase& step : cases) {
        mode.ApplyPad(step.pad, dt);
        SCOPED_TRACE(step.pad.buttons);
        SceneTest::ExpectNear(mode.GetBoxOffset(), step.box);
        SceneTest::ExpectNear(mode.GetSweep(), step.sweep);
    }

    // Far enough, the box no longer meets the turned volume: only the two
    // are drawn.
    for (int i = 0; i < 100; ++i)
        mode.ApplyPad(Pad({BUTTON_A, BUTTON_RIGHT}), dt);
    // A hundred more presses of 0.1 put the box near x = 10.1. The new Render refreshes the count,
    // which loses the intersection and its sweep.
    mode.Render();
    EXPECT_EQ(mode.GetDrawnVolumeCount(), 2);
}
