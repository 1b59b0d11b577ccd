// One packet's work on each side: framing, CRC and deflate on send; CRC,
// inflate and the message walk on receive; beside memcpy plus zlib's crc32
// of the same bytes. Bodies are one snapshot message of snapshot-like data.
#include "bench/support/RatioReporter.h"
#include "net/Packet.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each benchmark prepares its buffers once and then times one packet per iteration for a given
// body size. SnapshotBody returns identical bytes for the same size, so send, receive, the
// baseline and the compression figure in main all concern the same data. After the runs, main
// looks up the three times for each size by benchmark name. These sizes therefore have to match
// the Arg values registered below, or the lookup names a run that does not exist.
const int kBodySizes[] = {50, 400, 1100};

// Entity records of 20 bytes: an id, positions that drift a little, flags.
std::vector<std::uint8_t> SnapshotBody(std::size_t bodySize)
{
    // A 50-byte body carries a 46-byte payload. The subtraction is unsigned, so a bodySize below 4
    // would wrap to a huge length.
    std::vector<std::uint8_t> payload(bodySize - 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        const std::size_t field = i % 20;
        seed = seed * 1664525u + 1013904223u;
        // In each record bytes 0 and 1 are the record number from 1 and a zero, bytes 3, 7 and 11
        // are 0x42, the others up to 13 are random values from 0 to 7, byte 14 is 1 and the rest
        // are zero. A 46-byte payload holds two whole records and six bytes of a third.
        if (field < 2)
            payload[i] = static_cast<std::uint8_t>(field == 0 ? i / 20 + 1 : 0);
        else if (field < 14)
            payload[i] = static_cast<std::uint8_t>(field % 4 == 3 ? 0x42 : (seed >> 29));
        else
            payload[i] = static_cast<std::uint8_t>(field == 14 ? 1 : 0);
    }
    std::vector<std::uint8_t> body(bodySize);
    CPacketWriter writer(body.data(), body.size());
    SPacketMessage message;
    message.wireId = GetWireId(ENetMessage::SERVER_SNAPSHOT);
    // The message only points at the payload, which has to stay alive until Add has run.
    message.payload = payload.data();
    message.length = static_cast<std::uint16_t>(payload.size());
    writer.Add(message);
    return body;
}

void BM_PacketSend(benchmark::State& state)
{
    const std::vector<std::uint8_t> body = SnapshotBody(static_cast<std::size_t>(state.range(0)));
    // The sender is initialised once and reused, so its set-up stays out of the per-packet time.
    CPacketSender sender;
    sender.Init();
    std::vector<std::uint8_t> packet(kMaxDatagramBytes);
    SGamePacketHeader header;
    std::size_t size = 0;
    for (auto _ : state) {
        // The sequence advances so that successive packets do not carry an identical header.
        ++header.sequence;
        size = sender.FrameGame(header, body.data(), body.size(), packet.data(), packet.size());
        benchmark::DoNotOptimize(packet.data());
    }
    state.counters["packet_bytes"] = static_cast<double>(size);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_PacketReceive(benchmark::State& state)
{
    const std::vector<std::uint8_t> body = SnapshotBody(static_cast<std::size_t>(state.range(0)));
    CPacketSender sender;
    sender.Init();
    std::vector<std::uint8_t> packet(kMaxDatagramBytes);
    // FrameGame runs first, with the full datagram size as its capacity; the buffer is then cut to
    // the framed length, so Receive is given the packet and no trailing bytes.
    packet.resize(sender.FrameGame({}, body.data(), body.size(), packet.data(), packet.size()));
    CPacketReceiver receiver;
    receiver.Init();
    SNetCounters counters;
    SReceiveRules rules{ENetDirection::ToClient, 0, false};
    for (auto _ : state) {
        SReceivedPacket out;
        if (!receiver.Receive(packet.data(), packet.size(), rules, counters, out)) {
            state.SkipWithError("packet dropped");
            break;
        }
        // The reader walks the body in the direction the rules were set for, and the walk ends at
        // the first result other than Message.
        CPacketReader reader(out.body, out.bodySize, rules.towards);
        SPacketMessage message;
        while (reader.Next(message) == EPacketWalk::Message)
            benchmark::DoNotOptimize(message.payload);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_MemcpyCrc32(benchmark::State& state)
{
    const std::vector<std::uint8_t> body = SnapshotBody(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> copy(body.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), body.data(), body.size());
        benchmark::DoNotOptimize(crc32(0L, copy.data(), static_cast<uInt>(copy.size())));
        // Together with the use of the checksum, this keeps the compiler from dropping the copy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_PacketSend)->Arg(50)->Arg(400)->Arg(1100);
BENCHMARK(BM_PacketReceive)->Arg(50)->Arg(400)->Arg(1100);
BENCHMARK(BM_MemcpyCrc32)->Arg(50)->Arg(400)->Arg(1100);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    CPacketSender sender;
    sender.Init();
    std::vector<std::uint8_t> packet(kMaxDatagramBytes);
    for (int size : kBodySizes) {
        // Builds the name the library gives a run with an argument, such as "BM_PacketSend/400".
        const auto name = [size](const char* benchmark) {
            char text[64];
            std::snprintf(text, sizeof text, "%s/%d", benchmark, size);
            return std::string(text);
        };
        const double send = reporter.TimePerItem(name("BM_PacketSend"), 1e6);
        const double receive = reporter.TimePerItem(name("BM_PacketReceive"), 1e6);
        const double baseline = reporter.TimePerItem(name("BM_MemcpyCrc32"), 1e6);
        const std::vector<std::uint8_t> body = SnapshotBody(static_cast<std::size_t>(size));
        const std::size_t framed = sender.FrameGame({}, body.data(), body.size(), packet.data(), packet.size());
        // The header is left out, so the figure covers the body alone: a 400-byte body framed as
        // the header plus 300 bytes saves 1 - 300/400, or 25 %. A body that grows gives a negative
        // figure, and a framed size of 0 prints as no saving.
        const double saving = framed > 0 ? 1.0 - double(framed - kGameHeaderBytes) / double(body.size()) : 0.0;
        // A baseline of zero prints a ratio of 0.0 instead of dividing by it.
        std::printf("body %4d B: send %.2f us, receive %.2f us, memcpy+crc32 %.3f us, (send+receive) / baseline "
                    "%.1f, compression saving %.0f %%\n",
                    size, send, receive, baseline, baseline > 0 ? (send + receive) / baseline : 0.0,
                    saving * 100.0);
    }
    return 0;
}
