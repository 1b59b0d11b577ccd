// The in-game mode without a window: its black fade and the music around it,
// what a finished fade-out does, the playing state's way into the pause menu
// and the pause menu's buttons and quit answer, all through a recording link.

#include "frontend/modes/MainGameMode.h"
#include "frontend/screens/InGameMenu.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the main mode with fixed steps of 1/30 second, so a fade of one second spans about thirty
// updates and its values can be worked out by hand. The mode reaches the console, music and
// connection through a link that writes down each call, and the tests compare that log as a whole,
// so a surplus call fails as well as a missing one. States come from a global factory that the
// fixture swaps before a test loads its mode. The real pause menu needs a GUI, so a probe takes
// its place in the mode while the menu itself is tested beside it.
constexpr float kStep = 1.0f / 30.0f;

// Keeps the calls in order as text. Seconds pass through std::to_string, which prints six
// decimals, so a fade of one second reads "FadeOutMusic 1.000000".
class CRecordingLink final : public IMainModeClient {
public:
    void ShowConsole() override { log.push_back("ShowConsole"); }
    void HideConsole() override { log.push_back("HideConsole"); }
    void StopMusic(std::int32_t slot) override { log.push_back("StopMusic " + std::to_string(slot)); }
    void FadeOutMusic(float seconds) override { log.push_back("FadeOutMusic " + std::to_string(seconds)); }
    void FadeInMusic(float seconds) override { log.push_back("FadeInMusic " + std::to_string(seconds)); }
    void Disconnect() override { log.push_back("Disconnect"); }
    // Counted apart from the log because the request repeats on each black step; logging it would
    // make the log's length depend on the number of steps.
    void SendGameRestartStart() override { ++restartStarts; }
    bool IsServerThreadRunning() const override { return serverRuns; }
    bool IsMultiplayerHost() const override { return host; }
    void SetPauseMenuFlag() override { log.push_back("Pause"); }
    void ClearPauseFlags() override { log.push_back("Unpause"); }
    std::int32_t GetActivePad() const override { return activePad; }
    void PostInputEvent(const SInputEvent& event) override { posted.push_back(event); }

    std::vector<std::string> log;
    std::vector<SInputEvent> posted;
    int restartStarts = 0;
    bool serverRuns = false;
    bool host = false;
    std::int32_t activePad = 0;
};

// Stands in for the pause menu where no GUI manager runs.
class CPauseProbe final : public IGameModeState {
public:
    explicit CPauseProbe(IGameMode* mode) : IGameModeState(mode) {}
    void Render() override {}
    std::int32_t GetStateId() const override { return STATE_IN_GAME_MENU; }
};

// Makes two of the state ids and gives null for the others, which the mode's loading accepts: it
// ends up with exactly two states.
std::unique_ptr<IGameModeState> MakeTestState(std::int32_t id, IGameMode& mode)
{
    if (id == STATE_PLAYING)
        return std::make_unique<CPlayingState>(&mode);
    if (id == STATE_IN_GAME_MENU)
        return std::make_unique<CPauseProbe>(&mode);
    return nullptr;
}

// A pad event carries the pad's index in data1, a GUI button event its action in payload0.
// Event(EV_GAMEPAD_BUTTON_PRESSED, 9, 1) is therefore button 9 on pad 1.
SInputEvent Event(std::int32_t kind, std::int32_t data0, std::int32_t data1 = 0, std::int32_t payload0 = 0)
{
    SInputEvent event;
    event.Set(kind, data0, data1);
    event.payload[0] = payload0;
    return event;
}

class MainGameMode : public ::testing::Test {
protected:
    // The factory is global, so the old one is kept and put back in TearDown; otherwise later
    // tests in the same process would get these test states.
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        previous = GetGameModeStateFactory();
        SetGameModeStateFactory(&MakeTestState);
    }
    void TearDown() override { SetGameModeStateFactory(previous); }

    void Steps(CMainGameMode& mode, int count)
    {
        for (int i = 0; i < count; ++i)
            mode.Update(kStep);
    }
    // Gives 0 when there is no current state.
    std::int32_t Current(const CMainGameMode& mode) const
    {
        return mode.GetCurrentState() ? mode.GetCurrentState()->GetStateId() : 0;
    }

    FGameModeStateFactory previous = nullptr;
    // Declared before client, which holds a pointer to it, so the services are built first and
    // destroyed last. The modes are locals of the tests and go before link, which an initialised
    // mode still calls from its destructor.
    CStandinClientServices services;
    CClient client{nullptr, &services};
    CRecordingLink link;
};

TEST_F(MainGameMode, AFreshModeIsBlackThenClearAfterJustOverASecond)
{
    CMainGameMode mode(&client, &link);
    EXPECT_EQ(mode.GetModeId(), MODE_MAIN);
    EXPECT_EQ(mode.GetFadeKind(), IMainGameMode::kFadeIn);
    EXPECT_FLOAT_EQ(mode.GetInterpolatedFadeValue(), 1.0f);
    struct SRow {
        int steps;
        float value;
        std::int32_t kind;
    };
    // Step n sees the time of the n-1 steps before it.
    const SRow rows[] = {{1, 1.0f, IMainGameMode::kFadeIn},
                         {16, 0.5f, IMainGameMode::kFadeIn},
                         {30, 1.0f / 30.0f, IMainGameMode::kFadeIn},
                         {33, 0.0f, IMainGameMode::kFadeNone},
                         {40, 0.0f, IMainGameMode::kFadeNone}};
    int done = 0;
    for (const SRow& row : rows) {
        // The rows hold running totals, so only the difference is run: 1, 15, 14, 3 and 7 steps.
        Steps(mode, row.steps - done);
        done = row.steps;
        SCOPED_TRACE(row.steps);
        EXPECT_NEAR(mode.GetFadeValue(), row.value, 1e-4f);
        EXPECT_EQ(mode.GetFadeKind(), row.kind);
    }
    // Coming to rest on its own asks nothing of the music.
    EXPECT_TRUE(link.log.empty());
}

TEST_F(MainGameMode, InterpolationBlendsTheLastTwoStepsAndAPauseFreezesIt)
{
    CMainGameMode mode(&client, &link);
    Steps(mode, 16);
    const float before = mode.GetFadeValue();
    mode.Update(kStep);
    const float after = mode.GetFadeValue();
    // Step 16 left 0.5 and step 17 left 1 - 16/30, about 0.467, so halfway between them the
    // picture shows about 0.483.
    mode.Interpolate(kStep, 0.5f);
    EXPECT_NEAR(mode.GetInterpolatedFadeValue(), (before + after) / 2.0f, 1e-5f);
    // A paused client runs only the states: the fade stands still.
    for (int i = 0; i < 60; ++i)
        mode.UpdateStates(kStep);
    // Sixty calls make two seconds, longer than the whole fade, so a fade that advanced in
    // UpdateStates would have ended by now.
    EXPECT_FLOAT_EQ(mode.GetFadeValue(), after);
    EXPECT_EQ(mode.GetFadeKind(), IMainGameMode::kFadeIn);
}

TEST_F(MainGameMode, SetFadeTwiceKeepsTheRunningFadeOutAndFadesTheMusicOnce)
{
    CMainGameMode mode(&client, &link);
    Steps(mode, 40);
    mode.SetFade(IMainGameMode::kFadeOut);
    Steps(mode, 16);
    mode.SetFade(IMainGameMode::kFadeOut);
    Steps(mode, 1);
    // The fade-out has run 17 steps in all, and the last one sees 16/30 of a second. Had the
    // second SetFade started it anew, the value would be 0 here.
    EXPECT_NEAR(mode.GetFadeValue(), 16.0f / 30.0f, 1e-4f);
    EXPECT_EQ(link.log, (std::vector<std::string>{"FadeOutMusic 1.000000"}));
}

TEST_F(MainGameMode, TheEndOfAGameDisconnectsOnceAndHoldsBlack)
{
    CMainGameMode mode(&client, &link);
    Steps(mode, 40);
    // Set ahead of the fade so that the action is in place when the picture turns black.
    mode.SetAfterFadeAction(IMainGameMode::kAfterFadeDisconnect);
    mode.SetFade(IMainGameMode::kFadeOut);
    // The thirtieth step stands at 29/30, not yet black, so nothing may have been disconnected.
    Steps(mode, 30);
    EXPECT_EQ(mode.GetFadeKind(), IMainGameMode::kFadeOut);
    EXPECT_TRUE(std::find(link.log.begin(), link.log.end(), "Disconnect") == link.log.end());
    Steps(mode, 3);
    EXPECT_EQ(mode.GetFadeKind(), IMainGameMode::kFadeHoldBlack);
    // A further second in black must not disconnect again: the mode has moved on to holding black,
    // where the action is not repeated.
    Steps(mode, 30);
    EXPECT_EQ(std::count(link.log.begin(), link.log.end(), "Disconnect"), 1);
    EXPECT_FLOAT_EQ(mode.GetFadeValue(), 1.0f);
    mode.Interpolate(kStep, 0.3f);
    EXPECT_FLOAT_EQ(mode.GetInterpolatedFadeValue(), 1.0f);
}

TEST_F(MainGameMode, ARestartIsAskedForEachBlackStepByTheHostOnlyAndEndsWithTheMusicBack)
{
    // The server thread running in this process is what makes the host here. Without it the fade
    // and the music go the same way, but no restart is asked for.
    for (const bool hostRuns : {true, false}) {
        SCOPED_TRACE(hostRuns);
        CRecordingLink recorder;
        recorder.serverRuns = hostRuns;
        CMainGameMode mode(&client, &recorder);
        Steps(mode, 40);
        mode.SetAfterFadeAction(IMainGameMode::kAfterFadeRestart);
        mode.SetFade(IMainGameMode::kFadeOut);
        Steps(mode, 30);
        EXPECT_EQ(recorder.restartStarts, 0);
        Steps(mode, 3);
        // How many of these three steps were already black depends on rounding, so the test takes
        // the count as it is and requires at least one for the host. Each of the five steps after
        // that must add exactly one.
        const int first = recorder.restartStarts;
        EXPECT_EQ(first >= 1, hostRuns);
        Steps(mode, 5);
        const int sent = hostRuns ? first + 5 : 0;
        EXPECT_EQ(recorder.restartStarts, sent);
        EXPECT_FLOAT_EQ(mode.GetFadeValue(), 1.0f);
        // Unlike the disconnect, a restart stays in the fade-out at full black, because it waits
        // for someone else to call SetFade with a fade-in.
        EXPECT_EQ(mode.GetFadeKind(), IMainGameMode::kFadeOut);
        // The restart is over: the music comes back with the picture.
        mode.SetFade(IMainGameMode::kFadeIn);
        Steps(mode, 5);
        EXPECT_EQ(recorder.restartStarts, sent);
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"FadeOutMusic 1.000000", "FadeInMusic 1.000000"}));
        Steps(mode, 30);
        EXPECT_EQ(mode.GetFadeKind(), IMainGameMode::kFadeNone);
        // The action has to be cleared by the end of the fade-in, or the next fade-out would ask
        // for a restart again.
        EXPECT_EQ(mode.GetAfterFadeAction(), IMainGameMode::kAfterFadeNothing);
        EXPECT_FLOAT_EQ(mode.GetFadeValue(), 0.0f);
    }
}

// The counterpart of the restart: with no restart set as the action, a fade-in after a fade-out
// brings back the picture but sends no FadeInMusic.
TEST_F(MainGameMode, AFadeInThatIsNoRestartLeavesTheMusicAlone)
{
    CMainGameMode mode(&client, &link);
    Steps(mode, 40);
    mode.SetFade(IMainGameMode::kFadeOut);
    mode.SetFade(IMainGameMode::kFadeIn);
    EXPECT_EQ(link.log, (std::vector<std::string>{"FadeOutMusic 1.000000"}));
}

TEST_F(MainGameMode, LoadEntersPlayingAndOnlyAnInitialisedModeTouchesConsoleAndMusic)
{
    {
        CMainGameMode mode(&client, &link);
        ASSERT_TRUE(mode.Load());
        EXPECT_EQ(mode.GetStateCount(), 2u);
        EXPECT_EQ(Current(mode), STATE_PLAYING);
        EXPECT_EQ(mode.GetHistorySize(), 1u);
        EXPECT_TRUE(link.log.empty());
    }
    // Dropped before Init, as a mode that failed to come is: nothing else changes.
    EXPECT_TRUE(link.log.empty());
    {
        CMainGameMode mode(&client, &link);
        ASSERT_TRUE(mode.Load());
        ASSERT_TRUE(mode.Init());
        EXPECT_EQ(link.log, (std::vector<std::string>{"ShowConsole"}));
    }
    // Checked after the block so that the destructor's calls are in the log. HideConsole and
    // StopMusic undo what a running mode set up, which is why the mode dropped before Init made
    // neither call.
    EXPECT_EQ(link.log, (std::vector<std::string>{"ShowConsole", "HideConsole", "StopMusic 2"}));
}

TEST_F(MainGameMode, EscapeOrTheActivePadsStartOpensThePauseMenuAndEscapeThereGoesBack)
{
    CMainGameMode mode(&client, &link);
    ASSERT_TRUE(mode.Load());
    // Pad 1 is made the active one instead of the default 0, so a row for pad 0 shows that the
    // index is really compared.
    link.activePad = 1;
    struct SRow {
        const char* what;
        SInputEvent event;
        bool opens;
    };
    const SRow rows[] = {
        {"Escape", Event(EV_KEY_PRESSED, kEscapeKey), true},
        {"Start of the active pad", Event(EV_GAMEPAD_BUTTON_PRESSED, 9, 1), true},
        {"Start of another pad", Event(EV_GAMEPAD_BUTTON_PRESSED, 9, 0), false},
        {"Another button of the active pad", Event(EV_GAMEPAD_BUTTON_PRESSED, 8, 1), false},
        {"Escape released", Event(EV_KEY_RELEASED, kEscapeKey), false},
        {"Another key", Event(EV_KEY_PRESSED, 'P'), false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(Current(mode), STATE_PLAYING);
        // The return value says whether the event was used, and here that is the same as whether
        // the menu opened.
        EXPECT_EQ(mode.OnInputEvent(row.event), row.opens);
        EXPECT_EQ(Current(mode), row.opens ? STATE_IN_GAME_MENU : STATE_PLAYING);
        if (row.opens) {
            // Escape in the pause menu is a plain going back.
            EXPECT_TRUE(mode.OnInputEvent(Event(EV_KEY_PRESSED, kEscapeKey)));
            EXPECT_EQ(Current(mode), STATE_PLAYING);
            // Going back removes the pause menu's history entry, so pausing again and again does
            // not make the history grow.
            EXPECT_EQ(mode.GetHistorySize(), 1u);
        }
    }
}

TEST_F(MainGameMode, ThePauseMenuPausesActsOnItsGameButtonsAndQuitsOnlyOnOk)
{
    CMainGameMode mode(&client, &link);
    ASSERT_TRUE(mode.Load());
    // This menu is not the state the mode holds, which is a CPauseProbe. It gets its events
    // directly and acts on the mode through its pointer. It is neither loaded nor initialised, so
    // it has no confirmation box, and QUIT_TO_MENU must still count as handled.
    CInGameMenuState menu(&mode);
    EXPECT_TRUE(menu.CanGoBack());
    struct SRow {
        const char* what;
        SInputEvent event;
        bool handled;
        bool backToPlay;
    };
    const SRow rows[] = {
        {"RESUME", Event(EV_LOGIC_EVENT, LOGIC_BUTTON_GAME, 0, GUI::BUTTON_ACTION_RESUME), true, true},
        {"BACK", Event(EV_LOGIC_EVENT, LOGIC_BUTTON_GAME, 0, GUI::BUTTON_ACTION_BACK), true, true},
        {"QUIT_TO_MENU", Event(EV_LOGIC_EVENT, LOGIC_BUTTON_GAME, 0, GUI::BUTTON_ACTION_QUIT_TO_MENU), true, false},
        {"OPTIONS", Event(EV_LOGIC_EVENT, LOGIC_BUTTON_GAME, 0, GUI::BUTTON_ACTION_OPTIONS), true, false},
        {"a MENU button's RESUME", Event(EV_LOGIC_EVENT, LOGIC_BUTTON_MENU, 0, GUI::BUTTON_ACTION_RESUME), false,
         false},
        {"another GAME action", Event(EV_LOGIC_EVENT, LOGIC_BUTTON_GAME, 0, GUI::BUTTON_ACTION_PLAY), false, false},
        {"a key", Event(EV_KEY_PRESSED, 'Q'), false, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        mode.OnInputEvent(Event(EV_KEY_PRESSED, kEscapeKey));
        ASSERT_EQ(Current(mode), STATE_IN_GAME_MENU);
        EXPECT_EQ(menu.OnInputEvent(row.event), row.handled);
        EXPECT_EQ(Current(mode), row.backToPlay ? STATE_PLAYING : STATE_IN_GAME_MENU);
        // Rows that stay in the pause menu are taken back by hand. Otherwise the next row's Escape
        // would close the menu instead of opening it, and the assertion on the current state would
        // fail.
        if (!row.backToPlay)
            mode.GoBack();
    }
    link.log.clear();
    menu.Enter();
    menu.Leave();
    EXPECT_EQ(link.log, (std::vector<std::string>{"Pause", "Unpause"}));
    link.log.clear();
    // Result 0 changes nothing. Result 1 is OK, and it must unpause before it disconnects; the log
    // comparison fixes that order.
    menu.OnMsgBoxResult(nullptr, 0);
    EXPECT_TRUE(link.log.empty());
    menu.OnMsgBoxResult(nullptr, 1);
    EXPECT_EQ(link.log, (std::vector<std::string>{"Unpause", "Disconnect"}));
}

TEST_F(MainGameMode, ThePauseMenuDoesNotLoadWithoutItsLayoutAndWithItTheModeFails)
{
    SetGameModeStateFactory(previous);
    // The lambda captures nothing, so it converts to the plain function pointer that the factory
    // setter takes. It differs from MakeTestState in making the real pause menu instead of the
    // probe.
    std::unique_ptr<IGameModeState> (*factory)(std::int32_t, IGameMode&) = [](std::int32_t id, IGameMode& mode) {
        std::unique_ptr<IGameModeState> state;
        if (id == STATE_PLAYING)
            state = std::make_unique<CPlayingState>(&mode);
        else if (id == STATE_IN_GAME_MENU)
            state = std::make_unique<CInGameMenuState>(&mode);
        return state;
    };
    SetGameModeStateFactory(factory);
    CMainGameMode mode(&client, &link);
    // With no GUI here the menu cannot load its layout, and one failing state fails the whole
    // mode. The failed state is not kept either, so looking it up gives null.
    EXPECT_FALSE(mode.Load());
    EXPECT_EQ(mode.GetState(STATE_IN_GAME_MENU), nullptr);
}

} // namespace
