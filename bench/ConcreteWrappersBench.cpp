// Flush and Interpolate of 5,000 concrete wrappers of mixed kinds over the
// rasterizer on surfaceless GL and the built content: models, point lights
// with tints and ranges, decals with colours and rays with end transforms,
// a quarter each, every buffered value dirty. Beside them, in the same run, a
// plain loop blending the same values in arrays. plain_vs_wrappers is the
// plain loop's time over the wrappers': 1 means the wrappers cost nothing
// extra, 0.5 twice the time.

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/Model.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/effects/RayManager.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Bench::Round;

// Needs to be a multiple of kKinds: the build loop runs 5000 / 4 = 1250 times and makes four
// wrappers each time, and the check after it wants exactly kCount of them.
constexpr int kCount = 5000;
constexpr int kKinds = 4;

// The position lies on a circle of radius 5 at height 1, and the rotation turns about a fixed axis
// by 0.09 to 0.11 radians. The result depends on the seed alone, so the wrappers and the plain
// arrays can be given equal values without sharing storage.
CTransform Sample(int seed)
{
    const float f = static_cast<float>(seed);
    CQuaternion rotation;
    rotation.FromAxisAngle(CVector3{0.3f, 0.9f, 0.3f}.GetNormalized(), 0.1f + 0.01f * std::sin(f));
    return {{std::sin(f) * 5.0f, 1.0f, std::cos(f) * 5.0f}, rotation, {1.0f, 1.0f, 1.0f}};
}

CColor Lerp(const CColor& a, const CColor& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void BM_ConcreteWrappersFlushAndInterpolate(benchmark::State& state)
{
    // Declared outside the inner block so that it outlives the wrappers and the StopRasterizer
    // call at the end.
    TestSupport::CHeadlessWindow window;
    Engine::CRasterizer* rasterizer = Bench::StartRasterizer(window, 640, 360);
    if (!rasterizer) {
        state.SkipWithError("no rasterizer");
        Bench::StopRasterizer();
        return;
    }
    {
        // Sole owner of the wrappers. The four typed lists below only borrow the same pointers, so
        // that Interpolate can be called kind by kind on the concrete type, while Flush goes
        // through the base pointer.
        std::vector<std::unique_ptr<Engine::IEngineNodeWrapper>> owned;
        std::vector<Engine::CEngineModelWrapper*> models;
        std::vector<Engine::CEnginePointLightWrapper*> lights;
        std::vector<Engine::CEngineDecalWrapper*> decals;
        std::vector<Engine::CEngineRayWrapper*> rays;
        const std::int32_t decal = rasterizer->GetDecalManager()->Acquire("Decals/Scorch.def");
        const std::int32_t ray = rasterizer->GetRayManager()->Acquire("Rays/Link.def");
        for (int i = 0; i < kCount / kKinds; ++i) {
            auto* model = rasterizer->GetModelManager()->CreateModelWrapperByName("Models/Crate.mdl", 0);
            auto* light = rasterizer->GetLightManager()->CreatePointLight(0, 0);
            auto* mark = rasterizer->GetDecalManager()->CreateDecalWrapper(decal, 0, 4);
            auto* beam = rasterizer->GetRayManager()->CreateRayWrapper(ray, 0);
            // If one of the four could not be made, the others are deleted here, since owned has
            // not taken them yet; deleting a null pointer does nothing. The loop then ends early,
            // and the size check below reports it.
            if (!model || !light || !mark || !beam) {
                delete model;
                delete light;
                delete mark;
                delete beam;
                break;
            }
            // The kinds are interleaved: group i fills slots 4i to 4i + 3 as model, light, decal,
            // ray. setStep uses the same i * kKinds + k layout for the plain arrays.
            owned.emplace_back(model);
            owned.emplace_back(light);
            owned.emplace_back(mark);
            owned.emplace_back(beam);
            models.push_back(model);
            lights.push_back(light);
            decals.push_back(mark);
            rays.push_back(beam);
        }
        // Gives back the two ids taken before the loop. They serve only to create the wrappers,
        // and this point is also reached when the loop broke off.
        rasterizer->GetDecalManager()->Release(decal);
        rasterizer->GetRayManager()->Release(ray);
        if (owned.size() != static_cast<std::size_t>(kCount)) {
            state.SkipWithError("the wrappers could not be made");
            // Destroys the wrappers while the rasterizer still runs. Left to the vector's
            // destructor, that would happen only at the return, after StopRasterizer.
            owned.clear();
            Bench::StopRasterizer();
            return;
        }

        const int n = kCount / kKinds;
        std::vector<CTransform> from(kCount), to(kCount), blended(kCount);
        std::vector<CColor> colorFrom(kCount), colorTo(kCount), colorOut(kCount);
        // Only the lights have a range, so these arrays hold 1250 values and not 5000.
        std::vector<float> rangeFrom(n), rangeTo(n), rangeOut(n);
        const CColor warm{1.0f, 0.6f, 0.3f, 1.0f};
        const CColor white{1.0f, 1.0f, 1.0f, 1.0f};
        // Sets every value pending from the samples, a new target per step.
        auto setStep = [&](int step) {
            for (int i = 0; i < n; ++i) {
                // Neighbouring seeds chain the steps: for i = 0, step 1 goes from Sample(1) to
                // Sample(2) and step 2 from Sample(2) to Sample(3), so a step starts where the one
                // before it ended.
                const CTransform a = Sample(i + step);
                const CTransform b = Sample(i + step + 1);
                models[i]->SetPosition(b.position);
                models[i]->SetRotation(b.rotation);
                models[i]->SetInstanceColor(step % 2 ? warm : white);
                lights[i]->SetPosition(b.position);
                lights[i]->SetColor(step % 2 ? warm : white);
                lights[i]->SetRange(4.0f + static_cast<float>(step % 2));
                decals[i]->SetPosition(b.position);
                decals[i]->SetColor(step % 2 ? warm : white);
                // A ray has two ends to move, so its start takes the step's first sample and its
                // end the second.
                rays[i]->SetPosition(a.position);
                rays[i]->SetEndPosition(b.position);
                for (int k = 0; k < kKinds; ++k) {
                    from[i * kKinds + k] = a;
                    to[i * kKinds + k] = b;
                    colorFrom[i * kKinds + k] = step % 2 ? white : warm;
                    colorTo[i * kKinds + k] = step % 2 ? warm : white;
                }
                // The start is the previous step's target: step 3 goes from 4 to 5 and step 4 from
                // 5 to 4. The colours swap between white and warm in the same way, so no step
                // blends between equal values.
                rangeFrom[i] = 4.0f + static_cast<float>((step + 1) % 2);
                rangeTo[i] = 4.0f + static_cast<float>(step % 2);
            }
        };

        // Larger than a real round can take, so the first round of each side replaces it.
        double wrapperSeconds = 1e30, plainSeconds = 1e30;
        bool wrappersFirst = true;
        int step = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Prepared outside the library's timing, so that the Flush which opens the round finds
            // new values waiting.
            setStep(++step);
            state.ResumeTiming();
            Round(
                wrappersFirst, wrapperSeconds, plainSeconds,
                [&] {
                    // One logic step: the flush, the step's new values, then two rendered frames.
                    for (const auto& wrapper : owned)
                        wrapper->Flush();
                    // The same step number again: the values become pending once more after the
                    // flush, so Interpolate has work to do. The plain arrays are rewritten with
                    // what they already held, so the plain loop reads the same input whichever
                    // side runs first.
                    setStep(step);
                    for (float alpha : {0.33f, 0.66f}) {
                        for (Engine::CEngineModelWrapper* w : models)
                            w->Interpolate(0.016f, alpha);
                        for (Engine::CEnginePointLightWrapper* w : lights)
                            w->Interpolate(0.016f, alpha);
                        for (Engine::CEngineDecalWrapper* w : decals)
                            w->Interpolate(0.016f, alpha);
                        for (Engine::CEngineRayWrapper* w : rays)
                            w->Interpolate(0.016f, alpha);
                    }
                    benchmark::ClobberMemory();
                },
                [&] {
                    // The plain counterpart of the flush: the targets are copied to the outputs
                    // before the two blends.
                    for (int i = 0; i < kCount; ++i) {
                        blended[i] = to[i];
                        colorOut[i] = colorTo[i];
                    }
                    for (int i = 0; i < n; ++i)
                        rangeOut[i] = rangeTo[i];
                    for (float alpha : {0.33f, 0.66f}) {
                        for (int i = 0; i < kCount; ++i) {
                            from[i].Interpolate(blended[i], to[i], alpha);
                            colorOut[i] = Lerp(colorFrom[i], colorTo[i], alpha);
                        }
                        // A range going from 4 to 5 gives 4.33 in the first frame and 4.66 in the
                        // second.
                        for (int i = 0; i < n; ++i)
                            rangeOut[i] = rangeFrom[i] + (rangeTo[i] - rangeFrom[i]) * alpha;
                    }
                    // Nothing reads these arrays afterwards. Without these calls the compiler
                    // could drop the loops that fill them.
                    benchmark::DoNotOptimize(blended.data());
                    benchmark::DoNotOptimize(colorOut.data());
                    benchmark::DoNotOptimize(rangeOut.data());
                    benchmark::ClobberMemory();
                });
            // Swaps which side goes first, so that warm caches or a drifting clock speed do not
            // favour the same one in every round.
            wrappersFirst = !wrappersFirst;
        }
        Bench::ReportRounds(state, "wrappers", wrapperSeconds, "plain", plainSeconds, "plain_vs_wrappers", kCount);
        owned.clear();
    }
    Bench::StopRasterizer();
}
BENCHMARK(BM_ConcreteWrappersFlushAndInterpolate)->Unit(benchmark::kMillisecond);

} // namespace
