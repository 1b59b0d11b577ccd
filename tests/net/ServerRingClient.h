/*
 * Lets a test play the client end of the ring without a game behind it. Open has to succeed first;
 * SendHello then writes straight to the socket, and each Pump receives, passes every delivered
 * message to Take, and sends. Take keeps the public counters and flags that tests read, and queues
 * its answers on the connection before Pump reaches its Send. Until CONNECTION_ACCEPTED has set
 * accepted, Pump sends nothing through the connection.
 */
#pragma once
// A scripted client on the in-process ring for the server's tests: it greets
// the server (LOCAL_HELLO), answers CONNECTION_ACCEPTED with its profile and
// a state request, reports each announced level loaded, decodes the
// snapshots and sends one input record per step.

#include "game/dungeon/LevelRecord.h"
#include "game/session/NetMessage.h"
#include "game/session/ProfileData.h"
#include "net/InputCodec.h"
#include "net/LogicSocket.h"
#include "net/NetConnection.h"
#include "net/Packet.h"
#include "net/SnapshotCodec.h"
#include "tests/support/InputMessage.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

class CScriptedRingClient {
public:
    bool Open()
    {
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::Local;
        setup.serverEnd = false;
        if (!socket.Open(setup))
            return false;
        SConnectionSetup connectionSetup;
        connectionSetup.towards = ENetDirection::ToClient;
        connectionSetup.fromRing = true;
        connectionSetup.local = true;
        return connection.Init(connectionSetup);
    }
    void Close() { socket.Close(); }
    void SetClock(NetClockFn clock) { socket.SetClock(clock); }

    // Goes around the connection, which sends nothing before acceptance. A size of 0 from the
    // writer counts as failure and nothing is sent.
    bool SendHello()
    {
        std::uint8_t packet[kControlHeaderBytes];
        const std::size_t size = WriteControlPacket(kControlLocalHello, nullptr, 0, packet, sizeof packet);
        return size > 0 && socket.Send(SNetAddress::FromSide(1), packet, size);
    }

    // One client step at now.
    void Pump(std::int64_t nowNs)
    {
        // Receiving comes first so that this step's answers and snapshot acknowledgement can go
        // out in the same step.
        connection.Receive(nowNs, socket);
        SConnectionMessage message;
        while (connection.PopDelivered(message))
            Take(message);
        if (accepted && sendInputs)
            SendInput();
        if (accepted)
            connection.Send(nowNs, socket, SNetAddress::FromSide(1));
    }

    void Queue(ENetMessage kind, const std::vector<std::uint8_t>& bytes = {})
    {
        connection.QueueReliable(GetWireId(kind), bytes.data(), bytes.size());
    }

    std::vector<std::uint8_t> kinds; // wire ids received, in order
    bool accepted = false;
    std::vector<std::uint8_t> acceptedPayload;
    bool inGame = false;
    bool reportLoaded = true;
    int levelStarts = 0;
    int snapshots = 0; // decoded complete
    bool hasNewest = false;
    std::uint16_t newestTick = 0;
    std::uint32_t newestHeaderFlags = 0;
    bool sendInputs = true;
    SPlayerInput input;
    std::uint16_t nextSequence = 1;
    CSnapshotRing ring;
    CNetConnection connection;
    CLogicSocket socket;

private:
    void Take(const SConnectionMessage& message)
    {
        // Recorded before the lookup, so a wire id that maps to no message kind still shows up in
        // kinds.
        kinds.push_back(message.wireId);
        ENetMessage kind;
        if (!GetNetMessageFromWireId(message.wireId, kind))
            return;
        switch (kind) {
        case ENetMessage::CONNECTION_ACCEPTED: {
            accepted = true;
            acceptedPayload = message.payload;
            SProfileData profile;
            std::vector<std::uint8_t> bytes(SProfileData::kSize);
            profile.Write(bytes.data());
            // The profile has to go before the state request: the server refuses
            // CLIENT_REQUEST_STATE from a slot that has not joined yet.
            Queue(ENetMessage::SEND_LOCAL_INFO, bytes);
            Queue(ENetMessage::CLIENT_REQUEST_STATE);
            break;
        }
        case ENetMessage::SERVER_START_LOAD_LEVEL: {
            // Counted even when no report follows, as with reportLoaded false or a payload of
            // another size. In the report, the closing 1 says the level was built.
            ++levelStarts;
            inGame = false;
            // The record's world instance (u16 at 74), echoed.
            if (message.payload.size() == SLevelRecord::kByteSize && reportLoaded)
                Queue(ENetMessage::CLIENT_LEVEL_LOADED, {message.payload[74], message.payload[75], 1});
            break;
        }
        case ENetMessage::SERVER_END_LOAD_LEVEL: inGame = true; break;
        case ENetMessage::SERVER_SNAPSHOT: {
            std::uint16_t tick = 0;
            if (DecodeSnapshot(message.payload.data(), message.payload.size(), ring, &tick) ==
                ESnapshotDecodeResult::Complete) {
                ++snapshots;
                // The signed 16-bit difference keeps the order across the wrap: tick 2 after 65534
                // gives 4 and is newer, while 65534 after 2 gives -4 and is ignored.
                if (!hasNewest || static_cast<std::int16_t>(tick - newestTick) > 0) {
                    hasNewest = true;
                    newestTick = tick;
                    if (const CSnapshot* snapshot = ring.FindComplete(tick))
                        newestHeaderFlags = snapshot->GetWorldHeader().flags;
                }
            }
            break;
        }
        default: break;
        }
    }

    void SendInput()
    {
        std::uint8_t bytes[SClientInputMessage::kMaxBytes];
        // The input also acknowledges the newest complete snapshot, or kNoSnapshotAck before the
        // first. The sequence number is used up even if nothing is written.
        const std::size_t size = WriteSingleInput(connection.GetEpoch(), hasNewest ? newestTick : kNoSnapshotAck,
                                                  nextSequence++, input, bytes);
        if (size > 0)
            connection.QueueUnreliable(GetWireId(ENetMessage::CLIENT_INPUT), bytes, size);
    }
};

} // namespace TestSupport
