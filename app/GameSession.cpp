/*
 * Brings the game up step by step, runs its frames and takes it down again. Start threads one ok
 * flag through its steps, so the first failure skips the steps that depend on it and leaves its
 * name for GetFailedStep. The started flag is set before the first step, which lets Stop clean up
 * after a partial start as well as a full one. The running flag is set only by a complete start,
 * and Update, Render and Present do no work without it.
 */
#include "app/GameSession.h"

#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/CoreServices.h"
#include "app/EntryPoint.h"
#include "app/MainApp.h"
#include "app/ProfilerSteps.h"
#include "app/Window.h"
#include "core/TextTable.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "net/StartRequests.h"
#include "net/SteamPlatform.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "platform/steam/SteamApi.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A "+frame_stats" report's frames.
constexpr std::uint32_t kFrameStatsReportFrames = 100;

// Changes the working directory of the whole process, so relative paths used afterwards resolve
// against the data root. RunGame loads its script before this point, so a relative script path
// still refers to the directory the process was launched from.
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

} // namespace

CGameSession::~CGameSession()
{
    Stop();
}

bool CGameSession::Start(int argc, const char* const* argv)
{
    Stop();
    settings = SStartupSettings();
    failed = nullptr;
    // Must come before the first step: Stop returns at once while this is false, and a failed
    // start would then leave its pieces standing.
    started = true;
    bool ok = EnterDataRoot(FindDataRoot(argc, argv, Platform::GetExecutableFolder()));
    if (!ok)
        failed = "entering the data folder";
    // Tried even when the data folder could not be entered. The result is kept because it decides
    // whether a window can be opened and whether Stop has video to shut down.
    video = Platform::InitVideo();

    if (ok)
        ok = StartCoreServices(&failed);
    if (ok) {
        ReadNetworkConfig(settings, ReadDisplayInfo());
        // Without a Steam client the game's own language is the one it reports.
        std::string language = LanguageNameFromNumber(settings.language);
        // Lowers ASCII capitals only, so "English" would become "english"; other bytes pass
        // unchanged.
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
    // Declared outside the step that fills it because finalTextures is read again once the window
    // exists.
    SCommandLineResult commandLine;
    if (ok) {
        const std::string line = CCommandLine::Join(argc, argv);
        commandLine = ParseCommandLine(line.c_str(), IsSteamRunning(), GetStartRequests());
        settings.maxFrames = commandLine.maxFrames;
        EnableFrameStats(commandLine.frameStats ? kFrameStatsReportFrames : 0);
    }
    if (ok) {
        window = new CWindow();
        bool fellBack = false;
        // Only the size is replaced; the pixel format stays the configured one.
        const SDisplayMode fallback(1280, 720, settings.displayMode.format);
        ok = video && window->Create(CWindow::kTitle, settings.fullScreen != 0, settings.displayMode, fallback,
                                     fellBack);
        if (!ok)
            failed = "opening the window";
        // The settings have to match the window that was really opened, because the application's
        // Init passes them on to the graphics device.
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
    if (ok) {
        window->UpdateCursorClip();
        // The input manager is created by the application's Init, so it can be given the window
        // only now.
        if (CInputManager* input = GetInputManager())
            input->SetWindow(window->GetHandle());
    }
    running = ok;
    return ok;
}

bool CGameSession::PumpMessages()
{
    return window && window->PumpMessages();
}

int CGameSession::Update(float seconds)
{
    if (!running)
        return CMainApp::kStop;
    return GetMainApp().Update(seconds);
}

void CGameSession::Render()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (!running || !rasterizer)
        return;
    // A lost device only clears; the application renders again once it is back.
    const bool lost = rasterizer->IsDeviceLost();
    // EndScene is paired with a BeginScene that succeeded; a scene that did not begin is skipped
    // entirely.
    if (rasterizer->BeginScene()) {
        if (!lost)
            GetMainApp().Render();
        rasterizer->EndScene();
    }
}

void CGameSession::Present()
{
    if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer(); running && rasterizer)
        rasterizer->Present();
}

int CGameSession::RunFrame(float seconds)
{
    // Rendering and presenting go ahead even when the status asks to stop, so the last frame is
    // completed before the caller sees it.
    const int status = Update(seconds);
    Render();
    Present();
    return status;
}

void CGameSession::Stop()
{
    if (!started)
        return;
    // The application holds the window's pointer in its settings, so it is shut down before the
    // window is deleted. Texts, core services and video follow, in the reverse of the order in
    // which Start brought them up.
    GetMainApp().Shutdown();
    delete window;
    window = nullptr;
    DestroyTextTable();
    StopCoreServices();
    if (video)
        Platform::ShutdownVideo();
    video = false;
    running = false;
    started = false;
}
