// Two connections over the in-process ring, each end writing about 15 packets
// a step (30 a step between them): 64-byte reliable messages and 1 KiB
// unreliable ones, queued, assembled, framed, carried, received, acked and
// delivered. Beside it the same bytes framed and walked alone over the same
// ring (bodies built once a step, no sequences, acks or queues). The two run
// in alternating rounds in one benchmark, each kept at its fastest round; the
// ratio of their times per packet is the connection's own cost.
#include "bench/support/AlternatingRounds.h"
#include "net/LogicSocket.h"
#include "net/NetConnection.h"
#include "net/Sockets.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kReliablePerStep = 8;    // per end
constexpr int kUnreliablePerStep = 14; // per end, one packet each
constexpr std::size_t kReliableBytes = 64;
constexpr std::size_t kUnreliableBytes = 1024;
// 33 ms, the amount by which the exchange moves its own clock on at each step.
constexpr std::int64_t kStepNs = 33 * 1000000LL;

using Bytes = std::vector<std::uint8_t>;

// Snapshot-like bytes: records of slowly changing fields with some noise.
Bytes Payload(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps by definition, so a seed gives the same bytes everywhere. Both
        // halves of the benchmark build their messages from seeds 1 and 2 and so carry equal
        // payloads.
        seed = seed * 1664525u + 1013904223u;
        // In each 16-byte record the first six bytes hold the record's number and the other ten
        // hold noise from 0 to 31. Byte 35 is the fourth of record 2 and becomes 2; byte 40 is the
        // ninth and becomes noise.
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

// What one end needs for sending: its socket, borrowed from the ring, the address it sends to and
// the id of its unreliable messages.
struct SEnd {
    CLogicSocket* socket;
    SNetAddress to;
    std::uint8_t unreliableWireId;
};

// A server end and a client end on the ring; Step runs one step of both.
// Each step drains what it sent, so the two halves may share one ring.
class CConnectionExchange {
public:
    // Keeps a reference, so the ring must outlive this object, and it must be open before the
    // first Step.
    explicit CConnectionExchange(SRing& ring) : ring(ring) {}
    bool Open()
    {
        SConnectionSetup setup;
        setup.fromRing = true;
        // The direction an end reads, not the one it writes: the server takes what goes to the
        // server. The same setup then serves the client with only this field changed.
        setup.towards = ENetDirection::ToServer;
        if (!server.Init(setup))
            return false;
        setup.towards = ENetDirection::ToClient;
        return client.Init(setup);
    }
    void Step()
    {
        CNetConnection* ends[2] = {&server, &client};
        const SEnd wires[2] = {{&ring.server, SNetAddress::FromSide(0), GetWireId(ENetMessage::SERVER_SNAPSHOT)},
                               {&ring.client, SNetAddress::FromSide(1), GetWireId(ENetMessage::CLIENT_INPUT)}};
        // Both ends send before either receives, so the receiving loop below finds the packets of
        // this same step in the ring.
        for (int e = 0; e < 2; ++e) {
            for (int i = 0; i < kReliablePerStep; ++i)
                ends[e]->QueueReliable(logic, reliable.data(), reliable.size());
            for (int i = 0; i < kUnreliablePerStep; ++i)
                ends[e]->QueueUnreliable(wires[e].unreliableWireId, unreliable.data(), unreliable.size());
            // Send does not report a packet count here, so it is taken from the sequence numbers:
            // going from 100 to 115 means 15 packets.
            const std::uint32_t before = ends[e]->GetNextSequence();
            ends[e]->Send(nowNs, *wires[e].socket, wires[e].to);
            packets += ends[e]->GetNextSequence() - before;
        }
        for (int e = 0; e < 2; ++e) {
            ends[e]->Receive(nowNs, *wires[e].socket);
            SConnectionMessage message;
            // Emptied completely in each step, so that no delivered messages pile up and make
            // later rounds differ from earlier ones.
            while (ends[e]->PopDelivered(message)) {
                benchmark::DoNotOptimize(message.payload.data());
                ++delivered;
            }
        }
        // Simulated time, starting at 0 and independent of the real clock. What the connection
        // does by time therefore depends on the number of steps, not on the speed of the machine.
        nowNs += kStepNs;
    }
    bool IsUp() const { return server.IsConnected() && client.IsConnected(); }

    std::uint64_t packets = 0;
    std::uint64_t delivered = 0;

private:
    SRing& ring;
    CNetConnection server, client;
    const Bytes reliable = Payload(kReliableBytes, 1);
    const Bytes unreliable = Payload(kUnreliableBytes, 2);
    const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
    std::int64_t nowNs = 0;
};

// The same packets framed, carried and walked without a connection.
class CFramingAlone {
public:
    explicit CFramingAlone(SRing& ring) : ring(ring) {}
    bool Open()
    {
        bool ready = true;
        // Each end has its own sender and receiver. After a failure the && skips the remaining
        // Init calls.
        for (int e = 0; e < 2; ++e)
            ready = ready && senders[e].Init() && receivers[e].Init();
        return ready;
    }
    void Step()
    {
        const SEnd wires[2] = {{&ring.server, SNetAddress::FromSide(0), GetWireId(ENetMessage::SERVER_SNAPSHOT)},
                               {&ring.client, SNetAddress::FromSide(1), GetWireId(ENetMessage::CLIENT_INPUT)}};
        // Which direction each end reads.
        const ENetDirection towards[2] = {ENetDirection::ToServer, ENetDirection::ToClient};
        for (int e = 0; e < 2; ++e) {
            // The reliable messages in the first packet, one unreliable
            // message in each other, as the connection sends them.
            for (int p = 0; p <= kUnreliablePerStep; ++p) {
                // Each writer starts again at the front of the one shared body buffer, so a packet
                // must be framed and sent before the next is begun.
                CPacketWriter writer(body.data(), body.size());
                SPacketMessage message;
                if (p == 0) {
                    message.wireId = logic;
                    message.classBits = kMessageReliable;
                    message.payload = reliable.data();
                    message.length = static_cast<std::uint16_t>(reliable.size());
                    for (int i = 0; i < kReliablePerStep; ++i) {
                        // One 16-bit counter for both ends, using 16 ids a step: 100 rounds of 20
                        // steps take 32,000, below the wrap at 65,536.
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
                // Also shared by the ends: in the first step the server takes 1 to 15 and the
                // client 16 to 30, and the server goes on at 31. Each receiver thus sees rising
                // numbers, with a jump between steps.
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
            // Runs until the ring has nothing more for this end. The buffer is reused, so a
            // datagram is walked to its end before the next Receive overwrites it.
            while (wires[e].socket->Receive(buffer, sizeof(buffer), size, from)) {
                SReceivedPacket received;
                // A refused datagram is passed over without stopping the run; IsClean looks at the
                // drop counters, shared by both receivers, at the end.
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
    bool IsClean() const { return counters.TotalDropped() == 0; }

    std::uint64_t packets = 0;
    std::uint64_t delivered = 0;

private:
    SRing& ring;
    CPacketSender senders[2];
    CPacketReceiver receivers[2];
    const Bytes reliable = Payload(kReliableBytes, 1);
    const Bytes unreliable = Payload(kUnreliableBytes, 2);
    const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
    // Parentheses give a buffer of kMaxPacketBody bytes; braces would mean a list holding one
    // element.
    Bytes body = Bytes(kMaxPacketBody);
    std::uint8_t packet[kMaxDatagramBytes];
    std::uint8_t buffer[kReceiveBufferBytes];
    std::uint32_t sequence = 0;
    std::uint16_t reliableId = 0;
    SNetCounters counters;
};

constexpr int kStepsPerRound = 20;

void BM_ConnectionBesideFraming(benchmark::State& state)
{
    if (!InitSockets()) {
        state.SkipWithError("no socket layer");
        return;
    }
    {
        // Declared first in an inner block: the two halves refer to the ring and are destroyed
        // before it, and the sockets are gone when the ShutdownSockets after the block runs.
        SRing ring;
        CConnectionExchange connection(ring);
        CFramingAlone framing(ring);
        if (!ring.Open() || !connection.Open() || !framing.Open()) {
            state.SkipWithError("no ring");
            ShutdownSockets();
            return;
        }
        double connectionBest = 1e30;
        double framingBest = 1e30;
        bool connectionFirst = true;
        for (auto _ : state) {
            Bench::Round(
                connectionFirst, connectionBest, framingBest,
                [&] {
                    for (int i = 0; i < kStepsPerRound; ++i)
                        connection.Step();
                },
                [&] {
                    for (int i = 0; i < kStepsPerRound; ++i)
                        framing.Step();
                });
            connectionFirst = !connectionFirst;
        }
        // Checked once after the loop, so that the checks add nothing to the measured rounds. An
        // error set here still marks the whole result as failed.
        if (!connection.IsUp())
            state.SkipWithError("the link ended");
        if (!framing.IsClean())
            state.SkipWithError("packets dropped");
        // The packet and message totals cover all rounds, but the best times cover one, so the
        // totals are divided by the number of rounds. At 30 packets a step, 100 rounds of 20 steps
        // carry 60,000 packets, or 600 a round.
        const double rounds = static_cast<double>(state.iterations());
        const double connectionPackets = static_cast<double>(connection.packets) / rounds;
        const double framingPackets = static_cast<double>(framing.packets) / rounds;
        // Seconds per packet turned into microseconds: a best round of 0.0006 s over 600 packets
        // gives 1.
        const double connectionUs = connectionBest / connectionPackets * 1e6;
        const double framingUs = framingBest / framingPackets * 1e6;
        state.counters["packets_per_step"] = connectionPackets / kStepsPerRound;
        state.counters["connection_us_per_packet"] = connectionUs;
        state.counters["framing_us_per_packet"] = framingUs;
        // Each step delivers 2 x (8 + 14) = 44 messages, so a round delivers 880; in 0.0006 s that
        // is about 1.47 million a second.
        state.counters["connection_Mmsg_per_s"] = static_cast<double>(connection.delivered) / rounds / connectionBest / 1e6;
        state.counters["framing_Mmsg_per_s"] = static_cast<double>(framing.delivered) / rounds / framingBest / 1e6;
        // Above 1 the connection costs more than framing alone: 1.5 against 0.5 microseconds gives
        // 3.
        state.counters["ratio"] = connectionUs / framingUs;
    }
    ShutdownSockets();
}

BENCHMARK(BM_ConnectionBesideFraming)->Iterations(100);

} // namespace

// Defines main, so this file cannot be linked into a program that has another one.
BENCHMARK_MAIN();
