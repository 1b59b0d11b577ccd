/*
 * Brings the process-wide services up and down by handing one ordered table of start and stop
 * functions to a service chain. The file-system step does more than create its service: it also
 * checks that the mounted packs hold the first file the game needs, and if not, composes one line
 * about the folders searched. That line is kept in dataProblem, where GetCoreServicesProblem finds
 * it after the failed start.
 */
#include "app/CoreServices.h"

#include "anim/Animation.h"
#include "app/ProfilerSteps.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/Rasterizer.h"
#include "net/Sockets.h"
#include "net/SteamPlatform.h"
#include "net/WebRequests.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The first file the start reads; without it nothing further can work.
constexpr const char* kFirstDataFile = "Shaders/Deferred.vs";
const char* const kDataFolders[] = {kDataCommonFolder, kDataPlatformFolder, kDataLinuxFolder};

// Written by CheckGameData and emptied whenever the file-system step starts.
std::string dataProblem;

// What a data folder holds, for the line that says why no pack is there.
std::string DescribeDataFolder(const std::filesystem::path& root, const char* folder, const CFileSystem& files)
{
    // The error-code forms of the file-system calls are used here, so an unreadable folder ends
    // the search instead of throwing.
    std::error_code error;
    const std::filesystem::path path = root / folder;
    if (!std::filesystem::is_directory(path, error))
        return "";
    std::vector<std::string> packs;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != std::string(".") + kPackExtension)
            continue;
        const std::string name = it->path().filename().string();
        bool mounted = false;
        // Packs are matched by file name alone, without their folder. One that lies on the disk
        // but is not among the mounted archives is marked as dropped.
        for (std::size_t i = 0; i < files.GetArchiveCount(); ++i)
            mounted = mounted || std::filesystem::path(files.GetArchive(i)->GetPath()).filename() == name;
        packs.push_back(name + (mounted ? "" : " (dropped)"));
    }
    // Directory order is unspecified; sorting makes the message the same on each run.
    std::sort(packs.begin(), packs.end());
    std::string text = std::string(folder) + (packs.empty() ? " holds no ." + std::string(kPackExtension) + " file" : " holds ");
    for (std::size_t i = 0; i < packs.size(); ++i)
        text += (i ? ", " : "") + packs[i];
    return text;
}

// After mounting: the packs hold what the game reads first, or one line says
// which folder was searched and what it held.
bool CheckGameData(const CFileSystem& files)
{
    if (files.IsInPack(kFirstDataFile))
        return true;
    std::error_code error;
    // An empty data root means the current folder. The message gets the full path, since "." would
    // tell the user nothing.
    std::filesystem::path root = std::filesystem::absolute(files.GetDataRoot().empty() ? "." : files.GetDataRoot(), error);
    root = root.lexically_normal();
    std::string found;
    for (const char* folder : kDataFolders) {
        const std::string text = DescribeDataFolder(root, folder, files);
        if (!text.empty())
            found += (found.empty() ? "" : "; ") + text;
    }
    // Normalizing "/games/." leaves "/games/", so the last slash is cut off. The size test spares
    // the root folder "/" itself.
    std::string rootText = root.string();
    if (rootText.size() > 1 && rootText.back() == '/')
        rootText.pop_back();
    // Three cases: none of the folders exists, folders exist but no pack was mounted, or packs
    // were mounted without the first file.
    if (found.empty()) {
        dataProblem = "no data pack in " + rootText + ": it has no " + kDataCommonFolder + ", " + kDataPlatformFolder +
                      " or " + kDataLinuxFolder + " folder (+data_root names the folder that holds " +
                      kDataCommonFolder + ")";
    } else if (files.GetArchiveCount() == 0) {
        dataProblem = "no data pack in " + rootText + ": " + found;
    } else {
        dataProblem = std::string("the data packs in ") + rootText + " hold no " + kFirstDataFile + ": " + found;
    }
    return false;
}

bool StartFileSystem()
{
    dataProblem.clear();
    if (!CreateFileSystem(kDataVersion))
        return false;
    if (CheckGameData(*GetFileSystem()))
        return true;
    // The check failed after the file system was created, so it is taken down here and a false
    // result leaves none behind. The message is a separate string and survives.
    DestroyFileSystem();
    return false;
}

bool StartRasterizer()
{
    return Engine::CreateRasterizer();
}

// The order is the start order. A step's name is also the text StartCoreServices reports when that
// step fails.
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

// The reported name is a string literal from the table, so it stays valid after the services stop.
// A null failedStep is allowed.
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

// The pointer is into dataProblem and holds only until the next start changes that string.
const char* GetCoreServicesProblem()
{
    return dataProblem.c_str();
}
