/*
 * Runs the player's side of a session. Update switches modes, runs fixed steps and blends between
 * them; each step receives, samples input, advances the world, runs the state machine and sends.
 * The client state ties this together: messages and RunStateMachine move it from connecting
 * through level loading to play, and SetClientState does the work due on a change. Messages reach
 * their handlers through the routes installed by the constructor, and those that touch the world
 * are held while the loader builds a level. Connection and loading failures go through
 * ShowErrorAndDisconnect, which leads back to the menu.
 */
#include "net/Client.h"

#include "core/StringUtils.h"
#include "game/session/NetMessage.h"
#include "game/world/ClientWorld.h"
#include "game/world/DebrisManager.h"
#include "gui/GUIManager.h"
#include "core/BitStream.h"
#include "net/ClientStandins.h"
#include "net/ConnectionErrors.h"
#include "net/ServerThread.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

std::int64_t MonotonicClock() { return Platform::MonotonicNanoseconds(); }

} // namespace

CClient::CClient(CMainApp* application, IClientServices* installed) : application(application)
{
    SetServices(installed);
    clock = MonotonicClock;
    InstallRoutes();
}

CClient::~CClient()
{
    Shutdown();
}

void CClient::SetServices(IClientServices* newServices)
{
    if (newServices) {
        services = newServices;
        return;
    }
    if (!ownServices)
        ownServices = std::make_unique<CStandinClientServices>();
    services = ownServices.get();
}

void CClient::AdoptServices(std::unique_ptr<IClientServices> newServices)
{
    if (!newServices) {
        SetServices(nullptr);
        return;
    }
    // The services the client had may still be its own: they go only now.
    services = newServices.get();
    // This assignment destroys the set owned before, so the pointer above has to name the new set
    // first.
    ownServices = std::move(newServices);
}

void CClient::SetClock(NetClockFn newClock)
{
    clock = newClock ? newClock : MonotonicClock;
}

bool CClient::Init(std::int32_t defaultGameMode)
{
    // Makes a second Init start from nothing. A failure further down leaves the earlier parts
    // standing, and the two "made" flags tell the next Shutdown which of them to release.
    Shutdown();
    world = services->CreateClientWorld(*this);
    if (!world)
        return false;
    profileSyncMade = services->InitProfileSync(*world);
    if (!profileSyncMade)
        return false;
    chat.SetConsole(services->CreateConsole(*this));
    if (!services->LoadLoadingScreen(kLoadingLayout))
        return false;
    challengeWindowMade = services->InitChallengeWindow(*world);
    if (!challengeWindowMade)
        return false;
    initialised = true;
    RequestGameModeImmediate(defaultGameMode);
    return true;
}

void CClient::Shutdown()
{
    // The loader works on the world, so it has to stop before the world is shut down and destroyed
    // below.
    StopLoader();
    modeHost.Shutdown();
    if (challengeWindowMade)
        services->ReleaseChallengeWindow();
    challengeWindowMade = false;
    if (profileSyncMade)
        services->ReleaseProfileSync();
    profileSyncMade = false;
    chat.SetConsole(nullptr);
    if (world)
        world->Shutdown();
    world.reset();
    link.Close();
    initialised = false;
}

bool CClient::StartConnecting()
{
    link.Close();
    // The session's first level shows the HUD too, not only a level after the map.
    flow.ShowHUDAtNextLevel();
    // Only the state changes here; the socket is opened by RunStateMachine in the next step, and a
    // failure shows up there rather than in the return value.
    SetClientState(CLIENT_STATE_CONNECT_LOCAL);
    return true;
}

// The frame: the pending mode switch, the fixed steps, then the interpolation.
void CClient::Update(float deltaSeconds)
{
    // Comes before the steps, so that they run in the new mode.
    SwitchPendingGameMode();
    // The steps set new targets: the GUI blends from the last ones to them.
    if (accumulator >= kStepSeconds) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->SnapInterpolation();
    }
    // The accumulator is tested before the frame's time joins it.
    while (accumulator >= kStepSeconds) {
        // A frame 2.5 steps long runs its two steps at the start of the next frame and leaves 0.5,
        // to which that frame's time is added.
        accumulator -= kStepSeconds;
        Step(clock());
    }
    // A NaN would stop the steps for good and an infinite time would never let the loop end, so
    // such frames add nothing.
    if (std::isfinite(deltaSeconds) && deltaSeconds > 0.0f)
        accumulator += deltaSeconds;
    // Only the blending stops in a pause. Steps go on, since the link, the input and the console
    // still need them.
    if (IsPaused())
        return;
    // A frame longer than a step leaves more than a step's time here: the
    // blend stops at the last step's state instead of running past it.
    const float alpha = std::min(accumulator / kStepSeconds, 1.0f);
    if (world && !LevelLoading()) {
        if (clientState == CLIENT_STATE_RUN_MAP)
            world->InterpolateRunMap(deltaSeconds, alpha);
        else if (clientState == CLIENT_STATE_LEVEL || clientState == CLIENT_STATE_LEVEL_ENDING)
            world->Interpolate(deltaSeconds, alpha);
    }
    if (IGameMode* mode = GetGameMode())
        mode->Interpolate(deltaSeconds, alpha);
    if (IClientConsole* console = GetConsole())
        console->Interpolate(deltaSeconds, alpha);
}

void CClient::Step(std::int64_t nowNs)
{
    // Comes first, so that the step works with the newest messages. One of them may end the link,
    // which is why HasLink is tested again further down.
    ReceiveLink(nowNs);
    services->UpdateInput(kStepSeconds);
    SControlsState controls;
    services->ReadControls(controls);
    predictor.Sample(controls, services->GetProfile().keyBindings);
    if (HasLink())
        QueueInput();

    // The loader thread owns the world's level until it is done.
    const bool worldFree = world && !LevelLoading();
    // worldFree was taken after the receive, which can change the session, and its last use comes
    // before RunStateMachine, which can start the loader. It therefore holds for the whole stretch
    // between.
    if (worldFree)
        world->ClearMinimapMarkers();
    if (worldFree)
        flow.UpdateHUDShow();
    if (worldFree && !IsPaused()) {
        // CLIENT_STATE_LEVEL_ENDING has no branch: the world gets no update here in that state,
        // though Update and Render still blend and draw it.
        if (clientState == CLIENT_STATE_LEVEL) {
            services->UpdateProfileSync(kStepSeconds);
            RunPrediction();
            world->Update(kStepSeconds);
        } else if (clientState == CLIENT_STATE_RUN_MAP) {
            RunPrediction();
            world->UpdateRunMap(kStepSeconds);
        }
    }
    if (IGameMode* mode = GetGameMode()) {
        // In a pause the mode still updates its states, but not the rest of its work.
        if (IsPaused())
            mode->UpdateStates(kStepSeconds);
        else
            mode->Update(kStepSeconds);
    }
    if (IClientConsole* console = GetConsole())
        console->Update(kStepSeconds);
    if (challengeWindowMade)
        services->UpdateChallengeWindow(kStepSeconds);
    services->UpdateLoadingScreen(kStepSeconds);
    // Runs before SendLink, so that a message queued by a state change can leave in the same step.
    RunStateMachine();
    SendLink(nowNs);
}

void CClient::Render()
{
    // A world that is still being built is not drawn. The order of the calls is the order of the
    // layers: world, mode, challenge window, the mode's overlay, console and last the loading
    // screen.
    if (world && !LevelLoading()) {
        if (clientState == CLIENT_STATE_RUN_MAP)
            world->RenderRunMap();
        else if (clientState == CLIENT_STATE_LEVEL || clientState == CLIENT_STATE_LEVEL_ENDING)
            world->Render();
    }
    if (IGameMode* mode = GetGameMode())
        mode->Render();
    if (challengeWindowMade)
        services->RenderChallengeWindow();
    if (IGameMode* mode = GetGameMode())
        mode->RenderOverlay();
    if (IClientConsole* console = GetConsole())
        console->Render();
    services->RenderLoadingScreen();
}

// ---------------------------------------------------------------- states

void CClient::SetClientState(std::int32_t state)
{
    // Setting the current state again does nothing, so callers may repeat it each step and the
    // work below runs once per change.
    if (state < CLIENT_STATE_MODE_CREATOR || state > CLIENT_STATE_RUN_MAP || state == clientState)
        return;
    const std::int32_t previous = clientState;
    // Stored before the work below, so that whatever is called from here already sees the new
    // state.
    clientState = state;
    CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    if (previous == CLIENT_STATE_RUN_MAP && runMap)
        runMap->SetShown(false);
    if (previous == CLIENT_STATE_LEVEL && state == CLIENT_STATE_RUN_MAP) {
        // The map covers the level: its HUD waits for the next level.
        if (CClientEntity* local = !LevelLoading() && world ? world->GetLocalPlayerEntityAnyState() : nullptr)
            services->SetPlayerHUDVisible(*local, false);
        flow.ShowHUDAtNextLevel();
    }
    if (state == CLIENT_STATE_LEVEL_LOADED) {
        // The server waits for every client's word before the level starts.
        std::uint8_t payload[3];
        // The instance goes low byte first, then the ready flag: instance 0x0102 with a finished
        // level is sent as 02 01 01.
        WriteLittleEndian16(payload, loader.GetRecord().worldInstance);
        payload[2] = loader.IsLevelReady() ? 1 : 0;
        SendMessage(ENetMessage::CLIENT_LEVEL_LOADED, payload, sizeof payload);
    }
}

void CClient::RunStateMachine()
{
    // Handles one state per call; a state set in here gets its own turn in the next step. States
    // without a case wait for a message or for another part of the client.
    switch (clientState) {
    case CLIENT_STATE_MODE_CREATOR:
        PollGameModeCreator();
        break;
    case CLIENT_STATE_CONNECT_LOCAL:
        // The three calls depend on each other in this order, and the first failure skips the
        // rest: the socket, the link over it, then the hello sent through it.
        if (!link.OpenLocalSocket() || !OpenLink(link.GetSocket(), SNetAddress::FromSide(1), 0, 1, true) ||
            !link.SendLocalHello()) {
            ShowErrorAndDisconnect(kConnectionErrorText);
            break;
        }
        SetClientState(CLIENT_STATE_WAITING_ACCEPT);
        break;
    case CLIENT_STATE_HANDSHAKE_REQUEST:
    case CLIENT_STATE_HANDSHAKE_KEY:
    case CLIENT_STATE_HANDSHAKE_PROOF:
        RunHandshakeStates();
        break;
    case CLIENT_STATE_ACCEPTED:
        // The next state is handed over with the mode request instead of being set here.
        RequestGameMode(MODE_MAIN, CLIENT_STATE_GAME_START, true);
        break;
    case CLIENT_STATE_GAME_START:
        flow.SendLocalInfo();
        SendMessage(ENetMessage::CLIENT_REQUEST_STATE, nullptr, 0);
        SetClientState(CLIENT_STATE_WAITING);
        break;
    case CLIENT_STATE_LEVEL_ANNOUNCED:
        StartLevelLoad();
        break;
    case CLIENT_STATE_LEVEL_LOADING:
        PollLevelLoad();
        break;
    case CLIENT_STATE_LEVEL_LOADED:
        if (loader.IsEndPending())
            OnEndLoadLevel();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- connecting

bool CClient::Connect(const SNetAddress& address, bool local, bool secondFlag, bool directIp)
{
    const std::uint8_t flags = (secondFlag ? kConnectFlagBit1 : 0) | (directIp ? kConnectFlagBit2 : 0);
    // A null result means success; otherwise it is the key of the text to show. The clock counts
    // nanoseconds and the handshake is given milliseconds, so 5,000,000,000 becomes 5000.
    if (const char* failure = link.BeginHandshake(address, local, flags, clock() / 1000000)) {
        ShowErrorAndDisconnect(failure);
        return false;
    }
    SetClientState(CLIENT_STATE_HANDSHAKE_REQUEST);
    return true;
}

bool CClient::ConnectToServerEntry(const SServerEntry& entry)
{
    return Connect(entry.address, false, false, false);
}

void CClient::RunHandshakeStates()
{
    const CClientLink::SHandshakePass pass = link.PumpHandshake(clock());
    // The counters and the predictor are cleared before the state is looked at, so nothing of an
    // earlier link carries over into the new one.
    if (pass.opened)
        StartFreshLink();
    // Copies the link's handshake state into the client state. Repeats from pass to pass cost
    // nothing, as SetClientState ignores them.
    switch (pass.state) {
    case EHandshakeState::RequestSent: SetClientState(CLIENT_STATE_HANDSHAKE_REQUEST); break;
    case EHandshakeState::KeySent: SetClientState(CLIENT_STATE_HANDSHAKE_KEY); break;
    case EHandshakeState::ProofSent: SetClientState(CLIENT_STATE_HANDSHAKE_PROOF); break;
    case EHandshakeState::Failed: {
        const char* key = GetConnectionErrorKey(link.GetHandshakeError());
        // An error without a text of its own gets the general connection text.
        ShowErrorAndDisconnect(key ? key : kConnectionErrorText);
        break;
    }
    default: break;
    }
}

void CClient::Disconnect()
{
    // The loader has to stop before the world is shut down below. Unlike Shutdown, this keeps the
    // world object itself, so another session can use it.
    StopLoader();
    // Needs the link, so it comes before Close.
    link.EndSecuredSession(true);
    link.Close();
    pause.Reset();
    services->StopMusic(2);
    services->StopMusic(1);
    services->StopServer();
    if (world)
        world->Shutdown();
    // The announced level and the held messages belong to the session that ends here; left in
    // place, they would be applied to the next one.
    loader.Forget();
    router.ClearHeld();
    SetClientState(CLIENT_STATE_IDLE);
    RequestGameMode(MODE_MENU, CLIENT_STATE_IDLE, false);
}

void CClient::ShowErrorAndDisconnect(const char* textKey)
{
    // Kept as a copy, because the text is needed again after Disconnect has taken the session
    // down. A null key becomes an empty text.
    lastErrorKey = textKey ? textKey : "";
    Disconnect();
    services->ShowMessageBox(lastErrorKey.c_str());
    firstMenuState = 3;
}

const char* CClient::GetLeaveTextKey(ELeaveReason reason)
{
    return reason == ELeaveReason::Kicked || reason == ELeaveReason::Overflow ? "TEXT_KICKED" : "TEXT_SERVER_LOST";
}

bool CClient::IsServerThreadRunning() const
{
    return IsServerRunning();
}

void CClient::ShowLoadingScreen(bool withTip, std::uint32_t bossId)
{
    const SLoadingScreenView view = flow.MakeLoadingView(withTip, bossId);
    loadingDone = false;
    services->ShowLoadingScreen(view);
}

void CClient::SetLoadingDone()
{
    loadingDone = true;
    services->HideLoadingScreen();
}

// ---------------------------------------------------------------- console

void CClient::ExecuteChatCommand(const char* line)
{
    if (!line)
        return;
    const std::string text = line;
    // While connected the line is only sent, not shown: it appears when the server's copy arrives
    // in OnChat. Without a connection the current mode gets the text instead.
    if (IsConnected()) {
        // The server relays it.
        const std::vector<std::uint8_t> payload = WriteChatLine(GetLocalPlayerIndex(), text);
        SendMessage(ENetMessage::CHAT, payload.data(), payload.size());
        return;
    }
    if (IGameMode* mode = GetGameMode()) {
        std::u16string wide;
        // Goes through unsigned char so that bytes above 127 are not sign-extended: 0xE9 becomes
        // 0x00E9, not 0xFFE9.
        for (char c : text)
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        mode->OnText(wide.c_str());
    }
}

void CClient::ShowChatLine(std::uint8_t slot, std::uint8_t kind, const char16_t* text)
{
    // The sender's name as the newest complete snapshot has it.
    std::u16string name;
    // The name stays empty for a line without a slot, for a slot out of range and before the first
    // complete snapshot.
    if (slot != SChatMessage::kNoSlot && slot < CSnapshot::kPlayerSlots) {
        if (const CSnapshot* newest = GetNewestCompleteSnapshot())
            name = newest->GetPlayerData()[slot].name;
    }
    chat.ShowChatLine(name, kind, text);
}

bool CClient::OnChat(const std::uint8_t* payload, std::size_t size)
{
    SChatMessage message;
    if (!message.Read(payload, size))
        return false;
    ShowChatLine(message.slot, message.kind, message.text.c_str());
    return true;
}

// ---------------------------------------------------------------- the link

bool CClient::OpenLink(CLogicSocket& linkTo, const SNetAddress& server, std::uint16_t sessionId,
                       std::uint32_t firstSequence, bool local)
{
    if (!link.Open(linkTo, server, sessionId, firstSequence, local))
        return false;
    StartFreshLink();
    return true;
}

void CClient::StartFreshLink()
{
    // Errors counted and input predicted on an earlier link say nothing about this one.
    router.ResetProtocolErrors();
    predictor.Clear();
}

void CClient::PumpLink(std::int64_t nowNs)
{
    // The link's share of a step without the world or the state machine. The receive may close the
    // link, so it is tested before anything is queued.
    ReceiveLink(nowNs);
    if (!HasLink())
        return;
    QueueInput();
    SendLink(nowNs);
}

void CClient::ReceiveLink(std::int64_t nowNs)
{
    if (!HasLink())
        return;
    link.Receive(nowNs);
    // A message may end the link: what follows it is not routed.
    SConnectionMessage message;
    while (HasLink() && link.PopDelivered(message))
        RouteMessage(message.wireId, message.payload.data(), message.payload.size());
    // Tested after the messages, so that those already delivered still take effect when the link
    // has timed out. If one of them closed the link, there is nothing left to test.
    if (HasLink() && !link.CheckTimeout(nowNs))
        ShowErrorAndDisconnect(GetLeaveTextKey(link.GetDisconnectReason()));
}

void CClient::SendLink(std::int64_t nowNs)
{
    if (!HasLink())
        return;
    std::uint8_t bytes[SClientInputMessage::kMaxBytes] = {};
    // A size of 0 means there is no input to send; link.Send below runs all the same.
    if (const std::size_t size = predictor.WriteInputMessage(bytes, sizeof bytes))
        link.QueueUnreliable(ENetMessage::CLIENT_INPUT, bytes, size);
    link.Send(nowNs);
}

// ---------------------------------------------------------------- rings

void CClient::ResetSnapshots(bool keepLocalPlayer)
{
    predictor.Clear();
    if (world)
        world->ResetEntities(keepLocalPlayer, false);
}

void CClient::ResetWorld()
{
    if (world)
        world->Reset();
}

void CClient::RunPrediction()
{
    // Needs a world: Step calls this only when there is one and no level is loading. The last
    // argument tells the predictor whether it runs a level or the run map.
    AfterPairApplied(predictor.Run(*world, GetRoundTripTime(), kStepSeconds, clientState == CLIENT_STATE_LEVEL));
}

void CClient::AfterPairApplied(const SClientStepReport& report)
{
    // No snapshot was applied in this step, so the loading screen stays and the profile has
    // nothing new.
    if (!report.pairApplied && report.singlesApplied == 0)
        return;
    // The loading screen goes once a snapshot has been applied in play. The test relies on the
    // order of the state values, with the playing states lying from LEVEL to RUN_MAP.
    if (clientState >= CLIENT_STATE_LEVEL && clientState <= CLIENT_STATE_RUN_MAP)
        services->HideLoadingScreen();
    if (const CSnapshot* applied = predictor.FindApplied(report))
        services->OnProfileUpdate(*applied);
}

// ---------------------------------------------------------------- level loading

void CClient::StartLevelLoad()
{
    // The old build ends before the world is cleared for the new one.
    StopLoader();
    // Entities and the old dungeon go before loader.Start, because from then on the world belongs
    // to the loader. The local player is kept from level to level.
    ResetSnapshots(true);
    if (world)
        world->DestroyRandomDungeon();
    ShowLoadingScreen(true, loader.GetRecord().bossId);
    if (!world || !loader.Start(*world, services->GetLoaderContext())) {
        ShowErrorAndDisconnect(kConnectionErrorText);
        return;
    }
    SetClientState(CLIENT_STATE_LEVEL_LOADING);
}

void CClient::PollLevelLoad()
{
    const CClientLevelLoader::EPoll result = loader.Poll();
    // Nothing to do yet; RunStateMachine asks again in the next step.
    if (result == CClientLevelLoader::EPoll::Idle || result == CClientLevelLoader::EPoll::Running)
        return;
    if (result == CClientLevelLoader::EPoll::Failed) {
        ShowErrorAndDisconnect(kConnectionErrorText);
        return;
    }
    // The world finishes the level here, after the loader is done. The result is kept because
    // SetClientState sends it to the server as the ready flag.
    loader.SetLevelReady(world->OnLevelLoaded());
    // Messages held during the build are applied before the server hears that the level is loaded.
    // One of them may end the link, and then the state must not move on.
    DeliverHeldCommands();
    if (!HasLink())
        return;
    SetClientState(CLIENT_STATE_LEVEL_LOADED);
    // The server's end message may have come during the build. The state then goes through
    // LEVEL_LOADED, which sends the report, and on to LEVEL within this call.
    if (loader.IsEndPending())
        OnEndLoadLevel();
}

bool CClient::OnStartLoadLevel(const std::uint8_t* payload, std::size_t size)
{
    if (!IsConnected())
        return false;
    // The next level is coming: the map's level information goes.
    if (CDungeonMasterClient* runMap = !LevelLoading() && world ? world->GetDungeonMasterClient() : nullptr)
        runMap->HideLevelInfo();
    // Only records the level; the build starts when RunStateMachine meets the announced state.
    if (!loader.Announce(payload, size)) {
        // A level this client cannot build: the server would wait for it in vain.
        ShowErrorAndDisconnect(kConnectionErrorText);
        return false;
    }
    SetClientState(CLIENT_STATE_LEVEL_ANNOUNCED);
    return true;
}

bool CClient::OnEndLoadLevel()
{
    // Too early to enter the level: the message is remembered, and PollLevelLoad acts on it when
    // the build is done.
    if (clientState == CLIENT_STATE_LEVEL_ANNOUNCED || clientState == CLIENT_STATE_LEVEL_LOADING) {
        loader.SetEndPending(true);
        return true;
    }
    // In any other state the message has nothing to end. It is ignored but still counts as
    // handled.
    if (clientState != CLIENT_STATE_LEVEL_LOADED)
        return true;
    loader.SetEndPending(false);
    if (world && world->GetDebrisManager())
        world->GetDebrisManager()->DeleteTimedDebris();
    SetClientState(CLIENT_STATE_LEVEL);
    return true;
}

// ---------------------------------------------------------------- world messages

void CClient::DeliverHeldCommands()
{
    for (const CClientRouter::SHeldMessage& held : router.TakeHeld()) {
        // A held message may end the link, and the rest belong to that session, so they are
        // dropped.
        if (!HasLink())
            return;
        if (!HandleWorldMessage(held.wireId, held.payload.data(), held.payload.size()))
            router.CountError();
    }
}

bool CClient::TakeWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    if (!HoldsWorldMessages())
        return HandleWorldMessage(wireId, payload, size);
    HoldWorldMessage(wireId, payload, size);
    // True even when holding failed: the session has been ended by then, and the message is not
    // reported as malformed as well.
    return true;
}

void CClient::HoldWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    // A message that cannot be held ends the session, since leaving it out would put the world out
    // of step with the server.
    if (!router.Hold(wireId, payload, size))
        ShowErrorAndDisconnect(kConnectionErrorText);
}

bool CClient::HandleWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    if (wireId == GetWireId(ENetMessage::MATCH_STATE))
        return !world || world->ReadMatchState(payload, size);
    if (wireId == GetWireId(ENetMessage::GO_TO_MAP) || wireId == GetWireId(ENetMessage::UPDATE_DUNGEON_MASTER_INFO))
        return flow.ApplyRunMap(wireId, payload, size);
    // The kinds' bounds hold the 16-bit id at least.
    const std::uint16_t commandId = ReadLittleEndian16(payload);
    // The id takes the first two bytes, low byte first, and the command's own data follows: 05 01
    // 07 is command 0x0105 with the single byte 07.
    const std::uint8_t* body = payload + 2;
    const std::size_t bodySize = size - 2;
    if (world) {
        // The world gets the same bytes twice, as a bit reader and as plain memory. The services
        // are told of the command even when there is no world.
        CBitReader reader(body, bodySize);
        world->ProcessOnlineCommand(commandId, reader, body, bodySize);
    }
    services->OnOnlineCommand(commandId, body, bodySize);
    return true;
}

// ---------------------------------------------------------------- routing

void CClient::InstallRoutes()
{
    // Server-to-client kinds only.
    using Payload = const std::uint8_t*;
    // The handlers capture this client's address, so the client must not move while the router
    // holds them.
    const auto route = [this](ENetMessage kind, CClientRouter::Handler handler) {
        router.Set(kind, std::move(handler));
    };
    route(ENetMessage::CONNECTION_ACCEPTED, [this](Payload p, std::size_t s) { return OnConnectionAccepted(p, s); });
    route(ENetMessage::SERVER_LEAVE, [this](Payload p, std::size_t s) { return OnServerLeave(p, s); });
    // The level and its loader.
    route(ENetMessage::SERVER_START_LOAD_LEVEL, [this](Payload p, std::size_t s) { return OnStartLoadLevel(p, s); });
    route(ENetMessage::SERVER_END_LOAD_LEVEL, [this](Payload, std::size_t) { return OnEndLoadLevel(); });
    route(ENetMessage::SERVER_SNAPSHOT,
          [this](Payload p, std::size_t s) { return predictor.TakeSnapshot(p, s, world.get()); });
    // What touches the world waits while the level builds.
    const auto command = [this](Payload p, std::size_t s) {
        // Both command kinds pass on the first one's id, so a held command is replayed the same
        // way whichever kind brought it.
        return TakeWorldMessage(GetWireId(ENetMessage::LOGIC_COMMAND), p, s);
    };
    route(ENetMessage::LOGIC_COMMAND, command);
    route(ENetMessage::LOGIC_COMMAND_2, command);
    route(ENetMessage::MATCH_STATE,
          [this](Payload p, std::size_t s) { return TakeWorldMessage(GetWireId(ENetMessage::MATCH_STATE), p, s); });
    route(ENetMessage::CHAT, [this](Payload p, std::size_t s) { return OnChat(p, s); });
    // The flow between levels.
    route(ENetMessage::SERVER_MAP_CHANGE, [this](Payload, std::size_t) { return flow.OnMapChange(); });
    route(ENetMessage::GO_TO_MAP,
          [this](Payload p, std::size_t s) { return TakeRunMap(GetWireId(ENetMessage::GO_TO_MAP), p, s); });
    route(ENetMessage::UPDATE_DUNGEON_MASTER_INFO, [this](Payload p, std::size_t s) {
        return TakeRunMap(GetWireId(ENetMessage::UPDATE_DUNGEON_MASTER_INFO), p, s);
    });
    route(ENetMessage::SHOW_CHALLENGE_WINDOW, [this](Payload p, std::size_t s) { return flow.OnShowChallenge(p, s); });
    route(ENetMessage::SHOW_CHALLENGE_RESULT_WINDOW,
          [this](Payload p, std::size_t s) { return flow.OnShowChallengeResult(p, s); });
    route(ENetMessage::HIDE_CHALLENGE_WINDOWS, [this](Payload, std::size_t) { return flow.OnHideChallenges(); });
    // The end of the demo's quest: its END_OF_QUEST follows and does the work.
    route(ENetMessage::END_OF_DEMO, [](Payload, std::size_t) { return true; });
    route(ENetMessage::END_OF_QUEST, [this](Payload p, std::size_t s) { return flow.OnEndOfQuest(p, s); });
    // The kind is captured by value, because the handler outlives the loop variable.
    for (const ENetMessage kind : {ENetMessage::REWARD_MEDALS, ENetMessage::REWARD_GOLD, ENetMessage::REWARD_XP})
        route(kind, [this, kind](Payload p, std::size_t) { return flow.AddReward(kind, p); });
    route(ENetMessage::REWARD_UNLOCKMASK, [this](Payload p, std::size_t s) { return flow.OnRewardMask(p, s); });
    route(ENetMessage::GAME_END, [this](Payload, std::size_t) {
        flow.EndGame();
        return true;
    });
    route(ENetMessage::GAME_RESTART_NOTIFY, [this](Payload, std::size_t) {
        flow.BeginRestart();
        return true;
    });
    route(ENetMessage::GAME_RESTART_END, [this](Payload, std::size_t) { return flow.OnRestartEnd(); });
}

bool CClient::OnConnectionAccepted(const std::uint8_t* payload, std::size_t size)
{
    // Over UDP it comes as the first sealed message, in the proof state.
    const bool waiting = clientState == CLIENT_STATE_WAITING_ACCEPT ||
                         (clientState == CLIENT_STATE_HANDSHAKE_PROOF && link.IsSealed());
    // An accept in any other state is refused, so a second one arriving after
    // CLIENT_STATE_ACCEPTED cannot start the sequence again.
    if (!waiting || !link.TakeAccept(payload, size))
        return false;
    SetClientState(CLIENT_STATE_ACCEPTED);
    return true;
}

bool CClient::TakeRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    // Run map messages need a session and a world; without them they are refused rather than held.
    if (!IsConnected() || !world)
        return false;
    return TakeWorldMessage(wireId, payload, size);
}

bool CClient::OnServerLeave(const std::uint8_t* payload, std::size_t size)
{
    // A missing or unknown reason is a lost server.
    const ELeaveReason reason = size > 0 && payload[0] <= static_cast<std::uint8_t>(ELeaveReason::Overflow)
                                    ? static_cast<ELeaveReason>(payload[0])
                                    : ELeaveReason::Shutdown;
    // The loader stops before the world it works on is shut down. A reason byte above Overflow has
    // become Shutdown by now, so the player reads TEXT_SERVER_LOST.
    StopLoader();
    if (world)
        world->Shutdown();
    ShowErrorAndDisconnect(GetLeaveTextKey(reason));
    return true;
}
