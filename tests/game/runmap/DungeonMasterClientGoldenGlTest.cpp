// The run map of a standard run drawn by the 2D pass on llvmpipe through the
// shipped layouts and picture recipes, two players' markers met on the node
// next to the start with its level window open, at 1920 x 1080 and at
// 1280 x 720 (the same map, scaled), compared with golden PNGs in golden/.
// After a deliberate change of what it draws, regenerate them once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/game_runmap_gl_tests --gtest_filter='*Golden*'
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at them, and commit them.

#include "game/runmap/DungeonMasterClient.h"
#include "gui/GUIControlWrapper.h"
#include "tests/frontend/FrontEndGoldenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

struct SScreen {
    std::uint32_t width, height;
    const char* golden;
};

class RunMapGolden : public FrontEndGolden::CGoldenFixture, public ::testing::WithParamInterface<SScreen> {
protected:
    void SetUp() override
    {
        width = GetParam().width;
        height = GetParam().height;
        layouts = {CDungeonMasterClient::kHudLayout,    CDungeonMasterClient::kMapLayout,
                   CDungeonMasterClient::kLevelInfoLayout, CDungeonMasterClient::kButtonLayout,
                   CDungeonMasterClient::kPathLayout,   CDungeonMasterClient::kMarkerLayout};
        recipes = {"GUI/MsgBox/Panel", "GUI/HUD/PathDot"};
        const std::filesystem::path icons = FrontEndGolden::SourceData("Textures/GUI/Map");
        for (const auto& entry : std::filesystem::directory_iterator(icons))
            recipes.push_back("GUI/Map/" + entry.path().stem().string());
        texts = {{"TEXT_QUEST_NAME_0", u"The long road"},
                 {"TEXT_LEVEL_CEMETERY", u"Old Cemetery"},
                 {"TEXT_LEVEL", u"Level"},
                 {"TEXT_MAP_ENTER", u"Enter"}};
        CGoldenFixture::SetUp();
    }
    void BeforeManagerShutdown() override { map.reset(); }

    std::unique_ptr<CDungeonMasterClient> map;
};

TEST_P(RunMapGolden, AStandardMapWithTwoMarkersMet)
{
    map = std::make_unique<CDungeonMasterClient>(nullptr);
    map->SetGUIManager(&manager);
    map->SetFullScreenOverride(0);
    SRunMapState state;
    state.Init(0);
    state.seed = 1234;
    state.currentNode = 7;
    for (std::size_t i = 7; i < 14; ++i)
        state.open[i] = 1;
    state.done[7] = 1;
    ASSERT_TRUE(map->CreateScreen(state, nullptr));
    std::map<std::int32_t, CSnapshot::SPlayerEntry> players;
    for (std::int32_t slot : {0, 1}) {
        players[slot].present = true;
        players[slot].owner.mapNode = 8;
    }
    map->SetPlayerData(players);
    // Fixed steps only: the markers jump to their node and rest there.
    for (int i = 0; i < 4; ++i)
        map->Update(1.0f / 30.0f);
    map->Interpolate(1.0f / 30.0f, 1.0f);
    ASSERT_TRUE(map->GetLevelInfo()->IsVisible());
    manager.Update(0.0f);
    ExpectFrameMatchesFile(std::string(FJT_SOURCE_DIR) + "/tests/game/runmap/golden/" + GetParam().golden,
                           GetParam().golden, [this] {
                               map->Render();
                               manager.Render();
                           });
}

INSTANTIATE_TEST_SUITE_P(Screens, RunMapGolden,
                         ::testing::Values(SScreen{1920, 1080, "RunMap1080.png"}, SScreen{1280, 720, "RunMap720.png"}));

} // namespace
