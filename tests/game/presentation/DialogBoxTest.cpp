// The dialog box on the GUI manager and the shipped end-of-life pop-up: the
// container above every tree with its dimmed backdrop, showing and closing,
// input swallowed while open, the OK and Cancel answers, and the death
// pop-up's parts for each kind of player.

#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "game/presentation/DialogBox.h"
#include "game/presentation/LogicEvent.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Label.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what a dialog tells its opener. The two vectors grow together, so boxes[i] is the dialog
// that gave results[i].
class COpener : public IDialogBoxOpener {
public:
    void OnDialogShown() override { ++shown; }
    void OnDialogResult(CDialogBox* box, std::int32_t result, std::int32_t param) override
    {
        boxes.push_back(box);
        results.push_back({result, param});
    }
    int shown = 0;
    std::vector<CDialogBox*> boxes;
    std::vector<std::pair<std::int32_t, std::int32_t>> results;
};

// Only notes which boxes asked to be closed; it neither owns nor touches them.
class COwner : public IDialogBoxOwner {
public:
    void CloseDialog(CDialogBox* box) override { closed.push_back(box); }
    std::vector<CDialogBox*> closed;
};

// Removes spaces and line breaks, so that a text wrapped as "a b\nc" and the unwrapped "a b c"
// both become "abc". A comparison made this way does not notice differences in spacing.
std::u16string Squeezed(const std::u16string& text)
{
    std::u16string out;
    for (char16_t unit : text)
        if (unit != u' ' && unit != u'\n')
            out.push_back(unit);
    return out;
}

// Builds the event a menu button sends: the action goes in the first payload slot and the button's
// parameter in the second.
SInputEvent MenuEvent(std::int32_t action, std::int32_t param)
{
    SInputEvent event;
    event.Set(EV_LOGIC_EVENT, kLogicEventMenu, 0);
    event.payload[0] = action;
    event.payload[1] = param;
    return event;
}

class DialogBoxContent : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        // The recording system must be installed before the rasterizer is created and initialised,
        // so that the tests run without a real graphics device.
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateTextTable());
        // The shipped texts are loaded here, because the death popup test compares its label with
        // them.
        ASSERT_TRUE(GetTextTable()->Load(1));
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(CreateGUIManager());
        GetGUIManager()->SetResolution(1280, 720);
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order of creation, with the dialog first because its
        // controls live in the GUI manager.
        dialog.reset();
        DestroyGUIManager();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        // The factory outlives the fixture, so it is reset to keep later tests from getting the
        // recording system.
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // Looks a named part up below the dialog's content and gives null when the layout lacks it.
    // The content must have been loaded before this is called.
    GUI::CControl* Part(const char* name) const
    {
        GUI::CGUIControlWrapper* found = dialog->GetContent()->FindChild(name);
        return found ? found->GetControl() : nullptr;
    }

    // The rasterizer is given a pointer to this window, which is a member so that it lasts until
    // TearDown has destroyed the rasterizer.
    TestSupport::CHeadlessWindow window;
    std::unique_ptr<CDialogBox> dialog = std::make_unique<CEndGameDialog>();
    COpener opener;
};

TEST_F(DialogBoxContent, ThePopupLoadsHiddenInAScreenSizedContainerAboveEveryTree)
{
    ASSERT_TRUE(dialog->OpenEndLevelPopup());
    GUI::CControl* container = dialog->GetContainer()->GetControl();
    EXPECT_EQ(container->GetPriority(), CDialogBox::kContainerPriority);
    EXPECT_EQ(container->GetSize().x, 1280.0f);
    EXPECT_EQ(container->GetSize().y, 720.0f);
    // Loading alone must not show anything: the container starts invisible and with its fader at
    // 0.
    EXPECT_FALSE(container->IsVisible());
    EXPECT_EQ(container->GetFader(), 0.0f);
    GUI::CControl* backdrop = container->FindChild(CDialogBox::kBackdropName);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->GetControlType(), GUI::CONTROL_TYPE_BITMAP);
    EXPECT_EQ(backdrop->GetPriority(), 1);
    EXPECT_EQ(backdrop->GetColor().r, 0.0f);
    EXPECT_FLOAT_EQ(backdrop->GetAlpha(), CDialogBox::kBackdropAlpha);
    EXPECT_EQ(dialog->GetContent()->GetControl()->GetPriority(), CDialogBox::kContentPriority);
    // Every part the game looks up is in the layout, with the answers it carries.
    for (const char* name : {"WAITING_HOST", "RESTART", "EXIT", "MSG_LABEL"})
        EXPECT_NE(Part(name), nullptr) << name;
    // Both buttons answer OK and differ only in their parameter. Pressing RESTART therefore
    // reaches the opener as result 0 with 1, and EXIT as result 0 with 0.
    for (const auto& [name, param] : {std::pair{"RESTART", 1u}, std::pair{"EXIT", 0u}}) {
        ASSERT_NE(Part(name), nullptr);
        EXPECT_EQ(Part(name)->GetLogicButton(), GUI::GUI_ACTION_MENU) << name;
        EXPECT_EQ(Part(name)->GetLogicData(), GUI::BUTTON_ACTION_DIALOG_OK) << name;
        EXPECT_EQ(Part(name)->GetLogicParam1(), param) << name;
    }
}

TEST_F(DialogBoxContent, AMissingLayoutKeepsNothingAndAnEmptyContentFails)
{
    // Taken before the failed loads, to show that they leave no wrapper behind in the GUI manager.
    const std::size_t wrappers = GetGUIManager()->GetWrapperCount();
    EXPECT_FALSE(dialog->Load("GUI/NoSuchPopup.gui", true));
    EXPECT_FALSE(dialog->Init(nullptr, true));
    EXPECT_EQ(dialog->GetContainer(), nullptr);
    EXPECT_EQ(GetGUIManager()->GetWrapperCount(), wrappers);
    // Without controls it still shows and closes.
    EXPECT_TRUE(dialog->Show(&opener));
    // Show succeeds on a box without controls, but the opener is not told that anything was shown.
    EXPECT_EQ(opener.shown, 0);
    dialog->Close();
    EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(DialogBoxContent, ASecondShowChangesNothingAndCloseHidesTheContainer)
{
    ASSERT_TRUE(dialog->OpenEndLevelPopup());
    EXPECT_TRUE(dialog->Show(&opener));
    EXPECT_EQ(opener.shown, 1);
    EXPECT_TRUE(dialog->GetContainer()->GetControl()->IsEnabled());
    EXPECT_EQ(dialog->GetContainer()->GetFadeState(), 1); // fading in
    COpener other;
    // The refused Show must neither notify the second opener nor replace the first, or the answer
    // would go to the wrong one.
    EXPECT_FALSE(dialog->Show(&other));
    EXPECT_EQ(opener.shown, 1);
    EXPECT_EQ(other.shown, 0);
    EXPECT_EQ(dialog->GetOpener(), &opener);
    dialog->Close();
    EXPECT_FALSE(dialog->GetContainer()->GetControl()->IsVisible());
    EXPECT_FALSE(dialog->GetContainer()->GetControl()->IsEnabled());
    EXPECT_EQ(dialog->GetOpener(), nullptr);
    // Closes a box that is already closed, which must be allowed.
    dialog->Close();
}

TEST_F(DialogBoxContent, WhileOpenEveryEventIsSwallowedAndOnlyItsMenuEventsAnswer)
{
    ASSERT_TRUE(dialog->OpenEndLevelPopup());
    SInputEvent key;
    key.Set(EV_KEY_PRESSED, 'A', 0);
    // A loaded but closed box lets events pass, which the false result tells the caller.
    EXPECT_FALSE(dialog->OnInputEvent(key));
    struct SRow {
        const char* what;
        SInputEvent event;
        bool answers, closes;
        std::pair<std::int32_t, std::int32_t> result;
    };
    // The payload is that of a valid OK, so only data0 sets this event apart from a real answer.
    SInputEvent otherLogic = MenuEvent(GUI::BUTTON_ACTION_DIALOG_OK, 0);
    otherLogic.data0 = 2; // not a MENU button's
    // The result pair holds 0 for OK or 1 for Cancel, followed by the button's parameter. An
    // unknown menu action still closes the box but gives the opener no answer.
    const SRow rows[] = {
        {"a key", key, false, false, {}},
        {"another logic event", otherLogic, false, false, {}},
        {"OK with 1", MenuEvent(GUI::BUTTON_ACTION_DIALOG_OK, 1), true, true, {0, 1}},
        {"Cancel with 5", MenuEvent(GUI::BUTTON_ACTION_DIALOG_CANCEL, 5), true, true, {1, 5}},
        {"another action", MenuEvent(GUI::BUTTON_ACTION_EXIT, 0), false, true, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Emptied for each row so that the size check below counts this row's answers alone.
        opener.results.clear();
        ASSERT_TRUE(dialog->Show(&opener));
        // True even for events the box does nothing with, so nothing beneath an open dialog reacts
        // to them.
        EXPECT_TRUE(dialog->OnInputEvent(row.event));
        EXPECT_EQ(dialog->IsOpen(), !row.closes);
        ASSERT_EQ(opener.results.size(), row.answers ? 1u : 0u);
        if (row.answers) {
            EXPECT_EQ(opener.results[0], row.result);
            EXPECT_EQ(opener.boxes[0], dialog.get());
        }
        // Rows that leave the box open need this, because Show would refuse an open box in the
        // next round.
        dialog->Close();
    }
    EXPECT_FALSE(dialog->OnInputEvent(key));
}

TEST_F(DialogBoxContent, AClosingBoxLeavesItsOwnersStack)
{
    COwner owner;
    // Declared after its owner, so the box is destroyed first and its owner pointer stays valid to
    // the end.
    CDialogBox owned(&owner);
    // The second argument decides on the backdrop: with false the container gets none, as the next
    // check shows.
    ASSERT_TRUE(owned.Load(CDialogBox::kEndLevelPopupPath, false));
    EXPECT_EQ(owned.GetContainer()->FindChild(CDialogBox::kBackdropName), nullptr);
    ASSERT_TRUE(owned.Show(&opener));
    EXPECT_TRUE(owned.OnInputEvent(MenuEvent(GUI::BUTTON_ACTION_DIALOG_OK, 0)));
    // Comparing whole vectors also proves that the owner was told exactly once.
    EXPECT_EQ(owner.closed, (std::vector<CDialogBox*>{&owned}));
}

TEST_F(DialogBoxContent, TheDeathPopupShowsThePartsOfEachKindOfPlayer)
{
    ASSERT_TRUE(dialog->OpenEndLevelPopup());
    struct SRow {
        std::int32_t flags;
        bool waiting, restart, exit;
        const char* text;
    };
    // Bit 0 of the flags swaps the waiting notice for EXIT, bit 1 selects the multiplayer text,
    // and RESTART needs both. Flags 3 therefore show RESTART and EXIT with the multiplayer
    // message, while flags 2 show the same message with the waiting notice.
    const SRow rows[] = {
        {0, true, false, false, "TEXT_DEAD_MSG"},
        {1, false, false, true, "TEXT_DEAD_MSG"},
        {2, true, false, false, "TEXT_DEAD_MSG_MULTIPLAYER"},
        {3, false, true, true, "TEXT_DEAD_MSG_MULTIPLAYER"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.flags);
        ASSERT_TRUE(dialog->SetupDeathDialog(&opener, row.flags));
        EXPECT_EQ(Part("WAITING_HOST")->IsVisible(), row.waiting);
        EXPECT_EQ(Part("RESTART")->IsVisible(), row.restart);
        EXPECT_EQ(Part("EXIT")->IsVisible(), row.exit);
        // The cast gives null if the layout's part is not a label, so the assertion below also
        // guards its type.
        const auto* label = dynamic_cast<GUI::CLabel*>(Part("MSG_LABEL"));
        ASSERT_NE(label, nullptr);
        // The label wraps its lines: compared without the breaks.
        EXPECT_EQ(Squeezed(label->GetText()), Squeezed(GetTextTable()->GetText(row.text)));
        EXPECT_NE(GetTextTable()->GetText(row.text), NarrowToWide(row.text)); // the shipped table has it
        // While open a second setup changes nothing.
        EXPECT_FALSE(dialog->SetupDeathDialog(&opener, row.flags ^ 3));
        // Flipping both bits would have changed EXIT in each row, so an unchanged EXIT shows that
        // the second setup was refused before it touched the parts.
        EXPECT_EQ(Part("EXIT")->IsVisible(), row.exit);
        // SetupDeathDialog also shows the box, so it must be closed before the next row can be set
        // up.
        dialog->Close();
    }
}

TEST_F(DialogBoxContent, ShowLaysTheContainerAndTheBackdropOutAtTheCurrentScreenSize)
{
    ASSERT_TRUE(dialog->OpenEndLevelPopup());
    // The resolution changes after the layout was loaded, so the new sizes can only come from
    // Show.
    GetGUIManager()->SetResolution(1920, 1080);
    ASSERT_TRUE(dialog->Show(&opener));
    // Kept across both shows: the same container is laid out again rather than replaced.
    GUI::CControl* container = dialog->GetContainer()->GetControl();
    EXPECT_EQ(container->GetSize().x, 1920.0f);
    EXPECT_EQ(container->GetSize().y, 1080.0f);
    EXPECT_EQ(container->FindChild(CDialogBox::kBackdropName)->GetSize().x, 1920.0f);
    // The content is scaled to the screen's height against 1080 lines.
    EXPECT_FLOAT_EQ(dialog->GetContent()->GetControl()->GetScale().y, 1.0f);
    // A box that is still open would refuse the second Show and keep its old layout.
    dialog->Close();
    GetGUIManager()->SetResolution(1280, 720);
    ASSERT_TRUE(dialog->Show(&opener));
    EXPECT_EQ(container->FindChild(CDialogBox::kBackdropName)->GetSize().y, 720.0f);
    // At 720 lines the scale is 720 / 1080, about 0.667, where 1080 lines gave exactly 1.
    EXPECT_FLOAT_EQ(dialog->GetContent()->GetControl()->GetScale().y, 720.0f / 1080.0f);
}

} // namespace
