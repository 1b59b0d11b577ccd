#pragma once
// The game server's facade: eight client slots (slot index = player slot),
// sending to them, the notices of destroyed entities, the id-reuse test and
// the server's level and run-map states. Each slot's queues are its
// connection's; a server pass drains the sockets into the slots and then
// writes what they queued. Server thread only.

#include "game/session/GameSettings.h"
#include "game/session/Server.h"
#include "net/ServerClient.h"
#include "net/ServerStandins.h"
#include "net/SnapshotCodec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLogicSocket;
class CWorld;

enum EServerState : std::uint8_t {
    SERVER_STATE_IDLE,
    SERVER_STATE_LEVEL_LOADING,
    SERVER_STATE_MAP_CHANGE,
    SERVER_STATE_RUN_MAP,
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
    void SetWorld(CWorld* serverWorld) { world = serverWorld; }
    CWorld* GetWorld() const { return world; }

    // Where the players' inputs and the lag-compensation steps go; not
    // owned. Null restores the server's own stand-in.
    void SetGameLinks(IServerGameLinks* links) { gameLinks = links ? links : &ownGameLinks; }
    IServerGameLinks& GetGameLinks() const { return *gameLinks; }
    // The server option MAX_KBS_PER_CLIENT (0: unlimited); every remote slot's
    // send budget takes it at once and after each reset of its channels.
    void SetKilobytesPerClient(std::uint32_t kilobytes);
    std::uint32_t GetKilobytesPerClient() const { return kilobytesPerClient; }

    // One server tick, between ReceiveLinks and SendLinks, once the world is
    // initialised: with lag compensation the rewind and replay of late inputs
    // and each joined slot's next input, the world's step, then each joined
    // slot's snapshot of the new tick, coded and queued while its budget lets.
    void Update(float dt);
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
    void SendRunMapToClients(bool advance) override;
    const SGameSettings& GetGameSettings() const override { return settings; }

    // The sockets the links run on: the in-process ring's server end and
    // UDP; either may be null. Not owned.
    void SetSockets(CLogicSocket* ring, CLogicSocket* udp);
    // Once per server pass: every datagram waiting on the sockets goes to the
    // linked slot of its sender (others are dropped here: the handshake takes
    // them), then each slot hands on what arrived; a slot whose link timed
    // out is freed.
    void ReceiveLinks(std::int64_t nowNs);
    // Once per server pass: each linked slot writes what it queued; one with
    // a disconnect pending sends SERVER_LEAVE and is freed.
    void SendLinks(std::int64_t nowNs);
    std::uint64_t GetUnknownSenderCount() const { return unknownSenders; }

    EServerState GetState() const { return state; }
    const CLevelInfo* GetLevelToLoad() const { return levelToLoad; }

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
    CServerGameLinksStandin ownGameLinks;
    IServerGameLinks* gameLinks = &ownGameLinks;
    std::uint32_t kilobytesPerClient = CSnapshotSendBudget::kDefaultKilobytesPerSecond;
    CSnapshotEncoder encoder;
    std::uint16_t tick = 0;
    EServerState state = SERVER_STATE_IDLE;
    const CLevelInfo* levelToLoad = nullptr;
    std::uint32_t debugFlags = 0;
    std::uint32_t refusedTargets = 0;
    std::uint32_t refusedPayloads = 0;
    CLogicSocket* ringSocket = nullptr;
    CLogicSocket* udpSocket = nullptr;
    std::uint64_t unknownSenders = 0;
};
