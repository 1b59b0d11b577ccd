/*
 * Runs the states of a mode and decides which of them sees each event, step and frame. CreateState
 * fills the map, Init starts the states and hooks the mode into the input and GUI managers, and
 * SetState moves the current pointer and records the move in the history. The history and the
 * current pointer are plain pointers into objects the map owns, so they hold only until Shutdown
 * empties it. The state factory is one pointer for the whole process, and CreateState makes
 * nothing until it is set.
 */
#include "net/GameMode.h"

#include "core/input/InputManager.h"
#include "gui/GUIManager.h"

#include <cstring>

namespace {

FGameModeStateFactory stateFactory = nullptr;

} // namespace

std::int32_t GameModeFromName(const char* name)
{
    if (!name)
        return MODE_MAIN;
    struct SName {
        const char* name;
        std::int32_t id;
    };
    static constexpr SName kNames[] = {
        {"NONE", MODE_MAIN}, {"INTRO", MODE_INTRO}, {"MENU", MODE_MENU}, {"MAIN", MODE_MAIN}, {"TEST", MODE_TEST}};
    for (const SName& entry : kNames) {
        if (std::strcmp(name, entry.name) == 0)
            return entry.id;
    }
    return MODE_MAIN;
}

const char* GameModeName(std::int32_t modeId)
{
    // MODE_NONE is 0 and lands in the default, so the two lookups are not inverses: "NONE" gives
    // 3, which reads back as "MAIN".
    switch (modeId) {
    case MODE_INTRO: return "INTRO";
    case MODE_MENU: return "MENU";
    case MODE_MAIN: return "MAIN";
    case MODE_TEST: return "TEST";
    default: return "UNKNOWN";
    }
}

void SetGameModeStateFactory(FGameModeStateFactory factory)
{
    stateFactory = factory;
}

FGameModeStateFactory GetGameModeStateFactory()
{
    return stateFactory;
}

bool IGameMode::OnInputEvent(const SInputEvent& event)
{
    // A null entry on top still blocks the state below; the event is then reported as not handled.
    if (!dialogs.empty())
        return dialogs.back() ? dialogs.back()->OnInputEvent(event) : false;
    if (!current)
        return false;
    if (event.kind == EV_KEY_PRESSED && event.data0 == kEscapeKey && current->CanGoBack()) {
        GoBack();
        return true;
    }
    return current->OnInputEvent(event);
}

bool IGameMode::Init()
{
    bool result = true;
    for (auto& [id, state] : states) {
        if (!state->Init()) {
            result = false;
            break;
        }
    }
    // The flag keeps a second Init from registering twice. It stays false while there is no
    // manager, so a later Init tries again.
    if (!inputRegistered) {
        if (CInputManager* input = GetInputManager()) {
            input->AddReceiver(this);
            inputRegistered = true;
        }
    }
    if (!guiRegistered) {
        if (GUI::CGUIManager* gui = GetGUIManager()) {
            gui->AddEventListener(this);
            guiRegistered = true;
        }
    }
    return result;
}

void IGameMode::UpdateStates(float dt)
{
    if (current)
        current->ActiveUpdate(dt);
    for (auto& [id, state] : states)
        state->Update(dt);
}

void IGameMode::Interpolate(float dt, float alpha)
{
    if (current)
        current->Interpolate(dt, alpha);
}

void IGameMode::Render()
{
    if (current)
        current->Render();
    if (CDialogBox* top = GetTopDialog())
        top->Render();
}

void IGameMode::RenderOverlay()
{
    if (current)
        current->RenderOverlay();
}

void IGameMode::Shutdown()
{
    if (guiRegistered) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->RemoveEventListener(this);
        guiRegistered = false;
    }
    if (inputRegistered) {
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(this);
        inputRegistered = false;
    }
    // Cleared before the states are destroyed, so a state's destructor that asks for the current
    // state gets null.
    current = nullptr;
    // In ascending id, as they were made.
    for (auto& [id, state] : states)
        state.reset();
    states.clear();
    history.clear();
    dialogs.clear();
}

void IGameMode::OnGUIEvent(const GUI::SGUIEvent& event)
{
    if (!dialogs.empty()) {
        if (dialogs.back())
            dialogs.back()->OnGUIEvent(event);
        return;
    }
    if (current)
        current->OnGUIEvent(event);
}

bool IGameMode::CreateState(std::int32_t id)
{
    if (states.count(id) != 0 || id < kFirstStateId || id > kLastStateId || !stateFactory)
        return false;
    std::unique_ptr<IGameModeState> state = stateFactory(id, *this);
    // A state whose Load fails is destroyed on return without having entered the map, so its id
    // can be tried again.
    if (!state || !state->Load())
        return false;
    states.emplace(id, std::move(state));
    return true;
}

bool IGameMode::SetState(IGameModeState* state)
{
    if (!state)
        return false;
    if (current)
        current->Leave();
    current = state;
    current->Enter();
    if (history.empty() || history.back() != state)
        history.push_back(state);
    return true;
}

void IGameMode::ChangeState(std::int32_t id)
{
    if (IGameModeState* state = GetState(id))
        SetState(state);
}

void IGameMode::GoBack()
{
    if (history.size() < 2 || history.back() != current)
        return;
    // With history 1, 6 and state 6 current, the pop leaves 1. SetState then leaves 6 and enters
    // 1, and adds nothing because 1 is already the top.
    history.pop_back();
    SetState(history.back());
}

void IGameMode::StartGame()
{
    if (current)
        current->StartGame();
}

void IGameMode::OpenDialog(CDialogBox* box, IDialogBoxOpener* opener)
{
    if (box && box->Show(opener))
        dialogs.push_back(box);
}

void IGameMode::CloseDialog(CDialogBox* box)
{
    // A box that is not on top stays stacked, so boxes have to close in the reverse order of
    // opening.
    if (!dialogs.empty() && dialogs.back() == box)
        dialogs.pop_back();
}

IGameModeState* IGameMode::GetState(std::int32_t id) const
{
    const auto found = states.find(id);
    return found == states.end() ? nullptr : found->second.get();
}
