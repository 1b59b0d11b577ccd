/*
 * Reads the modes of SDL's display 0 and converts them to SDisplayModeInfo. Both queries hold
 * SDL's video through a CVideoScope for the length of the call, so a caller need not have started
 * video first. SDL's answer passes through FromSdl, which turns negative sizes and rates into 0.
 * The list query builds its own short list under the offscreen driver.
 */
#include "platform/Display.h"

#include <SDL.h>

#include <cstring>
#include <utility>

namespace Platform {

namespace {

// Keeps SDL's video running for the length of one query; counted by SDL.
class CVideoScope {
public:
    CVideoScope() : ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~CVideoScope()
    {
        // A failed init took no reference, so quitting here would release one held by other code.
        if (ok)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok;
};

bool IsOffscreenDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") == 0;
}

SDisplayModeInfo FromSdl(const SDL_DisplayMode& mode)
{
    SDisplayModeInfo info;
    info.width = mode.w > 0 ? static_cast<std::uint32_t>(mode.w) : 0;
    info.height = mode.h > 0 ? static_cast<std::uint32_t>(mode.h) : 0;
    info.refreshRate = mode.refresh_rate > 0 ? static_cast<std::uint32_t>(mode.refresh_rate) : 0;
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // X8R8G8B8 counts as 24 bits in SDL and is passed on as 32; an unknown format counts as 0 and
    // becomes 32 too, while 16 stays 16.
    info.bitsPerPixel = bits == 24 ? 32 : static_cast<std::uint32_t>(bits > 0 ? bits : 32);
    return info;
}

} // namespace

bool GetDesktopDisplayMode(SDisplayModeInfo& mode)
{
    CVideoScope video;
    if (!video.ok)
        return false;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    mode = FromSdl(desktop);
    return true;
}

bool GetDisplayModes(std::vector<SDisplayModeInfo>& modes)
{
    modes.clear();
    CVideoScope video;
    if (!video.ok)
        return false;
    if (IsOffscreenDriver()) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
            return false;
        modes.push_back(FromSdl(desktop));
        for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
            // Copying the desktop entry gives the added sizes its refresh rate and depth.
            SDisplayModeInfo extra = modes.front();
            extra.width = width;
            extra.height = height;
            modes.push_back(extra);
        }
        return true;
    }
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back(FromSdl(mode));
    }
    return true;
}

} // namespace Platform
