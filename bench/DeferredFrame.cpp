// The deferred frame of a test room at 1280 x 720 on llvmpipe through the
// renderer: 300 boxes on a floor, each a render element of list 1 drawn
// with the shipped G-buffer shaders, sorted and grouped by BuildRenderLists,
// then RenderFrame's deferred path (G-buffer, down-samples, light pre-pass
// buffer, SSAO at quality 2 with its blur, ambient, the light pass's
// stand-in, apply-albedo, linear fog). Beside it the same passes issued
// straight to the device layer:
// the same shaders, targets, constants, vertices and draws, with the states
// set by hand. Both wait for the card after each frame; prints how many
// pixels of the two images differ (none beyond rounding) and the ratio.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/DeviceReplay.h"
#include "bench/support/Timing.h"
#include "core/files/FileSystem.h"
#include "core/math/Matrix44.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Shader.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/device/VertexFormat.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/pipeline/layers/DeferredAmbient.h"
#include "engine/pipeline/layers/DeferredApplyAlbedo.h"
#include "engine/pipeline/layers/DeferredFog.h"
#include "engine/pipeline/layers/DeferredSSAO.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/support/HeadlessWindow.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/scene/effects/DecalManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using Bench::Seconds;

namespace Gfx = Platform::Gfx;
using namespace Engine;

// The viewports, quads, blur offsets and read-back are all derived from this size. Both numbers
// are even, so the half-size passes cover exactly 640 x 360.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
// The count includes the floor slab: 299 boxes in the grid and one slab.
constexpr int kBoxes = 300;
// The value must have a bit inside 0x7C, the mask used for writing the stencil and for selecting
// on it. With 0x04 the masked result is not zero, so box pixels pass Select(true); a value outside
// the mask would drop them from every lit pass.
constexpr std::uint8_t kSceneStencil = 0x04;
// Has to describe the same layout as SBoxVertex and the boxElements array of the device frame.
constexpr std::uint32_t kBoxFormat = VF_POSITION | VF_NORMAL | VF_TEXCOORD0;

// Installed before CreateRasterizer() and taken out again in the destructor of CFrameSetup.
Gfx::ISystem* MakeGlSystem() { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); }

// Eight packed floats, 32 bytes: position at 0, normal at 12, texture coordinate at 24. The device
// frame's declaration spells out these offsets and its draw uses sizeof as the stride, so a new
// field must be added there too.
struct SBoxVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A unit cube around the origin, 36 vertices.
std::vector<SBoxVertex> MakeCube()
{
    std::vector<SBoxVertex> vertices;
    // Three axes times two sides times six corners gives the 36 vertices.
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            float n[3] = {0, 0, 0};
            n[axis] = side;
            // The other two axes in cyclic order, so that a cross b points along the axis. For
            // axis 1 they are 2 and 0.
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3];
                p[axis] = side * 0.5f;
                p[a] = c[0] * 0.5f;
                // Mirroring b on the negative side makes opposite faces wind the same way when
                // each is seen from outside.
                p[b] = c[1] * 0.5f * side;
                // The corners run from -1 to 1; halving and adding 0.5 gives texture coordinates
                // from 0 to 1.
                vertices.push_back({p[0], p[1], p[2], n[0], n[1], n[2], c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f});
            }
        }
    }
    return vertices;
}

// The world matrix and colour of each box: a grid on the floor, the last
// one a flat floor slab under them all.
struct SBox {
    CMatrix44 world;
    float color[4];
};

std::vector<SBox> MakeRoom()
{
    std::vector<SBox> boxes;
    // Index 299 is left for the floor. With 23 boxes to a row the other 299 fill exactly 13 rows.
    for (int i = 0; i < kBoxes - 1; ++i) {
        // x runs from -17.6 to 17.6, centred on the camera's x of 0. The rows below run in z from
        // 4.0 to 23.2.
        const float x = static_cast<float>(i % 23) * 1.6f - 17.6f;
        const float z = static_cast<float>(i / 23) * 1.6f + 4.0f;
        // Gives sizes from 0.5 to 0.9 in steps of 0.1: for i = 1, 7 % 5 is 2 and the size is 0.7.
        // The largest stays below the 1.6 spacing, so neighbours do not touch.
        const float size = 0.5f + 0.4f * static_cast<float>((i * 7) % 5) / 4.0f;
        SBox box;
        // The arguments go row by row, with the scale on the diagonal and the position in the last
        // column. Half the size is added to -1.5 so that each box stands on that height: size 0.7
        // has its centre at -1.15.
        box.world = CMatrix44(size, 0, 0, x, 0, size, 0, -1.5f + size * 0.5f, 0, 0, size, z, 0, 0, 0, 1);
        box.color[0] = 0.4f + 0.1f * static_cast<float>(i % 5);
        box.color[1] = 0.5f;
        box.color[2] = 0.3f + 0.1f * static_cast<float>(i % 3);
        box.color[3] = 1.0f;
        boxes.push_back(box);
    }
    SBox floor;
    // A slab 0.2 thick centred at -1.6 has its top at -1.5, just where the boxes stand. It reaches
    // from z = -10 to 50, beyond the last row.
    floor.world = CMatrix44(60, 0, 0, 0, 0, 0.2f, 0, -1.6f, 0, 0, 60, 20, 0, 0, 0, 1);
    floor.color[0] = floor.color[1] = floor.color[2] = 0.7f;
    floor.color[3] = 1.0f;
    boxes.push_back(floor);
    return boxes;
}

// The rasterizer on GL with the build tree's pack, the renderer's targets
// the frame uses, the G-buffer, the light pre-pass buffer and the layers.
class CFrameSetup {
public:
    // Builds everything in dependency order and gives up at the first step that fails. The members
    // keep their null, -1 or false defaults until their step is reached, and the destructor uses
    // these to tell what it has to undo.
    bool Start()
    {
        Platform::SetMessageBoxHeadless(true);
        // Set before mounting, so that the destructor also destroys the file system when the mount
        // fails halfway.
        fileSystem = true;
        if (!Bench::MountBuiltContent())
            return false;
        // The factory has to be in place before the rasterizer is created, as that is where a
        // device system is needed.
        Gfx::SetSystemFactory(MakeGlSystem);
        if (!CreateRasterizer())
            return false;
        SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(kWidth, kHeight, 6);
        settings.graphics.lightLevel = 2;
        settings.graphics.ssaoLevel = 2;
        settings.graphics.decalLevel = 0;
        rasterizer = GetRasterizer();
        if (!rasterizer->Init(settings) || !rasterizer->BeginScene())
            return false;
        rasterizer->BeginFrame();
        renderer = rasterizer->GetRenderer();
        if (!renderer || !renderer->IsReady())
            return false;
        gbuffer = renderer->GetGBuffer();
        lights = renderer->GetLightPrePassBuffer();
        // These casts are unchecked: each layer index must hold the class named here. CDeviceFrame
        // later asks these objects for their targets, shaders and filters.
        ssao = static_cast<CDeferredSSAO*>(renderer->GetLayer(LAYER_SSAO));
        ambient = static_cast<CDeferredAmbient*>(renderer->GetLayer(LAYER_AMBIENT));
        albedo = static_cast<CDeferredApplyAlbedo*>(renderer->GetLayer(LAYER_APPLY_ALBEDO));
        fog = static_cast<CDeferredFog*>(renderer->GetLayer(LAYER_FOG));
        // The order matters, because the device frame picks handles by index: 0 for the full
        // target and 1 for the temporary one that the blur goes through.
        handles = {renderer->GetTargetTexture(TARGET_FULL), renderer->GetTargetTexture(TARGET_TEMP_1),
                   renderer->GetTargetTexture(TARGET_HALF_1)};
        frameBuffers = {renderer->GetTargetFrameBuffer(FRAME_FULL), renderer->GetTargetFrameBuffer(FRAME_TEMP_1),
                        renderer->GetTargetFrameBuffer(FRAME_HALF_1)};
        // The device frame has no decal pass, so decals stay off on the engine side too.
        rasterizer->GetDecalManager()->SetOption(0);
        // The renderer is given the address of a member, which is why the destructor sets this
        // back to null.
        renderer->SetRenderListMaterials(&materials);
        // Each handle acquired here is released in the destructor. Both are tested together below,
        // so if one fails the other is still given back.
        boxVertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/Deferred.vs", 0);
        boxPixelShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/Deferred.ps", 0);
        if (boxVertexShader == -1 || boxPixelShader == -1)
            return false;
        CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
        // Fog type 1 goes with GetFogShader(1) in the device frame. Changing one without the other
        // would make the two images differ.
        environment->fogType = 1;
        environment->fogParams[0] = 6.0f;
        environment->fogParams[1] = 40.0f;
        environment->fogParams[2] = 0.0f;
        environment->fogParams[3] = 0.7f;
        // The frame the device side replays: the boxes under fog, without the sky box or sun.
        environment->SetSkyBoxEnabled(false);
        environment->SetSunEnabled(false);
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(60.0f);
        camera->SetPosition(CVector3(0.0f, 3.0f, -4.0f));
        // Frame() never moves or updates the camera, so the matrices that CDeviceFrame copies once
        // stay valid for the whole run.
        camera->Update(1.0f / 30.0f);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
        cube = MakeCube();
        room = MakeRoom();
        // Comes last because drawing reads the cube, room, camera and shader handles through the
        // pointer given here.
        renderable = std::make_unique<CBoxesRenderable>(this);
        return true;
    }
    // Also runs after a failed Start(), hence the tests. Queued elements and the material hook go
    // first, while the renderable they refer to still exists; then bindings are dropped before the
    // shaders are released; the rasterizer goes next and the file system last.
    ~CFrameSetup()
    {
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        renderable.reset();
        camera.reset();
        if (rasterizer) {
            rasterizer->UnbindAll();
            if (boxVertexShader != -1)
                rasterizer->GetVertexShaderManager()->Release(boxVertexShader);
            if (boxPixelShader != -1)
                rasterizer->GetPixelShaderManager()->Release(boxPixelShader);
        }
        DestroyRasterizer();
        Gfx::SetSystemFactory(nullptr);
        if (fileSystem)
            DestroyFileSystem();
    }

    CFrameBuffer* Full() const { return frameBuffers[0]; }
    CFrameBuffer* Temp() const { return frameBuffers[1]; }
    CFrameBuffer* Half() const { return frameBuffers[2]; }

    // The frame as the application's render step runs it, without post filters.
    void Frame()
    {
        // One element for each box. PartIndex is the position in room and comes back as the part
        // argument of Render().
        for (std::uint32_t i = 0; i < room.size(); ++i) {
            SRenderElem elem;
            elem.SetRenderable(renderable.get());
            elem.Properties = SRenderElemProperties(1, 0, 0, 1, 0, 3);
            elem.PartIndex = i;
            // The sort depth is the box's world z, not a distance measured from the camera. It
            // runs from 4.0 to 23.2 over the grid, and the floor has 20.
            elem.ViewDepth = room[i].world(2, 3);
            renderer->AddRenderElem(1, elem);
        }
        rasterizer->SetRenderTarget(nullptr);
        // The lists are built from the elements added above, so this comes after the loop and
        // before RenderFrame(). ResetFrame() then empties them, as the next call adds all 300
        // elements again.
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ResetFrame();
    }

    // The boxes as one renderable, a part per box; the stencil reference is
    // the scene's, as a model sets it when it begins.
    class CBoxesRenderable : public IRenderable {
    public:
        explicit CBoxesRenderable(CFrameSetup* setup) : setup(setup) {}
        // Sets what all boxes share, so that Render() only has to change the world matrix and the
        // colour. The states and constants match the box section of CDeviceFrame::Run(), and a
        // change here needs the same change there.
        void BeginRender(std::uint32_t, const CMatrix44&, bool, bool, std::int32_t) override
        {
            CRasterizer* r = setup->rasterizer;
            CCamera& camera = *setup->camera;
            r->SetProjection(camera.GetProjectionMatrix(), 1, camera.GetNearPlane(), camera.GetFarPlane());
            r->SetViewMatrix(camera.GetViewMatrix());
            r->SetStencilRef(kSceneStencil);
            r->SetDepthState(true, true, 3);
            r->SetCullMode(0);
            r->SetVertexShader(setup->boxVertexShader);
            r->SetPixelShader(setup->boxPixelShader);
            r->SetVertexDeclaration(r->GetVertexDeclaration(kBoxFormat, 0, false));
            // Registers 1 and 3 carry the same numbers as params and white in the device frame.
            r->SetPSConstant(1, 0.2f, 0.3f, 0.0f, 0.0f);
            r->SetPSConstant(3, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        // The part indexes room without a range check, so only indices handed out by Frame() may
        // come in.
        void Render(std::uint32_t, std::uint32_t part) override
        {
            CRasterizer* r = setup->rasterizer;
            const SBox& box = setup->room[part];
            r->SetWorldMatrix(box.world);
            r->SetPSConstants(0, box.color, 1);
            // The count here is of vertices, 36, whereas DrawPrimitiveUP in the device frame is
            // given triangles, 12.
            r->DrawUP(PRIM_TRIANGLE_LIST, setup->cube.data(), static_cast<std::uint32_t>(setup->cube.size()));
        }
        void RenderPart(std::uint32_t, std::uint32_t) override {}
        // The set-up owns this object through a unique_ptr, so counting references has no effect
        // on its lifetime.
        void AddRef() override {}
        void Release() override {}
        CBoundingBox GetBoundingBox() override { return CBoundingBox(); }
        CBoundingBox GetMeshBoundingBox(std::uint32_t) override { return CBoundingBox(); }
        bool IsActive() override { return true; }
        // This and the instanced draws below have empty bodies; the boxes reach the screen through
        // Render() alone.
        void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44&, CMatrix44&, bool) override {}
        CColor GetInstanceColor(bool) override { return CColor(1, 1, 1, 1); }
        void RenderInstanced(std::uint32_t, std::uint32_t, bool, bool, CInstancingBuffer*) override {}
        void RenderInstancedShadow(std::uint32_t, std::uint32_t, CInstancingBuffer*) override {}

    private:
        CFrameSetup* setup;
    };

    // The boxes bind their own shaders: no material types.
    class CNoMaterials : public IRenderListMaterials {
    public:
        // Neither this nor ApplyMaterial() binds a thing, so the shaders set in BeginRender() stay
        // in force for each box.
        std::int32_t BeginMaterial(const SRenderElemProperties&, bool) override { return 4; }
        void EndMaterial() override {}
        std::int32_t ApplyMaterial(CMultiMaterial*, CMultiMaterialInstance*, std::int32_t) override { return 4; }
        void RestoreMaterial(CMultiMaterial*) override {}
    };

    // Members are destroyed after the destructor's body, so the window is still there when
    // DestroyRasterizer() runs.
    TestSupport::CHeadlessWindow window;
    // This and the renderer, layer and buffer pointers below are borrowed from the engine. They
    // are valid only until DestroyRasterizer().
    CRasterizer* rasterizer = nullptr;
    CRenderer* renderer = nullptr;
    std::vector<std::int32_t> handles;
    std::vector<CFrameBuffer*> frameBuffers;
    CGBuffer* gbuffer = nullptr;
    CLightPrePassBuffer* lights = nullptr;
    CDeferredSSAO* ssao = nullptr;
    CDeferredAmbient* ambient = nullptr;
    CDeferredApplyAlbedo* albedo = nullptr;
    CDeferredFog* fog = nullptr;
    std::unique_ptr<CCamera> camera;
    std::unique_ptr<CBoxesRenderable> renderable;
    CNoMaterials materials;
    // -1 means not acquired, and the destructor releases only other values.
    std::int32_t boxVertexShader = -1;
    std::int32_t boxPixelShader = -1;
    std::vector<SBoxVertex> cube;
    std::vector<SBox> room;
    bool fileSystem = false;
};

// The same frame on the device alone: every pass's targets, textures,
// shaders, constants and quad gathered once, then issued in order.
class CDeviceFrame {
public:
    // Needs a set-up whose Start() succeeded. It asks the engine for each id, matrix and constant
    // now, so that Run() makes only device calls. Boxes are appended, so it is to be called once
    // for each object.
    bool Start(CFrameSetup& setup)
    {
        rasterizer = setup.rasterizer;
        device = rasterizer->GetDevice();
        CCamera& camera = *setup.camera;
        const float fov = camera.GetFieldOfView();
        const float aspect = camera.ComputeAspectRatio();
        const float farPlane = camera.GetFarPlane();
        const float nearPlane = camera.GetNearPlane();
        CGBuffer& gbuffer = *setup.gbuffer;

        // Matches SScreenVertex: 12 bytes of position, 4 of colour and 8 of texture coordinate, 24
        // in all.
        const Gfx::SVertexElement screenElements[] = {
            {0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0},
            {0, 12, Gfx::EDeclType::Color, Gfx::EDeclUsage::Color, 0},
            {0, 16, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 0}};
        // Matches SRayVertex, 28 bytes. The second texture coordinate, at offset 20, carries the
        // corner of the far plane.
        const Gfx::SVertexElement rayElements[] = {
            {0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0},
            {0, 12, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 0},
            {0, 20, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 1}};
        const Gfx::SVertexElement boxElements[] = {
            {0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0},
            {0, 12, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Normal, 0},
            {0, 24, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 0}};
        screenDeclaration = device->CreateVertexDeclaration(screenElements, 3);
        rayDeclaration = device->CreateVertexDeclaration(rayElements, 3);
        boxDeclaration = device->CreateVertexDeclaration(boxElements, 3);
        depthSurface = rasterizer->GetDefaultDepthSurface();

        // The pixel projections of both target sizes, as the quads upload them.
        rasterizer->SetRenderTarget(setup.Full());
        // The projection depends on the size of the bound target, so the kept one is dropped after
        // each change. Otherwise the half-size quads could get the 1280 x 720 matrix.
        rasterizer->InvalidateScreenProjection();
        const CMatrix44 fullProjection = rasterizer->GetScreenProjection();
        rasterizer->SetRenderTarget(gbuffer.GetHalfDepthFrameBuffer());
        rasterizer->InvalidateScreenProjection();
        const CMatrix44 halfProjection = rasterizer->GetScreenProjection();
        // Leaves the engine on its default target, with a projection that is worked out anew when
        // next asked for.
        rasterizer->SetRenderTarget(nullptr);
        rasterizer->InvalidateScreenProjection();

        // Turns an engine handle into a device id. A handle without a resource gives None instead
        // of a null access; the two shader helpers below do likewise.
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

        // The G-buffer clear: four targets, the clear shaders, its constants.
        gbufferSurfaces[0] = surface(gbuffer.GetAlbedo());
        // The index is also the render target slot in Run(), so the order has to match the outputs
        // of the clear and box shaders: albedo, material, normal, depth.
        gbufferSurfaces[1] = surface(gbuffer.GetMaterialProps());
        gbufferSurfaces[2] = surface(gbuffer.GetNormal());
        gbufferSurfaces[3] = surface(gbuffer.GetDepth());
        fullSurface = surface(setup.handles[0]);
        clearVertexShader = vs(gbuffer.GetClearVertexShader());
        clearPixelShader = ps(gbuffer.GetClearPixelShader());
        const CMatrix44 reprojection = CGBuffer::ComputeDirectionReprojection(
            camera.GetPreviousProjectionMatrix(), camera.GetPreviousViewMatrix(), camera.GetViewMatrix());
        projection = camera.GetProjectionMatrix();
        view = camera.GetViewMatrix();
        clearProjection.assign(projection.m, projection.m + 16);
        clearReprojection.assign(reprojection.m, reprojection.m + 16);
        clearFar = farPlane;
        // Only a full-size ray quad is needed, as the clear, SSAO and fog all draw at 1280 x 720.
        MakeRayQuad(kWidth, kHeight, fov, aspect, farPlane, fullRayQuad);
        MakeScreenQuad(kWidth, kHeight, fullQuad);
        MakeScreenQuad(kWidth / 2, kHeight / 2, halfQuad);
        std::copy(fullProjection.m, fullProjection.m + 16, fullMatrix);
        std::copy(halfProjection.m, halfProjection.m + 16, halfMatrix);

        boxVertexShader = vs(setup.boxVertexShader);
        boxPixelShader = ps(setup.boxPixelShader);

        // Down-samples.
        CDownSampleDepthFilter depthFilter(rasterizer);
        CDownSampleFilter normalFilter(rasterizer);
        // The filters have to be created before their shader handles are read below.
        if (!depthFilter.Create() || !normalFilter.Create())
            return false;
        simpleVertexShader = vs(depthFilter.GetVertexShader());
        downSampleDepthShader = ps(depthFilter.GetPixelShader());
        downSampleShader = ps(normalFilter.GetPixelShader());
        depthTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetDepth());
        normalTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetNormal());
        halfDepthSurface = surface(gbuffer.GetHalfDepth());
        halfNormalSurface = surface(gbuffer.GetHalfNormal());
        // Half depth is sampled with a linear filter here, whereas the full-size depth above uses
        // the default of ResolveSampled.
        halfDepthTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetHalfDepth(), kFilterLinear);
        albedoTexture = Bench::ResolveSampled(*rasterizer, gbuffer.GetAlbedo());

        // The light pre-pass target, SSAO, its blur, ambient, albedo, fog.
        lightSurface = surface(setup.lights->GetFirstTarget());
        lightTexture = Bench::ResolveSampled(*rasterizer, setup.lights->GetFirstTarget());
        ssaoSurface = surface(setup.ssao->GetTarget());
        // The SSAO target is resolved twice because two passes read it differently: linear for
        // ambient, point for the first blur pass.
        ssaoTexture = Bench::ResolveSampled(*rasterizer, setup.ssao->GetTarget(), kFilterLinear);
        ssaoPointTexture = Bench::ResolveSampled(*rasterizer, setup.ssao->GetTarget(), kFilterPoint);
        tempSurface = surface(setup.handles[1]);
        tempTexture = Bench::ResolveSampled(*rasterizer, setup.handles[1]);
        noiseTexture = Bench::ResolveSampled(*rasterizer, setup.ssao->GetNoiseTexture());
        ssaoVertexShader = vs(setup.ssao->GetVertexShader());
        ssaoPixelShader = ps(setup.ssao->GetPixelShader());
        blurVertexShader = vs(setup.ssao->GetBlurFilter()->GetVertexShader());
        blurPixelShader = ps(setup.ssao->GetBlurFilter()->GetPixelShader());
        ambientVertexShader = vs(setup.ambient->GetVertexShader());
        ambientPixelShader = ps(setup.ambient->GetPixelShader());
        albedoVertexShader = vs(setup.albedo->GetVertexShader());
        albedoPixelShader = ps(setup.albedo->GetPixelShader());
        fogVertexShader = vs(setup.fog->GetVertexShader());
        fogPixelShader = ps(setup.fog->GetFogShader(1));
        CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
        ambientCube = Bench::ResolveSampled(*rasterizer, environment->GetAmbientCubeMap());
        // Half the height of the far plane is tan(0.45) * 60, about 28.98; half its width is that
        // times the aspect ratio.
        const float t = std::tan(fov * 0.5f);
        const float x = t * farPlane * aspect;
        const float y = t * farPlane;
        // Two registers. The first has the planes and a quarter of the size, 320 and 180. The
        // second has, for each axis, a minimum and the inverse of the range: adding x and
        // multiplying by 1 / (2x) takes -x..x to 0..1.
        ssaoConstants = {nearPlane, farPlane, kWidth * 0.25f, kHeight * 0.25f, -x, 1.0f / (2.0f * x), -y,
                         1.0f / (2.0f * y)};
        const CColor& ambientColor = environment->GetAmbientColor();
        const float intensity = environment->GetAmbientScale() * environment->GetSkyBoxMultiplier();
        CMatrix44 worldOfCamera = camera.GetWorldMatrix();
        // Vectors stand on the right, so the camera's world matrix applies first and the inverse
        // sky rotation second: from camera space to the world and then into the sky's own frame.
        const CMatrix44 sky = CDeferredAmbient::InverseRigid(environment->GetSkyRotation()) * worldOfCamera;
        ambientConstants = {ambientColor.r * intensity, ambientColor.g * intensity, ambientColor.b * intensity,
                            ambientColor.a * intensity};
        // Four colour values and sixteen of the matrix make 20 floats, the five registers that the
        // ambient pass uploads.
        ambientConstants.insert(ambientConstants.end(), sky.m, sky.m + 16);
        float a[4];
        float b[4];
        environment->GetFogConstants(camera.GetViewMatrix(), a, b);
        const CColor& fogColor = environment->GetFogColor();
        // Sixteen floats for four registers: the planes, the fog colour, then the two vectors
        // filled in by GetFogConstants().
        fogConstants = {nearPlane, farPlane, 0, 0, fogColor.r, fogColor.g, fogColor.b, fogColor.a,
                        a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};

        for (const SBox& box : setup.room) {
            SBoxConstants c;
            // View times world, then projection times that. These products are made once here,
            // which keeps them out of the timed Run().
            const CMatrix44 viewWorld = view * box.world;
            const CMatrix44 wvp = projection * viewWorld;
            std::copy(wvp.m, wvp.m + 16, c.worldViewProjection);
            std::copy(viewWorld.m, viewWorld.m + 16, c.worldView);
            std::copy(box.world.m, box.world.m + 16, c.world);
            std::copy(box.color, box.color + 4, c.color);
            boxes.push_back(c);
        }
        cube = setup.cube;
        // The planes and their reciprocals, here 0.5, 60, 2 and about 0.0167, for vertex register
        // 8.
        depthRange[0] = nearPlane;
        depthRange[1] = farPlane;
        depthRange[2] = 1.0f / nearPlane;
        depthRange[3] = 1.0f / farPlane;
        return screenDeclaration != Gfx::DeclarationId::None && rayDeclaration != Gfx::DeclarationId::None &&
               boxDeclaration != Gfx::DeclarationId::None && ssaoPixelShader != Gfx::ShaderId::None;
    }
    // The three declarations are the only device objects created by this class; the surfaces,
    // textures and shaders belong to the engine. The device is null if Start() never ran.
    ~CDeviceFrame()
    {
        for (Gfx::DeclarationId declaration : {screenDeclaration, rayDeclaration, boxDeclaration})
            if (device && declaration != Gfx::DeclarationId::None)
                device->ReleaseVertexDeclaration(declaration);
    }

    void Run()
    {
        using RS = Gfx::ERenderState;
        // Sets by hand what the passes depend on. The caller must call UnbindAll() before and
        // SetDefaultStates() after, because these calls go past the rasterizer's own record of the
        // state.
        device->SetDepthStencilSurface(depthSurface);
        device->SetRenderState(RS::FillMode, 0);
        device->SetRenderState(RS::AlphaBlendEnable, 0);
        Targets(fullSurface);
        Viewport(kWidth, kHeight);
        // The stencil has to start at zero, since the later passes take any non-zero value under
        // the mask as a box pixel.
        device->Clear(Gfx::kClearTarget | Gfx::kClearDepth | Gfx::kClearStencil, 0, 1.0f, 0);

        // G-buffer clear.
        QuadStates();
        device->SetRenderTarget(0, gbufferSurfaces[0]);
        // All four targets are filled by one quad. They stay bound for the boxes as well, until
        // Targets() drops slots 1 to 3.
        for (std::uint32_t i = 1; i < 4; ++i)
            device->SetRenderTarget(i, gbufferSurfaces[i]);
        device->SetVertexShader(clearVertexShader);
        device->SetPixelShader(clearPixelShader);
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, fullMatrix, 4);
        // The clear's own constants fill vertex registers 70 to 78 without a gap: two matrices of
        // four registers each and one vector.
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 70, clearProjection.data(), 4);
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 74, clearReprojection.data(), 4);
        // Constants are uploaded in registers of four floats, so the single value is padded.
        const float far4[4] = {clearFar, 0, 0, 0};
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 78, far4, 1);
        RayQuad();

        // The boxes, marking the stencil.
        device->SetRenderState(RS::ZEnable, 1);
        device->SetRenderState(RS::ZWriteEnable, 1);
        device->SetRenderState(RS::ZFunc, static_cast<std::uint32_t>(Gfx::ECompare::LessEqual));
        device->SetRenderState(RS::StencilEnable, 1);
        // Where a box passes the depth test its reference replaces the stencil, but only in the
        // bits of 0x7C. The value 0x04 lies within them and arrives unchanged.
        device->SetRenderState(RS::StencilPass, static_cast<std::uint32_t>(Gfx::EStencilOp::Replace));
        device->SetRenderState(RS::StencilFunc, static_cast<std::uint32_t>(Gfx::ECompare::Always));
        device->SetRenderState(RS::StencilWriteMask, 0x7C);
        device->SetRenderState(RS::StencilRef, kSceneStencil);
        device->SetVertexShader(boxVertexShader);
        device->SetPixelShader(boxPixelShader);
        device->SetVertexDeclaration(boxDeclaration);
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 8, depthRange, 1);
        const float params[4] = {0.2f, 0.3f, 0.0f, 0.0f};
        const float white[4] = {1, 1, 1, 1};
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 1, params, 1);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 3, white, 1);
        // Registers 0 to 3 held the screen matrix and now get the box's own, which is why quads
        // drawn later must upload theirs again.
        for (const SBoxConstants& box : boxes) {
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 48, box.world, 4);
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, box.worldViewProjection, 4);
            device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 4, box.worldView, 4);
            device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, box.color, 1);
            device->DrawPrimitiveUP(Gfx::EPrimitive::TriangleList, static_cast<std::uint32_t>(cube.size() / 3),
                                    cube.data(), sizeof(SBoxVertex));
        }
        // With the operation back at Keep, the passes that turn the stencil on again can test the
        // marks without changing them.
        device->SetRenderState(RS::StencilPass, static_cast<std::uint32_t>(Gfx::EStencilOp::Keep));
        device->SetRenderState(RS::StencilEnable, 0);

        // Depth and normals to half size, point sampled.
        QuadStates();
        device->SetVertexShader(simpleVertexShader);
        // Half a full-size texel, 0.5 / 1280 being about 0.00039. The centre of a half-size pixel
        // lies where four full-size texels meet, so these four offsets land on their centres.
        const float dx = 0.5f / kWidth;
        const float dy = 0.5f / kHeight;
        const float down[8] = {-dx, -dy, dx, -dy, -dx, dy, dx, dy};
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, down, 2);
        // This also takes the G-buffer depth out of slot 3. It is sampled next, and a texture must
        // not be read while it is a render target.
        Targets(halfDepthSurface);
        Viewport(kWidth / 2, kHeight / 2);
        device->SetPixelShader(downSampleDepthShader);
        Bench::BindSampled(*device, 0, depthTexture);
        ScreenQuad(halfQuad, halfMatrix);
        Targets(halfNormalSurface);
        // The offsets in pixel registers 0 and 1 are still in place, as ScreenQuad() uploads
        // vertex constants only.
        device->SetPixelShader(downSampleShader);
        Bench::BindSampled(*device, 0, normalTexture);
        ScreenQuad(halfQuad, halfMatrix);

        // The light target, cleared.
        Targets(lightSurface);
        // Back to full size for all the remaining passes.
        Viewport(kWidth, kHeight);
        // Clears colour alone. Depth and stencil must survive, for the stencil marks select the
        // pixels of every pass below.
        device->Clear(Gfx::kClearTarget, 0, 1.0f, 0);

        // SSAO at quality 2 under the stencil selection, then its blur.
        Select(true);
        // The selection switched on above stays on through SSAO, blur, ambient, albedo and fog, so
        // pixels without a box keep their cleared values.
        Targets(ssaoSurface);
        Bench::BindSampled(*device, 0, depthTexture);
        Bench::BindSampled(*device, 1, halfDepthTexture);
        Bench::BindSampled(*device, 2, normalTexture);
        Bench::BindSampled(*device, 3, noiseTexture);
        device->SetVertexShader(ssaoVertexShader);
        device->SetPixelShader(ssaoPixelShader);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, ssaoConstants.data(), 2);
        // RayQuad() does not upload a matrix, and registers 0 to 3 still hold that of the last
        // half-size quad.
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, fullMatrix, 4);
        RayQuad();
        // Stage 0 is left alone because the blur binds its own texture there.
        for (std::uint32_t stage = 1; stage < 4; ++stage)
            device->SetTexture(stage, Gfx::TextureId::None);
        device->SetVertexShader(blurVertexShader);
        device->SetPixelShader(blurPixelShader);
        // Offsets of -1, +1 and +2 texels along one axis, then an unused-looking zero pair that
        // fills the second register. One texel is 1 / 1280 across and 1 / 720 down.
        const float h0[8] = {-1.0f / kWidth, 0, 1.0f / kWidth, 0, 2.0f / kWidth, 0, 0, 0};
        const float v0[8] = {0, -1.0f / kHeight, 0, 1.0f / kHeight, 0, 2.0f / kHeight, 0, 0};
        // The blur goes across into the temporary target and then down back into the SSAO target,
        // because a pass cannot read the surface it writes.
        Targets(tempSurface);
        Bench::BindSampled(*device, 0, ssaoPointTexture);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, h0, 2);
        ScreenQuad(fullQuad, fullMatrix);
        Targets(ssaoSurface);
        Bench::BindSampled(*device, 0, tempTexture);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, v0, 2);
        ScreenQuad(fullQuad, fullMatrix);

        // Ambient into the light target.
        Targets(lightSurface);
        Bench::BindSampled(*device, 0, normalTexture);
        Bench::BindSampled(*device, 1, ambientCube);
        // Reads the blurred result, so this pass must follow both blur draws.
        Bench::BindSampled(*device, 2, ssaoTexture);
        device->SetVertexShader(ambientVertexShader);
        device->SetPixelShader(ambientPixelShader);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, ambientConstants.data(), 5);
        ScreenQuad(fullQuad, fullMatrix);

        // Albedo into FULL_RT.
        Targets(fullSurface);
        // SSAO is no longer needed; stages 0 and 1 are replaced below.
        device->SetTexture(2, Gfx::TextureId::None);
        Bench::BindSampled(*device, 0, albedoTexture);
        // The light target can be sampled now that Targets() has bound another surface for
        // writing.
        Bench::BindSampled(*device, 1, lightTexture);
        device->SetVertexShader(albedoVertexShader);
        device->SetPixelShader(albedoPixelShader);
        ScreenQuad(fullQuad, fullMatrix);

        // Linear fog, blended.
        device->SetRenderState(RS::AlphaBlendEnable, 1);
        // The result is fog * alpha + image * (1 - alpha): at alpha 0.7 the pixel keeps 30% of the
        // lit colour.
        device->SetRenderState(RS::SrcBlend, static_cast<std::uint32_t>(Gfx::EBlend::SrcAlpha));
        device->SetRenderState(RS::DestBlend, static_cast<std::uint32_t>(Gfx::EBlend::InvSrcAlpha));
        device->SetTexture(1, Gfx::TextureId::None);
        Bench::BindSampled(*device, 0, depthTexture);
        device->SetVertexShader(fogVertexShader);
        device->SetPixelShader(fogPixelShader);
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, fogConstants.data(), 4);
        // Relies on the full-size matrix that the albedo quad left in vertex registers 0 to 3.
        RayQuad();
        // Blending, selection and textures are switched off again, so that the next frame does not
        // start with them or with its own targets bound for sampling.
        device->SetRenderState(RS::AlphaBlendEnable, 0);
        Select(false);
        for (std::uint32_t stage = 0; stage < 4; ++stage)
            device->SetTexture(stage, Gfx::TextureId::None);
    }

private:
    // Positions are in pixels; the matrix passed to ScreenQuad() takes them to clip space.
    struct SScreenVertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };
    // u0, v0 address the screen, while u1, v1 give the view-space x and y of that corner on the
    // far plane.
    struct SRayVertex {
        float x, y, z, u0, v0, u1, v1;
    };
    // A texture with the sampler states the engine gives it.
    struct SBoxConstants {
        // In Run() these go to vertex registers 0, 4 and 48 and to pixel register 0, in the order
        // of the fields.
        float worldViewProjection[16];
        float worldView[16];
        float world[16];
        float color[4];
    };

    // Two triangles sharing the diagonal from the top left to the bottom right corner, with
    // texture coordinates from 0 to 1.
    static void MakeScreenQuad(std::uint32_t width, std::uint32_t height, SScreenVertex (&out)[6])
    {
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        const std::uint32_t c = 0xFFFFFFFFu;
        const SScreenVertex quad[6] = {{0, 0, 0, c, 0, 0}, {w, 0, 0, c, 1, 0}, {w, h, 0, c, 1, 1},
                                       {0, 0, 0, c, 0, 0}, {w, h, 0, c, 1, 1}, {0, h, 0, c, 0, 1}};
        std::copy(quad, quad + 6, out);
    }
    static void MakeRayQuad(std::uint32_t width, std::uint32_t height, float fov, float aspect, float distance,
                            SRayVertex (&out)[6])
    {
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // Half the height of the view at the given distance, and f is half its width. The top left
        // corner gets (-f, e) and the bottom right (f, -e), so interpolation gives each pixel its
        // own point on that plane.
        const float e = distance * std::tan(fov / 2.0f);
        const float f = e * aspect;
        const SRayVertex quad[6] = {{0, 0, 0, 0, 0, -f, e}, {w, 0, 0, 1, 0, f, e}, {w, h, 0, 1, 1, f, -e},
                                    {0, 0, 0, 0, 0, -f, e}, {w, h, 0, 1, 1, f, -e}, {0, h, 0, 0, 1, -f, -e}};
        std::copy(quad, quad + 6, out);
    }
    // Emptying slots 1 to 3 matters after the G-buffer passes, whose extra targets would otherwise
    // stay bound.
    void Targets(Gfx::SurfaceId surface)
    {
        device->SetRenderTarget(0, surface);
        for (std::uint32_t i = 1; i < 4; ++i)
            device->SetRenderTarget(i, Gfx::SurfaceId::None);
    }
    // Sets the size only; the other fields keep the defaults of SViewport.
    void Viewport(std::uint32_t width, std::uint32_t height)
    {
        Gfx::SViewport viewport;
        viewport.width = width;
        viewport.height = height;
        device->SetViewport(viewport);
    }
    // With depth writes off, full-screen quads leave the depth of the boxes as it is.
    void QuadStates()
    {
        device->SetRenderState(Gfx::ERenderState::ZEnable, 0);
        device->SetRenderState(Gfx::ERenderState::ZWriteEnable, 0);
        device->SetRenderState(Gfx::ERenderState::CullMode, static_cast<std::uint32_t>(Gfx::ECull::None));
    }
    // When on, a pixel passes if its stencil & 0x7C differs from 0: a box with 0x04 passes and a
    // cleared pixel fails. When off, the comparison and mask go back to Always and 0xFF.
    void Select(bool on)
    {
        device->SetRenderState(Gfx::ERenderState::StencilEnable, on ? 1 : 0);
        device->SetRenderState(Gfx::ERenderState::StencilFunc,
                               static_cast<std::uint32_t>(on ? Gfx::ECompare::NotEqual : Gfx::ECompare::Always));
        device->SetRenderState(Gfx::ERenderState::StencilMask, on ? 0x7C : 0xFF);
        device->SetRenderState(Gfx::ERenderState::StencilRef, 0);
    }
    // The matrix must belong to the same size as the quad and the viewport set before.
    void ScreenQuad(const SScreenVertex (&quad)[6], const float (&matrix)[16])
    {
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, matrix, 4);
        device->SetVertexDeclaration(screenDeclaration);
        device->DrawPrimitiveUP(Gfx::EPrimitive::TriangleList, 2, quad, sizeof(SScreenVertex));
    }
    // The caller must have fullMatrix in vertex registers 0 to 3, since none is uploaded here.
    void RayQuad()
    {
        device->SetVertexDeclaration(rayDeclaration);
        device->DrawPrimitiveUP(Gfx::EPrimitive::TriangleList, 2, fullRayQuad, sizeof(SRayVertex));
    }

    CRasterizer* rasterizer = nullptr;
    Gfx::IDevice* device = nullptr;
    Gfx::DeclarationId screenDeclaration = Gfx::DeclarationId::None;
    Gfx::DeclarationId rayDeclaration = Gfx::DeclarationId::None;
    Gfx::DeclarationId boxDeclaration = Gfx::DeclarationId::None;
    Gfx::SurfaceId depthSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId gbufferSurfaces[4] = {};
    Gfx::SurfaceId fullSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId halfDepthSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId halfNormalSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId lightSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId ssaoSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId tempSurface = Gfx::SurfaceId::None;
    // Each holds a texture resolved once in Start(), ready for BindSampled() in Run().
    Bench::SDeviceSampled depthTexture;
    Bench::SDeviceSampled normalTexture;
    Bench::SDeviceSampled halfDepthTexture;
    Bench::SDeviceSampled albedoTexture;
    Bench::SDeviceSampled lightTexture;
    Bench::SDeviceSampled ssaoTexture;
    Bench::SDeviceSampled ssaoPointTexture;
    Bench::SDeviceSampled tempTexture;
    Bench::SDeviceSampled noiseTexture;
    Bench::SDeviceSampled ambientCube;
    Gfx::ShaderId clearVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId clearPixelShader = Gfx::ShaderId::None;
    Gfx::ShaderId boxVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId boxPixelShader = Gfx::ShaderId::None;
    Gfx::ShaderId simpleVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId downSampleDepthShader = Gfx::ShaderId::None;
    Gfx::ShaderId downSampleShader = Gfx::ShaderId::None;
    Gfx::ShaderId ssaoVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId ssaoPixelShader = Gfx::ShaderId::None;
    Gfx::ShaderId blurVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId blurPixelShader = Gfx::ShaderId::None;
    Gfx::ShaderId ambientVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId ambientPixelShader = Gfx::ShaderId::None;
    Gfx::ShaderId albedoVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId albedoPixelShader = Gfx::ShaderId::None;
    Gfx::ShaderId fogVertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId fogPixelShader = Gfx::ShaderId::None;
    std::vector<float> clearProjection;
    std::vector<float> clearReprojection;
    float clearFar = 0.0f;
    std::vector<float> ssaoConstants;
    std::vector<float> ambientConstants;
    std::vector<float> fogConstants;
    CMatrix44 projection;
    CMatrix44 view;
    float fullMatrix[16] = {};
    float halfMatrix[16] = {};
    float depthRange[4] = {};
    SScreenVertex fullQuad[6] = {};
    SScreenVertex halfQuad[6] = {};
    SRayVertex fullRayQuad[6] = {};
    std::vector<SBoxConstants> boxes;
    std::vector<SBoxVertex> cube;
};

void BM_DeferredFrameThroughEngineAndDevice(benchmark::State& state)
{
    // Declared before the device frame and so destroyed after it, which lets that one release its
    // declarations while the device still exists.
    CFrameSetup setup;
    if (!setup.Start()) {
        state.SkipWithError("no GL 3.3 context, pack or deferred shaders");
        return;
    }
    CDeviceFrame bare;
    if (!bare.Start(setup)) {
        state.SkipWithError("device frame set-up failed");
        return;
    }
    CRasterizer* rasterizer = setup.rasterizer;
    // One of each first: shader links and allocations stay out of the timing.
    setup.Frame();
    rasterizer->ForceSync();
    // Drops the engine's bindings before raw device calls begin, here and before each later Run().
    rasterizer->UnbindAll();
    bare.Run();
    rasterizer->ForceSync();
    // Run() has changed states behind the rasterizer, so they are set back before the engine draws
    // again.
    rasterizer->SetDefaultStates();
    // Both frames must draw the same image, or the baseline measures other work.
    {
        auto read = [&] {
            const CTexture* t = rasterizer->GetTextureManager()->GetResource(setup.handles[0]);
            // 921,600 pixels of four bytes each, with rows of 1280 * 4 = 5120 bytes.
            std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
            const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
            rasterizer->GetDevice()->ReadSurface(t->GetColorSurface(), rect, pixels.data(), kWidth * 4);
            return pixels;
        };
        // Both frames end in the same full-size target, so the engine's pixels are copied out
        // before the device frame overwrites them.
        setup.Frame();
        rasterizer->ForceSync();
        const std::vector<std::uint32_t> engine = read();
        rasterizer->UnbindAll();
        bare.Run();
        rasterizer->ForceSync();
        const std::vector<std::uint32_t> device = read();
        rasterizer->SetDefaultStates();
        const Bench::SPixelDifference difference = Bench::ComparePixels(engine, device);
        std::printf("frames differ at %zu pixels, worst %d\n", difference.differing, difference.worst);
    }
    double engineSeconds = 0.0;
    double deviceSeconds = 0.0;
    for (auto _ : state) {
        // The time includes waiting for the card, so it covers the drawing as well as the issuing
        // of calls.
        const double engine = Bench::SecondsSynced(*rasterizer, [&] { setup.Frame(); });
        // The device frame leaves bindings the cache does not know.
        rasterizer->UnbindAll();
        deviceSeconds += Bench::SecondsSynced(*rasterizer, [&] { bare.Run(); });
        engineSeconds += engine;
        // Only the engine's time counts as the iteration time. The device time enters the report
        // through its own sum.
        state.SetIterationTime(engine);
        rasterizer->SetDefaultStates();
    }
    const Bench::SEngineAgainstDevice report = Bench::ReportEngineAgainstDevice(state, engineSeconds, deviceSeconds);
    std::printf("deferred frame %ux%u, %d boxes, SSAO 2, linear fog: engine %.3f ms, device %.3f ms, ratio %.3f\n",
                kWidth, kHeight, kBoxes, report.engineMs, report.deviceMs, report.ratio);
}
// Manual time makes the 3 seconds a sum of engine frames alone; the run itself takes longer, since
// device frames are drawn in between.
BENCHMARK(BM_DeferredFrameThroughEngineAndDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
