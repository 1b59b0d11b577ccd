// Material begin and end over 1,000 groups of typical flags on the GL
// device, beside the same device work (shaders, states, textures and
// constant uploads) done straight on the rasterizer. Every variant the groups use is compiled
// before timing. Run from the build tree (it reads the built content).

#include "bench/support/BenchRasterizer.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/renderer/MaterialType.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using namespace Engine;

struct SGroup {
    std::uint32_t type, flags, mask, source, dest, depth;
};

// Opaque deferred geometry mostly, some alpha-tested and two-sided, a few
// additive and blended effects, as a sorted frame gives them.
const SGroup kKinds[] = {
    {MATERIAL_TYPE_DEFERRED, 0, 0x7, 1, 0, 3},        {MATERIAL_TYPE_DEFERRED, 0x200, 0x3, 1, 0, 3},
    {MATERIAL_TYPE_DEFERRED, 0x18, 0x1, 1, 0, 3},     {MATERIAL_TYPE_DEFERRED_ADD, 0x6, 0x10, 1, 1, 3},
    {MATERIAL_TYPE_FORWARD, 0x60, 0x1, 4, 5, 3},      {MATERIAL_TYPE_FORWARD_SOLID, 0x800, 0x5, 1, 0, 3},
    {MATERIAL_TYPE_ZFILL, 0, 0, 1, 0, 3},             {MATERIAL_TYPE_FORWARD, 0xE0, 0x1, 1, 1, 3},
};
constexpr int kGroups = 1000;

// The constant uploads of a type's Bind, register ranges in its order.
struct SUpload {
    bool vertex;
    std::uint32_t reg, count;
};
const std::vector<SUpload> kNoUploads;
const std::vector<SUpload> kDeferredAddUploads = {{true, 70, 4}, {false, 0, 4}, {false, 4, 1}, {false, 5, 1}};
const std::vector<SUpload> kForwardUploads = {{true, 70, 4}, {true, 74, 1}, {true, 75, 1}, {true, 76, 1},
                                              {false, 0, 4}, {false, 4, 1}, {false, 5, 1}};
const std::vector<SUpload> kForwardSolidUploads = {{true, 70, 1},  {true, 71, 1},  {true, 72, 1},  {false, 0, 1},
                                                   {false, 1, 4},  {false, 5, 1},  {false, 6, 1},  {false, 7, 1},
                                                   {false, 8, 1},  {false, 9, 1},  {false, 10, 1}, {false, 11, 1}};

// The sampler stages a type binds and its uploads.
struct STypeWork {
    std::uint32_t textureStages;
    const std::vector<SUpload>* uploads;
};
STypeWork WorkOf(std::uint32_t type)
{
    switch (type) {
    case MATERIAL_TYPE_DEFERRED_ADD: return {6, &kDeferredAddUploads};
    case MATERIAL_TYPE_FORWARD: return {3, &kForwardUploads};
    case MATERIAL_TYPE_FORWARD_SOLID: return {3, &kForwardSolidUploads};
    default: return {1, &kNoUploads}; // Deferred and ZFill: the dissolve texture
    }
}

struct SFixture {
    TestSupport::CHeadlessWindow window;
    CRasterizer* rasterizer = nullptr;
    CMaterialTypesManager* types = nullptr;
    std::vector<SGroup> groups;
    // What each group's begin binds, for the straight path.
    struct SDirect {
        std::int32_t vertexShader, pixelShader;
        std::int32_t textures[8];
        STypeWork work;
    };
    std::vector<SDirect> direct;

    SFixture()
    {
        rasterizer = Bench::StartRasterizer(window, 320, 240);
        if (!rasterizer)
            return;
        types = rasterizer->GetMaterialTypesManager();
        std::uint32_t seed = 12345;
        for (int i = 0; i < kGroups; ++i) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t r = (seed >> 16) % 16;
            groups.push_back(kKinds[r < 6 ? 0 : r < 8 ? 1 : r < 10 ? 2 : r - 7 < 8 ? (r - 7) : 7]);
        }
        rasterizer->BeginScene();
        rasterizer->SetDefaultStates();
        for (const SGroup& g : groups) {
            types->BeginMaterial(g.type, g.flags, g.mask, g.source, g.dest, g.depth, false);
            SDirect d{rasterizer->GetVertexShader(), rasterizer->GetPixelShader(), {}, WorkOf(g.type)};
            for (std::uint32_t stage = 0; stage < 8; ++stage)
                d.textures[stage] = rasterizer->GetTexture(stage);
            direct.push_back(d);
            types->EndMaterial();
        }
    }
    ~SFixture()
    {
        if (rasterizer) {
            rasterizer->EndScene();
            rasterizer->UnbindAll();
        }
        Bench::StopRasterizer();
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_BeginEndMaterial(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.types) {
        state.SkipWithError("no rasterizer");
        return;
    }
    for (auto _ : state) {
        for (const SGroup& g : f.groups) {
            benchmark::DoNotOptimize(f.types->BeginMaterial(g.type, g.flags, g.mask, g.source, g.dest, g.depth, false));
            f.types->EndMaterial();
        }
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}

// The same device work by hand: the states of the flags saved, set and put
// back, the shaders and textures each group's begin bound, the z-fill's
// colour masks and the same constant uploads (register ranges and counts as
// the types make them; the values cost nothing on the device).
void BM_StraightOnTheRasterizer(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.types) {
        state.SkipWithError("no rasterizer");
        return;
    }
    CRasterizer& r = *f.rasterizer;
    static const CMatrix44 kValues;
    for (auto _ : state) {
        for (std::size_t i = 0; i < f.groups.size(); ++i) {
            const SGroup& g = f.groups[i];
            const SFixture::SDirect& d = f.direct[i];
            const bool depth = (g.flags & 0xC0) || g.depth != 3;
            const std::uint32_t source = r.GetBlendSource(), dest = r.GetBlendDest();
            const bool alpha = r.GetAlphaTest();
            const std::uint8_t reference = r.GetAlphaRef();
            const std::uint32_t cull = r.GetCullMode();
            const bool test = r.GetDepthTest(), write = r.GetDepthWrite();
            const std::uint32_t function = r.GetDepthFunction();
            if (g.flags & 0x20)
                r.SetBlendFunc(g.source, g.dest);
            if (g.flags & 0x110)
                r.SetAlphaTest(true, 128);
            if (g.flags & 0x8)
                r.SetCullMode(0);
            if (depth)
                r.SetDepthState(true, !(g.flags & 0x40), (g.flags & 0x80) ? 7 : g.depth);
            r.SetVertexShader(d.vertexShader);
            r.SetPixelShader(d.pixelShader);
            for (std::uint32_t stage = 0; stage < d.work.textureStages; ++stage)
                r.SetTexture(stage, d.textures[stage]);
            for (const SUpload& u : *d.work.uploads) {
                if (u.vertex)
                    r.SetVSConstants(u.reg, kValues.m, u.count);
                else
                    r.SetPSConstants(u.reg, kValues.m, u.count);
            }
            std::uint32_t masks[4];
            if (g.type == MATERIAL_TYPE_ZFILL)
                for (std::uint32_t target = 0; target < 4; ++target) {
                    masks[target] = r.GetColorWriteMask(target);
                    r.SetColorWriteMask(target, 0);
                }
            if (g.type == MATERIAL_TYPE_ZFILL)
                for (std::uint32_t target = 0; target < 4; ++target)
                    r.SetColorWriteMask(target, masks[target]);
            if (depth)
                r.SetDepthState(test, write, function);
            if (g.flags & 0x8)
                r.SetCullMode(cull);
            if (g.flags & 0x110)
                r.SetAlphaTest(alpha, reference);
            if (g.flags & 0x20)
                r.SetBlendFunc(source, dest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}

BENCHMARK(BM_BeginEndMaterial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StraightOnTheRasterizer)->Unit(benchmark::kMicrosecond);

} // namespace
