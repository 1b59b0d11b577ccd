// The LOGIC_BUTTON and LOGIC_DATA vocabularies.

#include "gui/controls/ButtonActions.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>

// Pins the numbers behind the action words of layout files by passing literal names and expecting
// literal ids, then reads two such words out of a layout and compares them with the named
// constants. The lookups need no manager, while the layout test reads its definition through one
// and gives back the reference itself.
TEST(GUIButtonActions, NamesGiveTheirFixedIdsAndAnythingElseNone)
{
    struct SCase {
        const char* name;
        std::int32_t id;
    };
    // The match is exact: another case, a trailing space or a mere beginning such as "SELECT"
    // gives 0, the same id as "NONE".
    const SCase buttonCases[] = {
        {"RESUME", 1},         {"MAINVEVE", 11},       {"INVITE_LOBBY", 22},   {"BROWSE_SERVERS", 24},
        {"DIALOG_OK", 29},     {"SELECT_MASK", 36},    {"RESET_STATS", 44},    {"SWAP_SLOTS", 45},
        {"SELECTSKILL", 48},   {"DUNGEONMASTER_BUTTON", 50},
        {"", 0},               {"NONE", 0},            {"resume", 0},          {"RESUME ", 0},
        {"SELECT", 0},
    };
    for (const SCase& c : buttonCases)
        EXPECT_EQ(GUI::ButtonActionFromName(c.name), c.id) << c.name;
    EXPECT_EQ(GUI::ButtonActionFromName(nullptr), 0);

    const SCase guiCases[] = {{"NONE", 0}, {"MENU", 1}, {"SLIDER", 2}, {"GOTOMAPNODE", 4},
                              {"CHALLENGERESULT_OK", 7}, {"menu", 0}, {"", 0}};
    for (const SCase& c : guiCases)
        EXPECT_EQ(GUI::GuiActionFromName(c.name), c.id) << c.name;
    EXPECT_EQ(GUI::GuiActionFromName(nullptr), 0);
}

TEST(GUIButtonActions, LayoutWordsAreReadIntoTheDefinition)
{
    GUI::CGUIManager manager;
    // The two keys use different vocabularies: *LOGIC_BUTTON takes a GUI action and *LOGIC_DATA a
    // button action.
    GUI::CControlDef* def = GUITest::ReadTree(manager, "*LOGIC_BUTTON \"MENU\" *LOGIC_DATA \"DIALOG_CANCEL\"\n");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetLogicButton(), GUI::GUI_ACTION_MENU);
    EXPECT_EQ(def->GetLogicData(), GUI::BUTTON_ACTION_DIALOG_CANCEL);
    def->Release();
}
