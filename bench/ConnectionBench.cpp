// Two connections over the in-process ring, each end writing about 15 packets
// a step (30 a step between them): 64-byte reliable messages and 1 KiB
// unreliable ones, queued, assembled, framed, carried, received, acked and
// delivered. Beside it the same bytes framed and walked alone over the same
// ring (bodies built once a step, no sequences, acks or queues): the ratio is
// the connection's own cost.
#include "bench/support/RatioReporter.h"
#include "net/LogicSocket.h"
#include "net/NetConnection.h"
#include "net/Sockets.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kReliablePerStep = 8;    // per end
constexpr int kUnreliablePerStep = 14; // per end, one packet each
constexpr std::size_t kReliableBytes = 64;
constexpr std::size_t kUnreliableBytes = 1024;
constexpr std::int64_t kStepNs = 33 * 1000000LL;

using Bytes = std::vector<std::uint8_t>;

// Snapshot-like bytes: records of slowly changing fields with some noise.
Bytes Payload(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(i % 16 < 6 ? (i / 16) & 0xFF : (seed >> 27));
    }
    return bytes;
}

struct SRing {
    CLogicSocket server;
    CLogicSocket client;
    bool Open()
    {
        SetNetworkSimulation(0.0f, 0.0f, 0);
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::Local;
        setup.serverEnd = true;
        if (!server.Open(setup))
            return false;
        setup.serverEnd = false;
        return client.Open(setup);
    }
};

struct SEnd {
    CLogicSocket* socket;
    SNetAddress to;
    std::uint8_t unreliableWireId;
};

void BM_ConnectionExchange(benchmark::State& state)
{
    if (!InitSockets()) {
        state.SkipWithError("no socket layer");
        return;
    }
    {
        SRing ring;
        CNetConnection server, client;
        SConnectionSetup setup;
        setup.fromRing = true;
        setup.towards = ENetDirection::ToServer;
        const bool ready = ring.Open() && server.Init(setup);
        setup.towards = ENetDirection::ToClient;
        if (!ready || !client.Init(setup)) {
            state.SkipWithError("no ring");
            ShutdownSockets();
            return;
        }
        const Bytes reliable = Payload(kReliableBytes, 1);
        const Bytes unreliable = Payload(kUnreliableBytes, 2);
        const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
        CNetConnection* ends[2] = {&server, &client};
        const SEnd wires[2] = {{&ring.server, SNetAddress::FromSide(0), GetWireId(ENetMessage::SERVER_SNAPSHOT)},
                               {&ring.client, SNetAddress::FromSide(1), GetWireId(ENetMessage::CLIENT_INPUT)}};
        std::int64_t nowNs = 0;
        std::uint64_t delivered = 0;
        const std::uint32_t firstSequences = server.GetNextSequence() + client.GetNextSequence();
        for (auto _ : state) {
            for (int e = 0; e < 2; ++e) {
                for (int i = 0; i < kReliablePerStep; ++i)
                    ends[e]->QueueReliable(logic, reliable.data(), reliable.size());
                for (int i = 0; i < kUnreliablePerStep; ++i)
                    ends[e]->QueueUnreliable(wires[e].unreliableWireId, unreliable.data(), unreliable.size());
                ends[e]->Send(nowNs, *wires[e].socket, wires[e].to);
            }
            for (int e = 0; e < 2; ++e) {
                ends[e]->Receive(nowNs, *wires[e].socket);
                SConnectionMessage message;
                while (ends[e]->PopDelivered(message)) {
                    benchmark::DoNotOptimize(message.payload.data());
                    ++delivered;
                }
            }
            nowNs += kStepNs;
        }
        if (!server.IsConnected() || !client.IsConnected())
            state.SkipWithError("the link ended");
        const double packets =
            static_cast<double>(server.GetNextSequence() + client.GetNextSequence() - firstSequences);
        state.counters["packets_per_step"] = packets / static_cast<double>(state.iterations());
        state.counters["messages_per_second"] = benchmark::Counter(static_cast<double>(delivered),
                                                                   benchmark::Counter::kIsRate);
        state.SetItemsProcessed(static_cast<std::int64_t>(packets));
    }
    ShutdownSockets();
}

void BM_FramingAlone(benchmark::State& state)
{
    if (!InitSockets()) {
        state.SkipWithError("no socket layer");
        return;
    }
    {
        SRing ring;
        CPacketSender senders[2];
        CPacketReceiver receivers[2];
        bool ready = ring.Open();
        for (int e = 0; e < 2; ++e)
            ready = ready && senders[e].Init() && receivers[e].Init();
        if (!ready) {
            state.SkipWithError("no ring");
            ShutdownSockets();
            return;
        }
        const Bytes reliable = Payload(kReliableBytes, 1);
        const Bytes unreliable = Payload(kUnreliableBytes, 2);
        const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
        const SEnd wires[2] = {{&ring.server, SNetAddress::FromSide(0), GetWireId(ENetMessage::SERVER_SNAPSHOT)},
                               {&ring.client, SNetAddress::FromSide(1), GetWireId(ENetMessage::CLIENT_INPUT)}};
        // Which direction each end reads.
        const ENetDirection towards[2] = {ENetDirection::ToServer, ENetDirection::ToClient};
        Bytes body(kMaxPacketBody);
        std::uint8_t packet[kMaxDatagramBytes];
        std::uint8_t buffer[kReceiveBufferBytes];
        std::uint64_t delivered = 0;
        std::uint64_t packets = 0;
        std::uint32_t sequence = 0;
        std::uint16_t reliableId = 0;
        SNetCounters counters;
        for (auto _ : state) {
            for (int e = 0; e < 2; ++e) {
                // The same messages the connection sends: the reliable ones
                // in the first packet, one unreliable message in each other.
                for (int p = 0; p <= kUnreliablePerStep; ++p) {
                    CPacketWriter writer(body.data(), body.size());
                    SPacketMessage message;
                    if (p == 0) {
                        message.wireId = logic;
                        message.classBits = kMessageReliable;
                        message.payload = reliable.data();
                        message.length = static_cast<std::uint16_t>(reliable.size());
                        for (int i = 0; i < kReliablePerStep; ++i) {
                            message.messageId = reliableId++;
                            writer.Add(message);
                        }
                    } else {
                        message.wireId = wires[e].unreliableWireId;
                        message.payload = unreliable.data();
                        message.length = static_cast<std::uint16_t>(unreliable.size());
                        writer.Add(message);
                    }
                    SGamePacketHeader header;
                    header.sequence = ++sequence;
                    const std::size_t size =
                        senders[e].FrameGame(header, writer.GetData(), writer.GetSize(), packet, sizeof(packet));
                    wires[e].socket->Send(wires[e].to, packet, size);
                    ++packets;
                }
            }
            for (int e = 0; e < 2; ++e) {
                SReceiveRules rules;
                rules.towards = towards[e];
                rules.fromRing = true;
                std::size_t size = 0;
                SNetAddress from;
                while (wires[e].socket->Receive(buffer, sizeof(buffer), size, from)) {
                    SReceivedPacket received;
                    if (!receivers[e].Receive(buffer, size, rules, counters, received))
                        continue;
                    CPacketReader reader(received.body, received.bodySize, towards[e]);
                    SPacketMessage message;
                    while (reader.Next(message) == EPacketWalk::Message) {
                        // Delivery copies each payload out, as the connection does.
                        Bytes copy(message.payload, message.payload + message.length);
                        benchmark::DoNotOptimize(copy.data());
                        ++delivered;
                    }
                }
            }
        }
        if (counters.TotalDropped() > 0)
            state.SkipWithError("packets dropped");
        state.counters["packets_per_step"] = static_cast<double>(packets) / static_cast<double>(state.iterations());
        state.counters["messages_per_second"] = benchmark::Counter(static_cast<double>(delivered),
                                                                   benchmark::Counter::kIsRate);
        state.SetItemsProcessed(static_cast<std::int64_t>(packets));
    }
    ShutdownSockets();
}

BENCHMARK(BM_ConnectionExchange);
BENCHMARK(BM_FramingAlone);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double connection = reporter.TimePerItem("BM_ConnectionExchange", 1e6);
    const double framing = reporter.TimePerItem("BM_FramingAlone", 1e6);
    std::printf("per packet: connection %.2f us, framing alone %.2f us, connection / framing %.2f\n", connection,
                framing, framing > 0 ? connection / framing : 0.0);
    return 0;
}
