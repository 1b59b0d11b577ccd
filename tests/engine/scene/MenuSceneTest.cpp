// The menu scene as the build packs it ("Scenes/Menu2.txt" with its models,
// clips and the character's graph), over the recording device: every object
// it places, and the character's graph played through the scene.

#include "anim/AnimEvent.h"
#include "anim/AnimGraphInstance.h"
#include "anim/Animation.h"
#include "core/files/FileSystem.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/scene/Scene.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "tests/anim/AnimModelTestUtil.h"
#include "tests/engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr const char* kMenuScene = "Scenes/Menu2.txt";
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
    const SSceneModel& Character() const { return scene.GetModels().back(); }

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

    // Ten floor tiles, two pillars, a crate, a barrel, two torches and the
    // character: every model file is in the packs. Only the character plays a graph.
    const std::vector<SSceneModel>& models = scene.GetModels();
    ASSERT_EQ(models.size(), 17u);
    for (std::size_t i = 0; i + 1 < models.size(); ++i)
        EXPECT_EQ(models[i].graph, nullptr) << i;
    ASSERT_NE(Character().graph, nullptr) << "the character's graph and clips are packed";
    EXPECT_TRUE(Character().graph->IsValid());
    EXPECT_EQ(Character().wrapper->GetNode()->GetAnimLayerCount(), 2u);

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
    // missing clip leaves the character in its bind pose: all are packed.
    for (const char* path : {"EnvironmentTemplates/Menu.def", "Textures/Engine/SkyNight.tex",
                             "ParticleSystems/DriftingSmoke.ps", "ParticleSystems/PuffBurst.ps",
                             "AnimGraphs/MenuCharacter.ang", "Anims/Character/Idle.anim", "Anims/Character/Walk.anim",
                             "Anims/Character/Wave.anim"})
        EXPECT_TRUE(GetFileSystem()->HasPackedFile(path)) << path;
}

TEST_F(BuiltMenuScene, TheCharacterWavesOnceAndGoesBackToIdle)
{
    ASSERT_TRUE(scene.LoadSceneFile(kMenuScene));
    ASSERT_NE(Character().graph, nullptr);
    Anim::CAnimGraphHandle& graph = *Character().graph;
    CEngineModelWrapper& figure = *Character().wrapper;
    const std::int32_t hand = figure.FindBone("r_hand");
    const std::int32_t head = figure.FindBone("head");
    ASSERT_GE(hand, 0);
    ASSERT_GE(head, 0);
    AnimTest::CEventLog log;
    graph.AddEventListener(&log, Anim::ANIM_CHANNEL_LOGIC | Anim::ANIM_CHANNEL_GRAPHICS);
    RunFrames(10);
    const float restingHand = figure.GetBoneTransform(hand).position.y;
    EXPECT_LT(restingHand, figure.GetBoneTransform(head).position.y);

    log.events.clear();
    ASSERT_TRUE(graph.SetStateByName("Wave")) << "the body layer waves";
    RunFrames(22);
    EXPECT_GT(figure.GetBoneTransform(hand).position.y, figure.GetBoneTransform(head).position.y)
        << "the hand is up, above the head";
    RunFrames(38);
    EXPECT_NEAR(figure.GetBoneTransform(hand).position.y, restingHand, 0.05f) << "the arm is back down";

    // Only the body layer has the state; the clip's end takes it back to
    // idle, and the puff goes out once, on the graphics channel.
    std::vector<std::string> transitions;
    int puffs = 0;
    for (const Anim::SAnimEvent& event : log.events) {
        if (event.type == Anim::ANIM_EVENT_TRANSITION)
            transitions.push_back(std::string(event.layer) + "/" + event.state);
        if (event.type == Anim::ANIM_EVENT_PARTICLE_INSTANCE) {
            ++puffs;
            EXPECT_EQ(event.channel, Anim::ANIM_CHANNEL_GRAPHICS);
            EXPECT_STREQ(event.params, "ParticleSystems/PuffBurst.ps");
            EXPECT_STREQ(event.params2, "r_hand");
        }
    }
    EXPECT_EQ(transitions, (std::vector<std::string>{"Body/Wave", "Body/Idle"}));
    EXPECT_EQ(puffs, 1);

    // Walking changes both layers.
    log.events.clear();
    ASSERT_TRUE(graph.SetStateByName("Walk"));
    RunFrames(2);
    transitions.clear();
    for (const Anim::SAnimEvent& event : log.events)
        if (event.type == Anim::ANIM_EVENT_TRANSITION)
            transitions.push_back(std::string(event.layer) + "/" + event.state);
    EXPECT_EQ(transitions, (std::vector<std::string>{"Body/Walk", "UpperBody/Walk"}));
    graph.RemoveEventListener(&log);
}
