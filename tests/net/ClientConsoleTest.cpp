// The client's console on its shipped layout: hidden and disabled once
// open, Tab completing the three command words, Enter opening the input line
// and then handing the line to the client, and the output hiding after 20
// idle seconds unless something is still typed.

#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Console.h"
#include "gui/controls/Edit.h"
#include "net/Client.h"
#include "net/ClientConsole.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/RecordingClient.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the console with made-up key presses and time steps and looks at three places: the
// console's own state, the controls of its layout and the log of the test services. A line entered
// goes from the console to the client and on to the current mode, whose OnText ends up in that
// log. The fixture therefore puts the client into the menu mode first and opens the console last,
// when the GUI manager exists. Idle time is fed by hand through Update, so 20 seconds can pass in
// one call.
SInputEvent Key(std::int32_t key)
{
    SInputEvent event;
    event.Set(EV_KEY_PRESSED, key, 0);
    return event;
}

class ClientConsoleContent : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateTextTable());
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(CreateGUIManager());
        // Lines typed reach the current mode while the client is not connected.
        recording.Install(services);
        // Typed expects "mode 2" in the log, which is this menu mode.
        client.RequestGameModeImmediate(MODE_MENU);
        client.SwitchPendingGameMode();
        ASSERT_TRUE(console.Open());
    }
    void TearDown() override
    {
        // Closed while the GUI manager that loaded its layout still exists.
        console.Close();
        client.Shutdown();
        DestroyGUIManager();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    GUI::CControl* Part(const char* name) const { return console.GetLayout()->GetControl()->FindChild(name); }
    bool Typed(const std::string& line) const
    {
        // Looks at the last entry only, so it has to be asked right after the line was sent.
        return !services.log.empty() && services.log.back() == "mode 2 OnText " + line;
    }

    TestSupport::CHeadlessWindow window;
    CStandinClientServices services;
    TestSupport::SRecordingFrontEnd recording;
    // Members are destroyed in reverse, so the console goes before the client it points to, and
    // the client before its services.
    CClient client{nullptr, &services};
    CClientConsole console{&client};
};

TEST_F(ClientConsoleContent, OpensHiddenAndDisabledWithItsInputLineAndBackground)
{
    EXPECT_TRUE(console.IsOpen());
    EXPECT_FALSE(console.IsEnabled());
    EXPECT_FALSE(console.IsShown());
    ASSERT_NE(Part(CClientConsole::kInputName), nullptr);
    ASSERT_NE(Part(CClientConsole::kInputBackgroundName), nullptr);
    EXPECT_EQ(Part(CClientConsole::kInputName)->GetControlType(), GUI::CONTROL_TYPE_EDIT);
    // A disabled console takes no keys.
    console.OnInputEvent(Key(CClientConsole::kEnterKey));
    EXPECT_FALSE(console.IsTyping());
    // Opening again starts over.
    ASSERT_TRUE(console.Open());
    EXPECT_FALSE(console.IsShown());
}

TEST_F(ClientConsoleContent, TabCompletesOnlyTheExactBeginningsOfTheCommandWords)
{
    console.Enable();
    // SPAWN and EVENT complete with a trailing space, BUFF without one. The other rows must stay
    // as typed: a finished word, one with an argument, lower case and an empty line.
    const std::pair<std::u16string, std::u16string> rows[] = {
        {u"/S", u"/SPAWN "},     {u"/SP", u"/SPAWN "},    {u"/SPA", u"/SPAWN "},
        {u"/E", u"/EVENT "},     {u"/EVE", u"/EVENT "},   {u"/B", u"/BUFF"},
        {u"/BUF", u"/BUFF"},     {u"/SPAWN X", u"/SPAWN X"}, {u"/SPAWN ", u"/SPAWN "},
        {u"/s", u"/s"},          {u"", u""},              {u"/BUFF", u"/BUFF"},
    };
    for (const auto& [typed, completed] : rows) {
        console.SetInputText(typed);
        // False even though Tab was acted on, so the return value can't be used to tell whether a
        // key did something.
        EXPECT_FALSE(console.OnInputEvent(Key(CClientConsole::kTabKey)));
        EXPECT_EQ(console.GetInputText(), completed);
    }
}

TEST_F(ClientConsoleContent, EnterOpensTheLineAndEnterAgainHandsItToTheClient)
{
    console.Enable();
    // The cast is unchecked and relies on the layout making this part an edit, which the opening
    // test checks.
    auto* edit = static_cast<GUI::CEdit*>(Part(CClientConsole::kInputName));
    EXPECT_FALSE(console.OnInputEvent(Key(CClientConsole::kEnterKey)));
    EXPECT_TRUE(console.IsTyping());
    EXPECT_TRUE(console.IsShown());
    EXPECT_TRUE(edit->IsVisible());
    EXPECT_TRUE(edit->HasFocus());
    EXPECT_TRUE(Part(CClientConsole::kInputBackgroundName)->IsVisible());
    console.SetInputText(u"/EVENT boss");
    EXPECT_FALSE(console.OnInputEvent(Key(CClientConsole::kEnterKey)));
    EXPECT_TRUE(Typed("/EVENT boss"));
    EXPECT_FALSE(console.IsTyping());
    EXPECT_FALSE(edit->HasFocus());
    EXPECT_FALSE(edit->IsVisible());
    // The line is emptied on sending, so the next Enter starts blank and the one after it sends an
    // empty line.
    EXPECT_EQ(console.GetInputText(), u"");
    EXPECT_FALSE(Part(CClientConsole::kInputBackgroundName)->IsVisible());
    // The output stays until the idle rule hides it.
    EXPECT_TRUE(console.IsShown());
    // An empty line is sent too.
    console.OnInputEvent(Key(CClientConsole::kEnterKey));
    console.OnInputEvent(Key(CClientConsole::kEnterKey));
    EXPECT_TRUE(Typed(""));
}

TEST_F(ClientConsoleContent, ALinePrintedWhileDisabledShowsButNothingFadesIt)
{
    console.PrintLine(1, "hello");
    EXPECT_TRUE(console.IsShown());
    const auto* output = static_cast<GUI::CConsole*>(console.GetLayout()->GetControl());
    ASSERT_EQ(output->GetRows().size(), 1u);
    EXPECT_EQ(output->GetRows().front().front().text, u"hello");
    // Past the 20 seconds, but a disabled console does not count time.
    console.Update(30.0f);
    EXPECT_EQ(console.GetIdleTime(), 0.0f);
    EXPECT_TRUE(console.IsShown());
    console.Enable();
    // Counting starts from 0 at Enable, and one step of exactly kIdleSeconds is enough to hide.
    console.Update(CClientConsole::kIdleSeconds);
    EXPECT_FALSE(console.IsShown());
    // Disabling hides at once and forgets the idle time.
    console.PrintMessage(0, u"Ana", 0xFFFF0000u, u"hi");
    EXPECT_TRUE(console.IsShown());
    console.Update(5.0f);
    console.Disable();
    EXPECT_FALSE(console.IsShown());
    EXPECT_EQ(console.GetIdleTime(), 0.0f);
    console.Clear();
    EXPECT_TRUE(output->GetRows().empty());
}

TEST_F(ClientConsoleContent, AfterTwentyIdleSecondsTextInTheLineKeepsTheConsoleUntilItIsEmptied)
{
    console.Enable();
    console.OnInputEvent(Key(CClientConsole::kEnterKey));
    console.SetInputText(u"/SPA");
    console.Update(19.0f);
    EXPECT_TRUE(console.IsShown());
    // 19 + 2.5 = 21.5 is past the limit, yet the typed text holds the console open. The idle time
    // stops at 20 instead of growing.
    console.Update(2.5f);
    EXPECT_TRUE(console.IsShown());
    EXPECT_EQ(console.GetIdleTime(), CClientConsole::kIdleSeconds);
    console.SetInputText(u"");
    // With the limit already reached, the next small step hides the emptied console; hiding also
    // ends the typing.
    console.Update(0.01f);
    EXPECT_FALSE(console.IsShown());
    EXPECT_FALSE(console.IsTyping());
}

TEST(ClientConsole, OpenFailsWithoutTheGUIManager)
{
    // No fixture here, so no GUI manager was created. The calls after the failed Open must do
    // nothing rather than touch a layout that is not there.
    CClientConsole console(nullptr);
    EXPECT_FALSE(console.Open());
    EXPECT_FALSE(console.IsOpen());
    console.Enable();
    console.PrintLine(0, "nowhere");
    console.Update(1.0f);
    EXPECT_FALSE(console.OnInputEvent(Key(CClientConsole::kEnterKey)));
}

} // namespace
