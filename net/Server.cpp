/*
 * Keeps a fixed table of client slots, drives one world through its starting, loading, run map and
 * playing states, and carries messages between that world and the clients. ReceiveLinks takes
 * datagrams from the in-process ring and the UDP socket, matches them to slots by address and
 * sends the rest to the handshake. Update then applies inputs, steps the world and writes a
 * snapshot for each joined client, while SendLinks gives each link its socket and frees the slots
 * that are leaving. Game code sends by queueing on clients, through SendToTarget for most
 * messages. The slot state is shared by joining, level loading and sending, so the order in which
 * it changes matters.
 */
#include "net/Server.h"

#include "core/TextTable.h"
#include "game/rules/DropManager.h"
#include "game/rules/MatchManager.h"
#include "game/session/NetSwitches.h"
#include "game/session/NetMessage.h"
#include "game/components/ComponentStats.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/Entity.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/runmap/DungeonMaster.h"
#include "game/world/physics/PhysicWorld.h"
#include "net/LogicSocket.h"
#include "net/ServerThread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// The length travels in a single byte, so 255 units is the most a chat message can announce.
constexpr std::size_t kMaxChatUnits = 255;
// Only this bit is tested, so every target from 0x80 to 0xFF means all clients, 255 included.
constexpr std::uint8_t kAllBit = 0x80;

// Low byte first whatever the host's own byte order: 0x1234 goes out as 34 12.
void PutU16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Built on PutU16 with the low half first, so 0x11223344 goes out as 44 33 22 11.
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    PutU16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    PutU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// The owners of the debug menu's stat modifiers.
constexpr std::uint32_t kDebugModifierOwner = 0xDEB00000u;

// Prints in debug builds only; the void casts keep release builds free of unused parameter
// warnings.
void ReportRefused(const char* what, std::uint32_t value)
{
#ifndef NDEBUG
    std::fprintf(stderr, "server: %s (%u) refused\n", what, static_cast<unsigned>(value));
#else
    (void)what;
    (void)value;
#endif
}

// Compares just the fields that belong to the address kind, so leftovers in the other fields
// cannot make two equal peers look different.
bool IsSameAddress(const SNetAddress& a, const SNetAddress& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case SNetAddress::Local: return a.side == b.side;
    case SNetAddress::IPv4:
        return a.ipv4.family == b.ipv4.family && a.ipv4.port == b.ipv4.port && a.ipv4.address == b.ipv4.address;
    case SNetAddress::Steam: return a.steamId == b.steamId;
    }
    // Reached only by a kind outside the cases; such an address matches nothing, not even itself.
    return false;
}

} // namespace

// The client limit is the smallest of the requested count, the game mode's limit and kSlots, and a
// negative count becomes 0. A request for 12 in a mode that allows 4 gives 4.
CServer::CServer(int maxPlayers, const SGameSettings& startSettings)
    : settings(startSettings),
      maxClients(std::clamp(std::min(maxPlayers, GetMaxPlayers(startSettings.gameMode)), 0, kSlots)),
      holders(65536, 0)
{
    // All kSlots objects are made once, even those above maxClients, so the index equals the slot
    // number and a slot is reused by changing its state, not by building a new object.
    for (int i = 0; i < kSlots; ++i)
        clients.push_back(std::make_unique<CServerClient>(*this, static_cast<std::uint8_t>(i)));
}

CServer::~CServer()
{
    // The world's entities send their notices while the slots still exist.
    if (ownWorld) {
        ownWorld->Clear();
        ownWorld->SetServer(nullptr);
    }
}

// Takes no ownership. UpdateStarting builds its own world only if none is set by then, so an
// outside world has to be given before the first Update after Start.
void CServer::SetWorld(CWorld* serverWorld)
{
    world = serverWorld;
}

// Passes an input on to the player list; without a world or a player list the input is dropped.
void CServer::CWorldGameLinks::SetPlayerInput(std::uint8_t slot, const SPlayerInput& input)
{
    CPlayerList* players = server.world ? server.world->GetPlayerManager() : nullptr;
    if (players)
        players->SetPlayerInput(slot, input);
}

void CServer::CWorldGameLinks::RewindEntities(int ticks)
{
    // The sign is tested before the cast: -1 would otherwise turn into a rewind of 4294967295
    // ticks.
    if (server.world && ticks > 0)
        server.world->RewindEntities(static_cast<std::uint32_t>(ticks));
}

void CServer::CWorldGameLinks::ReplayTick(int ticksBack, float dt)
{
    if (server.world && ticksBack > 0)
        server.world->ReplayTick(static_cast<std::uint32_t>(ticksBack), dt);
}

// Claims the lowest free slot below maxClients. It becomes pending at once, so a second call
// cannot hand out the same one; -1 means the server is full.
int CServer::AllocateSlot(bool local)
{
    for (int i = 0; i < maxClients; ++i) {
        CServerClient& client = *clients[static_cast<std::size_t>(i)];
        if (client.GetState() == CLIENT_SLOT_FREE) {
            client.SetState(CLIENT_SLOT_PENDING);
            client.SetLocal(local);
            return i;
        }
    }
    return -1;
}

// Null only for an index out of range. A free slot is returned too, so callers check its state;
// GetClient is the variant that hides free slots.
CServerClient* CServer::GetSlot(int slot)
{
    return slot >= 0 && slot < kSlots ? clients[static_cast<std::size_t>(slot)].get() : nullptr;
}

const CServerClient* CServer::GetSlot(int slot) const
{
    return slot >= 0 && slot < kSlots ? clients[static_cast<std::size_t>(slot)].get() : nullptr;
}

// The common end of the broadcast and single-slot sends. Target 3 reaches slot 3 if it is
// connected, 64 is refused and counted, 255 reaches every connected client. The result is false
// when nobody took the message.
bool CServer::SendToTarget(std::uint8_t target, EChannel channel, std::uint8_t wireId,
                           const std::vector<std::uint8_t>& bytes)
{
    // Bit 7 is every client; below 8 a slot; 8-127 is neither.
    if ((target & kAllBit) == 0 && target >= kSlots) {
        ++refusedTargets;
        return false;
    }
    bool sent = false;
    for (const auto& client : clients) {
        if (!client->IsConnected() || ((target & kAllBit) == 0 && client->GetSlot() != target))
            continue;
        if (channel == EChannel::Second) {
            client->QueueChannel2(wireId, bytes.data(), bytes.size());
            sent = true;
        } else {
            // The call stands left of the || so that it runs for each client; the other way round,
            // the first success would skip everyone after it.
            sent = client->QueueReliable(wireId, bytes.data(), bytes.size()) || sent;
        }
    }
    return sent;
}

// Builds the body shared by both logic channels: the command id in two bytes, then the payload
// unchanged. A command with 4 payload bytes becomes a 6-byte body.
bool CServer::SendLogic(std::uint8_t target, EChannel channel, std::uint16_t commandId, const void* payload,
                        std::uint32_t size)
{
    // A null payload is allowed only with size 0, where the insert below adds nothing.
    if (size > kMaxLogicCommandPayload || (size > 0 && !payload)) {
        ++refusedPayloads;
        ReportRefused("logic command payload size", size);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 + size);
    PutU16(bytes, commandId);
    const auto* data = static_cast<const std::uint8_t*>(payload);
    bytes.insert(bytes.end(), data, data + size);
    const ENetMessage kind = channel == EChannel::Second ? ENetMessage::LOGIC_COMMAND_2 : ENetMessage::LOGIC_COMMAND;
    return SendToTarget(target, channel, GetWireId(kind), bytes);
}

bool CServer::SendLogicCommand(std::uint8_t target, std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    return SendLogic(target, EChannel::Reliable, commandId, payload, size);
}

bool CServer::SendLogicCommandToOwner(std::uint8_t ownerPlayerIndex, std::uint16_t commandId, const void* payload,
                                      std::uint32_t size)
{
    // An owner of 255 is "no player", not "all".
    if (ownerPlayerIndex >= kSlots)
        return false;
    return SendLogic(ownerPlayerIndex, EChannel::Reliable, commandId, payload, size);
}

bool CServer::SendLogicCommandChannel2(std::uint8_t target, std::uint16_t commandId, const void* payload,
                                       std::uint32_t size)
{
    return SendLogic(target, EChannel::Second, commandId, payload, size);
}

// Checks the id, direction and size against the message rules before any client's queue sees the
// message, so a wrong call is counted and dropped as a whole.
bool CServer::SendMessageToClients(std::uint8_t target, std::uint8_t wireId, const void* payload, std::uint32_t size)
{
    if (!IsNetMessageAccepted(wireId, ENetDirection::ToClient, size) || (size > 0 && !payload)) {
        ++refusedPayloads;
        ReportRefused("message to clients", wireId);
        return false;
    }
    const auto* data = static_cast<const std::uint8_t*>(payload);
    // The second channel carries its own kind only.
    const EChannel channel =
        wireId == GetWireId(ENetMessage::LOGIC_COMMAND_2) ? EChannel::Second : EChannel::Reliable;
    return SendToTarget(target, channel, wireId, std::vector<std::uint8_t>(data, data + size));
}

void CServer::SendChatToClients(std::uint8_t target, std::uint8_t flag, const char* text, std::uint8_t sender)
{
    const std::u16string wide = NarrowToWide(text ? text : "");
    SendWideChatToClients(target, flag, wide.c_str(), sender);
}

// The body is sender, flag, unit count, then the UTF-16 units low byte first: "Hi" takes 3 + 4 = 7
// bytes. Null text goes out as an empty message.
void CServer::SendWideChatToClients(std::uint8_t target, std::uint8_t flag, const char16_t* text,
                                    std::uint8_t sender)
{
    std::size_t units = 0;
    // The limit is tested before the unit is read, so a text without a terminator is read no
    // further than 255 units.
    while (text && units < kMaxChatUnits && text[units] != 0)
        ++units;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(3 + units * 2);
    bytes.push_back(sender);
    bytes.push_back(flag);
    bytes.push_back(static_cast<std::uint8_t>(units));
    for (std::size_t i = 0; i < units; ++i)
        PutU16(bytes, static_cast<std::uint16_t>(text[i]));
    SendToTarget(target, EChannel::Reliable, GetWireId(ENetMessage::CHAT), bytes);
}

int CServer::CountConnectedClients() const
{
    return static_cast<int>(std::count_if(clients.begin(), clients.end(),
                                          [](const auto& client) { return client->IsConnected(); }));
}

// Gives 0 for a slot out of range, a free slot and the local client, so 0 does not have to mean a
// measured round trip.
std::uint32_t CServer::GetClientLatency(std::uint8_t slot) const
{
    const CServerClient* client = GetSlot(slot);
    if (!client || client->GetState() == CLIENT_SLOT_FREE || client->IsLocal())
        return 0;
    return client->GetRoundTripMs();
}

// Pending slots count as taken here and are returned; only free ones give null.
IServerClient* CServer::GetClient(std::uint8_t slot)
{
    CServerClient* client = GetSlot(slot);
    return client && client->GetState() != CLIENT_SLOT_FREE ? client : nullptr;
}

void CServer::NotifyEntityDestroyed(std::uint16_t id, bool notify)
{
    for (const auto& client : clients) {
        if (client->IsConnected())
            client->AddNotice(id, notify);
    }
}

// Loads nothing itself. It changes the state and resets the announcement and the wait, so the next
// UpdateLevelLoading tells the clients and starts counting from zero.
void CServer::SetLevelToLoad(const CLevelInfo* level)
{
    levelToLoad = level;
    state = SERVER_STATE_LEVEL_LOADING;
    levelAnnounced = false;
    levelWait = 0.0f;
    gameEndSent = false;
    // While OnRestartRequest is inside StartGame the flag has to survive, or the host's next
    // repeated request would restart the game again.
    if (!restarting)
        restartedThisLevel = false;
}

// Update has no case of its own for this state, so it takes the default branch and the world keeps
// being stepped during the change.
void CServer::BeginMapChange()
{
    SendMessageToClients(kAllClients, GetWireId(ENetMessage::SERVER_MAP_CHANGE), nullptr, 0);
    state = SERVER_STATE_MAP_CHANGE;
}

void CServer::SendRunMapToClients(bool advance)
{
    // The end-of-level statistics are read before LEVEL_END resets the players' records.
    if (world) {
        if (CMatchManager* match = world->GetMatchManager())
            match->SendLevelStatistics();
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_LEVEL_END));
    }
    state = SERVER_STATE_RUN_MAP;
    gameEndSent = false;
    if (!restarting)
        restartedThisLevel = false;
    CDungeonMaster* runMap = GetRunMap();
    // The state has already changed at this point; without a run map the server stays in it and
    // just sends no run info.
    if (!runMap)
        return;
    // The node is completed before the run info is read, so that clients receive the map with that
    // node already done.
    if (advance)
        runMap->CompleteCurrentNode();
    SendRunInfo(ENetMessage::GO_TO_MAP);
}

CDungeonMaster* CServer::GetRunMap() const { return world ? world->GetDungeonMaster() : nullptr; }

void CServer::SendRunInfo(ENetMessage kind)
{
    const CDungeonMaster* runMap = GetRunMap();
    if (!runMap)
        return;
    SRunInfo info;
    runMap->GetRunInfo(info);
    std::uint8_t bytes[SRunInfo::kSize];
    info.Write(bytes);
    SendMessageToClients(kAllClients, GetWireId(kind), bytes, SRunInfo::kSize);
}

// The whole word is stored, while the physics and drop bits are also passed on at once if those
// systems exist.
void CServer::ApplyDebugFlags(std::uint32_t word)
{
    debugFlags = word;
    if (CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr)
        physics->SetDebugDraw((word & kServerDebugPhysics) != 0);
    if (CDropManager* drops = world ? world->GetDropManager() : nullptr)
        drops->SetDebugDraw((word & kServerDebugDrop) != 0);
}

void CServer::SetKilobytesPerClient(std::uint32_t kilobytes)
{
    // Stored before the loop: ConfigureSendBudget gets no argument, so it can learn the new value
    // only from the server.
    kilobytesPerClient = kilobytes;
    for (const auto& client : clients)
        client->ConfigureSendBudget();
}

// Rewinds the world by the worst input lag among joined clients, replays those ticks with the
// inputs that belong to them, then sets the inputs for the live tick. With lags of 0, 2 and 5 and
// a cap of at least 5, it rewinds 5 ticks and replays them with back = 5, 4, 3, 2, 1.
void CServer::ApplyInputs(float dt)
{
    // Without lag compensation every record went to its player on arrival.
    if (!IsLagCompensationEnabled())
        return;
    int lag = 0;
    for (const auto& client : clients) {
        if (client->IsJoined())
            lag = std::max(lag, client->GetInputRing().GetInputLag());
    }
    // The cap bounds the extra work: one very late client cannot make the server replay more than
    // kMaxRewind ticks in a single update.
    const int rewind = std::min(CServerInputRing::kMaxRewind, lag);
    if (rewind > 0) {
        gameLinks->RewindEntities(rewind);
        // Oldest tick first, since each replayed tick builds on the result of the one before.
        for (int back = rewind; back >= 1; --back) {
            for (const auto& client : clients) {
                SPlayerInput input;
                // A client without a record for this tick sets nothing.
                if (client->IsJoined() && client->GetInputRing().GetReplayInput(back, input))
                    gameLinks->SetPlayerInput(client->GetSlot(), input);
            }
            gameLinks->ReplayTick(back, dt);
        }
        // Comes after the whole replay because GetReplayInput is asked again on each pass.
        for (const auto& client : clients)
            client->GetInputRing().OnReplayed();
    }
    // Set last, so the world step that follows in UpdatePlaying runs on current inputs and not on
    // those of the final replayed tick.
    for (const auto& client : clients) {
        if (client->IsJoined())
            gameLinks->SetPlayerInput(client->GetSlot(), client->GetInputRing().NextTick());
    }
}

// Only records the request; sockets and world are made by the next Update. The sink is kept as a
// plain pointer and has to outlive its use here; with a null sink, events are dropped.
void CServer::Start(const SServerStartOptions& options, IServerEventSink* sink)
{
    startOptions = options;
    eventSink = sink;
    state = SERVER_STATE_STARTING;
}

void CServer::Post(EServerEvent event, const void* payload, std::uint32_t size)
{
    if (eventSink)
        eventSink->PostServerEvent(event, payload, size);
}

// Each step runs only if the ones before it succeeded, and the outcome is a single state: failed,
// or whatever state the world's Init leaves behind.
void CServer::UpdateStarting()
{
    bool ok = true;
    if (startOptions.openSockets) {
        ownRing = std::make_unique<CLogicSocket>();
        SLogicSocketSetup ringSetup;
        ringSetup.kind = SNetAddress::Local;
        ringSetup.serverEnd = true;
        ok = ownRing->Open(ringSetup);
        // A single-player server has only its in-process client: no port is opened.
        if (ok && !startOptions.singlePlayer) {
            ownUdp = std::make_unique<CLogicSocket>();
            SLogicSocketSetup udpSetup;
            udpSetup.kind = SNetAddress::IPv4;
            udpSetup.firstPort =
                GetServerBindPort(startOptions.directAddress, startOptions.directPort, startOptions.serverPort);
            ok = ownUdp->Open(udpSetup);
        }
        // In single player ownUdp is null, and SetSockets then creates no handshake.
        if (ok)
            SetSockets(ownRing.get(), ownUdp.get());
    }
    if (ok && !world) {
        ownWorld = std::make_unique<CWorld>();
        SetWorld(ownWorld.get());
    }
    if (ok) {
        // Has to come before Init, which may call back into this server.
        world->SetServer(this);
        const std::uint32_t seed = startOptions.randomSeed ? std::random_device()() : 0u;
        // Init may already enter a level or the run map through this server.
        state = SERVER_STATE_PLAYING;
        // The playing state is set before this call: setting it afterwards would overwrite a level
        // loading or run map state that Init has just entered.
        ok = world->Init(seed, startOptions.createComponentDef, settings);
    }
    if (!ok) {
        state = SERVER_STATE_FAILED;
        std::fprintf(stderr, "server: the server could not start\n");
        Post(SERVER_EVENT_FAILED);
        return;
    }
    Post(SERVER_EVENT_LOCAL_READY);
    if (ownUdp) {
        // The family, port and address of the bound socket as sockaddr_in lays them out.
        SIPv4SockAddr address;
        address.family = kAddressFamilyIPv4;
        address.port = HostToNet16(ownUdp->GetPort());
        address.address = 0;
        // The family is written low byte first, while the port is copied as it is, already in
        // network order: port 8080 (0x1F90) appears as 1F 90. The address and the last eight bytes
        // stay zero.
        std::uint8_t bytes[16] = {};
        bytes[0] = static_cast<std::uint8_t>(address.family & 0xFF);
        bytes[1] = static_cast<std::uint8_t>(address.family >> 8);
        std::memcpy(bytes + 2, &address.port, 2);
        std::memcpy(bytes + 4, &address.address, 4);
        Post(SERVER_EVENT_IPV4_ADDRESS, bytes, sizeof bytes);
    }
}

// Without a world or dungeon this is a default record, and OnLevelLoaded compares instances
// against that same default.
SLevelRecord CServer::GetCurrentLevelRecord() const
{
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    return dungeon ? dungeon->GetLevelRecord() : SLevelRecord();
}

// Clears the report flags of the previous level, so an old answer cannot count for the new one,
// and puts the slot in the loading state that OnLevelLoaded requires.
void CServer::SendLevelStart(CServerClient& client)
{
    std::uint8_t bytes[SLevelRecord::kByteSize];
    GetCurrentLevelRecord().Write(bytes);
    client.levelReported = false;
    client.levelFailed = false;
    client.SetState(CLIENT_SLOT_LOADING);
    client.QueueReliable(GetWireId(ENetMessage::SERVER_START_LOAD_LEVEL), bytes, sizeof bytes);
}

void CServer::SendLevelEnd(CServerClient& client)
{
    client.SetState(CLIENT_SLOT_IN_GAME);
    client.QueueReliable(GetWireId(ENetMessage::SERVER_END_LOAD_LEVEL), nullptr, 0);
}

// Accepts one report per client and level. It returns false for a slot that is not loading, a
// second report, or a report about another world instance, such as a late answer for the level
// before.
bool CServer::OnLevelLoaded(CServerClient& client, std::uint16_t instance, bool ok)
{
    if (client.GetState() != CLIENT_SLOT_LOADING || client.levelReported ||
        instance != GetCurrentLevelRecord().worldInstance)
        return false;
    client.levelReported = true;
    // A client that could not build the level is not waited for, nor let in.
    client.levelFailed = !ok;
    // The report itself was valid, hence true; the slot stays in the loading state without a level
    // end message.
    if (!ok)
        return true;
    // A laggard of a level that already plays goes in at once.
    if (state != SERVER_STATE_LEVEL_LOADING)
        SendLevelEnd(client);
    return true;
}

// The first pass announces the level to the joined clients, and each pass then advances the
// world's loading. Play begins once no loading client still owes a report or the time runs out;
// with no clients at all it begins on the first pass.
void CServer::UpdateLevelLoading(float dt)
{
    if (!levelAnnounced) {
        levelAnnounced = true;
        levelWait = 0.0f;
        for (const auto& client : clients) {
            if (client->IsJoined())
                SendLevelStart(*client);
        }
    }
    world->UpdateLevelHolder(dt);
    levelWait += dt;
    bool waiting = false;
    for (const auto& client : clients) {
        if (client->GetState() == CLIENT_SLOT_LOADING && !client->levelReported)
            waiting = true;
    }
    // After the time limit the level opens without the laggards; they enter later, through
    // OnLevelLoaded.
    if (waiting && levelWait < kLevelLoadWaitSeconds)
        return;
    state = SERVER_STATE_PLAYING;
    for (const auto& client : clients) {
        // Clients that reported in time were held back until now, so they enter together.
        if (client->GetState() == CLIENT_SLOT_LOADING && client->levelReported && !client->levelFailed)
            SendLevelEnd(*client);
    }
}

void CServer::UpdatePlaying(float dt)
{
    // Runs even while suspended: inputs are still taken from the rings and only the world step is
    // held back.
    ApplyInputs(dt);
    if (!suspended)
        world->Update(dt);
    // The flag keeps GAME_END to one message although the game stays over on later ticks; a new
    // level, the run map or a restart clears it.
    if (world->IsGameOver() && !gameEndSent) {
        gameEndSent = true;
        SendMessageToClients(kAllClients, GetWireId(ENetMessage::GAME_END), nullptr, 0);
    }
}

void CServer::Update(float dt)
{
    // There is no return after this, so a server that starts successfully also runs its first tick
    // in the same call.
    if (state == SERVER_STATE_STARTING)
        UpdateStarting();
    if (state == SERVER_STATE_FAILED || !world || !world->IsInitialised())
        return;
    switch (state) {
    case SERVER_STATE_LEVEL_LOADING:
        if (!suspended)
            UpdateLevelLoading(dt);
        break;
    case SERVER_STATE_RUN_MAP:
        if (!suspended)
            world->UpdateDungeonMaster(dt);
        break;
    default:
        UpdatePlaying(dt);
        break;
    }
    // The tick advances and snapshots are written while suspended too, which is how clients
    // receive the pause flag.
    ++tick;
    std::uint32_t headerFlags = 0;
    if (suspended)
        headerFlags |= SSnapshotHeader::kFlagPause;
    if (slowMotion)
        headerFlags |= SSnapshotHeader::kFlagSlowMotion;
    for (const auto& client : clients) {
        if (client->IsJoined())
            client->WriteSnapshot(*world, tick, encoder, headerFlags);
    }
}

void CServer::SetHostPauseFlags(std::uint32_t flags)
{
    // Any nonzero flag pauses, but only in single player, so a host cannot stop the game for
    // others.
    if (world && startOptions.singlePlayer)
        world->SetHostPause(flags != 0);
}

bool CServer::RunDebugCommand(std::uint32_t command)
{
    CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    switch (command) {
    case SERVER_DEBUG_ADD_INVENTORY_SLOT: {
        if (!players)
            return false;
        // Each command its own owner: a stat refuses a second modifier of one owner.
        const std::uint32_t owner = kDebugModifierOwner + debugCommandCount++;
        // All slots share the command's owner value, since each avatar has its own stats. The
        // first command uses 0xDEB00000, the next 0xDEB00001.
        for (int slot = 0; slot < kSlots; ++slot) {
            const CPlayer* player = players->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
            CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
            if (CComponentStats* stats = CComponentStats::Of(avatar))
                stats->AddModifier(STAT_INVENTORY_SLOTS, STAT_MODIFIER_ADD, 1.0f, owner, STAT_PRIORITY_MEDIUM);
        }
        return true;
    }
    case SERVER_DEBUG_SLOW_MOTION:
        slowMotion = !slowMotion;
        return true;
    case SERVER_DEBUG_GATHER_PLAYERS: {
        const CServerClient* host = nullptr;
        for (const auto& client : clients) {
            if (client->IsLocal() && client->IsJoined())
                host = client.get();
        }
        // A missing player list leads to a null player and so to the early return below, which is
        // why players can be used afterwards without another test.
        const CPlayer* player = players && host ? players->GetPlayerInSlot(host->GetSlot()) : nullptr;
        const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        if (!avatar)
            return false;
        players->PlacePlayersAt(avatar->GetPosition());
        return true;
    }
    default:
        return false;
    }
}

bool CServer::ReloadArchetypes() { return world && world->ReloadChangedArchetypes(); }

// Obeys only the joined local client. The others are told first, the game is started again within
// this call, and then everyone gets the end message.
bool CServer::OnRestartRequest(CServerClient& client)
{
    if (!client.IsLocal() || !client.IsJoined() || !world || !world->IsInitialised())
        return false;
    // The host repeats its request until the end arrives: once per level.
    if (restartedThisLevel)
        return true;
    restartedThisLevel = true;
    for (const auto& other : clients) {
        if (other.get() != &client && other->IsConnected())
            other->QueueReliable(GetWireId(ENetMessage::GAME_RESTART_NOTIFY), nullptr, 0);
    }
    // Tells SetLevelToLoad and SendRunMapToClients, which StartGame may reach, to leave
    // restartedThisLevel set.
    restarting = true;
    gameEndSent = false;
    const bool started = world->StartGame();
    restarting = false;
    ++restarts;
    if (!started)
        std::fprintf(stderr, "server: the game did not restart\n");
    // Sent even when the start failed, so clients that were told of the restart are not left
    // waiting for its end.
    SendMessageToClients(kAllClients, GetWireId(ENetMessage::GAME_RESTART_END), nullptr, 0);
    return true;
}

void CServer::SendRunMapUpdate() { SendRunInfo(ENetMessage::UPDATE_DUNGEON_MASTER_INFO); }

void CServer::OnSlotLeaving(CServerClient& client)
{
    // The avatar goes inactive, so the others' snapshots list it as left.
    if (CPlayerList* players = world ? world->GetPlayerManager() : nullptr)
        players->SetPlayerState(client.GetSlot(), PLAYER_STATE_INACTIVE);
}

// The joined test has to come before the state changes, because a free slot would no longer count
// as joined and its avatar would stay active.
void CServer::FreeSlot(CServerClient& client)
{
    if (client.IsJoined())
        OnSlotLeaving(client);
    client.SetState(CLIENT_SLOT_FREE);
}

bool CServer::AcceptLocalHello(const SNetAddress& from, std::int64_t now)
{
    const int slot = AllocateSlot(true);
    if (slot < 0) {
        ReportRefused("local hello: no free slot", 0);
        return false;
    }
    CServerClient& client = *clients[static_cast<std::size_t>(slot)];
    if (!client.OpenLink(from, 0, 1)) {
        // Nothing else would return this slot: it has no handshake bit, so SyncHandshakeSlots does
        // not time it out.
        client.SetState(CLIENT_SLOT_FREE);
        return false;
    }
    client.SetState(CLIENT_SLOT_CONNECTED);
    QueueConnectionAccepted(client);
    (void)now;
    return true;
}

// The body is 19 bytes in fixed order: slot, client limit, epoch (2), tick (4), game mode (4),
// match parameter (4) and three single-byte settings. The reader has to follow the same order.
void CServer::QueueConnectionAccepted(CServerClient& client)
{
    std::vector<std::uint8_t> bytes;
    bytes.push_back(client.GetSlot());
    bytes.push_back(static_cast<std::uint8_t>(maxClients));
    PutU16(bytes, client.GetEpoch());
    PutU32(bytes, tick);
    PutU32(bytes, static_cast<std::uint32_t>(settings.gameMode));
    PutU32(bytes, static_cast<std::uint32_t>(settings.matchParameter));
    bytes.push_back(settings.hardcore);
    bytes.push_back(settings.mainQuest);
    bytes.push_back(settings.level);
    client.QueueReliable(GetWireId(ENetMessage::CONNECTION_ACCEPTED), bytes.data(), bytes.size());
}

// Runs one datagram through the handshake, sends its replies and turns each accepted session into
// a linked, connected slot. Packets that are not control packets are dropped.
void CServer::AcceptUdp(CLogicSocket& socket, const SNetAddress& from, const std::uint8_t* data, std::size_t size,
                        std::int64_t now)
{
    if (!handshake)
        return;
    if (!helloReceiverReady)
        helloReceiverReady = helloReceiver.Init();
    SReceiveRules rules;
    rules.towards = ENetDirection::ToServer;
    SReceivedPacket packet;
    if (!helloReceiverReady || !helloReceiver.Receive(data, size, rules, socket.GetCounters(), packet) ||
        packet.kind != EPacketKind::Control)
        return;
    // Brings the handshake up to date first, so it does not offer a slot that the local client has
    // taken; the call at the end copies its new pending slots back here.
    SyncHandshakeSlots();
    std::vector<SControlReply> replies;
    std::vector<SAcceptedSession> accepted;
    // The handshake counts in milliseconds: 1500000000 ns becomes 1500.
    handshake->Receive(from, packet.controlKind, packet.body, packet.bodySize, now / 1000000, replies, accepted);
    for (const SControlReply& reply : replies)
        socket.Send(reply.to, reply.packet.data(), reply.packet.size());
    for (SAcceptedSession& session : accepted) {
        CServerClient* client = GetSlot(session.slot);
        if (session.replaces && client && client->HasLink() && !client->IsLocal() &&
            IsSameAddress(client->GetPeerAddress(), session.address)) {
            // The peer came back on the address of its old link, which
            // nobody answers any more: that player leaves, the new one joins.
            FreeSlot(*client);
            // Freed and then pending again, because the test below opens a link only on a pending
            // slot without one.
            client->SetState(CLIENT_SLOT_PENDING);
        }
        if (!client || client->GetState() != CLIENT_SLOT_PENDING || client->HasLink() ||
            !client->OpenLink(session.address, session.sessionId, 1, &session.keys)) {
            handshake->ReleaseSlot(session.slot);
            // Frees the slot only if it was still waiting for this session; one that is in use by
            // somebody else is left alone.
            if (client && client->GetState() == CLIENT_SLOT_PENDING && !client->HasLink())
                FreeSlot(*client);
        } else {
            client->SetState(CLIENT_SLOT_CONNECTED);
            QueueConnectionAccepted(*client);
        }
        // Done on both paths, and only after OpenLink has had the keys.
        session.keys.Wipe();
    }
    SyncHandshakeSlots();
}

// Reconciles two views of the slots: the client states here and the handshake's own table.
// handshakePendingSlots marks slots that the handshake reserved, slot 3 being bit value 8, to tell
// them from those claimed by AllocateSlot.
void CServer::SyncHandshakeSlots()
{
    if (!handshake)
        return;
    for (int i = 0; i < maxClients; ++i) {
        CServerClient& client = *clients[static_cast<std::size_t>(i)];
        const bool pending = handshake->IsSlotPending(i);
        const std::uint32_t bit = std::uint32_t(1) << i;
        // Once the slot has a link or is no longer pending, its reservation is over and must not
        // be timed out below.
        if ((handshakePendingSlots & bit) && (client.GetState() != CLIENT_SLOT_PENDING || client.HasLink()))
            handshakePendingSlots &= ~bit;
        if (client.GetState() == CLIENT_SLOT_FREE) {
            // A session whose slot we freed is over.
            if (handshake->IsSlotConnected(i))
                handshake->ReleaseSlot(i);
            handshake->SetSlotBlocked(i, false);
            if (pending) {
                client.SetState(CLIENT_SLOT_PENDING);
                client.SetLocal(false);
                handshakePendingSlots |= bit;
            }
        } else if (handshakePendingSlots & bit) {
            // Its KEY was never proven within the pending time.
            if (!pending) {
                handshakePendingSlots &= ~bit;
                FreeSlot(client);
            }
        } else if (!pending && !handshake->IsSlotConnected(i)) {
            // The slot is taken by someone the handshake does not know, such as the local client,
            // so it is blocked until the slot is free again.
            handshake->SetSlotBlocked(i, true);
        }
    }
}

// Counts every datagram without a matching link, a client's ordinary first hello included. UDP
// senders go to the handshake; on the ring only a local hello opens a slot.
void CServer::HandleUnknownSender(CLogicSocket& socket, const SNetAddress& from, const std::uint8_t* data,
                                  std::size_t size, std::int64_t now)
{
    ++unknownSenders;
    if (&socket == udpSocket && from.kind == SNetAddress::IPv4) {
        AcceptUdp(socket, from, data, size, now);
        return;
    }
    if (&socket != ringSocket || from.kind != SNetAddress::Local)
        return;
    if (!helloReceiverReady)
        helloReceiverReady = helloReceiver.Init();
    SReceiveRules rules;
    rules.towards = ENetDirection::ToServer;
    rules.fromRing = true;
    SReceivedPacket packet;
    if (helloReceiverReady && helloReceiver.Receive(data, size, rules, socket.GetCounters(), packet) &&
        packet.kind == EPacketKind::Control && packet.controlKind == kControlLocalHello)
        AcceptLocalHello(from, now);
}

// Any earlier handshake is dropped with the old sockets. If the new one gets no key, AcceptUdp
// finds none and ignores newcomers, while the ring works as before.
void CServer::SetSockets(CLogicSocket* ring, CLogicSocket* udp)
{
    ringSocket = ring;
    udpSocket = udp;
    handshake.reset();
    if (udp) {
        handshake = std::make_unique<CHandshakeServer>(maxClients);
        if (!handshake->Init()) {
            std::fprintf(stderr, "server: no key for the handshake, UDP clients cannot connect\n");
            handshake.reset();
        }
    }
}

// Anything that is not local maps to the UDP socket. The result may be null, so callers test it.
CLogicSocket* CServer::GetSocketFor(const SNetAddress& address) const
{
    return address.kind == SNetAddress::Local ? ringSocket : udpSocket;
}

namespace {

// A client's handshake packet: a link never takes one, the handshake may.
bool IsHandshakeRequest(const std::uint8_t* data, std::size_t size)
{
    // The length test comes first because the tag and byte 5 are read straight from the buffer.
    if (size < kControlHeaderBytes || std::memcmp(data, kControlPacketTag, 4) != 0)
        return false;
    const std::uint8_t kind = data[5];
    return kind == kControlConnectRequest || kind == kControlKey || kind == kControlProof;
}

} // namespace

// Updates the handshake, drains both sockets, and only then lets each link process what arrived,
// so a link sees all datagrams of this call together.
void CServer::ReceiveLinks(std::int64_t now)
{
    nowNs = now;
    if (handshake) {
        handshake->Update(now / 1000000);
        SyncHandshakeSlots();
    }
    std::uint8_t buffer[kReceiveBufferBytes];
    for (CLogicSocket* socket : {ringSocket, udpSocket}) {
        if (!socket)
            continue;
        std::size_t size = 0;
        SNetAddress from;
        while (socket->Receive(buffer, sizeof(buffer), size, from)) {
            CServerClient* owner = nullptr;
            for (const auto& client : clients) {
                if (client->HasLink() && IsSameAddress(client->GetPeerAddress(), from)) {
                    owner = client.get();
                    break;
                }
            }
            if (owner && socket == udpSocket && IsHandshakeRequest(buffer, size))
                AcceptUdp(*socket, from, buffer, size, now); // perhaps the peer restarted
            else if (owner)
                owner->TakeDatagram(now, buffer, size);
            else
                HandleUnknownSender(*socket, from, buffer, size, now);
        }
    }
    for (const auto& client : clients) {
        if (!client->HasLink())
            continue;
        std::uint64_t polls = 0;
        const CLogicSocket* socket = GetSocketFor(client->GetPeerAddress());
        if (socket && socket->GetPeerPolls(polls))
            client->NotePeerPolls(now, polls);
        // A link that fails here loses its slot at once, without the leave message that SendLinks
        // would send.
        if (!client->ProcessArrivals(now))
            FreeSlot(*client);
    }
}

void CServer::SendLinks(std::int64_t nowNs)
{
    for (const auto& client : clients) {
        if (!client->HasLink())
            continue;
        CLogicSocket* socket = GetSocketFor(client->GetPeerAddress());
        if (client->IsDisconnectPending()) {
            // A link that timed out has nobody left to tell.
            if (socket && client->GetLeaveReason() != ELeaveReason::Timeout)
                client->SendLeave(nowNs, *socket);
            // Freed after the leave message, which still needs the slot's link.
            FreeSlot(*client);
            continue;
        }
        if (socket)
            client->SendQueued(nowNs, *socket);
    }
}

// False tells the caller that no sink was there to take the event. The three payload bytes live on
// this stack frame and are valid only during the call.
bool CServer::PostGodUnlock(std::uint8_t godIndex, bool firstFlag, bool secondFlag)
{
    if (!eventSink)
        return false;
    const std::uint8_t payload[3] = {godIndex, static_cast<std::uint8_t>(firstFlag ? 1 : 0),
                                     static_cast<std::uint8_t>(secondFlag ? 1 : 0)};
    eventSink->PostServerEvent(SERVER_EVENT_GOD_UNLOCKED, payload, sizeof payload);
    return true;
}
