// Crc32 throughput beside zlib's crc32 on the same buffer.
#include "core/StringUtils.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// Times Crc32 and zlib's crc32 over the same megabyte of repeatable bytes. A static inside the
// accessor builds the data on the first call, and both benchmarks fetch it before their loops, so
// filling it is never timed.
const std::vector<std::uint8_t>& Buffer()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(1 << 20);
        // The product is taken before the shift and then cut to its low byte: i = 1 gives 187.
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
        return b;
    }();
    return bytes;
}

void BM_Crc32(benchmark::State& state)
{
    const auto& bytes = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(bytes.data(), bytes.size(), kCrc32Start));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_ZlibCrc32(benchmark::State& state)
{
    const auto& bytes = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(BM_Crc32);
BENCHMARK(BM_ZlibCrc32);

} // namespace
