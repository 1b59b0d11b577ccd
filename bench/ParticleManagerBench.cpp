// 50 free-running effects of 400 live billboards each (20,000 particles) on
// llvmpipe at 256 x 256: the manager's SubmitAll (each effect's node
// submission, sort and render element), BuildRenderLists and the drawing of
// the blended list, in which the billboard renderer writes every quad into
// its ring and draws once per effect. Beside it, in the same run, the same
// vertices (written once beforehand) copied into a ring of the same kind and
// drawn with one bare draw per effect, in the state the list left. Both
// halves wait for the card (a one-pixel read) and are timed in alternating
// rounds, each kept at its fastest:
// - frame_ns, bare_ns: per particle, the whole frame and the bare draws;
// - submit_ns: per particle, SubmitAll and BuildRenderLists alone.

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "core/defs/DefNode.h"
#include "core/math/Random.h"
#include "engine/device/Buffers.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/ParticleRenderer.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Engine;
namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kSize = 256;
constexpr std::uint32_t kEffects = 50;
constexpr float kFrame = 1.0f / 30.0f;

// Endless emission into a full pool of long-lived, small, still particles.
const std::string kSystem = "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD "
                            "*MAX_PARTICLES 400 *EMIT_RATE 4000 *SRC_BLEND SRC_ALPHA *DST_BLEND ONE "
                            "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 1000 *START_SIZE_X 0.05 } } "
                            "{ *NAME CUBE *PARAMS { *CUBE_SIZE_X 0.8 *CUBE_SIZE_Y 0.8 *CUBE_SIZE_Z 0.8 } } } } } }";

void BM_FreeRunningEffectsBesideBareDraws(benchmark::State& state)
{
    TestSupport::CHeadlessWindow window;
    CRasterizer* rasterizer = Bench::StartRasterizer(window, kSize, kSize);
    CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    if (!renderer || !rasterizer->BeginScene()) {
        state.SkipWithError("no rasterizer");
        Bench::StopRasterizer();
        return;
    }
    rasterizer->BeginFrame();
    CParticleSystemManager* manager = rasterizer->GetParticleSystemManager();
    auto camera = std::make_unique<CCamera>(rasterizer);
    camera->SetFieldOfView(0.9f);
    camera->SetNearPlane(0.5f);
    camera->SetFarPlane(100.0f);
    camera->SetPosition(CVector3(0.0f, 0.0f, -14.0f));
    camera->Update(kFrame);
    camera->Apply();

    GetGlobalRandom().SetSeed(99);
    CParticleSystem* resource = manager->CreateResource(0);
    DefinitionBlock::CDefNodeRef root;
    root.LoadDefFromMemory("ParticleSystems/Bench.ps", kSystem.data(), kSystem.size(), -1);
    resource->SetName("ParticleSystems/Bench.ps");
    if (!resource->LoadDefinition(root)) {
        resource->Release();
        state.SkipWithError("the definition did not load");
        Bench::StopRasterizer();
        return;
    }
    const std::int32_t handle = manager->AddResource(resource);
    for (std::uint32_t i = 0; i < kEffects; ++i) {
        const CVector3 at(static_cast<float>(i % 10) * 1.6f - 7.2f, static_cast<float>(i / 10) * 1.6f - 3.2f, 0.0f);
        manager->SpawnParticleSystem(handle, 0, at, CVector3(1, 1, 1),
                                     CQuaternion(), CColor(1, 1, 1, 1), -1.0f);
    }
    for (int i = 0; i < 10; ++i)
        manager->Update(kFrame);
    std::uint32_t live = 0;
    for (std::uint32_t i = 0; i < manager->GetFreeRunningCount(); ++i)
        live += manager->GetFreeRunning(i)->GetParticleCount();

    // The bare side's vertices: what the billboard renderer writes for each effect.
    const CMatrix44& view = camera->GetWorldMatrix();
    const SBillboardAxes axes{view.GetColumn3(0).GetNormalized(), view.GetColumn3(1).GetNormalized(),
                              view.GetColumn3(2).GetNormalized(), CVector3(1, 0, 0), CVector3(0, 1, 0),
                              CVector3(0, 0, 1)};
    std::vector<std::vector<SParticleVertex>> vertices;
    for (std::uint32_t i = 0; i < manager->GetFreeRunningCount(); ++i) {
        auto* emitter = static_cast<CParticleEmitterInst*>(manager->GetFreeRunning(i)->GetRoot());
        const SParticleRenderParams params = GetRenderParams(emitter->GetParticleDefinition());
        CParticlePool& pool = *emitter->GetParticlePool();
        const SParticle* first = pool.CollectAndGetFirst();
        std::vector<SParticleVertex> quads(6u * pool.GetCount());
        for (std::uint32_t k = 0; k < pool.GetCount(); ++k)
            WriteBillboardQuad(first[k], axes, params, 0xFFFFFFFFu, &quads[6u * k]);
        vertices.push_back(std::move(quads));
    }
    CPrimitiveBuffer* bare = rasterizer->CreatePrimitiveBuffer(PRIM_TRIANGLE_LIST, kParticleVertexFormat,
                                                               kBillboardRingVertices);
    std::uint32_t pixel = 0;
    const Gfx::SRect one{0, 0, 1, 1};
    auto waitForCard = [&] { rasterizer->GetDevice()->ReadSurface(rasterizer->GetDefaultColorSurface(), one, &pixel, 4); };
    auto frame = [&] {
        rasterizer->AdvanceFrame();
        renderer->ResetFrame();
        manager->SubmitAll();
        renderer->BuildRenderLists();
        renderer->RenderList(RENDER_LIST_BLENDED);
        waitForCard();
        renderer->ResetFrame();
        manager->ResetRenderers();
    };
    auto bareDraws = [&] {
        for (const std::vector<SParticleVertex>& quads : vertices) {
            const std::uint32_t triangles = static_cast<std::uint32_t>(quads.size() / 3);
            if (bare->Begin(triangles, 2) != triangles || !bare->GetLockedPointer())
                continue;
            std::memcpy(bare->GetLockedPointer() + (bare->GetWriteOffset() - bare->GetBatchStart()), quads.data(),
                        quads.size() * sizeof(SParticleVertex));
            bare->AdvanceWriteOffset(static_cast<std::uint32_t>(quads.size() * sizeof(SParticleVertex)));
            bare->End();
            bare->Draw();
        }
        waitForCard();
        bare->Reset();
    };
    auto submitOnly = [&] {
        renderer->ResetFrame();
        manager->SubmitAll();
        renderer->BuildRenderLists();
        renderer->ResetFrame();
        manager->ResetRenderers();
    };

    double frameSeconds = 1e30, bareSeconds = 1e30, submitSeconds = 1e30;
    std::size_t elements = 0;
    bool firstFirst = true;
    for (auto _ : state) {
        Bench::Round(firstFirst, frameSeconds, bareSeconds, frame, bareDraws);
        firstFirst = !firstFirst;
        submitSeconds = std::min(submitSeconds, Bench::Seconds(submitOnly));
    }
    renderer->ResetFrame();
    manager->SubmitAll();
    renderer->BuildRenderLists();
    elements = renderer->GetRenderList(RENDER_LIST_BLENDED).Elements.size();
    renderer->ResetFrame();

    state.counters["live"] = live;
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["frame_ns"] = frameSeconds * 1e9 / std::max(live, 1u);
    state.counters["bare_ns"] = bareSeconds * 1e9 / std::max(live, 1u);
    state.counters["submit_ns"] = submitSeconds * 1e9 / std::max(live, 1u);
    state.counters["frame_over_bare"] = frameSeconds / bareSeconds;
    state.SetItemsProcessed(static_cast<std::int64_t>(live) * static_cast<std::int64_t>(state.iterations()));

    bare->Release();
    manager->DestroyAll();
    manager->Release(handle);
    camera.reset();
    rasterizer->UnbindAll();
    Bench::StopRasterizer();
}
BENCHMARK(BM_FreeRunningEffectsBesideBareDraws)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
