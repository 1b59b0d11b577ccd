// Producer and consumer on two threads through one ring, 64-byte and 4 KiB
// records; beside it a plain memcpy of the same bytes.
#include "core/ByteRingBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kRingBytes = 524288;
constexpr std::size_t kTotalBytes = 64u << 20; // per iteration

void BM_RingTwoThreads(benchmark::State& state)
{
    const auto recordBytes = static_cast<std::uint32_t>(state.range(0));
    const std::size_t records = kTotalBytes / recordBytes;
    CByteRingBuffer ring;
    if (!ring.Init(kRingBytes)) {
        state.SkipWithError("ring init failed");
        return;
    }
    std::vector<std::uint8_t> source(recordBytes, 0x5A);
    std::vector<std::uint8_t> destination(recordBytes);
    for (auto _ : state) {
        // The producer's own copies of what it reads on every record: captured
        // by reference they would sit on the consumer's stack, beside the tag
        // and length it writes on every record, and the line would bounce
        // between the cores on every call.
        std::thread producer([&ring, records, recordBytes, data = source.data()] {
            for (std::size_t i = 0; i < records; ++i) {
                while (!ring.Write(static_cast<std::uint32_t>(i), data, recordBytes))
                    std::this_thread::yield();
            }
        });
        for (std::size_t i = 0; i < records;) {
            std::uint32_t tag = 0;
            std::uint32_t length = 0;
            if (!ring.ReadHeader(tag, length)) {
                std::this_thread::yield();
                continue;
            }
            ring.ReadData(destination.data(), length);
            ++i;
        }
        producer.join();
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records * recordBytes));
}

void BM_MemcpySameBytes(benchmark::State& state)
{
    const auto recordBytes = static_cast<std::size_t>(state.range(0));
    const std::size_t records = kTotalBytes / recordBytes;
    // Copy through a buffer of the ring's size, as the ring does, and out again.
    std::vector<std::uint8_t> source(recordBytes, 0x5A);
    std::vector<std::uint8_t> middle(kRingBytes);
    std::vector<std::uint8_t> destination(recordBytes);
    for (auto _ : state) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < records; ++i) {
            if (at + recordBytes > middle.size())
                at = 0;
            std::memcpy(middle.data() + at, source.data(), recordBytes);
            std::memcpy(destination.data(), middle.data() + at, recordBytes);
            at += recordBytes;
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records * recordBytes));
}

BENCHMARK(BM_RingTwoThreads)->Arg(64)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
