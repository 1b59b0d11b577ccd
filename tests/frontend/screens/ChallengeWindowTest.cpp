// The challenge window headless: the shipped layouts on a GUI manager over
// the recording device, a challenge table made here, the rows it shows with
// their parameters and the result dialog's text and sound.
#include "frontend/screens/ChallengeWindow.h"
#include "game/rules/GameInfo.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Button.h"
#include "gui/controls/Label.h"
#include "gui/controls/Table.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Packs the two layouts from the source tree, fills a small challenge table and drives the window
// through its public calls. Challenge 3 has two options, the second marked as failed, and
// challenge 5 has four, one more than the window has rows. Neither the window nor the result
// dialog exists until something is first shown, so tests show before they look up controls. The
// window holds pointers to the fixture's manager and table and is released before the manager is
// torn down.
std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

class ChallengeWindowTest : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so the failure has
        // to be checked here.
        if (HasFatalFailure())
            return;
        // The pack is written before the manager and the window are initialised, so the layouts
        // can be found by then.
        WritePack({{CChallengeWindow::kWindowLayout, TestSupport::ReadFile(SourceData(CChallengeWindow::kWindowLayout))},
                   {CChallengeWindow::kResultLayout, TestSupport::ReadFile(SourceData(CChallengeWindow::kResultLayout))}});
        ASSERT_TRUE(manager.Init());
        SChallengeInfo two;
        two.text = "TEXT_TWO";
        two.options.resize(2);
        two.options[0].text = "TEXT_A";
        two.options[0].dialogText = "TEXT_A_DONE";
        two.options[1].text = "TEXT_B";
        two.options[1].dialogText = "TEXT_B_DONE";
        // The failed flag is what makes this option's result play the failure sound.
        two.options[1].failed = true;
        info.AddChallenge(3, two);
        SChallengeInfo four;
        four.options.resize(4);
        // Four options against three rows exercise the upper limit.
        for (int i = 0; i < 4; ++i)
            four.options[i].text = "TEXT_OPTION_" + std::to_string(i);
        info.AddChallenge(5, four);
        window.SetGUIManager(&manager);
        window.SetGameInfo(&info);
        ASSERT_TRUE(window.Init(nullptr));
    }
    void TearDown() override
    {
        // Released first, while the manager its controls belong to still exists.
        window.Release();
        ManagerFixture::TearDown();
    }
    // Valid only after ShowChallenge, since GetWindow is null before that.
    GUI::CTable* Table()
    {
        return static_cast<GUI::CTable*>(window.GetWindow()->FindChild("CHALLENGE_TABLE")->GetControl());
    }

    CGameInfo info;
    CChallengeWindow window;
};

TEST_F(ChallengeWindowTest, HidingBeforeAnythingWasShownDoesNothing)
{
    window.HideAll();
    EXPECT_EQ(window.GetWindow(), nullptr);
    EXPECT_EQ(window.GetResultDialog(), nullptr);
}

TEST_F(ChallengeWindowTest, ShowsOneRowPerOptionUpToThreeWithItsParameters)
{
    struct SCase {
        std::uint32_t challenge;
        std::uint32_t shown;
    };
    // The two-option challenge goes first, so the second pass also proves that the row hidden by
    // the first is turned on again.
    for (const SCase& c : {SCase{3, 2}, SCase{5, 3}}) {
        SCOPED_TRACE(c.challenge);
        window.ShowChallenge(c.challenge, 17);
        ASSERT_NE(window.GetWindow(), nullptr);
        EXPECT_TRUE(window.GetWindow()->IsVisible());
        ASSERT_NE(window.GetLastSound(), nullptr);
        EXPECT_STREQ(window.GetLastSound(), "CHALLENGE_OPEN");
        GUI::CTable* table = Table();
        ASSERT_EQ(table->GetRowCount(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            GUI::CControl* row = table->GetSelector(i);
            // Rows beyond the options stay in the table but are hidden and disabled: with two
            // options, row 2 is off while the row count is still 3.
            EXPECT_EQ(row->IsVisible(), i < c.shown) << i;
            EXPECT_EQ(row->IsEnabled(), i < c.shown) << i;
            if (i >= c.shown)
                continue;
            // A row carries its option index, its challenge and the second argument of
            // ShowChallenge, here 17.
            EXPECT_EQ(row->GetLogicParam1(), i);
            EXPECT_EQ(row->GetLogicParam2(), c.challenge);
            EXPECT_EQ(row->GetLogicParam3(), 17u);
        }
        EXPECT_EQ(table->GetUsedRowCount(), c.shown);
    }
    window.HideChallenge();
    EXPECT_FALSE(window.GetWindow()->IsVisible());
}

TEST_F(ChallengeWindowTest, TheResultOfAnOptionPlaysItsEndingAndShowsItsText)
{
    window.ShowResult(3, 1);
    ASSERT_NE(window.GetResultDialog(), nullptr);
    EXPECT_TRUE(window.GetResultDialog()->IsVisible());
    EXPECT_STREQ(window.GetLastSound(), "CHALLENGE_FAIL");
    auto* label = static_cast<GUI::CLabel*>(window.GetResultDialog()->FindChild("MSG_LABEL")->GetControl());
    // Eleven characters are the length of the expected key; what follows it in the label is not
    // compared.
    EXPECT_EQ(label->GetText().substr(0, 11), u"TEXT_B_DONE");
    window.ShowResult(3, 0);
    EXPECT_STREQ(window.GetLastSound(), "CHALLENGE_SUCCESS");
    window.HideAll();
    EXPECT_FALSE(window.GetResultDialog()->IsVisible());
    // A challenge or an option the table lacks shows and plays nothing.
    window.ShowResult(9, 0);
    window.ShowResult(3, 2);
    EXPECT_FALSE(window.GetResultDialog()->IsVisible());
    // Still the sound of the last valid result, so the two refused calls played nothing.
    EXPECT_STREQ(window.GetLastSound(), "CHALLENGE_SUCCESS");
    // Released twice, safely.
    window.Release();
    window.Release();
    EXPECT_EQ(window.GetResultDialog(), nullptr);
}

} // namespace
