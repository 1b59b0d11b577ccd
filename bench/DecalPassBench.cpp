// The decal pass at level 3 and 1280 x 720 on llvmpipe: 200 visible spell
// circles (diffuse, normal and specular maps) on the floor of the light
// tests' room, through CDecalManager::RenderDecals over a G-buffer the
// renderer filled once. Beside it the same marking draws and screen quads
// issued straight to the device layer, with the states set by hand and every
// matrix, rectangle and constant gathered once beforehand; both wait for the
// card after each pass and the ratio is printed.
// Then the beam geometry: BuildGeometry of 500 links, per segment, beside the
// same vertices copied through the ring and drawn (what drawing alone costs)
// and a plain loop writing as many vertices into an array.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/DeviceReplay.h"
#include "bench/support/Timing.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Shader.h"
#include "engine/device/StateCacheResources.h"
#include "engine/device/Texture.h"
#include "engine/device/VertexFormat.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/RayInstance.h"
#include "engine/scene/effects/RayManager.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/lights/LightRoom.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bench::Seconds;
namespace Gfx = Platform::Gfx;
using namespace Engine;

// The window, the clipping of decal rectangles and the corners of the hand-made screen quad share
// this size, so both passes work on the same pixels.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kDecals = 200;
constexpr int kBeams = 500;
constexpr std::uint32_t kLevel = 3;

// Answers the render list's material calls without binding or restoring anything. The renderer
// keeps a pointer to it, so it has to stay alive until CDecalSetup's destructor unhooks it.
class CNoMaterials : public IRenderListMaterials {
public:
    std::int32_t BeginMaterial(const SRenderElemProperties&, bool) override { return 4; }
    void EndMaterial() override {}
    std::int32_t ApplyMaterial(CMultiMaterial*, CMultiMaterialInstance*, std::int32_t) override { return 4; }
    void RestoreMaterial(CMultiMaterial*) override {}
};

// Owns the scene both benchmarks run in. Start must succeed once; after that each measured pass is
// Begin, Pass, End in that order. The destructor also copes with a Start that stopped halfway.
class CDecalSetup {
public:
    // Returns false at the first piece that is missing and leaves what already exists to the
    // destructor.
    bool Start()
    {
        rasterizer = Bench::StartRasterizer(window, kWidth, kHeight);
        if (!rasterizer || !rasterizer->BeginScene())
            return false;
        rasterizer->BeginFrame();
        renderer = rasterizer->GetRenderer();
        decals = rasterizer->GetDecalManager();
        rays = rasterizer->GetRayManager();
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 0;
        settings.decalLevel = kLevel;
        if (!renderer || !decals || !rays || !renderer->Init(settings))
            return false;
        // Held at 0 while the room is drawn into the G-buffer below, and raised to kLevel only
        // when that frame is over.
        decals->SetOption(0);
        renderer->SetRenderListMaterials(&materials);
        rasterizer->GetEnvironmentManager()->fogType = 0;
        camera = std::make_unique<CCamera>(rasterizer);
        LightRoom::PlaceCamera(*camera);
        room = std::make_unique<LightRoom::CRoom>(rasterizer);
        if (!room->IsReady())
            return false;
        const std::int32_t handle = decals->Acquire("Decals/SpellCircle.def");
        if (handle == -1)
            return false;
        // Lays the decals out in 20 columns and 10 rows, x from -6 to 6 and z from -1 to 13. Decal
        // 25 is column 5 of row 1, at x = -2.84 and z = 0.56.
        for (int i = 0; i < kDecals; ++i) {
            CDecal* decal = decals->CreateDecal(handle, 0, LightRoom::kSceneStencil);
            if (!decal)
                break;
            CTransform transform;
            const float x = -6.0f + 12.0f * static_cast<float>(i % 20) / 19.0f;
            const float z = -1.0f + 14.0f * static_cast<float>(i / 20) / 9.0f;
            // The axis points straight down at the floor, and the angle grows by 0.3 with each
            // decal so that neighbours are not turned alike.
            CTransform::InitAxisAngle(transform, CVector3(x, 0.0f, z), CVector3(0.0f, -1.0f, 0.0f), 0.3f * i,
                                      CVector3(1.5f, 1.5f, 1.0f));
            decal->SetTransform(transform);
            placed.push_back(decal);
        }
        // The handle is needed only for creating decals. It is given back before the count is
        // checked, so a run that fell short releases it too.
        decals->Release(handle);
        if (placed.size() != kDecals)
            return false;
        // The G-buffer and its stencil, once.
        room->AddToFrame(*renderer);
        rasterizer->SetRenderTarget(nullptr);
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ResetFrame();
        decals->SetOption(kLevel);
        return true;
    }
    // Decals, room and camera go before the rasterizer they were made with is stopped. The
    // renderer is still null if Start failed early, hence the test; placed then simply holds fewer
    // decals or none.
    ~CDecalSetup()
    {
        for (CDecal* decal : placed)
            decal->Release();
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        room.reset();
        CCamera::ClearCurrentCamera();
        camera.reset();
        Bench::StopRasterizer();
    }
    // The G-buffer bound for the decals, the visible list filled.
    void Begin()
    {
        // Done again for every pass, because End closes the decal manager's frame.
        for (CDecal* decal : placed)
            decals->AddVisible(decal);
        rasterizer->SetStencilEnable(true);
        renderer->GetGBuffer()->BeginDecals(kLevel);
    }
    // The only part charged to the engine: Begin and End stay outside the clock.
    void Pass() { decals->RenderDecals(0, renderer->GetGBuffer()); }
    // Closes what Begin opened. Both the engine's pass and the device's must have run by now,
    // since they share the targets Begin bound.
    void End()
    {
        renderer->GetGBuffer()->EndDecals();
        rasterizer->SetStencilEnable(false);
        decals->EndFrame();
    }

    // Declared first and so destroyed last, well after the destructor body has stopped the
    // rasterizer that draws to it.
    TestSupport::CHeadlessWindow window;
    CRasterizer* rasterizer = nullptr;
    CRenderer* renderer = nullptr;
    CDecalManager* decals = nullptr;
    CRayManager* rays = nullptr;
    std::unique_ptr<CCamera> camera;
    std::unique_ptr<LightRoom::CRoom> room;
    // One reference for each decal, dropped in the destructor. CDeviceDecalPass takes the
    // definition from the first entry, so it needs a Start that succeeded.
    std::vector<CDecal*> placed;
    CNoMaterials materials;
};

// The same pass on the device alone.
class CDeviceDecalPass {
public:
    // Gathers everything Run needs, so that Run itself does no look-ups or matrix work. Matrices
    // and rectangles are copied as they stand: moving the camera or a decal afterwards would make
    // the two passes draw different things.
    bool Start(CDecalSetup& setup)
    {
        rasterizer = setup.rasterizer;
        device = rasterizer->GetDevice();
        CDecalManager& decals = *setup.decals;
        CCamera& camera = *setup.camera;
        CGBuffer& gbuffer = *setup.renderer->GetGBuffer();
        // Brings the camera's transform up to date before the view and world matrices are read;
        // both feed the constants of each decal.
        camera.EnsureWorldTransform();
        const CMatrix44& view = camera.GetViewMatrix();
        const CMatrix44& cameraWorld = camera.GetWorldMatrix();
        // The offsets 0, 12 and 20 follow SRayVertex: three floats of position, then two pairs of
        // texture coordinates, 28 bytes in all. Change one and the other has to follow.
        const Gfx::SVertexElement rayElements[] = {
            {0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0},
            {0, 12, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 0},
            {0, 20, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 1}};
        rayDeclaration = device->CreateVertexDeclaration(rayElements, 3);
        rasterizer->InvalidateScreenProjection();
        const CMatrix44 screen = rasterizer->GetScreenProjection();
        std::copy(screen.m, screen.m + 16, screenMatrix);
        MakeRayQuad(camera.GetFieldOfView(), camera.ComputeAspectRatio(), camera.GetFarPlane());

        // All the decals come from one handle, so the first one's definition supplies the textures
        // for the whole list.
        const CDecalDef* def = setup.placed[0]->GetDefinition();
        if (!def)
            return false;
        depthTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetDepth());
        normalTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetSpareNormal());
        diffuseTexture = Bench::ResolveSampled(*rasterizer, def->GetDiffuseTexture());
        bumpTexture = Bench::ResolveSampled(*rasterizer, def->GetNormalTexture());
        specularTexture = Bench::ResolveSampled(*rasterizer, def->GetSpecularTexture());
        // A shader that cannot be found becomes None here and is caught by the test at the end of
        // Start.
        auto ps = [&](std::int32_t handle) {
            const CShader* s = rasterizer->GetPixelShaderManager()->GetResource(handle);
            return s ? s->GetDeviceShader() : Gfx::ShaderId::None;
        };
        const CShader* vs = rasterizer->GetVertexShaderManager()->GetResource(decals.GetDeferredVertexShader());
        vertexShader = vs ? vs->GetDeviceShader() : Gfx::ShaderId::None;
        pixelShader = ps(decals.GetDeferredPixelShader(kLevel, 7));
        volumeVertices = decals.GetVolumeVertexBuffer()->GetDeviceBuffer();
        volumeIndices = decals.GetVolumeIndexBuffer()->GetDeviceBuffer();
        volumeDeclaration = decals.GetVolumeDeclaration()->GetDeviceDeclaration();

        const auto [w, h] = rasterizer->GetTextureManager()->GetTextureSize(def->GetDiffuseTexture());
        const CMatrix44 toTexture =
            CRasterizerStateCache::MakeScreenToTextureMatrix(static_cast<float>(w), static_cast<float>(h));
        const CMatrix44 viewProjection = camera.GetProjectionMatrix() * view;
        for (CDecal* decal : setup.placed) {
            SDecal d;
            decal->EnsureWorldTransform();
            const auto r = decal->GetScreenRect(camera, kWidth, kHeight);
            // The entries swap places in pairs and negative ones become 0, as for a decal reaching
            // past the screen's edge: {-5, 10, 90, 200} turns into {10, 0, 200, 90}.
            d.scissor = Gfx::SRect{std::max(r[1], 0), std::max(r[0], 0), std::max(r[3], 0), std::max(r[2], 0)};
            const CMatrix44 wvp = viewProjection * decal->GetWorldMatrix();
            std::copy(wvp.m, wvp.m + 16, d.volume);
            // 22 registers of four floats, so register n starts at c[4 * n]. Near and far planes
            // go to register 0, the colour to 4, the texture matrix to 12 to 15 and the axes to 16
            // to 18; the others stay zero.
            float c[22 * 4] = {};
            c[0] = camera.GetNearPlane();
            c[1] = camera.GetFarPlane();
            const CColor& color = decal->GetInstanceColor();
            c[16] = color.r, c[17] = color.g, c[18] = color.b, c[19] = color.a;
            // Read from the right: camera space to world, world to the decal's projection, and
            // that to texture coordinates.
            const CMatrix44 t = toTexture * decal->GetProjectionMatrix() * cameraWorld;
            std::copy(t.m, t.m + 16, c + 48);
            const CQuaternion& q = decal->GetWorldTransform().rotation;
            // The order is Z, X, Y, not X, Y, Z. The loop below turns each axis into view space
            // and gives it a register of its own, so the X axis, i = 1, lands in c[68] to c[71].
            const CVector3 axes[3] = {q.Rotate(CVector3(0, 0, 1)), q.Rotate(CVector3(1, 0, 0)), q.Rotate(CVector3(0, 1, 0))};
            for (int i = 0; i < 3; ++i) {
                CVector3 a;
                view.TransformDirection(a, axes[i]);
                c[64 + 4 * i] = a.x, c[65 + 4 * i] = a.y, c[66 + 4 * i] = a.z, c[67 + 4 * i] = 1.0f;
            }
            std::copy(std::begin(c), std::end(c), d.constants);
            list.push_back(d);
        }
        return rayDeclaration != Gfx::DeclarationId::None && pixelShader != Gfx::ShaderId::None &&
               vertexShader != Gfx::ShaderId::None;
    }
    // Only the ray declaration was created here. The shaders, buffers and volume declaration were
    // borrowed from the engine's objects and are not released. The device is null if Start never
    // ran.
    ~CDeviceDecalPass()
    {
        if (device && rayDeclaration != Gfx::DeclarationId::None)
            device->ReleaseVertexDeclaration(rayDeclaration);
    }

    // Expects the targets and stencil that CDecalSetup::Begin bound. States that hold for the
    // whole list are set once; those that differ between marking and shading are switched twice
    // for every decal.
    void Run()
    {
        using RS = Gfx::ERenderState;
        const auto op = [](Gfx::EStencilOp o) { return static_cast<std::uint32_t>(o); };
        const auto compare = [](Gfx::ECompare c) { return static_cast<std::uint32_t>(c); };
        device->SetRenderState(RS::FillMode, 0);
        device->SetRenderState(RS::CullMode, static_cast<std::uint32_t>(Gfx::ECull::None));
        device->SetRenderState(RS::AlphaBlendEnable, 1);
        device->SetRenderState(RS::SrcBlend, static_cast<std::uint32_t>(Gfx::EBlend::SrcAlpha));
        device->SetRenderState(RS::DestBlend, static_cast<std::uint32_t>(Gfx::EBlend::InvSrcAlpha));
        device->SetRenderState(RS::ScissorTestEnable, 1);
        device->SetRenderState(RS::StencilEnable, 1);
        device->SetRenderState(RS::StencilRef, 0);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        for (const SDecal& d : list) {
            device->SetScissorRect(d.scissor);
            // The box: bits 0-1 counted where a receiver's surface lies inside it.
            device->SetRenderState(RS::ColorWriteEnable, 0);
            // Marking must leave no trace but in the stencil, so colour writes are off for all
            // three targets, and depth is tested but not written.
            device->SetRenderState(RS::ColorWriteEnable1, 0);
            device->SetRenderState(RS::ColorWriteEnable2, 0);
            device->SetRenderState(RS::ZEnable, 1);
            device->SetRenderState(RS::ZWriteEnable, 0);
            device->SetRenderState(RS::ZFunc, compare(Gfx::ECompare::LessEqual));
            // With culling off, one draw covers both sides of the box, and each side counts where
            // it fails the depth test. A surface inside the box hides only the far side, leaving a
            // count; one in front hides both, and the raise and the drop cancel; one behind hides
            // neither.
            device->SetRenderState(RS::TwoSidedStencilMode, 1);
            device->SetRenderState(RS::StencilFail, op(Gfx::EStencilOp::Keep));
            device->SetRenderState(RS::StencilZFail, op(Gfx::EStencilOp::Decr));
            device->SetRenderState(RS::StencilPass, op(Gfx::EStencilOp::Keep));
            device->SetRenderState(RS::StencilFunc, compare(Gfx::ECompare::NotEqual));
            device->SetRenderState(RS::CcwStencilFail, op(Gfx::EStencilOp::Keep));
            device->SetRenderState(RS::CcwStencilZFail, op(Gfx::EStencilOp::Incr));
            device->SetRenderState(RS::CcwStencilPass, op(Gfx::EStencilOp::Keep));
            device->SetRenderState(RS::CcwStencilFunc, compare(Gfx::ECompare::NotEqual));
            // With a reference of 0 and NotEqual, only pixels carrying the scene's stencil bits
            // are counted. The write mask of 3 keeps the counting in bits 0 and 1 and leaves the
            // rest of the stencil value alone.
            device->SetRenderState(RS::StencilMask, LightRoom::kSceneStencil);
            device->SetRenderState(RS::StencilWriteMask, 3);
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, d.volume, 4);
            device->SetVertexDeclaration(volumeDeclaration);
            device->SetStreamSource(0, volumeVertices, 0, 28);
            device->SetIndices(volumeIndices);
            // Eight corners and twelve triangles, two for each face of the box.
            device->DrawIndexedPrimitive(Gfx::EPrimitive::TriangleList, 0, 0, 8, 0, 12);
            // The marked pixels shaded, their bits cleared.
            device->SetRenderState(RS::TwoSidedStencilMode, 0);
            device->SetRenderState(RS::ColorWriteEnable, Gfx::kColorWriteRed | Gfx::kColorWriteGreen |
                                                             Gfx::kColorWriteBlue);
            device->SetRenderState(RS::ColorWriteEnable1, Gfx::kColorWriteAll);
            device->SetRenderState(RS::ColorWriteEnable2, Gfx::kColorWriteRed | Gfx::kColorWriteGreen);
            // The quad is flat at z = 0 and is not meant to be hidden by the scene: the scissor
            // and the stencil alone choose its pixels.
            device->SetRenderState(RS::ZEnable, 0);
            device->SetRenderState(RS::StencilZFail, op(Gfx::EStencilOp::Keep));
            // The reference is still 0, so Replace clears the two counting bits of each pixel as
            // it is shaded. The next decal that overlaps it then starts from a clean count.
            device->SetRenderState(RS::StencilPass, op(Gfx::EStencilOp::Replace));
            // The test now looks at the count instead of the scene bits: a pixel marked 1 differs
            // from 0 and is shaded, an unmarked one is skipped.
            device->SetRenderState(RS::StencilMask, 3);
            device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, d.constants, 22);
            Bench::BindSampled(*device, 0, depthTexture);
            Bench::BindSampled(*device, 1, normalTexture);
            Bench::BindSampled(*device, 2, diffuseTexture);
            Bench::BindSampled(*device, 3, bumpTexture);
            Bench::BindSampled(*device, 4, specularTexture);
            // Takes the same four registers the box's matrix used, which is why both matrices are
            // sent again for every decal.
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, screenMatrix, 4);
            device->SetVertexDeclaration(rayDeclaration);
            device->DrawPrimitiveUP(Gfx::EPrimitive::TriangleList, 2, rayQuad, sizeof(SRayVertex));
        }
        // Only the scissor and the five textures are undone here; the benchmark resets the other
        // states through SetDefaultStates.
        device->SetRenderState(RS::ScissorTestEnable, 0);
        for (std::uint32_t stage = 0; stage < 5; ++stage)
            device->SetTexture(stage, Gfx::TextureId::None);
    }

private:
    // A corner in pixels, its place on the screen from 0 to 1, and the x and y of the view ray
    // through it. DrawPrimitiveUP takes its stride from this size.
    struct SRayVertex {
        float x, y, z, u0, v0, u1, v1;
    };
    // What differs from decal to decal, ready to send: four vertex registers for the box and 22
    // pixel registers for the shading.
    struct SDecal {
        Gfx::SRect scissor{};
        float volume[16];
        float constants[22 * 4];
    };

    // Builds two triangles over the whole screen. Half the height at the given distance is e, and
    // f is half the width: an angle of 90 degrees, an aspect of 16:9 and a distance of 100 give e
    // = 100 and f = 177.8. Screen y runs down while the ray's y runs up, so the top left corner
    // gets (-f, e).
    void MakeRayQuad(float fov, float aspect, float distance)
    {
        const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
        const float e = distance * std::tan(fov / 2.0f), f = e * aspect;
        const SRayVertex quad[6] = {{0, 0, 0, 0, 0, -f, e}, {w, 0, 0, 1, 0, f, e}, {w, h, 0, 1, 1, f, -e},
                                    {0, 0, 0, 0, 0, -f, e}, {w, h, 0, 1, 1, f, -e}, {0, h, 0, 0, 1, -f, -e}};
        std::copy(quad, quad + 6, rayQuad);
    }

    CRasterizer* rasterizer = nullptr;
    Gfx::IDevice* device = nullptr;
    Gfx::DeclarationId rayDeclaration = Gfx::DeclarationId::None;
    Gfx::DeclarationId volumeDeclaration = Gfx::DeclarationId::None;
    Gfx::ShaderId vertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId pixelShader = Gfx::ShaderId::None;
    Gfx::BufferId volumeVertices{};
    Gfx::BufferId volumeIndices{};
    Bench::SDeviceSampled depthTexture, normalTexture, diffuseTexture, bumpTexture, specularTexture;
    float screenMatrix[16] = {};
    SRayVertex rayQuad[6] = {};
    std::vector<SDecal> list;
};

void BM_DecalPassThroughEngineAndDevice(benchmark::State& state)
{
    CDecalSetup setup;
    if (!setup.Start()) {
        state.SkipWithError("no GL 3.3 context, pack or decal definition");
        return;
    }
    // Declared after the setup and so destroyed before it, while the device that has to release
    // the ray declaration still exists.
    CDeviceDecalPass bare;
    if (!bare.Start(setup)) {
        state.SkipWithError("device decal pass set-up failed");
        return;
    }
    CRasterizer* rasterizer = setup.rasterizer;
    double engineSeconds = 0.0, deviceSeconds = 0.0;
    for (auto _ : state) {
        setup.Begin();
        // Waits out the work Begin caused, so that it is not charged to the engine's pass.
        rasterizer->ForceSync();
        const double engine = Bench::SecondsSynced(*rasterizer, [&] { setup.Pass(); });
        // Runs in the same Begin and End as the engine's pass, over the same depth and normals,
        // and blends on top of what that pass wrote.
        deviceSeconds += Bench::SecondsSynced(*rasterizer, [&] { bare.Run(); });
        engineSeconds += engine;
        // Only the engine's time counts as the iteration's time; the device's reaches the output
        // through the report.
        state.SetIterationTime(engine);
        // Run set its states straight on the device, past the rasterizer, so the defaults are put
        // back before the engine goes on.
        rasterizer->SetDefaultStates();
        setup.End();
    }
    const Bench::SEngineAgainstDevice report = Bench::ReportEngineAgainstDevice(state, engineSeconds, deviceSeconds);
    std::printf("decal pass %ux%u, %d decals at level %u: engine %.3f ms, device %.3f ms, ratio %.3f\n", kWidth,
                kHeight, kDecals, kLevel, report.engineMs, report.deviceMs, report.ratio);
}
// The three seconds are filled by the engine's pass alone, as that is the time handed over by
// hand; the benchmark takes longer by the clock.
BENCHMARK(BM_DecalPassThroughEngineAndDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The vertices one beam wrote, read back from the ring after the card is done.
std::vector<SBeamVertex> CaptureBeam(CRasterizer& rasterizer, CRayManager& rays, CRayInstance& ray, std::uint32_t beam)
{
    std::vector<SBeamVertex> vertices;
    // Starts the ring afresh, so that the write offset after the build is the size of this one
    // beam and its data begins at 0.
    rays.EndFrame();
    CPrimitiveBuffer* ring = rays.GetBeamBuffer();
    ray.BuildGeometry(beam);
    rasterizer.ForceSync();
    const std::uint32_t bytes = ring->GetWriteOffset();
    Gfx::IDevice* device = rasterizer.GetDevice();
    // A beam that wrote nothing is not locked at all. That case and a failed lock both return an
    // empty list.
    const void* data = bytes ? device->LockBuffer(ring->GetDeviceBuffer(), 0, bytes, Gfx::kLockReadOnly) : nullptr;
    if (data) {
        vertices.resize(bytes / sizeof(SBeamVertex));
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(SBeamVertex));
        device->UnlockBuffer(ring->GetDeviceBuffer());
    }
    return vertices;
}

// Ready-made beam vertices through the ring with the batches, locks and draws
// BuildGeometry issues: what drawing costs with no geometry to work out.
void CopyBeam(CPrimitiveBuffer& ring, const std::vector<SBeamVertex>& vertices)
{
    // A segment is two triangles of three vertices each, with no vertices shared.
    const std::uint32_t n = static_cast<std::uint32_t>(vertices.size() / 6);
    std::uint32_t drawn = 0;
    while (drawn < n) {
        // Asks for all the triangles left but may be granted fewer, and then goes round again:
        // with 10 segments and 12 triangles granted, 6 are drawn and the next round asks for 8.
        // Less than one segment ends the loop, which otherwise would never advance.
        const std::uint32_t granted = ring.Begin(2 * (n - drawn), 2);
        if (granted < 2 || !ring.GetLockedPointer())
            break;
        const std::uint32_t segments = granted / 2;
        // The locked pointer stands for the start of the batch, so the target is the write
        // offset's distance from there, not the offset itself.
        std::memcpy(ring.GetLockedPointer() + (ring.GetWriteOffset() - ring.GetBatchStart()),
                    vertices.data() + 6 * drawn, segments * 6 * sizeof(SBeamVertex));
        ring.AdvanceWriteOffset(segments * 6u * static_cast<std::uint32_t>(sizeof(SBeamVertex)));
        ring.End();
        ring.Draw();
        drawn += segments;
    }
}

// Figures kept at their fastest round: BuildGeometry of every beam, and the
// same vertices copied through the same ring with the same draws, first as
// drawn, then with the scissor closed to one pixel so the card fills next to
// nothing and the build's own share (the first less the second) is not lost in
// the filling's noise; beside them a plain loop writing as many vertices into
// an array. Every frame starts on a fresh ring with the card idle and waits for
// it at its end, so no frame's drawing is charged to the next.
void BM_BeamGeometryPerSegment(benchmark::State& state)
{
    CDecalSetup setup;
    if (!setup.Start()) {
        state.SkipWithError("no GL 3.3 context or pack");
        return;
    }
    CRasterizer* rasterizer = setup.rasterizer;
    CRayManager* rays = setup.rays;
    const std::int32_t handle = rays->Acquire("Rays/Link.def");
    if (handle == -1) {
        state.SkipWithError("no Rays/Link.def");
        return;
    }
    std::vector<CRayInstance*> beams;
    // 25 columns and 20 rows. Each end lies (1, 1, 3) from its start, a length of 3.32, so the
    // beams all ask for the same amount of geometry.
    for (int i = 0; i < kBeams; ++i) {
        CRayInstance* ray = rays->CreateRay(handle, 0);
        if (!ray)
            break;
        const float x = -6.0f + 12.0f * static_cast<float>(i % 25) / 24.0f;
        ray->SetPosition(CVector3(x, 0.5f, -1.0f + 0.5f * static_cast<float>(i / 25)));
        ray->GetEndNode()->SetPosition(CVector3(x + 1.0f, 1.5f, 2.0f + 0.5f * static_cast<float>(i / 25)));
        ray->EnsureWorldTransform();
        beams.push_back(ray);
    }
    rays->Release(handle);
    // The beams' draws need some shaders bound; the material type binds them in a frame.
    rasterizer->SetVertexShader(setup.decals->GetForwardVertexShader());
    rasterizer->SetPixelShader(setup.decals->GetForwardPixelShader(0));
    // Both beams of the link: a length of about 3.3 at 3 and 8 a metre.
    std::vector<std::vector<SBeamVertex>> captured;
    std::uint64_t segments = 0;
    // One beam at a time, since CaptureBeam restarts the ring. The segment count comes from what
    // was read back, and the figures are divided by that rather than by an expected number.
    for (CRayInstance* ray : beams)
        for (std::uint32_t beam = 0; beam < 2; ++beam) {
            captured.push_back(CaptureBeam(*rasterizer, *rays, *ray, beam));
            segments += captured.back().size() / 6;
        }
    // Also keeps the divisions by the segment count at the end from dividing by zero.
    if (segments == 0) {
        state.SkipWithError("no beam vertices read back");
        return;
    }
    std::vector<SBeamVertex> plain(segments * 6);
    // Far above any real time, so that the first round replaces each of them.
    double engine = 1e30, copy = 1e30, closedEngine = 1e30, closedCopy = 1e30, loop = 1e30;
    auto engineFrame = [&] {
        for (CRayInstance* ray : beams) {
            ray->BuildGeometry(0);
            ray->BuildGeometry(1);
        }
        rasterizer->ForceSync();
    };
    auto copyFrame = [&] {
        for (const std::vector<SBeamVertex>& vertices : captured)
            CopyBeam(*rays->GetBeamBuffer(), vertices);
        rasterizer->ForceSync();
    };
    // The fresh ring and the wait come before the clock starts; the wait for the frame's own
    // drawing is inside the frame and is timed.
    auto timed = [&](auto& frame) {
        rays->EndFrame();
        rasterizer->ForceSync();
        return Seconds([&] { frame(); });
    };
    // The two frames of a pair take turns at going first.
    bool engineFirst = true;
    // Times one frame of each kind and keeps the fastest of both. Whichever goes first, the value
    // returned is the engine's.
    auto pair = [&](double& engineBest, double& copyBest) {
        double first = 0.0, second = 0.0;
        if (engineFirst) {
            first = timed(engineFrame);
            second = timed(copyFrame);
        } else {
            second = timed(copyFrame);
            first = timed(engineFrame);
        }
        engineBest = std::min(engineBest, first);
        copyBest = std::min(copyBest, second);
        return first;
    };
    SScissorRect pixel;
    pixel.bottom = 1;
    pixel.right = 1;
    for (auto _ : state) {
        state.SetIterationTime(pair(engine, copy));
        rasterizer->SetScissorRect(pixel);
        rasterizer->SetScissorEnable(true);
        // The difference is small beside the frames: more rounds of these.
        for (int round = 0; round < 4; ++round) {
            pair(closedEngine, closedCopy);
            // Four turns leave engineFirst as it was, and the single flip after the loop then
            // swaps the order for the next iteration's open pair. With an odd number of rounds the
            // two would cancel, and the open pair would always run in the same order.
            engineFirst = !engineFirst;
        }
        // Opened again before the next iteration, whose first pair has to fill the beams in full.
        rasterizer->SetScissorEnable(false);
        engineFirst = !engineFirst;
        loop = std::min(loop, Seconds([&] {
                            SBeamVertex* out = plain.data();
                            for (std::uint64_t s = 0; s < segments; ++s) {
                                const float t = static_cast<float>(s);
                                // Opaque alpha above the low 24 bits of the index, so the colour
                                // changes from segment to segment.
                                const std::uint32_t color = 0xFF000000u | static_cast<std::uint32_t>(s & 0xFFFFFFu);
                                for (int k = 0; k < 6; ++k)
                                    *out++ = SBeamVertex{t, 0.25f * k, 1.0f, color, t * 0.5f, (k & 1) ? 1.0f : 0.0f};
                            }
                            // Makes the array count as read, so the compiler cannot drop the
                            // writes being timed.
                            benchmark::DoNotOptimize(plain.data());
                            benchmark::ClobberMemory();
                        }));
    }
    // Released while the setup, and with it the rasterizer, is still up.
    for (CRayInstance* ray : beams)
        ray->Release();
    const double n = static_cast<double>(segments);
    // Both frames lock, copy and draw alike, so their difference is the working out of vertices.
    // The two minimums come from different frames and noise can turn the difference negative,
    // hence the floor of 0. For 5000 segments, 2.0 ms less 1.5 ms is 0.5 ms, or 100 ns a segment.
    const double build = std::max(closedEngine - closedCopy, 0.0);
    const double ratio = loop > 0.0 ? build / loop : 0.0;
    state.counters["engine_ns_per_segment"] = engine / n * 1e9;
    state.counters["drawn_ns_per_segment"] = copy / n * 1e9;
    state.counters["build_ns_per_segment"] = build / n * 1e9;
    state.counters["plain_ns_per_segment"] = loop / n * 1e9;
    state.counters["build_ratio"] = ratio;
    std::printf("beam geometry, %d links (%llu segments), a segment: BuildGeometry %.1f ns, the same vertices copied "
                "and drawn %.1f ns; scissored to a pixel %.1f and %.1f ns, so building %.1f ns; plain loop %.1f ns; "
                "building over the loop %.2f\n",
                kBeams, static_cast<unsigned long long>(segments), engine / n * 1e9, copy / n * 1e9,
                closedEngine / n * 1e9, closedCopy / n * 1e9, build / n * 1e9, loop / n * 1e9, ratio);
}
// The two seconds count only the open engine frames; the copies, the scissored rounds and the
// plain loop come on top.
BENCHMARK(BM_BeamGeometryPerSegment)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
