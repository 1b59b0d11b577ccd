#pragma once
// One rasterizer with all its managers on the recording device, started once
// for a whole fuzzing run: loaders of device resources need one.

#include "app/EntryPoint.h"
#include "core/files/FileSystem.h"
#include "engine/device/DisplaySettings.h"
#include "engine/device/Rasterizer.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/support/HeadlessWindow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzSupport {

// The build's content, found as the game finds it (beside the executable or
// one folder up), so that a copied build runs too; FJT_DATA_ROOT overrides.
inline std::string FindContentRoot()
{
    const char* root = std::getenv("FJT_DATA_ROOT");
    if (root && *root)
        return root;
    return FindDataRoot(0, nullptr, Platform::GetExecutableFolder());
}

inline Engine::CRasterizer* StartRecordingRasterizer()
{
    static TestSupport::CHeadlessWindow window;
    Platform::SetMessageBoxHeadless(true);
    // The material types check for their shader sources: the build's own content.
    if (!GetFileSystem() && CreateFileSystem(CFileSystem::kDataVersion)) {
        GetFileSystem()->SetDataRoot(FindContentRoot());
        GetFileSystem()->Init(CFileSystem::kDataVersion);
    }
    Platform::Gfx::SetSystemFactory([] { return Platform::Gfx::CreateSystem(Platform::Gfx::EBackend::Recording); });
    Engine::SRasterizerSettings settings;
    settings.window = &window;
    if (!Engine::CreateRasterizer() || !Engine::GetRasterizer()->Init(settings)) {
        std::fprintf(stderr, "no rasterizer: is the built content (DataCommon/) beside bin/, or FJT_DATA_ROOT set?\n");
        __builtin_trap();
    }
    return Engine::GetRasterizer();
}

} // namespace FuzzSupport
