#pragma once
// Stand-in for the parts of the rasterizer that textures, shaders and frame
// buffers call, until engine/device/Rasterizer.h lands: the device, the two
// texture capability flags, the back-buffer size, the texture manager and the
// engine format table. Goes away when the real rasterizer does this.

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace Engine {

class CTextureManager;

class CRasterizer {
public:
    explicit CRasterizer(Platform::Gfx::IDevice* device = nullptr) : device(device) {}
    CRasterizer(const CRasterizer&) = delete;
    CRasterizer& operator=(const CRasterizer&) = delete;

    Platform::Gfx::IDevice* GetDevice() const { return device; }
    bool SupportsNullRenderTarget() const { return nullRenderTarget; }
    bool SupportsNonPow2Conditional() const { return nonPow2Conditional; }
    std::uint32_t GetBackBufferWidth() const { return backBufferWidth; }
    std::uint32_t GetBackBufferHeight() const { return backBufferHeight; }
    CTextureManager* GetTextureManager() const { return textureManager; }

    void SetDevice(Platform::Gfx::IDevice* newDevice) { device = newDevice; }
    void SetCapabilities(bool nullTarget, bool nonPow2) { nullRenderTarget = nullTarget, nonPow2Conditional = nonPow2; }
    void SetBackBufferSize(std::uint32_t width, std::uint32_t height) { backBufferWidth = width, backBufferHeight = height; }
    void SetTextureManager(CTextureManager* manager) { textureManager = manager; }

private:
    Platform::Gfx::IDevice* device;
    bool nullRenderTarget = false;
    bool nonPow2Conditional = false;
    std::uint32_t backBufferWidth = 1280;
    std::uint32_t backBufferHeight = 720;
    CTextureManager* textureManager = nullptr;
};

CRasterizer* GetRasterizer();
void SetRasterizerStandin(CRasterizer* rasterizer);

// The engine's pixel-format codes.
Platform::Gfx::EFormat ToDeviceFormat(std::uint32_t code);
std::uint32_t GetTextureFormatBits(std::uint32_t code);
bool IsDepthFormat(std::uint32_t code);

} // namespace Engine
