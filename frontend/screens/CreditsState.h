#pragma once
// The credits: one layout shown until the player goes back. Whatever moves on
// it is the layout's own doing.

#include "net/GameMode.h"

#include <cstdint>
#include <memory>

namespace GUI {
class CGUIControlWrapper;
}

class CCreditsState : public IGameModeState, public IDialogBoxOpener {
public:
    static constexpr const char* kLayout = "GUI/Credits.gui";
    static constexpr float kFadeSeconds = 0.5f;

    explicit CCreditsState(IGameMode* mode) : IGameModeState(mode) {}
    ~CCreditsState() override;

    bool Load() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    void Enter() override;
    void Leave() override;
    bool OnInputEvent(const SInputEvent&) override { return false; }
    // BACK acts at once, whatever kind of button carries it.
    void OnGUIEvent(const GUI::SGUIEvent& event) override;
    std::int32_t GetStateId() const override { return STATE_CREDITS; }

    GUI::CGUIControlWrapper* GetLayout() const { return layout.get(); }

private:
    std::unique_ptr<GUI::CGUIControlWrapper> layout;
};
