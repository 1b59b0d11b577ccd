#pragma once
// The pause menu: RESUME, BACK, QUIT_TO_MENU (after a confirmation) and
// OPTIONS over the running game, which the local server pauses for.

#include "frontend/modes/MainGameMode.h"
#include "gui/GUIControlWrapper.h"

#include <memory>

class CInGameMenuState final : public IGameModeState, public IDialogBoxOpener, public GUI::IMsgBoxOpener {
public:
    static constexpr const char* kLayout = "GUI/InGameMenu.gui";
    static constexpr const char* kQuitText = "TEXT_QUIT_TO_MENU_CONFIRM";
    static constexpr const char* kQuitTextHost = "TEXT_QUIT_TO_MENU_CONFIRM_SERVER";
    static constexpr std::int32_t kQuitBoxPriority = 4;

    explicit CInGameMenuState(IGameMode* mode) : IGameModeState(mode) {}
    ~CInGameMenuState() override { Unload(); }

    bool Load() override;
    // Opens the quit box: boxes are opened on the main thread only.
    bool Init() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override {}
    void RenderOverlay() override;
    std::int32_t GetStateId() const override { return STATE_IN_GAME_MENU; }
    void Enter() override;
    void Leave() override;
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;
    void OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result) override;

    GUI::CGUIControlWrapper* GetMenu() const { return menu.get(); }
    GUI::CMsgBox* GetQuitBox() const { return quitBox; }

private:
    IMainModeClient& Link();

    std::unique_ptr<GUI::CGUIControlWrapper> menu;
    // Owned by the GUI manager, closed through it.
    GUI::CMsgBox* quitBox = nullptr;
    std::unique_ptr<IMainModeClient> fallbackLink;
};
