// The render lists' frame work: sorting and grouping 20,000 elements spread
// over the seven lists, beside std::stable_sort of the same sort keys in a
// plain array; and drawing 10,000 instanceable elements of one mesh in one
// instanced draw against one by one, on the recording device, with the
// device calls each way counted.

#include "engine/device/Buffers.h"
#include "engine/device/RasterizerStateCache.h"
#include "tests/support/StateCacheTable.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "platform/gfx/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

namespace Gfx = Platform::Gfx;
using namespace Engine;

// Four benchmarks in two pairs. The sorting pair both start from SSubmissions, whose fixed seed
// gives them the same elements; one runs the engine's sort and grouping, the other sorts flat
// copies of the keys. The drawing pair shares DrawTenThousand and differs in one flag bit, with
// CBenchRenderable passing its draws through the state cache to the recording device. Elements
// carry plain pointers to renderables the benchmarks own, and these are nulled before the lists
// are destroyed. Restoring the input happens with the timer paused, so copying and clearing stay
// out of the results.
constexpr std::uint32_t kSortedElements = 20000;
constexpr std::uint32_t kDrawnElements = 10000;

// Draws through the device as a model part would: its world matrix, then one
// indexed draw; an instanced batch binds the records as the second stream.
class CBenchRenderable : public IRenderable {
public:
    // The sorting benchmarks take the default null cache because they draw nothing, and Render
    // then returns at once. RenderInstanced has no such test, so a renderable drawn instanced must
    // be given a cache.
    explicit CBenchRenderable(CRasterizerStateCache* cache = nullptr) : cache(cache) {}
    void Render(std::uint32_t, std::uint32_t) override
    {
        if (!cache)
            return;
        cache->SetWorldMatrix(world);
        // Same arguments as the draw in RenderInstanced, so the two ways differ in how often the
        // device is called and not in the mesh drawn.
        cache->GetDevice()->DrawIndexedPrimitive(Gfx::EPrimitive::TriangleList, 0, 0, 24, 0, 12);
    }
    void RenderPart(std::uint32_t, std::uint32_t) override {}
    void AddRef() override {}
    void Release() override {}
    CBoundingBox GetBoundingBox() override { return {}; }
    CBoundingBox GetMeshBoundingBox(std::uint32_t) override { return {}; }
    bool IsActive() override { return true; }
    // Every instance gets the renderable's one world matrix; the second output matrix is left as
    // the caller passed it.
    void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44& out, CMatrix44&, bool) override
    {
        out = world;
    }
    CColor GetInstanceColor(bool) override { return CColor(1, 1, 1, 1); }
    void RenderInstanced(std::uint32_t, std::uint32_t, bool, bool, CInstancingBuffer* buffer) override
    {
        Gfx::IDevice* device = cache->GetDevice();
        // The offset is the batch's start within the buffer, so the draw reads this batch's
        // records and not whatever lies at the front.
        device->SetStreamSource(1, buffer->GetDeviceBuffer(), buffer->GetBatchStart(), kInstanceRecordBytes);
        // A step rate of 1 moves the second stream on by one record per instance instead of per
        // vertex.
        device->SetStreamSourceFreq(1, Gfx::kStreamInstanceData | 1);
        device->DrawIndexedPrimitive(Gfx::EPrimitive::TriangleList, 0, 0, 24, 0, 12);
    }
    void RenderInstancedShadow(std::uint32_t, std::uint32_t, CInstancingBuffer*) override {}

    CRasterizerStateCache* cache;
    CMatrix44 world;
};

// Stands in for materials without touching the device, so they add nothing to the counted calls.
class CNoMaterials : public IRenderListMaterials {
public:
    std::int32_t BeginMaterial(const SRenderElemProperties&, bool) override { return 0; }
    void EndMaterial() override {}
    std::int32_t ApplyMaterial(CMultiMaterial*, CMultiMaterialInstance*, std::int32_t) override { return 0; }
    void RestoreMaterial(CMultiMaterial*) override {}
};

// A frame's submissions: states drawn from a few dozen materials, meshes and
// depths scattered, blended and silhouette pieces with priorities.
struct SSubmissions {
    CBenchRenderable renderables[64];
    SRenderList lists[RENDER_LIST_COUNT];

    SSubmissions()
    {
        // A fixed seed makes every SSubmissions hold the same sequence, so both sorting benchmarks
        // work on equal input, run after run.
        std::uint32_t seed = 2024;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // The low bits of a generator that wraps at 32 bits repeat after very few steps, and
            // the remainders by 64, 32 and 4 below use low bits alone, so the lowest eight are
            // dropped.
            return seed >> 8;
        };
        // Each list's share in twentieths: list 1 gets 8 of 20, about 8,000 elements. The shares
        // must add up to 20, the size of listOf; a larger sum would write past its end, a smaller
        // one would leave zeros that send the rest to list 0.
        static const std::uint32_t kListShare[RENDER_LIST_COUNT] = {2, 8, 2, 2, 1, 4, 1};
        std::uint32_t listOf[20] = {};
        for (std::uint32_t list = 0, k = 0; list < RENDER_LIST_COUNT; ++list)
            for (std::uint32_t n = 0; n < kListShare[list]; ++n)
                listOf[k++] = list;
        for (std::uint32_t i = 0; i < kSortedElements; ++i) {
            const std::uint32_t list = listOf[next() % 20];
            SRenderElem elem;
            elem.Renderable = &renderables[next() % 64];
            const std::uint32_t material = next() % 24;
            // Flags and texture mask both follow from material % 6, so the 24 values give six
            // different property sets: 13 gives type 1, flags 0x2000 and mask 1, as do 1, 7 and
            // 19. Few sets over many elements leave long runs for grouping.
            elem.Properties = SRenderElemProperties(static_cast<std::int32_t>(material % 6),
                                                    (material & 1) ? 0x2000u : 0x10u, material % 3, 1, 0, 3);
            elem.InstanceKey = static_cast<std::int32_t>(next() % 32);
            elem.MeshIndex = next() % 4;
            elem.PartIndex = next() % 3;
            // Only lists from RENDER_LIST_BLENDED on draw a priority, 0 to 2. The extra call to
            // next() shifts all later values, so changing this condition changes the whole scene.
            elem.Priority = list >= RENDER_LIST_BLENDED ? next() % 3 : 0;
            // Depths run from 0 to 99.99 in steps of 0.01. With 10,000 possible values for 20,000
            // elements, equal depths are certain to occur.
            elem.ViewDepth = static_cast<float>(next() % 10000) * 0.01f;
            lists[list].Elements.push_back(elem);
        }
    }
    ~SSubmissions()
    {
        // The elements hold no references here.
        for (SRenderList& list : lists)
            for (SRenderElem& elem : list.Elements)
                elem.Renderable = nullptr;
    }
};

void BM_SortAndGroupSevenLists(benchmark::State& state)
{
    SSubmissions submissions;
    SRenderList work[RENDER_LIST_COUNT];
    // Lives outside the loop so that storage it has gained can serve the next list and the next
    // iteration.
    std::vector<SRenderElem> scratch;
    for (auto _ : state) {
        // Sorting is done in place, so the unsorted elements are copied back first; without this,
        // later iterations would time lists already in order.
        state.PauseTiming();
        for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i)
            work[i].Elements = submissions.lists[i].Elements;
        state.ResumeTiming();
        for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i) {
            // The list's index goes in with it because the order wanted depends on the list.
            // Grouping comes second, as it works on the sorted elements.
            SortRenderList(i, work[i], scratch);
            GroupRenderList(work[i]);
        }
        benchmark::DoNotOptimize(work[1].Groups.data());
    }
    // Counted from the last iteration's result, which stands for all of them since the input is
    // the same each time.
    std::size_t groups = 0;
    for (const SRenderList& list : work)
        groups += list.Groups.size();
    state.counters["groups"] = static_cast<double>(groups);
    state.SetItemsProcessed(state.iterations() * kSortedElements);
    // The copies in work carry the same plain pointers as the submissions, so they are nulled as
    // ~SSubmissions does.
    for (SRenderList& list : work)
        for (SRenderElem& elem : list.Elements)
            elem.Renderable = nullptr;
}
BENCHMARK(BM_SortAndGroupSevenLists)->Unit(benchmark::kMicrosecond);

// The same keys as a plain record, sorted by std::stable_sort in their lists.
struct SKey {
    std::int32_t materialType;
    std::uint32_t flags, textureMask;
    std::int32_t srcBlend, dstBlend, depthFunc;
    std::uint32_t instanceKey, mesh, part, priority;
    float depth;
    // Compared for equality only, never followed.
    const void* renderable;
};

void BM_StableSortPlainKeys(benchmark::State& state)
{
    SSubmissions submissions;
    std::vector<SKey> keys[RENDER_LIST_COUNT];
    for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i)
        for (const SRenderElem& e : submissions.lists[i].Elements)
            keys[i].push_back({e.Properties.MaterialType, e.Properties.Flags, e.Properties.TextureMask,
                               e.Properties.SrcBlend, e.Properties.DstBlend, e.Properties.DepthFunc,
                               static_cast<std::uint32_t>(e.InstanceKey), e.MeshIndex, e.PartIndex, e.Priority,
                               e.ViewDepth, e.Renderable});
    // Compares field by field, material state first and depth last. Priority is left out because
    // SSubmissions gives 0 to all elements in the lists sorted this way.
    auto byState = [](const SKey& a, const SKey& b) {
        return std::tie(a.materialType, a.flags, a.textureMask, a.srcBlend, a.dstBlend, a.depthFunc, a.instanceKey,
                        a.mesh, a.part, a.depth) < std::tie(b.materialType, b.flags, b.textureMask, b.srcBlend,
                                                            b.dstBlend, b.depthFunc, b.instanceKey, b.mesh, b.part,
                                                            b.depth);
    };
    auto backToFront = [](const SKey& a, const SKey& b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (a.renderable == b.renderable && a.mesh == b.mesh)
            return a.part < b.part;
        return a.depth > b.depth;
    };
    std::vector<SKey> work[RENDER_LIST_COUNT];
    for (auto _ : state) {
        state.PauseTiming();
        for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i)
            work[i] = keys[i];
        state.ResumeTiming();
        for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i) {
            // The same threshold by which SSubmissions hands out priorities.
            if (i >= RENDER_LIST_BLENDED)
                std::stable_sort(work[i].begin(), work[i].end(), backToFront);
            else
                std::stable_sort(work[i].begin(), work[i].end(), byState);
        }
        benchmark::DoNotOptimize(work[1].data());
    }
    state.SetItemsProcessed(state.iterations() * kSortedElements);
}
BENCHMARK(BM_StableSortPlainKeys)->Unit(benchmark::kMicrosecond);

// One list of 10,000 elements of one mesh, drawn instanced (the flag set)
// or one by one (the flag clear); device calls per frame as a counter.
void DrawTenThousand(benchmark::State& state, bool instanced)
{
    Gfx::CRecordingDevice device{Gfx::SPresentParams{}, Gfx::GetRecordingDefaultCaps()};
    TestSupport::CStateCacheTable resources;
    CRasterizerStateCache cache;
    // The cache gets its device and resources before it is asked for the instancing buffer.
    cache.SetDevice(&device);
    cache.SetResources(&resources);
    CInstancingBuffer* buffer = cache.CreateInstancingBuffer(16384);
    if (!buffer) {
        state.SkipWithError("no instancing buffer");
        return;
    }
    CBenchRenderable renderable(&cache);
    SRenderList list;
    for (std::uint32_t i = 0; i < kDrawnElements; ++i) {
        SRenderElem elem;
        elem.Renderable = &renderable;
        // The flag is the sole difference between the instanced and the one by one run.
        elem.Properties = SRenderElemProperties(0, instanced ? 0x2000u : 0u, 0, 1, 0, 3);
        elem.InstanceKey = 1;
        list.Elements.push_back(elem);
    }
    // No sort is needed first: all elements have equal keys, so those that can share a group are
    // already neighbours.
    GroupRenderList(list);
    CNoMaterials materials;
    SRenderListPass pass;
    pass.materials = &materials;
    pass.instancing = buffer;
    std::size_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each frame starts with an emptied buffer and call log, so the count read after the draw
        // covers one frame and not the sum of all so far.
        buffer->Reset();
        device.ClearCalls();
        state.ResumeTiming();
        DrawRenderList(list, pass);
        state.PauseTiming();
        calls = device.GetCalls().size();
        state.ResumeTiming();
    }
    state.counters["device_calls"] = static_cast<double>(calls);
    state.SetItemsProcessed(state.iterations() * kDrawnElements);
    for (SRenderElem& elem : list.Elements)
        elem.Renderable = nullptr;
    buffer->Release();
}

void BM_DrawInstanced(benchmark::State& state) { DrawTenThousand(state, true); }
void BM_DrawOneByOne(benchmark::State& state) { DrawTenThousand(state, false); }
BENCHMARK(BM_DrawInstanced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawOneByOne)->Unit(benchmark::kMicrosecond);

} // namespace
