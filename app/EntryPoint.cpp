#include "app/EntryPoint.h"

#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/CoreServices.h"
#include "app/MainApp.h"
#include "app/Window.h"
#include "core/TextTable.h"
#include "core/files/FileSystem.h"
#include "core/input/InputManager.h"
#include "core/math/Timer.h"
#include "engine/device/Rasterizer.h"
#include "net/StartRequests.h"
#include "net/SteamPlatform.h"
#include "platform/CrashHandler.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "platform/steam/SteamApi.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool HasDataFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_directory(folder / "DataCommon", error) ||
           std::filesystem::is_directory(folder / "DataPC", error);
}

bool EnterDataRoot(const std::string& root)
{
    std::error_code error;
    std::filesystem::current_path(root, error);
    if (error) {
        std::fprintf(stderr, "cannot enter the data folder %s: %s\n", root.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

SDisplayInfo ReadDisplayInfo()
{
    SDisplayInfo info;
    if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer()) {
        info.desktop = rasterizer->GetDesktopMode();
        info.modes = rasterizer->GetDisplayModes();
    }
    return info;
}

void ReportFailedStart(const char* step)
{
    std::string text = "The game could not start: ";
    text += step ? step : "an unknown step";
    text += " failed.";
    Platform::ShowMessageBox("Full Juvo Tavorak", text.c_str());
}

void RunFrameLoop(CMainApp& app, CWindow& window, CTimer& timer, std::uint32_t maxFrames)
{
    int status = CMainApp::kKeepRunning;
    std::uint32_t frames = 0;
    while (status == CMainApp::kKeepRunning) {
        const bool keep = window.PumpMessages();
        const float dt = timer.GetDeltaSeconds(true);
        status = app.Update(dt);
        if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer()) {
            if (rasterizer->IsDeviceLost()) {
                if (rasterizer->BeginScene())
                    rasterizer->EndScene();
            } else if (rasterizer->BeginScene()) {
                app.Render();
                rasterizer->EndScene();
            }
            rasterizer->Present();
        }
        if (!keep)
            status = CMainApp::kStop;
        if (maxFrames != 0 && ++frames >= maxFrames)
            status = CMainApp::kStop;
    }
}

} // namespace

std::string FindDataRoot(int argc, const char* const* argv, const std::string& executableFolder)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && argv[i + 1] && std::string(argv[i]) == "+data_root")
            return argv[i + 1];
    std::filesystem::path folder = std::filesystem::path(executableFolder.empty() ? "." : executableFolder);
    folder = folder.lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path(); // "bin/" names the folder "bin"
    if (HasDataFolder(folder))
        return folder.string();
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && HasDataFolder(parent))
        return parent.string();
    return folder.string();
}

int RunGame(int argc, const char* const* argv)
{
    SStartupSettings settings;
    CTimer timer;
    timer.Reset();
    const char* failed = nullptr;

    // SIGINT and SIGTERM close the window; the loop then ends and shuts down.
    Platform::InstallTerminationHandler();
    bool ok = EnterDataRoot(FindDataRoot(argc, argv, Platform::GetExecutableFolder()));
    if (!ok)
        failed = "entering the data folder";
    // Prepared now: the crash handler must not allocate or look anything up.
    Platform::InstallCrashHandler(Platform::GetUserDataFolder(), kDataVersion);
    const bool video = Platform::InitVideo();

    if (ok)
        ok = StartCoreServices(&failed);
    if (ok) {
        ReadNetworkConfig(settings, ReadDisplayInfo());
        // Without a Steam client the game's own language is the one it reports.
        std::string language = LanguageNameFromNumber(settings.language);
        for (char& c : language)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        Platform::Steam::SetGameLanguage(language);
    }
    if (ok) {
        ok = CreateTextTable();
        if (ok && GetTextTable())
            GetTextTable()->Load(settings.language);
        if (!ok)
            failed = "the text table";
    }
    SCommandLineResult commandLine;
    if (ok) {
        const std::string line = CCommandLine::Join(argc, argv);
        commandLine = ParseCommandLine(line.c_str(), IsSteamRunning(), GetStartRequests());
        settings.maxFrames = commandLine.maxFrames;
    }
    CWindow* window = nullptr;
    if (ok) {
        window = new CWindow();
        bool fellBack = false;
        const SDisplayMode fallback(1280, 720, settings.displayMode.format);
        ok = video && window->Create(CWindow::kTitle, settings.fullScreen != 0, settings.displayMode, fallback,
                                     fellBack);
        if (!ok)
            failed = "opening the window";
        if (ok && fellBack) {
            settings.fullScreen = 0;
            settings.displayMode = fallback;
        }
    }
    CMainApp& app = GetMainApp();
    if (ok) {
        settings.window = window;
        settings.finalTextures = commandLine.finalTextures ? 1 : 0;
        ok = app.Init(settings);
        if (!ok)
            failed = app.GetFailedStep();
    }
    if (ok) {
        ok = app.AttachProfiler(settings);
        if (!ok)
            failed = app.GetFailedStep();
    }
    if (ok)
        window->UpdateCursorClip();
    if (ok) {
        if (CInputManager* input = GetInputManager())
            input->SetWindow(window->GetHandle());
    }
    if (ok)
        RunFrameLoop(app, *window, timer, settings.maxFrames);
    else
        ReportFailedStart(failed);

    app.Shutdown();
    delete window;
    DestroyTextTable();
    StopCoreServices();
    if (video)
        Platform::ShutdownVideo();
    return ok ? 0 : 1;
}
