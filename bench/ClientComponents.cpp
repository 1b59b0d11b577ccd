// Leaves out the rogue-like model (one main model each) and the physics bodies (the entities aligned to their velocity rest).
// The client components' frame work over the built content: Update and
// UpdateVisuals of 300 visualized entities (the player's figure, a third
// spinning by speed as the shipped pickups do, a third aligned to their
// velocity; the figures blink, take the hurt tint and dissolve over and
// over), beside a plain loop that computes the same placements, colours and
// dissolves into arrays. The ratio is printed after the runs.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/RatioReporter.h"
#include "client/components/ComponentVisualization.h"
#include "core/defs/DefNode.h"
#include "core/math/Random.h"
#include "core/math/Transform.h"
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

constexpr int kEntities = 300;
constexpr float kStep = 1.0f / 30.0f;
constexpr float kFrame = 1.0f / 60.0f;

const char* const kParams[3] = {
    "*MODEL \"Models/Character.mdl\" *ROGUE_LIKE_MODEL \"\"",
    "*MODEL \"Models/Coin.mdl\" *ROTATE_Y_SPEED 3 *ROGUE_LIKE_MODEL \"\"",
    "*MODEL \"Models/Crate.mdl\" *ALIGN_TO_VEL 1 *ROGUE_LIKE_MODEL \"\"",
};

struct SScene {
    Engine::CRasterizer* rasterizer = nullptr;
    std::array<std::unique_ptr<CComponentVisualizationDef>, 3> defs;
    std::vector<std::unique_ptr<CClientEntity>> entities;
    std::vector<std::unique_ptr<CComponentVisualization>> visualizations;
};

SScene& Scene()
{
    static SScene scene;
    return scene;
}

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
        std::int32_t& handle = scene.defs[i]->models[CComponentVisualizationDef::MODEL_MAIN];
        handle = models->Acquire(scene.defs[i]->modelNames[CComponentVisualizationDef::MODEL_MAIN].c_str());
        if (handle == -1)
            return false;
    }
    for (int i = 0; i < kEntities; ++i) {
        const CVector3 at(static_cast<float>(i % 20) * 2.0f, 0.0f, static_cast<float>(i / 20) * 2.0f);
        scene.entities.push_back(std::make_unique<CClientEntity>(nullptr, static_cast<std::uint16_t>(i),
                                                                 CClientEntity::kNoEntity, 0, at, 0.3f * i, 1, i % 4,
                                                                 false));
        scene.visualizations.push_back(
            std::make_unique<CComponentVisualization>(scene.entities.back().get(), scene.defs[i % 3].get()));
        CComponentVisualization& vis = *scene.visualizations.back();
        if (!vis.Init(0) || !vis.GetCurrentModel())
            return false;
        if (i % 3 == 0) {
            SNetEntityState state;
            state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible |
                          CComponentVisualization::kFlagBlinking | CComponentVisualization::kFlagHurt;
            vis.ApplySnapshot(state, state, false);
            vis.StartDissolve();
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
            if (i % 3 == 0 && vis.GetMainDissolve() >= 1.0f)
                vis.StartDissolve();
        }
        benchmark::DoNotOptimize(scene.visualizations.front()->GetOrientation());
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_VisualizationFrame);

// The same placements by hand: the rotation of the entity's mode, the offset
// position and the scale as the pending transform, then the blend of the
// previous one towards it.
void BM_PlainTransforms(benchmark::State& state)
{
    SScene& scene = Scene();
    std::vector<CTransform> previous(kEntities), pending(kEntities), blended(kEntities);
    std::vector<float> spin(kEntities, 0.0f);
    std::vector<CQuaternion> last(kEntities, CQuaternion::IDENTITY);
    std::vector<CColor> colours(kEntities);
    std::vector<float> dissolve(kEntities, 0.0f);
    std::vector<bool> visible(kEntities, true);
    int counter = 0;
    for (auto _ : state) {
        ++counter;
        for (int i = 0; i < kEntities; ++i) {
            const CClientEntity& entity = *scene.entities[i];
            const CComponentVisualizationDef& def = *scene.defs[i % 3];
            CQuaternion q;
            if (def.rotateYSpeed != 0.0f) {
                spin[i] += def.rotateYSpeed * kStep;
                q.FromEuler(spin[i], 0.0f, 0.0f);
            } else if (def.alignToVelocity) {
                q = last[i];
            } else {
                CQuaternion offset;
                q = GetDirectionRotation(entity.GetDirectionIndex()) * offset.FromEuler(def.rotationOffsetY, 0.0f, 0.0f);
            }
            CQuaternion pitch;
            q = q * pitch.FromEuler(0.0f, 0.0f, 0.0f);
            last[i] = q;
            previous[i] = pending[i];
            pending[i].position = entity.GetSmoothedPosition() + def.offset;
            pending[i].rotation = q;
            pending[i].scale = def.scale;
            previous[i].Interpolate(blended[i], pending[i], 0.5f);
            if (i % 3 == 0) {
                visible[i] = (counter & 2) == 0;
                colours[i] = def.colour.Modulate({1.0f, 0.0f, 0.0f, 1.0f});
                dissolve[i] = dissolve[i] >= 1.0f ? 0.0f : std::min(dissolve[i] + kFrame, 1.0f);
            } else {
                colours[i] = def.colour;
            }
        }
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
    GetGlobalRandom().SetSeed(1);
    scene.rasterizer = Bench::StartRasterizer(window, 640, 360);
    if (!scene.rasterizer || !BuildScene(scene)) {
        std::fprintf(stderr, "the models did not load: run from the build tree after the content build\n");
        scene.visualizations.clear();
        Bench::StopRasterizer();
        return 1;
    }
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("per entity: visualization Update + UpdateVisuals %.1f ns, plain transforms %.1f ns, ratio %.2f\n",
                reporter.TimePerItem("BM_VisualizationFrame", 1e9), reporter.TimePerItem("BM_PlainTransforms", 1e9),
                reporter.Ratio("BM_PlainTransforms", "BM_VisualizationFrame"));
    scene.visualizations.clear();
    scene.entities.clear();
    Engine::CModelManager* models = scene.rasterizer->GetModelManager();
    for (auto& def : scene.defs) {
        if (def && def->models[CComponentVisualizationDef::MODEL_MAIN] != -1)
            models->Release(def->models[CComponentVisualizationDef::MODEL_MAIN]);
    }
    Bench::StopRasterizer();
    return 0;
}
