// CPU skinning and merged shadows on the rasterizer over the built content.
// Skinning: 100,000 vertices of mixed influence counts (one to four bones,
// 25,000 of each) in ten meshes, through the skinning jobs on the model
// manager's worker, per vertex, beside a plain scalar loop over the same
// vertices and matrices; and the SSE3 kernels alone beside the portable ones.
// Shadows: the shadow-pass draws of a level of 64 blocks of sixteen props,
// through one merged shadow model per block beside the props one by one,
// counted in draws and timed (each pass ends with a sync with the card).
// Times are wall-clock: the jobs run on the worker and the draws on the card.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/RatioReporter.h"
#include "core/files/FileSystem.h"
#include "engine/device/Buffers.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/AggregatedShadowModel.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/models/SkinBuffer.h"
#include "engine/scene/models/SkinningJob.h"
#include "engine/scene/models/SkinningKernels.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Engine;

constexpr std::uint32_t kVertices = 100000;
constexpr std::uint32_t kMeshes = 10;
// 10,000 vertices a mesh, 2,500 for each influence count. Keep kVertices divisible by kMeshes * 4,
// or the ranges would no longer cover the vertices that the scalar loop walks.
constexpr std::uint32_t kMeshVertices = kVertices / kMeshes;
constexpr std::uint32_t kBones = 40;
constexpr std::uint32_t kStride = 76; // the compiled skinned vertex
constexpr std::uint32_t kSkinnedFormat = 0x17E;
constexpr int kBlocks = 64;
constexpr int kPropsPerBlock = 16;

// The job is given pointers into this struct (ranges and skin), so SScene holds it by unique_ptr:
// its address stays put while the vector of meshes grows. The job is declared after the hand-off
// and is therefore destroyed before it.
struct SSkinMesh {
    // Not owned by a smart pointer; main releases it once the job has finished.
    CVertexBuffer* source = nullptr;
    SMeshSkinRange ranges[kMeshSkinRangeCount];
    CSkinHandoff skin;
    std::unique_ptr<CSkinningJob> job;
};

struct SScene {
    CRasterizer* rasterizer = nullptr;
    // One set of bones for the whole scene. Setup takes the address of the data, so the vector
    // must not be resized while jobs are running.
    std::vector<CMatrix44> matrices;
    std::vector<std::uint8_t> vertices; // all 100,000, ranges one after the other
    std::vector<std::unique_ptr<SSkinMesh>> meshes;
    std::vector<CModelInstance*> props;
    std::vector<std::unique_ptr<CEngineModelWrapper>> wrappers;
    // Raw pointers, as are the props; main gives both back with Release.
    std::vector<CAggregatedShadowModel*> blocks;
    // Kept in the scene and not in the benchmark, because the library may call a benchmark
    // function several times while it looks for an iteration count. The number thus goes on
    // rising, and a result left from an earlier call cannot pass for a fresh one.
    std::int32_t frame = 0;
};

SScene& Scene()
{
    static SScene scene;
    return scene;
}

// Vertices of one mesh: a quarter with each influence count, in that order.
void FillMesh(std::mt19937& random, std::uint8_t* out, SMeshSkinRange (&ranges)[kMeshSkinRangeCount])
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::uniform_int_distribution<int> bone(0, kBones - 1);
    const std::uint32_t quarter = kMeshVertices / 4;
    for (std::uint32_t k = 0; k < kMeshSkinRangeCount; ++k) {
        // With 2,500 vertices a quarter, the ranges start at 0, 2,500, 5,000 and 7,500; range k
        // holds the vertices with k + 1 influences.
        ranges[k].firstVertex = k * quarter;
        ranges[k].vertexCount = quarter;
    }
    for (std::uint32_t v = 0; v < kMeshVertices; ++v) {
        // Vertex 2,499 gets one influence, vertex 2,500 two and vertex 9,999 four.
        // BM_PlainScalarLoop works the count out again with the same formula, so the two must
        // change together.
        const std::uint32_t influences = v / quarter + 1;
        std::uint8_t* at = out + std::size_t(v) * kStride;
        std::memset(at, 0, kStride);
        float position[3] = {value(random), value(random), value(random)};
        float weights[4] = {};
        // Equal shares that add up to 1, such as 1/3 three times; the weights beyond the count
        // stay zero.
        for (std::uint32_t k = 0; k < influences; ++k)
            weights[k] = 1.0f / static_cast<float>(influences);
        std::uint8_t bones[4] = {};
        // The unused indices are drawn as well, which keeps them valid bones and makes the number
        // of draws per vertex the same for each influence count.
        for (std::uint32_t k = 0; k < 4; ++k)
            bones[k] = static_cast<std::uint8_t>(bone(random));
        // Three perpendicular unit vectors, stored one after the other from the normal's offset
        // on: 36 bytes in all.
        const float frame[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(at + kSkinSourcePosition, position, 12);
        std::memcpy(at + kSkinSourceWeights, weights, 16);
        std::memcpy(at + kSkinSourceIndices, bones, 4);
        std::memcpy(at + kSkinSourceNormal, frame, 36);
    }
}

bool BuildSkinning(SScene& scene)
{
    // A fixed seed, so that repeated runs of one build skin the same vertices.
    std::mt19937 random(11);
    scene.matrices.resize(kBones);
    for (std::uint32_t b = 0; b < kBones; ++b) {
        CTransform pose;
        pose.position = CVector3(0.01f * b, 0.02f * b, 0.0f);
        pose.rotation.SetEuler(0.05f * b, 0.02f * b, 0.0f);
        pose.ToMatrix(scene.matrices[b]);
    }
    scene.vertices.resize(std::size_t(kVertices) * kStride);
    for (std::uint32_t m = 0; m < kMeshes; ++m) {
        auto mesh = std::make_unique<SSkinMesh>();
        // This mesh's slice of the common array: mesh 3 starts at vertex 30,000, byte 2,280,000.
        std::uint8_t* part = scene.vertices.data() + std::size_t(m) * kMeshVertices * kStride;
        FillMesh(random, part, mesh->ranges);
        // The vertex buffer is made from a block of its own, while scene.vertices stays behind as
        // the input of the scalar loop and the kernels.
        void* copy = FileAlloc(std::uint64_t(kMeshVertices) * kStride, 0);
        if (!copy)
            return false;
        std::memcpy(copy, part, std::size_t(kMeshVertices) * kStride);
        mesh->source = scene.rasterizer->CreateVertexBuffer(kSkinnedFormat, copy, kMeshVertices);
        mesh->job = std::make_unique<CSkinningJob>(scene.rasterizer);
        mesh->skin.SetQuality(1);
        if (!mesh->source || !mesh->job->Init())
            return false;
        scene.meshes.push_back(std::move(mesh));
    }
    // Without a worker BM_SkinningJobs would not measure what it is meant to, so the whole scene
    // counts as not built.
    return scene.rasterizer->GetModelManager()->HasSkinningWorker();
}

bool BuildLevel(SScene& scene)
{
    CModelManager* models = scene.rasterizer->GetModelManager();
    const char* kinds[] = {"Models/Crate.mdl", "Models/Barrel.mdl", "Models/Pillar.mdl"};
    for (int block = 0; block < kBlocks; ++block) {
        auto* merged = new CAggregatedShadowModel(scene.rasterizer, 10);
        // The order for a block is Reset, then AddModel for its sixteen props, then Build; drawing
        // comes after that.
        merged->Reset();
        scene.blocks.push_back(merged);
        for (int i = 0; i < kPropsPerBlock; ++i) {
            // The kinds rotate from block to block. Block 0 gets six crates, five barrels and five
            // pillars, block 1 begins with a barrel.
            CModelInstance* prop = models->CreateInstanceByName(kinds[(block + i) % 3], CDrawableEngineNode::kStatic);
            if (!prop)
                return false;
            // Blocks stand 8 units apart in an 8 by 8 grid, their props 2 units apart in a 4 by 4
            // grid. Prop 6 of block 10 lands at x = 16 + 4 = 20, z = 8 + 2 = 10.
            const float x = 8.0f * (block % 8) + 2.0f * (i % 4), z = 8.0f * (block / 8) + 2.0f * (i / 4);
            // The prop is placed, marked and updated before it is added to the merged model, so
            // that the model is built from its final state.
            prop->SetPosition({x, 0.0f, z});
            prop->SetAggregatable(true);
            prop->Update(0.0f);
            scene.props.push_back(prop);
            auto wrapper = std::make_unique<CEngineModelWrapper>(scene.rasterizer);
            // One refused prop fails the build: the merged and the single draws are comparable
            // just as long as both cover the same 1,024 props.
            if (!wrapper->Attach(prop) || !merged->AddModel(wrapper.get()))
                return false;
            scene.wrappers.push_back(std::move(wrapper));
        }
        if (!merged->Build())
            return false;
    }
    return true;
}

void BM_SkinningJobs(benchmark::State& state)
{
    SScene& scene = Scene();
    CModelManager& models = *scene.rasterizer->GetModelManager();
    for (auto _ : state) {
        ++scene.frame;
        for (auto& mesh : scene.meshes) {
            // Four slots are used in turn, the current one and the one of the frame before: frame
            // 5 gives 1 and 0, frame 4 gives 0 and 3.
            mesh->job->Setup(mesh->source, mesh->ranges, scene.matrices.data(), &mesh->skin, scene.frame & 3,
                             (scene.frame - 1) & 3, scene.frame);
            models.SubmitSkinning(mesh->job.get());
        }
        // The waiting starts after the last submission, so the ten jobs can queue up behind one
        // another. It also has to end before the next iteration, which sets the same jobs up
        // again.
        for (auto& mesh : scene.meshes)
            mesh->job->Wait();
        // Looks at the first mesh as a sample. SkipWithError does not leave the loop by itself,
        // hence the break.
        if (scene.meshes.front()->skin.Settle().GetSkinnedFrame() != scene.frame) {
            state.SkipWithError("a job did not skin");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
// The worker's time does not show in this thread's CPU time, so wall-clock time is needed. It also
// adds "/real_time" to the run's name, which main has to spell out.
BENCHMARK(BM_SkinningJobs)->UseRealTime();

// The same arithmetic written plainly: per vertex, per influence, per value.
void BM_PlainScalarLoop(benchmark::State& state)
{
    SScene& scene = Scene();
    // Sixteen floats a vertex: four for the position, then four for each of the three direction
    // vectors.
    std::vector<float> out(std::size_t(kVertices) * 16);
    for (auto _ : state) {
        for (std::uint32_t v = 0; v < kVertices; ++v) {
            const std::uint8_t* in = scene.vertices.data() + std::size_t(v) * kStride;
            float p[3], w[4], n[9];
            std::uint8_t bones[4];
            std::memcpy(p, in + kSkinSourcePosition, 12);
            std::memcpy(w, in + kSkinSourceWeights, 16);
            std::memcpy(bones, in + kSkinSourceIndices, 4);
            std::memcpy(n, in + kSkinSourceNormal, 36);
            float* o = out.data() + std::size_t(v) * 16;
            // The influences are added up in place, so the 64 bytes must start at zero in each
            // pass.
            std::memset(o, 0, 64);
            // The influence count is not stored in the vertex and follows from its place in the
            // mesh: vertex 27,600 is number 7,600 there, and 7,600 / 2,500 + 1 = 4.
            const std::uint32_t influences = (v % kMeshVertices) / (kMeshVertices / 4) + 1;
            for (std::uint32_t k = 0; k < influences; ++k) {
                // The matrix is read as three rows of four, with the translation in the last
                // column.
                const float* m = scene.matrices[bones[k]].m;
                const float weight = influences == 1 ? 1.0f : w[k];
                for (int r = 0; r < 3; ++r) {
                    o[r] += weight * (m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3]);
                    // Directions leave out the translation m[4 * r + 3] that the position takes.
                    // Vector e goes to o[4 * (e + 1)] onwards, and the fourth float of each group
                    // stays zero.
                    for (int e = 0; e < 3; ++e)
                        o[4 * (e + 1) + r] +=
                            weight * (m[4 * r] * n[3 * e] + m[4 * r + 1] * n[3 * e + 1] + m[4 * r + 2] * n[3 * e + 2]);
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_PlainScalarLoop)->UseRealTime();

void RunKernels(benchmark::State& state, SkinKernel (*pick)(std::uint32_t))
{
    SScene& scene = Scene();
    // The kernel for one influence stands for the set: if it is null, the processor lacks them and
    // the run is skipped before a null pointer could be called.
    if (!pick(1)) {
        state.SkipWithError("no SSE3 kernels on this processor");
        return;
    }
    std::vector<float> out(std::size_t(kVertices) * 16);
    for (auto _ : state) {
        for (std::uint32_t m = 0; m < kMeshes; ++m)
            for (std::uint32_t k = 0; k < kMeshSkinRangeCount; ++k) {
                const SMeshSkinRange& range = scene.meshes[m]->ranges[k];
                // Ranges count from the start of their mesh, the arrays from the start of the
                // scene. Range 3 of mesh 2 begins at 20,000 + 7,500 = 27,500, which is float
                // 440,000 of the output.
                const std::size_t first = std::size_t(m) * kMeshVertices + range.firstVertex;
                // Kernels are picked by influence count, which is the range's index plus one. The
                // lookup is timed too, but happens once per range and not per vertex.
                pick(k + 1)(out.data() + first * 16, scene.vertices.data() + first * kStride, scene.matrices.data(),
                            kStride, range.vertexCount);
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_Sse3Kernels(benchmark::State& state) { RunKernels(state, GetSse3SkinKernel); }
BENCHMARK(BM_Sse3Kernels)->UseRealTime();

void BM_PortableKernels(benchmark::State& state) { RunKernels(state, GetPortableSkinKernel); }
BENCHMARK(BM_PortableKernels)->UseRealTime();

// What the shadow pass does with each caster element, as a depth-only pass.
std::uint32_t DrawCasters(SScene& scene, bool merged)
{
    CRasterizer& rasterizer = *scene.rasterizer;
    rasterizer.SetVertexShader(rasterizer.GetRenderer()->GetSimpleVertexShader());
    rasterizer.SetColorWriteMask(0, 0);
    // Reset before the first draw, so that the count returned belongs to this pass alone.
    rasterizer.ResetDrawCallCount();
    const CMatrix44 camera;
    if (merged) {
        // A block is drawn as a single element with a single part, whatever the number of props
        // inside it.
        for (CAggregatedShadowModel* block : scene.blocks) {
            IRenderable& renderable = *block->GetRenderable();
            renderable.BeginShadowRender(0, camera, false);
            renderable.RenderShadowPart(0, 0);
            renderable.EndShadowRender(0);
        }
    } else {
        for (CModelInstance* prop : scene.props) {
            IRenderable& renderable = *prop->GetRenderable();
            // Here each mesh of each prop has its own begin and end, with a draw request per
            // submesh between them. That is the overhead the merged models save.
            for (std::uint32_t i = 0; i < prop->GetMeshCount(); ++i) {
                renderable.BeginShadowRender(i, camera, false);
                for (std::uint32_t p = 0; p < prop->GetMeshInstance(i)->Mesh->GetSubMeshCount(); ++p)
                    renderable.RenderShadowPart(i, p);
                renderable.EndShadowRender(i);
            }
        }
    }
    // Waits for the card; otherwise the time would cover little more than handing over the
    // commands.
    rasterizer.ForceSync();
    return rasterizer.CRasterizerStateCache::GetDrawCallCount();
}

void RunShadows(benchmark::State& state, bool merged)
{
    SScene& scene = Scene();
    std::uint32_t draws = 0;
    for (auto _ : state)
        draws = DrawCasters(scene, merged);
    state.counters["draws"] = draws;
    // An item is a block in both modes, that is sixteen props, so the two times can be set side by
    // side.
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_ShadowsMerged(benchmark::State& state) { RunShadows(state, true); }
BENCHMARK(BM_ShadowsMerged)->UseRealTime();

void BM_ShadowsOneByOne(benchmark::State& state) { RunShadows(state, false); }
BENCHMARK(BM_ShadowsOneByOne)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Declared ahead of the rasterizer's start and destroyed after StopRasterizer, since the
    // rasterizer is started on this window.
    TestSupport::CHeadlessWindow window;
    SScene& scene = Scene();
    scene.rasterizer = Bench::StartRasterizer(window, 640, 360);
    // The order counts: the short-circuit keeps the builders from running without a rasterizer or
    // outside a begun scene.
    if (!scene.rasterizer || !scene.rasterizer->BeginScene() || !BuildSkinning(scene) || !BuildLevel(scene)) {
        std::fprintf(stderr, "the scene did not build: run from the build tree after the content build\n");
        Bench::StopRasterizer();
        return 1;
    }
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("per vertex: jobs %.2f ns, plain scalar loop %.2f ns, ratio %.2f\n",
                reporter.TimePerItem("BM_SkinningJobs/real_time", 1e9), reporter.TimePerItem("BM_PlainScalarLoop/real_time", 1e9),
                reporter.Ratio("BM_SkinningJobs/real_time", "BM_PlainScalarLoop/real_time"));
    std::printf("per vertex: SSE3 kernels %.2f ns, portable kernels %.2f ns, ratio %.2f\n",
                reporter.TimePerItem("BM_Sse3Kernels/real_time", 1e9), reporter.TimePerItem("BM_PortableKernels/real_time", 1e9),
                reporter.Ratio("BM_Sse3Kernels/real_time", "BM_PortableKernels/real_time"));
    // The draws are counted by two extra passes here. The order in which arguments are evaluated
    // is unspecified, which does no harm because DrawCasters resets the count itself.
    std::printf("shadow pass of %d blocks: merged %u draws, one by one %u draws; per block %.1f us merged, %.1f us "
                "one by one\n",
                kBlocks, DrawCasters(scene, true), DrawCasters(scene, false),
                reporter.TimePerItem("BM_ShadowsMerged/real_time", 1e6), reporter.TimePerItem("BM_ShadowsOneByOne/real_time", 1e6));
    // Drops the bindings left by the last draws before the resources behind them are released.
    // Then the merged models go first, the wrappers next, and the props they were attached to
    // last.
    scene.rasterizer->UnbindAll();
    for (CAggregatedShadowModel* block : scene.blocks)
        block->Release();
    scene.wrappers.clear();
    for (CModelInstance* prop : scene.props)
        prop->Release();
    // The hand-offs delete their slot buffers as they go, with the rasterizer still up.
    for (auto& mesh : scene.meshes) {
        // The job reads the source buffer, so it must have finished before the buffer is released.
        mesh->job->Wait();
        mesh->source->Release();
    }
    // The scene is a static and would otherwise destroy its meshes after main, when the rasterizer
    // is gone.
    scene.meshes.clear();
    Bench::StopRasterizer();
    return 0;
}
