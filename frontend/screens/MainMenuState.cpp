/*
 * Drives the main menu: a short logo intro, an optional news text and the buttons that lead to the
 * other screens. Load builds the layout hidden and may start a web request, which Update polls
 * until its text can be put in the layout. Enter restarts the intro, and ActiveUpdate steps it
 * through waiting, zooming, showing and done, fading the whole layout in near the end. A GUI event
 * is posted as a menu logic event, and OnInputEvent turns such events into state changes, a local
 * server start or a quit request.
 */
#include "frontend/screens/MainMenuState.h"

#include "frontend/FrontEndServices.h"
#include "frontend/modes/MenuGameMode.h"
#include "game/presentation/LogicEvent.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Label.h"
#include "net/Client.h"
#include "net/SteamPlatform.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string newsUrlOverride;

const char* NewsUrl()
{
    return newsUrlOverride.empty() ? GetNewsUrl() : newsUrlOverride.c_str();
}

constexpr float kReferenceHeight = 1080.0f;
constexpr std::uint32_t kMsgBoxOkOnly = 4;
constexpr std::int32_t kMsgBoxValue = 4;

void ScaleToScreen(GUI::CGUIControlWrapper* layout, const char* name)
{
    GUI::CGUIControlWrapper* child = layout ? layout->FindChild(name) : nullptr;
    if (child && child->GetControl())
        child->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
}

} // namespace

void CMainMenuState::SetNewsUrl(const char* url)
{
    // Null is turned into an empty string, because assigning a null pointer to a std::string is
    // undefined. Empty then makes NewsUrl fall back to the configured address.
    newsUrlOverride = url ? url : "";
}

std::string CMainMenuState::FormatVersionLine()
{
    char stage[128];
    std::snprintf(stage, sizeof(stage), "%s: %s.%d", "Alpha", "0.5", 94);
    return std::string(kStudioLine) + "\n" + stage;
}

bool CMainMenuState::Load()
{
    IGameModeState::Load();
    GUI::CGUIManager* gui = GetGUIManager();
    // The raw pointer is owned by this state and deleted in Unload; logo points into the same
    // layout and must never be deleted on its own.
    layout = gui ? gui->LoadGUI(CMenuGameMode::IsHalloween() ? kHalloweenLayout : kLayout) : nullptr;
    if (layout) {
        layout->FadeOut(0.0f);
        GUI::CGUIControlWrapper* container = layout->FindChild("LogoContainer");
        logo = container ? container->FindChild("Logo") : nullptr;
        if (logo) {
            logo->FadeOut(0.0f);
            logo->SetScaleImmediate(CVector2(logoZoom, logoZoom));
        }
    }
    // No news host is configured: the menu goes on without its news line,
    // and a request that cannot start leaves the line empty.
    const char* url = NewsUrl();
    if (layout && url && *url) {
        news = std::make_unique<CWebRequest>();
        newsPending = news->Start(url, kNewsBufferSize);
        // With the request dropped, Update returns at its first check and the news text is never
        // touched.
        if (!newsPending)
            news.reset();
    }
    SetLoaded(layout != nullptr);
    return layout != nullptr;
}

void CMainMenuState::Unload()
{
    news.reset();
    newsPending = false;
    delete layout;
    layout = nullptr;
    // The logo went away with its layout, so the pointer is cleared too. With everything null, the
    // destructor's call to Unload does nothing more.
    logo = nullptr;
}

void CMainMenuState::Update(float)
{
    if (!news)
        return;
    // Poll is called only while the request is unfinished, and a false result means waiting for
    // the next update.
    if (!news->IsDone() && !news->Poll())
        return;
    if (!newsPending)
        return;
    // Cleared before the text is set, so the label is written at most once for each request, even
    // if the layout has no such label.
    newsPending = false;
    GUI::CGUIControlWrapper* text = layout ? layout->FindChild("UpdateText") : nullptr;
    GUI::CControl* control = text ? text->GetControl() : nullptr;
    if (control && control->GetControlType() == GUI::CONTROL_TYPE_LABEL) {
        // The length passed to the label is capped at the buffer size, whatever size the request
        // reports.
        const std::size_t size = std::min(news->GetReceivedSize(), kNewsBufferSize);
        static_cast<GUI::CLabel*>(control)->SetTextN(news->GetBuffer() ? news->GetBuffer() : "",
                                                    static_cast<std::int32_t>(size));
    }
}

void CMainMenuState::SetIntroPhase(std::int32_t phase)
{
    // Each phase measures time from its own start. Going back to waiting also shrinks the logo to
    // nothing, so every Enter replays the zoom from zero.
    introTimer = 0.0f;
    introPhase = phase;
    if (phase == kIntroWaiting) {
        logoZoom = 0.0f;
        if (logo)
            logo->SetScaleImmediate(CVector2(0.0f, 0.0f));
    }
}

void CMainMenuState::ActiveUpdate(float dt)
{
    introTimer += dt;
    // The else-if chain allows at most one phase change per update; the layout's fade therefore
    // starts on the update after the logo reaches full size.
    if (introPhase == kIntroWaiting) {
        if (introTimer >= kLogoPause)
            SetIntroPhase(kIntroZooming);
    } else if (introPhase == kIntroZooming) {
        // At a rate of 4 per second the zoom takes 0.25 seconds: with a dt of 0.05 it grows by 0.2
        // and reaches 1 in about five updates. The clamp stops a long frame from overshooting full
        // size.
        logoZoom = std::clamp(logoZoom + kLogoZoomRate * dt, 0.0f, 1.0f);
        if (logo)
            logo->SetScale(CVector2(logoZoom, logoZoom));
        if (logoZoom >= 1.0f)
            SetIntroPhase(kIntroShowing);
    } else if (introPhase == kIntroShowing) {
        if (layout)
            layout->FadeIn(kLayoutFadeSeconds);
        // Moving on to done at once means FadeIn is called a single time and not on each update.
        SetIntroPhase(kIntroDone);
    }
    if (layout)
        layout->Update(dt);
}

void CMainMenuState::Interpolate(float dt, float alpha)
{
    if (layout)
        layout->Interpolate(dt, alpha);
}

void CMainMenuState::Render()
{
    if (layout)
        layout->Render();
}

void CMainMenuState::Enter()
{
    // The layout spans the screen, so its corners are the screen's.
    if (GUI::CGUIManager* gui = GetGUIManager(); gui && layout)
        layout->SetSizeImmediate(
            CVector2(static_cast<float>(gui->GetScreenWidth()), static_cast<float>(gui->GetScreenHeight())));
    if (layout) {
        SetIntroPhase(kIntroWaiting);
        if (logo) {
            logo->FadeIn(kLogoFadeSeconds);
            logo->SetVisible(true);
        }
        layout->SetVisible(true);
    }
    // Both parts are scaled against a reference height of 1080; a layout without one of them is
    // left as it is.
    ScaleToScreen(layout, "Buttons");
    ScaleToScreen(layout, "LogoContainer");
    if (GUI::CGUIControlWrapper* version = layout ? layout->FindChild("Version") : nullptr) {
        if (GUI::CControl* control = version->GetControl();
            control && control->GetControlType() == GUI::CONTROL_TYPE_LABEL)
            static_cast<GUI::CLabel*>(control)->SetText(FormatVersionLine(), false);
    }
    // The camera is moved back only when the mode is a CMenuGameMode with a scene; any other mode
    // gives null and skips it.
    auto* menu = dynamic_cast<CMenuGameMode*>(GetGameMode());
    if (CScene* scene = menu ? menu->GetScene() : nullptr)
        scene->ResetCameraMove(kCameraReturnSeconds);
}

void CMainMenuState::Leave()
{
    if (logo) {
        logo->FadeOut(0.0f);
        logo->SetVisible(false);
    }
    if (layout) {
        layout->FadeOut(0.0f);
        layout->SetVisible(false);
    }
}

void CMainMenuState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    PostMenuLogicEvent(event);
}

bool CMainMenuState::OnInputEvent(const SInputEvent& event)
{
    if (!IsMenuLogicEvent(event))
        return false;
    IGameMode* mode = GetGameMode();
    CClient* client = mode ? mode->GetClient() : nullptr;
    switch (event.payload[0]) {
    case GUI::BUTTON_ACTION_CONFIG_STORY_MODE:
        mode->ChangeState(STATE_STORY_NEW_GAME);
        return true;
    case GUI::BUTTON_ACTION_CONFIG_MULTIPLAYER:
        // The multiplayer menu opens if Steam is running or the mode uses an IP server; otherwise
        // a message tells the player why nothing opened.
        if (IsSteamRunning() || CMenuGameMode::IsIpServerMode()) {
            mode->ChangeState(STATE_DEATH_MATCH_MENU);
        } else if (GUI::CGUIManager* gui = GetGUIManager()) {
            gui->ShowMsgBox("TEXT_STEAM_NOT_RUNNING", true, kMsgBoxOkOnly, kMsgBoxValue, 0.0f);
        }
        return true;
    case GUI::BUTTON_ACTION_CREDITS:
        mode->ChangeState(STATE_CREDITS);
        return true;
    case GUI::BUTTON_ACTION_LIBRARY:
        mode->ChangeState(STATE_LIBRARY);
        return true;
    case GUI::BUTTON_ACTION_OPTIONS:
        mode->ChangeState(STATE_OPTIONS);
        return true;
    case GUI::BUTTON_ACTION_MAINVEVE:
        mode->ChangeState(STATE_MAIN_VEVE);
        return true;
    case GUI::BUTTON_ACTION_EXIT:
        if (client)
            client->RequestQuit();
        return true;
    case GUI::BUTTON_ACTION_SURVIVAL_START:
        // No server is started without a client, and the client begins connecting only when the
        // local server start reported success.
        if (client && StartLocalServer(SLocalServerStart{true, false, 0, 0, 0, 1, 0, "Survival Server", true,
                                                         SGameSettings()}))
            client->StartConnecting();
        return true;
    default:
        return false;
    }
}
