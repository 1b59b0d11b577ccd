#pragma once
// The client's end of the link to the server, and the attempt that opens it:
// the client's own socket (the in-process ring's end or a UDP port), the
// connection over it, the UDP handshake and the session the server accepted.
// It knows nothing of the client's states: the client asks it for a pass and
// reads what came of it.

#include "game/session/NetMessage.h"
#include "net/Handshake.h"
#include "net/LogicSocket.h"
#include "net/NetAddress.h"
#include "net/NetConnection.h"
#include "net/Packet.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CClientLink {
public:
    // The ports a client of a server on this machine tries, the first free one taken.
    static constexpr std::uint16_t kFirstLocalPort = 5001;
    static constexpr std::uint16_t kLastLocalPort = 5016;

    // What a handshake pass came to.
    struct SHandshakePass {
        EHandshakeState state = EHandshakeState::Idle;
        // The server's first sealed packet opened the link in this pass.
        bool opened = false;
    };

    CClientLink() = default;
    CClientLink(const CClientLink&) = delete;
    CClientLink& operator=(const CClientLink&) = delete;

    // A new connection over the socket towards the server; false, and no
    // link, when the connection does not initialise.
    bool Open(CLogicSocket& linkTo, const SNetAddress& server, std::uint16_t sessionId,
              std::uint32_t firstSequence, bool local);
    // The link goes and the client's own socket closes.
    void Close();
    bool HasLink() const { return linkSocket != nullptr; }

    // The in-process ring: its client end opened, then (once the link is
    // open over it) the LOCAL_HELLO that asks the server for a slot.
    bool OpenLocalSocket();
    bool SendLocalHello();

    // Ends any old session and starts the handshake towards an IPv4 server
    // from a fresh socket (with local, one of ports 5001-5016). The text key
    // of the failure, or null once the attempt runs.
    const char* BeginHandshake(const SNetAddress& address, bool local, std::uint8_t connectFlags,
                               std::int64_t nowMs);
    // One pass of the attempt: the server's control packets, resends and
    // time-outs. Until the link opens the socket is the handshake's.
    SHandshakePass PumpHandshake(std::int64_t nowNs);
    EHandshakeError GetHandshakeError() const { return handshake.GetError(); }
    // A sealed link's DISCONNECT, then the session's keys are wiped (and,
    // when asked, the whole attempt with its key pair).
    void EndSecuredSession(bool resetHandshake);

    // CONNECTION_ACCEPTED: u8 slot, u8 maximum players, u16 session epoch,
    // u32 server tick, then the game settings. False for one too short or
    // with a slot past the snapshot's.
    bool TakeAccept(const std::uint8_t* payload, std::size_t size);
    std::uint8_t GetLocalPlayerIndex() const { return localPlayerIndex; }
    std::uint8_t GetMaxPlayers() const { return maxPlayers; }

    // The link's pass: what arrived, taken in order, and whether the server
    // is still heard (false: it fell silent or said goodbye).
    void Receive(std::int64_t nowNs);
    bool PopDelivered(SConnectionMessage& message) { return connection.PopDelivered(message); }
    bool CheckTimeout(std::int64_t nowNs) { return connection.CheckTimeout(nowNs); }
    ELeaveReason GetDisconnectReason() const { return connection.GetDisconnectReason(); }
    // True once after the connection's channels were reset under a new epoch.
    bool TakeEpochChange();
    // False without a link.
    bool QueueReliable(ENetMessage kind, const std::uint8_t* payload, std::size_t size);
    bool QueueUnreliable(ENetMessage kind, const std::uint8_t* payload, std::size_t size);
    // LOGIC_COMMAND with the id and payload, reliable; false without a link
    // or for a payload past the bounds.
    bool QueueLogicCommand(std::uint16_t commandId, const void* payload, std::uint32_t size);
    // Writes what is queued.
    void Send(std::int64_t nowNs);

    std::uint32_t GetRoundTripTime() const { return HasLink() ? connection.GetRoundTripTime() : 0; }
    bool IsSealed() const { return connection.IsSealed(); }
    const CNetConnection& GetConnection() const { return connection; }
    CLogicSocket& GetSocket() { return socket; }
    const CHandshakeClient& GetHandshake() const { return handshake; }
    void UseHandshakeKey(std::unique_ptr<CRsaKeyPair> key) { handshake.UseKey(std::move(key)); }

private:
    CLogicSocket socket;
    CNetConnection connection;
    CHandshakeClient handshake;
    CPacketReceiver controlReceiver;
    bool controlReceiverReady = false;
    CLogicSocket* linkSocket = nullptr;
    SNetAddress serverAddress;
    std::uint16_t connectionEpoch = 0;
    std::uint8_t localPlayerIndex = 0;
    std::uint8_t maxPlayers = 0;
    std::uint16_t acceptedEpoch = 0;
    std::uint32_t acceptedTick = 0;
};
