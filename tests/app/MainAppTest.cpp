/*
 * Runs the real CMainApp against recording doubles and compares the calls it makes with expected
 * lists. CRecordingServices stands in for the engine services and CRecordingClient for the client;
 * both append to the same log, so the order between service calls and client calls can be checked
 * too. A test prepares settings or failures, calls Init, usually clears the log, and then looks at
 * what one more call adds. The services object is declared before the application in each test
 * because the application's destructor still calls into it.
 */
#include "app/MainApp.h"
#include "app/PreloadList.h"
#include "core/input/InputManager.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "net/ServerThread.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A working client that logs a call before handing it to CClient. Render is the exception: it only
// logs, so no drawing code runs. The log is a reference to the one in CRecordingServices, which
// therefore has to outlive the client.
class CRecordingClient : public CClient {
public:
    CRecordingClient(CMainApp* app, Log& log, bool failInit) : CClient(app), log(log), failInit(failInit)
    {
        // A world without a level's data: its physics and entities only.
        clientServices.worldFactory = [](IClientWorldClient&) {
            auto world = std::make_unique<CClientWorld>(static_cast<IMetaManager*>(nullptr));
            // The move is required because a unique_ptr cannot be copied out of the conditional. A
            // world that fails to start is destroyed here and the caller gets null.
            return world->Init() ? std::move(world) : nullptr;
        };
        // Done in the body because clientServices is a member and does not exist yet while the
        // CClient base is being constructed.
        SetServices(&clientServices);
    }
    ~CRecordingClient() override
    {
        // Members die before the base destructor runs, so the client has to finish with
        // clientServices here, while it is still alive. The log entry comes last and thus marks a
        // completed shutdown.
        Shutdown();
        SetServices(nullptr);
        log.push_back("client deleted");
    }
    bool Init(std::int32_t mode) override
    {
        // Logged before the failure check, so a refused init still shows up as the last entry of a
        // failed start. With failInit set, the base class is never initialized.
        log.push_back("client init " + std::to_string(mode));
        return !failInit && CClient::Init(mode);
    }
    bool StartConnecting() override
    {
        log.push_back("client connect");
        return CClient::StartConnecting();
    }
    void Update(float dt) override
    {
        log.push_back("client update " + std::to_string(dt));
        CClient::Update(dt);
    }
    void Render() override { log.push_back("client render"); }

private:
    Log& log;
    bool failInit;
    CStandinClientServices clientServices;
};

// Records every call; fails the calls named in failures.
class CRecordingServices : public IAppServices {
public:
    Log log;
    std::set<std::string> failures;
    std::vector<std::int32_t> disconnectedPads;
    SServerStartValues serverValues;
    bool rasterizerReady = true;
    bool guiExists = true;

    // Writes the entry first and looks up the failure second, so a failing call appears in the
    // log. The name is the key for both: inserting "audio" into failures makes CreateAudio log
    // "audio" and return false.
    bool Call(const std::string& name)
    {
        log.push_back(name);
        return failures.count(name) == 0;
    }
    // For calls that return nothing and so have no way to report a failure; putting their names
    // into failures has no effect.
    void Note(const std::string& name) { log.push_back(name); }

    void InstallCryptoAllocator() override { Note("crypto allocator"); }
    void SetNetworkSimulation(float ping, float, std::uint32_t) override
    {
        // std::to_string prints six decimals, so 0.25 becomes "0.250000" in the expected lists.
        // The other two arguments are not recorded.
        Note("network simulation " + std::to_string(ping));
    }
    bool InitNetTransport() override { return Call("net transport"); }
    bool InitRasterizer(const SStartupSettings&) override { return Call("rasterizer"); }
    bool CreateAudio(const SAudioSettings&) override { return Call("audio"); }
    bool CreateInputManager() override { return Call("input"); }
    void SetNotifyConnectionEvents(bool) override { Note("notify pads"); }
    bool CreateGUIManager() override { return Call("gui"); }
    // Phases are counted from 0 here but from 1 in the step names the application reports:
    // "preload 0" belongs to "preload phase 1".
    bool LoadPreloadPhase(CPreloadList&, int phase) override { return Call("preload " + std::to_string(phase)); }
    bool CreateLevelInfoManager() override { return Call("level info"); }
    bool CreateDebugApp(CMainApp*) override { return Call("debug app"); }
    bool CreateDebugOverlay(CMainApp*) override { return Call("debug overlay"); }
    bool AddInputReceiver(IInputReceiver*) override { return Call("add receiver"); }
    bool CreatePlayerProfile(CMainApp*) override { return Call("profile"); }
    // Two different failures can be asked for: "create client" returns null, while "client init"
    // returns a client whose Init will refuse. The application takes ownership; no service call
    // deletes the client, its destructor logs the deletion itself.
    CClient* CreateClient(CMainApp* app) override
    {
        if (!Call("create client"))
            return nullptr;
        return new CRecordingClient(app, log, failures.count("client init") != 0);
    }
    bool StartServerThread(const SServerStartValues& values) override
    {
        // Kept before the result is decided, so a test can inspect the values even when the start
        // is told to fail.
        serverValues = values;
        return Call("server");
    }
    bool AttachProfiler(std::uint32_t) override { return Call("attach profiler"); }

    void UpdateMemoryManager(float dt) override { Note("memory " + std::to_string(dt)); }
    void UpdateFileSystem(float) override { Note("files"); }
    void UpdateProfileStorage(float) override { Note("profile storage"); }
    void UpdateSteam(float) override { Note("steam"); }
    void AdvanceFrame() override { Note("advance frame"); }
    void UpdateAudio(float) override { Note("audio update"); }
    void UpdateFrameStats(float) override { Note("stats"); }
    void UpdateEngine(float) override { Note("engine"); }
    void UpdateGUI(float) override { Note("gui update"); }
    void PollServerEvents() override { Note("server events"); }

    void BeginFrame() override { Note("begin frame"); }
    void UploadEnvironmentConstants() override { Note("environment"); }
    void SubmitParticles() override { Note("particles"); }
    void SubmitDecals() override { Note("decals"); }
    void RenderGUI() override { Note("gui render"); }
    void BuildRenderLists() override { Note("render lists"); }
    void RenderFrame() override { Note("render frame"); }
    void FlushPrimitives3D() override { Note("primitives 3d"); }
    void ApplyPostFilters() override { Note("post filters"); }
    void RenderPrimitives2D() override { Note("primitives 2d"); }
    void EndFrame() override { Note("end frame"); }

    bool IsRasterizerReady() override { return rasterizerReady; }
    bool SetDisplayMode(const SDisplayMode&, bool, bool, bool) override { return Call("set display mode"); }
    bool HasGUIManager() override { return guiExists; }
    bool SetGUIResolution(std::uint32_t w, std::uint32_t h) override
    {
        return Call("gui resolution " + std::to_string(w) + "x" + std::to_string(h));
    }
    void AddDisconnectedPad(std::int32_t pad) override { disconnectedPads.push_back(pad); }
    void RemoveDisconnectedPad(std::int32_t pad) override
    {
        for (auto it = disconnectedPads.begin(); it != disconnectedPads.end(); ++it)
            if (*it == pad) {
                // Erasing invalidates the iterator, so the loop has to end here. Only the first
                // match goes, and a pad that is not listed leaves the list as it was.
                disconnectedPads.erase(it);
                return;
            }
    }

    void StopServerThread() override { Note("stop server"); }
    void RemoveInputReceiver(IInputReceiver*) override { Note("remove receiver"); }
    void DestroyPlayerProfile() override { Note("~profile"); }
    void DestroyLevelInfoManager() override { Note("~level info"); }
    void DestroyDebugApp() override { Note("~debug app"); }
    void DestroyDebugOverlay() override { Note("~debug overlay"); }
    void DestroyGUIManager() override { Note("~gui"); }
    void DestroyInputManager() override { Note("~input"); }
    void DestroyAudio() override { Note("~audio"); }
    void DestroyRasterizer() override { Note("~rasterizer"); }
    void ShutdownNetTransport() override { Note("~net transport"); }
    void SuspendServer() override { Note("suspend server"); }
    void ResumeServer() override { Note("resume server"); }
};

// The full log of a successful Init with IntroSettings. The failure test uses prefixes of it, so a
// new startup step has to be entered at its exact place.
const Log kInitOrder = {"crypto allocator", "network simulation 0.250000", "net transport", "rasterizer", "audio",
                        "input", "notify pads", "gui", "preload 0", "level info", "debug app", "debug overlay",
                        "preload 1", "add receiver", "profile", "create client", "client init 1"};

// Close to the reverse of the start, but not an exact mirror: the server stops before the client
// is deleted, and the debug application goes before its overlay. The destructor test removes
// entries 1 and 2 by position, so keep the client and the receiver there.
const Log kShutdownOrder = {"stop server", "client deleted", "remove receiver", "~profile", "~level info",
                            "~debug app", "~debug overlay", "~gui", "~input", "~audio", "~rasterizer",
                            "~net transport"};

// With game mode 1 the start ends at the client's Init: no server is started and no connection is
// made. The ping of 0.25 is an exact binary fraction and prints without rounding.
SStartupSettings IntroSettings()
{
    SStartupSettings settings;
    settings.defaultGameMode = 1;
    settings.simulatedPingSeconds = 0.25f;
    return settings;
}

TEST(MainApp, InitCreatesServicesInOrderAndShutdownUndoesThem)
{
    CRecordingServices services;
    {
        // The inner scope ends the application's life while services is still there, so the calls
        // made by the destructor can be read afterwards.
        CMainApp app(&services);
        ASSERT_TRUE(app.Init(IntroSettings()));
        EXPECT_EQ(services.log, kInitOrder);
        EXPECT_EQ(app.GetFailedStep(), nullptr);
        services.log.clear();
        app.Shutdown();
        EXPECT_EQ(services.log, kShutdownOrder);
        services.log.clear();
    }
    // The destructor shuts down once more: the client and the receiver are gone already.
    Log second = kShutdownOrder;
    // The end of the range is exclusive: entries 1 and 2 go and ten of the twelve remain. The
    // service teardown calls are thus repeated on a second shutdown, and an implementation of
    // IAppServices has to accept that.
    second.erase(second.begin() + 1, second.begin() + 3);
    EXPECT_EQ(services.log, second);
}

TEST(MainApp, InitStopsAtTheFirstFailure)
{
    // Each failing call, with what ran before it.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"net transport", "the network transport"},
        {"rasterizer", "the graphics device"},
        {"audio", "the audio manager"},
        {"input", "the input manager"},
        {"gui", "the GUI manager"},
        {"preload 0", "preload phase 1 (PreloadPhase1.def)"},
        {"level info", "the level information"},
        {"debug app", "the debug application"},
        {"debug overlay", "the debug overlay"},
        {"preload 1", "preload phase 2 (PreloadPhase2.def)"},
        {"profile", "the player profile"},
        {"create client", "the client"},
        {"client init", "the client"},
    };
    // Each case gets fresh services and a fresh application, so one failure cannot affect the
    // next. Failing to create the client and failing to initialize it are reported under the same
    // step name.
    for (const auto& [failing, stepName] : cases) {
        SCOPED_TRACE(failing);
        CRecordingServices services;
        services.failures.insert(failing);
        CMainApp app(&services);
        EXPECT_FALSE(app.Init(IntroSettings()));
        ASSERT_NE(app.GetFailedStep(), nullptr);
        EXPECT_STREQ(app.GetFailedStep(), stepName);
        // The log is the init order cut after the failing call (the pad switch
        // still follows a failed input manager).
        const std::string last = failing == "client init" ? "client init 1" : failing;
        Log expected;
        // Copies entries up to and including the failing one. For "audio" that gives five: crypto
        // allocator, network simulation, net transport, rasterizer, audio.
        for (const std::string& entry : kInitOrder) {
            expected.push_back(entry);
            if (entry == last)
                break;
        }
        // The switch for pad notifications is called before the result of the input manager is
        // acted on, which adds one entry after the failing one.
        if (failing == "input")
            expected.push_back("notify pads");
        EXPECT_EQ(services.log, expected);
        // The recording services would answer true to this call, so the refusal comes from the
        // application itself.
        EXPECT_FALSE(app.AttachProfiler(IntroSettings()));
    }
}

TEST(MainApp, MainModeStartsTheSinglePlayerServerAndConnects)
{
    CRecordingServices services;
    CMainApp app(&services);
    SStartupSettings settings = IntroSettings();
    settings.defaultGameMode = 3;
    settings.randomSeed = 0;
    ASSERT_TRUE(app.Init(settings));
    // Only the end of the log matters here: the server has to be started after the client is
    // initialized and before it connects, or there would be nothing to connect to.
    const Log tail(services.log.end() - 3, services.log.end());
    EXPECT_EQ(tail, (Log{"client init 3", "server", "client connect"}));
    EXPECT_EQ(services.serverValues.name, "Single Player Server");
    EXPECT_TRUE(services.serverValues.singlePlayer);
    EXPECT_FALSE(services.serverValues.directAddress);
    EXPECT_EQ(services.serverValues.maxPlayers, 1);
    EXPECT_TRUE(services.serverValues.lobbyMode);
    // A randomSeed of 0 in the settings arrives as false in the server's values.
    EXPECT_FALSE(services.serverValues.randomSeed);
    EXPECT_NE(services.serverValues.createComponentDef, nullptr);

    // Without CREATE_SERVER only the client connects; a failed server fails the start.
    CRecordingServices noServer;
    CMainApp second(&noServer);
    // The same settings object is carried on, so game mode 3 still applies to both applications
    // below.
    settings.createServer = 0;
    ASSERT_TRUE(second.Init(settings));
    EXPECT_EQ(noServer.log.back(), "client connect");
    CRecordingServices failing;
    failing.failures.insert("server");
    CMainApp third(&failing);
    settings.createServer = 1;
    EXPECT_FALSE(third.Init(settings));
    EXPECT_STREQ(third.GetFailedStep(), "the local server");
}

TEST(MainApp, UpdateRunsInOrderWithTheFrameTimeClamped)
{
    CRecordingServices services;
    CMainApp app(&services);
    ASSERT_TRUE(app.Init(IntroSettings()));
    services.log.clear();
    // A frame of 3 seconds is cut to 0.25, which shows in the memory and client entries. Shorter
    // frames pass unchanged, as the 0.01 below does.
    EXPECT_EQ(app.Update(3.0f), CMainApp::kKeepRunning);
    const Log order = {"memory 0.250000", "files", "profile storage", "steam", "advance frame", "audio update",
                       "stats", "engine", "gui update", "server events", "client update 0.250000"};
    EXPECT_EQ(services.log, order);

    // A paused client skips only the engine step.
    services.log.clear();
    app.GetClient()->SetFlag4();
    app.Update(0.01f);
    Log paused = order;
    // Index 7 is "engine". The client's own update stays in the list, so a paused client still
    // gets its time and can still react.
    paused.erase(paused.begin() + 7);
    paused.front() = "memory 0.010000";
    paused.back() = "client update 0.010000";
    EXPECT_EQ(services.log, paused);

    // The flag set above is still on, so this also shows that a quit request gets through while
    // the engine step is skipped. It reaches the main loop as the return value of Update.
    app.GetClient()->RequestQuit();
    EXPECT_EQ(app.Update(0.01f), CMainApp::kStop);
}

// A start without a client is valid: Init succeeds, GetClient stays null, and both Update and
// Render have to cope with that. With no client to request a quit, the loop goes on until
// something outside ends it.
TEST(MainApp, WithoutClientTheUpdateNeverStopsByItself)
{
    CRecordingServices services;
    CMainApp app(&services);
    SStartupSettings settings = IntroSettings();
    settings.createClient = 0;
    ASSERT_TRUE(app.Init(settings));
    EXPECT_EQ(app.GetClient(), nullptr);
    EXPECT_EQ(app.Update(0.5f), CMainApp::kKeepRunning);
    services.log.clear();
    app.Render();
    const Log order = {"begin frame",  "environment",   "particles",    "decals",       "gui render", "render lists",
                       "render frame", "primitives 3d", "post filters", "primitives 2d", "end frame"};
    EXPECT_EQ(services.log, order);
}

// The client draws once the environment constants are uploaded and before particles and decals are
// submitted.
TEST(MainApp, RenderDrawsTheClientAfterTheEnvironment)
{
    CRecordingServices services;
    CMainApp app(&services);
    ASSERT_TRUE(app.Init(IntroSettings()));
    services.log.clear();
    app.Render();
    ASSERT_GE(services.log.size(), 3u);
    EXPECT_EQ(services.log[1], "environment");
    EXPECT_EQ(services.log[2], "client render");
    EXPECT_EQ(services.log[3], "particles");
}

// Init is never called, so handling pad events must not rely on a started application. The return
// value says whether the event is used up: true for a connect, even of an unlisted pad, and false
// for a disconnect or a key.
TEST(MainApp, PadConnectionsKeepTheDisconnectedList)
{
    CRecordingServices services;
    CMainApp app(&services);
    SInputEvent event;
    event.Set(EV_GAMEPAD_2_DISCONNECTED, 0, 2);
    EXPECT_FALSE(app.OnInputEvent(event)) << "a disconnect is left for the receivers after it";
    EXPECT_EQ(services.disconnectedPads, (std::vector<std::int32_t>{2}));
    event.Set(EV_GAMEPAD_3_CONNECTED, 0, 3); // not in the list: nothing changes
    EXPECT_TRUE(app.OnInputEvent(event));
    EXPECT_EQ(services.disconnectedPads, (std::vector<std::int32_t>{2}));
    event.Set(EV_GAMEPAD_2_CONNECTED, 0, 2);
    EXPECT_TRUE(app.OnInputEvent(event));
    EXPECT_TRUE(services.disconnectedPads.empty());
    event.Set(EV_KEY_PRESSED, 65, 0);
    EXPECT_FALSE(app.OnInputEvent(event));
}

// Receivers registered after the application object (client, GUI, game
// modes) still learn that a pad went away; a connect stops at the application.
TEST(MainApp, PadDisconnectsReachTheLaterReceivers)
{
    struct SRecorder : IInputReceiver {
        bool OnInputEvent(const SInputEvent& event) override
        {
            kinds.push_back(event.kind);
            // Returning false keeps the recorder from using up events, so what it misses was
            // stopped by a receiver before it.
            return false;
        }
        std::vector<std::int32_t> kinds;
    };
    CRecordingServices services;
    CMainApp app(&services);
    ASSERT_TRUE(CreateInputManager());
    CInputManager& input = *GetInputManager();
    input.Deactivate(); // no device reads: only the queued events
    SRecorder later;
    // The order of registration is what is tested: the application is asked first and decides
    // whether the recorder sees the event.
    input.AddReceiver(&app);
    input.AddReceiver(&later);
    input.QueuePadDisconnected(1);
    // Queued pad events are delivered by Update. The first round puts pad 1 on the disconnected
    // list, the second takes it off again, so the list ends empty although both events arrived.
    input.Update(0.016f);
    input.QueuePadConnected(1);
    input.Update(0.016f);
    EXPECT_EQ(later.kinds, std::vector<std::int32_t>{EV_GAMEPAD_1_DISCONNECTED});
    EXPECT_TRUE(services.disconnectedPads.empty());
    // The manager is global and holds pointers to two local objects, so it has to go before they
    // do.
    DestroyInputManager();
}

// The overlay can open before the client exists, so the callback has to accept a null client.
// Afterwards the pause follows the active field in both directions.
TEST(MainApp, OverlayPausesTheClient)
{
    CRecordingServices services;
    CMainApp app(&services);
    SGameOverlayActivated overlay;
    overlay.active = 1;
    app.OnOverlayActivated(&overlay); // no client yet: nothing to pause
    ASSERT_TRUE(app.Init(IntroSettings()));
    app.OnOverlayActivated(&overlay);
    EXPECT_TRUE(app.GetClient()->IsPaused());
    overlay.active = 0;
    app.OnOverlayActivated(&overlay);
    EXPECT_FALSE(app.GetClient()->IsPaused());
}

TEST(MainApp, ApplyDisplayModeReachesTheRasterizerThenTheGui)
{
    const SDisplayMode mode(1920, 1080, 11);
    CRecordingServices services;
    CMainApp app(&services);
    EXPECT_TRUE(app.ApplyDisplayMode(mode, true, false, true));
    // The GUI gets its size only after the rasterizer has accepted the mode; a refusal ends the
    // call, so the GUI keeps the resolution it had.
    EXPECT_EQ(services.log, (Log{"set display mode", "gui resolution 1920x1080"}));

    services.log.clear();
    services.failures.insert("set display mode");
    EXPECT_FALSE(app.ApplyDisplayMode(mode, true, false, true));
    EXPECT_EQ(services.log, (Log{"set display mode"}));

    services.log.clear();
    services.rasterizerReady = false;
    services.guiExists = false;
    // The failure inserted above is still in place, so true can only mean that the rasterizer was
    // not asked. Having neither a rasterizer nor a GUI counts as success.
    EXPECT_TRUE(app.ApplyDisplayMode(mode, true, false, true));
    EXPECT_TRUE(services.log.empty());
}

} // namespace
