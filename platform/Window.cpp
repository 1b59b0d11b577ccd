/*
 * Runs SDL's video and a native window, and turns SDL's queue into SWindowEvent values. InitVideo
 * comes first and is paired with ShutdownVideo; Create then makes the window and SetMode changes
 * its size and style. Both go through EnterFullScreen, which accepts a mode only when
 * FindExactMode finds its size and depth. PollEvent feeds the input layer and reports one event
 * per call. SIGINT and SIGTERM join the same path through an atomic flag that the handler raises
 * and PollEvent takes down.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace Platform {

namespace {

std::atomic<bool> terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnTerminationSignal(int)
{
    // A lock-free store is among the few things a signal handler may do; the closing itself is
    // left to the thread that polls. Relaxed order is enough because no other data travels with
    // the flag.
    terminationRequested.store(true, std::memory_order_relaxed);
}

SDL_Window* AsSdl(void* window)
{
    return static_cast<SDL_Window*>(window);
}

// Either count may match: X8R8G8B8 answers to 24 and to 32, a 16-bit format to 16 alone.
bool ModeHasDepth(const SDL_DisplayMode& mode, std::uint32_t bitsPerPixel)
{
    // SDL counts X8R8G8B8 as 24 bits in 4 bytes; the engine calls it 32.
    return SDL_BITSPERPIXEL(mode.format) == bitsPerPixel || SDL_BYTESPERPIXEL(mode.format) * 8u == bitsPerPixel;
}

bool FindExactMode(int display, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                   SDL_DisplayMode& found)
{
    // Some drivers (offscreen) list no modes but their desktop one.
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && static_cast<std::uint32_t>(desktop.w) == width &&
        static_cast<std::uint32_t>(desktop.h) == height && ModeHasDepth(desktop, bitsPerPixel)) {
        found = desktop;
        return true;
    }
    // SDL reports failure as a negative count, which runs the loop zero times and ends in false.
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        if (static_cast<std::uint32_t>(mode.w) == width && static_cast<std::uint32_t>(mode.h) == height &&
            ModeHasDepth(mode, bitsPerPixel)) {
            // The first match wins, so modes that differ just in refresh rate are settled by SDL's
            // order.
            found = mode;
            return true;
        }
    }
    return false;
}

// Clamps to 1..16384: 0 gives 1, 800 stays 800 and 20000 gives 16384. The upper test comes before
// the cast, so a huge unsigned value cannot turn negative.
int ToSdlSize(std::uint32_t value)
{
    // A size beyond what any display offers is a bad setting; keep SDL sane.
    return value == 0 ? 1 : (value > 16384 ? 16384 : static_cast<int>(value));
}

} // namespace

bool InitVideo()
{
    // We deliver SIGINT/SIGTERM ourselves (InstallTerminationHandler).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return true;
    // No display here: the offscreen driver still gives the game a GL window.
    std::fprintf(stderr, "video: %s; trying the offscreen driver\n", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return true;
    std::fprintf(stderr, "video: %s\n", SDL_GetError());
    return false;
}

void ShutdownVideo()
{
    // The same pair of flags as in InitVideo, so SDL's counts for both subsystems come back into
    // balance.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const char* GetVideoDriverName()
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

bool HasExactDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel)
{
    // Asks about display 0, whereas EnterFullScreen asks about the display the window is on.
    SDL_DisplayMode mode{};
    return FindExactMode(0, width, height, bitsPerPixel, mode);
}

bool CNativeWindow::Create(const char* title, std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                           bool wantFullScreen, std::uint32_t fallbackWidth, std::uint32_t fallbackHeight,
                           bool& fullScreenRefused)
{
    Destroy();
    fullScreenRefused = false;
    // Stored before anything else because EnterFullScreen, here and in later SetMode calls, takes
    // the depth from this member.
    bitsPerPixel = bits;
    fullScreen = false;

    // Hidden until the mode is settled, so the user does not see a window at one size jump to
    // another.
    SDL_Window* created = SDL_CreateWindow(title ? title : "", 0, 0, ToSdlSize(width), ToSdlSize(height),
                                           SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!created) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
    }
    // EnterFullScreen works on the member, so it has to be set before the call below.
    window = created;
    windowId = SDL_GetWindowID(created);

    // A refused mode is not a failure of Create: the window remains, takes the fallback size, and
    // the caller learns of it through fullScreenRefused.
    if (wantFullScreen && !EnterFullScreen(width, height)) {
        fullScreenRefused = true;
        SDL_SetWindowSize(created, ToSdlSize(fallbackWidth), ToSdlSize(fallbackHeight));
    }
    SDL_ShowWindow(created);
    SDL_RaiseWindow(created);
    return true;
}

bool CNativeWindow::EnterFullScreen(std::uint32_t width, std::uint32_t height)
{
    SDL_Window* sdl = AsSdl(window);
    const int display = SDL_GetWindowDisplayIndex(sdl);
    SDL_DisplayMode mode{};
    // SDL gives a negative index when it cannot tell the window's display; display 0 stands in
    // then. The depth is the one given to Create.
    if (!FindExactMode(display < 0 ? 0 : display, width, height, bitsPerPixel, mode))
        return false;
    // The display mode goes first, as SDL switches to the window's stored mode when it enters full
    // screen.
    if (SDL_SetWindowDisplayMode(sdl, &mode) != 0 || SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(sdl, 0);
        return false;
    }
    SDL_SetWindowSize(sdl, mode.w, mode.h);
    SDL_SetWindowPosition(sdl, 0, 0);
    fullScreen = true;
    return true;
}

void CNativeWindow::Destroy()
{
    if (!window)
        return;
    // Cursor visibility belongs to SDL as a whole and would outlast the window, so a hidden cursor
    // is brought back here. Grab is released while the handle is still valid.
    SDL_SetWindowGrab(AsSdl(window), SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(AsSdl(window));
    window = nullptr;
    windowId = 0;
    fullScreen = false;
}

bool CNativeWindow::SetMode(std::uint32_t width, std::uint32_t height, bool wantFullScreen)
{
    if (!window)
        return false;
    SDL_Window* sdl = AsSdl(window);
    if (wantFullScreen) {
        if (EnterFullScreen(width, height))
            return true;
        // No such mode: stay windowed at the asked size rather than a wrong full screen.
        SDL_SetWindowSize(sdl, ToSdlSize(width), ToSdlSize(height));
        return false;
    }
    if (fullScreen) {
        // Full screen is left before the resize, so that the new size applies to a windowed client
        // area.
        SDL_SetWindowFullscreen(sdl, 0);
        fullScreen = false;
    }
    SDL_SetWindowSize(sdl, ToSdlSize(width), ToSdlSize(height));
    return true;
}

void CNativeWindow::SetGrab(bool grab)
{
    if (window)
        SDL_SetWindowGrab(AsSdl(window), grab ? SDL_TRUE : SDL_FALSE);
}

void CNativeWindow::SetCursorVisible(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void CNativeWindow::GetClientSize(std::uint32_t& width, std::uint32_t& height) const
{
    // Without a window the size comes out as 0 x 0.
    int w = 0;
    int h = 0;
    if (window)
        SDL_GetWindowSize(AsSdl(window), &w, &h);
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
}

void CNativeWindow::GetPosition(int& x, int& y) const
{
    x = 0;
    y = 0;
    if (window)
        SDL_GetWindowPosition(AsSdl(window), &x, &y);
}

// Loops until an event means something to the caller, so false says that SDL's queue is empty and
// not merely that one event was uninteresting. A pending termination request goes ahead of the
// queue.
bool CNativeWindow::PollEvent(SWindowEvent& event)
{
    // The exchange reads and clears in one step, so a raised flag gives one CloseRequested and a
    // signal arriving in between is not lost.
    if (terminationRequested.exchange(false, std::memory_order_relaxed)) {
        event = SWindowEvent{};
        event.kind = SWindowEvent::EKind::CloseRequested;
        return true;
    }
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl)) {
        // The caller may reuse one event object; an older input count must not survive into a
        // window event.
        event.messageCount = 0;
        if (sdl.type == SDL_QUIT) {
            event.kind = SWindowEvent::EKind::Quit;
            return true;
        }
        if (sdl.type == SDL_WINDOWEVENT) {
            if (sdl.window.windowID != windowId)
                continue;
            // The input layer keeps the cursor and the held keys from these
            // too (leaving the window, focus loss).
            TranslateInputEvent(sdl, nullptr, 0);
            switch (sdl.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                event.kind = SWindowEvent::EKind::CloseRequested;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                event.kind = SWindowEvent::EKind::FocusGained;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                event.kind = SWindowEvent::EKind::FocusLost;
                return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                event.kind = SWindowEvent::EKind::Resized;
                event.width = static_cast<std::uint32_t>(sdl.window.data1 < 0 ? 0 : sdl.window.data1);
                event.height = static_cast<std::uint32_t>(sdl.window.data2 < 0 ? 0 : sdl.window.data2);
                return true;
            default:
                // Inside the switch this continues the while loop, so an uninteresting window
                // event leads on to the next one.
                continue;
            }
        }
        const int count = TranslateInputEvent(sdl, event.messages, SWindowEvent::kMaxMessages);
        // Zero messages means the event had nothing to report, and the loop goes on to the next.
        if (count > 0) {
            event.kind = SWindowEvent::EKind::Input;
            event.messageCount = count;
            return true;
        }
    }
    return false;
}

void InstallTerminationHandler()
{
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume by themselves instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool WasTerminationRequested()
{
    // A plain look that leaves the flag up; PollEvent is what consumes it.
    return terminationRequested.load(std::memory_order_relaxed);
}

void SetTerminationRequested(bool requested)
{
    terminationRequested.store(requested, std::memory_order_relaxed);
}

} // namespace Platform
