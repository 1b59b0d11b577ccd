/*
 * Owns one new-game screen and passes the state's calls on to it. Load builds the screen, Init
 * then opens its message boxes, Enter and Leave show and hide it, and Unload destroys it. Where a
 * method also has base-class work, that runs first. Forwards check the pointer, so without a
 * screen they do nothing, and Init and OnInputEvent return false.
 */
#include "frontend/screens/StoryNewGameState.h"

#include "frontend/screens/NewGame.h"

CStoryNewGameState::CStoryNewGameState(IGameMode* mode) : IGameModeState(mode) {}

CStoryNewGameState::~CStoryNewGameState() { CStoryNewGameState::Unload(); }

bool CStoryNewGameState::Load()
{
    IGameModeState::Load();
    screen = std::make_unique<CGUINewGame>(GetGameMode());
    const bool loaded = screen->Load();
    // Starts faded out so the fade in Enter begins from a dark screen. A screen that fails to load
    // is still held until Unload.
    if (loaded)
        screen->FadeOut(kFadeSeconds);
    SetLoaded(loaded);
    return loaded;
}

bool CStoryNewGameState::Init() { return screen && screen->OpenMessageBoxes(); }

void CStoryNewGameState::Unload()
{
    IGameModeState::Unload();
    screen.reset();
}

void CStoryNewGameState::ActiveUpdate(float dt)
{
    IGameModeState::ActiveUpdate(dt);
    if (screen)
        screen->Update(dt);
}

void CStoryNewGameState::Interpolate(float dt, float alpha)
{
    IGameModeState::Interpolate(dt, alpha);
    if (screen)
        screen->Interpolate(dt, alpha);
}

void CStoryNewGameState::Render()
{
    if (screen)
        screen->Render();
}

void CStoryNewGameState::Enter()
{
    IGameModeState::Enter();
    if (!screen)
        return;
    screen->FadeIn(kFadeSeconds);
    screen->SetVisible(true);
    screen->Open(true);
}

void CStoryNewGameState::Leave()
{
    IGameModeState::Leave();
    if (!screen)
        return;
    // Zero seconds, not kFadeSeconds: the screen is hidden right after, so a timed fade would not
    // be seen.
    screen->FadeOut(0.0f);
    screen->SetVisible(false);
}

void CStoryNewGameState::StartGame()
{
    if (screen)
        screen->StartLocalGame();
}

bool CStoryNewGameState::OnInputEvent(const SInputEvent& event) { return screen && screen->OnInputEvent(event); }

void CStoryNewGameState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    if (screen)
        screen->OnGUIEvent(event);
}
