#include "app/CoreServices.h"

#include "anim/Animation.h"
#include "app/Standins.h"
#include "app/ProfilerSteps.h"
#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/Rasterizer.h"
#include "net/Sockets.h"
#include "net/SteamPlatform.h"
#include "net/WebRequests.h"

namespace {

bool StartFileSystem()
{
    return CreateFileSystem(kDataVersion);
}

bool StartRasterizer()
{
    return Engine::CreateRasterizer();
}

const SServiceStep kCoreServiceSteps[] = {
    {"the platform file layer", &InitFileSystemPlatform, &ShutdownFileSystemPlatform},
    {"the socket layer", &InitSockets, &ShutdownSockets},
    {"the file-system flag", &CreateFileSystemFlag, &DestroyFileSystemFlag},
    {"the memory manager", &CreateMemoryManager, &DestroyMemoryManager},
    {"the file system", &StartFileSystem, &DestroyFileSystem},
    {"the profiler", &StartProfiler, &StopProfiler},
    {"the web-request library", &InitWebRequests, &ShutdownWebRequests},
    {"the animation system", &InitAnimation, &ShutdownAnimation},
    {"the Steam platform", &CreateSteamPlatform, &DestroySteamPlatform},
    {"the graphics system", &StartRasterizer, nullptr},
};

CServiceChain coreChain(kCoreServiceSteps, sizeof kCoreServiceSteps / sizeof kCoreServiceSteps[0]);

} // namespace

const SServiceStep* GetCoreServiceSteps(std::size_t& count)
{
    count = sizeof kCoreServiceSteps / sizeof kCoreServiceSteps[0];
    return kCoreServiceSteps;
}

bool StartCoreServices(const char** failedStep)
{
    const bool ok = coreChain.Start();
    if (failedStep)
        *failedStep = ok ? nullptr : coreChain.GetFailedStep()->name;
    return ok;
}

void StopCoreServices()
{
    coreChain.Stop();
}
