/*
 * Runs the pause menu as a state of the game mode, with the options screen layered on top of it.
 * Load builds both hidden, Init then opens the message boxes, and Enter and Leave show and hide
 * the menu while setting and clearing the pause flags through Link. While the options are open
 * they get the GUI events and nearly all input; otherwise GUI events are posted as game logic
 * events, and OnInputEvent acts on logic events that carry a button action.
 */
#include "frontend/screens/InGameMenu.h"

#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"

IMainModeClient& CInGameMenuState::Link() { return GetMainModeLink(*GetGameMode(), fallbackLink); }

bool CInGameMenuState::Load()
{
    IGameModeState::Load();
    GUI::CGUIManager* gui = GetGUIManager();
    if (gui)
        menu.reset(gui->LoadGUI(kLayout));
    options = std::make_unique<COptionsMenu>(GetGameMode(), COptionsMenu::kContextGame);
    const bool optionsLoaded = options->Load();
    if (menu) {
        // The menu stays faded out and invisible until Enter shows it.
        menu->FadeOut(0.0f);
        menu->SetVisible(false);
    }
    SetLoaded(menu != nullptr && optionsLoaded);
    return IsLoaded();
}

bool CInGameMenuState::Init()
{
    GUI::CGUIManager* gui = GetGUIManager();
    if (!menu || !gui)
        return false;
    // The box is kept across repeated Init calls, so its text is chosen once, by whether this
    // client was the multiplayer host at that moment.
    if (!quitBox) {
        const char* text = Link().IsMultiplayerHost() ? kQuitTextHost : kQuitText;
        quitBox = gui->OpenMsgBox(0, this, text, true, GUI::MSGBOX_OK | GUI::MSGBOX_CANCEL, kQuitBoxPriority, 0.0f);
    }
    // The table is built only after the options' boxes have opened.
    const bool optionsReady = options && options->OpenBoxes() && options->BuildOptionsTable();
    return quitBox != nullptr && optionsReady;
}

void CInGameMenuState::Unload()
{
    options.reset();
    if (quitBox) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->CloseMsgBox(quitBox);
        // Cleared even without a GUI manager; the destructor calls Unload again and must find
        // nothing left to close.
        quitBox = nullptr;
    }
    menu.reset();
}

void CInGameMenuState::ActiveUpdate(float dt)
{
    if (menu)
        menu->Update(dt);
    if (options)
        options->Update(dt);
}

void CInGameMenuState::Interpolate(float dt, float alpha)
{
    if (menu)
        menu->Interpolate(dt, alpha);
    if (options)
        options->Interpolate(dt, alpha);
}

void CInGameMenuState::RenderOverlay()
{
    if (menu)
        menu->Render();
    if (options)
        options->Render();
}

void CInGameMenuState::Enter()
{
    Link().SetPauseMenuFlag();
    if (menu) {
        menu->FadeIn(0.0f);
        menu->SetVisible(true);
    }
}

void CInGameMenuState::Leave()
{
    Link().ClearPauseFlags();
    if (menu) {
        menu->FadeOut(0.0f);
        menu->SetVisible(false);
    }
    if (quitBox)
        quitBox->Hide();
    // Only an open screen saves the profile: resuming writes nothing.
    if (options && options->IsOpen())
        options->Hide();
}

bool CInGameMenuState::OnInputEvent(const SInputEvent& event)
{
    if (options && options->IsOpen()) {
        // A key being captured takes every event, Escape included.
        if (options->IsCapturing())
            return options->OnInputEvent(event);
        // Back and Escape close only the options here and are consumed, so the same press does not
        // also leave the pause menu.
        const bool escape = event.kind == EV_KEY_PRESSED && event.data0 == kEscapeKey;
        const bool back = event.kind == EV_LOGIC_EVENT && event.payload[0] == GUI::BUTTON_ACTION_BACK;
        if (escape || back) {
            options->Hide();
            return true;
        }
        return options->OnInputEvent(event);
    }
    if (event.kind != EV_LOGIC_EVENT || event.data0 != LOGIC_BUTTON_GAME)
        return false;
    switch (event.payload[0]) {
    case GUI::BUTTON_ACTION_RESUME:
    case GUI::BUTTON_ACTION_BACK:
        GetGameMode()->GoBack();
        return true;
    case GUI::BUTTON_ACTION_QUIT_TO_MENU:
        if (quitBox)
            quitBox->Show();
        return true;
    case GUI::BUTTON_ACTION_OPTIONS:
        if (options)
            options->Show(0.5f);
        return true;
    default:
        return false;
    }
}

void CInGameMenuState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    if (options && options->IsOpen())
        options->OnGUIEvent(event);
    else
        PostGameLogicEvent(Link(), event);
}

void CInGameMenuState::OnMsgBoxResult(GUI::CMsgBox*, std::int32_t result)
{
    // Any answer other than 1 leaves the player in the pause menu, still connected.
    if (result != 1)
        return;
    Link().ClearPauseFlags();
    Link().Disconnect();
}
