#pragma once
// The game's one top-level window: created before the application object,
// resized and switched between windowed and full screen by the rasterizer,
// pumped once per frame, and the owner of the cursor's clip and visibility.

#include "app/StartupSettings.h"
#include "engine/device/DisplaySettings.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

class CWindow : public Engine::IWindow {
public:
    static constexpr const char* kTitle = "Full Juvo Tavorak";

    CWindow() = default;
    ~CWindow() override { Destroy(); }
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Full screen needs the exact mode; without it the user is told and the
    // window opens windowed in the fallback mode, with fellBack set.
    bool Create(const char* title, bool fullScreen, const SDisplayMode& mode, const SDisplayMode& fallback,
                bool& fellBack);
    void Destroy();

    // Handles every pending event; false once the window was asked to close or
    // the session ends.
    bool PumpMessages();
    void RequestClose() { closeRequested = true; }
    // One event as the pump hands it on (focus, close, input).
    void HandleEvent(const Platform::SWindowEvent& event);

    // Returns false when full screen was asked for a mode the display lacks.
    bool SetMode(std::uint32_t width, std::uint32_t height, bool fullScreen) override;
    void UpdateCursorClip() override;
    void ReleaseCursor() override;
    void* GetHandle() const override { return native.GetHandle(); }

    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    bool IsFullScreen() const { return fullScreen; }
    bool IsCursorVisible() const { return cursorVisible; }
    bool IsCloseRequested() const { return closeRequested; }
    bool IsCreated() const { return created; }
    const std::string& GetTitle() const { return title; }
    Platform::CNativeWindow& GetNative() { return native; }

private:
    void UpdateCursorVisibility();

    Platform::CNativeWindow native;
    bool created = false;
    std::string title;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool fullScreen = false;
    bool cursorVisible = true;
    bool closeRequested = false;
    bool quitSeen = false;
};
