#pragma once
// The pause menu: RESUME, BACK, QUIT_TO_MENU (after a confirmation) and
// OPTIONS over the running game, which the local server pauses for.

#include "frontend/modes/MainGameMode.h"
#include "frontend/screens/OptionsMenu.h"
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
    // Opens the quit box and the options' boxes and builds the options
    // table: boxes are opened on the main thread only.
    bool Init() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override {}
    void RenderOverlay() override;
    std::int32_t GetStateId() const override { return STATE_IN_GAME_MENU; }
    void Enter() override;
    void Leave() override;
    // Escape closes the options first.
    bool CanGoBack() override { return !options || !options->IsOpen(); }
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;
    void OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result) override;

    GUI::CGUIControlWrapper* GetMenu() const { return menu.get(); }
    GUI::CMsgBox* GetQuitBox() const { return quitBox; }
    COptionsMenu* GetOptions() const { return options.get(); }

private:
    IMainModeClient& Link();

    std::unique_ptr<GUI::CGUIControlWrapper> menu;
    // Owned by the GUI manager, closed through it.
    GUI::CMsgBox* quitBox = nullptr;
    std::unique_ptr<COptionsMenu> options;
    std::unique_ptr<IMainModeClient> fallbackLink;
};
