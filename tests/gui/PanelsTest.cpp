// Tabs, windows and primitive controls, and the factory entries of the
// slider, selector and panel kinds.

#include "core/TextTable.h"
#include "core/input/InputDevices.h"
#include "engine/draw2d/Commands2D.h"
#include "gui/controls/Label.h"
#include "gui/controls/PrimitiveControl.h"
#include "gui/controls/Tab.h"
#include "gui/controls/Window.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds controls from definition text inside an initialised manager, then checks them through
// their own state, through the events caught in the log and through the 2D commands they queue.
// Build notes each control it gets in a list, and TearDown releases that list before the base
// fixture tears down the manager the controls were made with. The helpers turn a tab's pages and
// title into one number and one string, so a row of expected results can be compared directly.
class GUIPanels : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        manager.AddEventListener(&log);
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);
    }
    void TearDown() override
    {
        for (GUI::CControl* control : built)
            control->Release();
        // TearDown runs even when an assertion stopped SetUp early, so the pointer can still be
        // null here.
        if (primitives)
            primitives->ReleaseCommands();
        DestroyTextTable();
        ManagerFixture::TearDown();
    }
    template <typename T> T* Build(const std::string& text)
    {
        GUI::CControl* control = GUITest::BuildTree(manager, text);
        // The control is noted before the cast. One of an unexpected kind therefore gives the
        // caller null but is still released in TearDown.
        if (control)
            built.push_back(control);
        return dynamic_cast<T*>(control);
    }
    static bool Shown(const GUI::CControl* control)
    {
        // Looks at the control's own flag only, so a hidden parent makes no difference. A null
        // control counts as not shown.
        return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0;
    }
    // The index of the one shown page, or -1 when none or several show.
    static int ShownPage(const GUI::CTab& tab)
    {
        int shown = -1;
        for (std::size_t i = 0; i < tab.GetPages().size(); ++i)
            if (Shown(tab.GetPages()[i].page)) {
                // A second visible page ends the search with -1, so a page turn that shows the new
                // page without hiding the old one fails the test.
                if (shown != -1)
                    return -1;
                shown = static_cast<int>(i);
            }
        return shown;
    }
    static std::string TitleText(const GUI::CTab& tab)
    {
        const auto* label = dynamic_cast<const GUI::CLabel*>(tab.GetTitleLabel());
        // Each character is narrowed on its own, which is enough for the plain ASCII titles used
        // here. The fallback text matches no expected title, so a title of the wrong kind shows up
        // in the failure message.
        return label ? std::string(label->GetText().begin(), label->GetText().end()) : "(no label)";
    }

    GUITest::CEventLog log;
    std::vector<GUI::CControl*> built;
    Engine::CPrimitives2D* primitives = nullptr;
};

// The third page leaves out its title and tag on purpose, to show what a page gets when those keys
// are missing.
const std::string kThreePages = "*TABS { { *NAME \"P0\" *TITLE \"TAB_ONE\" *TAG \"one\" } "
                                "{ *NAME \"P1\" *TITLE \"TAB_TWO\" *TAG \"two\" } { *NAME \"P2\" } } ";

} // namespace

TEST_F(GUIPanels, EachKindComesFromItsFactoryEntry)
{
    const GUI::EGUIControlType kinds[] = {
        GUI::CONTROL_TYPE_PRIMITIVE, GUI::CONTROL_TYPE_TAB,     GUI::CONTROL_TYPE_WINDOW,
        GUI::CONTROL_TYPE_SELECTOR,  GUI::CONTROL_TYPE_VOLUME_SELECTOR, GUI::CONTROL_TYPE_SLIDER,
        GUI::CONTROL_TYPE_COOLSLIDER,
    };
    for (const GUI::EGUIControlType kind : kinds) {
        // Definition and control are made directly from the kind, with no text parsed, so the
        // definition holds only what its own construction gave it.
        GUI::CControlDef* def = GUI::CreateControlDef(&manager, kind);
        GUI::CControl* control = GUI::CreateControl(&manager, kind);
        ASSERT_NE(def, nullptr) << GUI::ControlTypeName(kind);
        ASSERT_NE(control, nullptr) << GUI::ControlTypeName(kind);
        EXPECT_EQ(def->GetType(), kind);
        EXPECT_EQ(control->GetControlType(), kind);
        // A control made in code, and one given another kind's definition, stay empty and whole.
        control->InitFromDef(def);
        // A null-kind definition stands for the mismatch. Update and Render follow it because a
        // control that took the wrong definition badly would show it there.
        GUI::CControlDef* other = GUI::CreateControlDef(&manager, GUI::CONTROL_TYPE_NULL);
        control->InitFromDef(other);
        control->Update(0.016f);
        control->Render();
        // These three objects do not go through Build, so TearDown knows nothing of them and each
        // one is released here.
        other->Release();
        def->Release();
        control->Release();
    }
}

TEST_F(GUIPanels, TabPagesTurnWithWrapAndTheTitleFollows)
{
    // The table is filled before the tab is built, because the first page's title is expected in
    // translated form right after the build.
    ASSERT_TRUE(CreateTextTable());
    (*GetTextTable())["TAB_ONE"] = u"One";
    (*GetTextTable())["TAB_TWO"] = u"Two";
    auto* tab = Build<GUI::CTab>("*TYPE \"TAB\" *NAME \"Tab\" *TITLE { *TYPE \"LABEL\" *NAME \"Title\" } "
                                 "*TO_PREV { *NAME \"Prev\" } *TO_NEXT { *NAME \"Next\" } " + kThreePages);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetPageCount(), 3u);
    EXPECT_NE(tab->GetToPrev(), nullptr);
    EXPECT_NE(tab->GetToNext(), nullptr);
    EXPECT_EQ(tab->GetPages()[2].title, "UNNAMED");
    EXPECT_EQ(tab->GetPages()[2].tag, "UNNAMED");
    EXPECT_EQ(ShownPage(*tab), 0);
    EXPECT_EQ(TitleText(*tab), "One");

    struct SStep {
        std::int32_t kind;
        int page;
        const char* title;
    };
    // The rows build on each other, starting from page 0 of three. Left goes below 0 and wraps to
    // 2, right wraps from 2 back to 0, then 1, 2 and 0 follow, and up changes nothing. The third
    // title has no table entry, so its key is shown as it is.
    const SStep steps[] = {
        {EV_GAMEPAD_GUI_LEFT, 2, "UNNAMED"}, {EV_GAMEPAD_GUI_RIGHT, 0, "One"},  {EV_GAMEPAD_GUI_RIGHT, 1, "Two"},
        {EV_GAMEPAD_GUI_RIGHT, 2, "UNNAMED"}, {EV_GAMEPAD_GUI_RIGHT, 0, "One"}, {EV_GAMEPAD_GUI_UP, 0, "One"},
    };
    for (const SStep& step : steps) {
        // The page change never consumes the event.
        EXPECT_FALSE(tab->HandleInput(GUITest::MakeEvent(step.kind), false));
        EXPECT_EQ(ShownPage(*tab), step.page);
        // The stored index and the visible page are checked apart, since one could move without
        // the other.
        EXPECT_EQ(static_cast<int>(tab->GetCurrentPage()), step.page);
        EXPECT_EQ(TitleText(*tab), step.title);
    }
    // Another pad's navigation is not the tab's.
    EXPECT_FALSE(tab->HandleInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_RIGHT, 0, 1), false));
    EXPECT_EQ(ShownPage(*tab), 0);

    EXPECT_EQ(tab->FindPageByTag("two"), tab->GetPages()[1].page);
    // A page without a tag is stored under the default text and can be found by it, while a tag
    // that no page has gives null.
    EXPECT_EQ(tab->FindPageByTag("UNNAMED"), tab->GetPages()[2].page);
    EXPECT_EQ(tab->FindPageByTag("none"), nullptr);
}

TEST_F(GUIPanels, ATabTitleOfAnotherKindAndATabWithoutPagesStayAsTheyAre)
{
    // A bitmap cannot take the title text. The page must still turn from 0 to 1, and the bitmap
    // keeps its width of 5.
    auto* tab = Build<GUI::CTab>("*TYPE \"TAB\" *TITLE { *TYPE \"BITMAP\" *NAME \"Title\" *SIZE_X 5 } " + kThreePages);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->GetTitleLabel(), nullptr);
    tab->HandleInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_RIGHT), false);
    EXPECT_EQ(ShownPage(*tab), 1);
    EXPECT_EQ(tab->GetTitleLabel()->GetSize().x, 5.0f);

    // Translation is switched off so that the label holds its literal text; this test creates no
    // text table. With no pages there is no index to wrap to, so both directions must leave the
    // index at 0 and the title untouched.
    auto* empty =
        Build<GUI::CTab>("*TYPE \"TAB\" *TITLE { *TYPE \"LABEL\" *NAME \"Title\" *TEXT \"Keep\" *TRANSLATE 0 }");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetPageCount(), 0u);
    for (const std::int32_t kind : {EV_GAMEPAD_GUI_LEFT, EV_GAMEPAD_GUI_RIGHT}) {
        EXPECT_FALSE(empty->HandleInput(GUITest::MakeEvent(kind), false));
        EXPECT_EQ(empty->GetCurrentPage(), 0u);
    }
    EXPECT_EQ(TitleText(*empty), "Keep");
}

TEST_F(GUIPanels, AWindowFollowsItsBackgroundSizeEveryUpdate)
{
    auto* window = Build<GUI::CWindow>("*TYPE \"WINDOW\" *SIZE_X 10 *SIZE_Y 10 *SET_SIZE_AS_BACKGROUND 1 "
                                       "*BACKGROUND { *TYPE \"BITMAP\" *NAME \"Back\" *SIZE_X 120 *SIZE_Y 80 }");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetBackground(), nullptr);
    EXPECT_TRUE(window->IsNavigable());
    // The definition says 10 by 10, but with the background key set one update replaces that with
    // the background's 120 by 80.
    window->Update(0.016f);
    EXPECT_EQ(window->GetTargetState().size.x, 120.0f);
    EXPECT_EQ(window->GetTargetState().size.y, 80.0f);
    // A second, smaller size proves that the copy is repeated and can also shrink the window. A
    // size taken once at build time would stay at 120 by 80.
    window->GetBackground()->SetSizeImmediate(CVector2(60.0f, 30.0f));
    window->Update(0.016f);
    EXPECT_EQ(window->GetTargetState().size.x, 60.0f);
    EXPECT_EQ(window->GetTargetState().size.y, 30.0f);

    // Without the key the same background has no say, and the window keeps its own 10 by 10.
    auto* fixed = Build<GUI::CWindow>("*TYPE \"WINDOW\" *SIZE_X 10 *SIZE_Y 10 "
                                      "*BACKGROUND { *TYPE \"BITMAP\" *NAME \"Back\" *SIZE_X 120 *SIZE_Y 80 }");
    ASSERT_NE(fixed, nullptr);
    fixed->Update(0.016f);
    EXPECT_EQ(fixed->GetTargetState().size.x, 10.0f);
    EXPECT_EQ(fixed->GetTargetState().size.y, 10.0f);
}

TEST_F(GUIPanels, WindowPadButtonsBecomeEventsOnItsOwnPad)
{
    auto* window = Build<GUI::CWindow>("*TYPE \"WINDOW\" *CHILDREN { { *NAME \"Part\" } }");
    ASSERT_NE(window, nullptr);
    struct SCase {
        std::int32_t button;
        std::int32_t event;
    };
    // An event of -1 marks a button that must send nothing. The shoulders differ: the right one
    // has an event and the left one has none.
    const SCase cases[] = {
        {BUTTON_A, GUI::GUI_EVENT_WINDOW_ACCEPT}, {BUTTON_B, GUI::GUI_EVENT_WINDOW_CANCEL},
        {BUTTON_X, GUI::GUI_EVENT_WINDOW_X},      {BUTTON_Y, GUI::GUI_EVENT_WINDOW_Y},
        {BUTTON_RB, GUI::GUI_EVENT_WINDOW_RIGHT_SHOULDER}, {BUTTON_LB, -1}, {BUTTON_START, -1},
    };
    for (const SCase& c : cases) {
        // The log is emptied for each row, so a count of one belongs to this button alone.
        log.events.clear();
        window->HandleInput(GUITest::MakeEvent(EV_GAMEPAD_BUTTON_PRESSED, c.button, 0), false);
        if (c.event == -1) {
            EXPECT_TRUE(log.events.empty()) << c.button;
        } else {
            ASSERT_EQ(log.events.size(), 1u) << c.button;
            EXPECT_EQ(log.events[0].type, c.event);
            EXPECT_EQ(log.events[0].sender, window);
            EXPECT_EQ(log.events[0].value, 0);
        }
    }
    // Releases and another pad's presses send nothing.
    log.events.clear();
    window->HandleInput(GUITest::MakeEvent(EV_GAMEPAD_BUTTON_RELEASED, BUTTON_A, 0), false);
    // The same button that sent an accept event from pad 0 is refused when it comes from pad 1,
    // and the input is left for others.
    EXPECT_FALSE(window->HandleInput(GUITest::MakeEvent(EV_GAMEPAD_BUTTON_PRESSED, BUTTON_A, 1), false));
    EXPECT_TRUE(log.events.empty());

    // Hover reaches the window's parts.
    window->OnHoverBegin(false);
    EXPECT_TRUE(window->FindChild("Part")->IsSelected());
    window->OnHoverEnd(false);
    EXPECT_FALSE(window->FindChild("Part")->IsSelected());
}

TEST_F(GUIPanels, PrimitivesDrawOverTheirOwnRectangle)
{
    struct SCase {
        const char* type;
        Engine::E2DCommandType command;
    };
    // Names are matched with case. Lower-case quad, an unknown name and an empty name all fall
    // back to the line.
    const SCase cases[] = {
        {"LINE", Engine::COMMAND_2D_LINE},   {"RECT", Engine::COMMAND_2D_RECT_OUTLINE},
        {"QUAD", Engine::COMMAND_2D_RECT},   {"quad", Engine::COMMAND_2D_LINE},
        {"CIRCLE", Engine::COMMAND_2D_LINE}, {"", Engine::COMMAND_2D_LINE},
    };
    for (const SCase& c : cases) {
        // Only green is set to 0, so the other channels keep their full default and the colour
        // comes out as 0xFFFF00FF.
        auto* primitive = Build<GUI::CPrimitiveControl>(std::string("*TYPE \"PRIMITIVE\" *PRIMITIVE_TYPE \"") + c.type +
                                                        "\" *POS_X 20 *POS_Y 10 *SIZE_X 100 *SIZE_Y 50 *COLOR_G 0");
        ASSERT_NE(primitive, nullptr);
        primitive->Render();
        const std::vector<Draw2DTest::SRecord> records = Draw2DTest::Records(*primitives);
        ASSERT_EQ(records.size(), 1u) << c.type;
        ASSERT_EQ(records[0].header.type, static_cast<std::uint32_t>(c.command)) << c.type;
        if (c.command == Engine::COMMAND_2D_RECT) {
            Engine::S2DRectCommand rect;
            Engine::Read2DCommand(records[0].payload, rect);
            // The filled rectangle is stored by its centre: 20 plus half of 100 gives 70, and 10
            // plus half of 50 gives 35.
            EXPECT_EQ(rect.centreX, 70.0f);
            EXPECT_EQ(rect.centreY, 35.0f);
            EXPECT_EQ(rect.width, 100.0f);
            EXPECT_EQ(rect.height, 50.0f);
            EXPECT_EQ(rect.sourceBlend, 4);
            EXPECT_EQ(rect.destBlend, 5);
            EXPECT_EQ(rect.color, 0xFFFF00FFu);
        } else if (c.command == Engine::COMMAND_2D_LINE) {
            Engine::S2DLineCommand line;
            Engine::Read2DCommand(records[0].payload, line);
            EXPECT_EQ(line.fromX, 20.0f);
            EXPECT_EQ(line.fromY, 10.0f);
            // The line runs from the position to the opposite corner, 20 + 100 and 10 + 50.
            EXPECT_EQ(line.toX, 120.0f);
            EXPECT_EQ(line.toY, 60.0f);
        }
        // Queued commands stay until released. Dropping them here lets the empty check prove that
        // the hidden control added nothing, and lets the next row count one record again.
        primitives->ReleaseCommands();
        primitive->SetVisible(false);
        primitive->Render();
        EXPECT_TRUE(Draw2DTest::Records(*primitives).empty()) << c.type;
    }
}
