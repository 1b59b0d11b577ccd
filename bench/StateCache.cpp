// The state cache's saving: device calls issued for 10,000 setter calls of a
// typical draw loop (objects sharing a few materials), beside what the same
// calls would send without a cache. And appends into the primitive ring
// beside a plain memcpy of the same bytes.

#include "engine/device/Buffers.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/device/VertexFormat.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/support/StateCacheTable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

namespace Gfx = Platform::Gfx;

struct SMaterial {
    std::uint32_t blendSource, blendDest;
    bool depthWrite;
    std::uint32_t cull;
    bool alphaTest;
    std::int32_t texture0, texture1;
    std::int32_t vertexShader, pixelShader;
    std::uint32_t colorMask;
};

// Four materials: opaque, alpha-tested foliage, additive effects, a depth-only pass.
const SMaterial kMaterials[4] = {
    {1, 0, true, 2, false, 1, 2, 1, 1, 15},
    {1, 0, true, 0, true, 3, 2, 1, 2, 15},
    {4, 1, false, 0, false, 4, -1, 2, 3, 15},
    {1, 0, true, 2, false, -1, -1, 3, 4, 0},
};
constexpr int kSettersPerObject = 10;
constexpr int kObjects = 1000; // 10,000 setter calls

struct SCacheFixture {
    Gfx::CRecordingDevice device{Gfx::SPresentParams{}, Gfx::GetRecordingDefaultCaps()};
    TestSupport::CStateCacheTable resources;
    Engine::CRasterizerStateCache cache;
    std::vector<int> order;

    SCacheFixture()
    {
        for (std::int32_t handle = 1; handle <= 4; ++handle) {
            Engine::SStateCacheTexture texture;
            texture.texture = Gfx::TextureId{static_cast<std::uint32_t>(handle)};
            texture.minKind = handle == 4 ? 1 : 8;
            resources.AddTexture(handle, texture);
            resources.AddShader(Gfx::EShaderStage::Vertex, handle, Gfx::ShaderId{static_cast<std::uint32_t>(handle)});
            resources.AddShader(Gfx::EShaderStage::Pixel, handle, Gfx::ShaderId{static_cast<std::uint32_t>(10 + handle)});
        }
        cache.SetDevice(&device);
        cache.SetResources(&resources);
        // Objects drawn mostly in runs of one material, as a sorted render list gives them.
        std::uint32_t seed = 12345;
        int material = 0;
        for (int i = 0; i < kObjects; ++i) {
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 24) < 40)
                material = static_cast<int>((seed >> 8) & 3);
            order.push_back(material);
        }
    }

    void DrawLoop()
    {
        for (int material : order) {
            const SMaterial& m = kMaterials[material];
            cache.SetBlendFunc(m.blendSource, m.blendDest);
            cache.SetDepthState(true, m.depthWrite, 3);
            cache.SetCullMode(m.cull);
            cache.SetAlphaTest(m.alphaTest, 128);
            cache.SetTexture(0, m.texture0);
            cache.SetTexture(1, m.texture1);
            cache.SetVertexShader(m.vertexShader);
            cache.SetPixelShader(m.pixelShader);
            cache.SetColorWriteMask(0, m.colorMask);
            cache.SetWireframe(false);
        }
    }
};

void BM_StateSettersDeviceCalls(benchmark::State& state)
{
    SCacheFixture fixture;
    std::size_t calls = 0;
    for (auto _ : state) {
        fixture.cache.SetDefaultStates(4);
        fixture.device.ClearCalls();
        fixture.DrawLoop();
        calls = fixture.device.GetCalls().size();
        fixture.cache.UnbindAll();
    }
    // Without a cache every setter sends its states: blend 3, depth 3, alpha 3, a texture
    // its sampler states and the texture (here 1), the rest 1.
    const double uncached = kObjects * (3 + 3 + 1 + 3 + 1 + 1 + 1 + 1 + 1 + 1);
    state.counters["device_calls_per_10k_setters"] = static_cast<double>(calls);
    state.counters["uncached_calls_per_10k_setters"] = uncached;
    state.counters["saving"] = uncached / static_cast<double>(calls ? calls : 1);
    state.SetItemsProcessed(state.iterations() * kObjects * kSettersPerObject);
}
BENCHMARK(BM_StateSettersDeviceCalls);

constexpr std::uint32_t kRingVertices = 98304; // the 2D primitives' triangle ring, 2,359,296 bytes
constexpr std::uint32_t kTrianglesPerBatch = 1024;

void BM_PrimitiveRingAppend(benchmark::State& state)
{
    Gfx::CRecordingDevice device{Gfx::SPresentParams{}, Gfx::GetRecordingDefaultCaps()};
    Engine::CRasterizerStateCache cache;
    cache.SetDevice(&device);
    Engine::CPrimitiveBuffer* ring =
        cache.CreatePrimitiveBuffer(Engine::PRIM_TRIANGLE_LIST, Engine::kFormatScreenQuad, kRingVertices);
    if (!ring) {
        state.SkipWithError("no ring");
        return;
    }
    std::uint8_t triangle[72];
    for (std::uint32_t i = 0; i < sizeof(triangle); ++i)
        triangle[i] = static_cast<std::uint8_t>(i);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::uint32_t granted = ring->Begin(kTrianglesPerBatch, 1);
        for (std::uint32_t i = 0; i < granted; ++i)
            ring->Append(triangle);
        ring->End();
        bytes += static_cast<std::int64_t>(granted) * sizeof(triangle);
        device.ClearCalls();
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(bytes / static_cast<std::int64_t>(sizeof(triangle)));
    ring->Release();
}
BENCHMARK(BM_PrimitiveRingAppend);

// The baseline: the same triangles copied into a buffer of the ring's size.
void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<std::uint8_t> target(kRingVertices * 24);
    std::uint8_t triangle[72];
    for (std::uint32_t i = 0; i < sizeof(triangle); ++i)
        triangle[i] = static_cast<std::uint8_t>(i);
    std::size_t offset = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kTrianglesPerBatch; ++i) {
            if (offset + sizeof(triangle) > target.size())
                offset = 0;
            std::memcpy(target.data() + offset, triangle, sizeof(triangle));
            offset += sizeof(triangle);
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        bytes += kTrianglesPerBatch * sizeof(triangle);
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(bytes / static_cast<std::int64_t>(sizeof(triangle)));
}
BENCHMARK(BM_MemcpyBaseline);

} // namespace
