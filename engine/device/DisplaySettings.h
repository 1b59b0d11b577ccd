#pragma once
// The records the rasterizer is created from: a display mode, the graphics
// options, the main window as the engine reaches it, and what Init reads of
// the start-up settings.

#include <cstdint>

// A display mode: width, height and an ETextureFormat code.
struct SDisplayMode {
    SDisplayMode() = default;
    SDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t format)
        : width(width), height(height), format(format)
    {
    }
    bool operator==(const SDisplayMode& other) const
    {
        return width == other.width && height == other.height && format == other.format;
    }

    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    std::uint32_t format = 11; // X8R8G8B8
};

struct SGraphicsSettings {
    std::uint32_t forwardPath = 0;
    std::uint32_t ssaoLevel = 3;
    std::uint32_t decalLevel = 3;
    std::uint32_t lightLevel = 3;
    std::uint32_t shadowLevel = 3;
    std::uint8_t motionBlur = 1;
    std::uint8_t edgeAA = 1;
    std::uint8_t bloom = 1;
    std::uint8_t depthOfField = 1;
    std::uint8_t heatDistortion = 1;
    std::uint8_t sunRays = 1;
    std::uint8_t softAlpha = 1;
};

namespace Engine {

// The main window as the rasterizer sees it.
class IWindow {
public:
    virtual ~IWindow() = default;
    virtual bool SetMode(std::uint32_t width, std::uint32_t height, bool fullScreen) = 0;
    virtual void UpdateCursorClip() = 0;
    virtual void ReleaseCursor() = 0;
    // The SDL_Window, made with SDL_WINDOW_OPENGL (null for surfaceless tools).
    virtual void* GetHandle() const = 0;
};

// What CRasterizer::Init takes from the start-up settings.
struct SRasterizerSettings {
    IWindow* window = nullptr; // not owned
    SDisplayMode displayMode;
    SGraphicsSettings graphics;
    bool fullScreen = false;
    bool verticalSync = false;
    bool finalTextures = false;
};

} // namespace Engine
