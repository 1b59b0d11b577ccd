/*
 * Shows one layout from Enter to Leave and goes back on a BACK click. Load leaves the layout faded
 * out, so Enter has something to fade in, and Leave takes it off at once. The other calls pass
 * through to the layout and do nothing when none was loaded.
 */
#include "frontend/screens/CreditsState.h"

#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"

// The qualified call names this class's own Unload, since virtual dispatch no longer reaches
// derived classes in a destructor.
CCreditsState::~CCreditsState() { CCreditsState::Unload(); }

bool CCreditsState::Load()
{
    IGameModeState::Load();
    if (GUI::CGUIManager* gui = GetGUIManager())
        layout.reset(gui->LoadGUI(kLayout));
    if (layout)
        layout->FadeOut(0.0f);
    SetLoaded(layout != nullptr);
    return layout != nullptr;
}

void CCreditsState::Unload()
{
    IGameModeState::Unload();
    layout.reset();
}

void CCreditsState::ActiveUpdate(float dt)
{
    IGameModeState::ActiveUpdate(dt);
    if (layout)
        layout->Update(dt);
}

void CCreditsState::Interpolate(float dt, float alpha)
{
    IGameModeState::Interpolate(dt, alpha);
    if (layout)
        layout->Interpolate(dt, alpha);
}

void CCreditsState::Render()
{
    if (layout)
        layout->Render();
}

void CCreditsState::Enter()
{
    IGameModeState::Enter();
    if (!layout)
        return;
    layout->FadeIn(kFadeSeconds);
    layout->SetVisible(true);
}

void CCreditsState::Leave()
{
    IGameModeState::Leave();
    if (!layout)
        return;
    layout->FadeOut(0.0f);
    layout->SetVisible(false);
}

void CCreditsState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    GUI::CControl* sender = event.GetSender();
    // The null test on sender has to come before its logic data is read.
    if (event.GetType() != GUI::GUI_EVENT_ACTIVATE || !sender || sender->GetLogicData() != GUI::BUTTON_ACTION_BACK)
        return;
    if (GetGameMode())
        GetGameMode()->GoBack();
}
