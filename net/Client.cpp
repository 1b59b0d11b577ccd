#include "net/Client.h"

#include "core/StringUtils.h"
#include "core/TextTable.h"
#include "core/WorkerPool.h"
#include "game/session/NetMessage.h"
#include "game/session/NetSwitches.h"
#include "game/world/ClientWorld.h"
#include "game/world/DebrisManager.h"
#include "core/BitStream.h"
#include "net/ClientStandins.h"
#include "net/ConnectionErrors.h"
#include "net/ServerThread.h"
#include "platform/Clock.h"

#include <array>
#include <cmath>

namespace {

constexpr std::size_t kMaxConsoleLines = 256;
constexpr std::uint8_t kNoPlayerSlot = 255;
constexpr std::uint32_t kChatColour = 0xFFFFFFFFu;

// Ticks and sequences wrap at 16 bits.
bool IsOlder(std::uint16_t value, std::uint16_t than) { return static_cast<std::int16_t>(value - than) < 0; }

std::int64_t MonotonicClock() { return Platform::MonotonicNanoseconds(); }

} // namespace

CClient::CClient(CMainApp* application, IClientServices* installed) : application(application)
{
    SetServices(installed);
    clock = MonotonicClock;
    ResetInputs();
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
    ownServices = std::move(newServices);
}

void CClient::SetClock(NetClockFn newClock)
{
    clock = newClock ? newClock : MonotonicClock;
}

bool CClient::Init(std::int32_t defaultGameMode)
{
    Shutdown();
    world = services->CreateClientWorld(*this);
    if (!world)
        return false;
    profileSyncMade = services->InitProfileSync(*world);
    if (!profileSyncMade)
        return false;
    console = services->CreateConsole(*this);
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
    StopLoader();
    modeHost.Shutdown();
    if (challengeWindowMade)
        services->ReleaseChallengeWindow();
    challengeWindowMade = false;
    if (profileSyncMade)
        services->ReleaseProfileSync();
    profileSyncMade = false;
    console.reset();
    if (world)
        world->Shutdown();
    world.reset();
    CloseLink();
    socket.Close();
    initialised = false;
}

bool CClient::StartConnecting()
{
    CloseLink();
    socket.Close();
    // The session's first level shows the HUD too, not only a level after the map.
    hudShowPending = true;
    SetClientState(CLIENT_STATE_CONNECT_LOCAL);
    return true;
}

// The frame: the pending mode switch, the fixed steps, then the interpolation.
void CClient::Update(float deltaSeconds)
{
    SwitchPendingGameMode();
    // The accumulator is tested before the frame's time joins it.
    while (accumulator >= kStepSeconds) {
        accumulator -= kStepSeconds;
        Step(clock());
    }
    if (std::isfinite(deltaSeconds) && deltaSeconds > 0.0f)
        accumulator += deltaSeconds;
    if (IsPaused())
        return;
    const float alpha = accumulator / kStepSeconds;
    if (world && !LevelLoading()) {
        if (clientState == CLIENT_STATE_RUN_MAP)
            world->InterpolateRunMap(deltaSeconds, alpha);
        else if (clientState == CLIENT_STATE_LEVEL || clientState == CLIENT_STATE_LEVEL_ENDING)
            world->Interpolate(deltaSeconds, alpha);
    }
    if (IGameMode* mode = GetGameMode())
        mode->Interpolate(deltaSeconds, alpha);
    if (console)
        console->Interpolate(deltaSeconds, alpha);
}

void CClient::Step(std::int64_t nowNs)
{
    ReceiveLink(nowNs);
    services->UpdateInput(kStepSeconds);
    SControlsState controls;
    services->ReadControls(controls);
    currentInput = sampler.Sample(controls, services->GetProfile().keyBindings);
    if (HasLink())
        QueueInput();

    // The loader thread owns the world's level until it is done.
    const bool worldFree = world && !LevelLoading();
    if (worldFree)
        world->ClearMinimapMarkers();
    if (worldFree)
        UpdateHUDShow();
    if (worldFree && !IsPaused()) {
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
        if (IsPaused())
            mode->UpdateStates(kStepSeconds);
        else
            mode->Update(kStepSeconds);
    }
    if (console)
        console->Update(kStepSeconds);
    if (challengeWindowMade)
        services->UpdateChallengeWindow(kStepSeconds);
    services->UpdateLoadingScreen(kStepSeconds);
    RunStateMachine();
    SendLink(nowNs);
}

void CClient::Render()
{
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
    if (console)
        console->Render();
    services->RenderLoadingScreen();
}

// ---------------------------------------------------------------- states

void CClient::SetClientState(std::int32_t state)
{
    if (state < CLIENT_STATE_MODE_CREATOR || state > CLIENT_STATE_RUN_MAP || state == clientState)
        return;
    const std::int32_t previous = clientState;
    clientState = state;
    CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    if (previous == CLIENT_STATE_RUN_MAP && runMap)
        runMap->SetShown(false);
    if (previous == CLIENT_STATE_LEVEL && state == CLIENT_STATE_RUN_MAP) {
        // The map covers the level: its HUD waits for the next level.
        if (CClientEntity* local = !LevelLoading() && world ? world->GetLocalPlayerEntityAnyState() : nullptr)
            services->SetPlayerHUDVisible(*local, false);
        hudShowPending = true;
    }
    if (state == CLIENT_STATE_LEVEL_LOADED) {
        // The server waits for every client's word before the level starts.
        std::uint8_t payload[3];
        WriteLittleEndian16(payload, levelRecord.worldInstance);
        payload[2] = loaderResult ? 1 : 0;
        SendMessage(ENetMessage::CLIENT_LEVEL_LOADED, payload, sizeof payload);
    }
}

void CClient::RunStateMachine()
{
    switch (clientState) {
    case CLIENT_STATE_MODE_CREATOR:
        PollGameModeCreator();
        break;
    case CLIENT_STATE_CONNECT_LOCAL: {
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::Local;
        setup.serverEnd = false;
        if (!socket.Open(setup) || !OpenLink(socket, SNetAddress::FromSide(1), 0, 1, true)) {
            ShowErrorAndDisconnect(kConnectionErrorText);
            break;
        }
        std::uint8_t hello[kControlHeaderBytes];
        const std::size_t size = WriteControlPacket(kControlLocalHello, nullptr, 0, hello, sizeof hello);
        if (size == 0 || !socket.Send(serverAddress, hello, size)) {
            ShowErrorAndDisconnect(kConnectionErrorText);
            break;
        }
        SetClientState(CLIENT_STATE_WAITING_ACCEPT);
        break;
    }
    case CLIENT_STATE_HANDSHAKE_REQUEST:
    case CLIENT_STATE_HANDSHAKE_KEY:
    case CLIENT_STATE_HANDSHAKE_PROOF:
        RunHandshakeStates();
        break;
    case CLIENT_STATE_ACCEPTED:
        RequestGameMode(MODE_MAIN, CLIENT_STATE_GAME_START, true);
        break;
    case CLIENT_STATE_GAME_START: {
        SendLocalInfo();
        SendMessage(ENetMessage::CLIENT_REQUEST_STATE, nullptr, 0);
        SetClientState(CLIENT_STATE_WAITING);
        break;
    }
    case CLIENT_STATE_LEVEL_ANNOUNCED:
        StartLevelLoad();
        break;
    case CLIENT_STATE_LEVEL_LOADING:
        PollLevelLoad();
        break;
    case CLIENT_STATE_LEVEL_LOADED:
        if (endLoadPending)
            OnEndLoadLevel(nullptr, 0);
        break;
    default:
        break;
    }
}

bool CClient::Connect(const SNetAddress& address, bool local, bool secondFlag, bool directIp)
{
    // The old session ends; the handshake starts over in Start, keeping a
    // key pair that is ready.
    EndSecuredSession(false);
    CloseLink();
    socket.Close();
    // Only IPv4 servers take the handshake.
    const char* failure = nullptr;
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::IPv4;
    if (local) {
        setup.firstPort = 5001;
        setup.lastPort = 5016;
    }
    const std::uint8_t flags = (secondFlag ? kConnectFlagBit1 : 0) | (directIp ? kConnectFlagBit2 : 0);
    if (address.kind != SNetAddress::IPv4)
        failure = GetConnectionErrorKey(EHandshakeError::ServerNotFound);
    else if (!socket.Open(setup) || !handshake.Start(address, flags, clock() / 1000000))
        failure = GetConnectionErrorKey(EHandshakeError::NoKey);
    if (failure) {
        ShowErrorAndDisconnect(failure);
        return false;
    }
    serverAddress = address;
    SetClientState(CLIENT_STATE_HANDSHAKE_REQUEST);
    return true;
}

bool CClient::ConnectToServerEntry(const SServerEntry& entry)
{
    return Connect(entry.address, false, false, false);
}

void CClient::RunHandshakeStates()
{
    const std::int64_t nowNs = clock();
    const std::int64_t nowMs = nowNs / 1000000;
    if (!controlReceiverReady)
        controlReceiverReady = controlReceiver.Init();
    std::vector<SControlReply> out;
    // Until the link opens the socket is the handshake's.
    std::uint8_t buffer[kReceiveBufferBytes];
    std::size_t size = 0;
    SNetAddress from;
    while (!HasLink() && socket.Receive(buffer, sizeof buffer, size, from)) {
        if (from.kind != SNetAddress::IPv4 || from.ipv4.address != serverAddress.ipv4.address ||
            from.ipv4.port != serverAddress.ipv4.port)
            continue;
        SReceivedPacket packet;
        if (size >= 4 && std::equal(kGamePacketTag, kGamePacketTag + 4, buffer)) {
            // The server's first sealed packet (CONNECTION_ACCEPTED) opens the link.
            const SSessionKeys* keys = handshake.GetKeys();
            if (!keys || !OpenLink(socket, serverAddress, handshake.GetSessionId(), 1, false))
                continue;
            connection.SetSessionKeys(*keys);
            connection.ReceiveDatagram(nowNs, buffer, size);
            continue;
        }
        SReceiveRules rules;
        rules.towards = ENetDirection::ToClient;
        if (controlReceiverReady && controlReceiver.Receive(buffer, size, rules, socket.GetCounters(), packet) &&
            packet.kind == EPacketKind::Control)
            handshake.Receive(packet.controlKind, packet.body, packet.bodySize, nowMs, out);
    }
    handshake.Update(nowMs, out);
    for (const SControlReply& reply : out)
        socket.Send(reply.to, reply.packet.data(), reply.packet.size());
    switch (handshake.GetState()) {
    case EHandshakeState::RequestSent: SetClientState(CLIENT_STATE_HANDSHAKE_REQUEST); break;
    case EHandshakeState::KeySent: SetClientState(CLIENT_STATE_HANDSHAKE_KEY); break;
    case EHandshakeState::ProofSent: SetClientState(CLIENT_STATE_HANDSHAKE_PROOF); break;
    case EHandshakeState::Failed: {
        const char* key = GetConnectionErrorKey(handshake.GetError());
        ShowErrorAndDisconnect(key ? key : kConnectionErrorText);
        break;
    }
    default: break;
    }
}

void CClient::EndSecuredSession(bool resetHandshake)
{
    if (HasLink() && connection.IsSealed())
        connection.SendDisconnect(*linkSocket, serverAddress);
    connection.ForgetSessionKeys();
    if (resetHandshake)
        handshake.Reset();
}

void CClient::Disconnect()
{
    StopLoader();
    EndSecuredSession(true);
    CloseLink();
    socket.Close();
    pauseFlags = 0;
    services->StopMusic(2);
    services->StopMusic(1);
    services->StopServer();
    if (world)
        world->Shutdown();
    levelPending = false;
    endLoadPending = false;
    heldCommands.clear();
    heldBytes = 0;
    SetClientState(CLIENT_STATE_IDLE);
    RequestGameMode(MODE_MENU, CLIENT_STATE_IDLE, false);
}

void CClient::ShowErrorAndDisconnect(const char* textKey)
{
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

// ---------------------------------------------------------------- game modes

void CClient::SetLoadingDone()
{
    loadingDone = true;
    services->HideLoadingScreen();
}

// ---------------------------------------------------------------- pause flags and server options

void CClient::PostServerFlags()
{
    if (services->IsLocalServerReady())
        services->PostLocalServerEvent(kServerEventPauseFlags, pauseFlags);
}

void CClient::SetPauseMenuFlag()
{
    pauseFlags |= kPauseMenu;
    PostServerFlags();
}

void CClient::UpdateServerFlags()
{
    pauseFlags = 0;
    PostServerFlags();
}

void CClient::SetServerOption(std::uint32_t kilobytesPerSecond)
{
    serverOption = kilobytesPerSecond;
    if (services->IsLocalServerReady())
        services->PostLocalServerEvent(kServerEventSendLimit, kilobytesPerSecond);
}

// ---------------------------------------------------------------- console

void CClient::ExecuteChatCommand(const char* line)
{
    if (!line)
        return;
    std::string text = line;
    if (IsConnected()) {
        // u8 sender, u8 kind, u8 count, then the units; the server relays it.
        const std::size_t units = std::min<std::size_t>(text.size(), 255);
        std::vector<std::uint8_t> payload{localPlayerIndex, 0, static_cast<std::uint8_t>(units)};
        for (std::size_t i = 0; i < units; ++i) {
            payload.push_back(static_cast<std::uint8_t>(text[i]));
            payload.push_back(0);
        }
        SendMessage(ENetMessage::CHAT, payload.data(), payload.size());
        return;
    }
    if (IGameMode* mode = GetGameMode()) {
        std::u16string wide;
        for (char c : text)
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        mode->OnText(wide.c_str());
    }
}

void CClient::ShowConsole()
{
    if (console)
        console->Enable();
}

void CClient::HideConsole()
{
    if (console)
        console->Disable();
}

void CClient::PrintToConsole(const char* line)
{
    if (!line)
        return;
    if (consoleLines.size() >= kMaxConsoleLines)
        consoleLines.erase(consoleLines.begin());
    consoleLines.emplace_back(line);
    if (console)
        console->PrintLine(0, line);
}

void CClient::ShowChatLine(std::uint8_t slot, std::uint8_t kind, const char16_t* text)
{
    std::u16string name;
    if (slot != kNoPlayerSlot && slot < CSnapshot::kPlayerSlots) {
        if (const CSnapshot* newest = GetNewestCompleteSnapshot())
            name = newest->GetPlayerData()[slot].name;
    }
    const std::u16string body = text ? text : u"";
    std::string narrowName;
    std::string narrowText;
    WideToNarrow(name.data(), name.size(), narrowName);
    WideToNarrow(body.data(), body.size(), narrowText);
    const std::string line = narrowName.empty() ? narrowText : narrowName + ": " + narrowText;
    if (consoleLines.size() >= kMaxConsoleLines)
        consoleLines.erase(consoleLines.begin());
    consoleLines.push_back(line);
    if (console)
        console->PrintMessage(kind, name.c_str(), kChatColour, body.c_str());
}

// ---------------------------------------------------------------- the link

bool CClient::OpenLink(CLogicSocket& linkTo, const SNetAddress& server, std::uint16_t sessionId,
                       std::uint32_t firstSequence, bool local)
{
    SConnectionSetup setup;
    setup.towards = ENetDirection::ToClient;
    setup.sessionId = sessionId;
    setup.firstSequence = firstSequence;
    setup.local = local;
    setup.fromRing = linkTo.GetKind() == SNetAddress::Local;
    linkSocket = nullptr;
    if (!connection.Init(setup))
        return false;
    linkSocket = &linkTo;
    serverAddress = server;
    connectionEpoch = connection.GetEpoch();
    protocolErrors = 0;
    // A new link starts with nothing decoded and a new input ring.
    decodeRing.Clear();
    hasNewestComplete = false;
    ::ResetSnapshots(rings);
    ResetInputs();
    return true;
}

void CClient::CloseLink()
{
    linkSocket = nullptr;
}

void CClient::PumpLink(std::int64_t nowNs)
{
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
    connection.Receive(nowNs, *linkSocket);
    SConnectionMessage message;
    while (HasLink() && connection.PopDelivered(message))
        RouteMessage(message.wireId, message.payload.data(), message.payload.size());
    if (HasLink() && !connection.CheckTimeout(nowNs))
        ShowErrorAndDisconnect(GetLeaveTextKey(connection.GetDisconnectReason()));
}

void CClient::SendLink(std::int64_t nowNs)
{
    if (!HasLink())
        return;
    SClientInputMessage message;
    message.epoch = rings.inputEpoch;
    const CSnapshot* newest = GetNewestCompleteSnapshot();
    message.ackedSnapshot = newest ? newest->GetTick() : kNoSnapshotAck;
    message.firstSequence = firstUnacked;
    const int count = GetUnackedInputCount();
    message.count = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i)
        message.records[static_cast<std::size_t>(i)] =
            rings.inputs[static_cast<std::uint16_t>(firstUnacked + i) % SClientPredictionRings::kSlots];
    std::uint8_t bytes[SClientInputMessage::kMaxBytes] = {};
    const std::size_t size = count > 0 ? WriteClientInput(message, bytes, sizeof bytes) : 0;
    if (size > 0)
        connection.QueueUnreliable(GetWireId(ENetMessage::CLIENT_INPUT), bytes, size);
    connection.Send(nowNs, *linkSocket, serverAddress);
}

void CClient::QueueInput()
{
    if (connection.GetEpoch() != connectionEpoch) {
        // The channels were reset: the server's ring starts again with a new epoch.
        connectionEpoch = connection.GetEpoch();
        decodeRing.Clear();
        hasNewestComplete = false;
        ResetInputs();
    }
    // Sixteen records at most travel: the oldest gives way.
    if (GetUnackedInputCount() >= SClientPredictionRings::kSlots)
        ++firstUnacked;
    StoreInput(rings, currentInput);
}

void CClient::TakeInputAck(const CSnapshot& snapshot)
{
    // An ack of another epoch speaks of records this ring no longer has.
    if (snapshot.GetInputEpoch() != rings.inputEpoch)
        return;
    const auto next = static_cast<std::uint16_t>(snapshot.GetAckInput() + 1);
    const auto passed = static_cast<std::uint16_t>(next - firstUnacked);
    if (passed > 0 && passed <= GetUnackedInputCount())
        firstUnacked = next;
}

bool CClient::SendLogicCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    if (!HasLink() || size > kMaxLogicCommandPayload || (size > 0 && !payload))
        return false;
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(commandId & 0xFF),
                                    static_cast<std::uint8_t>(commandId >> 8)};
    const auto* data = static_cast<const std::uint8_t*>(payload);
    bytes.insert(bytes.end(), data, data + size);
    return connection.QueueReliable(GetWireId(ENetMessage::LOGIC_COMMAND), bytes.data(), bytes.size());
}

bool CClient::SendMessage(ENetMessage kind, const std::uint8_t* payload, std::size_t size)
{
    if (!HasLink())
        return false;
    return connection.QueueReliable(GetWireId(kind), payload, size);
}

// ---------------------------------------------------------------- rings

const CSnapshot* CClient::GetNewestCompleteSnapshot() const
{
    // Gone when a later tick took its slot without completing.
    return hasNewestComplete ? decodeRing.FindComplete(newestCompleteTick) : nullptr;
}

void CClient::ResetInputs()
{
    ::ResetInputs(rings);
    firstUnacked = rings.inputHead;
    serverClock.Reset();
}

void CClient::ResetSnapshots(bool keepLocalPlayer)
{
    decodeRing.Clear();
    hasNewestComplete = false;
    ::ResetSnapshots(rings);
    ResetInputs();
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
    rings.roundTripMs = GetRoundTripTime();
    rings.serverTimeMs = serverClock.Step();
    SClientStepSettings settings;
    settings.dt = kStepSeconds;
    settings.prediction = IsClientPredictionEnabled();
    settings.extrapolation = IsClientExtrapolationEnabled();
    settings.levelPlaying = clientState == CLIENT_STATE_LEVEL;
    settings.interpolate = InterpolateSnapshots;
    lastStepReport = RunClientPredictionStep(*world, rings, settings);
    AfterPairApplied(lastStepReport);
}

void CClient::AfterPairApplied(const SClientStepReport& report)
{
    if (!report.pairApplied && report.singlesApplied == 0)
        return;
    if (clientState >= CLIENT_STATE_LEVEL && clientState <= CLIENT_STATE_RUN_MAP)
        services->HideLoadingScreen();
    // The newest state applied in this step.
    const std::uint16_t tick = report.pairApplied ? report.pairFrom : rings.lastAppliedTick;
    const CSnapshot& applied = rings.snapshots[tick % SClientPredictionRings::kSlots];
    if (applied.GetTick() == tick && applied.IsComplete())
        services->OnProfileUpdate(applied);
}

// ---------------------------------------------------------------- level loading

void CClient::StartLevelLoad()
{
    StopLoader();
    levelPending = false;
    ResetSnapshots(true);
    if (world)
        world->DestroyRandomDungeon();
    ShowLoadingScreen(true, levelRecord.bossId);
    loaderDone = false;
    loaderResult = false;
    loaderContext = services->GetLoaderContext();
    // The level's models and their textures load on that thread while this
    // one draws: the resource managers lock until it is joined.
    BeginBackgroundLoading();
    // The libraries the dungeon's build runs need more than a small stack (DESIGN).
    if (!world || loaderStartFails ||
        !loaderThread.Start(LoaderThread, this, kLoaderStackBytes, CThread::kPriorityNormal)) {
        EndBackgroundLoading();
        ShowErrorAndDisconnect(kConnectionErrorText);
        return;
    }
    loaderStarted = true;
    SetClientState(CLIENT_STATE_LEVEL_LOADING);
}

void CClient::LoaderThread(void* argument)
{
    auto* client = static_cast<CClient*>(argument);
    const SLevelRecord& record = client->levelRecord;
    if (client->loaderContext)
        client->loaderContext->OnThreadStart();
    const bool result = client->world->CreateRandomDungeon(record, record.seed, record.levelIndex, record.stage,
                                                           record.params.flags);
    if (client->loaderContext)
        client->loaderContext->OnThreadEnd();
    client->loaderResult = result;
    client->loaderDone.store(true, std::memory_order_release);
}

void CClient::StopLoader()
{
    if (!loaderStarted)
        return;
    loaderThread.Join();
    loaderStarted = false;
    EndBackgroundLoading();
}

void CClient::PollLevelLoad()
{
    if (!loaderStarted || !loaderDone.load(std::memory_order_acquire))
        return;
    StopLoader();
    if (!loaderResult) {
        ShowErrorAndDisconnect(kConnectionErrorText);
        return;
    }
    loaderResult = world->OnLevelLoaded();
    DeliverHeldCommands();
    if (!HasLink())
        return;
    SetClientState(CLIENT_STATE_LEVEL_LOADED);
    if (endLoadPending)
        OnEndLoadLevel(nullptr, 0);
}

void CClient::DeliverHeldCommands()
{
    std::deque<SHeldCommand> held;
    held.swap(heldCommands);
    heldBytes = 0;
    for (const SHeldCommand& command : held) {
        if (!HasLink())
            return;
        HandleWorldMessage(command.wireId, command.payload.data(), command.payload.size());
    }
}

// ---------------------------------------------------------------- routing

CClient::Handler CClient::GetHandler(std::uint8_t wireId)
{
    // Server-to-client kinds only; the ones of the level flow come with it.
    static const std::array<Handler, static_cast<std::size_t>(ENetMessage::COUNT) + 1> table = [] {
        std::array<Handler, static_cast<std::size_t>(ENetMessage::COUNT) + 1> handlers{};
        handlers[GetWireId(ENetMessage::CONNECTION_ACCEPTED)] = &CClient::OnConnectionAccepted;
        handlers[GetWireId(ENetMessage::SERVER_LEAVE)] = &CClient::OnServerLeave;
        handlers[GetWireId(ENetMessage::SERVER_START_LOAD_LEVEL)] = &CClient::OnStartLoadLevel;
        handlers[GetWireId(ENetMessage::SERVER_END_LOAD_LEVEL)] = &CClient::OnEndLoadLevel;
        handlers[GetWireId(ENetMessage::SERVER_SNAPSHOT)] = &CClient::OnSnapshot;
        handlers[GetWireId(ENetMessage::LOGIC_COMMAND)] = &CClient::OnLogicCommand;
        handlers[GetWireId(ENetMessage::LOGIC_COMMAND_2)] = &CClient::OnLogicCommand;
        handlers[GetWireId(ENetMessage::CHAT)] = &CClient::OnChat;
        handlers[GetWireId(ENetMessage::MATCH_STATE)] = &CClient::OnMatchState;
        handlers[GetWireId(ENetMessage::SERVER_MAP_CHANGE)] = &CClient::OnMapChange;
        handlers[GetWireId(ENetMessage::GO_TO_MAP)] = &CClient::OnGoToMap;
        handlers[GetWireId(ENetMessage::UPDATE_DUNGEON_MASTER_INFO)] = &CClient::OnUpdateRunMap;
        handlers[GetWireId(ENetMessage::SHOW_CHALLENGE_WINDOW)] = &CClient::OnShowChallenge;
        handlers[GetWireId(ENetMessage::SHOW_CHALLENGE_RESULT_WINDOW)] = &CClient::OnShowChallengeResult;
        handlers[GetWireId(ENetMessage::HIDE_CHALLENGE_WINDOWS)] = &CClient::OnHideChallenges;
        handlers[GetWireId(ENetMessage::END_OF_DEMO)] = &CClient::OnEndOfDemo;
        handlers[GetWireId(ENetMessage::END_OF_QUEST)] = &CClient::OnEndOfQuest;
        handlers[GetWireId(ENetMessage::REWARD_MEDALS)] = &CClient::OnRewardMedals;
        handlers[GetWireId(ENetMessage::REWARD_GOLD)] = &CClient::OnRewardGold;
        handlers[GetWireId(ENetMessage::REWARD_XP)] = &CClient::OnRewardXp;
        handlers[GetWireId(ENetMessage::REWARD_UNLOCKMASK)] = &CClient::OnRewardMask;
        handlers[GetWireId(ENetMessage::GAME_END)] = &CClient::OnGameEnd;
        handlers[GetWireId(ENetMessage::GAME_RESTART_NOTIFY)] = &CClient::OnRestartNotify;
        handlers[GetWireId(ENetMessage::GAME_RESTART_END)] = &CClient::OnRestartEnd;
        return handlers;
    }();
    return wireId < table.size() ? table[wireId] : nullptr;
}

void CClient::RouteMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    // Bounds first: a kind that does not travel to a client, or a payload
    // outside its kind's bounds, is refused before any handler reads it.
    if ((size > 0 && !payload) || !IsNetMessageAccepted(wireId, ENetDirection::ToClient, size)) {
        ++protocolErrors;
        return;
    }
    if (const Handler handler = GetHandler(wireId))
        (this->*handler)(payload, size);
}

void CClient::OnConnectionAccepted(const std::uint8_t* payload, std::size_t size)
{
    // u8 slot, u8 maximum players, u16 session epoch, u32 server tick, then
    // the game settings.
    // Over UDP it comes as the first sealed message, in the proof state.
    const bool waiting = clientState == CLIENT_STATE_WAITING_ACCEPT ||
                         (clientState == CLIENT_STATE_HANDSHAKE_PROOF && connection.IsSealed());
    if (!waiting || size < 8 || payload[0] >= CSnapshot::kPlayerSlots) {
        ++protocolErrors;
        return;
    }
    handshake.OnConnectionAccepted();
    localPlayerIndex = payload[0];
    maxPlayers = payload[1];
    acceptedEpoch = ReadLittleEndian16(payload + 2);
    acceptedTick = ReadLittleEndian32(payload + 4);
    SetClientState(CLIENT_STATE_ACCEPTED);
}

void CClient::OnServerLeave(const std::uint8_t* payload, std::size_t size)
{
    // A missing or unknown reason is a lost server.
    const ELeaveReason reason = size > 0 && payload[0] <= static_cast<std::uint8_t>(ELeaveReason::Overflow)
                                    ? static_cast<ELeaveReason>(payload[0])
                                    : ELeaveReason::Shutdown;
    StopLoader();
    if (world)
        world->Shutdown();
    ShowErrorAndDisconnect(GetLeaveTextKey(reason));
}

void CClient::OnStartLoadLevel(const std::uint8_t* payload, std::size_t size)
{
    if (!IsConnected()) {
        ++protocolErrors;
        return;
    }
    // The next level is coming: the map's level information goes.
    if (CDungeonMasterClient* runMap = !LevelLoading() && world ? world->GetDungeonMasterClient() : nullptr)
        runMap->HideLevelInfo();
    SLevelRecord record;
    if (record.Read(payload, size) != ELevelRecordError::NONE) {
        // A level this client cannot build: the server would wait for it in vain.
        ++protocolErrors;
        ShowErrorAndDisconnect(kConnectionErrorText);
        return;
    }
    // A level announced while another still builds waits for that build to end.
    StopLoader();
    levelRecord = record;
    levelPending = true;
    endLoadPending = false;
    SetClientState(CLIENT_STATE_LEVEL_ANNOUNCED);
}

void CClient::OnEndLoadLevel(const std::uint8_t*, std::size_t)
{
    if (clientState == CLIENT_STATE_LEVEL_ANNOUNCED || clientState == CLIENT_STATE_LEVEL_LOADING) {
        endLoadPending = true;
        return;
    }
    if (clientState != CLIENT_STATE_LEVEL_LOADED)
        return;
    endLoadPending = false;
    if (world && world->GetDebrisManager())
        world->GetDebrisManager()->DeleteTimedDebris();
    SetClientState(CLIENT_STATE_LEVEL);
}

void CClient::OnSnapshot(const std::uint8_t* payload, std::size_t size)
{
    std::uint16_t tick = 0;
    const ESnapshotDecodeResult result = DecodeSnapshot(payload, size, decodeRing, &tick);
    if (result == ESnapshotDecodeResult::Rejected || result == ESnapshotDecodeResult::Unreadable) {
        ++protocolErrors;
        return;
    }
    if (result == ESnapshotDecodeResult::Stale)
        return;
    const CSnapshot& decoded = decodeRing.GetSlot(tick);
    if (decoded.IsComplete()) {
        if (!GetNewestCompleteSnapshot() || IsOlder(newestCompleteTick, tick)) {
            hasNewestComplete = true;
            newestCompleteTick = tick;
        }
        TakeInputAck(decoded);
        if (world)
            world->ApplyWorldHeader(decoded.GetWorldHeader());
    }
    const bool newest = rings.empty || IsOlder(rings.newestTick, tick);
    const std::uint32_t time = StoreSnapshot(rings, decoded);
    if (newest)
        serverClock.OnNewestSnapshot(time);
}

void CClient::OnLogicCommand(const std::uint8_t* payload, std::size_t size)
{
    // The kinds' bounds hold the 16-bit id at least.
    if (HoldsWorldMessages())
        HoldWorldMessage(GetWireId(ENetMessage::LOGIC_COMMAND), payload, size);
    else
        HandleWorldMessage(GetWireId(ENetMessage::LOGIC_COMMAND), payload, size);
}

void CClient::HoldWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    if (heldCommands.size() >= kMaxHeldCommands || heldBytes + size > kMaxHeldCommandBytes) {
        ShowErrorAndDisconnect(kConnectionErrorText);
        return;
    }
    heldCommands.push_back({wireId, std::vector<std::uint8_t>(payload, payload + size)});
    heldBytes += size;
}

void CClient::HandleWorldMessage(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    if (wireId == GetWireId(ENetMessage::MATCH_STATE)) {
        if (world && !world->ReadMatchState(payload, size))
            ++protocolErrors;
        return;
    }
    if (wireId == GetWireId(ENetMessage::GO_TO_MAP) || wireId == GetWireId(ENetMessage::UPDATE_DUNGEON_MASTER_INFO)) {
        ApplyRunMap(wireId, payload, size);
        return;
    }
    const std::uint16_t commandId = ReadLittleEndian16(payload);
    const std::uint8_t* body = payload + 2;
    const std::size_t bodySize = size - 2;
    if (world) {
        CBitReader reader(body, bodySize);
        world->ProcessOnlineCommand(commandId, reader, body, bodySize);
    }
    services->OnOnlineCommand(commandId, body, bodySize);
}

void CClient::OnChat(const std::uint8_t* payload, std::size_t size)
{
    // u8 sender slot (255 none), u8 kind, u8 count, count 16-bit units.
    if (size < 3 || size != 3 + 2 * static_cast<std::size_t>(payload[2])) {
        ++protocolErrors;
        return;
    }
    std::u16string text;
    for (std::size_t i = 0; i < payload[2]; ++i)
        text.push_back(static_cast<char16_t>(ReadLittleEndian16(payload + 3 + 2 * i)));
    ShowChatLine(payload[0], payload[1], text.c_str());
}

void CClient::OnMatchState(const std::uint8_t* payload, std::size_t size)
{
    // Touches the world: waits with the commands while the level builds.
    if (HoldsWorldMessages())
        HoldWorldMessage(GetWireId(ENetMessage::MATCH_STATE), payload, size);
    else
        HandleWorldMessage(GetWireId(ENetMessage::MATCH_STATE), payload, size);
}
