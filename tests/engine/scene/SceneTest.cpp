// Logic cameras and scene files over the recording device: the free camera's
// dead zone, moves, turns and zoom; the scene camera's immediate and blended
// setters; scene loading with its defaults and skipped objects, the camera
// conversion, the eased camera moves, reloads and Activate.

#include "core/input/InputDevices.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/scene/Scene.h"
#include "engine/scene/cameras/FreeCamera.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;

namespace {

void ExpectVector(const CVector3& actual, const CVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

void ExpectRotation(const CQuaternion& actual, const CQuaternion& expected, const char* what)
{
    // q and -q turn alike.
    const float sign = actual.Dot(expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y * sign, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z * sign, expected.z, 1e-4f) << what;
    EXPECT_NEAR(actual.w * sign, expected.w, 1e-4f) << what;
}

CQuaternion Euler(float a, float b, float c)
{
    CQuaternion q;
    q.SetEuler(a, b, c);
    return q;
}

class SceneFixture : public ModelInstanceTest::ModelInstanceFixture {
protected:
    void WriteScenes(const std::vector<std::pair<std::string, std::string>>& scenes)
    {
        const ModelTest::Bytes figure = Compile(ModelInstanceTest::kFigure);
        ASSERT_FALSE(figure.empty());
        std::vector<std::pair<std::string, std::string>> files = {
            {"Models/Figure.mdl", std::string(figure.begin(), figure.end())},
            {"ParticleSystems/Puff.ps", "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD "
                                        "*MAX_PARTICLES 4 *EMIT_RATE 2 } } }"}};
        files.insert(files.end(), scenes.begin(), scenes.end());
        WritePack(files);
    }
    CEngineCameraWrapper* EngineCamera(CScene& scene) { return scene.GetCamera()->GetEngineCamera(); }
};

using LogicCameraTest = SceneFixture;

TEST_F(LogicCameraTest, TheFreeCameraMovesAndTurnsOnlyPastTheDeadZone)
{
    struct SCase {
        const char* name;
        float leftAngle, leftMagnitude, rightAngle, rightMagnitude;
        CVector3 position;
        float pitch, yaw;
    };
    // One step of half a second.
    const SCase cases[] = {
        {"both sticks at the dead zone", 0.0f, 0.25f, 0.0f, 0.25f, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"left stick up", 0.0f, 0.5f, 0.0f, 0.0f, {0.0f, 0.0f, 2.0f}, 0.0f, 0.0f},
        {"left stick right", 90.0f, 1.0f, 0.0f, 0.0f, {4.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"right stick up pitches", 0.0f, 0.0f, 0.0f, 0.5f, {0.0f, 0.0f, 0.0f}, -0.25f, 0.0f},
        {"right stick right turns", 0.0f, 0.0f, 90.0f, 1.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 0.5f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFreeCamera camera;
        ASSERT_TRUE(camera.Init());
        SPadState pad;
        pad.leftAngle = c.leftAngle;
        pad.leftMagnitude = c.leftMagnitude;
        pad.rightAngle = c.rightAngle;
        pad.rightMagnitude = c.rightMagnitude;
        camera.UpdateFromPad(0.5f, pad);
        ExpectVector(camera.GetPosition(), c.position, "position");
        EXPECT_NEAR(camera.GetPitch(), c.pitch, 1e-5f);
        EXPECT_NEAR(camera.GetYaw(), c.yaw, 1e-5f);
        ExpectVector(camera.GetEngineCamera()->GetPendingTransform().position, c.position, "handed to the wrapper");
    }

    // Moves follow the camera's own axes once it has turned.
    CFreeCamera camera;
    ASSERT_TRUE(camera.Init());
    camera.SetOrientation(Euler(0.5f * PI, 0.0f, 0.0f));
    EXPECT_NEAR(camera.GetYaw(), 0.5f * PI, 1e-5f);
    SPadState forward;
    forward.leftMagnitude = 1.0f;
    camera.UpdateFromPad(0.25f, forward);
    ExpectVector(camera.GetPosition(), {2.0f, 0.0f, 0.0f}, "forward is the camera's +Z");
}

TEST_F(LogicCameraTest, TheZoomNarrowsWhileHeldAndReturnsOnRelease)
{
    CFreeCamera camera;
    ASSERT_TRUE(camera.Init());
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.63f);
    SPadState held;
    held.buttons = 1u << BUTTON_RB;
    float reachedAt = -1.0f;
    for (int step = 1; step <= 100; ++step) {
        camera.UpdateFromPad(0.01f, held);
        if (reachedAt < 0.0f && camera.GetFov() <= 0.1f + 1e-5f)
            reachedAt = 0.01f * static_cast<float>(step);
    }
    EXPECT_NEAR(reachedAt, 0.53f, 0.011f);
    EXPECT_NEAR(camera.GetFov(), 0.1f, 1e-5f) << "and stays there";
    const SPadState released;
    for (int step = 0; step < 53; ++step)
        camera.UpdateFromPad(0.01f, released);
    EXPECT_NEAR(camera.GetFov(), 0.63f, 1e-3f);
    camera.UpdateFromPad(1.0f, released);
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.63f);
    EXPECT_FLOAT_EQ(camera.GetEngineCamera()->GetPendingFov(), 0.63f);

    camera.SetOrientation(CQuaternion::IDENTITY);
    EXPECT_NEAR(camera.GetPitch(), 0.0f, 1e-6f);
    EXPECT_NEAR(camera.GetYaw(), 0.0f, 1e-6f);
}

TEST_F(LogicCameraTest, SceneCameraImmediateValuesWinOverBlendedOnes)
{
    CSceneCamera camera;
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.5f);
    ASSERT_TRUE(camera.Init());
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.63f);
    EXPECT_FLOAT_EQ(camera.GetNearPlane(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetFarPlane(), 100.0f);
    CEngineCameraWrapper* engine = camera.GetEngineCamera();
    EXPECT_FLOAT_EQ(engine->GetNode()->GetFarPlane(), 100.0f);
    EXPECT_FLOAT_EQ(engine->GetNode()->GetFieldOfView(), 0.63f);

    camera.SetPositionInterpolated(CVector3(4.0f, 0.0f, 0.0f));
    camera.SetFovInterpolated(1.0f);
    camera.UpdateEngineCamera(0.0f, 0.5f);
    ExpectVector(engine->GetNode()->GetLocalPosition(), {2.0f, 0.0f, 0.0f}, "blended");
    EXPECT_NEAR(engine->GetNode()->GetFieldOfView(), 0.815f, 1e-5f);

    camera.SetPosition(CVector3(1.0f, 0.0f, 0.0f));
    camera.UpdateEngineCamera(0.0f, 0.5f);
    ExpectVector(engine->GetNode()->GetLocalPosition(), {1.0f, 0.0f, 0.0f}, "the immediate value, no blend");
    ExpectVector(camera.GetPosition(), {1.0f, 0.0f, 0.0f}, "stored");

    // A second acquisition replaces the engine camera.
    ASSERT_TRUE(camera.AcquireEngineCamera());
    EXPECT_EQ(camera.GetEngineCamera()->GetNode()->GetRefCount(), 1);
    camera.ReleaseEngineCamera();
    EXPECT_FALSE(camera.IsValid());
    EXPECT_EQ(camera.GetEngineCamera(), nullptr);
}

using SceneFileTest = SceneFixture;

TEST_F(SceneFileTest, CameraRotationsKeepHeadingAndTiltAndDropRoll)
{
    struct SCase {
        const char* name;
        CQuaternion written;
        CQuaternion expected;
    };
    const SCase cases[] = {
        {"identity", CQuaternion::IDENTITY, Euler(0.0f, 0.5f * PI, 0.0f)},
        {"a quarter turn about Y", Euler(0.5f * PI, 0.0f, 0.0f), Euler(0.5f * PI, 0.0f, 0.0f)},
        {"roll alone", Euler(0.0f, 0.0f, 0.7f), Euler(0.0f, 0.5f * PI, 0.0f)},
    };
    for (const SCase& c : cases)
        ExpectRotation(CScene::CameraRotation(c.written), c.expected, c.name);

    EXPECT_NEAR(CScene::EaseInOut(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(CScene::EaseInOut(0.25f), std::sin(-0.25f * PI) * 0.5f + 0.5f, 1e-6f);
    EXPECT_NEAR(CScene::EaseInOut(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(CScene::EaseInOut(1.0f), 1.0f, 1e-6f);
}

TEST_F(SceneFileTest, AFileWithoutACameraBlockStartsFromTheDefaultsAndAMissingFileLoadsNothing)
{
    WriteScenes({{"Scenes/Empty.txt", "*DUMMIES { { *NAME \"SPOT\" *POS_X 3 } }"}});
    CScene scene;
    EXPECT_FALSE(scene.LoadSceneFile("Scenes/Missing.txt"));
    EXPECT_FALSE(scene.IsLoaded());
    EXPECT_EQ(scene.GetCamera(), nullptr);

    ASSERT_TRUE(scene.LoadSceneFile("Scenes/Empty.txt"));
    EXPECT_EQ(scene.GetEnvironmentTemplate(), "EnvironmentTemplates/Default.def");
    EXPECT_TRUE(scene.GetSkyBox().empty());
    EXPECT_FLOAT_EQ(scene.GetStartPose().fieldOfView, 0.63f);
    ExpectVector(scene.GetStartPose().transform.position, {0.0f, 0.0f, 0.0f}, "start position");
    ExpectRotation(scene.GetStartPose().transform.rotation, CQuaternion::IDENTITY, "start rotation");
    CTransform dummy({9.0f, 9.0f, 9.0f}, CQuaternion::IDENTITY, {1.0f, 1.0f, 1.0f});
    EXPECT_FALSE(scene.GetDummyTransform("NONE", dummy));
    ExpectVector(dummy.position, {9.0f, 9.0f, 9.0f}, "left untouched");
    ASSERT_TRUE(scene.GetDummyTransform("SPOT", dummy));
    ExpectVector(dummy.position, {3.0f, 0.0f, 0.0f}, "the dummy");
}

TEST_F(SceneFileTest, ObjectsLoadInOrderAndTheUncreatableOnesAreSkipped)
{
    WriteScenes({{"Scenes/Full.txt",
                  "*CAMERA { *CAMERA_FOV 0.8 *ENVIROMENT_TEMPLATE \"EnvironmentTemplates/Dusk.def\" *SKY_BOX \"Sky\"\n"
                  "  *CAMERA_POS_Y 5 *CAMERA_POS_Z -5 }\n"
                  "*LIGHTS {\n"
                  "  { *TYPE \"POINT\" *POS_X 1 *ATTEN_END 6 *COLOR_R 0.5 *MULT 2 *TILT 1 *SHADOWS 1 }\n"
                  "  { *TYPE \"SPOT\" *ATTEN_END 4 *FALL_OFF 3 *SHADOWS 1 }\n"
                  "  { *TYPE \"LASER\" }\n"
                  "  { *TYPE \"DIRECTIONAL\" *SUN_LIGHT 1 *DIR_Y -2 *MULT 3 *LIGHT_SHAFTS 1 }\n"
                  "  { *TYPE \"DIRECTIONAL\" *SUN_LIGHT 1 *DIR_X 1 *DIR_Y -1 *MULT 0.5 *SHADOWS 1 }\n"
                  "  { *TYPE \"DIRECTIONAL\" *DIR_Z 1 *SHADOWS 1 *PLAYER_LIGHT 1 }\n"
                  "  { *TYPE \"POINT\" *TILT 1 }\n"
                  "}\n"
                  "*MESHES { { *FILE \"Figure\" *POS_X 2 *CAST_SHADOWS 0 }\n"
                  "  { *FILE \"Nothing\" *ANIM_GRAPH \"AnimGraphs/None.ang\" } }\n"
                  "*PARTICLES { { *FILE \"ParticleSystems/Puff.ps\" *POS_Y 1 } { *FILE \"ParticleSystems/No.ps\" } }\n"}});
    CScene scene;
    ASSERT_TRUE(scene.LoadSceneFile("Scenes/Full.txt"));
    EXPECT_EQ(scene.GetEnvironmentTemplate(), "EnvironmentTemplates/Dusk.def");
    EXPECT_EQ(scene.GetSkyBox(), "Sky");
    EXPECT_FLOAT_EQ(scene.GetCamera()->GetFov(), 0.8f);
    ExpectVector(scene.GetCamera()->GetPosition(), {0.0f, 5.0f, -5.0f}, "camera placed at once");

    const auto& lights = scene.GetLights();
    ASSERT_EQ(lights.size(), 4u) << "the unknown type and the suns create nothing";
    EXPECT_EQ(lights[0].wrapper->GetType(), LIGHT_POINT);
    EXPECT_EQ(lights[1].wrapper->GetType(), LIGHT_SPOT);
    EXPECT_EQ(lights[2].wrapper->GetType(), LIGHT_DIRECTIONAL);
    EXPECT_TRUE(lights[2].playerLight);
    for (const SSceneLight& light : lights) {
        EXPECT_GE(light.flickerFactor, 0.8f);
        EXPECT_LE(light.flickerFactor, 1.2f);
    }
    EXPECT_NE(lights[0].flickerFactor, lights[3].flickerFactor) << "one draw per created light";
    EXPECT_FLOAT_EQ(lights[0].multiplier, 2.0f);

    // The second sun overwrites the first.
    EXPECT_TRUE(scene.HasSun());
    ExpectVector(scene.GetSunDirection(), CVector3(1.0f, -1.0f, 0.0f).GetNormalized(), "sun direction");
    EXPECT_FLOAT_EQ(scene.GetSunMultiplier(), 0.5f);
    EXPECT_TRUE(scene.GetSunShadows());
    EXPECT_FALSE(scene.GetSunLightShafts());
    EXPECT_FLOAT_EQ(scene.GetSunLightShaftsIntensity(), 0.4f);

    ASSERT_EQ(scene.GetModels().size(), 1u) << "the missing model is skipped with its graph";
    EXPECT_EQ(scene.GetModels()[0].graph, nullptr);
    ExpectVector(scene.GetModels()[0].wrapper->GetNode()->GetLocalPosition(), {2.0f, 0.0f, 0.0f}, "model placed");
    EXPECT_EQ(scene.GetModels()[0].wrapper->GetNode()->GetFlags() & 1u, 1u) << "casts no shadows";
    ASSERT_EQ(scene.GetParticles().size(), 1u);

    // The light values reach the nodes at the first update; the spot at its
    // default position and target keeps a finite aim.
    scene.Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(lights[0].wrapper->GetNode()->GetRadius(), 6.0f);
    EXPECT_FLOAT_EQ(lights[0].wrapper->GetNode()->GetDiffuseTint().r, 0.5f);
    EXPECT_TRUE(lights[0].wrapper->GetNode()->GetCastShadows());
    EXPECT_TRUE(lights[1].wrapper->GetNode()->GetCastShadows());
    EXPECT_TRUE(lights[2].wrapper->GetNode()->GetCastShadows());
    EXPECT_FLOAT_EQ(lights[1].wrapper->GetNode()->GetRadius(), 4.0f);
    EXPECT_TRUE(std::isfinite(lights[1].wrapper->GetNode()->GetLocalRotation().w));
    EXPECT_NEAR(static_cast<CSpotLight*>(lights[1].wrapper->GetNode())->GetFallOff(), 0.5f * PI, 1e-5f);
    scene.Interpolate(1.0f / 60.0f, 0.5f);
    scene.SubmitAll();
}

TEST_F(SceneFileTest, TiltingLightsFlickerTheSameWayOnEveryLoad)
{
    WriteScenes({{"Scenes/Torches.txt", "*LIGHTS { { *TILT 1 *MULT 2 } { *TILT 1 *MULT 2 } { *MULT 2 } }"}});
    auto run = [](CScene& scene) {
        std::vector<float> values;
        for (int step = 0; step < 10; ++step) {
            scene.Update(0.1f);
            for (const SSceneLight& light : scene.GetLights())
                values.push_back(light.wrapper->GetPendingMultiplier());
        }
        return values;
    };
    CScene first;
    ASSERT_TRUE(first.LoadSceneFile("Scenes/Torches.txt"));
    const std::vector<float> a = run(first);
    CScene second;
    ASSERT_TRUE(second.LoadSceneFile("Scenes/Torches.txt"));
    EXPECT_EQ(run(second), a);
    // Loaded again into the same scene, the flicker starts again from its beginning.
    ASSERT_TRUE(second.LoadSceneFile("Scenes/Torches.txt"));
    EXPECT_EQ(run(second), a);
    // The tenth update flickers at total time 0.9: each torch at its own rate, the steady light at its base.
    const float t = 0.9f;
    const auto& lights = first.GetLights();
    EXPECT_NEAR(a[27], 2.0f * (1.0f + 0.1f * std::sin(4.0f * lights[0].flickerFactor * t)), 1e-4f);
    EXPECT_NEAR(a[28], 2.0f * (1.0f + 0.1f * std::sin(4.0f * lights[1].flickerFactor * t)), 1e-4f);
    EXPECT_NE(a[27], a[28]);
    EXPECT_FLOAT_EQ(a[29], 2.0f);
}

TEST_F(SceneFileTest, CameraMovesEaseBetweenPosesAndSwayOnceArrived)
{
    WriteScenes({{"Scenes/Moves.txt", "*CAMERA { *CAMERA_FOV 0.5 }\n"
                                      "*CAMERAS { { *NAME \"FOCUS_CAMERA\" *CAMERA_POS_X 10 *CAMERA_FOV 0.9 } }"}});
    CScene scene;
    ASSERT_TRUE(scene.LoadSceneFile("Scenes/Moves.txt"));
    EXPECT_FALSE(scene.MoveCamera("NOWHERE", 1.0f));

    struct SCase {
        float at;
        float share;
    };
    const SCase cases[] = {{0.5f, std::sin(-0.25f * PI) * 0.5f + 0.5f}, {1.0f, 0.5f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
    ASSERT_TRUE(scene.MoveCamera("FOCUS_CAMERA", 2.0f));
    float elapsed = 0.0f;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.at);
        scene.Update(c.at - elapsed);
        elapsed = c.at;
        const CEngineCameraWrapper* engine = EngineCamera(scene);
        EXPECT_NEAR(engine->GetPendingTransform().position.x, 10.0f * c.share, 1e-4f);
        EXPECT_NEAR(engine->GetPendingFov(), 0.5f + 0.4f * c.share, 1e-4f);
    }

    // With no time the next update sets the target, without easing.
    scene.ResetCameraMove(0.0f);
    scene.Update(0.01f);
    EXPECT_NEAR(EngineCamera(scene)->GetPendingTransform().position.x, 0.0f, 1e-5f);

    scene.SetCameraSway(true);
    ASSERT_TRUE(scene.MoveCamera("FOCUS_CAMERA", 0.0f));
    scene.Update(0.5f);
    ExpectVector(EngineCamera(scene)->GetPendingTransform().position,
                 {10.0f + 0.01f * std::sin(0.5f), 0.015f * std::sin(1.0f), 0.0f}, "swaying about the target");

    // Loaded again, the scene stands still at its start until the sway is turned on again.
    ASSERT_TRUE(scene.LoadSceneFile("Scenes/Moves.txt"));
    scene.Update(0.5f);
    ExpectVector(EngineCamera(scene)->GetPendingTransform().position, {0.0f, 0.0f, 0.0f}, "still after a reload");
}

TEST_F(SceneFileTest, AReloadKeepsEarlierDummiesAndPosesUnlessRenamed)
{
    WriteScenes({{"Scenes/A.txt", "*CAMERAS { { *NAME \"ONE\" *CAMERA_POS_X 1 } { *NAME \"TWO\" *CAMERA_POS_X 2 } }\n"
                                  "*DUMMIES { { *NAME \"D1\" *POS_X 1 } { *NAME \"D2\" *POS_X 2 } }"},
                 {"Scenes/B.txt", "*CAMERAS { { *NAME \"TWO\" *CAMERA_POS_X 20 } }\n"
                                  "*DUMMIES { { *NAME \"D2\" *POS_X 20 } }"}});
    CScene scene;
    ASSERT_TRUE(scene.LoadSceneFile("Scenes/A.txt"));
    ASSERT_TRUE(scene.LoadSceneFile("Scenes/B.txt"));
    CTransform dummy;
    ASSERT_TRUE(scene.GetDummyTransform("D1", dummy));
    EXPECT_FLOAT_EQ(dummy.position.x, 1.0f);
    ASSERT_TRUE(scene.GetDummyTransform("D2", dummy));
    EXPECT_FLOAT_EQ(dummy.position.x, 20.0f);
    ASSERT_EQ(scene.GetNamedCameras().size(), 2u);
    EXPECT_FLOAT_EQ(scene.GetNamedCameras().at("ONE").transform.position.x, 1.0f);
    EXPECT_FLOAT_EQ(scene.GetNamedCameras().at("TWO").transform.position.x, 20.0f);
    EXPECT_TRUE(scene.MoveCamera("ONE", 0.0f));
}

TEST_F(SceneFileTest, ActivateHandsTheSunAndThePlayerLightToTheEnvironment)
{
    WriteScenes({{"Scenes/Lit.txt", "*LIGHTS { { *TYPE \"DIRECTIONAL\" *SUN_LIGHT 1 *DIR_Y -1 *MULT 2 *SHADOWS 1\n"
                                    "  *COLOR_R 1 *COLOR_G 0.5 *COLOR_B 0.25 }\n"
                                    "  { *TYPE \"POINT\" *PLAYER_LIGHT 1 } { *TYPE \"POINT\" *PLAYER_LIGHT 1 } }"}});
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    ASSERT_NE(environment, nullptr);
    CScene scene;
    ASSERT_TRUE(scene.LoadSceneFile("Scenes/Lit.txt"));
    EXPECT_TRUE(scene.Activate());
    ExpectVector(environment->GetSunDirection(), {0.0f, -1.0f, 0.0f}, "sun direction");
    EXPECT_EQ(environment->GetCustomLightNode(), scene.GetLights()[1].wrapper->GetNode()) << "the last one stays";
    scene.Clear();
    EXPECT_EQ(environment->GetCustomLightNode(), nullptr);
}

} // namespace
