#pragma once
// The rasterizer on surfaceless GL over the build tree's content (found beside
// the benchmark's bin/ folder).

#include "core/files/FileSystem.h"
#include "engine/device/DisplaySettings.h"
#include "engine/device/Rasterizer.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Bench {

// Creates the global file system over the build tree's DataCommon; false when
// it cannot or finds no pack. DestroyFileSystem undoes it.
inline bool MountBuiltContent()
{
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !CreateFileSystem(CFileSystem::kDataVersion))
        return false;
    GetFileSystem()->SetDataRoot(binary.parent_path().parent_path().string());
    return GetFileSystem()->Init(CFileSystem::kDataVersion) && GetFileSystem()->GetArchiveCount() > 0;
}

// The started rasterizer; null, with a note on stderr where the device did
// not start. StopRasterizer takes down what it made, also after a failure.
inline Engine::CRasterizer* StartRasterizer(Engine::IWindow& window, std::uint32_t width, std::uint32_t height)
{
    namespace Gfx = Platform::Gfx;
    Platform::SetMessageBoxHeadless(true);
    if (!MountBuiltContent())
        return nullptr;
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
