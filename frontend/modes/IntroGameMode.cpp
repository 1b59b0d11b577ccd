/*
 * Plays a film between two fades and then asks the client for the menu mode. Load opens the film;
 * Update moves through fade-in, playing and fade-out by a timer that restarts with each phase;
 * Interpolate smooths the fade between steps and drives the player; Render draws the result over
 * black. If the film did not open, Update asks for the menus at once.
 */
#include "frontend/modes/IntroGameMode.h"

#include "core/files/FileSystem.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "net/Client.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::int32_t kBlendSourceAlpha = 4;
constexpr std::int32_t kBlendInverseSourceAlpha = 5;

} // namespace

bool CIntroGameMode::OpenVideo(Video::CVideoPlayer& video)
{
    // The decode thread opens the film and ends quietly when it cannot, which
    // would leave the intro waiting for an end that never comes.
    CFileSystem* files = GetFileSystem();
    if (!files || !files->HasPackedFile(kVideoFile))
        return false;
    return video.Open(kVideoFile);
}

bool CIntroGameMode::Load()
{
    Shutdown();
    if (!IGameMode::Load())
        return false;
    // A failed allocation of the player gives null here, and so a failed load instead of an
    // exception.
    player.reset(new (std::nothrow) Video::CVideoPlayer(this));
    videoOpened = player && OpenVideo(*player);
    return videoOpened;
}

void CIntroGameMode::Shutdown()
{
    // Closing the film joins its decode thread.
    player.reset();
    videoOpened = false;
    IGameMode::Shutdown();
}

bool CIntroGameMode::IsSkipHeld() const
{
    CInputManager* input = GetInputManager();
    if (!input)
        return false;
    if (input->GetKeyState()[kEscapeKey])
        return true;
    const SPadState& pad = input->GetPad(input->GetActivePad());
    // The button constants are bit positions in the pad's mask, hence the shifts.
    return (pad.buttons & ((1u << BUTTON_A) | (1u << BUTTON_START))) != 0;
}

void CIntroGameMode::AskForMenu()
{
    // Asked again every step until the client replaces this mode.
    if (GetClient())
        GetClient()->RequestGameModeImmediate(MODE_MENU);
}

void CIntroGameMode::Update(float dt)
{
    UpdateStates(dt);
    // Kept before the phase changes the fade, so Interpolate can blend the two: 0.5 to 0.75 at
    // alpha 0.5 gives 0.625.
    previousFade = fade;
    if (!videoOpened) {
        // Nothing to show: straight on to the menus.
        AskForMenu();
        phaseTimer += dt;
        return;
    }
    if (phase == kPhaseFadeIn) {
        // The timer grows at the end of Update, so steps of 0.25 s give 0, 0.25, 0.5, 0.75 and
        // then 1, where the film starts.
        fade = std::clamp(phaseTimer / kFadeSeconds, 0.0f, 1.0f);
        if (phaseTimer >= kFadeSeconds) {
            // The player exists here, because videoOpened is true only with one.
            player->Rewind();
            player->SetStreamValue(0.0f);
            player->Play(false);
            SetPhase(kPhasePlaying);
        }
    } else if (phase == kPhasePlaying) {
        fade = 1.0f;
        // The end is tested before the skip, so a film that is already over goes to the menus
        // without a fade-out.
        if (videoEnded)
            AskForMenu();
        else if (IsSkipHeld())
            SetPhase(kPhaseFadeOut);
    } else if (phase == kPhaseFadeOut) {
        // SetPhase zeroed the timer and the same step then added its dt, so with steps of 0.25 s
        // the first value here is 0.75.
        fade = std::clamp(1.0f - phaseTimer / kFadeSeconds, 0.0f, 1.0f);
        if (phaseTimer >= kFadeSeconds)
            AskForMenu();
    }
    phaseTimer += dt;
}

void CIntroGameMode::Interpolate(float dt, float alpha)
{
    IGameMode::Interpolate(dt, alpha);
    interpolatedFade = previousFade + (fade - previousFade) * alpha;
    if (!player)
        return;
    player->SetStreamValue(interpolatedFade);
    player->Update(dt);
}

void CIntroGameMode::Render()
{
    IGameMode::Render();
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    if (primitives) {
        const float width = static_cast<float>(rasterizer->GetBackBufferWidth());
        const float height = static_cast<float>(rasterizer->GetBackBufferHeight());
        // The black goes down before the film, so a partly faded picture blends with black and not
        // with older screen contents.
        primitives->DrawRect(CVector2(0.0f, 0.0f), CVector2(width, height), CColor(0.0f, 0.0f, 0.0f, 1.0f),
                             kBlendSourceAlpha, kBlendInverseSourceAlpha);
    }
    if (player && videoOpened)
        player->Render(interpolatedFade);
}
