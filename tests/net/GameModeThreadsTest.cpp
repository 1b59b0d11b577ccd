// The game-mode framework against the real input manager: the name table,
// the state factory, the history and going back, the routing of input and
// GUI events to the top dialog or the current state, the logic events a
// MENU button turns into, and a shutdown that leaves nothing registered.
// The input manager's pad watcher is a thread.

#include "core/input/InputManager.h"
#include "game/presentation/LogicEvent.h"
#include "gui/controls/ButtonActions.h"
#include "net/GameMode.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One log for all states and tests, made on first use. States write to it from their destructors
// too, so the fixture empties it after the mode is shut down as well as before each test.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

void Note(const std::string& entry) { Log().push_back(entry); }

// Compares whole entries, so "Key 8" does not match "Key 81".
bool Contains(const std::string& entry)
{
    for (const std::string& line : Log())
        if (line == entry)
            return true;
    return false;
}

// What the next states made are told to answer, by id.
struct SStateSettings {
    // Each field holds the id of the state that is to misbehave; 0 picks none, as CreateState
    // turns that id down.
    std::int32_t failLoad = 0;
    std::int32_t failInit = 0;
    std::int32_t refusesBack = 0;
};
// States read these at each call, not when they are made: setting failInit after CreateState still
// changes what the next Init returns.
SStateSettings& Settings()
{
    static SStateSettings settings;
    return settings;
}

// A screen that records its calls as "<call> <id>". Its MENU buttons act as
// a front-end state's do: posted in the GUI event, acted on when it returns.
class CRecordingState final : public IGameModeState {
public:
    CRecordingState(IGameMode* mode, std::int32_t id) : IGameModeState(mode), id(id) {}
    // Makes the end of a state visible as an "Unload" entry. Nothing guards against a second call,
    // so a framework that also called Unload itself would show up as a doubled entry in the exact
    // log comparisons.
    ~CRecordingState() override { Unload(); }

    bool Load() override
    {
        Note("Load " + std::to_string(id));
        SetLoaded(id != Settings().failLoad);
        return IsLoaded();
    }
    bool Init() override
    {
        Note("Init " + std::to_string(id));
        return id != Settings().failInit;
    }
    void Unload() override { Note("Unload " + std::to_string(id)); }
    void Update(float) override { Note("Update " + std::to_string(id)); }
    void ActiveUpdate(float) override { Note("ActiveUpdate " + std::to_string(id)); }
    void Render() override { Note("Render " + std::to_string(id)); }
    std::int32_t GetStateId() const override { return id; }
    void Enter() override { Note("Enter " + std::to_string(id)); }
    void Leave() override { Note("Leave " + std::to_string(id)); }
    bool CanGoBack() override { return id != Settings().refusesBack; }
    // A menu event is logged with its action and parameter, a key press with its key code. Other
    // kinds leave no entry, yet the event still counts as taken.
    bool OnInputEvent(const SInputEvent& event) override
    {
        if (IsMenuLogicEvent(event))
            Note("Action " + std::to_string(event.payload[0]) + " " + std::to_string(event.payload[1]));
        else if (event.kind == EV_KEY_PRESSED)
            Note("Key " + std::to_string(event.data0));
        return true;
    }
    // The entry is written before the event is filtered, so a GUI event that posts nothing still
    // shows that it reached the state. A posted one comes back through OnInputEvent.
    void OnGUIEvent(const GUI::SGUIEvent& event) override
    {
        Note("GUIEvent " + std::to_string(id));
        PostMenuLogicEvent(event);
    }

private:
    std::int32_t id;
};

// The fixture installs this as the state factory, so CreateState builds recording states. An id
// outside the range gives null instead of an object.
std::unique_ptr<IGameModeState> MakeRecordingState(std::int32_t id, IGameMode& mode)
{
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    return std::make_unique<CRecordingState>(&mode, id);
}

class CTestMode final : public IGameMode {
public:
    CTestMode() : IGameMode(nullptr) {}
    // Shuts down while the object is still a whole CTestMode; in the base destructor its overrides
    // would no longer be reached. After TearDown this is a repeated call, which Shutdown has to
    // allow.
    ~CTestMode() override { Shutdown(); }
    std::int32_t GetModeId() const override { return MODE_TEST; }
};

// A dialog-less opener that counts what the dialog tells it.
class COpener : public IDialogBoxOpener {
public:
    void OnDialogShown() override { ++shown; }
    // Packs both numbers into one: result 0 with param 1 is stored as 1, result 1 with param 0 as
    // 100.
    void OnDialogResult(CDialogBox*, std::int32_t result, std::int32_t param) override
    {
        results.push_back(result * 100 + param);
    }
    int shown = 0;
    std::vector<std::int32_t> results;
};

class GameModeThreads : public InputManagerFixture {
protected:
    void SetUp() override
    {
        InputManagerFixture::SetUp();
        // The factory is global, so the previous one is kept here and put back in TearDown for the
        // tests that follow.
        previousFactory = GetGameModeStateFactory();
        SetGameModeStateFactory(&MakeRecordingState);
        Settings() = SStateSettings();
        Log().clear();
    }
    void TearDown() override
    {
        // The mode goes down before the base fixture does, as it may still be registered with that
        // fixture's input manager. The states log their Unload here, hence the clearing of the log
        // further down.
        mode.Shutdown();
        SetGameModeStateFactory(previousFactory);
        Settings() = SStateSettings();
        Log().clear();
        InputManagerFixture::TearDown();
    }
    // Builds a key press to hand straight to the mode. This skips the input manager, so a test
    // needs no Init for it and can check whether the mode took the event.
    static SInputEvent Key(std::int32_t key)
    {
        SInputEvent event;
        event.Set(EV_KEY_PRESSED, key, 0);
        return event;
    }

    FGameModeStateFactory previousFactory = nullptr;
    CTestMode mode;
};

TEST(GameModeNames, TheNameTableIsExactAndFallsBackOnTheMainMode)
{
    struct SRow {
        const char* name;
        std::int32_t id;
    };
    // The match is exact in case and length: "menu" and "MENUS" both miss. Misses, the empty name
    // and null all give MODE_MAIN.
    const SRow rows[] = {{"INTRO", MODE_INTRO}, {"MENU", MODE_MENU}, {"MAIN", MODE_MAIN}, {"TEST", MODE_TEST},
                         {"NONE", MODE_MAIN},   {"menu", MODE_MAIN}, {"MENUS", MODE_MAIN}, {"", MODE_MAIN},
                         {nullptr, MODE_MAIN}};
    for (const SRow& row : rows)
        EXPECT_EQ(GameModeFromName(row.name), row.id) << (row.name ? row.name : "null");
}

TEST_F(GameModeThreads, CreateStateKeepsTheFirstObjectAndRefusesIdsOutsideTheTableOrThatFailToLoad)
{
    ASSERT_TRUE(mode.CreateState(STATE_MAIN_MENU));
    IGameModeState* first = mode.GetState(STATE_MAIN_MENU);
    // A refused second call must leave the first object alone, since pointers such as first would
    // otherwise dangle.
    EXPECT_FALSE(mode.CreateState(STATE_MAIN_MENU));
    EXPECT_EQ(mode.GetState(STATE_MAIN_MENU), first);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_FALSE(mode.CreateState(0));
    EXPECT_FALSE(mode.CreateState(11));
    Settings().failLoad = STATE_OPTIONS;
    Log().clear();
    EXPECT_FALSE(mode.CreateState(STATE_OPTIONS));
    // A state that fails is not kept: its Unload runs at once.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Load 6", "Unload 6"}));
    EXPECT_EQ(mode.GetState(STATE_OPTIONS), nullptr);
    EXPECT_EQ(mode.GetStateCount(), 1u);
}

TEST_F(GameModeThreads, InitRunsTheStatesInOrderUpToAFailureAndRegistersEitherWay)
{
    for (std::int32_t id : {STATE_OPTIONS, STATE_MAIN_MENU, STATE_CREDITS})
        ASSERT_TRUE(mode.CreateState(id));
    Settings().failInit = STATE_CREDITS;
    Log().clear();
    EXPECT_FALSE(mode.Init());
    // The states were made in the order 6, 1, 5, but Init goes by id. State 5 fails, so state 6
    // gets no Init.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Init 1", "Init 5"}));
    // Registration happens in spite of the failure, which is why the key press below reaches the
    // current state.
    EXPECT_TRUE(mode.IsRegistered());
    mode.ChangeState(STATE_MAIN_MENU);
    Log().clear();
    // The input manager offers its keys to the mode, which passes them on.
    input->OnKeyPressed('Q');
    EXPECT_TRUE(Contains("Key 81"));
}

TEST_F(GameModeThreads, SetStateOnTheCurrentStateLeavesAndEntersWithoutGrowingTheHistory)
{
    ASSERT_TRUE(mode.CreateState(STATE_MAIN_MENU));
    mode.ChangeState(STATE_MAIN_MENU);
    Log().clear();
    EXPECT_TRUE(mode.SetState(mode.GetState(STATE_MAIN_MENU)));
    // Setting the current state again is a real restart with Leave and Enter, but adds no second
    // history entry that Escape would have to step through.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Leave 1", "Enter 1"}));
    EXPECT_EQ(mode.GetHistorySize(), 1u);
    EXPECT_FALSE(mode.SetState(nullptr));
    mode.ChangeState(STATE_LIBRARY); // never made
    // Neither a null state nor an id without a state disturbs the current one.
    EXPECT_EQ(mode.GetCurrentState(), mode.GetState(STATE_MAIN_MENU));
}

TEST_F(GameModeThreads, EscapeGoesBackThroughTheHistoryAndStopsAtItsBottom)
{
    ASSERT_TRUE(mode.CreateState(STATE_MAIN_MENU));
    ASSERT_TRUE(mode.CreateState(STATE_OPTIONS));
    ASSERT_TRUE(mode.Init());
    mode.ChangeState(STATE_MAIN_MENU);
    mode.ChangeState(STATE_OPTIONS);
    Log().clear();
    // This key goes through the input manager, so it reaches the mode thanks to the Init above,
    // which registers it. The history holds 1 and 6; Escape drops 6 and enters 1 again.
    input->OnKeyPressed(kEscapeKey);
    EXPECT_EQ(mode.GetCurrentState()->GetStateId(), STATE_MAIN_MENU);
    EXPECT_EQ(mode.GetHistorySize(), 1u);
    // No "Key 27" here: the mode used up Escape itself and did not pass it on.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Leave 6", "Enter 1"}));
    Log().clear();
    // At the bottom Escape is still taken, and nothing moves.
    EXPECT_TRUE(mode.OnInputEvent(Key(kEscapeKey)));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(mode.GetCurrentState()->GetStateId(), STATE_MAIN_MENU);
    EXPECT_EQ(mode.GetHistorySize(), 1u);
}

TEST_F(GameModeThreads, AStateThatRefusesToGoBackGetsEscapeItself)
{
    ASSERT_TRUE(mode.CreateState(STATE_MAIN_MENU));
    ASSERT_TRUE(mode.CreateState(STATE_PLAYING));
    mode.ChangeState(STATE_MAIN_MENU);
    mode.ChangeState(STATE_PLAYING);
    Settings().refusesBack = STATE_PLAYING;
    Log().clear();
    EXPECT_TRUE(mode.OnInputEvent(Key(kEscapeKey)));
    // With CanGoBack false the mode hands Escape on like any other key, and the history keeps both
    // entries.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Key 27"}));
    EXPECT_EQ(mode.GetCurrentState()->GetStateId(), STATE_PLAYING);
    EXPECT_EQ(mode.GetHistorySize(), 2u);
}

TEST_F(GameModeThreads, AMenuButtonActsOnlyWhenItsLogicEventComesBackAtTheNextUpdate)
{
    ASSERT_TRUE(mode.CreateState(STATE_MAIN_MENU));
    ASSERT_TRUE(mode.Init());
    mode.ChangeState(STATE_MAIN_MENU);
    GUI::CGUIManager gui;
    GUI::CControl* button = GUITest::BuildTree(
        gui, "*TYPE \"NULL\" *LOGIC_BUTTON \"MENU\" *LOGIC_DATA \"OPTIONS\" *LOGIC_PARAM1 4\n");
    ASSERT_NE(button, nullptr);
    Log().clear();
    mode.OnGUIEvent(GUI::SGUIEvent(button, 0, 0));
    // The click has reached the state, but its action still waits in the input manager; the Update
    // below delivers it. That takes a registered mode, hence the Init above.
    EXPECT_EQ(Log(), (std::vector<std::string>{"GUIEvent 1"}));
    input->Update(1.0f / 30.0f);
    EXPECT_TRUE(Contains("Action " + std::to_string(GUI::BUTTON_ACTION_OPTIONS) + " 4"));
    // Another kind of event, or a button of another kind, posts nothing.
    Log().clear();
    mode.OnGUIEvent(GUI::SGUIEvent(button, 1, 0));
    GUI::CControl* map = GUITest::BuildTree(gui, "*TYPE \"NULL\" *LOGIC_BUTTON \"MAP\" *LOGIC_DATA \"OPTIONS\"\n");
    ASSERT_NE(map, nullptr);
    mode.OnGUIEvent(GUI::SGUIEvent(map, 0, 0));
    input->Update(1.0f / 30.0f);
    // The state hears both events, one with another event number and one from a MAP button with
    // the same data, but no "Action" follows the Update.
    EXPECT_EQ(Log(), (std::vector<std::string>{"GUIEvent 1", "GUIEvent 1"}));
    // The controls are released while gui, declared above them, still exists.
    button->Release();
    map->Release();
}

TEST_F(GameModeThreads, StepsReachTheCurrentStateFirstAndEveryStateAfter)
{
    for (std::int32_t id : {STATE_MAIN_MENU, STATE_CREDITS, STATE_OPTIONS})
        ASSERT_TRUE(mode.CreateState(id));
    mode.ChangeState(STATE_CREDITS);
    Log().clear();
    mode.Update(1.0f / 30.0f);
    mode.Render();
    // State 5 is current: it gets ActiveUpdate first, then Update in its turn by id like the
    // others. Render goes to the current state alone.
    EXPECT_EQ(Log(), (std::vector<std::string>{"ActiveUpdate 5", "Update 1", "Update 5", "Update 6", "Render 5"}));
}

TEST_F(GameModeThreads, ADialogTakesInputAndGUIEventsUntilItCloses)
{
    ASSERT_TRUE(mode.CreateState(STATE_MAIN_MENU));
    ASSERT_TRUE(mode.Init());
    mode.ChangeState(STATE_MAIN_MENU);
    // The mode refers to the box by pointer, and as a fixture member it outlives this local, so
    // the dialog has to be closed before the test ends.
    CDialogBox box(&mode);
    COpener opener;
    mode.OpenDialog(&box, &opener);
    ASSERT_EQ(mode.GetTopDialog(), &box);
    // A second open of a shown box stacks nothing.
    mode.OpenDialog(&box, &opener);
    EXPECT_EQ(opener.shown, 0); // a box without controls tells nobody it showed
    Log().clear();
    // The open dialog takes the key, as true shows, and the state below it sees nothing.
    EXPECT_TRUE(mode.OnInputEvent(Key('A')));
    EXPECT_TRUE(Log().empty());
    GUI::CGUIManager gui;
    GUI::CControl* ok = GUITest::BuildTree(
        gui, "*TYPE \"NULL\" *LOGIC_BUTTON \"MENU\" *LOGIC_DATA \"DIALOG_OK\" *LOGIC_PARAM1 1\n");
    ASSERT_NE(ok, nullptr);
    mode.OnGUIEvent(GUI::SGUIEvent(ok, 0, 0));
    EXPECT_TRUE(Log().empty());
    // The click on the button has only posted an event, so the box stays on top until the Update
    // below.
    EXPECT_EQ(mode.GetTopDialog(), &box);
    input->Update(1.0f / 30.0f);
    // The 1 reads as result 0 with param 1. A single entry also shows that opening the box twice
    // did not report twice.
    EXPECT_EQ(opener.results, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(mode.GetTopDialog(), nullptr);
    EXPECT_FALSE(box.IsOpen());
    // The state has its input back.
    EXPECT_TRUE(mode.OnInputEvent(Key('A')));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Key 65"}));
    ok->Release();
}

TEST_F(GameModeThreads, ShutdownTwiceIsHarmlessAndLeavesTheInputManagerWithoutTheMode)
{
    for (std::int32_t id : {STATE_MAIN_MENU, STATE_OPTIONS})
        ASSERT_TRUE(mode.CreateState(id));
    ASSERT_TRUE(mode.Init());
    mode.ChangeState(STATE_MAIN_MENU);
    Log().clear();
    mode.Shutdown();
    // No Leave: the states go with their Unload.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Unload 1", "Unload 6"}));
    mode.Shutdown();
    EXPECT_FALSE(mode.IsRegistered());
    EXPECT_EQ(mode.GetCurrentState(), nullptr);
    EXPECT_EQ(mode.GetHistorySize(), 0u);
    Log().clear();
    input->OnKeyPressed('Q');
    EXPECT_TRUE(Log().empty());
    // A mode that was shut down can be filled again; TearDown then shuts it down once more.
    EXPECT_TRUE(mode.CreateState(STATE_MAIN_MENU));
}

} // namespace
