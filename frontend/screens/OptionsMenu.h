#pragma once
// The options screen of the menus and of the pause menu: display mode, full
// screen, vsync, quality, colour-blind mode, the send limit of a hosted game,
// the two volumes and the 21 key bindings, and in the menus deleting the
// saved game. Volumes, colour-blind mode and send limit change at once; the
// display and the quality on APPLY, which writes ConfigPC.cfg. A new display
// mode must be kept within 15 s or it is undone, and it reaches the disk only
// once it is kept.

#include "engine/device/DisplaySettings.h"
#include "game/components/ClientComponentInterfaces.h"
#include "gui/MsgBox.h"
#include "net/GameMode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace GUI {
class CControl;
class CGUIControlWrapper;
} // namespace GUI

struct SOptionsConfig;
class IMainModeClient;

class COptionsMenu : public IDialogBoxOpener, public GUI::IMsgBoxOpener {
public:
    static constexpr const char* kLayout = "GUI/Options.gui";
    static constexpr const char* kSelectorRow = "GUI/OptionSelector.gui";
    static constexpr const char* kVolumeRow = "GUI/OptionVolumeSelector.gui";
    static constexpr const char* kKeepText = "TEXT_KEEP_DISPLAY_SETTINGS";
    static constexpr const char* kDeleteText = "TEXT_DELETE_SAVEGAME_CONFIRM";
    static constexpr const char* kDisplayFailedText = "TEXT_DISPLAY_MODE_FAILED";
    static constexpr const char* kWriteFailedText = "TEXT_OPTIONS_WRITE_FAILED";
    static constexpr std::int32_t kContextMenu = 1;
    static constexpr std::int32_t kContextGame = 5;
    static constexpr float kKeepSeconds = 15.0f;
    static constexpr std::int32_t kBoxPriority = 4;
    static constexpr std::int32_t kQualityCount = 3;
    static constexpr std::int32_t kSendLimitCount = 8;
    static constexpr std::int32_t kKeyRowCount = 21;
    static constexpr std::int32_t kTableRowCount = 8;

    // The presets LOW, MED and HIGH.
    static const SGraphicsSettings& GetQualityPreset(std::int32_t index);
    static bool SameGraphics(const SGraphicsSettings& a, const SGraphicsSettings& b);
    // KB/s per client, 0 unlimited.
    static std::uint32_t GetSendLimit(std::int32_t index);
    // "KEY_UP" ... for the rows 1 to 21, null for others.
    static const char* GetKeyRowName(std::int32_t row);
    // The rows of OPTIONS_TABLE in order.
    static const char* GetTableRowName(std::int32_t index);

    // owner: not owned; context: the BACK event's first word (1 or 5).
    COptionsMenu(IGameMode* owner, std::int32_t context);
    ~COptionsMenu() override;
    COptionsMenu(const COptionsMenu&) = delete;
    COptionsMenu& operator=(const COptionsMenu&) = delete;

    void OnDialogShown() override {}
    void OnDialogResult(CDialogBox*, std::int32_t, std::int32_t) override {}
    // Key capture; always false.
    bool OnInputEvent(const SInputEvent& event);
    void OnGUIEvent(const GUI::SGUIEvent& event);
    void OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result) override;

    // Layouts and the values shown; may run on the creator thread.
    bool Load();
    // The keep and delete boxes: on the main thread only.
    bool OpenBoxes();
    void Unload();
    bool BuildOptionsTable();
    void Show(float fadeSeconds);
    void Hide();
    void Update(float dt);
    void Interpolate(float dt, float alpha);
    void Render();
    void Apply();
    void ReadDisplaySettings();
    // False when ConfigPC.cfg could not be written (the player is told).
    bool WriteConfig();
    void RefreshKeyLabels();
    void ShowPressKeyDialog(bool show);
    bool IsOpen() const { return shown; }

    GUI::CGUIControlWrapper* GetRoot() const { return root.get(); }
    GUI::CMsgBox* GetKeepBox() const { return keepBox; }
    GUI::CMsgBox* GetDeleteBox() const { return deleteBox; }
    GUI::CControl* FindKeyButton(std::int32_t row) const;
    bool IsCapturing() const { return waitingForKey; }
    std::int32_t GetCaptureRow() const { return captureRow; }
    std::int32_t GetQualityIndex() const { return qualityIndex; }
    std::int32_t GetDisplayModeIndex() const { return displayModeIndex; }
    std::int32_t GetSendLimitIndex() const { return sendLimitIndex; }
    bool GetFullScreen() const { return fullScreen; }
    bool GetVerticalSync() const { return verticalSync; }
    bool GetColorBlindMode() const { return colorBlindMode; }
    float GetMusicVolume() const { return musicVolume; }
    float GetSoundVolume() const { return soundVolume; }
    // A new display mode waits for the player's answer.
    bool IsKeepPending() const { return keepPending; }

private:
    void ReadLiveValues();
    void RescaleRoot();
    void OnSelectorChanged(const std::string& row, std::int32_t value);
    void OnVolumeChanged(const std::string& row, float value);
    void OnActivated(const std::string& name);
    void FinishCapture(std::int32_t code, std::int32_t kind);
    void UndoDisplayChange();
    void Tell(const char* textKey);
    SOptionsConfig MakeConfig() const;
    GUI::CControl* MakeRow(std::int32_t index);
    CClient* Client() const;

    IGameMode* owner;
    std::int32_t context;
    // The input manager's way for BACK, outside the in-game mode.
    std::unique_ptr<IMainModeClient> fallbackLink;
    std::unique_ptr<GUI::CGUIControlWrapper> root;
    std::int32_t selectorRow = -1;
    std::int32_t volumeRow = -1;

    bool waitingForKey = false;
    std::int32_t captureRow = 0;

    // At the last read of the display settings.
    std::int32_t readQualityIndex = 2;
    bool readFullScreen = true;
    bool readVerticalSync = false;
    std::int32_t readDisplayModeIndex = 0;

    // For undoing a display change.
    bool undoFullScreen = true;
    bool undoVerticalSync = false;
    SDisplayMode undoMode;
    bool keepPending = false;

    // The player's choices.
    std::int32_t qualityIndex = 2;
    bool fullScreen = true;
    bool verticalSync = false;
    bool colorBlindMode = false;
    std::int32_t displayModeIndex = 0;
    float soundVolume = 1.0f;
    float musicVolume = 0.8f;
    std::int32_t sendLimitIndex = 0;

    bool shown = false;
    // Owned by the GUI manager, closed through it.
    GUI::CMsgBox* keepBox = nullptr;
    GUI::CMsgBox* deleteBox = nullptr;
};

// Menu state 6: the options screen of the menus.
class COptionsState final : public IGameModeState {
public:
    explicit COptionsState(IGameMode* mode) : IGameModeState(mode) {}
    ~COptionsState() override { Unload(); }

    bool Load() override;
    bool Init() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetStateId() const override { return STATE_OPTIONS; }
    void Enter() override;
    void Leave() override;
    // Escape during a key capture cancels the capture, not the screen.
    bool CanGoBack() override;
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    COptionsMenu* GetMenu() const { return menu.get(); }

private:
    std::unique_ptr<COptionsMenu> menu;
};
