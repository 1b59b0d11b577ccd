// The front end's message boxes and music slots as the client reaches them,
// on the shipped layouts and texts over the built packs: the end-of-quest box
// with its step and its unlock line, the error box that a kick or a lost
// server shows and its answers, and the slots a disconnect stops while the
// menu music plays on.

#include "tests/frontend/screens/MainMenuFixture.h"

#include "audio/AudioManager.h"
#include "audio/MusicPlayer.h"
#include "audio/OGGPlayer.h"
#include "audio/SoundOGGManager.h"
#include "frontend/FrontEndServices.h"
#include "frontend/modes/MenuGameMode.h"
#include "gui/Control.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/MsgBox.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "net/Client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Calls the front end's client services as the client would and reads the outcome back from the
// GUI and audio managers. A shown box is known to the services at once but counts as open in the
// GUI manager only after Frame(); likewise an answered box leaves the services at once and the
// manager's count at the next Frame(). The tests therefore go through show, Frame, check, Answer,
// Frame and check. Stopped music has a similar second step, in which MoveReleased() stands for a
// pass of the streaming thread.
constexpr float kFrame = 1.0f / 30.0f;

// A null control counts as not shown. Only the control's own flag is read, so a visible control
// under a hidden parent still gives true.
bool Shown(const GUI::CControl* control) { return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0; }

// The label's text on one line.
std::string Text(GUI::CControl* control)
{
    // A null control or one of another class gives a marker text, so a comparison fails with a
    // readable message instead of a crash.
    auto* label = dynamic_cast<GUI::CLabel*>(control);
    if (!label)
        return "<no label>";
    // Each character is narrowed on its own, which is right only for ASCII texts such as the ones
    // compared here.
    std::string narrow(label->GetText().begin(), label->GetText().end());
    // Line breaks turn into spaces and trailing ones are dropped, so "Step 1\nof the crypt.\n" is
    // compared as "Step 1 of the crypt.".
    std::replace(narrow.begin(), narrow.end(), '\n', ' ');
    while (!narrow.empty() && narrow.back() == ' ')
        narrow.pop_back();
    return narrow;
}

// State factory for the menu mode in the music test: ids from kFirstStateId to kLastStateId, both
// included, get a blank state, and others get null.
std::unique_ptr<IGameModeState> MakeBlankState(std::int32_t id, IGameMode& mode)
{
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    return std::make_unique<TestSupport::CBlankGameModeState>(&mode, id);
}

// A menu mode that reports no masks and gives a fixed font number instead of acquiring a font. The
// rest, its music included, runs as in CMenuGameMode.
class CPlainMenu final : public CMenuGameMode {
public:
    using CMenuGameMode::CMenuGameMode;

protected:
    std::int32_t GetMaskCount() const override { return 0; }
    std::int32_t AcquireFont() override { return 3; }
};

enum class EAnswer { OkButton, ReturnKey, EscapeKey };

// Holds the services under test and, for the tests that ask for it, a client over them. The client
// gets a plain pointer to the services, which the fixture owns.
class FrontEndServices : public MainMenuTest::CMainMenuFixture {
protected:
    void SetUp() override
    {
        CMainMenuFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // looked for here before the managers are used.
        if (HasFatalFailure())
            return;
        GetGUIManager()->SetResolution(1280, 720);
        GetTextTable()->Load(0); // the shipped English texts
        frontEnd = std::make_unique<CFrontEndClientServices>();
    }
    void TearDown() override
    {
        // The client goes first because it points at the services, and both go before the base
        // fixture takes its part down.
        if (frontEndClient)
            frontEndClient->Shutdown();
        frontEndClient.reset();
        frontEnd.reset();
        CMainMenuFixture::TearDown();
    }
    GUI::CGUIManager& Gui() { return *GetGUIManager(); }
    // What the application's frame does with the GUI: the queued boxes join
    // or leave.
    void Frame() { Gui().Update(kFrame); }
    // The OK button is activated by an event sent to the GUI manager, without a mouse position.
    // The keys go through HandleInput as a press and a release, and the press must be reported as
    // handled.
    void Answer(GUI::CMsgBox* box, EAnswer how)
    {
        SInputEvent key;
        switch (how) {
        case EAnswer::OkButton:
            Gui().SendGUIEvent(GUI::SGUIEvent(box->FindControl("MSG_BUTTON_OK"), GUI::GUI_EVENT_ACTIVATE, 0));
            return;
        case EAnswer::ReturnKey: key.Set(EV_KEY_PRESSED, 13, 0); break;
        case EAnswer::EscapeKey: key.Set(EV_KEY_PRESSED, GUI::CMsgBox::kEscapeKey, 0); break;
        }
        EXPECT_TRUE(Gui().HandleInput(key));
        // The release reuses the key code still held in data0. The press may already have closed
        // the box, so the result is not checked.
        key.Set(EV_KEY_RELEASED, key.data0, 0);
        Gui().HandleInput(key);
    }
    CClient& FrontEndClient()
    {
        if (!frontEndClient)
            frontEndClient = std::make_unique<CClient>(nullptr, frontEnd.get());
        return *frontEndClient;
    }
    static Audio::CSoundOGGManager* Oggs() { return GetAudioManager()->GetSoundOGGManager(); }

    std::unique_ptr<CFrontEndClientServices> frontEnd;
    std::unique_ptr<CClient> frontEndClient;
};

TEST_F(FrontEndServices, TheEndOfAQuestShowsItsLastStepAndTheUnlockLineOnlyWhenAQuestWasUnlocked)
{
    struct SCase {
        const char* image;
        const char* textKey;
        bool unlocked;
        const char* text;
    };
    // Keys count steps from 0 and the texts from 1: TEXT_QUEST_STEP_0_2 reads "Step 3" and
    // TEXT_QUEST_STEP_2_0 reads "Step 1".
    const SCase cases[] = {
        {"Textures/GUI/Quests/Quest0Step2.tex", "TEXT_QUEST_STEP_0_2", true, "Step 3 of the long road."},
        {"Textures/GUI/Quests/Quest1Step1.tex", "TEXT_QUEST_STEP_1_1", false, "Step 2 of the drowned shrines."},
        {"Textures/GUI/Quests/Quest2Step0.tex", "TEXT_QUEST_STEP_2_0", false, "Step 1 of the crypt."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.textKey);
        frontEnd->ShowQuestMessage(c.image, c.textKey, c.unlocked);
        GUI::CMsgBox* box = frontEnd->GetQuestBox();
        ASSERT_NE(box, nullptr);
        Frame();
        EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 1u);
        EXPECT_TRUE(box->IsShown());
        EXPECT_TRUE(Shown(box->GetRoot()));
        EXPECT_EQ(box->GetRoot()->GetName(), "EndOfQuest");
        EXPECT_EQ(Text(box->FindControl("MSG_LABEL")), c.text);

        auto* picture = dynamic_cast<GUI::CBitmap*>(box->FindControl("MSG_IMAGE"));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(Shown(picture));
        EXPECT_EQ(picture->GetTextureName(), c.image);
        // The name alone does not show that the picture was found; a handle other than -1 does.
        EXPECT_NE(picture->GetTexture(), -1);

        GUI::CControl* unlock = box->FindControl("MSG_UNLOCK");
        ASSERT_NE(unlock, nullptr);
        // The line keeps its text in each case, and only its visibility follows the unlocked flag.
        EXPECT_EQ(Shown(unlock), c.unlocked);
        EXPECT_EQ(Text(unlock), "A new quest is unlocked!");
        EXPECT_TRUE(Shown(box->FindControl("MSG_BUTTON_OK")));
        EXPECT_FALSE(Shown(box->FindControl("MSG_BUTTON_CANCEL")));

        // OK ends it: hidden at once, gone at the next frame.
        Answer(box, EAnswer::OkButton);
        EXPECT_EQ(frontEnd->GetQuestBox(), nullptr);
        Frame();
        EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 0u);
    }
}

TEST_F(FrontEndServices, ASecondQuestEndReplacesTheBoxStillOpenAndGoneServicesCloseTheirs)
{
    frontEnd->ShowQuestMessage("Textures/GUI/Quests/Quest0Step2.tex", "TEXT_QUEST_STEP_0_2", true);
    Frame();
    frontEnd->ShowQuestMessage("Textures/GUI/Quests/Quest3Step1.tex", "TEXT_QUEST_STEP_3_1", false);
    Frame();
    // The first box was never answered, so a count of one means that the second took its place
    // instead of joining it.
    ASSERT_EQ(Gui().GetOpenMsgBoxCount(), 1u);
    GUI::CMsgBox* box = frontEnd->GetQuestBox();
    ASSERT_NE(box, nullptr);
    auto* picture = dynamic_cast<GUI::CBitmap*>(box->FindControl("MSG_IMAGE"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetTextureName(), "Textures/GUI/Quests/Quest3Step1.tex");
    // The first box showed the unlock line; the new one must not inherit it.
    EXPECT_FALSE(Shown(box->FindControl("MSG_UNLOCK")));

    // A box must not answer to services that are gone.
    frontEnd.reset();
    Frame();
    EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 0u);
}

TEST_F(FrontEndServices, AnErrorIsAGUIBoxWithOkAndEveryWayOfAnsweringClosesIt)
{
    for (EAnswer how : {EAnswer::OkButton, EAnswer::ReturnKey, EAnswer::EscapeKey}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Cleared on each pass, so the check for an empty log below covers this message alone.
        frontEnd->log.clear();
        testing::internal::CaptureStderr();
        frontEnd->ShowMessageBox("TEXT_KICKED");
        // The log still tells what the player was shown.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Full Juvo Tavorak: You were removed from the game.\n");
        Frame();
        ASSERT_EQ(Gui().GetOpenMsgBoxCount(), 1u);
        ASSERT_EQ(frontEnd->GetErrorBoxes().size(), 1u);
        // Not the platform's window: the stand-in's record of it stays empty.
        EXPECT_TRUE(frontEnd->log.empty());
        GUI::CMsgBox* box = frontEnd->GetErrorBoxes()[0];
        EXPECT_TRUE(box->IsShown());
        EXPECT_EQ(box->GetRoot()->GetName(), "DefaultMsgBox");
        EXPECT_EQ(Text(box->FindControl("MSG_LABEL")), "You were removed from the game.");
        EXPECT_TRUE(Shown(box->FindControl("MSG_BUTTON_OK")));
        EXPECT_FALSE(Shown(box->FindControl("MSG_BUTTON_CANCEL")));

        Answer(box, how);
        EXPECT_TRUE(frontEnd->GetErrorBoxes().empty());
        Frame();
        EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 0u);
    }
}

TEST_F(FrontEndServices, TwoErrorsShowTwoBoxesAndAFailedModeKeepsThePlatformsWindow)
{
    frontEnd->ShowMessageBox("TEXT_SERVER_LOST");
    frontEnd->ShowMessageBox("TEXT_KICKED");
    Frame();
    ASSERT_EQ(frontEnd->GetErrorBoxes().size(), 2u);
    EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 2u);
    Answer(frontEnd->GetErrorBoxes()[0], EAnswer::OkButton);
    Frame();
    // Boxes are listed in the order shown: answering the first, for the lost server, leaves the
    // one for the kick.
    ASSERT_EQ(frontEnd->GetErrorBoxes().size(), 1u);
    EXPECT_EQ(Text(frontEnd->GetErrorBoxes()[0]->FindControl("MSG_LABEL")), "You were removed from the game.");
    EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 1u);

    // The game closes right after these: a GUI box would never be read.
    for (const char* key : {"TEXT_MAIN_LOAD_FAILED", "TEXT_MENU_LOAD_FAILED", "TEXT_MODE_LOAD_FAILED"}) {
        frontEnd->log.clear();
        frontEnd->ShowMessageBox(key);
        EXPECT_EQ(frontEnd->log, std::vector<std::string>{std::string("ShowMessageBox ") + key});
    }
    Frame();
    // The one box left is still the unanswered kick; the three load failures added none.
    EXPECT_EQ(frontEnd->GetErrorBoxes().size(), 1u);
    EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 1u);
}

TEST_F(FrontEndServices, WithoutAGUIManagerAnErrorGoesToThePlatformAndAQuestEndShowsNothing)
{
    // The services were made while the manager existed, so they must notice at the call that it is
    // gone. Frame() cannot be used from here on, as it goes through that manager.
    DestroyGUIManager();
    frontEnd->ShowMessageBox("TEXT_SERVER_LOST");
    ASSERT_EQ(frontEnd->log.size(), 1u);
    EXPECT_EQ(frontEnd->log[0], "ShowMessageBox TEXT_SERVER_LOST");
    frontEnd->ShowQuestMessage("Textures/GUI/Quests/Quest0Step2.tex", "TEXT_QUEST_STEP_0_2", true);
    EXPECT_EQ(frontEnd->GetQuestBox(), nullptr);
}

TEST_F(FrontEndServices, AKickStopsTheGamesMusicSlotsShowsTheErrorBoxAndTheMenuMusicPlaysOn)
{
    // The test takes the streaming thread's passes (the audio manager goes
    // with the test).
    Oggs()->StopStreamingThread();
    CMusicPlayer* music = frontEnd->GetMusicPlayer();
    ASSERT_NE(music, nullptr);
    // Slots 0 and 1 play the same file, so the checks below tell the players apart by pointer and
    // not by name.
    ASSERT_TRUE(music->Play(0, CMenuGameMode::kMusic));
    ASSERT_TRUE(music->Play(1, CMenuGameMode::kMusic));
    ASSERT_TRUE(music->Play(2, CMenuGameMode::kAmbience));
    // Makes slot 0 the current track, which has to stay so through the ignored slots and the
    // disconnect.
    music->SwitchTo(0, 0.0f, true);
    Audio::COGGPlayer* menu = music->GetTrack(0);
    Audio::COGGPlayer* game = music->GetTrack(1);
    Audio::COGGPlayer* console = music->GetTrack(2);

    // Slots nobody plays and slots that do not exist change nothing.
    for (std::int32_t slot : {-1, 3, CMusicPlayer::kNoTrack, 7})
        frontEnd->StopMusic(slot);
    EXPECT_EQ(music->GetCurrent(), 0);
    EXPECT_EQ(music->GetTrack(1), game);

    FrontEndClient().ShowErrorAndDisconnect("TEXT_KICKED");
    Oggs()->MoveReleased(); // the streaming pass takes stopped players out
    EXPECT_EQ(music->GetTrack(1), nullptr);
    EXPECT_EQ(music->GetTrack(2), nullptr);
    EXPECT_FALSE(Oggs()->IsActive(game));
    EXPECT_FALSE(Oggs()->IsActive(console));
    // The same player as before the disconnect: the menu music ran on and was not started again.
    EXPECT_EQ(music->GetTrack(0), menu);
    EXPECT_EQ(music->GetCurrent(), 0);
    EXPECT_TRUE(Oggs()->IsActive(menu));
    EXPECT_EQ(menu->GetState(), Audio::AUDIO_PLAYER_PLAYING);
    Frame();
    ASSERT_EQ(frontEnd->GetErrorBoxes().size(), 1u);
    EXPECT_EQ(Text(frontEnd->GetErrorBoxes()[0]->FindControl("MSG_LABEL")), "You were removed from the game.");
    EXPECT_EQ(Gui().GetOpenMsgBoxCount(), 1u);

    // The menu mode that comes next plays and stops its slot as before.
    music->Stop(0);
    SetGameModeStateFactory(&MakeBlankState);
    {
        CPlainMenu next(&FrontEndClient());
        ASSERT_TRUE(next.Load());
        ASSERT_TRUE(next.Init());
        Audio::COGGPlayer* again = music->GetTrack(0);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(music->GetCurrent(), 0);
        EXPECT_EQ(again->GetState(), Audio::AUDIO_PLAYER_PLAYING);
        EXPECT_NE(music->GetExtra(), nullptr);
        frontEnd->StopMusic(0);
        Oggs()->MoveReleased();
        EXPECT_EQ(music->GetTrack(0), nullptr);
        EXPECT_FALSE(Oggs()->IsActive(again));
    }
    // Checked after the block, when the mode has been destroyed: the extra player seen inside it
    // must not outlive it.
    EXPECT_EQ(music->GetExtra(), nullptr);
}

} // namespace
