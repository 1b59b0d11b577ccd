/*
 * Runs the in-game mode: its states are updated first, then a timed black fade that can end in a
 * disconnect or a restart. Update computes the fade in fixed values per step, Interpolate blends
 * the last two, and Render lays the black over what the base mode drew. SetFade starts a fade and
 * the separately set after-fade action decides what its end does. Client, music and input are
 * reached through a link object, which the playing state also uses to open the pause menu and to
 * queue button events.
 */
#include "frontend/modes/MainGameMode.h"

#include "audio/MusicPlayer.h"
#include "core/input/InputDevices.h"
#include "core/input/InputManager.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "gui/Control.h"
#include "net/Client.h"
#include "net/ClientServices.h"
#include "net/ServerThread.h"

#include <algorithm>

namespace {
// The batcher's plain alpha blending.
constexpr std::int32_t kBlendSourceAlpha = 4;
constexpr std::int32_t kBlendInverseSourceAlpha = 5;
} // namespace

// ---------------------------------------------------------------- client link

void CClientMainModeLink::ShowConsole()
{
    if (client)
        client->ShowConsole();
}

void CClientMainModeLink::HideConsole()
{
    if (client)
        client->HideConsole();
}

void CClientMainModeLink::StopMusic(std::int32_t slot)
{
    if (client)
        client->GetServices().StopMusic(slot);
}

void CClientMainModeLink::FadeOutMusic(float seconds)
{
    if (CMusicPlayer* music = client ? client->GetMusicPlayer() : nullptr)
        music->FadeOutAll(seconds);
}

void CClientMainModeLink::FadeInMusic(float seconds)
{
    if (CMusicPlayer* music = client ? client->GetMusicPlayer() : nullptr)
        music->FadeInAll(seconds);
}

void CClientMainModeLink::Disconnect()
{
    if (client)
        client->Disconnect();
}

void CClientMainModeLink::SendGameRestartStart()
{
    if (client)
        client->SendGameRestartStart();
}

bool CClientMainModeLink::IsServerThreadRunning() const { return client && client->IsServerThreadRunning(); }

// The leading :: selects the global function; without it the name would mean the member above,
// which asks the client and is false without one.
bool CClientMainModeLink::IsMultiplayerHost() const { return ::IsServerThreadRunning() && !IsSinglePlayerServer(); }

void CClientMainModeLink::SetPauseMenuFlag()
{
    if (client)
        client->SetPauseMenuFlag();
}

void CClientMainModeLink::ClearPauseFlags()
{
    if (client)
        client->UpdateServerFlags();
}

std::int32_t CClientMainModeLink::GetActivePad() const
{
    const CInputManager* input = GetInputManager();
    return input ? input->GetActivePad() : 0;
}

void CClientMainModeLink::PostInputEvent(const SInputEvent& event)
{
    if (CInputManager* input = GetInputManager())
        input->PostEvent(event);
}

// ---------------------------------------------------------------- the mode

CMainGameMode::CMainGameMode(CClient* client, IMainModeClient* link) : IMainGameMode(client), link(link)
{
    // The parameter hides the member, so this-> is needed to store the link made here. A given
    // link leaves ownLink empty and must outlive the mode, whose Shutdown still uses it.
    if (!this->link) {
        ownLink = std::make_unique<CClientMainModeLink>(client);
        this->link = ownLink.get();
    }
}

bool CMainGameMode::Load()
{
    // Load may run on the creator thread: only the states are dropped here,
    // the console and the music belong to the main thread.
    IGameMode::Shutdown();
    // The menu state is not attempted when the playing state fails, and the playing state is
    // entered only once both exist.
    const bool loaded = CreateState(STATE_PLAYING) && CreateState(STATE_IN_GAME_MENU);
    if (loaded)
        ChangeState(STATE_PLAYING);
    return loaded;
}

bool CMainGameMode::Init()
{
    if (!IGameMode::Init())
        return false;
    // Set only after the base's Init succeeded, so after a failed Init there is nothing for
    // Shutdown to undo on the link.
    initialised = true;
    link->ShowConsole();
    return true;
}

void CMainGameMode::Shutdown()
{
    if (initialised) {
        // Cleared first, so a second Shutdown, such as the destructor's after an explicit one,
        // does not touch the console and the music again.
        initialised = false;
        link->HideConsole();
        link->StopMusic(kConsoleMusicSlot);
    }
    IGameMode::Shutdown();
}

void CMainGameMode::Update(float dt)
{
    // States go first, so a fade one of them starts here is already stepped in this update.
    UpdateStates(dt);
    StepFade(dt);
}

void CMainGameMode::StepFade(float dt)
{
    previousFade = fadeValue;
    switch (fadeKind) {
    case kFadeIn:
        // The value is the black's opacity: 0.25 s into a fade-in it is 0.75. At exactly 1 s it is
        // 0, but the kind changes only on a later step, once the timer is past the second.
        fadeValue = std::clamp(1.0f - fadeTimer / kFadeSeconds, 0.0f, 1.0f);
        if (fadeTimer > kFadeSeconds)
            SetFade(kFadeNone);
        break;
    case kFadeNone:
        fadeValue = 0.0f;
        break;
    case kFadeOut:
        fadeValue = std::clamp(fadeTimer / kFadeSeconds, 0.0f, 1.0f);
        if (fadeTimer > kFadeSeconds) {
            // The fade holds black right after the disconnect, so this branch is not entered again
            // on the next step. Without an action the fade-out simply stays at full black.
            if (afterFadeAction == kAfterFadeDisconnect) {
                link->Disconnect();
                SetFade(kFadeHoldBlack);
            } else if (afterFadeAction == kAfterFadeRestart && link->IsServerThreadRunning()) {
                // The host repeats its word until the restart is over; a
                // joined client waits in black.
                link->SendGameRestartStart();
            }
        }
        break;
    // Holding black lands here and keeps the last value, which is 1 after a finished fade-out.
    default:
        break;
    }
    fadeTimer += dt;
}

void CMainGameMode::Interpolate(float dt, float alpha)
{
    IGameMode::Interpolate(dt, alpha);
    // From 0.2 to 0.4 at alpha 0.5 the drawn opacity is 0.3.
    interpolatedFade = previousFade + (fadeValue - previousFade) * alpha;
}

void CMainGameMode::Render()
{
    IGameMode::Render();
    if (interpolatedFade <= 0.0f)
        return;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    if (!primitives)
        return;
    const float width = static_cast<float>(rasterizer->GetBackBufferWidth());
    const float height = static_cast<float>(rasterizer->GetBackBufferHeight());
    primitives->DrawRect(CVector2(0.0f, 0.0f), CVector2(width, height), CColor(0.0f, 0.0f, 0.0f, interpolatedFade),
                         kBlendSourceAlpha, kBlendInverseSourceAlpha);
}

void CMainGameMode::SetFade(std::int32_t kind)
{
    // A repeated request must not restart the timer: a caller asking for the same fade-out every
    // step would otherwise never see it end.
    if (kind == fadeKind)
        return;
    fadeTimer = 0.0f;
    fadeKind = kind;
    if (kind == kFadeNone) {
        // Reaching no fade drops the action, so it cannot carry over into a later fade-out. The
        // other kinds leave it alone, so it may be set before or after a fade-out starts.
        afterFadeAction = kAfterFadeNothing;
    } else if (kind == kFadeOut) {
        link->FadeOutMusic(kFadeSeconds);
    } else if (kind == kFadeIn && afterFadeAction == kAfterFadeRestart) {
        // A restart's action is still set when the fade-in follows its fade-out, which is how this
        // case is recognised. The mode's first fade-in comes from the field's initial value and
        // does not pass through here.
        link->FadeInMusic(kFadeSeconds);
    }
}

// ---------------------------------------------------------------- shared

IMainModeClient& GetMainModeLink(IGameMode& mode, std::unique_ptr<IMainModeClient>& fallback)
{
    if (auto* main = dynamic_cast<CMainGameMode*>(&mode))
        return main->GetLink();
    // Made on the first call and kept in the caller's pointer, so the returned reference is good
    // only as long as that pointer holds it.
    if (!fallback)
        fallback = std::make_unique<CClientMainModeLink>(mode.GetClient());
    return *fallback;
}

void PostGameLogicEvent(IMainModeClient& link, const GUI::SGUIEvent& event)
{
    const GUI::CControl* sender = event.GetSender();
    // Other event types, events without a sender and controls without a logic button queue
    // nothing.
    if (event.GetType() != GUI::GUI_EVENT_ACTIVATE || !sender || sender->GetLogicButton() == LOGIC_BUTTON_NONE)
        return;
    SInputEvent posted;
    posted.Set(EV_LOGIC_EVENT, sender->GetLogicButton(), 0);
    posted.payload[0] = sender->GetLogicData();
    posted.payload[1] = static_cast<std::int32_t>(sender->GetLogicParam1());
    posted.payload[2] = static_cast<std::int32_t>(sender->GetLogicParam2());
    posted.payload[3] = static_cast<std::int32_t>(sender->GetLogicParam3());
    link.PostInputEvent(posted);
}

// ---------------------------------------------------------------- playing

bool CPlayingState::OnInputEvent(const SInputEvent& event)
{
    const bool escape = event.kind == EV_KEY_PRESSED && event.data0 == kEscapeKey;
    bool start = false;
    // For pad events data1 is compared as the pad's number: with pad 1 active, START on pad 0 does
    // not open the menu.
    if (event.kind == EV_GAMEPAD_BUTTON_PRESSED && event.data0 == BUTTON_START)
        start = event.data1 == GetMainModeLink(*GetGameMode(), fallbackLink).GetActivePad();
    if (!escape && !start)
        return false;
    GetGameMode()->ChangeState(STATE_IN_GAME_MENU);
    return true;
}

void CPlayingState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    PostGameLogicEvent(GetMainModeLink(*GetGameMode(), fallbackLink), event);
}
