// Items dragged between HUD slots under scripted mouse input over the input
// manager (its pad watcher is a thread): drops on a slot, off the panel and
// on the own slot, and the tooltip request of a resting cursor.

#include "core/input/InputEvent.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/Bitmap.h"
#include "gui/hud/HUDSlot.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using GUI::CHUDSlot;

namespace {

std::string SlotBlock(const char* name, int x)
{
    return std::string("{ *TYPE \"HUDSLOT\" *NAME \"") + name + "\" *POS_X " + std::to_string(x) +
           R"( *SIZE_X 64 *SIZE_Y 64 *ISDRAGTARGET 1
  *CHILDREN { { *TYPE "HUDSLOTITEM" *NAME "Item" *SIZE_X 64 *SIZE_Y 64 *DRAGGABLE 1
    *CHILDREN { { *TYPE "BITMAP" *NAME "ItemBitmap" *SIZE_X 64 *SIZE_Y 64 } } } } }
)";
}

// A panel of three slots 100 units apart with ids 7, 8 and 9 on injected
// devices; the first two hold an item.
class HUDSlotDrag : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        ManagerFixture::SetUp();
        GUITest::PackFiles files;
        files.emplace_back("GUI/Slots.gui", "*NAME \"Panel\" *SIZE_X 400 *SIZE_Y 100\n*CHILDREN\n{\n" +
                                                SlotBlock("Slot0", 0) + SlotBlock("Slot1", 100) +
                                                SlotBlock("Slot2", 200) + "}\n");
        WritePack(files);
        ASSERT_TRUE(manager.Init());
        const std::vector<std::uint32_t> pixels(8 * 8, 0xffffffffu);
        picture = textures->CreateTextureFromData("Test/Item", pixels.data(), 8, 8, Engine::TEXFMT_A8R8G8B8);
        ASSERT_NE(picture, -1);
        manager.AddEventListener(&events);
        panel.reset(manager.LoadGUI("GUI/Slots.gui"));
        ASSERT_NE(panel, nullptr);
        GUI::SSlotItemData data;
        data.texture = "Test/Item";
        for (int i = 0; i < 3; ++i) {
            CHUDSlot* slot = Slot(i);
            ASSERT_NE(slot, nullptr);
            ASSERT_NE(slot->GetItem(), nullptr);
            slot->SetSlotId(7 + i);
            slot->SetItem(i < 2 ? &data : nullptr, false);
        }
        // Past the show delay, so that the fills show the pictures.
        Frame();
        Frame();
        for (int i = 0; i < 2; ++i)
            Slot(i)->SetItem(&data, false);
        events.events.clear();
    }
    void TearDown() override
    {
        manager.RemoveEventListener(&events);
        panel.reset();
        if (picture != -1)
            textures->Release(picture);
        manager.Shutdown();
        ManagerFixture::TearDown();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }
    CHUDSlot* Slot(int i)
    {
        return dynamic_cast<CHUDSlot*>(panel->GetControl()->FindChild("Slot" + std::to_string(i)));
    }
    void MoveTo(float x, float y)
    {
        input->GetCursorPositionRef().cursorX = x;
        input->GetCursorPositionRef().cursorY = y;
        manager.HandleInput(GUITest::MakeEvent(EV_CURSOR_MOVE, 0, 0));
    }
    void Send(std::int32_t kind, std::int32_t code) { manager.HandleInput(GUITest::MakeEvent(kind, code, 0)); }
    void Frame()
    {
        manager.Update(0.1f);
        panel->Update(0.1f);
    }
    // Presses over (fromX, 30), moves to the point with a frame between and releases there.
    void Drag(float fromX, float toX, float toY)
    {
        MoveTo(fromX, 30);
        Send(EV_MOUSE_PRESSED, 1);
        Frame();
        MoveTo(toX, toY);
        Frame();
        Send(EV_MOUSE_RELEASED, 1);
    }
    const GUI::SGUIEvent* Last(std::int32_t type) const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->GetType() == type)
                return &*it;
        return nullptr;
    }

    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    std::int32_t picture = -1;
    GUITest::CEventLog events;
    std::vector<GUI::SGUIEvent> received;
    std::unique_ptr<GUI::CGUIControlWrapper> panel;
};

} // namespace

TEST_F(HUDSlotDrag, DropsOnASlotOffThePanelAndOnTheOwnSlot)
{
    events.onEvent = [this](const GUI::SGUIEvent& event) { received.push_back(event); };
    GUI::CControl* icon = manager.GetDragIcon();
    ASSERT_NE(icon, nullptr);
    GUI::CHUDSlotItem* item = Slot(0)->GetItem();
    GUI::CControl* bitmap = item->FindChild("ItemBitmap");

    // While dragged, the icon carries the picture under the cursor.
    MoveTo(30, 30);
    Send(EV_MOUSE_PRESSED, 1);
    EXPECT_TRUE(item->IsDragging());
    EXPECT_TRUE(manager.IsDragging());
    EXPECT_TRUE(icon->GetFlags() & GUI::CONTROL_VISIBLE);
    EXPECT_FALSE(bitmap->GetFlags() & GUI::CONTROL_VISIBLE);
    EXPECT_FLOAT_EQ(icon->GetSize().x, 64.0f * 1.3f);
    MoveTo(230, 30);
    Frame();
    EXPECT_FLOAT_EQ(icon->GetPosition().x, 230.0f - 32.0f);
    EXPECT_FLOAT_EQ(icon->GetPosition().y, 30.0f - 32.0f);
    Send(EV_MOUSE_RELEASED, 1);
    EXPECT_FALSE(item->IsDragging());
    EXPECT_FALSE(manager.IsDragging());
    EXPECT_FALSE(icon->GetFlags() & GUI::CONTROL_VISIBLE);
    EXPECT_FLOAT_EQ(item->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(item->GetPosition().y, 0.0f);
    const GUI::SGUIEvent* moved = Last(GUI::GUI_EVENT_SLOT_MOVE);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetSender(), item);
    EXPECT_EQ(moved->GetParams().GetUInt("ORIGIN", 0), 7u);
    EXPECT_EQ(moved->GetParams().GetUInt("DEST", 0), 9u);

    // The dropped picture stays hidden until a fill after the delay.
    GUI::SSlotItemData data;
    data.texture = "Test/Item";
    Slot(0)->SetItem(&data, false);
    EXPECT_FALSE(bitmap->GetFlags() & GUI::CONTROL_VISIBLE);

    // Far from every slot: dropped off the panel.
    Drag(130, 700, 500);
    ASSERT_EQ(events.Count(GUI::GUI_EVENT_SLOT_DROP), 1);
    EXPECT_EQ(Last(GUI::GUI_EVENT_SLOT_DROP)->GetParams().GetUInt("SLOT", 0), 8u);
    EXPECT_EQ(Last(GUI::GUI_EVENT_SLOT_DROP)->GetSender(), Slot(1)->GetItem());

    // Back onto its own slot: origin and destination are the same.
    Drag(130, 132, 32);
    ASSERT_EQ(events.Count(GUI::GUI_EVENT_SLOT_MOVE), 2);
    EXPECT_EQ(Last(GUI::GUI_EVENT_SLOT_MOVE)->GetParams().GetUInt("ORIGIN", 0), 8u);
    EXPECT_EQ(Last(GUI::GUI_EVENT_SLOT_MOVE)->GetParams().GetUInt("DEST", 0), 8u);
}

TEST_F(HUDSlotDrag, ALockedItemStaysAndAnEmptySlotsItemIsNotDragged)
{
    Slot(1)->GetItem()->SetLocked(true);
    Drag(130, 30, 30);
    EXPECT_FALSE(manager.IsDragging());
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_SLOT_MOVE), 0);
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_SLOT_DROP), 0);

    // The empty slot's item is hidden, so nothing starts there either.
    Drag(230, 30, 30);
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_SLOT_MOVE), 0);
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_SLOT_DROP), 0);
}

TEST_F(HUDSlotDrag, ARestingCursorAsksForTheTooltipOnEveryUpdateOverAFullSlot)
{
    events.onEvent = [this](const GUI::SGUIEvent& event) { received.push_back(event); };
    MoveTo(130, 30);
    Frame();
    Frame();
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_SHOW_TOOLTIP), 2);
    const GUI::SGUIEvent* tooltip = Last(GUI::GUI_EVENT_SHOW_TOOLTIP);
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->GetSender(), Slot(1)->GetItem());
    EXPECT_EQ(tooltip->GetParams().GetUInt("SLOTID", 0), 8u);
    EXPECT_EQ(tooltip->GetParams().GetInt("SLOTTYPE", -1), 0);

    // Over the empty slot (its item shown by hand) and away: none.
    Slot(2)->GetItem()->SetVisible(true);
    MoveTo(230, 30);
    Frame();
    MoveTo(700, 500);
    Frame();
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_SHOW_TOOLTIP), 2);
}
