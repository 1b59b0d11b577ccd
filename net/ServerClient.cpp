#include "net/ServerClient.h"

#include "game/session/NetMessage.h"
#include "game/world/World.h"
#include "net/BitStream.h"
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

CServerClient::CServerClient(CServer& server, std::uint8_t slot) : server(server), slot(slot) {}

CServerClient::~CServerClient() = default;

void CServerClient::SetState(EClientSlotState next)
{
    if (next < CLIENT_SLOT_CONNECTED && (state >= CLIENT_SLOT_CONNECTED || next == CLIENT_SLOT_FREE))
        ResetChannels();
    if (next == CLIENT_SLOT_FREE) {
        local = false;
        roundTripMs = 0;
        disconnectReason = nullptr;
    }
    state = next;
}

bool CServerClient::QueueReliable(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    if (IsDisconnectPending())
        return false;
    if (reliable.size() >= kMaxReliableMessages || size > kMaxReliableBytes - reliableBytes) {
        MarkForDisconnect("overflow");
        return false;
    }
    reliable.push_back(MakeMessage(wireId, bytes, size));
    reliableBytes += size;
    return true;
}

void CServerClient::QueueChannel2(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    if (channel2.size() >= kMaxChannel2Messages) {
        channel2.pop_front();
        ++droppedChannel2;
    }
    channel2.push_back(MakeMessage(wireId, bytes, size));
}

void CServerClient::QueueSnapshot(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    snapshotMessage = MakeMessage(wireId, bytes, size);
    snapshotQueued = true;
}

bool CServerClient::PopReliable(SQueuedMessage& out)
{
    if (reliable.empty())
        return false;
    out = std::move(reliable.front());
    reliable.pop_front();
    reliableBytes -= out.bytes.size();
    return true;
}

bool CServerClient::PopChannel2(SQueuedMessage& out)
{
    if (channel2.empty())
        return false;
    out = std::move(channel2.front());
    channel2.pop_front();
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

void CServerClient::MarkForDisconnect(const char* reason)
{
    if (!disconnectReason)
        disconnectReason = reason ? reason : "";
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
    reliable.clear();
    reliableBytes = 0;
    channel2.clear();
    snapshotMessage = SQueuedMessage();
    snapshotQueued = false;
    ClearNotices();
    ++epoch;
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
