/*
 * Runs one client slot of the server, from its link up to what the client's messages do to the
 * game. Datagrams enter through TakeDatagram, ProcessArrivals pops the delivered messages, and
 * Process sends them on by kind. Outgoing messages wait in the connection's queues and leave in
 * SendQueued, along with at most one snapshot. WriteSnapshot builds each tick's snapshot in a ring
 * of entries indexed by tick; built entries and pending notices count the ids they name in the
 * server's holders, which keeps those ids from being reused. SetState clears all this when a
 * connected slot falls back or is freed.
 */
#include "net/ServerClient.h"

#include "game/session/NetMessage.h"
#include "game/session/NetSwitches.h"
#include "game/dungeon/LevelRecord.h"
#include "game/rules/GameInfo.h"
#include "game/rules/ProfileClamp.h"
#include "game/runmap/DungeonMaster.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "core/BitStream.h"
#include "net/LogicSocket.h"
#include "net/Server.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Ticks wrap at 16 bits; the window spans far less than half of that.
bool IsOlder(std::uint16_t tick, std::uint16_t than) { return static_cast<std::int16_t>(tick - than) < 0; }

// With size 0 the pointer is not read, so an empty message may come with null bytes.
SQueuedMessage MakeMessage(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    SQueuedMessage message;
    message.wireId = wireId;
    if (size > 0)
        message.bytes.assign(bytes, bytes + size);
    return message;
}

} // namespace

// The slot starts with queues but no link, so messages can be queued before OpenLink and are
// carried over by it.
CServerClient::CServerClient(CServer& server, std::uint8_t slot) : server(server), slot(slot)
{
    InitConnection();
    ConfigureSendBudget();
}

// The connection reads this flag only while it is being set up, so it has to be set before
// OpenLink for the link to count as local. The send budget is configured again at once.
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

// Dropping below CONNECTED from CONNECTED or above empties the channels, and so does any move to
// FREE. Other moves between the lower states keep what is queued. The old state is needed for this
// test, so it is overwritten last.
void CServerClient::SetState(EClientSlotState next)
{
    if (next < CLIENT_SLOT_CONNECTED && (state >= CLIENT_SLOT_CONNECTED || next == CLIENT_SLOT_FREE))
        ResetChannels();
    if (next == CLIENT_SLOT_FREE) {
        // Cleared before the two calls below that read it, ConfigureSendBudget and InitConnection,
        // so the slot's next client does not inherit local treatment.
        local = false;
        ConfigureSendBudget();
        roundTripMs = 0;
        leavePending = false;
        InitConnection();
        profile = SProfileData();
        hasProfile = false;
        levelReported = false;
        levelFailed = false;
        chatCount = 0;
    }
    state = next;
}

// False means the message was not queued: a slot about to leave takes no more reliable messages.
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
    // There is room for one snapshot only. A newer one replaces one not yet sent, which the client
    // no longer needs.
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

// Hands the snapshot over once: the flag is cleared, so a second call before the next
// QueueSnapshot returns false.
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
    // The first cause wins. Once a disconnect is pending, a later call cannot change the reason
    // the client is told.
    if (IsDisconnectPending())
        return;
    leavePending = true;
    leaveReason = reason;
}

ELeaveReason CServerClient::GetLeaveReason() const
{
    // leavePending marks a reason given through MarkForDisconnect; otherwise the reason is the one
    // the connection itself ended with.
    return leavePending ? leaveReason : connection.GetDisconnectReason();
}

const char* CServerClient::GetDisconnectReason() const
{
    return IsDisconnectPending() ? GetLeaveReasonName(GetLeaveReason()) : nullptr;
}

bool CServerClient::OpenLink(const SNetAddress& address, std::uint16_t sessionId, std::uint32_t firstSequence,
                             const SSessionKeys* keys)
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
    // Both queues are drained before Init sets the connection up again, and refilled after it. If
    // Init fails, the drained messages are dropped and the slot is left unlinked.
    for (SQueuedMessage message; PopReliable(message);)
        reliableWaiting.push_back(std::move(message));
    for (SQueuedMessage message; PopChannel2(message);)
        channel2Waiting.push_back(std::move(message));
    // A new link starts at epoch 0, as the client's end does.
    if (!connection.Init(setup)) {
        InitConnection();
        return false;
    }
    // The keys go in before the waiting messages are queued again. Null keys leave the connection
    // without session keys.
    if (keys)
        connection.SetSessionKeys(*keys);
    for (const SQueuedMessage& message : reliableWaiting)
        connection.QueueReliable(message.wireId, message.bytes.data(), message.bytes.size());
    for (const SQueuedMessage& message : channel2Waiting)
        connection.QueueChannel2(message.wireId, message.bytes.data(), message.bytes.size());
    // Set last, since TakeDatagram, ProcessArrivals, SendQueued and SendLeave all do nothing
    // useful until linked is true and peer is known.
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
    // The result is ignored on purpose of flow: a refused message is counted in ProcessMessage and
    // does not end the link or stop the messages behind it.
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
    // The snapshot joins the connection just before the send, so what goes out is the latest one
    // queued.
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
    // The entry may still hold the snapshot of an earlier tick with the same remainder, so its ids
    // are released first. Until CommitSnapshot sets built again, GetSnapshot returns null for this
    // entry.
    SWindowEntry& entry = window[tick % kWindowSize];
    Release(entry);
    entry.built = false;
    entry.tick = tick;
    entry.snapshot.Reset(tick, 0, 0, 0);
    building = &entry;
    return entry.snapshot;
}

// Finishes the snapshot begun by BeginSnapshot: marks it built, moves pending notices into it and
// takes its id holds. Without a begun snapshot it does nothing, so a second call is harmless.
void CServerClient::CommitSnapshot()
{
    if (!building)
        return;
    SWindowEntry& entry = *building;
    building = nullptr;
    CSnapshot& snapshot = entry.snapshot;
    entry.built = true;
    // The comparison survives the wrap of the tick: for tick 2 after 65535 the 16-bit difference
    // is 3, not negative, so 2 becomes the newest.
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
        // The add can also fail because WriteSnapshot has already listed the same id through
        // ListPendingNotices. Searching the list tells that case, which counts as carried, from a
        // full list, which does not.
        const bool added = notice.killed ? snapshot.AddKilledEntity(notice.id) : snapshot.AddDestroyedEntity(notice.id);
        const auto& list = notice.killed ? snapshot.GetKilledEntities() : snapshot.GetDestroyedEntities();
        const bool listed = added || std::find(list.begin(), list.end(), notice.id) != list.end();
        (listed ? carried : waiting).push_back(notice);
    }

    // Has to follow the loop above, so that the ids of the carried notices are among those held,
    // and precede the releases below. In the other order an id's count could touch zero and the id
    // be reused while the snapshot still names it.
    Hold(entry);

    // The snapshot holds the carried ids now, so the notices can let go.
    for (const SEntityNotice& notice : carried) {
        // With the bit cleared, the id can get a new notice once it is reused.
        noticed.reset(notice.id);
        server.ReleaseId(notice.id);
    }
    notices = std::move(waiting);
}

const CSnapshot* CServerClient::GetSnapshot(std::uint16_t tick) const
{
    const SWindowEntry& entry = window[tick % kWindowSize];
    // The tick is compared because ticks a whole window apart share an entry; an overwritten or
    // unfinished snapshot gives null.
    return entry.built && entry.tick == tick ? &entry.snapshot : nullptr;
}

// Moves the acknowledged tick forward only. With newest 100 and acknowledged 95, a 101 or a 94 is
// ignored, while a repeated 95 passes and changes nothing.
void CServerClient::SetAcknowledgedTick(std::uint16_t tick)
{
    // Nothing beyond what was built can have reached the client.
    if (!hasBuilt || IsOlder(newestTick, tick) || (hasAck && IsOlder(tick, ackTick)))
        return;
    hasAck = true;
    ackTick = tick;
    // Only strictly older entries let go of their ids. The acknowledged one keeps its hold, as
    // later snapshots may be coded against it.
    for (SWindowEntry& entry : window) {
        if (entry.held && IsOlder(entry.tick, tick))
            Release(entry);
    }
}

// Copies the notices without removing them; CommitSnapshot decides which ones are carried and
// leave the pending list.
void CServerClient::ListPendingNotices(CSnapshot& snapshot) const
{
    for (const SEntityNotice& notice : notices) {
        if (notice.killed)
            snapshot.AddKilledEntity(notice.id);
        else
            snapshot.AddDestroyedEntity(notice.id);
    }
}

void CServerClient::WriteSnapshot(CWorld& world, std::uint16_t tick, CSnapshotEncoder& encoder,
                                  std::uint32_t headerFlags)
{
    // The newest built one is the base of the refresh rates, unless it sits in
    // the entry this tick takes (a gap of a whole window).
    const CSnapshot* previous = hasBuilt && newestTick % kWindowSize != tick % kWindowSize ? GetSnapshot(newestTick)
                                                                                          : nullptr;
    // previous was looked up before this call, which may overwrite an entry of the window.
    CSnapshot& snapshot = BeginSnapshot(tick);
    // One world instance until levels are loaded on the server.
    world.WriteClientState(tick, inputRing.GetAckInput(), inputRing.GetEpoch(), 0, slot, snapshot, previous);
    // The extra flags are added to those the world has just written, so this has to come after
    // WriteClientState.
    if (headerFlags != 0) {
        SSnapshotHeader header = snapshot.GetWorldHeader();
        header.flags |= headerFlags;
        snapshot.SetHeader(header);
    }
    ListPendingNotices(snapshot);
    if (previous)
        snapshot.CarryForward(*previous);
    // Committed before the budget is asked, so a tick that is not sent still enters the window,
    // takes its notices and serves as previous for the next one.
    CommitSnapshot();

    sendBudget.Refill();
    if (!sendBudget.CanSend())
        return;
    const SnapshotLookup lookup = [this](std::uint16_t t) { return GetSnapshot(t); };
    // Picks the snapshot to code against from the acknowledged and the newest sent tick; the
    // lookup gives null for ticks the window no longer has.
    const CSnapshot* base = SelectSnapshotBase(tick, hasAck, ackTick, sendBudget.HasSent(),
                                               sendBudget.GetNewestSentTick(), lookup);
    CollectRemovedEntities(tick, base, lookup, removedKilled, removedDestroyed);
    // The stored snapshot is trimmed with what is sent, so both ends keep one map.
    const std::size_t size = encoder.Encode(snapshot, base, removedKilled, removedDestroyed, encoded);
    // Size 0 means there is nothing to queue, and the budget is not charged.
    if (size == 0)
        return;
    QueueSnapshot(GetWireId(ENetMessage::SERVER_SNAPSHOT), encoded.data(), size);
    // The budget is charged when the snapshot is queued, and the tick recorded here is the newest
    // sent one for the next choice of a base.
    sendBudget.OnSent(size, tick);
}

void CServerClient::StoreInput(std::uint16_t sequence, const SPlayerInput& input)
{
    // A later sequence with the same remainder overwrites this entry, so only the recent inputs
    // can be found again.
    SInputEntry& entry = inputs[sequence % kWindowSize];
    entry.valid = true;
    entry.sequence = sequence;
    entry.input = input;
}

bool CServerClient::GetInput(std::uint16_t sequence, SPlayerInput& out) const
{
    const SInputEntry& entry = inputs[sequence % kWindowSize];
    // valid tells an entry never written from one that really holds sequence 0; the sequence check
    // rejects an entry since taken by another input.
    if (!entry.valid || entry.sequence != sequence)
        return false;
    out = entry.input;
    return true;
}

void CServerClient::AddNotice(std::uint16_t id, bool killed)
{
    // An id has at most one pending notice and one hold for it. A repeat only merges the kind:
    // killed stays killed, whichever of the two notices came first.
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

// Gives back the hold each pending notice took in AddNotice; dropping the list without this would
// keep the ids from ever being reused.
void CServerClient::ClearNotices()
{
    for (const SEntityNotice& notice : notices)
        server.ReleaseId(notice.id);
    notices.clear();
    noticed.reset();
}

// Returns the slot's stream state to its start: window, inputs, queues, budget and notices. Holds
// are released before the entries and notices are forgotten, so the server's counts stay balanced.
void CServerClient::ResetChannels()
{
    for (SWindowEntry& entry : window) {
        Release(entry);
        entry.built = false;
    }
    building = nullptr;
    // While nothing is built, SetAcknowledgedTick ignores an acknowledgement left over from the
    // old stream.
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
    // The tests run left to right: direction and size, then a known kind, then bytes present when
    // size is not 0. Only then does Process read the payload. A false from any step adds one to
    // the server's refused count.
    const bool taken = IsNetMessageAccepted(wireId, ENetDirection::ToServer, size) &&
                       GetNetMessageFromWireId(wireId, kind) && (size == 0 || bytes) && Process(kind, bytes, size);
    if (!taken)
        ++server.refusedMessages;
    return taken;
}

namespace {

// Reads the lowest byte first, whatever the host's byte order: 2, 1, 0, 0 gives 2 + 256 = 258.
std::uint32_t ReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The inverse of ReadU32: 258 is written as 2, 1, 0, 0.
void PutU32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The level kind of a run-map node's flags.
std::int32_t NodeLevelKind(const SRunMapNode& node)
{
    // The first match wins, so the order decides for a node that fits several kinds. A node that
    // fits none is a main level.
    if (node.IsGod())
        return LEVEL_TYPE_GOD_ROOM;
    if (node.IsVendor())
        return LEVEL_TYPE_VENDOR_ROOM;
    if (node.IsChallenge())
        return LEVEL_TYPE_CHALLENGE;
    // A bossKind other than 2 gives the first boss room.
    if (node.IsBoss())
        return node.bossKind == 2 ? LEVEL_TYPE_BOSS_ROOM2 : LEVEL_TYPE_BOSS_ROOM1;
    if (node.IsMaze())
        return LEVEL_TYPE_MAZE;
    return LEVEL_TYPE_MAIN_LEVEL;
}

// What a chosen challenge option does, from its ACTION. DISABLE_NODE (the
// node done at once) and NUM (the reward's value) join here once the game
// info reads them.
struct SOptionEffect {
    bool complete = false;
    bool loadLevel = false;
    bool showResult = false;
    // Says whether reward and value are to be sent; reward has a default and means nothing without
    // it.
    bool rewards = false;
    ENetMessage reward = ENetMessage::REWARD_GOLD;
    std::uint32_t value = 0;
};

// Matches the action by its exact text. GIVE_XP, for example, sets rewards, picks REWARD_XP and
// gives 100. An unknown action leaves each flag false, and ProcessEnterLevel then only sends the
// run map's update.
SOptionEffect EffectOf(const SChallengeOption& option)
{
    SOptionEffect effect;
    const std::pair<const char*, ENetMessage> rewards[] = {
        {"GIVE_GOLD", ENetMessage::REWARD_GOLD},
        {"UNLOCK_MASK", ENetMessage::REWARD_UNLOCKMASK},
        {"GIVE_XP", ENetMessage::REWARD_XP},
    };
    effect.loadLevel = option.action == "LOAD_LEVEL";
    effect.showResult = option.action == "SHOW_DIALOG";
    for (const auto& [name, message] : rewards) {
        if (option.action == name) {
            effect.rewards = true;
            effect.reward = message;
        }
    }
    if (effect.reward == ENetMessage::REWARD_XP)
        effect.value = 100;
    return effect;
}

} // namespace

// Checks who may send each kind before acting on it; most need a joined slot, chat only a
// connected one. False makes ProcessMessage count the message as refused.
bool CServerClient::Process(ENetMessage kind, const std::uint8_t* bytes, std::size_t size)
{
    CWorld* world = server.GetWorld();
    switch (kind) {
    case ENetMessage::SEND_LOCAL_INFO:
        return ProcessLocalInfo(bytes, size);
    case ENetMessage::CLIENT_REQUEST_STATE:
        return IsJoined() && ProcessRequestState();
    case ENetMessage::CLIENT_LEVEL_LOADED:
        if (size != 3)
            return false;
        // The level instance comes low byte first; the third byte says whether loading succeeded.
        return server.OnLevelLoaded(*this, static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)), bytes[2] != 0);
    case ENetMessage::LOGIC_COMMAND: {
        if (!IsJoined() || !world)
            return false;
        // The sender is this connection's slot, whatever the payload holds.
        const std::int32_t command = bytes[0] | (bytes[1] << 8);
        // The reader starts behind the two command bytes, so receivers see the command's own
        // payload only.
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
        // Applied before the input ring is asked, so the acknowledgement counts even when the ring
        // refuses the inputs.
        if (message.ackedSnapshot != kNoSnapshotAck)
            SetAcknowledgedTick(message.ackedSnapshot);
        CServerInputRing::SArrival arrival;
        if (!inputRing.Receive(message, IsLagCompensationEnabled(), arrival))
            return false;
        // One message can yield several records; they go to the game links in the ring's order.
        for (int i = 0; i < arrival.count; ++i)
            server.HandOverInput(slot, arrival.records[static_cast<std::size_t>(i)]);
        return true;
    }
    case ENetMessage::CHAT:
        return IsConnected() && ProcessChat(bytes, size);
    case ENetMessage::GAME_RESTART_START:
        return server.OnRestartRequest(*this);
    case ENetMessage::GOTONODE_MAP:
        return IsJoined() && ProcessGoToNode(bytes);
    case ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP:
        return IsJoined() && ProcessEnterLevel(bytes);
    case ENetMessage::UNLOCK_MAP:
    case ENetMessage::TEST_END_OF_ALPHA:
    case ENetMessage::DEBUG_CHANGE_LEVEL:
    case ENetMessage::DEBUG_LOAD_LEVEL_FROM_INFO:
    case ENetMessage::REQUEST_MATCH_END_COUNTDOWN:
        // Cheats of the debug menu: only the host's in-process slot.
        return IsLocal() && IsJoined() && ProcessHostCheat(kind, bytes, size);
    default:
        return false;
    }
}

bool CServerClient::ProcessLocalInfo(const std::uint8_t* bytes, std::size_t size)
{
    if (!IsConnected())
        return false;
    // Decoded into a local copy, so a malformed profile leaves the stored one untouched.
    SProfileData received;
    if (!SPlayerInfo::Assign(bytes, size, received))
        return false;
    CWorld* world = server.GetWorld();
    CArchetypeManager* archetypes = world ? world->GetArchetypeManager() : nullptr;
    // Clamping comes before the profile is stored, so the slot and the player list both get the
    // limited values when the world has game info.
    if (const CGameInfo* gameInfo = archetypes ? archetypes->GetGameInfo() : nullptr)
        ClampProfile(received, *gameInfo);
    profile = received;
    hasProfile = true;
    // Only the first profile joins the slot. A later one updates the data and leaves a state
    // further on as it is.
    if (state == CLIENT_SLOT_CONNECTED)
        SetState(CLIENT_SLOT_JOINED);
    if (CPlayerList* players = world ? world->GetPlayerManager() : nullptr) {
        players->ApplyPlayerInfo(slot, profile, true);
        players->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
    }
    return true;
}

bool CServerClient::ProcessRequestState()
{
    // Answers by what the server is doing: a level start while a level is loaded or played, the
    // run's record while the run map is shown.
    switch (server.GetState()) {
    case SERVER_STATE_PLAYING:
    case SERVER_STATE_LEVEL_LOADING:
        server.SendLevelStart(*this);
        return true;
    case SERVER_STATE_RUN_MAP: {
        const CDungeonMaster* runMap = server.GetRunMap();
        if (!runMap)
            return false;
        SRunInfo info;
        runMap->GetRunInfo(info);
        std::uint8_t bytes[SRunInfo::kSize];
        info.Write(bytes);
        // The queue's answer is passed on, so a request from a slot with a disconnect pending
        // counts as refused.
        return QueueReliable(GetWireId(ENetMessage::GO_TO_MAP), bytes, SRunInfo::kSize);
    }
    default:
        // The map is changing: its GO_TO_MAP reaches every slot.
        return false;
    }
}

bool CServerClient::ProcessChat(const std::uint8_t* bytes, std::size_t size)
{
    // Sender (ignored: the slot is the sender), flag, count, the units.
    if (size < 3 || size != 3 + 2 * std::size_t{bytes[2]})
        return false;
    // At most four lines in any second, so that no client floods the others' queues.
    const std::int64_t now = server.GetNowNs();
    constexpr std::int64_t kSecondNs = 1000000000;
    // The first time is the oldest of the last four accepted lines. With lines at 0, 0.2, 0.4 and
    // 0.6 seconds, one at 0.9 is refused and one at 1.0 passes. Refused lines are not recorded, so
    // they do not extend the wait.
    if (chatCount == kChatLinesPerSecond && now - chatTimes[0] < kSecondNs)
        return false;
    if (chatCount == kChatLinesPerSecond) {
        // Shifts the oldest time to the end, where the new line's time overwrites it.
        std::rotate(chatTimes.begin(), chatTimes.begin() + 1, chatTimes.end());
        --chatCount;
    }
    chatTimes[static_cast<std::size_t>(chatCount++)] = now;
    std::u16string text;
    for (std::size_t i = 0; i < bytes[2]; ++i) {
        const auto unit = static_cast<char16_t>(bytes[3 + 2 * i] | (bytes[4 + 2 * i] << 8));
        // A zero unit ends the text, as it is passed on below as a terminated string.
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    // Relayed as chat (kind 0): a client does not send the server's notices.
    server.SendWideChatToClients(kAllClients, 0, text.c_str(), slot);
    return true;
}

bool CServerClient::ProcessGoToNode(const std::uint8_t* bytes)
{
    if (server.GetState() != SERVER_STATE_RUN_MAP)
        return false;
    // The slot byte is not read: a client moves its own player only.
    const CDungeonMaster* runMap = server.GetRunMap();
    const SRunMapNode* node = runMap ? runMap->GetNode(bytes[0]) : nullptr;
    CPlayerList* players = server.GetWorld() ? server.GetWorld()->GetPlayerManager() : nullptr;
    CPlayer* player = players ? players->GetPlayerInSlot(slot) : nullptr;
    // The node has to exist and be open, and the slot needs a player; otherwise nothing moves.
    if (!node || !node->open || !player)
        return false;
    player->SetMapNode(bytes[0]);
    return true;
}

// Handles a choice on the run map in three ways: a challenge without an option opens its window
// for all clients, a chosen option has its effect, and a plain node or a LOAD_LEVEL option starts
// the level. All checks come before the first change or message.
bool CServerClient::ProcessEnterLevel(const std::uint8_t* bytes)
{
    // u32 node, u8 load level, u8 enter, 2 zero, u32 option, u32 challenge
    // id, u8 option chosen, 3 zero, u32 boss id. The challenge and the boss
    // are the node's, whatever the record says.
    if (server.GetState() != SERVER_STATE_RUN_MAP)
        return false;
    CDungeonMaster* runMap = server.GetRunMap();
    CWorld* world = server.GetWorld();
    const std::uint32_t nodeIndex = ReadU32(bytes);
    const bool enter = bytes[5] != 0;
    const std::uint32_t optionIndex = ReadU32(bytes + 8);
    const bool optionChosen = bytes[16] != 0;
    // The range is tested on the full 32 bits before the cast; cast alone, 256 would turn into
    // node 0.
    const SRunMapNode* found =
        runMap && nodeIndex < kNoRunMapNode ? runMap->GetNode(static_cast<std::uint8_t>(nodeIndex)) : nullptr;
    if (!found || !found->open || found->done)
        return false;
    // Copied, because the calls on the run map below may change the node the pointer leads to.
    const SRunMapNode node = *found;
    const std::uint8_t nodeByte = static_cast<std::uint8_t>(nodeIndex);
    // A challenge is left only through one of its options, which the game
    // info's challenge table holds.
    const CArchetypeManager* archetypes = world ? world->GetArchetypeManager() : nullptr;
    const CGameInfo* gameInfo = archetypes ? archetypes->GetGameInfo() : nullptr;
    const SChallengeInfo* challengeInfo =
        node.IsChallenge() && gameInfo && node.challengeIndex >= 0
            ? gameInfo->GetChallengeDef(static_cast<std::uint32_t>(node.challengeIndex))
            : nullptr;
    // A challenge may not be entered without an option, and a node of another kind may not come
    // with one.
    if (node.IsChallenge() ? enter && !optionChosen : optionChosen)
        return false;
    // Guards the indexing of options below; it also refuses an option when the challenge is not in
    // the table.
    if (optionChosen && (!challengeInfo || optionIndex >= challengeInfo->options.size()))
        return false;
    if (node.IsChallenge() && !optionChosen) {
        std::uint8_t payload[4];
        PutU32(payload, nodeIndex);
        server.SendMessageToClients(kAllClients, GetWireId(ENetMessage::SHOW_CHALLENGE_WINDOW), payload, 4);
        return true;
    }
    bool load = enter;
    if (optionChosen) {
        const SOptionEffect effect = EffectOf(challengeInfo->options[optionIndex]);
        if (effect.complete) {
            runMap->SetPlayedNode(nodeByte);
            runMap->CompleteCurrentNode();
        }
        // For a challenge the option decides whether a level loads, and the client's enter flag no
        // longer counts.
        load = effect.loadLevel;
        if (effect.showResult) {
            std::uint8_t payload[12];
            PutU32(payload, 0);
            PutU32(payload + 4, static_cast<std::uint32_t>(node.challengeIndex));
            PutU32(payload + 8, optionIndex);
            server.SendMessageToClients(kAllClients, GetWireId(ENetMessage::SHOW_CHALLENGE_RESULT_WINDOW), payload, 12);
        }
        if (effect.rewards) {
            std::uint8_t payload[4];
            PutU32(payload, effect.value);
            server.SendMessageToClients(kAllClients, GetWireId(effect.reward), payload, 4);
        }
        // An option without a level ends here: the clients get the run map's record again and stay
        // on the map.
        if (!load) {
            server.SendRunMapUpdate();
            return true;
        }
    }
    // Reached with false by a plain node whose enter flag is 0, which asks for nothing.
    if (!load)
        return false;
    server.SendMessageToClients(kAllClients, GetWireId(ENetMessage::HIDE_CHALLENGE_WINDOWS), nullptr, 0);
    runMap->SetPlayedNode(nodeByte);
    // A negative node level is raised to 0 before the cast, which would otherwise make -1 a huge
    // index.
    const std::uint32_t levelIndex = static_cast<std::uint32_t>(std::max(node.level, 0));
    if (!world || !world->IsInitialised() ||
        !world->LoadLevelFromInfo(NodeLevelKind(node), node.theme, node.variant, levelIndex))
        std::fprintf(stderr, "server: the run map's level did not load\n");
    return true;
}

// Process lets only the local, joined slot get here. The two map cheats count as taken even
// without a run map; the others need a world.
bool CServerClient::ProcessHostCheat(ENetMessage kind, const std::uint8_t* bytes, std::size_t size)
{
    CWorld* world = server.GetWorld();
    switch (kind) {
    case ENetMessage::UNLOCK_MAP:
        if (CDungeonMaster* runMap = server.GetRunMap())
            runMap->OpenAllNodes();
        server.SendRunMapUpdate();
        return true;
    case ENetMessage::TEST_END_OF_ALPHA:
        if (CDungeonMaster* runMap = server.GetRunMap())
            runMap->OpenAllNodesAndCompleteSpecial();
        server.SendRunMapUpdate();
        return true;
    case ENetMessage::DEBUG_CHANGE_LEVEL: {
        // u32 level index, then the template's name (1 to 63 bytes).
        if (size < 5 || size > 4 + CWorld::kMaxTemplateName || !world)
            return false;
        // The name has no terminator on the wire; its length is what follows the four index bytes,
        // so size 8 means a name of 4 bytes.
        const std::string name(reinterpret_cast<const char*>(bytes + 4), size - 4);
        if (name.find('\0') != std::string::npos)
            return false;
        return world->ChangeLevel(name, ReadU32(bytes));
    }
    case ENetMessage::DEBUG_LOAD_LEVEL_FROM_INFO:
        // Three i32 values and the u32 level index.
        if (size != 16 || !world)
            return false;
        // The casts bring negative values back: four bytes of 255 read as -1.
        return world->LoadLevelFromInfo(static_cast<std::int32_t>(ReadU32(bytes)),
                                        static_cast<std::int32_t>(ReadU32(bytes + 4)),
                                        static_cast<std::int32_t>(ReadU32(bytes + 8)), ReadU32(bytes + 12));
    case ENetMessage::REQUEST_MATCH_END_COUNTDOWN:
        // One flag byte.
        if (size != 1 || !world)
            return false;
        world->StartMatchEndCountdown(bytes[0] != 0);
        return true;
    default:
        return false;
    }
}

// Counts each id the snapshot lists, once per listing, so an id in two lists is held twice and
// released twice. The held flag keeps a second call from counting again.
void CServerClient::Hold(SWindowEntry& entry)
{
    if (entry.held)
        return;
    const CSnapshot& snapshot = entry.snapshot;
    // The ids are kept apart from the snapshot because encoding may trim the stored snapshot
    // afterwards. Releasing from this list gives back exactly what was taken.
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

// Undoes Hold and does nothing for an entry without one, so callers need not check. The snapshot
// itself stays, and GetSnapshot can still find it.
void CServerClient::Release(SWindowEntry& entry)
{
    if (!entry.held)
        return;
    for (std::uint16_t id : entry.heldIds)
        server.ReleaseId(id);
    entry.heldIds.clear();
    entry.held = false;
}
