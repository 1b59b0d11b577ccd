#pragma once
// A game mode as the client runs it: exactly one is current (the intro, the
// menus, the game itself or a test scene). A mode owns its states (the
// screens), one of which is current; it keeps the history of states entered
// for going back, a stack of open dialog boxes, and routes input and GUI
// events to the top dialog or the current state. The front end derives the
// modes and their states; the client creates them through the factory of its
// services, loads, initialises, steps, interpolates and renders the current
// one, and deletes it when another takes over.

#include "core/input/InputEvent.h"
#include "game/presentation/DialogBox.h"
#include "gui/GUIEvent.h"
#include "gui/controls/ButtonActions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CClient;
class IGameMode;

enum EGameModeType : std::int32_t {
    MODE_NONE = 0,
    MODE_INTRO = 1,
    MODE_MENU = 2,
    MODE_MAIN = 3,
    MODE_TEST = 4,
};

// "INTRO" 1, "MENU" 2, "MAIN" 3, "TEST" 4, compared case-sensitively and in
// full; "NONE", null and any other name give MAIN.
std::int32_t GameModeFromName(const char* name);
// The name of a mode id for messages; "UNKNOWN" outside 1-4.
const char* GameModeName(std::int32_t modeId);

// The ids of the front end's states (IGameModeState::GetStateId).
enum EGameModeStateId : std::int32_t {
    STATE_NONE = 0,
    STATE_MAIN_MENU = 1,
    STATE_STORY_NEW_GAME = 2,
    STATE_DEATH_MATCH_MENU = 3,
    STATE_CUSTOMIZE_PLAYER = 4,
    STATE_CREDITS = 5,
    STATE_OPTIONS = 6,
    STATE_MAIN_VEVE = 7,
    STATE_LIBRARY = 8,
    STATE_PLAYING = 9,
    STATE_IN_GAME_MENU = 10,
};
constexpr std::int32_t kFirstStateId = STATE_MAIN_MENU;
constexpr std::int32_t kLastStateId = STATE_IN_GAME_MENU;

// The LOGIC_BUTTON kinds of a layout's controls; the states act on MENU only.
enum ELogicButton : std::int32_t {
    LOGIC_BUTTON_NONE = GUI::GUI_ACTION_NONE,
    LOGIC_BUTTON_MENU = GUI::GUI_ACTION_MENU,
    LOGIC_BUTTON_SLIDER = GUI::GUI_ACTION_SLIDER,
    LOGIC_BUTTON_MAP = GUI::GUI_ACTION_MAP,
    LOGIC_BUTTON_GOTOMAPNODE = GUI::GUI_ACTION_GOTOMAPNODE,
    LOGIC_BUTTON_GAME = GUI::GUI_ACTION_GAME,
    LOGIC_BUTTON_CHALLENGEOPTION = GUI::GUI_ACTION_CHALLENGEOPTION,
    LOGIC_BUTTON_CHALLENGERESULT_OK = GUI::GUI_ACTION_CHALLENGERESULT_OK,
};

constexpr std::int32_t kEscapeKey = 27;

// One screen of a mode. Created and loaded by the mode's Load (which may run
// on the creator thread: Load builds objects and loads resources only; boxes
// are opened and music started in Init or later, on the main thread),
// entered and left any number of times, unloaded by its destructor.
class IGameModeState {
public:
    explicit IGameModeState(IGameMode* mode) : mode(mode) {}
    IGameModeState(const IGameModeState&) = delete;
    IGameModeState& operator=(const IGameModeState&) = delete;
    // Each state class's destructor runs its own Unload, which must bear a
    // failed or partial Load.
    virtual ~IGameModeState() { IGameModeState::Unload(); }

    virtual bool Load()
    {
        SetLoaded(true);
        return true;
    }
    virtual bool Init() { return true; }
    virtual void Unload() {}
    // Every state, every step, also while not current.
    virtual void Update(float) {}
    // The current state, before the Updates.
    virtual void ActiveUpdate(float) {}
    virtual void Interpolate(float, float) {}
    virtual void Render() = 0;
    virtual void RenderOverlay() {}
    virtual std::int32_t GetStateId() const { return STATE_NONE; }
    virtual void Enter() {}
    virtual void Leave() {}
    virtual void OnText(const char16_t*) {}
    virtual void StartGame() {}
    // False keeps Escape for the state's own OnInputEvent.
    virtual bool CanGoBack() { return true; }
    virtual bool OnInputEvent(const SInputEvent&) { return false; }
    virtual void OnGUIEvent(const GUI::SGUIEvent&) {}

    IGameMode* GetGameMode() const { return mode; }
    void SetLoaded(bool loaded) { this->loaded = loaded; }
    bool IsLoaded() const { return loaded; }

private:
    bool loaded = false;
    IGameMode* mode;
};

// Makes the state object of an id (1-10) for a mode; null for another id.
// The front end installs its own at start-up; none: no state is made.
using FGameModeStateFactory = std::unique_ptr<IGameModeState> (*)(std::int32_t id, IGameMode& mode);
void SetGameModeStateFactory(FGameModeStateFactory factory);
FGameModeStateFactory GetGameModeStateFactory();

// The operations keep the order the client calls them in: input first, then
// the life of the mode, then its step, frame and text.
class IGameMode : public IInputReceiver, public GUI::IGUIEventListener, public IDialogBoxOwner {
public:
    explicit IGameMode(CClient* client) : client(client) {}
    IGameMode(const IGameMode&) = delete;
    IGameMode& operator=(const IGameMode&) = delete;

    // The top dialog takes everything; else Escape goes back unless the
    // current state refuses, and the rest goes to the current state.
    bool OnInputEvent(const SInputEvent& event) override;
    // A subclass's destructor runs its own Shutdown first.
    ~IGameMode() override { IGameMode::Shutdown(); }
    // May run on the game-mode creator thread: builds objects and loads
    // resources only, never touches the current mode or the input routing.
    virtual bool Load() { return true; }
    // On the main thread: the states' Init in ascending id (up to the first
    // that fails), then the registrations with the input and GUI managers
    // whatever the result; the AND of the states' results.
    virtual bool Init();
    virtual void Update(float dt) { UpdateStates(dt); }
    // The current state's ActiveUpdate, then every state's Update; what
    // still runs while the client is paused.
    virtual void UpdateStates(float dt);
    virtual void Interpolate(float dt, float alpha);
    // The current state, then the top dialog.
    virtual void Render();
    virtual void RenderOverlay();
    // A console line while the client is not connected.
    virtual void OnText(const char16_t*) {}
    // Unregisters, deletes the states and empties the history and the
    // dialogs, without a Leave. Safe to call repeatedly.
    virtual void Shutdown();
    virtual std::int32_t GetModeId() const = 0;

    // To the top dialog, else to the current state.
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    // Makes and loads the state of the id and keeps it when it loads. False
    // for an id already made, an id without a state, or a failed Load.
    bool CreateState(std::int32_t id);
    // Leave on the current state, Enter on the new one, which joins the
    // history unless it is already its top. False for null.
    bool SetState(IGameModeState* state);
    // Nothing for an id never made.
    void ChangeState(std::int32_t id);
    // Back to the state below the top of the history; nothing at its bottom.
    void GoBack();
    void StartGame();
    // Shows the box for the opener and stacks it when it shows.
    void OpenDialog(CDialogBox* box, IDialogBoxOpener* opener);
    // Pops the stack when the box is its top.
    void CloseDialog(CDialogBox* box) override;

    CClient* GetClient() const { return client; }
    IGameModeState* GetCurrentState() const { return current; }
    // Null for an id not made.
    IGameModeState* GetState(std::int32_t id) const;
    std::size_t GetStateCount() const { return states.size(); }
    std::size_t GetHistorySize() const { return history.size(); }
    CDialogBox* GetTopDialog() const { return dialogs.empty() ? nullptr : dialogs.back(); }
    bool IsRegistered() const { return inputRegistered || guiRegistered; }

private:
    bool inputRegistered = false;
    bool guiRegistered = false;
    CClient* client;
    std::vector<IGameModeState*> history;
    std::map<std::int32_t, std::unique_ptr<IGameModeState>> states;
    IGameModeState* current = nullptr;
    std::vector<CDialogBox*> dialogs;
};

// The in-game mode as the client's flows drive its full-screen fade.
class IMainGameMode : public IGameMode {
public:
    using IGameMode::IGameMode;

    static constexpr std::int32_t kFadeIn = 0;
    static constexpr std::int32_t kFadeNone = 1;
    static constexpr std::int32_t kFadeOut = 2;
    static constexpr std::int32_t kFadeHoldBlack = 3;
    static constexpr std::int32_t kAfterFadeNothing = 0;
    static constexpr std::int32_t kAfterFadeDisconnect = 1;
    static constexpr std::int32_t kAfterFadeRestart = 2;

    virtual void SetFade(std::int32_t kind) = 0;
    // What a finished fade-out does.
    virtual void SetAfterFadeAction(std::int32_t action) = 0;
};
