// The speaker dialog: parts found under "DialogBackground", the message
// typed two characters an update, the buttons of the flags once it is
// complete, and one open sound per Show from the dialog's bank.

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/Label.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>

using GUI::CDialog;

namespace {

// Runs a dialog against a small sound bank written into a test pack, with the audio manager in
// offline mode. Each test builds the dialog from text, calls Show, steps the typing by hand with
// Update, and reads back the message, the visible buttons as a bit mask and the number of one-shot
// players. SetUp writes the pack and creates the audio manager before the GUI manager is
// initialised; TearDown releases the dialog before the audio goes.
constexpr const char* kBankPath = "SoundBanks/Test/Dialog.def";
// Ends in a space so a test can append further dialog keys directly.
const std::string kParts = "*CHILDREN { { *NAME \"DialogBackground\" *CHILDREN { "
                           "{ *TYPE \"BITMAP\" *NAME \"SpeakerTexture\" } "
                           "{ *TYPE \"LABEL\" *NAME \"DialogMessage\" *TRANSLATE 0 } "
                           "{ *TYPE \"BUTTON\" *NAME \"OK\" *SOUND_BANK \"NONE\" } "
                           "{ *TYPE \"BUTTON\" *NAME \"CANCEL\" *SOUND_BANK \"NONE\" } "
                           "{ *TYPE \"BUTTON\" *NAME \"NEXT\" *SOUND_BANK \"NONE\" } } } } ";

class GUIDialog : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        WritePack({{kBankPath, "*NODES { { *NAME \"DIALOG_OPEN\" *LOCAL_PLAYER_SOUND 1 "
                               "*SOUNDS { { *SOUND \"Sounds/Open.wav\" } } } }\n"},
                   {"Sounds/Open.wav", AudioTest::MonoWav(16, 22050, std::string(4410, '\x20'))}});
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // Also runs when an assertion in SetUp failed, so both the dialog and the audio manager
        // may be missing here.
        if (dialog)
            dialog->Release();
        if (CAudioManager* audio = GetAudioManager()) {
            Audio::CAudioContext* context = audio->GetAudioContext();
            // Takes the front player afresh each time, because destroying one changes the list
            // being walked.
            while (context && !context->GetAllPlayers().empty())
                context->DestroyPlayer(context->GetAllPlayers().front());
        }
        DestroyAudioManager();
        ManagerFixture::TearDown();
    }
    CDialog* Build(const std::string& keys)
    {
        // Lets a test build more than once: the earlier dialog's reference is dropped before the
        // pointer is replaced.
        if (dialog)
            dialog->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"DIALOG\" *NAME \"Dialog\" " + keys);
        dialog = dynamic_cast<CDialog*>(control);
        if (!dialog && control)
            control->Release();
        return dialog;
    }
    static bool Shown(const GUI::CControl* control)
    {
        return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0;
    }
    // Bit 0 OK, bit 1 CANCEL, bit 2 NEXT for the buttons that show.
    int Buttons() const
    {
        // A missing button counts as hidden, since Shown is false for null. OK and NEXT together
        // give 1 + 4 = 5.
        return (Shown(dialog->GetOkButton()) ? 1 : 0) | (Shown(dialog->GetCancelButton()) ? 2 : 0) |
               (Shown(dialog->GetNextButton()) ? 4 : 0);
    }
    std::string Message() const
    {
        const auto* label = dynamic_cast<const GUI::CLabel*>(dialog->GetMessageLabel());
        // Narrows character by character, which suits only the plain ASCII messages used here.
        // "(none)" keeps a missing label distinct from an empty text.
        return label ? std::string(label->GetText().begin(), label->GetText().end()) : "(none)";
    }
    static std::size_t OpenSounds()
    {
        return GetAudioManager()->GetAudioContext()->GetOneShotPlayers().size();
    }

    CDialog* dialog = nullptr;
};

} // namespace

TEST_F(GUIDialog, TheMessageTypesOutAndTheFlaggedButtonsFollow)
{
    ASSERT_NE(Build(kParts + "*VISIBLE 0 *SOUND_BANK \"SoundBanks/Test/Dialog.def\""), nullptr);
    EXPECT_FALSE(Shown(dialog));
    dialog->Show(-1, u"Hello", GUI::DIALOG_BUTTON_OK | GUI::DIALOG_BUTTON_NEXT);
    EXPECT_TRUE(Shown(dialog));
    ASSERT_NE(dialog->GetSpeakerImage(), nullptr);
    EXPECT_EQ(dynamic_cast<GUI::CBitmap*>(dialog->GetSpeakerImage())->GetTexture(), -1);
    EXPECT_TRUE(dialog->IsTyping());
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Buttons(), 0);
    EXPECT_EQ(OpenSounds(), 1u);

    // Five letters at two an update give lengths 2, 4 and 5. The update that types the last letter
    // still leaves the buttons hidden; the following one ends the typing and shows them.
    for (const char* typed : {"He", "Hell", "Hello"}) {
        dialog->Update(0.016f);
        EXPECT_EQ(Message(), typed);
        EXPECT_EQ(Buttons(), 0) << typed;
    }
    dialog->Update(0.016f);
    EXPECT_FALSE(dialog->IsTyping());
    EXPECT_EQ(Buttons(), 5);
    // Once complete, a further update must neither change the text or buttons nor play the open
    // sound again.
    dialog->Update(0.016f);
    EXPECT_EQ(Buttons(), 5);
    EXPECT_EQ(Message(), "Hello");
    EXPECT_EQ(OpenSounds(), 1u);
}

TEST_F(GUIDialog, AnEmptyMessageShowsTheButtonsAtOnce)
{
    ASSERT_NE(Build(kParts), nullptr);
    EXPECT_EQ(dialog->GetSounds(), nullptr);
    // Runs through every combination of the three buttons; the flags use the same bits as
    // Buttons(), so the two compare directly. The dialog is reused, so each Show must also hide
    // what the last one left: going from 3 to 4 hides OK and CANCEL and shows NEXT.
    for (int flags = 0; flags < 8; ++flags) {
        dialog->Show(-1, u"", flags);
        EXPECT_FALSE(dialog->IsTyping());
        EXPECT_EQ(Buttons(), flags);
        dialog->Update(0.016f);
        EXPECT_EQ(Buttons(), flags);
        EXPECT_EQ(Message(), "");
    }
    EXPECT_EQ(OpenSounds(), 0u); // no bank, no sound
}

TEST_F(GUIDialog, AShowWhileTypingStartsOver)
{
    ASSERT_NE(Build(kParts), nullptr);
    // Puts CANCEL on screen first, so the later Shows have a visible button to clear.
    dialog->Show(-1, u"", GUI::DIALOG_BUTTON_CANCEL);
    EXPECT_EQ(Buttons(), 2);
    dialog->Show(-1, u"Long message", GUI::DIALOG_BUTTON_OK);
    dialog->Update(0.016f);
    dialog->Update(0.016f);
    EXPECT_EQ(Message(), "Long");
    // Interrupts after 4 of 12 characters. Text, typing position and flags all start over: "Bye"
    // takes two updates, the third shows NEXT alone, and the OK asked for by the interrupted Show
    // never appears.
    dialog->Show(-1, u"Bye", GUI::DIALOG_BUTTON_NEXT);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Buttons(), 0);
    dialog->Update(0.016f);
    dialog->Update(0.016f);
    EXPECT_EQ(Message(), "Bye");
    EXPECT_EQ(Buttons(), 0);
    dialog->Update(0.016f);
    EXPECT_EQ(Buttons(), 4);
}

TEST_F(GUIDialog, WithoutTheBackgroundItShowsBarePlaysItsSoundAndLooksAgainLater)
{
    ASSERT_NE(Build("*SOUND_BANK \"SoundBanks/Test/Dialog.def\""), nullptr);
    ASSERT_NE(dialog->GetSounds(), nullptr);
    dialog->Show(-1, u"Hi", GUI::DIALOG_BUTTON_OK);
    EXPECT_TRUE(Shown(dialog));
    EXPECT_EQ(dialog->GetMessageLabel(), nullptr);
    EXPECT_EQ(dialog->GetOkButton(), nullptr);
    EXPECT_EQ(OpenSounds(), 1u);
    // Typing runs its course without a label: the first update takes both letters of "Hi", the
    // second ends it, and the text is still kept by the dialog.
    dialog->Update(0.016f);
    dialog->Update(0.016f);
    EXPECT_FALSE(dialog->IsTyping());
    EXPECT_EQ(dialog->GetShownText(), u"Hi");

    // The parts arrive later: the next Show finds them.
    GUI::CControl* background = GUITest::BuildTree(
        manager, "*NAME \"DialogBackground\" *CHILDREN { { *TYPE \"BUTTON\" *NAME \"OK\" *SOUND_BANK \"NONE\" } }");
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(dialog->AddChild(background));
    // The dialog holds the background as its child from here on, so the test's own reference can
    // go.
    background->Release();
    // The empty message brings the buttons up without an update. CANCEL is asked for but absent
    // from the new background, so it stays null and only OK's bit is set.
    dialog->Show(-1, u"", GUI::DIALOG_BUTTON_OK | GUI::DIALOG_BUTTON_CANCEL);
    ASSERT_NE(dialog->GetOkButton(), nullptr);
    EXPECT_EQ(dialog->GetCancelButton(), nullptr);
    EXPECT_EQ(Buttons(), 1);
}
