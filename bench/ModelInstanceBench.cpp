// Model instances' frame work on the rasterizer over the built content:
// MarkVisible of 2,000 crates (two parts each) into the render lists, per
// part, beside pushing the same render elements into a plain vector; and the
// pose update of 200 twenty-bone figures, per bone, beside a plain loop that
// combines the same transforms in bone order. Ratios are printed after the
// runs.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/RatioReporter.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace Engine;

// Measures two kinds of per-frame model work against minimal equivalents: marking crates visible
// against pushing the same elements into a vector, and updating figure poses against a bare bone
// loop. main starts the rasterizer and BuildScene fills one shared scene, which the four
// benchmarks then reach through Scene(). Each benchmark reports items processed, parts or bones,
// so the reporter can turn the times into per-item ratios. The scene has to be emptied by hand
// before the rasterizer stops, because it is a static that outlives main.
constexpr int kCrates = 2000;
constexpr int kFigures = 200;

struct SScene {
    CRasterizer* rasterizer = nullptr;
    std::unique_ptr<CCamera> camera;
    std::vector<CModelInstance*> crates;
    std::vector<CModelInstance*> figures;
    std::vector<SRenderElem> elements; // what one MarkVisible pass over the crates gives
};

// Google Benchmark calls the registered functions with nothing but a State, so the scene is shared
// through this function-local static. main must set the rasterizer and build the scene before any
// benchmark runs.
SScene& Scene()
{
    static SScene scene;
    return scene;
}

void ClearLists(CRenderer& renderer)
{
    for (std::uint32_t list = 0; list < RENDER_LIST_COUNT; ++list)
        renderer.GetRenderList(list).Clear();
}

// Returns false when a model is missing or its part or bone count differs from what the per-item
// figures assume. The camera is applied first, and the render lists are left empty for the first
// benchmark.
bool BuildScene(SScene& scene)
{
    CModelManager* models = scene.rasterizer->GetModelManager();
    scene.camera = std::make_unique<CCamera>(scene.rasterizer);
    scene.camera->SetPosition({0, 30, -40});
    CQuaternion look;
    look.SetLookAt({0, 30, -40}, {0, 0, 20});
    scene.camera->SetRotation(look);
    scene.camera->Apply();
    for (int i = 0; i < kCrates; ++i) {
        CModelInstance* crate = models->CreateInstanceByName("Models/Crate.mdl", 0);
        if (!crate)
            return false;
        // Rows of 50, 1.5 units apart: crate 1234 is in column 34 of row 24, so it stands at x =
        // 14, z = 36.
        crate->SetPosition({static_cast<float>(i % 50) * 1.5f - 37.0f, 0.0f, static_cast<float>(i / 50) * 1.5f});
        scene.crates.push_back(crate);
    }
    for (int i = 0; i < kFigures; ++i) {
        CModelInstance* figure = models->CreateInstanceByName("Models/Character.mdl", 0);
        // BM_PoseUpdate and BM_PlainBoneLoop count 20 items per figure, so another skeleton size
        // would make their per-bone times wrong.
        if (!figure || figure->GetBoneCount() != 20)
            return false;
        figure->SetPosition({static_cast<float>(i % 20) * 2.0f, 0.0f, static_cast<float>(i / 20) * 2.0f});
        figure->GetAttachTransform(0);
        scene.figures.push_back(figure);
    }
    CRenderer& renderer = *scene.rasterizer->GetRenderer();
    for (CModelInstance* crate : scene.crates)
        crate->MarkVisible();
    // The elements are copied out before the lists are cleared. BM_PushElements replays these
    // copies, so both benchmarks handle the same data.
    for (std::uint32_t list = 0; list < RENDER_LIST_COUNT; ++list)
        for (const SRenderElem& elem : renderer.GetRenderList(list).Elements)
            scene.elements.push_back(elem);
    ClearLists(renderer);
    // Two parts per crate, 4,000 elements in all. This ties the fixed item count in BM_MarkVisible
    // to the real size used by BM_PushElements.
    return scene.elements.size() == 2u * kCrates;
}

void BM_MarkVisible(benchmark::State& state)
{
    SScene& scene = Scene();
    CRenderer& renderer = *scene.rasterizer->GetRenderer();
    for (auto _ : state) {
        for (CModelInstance* crate : scene.crates)
            crate->MarkVisible();
        benchmark::DoNotOptimize(renderer.GetRenderList(RENDER_LIST_DEFERRED).Elements.data());
        // Clearing stays inside the timing, as plain.clear() does in BM_PushElements. Without it
        // the lists would keep growing from one iteration to the next.
        ClearLists(renderer);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kCrates);
}
BENCHMARK(BM_MarkVisible);

void BM_PushElements(benchmark::State& state)
{
    SScene& scene = Scene();
    std::vector<SRenderElem> plain;
    // Reserved up front, and clear() keeps the capacity, so no iteration pays for a reallocation.
    plain.reserve(scene.elements.size());
    for (auto _ : state) {
        for (const SRenderElem& elem : scene.elements)
            plain.push_back(elem);
        benchmark::DoNotOptimize(plain.data());
        plain.clear();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.elements.size()));
}
BENCHMARK(BM_PushElements);

void BM_PoseUpdate(benchmark::State& state)
{
    SScene& scene = Scene();
    for (auto _ : state) {
        for (CModelInstance* figure : scene.figures) {
            // Invalidate comes first so that the next call has a pose to rebuild in every
            // iteration, not just the first.
            figure->Invalidate();
            figure->EnsureDependentState();
        }
        benchmark::DoNotOptimize(scene.figures.front()->GetSkinMatrices());
    }
    state.SetItemsProcessed(state.iterations() * kFigures * 20);
}
BENCHMARK(BM_PoseUpdate);

void BM_PlainBoneLoop(benchmark::State& state)
{
    SScene& scene = Scene();
    const CModel& model = *scene.figures.front()->GetModel();
    const std::uint32_t bones = model.GetNodeCount();
    std::vector<CTransform> world(bones), inverseBind(bones);
    std::vector<CMatrix44> worldMatrices(bones), skin(bones);
    // The inverse bind transforms belong to the model that the figures share, so they are worked
    // out once, outside the timing.
    for (std::uint32_t b = 0; b < bones; ++b)
        inverseBind[b] = model.GetNode(b)->bind.GetInverse();
    for (auto _ : state) {
        for (CModelInstance* figure : scene.figures) {
            const CTransform& node = figure->GetWorldTransform();
            const CTransform inverseNode = node.GetInverse();
            for (std::uint32_t b = 0; b < bones; ++b) {
                const Anim::SModelNode& bone = *model.GetNode(b);
                CTransform local;
                // Combining with the identity leaves the bone at its rest transform while still
                // paying for one combine per bone.
                bone.local.Combine(local, CTransform::IDENTITY);
                (bone.parent < 0 ? node : world[bone.parent]).Combine(world[b], local);
                world[b].ToMatrix(worldMatrices[b]);
                CTransform modelSpace, skinning;
                // Taking the node's transform back out leaves the bone in model space, so the
                // figure's place in the world cancels. A bone standing exactly in its bind pose
                // then ends with an identity skinning matrix.
                inverseNode.Combine(modelSpace, world[b]);
                modelSpace.Combine(skinning, inverseBind[b]);
                skinning.ToMatrix(skin[b]);
            }
            // The arrays are reused by the next figure, so each result is marked as used here, or
            // the compiler could drop work that is overwritten.
            benchmark::DoNotOptimize(skin.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFigures * 20);
}
BENCHMARK(BM_PlainBoneLoop);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TestSupport::CHeadlessWindow window;
    SScene& scene = Scene();
    scene.rasterizer = Bench::StartRasterizer(window, 640, 360);
    // The short circuit matters: BuildScene dereferences the rasterizer at once.
    if (!scene.rasterizer || !BuildScene(scene)) {
        std::fprintf(stderr, "the models did not load: run from the build tree after the content build\n");
        Bench::StopRasterizer();
        return 1;
    }
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("per part: MarkVisible %.1f ns, plain vector push %.1f ns, ratio %.2f\n",
                reporter.TimePerItem("BM_MarkVisible", 1e9), reporter.TimePerItem("BM_PushElements", 1e9),
                reporter.Ratio("BM_PushElements", "BM_MarkVisible"));
    std::printf("per bone: pose update %.1f ns, plain loop %.1f ns, ratio %.2f\n",
                reporter.TimePerItem("BM_PoseUpdate", 1e9), reporter.TimePerItem("BM_PlainBoneLoop", 1e9),
                reporter.Ratio("BM_PlainBoneLoop", "BM_PoseUpdate"));
    // Everything made through the rasterizer is let go before StopRasterizer. Left to the static's
    // destructor, the camera would be destroyed after the rasterizer had stopped.
    scene.elements.clear();
    for (CModelInstance* instance : scene.crates)
        instance->Release();
    for (CModelInstance* instance : scene.figures)
        instance->Release();
    scene.camera.reset();
    CCamera::ClearCurrentCamera();
    Bench::StopRasterizer();
    return 0;
}
