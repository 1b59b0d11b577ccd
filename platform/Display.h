#pragma once
// The displays' modes as SDL reports them. Under the offscreen video driver,
// which has no real display, the desktop mode is offered with 1280x720 and
// 1920x1080 so that windowed and full-screen code paths still have choices.

#include <cstdint>
#include <vector>

namespace Platform {

struct SDisplayModeInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    std::uint32_t bitsPerPixel = 32;
};

// Display 0. False when video cannot start or the display cannot be read.
bool GetDesktopDisplayMode(SDisplayModeInfo& mode);
bool GetDisplayModes(std::vector<SDisplayModeInfo>& modes);

} // namespace Platform
