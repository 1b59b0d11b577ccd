// Reads a 64 MiB stored entry and a 64 MiB zlib entry through CPackedFile,
// beside pread of the same bytes and one zlib inflate of the same stream, and
// prints the two throughput ratios (packed / baseline).

#include "bench/support/RatioReporter.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "core/files/PackedFile.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Four benchmarks share one fixture, which Fixture builds on first use: it runs the pakbuild tool
// on generated content and mounts the two resulting archives through a CFileSystem in a temporary
// folder. Each benchmark fetches the fixture before its timed loop, so the build is never
// measured, and stops with an error when the fixture is not ready. They all read into the same
// destination buffer and count a full entry per iteration, so their throughputs compare directly.
// After the runs, main looks the results up by name, prints the ratios and removes the folder.
constexpr std::uint32_t kEntryBytes = 64u * 1024 * 1024;

// A folder name with ready still false marks a set-up that failed part way. The two entries are
// held by value, so the baselines can take offsets and sizes from them without asking the archive.
struct SFixture {
    std::string folder;
    std::string archivePath;
    std::unique_ptr<CFileSystem> fileSystem;
    SPackEntry stored{};
    SPackEntry packed{};
    std::vector<unsigned char> destination;
    bool ready = false;
};

// Words from a small vocabulary with varying separators: compresses about as
// well as the game's text data, so inflate does realistic work.
std::vector<unsigned char> MakeContent()
{
    static const char* const words[] = {"entity", "archetype", "component", "position", "0.25", "true",
                                        "{", "}", "damage", "speed", "Models/Props/Barrel.mdl", "=", "1024"};
    std::vector<unsigned char> bytes;
    bytes.reserve(kEntryBytes);
    // The fixed seed gives the same bytes on every run, which keeps the zlib stream comparable
    // between runs.
    std::uint32_t state = 12345;
    while (bytes.size() < kEntryBytes) {
        state = state * 214013u + 2531011u;
        // The index comes from the high half of the state, because the low bits of such a
        // generator repeat after short periods.
        const char* word = words[(state >> 16) % (sizeof words / sizeof words[0])];
        // The size is tested per byte, so the last word may be cut but the content ends at exactly
        // kEntryBytes, the length every benchmark checks for.
        while (*word && bytes.size() < kEntryBytes)
            bytes.push_back(static_cast<unsigned char>(*word++));
        // Three bits of the state choose the separator: the value 0 gives a newline and the other
        // seven a space, so about one in eight ends a line.
        if (bytes.size() < kEntryBytes)
            bytes.push_back(((state >> 8) & 7) == 0 ? '\n' : ' ');
    }
    return bytes;
}

SFixture& Fixture()
{
    static SFixture fixture;
    // A failed build is not tried again: the folder name is already set, so later callers get the
    // same fixture with ready false. Only a failed mkdtemp leaves the name empty and lets the next
    // call retry.
    if (fixture.ready || !fixture.folder.empty())
        return fixture;
    char pattern[] = "/tmp/fjt-bench-pack-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array.
    if (!mkdtemp(pattern))
        return fixture;
    fixture.folder = pattern;
    const std::vector<unsigned char> content = MakeContent();
    // Each file gets its own source folder, so each archive holds one entry, looked up later by
    // its bare file name.
    for (const char* name : {"src-stored/stored.bin", "src-zlib/zlib.txt"}) {
        const std::filesystem::path path = fixture.folder + "/" + name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // flushed before pakbuild reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    const std::string pakbuild = Platform::GetExecutableFolder() + "pakbuild";
    // One archive forced stored, one forced zlib.
    const std::string storedPak = fixture.folder + "/stored.pak";
    const std::string zlibPak = fixture.folder + "/zlib.pak";
    // The && makes a failure of either build show in the one status tested below.
    const std::string commands = "'" + pakbuild + "' build '" + storedPak + "' '" + fixture.folder +
                                 "/src-stored' --store >/dev/null && '" + pakbuild + "' build '" + zlibPak + "' '" +
                                 fixture.folder + "/src-zlib' --zlib >/dev/null";
    if (std::system(commands.c_str()) != 0) {
        std::fprintf(stderr, "bench: pakbuild failed (%s)\n", pakbuild.c_str());
        return fixture;
    }
    fixture.fileSystem = std::make_unique<CFileSystem>();
    fixture.fileSystem->SetDataRoot(fixture.folder);
    std::filesystem::create_directories(fixture.folder + "/DataCommon");
    std::filesystem::rename(storedPak, fixture.folder + "/DataCommon/a.pak");
    std::filesystem::rename(zlibPak, fixture.folder + "/DataCommon/b.pak");
    // Exactly two archives are required because indices 0 and 1 are used next, as a.pak and b.pak.
    if (!fixture.fileSystem->Init(CFileSystem::kDataVersion) || fixture.fileSystem->GetArchiveCount() != 2)
        return fixture;
    const CPackArchive* a = fixture.fileSystem->GetArchive(0);
    const CPackArchive* b = fixture.fileSystem->GetArchive(1);
    fixture.stored = *a->GetEntry(a->FindEntry("stored.bin"));
    fixture.packed = *b->GetEntry(b->FindEntry("zlib.txt"));
    fixture.archivePath = b->GetPath();
    // Resizing also writes zeros to the whole buffer, so the first timed read does not pay for
    // touching new pages.
    fixture.destination.resize(kEntryBytes);
    fixture.ready = true;
    return fixture;
}

// The file is opened and destroyed inside the loop, just as the baselines open and close their
// descriptor on each iteration.
void ReadPacked(benchmark::State& state, const char* path)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<IFile> file(fixture.fileSystem->OpenPacked(path));
        if (!file || file->Read(fixture.destination.data(), kEntryBytes) != kEntryBytes) {
            state.SkipWithError("packed read failed");
            return;
        }
        benchmark::DoNotOptimize(fixture.destination.data());
    }
    // The product is formed in 64 bits, since 64 iterations of 64 MiB already reach 4 GiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEntryBytes);
}

void BM_PackedStored(benchmark::State& state) { ReadPacked(state, "stored.bin"); }
void BM_PackedZlib(benchmark::State& state) { ReadPacked(state, "zlib.txt"); }

void BM_PreadStored(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no fixture");
        return;
    }
    const std::string path = fixture.folder + "/DataCommon/a.pak";
    for (auto _ : state) {
        const int descriptor = open(path.c_str(), O_RDONLY);
        std::uint64_t done = 0;
        // pread may return less than was asked: after 16 MiB, the next call asks for 48 MiB at 16
        // MiB past the entry's offset. A failed open skips the loop and leaves done at 0, which is
        // reported below.
        while (descriptor >= 0 && done < kEntryBytes) {
            const ssize_t got = pread(descriptor, fixture.destination.data() + done, kEntryBytes - done,
                                      static_cast<off_t>(fixture.stored.offset + done));
            if (got <= 0)
                break;
            done += static_cast<std::uint64_t>(got);
        }
        if (descriptor >= 0)
            close(descriptor);
        if (done != kEntryBytes) {
            state.SkipWithError("pread failed");
            return;
        }
        benchmark::DoNotOptimize(fixture.destination.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEntryBytes);
}

void BM_InflateZlib(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready) {
        state.SkipWithError("no fixture");
        return;
    }
    // Allocated once before the loop, so only the read and the inflate are timed.
    std::vector<unsigned char> compressed(fixture.packed.storedSize);
    for (auto _ : state) {
        // The same work as the packed read: fetch the stream, inflate it.
        const int descriptor = open(fixture.archivePath.c_str(), O_RDONLY);
        const ssize_t got = descriptor >= 0 ? pread(descriptor, compressed.data(), compressed.size(),
                                                    static_cast<off_t>(fixture.packed.offset))
                                            : -1;
        if (descriptor >= 0)
            close(descriptor);
        // uncompress takes the buffer's capacity here and overwrites it with the length produced,
        // so it is set again each time.
        uLongf produced = kEntryBytes;
        // The length test comes first, so a failed read's -1 never reaches uncompress as a size.
        if (got != static_cast<ssize_t>(compressed.size()) ||
            uncompress(fixture.destination.data(), &produced, compressed.data(), static_cast<uLong>(got)) != Z_OK ||
            produced != kEntryBytes) {
            state.SkipWithError("inflate failed");
            return;
        }
        benchmark::DoNotOptimize(fixture.destination.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEntryBytes);
}

// Wall time includes waiting for the disk. UseRealTime also appends "/real_time" to the benchmark
// names, and main has to ask for them in that form.
BENCHMARK(BM_PreadStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackedStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InflateZlib)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackedZlib)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("stored ratio (CPackedFile / pread): %.3f\n", reporter.Ratio("BM_PackedStored/real_time", "BM_PreadStored/real_time"));
    std::printf("zlib ratio (CPackedFile / inflate): %.3f\n", reporter.Ratio("BM_PackedZlib/real_time", "BM_InflateZlib/real_time"));
    SFixture& fixture = Fixture();
    // The file system goes before the folder that holds its archives.
    fixture.fileSystem.reset();
    if (!fixture.folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(fixture.folder, ignored);
    }
    benchmark::Shutdown();
    return 0;
}
