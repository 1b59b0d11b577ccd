// The selector and the volume selector: stepping with and without wrap, the
// arrows, the pad while highlighted, events 21 and 22 with their parameters,
// and the selector's value text.

#include "core/TextTable.h"
#include "engine/draw2d/Commands2D.h"
#include "gui/controls/ProgressBar.h"
#include "gui/controls/Selector.h"
#include "gui/controls/VolumeSelector.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CSelector;
using GUI::CVolumeSelector;

namespace {

// Steps selectors and volume selectors through code, their arrows and the pad, and checks the
// index or level, the visible arrows, the broadcast events and the drawn text. A listener on the
// manager turns the two change events into plain records, which the tests compare with a list of
// expected ones. Selectors made by the helper hold values of ten times their index, so a record
// shows whether position and value belong together. Built controls are kept in a list and released
// before the base fixture tears down.
constexpr const char* kSelectorFont = "Fonts/Selector.fnt";
const std::string kArrows = "*ARROW_LEFT { *TYPE \"BUTTON\" *NAME \"Left\" *SOUND_BANK \"NONE\" } "
                            "*ARROW_RIGHT { *TYPE \"BUTTON\" *NAME \"Right\" *SOUND_BANK \"NONE\" } ";

// One change event in a form that compares with ==. Floats are compared exactly, so an expected
// level must be the very number the control computes, not one close to it.
struct SChange {
    std::int32_t type;
    std::uint32_t position;
    std::int32_t value;
    float level;
    bool operator==(const SChange& other) const
    {
        return type == other.type && position == other.position && value == other.value && level == other.level;
    }
};

class GUISelector : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        WritePack({{kSelectorFont, FontTest::AsText(FontTest::MakeFontFile({{'A', 0, 8.0f}}, 1, 1))}});
        ASSERT_TRUE(manager.Init());
        manager.AddEventListener(&log);
        // The arrows' own activation and hover events are left out.
        log.onEvent = [this](const GUI::SGUIEvent& event) {
            // The value is read both as an integer and as a float from the same key. The fallbacks
            // 99, -99 and -1 are numbers no test expects from a sent parameter, so a missing one
            // stands out. A volume event has only its level read, and the other two fields are
            // filled with the same fallbacks.
            const CParamMap& params = event.GetParams();
            if (event.GetType() == GUI::GUI_EVENT_SELECTOR_CHANGED)
                changes.push_back({event.GetType(), params.GetUInt("SELECTOR_POS", 99),
                                   params.GetInt("SELECTOR_VALUE", -99), params.GetFloat("SELECTOR_VALUE", -1.0f)});
            else if (event.GetType() == GUI::GUI_EVENT_VOLUME_CHANGED)
                changes.push_back({event.GetType(), 99, -99, params.GetFloat("SELECTOR_VALUE", -1.0f)});
        };
    }
    void TearDown() override
    {
        for (GUI::CControl* control : built)
            control->Release();
        // Commands left queued by a drawing test are dropped before the base fixture tears down,
        // and the check covers a rasterizer that has no primitives.
        if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D())
            primitives->ReleaseCommands();
        DestroyTextTable();
        ManagerFixture::TearDown();
    }
    template <typename T> T* Build(const char* type, const std::string& keys)
    {
        GUI::CControl* control =
            GUITest::BuildTree(manager, std::string("*TYPE \"") + type + "\" *NAME \"Sel\" " + keys);
        if (control)
            built.push_back(control);
        // Null for a control of another kind, which is by then already in the list and will be
        // released.
        return dynamic_cast<T*>(control);
    }
    CSelector* Selector(const std::string& keys, int count)
    {
        CSelector* selector = Build<CSelector>("SELECTOR", kArrows + keys);
        // Values are named a, b, c and so on and carry 0, 10, 20. The loop condition also skips
        // the filling when the build gave null, so the caller's own assertion reports it.
        for (int i = 0; selector && i < count; ++i)
            selector->AddValueW(std::u16string(1, static_cast<char16_t>('a' + i)), 10 * i);
        return selector;
    }
    static bool Shown(const GUI::CControl* control)
    {
        return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0;
    }
    // "<" and ">" for the visible arrows.
    static std::string Arrows(const CSelector& selector)
    {
        // A missing arrow reads the same as a hidden one.
        return std::string(Shown(selector.GetArrowLeft()) ? "<" : "") + (Shown(selector.GetArrowRight()) ? ">" : "");
    }
    static SChange Selected(std::uint32_t position, std::int32_t value)
    {
        // The level repeats the value because the listener reads the same parameter as a float, so
        // 20 arrives as 20 and 20.0.
        return {GUI::GUI_EVENT_SELECTOR_CHANGED, position, value, static_cast<float>(value)};
    }
    // The 99 and -99 must match what the listener writes for volume events, or no comparison can
    // succeed.
    static SChange Level(float level) { return {GUI::GUI_EVENT_VOLUME_CHANGED, 99, -99, level}; }

    GUITest::CEventLog log;
    std::vector<SChange> changes;
    std::vector<GUI::CControl*> built;
};

} // namespace

TEST_F(GUISelector, StepsStopOrWrapAtTheEndsAndAlwaysBroadcast)
{
    struct SStep {
        bool next;
        std::uint32_t index;
        const char* arrows;
    };
    struct SCase {
        bool wrap;
        std::vector<SStep> steps;
    };
    // Each row gives the direction, the index after it and the arrows then visible, starting at
    // index 0 of three. Without wrap a step back stays at 0, and the second step forward at the
    // end stays at 2. With wrap the step back goes from 0 to 2, and a step forward from 2 returns
    // to 0, with both arrows visible throughout.
    const SCase cases[] = {
        {false, {{false, 0, ">"}, {true, 1, "<>"}, {true, 2, "<"}, {true, 2, "<"}, {false, 1, "<>"}}},
        {true, {{false, 2, "<>"}, {true, 0, "<>"}, {true, 1, "<>"}, {true, 2, "<>"}, {true, 0, "<>"}}},
    };
    for (const SCase& c : cases) {
        CSelector* selector = Selector(c.wrap ? "*WRAP 1" : "", 3);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->Wraps(), c.wrap);
        // The arrows must already be right after the values are added, before any step is made.
        EXPECT_EQ(Arrows(*selector), c.wrap ? "<>" : ">");
        // Both cases share this list, so the changes of the first must not be counted in the
        // second.
        changes.clear();
        std::vector<SChange> expected;
        for (const SStep& step : c.steps) {
            if (step.next)
                selector->StepNext();
            else
                selector->StepPrev();
            EXPECT_EQ(selector->GetCurrentIndex(), step.index) << c.wrap;
            EXPECT_EQ(Arrows(*selector), step.arrows) << c.wrap << " at " << step.index;
            // A record is expected for every step, including those that stop at an end and leave
            // the index as it was.
            expected.push_back(Selected(step.index, 10 * static_cast<std::int32_t>(step.index)));
        }
        EXPECT_EQ(changes, expected) << c.wrap;
    }

    // Wrap turned on in code shows both arrows at once.
    CSelector* selector = Selector("", 3);
    ASSERT_NE(selector, nullptr);
    selector->SetWrap(true);
    EXPECT_EQ(Arrows(*selector), "<>");
}

TEST_F(GUISelector, SetValueClampsSilentlyAndAnEmptySelectorSendsNothing)
{
    CSelector* selector = Selector("", 4);
    ASSERT_NE(selector, nullptr);
    changes.clear();
    // The argument is an index, not the value stored there. With four values 10 is cut to 3, the
    // last one, and unlike a step this sends no event.
    selector->SetValue(10);
    EXPECT_EQ(selector->GetCurrentIndex(), 3u);
    EXPECT_EQ(Arrows(*selector), "<");
    EXPECT_TRUE(changes.empty());

    selector->ClearItems();
    EXPECT_EQ(selector->GetCurrentIndex(), 0u);
    EXPECT_EQ(Arrows(*selector), "");
    // With no values there is no last index to clamp to, so 10 is stored as given and there is no
    // current value to return.
    selector->SetValue(10);
    EXPECT_EQ(selector->GetCurrentIndex(), 10u);
    EXPECT_EQ(selector->GetCurrent(), nullptr);
    // Without wrap the step forward leaves 10 alone and the step back goes to 9. Neither is
    // announced, since an event needs a current value to report.
    selector->StepNext();
    selector->StepPrev();
    EXPECT_EQ(selector->GetCurrentIndex(), 9u);
    EXPECT_TRUE(changes.empty());
    selector->SetWrap(true);
    selector->StepNext(); // past the (empty) end: wraps to 0, still nothing to send
    EXPECT_EQ(selector->GetCurrentIndex(), 0u);
    selector->StepPrev(); // at 0 without values stays
    EXPECT_EQ(selector->GetCurrentIndex(), 0u);
    EXPECT_TRUE(changes.empty());
}

TEST_F(GUISelector, ValuesAreLocalisedOrWidened)
{
    ASSERT_TRUE(CreateTextTable());
    (*GetTextTable())["OPT_ON"] = u"On";
    CSelector* selector = Selector("", 0);
    ASSERT_NE(selector, nullptr);
    // The flag chooses between looking the text up and taking it literally. A key found in the
    // table gives its text, a missing key is shown itself, and the third call shows that a literal
    // is not looked up even when the table has it.
    selector->AddValue("OPT_ON", true, 1);
    selector->AddValue("OPT_MISSING", true, 2);
    selector->AddValue("OPT_ON", false, 3);
    // Each byte is widened to the character of the same number, so byte E9 becomes U+00E9. It must
    // not be read as UTF-8 or turned negative by a signed char.
    selector->AddValue("caf\xe9", false, 4);
    const std::vector<std::u16string> expected = {u"On", u"OPT_MISSING", u"OPT_ON", u"caf\u00e9"};
    ASSERT_EQ(selector->GetValueCount(), expected.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i) {
        selector->SetValue(i);
        EXPECT_EQ(selector->GetCurrent()->text, expected[i]);
        // The stored values are 1 to 4 in the order they were added, which ties each text to its
        // own entry.
        EXPECT_EQ(selector->GetCurrent()->value, static_cast<std::int32_t>(i + 1));
    }
}

TEST_F(GUISelector, ArrowsAndThePadWhileHighlightedStepIt)
{
    CSelector* selector = Selector("", 3);
    ASSERT_NE(selector, nullptr);
    selector->GetArrowRight()->OnActivate(0);
    selector->GetArrowRight()->OnActivate(0);
    selector->GetArrowLeft()->OnActivate(0);
    // Two steps right reach 2 and one step left returns to 1.
    EXPECT_EQ(selector->GetCurrentIndex(), 1u);
    // Another selector's arrow is not this one's.
    CSelector* other = Selector("", 3);
    ASSERT_NE(other, nullptr);
    other->GetArrowRight()->OnActivate(0);
    EXPECT_EQ(selector->GetCurrentIndex(), 1u);
    EXPECT_EQ(other->GetCurrentIndex(), 1u);

    const SInputEvent right = GUITest::MakeEvent(EV_GAMEPAD_GUI_RIGHT);
    const SInputEvent left = GUITest::MakeEvent(EV_GAMEPAD_GUI_LEFT);
    EXPECT_FALSE(selector->InterceptInput(right, false)); // not highlighted
    selector->OnHoverBegin(false);
    // The same event is refused when the second argument is true, even though the selector is
    // highlighted by now.
    EXPECT_FALSE(selector->InterceptInput(right, true));
    EXPECT_FALSE(selector->InterceptInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_UP), false));
    EXPECT_FALSE(selector->InterceptInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_RIGHT, 0, 1), false)); // other pad
    // None of the refused inputs above may have moved the index as a side effect.
    EXPECT_EQ(selector->GetCurrentIndex(), 1u);
    // True tells the caller that the selector used the event, which it does only when highlighted,
    // enabled and addressed by its own pad.
    EXPECT_TRUE(selector->InterceptInput(right, false));
    EXPECT_EQ(selector->GetCurrentIndex(), 2u);
    EXPECT_TRUE(selector->InterceptInput(left, false));
    EXPECT_EQ(selector->GetCurrentIndex(), 1u);
    selector->SetEnabled(false);
    // The highlight is still on here, so it is the disabling alone that makes the selector refuse.
    EXPECT_FALSE(selector->InterceptInput(left, false));
}

TEST_F(GUISelector, TheValueTextIsDrawnCentredOnlyWithAFont)
{
    Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D();
    ASSERT_NE(primitives, nullptr);
    // A plain child draws either way: one rectangle.
    const std::string child = "*CHILDREN { { *TYPE \"BITMAP\" *NAME \"Back\" *SIZE_X 4 *SIZE_Y 4 } } ";
    // This selector has a value but no font, so the single record must be the child's rectangle.
    CSelector* bare = Build<CSelector>("SELECTOR", child);
    ASSERT_NE(bare, nullptr);
    bare->AddValueW(u"xyz", 1);
    bare->Render();
    std::vector<Draw2DTest::SRecord> records = Draw2DTest::Records(*primitives);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_RECT));
    primitives->ReleaseCommands();

    CSelector* selector = Build<CSelector>(
        "SELECTOR", child + "*FONT \"Fonts/Selector.fnt\" *SHADOW 1 *POS_X 30 *POS_Y 12 *COLOR_A 0.5");
    ASSERT_NE(selector, nullptr);
    selector->Render(); // no values yet: nothing of its own
    // One record is the child again: a font alone draws nothing while there is no value.
    EXPECT_EQ(Draw2DTest::Records(*primitives).size(), 1u);
    primitives->ReleaseCommands();
    selector->AddValueW(u"xyz", 1);
    selector->Render();
    records = Draw2DTest::Records(*primitives);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_RECT)); // children first
    ASSERT_EQ(records[1].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_TEXT_WIDE));
    Engine::S2DTextCommand text;
    Engine::Read2DCommand(records[1].payload, text);
    EXPECT_EQ(text.align, GUI::CENTER);
    // The text point is the selector's own position, and the alignment does the centring.
    EXPECT_EQ(text.positionX, 30.0f);
    EXPECT_EQ(text.positionY, 12.0f);
    EXPECT_NE(text.font, -1);
    // The packed font holds only the letter A, yet all three characters of the text are passed on.
    EXPECT_EQ(text.length, 3);
    EXPECT_TRUE(text.shadow);
    EXPECT_EQ(text.shadowOffsetX, 1.4f);
    EXPECT_EQ(text.shadowOffsetY, 1.4f);
    // Half of 255 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(static_cast<int>(text.shadowColor >> 24), 127, 1); // black at the selector's alpha
    EXPECT_EQ(text.shadowColor & 0xffffff, 0u);
    primitives->ReleaseCommands();

    selector->SetValue(5); // clamped to the one value: still drawn
    // Hiding the selector also drops the child's rectangle, so no record at all may remain.
    selector->SetVisible(false);
    selector->Render();
    EXPECT_TRUE(Draw2DTest::Records(*primitives).empty());
}

TEST_F(GUISelector, VolumeStepsClampAndEveryChangeIsBroadcast)
{
    CVolumeSelector* volume = Build<CVolumeSelector>(
        "VOLUME_SELECTOR", kArrows + "*STEP 0.05 *PROGRESS_BAR { *TYPE \"PROGRESS_BAR\" *NAME \"Bar\" *SIZE_X 100 }");
    ASSERT_NE(volume, nullptr);
    auto* bar = dynamic_cast<GUI::CProgressBar*>(volume->GetProgressBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(volume->GetVolume(), 0.0f);

    // 0.98 plus a step of 0.05 would be 1.03 and is cut to 1. The bar takes the level as a
    // percentage, so it reads 100.
    volume->SetVolume(0.98f);
    volume->StepUp();
    EXPECT_EQ(volume->GetVolume(), 1.0f);
    EXPECT_EQ(bar->GetValue(), 100.0f);
    volume->SetVolume(0.0f);
    volume->StepDown();
    EXPECT_EQ(volume->GetVolume(), 0.0f);
    EXPECT_EQ(bar->GetValue(), 0.0f);
    volume->SetVolume(-3.0f);
    // Five calls give five records. The step down at 0 is announced although the level does not
    // change, and -3 is reported as the clamped 0. Setting the volume broadcasts, whereas setting
    // a selector's index does not.
    EXPECT_EQ(changes, (std::vector<SChange>{Level(0.98f), Level(1.0f), Level(0.0f), Level(0.0f), Level(0.0f)}));

    changes.clear();
    volume->GetArrowRight()->OnActivate(0);
    volume->GetArrowRight()->OnActivate(0);
    volume->GetArrowLeft()->OnActivate(0);
    // Two steps up and one down leave one step, but float sums may be off by a little. The bar's
    // tolerance is a hundred times wider because its value is a hundred times larger.
    EXPECT_NEAR(volume->GetVolume(), 0.05f, 1e-6f);
    EXPECT_NEAR(bar->GetValue(), 5.0f, 1e-4f);
    EXPECT_EQ(changes.size(), 3u);

    const SInputEvent right = GUITest::MakeEvent(EV_GAMEPAD_GUI_RIGHT);
    EXPECT_FALSE(volume->InterceptInput(right, false)); // not highlighted
    volume->OnHoverBegin(false);
    EXPECT_TRUE(volume->InterceptInput(right, false));
    EXPECT_TRUE(volume->InterceptInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_LEFT), false));
    EXPECT_TRUE(volume->InterceptInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_LEFT), false));
    // From 0.05 the pad goes up to 0.10 and then down twice, ending at the lower limit.
    EXPECT_EQ(volume->GetVolume(), 0.0f);
}

TEST_F(GUISelector, AVolumeBarOfAnotherKindIsLeftAlone)
{
    // With no step key the default of 0.05 applies, and with no arrows the volume can still be
    // stepped from code.
    CVolumeSelector* volume =
        Build<CVolumeSelector>("VOLUME_SELECTOR", "*PROGRESS_BAR { *TYPE \"BITMAP\" *NAME \"Bar\" *SIZE_X 40 }");
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(volume->GetProgressBar(), nullptr);
    EXPECT_EQ(volume->GetStep(), 0.05f);
    volume->StepUp();
    // An exact comparison works here because a single step is added to 0, which leaves no
    // rounding.
    EXPECT_EQ(volume->GetVolume(), 0.05f);
    // The bitmap is kept as the bar but is not resized to follow the level, and the change is
    // still broadcast.
    EXPECT_EQ(volume->GetProgressBar()->GetSize().x, 40.0f);
    EXPECT_EQ(changes, (std::vector<SChange>{Level(0.05f)}));
}
