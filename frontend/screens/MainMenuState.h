#pragma once
// The first screen of the menus: the logo zooming in, the buttons, the
// version line and a line of news fetched once, and the buttons' way to the
// other screens, to a local survival game and out of the game.

#include "net/GameMode.h"
#include "net/WebRequest.h"

#include <cstdint>
#include <memory>
#include <string>

namespace GUI {
class CGUIControlWrapper;
}

class CMainMenuState : public IGameModeState {
public:
    static constexpr const char* kLayout = "GUI/MainMenu.gui";
    static constexpr const char* kHalloweenLayout = "GUI/MainMenuHalloween.gui";
    static constexpr const char* kStudioLine = "Tavorak Forge";
    static constexpr float kLogoPause = 0.2f;
    static constexpr float kLogoZoomRate = 4.0f;
    static constexpr float kLayoutFadeSeconds = 1.5f;
    static constexpr float kLogoFadeSeconds = 0.5f;
    static constexpr float kCameraReturnSeconds = 2.0f;
    static constexpr std::int32_t kIntroWaiting = 0;
    static constexpr std::int32_t kIntroZooming = 1;
    static constexpr std::int32_t kIntroShowing = 2;
    static constexpr std::int32_t kIntroDone = 3;

    explicit CMainMenuState(IGameMode* mode) : IGameModeState(mode) {}
    ~CMainMenuState() override { CMainMenuState::Unload(); }

    bool Load() override;
    void Unload() override;
    void Update(float dt) override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetStateId() const override { return STATE_MAIN_MENU; }
    void Enter() override;
    void Leave() override;
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    void SetIntroPhase(std::int32_t phase);
    std::int32_t GetIntroPhase() const { return introPhase; }
    float GetLogoZoom() const { return logoZoom; }
    bool IsNewsPending() const { return newsPending; }
    GUI::CGUIControlWrapper* GetLayout() const { return layout; }
    // "<studio>\nAlpha: 0.5.94".
    static std::string FormatVersionLine();
    // The news file's address; null or empty: the shipped one (none).
    static void SetNewsUrl(const char* url);

private:
    std::int32_t introPhase = kIntroWaiting;
    float introTimer = 0.0f;
    GUI::CGUIControlWrapper* layout = nullptr; // owned
    GUI::CGUIControlWrapper* logo = nullptr;
    float logoZoom = 0.0f;
    std::unique_ptr<CWebRequest> news;
    bool newsPending = false;
};
