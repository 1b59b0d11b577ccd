// The plain slider over the input manager (its pad watcher is a thread): the
// arrows post a logic event that the first registered slider takes.

#include "core/input/InputEvent.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Slider.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>

using GUI::CSlider;

namespace {

// Both arrows carry the LOGIC_BUTTON key that makes their activation post an event. Only the
// previous arrow has LOGIC_PARAM1, so a test can follow the 7 into the event's payload.
const std::string kArrows =
    "*ARROW_PREV { *TYPE \"BUTTON\" *NAME \"Prev\" *SOUND_BANK \"NONE\" *LOGIC_BUTTON \"SLIDER\" "
    "*LOGIC_DATA \"SLIDER_PREV\" *LOGIC_PARAM1 7 } "
    "*ARROW_NEXT { *TYPE \"BUTTON\" *NAME \"Next\" *SOUND_BANK \"NONE\" *LOGIC_BUTTON \"SLIDER\" "
    "*LOGIC_DATA \"SLIDER_NEXT\" } ";
// Counts the calls that show it: each plays the control's appearance sound.
class CShowCounter : public GUI::CControl {
public:
    CShowCounter(GUI::CGUIManager* manager, const std::string& controlName) : CControl(manager)
    {
        SetName(controlName);
    }
    GUI::EGUIControlType GetControlType() const override { return GUI::CONTROL_TYPE_NULL; }
    void SetVisible(bool visible) override
    {
        // A bool adds 1 for true and 0 for false. This counts calls and not changes of state, so
        // showing an already visible control would raise the count too.
        shows += visible;
        CControl::SetVisible(visible);
    }
    int shows = 0;
};

const std::string kThreeItems = "*CONTENT { { *NAME \"A\" } { *NAME \"B\" } { *NAME \"C\" } } ";

class GUISlider : public InputManagerFixture {
protected:
    // The sliders go before the base fixture takes down its own parts. A test that releases a
    // slider itself must also null its slot, or it would be released twice here.
    void TearDown() override
    {
        for (CSlider*& slider : sliders)
            if (slider) {
                slider->Release();
                slider = nullptr;
            }
        InputManagerFixture::TearDown();
    }
    // The slot keeps the reference that TearDown releases, so callers must not release the result.
    // A tree that is not a slider is released at once and gives null. Use each index once per
    // test, as the slot is simply overwritten.
    CSlider* Build(int index, const std::string& keys)
    {
        GUI::CControl* control =
            GUITest::BuildTree(manager, "*TYPE \"SLIDER\" *NAME \"Slider" + std::to_string(index) + "\" " + keys);
        sliders[index] = dynamic_cast<CSlider*>(control);
        if (!sliders[index] && control)
            control->Release();
        return sliders[index];
    }
    // The arrow's activation, then the input manager's delivery, then the
    // sliders' update.
    void Press(GUI::CControl* arrow)
    {
        // Activation only posts the event; no slider has moved until the input manager's update
        // below delivers it.
        arrow->OnActivate(0);
        input->Update(0.016f);
        for (CSlider* slider : sliders)
            if (slider)
                slider->Update(0.016f);
    }
    // Null counts as not shown, so Look can pass an arrow the slider was built without.
    static bool Shown(const GUI::CControl* control)
    {
        return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0;
    }
    // The shown items as letters, then "<" and ">" for the visible arrows.
    static std::string Look(const CSlider& slider)
    {
        std::string look;
        // Every item is looked at, not just the current one: if a step left the old item visible
        // the result would read "AB" and fail the exact comparison.
        for (std::uint32_t i = 0; i < slider.GetItemCount(); ++i)
            if (Shown(slider.GetItem(i)))
                look += slider.GetItem(i)->GetName();
        if (Shown(slider.GetArrowPrev()))
            look += "<";
        if (Shown(slider.GetArrowNext()))
            look += ">";
        return look;
    }

    GUI::CGUIManager manager;
    // Starts as nulls, so Press and TearDown can skip the slots a test never fills.
    CSlider* sliders[2] = {};
};

} // namespace

TEST_F(GUISlider, ArrowsStepWithWrapAndHideAtTheEnds)
{
    CSlider* slider = Build(0, kArrows + kThreeItems);
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetItemCount(), 3u);
    EXPECT_TRUE(slider->IsReceiving());
    EXPECT_TRUE(slider->IsListening());
    EXPECT_EQ(Look(*slider), "<>"); // items start hidden
    // Reset shows the first item and hides the previous arrow by itself, without waiting for an
    // update.
    slider->Reset();
    EXPECT_EQ(Look(*slider), "A>");

    struct SStep {
        bool next;
        const char* look;
    };
    // Starting from "A>", three steps forward go B, C and round to A; three steps back go round to
    // C, then B and A. An arrow is hidden at its end of the list, yet its step still wraps.
    const SStep steps[] = {
        {true, "B<>"}, {true, "C<"}, {true, "A>"}, {false, "C<"}, {false, "B<>"}, {false, "A>"},
    };
    for (const SStep& step : steps) {
        // The arrow is activated directly, so it works here even while hidden, which is how the
        // wrapping steps are reached.
        Press(step.next ? slider->GetArrowNext() : slider->GetArrowPrev());
        EXPECT_EQ(Look(*slider), step.look) << (step.next ? "next" : "prev");
    }

    // What the previous arrow posted: code 2 on pad 0, its action and first parameter.
    int logicEvents = 0;
    for (const SInputEvent& event : receiver.events)
        if (event.kind == EV_LOGIC_EVENT) {
            ++logicEvents;
            EXPECT_EQ(event.data0, GUI::kSliderLogicCode);
            EXPECT_EQ(event.data1, 0);
            if (event.payload[0] == GUI::BUTTON_ACTION_SLIDER_PREV) {
                EXPECT_EQ(event.payload[1], 7);
            }
        }
    // One event for each of the six steps. Without this count the loop above would also pass if
    // nothing had been recorded.
    EXPECT_EQ(logicEvents, 6);
}

TEST_F(GUISlider, OnlyItsOwnSliderArrowsPostAndOtherLogicEventsPass)
{
    CSlider* slider = Build(0, kArrows + kThreeItems);
    ASSERT_NE(slider, nullptr);
    // An activation from a control that is not one of the slider's arrows, and
    // from an arrow without the slider's LOGIC_BUTTON, posts nothing.
    GUI::CControl* stranger = GUITest::BuildTree(
        manager, "*TYPE \"BUTTON\" *SOUND_BANK \"NONE\" *LOGIC_BUTTON \"SLIDER\" *LOGIC_DATA \"SLIDER_NEXT\"");
    ASSERT_NE(stranger, nullptr);
    // The stranger has the same logic keys as a real next arrow and differs only in belonging to
    // no slider.
    stranger->OnActivate(0);
    stranger->Release();
    CSlider* plain = Build(1, "*ARROW_NEXT { *TYPE \"BUTTON\" *NAME \"Next\" *SOUND_BANK \"NONE\" "
                              "*LOGIC_DATA \"SLIDER_NEXT\" } " + kThreeItems);
    ASSERT_NE(plain, nullptr);
    plain->GetArrowNext()->OnActivate(0);
    // Delivers whatever was posted, so the zero below means that nothing was posted, not that it
    // was still waiting.
    input->Update(0.016f);
    EXPECT_EQ(receiver.Count(EV_LOGIC_EVENT), 0);

    // A logic event of another code or action is left to later receivers.
    SInputEvent other;
    // Each case has one wrong field: first a foreign code with a valid action, then the slider's
    // code with a foreign action. Either one alone must be enough to refuse the event.
    other.Set(EV_LOGIC_EVENT, 3, 0);
    other.payload[0] = GUI::BUTTON_ACTION_SLIDER_NEXT;
    EXPECT_FALSE(slider->OnInputEvent(other));
    other.Set(EV_LOGIC_EVENT, GUI::kSliderLogicCode, 0);
    other.payload[0] = GUI::BUTTON_ACTION_BACK;
    EXPECT_FALSE(slider->OnInputEvent(other));
    EXPECT_EQ(slider->GetCurrentItem(), 0u);
}

TEST_F(GUISlider, TheFirstRegisteredSliderStepsWhicheverArrowWasPressed)
{
    // The order of these two builds matters, because the slider built first registers first.
    CSlider* first = Build(0, kArrows + kThreeItems);
    CSlider* second = Build(1, kArrows + kThreeItems);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Press(second->GetArrowNext());
    EXPECT_EQ(first->GetCurrentItem(), 1u);
    EXPECT_EQ(second->GetCurrentItem(), 0u);

    // Once the first is gone it no longer takes the event.
    GUI::CControl* arrow = second->GetArrowNext();
    first->Release();
    // Emptied so that neither Press nor TearDown touches the released slider.
    sliders[0] = nullptr;
    Press(arrow);
    EXPECT_EQ(second->GetCurrentItem(), 1u);
}

TEST_F(GUISlider, AnEmptySliderShowsNothingAndStepsNowhere)
{
    CSlider* slider = Build(0, kArrows);
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->GetItemCount(), 0u);
    slider->Reset();
    EXPECT_EQ(Look(*slider), "");
    // With no items there is no last one to wrap to, so a step back must leave the index at 0.
    Press(slider->GetArrowPrev());
    EXPECT_EQ(slider->GetCurrentItem(), 0u);
    EXPECT_EQ(Look(*slider), "");
    // The slider still takes its event, so no later slider steps for it.
    EXPECT_EQ(receiver.Count(EV_LOGIC_EVENT), 1);
    CSlider* second = Build(1, kArrows + kThreeItems);
    ASSERT_NE(second, nullptr);
    Press(second->GetArrowNext());
    EXPECT_EQ(slider->GetCurrentItem(), 0u);
    EXPECT_EQ(second->GetCurrentItem(), 0u);

    // Filled later, it behaves as any slider.
    GUI::CControl* item = GUITest::BuildTree(manager, "*NAME \"Late\"");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(slider->AddItem(item));
    EXPECT_FALSE(slider->AddItem(item)); // already a child of that name
    // The slider holds its own reference, so the item outlives this release and can still be shown
    // below.
    item->Release();
    // No Reset is needed: an update alone shows the current item. As the only item it is both
    // first and last, so both arrows stay hidden.
    slider->Update(0.016f);
    EXPECT_EQ(Look(*slider), "Late");
}

TEST_F(GUISlider, AMissingArrowIsSimplyAbsent)
{
    CSlider* slider = Build(0, "*ARROW_NEXT { *TYPE \"BUTTON\" *NAME \"Next\" *SOUND_BANK \"NONE\" "
                               "*LOGIC_BUTTON \"SLIDER\" *LOGIC_DATA \"SLIDER_NEXT\" } " + kThreeItems);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetArrowPrev(), nullptr);
    slider->Reset();
    EXPECT_EQ(Look(*slider), "A>");
    Press(slider->GetArrowNext());
    Press(slider->GetArrowNext());
    // Two steps lead from A to C, where the next arrow hides and no previous one exists. The press
    // after this still wraps to A.
    EXPECT_EQ(Look(*slider), "C");
    Press(slider->GetArrowNext());
    EXPECT_EQ(Look(*slider), "A>");
}

TEST_F(GUISlider, UpdatesShowTheCurrentItemOnlyWhenItWasHidden)
{
    CSlider* slider = Build(0, kArrows);
    ASSERT_NE(slider, nullptr);
    CShowCounter* items[2] = {new CShowCounter(&manager, "X"), new CShowCounter(&manager, "Y")};
    for (CShowCounter* item : items) {
        EXPECT_TRUE(slider->AddItem(item));
        // The counters are read after this release, which works only because the slider keeps them
        // alive.
        item->Release();
    }
    slider->Reset();
    for (int i = 0; i < 5; ++i)
        slider->Update(0.016f);
    // The single show comes from Reset; the five updates find X already visible and add none.
    EXPECT_EQ(items[0]->shows, 1);
    EXPECT_EQ(items[1]->shows, 0);
    Press(slider->GetArrowNext());
    // Press has already run one update that showed Y, so this extra one must not raise its count
    // to 2.
    slider->Update(0.016f);
    EXPECT_EQ(items[0]->shows, 1);
    EXPECT_EQ(items[1]->shows, 1);
    EXPECT_EQ(Look(*slider), "Y<");
}
