// Buff slots under a scripted cursor over the input manager (its pad watcher
// is a thread): the effect's tooltip is asked for on entering and on every
// update while the cursor rests, and hidden once on leaving.

#include "core/input/InputEvent.h"
#include "gui/GUIControlWrapper.h"
#include "gui/hud/HUDBuffs.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Drives a four-slot buff bar with a faked cursor and records the tooltip events it broadcasts.
// SetUp brings up the input manager, the GUI manager and the panel; MoveTo and Frame then stand in
// for the input and update loop. Broadcasts reach the events listener, whose callback appends
// pairs of event type and buff id to received, which the test compares and clears between steps.
class HUDBuffHover : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        ManagerFixture::SetUp();
        GUITest::PackFiles files;
        files.emplace_back("GUI/Buffs.gui", R"(*TYPE "HUDBUFFS" *NAME "Buffs" *SIZE_X 500 *SIZE_Y 48
*SLOT { *TYPE "BUFFS_SLOT" *SIZE_X 44 *SIZE_Y 44 }
)");
        WritePack(files);
        ASSERT_TRUE(manager.Init());
        manager.AddEventListener(&events);
        panel.reset(manager.LoadGUI("GUI/Buffs.gui"));
        ASSERT_NE(panel, nullptr);
        bar = dynamic_cast<GUI::CHUDBuffs*>(panel->GetControl());
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->CreateSlots(4));
        bar->SetBuff(1, 23, -1, 0.0f, 5.0f);
        bar->SetBuff(0, 22, -1, 0.0f, 5.0f);
        bar->SnapInterpolation();
        Frame();
        // Installed last, so that events from building the bar and from the first Frame stay out
        // of received. An event without a BUFFID is recorded with id 0, not dropped.
        events.onEvent = [this](const GUI::SGUIEvent& event) {
            received.push_back({event.GetType(), event.GetParams().GetUInt("BUFFID", 0)});
        };
    }
    void TearDown() override
    {
        manager.RemoveEventListener(&events);
        // The panel goes before the manager shuts down. ManagerFixture::TearDown calls Shutdown
        // again, so a repeated call has to be harmless.
        panel.reset();
        manager.Shutdown();
        ManagerFixture::TearDown();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }
    void MoveTo(float x, float y)
    {
        input->GetCursorPositionRef().cursorX = x;
        input->GetCursorPositionRef().cursorY = y;
        // The event itself carries only zeros, so the position must already be in the input
        // manager when it is dispatched.
        manager.HandleInput(GUITest::MakeEvent(EV_CURSOR_MOVE, 0, 0));
    }
    void Frame()
    {
        panel->Update(0.1f);
        manager.Update(0.1f);
    }

    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    GUITest::CEventLog events;
    std::vector<std::pair<std::int32_t, std::uint32_t>> received;
    std::unique_ptr<GUI::CGUIControlWrapper> panel;
    GUI::CHUDBuffs* bar = nullptr;
};

using Received = std::vector<std::pair<std::int32_t, std::uint32_t>>;

} // namespace

TEST_F(HUDBuffHover, EnteringAsksForTheTooltipRestingAsksAgainAndLeavingHidesIt)
{
    // Buff slot 1 lies at x 96 (the passive's slot first).
    MoveTo(110, 20);
    EXPECT_EQ(received, (Received{{GUI::GUI_EVENT_SHOW_TOOLTIP, 23}}));
    Frame();
    Frame();
    // One event from entering and one from each of the two frames.
    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(received.back(), (std::pair<std::int32_t, std::uint32_t>{GUI::GUI_EVENT_SHOW_TOOLTIP, 23}));

    // On to buff slot 0: its own tooltip, and slot 1 hides its once.
    received.clear();
    MoveTo(60, 20);
    // The order of the hide and the show is left open, hence a size and two counts instead of a
    // list to compare.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(std::count(received.begin(), received.end(),
                         std::pair<std::int32_t, std::uint32_t>{GUI::GUI_EVENT_HIDE_BUFF_TOOLTIP, 23}),
              1);
    EXPECT_EQ(std::count(received.begin(), received.end(),
                         std::pair<std::int32_t, std::uint32_t>{GUI::GUI_EVENT_SHOW_TOOLTIP, 22}),
              1);

    received.clear();
    // Past the last slot, Buff3 at x 192 to 236, but still within the panel's width of 500. The
    // Frame after it proves that the hide is not repeated.
    MoveTo(400, 20);
    Frame();
    EXPECT_EQ(received, (Received{{GUI::GUI_EVENT_HIDE_BUFF_TOOLTIP, 22}}));
}
