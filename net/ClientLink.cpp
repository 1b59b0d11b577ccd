/*
 * Opens and runs the client's connection to one server, over the in-process ring or over UDP. On
 * UDP, BeginHandshake opens the socket and PumpHandshake is called until a tagged game packet
 * opens the link; on the ring, OpenLocalSocket, Open and SendLocalHello follow one another. From
 * then on Receive, the queue calls and Send work on the connection. A null linkSocket means no
 * link, and those calls then do nothing or answer false.
 */
#include "net/ClientLink.h"

#include "core/StringUtils.h"
#include "game/session/Snapshot.h"
#include "net/ConnectionErrors.h"

#include <algorithm>
#include <vector>

bool CClientLink::Open(CLogicSocket& linkTo, const SNetAddress& server, std::uint16_t sessionId,
                       std::uint32_t firstSequence, bool local)
{
    SConnectionSetup setup;
    setup.towards = ENetDirection::ToClient;
    setup.sessionId = sessionId;
    setup.firstSequence = firstSequence;
    setup.local = local;
    setup.fromRing = linkTo.GetKind() == SNetAddress::Local;
    // Cleared before Init, so a failed Init leaves no link instead of the old socket over a
    // half-made connection.
    linkSocket = nullptr;
    if (!connection.Init(setup))
        return false;
    linkSocket = &linkTo;
    serverAddress = server;
    // Taken as the starting point, so TakeEpochChange reports only changes after the opening.
    connectionEpoch = connection.GetEpoch();
    return true;
}

void CClientLink::Close()
{
    linkSocket = nullptr;
    socket.Close();
}

bool CClientLink::OpenLocalSocket()
{
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::Local;
    setup.serverEnd = false;
    return socket.Open(setup);
}

bool CClientLink::SendLocalHello()
{
    std::uint8_t hello[kControlHeaderBytes];
    const std::size_t size = WriteControlPacket(kControlLocalHello, nullptr, 0, hello, sizeof hello);
    // Needs the address that Open stored; a size of 0 means the packet was not written, and
    // nothing is sent.
    return size != 0 && socket.Send(serverAddress, hello, size);
}

const char* CClientLink::BeginHandshake(const SNetAddress& address, bool local, std::uint8_t connectFlags,
                                        std::int64_t nowMs)
{
    // The old session ends; the handshake starts over in Start, keeping a
    // key pair that is ready.
    EndSecuredSession(false);
    // Comes after EndSecuredSession, whose DISCONNECT still needs the link's socket.
    Close();
    // Only IPv4 servers take the handshake.
    if (address.kind != SNetAddress::IPv4)
        return GetConnectionErrorKey(EHandshakeError::ServerNotFound);
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::IPv4;
    if (local) {
        setup.firstPort = kFirstLocalPort;
        setup.lastPort = kLastLocalPort;
    }
    if (!socket.Open(setup) || !handshake.Start(address, connectFlags, nowMs))
        return GetConnectionErrorKey(EHandshakeError::NoKey);
    // From here on PumpHandshake drops datagrams from any other address or port.
    serverAddress = address;
    return nullptr;
}

CClientLink::SHandshakePass CClientLink::PumpHandshake(std::int64_t nowNs)
{
    SHandshakePass pass;
    // The handshake counts in milliseconds and the connection in nanoseconds: 2,500,000 ns becomes
    // 2 ms here, while ReceiveDatagram gets the full value.
    const std::int64_t nowMs = nowNs / 1000000;
    if (!controlReceiverReady)
        controlReceiverReady = controlReceiver.Init();
    std::vector<SControlReply> out;
    std::uint8_t buffer[kReceiveBufferBytes];
    std::size_t size = 0;
    SNetAddress from;
    // Stops as soon as the link opens, so datagrams still waiting in the socket are left for the
    // connection's own Receive.
    while (!HasLink() && socket.Receive(buffer, sizeof buffer, size, from)) {
        if (from.kind != SNetAddress::IPv4 || from.ipv4.address != serverAddress.ipv4.address ||
            from.ipv4.port != serverAddress.ipv4.port)
            continue;
        if (size >= 4 && std::equal(kGamePacketTag, kGamePacketTag + 4, buffer)) {
            // The server's first sealed packet (CONNECTION_ACCEPTED) opens the link.
            const SSessionKeys* keys = handshake.GetKeys();
            // A game packet that comes before the keys exist is skipped, and so is one for which
            // the connection does not initialise; the attempt goes on.
            if (!keys || !Open(socket, serverAddress, handshake.GetSessionId(), 1, false))
                continue;
            pass.opened = true;
            connection.SetSessionKeys(*keys);
            // The datagram that opened the link is also its first message, so it is handed on once
            // the keys are set; otherwise its content would be lost.
            connection.ReceiveDatagram(nowNs, buffer, size);
            continue;
        }
        SReceiveRules rules;
        rules.towards = ENetDirection::ToClient;
        SReceivedPacket packet;
        if (controlReceiverReady && controlReceiver.Receive(buffer, size, rules, socket.GetCounters(), packet) &&
            packet.kind == EPacketKind::Control)
            handshake.Receive(packet.controlKind, packet.body, packet.bodySize, nowMs, out);
    }
    // Runs after the waiting packets were taken, so an answer that has just arrived counts before
    // resends and time-outs are judged. Its packets join the replies in out and leave together
    // below.
    handshake.Update(nowMs, out);
    for (const SControlReply& reply : out)
        socket.Send(reply.to, reply.packet.data(), reply.packet.size());
    pass.state = handshake.GetState();
    return pass;
}

void CClientLink::EndSecuredSession(bool resetHandshake)
{
    // The goodbye goes out while the session keys are still held; after ForgetSessionKeys it could
    // no longer be sealed.
    if (HasLink() && connection.IsSealed())
        connection.SendDisconnect(*linkSocket, serverAddress);
    connection.ForgetSessionKeys();
    if (resetHandshake)
        handshake.Reset();
}

bool CClientLink::TakeAccept(const std::uint8_t* payload, std::size_t size)
{
    // Eight bytes cover the fields read below (1 + 1 + 2 + 4). The check comes first, so a refused
    // message changes neither the handshake nor the stored session.
    if (size < 8 || payload[0] >= CSnapshot::kPlayerSlots)
        return false;
    handshake.OnConnectionAccepted();
    localPlayerIndex = payload[0];
    maxPlayers = payload[1];
    acceptedEpoch = ReadLittleEndian16(payload + 2);
    acceptedTick = ReadLittleEndian32(payload + 4);
    return true;
}

void CClientLink::Receive(std::int64_t nowNs)
{
    if (HasLink())
        connection.Receive(nowNs, *linkSocket);
}

bool CClientLink::TakeEpochChange()
{
    if (connection.GetEpoch() == connectionEpoch)
        return false;
    // Several resets between two calls are reported as one change.
    connectionEpoch = connection.GetEpoch();
    return true;
}

bool CClientLink::QueueReliable(ENetMessage kind, const std::uint8_t* payload, std::size_t size)
{
    return HasLink() && connection.QueueReliable(GetWireId(kind), payload, size);
}

bool CClientLink::QueueUnreliable(ENetMessage kind, const std::uint8_t* payload, std::size_t size)
{
    return HasLink() && connection.QueueUnreliable(GetWireId(kind), payload, size);
}

bool CClientLink::QueueLogicCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    // A null payload is allowed only with size 0, where the insert below copies an empty range.
    if (!HasLink() || size > kMaxLogicCommandPayload || (size > 0 && !payload))
        return false;
    // The id goes ahead of the payload, low byte first: 0x0102 travels as 02 01.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(commandId & 0xFF),
                                    static_cast<std::uint8_t>(commandId >> 8)};
    const auto* data = static_cast<const std::uint8_t*>(payload);
    bytes.insert(bytes.end(), data, data + size);
    return connection.QueueReliable(GetWireId(ENetMessage::LOGIC_COMMAND), bytes.data(), bytes.size());
}

void CClientLink::Send(std::int64_t nowNs)
{
    if (HasLink())
        connection.Send(nowNs, *linkSocket, serverAddress);
}
