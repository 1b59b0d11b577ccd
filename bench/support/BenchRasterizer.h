#pragma once
// The rasterizer on surfaceless GL over the content in the working folder, for
// benchmarks run from the build tree.

#include "core/files/FileSystem.h"
#include "engine/device/DisplaySettings.h"
#include "engine/device/Rasterizer.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <cstdio>

namespace Bench {

// The started rasterizer; null, with a note on stderr where the device did
// not start. StopRasterizer takes down what it made, also after a failure.
inline Engine::CRasterizer* StartRasterizer(Engine::IWindow& window, std::uint32_t width, std::uint32_t height)
{
    namespace Gfx = Platform::Gfx;
    Platform::SetMessageBoxHeadless(true);
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return nullptr;
    GetFileSystem()->SetDataRoot(".");
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    Gfx::SetSystemFactory([] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); });
    if (!Engine::CreateRasterizer())
        return nullptr;
    Engine::SRasterizerSettings settings;
    settings.window = &window;
    settings.displayMode = ::SDisplayMode(width, height, 11);
    if (!Engine::GetRasterizer()->Init(settings)) {
        std::fprintf(stderr, "no rasterizer: run from the build tree, on a machine with EGL\n");
        return nullptr;
    }
    return Engine::GetRasterizer();
}

inline void StopRasterizer()
{
    Engine::DestroyRasterizer();
    Platform::Gfx::SetSystemFactory(nullptr);
    DestroyFileSystem();
}

} // namespace Bench
