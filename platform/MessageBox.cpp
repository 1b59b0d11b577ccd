/*
 * Reports a message on stderr and, where a display seems to be present, in a modal SDL box as
 * well. HasDisplay decides from the forced flag first, then from the environment, so SDL's video
 * need not be running.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {
std::atomic<bool> forcedHeadless{false};

bool HasDisplay()
{
    if (forcedHeadless.load(std::memory_order_relaxed))
        return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}
} // namespace

void SetMessageBoxHeadless(bool headless)
{
    forcedHeadless.store(headless, std::memory_order_relaxed);
}

void ShowMessageBox(const char* title, const char* text)
{
    // Null becomes an empty string, since both fprintf's %s and SDL are handed these pointers.
    title = title ? title : "";
    text = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", title, text);
    if (HasDisplay())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

} // namespace Platform
