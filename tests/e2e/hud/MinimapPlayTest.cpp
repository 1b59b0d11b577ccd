// The minimap and the off-screen arrows in the running game: the main mode
// with its own local server on the built content. The level around the
// player is explored and drawn with this frame's markers, the map key opens
// the big map, and the exit door's arrow stands at the screen's edge while
// the door is out of view.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "app/MainApp.h"
#include "client/components/ComponentOffScreenArrowClient.h"
#include "client/components/ComponentPlayerGUI.h"
#include "game/components/ClientComponentDefs.h"
#include "core/input/InputManager.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/presentation/MinimapManager.h"
#include "game/presentation/OffScreenArrow.h"
#include "game/session/PlayerProfile.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace HUDPlay;

using MinimapPlay = ContentTest::CScratchTest;

CMinimapManager* Minimap()
{
    CClientWorld* world = World();
    return world ? world->GetMinimap() : nullptr;
}

CComponentOffScreenArrowClient* ExitArrow()
{
    CClientWorld* world = World();
    if (!world)
        return nullptr;
    for (const auto& [id, entity] : world->GetEntityManager().GetEntities()) {
        if (entity && entity->GetComponent(COMPONENT_UPDATEMINIMAP) && entity->GetId() != world->GetLocalEntityId()) {
            if (auto* arrow = dynamic_cast<CComponentOffScreenArrowClient*>(entity->GetComponent(COMPONENT_OFFSCREEN_ARROW)))
                return arrow;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(MinimapPlay, ShowsTheExploredLevelWithItsMarkersOpensTheBigMapAndPointsAtTheExit)
{
    const std::unique_ptr<ContentTest::CGameHarness> started = PlayIntoALevelOfTheMainMode(scratch);
    ASSERT_NE(started, nullptr);
    ContentTest::CGameHarness& game = *started;

    ASSERT_TRUE(RunUntil(game, 600, [] {
        const CMinimapManager* minimap = Minimap();
        CClientWorld* world = World();
        CClientEntity* player = world ? world->GetLocalPlayerEntity() : nullptr;
        const CComponentPlayerGUI* hud =
            player ? dynamic_cast<const CComponentPlayerGUI*>(player->GetComponent(COMPONENT_PLAYER_GUI)) : nullptr;
        return minimap && minimap->GetCurrentStage() && world->GetClientRandomDungeon() && hud &&
               hud->IsHUDVisible() && hud->GetMaxHealth() > 0;
    })) << "the minimap never had a level";
    // A second of server states explores the cells around the player.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    CMinimapManager* minimap = Minimap();
    ASSERT_NE(minimap, nullptr);
    const SMinimapStage* stage = minimap->GetCurrentStage();
    std::int32_t explored = 0;
    for (std::int32_t i = 0; i < stage->explored.GetBitCount(); ++i)
        explored += stage->explored.Test(i) ? 1 : 0;
    EXPECT_GT(explored, 0) << "nothing around the player was explored";
    EXPECT_NE(minimap->GetTileTexture(0), -1);

    // The small map's frame stands in the top-right corner: dark beside the
    // square, 20 pixels (at 1080 lines) in from the screen's corner.
    TestSupport::SImage small;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &small));
    ASSERT_EQ(small.width, 640u);
    const auto luminance = [](const TestSupport::SImage& image, std::uint32_t x, std::uint32_t y) {
        const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
        return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    };
    EXPECT_LT(luminance(small, 635, 30), 40) << "no minimap frame";
    EXPECT_GT(luminance(small, 560, 30), 40) << "the small map reaches too far";

    // The map key of the profile's bindings opens the big map while held;
    // its reach takes in the markers of farther entities.
    const CPlayerProfile* profile = GetPlayerProfile();
    ASSERT_NE(profile, nullptr);
    const int key = profile->GetData().keyBindings.code[CMinimapManager::kKeyMapRow];
    CInputManager* input = GetInputManager();
    ASSERT_NE(input, nullptr);
    input->OnKeyPressed(key);
    TestSupport::SImage big;
    std::size_t markers = 0;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &big, [&] { markers = Minimap()->GetMarkers().size(); }));
    EXPECT_TRUE(Minimap()->IsBigMap());
    if (CComponentOffScreenArrowClient* door = ExitArrow()) {
        const CIntVector2 from = WorldToCell(World()->GetLocalPlayerEntity()->GetPosition());
        const CIntVector2 to = WorldToCell(door->GetOwner()->GetSmoothedPosition());
        if (std::abs(to.x - from.x) <= 75 && std::abs(to.y - from.y) <= 75)
            EXPECT_GE(markers, 1u) << "the exit door's marker was not queued on the big map";
    }
    // Where the small map left the level's background, the big one draws.
    const auto distance = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t p = big.pixels[static_cast<std::size_t>(y) * big.width + x];
        const std::uint32_t q = small.pixels[static_cast<std::size_t>(y) * small.width + x];
        int sum = 0;
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
        return sum;
    };
    EXPECT_GT(distance(560, 90), 30) << "the big map is not drawn";
    input->OnKeyReleased(key);
    ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    EXPECT_FALSE(Minimap()->IsBigMap());
    if (const char* dump = std::getenv("FJT_DUMP_FRAMES")) {
        TestSupport::WritePng(std::string(dump) + "/minimap-small.png", small);
        TestSupport::WritePng(std::string(dump) + "/minimap-big.png", big);
    }

    // The exit door carries an arrow; out of view it stands at the screen's edge.
    CComponentOffScreenArrowClient* exit = ExitArrow();
    ASSERT_NE(exit, nullptr) << "no exit door with an arrow in the level";
    EXPECT_TRUE(exit->IsShown());
    ASSERT_NE(exit->GetArrow(), nullptr);
    const COffScreenArrow& arrow = *exit->GetArrow();
    CGameCameraArrowView view(World());
    if (view.IsInView(exit->GetOwner()->GetSmoothedPosition())) {
        // In view: the arrow fades out, or never showed.
        EXPECT_LE(arrow.GetFadeDirection(), 0);
    } else {
        EXPECT_TRUE(arrow.IsVisible());
        EXPECT_GT(arrow.GetFade(), 0.0f);
        const CVector2 at = arrow.GetTargetPosition();
        const bool onEdge = std::fabs(at.x - 640.0f * 0.125f) < 1.0f || std::fabs(at.x - 640.0f * 0.875f) < 1.0f ||
                            std::fabs(at.y - 360.0f * 0.125f) < 1.0f || std::fabs(at.y - 360.0f * 0.86f) < 1.0f;
        EXPECT_TRUE(onEdge) << at.x << "," << at.y;
    }
}
