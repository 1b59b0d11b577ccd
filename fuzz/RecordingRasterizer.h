#pragma once
// One rasterizer with all its managers on the recording device, started once
// for a whole fuzzing run: loaders of device resources need one.

#include "engine/device/DisplaySettings.h"
#include "engine/device/Rasterizer.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace FuzzSupport {

class CNoWindow final : public Engine::IWindow {
public:
    bool SetMode(std::uint32_t, std::uint32_t, bool) override { return true; }
    void UpdateCursorClip() override {}
    void ReleaseCursor() override {}
    void* GetHandle() const override { return nullptr; }
};

inline Engine::CRasterizer* StartRecordingRasterizer()
{
    static CNoWindow window;
    Platform::SetMessageBoxHeadless(true);
    Platform::Gfx::SetSystemFactory([] { return Platform::Gfx::CreateSystem(Platform::Gfx::EBackend::Recording); });
    Engine::SRasterizerSettings settings;
    settings.window = &window;
    if (!Engine::CreateRasterizer() || !Engine::GetRasterizer()->Init(settings))
        __builtin_trap();
    return Engine::GetRasterizer();
}

} // namespace FuzzSupport
