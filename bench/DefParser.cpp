// Parse throughput of a large definition file beside RapidJSON reading the same
// content as JSON into its DOM. Reports MB/s of both and def/json as "ratio".
// The runs with "Pooled" in their name route global new through the memory
// manager's pools, as the game does.
#include "bench/support/AlternatingRounds.h"
#include "core/defs/DefNode.h"
#include "core/memory/MemoryManager.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

namespace {

// Holds the same entities in two notations. The two texts differ in length, so each rate has to be
// worked out from the size of its own string.
struct SCorpus {
    std::string def;
    std::string json;
};

// Several MB of blocks, numbers and strings, written both ways.
const SCorpus& Corpus()
{
    // The lambda runs once, on the first call, and later calls return the same strings. Each
    // benchmark calls this before its timing loop, which keeps the generation out of the
    // measurement.
    static const SCorpus corpus = [] {
        SCorpus c;
        c.json.push_back('{');
        char line[512];
        // Only the definition text decides when to stop, at the first entity that reaches 8 MiB.
        // The JSON gets the same number of entities, whatever length that gives.
        for (int i = 0; c.def.size() < 8u * 1024 * 1024; ++i) {
            // A whole entity must fit in 512 bytes, since snprintf would cut it and leave a block
            // open. For i = 123 it has health 223, speed 3.23, offset -23, mesh 4, rank 3 and
            // counts 0 and 3.
            std::snprintf(line, sizeof line,
                          "*Entity_%d {\n"
                          "  *Name \"Goblin number %d\"\n"
                          "  *Health %d\n"
                          "  *Speed %d.%02d\n"
                          "  *Offset -%d\n"
                          "  *Mesh \"Models/Enemies/Goblin_%d.mdl\"\n"
                          "  *Tags { *Faction \"forest\" *Rank %d }\n"
                          "  { *Kind \"drop\" *Chance 0.25 *Count %d }\n"
                          "  { *Kind \"sound\" *Volume 0.8 *Count %d }\n"
                          "}\n",
                          i, i, 100 + i % 900, i % 10, i % 100, i % 50, i % 7, i % 5, i % 3, i % 4);
            c.def += line;
            // The values follow the same order as above. The comma goes before every entity but
            // the first, so none is left before the closing brace. The two unnamed blocks become
            // an array under "_", because JSON members need a name.
            std::snprintf(line, sizeof line,
                          "%s\"Entity_%d\":{"
                          "\"Name\":\"Goblin number %d\","
                          "\"Health\":%d,"
                          "\"Speed\":%d.%02d,"
                          "\"Offset\":-%d,"
                          "\"Mesh\":\"Models/Enemies/Goblin_%d.mdl\","
                          "\"Tags\":{\"Faction\":\"forest\",\"Rank\":%d},"
                          "\"_\":[{\"Kind\":\"drop\",\"Chance\":0.25,\"Count\":%d},"
                          "{\"Kind\":\"sound\",\"Volume\":0.8,\"Count\":%d}]}\n",
                          i ? "," : "", i, i, 100 + i % 900, i % 10, i % 100, i % 50, i % 7, i % 5, i % 3, i % 4);
            c.json += line;
        }
        c.json.push_back('}');
        return c;
    }();
    return corpus;
}

bool ParseDef(const std::string& text)
{
    DefinitionBlock::CDefNodeRef ref;
    const bool ok = ref.LoadDefFromMemory("bench.def", text.data(), text.size(), -1);
    // Using a value from the parsed tree keeps the compiler from dropping the parse as dead work.
    benchmark::DoNotOptimize(ref.GetChildCount());
    return ok;
}

bool ParseJson(const std::string& text)
{
    // A new document for each call means its allocation and release are part of the timed work, as
    // they are for the local ref in ParseDef.
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(document.MemberCount());
    return !document.HasParseError();
}

void BM_DefParser(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    for (auto _ : state)
        if (!ParseDef(corpus.def))
            state.SkipWithError("definition parse failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.def.size()));
}
BENCHMARK(BM_DefParser)->Unit(benchmark::kMillisecond);

void BM_RapidJson(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    for (auto _ : state)
        if (!ParseJson(corpus.json))
            state.SkipWithError("JSON parse failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.json.size()));
}
BENCHMARK(BM_RapidJson)->Unit(benchmark::kMillisecond);

// Both in one run, in alternating rounds, each at its fastest round (the
// least disturbed by other processes), so the ratio compares like with like.
void BM_DefVersusJson(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    // Start far above any real time, so that the first round replaces both values.
    double defSeconds = 1e30;
    double jsonSeconds = 1e30;
    bool defFirst = true;
    for (auto _ : state) {
        Bench::Round(
            defFirst, defSeconds, jsonSeconds, [&] { ParseDef(corpus.def); }, [&] { ParseJson(corpus.json); });
        // Swapping the order each round keeps one parser from always running on the caches and
        // heap the other has just left.
        defFirst = !defFirst;
    }
    // Bytes over seconds over 1e6 gives decimal megabytes: 8.4 million bytes in 0.02 s is 420
    // MB/s. A ratio above 1 means more bytes per second, not a shorter time for the same entities.
    const double defRate = static_cast<double>(corpus.def.size()) / defSeconds / 1e6;
    const double jsonRate = static_cast<double>(corpus.json.size()) / jsonSeconds / 1e6;
    state.counters["def_MBps"] = defRate;
    state.counters["json_MBps"] = jsonRate;
    state.counters["ratio"] = defRate / jsonRate;
}
BENCHMARK(BM_DefVersusJson)->Unit(benchmark::kMillisecond);

void BM_DefVersusJsonPooled(benchmark::State& state)
{
    // The manager has to be there before the loop in BM_DefVersusJson starts, or the parsers would
    // not allocate through it.
    if (!CreateMemoryManager()) {
        state.SkipWithError("memory manager not created");
        return;
    }
    BM_DefVersusJson(state);
    DestroyMemoryManager();
}
BENCHMARK(BM_DefVersusJsonPooled)->Unit(benchmark::kMillisecond);

} // namespace
