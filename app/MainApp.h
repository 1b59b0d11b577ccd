#pragma once
// The application object: creates the services that need the window and the
// settings in a fixed order, forwards each frame's update and render to them
// in a fixed order, and undoes everything at shutdown (safe to run twice).

#include "app/AppServices.h"
#include "app/StartupSettings.h"
#include "core/input/InputEvent.h"
#include "frontend/FrontEndServices.h"
#include "game/session/GameSettings.h"
#include "net/SteamCallback.h"

#include <cstdint>

class CClient;
class CScene;
class CPreloadList;

class CMainApp : public IInputReceiver, public IFrontEndApplication {
public:
    static constexpr int kKeepRunning = 5;
    static constexpr int kStop = 0;
    static constexpr float kMaxFrameSeconds = 0.25f;

    explicit CMainApp(IAppServices* services = nullptr);
    ~CMainApp() override;
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;

    bool Init(const SStartupSettings& settings);
    void Shutdown();
    int Update(float deltaSeconds);
    void Render();
    bool AttachProfiler(const SStartupSettings& settings);

    bool StartServer(bool singlePlayer, bool directAddress, std::uint16_t directPort, std::uint16_t serverPort,
                     std::uint16_t masterServerUpdaterPort, int maxPlayers, int serverOption, const char* name,
                     bool lobbyMode, const SGameSettings& gameSettings);
    void StopServer();
    void SuspendServer();
    void ResumeServer();
    bool ApplyDisplayMode(const SDisplayMode& mode, bool fullScreen, bool verticalSync, bool resizeWindow) override;
    // ConfigPC.cfg in the file system's base folder (the save folder).
    bool SaveOptions(const SOptionsConfig& values) override;

    bool OnInputEvent(const SInputEvent& event) override;
    void OnOverlayActivated(const SGameOverlayActivated* data);

    CClient* GetClient() const { return client; }
    // The list of the phase (0 or 1), null before Init made them.
    const CPreloadList* GetPreloadList(int phase) const;
    const SStartupSettings& GetSettings() const { return settings; }
    bool IsStarted() const { return started; }
    // The step that stopped Init, null when none did.
    const char* GetFailedStep() const { return failedStep; }
    // The menu mode's scene while the menus are up, else null.
    CScene* GetMenuScene();

    // Values the front end reads.
    std::uint16_t GetServerPort() const override { return settings.serverPort; }
    std::uint16_t GetMasterServerUpdaterPort() const override { return settings.masterServerUpdaterPort; }
    const SIPv4SockAddr& GetDirectServerAddress() const override { return settings.directServerAddress; }

private:
    bool Step(bool ok, const char* name);
    void ReportClientState();

    IAppServices* services;
    bool started = false;
    CClient* client = nullptr;
    CPreloadList* preloadLists = nullptr; // two: phase 1 and phase 2
    bool receivingInput = false;
    SStartupSettings settings;
    CSteamCallback<CMainApp, SGameOverlayActivated, kGameOverlayActivatedCallback> overlayCallback;
    const char* failedStep = nullptr;
    std::int32_t reportedClientState = -1;
};

// The application object of the process.
CMainApp& GetMainApp();
