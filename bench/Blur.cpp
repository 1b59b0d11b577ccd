// The 33-tap blur of a 1280 x 720 A8R8G8B8 target through CFilter::Run
// (state objects, cached setters, the saved frame buffer), beside the same
// two passes issued straight to the device layer: the same shaders,
// constants, targets and quad vertices, with the states set once. Both run
// on EGL without a surface in the same process and wait for the card after
// each blur; prints the ratio.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/DeviceReplay.h"
#include "bench/support/Timing.h"
#include "core/files/FileSystem.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using Bench::Seconds;

namespace Gfx = Platform::Gfx;
using Engine::CFrameBuffer;

// The three textures, the device path's viewport, quad and blur constants all take this size, so
// both paths have to keep sharing it for the ratio to compare equal work.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

Gfx::ISystem* MakeGlSystem() { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); }

// The rasterizer on GL with the build tree's pack (beside bin/), the three
// targets and the filter.
class CBlurSetup {
public:
    // Stops at the first step that fails and returns false without undoing anything. The
    // destructor then releases whatever had been made by that point, so each member has to stay
    // null or empty until its step succeeds.
    bool Start()
    {
        Platform::SetMessageBoxHeadless(true);
        // Set before the mount is tried, so that the destructor also calls DestroyFileSystem after
        // a mount that failed part of the way.
        fileSystem = true;
        if (!Bench::MountBuiltContent())
            return false;
        // The factory has to be in place before CreateRasterizer and Init, so that the rasterizer
        // comes up on the surfaceless GL backend.
        Gfx::SetSystemFactory(MakeGlSystem);
        if (!Engine::CreateRasterizer())
            return false;
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        // The window can stay at 64 x 64 because the blur draws into its own 1280 x 720 textures.
        settings.displayMode = ::SDisplayMode(64, 64, 6);
        rasterizer = Engine::GetRasterizer();
        if (!rasterizer->Init(settings) || !rasterizer->BeginScene())
            return false;
        rasterizer->BeginFrame();
        Engine::CTextureManager* textures = rasterizer->GetTextureManager();
        // The order of the names fixes the indices used from here on, in CDeviceBlur too:
        // handles[0] is the source, handles[1] the destination and handles[2] the spare.
        for (const char* name : {"BlurSource", "BlurDestination", "BlurSpare"}) {
            const std::int32_t handle = textures->CreateTexture(name, kWidth, kHeight, Engine::TEXFMT_A8R8G8B8,
                                                                Engine::kTextureRenderTarget);
            if (handle == -1)
                return false;
            textures->SetAddressMode(handle, 0, 0);
            handles.push_back(handle);
        }
        // The source is only read, so it gets no frame buffer. Both results are tested together at
        // the end; if one is null, the destructor still releases the other.
        destination = rasterizer->CreateFrameBuffer(handles[1], -1, -1, -1, -1);
        spare = rasterizer->CreateFrameBuffer(handles[2], -1, -1, -1, -1);
        blur = std::make_unique<Engine::CBlurFilter>(rasterizer);
        return destination && spare && blur->Create();
    }
    // Takes things down from user to used: the filter, which was given the rasterizer, goes first,
    // then the bindings, the frame buffers and the textures under them. Only then do the
    // rasterizer, the factory and the file system go.
    ~CBlurSetup()
    {
        blur.reset();
        if (rasterizer) {
            rasterizer->UnbindAll();
            for (CFrameBuffer* frameBuffer : {destination, spare})
                if (frameBuffer)
                    frameBuffer->Release();
            for (std::int32_t handle : handles)
                rasterizer->GetTextureManager()->Release(handle);
        }
        Engine::DestroyRasterizer();
        Gfx::SetSystemFactory(nullptr);
        if (fileSystem)
            DestroyFileSystem();
    }

    // Init receives a pointer to this window. As a member it is destroyed after the destructor's
    // body has run, and so outlives the rasterizer.
    TestSupport::CHeadlessWindow window;
    Engine::CRasterizer* rasterizer = nullptr;
    std::vector<std::int32_t> handles;
    CFrameBuffer* destination = nullptr;
    CFrameBuffer* spare = nullptr;
    std::unique_ptr<Engine::CBlurFilter> blur;
    bool fileSystem = false;
};

// The same two passes on the device alone.
class CDeviceBlur {
public:
    // Needs a setup whose Start succeeded, since it reads the filter's shaders and the textures by
    // handle. The ids taken here still belong to the setup; the vertex declaration is the one
    // thing this class creates and releases, so the setup has to outlive it.
    bool Start(CBlurSetup& setup)
    {
        device = setup.rasterizer->GetDevice();
        Engine::CTextureManager* textures = setup.rasterizer->GetTextureManager();
        source = textures->GetResource(setup.handles[0])->GetDeviceTexture();
        spareTexture = textures->GetResource(setup.handles[2])->GetDeviceTexture();
        spareSurface = textures->GetResource(setup.handles[2])->GetColorSurface();
        destinationSurface = textures->GetResource(setup.handles[1])->GetColorSurface();
        vertexShader = setup.rasterizer->GetVertexShaderManager()->GetResource(setup.blur->GetVertexShader())
                           ->GetDeviceShader();
        pixelShader = setup.rasterizer->GetPixelShaderManager()->GetResource(setup.blur->GetPixelShader())
                          ->GetDeviceShader();
        // The offsets follow SVertex: three floats fill bytes 0 to 11, the colour bytes 12 to 15,
        // and the texture coordinates start at 16, for a stride of 24 bytes.
        const Gfx::SVertexElement elements[] = {
            {0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0},
            {0, 12, Gfx::EDeclType::Color, Gfx::EDeclUsage::Color, 0},
            {0, 16, Gfx::EDeclType::Float2, Gfx::EDeclUsage::TexCoord, 0}};
        declaration = device->CreateVertexDeclaration(elements, 3);
        Engine::ComputeBlurConstants(Engine::kBlurRadius, kWidth, kHeight, horizontal, vertical);
        // The screen projection the rasterizer uploads for a target of this size.
        setup.rasterizer->SetRenderTarget(setup.destination);
        // Read after the destination is bound, because the projection depends on the current
        // target's size. It is copied so that Run needs no rasterizer call.
        const CMatrix44 projection = setup.rasterizer->GetScreenProjection();
        std::copy(projection.m, projection.m + 16, matrix);
        const float w = kWidth;
        const float h = kHeight;
        // Two triangles without an index buffer, so the corners (0, 0) and (w, h) appear twice.
        // Positions are in pixels, which the projection converts, while texture coordinates run
        // from 0 to 1.
        const SVertex quad[6] = {{0, 0, 0, kWhite, 0, 0}, {w, 0, 0, kWhite, 1, 0}, {w, h, 0, kWhite, 1, 1},
                                 {0, 0, 0, kWhite, 0, 0}, {w, h, 0, kWhite, 1, 1}, {0, h, 0, kWhite, 0, 1}};
        std::copy(quad, quad + 6, vertices);
        return declaration != Gfx::DeclarationId::None && vertexShader != Gfx::ShaderId::None &&
               pixelShader != Gfx::ShaderId::None;
    }
    ~CDeviceBlur()
    {
        if (device && declaration != Gfx::DeclarationId::None)
            device->ReleaseVertexDeclaration(declaration);
    }

    // Sets what both passes share once, then draws them. It touches no blend, depth or sampler
    // state and so draws with what the preceding filter run left on the device. It also bypasses
    // the rasterizer's cache, which the caller has to reset afterwards.
    void Run()
    {
        device->SetVertexDeclaration(declaration);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        device->SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, matrix, 4);
        // The horizontal pass has to come first: it fills the spare texture that the vertical pass
        // reads.
        Pass(spareSurface, source, horizontal);
        Pass(destinationSurface, spareTexture, vertical);
    }

private:
    struct SVertex {
        // The field order and sizes have to match the declaration built in Start, and sizeof is
        // passed as the stride of the draw.
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

    void Pass(Gfx::SurfaceId target, Gfx::TextureId texture, const std::vector<float>& constants)
    {
        device->SetRenderTarget(0, target);
        Gfx::SViewport viewport;
        viewport.width = kWidth;
        viewport.height = kHeight;
        device->SetViewport(viewport);
        device->SetTexture(0, texture);
        // The count is in registers of four floats: 33 taps need 33 registers, so the vector has
        // to hold at least 132 floats.
        device->SetShaderConstantF(Gfx::EShaderStage::Pixel, 0, constants.data(), 2 * Engine::kBlurRadius + 1);
        device->DrawPrimitiveUP(Gfx::EPrimitive::TriangleList, 2, vertices, sizeof(SVertex));
    }

    Gfx::IDevice* device = nullptr;
    Gfx::TextureId source = Gfx::TextureId::None;
    Gfx::TextureId spareTexture = Gfx::TextureId::None;
    Gfx::SurfaceId spareSurface = Gfx::SurfaceId::None;
    Gfx::SurfaceId destinationSurface = Gfx::SurfaceId::None;
    Gfx::ShaderId vertexShader = Gfx::ShaderId::None;
    Gfx::ShaderId pixelShader = Gfx::ShaderId::None;
    Gfx::DeclarationId declaration = Gfx::DeclarationId::None;
    std::vector<float> horizontal;
    std::vector<float> vertical;
    float matrix[16] = {};
    SVertex vertices[6] = {};
};

// The setup is declared before the device blur and is therefore destroyed after it, which keeps
// the device alive while the declaration is released.
void BM_Blur33ThroughFilterAndDevice(benchmark::State& state)
{
    CBlurSetup setup;
    if (!setup.Start()) {
        state.SkipWithError("no GL 3.3 context, pack or blur shaders");
        return;
    }
    CDeviceBlur bare;
    if (!bare.Start(setup)) {
        state.SkipWithError("device blur set-up failed");
        return;
    }
    Engine::CRasterizer* rasterizer = setup.rasterizer;
    // One of each first: shader links and target allocations stay out of the timing.
    setup.blur->Run(setup.handles[0], setup.destination, setup.spare);
    bare.Run();
    // Waits for the warm-up draws, so that their work on the card does not run into the first
    // timed blur.
    rasterizer->ForceSync();
    // The device blur leaves bindings the cache does not know: each filter run starts from the defaults.
    rasterizer->SetDefaultStates();
    double filterSeconds = 0.0;
    double deviceSeconds = 0.0;
    for (auto _ : state) {
        // Both blurs run in each iteration, so drift in the machine's speed affects both sums
        // alike. Only the filter's time goes to the library, which therefore picks the iteration
        // count from it alone.
        const double filter = Bench::SecondsSynced(
            *rasterizer, [&] { setup.blur->Run(setup.handles[0], setup.destination, setup.spare); });
        deviceSeconds += Bench::SecondsSynced(*rasterizer, [&] { bare.Run(); });
        filterSeconds += filter;
        state.SetIterationTime(filter);
        // Brings the cache and the device back into step after the bare run. This sits outside
        // both timed sections, so neither side pays for it.
        rasterizer->UnbindAll();
        rasterizer->SetDefaultStates();
    }
    const Bench::SEngineAgainstDevice report =
        Bench::ReportEngineAgainstDevice(state, filterSeconds, deviceSeconds, "filter");
    std::printf("33-tap blur %ux%u: filter %.3f ms, device %.3f ms, ratio %.3f\n", kWidth, kHeight, report.engineMs,
                report.deviceMs, report.ratio);
}
// The two seconds count filter time only: at 2 ms a blur that is about 1000 iterations, and the
// device blurs and resets come on top in real time.
BENCHMARK(BM_Blur33ThroughFilterAndDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
