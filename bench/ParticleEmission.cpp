// The whole particle step of one emitter instance (ageing and freeing,
// emission with the initializers, the modifiers, world positions, bounds)
// and the billboard vertex write of every live particle, over 100,000
// particles, beside a plain structure-of-arrays loop doing the same work and
// writing the same vertices, in the same run. Then the depth sort of 100,000
// particles beside std::sort of the same keys. Each benchmark times its
// halves in alternation and reports each half's fastest round:
// - step_ns, plain_step_ns: per live particle, one 1/30 s frame and its quads;
// - update_only_ns, plain_update_only_ns: the frame without the quads;
// - sort_ns, plain_sort_ns: per particle.

#include "bench/support/Timing.h"
#include "core/defs/DefNode.h"
#include "core/math/Matrix44.h"
#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/ParticleRenderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/nodes/Camera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Seconds;

// Two benchmarks set engine particle code against plain loops. In the first, SScene supplies the
// definition, camera and billboard axes, and SPlainEmitter repeats the frame over its own arrays;
// both are stepped to a steady population before timing starts. The second fills a pool by hand
// and sorts it by depth, beside std::sort on the same keys computed up front. Reported times are
// the minimum over all rounds divided by a particle count, so a disturbed round does not raise
// them.
constexpr std::uint32_t kParticles = 100000;
// At kRate one step emits about 5000 particles, so the pool is full after some 20 steps. From then
// on emission is limited by the slots that dying particles free.
constexpr float kStep = 1.0f / 30.0f;
// Three seconds of emission fill the pool; a particle lives two.
constexpr float kRate = 150000.0f;

// These numbers are repeated in SPlainEmitter and the constants above: pool size, rate, life,
// start velocity, jitters and acceleration. A change on one side only would make the two halves do
// different work.
const std::string kEmitter = "*EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 100000 "
                             "*EMIT_RATE 150000 *INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 2 *START_VELOCITY_Y 2 "
                             "*VELOCITY_JITTER_X 1 *VELOCITY_JITTER_Z 1 *ROTATION_JITTER_Z 3 } } } "
                             "*MODIFIERS { { *NAME UPDATE_POS *PARAMS { *GLOBAL_ACCELERATION_Y -9.8 } } } } }";

// Member order matters: system is constructed with the address of manager, and destruction runs in
// reverse, so the definition goes before the system and manager it was created with.
struct SScene {
    SScene() : system(nullptr, &manager, 0), camera(nullptr)
    {
        DefinitionBlock::CDefNodeRef root;
        root.LoadDefFromMemory("bench.ps", kEmitter.data(), kEmitter.size(), -1);
        definition.reset(manager.CreateEmitterDef(&system, root.GetChild("EMITTERS")));
        camera.SetPosition(CVector3(0.0f, 5.0f, -20.0f));
        camera.Apply();
    }
    // Runs before the members are destroyed, so the camera stops being the current one while it
    // still exists.
    ~SScene() { Engine::CCamera::ClearCurrentCamera(); }
    // The first three axes are the normalized columns of the camera's world matrix, which turn the
    // quads to the camera; the last three are the fixed world axes.
    Engine::SBillboardAxes Axes()
    {
        const CMatrix44& view = camera.GetWorldMatrix();
        return {view.GetColumn3(0).GetNormalized(), view.GetColumn3(1).GetNormalized(),
                view.GetColumn3(2).GetNormalized(), CVector3(1, 0, 0), CVector3(0, 1, 0), CVector3(0, 0, 1)};
    }

    Engine::CParticleSystemManager manager{nullptr};
    Engine::CParticleSystem system;
    std::unique_ptr<Engine::CBaseEmitter> definition;
    Engine::CCamera camera;
};

// The same frame over separate arrays: age and free by swapping the last
// live particle in, emit with the same jitter, integrate, bound, and write
// the same camera-facing rotated quads.
struct SPlainEmitter {
    // The arrays get their full size once, so Step never reallocates. Only the first count
    // elements are live.
    SPlainEmitter()
    {
        for (auto* v : {&px, &py, &pz, &vx, &vy, &vz, &rz, &sx, &sy, &age, &life})
            v->resize(kParticles);
        color.resize(kParticles);
    }
    // A draw of 0 gives -half and a draw of 32767 gives +half.
    float Jitter(float half) { return -half + static_cast<float>(random.Next()) * (2.0f * half) * (1.0f / 32767.0f); }
    // Runs in the order free and age, emit, integrate, bound. New particles are emitted before the
    // integration, so they already move in their first step.
    void Step(float dt)
    {
        for (std::uint32_t i = 0; i < count;) {
            // The test comes before the ageing, so a particle that passes its life in this step is
            // still moved and drawn, and is freed in the next one.
            if (life[i] < age[i]) {
                --count;
                px[i] = px[count], py[i] = py[count], pz[i] = pz[count];
                vx[i] = vx[count], vy[i] = vy[count], vz[i] = vz[count];
                rz[i] = rz[count], sx[i] = sx[count], sy[i] = sy[count];
                age[i] = age[count], life[i] = life[count], color[i] = color[count];
                // i stays put because the particle just swapped in has not been tested or aged
                // yet. If the freed particle was the last one, it is copied onto itself and the
                // loop ends, since count now equals i.
                continue;
            }
            age[i] += dt;
            ++i;
        }
        accumulator += kRate * dt;
        auto n = static_cast<std::uint32_t>(accumulator);
        // The fraction is carried over: at 2.5 particles per step, the steps would emit 2, 3, 2,
        // 3.
        accumulator -= static_cast<float>(n);
        // The limit is applied after the accumulator has been reduced, so particles that find no
        // room are dropped and not owed to a later step.
        n = std::min(n, kParticles - count);
        // Spreads the starting ages over the step: with 5000 new particles the first is dt old and
        // the last about dt/5000. The max avoids a division by zero when nothing is emitted.
        const float ageStep = dt / static_cast<float>(std::max(n, 1u));
        float t = dt;
        for (std::uint32_t k = 0; k < n; ++k, ++count, t -= ageStep) {
            px[count] = py[count] = pz[count] = 0.0f;
            vx[count] = Jitter(1.0f), vy[count] = 2.0f, vz[count] = Jitter(1.0f);
            rz[count] = Jitter(3.0f);
            sx[count] = sy[count] = 1.0f;
            age[count] = t, life[count] = 2.0f, color[count] = 0xFFFFFFFFu;
        }
        const float ay = -9.8f * dt;
        // Starting from zero keeps the emitter's origin inside the box, even when there are no
        // particles.
        float lowX = 0, lowY = 0, lowZ = 0, highX = 0, highY = 0, highZ = 0, size = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Velocity changes before position, so a new particle with speed 2 first slows to
            // about 1.673 and then rises about 0.056 in a 1/30 s step.
            vy[i] += ay;
            px[i] += vx[i] * dt, py[i] += vy[i] * dt, pz[i] += vz[i] * dt;
            lowX = std::min(lowX, px[i]), lowY = std::min(lowY, py[i]), lowZ = std::min(lowZ, pz[i]);
            highX = std::max(highX, px[i]), highY = std::max(highY, py[i]), highZ = std::max(highZ, pz[i]);
            size = std::max(size, std::max(sx[i], sy[i]));
        }
        // Padding by the full largest size covers a quad at any rotation, as its corners lie at
        // most about 0.71 of that size from its centre.
        bounds[0] = lowX - size, bounds[1] = lowY - size, bounds[2] = lowZ - size;
        bounds[3] = highX + size, bounds[4] = highY + size, bounds[5] = highZ + size;
    }
    // out needs room for six vertices per live particle.
    void Write(const Engine::SBillboardAxes& axes, Engine::SParticleVertex* out) const
    {
        const CVector3 n = CVector3::Cross(axes.right, axes.up);
        for (std::uint32_t i = 0; i < count; ++i, out += 6) {
            // Builds a unit quaternion for a turn of rz about the axis facing the camera; a
            // quaternion takes the sine and cosine of half the angle.
            const float s = std::sin(rz[i] * 0.5f);
            const CQuaternion q(n.x * s, n.y * s, n.z * s, std::cos(rz[i] * 0.5f));
            const CVector3 w = q.Rotate(axes.right) * (sx[i] * 0.5f);
            // The minus sign makes h point down, so corner a, at p - w - h, is the upper left one
            // and gets texture coordinate (0, 0).
            const CVector3 h = q.Rotate(axes.up) * (-sy[i] * 0.5f);
            const CVector3 p(px[i], py[i], pz[i]);
            const std::uint32_t c = Engine::ModulateColor(0xFFFFFFFFu, color[i]);
            const CVector3 a = p - w - h, b = p + w - h, d = p + w + h, e = p - w + h;
            out[0] = {a.x, a.y, a.z, c, 0.0f, 0.0f};
            out[1] = {b.x, b.y, b.z, c, 1.0f, 0.0f};
            out[2] = {d.x, d.y, d.z, c, 1.0f, 1.0f};
            // The second triangle repeats corners a and d, the shared diagonal, and adds e.
            out[3] = out[0];
            out[4] = out[2];
            out[5] = {e.x, e.y, e.z, c, 0.0f, 1.0f};
        }
    }
    std::vector<float> px, py, pz, vx, vy, vz, rz, sx, sy, age, life;
    std::vector<std::uint32_t> color;
    std::uint32_t count = 0;
    float accumulator = 0.0f;
    float bounds[6] = {};
    // The fixed seed makes the plain side emit the same particles on every run.
    CRandom random{1};
};

void BM_EmitterStepBesidePlainArrays(benchmark::State& state)
{
    SScene scene;
    auto* emitter = static_cast<Engine::CParticleEmitterInst*>(Engine::CreateEmitterInstance(nullptr, scene.definition.get()));
    if (!emitter) {
        state.SkipWithError("no emitter");
        return;
    }
    SPlainEmitter plain;
    // 120 steps are four seconds, or two lifetimes, so both sides are past the first filling and
    // are already freeing and replacing particles.
    for (int i = 0; i < 120; ++i) {
        emitter->Update(kStep, CTransform::IDENTITY);
        plain.Step(kStep);
    }
    const Engine::SBillboardAxes axes = scene.Axes();
    const Engine::SParticleRenderParams params;
    // Sized for a full pool, so whatever the live count, the quads fit.
    std::vector<Engine::SParticleVertex> vertices(6u * kParticles), plainVertices(6u * kParticles);
    const std::uint32_t tint = 0xFFFFFFFFu;

    // Larger than any real round, so the first measurement replaces them.
    double stepSeconds = 1e30, plainSeconds = 1e30, updateSeconds = 1e30, plainUpdateSeconds = 1e30;
    std::uint32_t live = 0, plainLive = 0;
    int round = 0;
    for (auto _ : state) {
        auto runStep = [&] {
            // This timing is nested in the one around runStep, and each keeps its own minimum. The
            // fastest update and the fastest whole step may come from different rounds, so their
            // difference is not exactly the cost of the quads.
            updateSeconds = std::min(updateSeconds, Seconds([&] { emitter->Update(kStep, CTransform::IDENTITY); }));
            Engine::CParticlePool* pool = emitter->GetParticlePool();
            // The particles are read as one run from first, and the count is taken after
            // collecting.
            const Engine::SParticle* first = pool->CollectAndGetFirst();
            live = pool->GetCount();
            for (std::uint32_t i = 0; i < live; ++i)
                Engine::WriteBillboardQuad(first[i], axes, params, tint, &vertices[6u * i]);
            benchmark::DoNotOptimize(vertices.data());
            benchmark::ClobberMemory();
        };
        auto runPlain = [&] {
            plainUpdateSeconds = std::min(plainUpdateSeconds, Seconds([&] { plain.Step(kStep); }));
            plain.Write(axes, plainVertices.data());
            plainLive = plain.count;
            benchmark::DoNotOptimize(plainVertices.data());
            benchmark::ClobberMemory();
        };
        double a, b;
        // The side that goes first changes every round, so neither keeps the advantage of running
        // second on a warm cache.
        if (round++ % 2 == 0)
            a = Seconds(runStep), b = Seconds(runPlain);
        else
            b = Seconds(runPlain), a = Seconds(runStep);
        stepSeconds = std::min(stepSeconds, a);
        plainSeconds = std::min(plainSeconds, b);
    }
    state.counters["live"] = live;
    state.counters["plain_live"] = plainLive;
    // Each side is divided by its own live count from the last round, and the max guards against
    // an empty pool.
    state.counters["step_ns"] = stepSeconds * 1e9 / std::max(live, 1u);
    state.counters["plain_step_ns"] = plainSeconds * 1e9 / std::max(plainLive, 1u);
    state.counters["update_only_ns"] = updateSeconds * 1e9 / std::max(live, 1u);
    state.counters["plain_update_only_ns"] = plainUpdateSeconds * 1e9 / std::max(plainLive, 1u);
    // Released while the scene, and with it the emitter's definition, still exists.
    emitter->Release();
}
BENCHMARK(BM_EmitterStepBesidePlainArrays)->Unit(benchmark::kMillisecond);

// A rate of 0 leaves the pool to the benchmark, which fills it directly and never calls Update.
const std::string kSorted = "*EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 100000 "
                            "*EMIT_RATE 0 *SORT DEPTH } }";

void BM_DepthSortBesideStdSort(benchmark::State& state)
{
    Engine::CParticleSystemManager manager(nullptr);
    Engine::CParticleSystem system(nullptr, &manager, 0);
    DefinitionBlock::CDefNodeRef root;
    root.LoadDefFromMemory("bench.ps", kSorted.data(), kSorted.size(), -1);
    std::unique_ptr<Engine::CBaseEmitter> definition(manager.CreateEmitterDef(&system, root.GetChild("EMITTERS")));
    auto* emitter = static_cast<Engine::CParticleEmitterInst*>(Engine::CreateEmitterInstance(nullptr, definition.get()));
    if (!emitter) {
        state.SkipWithError("no emitter");
        return;
    }
    Engine::CCamera camera(nullptr);
    camera.SetPosition(CVector3(0.0f, 5.0f, -20.0f));
    camera.Apply();
    CRandom random(7);
    Engine::CParticlePool* pool = emitter->GetParticlePool();
    // kParticles equals the definition's MAX_PARTICLES, so the pool is filled completely.
    for (std::uint32_t i = 0; i < kParticles; ++i) {
        Engine::SParticle* p = pool->NewParticle();
        p->worldPosition = CVector3(RandomRange(random, -50, 50), RandomRange(random, -5, 5), RandomRange(random, -50, 50));
    }
    std::vector<float> keys;
    const Engine::SParticle* first = pool->CollectAndGetFirst();
    const CMatrix44& view = camera.GetViewMatrix();
    for (std::uint32_t i = 0; i < kParticles; ++i) {
        const CVector3& w = first[i].worldPosition;
        // The third row of the view matrix applied to the position gives its depth in view space,
        // so std::sort gets bare floats and no matrix work.
        keys.push_back(view(2, 0) * w.x + view(2, 1) * w.y + view(2, 2) * w.z + view(2, 3));
    }
    std::vector<float> plain;
    double sortSeconds = 1e30, plainSeconds = 1e30;
    for (auto _ : state) {
        sortSeconds = std::min(sortSeconds, Seconds([&] { emitter->SortParticles(); }));
        // Restored outside the timed call, so std::sort meets the same unsorted keys in every
        // round; it then puts the largest depth first.
        plain = keys;
        plainSeconds = std::min(plainSeconds, Seconds([&] { std::sort(plain.begin(), plain.end(), std::greater<>()); }));
        benchmark::DoNotOptimize(plain.data());
    }
    state.counters["sort_ns"] = sortSeconds * 1e9 / kParticles;
    state.counters["plain_sort_ns"] = plainSeconds * 1e9 / kParticles;
    // The camera is a local object, so it is withdrawn as the current one before it goes out of
    // scope.
    Engine::CCamera::ClearCurrentCamera();
    emitter->Release();
}
BENCHMARK(BM_DepthSortBesideStdSort)->Unit(benchmark::kMillisecond);

} // namespace
