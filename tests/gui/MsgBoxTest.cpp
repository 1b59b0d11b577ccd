// Message boxes on layouts with their named parts: opening hidden, the parts
// the flags show, answers by Escape, the buttons and the countdown, the
// spinner, boxes the manager shows for itself, and a box closed twice.

#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/MsgBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/Label.h"
#include "tests/gui/GUISoundTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GUI;
using GUITest::MakeEvent;

namespace {

// Every sound name in the two test banks, for checking that nothing at all was played.
const std::vector<std::string> kSounds = {"MSGBOX_OPEN", "ON_VISIBLE", "BUTTON_SELECTED", "BUTTON_PRESSED"};

// One button as a child entry of a layout, with its own bank. The x is the caller's, so that the
// two buttons, each 100 wide at 20 and 200, do not overlap.
std::string Button(const char* name, int x)
{
    return std::string("{ *TYPE \"BUTTON\" *NAME \"") + name + "\" *POS_X " + std::to_string(x) +
           " *POS_Y 150 *SIZE_X 100 *SIZE_Y 30 *SOUND_BANK \"SoundBanks/Test/Button.def\""
           " *DEFAULT { *SIZE_X 100 *SIZE_Y 30 } }\n";
}

// Every part; countdownKind replaces the countdown label's kind.
std::string Layout(const char* countdownKind = "LABEL")
{
    // The root only carries the size and the box's bank; the parts are its children, which the box
    // finds by their names.
    return std::string("*TYPE \"NULL\" *NAME \"Box\" *SIZE_X 400 *SIZE_Y 200 *SOUND_BANK \"SoundBanks/Test/Box.def\"\n"
                       "*CHILDREN {\n"
                       "{ *TYPE \"BITMAP\" *NAME \"MSG_BACKGROUND\" *SIZE_X 400 *SIZE_Y 200 }\n"
                       "{ *TYPE \"LABEL\" *NAME \"MSG_LABEL\" *TEXT \"\" }\n") +
           Button("MSG_BUTTON_OK", 20) + Button("MSG_BUTTON_CANCEL", 200) +
           "{ *TYPE \"BITMAP\" *NAME \"MSG_SPINNING\" *SIZE_X 16 *SIZE_Y 16 }\n"
           "{ *TYPE \"LABEL\" *NAME \"MSG_TIME\" *TEXT \"\" }\n"
           "{ *TYPE \"" +
           countdownKind +
           "\" *NAME \"MSG_COUNT_DOWN\" *TEXT \"\" *TRANSLATE 0 }\n"
           "{ *TYPE \"BITMAP\" *NAME \"MSG_ICON_ERROR\" }\n"
           "}\n";
}

// One answer as the opener received it. The visibility is stored at that moment, because the box
// may already be deleted when a test looks at the record; the pointer then serves only for
// comparison.
struct SAnswer {
    CMsgBox* box;
    std::int32_t result;
    bool shownWhenAnswered;
};

class COpener : public IMsgBoxOpener {
public:
    explicit COpener(CGUIManager* manager) : manager(manager) {}
    void OnMsgBoxResult(CMsgBox* box, std::int32_t result) override
    {
        // Recorded before the box may be closed below, while it can still be asked for its state.
        // Either the shown flag or a visible root counts as shown.
        answers.push_back({box, result, box->IsShown() || box->GetRoot()->IsVisible()});
        // Closes the box from inside its own answer, the case in which the box is still running
        // its code when the manager is told to drop it.
        if (closeOnAnswer)
            manager->CloseMsgBox(box);
    }
    std::vector<std::int32_t> Results() const
    {
        std::vector<std::int32_t> results;
        for (const SAnswer& answer : answers)
            results.push_back(answer.result);
        return results;
    }
    CGUIManager* manager;
    std::vector<SAnswer> answers;
    bool closeOnAnswer = false;
};

// Counts its deletions.
class CCountedBox : public CMsgBox {
public:
    // The counter belongs to the test and is written in the destructor, so it has to outlive the
    // box.
    CCountedBox(CGUIManager* manager, IMsgBoxOpener* opener, int* deletions)
        : CMsgBox(manager, opener, 0), deletions(deletions)
    {
    }
    ~CCountedBox() override { ++*deletions; }

private:
    int* deletions;
};

class MsgBoxes : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        GUITest::PackFiles files;
        // The pack holds the same test layout under every layout path, except that number 1 has a
        // bitmap as its countdown part. Tests of a countdown without a label therefore open layout
        // 1.
        for (int i = 0; i < CGUIManager::kMsgBoxLayoutCount; ++i)
            files.emplace_back(CGUIManager::kMsgBoxLayouts[i], Layout(i == 1 ? "BITMAP" : "LABEL"));
        GUITest::AddSoundBank(files, "SoundBanks/Test/Box.def", {"MSGBOX_OPEN"});
        GUITest::AddSoundBank(files, "SoundBanks/Test/Button.def",
                              {"ON_VISIBLE", "BUTTON_SELECTED", "BUTTON_PRESSED"});
        // Written before the manager starts, so that the layouts and banks can be found from then
        // on.
        WritePack(files);
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // The boxes' controls hold sound-bank instances.
        manager.Shutdown();
        DestroyAudioManager();
        ManagerFixture::TearDown();
    }
    // Opening only queues the box. The update of zero seconds lets it join the manager without
    // running any countdown, and Show then makes it visible and starts its time. A failed opening
    // gives null.
    CMsgBox* OpenShown(std::uint32_t flags, float time = 0.0f, int layout = 0, std::int32_t priority = 0)
    {
        CMsgBox* box = manager.OpenMsgBox(layout, &opener, "Text", false, flags, priority, time);
        if (box) {
            manager.Update(0.0f);
            box->Show();
        }
        return box;
    }
    // Goes through the manager, so the answer comes from the box the manager picks; the result
    // tells whether any box took the key.
    bool Escape() { return manager.HandleInput(MakeEvent(EV_KEY_PRESSED, CMsgBox::kEscapeKey)); }
    static bool Shows(CMsgBox* box, const char* part)
    {
        CControl* control = box->FindControl(part);
        // A part missing from the layout counts as not shown, just like a hidden one.
        return control && control->IsVisible();
    }

    // The manager lives in the base fixture, so it exists before the opener that points to it.
    COpener opener{&manager};
};

} // namespace

TEST_F(MsgBoxes, AnOpenedBoxIsHiddenTakesNoInputAndJoinsAtTheNextUpdate)
{
    CMsgBox* box = manager.OpenDefaultMsgBox(&opener, "Hello", false, MSGBOX_OK | MSGBOX_CANCEL, 3, 0.0f);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPriority(), 3);
    EXPECT_EQ(box->GetRoot()->GetGUIResource(), manager.GetMsgBoxLayout(0));
    auto* label = dynamic_cast<CLabel*>(box->FindControl("MSG_LABEL"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"Hello");
    EXPECT_EQ(box->FindControl("NO_SUCH_PART"), nullptr);
    // Still 0, since the box is only queued; its parts can be found and its text read already, but
    // it does not count as open until an update.
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 0u);
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 1u);

    EXPECT_FALSE(box->IsShown());
    EXPECT_FALSE(box->GetRoot()->IsVisible());
    // The box has joined but is hidden, so Escape passes it by, with no answer given.
    EXPECT_FALSE(Escape());
    EXPECT_TRUE(opener.answers.empty());
    // Opening is silent: the sound belongs to Show, which plays it exactly once below.
    EXPECT_TRUE(GUITest::PlayedSounds(kSounds).empty());

    box->Show();
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(GUITest::PlayedSounds({"MSGBOX_OPEN"}), std::vector<std::string>{"MSGBOX_OPEN"});
    box->SetTextW(u"\u00e9t\u00e9");
    EXPECT_EQ(label->GetText(), u"\u00e9t\u00e9");
    EXPECT_TRUE(Escape());
    EXPECT_EQ(opener.Results(), std::vector<std::int32_t>{0});
}

TEST_F(MsgBoxes, FlagsChooseTheVisibleParts)
{
    struct SCase {
        std::uint32_t flags;
        std::vector<const char*> shown;
    };
    const char* const parts[] = {"MSG_BACKGROUND", "MSG_LABEL",    "MSG_BUTTON_OK",  "MSG_BUTTON_CANCEL",
                                 "MSG_SPINNING",   "MSG_TIME",     "MSG_COUNT_DOWN", "MSG_ICON_ERROR"};
    // Background and text show unless the background is switched off by its flag; every other part
    // stays hidden until its own flag asks for it.
    const SCase cases[] = {
        {0, {"MSG_BACKGROUND", "MSG_LABEL"}},
        {MSGBOX_NO_BACKGROUND, {"MSG_LABEL"}},
        {MSGBOX_ICON_ERROR | MSGBOX_OK, {"MSG_BACKGROUND", "MSG_LABEL", "MSG_ICON_ERROR", "MSG_BUTTON_OK"}},
        {MSGBOX_CANCEL | MSGBOX_SPINNING, {"MSG_BACKGROUND", "MSG_LABEL", "MSG_BUTTON_CANCEL", "MSG_SPINNING"}},
        {MSGBOX_TIME | MSGBOX_COUNT_DOWN | MSGBOX_NO_BACKGROUND, {"MSG_LABEL", "MSG_TIME", "MSG_COUNT_DOWN"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.flags);
        CMsgBox* box = OpenShown(c.flags, 5.0f);
        ASSERT_NE(box, nullptr);
        for (const char* part : parts) {
            bool expected = false;
            for (const char* name : c.shown)
                expected = expected || std::string(name) == part;
            EXPECT_EQ(Shows(box, part), expected) << part;
        }
        manager.CloseMsgBox(box);
        manager.Update(0.0f);
    }
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 0u);
}

TEST_F(MsgBoxes, EscapeAndTheButtonsAnswerAfterHidingTheBox)
{
    enum EAction { ESCAPE, OK_BUTTON, CANCEL_BUTTON, OK_HOVER };
    struct SCase {
        std::uint32_t flags;
        EAction action;
        std::vector<std::int32_t> results;
    };
    // Escape presses Cancel where there is one and gives 0, otherwise OK and gives 1. With neither
    // button it answers nothing. Hovering over a button is no answer.
    const SCase cases[] = {
        {MSGBOX_OK | MSGBOX_CANCEL, ESCAPE, {0}},  {MSGBOX_OK, ESCAPE, {1}},
        {MSGBOX_CANCEL, ESCAPE, {0}},              {0, ESCAPE, {}},
        {MSGBOX_OK | MSGBOX_CANCEL, OK_BUTTON, {1}}, {MSGBOX_OK | MSGBOX_CANCEL, CANCEL_BUTTON, {0}},
        {MSGBOX_OK | MSGBOX_CANCEL, OK_HOVER, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.action);
        opener.answers.clear();
        CMsgBox* box = OpenShown(c.flags);
        ASSERT_NE(box, nullptr);
        switch (c.action) {
        case ESCAPE:
            // The key counts as taken exactly when it led to an answer, so a box without buttons
            // lets it through.
            EXPECT_EQ(Escape(), !c.results.empty());
            break;
        case OK_BUTTON:
            box->FindControl("MSG_BUTTON_OK")->OnActivate(0);
            break;
        case CANCEL_BUTTON:
            box->FindControl("MSG_BUTTON_CANCEL")->OnActivate(0);
            break;
        case OK_HOVER:
            box->FindControl("MSG_BUTTON_OK")->OnHoverBegin(false);
            break;
        }
        EXPECT_EQ(opener.Results(), c.results);
        for (const SAnswer& answer : opener.answers) {
            EXPECT_EQ(answer.box, box);
            // The box is hidden before its opener hears of the answer, so the opener already sees
            // it gone.
            EXPECT_FALSE(answer.shownWhenAnswered);
        }
        // Answering hides a box but does not close it; that is left to the call below. An
        // unanswered box is still shown.
        EXPECT_EQ(box->IsShown(), c.results.empty());
        manager.CloseMsgBox(box);
        manager.Update(0.0f);
    }
}

TEST_F(MsgBoxes, OnlyTheBoxesOwnButtonsAnswerIt)
{
    CMsgBox* first = OpenShown(MSGBOX_OK | MSGBOX_CANCEL);
    CMsgBox* second = OpenShown(MSGBOX_OK | MSGBOX_CANCEL);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both boxes have a button of this name, so the answer must be matched by the control itself
    // and not by its name.
    second->FindControl("MSG_BUTTON_OK")->OnActivate(0);
    ASSERT_EQ(opener.answers.size(), 1u);
    EXPECT_EQ(opener.answers[0].box, second);
    EXPECT_TRUE(first->IsShown());
}

TEST_F(MsgBoxes, TheCountdownShowsWholeSecondsLeftAndAnswersCancelWhenItRunsOut)
{
    CMsgBox* box = OpenShown(MSGBOX_COUNT_DOWN, 3.0f);
    ASSERT_NE(box, nullptr);
    auto* countdown = dynamic_cast<CLabel*>(box->FindControl("MSG_COUNT_DOWN"));
    ASSERT_NE(countdown, nullptr);
    // The seconds left are rounded up: after each half second 2.5, 2, 1.5, 1 and 0.5 remain, shown
    // as 3, 2, 2, 1 and 1.
    const std::u16string shown[] = {u"3", u"2", u"2", u"1", u"1"};
    for (const std::u16string& text : shown) {
        manager.Update(0.5f);
        EXPECT_EQ(countdown->GetText(), text);
        EXPECT_TRUE(opener.answers.empty());
    }
    // The sixth half second brings the time to exactly 0, so the text turns to 0 and the cancel
    // answer comes in the same update.
    manager.Update(0.5f);
    EXPECT_EQ(countdown->GetText(), u"0");
    EXPECT_EQ(opener.Results(), std::vector<std::int32_t>{0});
    EXPECT_FALSE(box->IsShown());
    // Answered and never closed: it stays open, hidden, and answers no more.
    manager.Update(5.0f);
    EXPECT_EQ(opener.answers.size(), 1u);
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 1u);
}

TEST_F(MsgBoxes, TheCountdownRunsOnlyWhileShownWithItsFlagAndWithoutALabel)
{
    // Hidden, the time does not run: showing starts it again.
    CMsgBox* box = manager.OpenMsgBox(0, &opener, "", false, MSGBOX_COUNT_DOWN, 0, 1.0f);
    ASSERT_NE(box, nullptr);
    // Five seconds pass over a countdown of one, and the hidden box must not answer.
    manager.Update(5.0f);
    EXPECT_TRUE(opener.answers.empty());
    box->Show();
    // Show sets the full time again, whatever passed while the box was hidden.
    EXPECT_EQ(box->GetRemaining(), 1.0f);

    // Without the flag the time runs out silently.
    CMsgBox* unflagged = OpenShown(MSGBOX_OK, 1.0f);
    ASSERT_NE(unflagged, nullptr);
    // Both boxes run out here, but only the one with the countdown flag answers.
    manager.Update(2.0f);
    ASSERT_EQ(opener.answers.size(), 1u);
    EXPECT_EQ(opener.answers[0].box, box);
    EXPECT_TRUE(unflagged->IsShown());
    // Two seconds off a time of one leaves 0, not -1: the remaining time is held at zero.
    EXPECT_EQ(unflagged->GetRemaining(), 0.0f);

    // A countdown part that is no label is left alone; the box still answers.
    CMsgBox* bitmap = OpenShown(MSGBOX_COUNT_DOWN, 1.0f, 1);
    ASSERT_NE(bitmap, nullptr);
    // Makes sure the layout really has no label here, since otherwise the check below would prove
    // nothing.
    ASSERT_EQ(bitmap->FindControl("MSG_COUNT_DOWN")->GetControlType(), CONTROL_TYPE_BITMAP);
    manager.Update(1.0f);
    ASSERT_EQ(opener.answers.size(), 2u);
    EXPECT_EQ(opener.answers[1].box, bitmap);
}

TEST_F(MsgBoxes, TheSpinnerTurnsHalfARoundPerSecondSinceShown)
{
    CMsgBox* box = OpenShown(MSGBOX_SPINNING);
    ASSERT_NE(box, nullptr);
    // The spinner makes 180 degrees a second: 0.25 s gives 45, and 0.75 s in all gives 135.
    manager.Update(0.25f);
    EXPECT_FLOAT_EQ(box->FindControl("MSG_SPINNING")->GetRotation(), 45.0f);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(box->FindControl("MSG_SPINNING")->GetRotation(), 135.0f);
    // Showing the box again starts the angle from zero, so 0.1 s gives 18 and does not add to the
    // 135.
    box->Show();
    manager.Update(0.1f);
    EXPECT_FLOAT_EQ(box->FindControl("MSG_SPINNING")->GetRotation(), 18.0f);
}

TEST_F(MsgBoxes, TheManagersOwnBoxesCloseThemselvesWhenAnswered)
{
    // The caller gets only a success flag and no box, so the test follows these boxes by the
    // manager's counts. It never calls Show on them either.
    EXPECT_TRUE(manager.ShowMsgBox("One", false, MSGBOX_OK, 1, 0.0f));
    EXPECT_TRUE(manager.ShowMsgBox("Two", false, MSGBOX_OK, 5, 0.0f));
    // Both are counted as soon as they are asked for, before the update that lets them join.
    EXPECT_EQ(manager.GetOwnMsgBoxCount(), 2);
    manager.Update(0.0f);
    ASSERT_EQ(manager.GetOpenMsgBoxCount(), 2u);
    // The higher priority answers first and alone.
    EXPECT_TRUE(Escape());
    // The count drops with the answer, while the box itself leaves the open list in the next
    // update.
    EXPECT_EQ(manager.GetOwnMsgBoxCount(), 1);
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 1u);
    EXPECT_TRUE(Escape());
    EXPECT_EQ(manager.GetOwnMsgBoxCount(), 0);
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 0u);
    EXPECT_FALSE(Escape());
}

TEST_F(MsgBoxes, ABoxClosedByItsOpenerAndAgainByItsOwnerIsDeletedOnce)
{
    int deletions = 0;
    opener.closeOnAnswer = true;
    auto* box = new CCountedBox(&manager, &opener, &deletions);
    ASSERT_TRUE(box->Init(manager.GetMsgBoxLayout(0), "", false, MSGBOX_OK, 0.0f));
    // The box is made by hand to count its deletion; queueing it hands it over to the manager,
    // which deletes it later.
    manager.QueueMsgBoxOpen(box);
    manager.Update(0.0f);
    box->Show();
    // The opener closes the box inside this answer, and the two calls below close it again, all
    // before the next update. The three requests must end in a single deletion.
    EXPECT_TRUE(Escape());
    manager.CloseMsgBox(box);
    manager.CloseMsgBox(box);
    manager.Update(0.0f);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 0u);
}

TEST_F(MsgBoxes, FailedOpeningsGiveNullAndQueueNothing)
{
    // The values just outside each end of the valid range, 0 to the layout count less one.
    for (std::int32_t layout : {-1, CGUIManager::kMsgBoxLayoutCount})
        EXPECT_EQ(manager.OpenMsgBox(layout, &opener, "", false, MSGBOX_OK, 0, 0.0f), nullptr) << layout;
    // This box lives on the stack and is never queued, so the manager has nothing to delete. After
    // a failed Init it has no root, and looking for a part must give null rather than touch one.
    CMsgBox box(&manager, &opener, 0);
    EXPECT_FALSE(box.Init(-1, "", false, MSGBOX_OK, 0.0f));
    EXPECT_EQ(box.GetRoot(), nullptr);
    EXPECT_EQ(box.FindControl("MSG_LABEL"), nullptr);
    manager.Update(0.0f);
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 0u);
}

TEST_F(MsgBoxes, EveryLayoutAnswersOkCancelEscapeAndTheCountdown)
{
    for (int layout = 0; layout < CGUIManager::kMsgBoxLayoutCount; ++layout) {
        SCOPED_TRACE(layout);
        opener.answers.clear();
        opener.closeOnAnswer = true;
        // Four boxes, one for each way of answering. The third has priority 9, so that Escape
        // reaches it and not the fourth. Opening runs only zero-second updates, so the countdown
        // keeps its full second.
        CMsgBox* boxes[] = {OpenShown(MSGBOX_OK | MSGBOX_CANCEL, 0.0f, layout),
                            OpenShown(MSGBOX_OK | MSGBOX_CANCEL, 0.0f, layout),
                            OpenShown(MSGBOX_OK | MSGBOX_CANCEL, 0.0f, layout, 9),
                            OpenShown(MSGBOX_COUNT_DOWN, 1.0f, layout)};
        for (CMsgBox* box : boxes)
            ASSERT_NE(box, nullptr);
        boxes[0]->FindControl("MSG_BUTTON_OK")->OnActivate(0);
        boxes[1]->FindControl("MSG_BUTTON_CANCEL")->OnActivate(0);
        EXPECT_TRUE(Escape());
        // Runs out the fourth box's second. On layout 1 its countdown part is a bitmap, and it has
        // to answer all the same.
        manager.Update(1.0f);
        // In the order of the actions: the OK button gives 1, then the Cancel button, Escape and
        // the countdown give 0 each.
        EXPECT_EQ(opener.Results(), (std::vector<std::int32_t>{1, 0, 0, 0}));
        // The last box was closed by its opener during the update above, so one more lets the
        // manager finish with it before the count is read.
        manager.Update(0.0f);
        EXPECT_EQ(manager.GetOpenMsgBoxCount(), 0u);
    }
}
