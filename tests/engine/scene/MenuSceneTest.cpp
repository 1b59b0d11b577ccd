// The menu scene as the build packs it ("Scenes/Menu2.txt" with its models,
// and the Halloween one), over the recording device: every object it places,
// and the dummy where the menu mode stands its character, which no scene
// places itself.

#include "anim/Animation.h"
#include "core/files/FileSystem.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/scene/Scene.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "tests/engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr const char* kMenuScene = "Scenes/Menu2.txt";
constexpr const char* kHalloweenScene = "Scenes/Menu2Halloween.txt";
constexpr float kFrame = 1.0f / 30.0f;

class BuiltMenuScene : public SceneTest::CRecordingRasterizerTest {
protected:
    void SetUp() override
    {
        // Before the rasterizer, which makes the graph manager through it.
        ASSERT_TRUE(InitAnimation());
        CRecordingRasterizerTest::SetUp();
    }
    void TearDown() override
    {
        scene.Clear();
        CRecordingRasterizerTest::TearDown();
    }
    // The frame as the application runs it.
    void RunFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            scene.Update(kFrame);
            scene.Interpolate(kFrame, 1.0f);
            scene.SubmitAll();
        }
    }
    CScene scene;
};

} // namespace

TEST_F(BuiltMenuScene, LoadsEveryObjectItPlaces)
{
    ASSERT_TRUE(scene.LoadSceneFile(kMenuScene));
    EXPECT_EQ(scene.GetEnvironmentTemplate(), "EnvironmentTemplates/Menu.def");
    EXPECT_EQ(scene.GetSkyBox(), "Textures/Engine/SkyNight.tex");

    // The sun goes to the environment; the other five blocks make lights.
    EXPECT_TRUE(scene.HasSun());
    EXPECT_TRUE(scene.GetSunLightShafts());
    struct SLight {
        ELightType type;
        bool tilt;
        bool player;
        bool shadows;
    };
    const SLight expected[] = {{LIGHT_POINT, true, false, true},
                               {LIGHT_POINT, true, false, true},
                               {LIGHT_SPOT, false, false, false},
                               {LIGHT_POINT, false, true, false}};
    const std::vector<SSceneLight>& lights = scene.GetLights();
    ASSERT_EQ(lights.size(), std::size(expected));
    RunFrames(1);
    for (std::size_t i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(lights[i].wrapper, nullptr);
        EXPECT_EQ(lights[i].wrapper->GetType(), expected[i].type);
        EXPECT_EQ(lights[i].tilt, expected[i].tilt);
        EXPECT_EQ(lights[i].playerLight, expected[i].player);
        EXPECT_EQ(lights[i].wrapper->GetNode()->GetCastShadows(), expected[i].shadows);
    }

    // Ten floor tiles, two pillars, a crate, a barrel and two torches: every
    // model file is in the packs.
    EXPECT_EQ(scene.GetModels().size(), 16u);

    EXPECT_EQ(scene.GetParticles().size(), 1u);
    EXPECT_EQ(scene.GetNamedCameras().size(), 2u);
    EXPECT_EQ(scene.GetNamedCameras().count("FOCUS_CAMERA"), 1u);
    CTransform dummy;
    ASSERT_TRUE(scene.GetDummyTransform("DUMMY_CHARACTERMENU", dummy));
    EXPECT_NEAR(dummy.position.z, 0.2f, 1e-6f);

    EXPECT_TRUE(scene.Activate());
    EXPECT_TRUE(scene.MoveCamera("FOCUS_CAMERA", 2.0f));
    RunFrames(3);
}

TEST_F(BuiltMenuScene, EveryFileItNamesIsPacked)
{
    // A mistyped template or sky box falls back without a word, and a
    // missing clip leaves the menu's character in its bind pose: all are packed.
    for (const char* path : {"EnvironmentTemplates/Menu.def", "Textures/Engine/SkyNight.tex",
                             "ParticleSystems/DriftingSmoke.ps", "ParticleSystems/PuffBurst.ps",
                             "Models/BrujoZumb.mdl", "AnimGraphs/BrujoZumb.ang", "Anims/BrujoZumb/Normal.anim",
                             "Anims/Character/Wave.anim"})
        EXPECT_TRUE(GetFileSystem()->HasPackedFile(path)) << path;
}

TEST_F(BuiltMenuScene, BothScenesLeaveTheCharacterToTheMenuAndMarkWhereItStands)
{
    for (const char* file : {kMenuScene, kHalloweenScene}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(scene.LoadSceneFile(file));
        // One character in the menus: the scene plays no graph of its own.
        ASSERT_FALSE(scene.GetModels().empty());
        for (const SSceneModel& model : scene.GetModels())
            EXPECT_EQ(model.graph, nullptr);
        // On the floor between the crate and the barrel, facing the camera.
        CTransform dummy;
        ASSERT_TRUE(scene.GetDummyTransform("DUMMY_CHARACTERMENU", dummy));
        SceneTest::ExpectNear(dummy.position, CVector3(0.0f, 0.0f, 0.2f), 1e-6f);
        const CVector3 facing = dummy.rotation.Rotate(CVector3(0.0f, 0.0f, 1.0f));
        const CVector3 toCamera = scene.GetStartPose().transform.position - dummy.position;
        EXPECT_GT(facing.Dot(toCamera), 0.0f);
        scene.Clear();
    }
}
