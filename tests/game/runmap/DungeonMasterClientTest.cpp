// The run map's screen headless: the shipped layouts on a GUI manager over the
// recording device, the graph from a seed, the fit to the screen, the
// markers' walks, the level-information window and the pad's choices.
#include "core/TextTable.h"
#include "game/runmap/DungeonMasterClient.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Label.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

class DungeonMasterClientTest : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override { TextureManagerFixture::SetUp(); }
    void StartScreen(std::int32_t width, std::int32_t height)
    {
        ASSERT_TRUE(Start(false, ::SDisplayMode(width, height, 11)));
        GUITest::PackFiles files = GUITest::ManagerFiles();
        for (const char* layout :
             {CDungeonMasterClient::kHudLayout, CDungeonMasterClient::kMapLayout, CDungeonMasterClient::kLevelInfoLayout,
              CDungeonMasterClient::kButtonLayout, CDungeonMasterClient::kPathLayout, CDungeonMasterClient::kMarkerLayout})
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        WritePack(files);
        ASSERT_TRUE(manager.Init());
        ASSERT_TRUE(CreateTextTable());
        (*GetTextTable())["TEXT_LEVEL"] = u"Level";
        world = std::make_unique<CClientWorld>(&client, &services);
        map = std::make_unique<CDungeonMasterClient>(world.get());
        map->SetGUIManager(&manager);
        map->SetFullScreenOverride(0);
    }
    void TearDown() override
    {
        map.reset();
        world.reset();
        DestroyTextTable();
        manager.Shutdown();
        TextureManagerFixture::TearDown();
    }
    // A standard map of run type 0 (7 columns) whose every main-row node is open.
    SRunMapState StandardState(std::uint32_t seed)
    {
        SRunMapState state;
        state.Init(0);
        state.seed = seed;
        state.currentNode = 7;
        for (std::size_t i = 7; i < 14; ++i)
            state.open[i] = 1;
        state.done[7] = 1;
        return state;
    }
    void Place(std::int32_t slot, std::uint8_t node)
    {
        CSnapshot::SPlayerEntry entry;
        entry.present = true;
        entry.owner.mapNode = node;
        entries[slot] = entry;
        map->SetPlayerData(entries);
    }
    // Frames until every present marker rests (at most ten seconds).
    void Settle()
    {
        for (int i = 0; i < 300; ++i)
            map->UpdateMarkers(1.0f / 30.0f);
    }
    GUI::CLabel* Label(const char* name)
    {
        return static_cast<GUI::CLabel*>(map->GetLevelInfo()->FindChild(name)->GetControl());
    }

    GUI::CGUIManager manager;
    CRecordingClientWorldClient client;
    CRecordingClientWorldServices services;
    std::unique_ptr<CClientWorld> world;
    std::unique_ptr<CDungeonMasterClient> map;
    std::map<std::int32_t, CSnapshot::SPlayerEntry> entries;
};

struct SScreenCase {
    std::int32_t width, height;
    float k;
};

class DungeonMasterClientScreenTest : public DungeonMasterClientTest,
                                      public ::testing::WithParamInterface<SScreenCase> {};

TEST_P(DungeonMasterClientScreenTest, HoldsOneButtonPerNodeOnePathPerLinkAndFitsTheScreenHeight)
{
    const SScreenCase c = GetParam();
    {
        StartScreen(c.width, c.height);
        const SRunMapState state = StandardState(1234);
        ASSERT_TRUE(map->CreateScreen(state, nullptr));
        EXPECT_TRUE(map->IsRegistered());
        std::size_t links = 0;
        std::size_t unlocked = 0;
        for (std::uint8_t i = 0; i < map->GetNodeCount(); ++i) {
            const SRunMapNode* node = map->GetNode(std::uint32_t{i});
            if (node->locked)
                continue;
            ++unlocked;
            links += node->links.size();
            const SMapNodeButton& button = map->GetNodeButtons().at(i);
            ASSERT_NE(button.wrapper, nullptr);
            EXPECT_EQ(button.wrapper->FindChild("Button")->GetControl()->GetLogicParam1(), i);
            // Jittered by at most 60 around the grid point, before the scale.
            const CVector2 grid = CDungeonMasterClient::GetNodeScreenPosition(state, i);
            EXPECT_LE(std::fabs(button.position.x - grid.x), 60.0f);
            EXPECT_LE(std::fabs(button.position.y - grid.y), 60.0f);
            EXPECT_GE(button.size.x, 140.0f);
            EXPECT_LE(button.size.x, 150.0f);
            // Open and not done: enabled and clear; unopened: dim; done: grey.
            GUI::CControl* control = button.wrapper->GetControl();
            if (state.done[i]) {
                EXPECT_FLOAT_EQ(control->GetColor().r, 0.5f);
                EXPECT_FLOAT_EQ(control->GetAlpha(), 1.0f);
                EXPECT_FALSE(control->IsEnabled());
            } else if (state.open[i]) {
                EXPECT_FLOAT_EQ(control->GetAlpha(), 1.0f);
                EXPECT_TRUE(control->IsEnabled());
            } else {
                EXPECT_FLOAT_EQ(control->GetColor().r, 1.0f);
                EXPECT_FLOAT_EQ(control->GetAlpha(), 0.25f);
                EXPECT_FALSE(control->IsEnabled());
            }
        }
        EXPECT_EQ(map->GetNodeButtons().size(), unlocked);
        EXPECT_EQ(map->GetPaths().size(), links / 2);
        // Columns 0 to 6: the content spans from before the first column to
        // after the last, each with half a button and 200 of border.
        EXPECT_GE(map->GetBoundsMin().x, (395.0f - 60.0f - 75.0f - 200.0f) * c.k - 0.01f);
        EXPECT_LE(map->GetBoundsMin().x, (395.0f + 60.0f - 70.0f - 200.0f) * c.k + 0.01f);
        EXPECT_GE(map->GetBoundsMax().x, (6 * 270.0f + 395.0f - 60.0f + 70.0f + 200.0f) * c.k - 0.01f);
        EXPECT_LE(map->GetBoundsMax().x, (6 * 270.0f + 395.0f + 60.0f + 75.0f + 200.0f) * c.k + 0.01f);
        EXPECT_FLOAT_EQ(map->GetMapPosition().x, -map->GetBoundsMin().x);
        EXPECT_FLOAT_EQ(map->GetMapLayout()->GetControl()->GetScale().x, c.k);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, DungeonMasterClientScreenTest,
                         ::testing::Values(SScreenCase{1920, 1080, 1.0f}, SScreenCase{1280, 720, 2.0f / 3.0f}));

TEST_F(DungeonMasterClientTest, ANarrowMapClampsToItsLeftEdgeAndTheBackdropSitsMidway)
{
    StartScreen(1920, 1080);
    SRunMapState state;
    state.Init(3); // five columns: narrower than the screen
    state.seed = 99;
    ASSERT_TRUE(map->CreateScreen(state, nullptr));
    map->Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(map->GetMapPosition().x, -map->GetBoundsMin().x);
    EXPECT_FLOAT_EQ(map->GetCameraTarget().x, (map->GetViewMin().x + map->GetViewMax().x) * 0.5f);
}

TEST_F(DungeonMasterClientTest, AMarkerWalksDownToTheMainRowThenAlongItAndOthersMeetIt)
{
    StartScreen(1920, 1080);
    // A seed whose top cell of column 1 holds a node.
    SRunMapState state;
    for (std::uint32_t seed = 1;; ++seed) {
        state = StandardState(seed);
        ASSERT_TRUE(map->CreateScreen(state, nullptr));
        if (!map->GetNode(1u)->locked)
            break;
    }
    // The walk from node 1 to node 13, one step at a time.
    std::vector<int> walk;
    for (std::uint8_t at = 1; at != 13 && walk.size() < 20;) {
        at = map->GetPathStep(at, 13);
        walk.push_back(at);
    }
    EXPECT_EQ(walk, (std::vector<int>{8, 9, 10, 11, 12, 13}));
    // Indexes past the grid stand for no node.
    EXPECT_EQ(map->GetPathStep(48, 13), 13);
    EXPECT_EQ(map->GetPathStep(255, 9), 9);
    EXPECT_EQ(map->GetPathStep(8, 48), kNoRunMapNode);

    Place(0, 48); // from a snapshot: no node, no marker
    Settle();
    EXPECT_FALSE(map->GetMarker(0).wrapper->IsVisible());
    // Two players on two nodes: no window; once both stand on 9 it shows.
    Place(0, 8);
    Place(1, 9);
    Settle();
    EXPECT_EQ(map->GetMarker(0).restNode, 8);
    EXPECT_EQ(map->GetMarker(1).restNode, 9);
    EXPECT_TRUE(map->GetMarker(0).wrapper->IsVisible());
    EXPECT_FALSE(map->GetLevelInfo()->IsVisible());
    Place(0, 9);
    map->UpdateMarkers(1.0f / 30.0f);
    EXPECT_EQ(map->GetMarker(0).restNode, kNoRunMapNode); // walking, no longer jumping
    Settle();
    EXPECT_EQ(map->GetMarker(0).restNode, 9);
    ASSERT_TRUE(map->GetLevelInfo()->IsVisible());
    const std::u16string level = u"Level: " + std::u16string(1, static_cast<char16_t>(u'0' + map->GetNode(9u)->level % 10));
    EXPECT_EQ(Label("Level")->GetText().substr(0, level.size()), level);
    // Never on the start or a done node.
    Place(0, 7);
    Place(1, 7);
    Settle();
    EXPECT_FALSE(map->GetLevelInfo()->IsVisible());
}

TEST_F(DungeonMasterClientTest, PadStepsChooseOnlyLinkedOpenNodesAndOtherInputPassesThrough)
{
    StartScreen(1920, 1080);
    ASSERT_TRUE(map->CreateScreen(StandardState(7), nullptr));
    Place(0, 8);
    Settle();
    const auto pad = [](std::int32_t kind) {
        SInputEvent event;
        event.Set(kind, 0, 0);
        return event;
    };
    // Right along the main row to the open node 9; up or down off it goes
    // nowhere open.
    EXPECT_TRUE(map->OnInputEvent(pad(EV_GAMEPAD_GUI_RIGHT)));
    EXPECT_TRUE(map->OnInputEvent(pad(EV_GAMEPAD_GUI_UP)));
    EXPECT_TRUE(map->OnInputEvent(pad(EV_GAMEPAD_GUI_DOWN)));
    EXPECT_EQ(client.calls, (std::vector<std::string>{"SendMapNodeChoice 9"}));
    // Another pad's event, a key and the mouse are not the map's.
    SInputEvent other = pad(EV_GAMEPAD_GUI_RIGHT);
    other.data1 = 1;
    EXPECT_FALSE(map->OnInputEvent(other));
    EXPECT_FALSE(map->OnInputEvent(pad(EV_KEY_PRESSED)));
    EXPECT_FALSE(map->OnInputEvent(pad(EV_MOUSE_PRESSED)));
    // While the marker walks the pad does nothing.
    client.calls.clear();
    Place(0, 10);
    map->UpdateMarkers(1.0f / 30.0f);
    EXPECT_TRUE(map->OnInputEvent(pad(EV_GAMEPAD_GUI_RIGHT)));
    EXPECT_TRUE(client.calls.empty());
}

} // namespace
