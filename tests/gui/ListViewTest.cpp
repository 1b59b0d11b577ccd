// The list view: its window over the entries, the pad cursor and marker, the
// indicators, highlighted entries and the accept event.

#include "core/input/InputDevices.h"
#include "gui/controls/Label.h"
#include "gui/controls/ListView.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CListView;
using GUITest::MakeEvent;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Lays count labels 20 units apart, so Labels(2) puts them at y 0 and 20. Each starts with the
// text "old", so a label the list leaves untouched shows up where a test expects an entry or an
// empty text.
std::string Labels(int count)
{
    std::string text = "*VISIBLE_CONTROLS { ";
    for (int i = 0; i < count; ++i)
        text += "{ *TYPE \"LABEL\" *TRANSLATE 0 *TEXT \"old\" *POS_Y " + std::to_string(i * 20) + " } ";
    return text + "} ";
}

// Entry i reads "Ei|di", which the list splits at the bar: entry 3 has the key E3 and the data d3.
std::string Values(int count)
{
    std::string text = "*VALUES { ";
    for (int i = 0; i < count; ++i)
        text += "{ *VALUE \"E" + std::to_string(i) + "|d" + std::to_string(i) + "\" } ";
    return text + "} ";
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class GUIListView : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        manager.AddEventListener(&events);
    }
    void TearDown() override
    {
        if (list)
            list->Release();
        ManagerFixture::TearDown();
    }
    // May be called more than once in a test. The former list is released first, so pointers taken
    // from it must not be used afterwards.
    CListView* Build(const std::string& keys)
    {
        if (list)
            list->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"LIST_VIEW\" *NAME \"List\" " + keys + "\n");
        list = dynamic_cast<CListView*>(control);
        // A control of another kind fails the cast and would be held by nobody, so it is released
        // here and the caller gets null.
        if (!list && control)
            control->Release();
        return list;
    }
    // Hands the events straight to the list, past the manager, with no update between presses. The
    // cursor and first entry can be checked right after it, while the labels and the marker need
    // an update first.
    void Pad(std::int32_t kind, int times = 1, std::int32_t code = 0, std::int32_t pad = 0)
    {
        for (int i = 0; i < times; ++i)
            list->DispatchInput(MakeEvent(kind, code, pad), false);
    }
    std::vector<std::string> Shown()
    {
        // The labels take their texts from the window in an update, so one runs before they are
        // read.
        list->Update(kFrame);
        std::vector<std::string> shown;
        for (GUI::CControl* control : list->GetVisibleControls())
            shown.push_back(Narrow(dynamic_cast<GUI::CLabel*>(control)->GetText()));
        return shown;
    }
    // Indicators as the next render shows them.
    std::pair<bool, bool> Indicators()
    {
        // The visibility is settled while rendering, so it is read only after that. Both
        // indicators must exist, which is why layouts used with this helper include kIndicators.
        list->Render();
        return {list->GetToPrev()->IsVisible(), list->GetToNext()->IsVisible()};
    }

    static constexpr const char* kIndicators = "*TO_PREV { *NAME \"Prev\" } *TO_NEXT { *NAME \"Next\" } ";

    CListView* list = nullptr;
    GUITest::CEventLog events;
};

} // namespace

TEST(GUIListViewValues, AValueSplitsIntoKeyAndData)
{
    struct SCase {
        const char* value;
        const char* key;
        const char* data;
    };
    // Only the first two fields count. In "key||rest" the second field is empty, so the data is
    // empty and "rest" is dropped. Without a bar the whole value is the key.
    const SCase cases[] = {
        {"name|data|ignored", "name", "data"}, {"all key", "all key", ""}, {"key||rest", "key", ""},
        {"key|data", "key", "data"},           {"|data", "", "data"},     {"", "", ""},
    };
    for (const SCase& c : cases) {
        const GUI::SListViewValueDef split = GUI::SplitListViewValue(c.value);
        EXPECT_EQ(split.key, c.key) << c.value;
        EXPECT_EQ(split.data, c.data) << c.value;
    }
}

TEST_F(GUIListView, TheCursorMovesToTheLastControlThenTheWindowScrolls)
{
    ASSERT_NE(Build(Labels(4) + Values(10) + kIndicators), nullptr);
    ASSERT_EQ(list->GetEntries().size(), 10u);
    EXPECT_EQ(list->GetEntries()[3].data, "d3");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"E0", "E1", "E2", "E3"}));
    // The pair is previous, then next. On the first of ten entries only the next one shows.
    EXPECT_EQ(Indicators(), std::make_pair(false, true));

    // With four labels the cursor ranges from 0 to 3, so three presses reach the last label
    // without moving the window.
    Pad(EV_GAMEPAD_GUI_DOWN, 3);
    EXPECT_EQ(list->GetCursor(), 3u);
    EXPECT_EQ(list->GetFirstEntry(), 0u);
    // From here each press moves the window. Six presses bring it to 10 - 4 = 6, its last start,
    // and the selected entry is 6 + 3 = 9.
    Pad(EV_GAMEPAD_GUI_DOWN, 6);
    EXPECT_EQ(list->GetFirstEntry(), 6u);
    EXPECT_EQ(list->GetSelectedKey(), "E9");
    EXPECT_EQ(Indicators(), std::make_pair(true, false));
    // Pressing on at the end changes nothing: there is no wrap to the first entry.
    Pad(EV_GAMEPAD_GUI_DOWN, 2);
    EXPECT_EQ(list->GetCursor(), 3u);
    EXPECT_EQ(list->GetFirstEntry(), 6u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"E6", "E7", "E8", "E9"}));

    // Up: the cursor goes back first, then the window.
    Pad(EV_GAMEPAD_GUI_UP, 3);
    EXPECT_EQ(list->GetCursor(), 0u);
    EXPECT_EQ(list->GetFirstEntry(), 6u);
    EXPECT_EQ(Indicators(), std::make_pair(true, true));
    // Six presses bring the window back to 0; the seventh has nowhere to go and is dropped.
    Pad(EV_GAMEPAD_GUI_UP, 7);
    EXPECT_EQ(list->GetFirstEntry(), 0u);
    EXPECT_EQ(list->GetSelectedKey(), "E0");

    // Another pad's navigation is not the list's.
    Pad(EV_GAMEPAD_GUI_DOWN, 1, 0, 1);
    EXPECT_EQ(list->GetCursor(), 0u);
}

TEST_F(GUIListView, AShortListLeavesTheLowerLabelsEmptyAndStopsOnItsLastEntry)
{
    ASSERT_NE(Build(Labels(4) + Values(2) + kIndicators + "*SELECTED { *NAME \"Marker\" *COLOR_A 0.75 } "
                    "*SELECTED_OFFSET_X -10 *SELECTED_OFFSET_Y 2"),
              nullptr);
    // The marker waits unseen for the first update.
    ASSERT_NE(list->GetMarker(), nullptr);
    EXPECT_EQ(list->GetMarker()->GetAlpha(), 0.0f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"E0", "E1", "", ""}));
    // The target is the selected label's position plus the offset. The first label lies at 0, 0,
    // which gives -10 and 2; the second lies at y 20, which gives 22 further down.
    EXPECT_EQ(list->GetMarker()->GetTargetState().colour.a, 0.75f);
    EXPECT_EQ(list->GetMarker()->GetTargetState().position.x, -10.0f);
    EXPECT_EQ(list->GetMarker()->GetTargetState().position.y, 2.0f);

    // The cursor is held by the number of entries, not of labels: with two entries it stops at 1,
    // though two more labels follow.
    Pad(EV_GAMEPAD_GUI_DOWN, 3);
    EXPECT_EQ(list->GetCursor(), 1u);
    list->Update(kFrame);
    EXPECT_EQ(list->GetMarker()->GetTargetState().position.y, 22.0f);
    // The indicators follow the selected entry, not the window. The window still starts at 0, yet
    // the previous one shows because entry 1 is selected.
    EXPECT_EQ(Indicators(), std::make_pair(true, false));

    // Without entries: nothing selected, the next indicator stays.
    ASSERT_NE(Build(Labels(2) + kIndicators), nullptr);
    // Neither direction may move the cursor when there is no entry to select.
    Pad(EV_GAMEPAD_GUI_DOWN);
    Pad(EV_GAMEPAD_GUI_UP);
    EXPECT_EQ(list->GetCursor(), 0u);
    EXPECT_EQ(list->GetSelectedKey(), "");
    EXPECT_EQ(list->GetSelectedText(), u"");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Indicators(), std::make_pair(false, true));
}

TEST_F(GUIListView, OneHighlightedEntryColoursEveryShownLabel)
{
    // The green of 0.5 matches neither colour given once an entry is highlighted, so it tells a
    // label's own colour from those.
    const std::string label = "{ *TYPE \"LABEL\" *TRANSLATE 0 *COLOR_G 0.5 } ";
    ASSERT_NE(Build("*VISIBLE_CONTROLS { " + label + label + label + "}"), nullptr);
    list->AddEntry("plain", "", false);
    list->AddEntryW(u"wide \u00e9", "x", false);
    list->Update(kFrame);
    const auto colourOf = [this](std::size_t i) { return list->GetVisibleControls()[i]->GetTargetState().colour; };
    EXPECT_EQ(colourOf(0).g, 0.5f); // their own colours while none is highlighted

    // One highlighted entry switches the whole list over: its own label turns to red 1, green 0,
    // and the plain ones go to red 0, green 0 instead of keeping their own colour.
    list->AddEntry("hot", "", true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"plain", "wide \xe9", "hot"}));
    EXPECT_EQ(colourOf(0).r, 0.0f);
    EXPECT_EQ(colourOf(0).g, 0.0f);
    EXPECT_EQ(colourOf(2).r, 1.0f);
    EXPECT_EQ(colourOf(2).g, 0.0f);
    Pad(EV_GAMEPAD_GUI_DOWN);
    EXPECT_EQ(list->GetSelectedText(), u"wide \u00e9");
    // An entry added as wide text has a text but no key, so a caller has to identify it by its
    // text.
    EXPECT_EQ(list->GetSelectedKey(), "");
}

TEST_F(GUIListView, TheAcceptButtonSendsTheListEventWithThePad)
{
    ASSERT_NE(Build(Labels(2) + Values(3)), nullptr);
    Pad(EV_GAMEPAD_BUTTON_PRESSED, 1, BUTTON_B);
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_LIST_ACCEPT), 0);
    Pad(EV_GAMEPAD_GUI_DOWN);
    Pad(EV_GAMEPAD_BUTTON_PRESSED, 1, BUTTON_A);
    ASSERT_EQ(events.Count(GUI::GUI_EVENT_LIST_ACCEPT), 1);
    EXPECT_EQ(events.events.back().sender, list);
    // The value is the number of the pad that pressed, here 0, not the index of the entry. The
    // chosen entry is read from the list, as below.
    EXPECT_EQ(events.events.back().value, 0);
    EXPECT_EQ(list->GetSelectedKey(), "E1");
    // Another pad's button is ignored.
    Pad(EV_GAMEPAD_BUTTON_PRESSED, 1, BUTTON_A, 2);
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_LIST_ACCEPT), 1);
}
