// What one client's snapshots cost on the wire in an arena of 100 entities:
// 0, 20 and 60 of them moving each tick, and all 100 arriving at a join
// (coded in full). Per shape it prints bits per moving and per unchanged
// entity, the snapshot's bytes raw and deflated, the datagrams' bytes plain
// and sealed, the bytes per second at 30 snapshots a second against the
// send budget (341 bytes a tick at MAX_KBS_PER_CLIENT 10), and the encode plus
// decode time of one snapshot beside a memcpy of its records.
#include "bench/support/RatioReporter.h"
#include "bench/support/SnapshotShapes.h"
#include "net/Packet.h"
#include "net/PacketCompression.h"
#include "net/SnapshotCodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kArenaEntities = 100;
constexpr int kTicksPerSecond = 30;
constexpr std::size_t kBudgetBytesPerTick = 341;

std::vector<Bench::SSnapshotShape>& Shapes()
{
    static std::vector<Bench::SSnapshotShape> shapes = [] {
        std::vector<Bench::SSnapshotShape> s;
        s.push_back(Bench::MakeSnapshotShape("still", kArenaEntities, 0, 0, false));
        s.push_back(Bench::MakeSnapshotShape("moving20", kArenaEntities, 20, 0, false));
        s.push_back(Bench::MakeSnapshotShape("moving60", kArenaEntities, 60, 0, false));
        s.push_back(Bench::MakeSnapshotShape("join100", kArenaEntities, 0, kArenaEntities, true));
        return s;
    }();
    return shapes;
}

std::vector<std::uint8_t> Encode(Bench::SSnapshotShape& shape, SSnapshotEncodeStats* stats = nullptr)
{
    CSnapshotEncoder encoder;
    std::vector<std::uint8_t> out;
    encoder.Encode(shape.next, shape.full ? nullptr : &shape.base, {}, {}, out, stats);
    return out;
}

// Encode on the server, decode on the client: one snapshot's whole trip.
void BM_EncodeDecode(benchmark::State& state)
{
    Bench::SSnapshotShape& shape = Shapes()[static_cast<std::size_t>(state.range(0))];
    CSnapshotEncoder encoder;
    CSnapshotRing ring;
    std::vector<std::uint8_t> baseBytes;
    encoder.Encode(shape.base, nullptr, {}, {}, baseBytes);
    if (!shape.full && DecodeSnapshot(baseBytes.data(), baseBytes.size(), ring) != ESnapshotDecodeResult::Complete)
        state.SkipWithError("the base does not decode");
    const std::vector<std::uint16_t> none;
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        encoder.Encode(shape.next, shape.full ? nullptr : &shape.base, none, none, out);
        ring.GetSlot(101).SetComplete(false); // so that the repeat is not taken as stale
        const ESnapshotDecodeResult result = DecodeSnapshot(out.data(), out.size(), ring);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(shape.name);
}
BENCHMARK(BM_EncodeDecode)->DenseRange(0, 3);

// The baseline: copying the snapshot's records as they are.
void BM_MemcpyRecords(benchmark::State& state)
{
    Bench::SSnapshotShape& shape = Shapes()[static_cast<std::size_t>(state.range(0))];
    const auto& map = shape.next.GetEntityStateMap();
    std::vector<CSnapshot::SEntityEntry> copy(map.size());
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(copy.data()), map.data(), sizeof(CSnapshot::SEntityEntry) * map.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(shape.name);
}
BENCHMARK(BM_MemcpyRecords)->DenseRange(0, 3);

// The datagrams one body takes: whole in one packet, or in fragments.
std::size_t WireBytes(std::size_t body, bool sealed)
{
    const std::size_t perPacket = kGameHeaderBytes + (sealed ? kSealTagBytes : 0);
    const std::size_t whole = GetMessageHeaderBytes(0) + body;
    if (whole <= kMaxPacketBody)
        return perPacket + whole;
    const std::size_t pieces = (body + kMaxFragmentPayload - 1) / kMaxFragmentPayload;
    return pieces * (perPacket + GetMessageHeaderBytes(kMessageFragment)) + body;
}

std::string RunName(const char* benchmark, std::size_t arg)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s/%zu", benchmark, arg);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    CPacketDeflater deflater;
    if (!deflater.Init()) {
        std::fprintf(stderr, "the deflater did not start\n");
        return 1;
    }
    std::vector<Bench::SSnapshotShape>& shapes = Shapes();
    SSnapshotEncodeStats still;
    Encode(shapes[0], &still);
    SSnapshotEncodeStats empty;
    {
        Bench::SSnapshotShape none = Bench::MakeSnapshotShape("empty", 0, 0, 0, false);
        Encode(none, &empty);
    }
    std::printf("\nper client, %d entities in the arena, %d snapshots a second, budget %zu bytes a tick (%zu a second)\n",
                kArenaEntities, kTicksPerSecond, kBudgetBytesPerTick, kBudgetBytesPerTick * kTicksPerSecond);
    std::printf("%-9s %9s %6s %8s %7s %7s %8s %7s %12s %8s %8s\n", "shape", "bits/ent", "bytes", "deflated", "wire",
                "sealed", "B/s", "budget", "enc+dec us", "memcpy", "ratio");
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        Bench::SSnapshotShape& shape = shapes[i];
        SSnapshotEncodeStats stats;
        const std::vector<std::uint8_t> bytes = Encode(shape, &stats);
        std::vector<std::uint8_t> packed(bytes.size() + 64);
        const std::size_t deflated = bytes.size() > kCompressAboveBytes
                                         ? deflater.Deflate(bytes.data(), bytes.size(), packed.data(), packed.size())
                                         : 0;
        const std::size_t body = deflated ? deflated : bytes.size();
        const std::size_t wire = WireBytes(body, false);
        const std::size_t sealed = WireBytes(body, true);
        // Moving and new entities against the still arena, which holds the rest.
        const int changed = shape.moving + shape.added;
        const double perEntity = shape.full     ? static_cast<double>(stats.bits - empty.bits) / changed
                                 : changed > 0 ? static_cast<double>(stats.bits - still.bits) / changed
                                               : 0.0;
        const std::size_t perSecond = sealed * kTicksPerSecond;
        const double tripUs = reporter.TimePerItem(RunName("BM_EncodeDecode", i), 1e6);
        const double copyUs = reporter.TimePerItem(RunName("BM_MemcpyRecords", i), 1e6);
        char deflatedText[24] = "raw";
        if (deflated)
            std::snprintf(deflatedText, sizeof deflatedText, "%zu", deflated);
        std::printf("%-9s %9.1f %6zu %8s %7zu %7zu %8zu %6.0f%% %12.2f %8.3f %8.0f\n", shape.name, perEntity,
                    bytes.size(), deflatedText, wire, sealed, perSecond,
                    100.0 * static_cast<double>(sealed) / static_cast<double>(kBudgetBytesPerTick), tripUs, copyUs,
                    copyUs > 0 ? tripUs / copyUs : 0.0);
    }
    std::printf("bits per unchanged entity: %.2f (the still arena of %d against an empty one)\n",
                static_cast<double>(still.bits - empty.bits) / kArenaEntities, kArenaEntities);
    return 0;
}
