#pragma once
// The server side of one client slot: the slot's state, its connection (whose
// queues are the slot's outgoing channels), the window of snapshots built for
// it, the inputs it sent and the notices of destroyed entities waiting for its
// next snapshot. The snapshot and input codecs fill the windows. Server thread
// only.

#include "game/session/NetMessage.h"
#include "game/session/PlayerInput.h"
#include "game/session/ProfileData.h"
#include "game/session/Server.h"
#include "game/session/Snapshot.h"
#include "net/InputCodec.h"
#include "net/NetAddress.h"
#include "net/NetConnection.h"
#include "net/SnapshotCodec.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

class CLogicSocket;
class CServer;
class CWorld;

// In order: a slot counts as connected from CONNECTED on, as joined from JOINED on.
enum EClientSlotState : std::uint8_t {
    CLIENT_SLOT_FREE,
    CLIENT_SLOT_PENDING,   // handshake running
    CLIENT_SLOT_CONNECTED,
    CLIENT_SLOT_JOINED,    // profile received, player active
    CLIENT_SLOT_LOADING,
    CLIENT_SLOT_IN_GAME,
};

struct SQueuedMessage {
    std::uint8_t wireId = 0;
    std::vector<std::uint8_t> bytes;
};

struct SEntityNotice {
    std::uint16_t id = 0;
    bool killed = false;
};

class CServerClient final : public IServerClient {
public:
    static constexpr int kWindowSize = 16;

    CServerClient(CServer& server, std::uint8_t slot);
    CServerClient(const CServerClient&) = delete;
    CServerClient& operator=(const CServerClient&) = delete;
    ~CServerClient() override;

    std::uint8_t GetSlot() const { return slot; }
    EClientSlotState GetState() const { return state; }
    // Leaving the connected range empties the channels, so that a slot that
    // is gone holds no id; FREE also forgets the local flag, the round trip,
    // a pending disconnect and the link.
    void SetState(EClientSlotState next);
    bool IsConnected() const { return state >= CLIENT_SLOT_CONNECTED; }
    bool IsJoined() const { return state >= CLIENT_SLOT_JOINED; }
    // In-process link to the client of the same process.
    bool IsLocal() const { return local; }
    // Also sets the send budget up again: local slots are unlimited.
    void SetLocal(bool on);
    // The connection's smoothed round trip in whole milliseconds.
    std::uint32_t GetRoundTripMs() const { return roundTripMs; }
    void SetRoundTripMs(std::uint32_t ms) { roundTripMs = ms; }

    // Outgoing queues, the connection's own. The reliable ordered channel 0
    // refuses a message past its bounds and ends the link ("overflow");
    // channel 2 (unreliable) drops its oldest entry; the snapshot slot keeps
    // the newest until the next send moves it to the connection.
    bool QueueReliable(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size);
    void QueueChannel2(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size);
    void QueueSnapshot(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size);
    std::size_t GetReliableQueued() const { return connection.GetReliableQueued(); }
    std::size_t GetReliableBytes() const { return connection.GetReliableQueuedBytes(); }
    std::size_t GetChannel2Queued() const { return connection.GetChannel2Queued(); }
    // Taking from the front what no packet carried yet (a slot without a
    // link, read by its owner); false when there is none.
    bool PopReliable(SQueuedMessage& out);
    bool PopChannel2(SQueuedMessage& out);
    bool TakeSnapshot(SQueuedMessage& out);
    bool HasSnapshotQueued() const { return snapshotQueued; }
    std::uint64_t GetDroppedChannel2Count() const { return connection.GetChannel2Dropped(); }

    // The first reason is kept; the server's next send tells the client
    // (SERVER_LEAVE) and frees the slot. A link that ended by itself
    // (overflow, timeout) is pending too.
    void MarkForDisconnect(ELeaveReason reason);
    bool IsDisconnectPending() const { return leavePending || !connection.IsConnected(); }
    ELeaveReason GetLeaveReason() const;
    // The pending reason's name ("overflow" ...), null when none is.
    const char* GetDisconnectReason() const;

    // The link to the slot's client, opened by the handshake: the peer's
    // address, the session id and the first sequence of this end; with the
    // session's keys every packet of the link is sealed.
    bool OpenLink(const SNetAddress& peer, std::uint16_t sessionId, std::uint32_t firstSequence,
                  const SSessionKeys* keys = nullptr);
    bool HasLink() const { return linked; }
    const SNetAddress& GetPeerAddress() const { return peer; }
    const CNetConnection& GetConnection() const { return connection; }
    // One datagram from the peer; false when the connection dropped it.
    bool TakeDatagram(std::int64_t nowNs, const std::uint8_t* data, std::size_t size);
    // The peer's poll count where the socket shows it (a client over the
    // ring), before ProcessArrivals: a client held in a long frame keeps its link.
    void NotePeerPolls(std::int64_t nowNs, std::uint64_t polls)
    {
        if (linked)
            connection.NotePeerPolls(nowNs, polls);
    }
    // Once per server pass after the datagrams: hands what arrived to
    // ProcessMessage and takes the round trip; false when the link has
    // timed out.
    bool ProcessArrivals(std::int64_t nowNs);
    // Once per server pass: the snapshot into the connection, then what is
    // queued onto the socket.
    void SendQueued(std::int64_t nowNs, CLogicSocket& socket);
    // SERVER_LEAVE with the pending reason.
    void SendLeave(std::int64_t nowNs, CLogicSocket& socket);

    // Snapshot window: a ring of kWindowSize by tick. BeginSnapshot gives the
    // tick's entry emptied (what it held leaves the window); CommitSnapshot
    // moves the pending notices into its removal lists and lets it enter the
    // window. Between the two the entry is not in the window.
    CSnapshot& BeginSnapshot(std::uint16_t tick);
    void CommitSnapshot();
    // The built snapshot of a tick while it is in the ring, else null.
    const CSnapshot* GetSnapshot(std::uint16_t tick) const;
    bool HasBuiltSnapshot() const { return hasBuilt; }
    std::uint16_t GetNewestTick() const { return newestTick; }
    // The client acknowledged this tick; snapshots older than it leave the
    // window. An acknowledgement older than the last one is ignored.
    void SetAcknowledgedTick(std::uint16_t tick);
    bool HasAcknowledged() const { return hasAck; }
    std::uint16_t GetAcknowledgedTick() const { return ackTick; }

    // One server tick's snapshot: built from the world against the newest one
    // built before (notices listed, the rest carried forward) and committed;
    // then, while the send budget lets, coded against the acknowledged base
    // and queued. A skipped one leaves the next to code against the same base.
    // headerFlags are added to the world header's (the server's suspension).
    void WriteSnapshot(CWorld& world, std::uint16_t tick, CSnapshotEncoder& encoder, std::uint32_t headerFlags = 0);
    // The budget takes the server's rate and this slot's local flag; it
    // starts full with nothing sent.
    void ConfigureSendBudget();
    const CSnapshotSendBudget& GetSendBudget() const { return sendBudget; }
    // CLIENT_INPUT's records; the snapshots echo its last applied sequence and epoch.
    CServerInputRing& GetInputRing() { return inputRing; }
    const CServerInputRing& GetInputRing() const { return inputRing; }

    // Input window: the client's input records by sequence, a ring of kWindowSize.
    void StoreInput(std::uint16_t sequence, const SPlayerInput& input);
    bool GetInput(std::uint16_t sequence, SPlayerInput& out) const;

    // Once per id; a second notice keeps "killed" if either said so.
    void AddNotice(std::uint16_t id, bool killed);
    const std::vector<SEntityNotice>& GetPendingNotices() const { return notices; }

    // Empties both windows, the connection's queues and windows, the
    // snapshot slot and the pending notices, and starts a new epoch.
    void ResetChannels() override;
    std::uint16_t GetEpoch() const { return connection.GetEpoch(); }

    // A message from this slot's client. False for one refused: unknown, not
    // meant for the server, out of its bounds, or not taken in this state
    // (the server counts each refusal).
    bool ProcessMessage(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size);

    // The profile of the last SEND_LOCAL_INFO; whether one arrived.
    const SProfileData& GetProfile() const { return profile; }
    bool HasProfile() const { return hasProfile; }
    // Chat lines a sender may have relayed in any one second.
    static constexpr int kChatLinesPerSecond = 4;
    // The level instance this slot was told to load, and whether it said it is loaded.
    bool HasReportedLevel() const { return levelReported; }

private:
    friend class CServer;
    bool Process(ENetMessage kind, const std::uint8_t* bytes, std::size_t size);
    bool ProcessLocalInfo(const std::uint8_t* bytes, std::size_t size);
    bool ProcessRequestState();
    bool ProcessChat(const std::uint8_t* bytes, std::size_t size);
    bool ProcessGoToNode(const std::uint8_t* bytes);
    bool ProcessEnterLevel(const std::uint8_t* bytes);
    bool ProcessHostCheat(ENetMessage kind, const std::uint8_t* bytes, std::size_t size);

    struct SWindowEntry {
        CSnapshot snapshot;
        std::uint16_t tick = 0;
        bool built = false;
        bool held = false;
        std::vector<std::uint16_t> heldIds; // what this entry counts in the server's holders
    };
    struct SInputEntry {
        bool valid = false;
        std::uint16_t sequence = 0;
        SPlayerInput input;
    };

    void InitConnection();
    void Hold(SWindowEntry& entry);
    void Release(SWindowEntry& entry);
    void ClearNotices();
    // The pending notices into the lists of the snapshot being built, before
    // it carries the previous one forward, so that no destroyed entity is
    // carried; CommitSnapshot then lets them go.
    void ListPendingNotices(CSnapshot& snapshot) const;

    CServer& server;
    std::uint8_t slot;
    EClientSlotState state = CLIENT_SLOT_FREE;
    bool local = false;
    std::uint32_t roundTripMs = 0;
    bool leavePending = false;
    ELeaveReason leaveReason = ELeaveReason::Shutdown;

    CNetConnection connection;
    bool linked = false;
    SNetAddress peer;
    SQueuedMessage snapshotMessage;
    bool snapshotQueued = false;

    std::array<SWindowEntry, kWindowSize> window;
    SWindowEntry* building = nullptr;
    bool hasBuilt = false;
    std::uint16_t newestTick = 0;
    bool hasAck = false;
    std::uint16_t ackTick = 0;
    std::array<SInputEntry, kWindowSize> inputs;
    CServerInputRing inputRing;
    CSnapshotSendBudget sendBudget;
    std::vector<std::uint16_t> removedKilled; // scratch of WriteSnapshot
    std::vector<std::uint16_t> removedDestroyed;
    std::vector<std::uint8_t> encoded;

    std::vector<SEntityNotice> notices;
    std::bitset<65536> noticed; // ids in notices

    SProfileData profile{};
    bool hasProfile = false;
    bool levelReported = false;
    bool levelFailed = false; // reported, but the client could not build it
    // The clock of the last chat lines relayed, oldest first.
    std::array<std::int64_t, kChatLinesPerSecond> chatTimes{};
    int chatCount = 0;
};
