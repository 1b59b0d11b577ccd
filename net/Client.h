#pragma once
// The game client as the application object drives it: the fixed step of
// 1/30 s and the client's states, over its parts, each one job in its own
// file: the link and its handshake (ClientLink), the routing of server
// messages (ClientRouter), the rings and the prediction (ClientPredictor),
// the level loader thread (ClientLevelLoader), the game modes and their
// creator thread (GameModeHost), the console (ClientChat), the pause flags
// (ClientPauseFlags) and the flow between levels (ClientFlow). The client
// holds the parts, forwards to them and carries a message from one to the
// next. What lies above the client (front end, profile, HUD, the
// application) it reaches through its services.

#include "game/dungeon/LevelRecord.h"
#include "game/session/PlayerInput.h"
#include "game/world/ClientWorldServices.h"
#include "net/ClientServices.h"
#include "net/GameMode.h"
#include "net/ClientChat.h"
#include "net/ClientFlow.h"
#include "net/ClientLevelLoader.h"
#include "net/ClientLink.h"
#include "net/ClientPauseFlags.h"
#include "net/ClientPredictor.h"
#include "net/ClientRouter.h"
#include "net/GameModeHost.h"
#include "net/NetAddress.h"
#include "net/ServerBrowser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CClientWorld;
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
    static constexpr std::uint32_t kPauseMenu = CClientPauseFlags::kMenu;
    static constexpr std::uint32_t kPauseOverlay = CClientPauseFlags::kOverlay;
    static constexpr std::uint32_t kPauseDebug = CClientPauseFlags::kDebug;
    // Events of the local server's command ring.
    static constexpr std::uint32_t kServerEventPauseFlags = CClientPauseFlags::kServerEventPauseFlags;
    static constexpr std::uint32_t kServerEventSendLimit = CClientPauseFlags::kServerEventSendLimit;
    static constexpr std::int64_t kConnectionSilenceNs = 10'000'000'000LL;
    static constexpr std::uint32_t kLoaderStackBytes = CClientLevelLoader::kStackBytes;
    // Commands held while the level loads; beyond, the link ends.
    static constexpr std::size_t kMaxHeldCommands = CClientRouter::kMaxHeld;
    static constexpr std::size_t kMaxHeldCommandBytes = CClientRouter::kMaxHeldBytes;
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
    const CHandshakeClient& GetHandshake() const { return link.GetHandshake(); }
    // For tests: a ready key pair in place of the key thread.
    void UseHandshakeKey(std::unique_ptr<CRsaKeyPair> key) { link.UseHandshakeKey(std::move(key)); }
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
    void BeginRestart() { flow.BeginRestart(); }
    void EndGame() { flow.EndGame(); }
    // The host's word each step while its restart fade is black.
    bool SendGameRestartStart() { return flow.SendGameRestartStart(); }

    // Pause flags.
    bool IsPaused() const override { return pause.IsPaused(); }
    void SetFlag2() { pause.Set(kPauseOverlay); }
    void ClearFlag2() { pause.Clear(kPauseOverlay); }
    void SetFlag4() { pause.Set(kPauseDebug); }
    void ClearFlag4() { pause.Clear(kPauseDebug); }
    // Pause flag 1, and the flags to a ready local server.
    void SetPauseMenuFlag() { pause.SetMenu(*services); }
    // Clears the flags and passes them to a ready local server.
    void UpdateServerFlags() { pause.ClearAll(*services); }
    std::uint32_t GetPauseFlags() const { return pause.Get(); }
    // The per-client send limit in KB/s (0 unlimited), passed to a ready local server.
    void SetServerOption(std::uint32_t kilobytesPerSecond) { pause.SetSendLimit(*services, kilobytesPerSecond); }
    std::uint32_t GetServerOption() const { return pause.GetSendLimit(); }
    bool WantsQuit() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }

    // Console.
    // Connected: CHAT to the server, which relays it; else the mode's OnText.
    void ExecuteChatCommand(const char* line);
    void ShowConsole() { chat.Show(); }
    void HideConsole() { chat.Hide(); }
    void PrintToConsole(const char* line) { chat.Print(line); }
    // A chat line: slot 255 has no name; kind 0 is chat.
    void ShowChatLine(std::uint8_t slot, std::uint8_t kind, const char16_t* text);
    IClientConsole* GetConsole() const { return chat.GetConsole(); }
    bool IsConsoleTyping() const override { return chat.IsTyping(); }
    // Every console line printed, for the debug page and headless runs.
    const std::vector<std::string>& GetConsoleLines() const { return chat.GetLines(); }

    // The rest.
    CMainApp* GetMainApp() const { return application; }
    CMainApp* GetApplication() const { return application; }
    CClientWorld* GetClientWorld() const { return world.get(); }
    CMusicPlayer* GetMusicPlayer() const { return services->GetMusicPlayer(); }
    std::uint8_t GetLocalPlayerIndex() const override { return link.GetLocalPlayerIndex(); }
    std::uint8_t GetMaxPlayers() const { return link.GetMaxPlayers(); }
    bool IsInGame() const override { return clientState == CLIENT_STATE_RUN_MAP; }
    bool IsMouseAiming() const override { return predictor.IsMouseAiming(); }
    bool IsColorBlindMode() const override { return colorBlind; }
    void SetColorBlindMode(bool on) { colorBlind = on; }
    bool IsServerThreadRunning() const override;
    // The death dialog's two answers: leave the game (its EXIT) and restart
    // it (its RESTART).
    void FinishLevelLoad() override { flow.EndGame(); }
    void FinishLevelLoadAlt() override { flow.BeginRestart(); }
    // A challenge option: CLIENT_ENTER_LEVEL_FROM_MAP with the option chosen;
    // an option that loads a level also leaves the map for the loading screen.
    void HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex) override
    {
        flow.HandleDialogAction(optionIndex, nodeIndex);
    }
    // The option's control's logic values: option, challenge id, node.
    void HandleDialogAction(std::int32_t option, std::int32_t challengeId, std::int32_t node) override
    {
        flow.HandleDialogAction(option, challengeId, node);
    }
    // GOTONODE_MAP: the local player's marker moves to the node.
    void SendMapNodeChoice(std::uint8_t node) override { flow.SendMapNodeChoice(node); }
    // CLIENT_ENTER_LEVEL_FROM_MAP for the node; a level node leaves the map.
    void SendGoToMapNode(std::uint8_t node) override { flow.SendGoToMapNode(node); }
    void HideChallengeResult() override { flow.HideChallengeResult(); }

    // The link. The ring's or the handshake's socket (the client's own), the
    // server's address, the session id, this end's first sequence, and
    // whether the link is in-process.
    bool OpenLink(CLogicSocket& socket, const SNetAddress& server, std::uint16_t sessionId,
                  std::uint32_t firstSequence, bool local);
    bool HasLink() const { return link.HasLink(); }
    const CNetConnection& GetConnection() const { return link.GetConnection(); }
    CLogicSocket& GetSocket() { return link.GetSocket(); }
    // One pass of the link outside the step: drains the socket, routes what
    // arrived, checks the silence, sends CLIENT_INPUT with the current record
    // and writes what is queued.
    void PumpLink(std::int64_t nowNs);
    // The record the next pass sends when no step samples one.
    void SetInput(const SPlayerInput& input) { predictor.SetInput(input); }
    // LOGIC_COMMAND with the id and payload, reliable; false without a link
    // or for a payload past the bounds.
    bool SendLogicCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
    {
        return link.QueueLogicCommand(commandId, payload, size);
    }
    // A game message to the server, reliable.
    bool SendMessage(ENetMessage kind, const std::uint8_t* payload, std::size_t size)
    {
        return link.QueueReliable(kind, payload, size);
    }
    std::uint32_t GetRoundTripTime() const { return link.GetRoundTripTime(); }
    // Messages refused by the routing: unknown or client-bound-only kinds,
    // payloads out of bounds, records that do not read.
    std::uint32_t GetProtocolErrors() const { return router.GetProtocolErrors(); }
    // One server message through the routing, as the link delivers it.
    void RouteMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
    {
        router.Route(wireId, payload, size);
    }

    // Rings.
    const CSnapshotRing& GetSnapshotRing() const { return predictor.GetSnapshotRing(); }
    const SClientPredictionRings& GetPredictionRings() const { return predictor.GetRings(); }
    const CServerClock& GetServerClock() const { return predictor.GetServerClock(); }
    SClientPredictionRings& GetPredictionRings() { return predictor.GetRings(); }
    // The newest complete snapshot decoded (what the client acknowledges); null while there is none.
    const CSnapshot* GetNewestCompleteSnapshot() const { return predictor.GetNewestCompleteSnapshot(); }
    // Records sent and not yet acknowledged by a snapshot, and the sequence of the oldest.
    int GetUnackedInputCount() const { return predictor.GetUnackedInputCount(); }
    std::uint16_t GetFirstUnackedSequence() const { return predictor.GetFirstUnackedSequence(); }
    // What the prediction and the snapshot timing did in the last step that ran them.
    const SClientStepReport& GetLastStepReport() const { return predictor.GetLastStepReport(); }
    // Clears both rings and the world's mirrored entities (the local
    // player's kept when asked).
    void ResetSnapshots(bool keepLocalPlayer);
    void ResetInputs() { predictor.ResetInputs(); }
    void ResetWorld();

    // Level loading.
    const SLevelRecord& GetLevelRecord() const { return loader.GetRecord(); }
    bool IsLoaderRunning() const { return loader.IsRunning(); }
    std::size_t GetHeldCommandCount() const { return router.GetHeldCount(); }
    // For tests: the loader start fails as a thread that does not start would.
    void SetLoaderStartFails(bool fails) { loader.SetStartFails(fails); }

private:
    void Step(std::int64_t nowNs);
    void RunStateMachine();
    // The UDP handshake's states 3-5; the first sealed packet from the server opens the link.
    void RunHandshakeStates();
    // A new link starts with nothing decoded, a new input ring and no errors counted.
    void StartFreshLink();
    void ReceiveLink(std::int64_t nowNs);
    void SendLink(std::int64_t nowNs);
    void QueueInput() { predictor.QueueInput(link.TakeEpochChange()); }
    void StartLevelLoad();
    void PollLevelLoad();
    void StopLoader() { loader.Stop(); }
    void DeliverHeldCommands();
    // The loader thread owns the world's level.
    bool LevelLoading() const { return loader.IsRunning(); }
    bool HoldsWorldMessages() const { return loader.HoldsWorldMessages(); }
    // A message that touches the world: held while the level builds, else applied.
    bool TakeWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    void HoldWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    bool HandleWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    void RunPrediction();
    void AfterPairApplied(const SClientStepReport& report);

    // Which part takes each server message.
    void InstallRoutes();
    bool OnConnectionAccepted(const std::uint8_t* payload, std::size_t size);
    bool OnServerLeave(const std::uint8_t* payload, std::size_t size);
    bool OnStartLoadLevel(const std::uint8_t* payload, std::size_t size);
    bool OnEndLoadLevel();
    bool OnChat(const std::uint8_t* payload, std::size_t size);
    // The run map belongs to the world, which the loader may hold.
    bool TakeRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);

    CMainApp* application;
    IClientServices* services = nullptr;
    std::unique_ptr<IClientServices> ownServices;
    NetClockFn clock = nullptr;

    std::unique_ptr<CClientWorld> world;
    bool profileSyncMade = false;
    bool challengeWindowMade = false;
    bool initialised = false;

    std::int32_t clientState = CLIENT_STATE_IDLE;
    float accumulator = 0.0f;
    bool quitRequested = false;
    bool colorBlind = false;
    std::int32_t firstMenuState = 1;
    std::string lastErrorKey;
    bool loadingDone = true;

    // The parts.
    CGameModeHost modeHost{*this};
    CClientLink link;
    CClientRouter router;
    CClientPredictor predictor;
    CClientLevelLoader loader;
    CClientChat chat;
    CClientPauseFlags pause;
    CClientFlow flow{*this, loader};
};
