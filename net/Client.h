#pragma once
// The game client as the application object drives it: the fixed step of
// 1/30 s, the connection's states, the routing of server messages, the rings
// of snapshots and inputs the prediction works on, the client world's loader
// thread, the console hooks and the pause flags. What lies above the client
// (front end, profile, HUD, the application) it reaches through its services.

#include "core/RasterizerContext.h"
#include "core/Threads.h"
#include "game/dungeon/LevelRecord.h"
#include "game/session/PlayerInput.h"
#include "game/world/ClientPrediction.h"
#include "game/world/ClientWorldServices.h"
#include "net/ClientServices.h"
#include "net/GameMode.h"
#include "net/ClientFlow.h"
#include "net/GameModeHost.h"
#include "net/InputCodec.h"
#include "net/InputSampler.h"
#include "net/LogicSocket.h"
#include "net/NetAddress.h"
#include "net/NetConnection.h"
#include "net/ServerBrowser.h"
#include "net/ServerClock.h"
#include "net/SnapshotCodec.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CClientWorld;
class CGameInfo;
class CMainApp;
class CMusicPlayer;
class CStandinClientServices;

// The client's states. Above STATE_ACCEPTED the client counts as connected.
enum EClientState : std::int32_t {
    CLIENT_STATE_MODE_CREATOR = 0, // waiting on the game-mode creator thread
    CLIENT_STATE_IDLE = 1,         // menus, no connection
    CLIENT_STATE_CONNECT_LOCAL = 2,
    CLIENT_STATE_HANDSHAKE_REQUEST = 3, // the UDP handshake, 3 to 5
    CLIENT_STATE_HANDSHAKE_KEY = 4,
    CLIENT_STATE_HANDSHAKE_PROOF = 5,
    CLIENT_STATE_WAITING_ACCEPT = 6,
    CLIENT_STATE_ACCEPTED = 7,
    CLIENT_STATE_GAME_START = 8,
    CLIENT_STATE_WAITING = 9,
    CLIENT_STATE_LEVEL_ANNOUNCED = 10,
    CLIENT_STATE_MAP_CHANGE = 11, // between a level and the next: the loading screen
    CLIENT_STATE_LEVEL_LOADED = 12,
    CLIENT_STATE_LEVEL_LOADING = 13,
    CLIENT_STATE_LEVEL = 14,
    CLIENT_STATE_LEVEL_ENDING = 15,
    CLIENT_STATE_RUN_MAP = 16,
};

class CClient : public IClientWorldClient {
public:
    static constexpr float kStepSeconds = 1.0f / 30.0f;
    // Pause flags: 1 the pause menu, 2 while the Steam overlay is open, 4 the debug pause.
    static constexpr std::uint32_t kPauseMenu = 1;
    static constexpr std::uint32_t kPauseOverlay = 2;
    static constexpr std::uint32_t kPauseDebug = 4;
    // Events of the local server's command ring.
    static constexpr std::uint32_t kServerEventPauseFlags = 4;
    static constexpr std::uint32_t kServerEventSendLimit = 5;
    static constexpr std::int64_t kConnectionSilenceNs = 10'000'000'000LL;
    static constexpr std::uint32_t kLoaderStackBytes = 256 * 1024;
    // Commands held while the level loads; beyond, the link ends.
    static constexpr std::size_t kMaxHeldCommands = 256;
    static constexpr std::size_t kMaxHeldCommandBytes = 64 * 1024;
    static constexpr const char* kLoadingLayout = "GUI/Loading.gui";
    static constexpr const char* kConnectionErrorText = "TEXT_SERVER_LOST";

    // Services not owned; null: the client's own recording stand-ins.
    explicit CClient(CMainApp* application, IClientServices* services = nullptr);
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;
    ~CClient() override;

    // Installed before Init; null: the client's own recording stand-ins.
    void SetServices(IClientServices* newServices);
    // The same, kept by the client for as long as it lives.
    void AdoptServices(std::unique_ptr<IClientServices> newServices);
    IClientServices& GetServices() { return *services; }
    // The clock of the link (monotonic nanoseconds); tests run a fake one.
    // Null: the monotonic clock.
    void SetClock(NetClockFn newClock);

    // The client world, console, loading screen, profile synchroniser and
    // challenge window; the default mode on the immediate path.
    virtual bool Init(std::int32_t defaultGameMode);
    void Shutdown();
    // Closes the socket and connects to the local server over the ring.
    virtual bool StartConnecting();
    // Closes the old socket and starts the UDP handshake (client states 3 to
    // 5). With the local flag an IPv4 server is reached from the first free
    // port of 5001-5016; the second and the direct-IP flags go to the server
    // as the connect flag bits 1 and 2. False, with the error shown, when no
    // attempt could start.
    bool Connect(const SNetAddress& address, bool local, bool secondFlag, bool directIp);
    bool ConnectToServerEntry(const SServerEntry& entry);
    const CHandshakeClient& GetHandshake() const { return handshake; }
    // For tests: a ready key pair in place of the key thread.
    void UseHandshakeKey(std::unique_ptr<CRsaKeyPair> key) { handshake.UseKey(std::move(key)); }
    virtual void Update(float deltaSeconds);
    virtual void Render();

    // States.
    virtual void SetClientState(std::int32_t state);
    std::int32_t GetClientState() const { return clientState; }
    bool IsConnected() const { return clientState > CLIENT_STATE_ACCEPTED; }
    void Disconnect();
    // Ends the link and shows the text of a TEXT_ key in a message box.
    void ShowErrorAndDisconnect(const char* textKey);
    // The key last shown that way; empty before.
    const std::string& GetLastErrorKey() const { return lastErrorKey; }
    static const char* GetLeaveTextKey(ELeaveReason reason);
    // The menu's screen above its main menu once it opens again: 3 (the
    // multiplayer screen) after a connection error.
    std::int32_t GetFirstMenuState() const { return firstMenuState; }
    void SetFirstMenuState(std::int32_t state) { firstMenuState = state; }

    // Game modes.
    void RequestGameMode(std::int32_t modeId, std::int32_t clientState, bool keepLoading)
    {
        modeHost.Request(modeId, clientState, keepLoading);
    }
    void RequestGameModeImmediate(std::int32_t modeId) { modeHost.RequestImmediate(modeId); }
    // Each update, before the steps: the immediate path's mode, or the
    // creator thread started for a requested one.
    void SwitchPendingGameMode() { modeHost.SwitchPending(); }
    // Each step while waiting (state 0): the creator's mode swapped in once
    // loaded, or tried again on the main thread when it failed.
    void PollGameModeCreator() { modeHost.PollCreator(); }
    IGameMode* GetGameMode() const { return modeHost.GetMode(); }
    std::int32_t GetGameModeId() const { return modeHost.GetModeId(); }
    CGameModeHost& GetModeHost() { return modeHost; }
    bool IsLoadingDone() const { return loadingDone; }
    // With a tip: the first tip of the boss, else one drawn among those of no boss.
    void ShowLoadingScreen(bool withTip, std::uint32_t bossId);
    // Also hides the loading screen.
    void SetLoadingDone();

    // The game's flows. A restart or the end of the game: from the level,
    // with the in-game mode current, its fade-out and the level's end
    // state; the HUD comes back at the next update and the profile is saved.
    void BeginRestart();
    void EndGame();
    // The host's word each step while its restart fade is black.
    bool SendGameRestartStart();

    // Pause flags.
    bool IsPaused() const override { return pauseFlags != 0; }
    void SetFlag2() { pauseFlags |= kPauseOverlay; }
    void ClearFlag2() { pauseFlags &= ~kPauseOverlay; }
    void SetFlag4() { pauseFlags |= kPauseDebug; }
    void ClearFlag4() { pauseFlags &= ~kPauseDebug; }
    // Pause flag 1, and the flags to a ready local server.
    void SetPauseMenuFlag();
    // Clears the flags and passes them to a ready local server.
    void UpdateServerFlags();
    std::uint32_t GetPauseFlags() const { return pauseFlags; }
    // The per-client send limit in KB/s (0 unlimited), passed to a ready local server.
    void SetServerOption(std::uint32_t kilobytesPerSecond);
    std::uint32_t GetServerOption() const { return serverOption; }
    bool WantsQuit() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }

    // Console.
    // Connected: CHAT to the server, which relays it; else the mode's OnText.
    void ExecuteChatCommand(const char* line);
    void ShowConsole();
    void HideConsole();
    void PrintToConsole(const char* line);
    // A chat line: slot 255 has no name; kind 0 is chat.
    void ShowChatLine(std::uint8_t slot, std::uint8_t kind, const char16_t* text);
    IClientConsole* GetConsole() const { return console.get(); }
    bool IsConsoleTyping() const override { return console && console->IsTyping(); }
    // Every console line printed, for the debug page and headless runs.
    const std::vector<std::string>& GetConsoleLines() const { return consoleLines; }

    // The rest.
    CMainApp* GetMainApp() const { return application; }
    CMainApp* GetApplication() const { return application; }
    CClientWorld* GetClientWorld() const { return world.get(); }
    CMusicPlayer* GetMusicPlayer() const { return services->GetMusicPlayer(); }
    std::uint8_t GetLocalPlayerIndex() const override { return localPlayerIndex; }
    std::uint8_t GetMaxPlayers() const { return maxPlayers; }
    bool IsInGame() const override { return clientState == CLIENT_STATE_RUN_MAP; }
    bool IsMouseAiming() const override { return sampler.IsMouseAiming(); }
    bool IsColorBlindMode() const override { return colorBlind; }
    void SetColorBlindMode(bool on) { colorBlind = on; }
    bool IsServerThreadRunning() const override;
    // The death dialog's two answers: leave the game (its EXIT) and restart
    // it (its RESTART).
    void FinishLevelLoad() override;
    void FinishLevelLoadAlt() override;
    // A challenge option: CLIENT_ENTER_LEVEL_FROM_MAP with the option chosen;
    // an option that loads a level also leaves the map for the loading screen.
    void HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex) override;
    // The option's control's logic values: option, challenge id, node.
    void HandleDialogAction(std::int32_t option, std::int32_t challengeId, std::int32_t node) override;
    // GOTONODE_MAP: the local player's marker moves to the node.
    void SendMapNodeChoice(std::uint8_t node) override;
    // CLIENT_ENTER_LEVEL_FROM_MAP for the node; a level node leaves the map.
    void SendGoToMapNode(std::uint8_t node) override;
    void HideChallengeResult() override;

    // The link. The ring's or the handshake's socket (the client's own), the
    // server's address, the session id, this end's first sequence, and
    // whether the link is in-process.
    bool OpenLink(CLogicSocket& socket, const SNetAddress& server, std::uint16_t sessionId,
                  std::uint32_t firstSequence, bool local);
    bool HasLink() const { return linkSocket != nullptr; }
    const CNetConnection& GetConnection() const { return connection; }
    CLogicSocket& GetSocket() { return socket; }
    // One pass of the link outside the step: drains the socket, routes what
    // arrived, checks the silence, sends CLIENT_INPUT with the current record
    // and writes what is queued.
    void PumpLink(std::int64_t nowNs);
    // The record the next pass sends when no step samples one.
    void SetInput(const SPlayerInput& input) { currentInput = input; }
    // LOGIC_COMMAND with the id and payload, reliable; false without a link
    // or for a payload past the bounds.
    bool SendLogicCommand(std::uint16_t commandId, const void* payload, std::uint32_t size);
    // A game message to the server, reliable.
    bool SendMessage(ENetMessage kind, const std::uint8_t* payload, std::size_t size);
    std::uint32_t GetRoundTripTime() const { return HasLink() ? connection.GetRoundTripTime() : 0; }
    // Messages refused by the routing: unknown or client-bound-only kinds,
    // payloads out of bounds, records that do not read.
    std::uint32_t GetProtocolErrors() const { return protocolErrors; }
    // One server message through the routing, as the link delivers it.
    void RouteMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);

    // Rings.
    const CSnapshotRing& GetSnapshotRing() const { return decodeRing; }
    const SClientPredictionRings& GetPredictionRings() const { return rings; }
    const CServerClock& GetServerClock() const { return serverClock; }
    SClientPredictionRings& GetPredictionRings() { return rings; }
    // The newest complete snapshot decoded (what the client acknowledges); null while there is none.
    const CSnapshot* GetNewestCompleteSnapshot() const;
    // Records sent and not yet acknowledged by a snapshot, and the sequence of the oldest.
    int GetUnackedInputCount() const { return static_cast<std::uint16_t>(rings.inputHead - firstUnacked); }
    std::uint16_t GetFirstUnackedSequence() const { return firstUnacked; }
    // What the prediction and the snapshot timing did in the last step that ran them.
    const SClientStepReport& GetLastStepReport() const { return lastStepReport; }
    // Clears both rings and the world's mirrored entities (the local
    // player's kept when asked).
    void ResetSnapshots(bool keepLocalPlayer);
    void ResetInputs();
    void ResetWorld();

    // Level loading.
    const SLevelRecord& GetLevelRecord() const { return levelRecord; }
    bool IsLoaderRunning() const { return loaderStarted; }
    std::size_t GetHeldCommandCount() const { return heldCommands.size(); }
    // For tests: the loader start fails as a thread that does not start would.
    void SetLoaderStartFails(bool fails) { loaderStartFails = fails; }

private:
    using Handler = void (CClient::*)(const std::uint8_t* payload, std::size_t size);
    struct SHeldCommand {
        std::uint8_t wireId = 0;
        std::vector<std::uint8_t> payload;
    };

    void Step(std::int64_t nowNs);
    void RunStateMachine();
    // The UDP handshake's states 3-5: its control packets, its resends and
    // time-outs; the first sealed packet from the server opens the link.
    void RunHandshakeStates();
    // A sealed link's DISCONNECT, then the session's keys are wiped (and,
    // when asked, the whole attempt with its key pair).
    void EndSecuredSession(bool resetHandshake);
    void ReceiveLink(std::int64_t nowNs);
    void SendLink(std::int64_t nowNs);
    void QueueInput();
    void TakeInputAck(const CSnapshot& snapshot);
    void CloseLink();
    void StartLevelLoad();
    void PollLevelLoad();
    void StopLoader();
    void DeliverHeldCommands();
    // The loader thread owns the world's level.
    bool LevelLoading() const { return loaderStarted; }
    // From the level's announcement until it is loaded, world messages wait.
    bool HoldsWorldMessages() const { return levelPending || loaderStarted; }
    void HoldWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    void RunPrediction();
    void AfterPairApplied(const SClientStepReport& report);
    void PostServerFlags();

    static void LoaderThread(void* argument);

    void OnConnectionAccepted(const std::uint8_t* payload, std::size_t size);
    void OnServerLeave(const std::uint8_t* payload, std::size_t size);
    void OnStartLoadLevel(const std::uint8_t* payload, std::size_t size);
    void OnEndLoadLevel(const std::uint8_t* payload, std::size_t size);
    void OnSnapshot(const std::uint8_t* payload, std::size_t size);
    void OnLogicCommand(const std::uint8_t* payload, std::size_t size);
    void OnChat(const std::uint8_t* payload, std::size_t size);
    void OnMatchState(const std::uint8_t* payload, std::size_t size);
    // The level flow's messages (ClientFlow.cpp).
    void OnMapChange(const std::uint8_t* payload, std::size_t size);
    void OnGoToMap(const std::uint8_t* payload, std::size_t size);
    void OnUpdateRunMap(const std::uint8_t* payload, std::size_t size);
    void TakeRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    void OnShowChallenge(const std::uint8_t* payload, std::size_t size);
    void OnShowChallengeResult(const std::uint8_t* payload, std::size_t size);
    void OnHideChallenges(const std::uint8_t* payload, std::size_t size);
    void OnEndOfDemo(const std::uint8_t* payload, std::size_t size);
    void OnEndOfQuest(const std::uint8_t* payload, std::size_t size);
    void OnRewardMedals(const std::uint8_t* payload, std::size_t size);
    void OnRewardGold(const std::uint8_t* payload, std::size_t size);
    void OnRewardXp(const std::uint8_t* payload, std::size_t size);
    void AddReward(ENetMessage kind, const std::uint8_t* payload);
    void OnRewardMask(const std::uint8_t* payload, std::size_t size);
    void OnGameEnd(const std::uint8_t* payload, std::size_t size);
    void OnRestartNotify(const std::uint8_t* payload, std::size_t size);
    void OnRestartEnd(const std::uint8_t* payload, std::size_t size);
    void ApplyRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    // The way from the map into the next level: the level information goes
    // and the loading screen comes.
    void LeaveMapForLevel();
    bool SendEnterLevelFromMap(const SEnterLevelFromMap& record);
    void UnlockMask(std::int32_t index);
    void SendLocalInfo();
    void UpdateHUDShow();
    CGameInfo* GetGameInfo() const;
    void HandleWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    static Handler GetHandler(std::uint8_t wireId);

    CMainApp* application;
    IClientServices* services = nullptr;
    std::unique_ptr<IClientServices> ownServices;
    NetClockFn clock = nullptr;

    std::unique_ptr<CClientWorld> world;
    std::unique_ptr<IClientConsole> console;
    bool profileSyncMade = false;
    bool challengeWindowMade = false;
    bool initialised = false;

    std::int32_t clientState = CLIENT_STATE_IDLE;
    float accumulator = 0.0f;
    std::uint32_t pauseFlags = 0;
    std::uint32_t serverOption = 10;
    bool quitRequested = false;
    bool colorBlind = false;
    std::int32_t firstMenuState = 1;
    std::vector<std::string> consoleLines;

    // Game modes: the current one, and one request pending.
    CGameModeHost modeHost{*this};
    bool loadingDone = true;
    // The local player's HUD comes back at the first update in the level
    // with the player's entity present.
    bool hudShowPending = false;

    // The link.
    CLogicSocket socket;
    CNetConnection connection;
    CHandshakeClient handshake;
    CPacketReceiver controlReceiver;
    bool controlReceiverReady = false;
    CLogicSocket* linkSocket = nullptr;
    SNetAddress serverAddress;
    std::string lastErrorKey;
    std::uint32_t protocolErrors = 0;
    std::uint8_t localPlayerIndex = 0;
    std::uint8_t maxPlayers = 0;
    std::uint16_t acceptedEpoch = 0;
    std::uint32_t acceptedTick = 0;
    std::uint16_t connectionEpoch = 0;

    // Rings: the decoder's, which holds the bases, and the prediction's.
    CSnapshotRing decodeRing;
    bool hasNewestComplete = false;
    std::uint16_t newestCompleteTick = 0;
    SClientPredictionRings rings;
    SClientStepReport lastStepReport;
    std::uint16_t firstUnacked = 0;
    CInputSampler sampler;
    SPlayerInput currentInput;
    // The server's time the render time is taken from.
    CServerClock serverClock;

    // Level loading: the loader thread's inputs and result.
    SLevelRecord levelRecord;
    bool levelPending = false;
    bool endLoadPending = false;
    CThread loaderThread;
    bool loaderStarted = false;
    bool loaderStartFails = false;
    bool loaderResult = false;
    IRasterizerContext* loaderContext = nullptr;
    std::atomic<bool> loaderDone{false};
    std::deque<SHeldCommand> heldCommands;
    std::size_t heldBytes = 0;
};
