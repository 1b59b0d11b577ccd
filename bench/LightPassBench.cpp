// The deferred light pass of the light tests' room at 1280 x 720 on llvmpipe:
// 64 point lights (stencil volume and screen quad each) and one directional
// light shadowed at shadow quality 1 (three cascades of the boxes, the mask
// pass, the light's quad), through CLightManager::RenderLights over a
// G-buffer the renderer filled once, with the SSAO layer's result (its
// white default, SSAO being off) at stage 4 as the frame hands it on.
// Beside it the same passes issued straight to the device layer: the same
// shaders, targets, constants, volumes, caster draws and quads, with the
// states set by hand and every matrix and rectangle gathered once beforehand. Both wait for the card
// after each pass; prints how many pixels of the two light targets differ
// and the ratio. Both bind every stage their shaders read: a stage left
// as the states before left it (its filters, anisotropy) would make one
// side's sampling cheaper or dearer than the other's.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/DeviceReplay.h"
#include "bench/support/Timing.h"
#include "engine/device/Buffers.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Shader.h"
#include "engine/device/StateCacheResources.h"
#include "engine/device/Texture.h"
#include "engine/device/VertexFormat.h"
#include "engine/pipeline/filters/Filter.h"
#include "engine/pipeline/layers/DeferredSSAO.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/PointLight.h"
#include "engine/pipeline/lights/ShadowMask.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/lights/LightRoom.h"
#include "tests/support/HeadlessWindow.h"
#include "engine/scene/effects/DecalManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Bench::Seconds;
namespace Gfx = Platform::Gfx;
using namespace Engine;

// Lights one room twice and compares both cost and picture. CLightSetup builds the scene, fills
// the G-buffer once and runs the engine's pass; CDeviceLightPass::Start then runs that pass once
// more to gather its matrices and resolves the engine's handles to device ids, which Run replays.
// Both draw into the same light target over the same depth and stencil, so a result has to be read
// back before the other side runs. Run also bypasses the rasterizer, so the benchmark unbinds
// everything before it and restores the default states after it.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kPointLights = 64;
constexpr std::uint32_t kShadowQuality = 1;
constexpr std::uint32_t kLightQuality = 1;

// Stands in for the material system: each hook returns a fixed number or does nothing, so the
// render lists can be drawn without material resources.
class CNoMaterials : public IRenderListMaterials {
public:
    std::int32_t BeginMaterial(const SRenderElemProperties&, bool) override { return 4; }
    void EndMaterial() override {}
    std::int32_t ApplyMaterial(CMultiMaterial*, CMultiMaterialInstance*, std::int32_t) override { return 4; }
    void RestoreMaterial(CMultiMaterial*) override {}
};

// The room whose caster draws keep the matrices they were drawn with, so
// that the device pass can draw the same casters into the same cells.
class CGatheringRoom : public LightRoom::CRoom {
public:
    using CRoom::CRoom;
    struct SCasterDraw {
        float worldView[16];
        float projection[16];
        SViewport viewport;
    };
    // The base draws first, and the matrices and viewport it drew with are then read back from the
    // rasterizer. One entry is kept per draw, so a caster drawn into several cascades appears once
    // for each. With gathering off only the flag test is added to the engine's timed pass.
    void RenderShadowPart(std::uint32_t mesh, std::uint32_t part) override
    {
        CRoom::RenderShadowPart(mesh, part);
        if (!gathering)
            return;
        CRasterizer* r = Engine::GetRasterizer();
        SCasterDraw draw;
        std::copy(r->GetViewWorld().m, r->GetViewWorld().m + 16, draw.worldView);
        std::copy(r->GetProjection().m, r->GetProjection().m + 16, draw.projection);
        draw.viewport = r->GetViewport();
        draws.push_back(draw);
    }

    bool gathering = false;
    std::vector<SCasterDraw> draws;
};

// Owns the window, the engine objects and the scene. Start may stop half-way and return false; the
// destructor copes with that by testing the pointers it uses.
class CLightSetup {
public:
    bool Start()
    {
        rasterizer = Bench::StartRasterizer(window, kWidth, kHeight);
        if (!rasterizer || !rasterizer->BeginScene())
            return false;
        rasterizer->BeginFrame();
        renderer = rasterizer->GetRenderer();
        lights = rasterizer->GetLightManager();
        SGraphicsSettings settings;
        settings.lightLevel = kLightQuality;
        settings.ssaoLevel = 0;
        settings.decalLevel = 0;
        // The conditions run from left to right and stop at the first failure, so the qualities
        // are set only on a renderer that was initialised.
        if (!renderer || !lights || !renderer->Init(settings) || !lights->SetLightQuality(kLightQuality) ||
            !lights->SetShadowQuality(kShadowQuality))
            return false;
        rasterizer->GetDecalManager()->SetOption(0);
        renderer->SetRenderListMaterials(&materials);
        rasterizer->GetEnvironmentManager()->fogType = 0;
        camera = std::make_unique<CCamera>(rasterizer);
        LightRoom::PlaceCamera(*camera);
        room = std::make_unique<CGatheringRoom>(rasterizer);
        // The casters keep a pointer to the room, which is why they are destroyed before it.
        casters = std::make_unique<LightRoom::CRoomCasters>(rasterizer, room.get());
        if (!room->IsReady())
            return false;
        for (int i = 0; i < kPointLights; ++i) {
            CLight* light = lights->CreateLightNode(LIGHT_POINT, 0, 0);
            if (!light)
                return false;
            // An 8 by 8 grid over x from -6 to 6 and z from -1 to 13, with height, radius and
            // colour cycling at different periods. Light 10 is in column 2, row 1: about (-2.57,
            // 1.1, 1) with radius 3.5.
            const float x = -6.0f + 12.0f * static_cast<float>(i % 8) / 7.0f;
            const float z = -1.0f + 14.0f * static_cast<float>(i / 8) / 7.0f;
            light->SetPosition(CVector3(x, 0.8f + 0.3f * static_cast<float>(i % 3), z));
            light->SetRadius(2.5f + 0.5f * static_cast<float>(i % 4));
            light->SetColor(CColor(0.4f + 0.6f * static_cast<float>(i % 2), 0.6f, 1.0f - 0.1f * (i % 5), 1.0f));
            light->SetIntensity(0.6f);
            light->Update(0.0f);
            pointLights.push_back(light);
        }
        sun = static_cast<CDirectionalLight*>(lights->CreateLightNode(LIGHT_DIRECTIONAL, 0, 0));
        if (!sun)
            return false;
        sun->SetCastShadows(true);
        sun->SetDirection(CVector3(0.5f, -1.0f, 0.6f));
        sun->SetIntensity(0.8f);
        sun->Update(0.0f);

        // The G-buffer and its stencil, once; the light pass leaves both as it found them.
        room->AddToFrame(*renderer);
        rasterizer->SetRenderTarget(nullptr);
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        // Copied before ResetFrame ends the frame these bounds belong to; each later pass is given
        // the same copy.
        casterBounds = renderer->GetShadowCasterBounds();
        renderer->ResetFrame();
        const auto* ssao = static_cast<const CDeferredSSAO*>(renderer->GetLayer(LAYER_SSAO));
        // The pass needs an occlusion texture even with SSAO off, so -1 makes the set-up fail.
        occlusion = ssao ? ssao->GetResultTexture() : -1;
        return occlusion != -1;
    }
    ~CLightSetup()
    {
        if (renderer) {
            // Teardown runs against the order of creation. The frame lists are emptied first,
            // because they may refer to the lights and casters destroyed next, and the rasterizer
            // stops last because the rest was made from it.
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        if (lights)
            lights->ResetFrame();
        for (CLight* light : pointLights)
            light->Release();
        if (sun)
            sun->Release();
        casters.reset();
        room.reset();
        CCamera::ClearCurrentCamera();
        camera.reset();
        Bench::StopRasterizer();
    }

    CFrameBuffer* Scratch(std::uint32_t i) const
    {
        return renderer->GetTargetFrameBuffer(i == 0 ? FRAME_TEMP_1 : i == 1 ? FRAME_HALF_1 : FRAME_OCT_1);
    }
    // The light pass as the deferred frame runs it, into the light target.
    void Pass()
    {
        // ResetFrame at the end of the pass empties the visible lights and their casters, so they
        // have to be added again each time.
        for (CLight* light : pointLights)
            lights->AddVisibleLight(light);
        lights->AddVisibleLight(sun);
        sun->AddShadowCaster(casters.get());
        CLightPrePassBuffer* buffer = renderer->GetLightPrePassBuffer();
        rasterizer->SetRenderTarget(buffer->GetSingleFrameBuffer());
        // Only the colour is cleared. The depth and stencil written with the G-buffer decide where
        // the lights fall and have to last for all later passes.
        rasterizer->Clear(CColor(0, 0, 0, 0), true, false, false);
        rasterizer->SetStencilEnable(true);
        lights->RenderLights(renderer->GetGBuffer(), occlusion, casterBounds, true, Scratch(0), Scratch(1), Scratch(2));
        rasterizer->SetStencilEnable(false);
        rasterizer->SetRenderTarget(nullptr);
        lights->ResetFrame();
    }

    TestSupport::CHeadlessWindow window;
    CRasterizer* rasterizer = nullptr;
    CRenderer* renderer = nullptr;
    CLightManager* lights = nullptr;
    std::unique_ptr<CCamera> camera;
    std::unique_ptr<CGatheringRoom> room;
    std::unique_ptr<LightRoom::CRoomCasters> casters;
    std::vector<CLight*> pointLights;
    CDirectionalLight* sun = nullptr;
    CBoundingBox casterBounds;
    std::int32_t occlusion = -1;
    CNoMaterials materials;
};

// The same pass on the device alone.
class CDeviceLightPass {
public:
    // Gathers once all that Run needs, so that Run does no look-ups or matrix work. The scene must
    // be complete and must not change afterwards, since matrices, rectangles and colours are
    // copied. Returns false if no caster was drawn or a needed resource is missing.
    bool Start(CLightSetup& setup)
    {
        rasterizer = setup.rasterizer;
        device = rasterizer->GetDevice();
        CLightManager& lights = *setup.lights;
        CCamera& camera = *setup.camera;
        CGBuffer& gbuffer = *setup.renderer->GetGBuffer();
        CShadowMask& mask = *lights.GetShadowMask();
        const CMatrix44& view = camera.GetViewMatrix();
        camera.EnsureWorldTransform();
        const CMatrix44& cameraWorld = camera.GetWorldMatrix();
        const float nearPlane = camera.GetNearPlane();
        const float farPlane = camera.GetFarPlane();

        // One engine pass with the caster draws gathered: the cascades' matrices.
        setup.room->gathering = true;
        // Besides the caster draws, this pass leaves the sun's cascade scales, offsets and split
        // distances up to date for the mask constants further down.
        setup.Pass();
        setup.room->gathering = false;
        casterDraws = setup.room->draws;
        // Without casters the shadow part of the replay would be empty and the comparison unfair.
        if (casterDraws.empty())
            return false;

        // Must match SRayVertex: three floats of position and two pairs of coordinates, at bytes
        // 0, 12 and 20.
        const Gfx::SVertexElement rayElements[] = {
            {0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0},
            {0, 12, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 0},
            {0, 20, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 1}};
        // The layout the room's cube is drawn with: position, normal and texture coordinates at
        // bytes 0, 12 and 24.
        const Gfx::SVertexElement boxElements[] = {
            {0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0},
            {0, 12, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Normal, 0},
            {0, 24, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 0}};
        rayDeclaration = device->CreateVertexDeclaration(rayElements, 3);
        boxDeclaration = device->CreateVertexDeclaration(boxElements, 3);
        depthSurface = rasterizer->GetDefaultDepthSurface();

        CLightPrePassBuffer* buffer = setup.renderer->GetLightPrePassBuffer();
        rasterizer->SetRenderTarget(buffer->GetSingleFrameBuffer());
        // The screen projection depends on the bound target. It is invalidated here so that it is
        // computed for the light target, and again after unbinding so that this one is not reused
        // for another target.
        rasterizer->InvalidateScreenProjection();
        const CMatrix44 screen = rasterizer->GetScreenProjection();
        std::copy(screen.m, screen.m + 16, screenMatrix);
        rasterizer->SetRenderTarget(nullptr);
        rasterizer->InvalidateScreenProjection();

        // These three turn an engine handle into a device id, or None when the resource is not
        // there.
        auto surface = [&](std::int32_t handle) {
            const CTexture* t = rasterizer->GetTextureManager()->GetResource(handle);
            return t ? t->GetColorSurface() : Gfx::SurfaceId::None;
        };
        auto vs = [&](std::int32_t handle) {
            const CShader* s = rasterizer->GetVertexShaderManager()->GetResource(handle);
            return s ? s->GetDeviceShader() : Gfx::ShaderId::None;
        };
        auto ps = [&](std::int32_t handle) {
            const CShader* s = rasterizer->GetPixelShaderManager()->GetResource(handle);
            return s ? s->GetDeviceShader() : Gfx::ShaderId::None;
        };
        lightSurface = surface(buffer->GetFirstTarget());
        maskSurface = surface(mask.GetMaskTexture());
        SStateCacheTexture shadow;
        // The shadow map goes through the state cache's resources because the replay needs its
        // depth surface as well as its colour surface.
        if (!rasterizer->GetTextureManager()->GetStateResources()->ResolveTexture(lights.GetShadowMapTexture(),
                                                                                  shadow))
            return false;
        shadowColorSurface = shadow.colorSurface;
        shadowDepthSurface = shadow.depthSurface;
        materialTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetMaterialProps());
        normalTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetNormal());
        depthTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetDepth());
        attenuationTexture = Bench::ResolveSampled(*rasterizer, lights.GetAttenuationTexture());
        occlusionTexture = Bench::ResolveSampled(*rasterizer, setup.occlusion);
        maskTexture = Bench::ResolveSampled(*rasterizer, mask.GetMaskTexture());
        shadowTexture = Bench::ResolveSampled(*rasterizer, lights.GetShadowMapTexture());
        noiseTexture = Bench::ResolveSampled(*rasterizer, rasterizer->GetTextureManager()->GetNoiseTexture());
        indexCube = Bench::ResolveSampled(*rasterizer, mask.GetIndexCube());
        scratchTexture = Bench::ResolveSampled(*rasterizer, CFilter::GetColorTexture(setup.Scratch(2)));
        lightVertexShader = vs(lights.GetLightVertexShader());
        // Variant 0 is the plain point light; the sun takes the shadow variant, which reads the
        // mask.
        pointShader = ps(lights.GetLightPixelShader(kLightQuality, LIGHT_POINT, 0));
        sunShader = ps(lights.GetLightPixelShader(kLightQuality, LIGHT_DIRECTIONAL, CLightManager::kVariantShadow));
        maskShader = ps(mask.GetShadowShader(kShadowQuality, LIGHT_DIRECTIONAL));
        casterVertexShader = vs(lights.GetShadowMapVertexShader(0));
        casterPixelShader = ps(lights.GetShadowMapPixelShader(0));
        sphereVertices = lights.GetVolumeVertexBuffer(LIGHT_POINT)->GetDeviceBuffer();
        sphereIndices = lights.GetVolumeIndexBuffer(LIGHT_POINT)->GetDeviceBuffer();
        sphereIndexCount = lights.GetVolumeIndexBuffer(LIGHT_POINT)->GetIndexCount();
        volumeDeclaration = lights.GetVolumeDeclaration()->GetDeviceDeclaration();
        MakeRayQuad(camera.GetFieldOfView(), camera.ComputeAspectRatio(), farPlane);
        cube = setup.room->GetCube();
        cellSize = lights.GetDirectionalShadowSize();

        // Matrices apply from right to left: world to view, then to clip space. Each light's
        // volume matrix goes on the far right below.
        const CMatrix44 viewProjection = camera.GetProjectionMatrix() * view;
        for (CLight* light : setup.pointLights) {
            SPointLight p;
            SScreenRect rect;
            light->GetScissorRect(camera, kWidth, kHeight, rect);
            p.scissor = Gfx::SRect{static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top),
                                   static_cast<std::int32_t>(rect.right), static_cast<std::int32_t>(rect.bottom)};
            const CMatrix44 wvp = viewProjection * light->GetLightVolumeMatrix();
            std::copy(wvp.m, wvp.m + 16, p.volume);
            const CColor& c = light->GetColor();
            const float s = light->GetIntensity() * light->GetFlickerFactor() * lights.GetLightScale();
            // These 24 floats fill registers 0 to 5: the planes in 0, zeros up to 3, and the
            // scaled colour twice in 4 and 5. The 12 light floats follow in registers 6 to 8,
            // making the 9 that Run uploads.
            const float constants[] = {nearPlane, farPlane, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       c.r * s, c.g * s, c.b * s, c.a * s, c.r * s, c.g * s, c.b * s, c.a * s};
            std::copy(std::begin(constants), std::end(constants), p.constants);
            const CVector3 at = view.TransformPoint(light->GetWorldPosition());
            const float range = light->GetRadius();
            // The two terms built from this map depth 0.1 to 0 and the light's range to 1 after
            // the division by depth. A range of 2.5 gives 1.0417 and -0.1042: at 2.5 that is 2.5 /
            // 2.5 = 1. The lower limit of 0.2 keeps the divisor at 0.1 or more.
            const float far = std::max(range, 0.2f);
            const float lightConstants[12] = {at.x, at.y, at.z, range, far / (far - 0.1f),
                                              -(0.1f * far) / (far - 0.1f), 0, 1, 1, 1, 1, 1};
            std::copy(std::begin(lightConstants), std::end(lightConstants), p.constants + 24);
            points.push_back(p);
        }

        CDirectionalLight& sun = *setup.sun;
        const CColor& c = sun.GetColor();
        const float s = sun.GetIntensity() * sun.GetFlickerFactor() * lights.GetLightScale();
        CVector3 towards;
        // The direction is negated to point towards the sun, and turned into view space as a
        // direction, without the camera's position.
        view.TransformDirection(towards, -sun.GetLightDirection());
        const float sunConstants[32] = {nearPlane, farPlane, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        c.r * s, c.g * s, c.b * s, c.a * s, c.r * s, c.g * s, c.b * s, c.a * s,
                                        towards.x, towards.y, towards.z, 1, 1, 1, 1, 1};
        // The local array hides the member of the same name, hence this->.
        std::copy(std::begin(sunConstants), std::end(sunConstants), this->sunConstants);
        const auto [mapWidth, mapHeight] = rasterizer->GetTextureManager()->GetTextureSize(lights.GetShadowMapTexture());
        float m[16 * 4] = {nearPlane, farPlane, kWidth * 0.25f, kHeight * 0.25f,
                           1.0f / static_cast<float>(mapWidth), 1.0f / static_cast<float>(mapHeight), 0, 1,
                           towards.x, towards.y, towards.z, 1};
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Each cascade fills one register in three groups: scales in 3 to 5, offsets in 7 to
            // 9, atlas placement in 11 to 13. Cascade 1 therefore writes floats 16, 32 and 48.
            // Registers 6, 10 and 14 stay zero, and the split distances go into 15.
            std::copy(sun.cascadeScales[i], sun.cascadeScales[i] + 4, m + 4 * (3 + i));
            std::copy(sun.cascadeOffsets[i], sun.cascadeOffsets[i] + 4, m + 4 * (7 + i));
            std::copy(sun.cascadeAtlas[i], sun.cascadeAtlas[i] + 4, m + 4 * (11 + i));
        }
        m[60] = sun.splitDistances[0];
        m[61] = sun.splitDistances[1];
        m[62] = sun.splitDistances[2];
        m[63] = 0.0f;
        std::copy(std::begin(m), std::end(m), maskConstants);
        // Takes a view-space position to the world and then into the light's orientation, so the
        // mask shader can start from what it rebuilds from depth.
        const CMatrix44 toLight = sun.lightViewRotation * cameraWorld;
        std::copy(toLight.m, toLight.m + 16, maskMatrix);
        return rayDeclaration != Gfx::DeclarationId::None && boxDeclaration != Gfx::DeclarationId::None &&
               pointShader != Gfx::ShaderId::None && maskShader != Gfx::ShaderId::None;
    }
    // Releases only the two declarations created here; the other ids belong to engine objects. The
    // rasterizer must still be running, so this object has to go before the CLightSetup.
    ~CDeviceLightPass()
    {
        for (Gfx::DeclarationId declaration : {rayDeclaration, boxDeclaration})
            if (device && declaration != Gfx::DeclarationId::None)
                device->ReleaseVertexDeclaration(declaration);
    }

    // Replays the engine's pass in the same order: clear, 64 point lights, shadow map, mask, sun.
    // It sets the states it depends on itself and leaves them changed, so the caller has to
    // restore the rasterizer's defaults.
    void Run()
    {
        using RS = Gfx::ERenderState;
        const auto stencilOp = [](Gfx::EStencilOp op) { return static_cast<std::uint32_t>(op); };
        const auto compare = [](Gfx::ECompare c) { return static_cast<std::uint32_t>(c); };
        device->SetDepthStencilSurface(depthSurface);
        device->SetRenderState(RS::FillMode, 0);
        device->SetRenderState(RS::CullMode, static_cast<std::uint32_t>(Gfx::ECull::None));
        device->SetRenderState(RS::AlphaBlendEnable, 0);
        Targets(lightSurface);
        Viewport(0, 0, kWidth, kHeight);
        // The scissor test is off for the clear, which would otherwise reach only the last
        // rectangle, and then on for the lights.
        device->SetRenderState(RS::ScissorTestEnable, 0);
        device->Clear(Gfx::kClearTarget, 0, 1.0f, 0);
        device->SetRenderState(RS::ScissorTestEnable, 1);
        device->SetRenderState(RS::StencilEnable, 1);
        // Zero serves twice: as the value the counts are compared with, and as the value Replace
        // writes to clear them.
        device->SetRenderState(RS::StencilRef, 0);
        device->SetVertexShader(lightVertexShader);
        Bench::BindSampled(*device, 0, materialTexture);
        Bench::BindSampled(*device, 1, normalTexture);
        Bench::BindSampled(*device, 2, depthTexture);
        Bench::BindSampled(*device, 3, attenuationTexture);
        Bench::BindSampled(*device, 4, occlusionTexture);
        // Stage 6 later holds the shadow mask; the point lights are unshadowed and leave it empty.
        for (std::uint32_t stage = 5; stage < 7; ++stage)
            device->SetTexture(stage, Gfx::TextureId::None);

        for (const SPointLight& p : points) {
            device->SetScissorRect(p.scissor);
            // Volume: the faces counted in bits 0-1 where the scene lies inside.
            device->SetRenderState(RS::ColorWriteEnable, 0);
            device->SetRenderState(RS::ZEnable, 1);
            device->SetRenderState(RS::ZWriteEnable, 0);
            device->SetRenderState(RS::ZFunc, compare(Gfx::ECompare::LessEqual));
            device->SetRenderState(RS::TwoSidedStencilMode, 1);
            device->SetRenderState(RS::StencilFail, stencilOp(Gfx::EStencilOp::Keep));
            // Faces hidden behind the scene count down on one side and up on the other. If the
            // scene lies in front of both faces the two cancel; if it lies behind both, neither
            // counts. Only a surface between them leaves a count other than 0. This also holds
            // with the camera inside the volume.
            device->SetRenderState(RS::StencilZFail, stencilOp(Gfx::EStencilOp::Decr));
            device->SetRenderState(RS::StencilPass, stencilOp(Gfx::EStencilOp::Keep));
            device->SetRenderState(RS::StencilFunc, compare(Gfx::ECompare::Always));
            device->SetRenderState(RS::CcwStencilFail, stencilOp(Gfx::EStencilOp::Keep));
            device->SetRenderState(RS::CcwStencilZFail, stencilOp(Gfx::EStencilOp::Incr));
            device->SetRenderState(RS::CcwStencilPass, stencilOp(Gfx::EStencilOp::Keep));
            device->SetRenderState(RS::CcwStencilFunc, compare(Gfx::ECompare::Always));
            // Reading and writing are limited to bits 0 and 1, which leaves the scene's own bits
            // alone.
            device->SetRenderState(RS::StencilMask, 3);
            device->SetRenderState(RS::StencilWriteMask, 3);
            // Uploaded for each light because RayQuad puts the screen matrix into the same four
            // registers. The vertex declaration is switched back for the same reason.
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, p.volume, 4);
            device->SetVertexDeclaration(volumeDeclaration);
            device->SetStreamSource(0, sphereVertices, 0, CLightManager::kVolumeVertexBytes);
            device->SetIndices(sphereIndices);
            device->DrawIndexedPrimitive(Gfx::EPrimitive::TriangleList, 0, 0, CLightManager::kSphereVertexCount, 0,
                                         sphereIndexCount / 3);
            // Lighting where the count is not 0, clearing it.
            device->SetRenderState(RS::TwoSidedStencilMode, 0);
            device->SetRenderState(RS::ColorWriteEnable, Gfx::kColorWriteAll);
            // The quad has no meaningful depth; the stencil count alone picks its pixels.
            device->SetRenderState(RS::ZEnable, 0);
            device->SetRenderState(RS::StencilZFail, stencilOp(Gfx::EStencilOp::Keep));
            // Writing the reference 0 where the light was drawn returns the count to zero, so the
            // next volume starts clean without a stencil clear.
            device->SetRenderState(RS::StencilPass, stencilOp(Gfx::EStencilOp::Replace));
            device->SetRenderState(RS::StencilFunc, compare(Gfx::ECompare::NotEqual));
            device->SetRenderState(RS::AlphaBlendEnable, 1);
            // One plus one adds each light to those before it.
            device->SetRenderState(RS::SrcBlend, static_cast<std::uint32_t>(Gfx::EBlend::One));
            device->SetRenderState(RS::DestBlend, static_cast<std::uint32_t>(Gfx::EBlend::One));
            device->SetPixelShader(pointShader);
            device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, p.constants, 9);
            RayQuad();
            device->SetRenderState(RS::AlphaBlendEnable, 0);
        }

        // The sun: three cascades of the boxes, the mask over the scene, its quad.
        device->SetRenderState(RS::ScissorTestEnable, 0);
        device->SetRenderState(RS::StencilEnable, 0);
        Targets(shadowColorSurface);
        device->SetDepthStencilSurface(shadowDepthSurface);
        // Only depth is wanted from the casters; the colour surface is bound merely to go with it.
        device->SetRenderState(RS::ColorWriteEnable, 0);
        // The atlas is two by two cells and is cleared in one go. The three cascades use one cell
        // each.
        Viewport(0, 0, 2 * cellSize, 2 * cellSize);
        device->Clear(Gfx::kClearDepth, 0, 1.0f, 0);
        device->SetRenderState(RS::ZEnable, 1);
        device->SetRenderState(RS::ZWriteEnable, 1);
        device->SetRenderState(RS::CullMode, static_cast<std::uint32_t>(Gfx::ECull::CounterClockwise));
        // The bias grows as the cells shrink, since coarser texels need more of it: a cell of
        // 1,000 would give 2.0. Render states take integers, so the float is passed as its bits.
        device->SetRenderState(RS::SlopeScaleDepthBias, Gfx::FloatBits(2000.0f / static_cast<float>(cellSize)));
        device->SetRenderState(RS::DepthBias, Gfx::FloatBits(0.001f));
        device->SetVertexShader(casterVertexShader);
        device->SetPixelShader(casterPixelShader);
        device->SetVertexDeclaration(boxDeclaration);
        for (std::size_t i = 0; i < casterDraws.size(); ++i) {
            const SViewport& cell = casterDraws[i].viewport;
            // Each draw returns to the cell it was gathered from. Drawing outside it would spoil
            // another cascade's depth.
            Viewport(cell.x, cell.y, cell.width, cell.height);
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 4, casterDraws[i].worldView, 4);
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 17, casterDraws[i].projection, 4);
            device->DrawPrimitiveUP(Gfx::EPrimitive::TriangleList, static_cast<std::uint32_t>(cube.size() / 3),
                                    cube.data(), sizeof(LightRoom::SVertex));
        }
        // The bias, depth test and depth writes are undone before the scene's depth surface comes
        // back, so that the full-screen quads cannot change it.
        device->SetRenderState(RS::SlopeScaleDepthBias, 0);
        device->SetRenderState(RS::DepthBias, 0);
        device->SetRenderState(RS::ZEnable, 0);
        device->SetRenderState(RS::ZWriteEnable, 0);
        device->SetRenderState(RS::CullMode, static_cast<std::uint32_t>(Gfx::ECull::None));
        device->SetRenderState(RS::ColorWriteEnable, Gfx::kColorWriteAll);

        Targets(maskSurface);
        device->SetDepthStencilSurface(depthSurface);
        Viewport(0, 0, kWidth, kHeight);
        // White is what remains wherever the stencil test below rejects the pixel.
        device->Clear(Gfx::kClearTarget, 0xFFFFFFFFu, 1.0f, 0);
        device->SetRenderState(RS::StencilEnable, 1);
        // Keep has to replace the Replace left by the point lights. Otherwise this quad would zero
        // the scene's bits, and the sun's quad and the next pass would find no pixels.
        device->SetRenderState(RS::StencilPass, stencilOp(Gfx::EStencilOp::Keep));
        device->SetRenderState(RS::StencilFunc, compare(Gfx::ECompare::NotEqual));
        // 0x7C covers bits 2 to 6, apart from the two bits the light volumes count in. Compared
        // with reference 0, the test passes where the scene set at least one of them.
        device->SetRenderState(RS::StencilMask, 0x7C);
        device->SetRenderState(RS::StencilWriteMask, 0x7C);
        Bench::BindSampled(*device, 0, depthTexture);
        Bench::BindSampled(*device, 1, shadowTexture);
        Bench::BindSampled(*device, 2, noiseTexture);
        Bench::BindSampled(*device, 3, indexCube);
        Bench::BindSampled(*device, 4, scratchTexture);
        device->SetVertexShader(lightVertexShader);
        device->SetPixelShader(maskShader);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, maskConstants, 16);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 40, maskMatrix, 4);
        RayQuad();
        device->SetTexture(1, Gfx::TextureId::None);

        // The light target comes back without a clear, as the sun adds to the point lights. The
        // mask stops being the target here, so it can then be sampled at stage 6. The stencil test
        // of the mask pass is still in force and limits the sun to the same pixels.
        Targets(lightSurface);
        Bench::BindSampled(*device, 0, materialTexture);
        Bench::BindSampled(*device, 1, normalTexture);
        Bench::BindSampled(*device, 2, depthTexture);
        Bench::BindSampled(*device, 3, attenuationTexture);
        Bench::BindSampled(*device, 4, occlusionTexture);
        Bench::BindSampled(*device, 6, maskTexture);
        device->SetRenderState(RS::AlphaBlendEnable, 1);
        device->SetRenderState(RS::SrcBlend, static_cast<std::uint32_t>(Gfx::EBlend::One));
        device->SetRenderState(RS::DestBlend, static_cast<std::uint32_t>(Gfx::EBlend::One));
        device->SetPixelShader(sunShader);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, sunConstants, 8);
        RayQuad();
        device->SetRenderState(RS::AlphaBlendEnable, 0);
        device->SetRenderState(RS::StencilEnable, 0);
        // The mask and shadow map are drawn into again on the next pass, so they must not stay
        // bound as textures.
        for (std::uint32_t stage = 0; stage < 7; ++stage)
            device->SetTexture(stage, Gfx::TextureId::None);
    }

private:
    // A corner in pixels, its texture coordinates, and its x and y on the camera's far plane.
    struct SRayVertex {
        float x, y, z, u0, v0, u1, v1;
    };
    struct SPointLight {
        Gfx::SRect scissor{};
        float volume[16];
        // Nine registers of four floats.
        float constants[36];
    };

    // Half the far plane's height is distance * tan(fov / 2), and the aspect ratio gives half its
    // width. With a field of view of 90 degrees, distance 100 and aspect 16:9 they are 100 and
    // about 177.8. Screen y runs down and view y up, so the top corners get +e.
    void MakeRayQuad(float fov, float aspect, float distance)
    {
        const float w = static_cast<float>(kWidth);
        const float h = static_cast<float>(kHeight);
        const float e = distance * std::tan(fov / 2.0f);
        const float f = e * aspect;
        const SRayVertex quad[6] = {{0, 0, 0, 0, 0, -f, e}, {w, 0, 0, 1, 0, f, e}, {w, h, 0, 1, 1, f, -e},
                                    {0, 0, 0, 0, 0, -f, e}, {w, h, 0, 1, 1, f, -e}, {0, h, 0, 0, 1, -f, -e}};
        std::copy(quad, quad + 6, rayQuad);
    }
    // Slots 1 to 3 are emptied as well, so a target left from an earlier multi-target pass is not
    // written to.
    void Targets(Gfx::SurfaceId surface)
    {
        device->SetRenderTarget(0, surface);
        for (std::uint32_t i = 1; i < 4; ++i)
            device->SetRenderTarget(i, Gfx::SurfaceId::None);
    }
    void Viewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height)
    {
        Gfx::SViewport viewport;
        viewport.x = x;
        viewport.y = y;
        viewport.width = width;
        viewport.height = height;
        device->SetViewport(viewport);
    }
    // Overwrites vertex registers 0 to 3 and the declaration. The caller sets the pixel shader,
    // textures and blending beforehand.
    void RayQuad()
    {
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, screenMatrix, 4);
        device->SetVertexDeclaration(rayDeclaration);
        device->DrawPrimitiveUP(Gfx::EPrimitive::TriangleList, 2, rayQuad, sizeof(SRayVertex));
    }

    CRasterizer* rasterizer = nullptr;
    Gfx::IDevice* device = nullptr;
    Gfx::DeclarationId rayDeclaration = Gfx::DeclarationId::None;
    Gfx::DeclarationId boxDeclaration = Gfx::DeclarationId::None;
    Gfx::DeclarationId volumeDeclaration = Gfx::DeclarationId::None;
    Gfx::SurfaceId depthSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId lightSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId maskSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId shadowColorSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId shadowDepthSurface = Gfx::SurfaceId::None;
    Bench::SDeviceSampled materialTexture, normalTexture, depthTexture, attenuationTexture, occlusionTexture, maskTexture,
        shadowTexture, noiseTexture, indexCube, scratchTexture;
    Gfx::ShaderId lightVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId pointShader = Gfx::ShaderId::None;
    Gfx::ShaderId sunShader = Gfx::ShaderId::None;
    Gfx::ShaderId maskShader = Gfx::ShaderId::None;
    Gfx::ShaderId casterVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId casterPixelShader = Gfx::ShaderId::None;
    Gfx::BufferId sphereVertices{};
    Gfx::BufferId sphereIndices{};
    std::uint32_t sphereIndexCount = 0;
    std::uint32_t cellSize = 1;
    float screenMatrix[16] = {};
    float sunConstants[32] = {};
    float maskConstants[64] = {};
    float maskMatrix[16] = {};
    SRayVertex rayQuad[6] = {};
    std::vector<SPointLight> points;
    std::vector<CGatheringRoom::SCasterDraw> casterDraws;
    std::vector<LightRoom::SVertex> cube;
};

// Copies the light target back as 32-bit pixels, row after row without padding. Both passes draw
// into this one texture, so it shows whichever ran last. If the texture is missing the pixels stay
// zero.
std::vector<std::uint32_t> ReadLightTarget(CLightSetup& setup)
{
    CRasterizer* rasterizer = setup.rasterizer;
    const CTexture* t =
        rasterizer->GetTextureManager()->GetResource(setup.renderer->GetLightPrePassBuffer()->GetFirstTarget());
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
    const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
    if (t)
        rasterizer->GetDevice()->ReadSurface(t->GetColorSurface(), rect, pixels.data(), kWidth * 4);
    return pixels;
}

void BM_LightPassThroughEngineAndDevice(benchmark::State& state)
{
    CLightSetup setup;
    if (!setup.Start()) {
        state.SkipWithError("no GL 3.3 context, pack, light shaders or occlusion texture");
        return;
    }
    // Declared after the set-up, so it is destroyed first, while the device still exists.
    CDeviceLightPass bare;
    if (!bare.Start(setup)) {
        state.SkipWithError("device light pass set-up failed");
        return;
    }
    CRasterizer* rasterizer = setup.rasterizer;
    // One untimed round of each, so that first-use costs fall outside both the comparison and the
    // measurement.
    setup.Pass();
    rasterizer->ForceSync();
    rasterizer->UnbindAll();
    bare.Run();
    rasterizer->ForceSync();
    rasterizer->SetDefaultStates();
    // Both passes must light alike, or the baseline measures other work.
    {
        setup.Pass();
        rasterizer->ForceSync();
        // Read before the device pass clears and redraws the same target.
        const std::vector<std::uint32_t> engine = ReadLightTarget(setup);
        rasterizer->UnbindAll();
        bare.Run();
        rasterizer->ForceSync();
        rasterizer->SetDefaultStates();
        const std::vector<std::uint32_t> device = ReadLightTarget(setup);
        const Bench::SPixelDifference difference = Bench::ComparePixels(engine, device);
        // The difference is printed for the reader and does not stop the benchmark.
        std::printf("light targets differ at %zu pixels, worst %d (%zu pixels lit)\n", difference.differing,
                    difference.worst, difference.lit);
    }
    double engineSeconds = 0.0;
    double deviceSeconds = 0.0;
    for (auto _ : state) {
        // The two passes alternate within an iteration, so slow changes in the machine's speed
        // affect both alike. The unbinding and the return to default states lie outside the timed
        // calls.
        const double engine = Bench::SecondsSynced(*rasterizer, [&] { setup.Pass(); });
        rasterizer->UnbindAll();
        deviceSeconds += Bench::SecondsSynced(*rasterizer, [&] { bare.Run(); });
        engineSeconds += engine;
        // Only the engine's time counts as the benchmark's own, so MinTime is measured in it too.
        // The device time is summed separately for the ratio.
        state.SetIterationTime(engine);
        rasterizer->SetDefaultStates();
    }
    const Bench::SEngineAgainstDevice report = Bench::ReportEngineAgainstDevice(state, engineSeconds, deviceSeconds);
    std::printf("light pass %ux%u, %d point lights and a shadowed sun: engine %.3f ms, device %.3f ms, ratio %.3f\n",
                kWidth, kHeight, kPointLights, report.engineMs, report.deviceMs, report.ratio);
}
BENCHMARK(BM_LightPassThroughEngineAndDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
