#pragma once
// What the client session tests script the server with: the server end of
// the in-process ring driven by a bare connection and the snapshot encoder,
// so every message the client sends is seen as the server would take it and
// every message the test sends goes through the same packets, acks and
// channels. The client gets recording services and a world of physics and
// entities only, made by the test.

#include "game/session/NetMessage.h"
#include "game/session/NetSwitches.h"
#include "game/session/Snapshot.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "net/InputCodec.h"
#include "net/LogicSocket.h"
#include "net/NetConnection.h"
#include "net/Packet.h"
#include "net/SnapshotCodec.h"
#include "net/Sockets.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"
#include "tests/support/RecordingClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ClientTest {

inline std::int64_t& FakeNow()
{
    static std::int64_t now = 0;
    return now;
}
inline std::int64_t FakeClock() { return FakeNow(); }

constexpr float kStep = 1.0f / 30.0f;
constexpr std::int64_t kStepNs = 33'333'333;

// The server's end of the ring.
class CScriptedServer {
public:
    bool Open()
    {
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::Local;
        setup.serverEnd = true;
        if (!ring.Open(setup))
            return false;
        ring.SetClock(FakeClock);
        SConnectionSetup link;
        link.towards = ENetDirection::ToServer;
        link.local = true;
        link.fromRing = true;
        return connection.Init(link);
    }
    void Close() { ring.Close(); }

    // Takes what the client sent: LOCAL_HELLO and game packets.
    void Receive()
    {
        std::uint8_t buffer[kReceiveBufferBytes];
        std::size_t size = 0;
        SNetAddress from;
        while (ring.Receive(buffer, sizeof buffer, size, from)) {
            if (size == kControlHeaderBytes && std::equal(kControlPacketTag, kControlPacketTag + 4, buffer) &&
                buffer[5] == kControlLocalHello) {
                ++hellos;
                continue;
            }
            connection.ReceiveDatagram(FakeNow(), buffer, size);
        }
        SConnectionMessage message;
        while (connection.PopDelivered(message)) {
            if (message.wireId == GetWireId(ENetMessage::CLIENT_INPUT)) {
                SClientInputMessage input;
                if (ReadClientInput(message.payload.data(), message.payload.size(), input))
                    inputs.push_back(input);
                continue;
            }
            received.push_back(message);
        }
    }
    void Send() { connection.Send(FakeNow(), ring, SNetAddress::FromSide(0)); }

    bool Reliable(ENetMessage kind, const std::vector<std::uint8_t>& payload = {})
    {
        return connection.QueueReliable(GetWireId(kind), payload.data(), payload.size());
    }
    bool LogicCommand(std::uint16_t id, std::vector<std::uint8_t> payload = {})
    {
        payload.insert(payload.begin(), {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)});
        return Reliable(ENetMessage::LOGIC_COMMAND, payload);
    }
    // u8 slot, u8 maximum players, u16 epoch, u32 tick, then 11 bytes of settings.
    bool Accept(std::uint8_t slot)
    {
        std::vector<std::uint8_t> payload(19, 0);
        payload[0] = slot;
        payload[1] = 4;
        return Reliable(ENetMessage::CONNECTION_ACCEPTED, payload);
    }
    bool StartLoadLevel(const SLevelRecord& record)
    {
        std::uint8_t bytes[SLevelRecord::kByteSize];
        record.Write(bytes);
        return Reliable(ENetMessage::SERVER_START_LOAD_LEVEL, std::vector<std::uint8_t>(bytes, bytes + sizeof bytes));
    }
    // A full snapshot of the tick.
    void Snapshot(CSnapshot& snapshot)
    {
        std::vector<std::uint8_t> bytes;
        encoder.Encode(snapshot, nullptr, {}, {}, bytes);
        connection.QueueUnreliable(GetWireId(ENetMessage::SERVER_SNAPSHOT), bytes.data(), bytes.size());
    }

    // The kinds received, in order, and how many of one kind.
    std::vector<ENetMessage> Kinds() const
    {
        std::vector<ENetMessage> kinds;
        for (const SConnectionMessage& message : received) {
            ENetMessage kind;
            if (GetNetMessageFromWireId(message.wireId, kind))
                kinds.push_back(kind);
        }
        return kinds;
    }
    const SConnectionMessage* Find(ENetMessage kind) const
    {
        for (const SConnectionMessage& message : received)
            if (message.wireId == GetWireId(kind))
                return &message;
        return nullptr;
    }

    CLogicSocket ring;
    CNetConnection connection;
    CSnapshotEncoder encoder;
    int hellos = 0;
    std::vector<SConnectionMessage> received;
    std::vector<SClientInputMessage> inputs;
};

// A world without a level's data: its physics and entities only.
inline std::unique_ptr<CClientWorld> MakeBareWorld(IMetaManager* meta)
{
    auto world = std::make_unique<CClientWorld>(meta);
    return world->Init() ? std::move(world) : nullptr;
}

// A snapshot of a tick that acknowledges an input of an epoch, with the
// local player's entity id in its block.
inline CSnapshot MakeSnapshot(std::uint16_t tick, std::uint16_t ackInput, std::uint16_t epoch,
                              std::uint16_t instance = 1)
{
    CSnapshot snapshot;
    snapshot.Reset(tick, ackInput, epoch, instance);
    snapshot.SetComplete(true);
    return snapshot;
}

inline bool Contains(const std::vector<std::string>& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

inline std::size_t IndexOf(const std::vector<std::string>& log, const std::string& entry, std::size_t from = 0)
{
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i] == entry)
            return i;
    return log.size();
}

// A client joined to the scripted server, with a world of physics and
// entities only and the main mode made on the immediate path.
class ClientSessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_TRUE(InitSockets());
        SetNetworkSimulation(0.0f, 0.0f, 0);
        FakeNow() = 0;
        ASSERT_TRUE(server.Open());
        services.worldFactory = [this](IClientWorldClient&) { return MakeBareWorld(&meta); };
        recording.Install(services);
        client = std::make_unique<CClient>(nullptr, &services);
        client->SetClock(FakeClock);
        ASSERT_TRUE(client->Init(MODE_MAIN));
        client->Update(kStep);
    }
    void TearDown() override
    {
        SetClientPredictionEnabled(true);
        SetClientExtrapolationEnabled(true);
        client.reset();
        server.Close();
        ShutdownSockets();
    }

    void Frame(float dt = kStep)
    {
        server.Receive();
        server.Send();
        client->Update(dt);
        FakeNow() += kStepNs;
    }
    // Joined and waiting for a level (state 9).
    void Join()
    {
        ASSERT_TRUE(client->StartConnecting());
        for (int i = 0; i < 3; ++i)
            Frame();
        ASSERT_EQ(client->GetClientState(), CLIENT_STATE_WAITING_ACCEPT);
        ASSERT_TRUE(server.Accept(1));
        for (int i = 0; i < 3; ++i)
            Frame();
        ASSERT_EQ(client->GetClientState(), CLIENT_STATE_WAITING);
    }
    // A new client and server on fresh rings: nothing of the last link is left in them.
    void Restart()
    {
        client.reset();
        server.Close();
        ShutdownSockets();
        ASSERT_TRUE(InitSockets());
        ASSERT_TRUE(server.Open());
        client = std::make_unique<CClient>(nullptr, &services);
        client->SetClock(FakeClock);
        ASSERT_TRUE(client->Init(MODE_MAIN));
        client->Update(kStep);
    }
    // The log from the entry on.
    std::vector<std::string> LogFrom(std::size_t start) const
    {
        return std::vector<std::string>(services.log.begin() + static_cast<std::ptrdiff_t>(start), services.log.end());
    }

    TestSupport::CFakeMetaManager meta;
    CStandinClientServices services;
    TestSupport::SRecordingFrontEnd recording;
    CScriptedServer server;
    std::unique_ptr<CClient> client;
};

} // namespace ClientTest
