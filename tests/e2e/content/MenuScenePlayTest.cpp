// The menu scene played by the game on the built content: the camera moves
// to a named pose and back while the character waves, with fixed frame
// times and a fixed seed, and chosen frames compared with golden images.
//
// The golden images are made by the test itself:
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/e2e_content_tests --gtest_filter='MenuScenePlay.*'

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include "anim/AnimGraphInstance.h"
#include "app/MainApp.h"
#include "core/math/Random.h"
#include "engine/scene/Scene.h"
#include "frontend/modes/MenuGameMode.h"
#include "net/Client.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The smallest window the game opens: llvmpipe is slow under the sanitizers.
const char* const kSmallWindow = "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n";
constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kTolerance = 8;

using MenuScenePlay = ContentTest::CScratchTest;

void ExpectNear(const CVector3& actual, const CVector3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

} // namespace

TEST_F(MenuScenePlay, CameraMovesAndTheWaveMatchTheGoldens)
{
    // Particles draw from the main thread's generator.
    GetGlobalRandom().SetSeed(36);
    ContentTest::CGameHarness game(scratch, kSmallWindow);
    ASSERT_EQ(game.GetFailure(), "");
    // The scene comes with the menus: straight to them, past the intro.
    ASSERT_NE(GetMainApp().GetClient(), nullptr);
    GetMainApp().GetClient()->RequestGameModeImmediate(MODE_MENU);
    ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    CScene* scene = GetMainApp().GetMenuScene();
    ASSERT_NE(scene, nullptr) << "the menu scene loads from the packs";
    auto* menu = dynamic_cast<CMenuGameMode*>(GetMainApp().GetClient()->GetGameMode());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetHead(), nullptr) << "the character wears the profile's mask";
    Anim::CAnimGraphHandle* character = menu->GetCharacterGraph();
    ASSERT_NE(character, nullptr);
    const CVector3 start = scene->GetStartPose().transform.position;
    const auto focus = scene->GetNamedCameras().find("FOCUS_CAMERA");
    ASSERT_NE(focus, scene->GetNamedCameras().end());

    // Runs frames, reading the last one and comparing it with its golden.
    int frame = 0;
    auto play = [&](int frames, const char* shot) {
        TestSupport::SImage image;
        for (int i = 0; i < frames; ++i, ++frame)
            if (!game.RunFrame(kFrameSeconds, i == frames - 1 ? &image : nullptr)) {
                ADD_FAILURE() << "frame " << frame;
                return;
            }
        ASSERT_EQ(image.width, 320u);
        ASSERT_EQ(image.height, 240u);
        const std::string name = std::string("MenuPlay") + shot;
        const std::string actual = FJT_BINARY_DIR "/" + name + ".actual.png";
        EXPECT_TRUE(TestSupport::WritePng(actual, image));
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(image, FJT_SOURCE_DIR "/tests/e2e/content/golden/" + name + ".png",
                                               kTolerance, &report))
            << shot << ": " << report << " (the frame: " << actual << ")";
    };

    play(5, "Start");
    // The menus sway their camera from the start.
    ExpectNear(scene->GetCamera()->GetPosition(), start, 0.02f, "at the start pose");

    ASSERT_TRUE(scene->MoveCamera("FOCUS_CAMERA", 0.5f));
    scene->SetCameraSway(true);
    ASSERT_TRUE(character->SetStateByName("Wave"));
    play(8, "Moving");
    const CVector3 moving = scene->GetCamera()->GetPosition();
    EXPECT_LT((moving - focus->second.transform.position).Length(), (start - focus->second.transform.position).Length())
        << "on the way";
    EXPECT_GT((moving - focus->second.transform.position).Length(), 0.1f) << "not there yet";

    // Arrived, swaying by at most a couple of centimetres, the hand up.
    play(12, "Focus");
    ExpectNear(scene->GetCamera()->GetPosition(), focus->second.transform.position, 0.02f, "at the focus pose");
    EXPECT_NEAR(scene->GetCamera()->GetFov(), focus->second.fieldOfView, 1e-4f);

    scene->ResetCameraMove(0.4f);
    play(14, "Back");
    ExpectNear(scene->GetCamera()->GetPosition(), start, 0.02f, "back at the start pose");
}
