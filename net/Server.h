#pragma once
// The game server's facade: eight client slots (slot index = player slot),
// sending to them, the notices of destroyed entities, the id-reuse test and
// the server's level and run-map states. Each slot's queues are its
// connection's; a server pass drains the sockets into the slots and then
// writes what they queued. Server thread only.

#include "game/dungeon/LevelRecord.h"
#include "game/session/GameSettings.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "net/Packet.h"
#include "net/ServerClient.h"
#include "net/ServerGameLinks.h"
#include "net/SnapshotCodec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDungeonMaster;
class CLogicSocket;
class CWorld;

// A server made without Start plays the world it is given. STARTING opens
// the sockets and builds the world on the first Update; FAILED never steps.
enum EServerState : std::uint8_t {
    SERVER_STATE_PLAYING,
    SERVER_STATE_STARTING,
    SERVER_STATE_LEVEL_LOADING,
    SERVER_STATE_MAP_CHANGE,
    SERVER_STATE_RUN_MAP,
    SERVER_STATE_FAILED,
};

// What the server tells its host thread (the events of the server thread).
enum EServerEvent : std::uint32_t {
    SERVER_EVENT_STEAM_ID = 8,
    SERVER_EVENT_IPV4_ADDRESS = 9,
    SERVER_EVENT_LOCAL_READY = 10,
    SERVER_EVENT_ADDRESS_LOST = 11,
    SERVER_EVENT_FAILED = 12,
    // u8 god index, u8 first flag, u8 second flag.
    SERVER_EVENT_GOD_UNLOCKED = 13,
};

class IServerEventSink {
public:
    virtual void PostServerEvent(EServerEvent event, const void* payload, std::uint32_t size) = 0;

protected:
    ~IServerEventSink() = default;
};

// How STARTING opens the server.
struct SServerStartOptions {
    bool singlePlayer = false;
    bool directAddress = false;
    std::uint16_t directPort = 0;
    std::uint16_t serverPort = 0;
    bool randomSeed = true;
    FComponentDefFallback createComponentDef = nullptr;
    // Off: no sockets are opened, the test hands its own in (SetSockets).
    bool openSockets = true;
};

// The debug commands of the debug menu (command 3 of the server thread).
enum EServerDebugCommand : std::uint32_t {
    SERVER_DEBUG_ADD_INVENTORY_SLOT = 17,
    SERVER_DEBUG_SLOW_MOTION = 18,
    SERVER_DEBUG_GATHER_PLAYERS = 21,
};

class CServer final : public IServer {
public:
    static constexpr int kSlots = 8;

    // The maximum of clients is the smaller of maxPlayers and what the mode allows.
    CServer(int maxPlayers, const SGameSettings& settings);
    ~CServer() override;
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    // The world requests go to; not owned.
    void SetWorld(CWorld* serverWorld);
    CWorld* GetWorld() const { return world; }

    // Where the players' inputs and the lag-compensation steps go; not
    // owned. Null restores the server's own stand-in.
    void SetGameLinks(IServerGameLinks* links) { gameLinks = links ? links : &ownGameLinks; }
    IServerGameLinks& GetGameLinks() const { return *gameLinks; }
    // The server option MAX_KBS_PER_CLIENT (0: unlimited); every remote slot's
    // send budget takes it at once and after each reset of its channels.
    void SetKilobytesPerClient(std::uint32_t kilobytes);
    std::uint32_t GetKilobytesPerClient() const { return kilobytesPerClient; }

    // Enters STARTING: the next Update opens the sockets (unless the options
    // say not to), builds the world (the one SetWorld gave, else its own) and
    // tells the sink. Not owned; may be null.
    void Start(const SServerStartOptions& options, IServerEventSink* sink);
    // One server tick, between ReceiveLinks and SendLinks, once the world is
    // initialised. The state's work: LEVEL_LOADING the level holder's update
    // and the wait for the clients; PLAYING (and MAP_CHANGE) with lag
    // compensation the rewind and replay of late inputs and each joined
    // slot's next input, then the world's step; RUN_MAP the run map's step.
    // Suspended, the world does not step. Then each joined slot's snapshot
    // of the new tick, coded and queued while its budget lets.
    void Update(float dt);
    // The clients of a level being loaded are waited for this long.
    static constexpr float kLevelLoadWaitSeconds = 30.0f;
    // The tick of the last Update's snapshots.
    std::uint16_t GetTick() const { return tick; }

    int GetMaxClients() const { return maxClients; }
    // The first FREE slot below the maximum, made PENDING; -1 when none is free.
    int AllocateSlot(bool local);
    // Any slot 0-7 whatever its state; null outside.
    CServerClient* GetSlot(int slot);
    const CServerClient* GetSlot(int slot) const;

    bool SendLogicCommand(std::uint8_t target, std::uint16_t commandId, const void* payload,
                          std::uint32_t size) override;
    bool SendLogicCommandToOwner(std::uint8_t ownerPlayerIndex, std::uint16_t commandId, const void* payload,
                                 std::uint32_t size) override;
    bool SendLogicCommandChannel2(std::uint8_t target, std::uint16_t commandId, const void* payload,
                                  std::uint32_t size) override;
    bool SendMessageToClients(std::uint8_t target, std::uint8_t wireId, const void* payload,
                              std::uint32_t size) override;
    void SendChatToClients(std::uint8_t target, std::uint8_t flag, const char* text, std::uint8_t sender) override;
    void SendWideChatToClients(std::uint8_t target, std::uint8_t flag, const char16_t* text,
                               std::uint8_t sender) override;

    int GetClientCount() const override { return CountConnectedClients(); }
    int CountConnectedClients() const override;
    std::uint32_t GetClientLatency(std::uint8_t slot) const override;
    // Null outside 0-7 or for a FREE slot.
    IServerClient* GetClient(std::uint8_t slot) override;

    void NotifyEntityDestroyed(std::uint16_t id, bool notify) override;
    bool IsIdReusable(std::uint16_t id) const override { return holders[id] == 0; }

    void SetLevelToLoad(const CLevelInfo* level) override;
    void BeginMapChange() override;
    // As SERVER_EVENT_GOD_UNLOCKED to the sink; false without one.
    bool PostGodUnlock(std::uint8_t godIndex, bool firstFlag, bool secondFlag) override;
    void SendRunMapToClients(bool advance) override;
    const SGameSettings& GetGameSettings() const override { return settings; }

    // The sockets the links run on: the in-process ring's server end and
    // UDP; either may be null. Not owned.
    void SetSockets(CLogicSocket* ring, CLogicSocket* udp);
    // Once per server pass: every datagram waiting on the sockets goes to the
    // linked slot of its sender (others to HandleUnknownSender), then each
    // slot hands on what arrived; a slot whose link timed out is freed.
    void ReceiveLinks(std::int64_t nowNs);
    // Once per server pass: each linked slot writes what it queued; one with
    // a disconnect pending sends SERVER_LEAVE and is freed.
    void SendLinks(std::int64_t nowNs);
    std::uint64_t GetUnknownSenderCount() const { return unknownSenders; }

    EServerState GetState() const { return state; }
    const CLevelInfo* GetLevelToLoad() const { return levelToLoad; }
    // The record SERVER_START_LOAD_LEVEL carries: the world's current
    // dungeon's, a default record without one.
    SLevelRecord GetCurrentLevelRecord() const;

    // Command 1 and 2 of the thread: no world steps, snapshots go on with
    // the world-paused header bit.
    void SetSuspended(bool on) { suspended = on; }
    bool IsSuspended() const { return suspended; }
    // Command 4: the pause flags of the client in the server's process; they
    // pause the world of a single-player server.
    void SetHostPauseFlags(std::uint32_t flags);
    bool IsSinglePlayer() const { return startOptions.singlePlayer; }
    // Command 3 (EServerDebugCommand); false for an unknown one.
    bool RunDebugCommand(std::uint32_t command);
    bool IsSlowMotion() const { return slowMotion; }
    // Command 7: the changed archetypes reloaded.
    bool ReloadArchetypes();

    // Where datagrams of a sender that no slot is linked to arrive: a
    // LOCAL_HELLO on the ring takes a local slot; control packets on UDP go
    // to the handshake; everything is counted.
    void HandleUnknownSender(CLogicSocket& socket, const SNetAddress& from, const std::uint8_t* data,
                             std::size_t size, std::int64_t nowNs);

    // The world's run map, which the client messages reach; null without one.
    CDungeonMaster* GetRunMap() const;

    // Game over reported by the world: GAME_END has gone to every client.
    bool HasSentGameEnd() const { return gameEndSent; }
    // Restarts since the start.
    std::uint32_t GetRestartCount() const { return restarts; }
    // Client messages refused since the start, every slot together.
    std::uint32_t GetRefusedMessageCount() const { return refusedMessages; }
    // The clock of the pass that delivered the message being processed.
    std::int64_t GetNowNs() const { return nowNs; }

    // The server debug word (EServerDebugFlag); the physics bit switches the
    // server physics world's debug drawing.
    void ApplyDebugFlags(std::uint32_t word);
    std::uint32_t GetDebugFlags() const { return debugFlags; }

    // Sends refused since the start: targets 8-127, and payloads that are
    // too large, missing or of a kind the clients do not take.
    std::uint32_t GetRefusedTargetCount() const { return refusedTargets; }
    std::uint32_t GetRefusedPayloadCount() const { return refusedPayloads; }

private:
    friend class CServerClient;
    enum class EChannel { Reliable, Second };

    // A record for a slot's player, from its slot's input ring.
    void HandOverInput(std::uint8_t slot, const SPlayerInput& input) { gameLinks->SetPlayerInput(slot, input); }
    void ApplyInputs(float dt);

    // What the states do in Update.
    void UpdateStarting();
    void UpdateLevelLoading(float dt);
    void UpdatePlaying(float dt);
    // The START of a level to one joined slot, which becomes LOADING.
    void SendLevelStart(CServerClient& client);
    // END and IN_GAME for a slot that reported its level loaded.
    void SendLevelEnd(CServerClient& client);
    // CLIENT_LEVEL_LOADED of a slot.
    bool OnLevelLoaded(CServerClient& client, std::uint16_t instance, bool ok);
    // GAME_RESTART_START from the host.
    bool OnRestartRequest(CServerClient& client);
    // The slot's player goes; called before the slot is freed.
    void OnSlotLeaving(CServerClient& client);
    void FreeSlot(CServerClient& client);
    bool AcceptLocalHello(const SNetAddress& from, std::int64_t now);
    // CONNECTION_ACCEPTED, the first message of every new link.
    void QueueConnectionAccepted(CServerClient& client);
    // Control packets of unknown UDP senders go to the handshake, whose
    // slots follow ours: it may take only FREE ones, a slot it takes is
    // PENDING here, and an accepted session becomes the slot's sealed link.
    void AcceptUdp(CLogicSocket& socket, const SNetAddress& from, const std::uint8_t* data, std::size_t size,
                   std::int64_t now);
    void SyncHandshakeSlots();
    void Post(EServerEvent event, const void* payload = nullptr, std::uint32_t size = 0);
    // UPDATE_DUNGEON_MASTER_INFO with the run map's record to every client;
    // nothing without a run map.
    void SendRunMapUpdate();
    void SendRunInfo(ENetMessage kind);

    // The count of (slot, snapshot or notice) holders of an id.
    void HoldId(std::uint16_t id) { ++holders[id]; }
    void ReleaseId(std::uint16_t id) { --holders[id]; }

    bool SendLogic(std::uint8_t target, EChannel channel, std::uint16_t commandId, const void* payload,
                   std::uint32_t size);
    // To the target slot or, with bit 7, every connected slot; false when none took it.
    bool SendToTarget(std::uint8_t target, EChannel channel, std::uint8_t wireId,
                      const std::vector<std::uint8_t>& bytes);
    CLogicSocket* GetSocketFor(const SNetAddress& address) const;

    SGameSettings settings;
    int maxClients;
    // Before the clients, which release into it.
    std::vector<std::uint16_t> holders;
    std::vector<std::unique_ptr<CServerClient>> clients;
    CWorld* world = nullptr;
    std::unique_ptr<CWorld> ownWorld;
    // The world's own player list and lag compensation.
    class CWorldGameLinks final : public IServerGameLinks {
    public:
        explicit CWorldGameLinks(CServer& server) : server(server) {}
        void SetPlayerInput(std::uint8_t slot, const SPlayerInput& input) override;
        void RewindEntities(int ticks) override;
        void ReplayTick(int ticksBack, float dt) override;

    private:
        CServer& server;
    };
    CWorldGameLinks ownGameLinks{*this};
    IServerGameLinks* gameLinks = &ownGameLinks;
    SServerStartOptions startOptions;
    IServerEventSink* eventSink = nullptr;
    std::unique_ptr<CLogicSocket> ownRing;
    std::unique_ptr<CLogicSocket> ownUdp;
    std::uint32_t kilobytesPerClient = CSnapshotSendBudget::kDefaultKilobytesPerSecond;
    CSnapshotEncoder encoder;
    std::uint16_t tick = 0;
    EServerState state = SERVER_STATE_PLAYING;
    const CLevelInfo* levelToLoad = nullptr;
    bool levelAnnounced = false;
    float levelWait = 0.0f;
    bool suspended = false;
    bool slowMotion = false;
    std::uint32_t debugCommandCount = 0;
    bool gameEndSent = false;
    // A restart already ran in this level; the restart's own level load keeps it.
    bool restartedThisLevel = false;
    bool restarting = false;
    std::uint32_t restarts = 0;
    std::uint32_t refusedMessages = 0;
    CPacketReceiver helloReceiver;
    bool helloReceiverReady = false;
    std::int64_t nowNs = 0;
    std::uint32_t debugFlags = 0;
    std::uint32_t refusedTargets = 0;
    std::uint32_t refusedPayloads = 0;
    CLogicSocket* ringSocket = nullptr;
    CLogicSocket* udpSocket = nullptr;
    std::uint64_t unknownSenders = 0;
    // Made with the UDP socket; null without one or when its generator failed.
    std::unique_ptr<CHandshakeServer> handshake;
    // Slots made PENDING for a KEY the handshake took (bit per slot).
    std::uint32_t handshakePendingSlots = 0;
};
