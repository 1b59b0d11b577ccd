#pragma once
// Every service call the application object makes, in one interface: the
// real one reaches the process-wide singletons, tests put a recording one in
// its place to check orders and inject failures.

#include "app/StartupSettings.h"

#include <cstdint>

class CAudioManager;
class CClient;
class CMainApp;
class CPreloadList;
class IInputReceiver;
struct SGameSettings;
struct SServerStartValues;

class IAppServices {
public:
    virtual ~IAppServices() = default;

    // Initialisation, in the order CMainApp::Init uses them.
    virtual void InstallCryptoAllocator() = 0;
    virtual void SetNetworkSimulation(float pingSeconds, float packetLossRate, std::uint32_t uploadRate) = 0;
    virtual bool InitNetTransport() = 0;
    virtual bool InitRasterizer(const SStartupSettings& settings) = 0;
    virtual bool CreateAudio(const SAudioSettings& audio) = 0;
    virtual bool CreateInputManager() = 0;
    virtual void SetNotifyConnectionEvents(bool notify) = 0;
    virtual bool CreateGUIManager() = 0;
    virtual bool LoadPreloadPhase(CPreloadList& list, int phase) = 0;
    virtual bool CreateLevelInfoManager() = 0;
    virtual bool CreateDebugApp(CMainApp* application) = 0;
    virtual bool CreateDebugOverlay(CMainApp* application) = 0;
    virtual bool AddInputReceiver(IInputReceiver* receiver) = 0;
    virtual bool CreatePlayerProfile(CMainApp* application) = 0;
    virtual CClient* CreateClient(CMainApp* application) = 0;
    virtual bool StartServerThread(const SServerStartValues& values) = 0;
    virtual bool AttachProfiler(std::uint32_t firstPage) = 0;

    // Per frame.
    virtual void UpdateMemoryManager(float dt) = 0;
    virtual void UpdateFileSystem(float dt) = 0;
    virtual void UpdateProfileStorage(float dt) = 0;
    virtual void UpdateSteam(float dt) = 0;
    virtual void AdvanceFrame() = 0;
    virtual void UpdateAudio(float dt) = 0;
    virtual void UpdateFrameStats(float dt) = 0;
    virtual void UpdateEngine(float dt) = 0;
    virtual void UpdateGUI(float dt) = 0;
    virtual void PollServerEvents() = 0;

    virtual void BeginFrame() = 0;
    virtual void UploadEnvironmentConstants() = 0;
    virtual void SubmitParticles() = 0;
    virtual void SubmitDecals() = 0;
    virtual void RenderGUI() = 0;
    virtual void BuildRenderLists() = 0;
    virtual void RenderFrame() = 0;
    virtual void FlushPrimitives3D() = 0;
    virtual void ApplyPostFilters() = 0;
    virtual void RenderPrimitives2D() = 0;
    virtual void EndFrame() = 0;

    // Display mode changes and pads.
    virtual bool IsRasterizerReady() = 0;
    virtual bool SetDisplayMode(const SDisplayMode& mode, bool fullScreen, bool verticalSync, bool resizeWindow) = 0;
    virtual bool HasGUIManager() = 0;
    virtual bool SetGUIResolution(std::uint32_t width, std::uint32_t height) = 0;
    virtual void AddDisconnectedPad(std::int32_t pad) = 0;
    virtual void RemoveDisconnectedPad(std::int32_t pad) = 0;

    // Shutdown, in the order CMainApp::Shutdown uses them; each tolerates a
    // service that does not exist.
    virtual void StopServerThread() = 0;
    virtual void RemoveInputReceiver(IInputReceiver* receiver) = 0;
    virtual void DestroyPlayerProfile() = 0;
    virtual void DestroyLevelInfoManager() = 0;
    virtual void DestroyDebugApp() = 0;
    virtual void DestroyDebugOverlay() = 0;
    virtual void DestroyGUIManager() = 0;
    virtual void DestroyInputManager() = 0;
    virtual void DestroyAudio() = 0;
    virtual void DestroyRasterizer() = 0;
    virtual void ShutdownNetTransport() = 0;
    virtual void SuspendServer() = 0;
    virtual void ResumeServer() = 0;
};

// The services of the running program.
IAppServices& GetProcessServices();

namespace Engine {
class CEnvironmentManager;
class CPrimitives2D;
class CPrimitives3D;
class CRenderer;
} // namespace Engine

// Accessors of the application layer over the process's singletons; null
// while the service does not exist.
Engine::CPrimitives2D* GetPrimitives2D();
Engine::CPrimitives3D* GetPrimitives3D();
Engine::CRenderer* GetRenderer();
Engine::CEnvironmentManager* GetEnvironmentManager();
// The audio manager's own accessor (audio/AudioManager.h).
CAudioManager* GetAudioManager();
bool CreateAudio(const SAudioSettings& audio);
void ShutdownAudio();
void ShutdownRasterizer();
