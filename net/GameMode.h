#pragma once
// A game mode as the client runs it: exactly one is current (the intro, the
// menus, the game itself or a test scene). The front end derives the modes
// and their states; the client only creates them through the factory of its
// services, loads, initialises, steps, interpolates and renders the current
// one, and deletes it when another takes over.

#include "core/input/InputEvent.h"
#include "gui/GUIEvent.h"

#include <cstdint>

class CClient;

enum EGameModeType : std::int32_t {
    MODE_NONE = 0,
    MODE_INTRO = 1,
    MODE_MENU = 2,
    MODE_MAIN = 3,
    MODE_TEST = 4,
};

// The operations keep the order the client calls them in: input first, then
// the life of the mode, then its step, frame and text.
class IGameMode : public IInputReceiver, public GUI::IGUIEventListener {
public:
    explicit IGameMode(CClient* client) : client(client) {}
    IGameMode(const IGameMode&) = delete;
    IGameMode& operator=(const IGameMode&) = delete;

    bool OnInputEvent(const SInputEvent&) override { return false; }
    ~IGameMode() override = default;
    // May run on the game-mode creator thread: builds objects and loads
    // resources only, never touches the current mode or the input routing.
    virtual bool Load() { return true; }
    // On the main thread after a successful Load.
    virtual bool Init() { return true; }
    virtual void Update(float dt) { UpdateStates(dt); }
    // What still runs while the client is paused.
    virtual void UpdateStates(float) {}
    virtual void Interpolate(float, float) {}
    virtual void Render() {}
    virtual void RenderOverlay() {}
    // A console line while the client is not connected.
    virtual void OnText(const char16_t*) {}
    // Safe to call repeatedly.
    virtual void Shutdown() {}
    virtual std::int32_t GetModeId() const = 0;

    void OnGUIEvent(const GUI::SGUIEvent&) override {}

    CClient* GetClient() const { return client; }

private:
    CClient* client;
};

// The in-game mode as the client's flows drive its full-screen fade.
class IMainGameMode : public IGameMode {
public:
    using IGameMode::IGameMode;

    static constexpr std::int32_t kFadeIn = 0;
    static constexpr std::int32_t kFadeNone = 1;
    static constexpr std::int32_t kFadeOut = 2;
    static constexpr std::int32_t kFadeHoldBlack = 3;
    static constexpr std::int32_t kAfterFadeNothing = 0;
    static constexpr std::int32_t kAfterFadeDisconnect = 1;
    static constexpr std::int32_t kAfterFadeRestart = 2;

    virtual void SetFade(std::int32_t kind) = 0;
    // What a finished fade-out does.
    virtual void SetAfterFadeAction(std::int32_t action) = 0;
};
