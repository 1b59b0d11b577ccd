// Leaves out the rogue-like model (one main model each), the physics bodies (the entities aligned to their velocity rest), the light pass and the particle renderer (lights and emitters are stepped, not drawn).
// The client components' frame work over the built content: Update and
// UpdateVisuals of 300 visualized entities (the player's figure, a third
// spinning by speed as the shipped pickups do, a third aligned to their
// velocity; the figures blink, take the hurt tint and dissolve over and
// over), a tenth of them with a flickering torch light that fades, a third
// with the torch's flame as an FX emitter, beside a plain loop that computes
// the same placements, colours, dissolves and light and emitter blends into
// arrays. The ratio and the time of a frame are printed after the runs.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/RatioReporter.h"
#include "client/components/ComponentFX.h"
#include "client/components/ComponentLight.h"
#include "client/components/ComponentVisualization.h"
#include "core/defs/DefNode.h"
#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "game/components/ClientComponentDefs.h"
#include "game/world/ClientEntity.h"
#include "game/world/GameDefs.h"
#include "game/world/SnapshotRecords.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures the per-frame cost of real visualization, light and FX components and, separately, of a
// plain loop doing comparable arithmetic on arrays. main starts a rasterizer, and BuildScene then
// loads the definitions, acquires the models and the particle system through it, and creates the
// entities with their components. Both benchmarks read that one static scene, whose component
// state carries on from iteration to iteration. Because the static outlives the rasterizer, main
// empties the scene and gives back the handles before it stops the rasterizer.
constexpr int kEntities = 300;
// Every iteration does one Update with the 1/30 step and one UpdateVisuals with the 1/60 frame at
// a blend of 0.5. The plain loop uses the same two constants.
constexpr float kStep = 1.0f / 30.0f;
constexpr float kFrame = 1.0f / 60.0f;

// Entity i uses entry i % 3: 0 is the figure, 1 the spinning coin, 2 the crate aligned to its
// velocity. The figure tests on i % 3 == 0 in both benchmarks depend on this order.
const char* const kParams[3] = {
    "*MODEL \"Models/Character.mdl\" *ROGUE_LIKE_MODEL \"\"",
    "*MODEL \"Models/Coin.mdl\" *ROTATE_Y_SPEED 3 *ROGUE_LIKE_MODEL \"\"",
    "*MODEL \"Models/Crate.mdl\" *ALIGN_TO_VEL 1 *ROGUE_LIKE_MODEL \"\"",
};

// Gives 300 / 10 = 30 lights and 300 / 3 = 100 emitters. Entities whose index is a multiple of 30
// carry both.
constexpr int kLightEvery = 10;
constexpr int kFXEvery = 3;
const char* const kLightParams = "*COLOR_R 1 *COLOR_G 0.6 *COLOR_B 0.28 *RADIUS 7 *MULT 1.5 *OFFSET_Y 2.1 *BLINK 1 "
                                 "*FADE_OUT_TIME 30";
const char* const kFXParams = "*PARTICLE_SYSTEM \"ParticleSystems/TorchFlame.ps\" *OFFSET_Y 1.8";

// Components are made with raw pointers to their entity and definition, so those two are declared
// first and destroyed last. The rasterizer pointer is borrowed: main starts and stops it through
// Bench.
struct SScene {
    Engine::CRasterizer* rasterizer = nullptr;
    std::array<std::unique_ptr<CComponentVisualizationDef>, 3> defs;
    std::unique_ptr<CComponentLightDef> lightDef;
    std::unique_ptr<CComponentFXDef> fxDef;
    std::vector<std::unique_ptr<CClientEntity>> entities;
    std::vector<std::unique_ptr<CComponentVisualization>> visualizations;
    std::vector<std::unique_ptr<CComponentLight>> lights;
    std::vector<std::unique_ptr<CComponentFX>> effects;
};

// Returns false when either the parse or the definition's own load fails; the definition is loaded
// only from text that parsed.
bool LoadParams(IComponentDef& def, const std::string& text)
{
    DefinitionBlock::CDefNodeRef params;
    return params.LoadDefFromMemory("bench.def", text.data(), text.size(), -1) && def.Load(params, "BENCH");
}

SScene& Scene()
{
    static SScene scene;
    return scene;
}

// Needs scene.rasterizer to be set. It stops at the first failure and leaves what was already
// built in the scene, which main then clears.
bool BuildScene(SScene& scene)
{
    Engine::CModelManager* models = scene.rasterizer->GetModelManager();
    for (int i = 0; i < 3; ++i) {
        scene.defs[i] = std::make_unique<CComponentVisualizationDef>(nullptr);
        DefinitionBlock::CDefNodeRef params;
        const std::string text = kParams[i];
        if (!params.LoadDefFromMemory("bench.def", text.data(), text.size(), -1) ||
            !scene.defs[i]->Load(params, "BENCH"))
            return false;
        // A reference into the definition, so the acquired handle is stored there before the
        // visualizations are made. A value of -1 means no model, and main's release loop skips it.
        std::int32_t& handle = scene.defs[i]->models[CComponentVisualizationDef::MODEL_MAIN];
        handle = models->Acquire(scene.defs[i]->modelNames[CComponentVisualizationDef::MODEL_MAIN].c_str());
        if (handle == -1)
            return false;
    }
    scene.lightDef = std::make_unique<CComponentLightDef>(nullptr);
    scene.fxDef = std::make_unique<CComponentFXDef>(nullptr);
    if (!LoadParams(*scene.lightDef, kLightParams) || !LoadParams(*scene.fxDef, kFXParams))
        return false;
    Engine::CParticleSystemManager* particles = scene.rasterizer->GetParticleSystemManager();
    // Stored in the definition before the effects are created from it; main releases this handle
    // once after they are gone.
    scene.fxDef->particleSystem = particles->Acquire(scene.fxDef->particleSystemName.c_str());
    if (scene.fxDef->particleSystem == -1)
        return false;
    for (int i = 0; i < kEntities; ++i) {
        // Lays the entities out 20 to a row, 2 units apart: i = 45 falls in column 5 of row 2, at
        // (10, 0, 4).
        const CVector3 at(static_cast<float>(i % 20) * 2.0f, 0.0f, static_cast<float>(i / 20) * 2.0f);
        scene.entities.push_back(std::make_unique<CClientEntity>(nullptr, static_cast<std::uint16_t>(i),
                                                                 CClientEntity::kNoEntity, 0, at, 0.3f * i, 1, i % 4,
                                                                 false));
        scene.visualizations.push_back(
            std::make_unique<CComponentVisualization>(scene.entities.back().get(), scene.defs[i % 3].get()));
        CComponentVisualization& vis = *scene.visualizations.back();
        // An entity without a model would make the frame look cheaper than it is, so the whole
        // build fails instead.
        if (!vis.Init(0) || !vis.GetCurrentModel())
            return false;
        // Only the figures get the blink and hurt flags, and this is the one snapshot they
        // receive. The same state is passed for both snapshot arguments.
        if (i % 3 == 0) {
            SNetEntityState state;
            state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible |
                          CComponentVisualization::kFlagBlinking | CComponentVisualization::kFlagHurt;
            vis.ApplySnapshot(state, state, false);
            vis.StartDissolve();
        }
        // Chosen by index alone, whatever the entity's model is, and the plain loop picks its
        // light and emitter records with the same tests.
        if (i % kLightEvery == 0) {
            scene.lights.push_back(std::make_unique<CComponentLight>(scene.entities.back().get(), scene.lightDef.get()));
            if (!scene.lights.back()->Init(0) || !scene.lights.back()->GetLight())
                return false;
        }
        if (i % kFXEvery == 0) {
            scene.effects.push_back(std::make_unique<CComponentFX>(scene.entities.back().get(), scene.fxDef.get()));
            if (!scene.effects.back()->Init(0) || !scene.effects.back()->GetParticles())
                return false;
        }
    }
    return true;
}

void BM_VisualizationFrame(benchmark::State& state)
{
    SScene& scene = Scene();
    for (auto _ : state) {
        for (std::size_t i = 0; i < scene.visualizations.size(); ++i) {
            CComponentVisualization& vis = *scene.visualizations[i];
            vis.Update(kStep);
            vis.UpdateVisuals(kFrame, 0.5f);
            // Restarts a finished dissolve, so the figures keep doing dissolve work however many
            // iterations the library runs.
            if (i % 3 == 0 && vis.GetMainDissolve() >= 1.0f)
                vis.StartDissolve();
        }
        for (const auto& light : scene.lights) {
            light->Update(kStep);
            light->UpdateVisuals(kFrame, 0.5f);
        }
        for (const auto& fx : scene.effects) {
            fx->Update(kStep);
            fx->UpdateVisuals(kFrame, 0.5f);
        }
        benchmark::DoNotOptimize(scene.visualizations.front()->GetOrientation());
    }
    // An item is one entity, with its share of the lights and emitters included. main multiplies
    // by kEntities again to get the time of a frame.
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_VisualizationFrame);

// The same placements by hand: the rotation of the entity's mode, the offset
// position and the scale as the pending transform, then the blend of the
// previous one towards it.
void BM_PlainTransforms(benchmark::State& state)
{
    // Only entities and definitions are read from the scene; results go to local arrays, so this
    // run leaves the components' state alone.
    SScene& scene = Scene();
    std::vector<CTransform> previous(kEntities), pending(kEntities), blended(kEntities);
    std::vector<float> spin(kEntities, 0.0f);
    std::vector<CQuaternion> last(kEntities, CQuaternion::IDENTITY);
    std::vector<CColor> colours(kEntities);
    std::vector<float> dissolve(kEntities, 0.0f);
    std::vector<bool> visible(kEntities, true);
    // The light records: pending and previous colour and position, age.
    std::vector<CColor> lightColour(kEntities), lightPrevious(kEntities);
    std::vector<CVector3> lightAt(kEntities), lightFrom(kEntities);
    std::vector<float> age(kEntities, 0.0f);
    // The emitter records: pending and previous transform and colour.
    std::vector<CTransform> emitter(kEntities), emitterFrom(kEntities), emitterBlend(kEntities);
    std::vector<CColor> emitterColour(kEntities), emitterPrevious(kEntities);
    int counter = 0;
    for (auto _ : state) {
        ++counter;
        for (int i = 0; i < kEntities; ++i) {
            const CClientEntity& entity = *scene.entities[i];
            const CComponentVisualizationDef& def = *scene.defs[i % 3];
            CQuaternion q;
            if (def.rotateYSpeed != 0.0f) {
                // The coin's speed of 3 adds 3 / 30 = 0.1 to the angle per iteration.
                spin[i] += def.rotateYSpeed * kStep;
                q.FromEuler(spin[i], 0.0f, 0.0f);
            } else if (def.alignToVelocity) {
                // The entities are at rest and give no direction to align to, so the last rotation
                // is kept, starting from identity.
                q = last[i];
            } else {
                CQuaternion offset;
                q = GetDirectionRotation(entity.GetDirectionIndex()) * offset.FromEuler(def.rotationOffsetY, 0.0f, 0.0f);
            }
            CQuaternion pitch;
            // The angles are zero and the rotation doesn't change, but the conversion and the
            // quaternion product remain part of the measured work.
            q = q * pitch.FromEuler(0.0f, 0.0f, 0.0f);
            last[i] = q;
            // Has to come before pending is overwritten; otherwise both ends of the blend below
            // would be equal.
            previous[i] = pending[i];
            pending[i].position = entity.GetSmoothedPosition() + def.offset;
            pending[i].rotation = q;
            pending[i].scale = def.scale;
            previous[i].Interpolate(blended[i], pending[i], 0.5f);
            if (i % 3 == 0) {
                // Tests bit 1 of the counter, which switches every two iterations: 2 and 3 are
                // hidden, 4 and 5 visible, 6 and 7 hidden again.
                visible[i] = (counter & 2) == 0;
                colours[i] = def.colour.Modulate({1.0f, 0.0f, 0.0f, 1.0f});
                // Grows by 1/60 per iteration and is capped at 1, so a dissolve takes about 60
                // iterations. The iteration after that sets it back to 0.
                dissolve[i] = dissolve[i] >= 1.0f ? 0.0f : std::min(dissolve[i] + kFrame, 1.0f);
            } else {
                colours[i] = def.colour;
            }
            if (i % kLightEvery == 0) {
                const CComponentLightDef& light = *scene.lightDef;
                // Falls linearly with age: with a fade time of 30, age 0 gives 1, age 15 gives
                // 0.5, and from age 30 on the clamp holds it at 0. The time is a divisor, so
                // kLightParams must keep it above zero.
                const float fade = std::clamp(1.0f - age[i] / light.fadeOutTime, 0.0f, 1.0f);
                lightPrevious[i] = lightColour[i];
                lightColour[i] = CColor(light.colour.r * fade, light.colour.g * fade, light.colour.b * fade,
                                        light.colour.a * fade);
                // Saves the old position first, so the shown one lies halfway between the last two
                // steps.
                lightFrom[i] = lightAt[i];
                lightAt[i] = entity.GetSmoothedPosition() + RotatedAroundY(light.offset, entity.GetRotation());
                const CVector3 shown = lightFrom[i] + (lightAt[i] - lightFrom[i]) * 0.5f;
                benchmark::DoNotOptimize(shown);
                // Aged after the fade was computed, so the first iteration shows the light at full
                // strength. At 1/30 per iteration the fade lasts about 900 of them.
                age[i] += kStep;
            }
            if (i % kFXEvery == 0) {
                const CComponentFXDef& fx = *scene.fxDef;
                emitterFrom[i] = emitter[i];
                emitter[i].position = entity.GetSmoothedPosition() + fx.offset;
                // Subtracting pi turns the emitter half a turn from the entity's smoothed yaw.
                emitter[i].rotation.SetEuler(entity.GetSmoothedYaw() - 3.14159265f, 0.0f, 0.0f);
                emitter[i].scale = fx.scale;
                emitterFrom[i].Interpolate(emitterBlend[i], emitter[i], 0.5f);
                emitterPrevious[i] = emitterColour[i];
                emitterColour[i] = fx.colour;
            }
        }
        // Passes result arrays to the library as used values, which keeps the compiler from
        // removing the loops that fill them.
        benchmark::DoNotOptimize(lightColour.data());
        benchmark::DoNotOptimize(emitterBlend.data());
        benchmark::DoNotOptimize(blended.data());
        benchmark::DoNotOptimize(colours.data());
        benchmark::DoNotOptimize(dissolve.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PlainTransforms);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TestSupport::CHeadlessWindow window;
    SScene& scene = Scene();
    // A fixed seed set before the scene is built makes code that draws from the global generator
    // start from the same sequence on each launch.
    GetGlobalRandom().SetSeed(1);
    scene.rasterizer = Bench::StartRasterizer(window, 640, 360);
    // A null rasterizer short-circuits the test, so BuildScene can rely on having one. On failure
    // the components go before the rasterizer stops, and the exit code is 1.
    if (!scene.rasterizer || !BuildScene(scene)) {
        std::fprintf(stderr, "the models did not load: run from the build tree after the content build\n");
        scene.effects.clear();
        scene.lights.clear();
        scene.visualizations.clear();
        Bench::StopRasterizer();
        return 1;
    }
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("per entity: visualization Update + UpdateVisuals %.1f ns, plain transforms %.1f ns, ratio %.2f\n",
                reporter.TimePerItem("BM_VisualizationFrame", 1e9), reporter.TimePerItem("BM_PlainTransforms", 1e9),
                reporter.Ratio("BM_PlainTransforms", "BM_VisualizationFrame"));
    // Multiplies microseconds per entity by 300: 100 ns each would print as 30.0 us. The light and
    // effect counts are read here, so the vectors must not be cleared earlier.
    std::printf("per frame of %d entities (%zu lights, %zu FX): components %.1f us, plain loop %.1f us\n", kEntities,
                scene.lights.size(), scene.effects.size(),
                reporter.TimePerItem("BM_VisualizationFrame", 1e6) * kEntities,
                reporter.TimePerItem("BM_PlainTransforms", 1e6) * kEntities);
    // Teardown runs from users to resources: effects and lights, the particle system handle,
    // visualizations and entities, then the model handles. All of it precedes StopRasterizer,
    // because the managers that take the handles back come from the rasterizer.
    scene.effects.clear();
    scene.lights.clear();
    if (scene.fxDef && scene.fxDef->particleSystem != -1)
        scene.rasterizer->GetParticleSystemManager()->Release(scene.fxDef->particleSystem);
    scene.visualizations.clear();
    scene.entities.clear();
    Engine::CModelManager* models = scene.rasterizer->GetModelManager();
    for (auto& def : scene.defs) {
        // Gives back the one model handle BuildScene acquired for each definition.
        if (def && def->models[CComponentVisualizationDef::MODEL_MAIN] != -1)
            models->Release(def->models[CComponentVisualizationDef::MODEL_MAIN]);
    }
    Bench::StopRasterizer();
    return 0;
}
