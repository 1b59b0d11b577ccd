#pragma once
// The game's one top-level window over SDL: exact full-screen modes, windowed
// client sizes, cursor grab and visibility, and an event queue that turns SDL's
// events into the few things the application reacts to.

#include "platform/input/InputMessages.h"

#include <cstdint>

namespace Platform {

// Starts SDL's video (and events); falls back to the offscreen driver when no
// display can be opened. Counted: every successful call needs a ShutdownVideo.
bool InitVideo();
void ShutdownVideo();
// The name of the video driver in use, empty before InitVideo.
const char* GetVideoDriverName();

struct SWindowEvent {
    enum class EKind : std::uint8_t {
        Quit,           // the window system ends the session
        CloseRequested, // the user (or SIGINT/SIGTERM) asked the window to close
        FocusGained,
        FocusLost,
        Resized,        // width and height hold the new client size
        Input           // messages[0..messageCount) hold translated input
    };
    static constexpr int kMaxMessages = 32; // one SDL text event holds at most 32 UTF-16 units

    EKind kind = EKind::Input;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int messageCount = 0;
    SInputMessage messages[kMaxMessages];
};

class CNativeWindow {
public:
    CNativeWindow() = default;
    ~CNativeWindow() { Destroy(); }
    CNativeWindow(const CNativeWindow&) = delete;
    CNativeWindow& operator=(const CNativeWindow&) = delete;

    // Creates a GL-capable window whose client area is width x height. With
    // fullScreen it switches the display to exactly that mode and bit depth;
    // when the display offers no such mode the window is created windowed at the
    // fallback size instead and fullScreenRefused is set.
    bool Create(const char* title, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                bool fullScreen, std::uint32_t fallbackWidth, std::uint32_t fallbackHeight,
                bool& fullScreenRefused);
    void Destroy();

    // Resizes the client area and switches style; full screen needs an exact
    // display mode and stays windowed when there is none (returns false then).
    bool SetMode(std::uint32_t width, std::uint32_t height, bool fullScreen);

    // Keeps the mouse inside the window (full screen) or frees it.
    void SetGrab(bool grab);
    void SetCursorVisible(bool visible);

    // Reads one pending event; false when none is left. Every event reaches the
    // input layer (TranslateInputEvent) on the way; events of other windows and
    // events without meaning here are then skipped.
    bool PollEvent(SWindowEvent& event);

    bool IsCreated() const { return window != nullptr; }
    bool IsFullScreen() const { return fullScreen; }
    // The SDL_Window, for the graphics device and the input layer.
    void* GetHandle() const { return window; }
    void GetClientSize(std::uint32_t& width, std::uint32_t& height) const;
    void GetPosition(int& x, int& y) const;

private:
    bool EnterFullScreen(std::uint32_t width, std::uint32_t height);

    void* window = nullptr; // SDL_Window
    std::uint32_t windowId = 0;
    std::uint32_t bitsPerPixel = 32;
    bool fullScreen = false;
};

// Does the display offer exactly this mode (size and colour depth)?
bool HasExactDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel);

// SIGINT and SIGTERM ask the window to close instead of killing the process:
// every window's PollEvent reports CloseRequested once the signal arrived.
void InstallTerminationHandler();
bool WasTerminationRequested();
// Tests raise and clear the request without signals.
void SetTerminationRequested(bool requested);

} // namespace Platform
