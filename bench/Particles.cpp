// The particle modifiers beside a plain structure-of-arrays loop, in the same
// run, over 100,000 particles. Each benchmark times its halves in alternation
// and reports each half's nanoseconds per particle from its fastest round:
// - all_eleven_ns: the eleven modifiers in turn over the particle records;
// - five_ns: acceleration with friction, fade, colour ramp and size ramp
//   (UPDATE_POS, FADE_OFF, COLOR_RAMP, SIZE) over the records;
// - plain_five_ns: the same maths in one pass over separate arrays.

#include "bench/support/Timing.h"
#include "core/defs/DefNode.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/resources/EffectDefs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Seconds;

constexpr std::uint32_t kParticles = 100000;
constexpr float kStep = 1.0f / 30.0f;

// The manager hands back a raw pointer, which the unique_ptr takes over. The parsed block is local
// and gone when this returns, while the modifier lives on through the benchmark.
std::unique_ptr<Engine::IParticleModifier> Make(Engine::CParticleSystemManager& manager, const std::string& text)
{
    DefinitionBlock::CDefNodeRef block;
    block.LoadDefFromMemory("bench.ps", text.data(), text.size(), -1);
    return std::unique_ptr<Engine::IParticleModifier>(manager.ReadParticleModifier(block));
}

// Four entries, since UPDATE_POS carries both the acceleration and the friction. Their numbers are
// repeated by hand in SPlainParticles::Step, so a change here needs the same change there.
// BM_OneModifier relies on each text starting with *NAME, one space and the name.
const char* const kFive[] = {
    "*NAME UPDATE_POS *PARAMS { *GLOBAL_ACCELERATION_Y -9.8 *FRICTION 0.5 }",
    "*NAME FADE_OFF",
    "*NAME COLOR_RAMP *PARAMS { *COLOR_RAMP { { *POS 0 *R 1 *G 0.5 *B 0 } { *POS 1 *R 0 *G 0 *B 1 } } }",
    "*NAME SIZE *PARAMS { *SIZE_RAMP { { *POS 0 *X 0.5 *Y 0.5 *Z 0.5 } { *POS 1 *X 2 *Y 2 *Z 2 } } }",
};
// Seven more, which with kFive make the eleven. BM_OneModifier numbers them 4 to 10, so an added
// entry also needs a wider DenseRange.
const char* const kOthers[] = {
    "*NAME FORCE *PARAMS { *FORCE_X 1 }",
    "*NAME BLACK_HOLE *PARAMS { *RELATIVE_POS_Y 50 *DISTANCE_SCALE 0.01 }",
    "*NAME MAGIC_BOX *PARAMS { *SIZE_X 40 *SIZE_Y 40 *SIZE_Z 40 }",
    "*NAME TEXTURE_ANIM *PARAMS { *NUM_FRAMES 8 *FPS 12 }",
    "*NAME SNOW",
    "*NAME SIZE_INC *PARAMS { *SIZE_INC_X 0.1 }",
    "*NAME ROTATION *PARAMS { *ANGULAR_VEL_Z 2 *ANGULAR_VEL_JITTER_Z 1 }",
};

std::vector<Engine::SParticle> MakeParticles()
{
    std::vector<Engine::SParticle> particles(kParticles, Engine::GetDefaultParticle());
    for (std::uint32_t i = 0; i < kParticles; ++i) {
        Engine::SParticle& p = particles[i];
        // The cast wraps past 65,535, so particle 65,536 gets id 0 again.
        p.id = static_cast<std::uint16_t>(i);
        p.life = 2.0f;
        // Ages cover a life in 1,000 steps: i = 500 gives 1.0, half of it, and i = 999 gives
        // 1.998. Age stays below life, so age / life runs from 0 to 0.999.
        p.age = 2.0f * static_cast<float>(i % 1000) / 1000.0f;
        p.position = CVector3(static_cast<float>(i % 37), static_cast<float>(i % 11), static_cast<float>(i % 23));
        p.velocity = CVector3(1.0f, 2.0f, 0.5f);
    }
    return particles;
}

// The five modifiers' maths over separate arrays, in one pass.
struct SPlainParticles {
    // Takes the records' starting motion, age and colour, so both layouts begin from the same
    // values. The sizes are placeholders that Step overwrites without reading.
    explicit SPlainParticles(const std::vector<Engine::SParticle>& from)
    {
        for (const Engine::SParticle& p : from) {
            px.push_back(p.position.x), py.push_back(p.position.y), pz.push_back(p.position.z);
            vx.push_back(p.velocity.x), vy.push_back(p.velocity.y), vz.push_back(p.velocity.z);
            sx.push_back(1.0f), sy.push_back(1.0f), sz.push_back(1.0f);
            age.push_back(p.age), life.push_back(p.life), color.push_back(p.color);
        }
    }
    void Step(float dt)
    {
        // Velocity changes before position, and friction also scales the speed just gained. With
        // vy = 2 and dt = 1/30, (2 - 0.3267) * 0.9833 = 1.6454, which moves py by 0.0548.
        const float ay = -9.8f * dt;
        const float keep = 1.0f - 0.5f * dt;
        const std::size_t n = px.size();
        for (std::size_t i = 0; i < n; ++i) {
            vx[i] *= keep;
            vy[i] = (vy[i] + ay) * keep;
            vz[i] *= keep;
            px[i] += vx[i] * dt;
            py[i] += vy[i] * dt;
            pz[i] += vz[i] * dt;
            // Step leaves age alone, so a particle's x is the same on every call. Life must not be
            // zero; MakeParticles sets it to 2.
            const float x = age[i] / life[i];
            const float f = std::clamp(1.0f - x, 0.0f, 1.0f);
            // At age 0, f is 1 and the product 256 would not fit in eight bits, hence the cap at
            // 255. At x = 0.25 the result is 192.
            const auto alpha = std::min(255u, static_cast<std::uint32_t>(256.0f * f));
            const CColor c(1.0f - x, 0.5f * (1.0f - x), x, 1.0f);
            // The fade owns the top byte: the ramp colour's own alpha is masked away before the
            // new one goes in.
            color[i] = (c.ToARGB() & 0x00FFFFFFu) | (alpha << 24);
            // Linear from 0.5 at birth to 2 at the end of life, as in the SIZE text; x = 0.5 gives
            // 1.25.
            const float s = 0.5f + 1.5f * x;
            sx[i] = s, sy[i] = s, sz[i] = s;
        }
    }
    std::vector<float> px, py, pz, vx, vy, vz, sx, sy, sz, age, life;
    std::vector<std::uint32_t> color;
};

void BM_ModifiersBesidePlainArrays(benchmark::State& state)
{
    Engine::CParticleSystemManager manager(nullptr);
    std::vector<std::unique_ptr<Engine::IParticleModifier>> five, all;
    for (const char* text : kFive) {
        // Each list gets its own instances, so state a modifier might keep between calls is not
        // shared by the two halves.
        five.push_back(Make(manager, text));
        all.push_back(Make(manager, text));
    }
    for (const char* text : kOthers)
        all.push_back(Make(manager, text));
    std::vector<Engine::SParticle> records = MakeParticles();
    // Copied before anything runs. The data is not reset between rounds, so each half carries on
    // from its own previous round.
    std::vector<Engine::SParticle> fiveRecords = records;
    SPlainParticles plain(records);
    const CTransform transform = CTransform::IDENTITY;

    double allSeconds = 1e30, fiveSeconds = 1e30, plainSeconds = 1e30;
    int round = 0;
    for (auto _ : state) {
        auto runAll = [&] {
            for (auto& modifier : all)
                modifier->Apply(transform, records.data(), kParticles, kStep);
            benchmark::DoNotOptimize(records.data());
        };
        auto runFive = [&] {
            for (auto& modifier : five)
                modifier->Apply(transform, fiveRecords.data(), kParticles, kStep);
            benchmark::DoNotOptimize(fiveRecords.data());
        };
        auto runPlain = [&] {
            plain.Step(kStep);
            benchmark::DoNotOptimize(plain.px.data());
            benchmark::ClobberMemory();
        };
        // A different half first each round, so none always finds the caches
        // as another left them.
        double a, b, c;
        // Whatever the order, a is the eleven, b the five and c the plain loop. The comma operator
        // runs the three calls strictly from left to right.
        switch (round++ % 3) {
        case 0: a = Seconds(runAll), b = Seconds(runFive), c = Seconds(runPlain); break;
        case 1: b = Seconds(runFive), c = Seconds(runPlain), a = Seconds(runAll); break;
        default: c = Seconds(runPlain), a = Seconds(runAll), b = Seconds(runFive); break;
        }
        // Interruptions only add time, so the minimum is the least disturbed round. The 1e30 start
        // gives way to the first one.
        allSeconds = std::min(allSeconds, a);
        fiveSeconds = std::min(fiveSeconds, b);
        plainSeconds = std::min(plainSeconds, c);
    }
    // A fastest round of 1 ms over 100,000 particles reads as 10 ns.
    state.counters["all_eleven_ns"] = allSeconds * 1e9 / kParticles;
    state.counters["five_ns"] = fiveSeconds * 1e9 / kParticles;
    state.counters["plain_five_ns"] = plainSeconds * 1e9 / kParticles;
    state.SetItemsProcessed(static_cast<std::int64_t>(3.0 * kParticles * static_cast<double>(state.iterations())));
}
BENCHMARK(BM_ModifiersBesidePlainArrays)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// One modifier at a time, over the same records: where the time of the
// eleven goes.
void BM_OneModifier(benchmark::State& state)
{
    // 0 to 3 pick from kFive and the rest from kOthers: 6 becomes kOthers[2], MAGIC_BOX.
    const auto index = static_cast<std::size_t>(state.range(0));
    const char* text = index < std::size(kFive) ? kFive[index] : kOthers[index - std::size(kFive)];
    Engine::CParticleSystemManager manager(nullptr);
    auto modifier = Make(manager, text);
    std::vector<Engine::SParticle> records = MakeParticles();
    for (auto _ : state) {
        modifier->Apply(CTransform::IDENTITY, records.data(), kParticles, kStep);
        benchmark::DoNotOptimize(records.data());
    }
    // Skips the six characters of *NAME and its space, then reads to the next space: for SIZE that
    // is found at 10, so the length is 4. SNOW has none after it; find returns npos, and substr
    // cuts the huge length to the end of the text.
    state.SetLabel(std::string(text).substr(6, std::string(text).find(' ', 6) - 6));
    // The rate is particles times iterations over time, and kInvert turns it into seconds per
    // particle. The console adds an SI suffix, so 5e-9 shows as 5n.
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(kParticles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Bounds both arrays together: an index past 10 would read beyond the end of kOthers.
BENCHMARK(BM_OneModifier)->DenseRange(0, 10);

} // namespace
