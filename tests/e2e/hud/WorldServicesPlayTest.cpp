// The client over the running game's own services: in the main mode a level
// loads behind the loading screen, which is gone once the level plays; in
// the level, sounds are heard from where the player stands and the world's
// announcements are drawn by the announcer layout.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "client/components/ComponentPlayerGUI.h"
#include "game/components/ClientComponentDefs.h"
#include "game/presentation/GameCamera.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ClientServices.h"
#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace HUDPlay;

using WorldServicesPlay = ContentTest::CScratchTest;

// Near-white pixels in the band the announcer's text takes at the top of the
// small window; the dungeon under it is dark.
int WhitePixelsInTheAnnouncersBand(const TestSupport::SImage& image)
{
    int count = 0;
    for (std::uint32_t y = 0; y < 70 && y < image.height; ++y) {
        for (std::uint32_t x = 20; x + 20 < image.width; ++x) {
            const std::uint32_t pixel = image.pixels[y * image.width + x];
            const std::uint32_t r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
            count += r > 235 && g > 235 && b > 235 ? 1 : 0;
        }
    }
    return count;
}

// Pixels brighter than the loading screen's backdrop and text allow.
int LitPixels(const TestSupport::SImage& image)
{
    int count = 0;
    for (const std::uint32_t pixel : image.pixels) {
        const std::uint32_t r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
        count += r + g + b > 60 ? 1 : 0;
    }
    return count;
}

IClientServices* Services()
{
    CClient* client = GetMainApp().GetClient();
    return client ? &client->GetServices() : nullptr;
}

} // namespace

TEST_F(WorldServicesPlay, SoundsAreHeardFromThePlayerAndAnnouncementsAreDrawn)
{
    int framesLoadingShown = 0;
    const std::unique_ptr<ContentTest::CGameHarness> started = PlayIntoALevelOfTheMainMode(scratch, [&] {
        CClient* client = GetMainApp().GetClient();
        if (client && client->GetClientState() != CLIENT_STATE_RUN_MAP && Services()->IsLoadingScreenShown())
            ++framesLoadingShown;
    });
    ASSERT_NE(started, nullptr);
    ContentTest::CGameHarness& game = *started;
    EXPECT_GT(framesLoadingShown, 0) << "the level loaded without the loading screen";
    ASSERT_TRUE(RunUntil(game, 600, [] {
        CClientEntity* player = LocalPlayer();
        const auto* hud =
            player ? dynamic_cast<const CComponentPlayerGUI*>(player->GetComponent(COMPONENT_PLAYER_GUI)) : nullptr;
        return hud && hud->IsHUDVisible();
    })) << "the level never showed its HUD";
    // The level title and the first announcements have had their time.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    EXPECT_FALSE(Services()->IsLoadingScreenShown()) << "the loading screen stayed over the level";

    CClientWorld* world = World();
    CClientEntity* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    CAudioManager* audio = GetAudioManager();
    ASSERT_TRUE(audio && audio->GetAudioContext());
    const CVector3 offset = world->GetGameCamera() ? world->GetGameCamera()->GetListenerOffset()
                                                   : CVector3(CGameCamera::kListenerX, CGameCamera::kListenerY,
                                                              CGameCamera::kListenerZ);
    const CVector3 expected = player->GetPosition() + offset;
    const CVector3 listener = audio->GetAudioContext()->GetListenerTransform().position;
    EXPECT_NEAR(listener.x, expected.x, 0.5f);
    EXPECT_NEAR(listener.y, expected.y, 0.5f);
    EXPECT_NEAR(listener.z, expected.z, 0.5f);
    EXPECT_GT(expected.x * expected.x + expected.z * expected.z, 1.0f)
        << "the player stands at the origin: the check above tells nothing";

    TestSupport::SImage before;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &before));
    const int whiteBefore = WhitePixelsInTheAnnouncersBand(before);
    world->ShowAnnouncement(u"WWWWWWWWWWWWWWWW", CColor(1.0f, 1.0f, 1.0f, 1.0f));
    int whiteMost = 0;
    for (int i = 0; i < 20; ++i) {
        TestSupport::SImage frame;
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, &frame));
        whiteMost = std::max(whiteMost, WhitePixelsInTheAnnouncersBand(frame));
    }
    EXPECT_GT(whiteMost, whiteBefore + 200) << "the announcement drew nothing";
}

TEST_F(WorldServicesPlay, TheLoadingScreenCoversTheLevelWithItsTipAndGoesWithTheNextState)
{
    const std::unique_ptr<ContentTest::CGameHarness> started = PlayIntoALevelOfTheMainMode(scratch);
    ASSERT_NE(started, nullptr);
    ContentTest::CGameHarness& game = *started;
    for (int i = 0; i < 90; ++i)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    TestSupport::SImage level;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &level));

    // Shown as a level load shows it, after the frame's step (whose snapshot
    // would hide it again): the lit level goes behind the backdrop, and only
    // the tip and the word remain.
    CClient* client = GetMainApp().GetClient();
    TestSupport::SImage loading;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &loading, [client] { client->ShowLoadingScreen(true, 0); }));
    ASSERT_TRUE(Services()->IsLoadingScreenShown());
    EXPECT_LT(LitPixels(loading) * 3, LitPixels(level)) << "the level shows through the loading screen";
    EXPECT_GT(LitPixels(loading), 200) << "the loading screen drew no tip nor word";

    // The next snapshot in the level hides it again.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    EXPECT_FALSE(Services()->IsLoadingScreenShown());
    TestSupport::SImage after;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &after));
    EXPECT_GT(LitPixels(after) * 3, LitPixels(level) * 2);
}
