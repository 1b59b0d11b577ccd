#pragma once
// The game mode while the client is connected to a game: the playing state,
// the pause menu above it, and a one-second full-screen black fade with the
// music at the start of the mode, around restarts and at the end of a game.

#include "game/components/ClientComponentInterfaces.h"
#include "gui/MsgBox.h"
#include "net/GameMode.h"

#include <cstdint>
#include <memory>

namespace GUI {
class CGUIControlWrapper;
}

// What the in-game mode and its states reach of the client, the music, the
// local server and the input manager; the client's own by default, a
// recorder in tests.
class IMainModeClient {
public:
    virtual ~IMainModeClient() = default;
    virtual void ShowConsole() = 0;
    virtual void HideConsole() = 0;
    virtual void StopMusic(std::int32_t slot) = 0;
    virtual void FadeOutMusic(float seconds) = 0;
    virtual void FadeInMusic(float seconds) = 0;
    virtual void Disconnect() = 0;
    virtual void SendGameRestartStart() = 0;
    virtual bool IsServerThreadRunning() const = 0;
    // The local server runs and is not a single-player one.
    virtual bool IsMultiplayerHost() const = 0;
    virtual void SetPauseMenuFlag() = 0;
    // Clears every pause flag and tells the local server.
    virtual void ClearPauseFlags() = 0;
    virtual std::int32_t GetActivePad() const = 0;
    virtual void PostInputEvent(const SInputEvent& event) = 0;
};

// The client's own; a null client reaches nothing.
class CClientMainModeLink final : public IMainModeClient {
public:
    explicit CClientMainModeLink(CClient* client) : client(client) {}

    void ShowConsole() override;
    void HideConsole() override;
    void StopMusic(std::int32_t slot) override;
    void FadeOutMusic(float seconds) override;
    void FadeInMusic(float seconds) override;
    void Disconnect() override;
    void SendGameRestartStart() override;
    bool IsServerThreadRunning() const override;
    bool IsMultiplayerHost() const override;
    void SetPauseMenuFlag() override;
    void ClearPauseFlags() override;
    std::int32_t GetActivePad() const override;
    void PostInputEvent(const SInputEvent& event) override;

private:
    CClient* client;
};

class CMainGameMode final : public IMainGameMode {
public:
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr std::int32_t kConsoleMusicSlot = 2;

    // Without a link the client's own; a given link is not owned.
    explicit CMainGameMode(CClient* client, IMainModeClient* link = nullptr);
    ~CMainGameMode() override { Shutdown(); }

    bool Load() override;
    bool Init() override;
    void Shutdown() override;
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetModeId() const override { return MODE_MAIN; }
    void SetFade(std::int32_t kind) override;
    void SetAfterFadeAction(std::int32_t action) override { afterFadeAction = action; }

    IMainModeClient& GetLink() const { return *link; }
    std::int32_t GetFadeKind() const { return fadeKind; }
    std::int32_t GetAfterFadeAction() const { return afterFadeAction; }
    float GetFadeValue() const { return fadeValue; }
    float GetInterpolatedFadeValue() const { return interpolatedFade; }

private:
    void StepFade(float dt);

    std::unique_ptr<IMainModeClient> ownLink;
    IMainModeClient* link;
    // Only an initialised mode hides the console and stops the music: a mode
    // that failed to load must leave the running one's alone.
    bool initialised = false;

    std::int32_t fadeKind = kFadeIn;
    std::int32_t afterFadeAction = kAfterFadeNothing;
    float fadeTimer = 0.0f;
    float fadeValue = 1.0f;
    float previousFade = 1.0f;
    float interpolatedFade = 1.0f;
};

// The in-game mode's own link, or the client's for a state in another mode.
IMainModeClient& GetMainModeLink(IGameMode& mode, std::unique_ptr<IMainModeClient>& fallback);

// Queues a logic event for an activation of any control with a LOGIC_BUTTON:
// first word the kind, second 0, data words LOGIC_DATA and the three params.
void PostGameLogicEvent(IMainModeClient& link, const GUI::SGUIEvent& event);

class CPlayingState final : public IGameModeState, public IDialogBoxOpener {
public:
    explicit CPlayingState(IGameMode* mode) : IGameModeState(mode) {}
    ~CPlayingState() override { Unload(); }

    void Render() override {}
    std::int32_t GetStateId() const override { return STATE_PLAYING; }
    bool CanGoBack() override { return false; }
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

private:
    std::unique_ptr<IMainModeClient> fallbackLink;
};
