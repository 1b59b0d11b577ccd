// The cool slider: the selection and its neighbours placed by SelectItem,
// the arrows' GUI events, and Reset emptying it for game code to refill.

#include "gui/controls/ButtonActions.h"
#include "gui/controls/CoolSlider.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>

using GUI::CCoolSlider;

namespace {

// Builds a slider from a text description, drives it through selection, arrow presses and Reset,
// and compares which items show and at what x. Each test calls Build first, which stores the
// slider in the fixture, then acts on it and reads the result back through Placement or the
// slider's getters. The fixture holds one reference to the slider, and TearDown gives it up unless
// the test has already done so and nulled the pointer.
class GUICoolSlider : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the manager still exists when the
        // slider goes. The pointer is null when Build failed or the test released the slider
        // itself.
        if (slider)
            slider->Release();
    }
    // Overwrites the stored pointer without releasing it, so a second call in one test must come
    // after a Release. Returns null when the tree was not built or its root is not a slider.
    CCoolSlider* Build(std::uint32_t items, const std::string& keys)
    {
        std::string content = "*CONTENT { ";
        // Each item gets a name and a y of its own, so item 2 is "I2" at y 20; Placement later
        // uses the y to see that selecting left it alone.
        for (std::uint32_t i = 0; i < items; ++i)
            content += "{ *NAME \"I" + std::to_string(i) + "\" *POS_Y " + std::to_string(10 * i) + " } ";
        content += "} ";
        GUI::CControl* control = GUITest::BuildTree(
            manager, "*TYPE \"COOLSLIDER\" *NAME \"Cool\" "
                     "*ARROW_PREV { *TYPE \"BUTTON\" *NAME \"Prev\" *SOUND_BANK \"NONE\" *LOGIC_DATA \"SLIDER_PREV\" } "
                     "*ARROW_NEXT { *TYPE \"BUTTON\" *NAME \"Next\" *SOUND_BANK \"NONE\" "
                     "*LOGIC_DATA \"SLIDER_NEXT\" } " +
                         content + keys);
        slider = dynamic_cast<CCoolSlider*>(control);
        // A control of the wrong type never reaches the fixture's pointer, so its reference has to
        // be dropped here.
        if (!slider && control)
            control->Release();
        return slider;
    }
    static bool Shown(const GUI::CControl* control)
    {
        return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0;
    }
    // "index@x" for every shown item.
    std::string Placement() const
    {
        // Entries follow item index, not screen order: a previous neighbour that wrapped round to
        // the last item is listed last.
        std::string placement;
        for (std::uint32_t i = 0; i < slider->GetItemCount(); ++i) {
            const GUI::CControl* item = slider->GetItem(i);
            if (!Shown(item))
                continue;
            EXPECT_EQ(item->GetPosition().y, 10.0f * static_cast<float>(i)); // only x is set
            placement += (placement.empty() ? "" : " ") + std::to_string(i) + "@" +
                         std::to_string(static_cast<int>(item->GetPosition().x));
        }
        return placement;
    }

    GUI::CGUIManager manager;
    CCoolSlider* slider = nullptr;
};

} // namespace

TEST_F(GUICoolSlider, SelectItemPlacesTheNeighboursAtTheSeparation)
{
    struct SCase {
        std::uint32_t items;
        std::uint32_t visible;
        std::uint32_t select;
        const char* placement;
    };
    // Neighbours wrap round: with five items and item 0 selected, the next is 1 at 200 and the
    // previous is 4 at -200. With 2 or 0 visible items only the selected one shows, at 0.
    const SCase cases[] = {
        {5, 3, 0, "0@0 1@200 4@-200"},
        {5, 3, 2, "1@-200 2@0 3@200"},
        {5, 3, 4, "0@200 3@-200 4@0"},
        {5, 2, 0, "0@0"},
        {5, 0, 3, "3@0"},
        // With two items the other is the next one, on the right.
        {2, 3, 1, "0@200 1@0"},
        {1, 3, 0, "0@0"},
    };
    for (const SCase& c : cases) {
        ASSERT_NE(Build(c.items, "*SEPARATION_X 200 *VISIBLE_ITEMS " + std::to_string(c.visible)), nullptr);
        EXPECT_EQ(slider->GetSeparationX(), 200u);
        EXPECT_EQ(Placement(), "") << "items start hidden";
        slider->SelectItem(c.select);
        EXPECT_EQ(Placement(), c.placement) << c.items << " items, " << c.visible << " visible, " << c.select;
        EXPECT_EQ(slider->GetCurrentItem(), c.select);
        // Build would overwrite the pointer and lose this reference, and a stale pointer would be
        // released again in TearDown if the next build's assertion ended the test.
        slider->Release();
        slider = nullptr;
    }
}

TEST_F(GUICoolSlider, ArrowEventsStepWithWrapAroundAndIgnoreStrangers)
{
    ASSERT_NE(Build(3, "*SEPARATION_X 50 *VISIBLE_ITEMS 3"), nullptr);
    slider->SelectItem(0);
    // Stepping back from 0 wraps to 2, whose next neighbour wraps to 0 on the right.
    slider->GetArrowPrev()->OnActivate(0);
    EXPECT_EQ(slider->GetCurrentItem(), 2u);
    EXPECT_EQ(Placement(), "0@50 1@-50 2@0");
    // Two steps from 2 pass through 0 and end on 1, so the wrap is covered in this direction too.
    slider->GetArrowNext()->OnActivate(0);
    slider->GetArrowNext()->OnActivate(0);
    EXPECT_EQ(slider->GetCurrentItem(), 1u);

    // Activations from outside the slider, and other kinds of its arrows' events, do nothing.
    GUI::CControl* stranger =
        GUITest::BuildTree(manager, "*TYPE \"BUTTON\" *SOUND_BANK \"NONE\" *LOGIC_DATA \"SLIDER_NEXT\"");
    ASSERT_NE(stranger, nullptr);
    stranger->OnActivate(0);
    stranger->Release();
    // The sender is the slider's own arrow, so only the event's kind can make it be ignored.
    manager.SendGUIEvent(GUI::SGUIEvent(slider->GetArrowNext(), GUI::GUI_EVENT_BUTTON_HOVER, 0));
    EXPECT_EQ(slider->GetCurrentItem(), 1u);
    // Input events are not its channel.
    SInputEvent logic;
    logic.Set(EV_LOGIC_EVENT, GUI::kSliderLogicCode, 0);
    logic.payload[0] = GUI::BUTTON_ACTION_SLIDER_NEXT;
    EXPECT_FALSE(slider->OnInputEvent(logic));
    EXPECT_EQ(slider->GetCurrentItem(), 1u);
}

TEST_F(GUICoolSlider, ResetEmptiesItAndKeepsTheArrowsShown)
{
    ASSERT_NE(Build(3, "*VISIBLE_ITEMS 3"), nullptr);
    slider->SelectItem(2);
    GUI::CControl* first = slider->GetItem(0);
    // Keeps the item alive past Reset, so that its cleared parent can be read afterwards.
    first->AddRef();
    // Hidden on purpose, so the later check proves that Reset shows the arrow again.
    slider->GetArrowPrev()->SetVisible(false);
    slider->Reset();
    EXPECT_EQ(slider->GetItemCount(), 0u);
    EXPECT_EQ(slider->GetCurrentItem(), 0u);
    EXPECT_EQ(slider->GetItem(0), nullptr);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(slider->FindChild("I0"), nullptr);
    first->Release();
    EXPECT_TRUE(Shown(slider->GetArrowPrev()));
    EXPECT_TRUE(Shown(slider->GetArrowNext()));
    EXPECT_EQ(slider->GetChildren().size(), 2u);

    // Empty: selecting moves only the index, the arrows step nowhere.
    slider->SelectItem(4);
    EXPECT_EQ(slider->GetCurrentItem(), 4u);
    // Back to 0 first, so that an unchanged 0 after the arrow press means no step was taken.
    slider->SelectItem(0);
    slider->GetArrowPrev()->OnActivate(0);
    EXPECT_EQ(slider->GetCurrentItem(), 0u);

    // Refilled by game code.
    GUI::CControl* item = GUITest::BuildTree(manager, "*NAME \"New\"");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(slider->AddItem(item));
    // The slider keeps its own reference to an added item, so the test can drop the one it got
    // from building it.
    item->Release();
    // Adding an item does not show it; that takes a SelectItem, even for the only item.
    EXPECT_FALSE(Shown(slider->GetItem(0)));
    slider->SelectItem(0);
    EXPECT_TRUE(Shown(slider->GetItem(0)));
    EXPECT_EQ(slider->GetItem(1), nullptr);
}
