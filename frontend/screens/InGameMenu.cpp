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
    if (menu) {
        menu->FadeOut(0.0f);
        menu->SetVisible(false);
    }
    SetLoaded(menu != nullptr);
    return IsLoaded();
}

bool CInGameMenuState::Init()
{
    GUI::CGUIManager* gui = GetGUIManager();
    if (!menu || !gui)
        return false;
    if (!quitBox) {
        const char* text = Link().IsMultiplayerHost() ? kQuitTextHost : kQuitText;
        quitBox = gui->OpenMsgBox(0, this, text, true, GUI::MSGBOX_OK | GUI::MSGBOX_CANCEL, kQuitBoxPriority, 0.0f);
    }
    return quitBox != nullptr;
}

void CInGameMenuState::Unload()
{
    if (quitBox) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->CloseMsgBox(quitBox);
        quitBox = nullptr;
    }
    menu.reset();
}

void CInGameMenuState::ActiveUpdate(float dt)
{
    if (menu)
        menu->Update(dt);
}

void CInGameMenuState::Interpolate(float dt, float alpha)
{
    if (menu)
        menu->Interpolate(dt, alpha);
}

void CInGameMenuState::RenderOverlay()
{
    if (menu)
        menu->Render();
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
}

bool CInGameMenuState::OnInputEvent(const SInputEvent& event)
{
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
        // The options screen of the pause menu has not landed yet.
        return true;
    default:
        return false;
    }
}

void CInGameMenuState::OnGUIEvent(const GUI::SGUIEvent& event) { PostGameLogicEvent(Link(), event); }

void CInGameMenuState::OnMsgBoxResult(GUI::CMsgBox*, std::int32_t result)
{
    if (result != 1)
        return;
    Link().ClearPauseFlags();
    Link().Disconnect();
}
