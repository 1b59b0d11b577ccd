#pragma once
// The game started inside the test process the way the entry point starts
// it (data root, core services, configuration, texts, window, application),
// so that a test can act between a frame's update and its render and read
// the back buffer before the frame is presented. Header only: the folder's
// test programs are made of its *Test.cpp files.

#include "app/Config.h"
#include "app/CoreServices.h"
#include "app/MainApp.h"
#include "app/Window.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/support/Png.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace ContentTest {

class CGameHarness {
public:
    // The save folder is a fresh one under scratch, holding configPC as its
    // ConfigPC.cfg when that is not empty.
    CGameHarness(const std::filesystem::path& scratch, const std::string& configPC);
    ~CGameHarness();
    CGameHarness(const CGameHarness&) = delete;
    CGameHarness& operator=(const CGameHarness&) = delete;

    // Empty when the start succeeded, else the step that failed.
    const std::string& GetFailure() const { return failure; }

    // One frame with the given time step: the update, beforeRender (queue
    // debug drawing here), the application's render, afterRender (still inside
    // the scene), the end of the scene and the present. With image set, the
    // back buffer is read just before the present.
    bool RunFrame(float seconds, TestSupport::SImage* image = nullptr, const std::function<void()>& beforeRender = {},
                  const std::function<void()>& afterRender = {});

private:
    std::filesystem::path previousFolder;
    std::string previousHome;
    bool hadHome = false;
    bool video = false;
    bool services = false;
    bool textTable = false;
    CWindow* window = nullptr;
    std::string failure;
};

inline CGameHarness::CGameHarness(const std::filesystem::path& scratch, const std::string& configPC)
{
    Platform::SetMessageBoxHeadless(true);
    // The game finds its save folder through XDG_DATA_HOME and its data root
    // as the working folder; both are put back by the destructor.
    if (const char* home = std::getenv("XDG_DATA_HOME")) {
        hadHome = true;
        previousHome = home;
    }
    const std::filesystem::path home = scratch / "home";
    std::filesystem::create_directories(home / "Quarnel/Full Juvo Tavorak");
    if (!configPC.empty())
        WriteFile(home / "Quarnel/Full Juvo Tavorak/ConfigPC.cfg", configPC);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::error_code error;
    previousFolder = std::filesystem::current_path(error);
    std::filesystem::current_path(FJT_BINARY_DIR, error);
    if (error) {
        failure = "entering the data root";
        return;
    }

    video = Platform::InitVideo();
    const char* failed = nullptr;
    services = StartCoreServices(&failed);
    if (!services) {
        failure = failed ? failed : "the core services";
        return;
    }
    SStartupSettings settings;
    SDisplayInfo display;
    if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer()) {
        display.desktop = rasterizer->GetDesktopMode();
        display.modes = rasterizer->GetDisplayModes();
    }
    ReadNetworkConfig(settings, display);
    textTable = CreateTextTable();
    if (!textTable) {
        failure = "the text table";
        return;
    }
    GetTextTable()->Load(static_cast<int>(settings.language));

    window = new CWindow();
    bool fellBack = false;
    const SDisplayMode fallback(1280, 720, settings.displayMode.format);
    if (!video || !window->Create(CWindow::kTitle, settings.fullScreen != 0, settings.displayMode, fallback, fellBack)) {
        failure = "opening the window";
        return;
    }
    if (fellBack) {
        settings.fullScreen = 0;
        settings.displayMode = fallback;
    }
    settings.window = window;
    CMainApp& app = GetMainApp();
    if (!app.Init(settings) || !app.AttachProfiler(settings)) {
        failure = app.GetFailedStep() ? app.GetFailedStep() : "the application";
        return;
    }
}

inline CGameHarness::~CGameHarness()
{
    GetMainApp().Shutdown();
    delete window;
    if (textTable)
        DestroyTextTable();
    if (services)
        StopCoreServices();
    if (video)
        Platform::ShutdownVideo();
    std::error_code error;
    if (!previousFolder.empty())
        std::filesystem::current_path(previousFolder, error);
    if (hadHome)
        setenv("XDG_DATA_HOME", previousHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

inline bool CGameHarness::RunFrame(float seconds, TestSupport::SImage* image, const std::function<void()>& beforeRender,
                                   const std::function<void()>& afterRender)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (!failure.empty() || !rasterizer || !window)
        return false;
    window->PumpMessages();
    CMainApp& app = GetMainApp();
    const bool keepRunning = app.Update(seconds) == CMainApp::kKeepRunning;
    if (beforeRender)
        beforeRender();
    if (!rasterizer->BeginScene())
        return false;
    app.Render();
    if (afterRender)
        afterRender();
    rasterizer->EndScene();
    bool read = true;
    if (image) {
        Platform::Gfx::IDevice* device = rasterizer->GetDevice();
        image->width = rasterizer->GetBackBufferWidth();
        image->height = rasterizer->GetBackBufferHeight();
        image->pixels.assign(std::size_t(image->width) * image->height, 0);
        const Platform::Gfx::SurfaceId surface = device->GetRenderTarget(0);
        const Platform::Gfx::SRect rect{0, 0, static_cast<std::int32_t>(image->width),
                                        static_cast<std::int32_t>(image->height)};
        read = surface != Platform::Gfx::SurfaceId::None &&
               device->ReadSurface(surface, rect, image->pixels.data(), image->width * 4);
        device->ReleaseSurface(surface);
    }
    rasterizer->Present();
    return keepRunning && read;
}

} // namespace ContentTest
