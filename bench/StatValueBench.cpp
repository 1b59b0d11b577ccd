// Stat values beside plain floats: reading a stat after its base changed
// (eight modifiers in three priorities regrouped and applied) against a loop
// that applies the same grouped sums and products to a float; and reading an
// unchanged stat against reading a float member.
#include "bench/support/RatioReporter.h"
#include "game/components/StatValue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// The four benchmarks walk this many values per iteration and report them as items, so their times
// are per value.
constexpr std::size_t kStats = 1024;

struct SMod {
    EStatModifierOp op;
    float value;
    EStatModifierPriority priority;
};

// Added out of order; they form five groups in three priorities.
constexpr SMod kMods[8] = {
    {STAT_MODIFIER_MULTIPLY, 0.1f, STAT_PRIORITY_LOW},  {STAT_MODIFIER_ADD, 3.0f, STAT_PRIORITY_HIGH},
    {STAT_MODIFIER_ADD, 2.0f, STAT_PRIORITY_MEDIUM},    {STAT_MODIFIER_MULTIPLY, 0.2f, STAT_PRIORITY_HIGH},
    {STAT_MODIFIER_ADD, -1.0f, STAT_PRIORITY_HIGH},     {STAT_MODIFIER_MULTIPLY, 0.05f, STAT_PRIORITY_LOW},
    {STAT_MODIFIER_ADD, 4.0f, STAT_PRIORITY_MEDIUM},    {STAT_MODIFIER_MULTIPLY, 0.3f, STAT_PRIORITY_MEDIUM},
};

std::vector<CStatValue> MakeStats()
{
    std::vector<CStatValue> stats;
    stats.reserve(kStats);
    for (std::size_t i = 0; i < kStats; ++i) {
        stats.emplace_back(STAT_MOVEMENT_SPEED, static_cast<float>(i), false, 0.0f,
                           std::numeric_limits<float>::max(), 0.0f);
        // Gives the eight modifiers the owners 1 to 8, so no two of them share one.
        std::uint32_t owner = 1;
        for (const SMod& m : kMods)
            stats.back().AddOwnedModifier(m.op, m.value, owner++, m.priority);
        // The result is dropped; what counts is that the sorting is done before timing starts.
        // PlainMods relies on it as well, since it copies the modifiers in the order found
        // afterwards.
        stats.back().GetValue(); // sorted once, as after the additions
    }
    return stats;
}

// The same modifiers, already in group order, as a plain table.
struct SPlainMods {
    struct SEntry {
        std::int32_t priority;
        std::int32_t op;
        float value;
    };
    SEntry entries[8];
};

SPlainMods PlainMods()
{
    SPlainMods plain{};
    // The order is taken from a real stat and not written out by hand, so the plain loop applies
    // the groups in the sequence CStatValue uses. The modifiers are the same for the whole set, so
    // the first stat will do.
    std::vector<CStatValue> one = MakeStats();
    const auto& sorted = one[0].GetModifiers();
    for (std::size_t i = 0; i < 8; ++i)
        plain.entries[i] = {sorted[i].op.priority, sorted[i].op.operation, sorted[i].op.value};
    return plain;
}

void BM_StatValueAfterChange(benchmark::State& state)
{
    std::vector<CStatValue> stats = MakeStats();
    // A new base in each iteration means that the stats really change and the value must be worked
    // out again.
    float base = 1.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (CStatValue& stat : stats) {
            stat.SetBase(base);
            sum += stat.GetValue();
        }
        base += 1.0f;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStats));
}

void BM_PlainGroupedFloat(benchmark::State& state)
{
    const SPlainMods mods = PlainMods();
    std::vector<float> values(kStats);
    float base = 1.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (float& value : values) {
            // Inside the loop on purpose: the compiler must assume the table may have been looked
            // at here and cannot reduce the eight entries to one precomputed formula.
            benchmark::DoNotOptimize(mods);
            float v = base;
            // With -1 for both, the first entry opens a group, and since -1 is neither add nor
            // multiply, nothing is applied for the empty group before it.
            std::int32_t priority = -1;
            std::int32_t op = -1;
            float group = 0.0f;
            for (const SPlainMods::SEntry& m : mods.entries) {
                // A change of priority or operation ends a group: its total goes into v before the
                // next one starts. This works because the entries are sorted; scattered members of
                // a group would be applied separately.
                if (m.priority != priority || m.op != op) {
                    if (op == STAT_MODIFIER_ADD)
                        v += group;
                    else if (op == STAT_MODIFIER_MULTIPLY)
                        v *= group;
                    priority = m.priority;
                    op = m.op;
                    // Multipliers within a group add up on top of 1: the two low ones give 1 + 0.1
                    // + 0.05 = 1.15, not 1.1 * 1.05. Additions start from 0, so the medium ones
                    // give 2 + 4 = 6.
                    group = op == STAT_MODIFIER_MULTIPLY ? 1.0f : 0.0f;
                }
                group += m.value;
            }
            // The last group has no entry after it to trigger the step above, so it is applied
            // here.
            if (op == STAT_MODIFIER_ADD)
                v += group;
            else if (op == STAT_MODIFIER_MULTIPLY)
                v *= group;
            value = v;
            sum += v;
        }
        base += 1.0f;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStats));
}

void BM_StatValueUnchanged(benchmark::State& state)
{
    // MakeStats has read each stat once, and nothing sets a base afterwards, so the loop sees
    // repeated reads alone.
    std::vector<CStatValue> stats = MakeStats();
    for (auto _ : state) {
        float sum = 0.0f;
        for (CStatValue& stat : stats)
            sum += stat.GetValue();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStats));
}

// A record of the stat's size, so both reads walk the same memory.
struct SFloatRecord {
    float value;
    // Pads the record to the size of a CStatValue, and follows by itself when that class grows or
    // shrinks.
    char rest[sizeof(CStatValue) - sizeof(float)];
};

void BM_FloatMember(benchmark::State& state)
{
    std::vector<SFloatRecord> records(kStats);
    for (std::size_t i = 0; i < kStats; ++i)
        records[i].value = static_cast<float>(i);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const SFloatRecord& record : records) {
            // Forces the float to be read from memory record by record; otherwise the sum could be
            // vectorized or moved out of the timing loop.
            benchmark::DoNotOptimize(record);
            sum += record.value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kStats));
}

// The names registered here are the strings main looks up, so a renamed function has to be changed
// there too.
BENCHMARK(BM_StatValueAfterChange);
BENCHMARK(BM_PlainGroupedFloat);
BENCHMARK(BM_StatValueUnchanged);
BENCHMARK(BM_FloatMember);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double changed = reporter.TimePerItem("BM_StatValueAfterChange", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainGroupedFloat", 1e9);
    const double unchanged = reporter.TimePerItem("BM_StatValueUnchanged", 1e9);
    const double member = reporter.TimePerItem("BM_FloatMember", 1e9);
    // Ratios are formed within a pair: recalculation against the plain loop, and the repeated read
    // against the float member. A missing divisor prints 0.00.
    std::printf("after a change: stat %.2f ns, plain grouped float %.2f ns, stat / plain %.2f\n", changed, plain,
                plain > 0 ? changed / plain : 0.0);
    std::printf("unchanged: stat %.2f ns, float member %.2f ns, stat / member %.2f\n", unchanged, member,
                member > 0 ? unchanged / member : 0.0);
    return 0;
}
