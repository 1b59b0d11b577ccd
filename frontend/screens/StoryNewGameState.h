#pragma once
// The story's new-game screen as a state of the menus: the screen opens on
// its quest page every time the state is entered, and a run it starts is a
// single-player one.

#include "net/GameMode.h"

#include <cstdint>
#include <memory>

class CGUINewGame;

class CStoryNewGameState : public IGameModeState {
public:
    static constexpr float kFadeSeconds = 0.5f;

    explicit CStoryNewGameState(IGameMode* mode);
    ~CStoryNewGameState() override;

    bool Load() override;
    // The screen's message boxes, on the main thread.
    bool Init() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    void Enter() override;
    void Leave() override;
    void StartGame() override;
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;
    std::int32_t GetStateId() const override { return STATE_STORY_NEW_GAME; }

    CGUINewGame* GetScreen() const { return screen.get(); }

private:
    std::unique_ptr<CGUINewGame> screen;
};
