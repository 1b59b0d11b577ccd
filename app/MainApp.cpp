/*
 * Creates the game's services in a set order, passes each frame through them and takes them down
 * again, working through the IAppServices object chosen in the constructor. Init chains its steps
 * on the started flag, so after a failure the remaining guarded steps are skipped and the failed
 * one's name is kept. Update and Render fix the order in which the services and the client run
 * within a frame. Servers are started through StartServer, called either by Init or by the hook it
 * registers for the menus.
 */
#include "app/MainApp.h"

#include "app/Config.h"
#include "app/PreloadList.h"
#include "net/GameMode.h"
#include "client/components/ClientComponentRegistry.h"
#include "core/files/FileSystem.h"
#include "frontend/FrontEndServices.h"
#include "frontend/modes/MenuGameMode.h"
#include "game/components/ClientComponentDefs.h"
#include "net/Client.h"
#include "net/ServerThread.h"

#include <algorithm>
#include <cstdio>

// Null selects the process's own services. The pointer is kept but not owned, and it must stay
// valid until the destructor has run, since that calls Shutdown through it.
CMainApp::CMainApp(IAppServices* services)
    : services(services ? services : &GetProcessServices()), overlayCallback(this, &CMainApp::OnOverlayActivated)
{
}

CMainApp::~CMainApp()
{
    Shutdown();
}

// Records the first failure only, so a later one can't hide the cause. The flag is passed through
// unchanged, so that Init can assign the result to started.
bool CMainApp::Step(bool ok, const char* name)
{
    if (!ok && !failedStep)
        failedStep = name;
    return ok;
}

bool CMainApp::Init(const SStartupSettings& newSettings)
{
    failedStep = nullptr;
    RegisterClientComponents();
    services->InstallCryptoAllocator();
    services->SetNetworkSimulation(newSettings.simulatedPingSeconds, newSettings.simulatedPacketLoss,
                                   newSettings.simulatedUploadRate);
    // The steps below, and later StartServer and SaveOptions, read this copy and not the caller's
    // object.
    settings = newSettings;

    started = Step(services->InitNetTransport(), "the network transport");
    if (started)
        started = Step(services->InitRasterizer(settings), "the graphics device");
    if (started)
        started = Step(services->CreateAudio(settings.audio), "the audio manager");
    if (started) {
        started = Step(services->CreateInputManager(), "the input manager");
        services->SetNotifyConnectionEvents(settings.notifyPadConnections != 0);
    }
    if (started)
        started = Step(services->CreateGUIManager(), "the GUI manager");
    if (started) {
        // Both lists are allocated together but filled at different times: the first before the
        // level information and the debug objects are created, the second after them.
        preloadLists = new CPreloadList[2];
        started = Step(services->LoadPreloadPhase(preloadLists[0], 0), "preload phase 1 (PreloadPhase1.def)");
    }
    if (started)
        started = Step(services->CreateLevelInfoManager(), "the level information");
    if (started)
        started = Step(services->CreateDebugApp(this), "the debug application");
    if (started)
        started = Step(services->CreateDebugOverlay(this), "the debug overlay");
    if (started)
        started = Step(services->LoadPreloadPhase(preloadLists[1], 1), "preload phase 2 (PreloadPhase2.def)");
    if (started) {
        // Not wrapped in Step: a refused registration does not stop the start. The result tells
        // Shutdown whether there is a receiver to remove.
        receivingInput = services->AddInputReceiver(this);
    }
    if (started)
        started = Step(services->CreatePlayerProfile(this), "the player profile");
    // The menus' local survival game starts its server here.
    SetLocalServerStarter([](const SLocalServerStart& values) {
        // The hook captures nothing and finds the application through GetMainApp at the time it is
        // called.
        return GetMainApp().StartServer(values.singlePlayer, values.directAddress, values.directPort,
                                        values.serverPort, values.masterServerUpdaterPort, values.maxPlayers,
                                        values.serverOption, values.name, values.lobbyMode, values.gameSettings);
    });
    // Set even when a step above has failed, like the server hook; Shutdown withdraws both.
    SetFrontEndApplication(this);
    if (started && settings.createClient) {
        client = services->CreateClient(this);
        // The pointer is kept when the client's Init fails, so that Shutdown still deletes it.
        started = Step(client && client->Init(settings.defaultGameMode), "the client");
    }
    if (started && settings.defaultGameMode == MODE_MAIN) {
        // The local server is started before the client begins to connect. It is a single-player
        // server for one player, with lobby mode on and its ports left at 0. If it fails, the
        // client does not connect.
        if (settings.createServer) {
            started = Step(StartServer(true, false, 0, 0, 0, 1, 0, "Single Player Server", true, SGameSettings()),
                           "the local server");
        }
        if (started && client)
            started = Step(client->StartConnecting(), "connecting the client");
    }
    return started;
}

void CMainApp::Shutdown()
{
    // The server thread is told to stop before any of the objects below go away.
    services->StopServerThread();
    delete client;
    client = nullptr;
    if (receivingInput) {
        services->RemoveInputReceiver(this);
        receivingInput = false;
    }
    services->DestroyPlayerProfile();
    services->DestroyLevelInfoManager();
    services->DestroyDebugApp();
    services->DestroyDebugOverlay();
    // The lists give their references back while the managers still exist.
    delete[] preloadLists;
    preloadLists = nullptr;
    SetLocalServerStarter(nullptr);
    // Another object may have registered itself in the meantime, so only this object's own
    // registration is withdrawn.
    if (GetFrontEndApplication() == this)
        SetFrontEndApplication(nullptr);
    // From here on the order is the reverse of Init's: GUI, input, audio, rasterizer and last the
    // network transport.
    services->DestroyGUIManager();
    services->DestroyInputManager();
    services->DestroyAudio();
    services->DestroyRasterizer();
    services->ShutdownNetTransport();
    started = false;
    // Forgets the last state, so that a client made by a later Init has its progress reported
    // afresh.
    reportedClientState = -1;
}

int CMainApp::Update(float deltaSeconds)
{
    // Caps the time step after a stall: 2.0 seconds becomes 0.25, while 0.016 passes unchanged.
    // The services and the client all get the capped value.
    const float dt = std::min(deltaSeconds, kMaxFrameSeconds);
    services->UpdateMemoryManager(dt);
    services->UpdateFileSystem(dt);
    services->UpdateProfileStorage(dt);
    services->UpdateSteam(dt);
    services->AdvanceFrame();
    services->UpdateAudio(dt);
    services->UpdateFrameStats(dt);
    // A paused client holds back only the engine's update; audio, GUI, server events and the
    // client itself go on. Without a client the engine is updated.
    if (!(client && client->IsPaused()))
        services->UpdateEngine(dt);
    services->UpdateGUI(dt);
    services->PollServerEvents();
    if (client) {
        client->Update(dt);
        ReportClientState();
    }
    // Without a client nobody can ask to quit, so the result is kKeepRunning.
    return client && client->WantsQuit() ? kStop : kKeepRunning;
}

void CMainApp::ReportClientState()
{
    // One line where a session reaches its server and its level, so that a
    // headless run shows how far it came.
    const std::int32_t state = client->GetClientState();
    if (state == reportedClientState)
        return;
    // States without a message are remembered too, so leaving a level and coming back to one
    // prints its line again.
    reportedClientState = state;
    if (state == CLIENT_STATE_WAITING)
        std::printf("client: joined its server, waiting for a level\n");
    else if (state == CLIENT_STATE_LEVEL)
        std::printf("client: in the level\n");
    else if (state == CLIENT_STATE_RUN_MAP)
        std::printf("client: on the run map\n");
    // A redirected stdout is fully buffered; whoever watches the run sees each step as it comes.
    std::fflush(stdout);
}

void CMainApp::Render()
{
    // The order of these calls matters. The client, particles, decals and GUI come before the
    // render lists are built and drawn. The 3D debug lines are flushed ahead of the post filters,
    // while the 2D pass follows them, so that its text and shapes are drawn over the filtered
    // picture.
    services->BeginFrame();
    services->UploadEnvironmentConstants();
    if (client)
        client->Render();
    services->SubmitParticles();
    services->SubmitDecals();
    services->RenderGUI();
    services->BuildRenderLists();
    services->RenderFrame();
    services->FlushPrimitives3D();
    services->ApplyPostFilters();
    services->RenderPrimitives2D();
    services->EndFrame();
}

// Separate from Init, and called by the session once Init has succeeded. A failure here clears
// started and is named by GetFailedStep like any other step.
bool CMainApp::AttachProfiler(const SStartupSettings& attachSettings)
{
    if (started)
        started = Step(services->AttachProfiler(attachSettings.firstProfilerPage), "the profiler's input");
    return started;
}

bool CMainApp::StartServer(bool singlePlayer, bool directAddress, std::uint16_t directPort, std::uint16_t serverPort,
                           std::uint16_t masterServerUpdaterPort, int maxPlayers, int serverOption, const char* name,
                           bool lobbyMode, const SGameSettings& gameSettings)
{
    SServerStartValues values;
    // A null name becomes an empty one.
    values.name = name ? name : "";
    values.singlePlayer = singlePlayer;
    values.directAddress = directAddress;
    values.directPort = directPort;
    values.serverPort = serverPort;
    values.masterServerUpdaterPort = masterServerUpdaterPort;
    values.maxPlayers = maxPlayers;
    values.serverOption = serverOption;
    values.lobbyMode = lobbyMode;
    // Taken from the startup settings, not from the caller, and reduced to a yes or no: a setting
    // of 7 counts the same as 1.
    values.randomSeed = settings.randomSeed != 0;
    values.gameSettings = gameSettings;
    values.createComponentDef = &CreateClientComponentDef;
    return services->StartServerThread(values);
}

void CMainApp::StopServer()
{
    services->StopServerThread();
}

void CMainApp::SuspendServer()
{
    services->SuspendServer();
}

void CMainApp::ResumeServer()
{
    services->ResumeServer();
}

bool CMainApp::ApplyDisplayMode(const SDisplayMode& mode, bool fullScreen, bool verticalSync, bool resizeWindow)
{
    // Before the rasterizer is ready its part is skipped, and the GUI still gets the new size. A
    // mode that the rasterizer refuses returns before the GUI is touched, so the GUI keeps its old
    // resolution.
    if (services->IsRasterizerReady() && !services->SetDisplayMode(mode, fullScreen, verticalSync, resizeWindow))
        return false;
    if (services->HasGUIManager())
        return services->SetGUIResolution(mode.width, mode.height);
    return true;
}

bool CMainApp::SaveOptions(const SOptionsConfig& values)
{
    CFileSystem* files = GetFileSystem();
    // The save folder stands in when there is no file system object to ask.
    const std::string folder = files ? files->GetBasePath() : GetSaveFolder();
    return WriteOptionsConfig(settings, values, folder.c_str());
}

const CPreloadList* CMainApp::GetPreloadList(int phase) const
{
    // Out-of-range phases are folded onto the two lists: -1 gives the first, 5 gives the second.
    return preloadLists ? &preloadLists[phase <= 0 ? 0 : 1] : nullptr;
}

bool CMainApp::OnInputEvent(const SInputEvent& event)
{
    // A disconnect goes on to the later receivers (client, GUI, game modes).
    if (event.kind >= EV_GAMEPAD_0_DISCONNECTED && event.kind <= EV_GAMEPAD_3_DISCONNECTED) {
        services->AddDisconnectedPad(event.data1);
        return false;
    }
    // Both range tests rely on the four pads' event kinds having consecutive values. Unlike a
    // disconnect, a connect is reported as handled.
    if (event.kind >= EV_GAMEPAD_0_CONNECTED && event.kind <= EV_GAMEPAD_3_CONNECTED) {
        services->RemoveDisconnectedPad(event.data1);
        return true;
    }
    return false;
}

void CMainApp::OnOverlayActivated(const SGameOverlayActivated* data)
{
    // An overlay change that arrives while there is no client is dropped, not stored for a client
    // created later.
    if (!client || !data)
        return;
    if (data->active)
        client->SetFlag2();
    else
        client->ClearFlag2();
}

CScene* CMainApp::GetMenuScene()
{
    // The cast gives null for a missing game mode as well as for one that is not the menu, so the
    // single test below covers both cases and a missing client.
    auto* menu = client ? dynamic_cast<CMenuGameMode*>(client->GetGameMode()) : nullptr;
    return menu ? menu->GetScene() : nullptr;
}

CMainApp& GetMainApp()
{
    // Built before main runs, as the process's one application object; its
    // destructor shuts down once more at exit, which finds nothing left.
    static CMainApp application;
    return application;
}
