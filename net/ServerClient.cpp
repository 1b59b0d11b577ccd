#include "net/ServerClient.h"

#include "game/session/NetMessage.h"
#include "game/session/NetSwitches.h"
#include "game/world/World.h"
#include "net/BitStream.h"
#include "net/LogicSocket.h"
#include "net/Server.h"

#include <algorithm>

namespace {

// Ticks wrap at 16 bits; the window spans far less than half of that.
bool IsOlder(std::uint16_t tick, std::uint16_t than) { return static_cast<std::int16_t>(tick - than) < 0; }

SQueuedMessage MakeMessage(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    SQueuedMessage message;
    message.wireId = wireId;
    if (size > 0)
        message.bytes.assign(bytes, bytes + size);
    return message;
}

} // namespace

CServerClient::CServerClient(CServer& server, std::uint8_t slot) : server(server), slot(slot)
{
    InitConnection();
    ConfigureSendBudget();
}

void CServerClient::SetLocal(bool on)
{
    local = on;
    ConfigureSendBudget();
}

void CServerClient::ConfigureSendBudget() { sendBudget.Configure(server.GetKilobytesPerClient(), local); }

void CServerClient::InitConnection()
{
    // Without a link the connection only holds the queues.
    SConnectionSetup setup;
    setup.towards = ENetDirection::ToServer;
    setup.local = local;
    connection.InitQueues(setup);
    linked = false;
    peer = SNetAddress();
}

CServerClient::~CServerClient() = default;

void CServerClient::SetState(EClientSlotState next)
{
    if (next < CLIENT_SLOT_CONNECTED && (state >= CLIENT_SLOT_CONNECTED || next == CLIENT_SLOT_FREE))
        ResetChannels();
    if (next == CLIENT_SLOT_FREE) {
        local = false;
        ConfigureSendBudget();
        roundTripMs = 0;
        leavePending = false;
        InitConnection();
    }
    state = next;
}

bool CServerClient::QueueReliable(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    if (IsDisconnectPending())
        return false;
    // A full queue ends the link there ("overflow").
    return connection.QueueReliable(wireId, bytes, size);
}

void CServerClient::QueueChannel2(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    connection.QueueChannel2(wireId, bytes, size);
}

void CServerClient::QueueSnapshot(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    snapshotMessage = MakeMessage(wireId, bytes, size);
    snapshotQueued = true;
}

bool CServerClient::PopReliable(SQueuedMessage& out)
{
    SConnectionMessage message;
    if (!connection.TakeUnsentReliable(message))
        return false;
    out.wireId = message.wireId;
    out.bytes = std::move(message.payload);
    return true;
}

bool CServerClient::PopChannel2(SQueuedMessage& out)
{
    SConnectionMessage message;
    if (!connection.TakeUnsentChannel2(message))
        return false;
    out.wireId = message.wireId;
    out.bytes = std::move(message.payload);
    return true;
}

bool CServerClient::TakeSnapshot(SQueuedMessage& out)
{
    if (!snapshotQueued)
        return false;
    out = std::move(snapshotMessage);
    snapshotMessage = SQueuedMessage();
    snapshotQueued = false;
    return true;
}

void CServerClient::MarkForDisconnect(ELeaveReason reason)
{
    if (IsDisconnectPending())
        return;
    leavePending = true;
    leaveReason = reason;
}

ELeaveReason CServerClient::GetLeaveReason() const
{
    return leavePending ? leaveReason : connection.GetDisconnectReason();
}

const char* CServerClient::GetDisconnectReason() const
{
    return IsDisconnectPending() ? GetLeaveReasonName(GetLeaveReason()) : nullptr;
}

bool CServerClient::OpenLink(const SNetAddress& address, std::uint16_t sessionId, std::uint32_t firstSequence)
{
    SConnectionSetup setup;
    setup.towards = ENetDirection::ToServer;
    setup.sessionId = sessionId;
    setup.firstSequence = firstSequence;
    setup.local = local;
    setup.fromRing = address.kind == SNetAddress::Local;
    // What waited for the link goes on it, in order.
    std::vector<SQueuedMessage> reliableWaiting;
    std::vector<SQueuedMessage> channel2Waiting;
    for (SQueuedMessage message; PopReliable(message);)
        reliableWaiting.push_back(std::move(message));
    for (SQueuedMessage message; PopChannel2(message);)
        channel2Waiting.push_back(std::move(message));
    // A new link starts at epoch 0, as the client's end does.
    if (!connection.Init(setup)) {
        InitConnection();
        return false;
    }
    for (const SQueuedMessage& message : reliableWaiting)
        connection.QueueReliable(message.wireId, message.bytes.data(), message.bytes.size());
    for (const SQueuedMessage& message : channel2Waiting)
        connection.QueueChannel2(message.wireId, message.bytes.data(), message.bytes.size());
    linked = true;
    peer = address;
    return true;
}

bool CServerClient::TakeDatagram(std::int64_t nowNs, const std::uint8_t* data, std::size_t size)
{
    return linked && connection.ReceiveDatagram(nowNs, data, size);
}

bool CServerClient::ProcessArrivals(std::int64_t nowNs)
{
    if (!linked)
        return true;
    SConnectionMessage message;
    while (connection.PopDelivered(message))
        ProcessMessage(message.wireId, message.payload.data(), message.payload.size());
    roundTripMs = connection.GetRoundTripTime();
    // A link ended otherwise (overflow) still says goodbye on the next send.
    return connection.CheckTimeout(nowNs) || connection.GetDisconnectReason() != ELeaveReason::Timeout;
}

void CServerClient::SendQueued(std::int64_t nowNs, CLogicSocket& socket)
{
    if (!linked)
        return;
    SQueuedMessage snapshot;
    if (TakeSnapshot(snapshot))
        connection.QueueUnreliable(snapshot.wireId, snapshot.bytes.data(), snapshot.bytes.size());
    connection.Send(nowNs, socket, peer);
}

void CServerClient::SendLeave(std::int64_t nowNs, CLogicSocket& socket)
{
    if (linked)
        connection.SendLeave(nowNs, GetLeaveReason(), socket, peer);
}

CSnapshot& CServerClient::BeginSnapshot(std::uint16_t tick)
{
    SWindowEntry& entry = window[tick % kWindowSize];
    Release(entry);
    entry.built = false;
    entry.tick = tick;
    entry.snapshot.Reset(tick, 0, 0, 0);
    building = &entry;
    return entry.snapshot;
}

void CServerClient::CommitSnapshot()
{
    if (!building)
        return;
    SWindowEntry& entry = *building;
    building = nullptr;
    CSnapshot& snapshot = entry.snapshot;
    entry.built = true;
    if (!hasBuilt || !IsOlder(entry.tick, newestTick))
        newestTick = entry.tick;
    hasBuilt = true;
    // One older than the acknowledged tick never reaches the client: it holds
    // nothing and carries no notice.
    if (hasAck && IsOlder(entry.tick, ackTick))
        return;

    // A notice leaves the pending list only once a snapshot carries it; one
    // that finds its list full waits for the next.
    std::vector<SEntityNotice> carried;
    std::vector<SEntityNotice> waiting;
    for (const SEntityNotice& notice : notices) {
        const bool added = notice.killed ? snapshot.AddKilledEntity(notice.id) : snapshot.AddDestroyedEntity(notice.id);
        const auto& list = notice.killed ? snapshot.GetKilledEntities() : snapshot.GetDestroyedEntities();
        const bool listed = added || std::find(list.begin(), list.end(), notice.id) != list.end();
        (listed ? carried : waiting).push_back(notice);
    }

    Hold(entry);

    // The snapshot holds the carried ids now, so the notices can let go.
    for (const SEntityNotice& notice : carried) {
        noticed.reset(notice.id);
        server.ReleaseId(notice.id);
    }
    notices = std::move(waiting);
}

const CSnapshot* CServerClient::GetSnapshot(std::uint16_t tick) const
{
    const SWindowEntry& entry = window[tick % kWindowSize];
    return entry.built && entry.tick == tick ? &entry.snapshot : nullptr;
}

void CServerClient::SetAcknowledgedTick(std::uint16_t tick)
{
    // Nothing beyond what was built can have reached the client.
    if (!hasBuilt || IsOlder(newestTick, tick) || (hasAck && IsOlder(tick, ackTick)))
        return;
    hasAck = true;
    ackTick = tick;
    for (SWindowEntry& entry : window) {
        if (entry.held && IsOlder(entry.tick, tick))
            Release(entry);
    }
}

void CServerClient::ListPendingNotices(CSnapshot& snapshot) const
{
    for (const SEntityNotice& notice : notices) {
        if (notice.killed)
            snapshot.AddKilledEntity(notice.id);
        else
            snapshot.AddDestroyedEntity(notice.id);
    }
}

void CServerClient::WriteSnapshot(CWorld& world, std::uint16_t tick, CSnapshotEncoder& encoder)
{
    // The newest built one is the base of the refresh rates, unless it sits in
    // the entry this tick takes (a gap of a whole window).
    const CSnapshot* previous = hasBuilt && newestTick % kWindowSize != tick % kWindowSize ? GetSnapshot(newestTick)
                                                                                          : nullptr;
    CSnapshot& snapshot = BeginSnapshot(tick);
    // One world instance until levels are loaded on the server.
    world.WriteClientState(tick, inputRing.GetAckInput(), inputRing.GetEpoch(), 0, slot, snapshot, previous);
    ListPendingNotices(snapshot);
    if (previous)
        snapshot.CarryForward(*previous);
    CommitSnapshot();

    sendBudget.Refill();
    if (!sendBudget.CanSend())
        return;
    const SnapshotLookup lookup = [this](std::uint16_t t) { return GetSnapshot(t); };
    const CSnapshot* base = SelectSnapshotBase(tick, hasAck, ackTick, sendBudget.HasSent(),
                                               sendBudget.GetNewestSentTick(), lookup);
    CollectRemovedEntities(tick, base, lookup, removedKilled, removedDestroyed);
    // The stored snapshot is trimmed with what is sent, so both ends keep one map.
    const std::size_t size = encoder.Encode(snapshot, base, removedKilled, removedDestroyed, encoded);
    if (size == 0)
        return;
    QueueSnapshot(GetWireId(ENetMessage::SERVER_SNAPSHOT), encoded.data(), size);
    sendBudget.OnSent(size, tick);
}

void CServerClient::StoreInput(std::uint16_t sequence, const SPlayerInput& input)
{
    SInputEntry& entry = inputs[sequence % kWindowSize];
    entry.valid = true;
    entry.sequence = sequence;
    entry.input = input;
}

bool CServerClient::GetInput(std::uint16_t sequence, SPlayerInput& out) const
{
    const SInputEntry& entry = inputs[sequence % kWindowSize];
    if (!entry.valid || entry.sequence != sequence)
        return false;
    out = entry.input;
    return true;
}

void CServerClient::AddNotice(std::uint16_t id, bool killed)
{
    if (noticed.test(id)) {
        for (SEntityNotice& notice : notices) {
            if (notice.id == id)
                notice.killed = notice.killed || killed;
        }
        return;
    }
    noticed.set(id);
    notices.push_back({id, killed});
    server.HoldId(id);
}

void CServerClient::ClearNotices()
{
    for (const SEntityNotice& notice : notices)
        server.ReleaseId(notice.id);
    notices.clear();
    noticed.reset();
}

void CServerClient::ResetChannels()
{
    for (SWindowEntry& entry : window) {
        Release(entry);
        entry.built = false;
    }
    building = nullptr;
    hasBuilt = false;
    newestTick = 0;
    hasAck = false;
    ackTick = 0;
    inputs = {};
    // The client's next message brings the new epoch; the ring takes it as it comes.
    inputRing = CServerInputRing();
    ConfigureSendBudget();
    connection.ResetChannels();
    snapshotMessage = SQueuedMessage();
    snapshotQueued = false;
    ClearNotices();
}

bool CServerClient::ProcessMessage(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    ENetMessage kind;
    if (!IsNetMessageAccepted(wireId, ENetDirection::ToServer, size) || !GetNetMessageFromWireId(wireId, kind) ||
        (size > 0 && !bytes))
        return false;
    switch (kind) {
    case ENetMessage::LOGIC_COMMAND: {
        CWorld* world = server.GetWorld();
        if (!IsJoined() || !world)
            return false;
        // The sender is this connection's slot, whatever the payload holds.
        const std::int32_t command = bytes[0] | (bytes[1] << 8);
        CBitReader reader(bytes + 2, size - 2);
        world->BroadcastMessage(command, slot, reader);
        return true;
    }
    case ENetMessage::CLIENT_INPUT: {
        if (!IsJoined())
            return false;
        SClientInputMessage message;
        if (!ReadClientInput(bytes, size, message))
            return false;
        if (message.ackedSnapshot != kNoSnapshotAck)
            SetAcknowledgedTick(message.ackedSnapshot);
        CServerInputRing::SArrival arrival;
        if (!inputRing.Receive(message, IsLagCompensationEnabled(), arrival))
            return false;
        for (int i = 0; i < arrival.count; ++i)
            server.HandOverInput(slot, arrival.records[static_cast<std::size_t>(i)]);
        return true;
    }
    default:
        return false;
    }
}

void CServerClient::Hold(SWindowEntry& entry)
{
    if (entry.held)
        return;
    const CSnapshot& snapshot = entry.snapshot;
    entry.heldIds.clear();
    for (const CSnapshot::SEntityEntry& e : snapshot.GetEntityStateMap())
        entry.heldIds.push_back(e.id);
    entry.heldIds.insert(entry.heldIds.end(), snapshot.GetDestroyedEntities().begin(),
                         snapshot.GetDestroyedEntities().end());
    entry.heldIds.insert(entry.heldIds.end(), snapshot.GetKilledEntities().begin(), snapshot.GetKilledEntities().end());
    for (std::uint16_t id : entry.heldIds)
        server.HoldId(id);
    entry.held = true;
}

void CServerClient::Release(SWindowEntry& entry)
{
    if (!entry.held)
        return;
    for (std::uint16_t id : entry.heldIds)
        server.ReleaseId(id);
    entry.heldIds.clear();
    entry.held = false;
}
