// The snapshot codec on rooms of a few shapes: an idle room, 20 and 60 moving
// enemies, and 100 entities entering at once (a join, coded in full). Sizes
// are printed per shape (bits per moving, unchanged and new entity; bytes per
// snapshot with and without deflate); encode and decode are timed per client
// and snapshot beside a plain memcpy of the same records.
#include "bench/support/RatioReporter.h"
#include "bench/support/SnapshotShapes.h"
#include "net/PacketCompression.h"
#include "net/SnapshotCodec.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRoomEntities = 120;

using SShape = Bench::SSnapshotShape;

// The room size is the same for the shapes, so they differ in what moves or enters and in whether
// a base is used.
SShape MakeShape(const char* name, int moving, int added, bool full)
{
    return Bench::MakeSnapshotShape(name, kRoomEntities, moving, added, full);
}

std::vector<SShape>& Shapes()
{
    // The position in this list is the benchmarks' argument and the row of main's table. The idle
    // room must stay first, since main subtracts shapes[0] from the others, and a new shape needs
    // a wider DenseRange at the three registrations.
    static std::vector<SShape> shapes = [] {
        std::vector<SShape> s;
        s.push_back(MakeShape("idle", 0, 0, false));
        s.push_back(MakeShape("moving20", 20, 0, false));
        s.push_back(MakeShape("moving60", 60, 0, false));
        s.push_back(MakeShape("new10", 0, 10, false));
        s.push_back(MakeShape("join100", 0, 100, true));
        return s;
    }();
    return shapes;
}

std::vector<std::uint8_t> Encode(SShape& shape, SSnapshotEncodeStats* stats = nullptr)
{
    static CSnapshotEncoder encoder;
    std::vector<std::uint8_t> out;
    // A full shape is coded without a base, the others as a difference from shape.base. BM_Encode
    // makes the same choice, so the sizes printed belong to the work it times.
    encoder.Encode(shape.next, shape.full ? nullptr : &shape.base, {}, {}, out, stats);
    return out;
}

void BM_Encode(benchmark::State& state)
{
    SShape& shape = Shapes()[static_cast<std::size_t>(state.range(0))];
    // One encoder and one output vector serve the whole run, so their construction is not timed.
    CSnapshotEncoder encoder;
    std::vector<std::uint8_t> out;
    const std::vector<std::uint16_t> none;
    for (auto _ : state) {
        encoder.Encode(shape.next, shape.full ? nullptr : &shape.base, none, none, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(shape.name);
}
BENCHMARK(BM_Encode)->DenseRange(0, 4);

void BM_Decode(benchmark::State& state)
{
    SShape& shape = Shapes()[static_cast<std::size_t>(state.range(0))];
    CSnapshotRing ring;
    std::vector<std::uint8_t> baseBytes;
    CSnapshotEncoder encoder;
    // The base is itself coded in full and decoded into the ring first, because a snapshot coded
    // against a base can be decoded only where that base is present.
    encoder.Encode(shape.base, nullptr, {}, {}, baseBytes);
    if (DecodeSnapshot(baseBytes.data(), baseBytes.size(), ring) != ESnapshotDecodeResult::Complete)
        state.SkipWithError("the base does not decode");
    // Encoded once ahead of the loop, which therefore times decoding alone.
    const std::vector<std::uint8_t> bytes = Encode(shape);
    for (auto _ : state) {
        ring.GetSlot(101).SetComplete(false); // so that the repeat is not taken as stale
        const ESnapshotDecodeResult result = DecodeSnapshot(bytes.data(), bytes.size(), ring);
        benchmark::DoNotOptimize(result);
    }
    // An item is a whole snapshot, not an entity, here as in the other two benchmarks; the table's
    // times are per snapshot.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(shape.name);
}
BENCHMARK(BM_Decode)->DenseRange(0, 4);

// The baseline: copying the snapshot's records as they are.
void BM_MemcpyRecords(benchmark::State& state)
{
    SShape& shape = Shapes()[static_cast<std::size_t>(state.range(0))];
    // A reference to the map inside the shape, not a copy. Its entries lie in one contiguous
    // block, so a single memcpy can take them.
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
BENCHMARK(BM_MemcpyRecords)->DenseRange(0, 4);

// Rebuilds the name the library gives a run with an argument, such as "BM_Encode/2" for the third
// shape, so that the reporter can find it.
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
    deflater.Init();
    std::vector<SShape>& shapes = Shapes();
    SSnapshotEncodeStats idle;
    // Encoded ahead of the table because the rows below are measured against its bit count.
    Encode(shapes[0], &idle);
    std::printf("\n%-10s %8s %8s %10s %9s %9s %9s\n", "shape", "bytes", "deflated", "bits/ent", "encode us", "decode us",
                "memcpy us");
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SShape& shape = shapes[i];
        SSnapshotEncodeStats stats;
        const std::vector<std::uint8_t> bytes = Encode(shape, &stats);
        // Deflate can make data that does not compress slightly longer, so the target gets 64
        // bytes beyond the input.
        std::vector<std::uint8_t> packed(bytes.size() + 64);
        const std::size_t deflated = deflater.Deflate(bytes.data(), bytes.size(), packed.data(), packed.size());
        // Zero for the idle room, which then prints 0.0 instead of dividing. If idle took 1,000
        // bits and moving20 took 3,000, each mover would cost 2,000 / 20 = 100 bits. The join has
        // no base to share with the idle room, so its whole size is divided by its 100 entities.
        // The difference is unsigned and relies on the idle room being the smallest.
        const int changed = shape.moving + shape.added;
        // Against the idle room, which holds everything else of the snapshot.
        const double perEntity = changed > 0 && !shape.full
                                     ? static_cast<double>(stats.bits - idle.bits) / changed
                                     : shape.full ? static_cast<double>(stats.bits) / changed : 0.0;
        const double encodeUs = reporter.TimePerItem(RunName("BM_Encode", i), 1e6);
        const double decodeUs = reporter.TimePerItem(RunName("BM_Decode", i), 1e6);
        const double copyUs = reporter.TimePerItem(RunName("BM_MemcpyRecords", i), 1e6);
        // Stays "raw" when Deflate returns 0. The array has room for the 20 digits of the largest
        // 64-bit size.
        char deflatedText[24] = "raw";
        if (deflated)
            std::snprintf(deflatedText, sizeof deflatedText, "%zu", deflated);
        std::printf("%-10s %8zu %8s %10.1f %9.2f %9.2f %9.3f\n", shape.name, bytes.size(), deflatedText, perEntity,
                    encodeUs, decodeUs, copyUs);
        // The ratios are left out when there is no copy time to divide by.
        if (copyUs > 0)
            std::printf("%-10s encode / memcpy %.0f, decode / memcpy %.0f\n", "", encodeUs / copyUs, decodeUs / copyUs);
    }
    std::printf("bits per unchanged entity: %zu (idle room of %d entities against an empty one)\n",
                idle.bits - [] {
                    SShape empty = MakeShape("empty", 0, 0, true);
                    SSnapshotEncodeStats s;
                    CSnapshotEncoder e;
                    std::vector<std::uint8_t> out;
                    e.Encode(empty.next, &empty.base, {}, {}, out, &s);
                    return s.bits;
                }(),
                kRoomEntities);
    return 0;
}
