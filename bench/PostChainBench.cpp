// The post chain at 1280 x 720 on llvmpipe: HDR tone mapping with bloom,
// edge AA, motion blur, depth of field and colour grading through the
// filters, routed as the renderer routes them (TEMP_RT_1 and TEMP_RT_2 in
// turn, the last into the back buffer), from the G-buffer and FULL_RT of one
// deferred frame. Beside it the bare passes: every device call the chain
// made in one run (its shaders, targets, constants, sampler states and
// quads), captured below the engine and issued again straight to the GL
// device, without the filters, the state cache or the texture manager.
// Both wait for the card after each run; prints how many pixels of the two
// back buffers differ and the ratio of the times.
//
// The camera keeps no last-frame matrices nor a depth-of-field flag yet, so
// the renderer's own conditions would leave motion blur and depth of field
// out: the chain here is ComputePostRoute with those filters switched on.

#include "bench/support/BenchRasterizer.h"
#include "bench/support/DeviceReplay.h"
#include "bench/support/Timing.h"
#include "core/files/FileSystem.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/filters/Filter.h"
#include "engine/pipeline/filters/HDRFilter.h"
#include "engine/pipeline/filters/LookFilters.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/PostRoute.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/support/HeadlessWindow.h"
#include "engine/scene/effects/DecalManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace Gfx = Platform::Gfx;
using namespace Engine;
using Bench::Seconds;

// Puts a recording layer between the engine and the GL device, runs the post filters once through
// it and then issues the recorded calls without the engine. CCapturingSystem hands the engine a
// CCapturingDevice in place of the plain one, and CChainSetup brings up the renderer on top of it
// and owns the run of the chain. The benchmark warms up, captures one run, replays it, compares
// the two pictures and then times both sides in turn. The setup has to outlive the replays,
// because the recorded calls name its resources by id.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

// The GL device behind a device that forwards every call and, while
// capturing, keeps the drawing calls to issue them again.
class CCapturingDevice final : public Gfx::IDevice {
public:
    using Call = std::function<void(Gfx::IDevice&)>;

    // Takes ownership of the inner device, which the destructor deletes.
    explicit CCapturingDevice(Gfx::IDevice* inner) : inner(inner) {}
    ~CCapturingDevice() override { delete inner; }

    // The way past the recorder: replay and readback go through here, so they never add to the
    // list, even with capturing on.
    Gfx::IDevice& Inner() { return *inner; }
    // Switches recording without clearing, so a second capture appends to what is already in the
    // list.
    void Capture(bool on) { capturing = on; }
    // Handed out as a mutable reference because the benchmark moves the list out instead of
    // copying the recorded vectors.
    std::vector<Call>& Calls() { return calls; }
    // Calls the capture cannot repeat (buffer and texture uploads); none are expected.
    std::size_t Uncaptured() const { return uncaptured; }

    // Capability and scene calls pass straight through, as do creation, release and readback
    // further down. The list therefore holds no call that makes or frees a resource, and the ids
    // in it must still be alive at replay.
    bool GetCaps(Gfx::SCaps& caps) override { return inner->GetCaps(caps); }
    const char* GetRendererName() override { return inner->GetRendererName(); }
    bool BeginScene() override { return inner->BeginScene(); }
    bool EndScene() override { return inner->EndScene(); }
    Gfx::EResult Present() override { return inner->Present(); }
    Gfx::EResult TestCooperativeLevel() override { return inner->TestCooperativeLevel(); }
    Gfx::EResult Reset(const Gfx::SPresentParams& params) override { return inner->Reset(params); }
    void ForceLost() override { inner->ForceLost(); }
    void Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override
    {
        // [=] copies the arguments, so the call can be repeated after the caller's values are
        // gone. It is stored before it is forwarded, which keeps the list in the order the engine
        // issued the calls.
        Keep([=](Gfx::IDevice& d) { d.Clear(flags, argb, z, stencil); });
        inner->Clear(flags, argb, z, stencil);
    }
    Gfx::SurfaceId GetRenderTarget(std::uint32_t index) override { return inner->GetRenderTarget(index); }
    Gfx::SurfaceId GetDepthStencilSurface() override { return inner->GetDepthStencilSurface(); }
    Gfx::SurfaceId GetTextureSurface(Gfx::TextureId texture, Gfx::ECubeFace face, std::uint32_t level) override
    {
        return inner->GetTextureSurface(texture, face, level);
    }
    Gfx::SurfaceId CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Gfx::EFormat format) override
    {
        return inner->CreateDepthStencilSurface(width, height, format);
    }
    void ReleaseSurface(Gfx::SurfaceId surface) override { inner->ReleaseSurface(surface); }
    bool SetRenderTarget(std::uint32_t index, Gfx::SurfaceId surface) override
    {
        // A replayed call drops its result; the engine still gets the real one from the forwarded
        // call below.
        Keep([=](Gfx::IDevice& d) { d.SetRenderTarget(index, surface); });
        return inner->SetRenderTarget(index, surface);
    }
    bool SetDepthStencilSurface(Gfx::SurfaceId surface) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetDepthStencilSurface(surface); });
        return inner->SetDepthStencilSurface(surface);
    }
    bool ReadSurface(Gfx::SurfaceId surface, const Gfx::SRect& rect, void* pixels, std::uint32_t pitch) override
    {
        return inner->ReadSurface(surface, rect, pixels, pitch);
    }
    bool StretchRect(Gfx::SurfaceId source, const Gfx::SRect* sourceRect, Gfx::SurfaceId dest,
                     const Gfx::SRect* destRect, Gfx::ETextureFilter filter) override
    {
        // The rectangles belong to the caller and may be null, so each is copied next to a flag.
        // At replay the flag brings the null back, and otherwise the pointer leads to the copy
        // inside the stored call.
        if (capturing) {
            const bool hasSource = sourceRect != nullptr, hasDest = destRect != nullptr;
            const Gfx::SRect a = hasSource ? *sourceRect : Gfx::SRect{}, b = hasDest ? *destRect : Gfx::SRect{};
            calls.push_back([=](Gfx::IDevice& d) {
                d.StretchRect(source, hasSource ? &a : nullptr, dest, hasDest ? &b : nullptr, filter);
            });
        }
        return inner->StretchRect(source, sourceRect, dest, destRect, filter);
    }
    Gfx::BufferId CreateBuffer(const Gfx::SBufferDesc& desc, const void* initialData) override
    {
        return inner->CreateBuffer(desc, initialData);
    }
    void* LockBuffer(Gfx::BufferId buffer, std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags) override
    {
        // The bytes are written later through the returned pointer, where this layer cannot see
        // them, so the lock is counted and not recorded. Adding the bool adds 1 while capturing
        // and 0 otherwise.
        uncaptured += capturing;
        return inner->LockBuffer(buffer, offset, bytes, flags);
    }
    bool UnlockBuffer(Gfx::BufferId buffer) override { return inner->UnlockBuffer(buffer); }
    void ReleaseBuffer(Gfx::BufferId buffer) override { inner->ReleaseBuffer(buffer); }
    Gfx::TextureId CreateTexture(const Gfx::STextureDesc& desc) override { return inner->CreateTexture(desc); }
    bool LockTexture(Gfx::TextureId texture, Gfx::ECubeFace face, std::uint32_t level, std::uint32_t flags,
                     Gfx::SLockedRect& locked) override
    {
        // Counted on the lock and not on the unlock, so one upload of a level adds one.
        uncaptured += capturing;
        return inner->LockTexture(texture, face, level, flags, locked);
    }
    bool UnlockTexture(Gfx::TextureId texture, Gfx::ECubeFace face, std::uint32_t level) override
    {
        return inner->UnlockTexture(texture, face, level);
    }
    bool GetTextureDesc(Gfx::TextureId texture, Gfx::STextureDesc& desc) override
    {
        return inner->GetTextureDesc(texture, desc);
    }
    void GenerateMipmaps(Gfx::TextureId texture) override
    {
        // Unlike a lock this can be repeated, as the card works from texture contents it already
        // has.
        Keep([=](Gfx::IDevice& d) { d.GenerateMipmaps(texture); });
        inner->GenerateMipmaps(texture);
    }
    void ReleaseTexture(Gfx::TextureId texture) override { inner->ReleaseTexture(texture); }
    Gfx::DeclarationId CreateVertexDeclaration(const Gfx::SVertexElement* elements, std::uint32_t count) override
    {
        return inner->CreateVertexDeclaration(elements, count);
    }
    void ReleaseVertexDeclaration(Gfx::DeclarationId declaration) override
    {
        inner->ReleaseVertexDeclaration(declaration);
    }
    Gfx::ShaderId CompileShader(Gfx::EShaderStage stage, const char* source, std::size_t length, const char* defines,
                                std::string* log) override
    {
        // Compiling is not recorded. The captured calls only set shader ids, and the benchmark's
        // warm-up run gives the filters a chance to compile theirs beforehand.
        return inner->CompileShader(stage, source, length, defines, log);
    }
    bool GetShaderCode(Gfx::ShaderId shader, std::vector<std::uint8_t>& code) override
    {
        return inner->GetShaderCode(shader, code);
    }
    Gfx::ShaderId CreateShaderFromCode(Gfx::EShaderStage stage, const void* code, std::size_t bytes) override
    {
        return inner->CreateShaderFromCode(stage, code, bytes);
    }
    void ReleaseShader(Gfx::ShaderId shader) override { inner->ReleaseShader(shader); }
    void SetVertexShader(Gfx::ShaderId shader) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetVertexShader(shader); });
        inner->SetVertexShader(shader);
    }
    void SetPixelShader(Gfx::ShaderId shader) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetPixelShader(shader); });
        inner->SetPixelShader(shader);
    }
    bool SetShaderConstantF(Gfx::EShaderStage stage, std::uint32_t start, const float* values,
                            std::uint32_t count) override
    {
        // Calls that take a pointer test the flag themselves instead of using Keep, so the data is
        // copied only while capturing.
        if (capturing) {
            // A float constant is a register of four values, so count 3 copies 12 floats. Copying
            // count values alone would make the replay read past the end.
            std::vector<float> copy(values, values + std::size_t(count) * 4);
            // The vector is copied into the stored call, and data() is taken at replay from that
            // copy, which lives as long as the list.
            calls.push_back([=](Gfx::IDevice& d) { d.SetShaderConstantF(stage, start, copy.data(), count); });
        }
        return inner->SetShaderConstantF(stage, start, values, count);
    }
    bool SetShaderConstantI(Gfx::EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                            std::uint32_t count) override
    {
        if (capturing) {
            // Integer constants also come four to a register, so the size is again count times 4.
            std::vector<std::int32_t> copy(values, values + std::size_t(count) * 4);
            calls.push_back([=](Gfx::IDevice& d) { d.SetShaderConstantI(stage, start, copy.data(), count); });
        }
        return inner->SetShaderConstantI(stage, start, values, count);
    }
    bool SetShaderConstantB(Gfx::EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                            std::uint32_t count) override
    {
        if (capturing) {
            // Boolean constants are one value each, so here count 3 copies 3 integers and there is
            // no factor of 4.
            std::vector<std::int32_t> copy(values, values + count);
            calls.push_back([=](Gfx::IDevice& d) { d.SetShaderConstantB(stage, start, copy.data(), count); });
        }
        return inner->SetShaderConstantB(stage, start, values, count);
    }
    void SetRenderState(Gfx::ERenderState state, std::uint32_t value) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetRenderState(state, value); });
        inner->SetRenderState(state, value);
    }
    void SetSamplerState(std::uint32_t stage, Gfx::ESamplerState state, std::uint32_t value) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetSamplerState(stage, state, value); });
        inner->SetSamplerState(stage, state, value);
    }
    void SetTexture(std::uint32_t stage, Gfx::TextureId texture) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetTexture(stage, texture); });
        inner->SetTexture(stage, texture);
    }
    void SetClipPlane(std::uint32_t index, const float plane[4]) override
    {
        if (capturing) {
            // The parameter is a pointer in spite of its [4], so capturing it directly would keep
            // an address into the caller's memory. The four values go into an array that the
            // stored call owns.
            const std::array<float, 4> p{plane[0], plane[1], plane[2], plane[3]};
            calls.push_back([=](Gfx::IDevice& d) { d.SetClipPlane(index, p.data()); });
        }
        inner->SetClipPlane(index, plane);
    }
    void SetViewport(const Gfx::SViewport& viewport) override
    {
        // Capturing a reference with [=] copies the object it refers to, so the viewport does not
        // depend on the caller's variable.
        Keep([=](Gfx::IDevice& d) { d.SetViewport(viewport); });
        inner->SetViewport(viewport);
    }
    void SetScissorRect(const Gfx::SRect& rect) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetScissorRect(rect); });
        inner->SetScissorRect(rect);
    }
    void SetStreamSource(std::uint32_t stream, Gfx::BufferId buffer, std::uint32_t offset,
                         std::uint32_t stride) override
    {
        // Keeps the buffer's id and not its contents. A buffer rewritten between two draws would
        // replay with its last contents, which is why LockBuffer counts.
        Keep([=](Gfx::IDevice& d) { d.SetStreamSource(stream, buffer, offset, stride); });
        inner->SetStreamSource(stream, buffer, offset, stride);
    }
    void SetStreamSourceFreq(std::uint32_t stream, std::uint32_t frequency) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetStreamSourceFreq(stream, frequency); });
        inner->SetStreamSourceFreq(stream, frequency);
    }
    void SetIndices(Gfx::BufferId buffer) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetIndices(buffer); });
        inner->SetIndices(buffer);
    }
    void SetVertexDeclaration(Gfx::DeclarationId declaration) override
    {
        Keep([=](Gfx::IDevice& d) { d.SetVertexDeclaration(declaration); });
        inner->SetVertexDeclaration(declaration);
    }
    bool DrawPrimitive(Gfx::EPrimitive primitive, std::uint32_t startVertex, std::uint32_t primitiveCount) override
    {
        Keep([=](Gfx::IDevice& d) { d.DrawPrimitive(primitive, startVertex, primitiveCount); });
        return inner->DrawPrimitive(primitive, startVertex, primitiveCount);
    }
    bool DrawIndexedPrimitive(Gfx::EPrimitive primitive, std::int32_t baseVertex, std::uint32_t minIndex,
                              std::uint32_t vertexCount, std::uint32_t startIndex,
                              std::uint32_t primitiveCount) override
    {
        // The index and vertex buffers are not named here; the draw uses those that the recorded
        // SetIndices and SetStreamSource calls bound before it, so the list only works when
        // replayed whole and in order.
        Keep([=](Gfx::IDevice& d) {
            d.DrawIndexedPrimitive(primitive, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
        });
        return inner->DrawIndexedPrimitive(primitive, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
    }
    bool DrawPrimitiveUP(Gfx::EPrimitive primitive, std::uint32_t primitiveCount, const void* vertices,
                         std::uint32_t stride) override
    {
        if (capturing) {
            const auto* bytes = static_cast<const std::uint8_t*>(vertices);
            // The vertices lie in the caller's memory, so their full extent is copied: a strip of
            // two triangles has four vertices, and with a stride of 20 that makes 80 bytes.
            const std::uint64_t size = Gfx::GetPrimitiveVertexCount(primitive, primitiveCount) * stride;
            std::vector<std::uint8_t> copy(bytes, bytes + size);
            calls.push_back(
                [=](Gfx::IDevice& d) { d.DrawPrimitiveUP(primitive, primitiveCount, copy.data(), stride); });
        }
        return inner->DrawPrimitiveUP(primitive, primitiveCount, vertices, stride);
    }
    // Queries are forwarded and not recorded, so the replay list holds no waits of its own. The
    // timing helper waits for the card on both sides instead.
    Gfx::QueryId CreateEventQuery() override { return inner->CreateEventQuery(); }
    bool IssueQuery(Gfx::QueryId query) override { return inner->IssueQuery(query); }
    Gfx::EResult GetQueryData(Gfx::QueryId query, bool flush) override { return inner->GetQueryData(query, flush); }
    void ReleaseQuery(Gfx::QueryId query) override { inner->ReleaseQuery(query); }
    Gfx::ILoaderContext* CreateLoaderContext() override { return inner->CreateLoaderContext(); }

private:
    // For calls whose arguments are plain values. The lambda is built at each call, but it is
    // stored in a std::function only while capturing, so the layer adds little to the engine's
    // timed runs.
    template <typename F> void Keep(F&& call)
    {
        if (capturing)
            calls.emplace_back(std::forward<F>(call));
    }

    Gfx::IDevice* inner;
    // Off at first, so what the engine does during start-up and warm-up stays out of the list.
    bool capturing = false;
    std::vector<Call> calls;
    std::size_t uncaptured = 0;
};

// Borrowed pointer to the wrapper that CreateDevice made last. The benchmark uses it to reach the
// recorder below the engine; CChainSetup clears it after destroying the rasterizer.
CCapturingDevice* capturingDevice = nullptr;

class CCapturingSystem final : public Gfx::ISystem {
public:
    // The inner system can be null where the back end is not available. The methods below test for
    // that and answer with false, zero or null, so the engine sees an ordinary failure to start.
    CCapturingSystem() : inner(Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless)) {}
    ~CCapturingSystem() override { delete inner; }
    bool GetDesktopMode(Gfx::SDisplayModeDesc& mode) override { return inner && inner->GetDesktopMode(mode); }
    std::uint32_t GetModeCount(Gfx::EFormat format) override { return inner ? inner->GetModeCount(format) : 0; }
    bool GetMode(Gfx::EFormat format, std::uint32_t index, Gfx::SDisplayModeDesc& mode) override
    {
        return inner && inner->GetMode(format, index, mode);
    }
    bool CheckRenderTargetFormat(Gfx::EFormat adapterFormat, Gfx::EFormat format) override
    {
        return inner && inner->CheckRenderTargetFormat(adapterFormat, format);
    }
    Gfx::IDevice* CreateDevice(const Gfx::SPresentParams& params) override
    {
        // A failed creation returns before the global is set, and Start then finds no capturing
        // device. On success the wrapper owns the real device and the engine is given the wrapper.
        Gfx::IDevice* device = inner ? inner->CreateDevice(params) : nullptr;
        if (!device)
            return nullptr;
        capturingDevice = new CCapturingDevice(device);
        return capturingDevice;
    }

private:
    Gfx::ISystem* inner;
};

// Gives the system factory a plain function to call; the new system passes to the caller.
Gfx::ISystem* MakeCapturingSystem() { return new CCapturingSystem(); }

// The renderer at light level 2 (A16B16G16R16F FULL_RT, so HDR runs), one
// deferred frame drawn to fill FULL_RT and the G-buffer, the environment's
// bloom on and the neutral grading table held by the grading filter.
class CChainSetup {
public:
    // Stops at the first step that fails and cleans nothing up itself. The destructor works out
    // from mounted, renderer, rasterizer and lut how far it came.
    bool Start()
    {
        Platform::SetMessageBoxHeadless(true);
        if (!Bench::MountBuiltContent())
            return false;
        // Set only after the mount succeeded, so the destructor never tears down a file system
        // this object did not bring up.
        mounted = true;
        // Has to come before the rasterizer creates its device, or the engine would draw on a
        // device that records nothing.
        Gfx::SetSystemFactory(MakeCapturingSystem);
        if (!CreateRasterizer())
            return false;
        SRasterizerSettings settings;
        // The settings hold a pointer to the member window, so the window has to last until the
        // rasterizer is destroyed.
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(kWidth, kHeight, 6);
        settings.graphics.lightLevel = 2;
        settings.graphics.ssaoLevel = 2;
        settings.graphics.decalLevel = 0;
        rasterizer = GetRasterizer();
        // The last test catches a start in which no device came from the capturing system; the
        // benchmark dereferences that pointer without asking again.
        if (!rasterizer->Init(settings) || !rasterizer->BeginScene() || !capturingDevice)
            return false;
        rasterizer->BeginFrame();
        renderer = rasterizer->GetRenderer();
        if (!renderer || !renderer->IsReady())
            return false;
        rasterizer->GetLightManager()->SetLightQuality(2);
        rasterizer->GetDecalManager()->SetOption(0);
        CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
        environment->bloomOn = true;
        environment->bloomThreshold = 0.7f;
        environment->bloomColor = CColor(1.0f, 0.9f, 0.7f, 0.6f);
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(60.0f);
        camera->Update(1.0f / 30.0f);
        camera->MoveTo(CVector3(0.3f, 0.0f, 0.0f));
        // The camera moves after the first Update, so a second one takes in the new position
        // before Apply.
        camera->Update(1.0f / 30.0f);
        camera->Apply();
        auto* hdr = static_cast<CHDRFilter*>(renderer->GetFilter(FILTER_HDR));
        hdr->SetBloom(true);
        // The step is a constant 1/30 s, the same as the camera's, so it does not depend on how
        // long a run takes.
        hdr->SetFixedStep(true, 1.0f / 30.0f);
        lut = rasterizer->GetTextureManager()->Load("Textures/Engine/ColorGrading/ColorGradingDefault.tex");
        auto* grading = static_cast<CColorGradingFilter*>(renderer->GetFilter(FILTER_COLOR_GRADING));
        grading->SetLUT(lut);
        // The table can fail in two ways: the load gives -1, or the filter does not accept what
        // was loaded. The second can only be asked after SetLUT.
        if (lut == -1 || !grading->HasValidLUT())
            return false;
        rasterizer->SetRenderTarget(nullptr);
        // This frame fills the targets the chain reads, so it is drawn before the first call of
        // Chain. Later runs read the same FULL_RT and G-buffer again without drawing the scene.
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ResetFrame();
        // The flags start out false and the five filters are switched on by their index, so other
        // post filters stay out of the route.
        bool runs[POST_FILTER_COUNT] = {};
        for (std::uint32_t filter : {POST_HDR, POST_EDGE_AA, POST_MOTION_BLUR, POST_DEPTH_OF_FIELD, POST_COLOR_GRADING})
            runs[filter] = true;
        route = ComputePostRoute(runs, 2);
        // One step per filter is expected. A different number means that the route dropped or
        // added one, and the printed figures would describe another chain.
        return route.size() == 5;
    }
    // Order matters here. The grading filter lets go of its table before the texture manager
    // releases the handle, and the camera goes before the rasterizer it was built with. The file
    // system comes last.
    ~CChainSetup()
    {
        if (renderer) {
            // The filter can be missing when Start failed at a renderer that was not ready, so the
            // pointer is tested.
            if (auto* grading = static_cast<CColorGradingFilter*>(renderer->GetFilter(FILTER_COLOR_GRADING)))
                grading->ReleaseLUT();
        }
        camera.reset();
        if (rasterizer) {
            rasterizer->UnbindAll();
            if (lut != -1)
                rasterizer->GetTextureManager()->Release(lut);
        }
        DestroyRasterizer();
        capturingDevice = nullptr;
        // Removes the capturing factory, so a rasterizer created later does not get a recording
        // device.
        Gfx::SetSystemFactory(nullptr);
        if (mounted)
            DestroyFileSystem();
    }

    // The chain as the renderer's post step runs these filters.
    void Chain()
    {
        // The route's source and destination numbers index these two tables, so their order has to
        // match ComputePostRoute: 0 is the full target, 1 and 2 the temporaries. The fourth entry,
        // the back buffer, exists only as a destination.
        const std::int32_t images[3] = {renderer->GetTargetTexture(TARGET_FULL),
                                        renderer->GetTargetTexture(TARGET_TEMP_1),
                                        renderer->GetTargetTexture(TARGET_TEMP_2)};
        CFrameBuffer* const frames[4] = {renderer->GetTargetFrameBuffer(FRAME_FULL),
                                         renderer->GetTargetFrameBuffer(FRAME_TEMP_1),
                                         renderer->GetTargetFrameBuffer(FRAME_TEMP_2), renderer->GetBackBuffer()};
        auto f = [&](std::uint32_t index) { return renderer->GetTargetFrameBuffer(index); };
        CGBuffer* gbuffer = renderer->GetGBuffer();
        // Each step reads what an earlier one wrote, so the steps run strictly in route order.
        // With five filters, four write to a temporary and the fifth to the back buffer.
        for (const SPostStep& step : route) {
            const std::int32_t source = images[step.source];
            CFrameBuffer* destination = frames[step.destination];
            switch (step.filter) {
            case POST_HDR:
                renderer->GetFilter(FILTER_HDR)
                    ->Run(source, destination, f(FRAME_QUARTER_1), f(FRAME_QUARTER_2), f(FRAME_OCT_1), f(FRAME_OCT_2));
                break;
            case POST_EDGE_AA:
                renderer->GetFilter(FILTER_EDGE_AA)
                    ->Run(source, destination, nullptr, nullptr, nullptr, nullptr, gbuffer);
                break;
            case POST_DEPTH_OF_FIELD:
                // Motion blur is handed the same two half-size targets, so neither filter can
                // count on finding its contents there on the next run. This is also the only step
                // that needs the camera.
                renderer->GetFilter(FILTER_DEPTH_OF_FIELD)
                    ->Run(source, destination, f(FRAME_HALF_1), f(FRAME_HALF_2), nullptr, nullptr, gbuffer,
                          camera.get());
                break;
            case POST_MOTION_BLUR:
                renderer->GetFilter(FILTER_MOTION_BLUR)
                    ->Run(source, destination, f(FRAME_HALF_1), f(FRAME_HALF_2), nullptr, nullptr, gbuffer);
                break;
            // Colour grading is the one filter of the route left without a case. Another filter
            // switched on in Start needs a case of its own, or grading would run in its place.
            default:
                renderer->GetFilter(FILTER_COLOR_GRADING)->Run(source, destination);
                break;
            }
        }
        // Ends a run with the default target bound, whatever the last filter left. The call
        // belongs to the chain, so what it sends to the device is captured and replayed too.
        rasterizer->SetRenderTarget(nullptr);
    }

    // Copies the default colour surface at four bytes a pixel: 921,600 pixels in rows of 5,120
    // bytes. It reads through the inner device and finds what was drawn last, so each picture must
    // be fetched before the next run overwrites it.
    std::vector<std::uint32_t> ReadBackBuffer()
    {
        std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
        const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
        capturingDevice->Inner().ReadSurface(rasterizer->GetDefaultColorSurface(), rect, pixels.data(), kWidth * 4);
        return pixels;
    }

    // Declared first and so destroyed last, after the destructor's body has taken down the
    // rasterizer that uses it.
    TestSupport::CHeadlessWindow window;
    CRasterizer* rasterizer = nullptr;
    CRenderer* renderer = nullptr;
    std::unique_ptr<CCamera> camera;
    std::vector<SPostStep> route;
    // -1 means no table was loaded and tells the destructor that there is nothing to release.
    std::int32_t lut = -1;
    bool mounted = false;
};

// Issues the calls on the inner device, so nothing is recorded and the engine's state cache does
// not learn of the changes. The benchmark sets the default states again before the engine draws or
// shuts down.
void Replay(const std::vector<CCapturingDevice::Call>& calls)
{
    Gfx::IDevice& device = capturingDevice->Inner();
    for (const CCapturingDevice::Call& call : calls)
        call(device);
}

void BM_PostChainThroughFiltersAndDevice(benchmark::State& state)
{
    // Local to the function, which the library may call several times while it looks for an
    // iteration count. Each call then builds its own renderer, makes its own capture and prints
    // its own lines.
    CChainSetup setup;
    if (!setup.Start()) {
        state.SkipWithError("no GL 3.3 context, pack, grading table or post filters");
        return;
    }
    CRasterizer* rasterizer = setup.rasterizer;
    // One run first: shader links and allocations stay out of the capture and the timing.
    setup.Chain();
    // Waits until the warm-up run is finished, then sets the default states, so the capture begins
    // from a state that can be set up again before each replay.
    rasterizer->ForceSync();
    rasterizer->SetDefaultStates();
    capturingDevice->Capture(true);
    setup.Chain();
    capturingDevice->Capture(false);
    rasterizer->ForceSync();
    // Read before the replay, which draws into the same back buffer.
    const std::vector<std::uint32_t> engine = setup.ReadBackBuffer();
    // Moves the recorded calls out of the device. They take the device as an argument, so the list
    // itself holds no pointer to one.
    const std::vector<CCapturingDevice::Call> calls = std::move(capturingDevice->Calls());
    rasterizer->SetDefaultStates();
    Replay(calls);
    rasterizer->ForceSync();
    const std::vector<std::uint32_t> device = setup.ReadBackBuffer();
    // Shows whether the replay is a fair rival: no differing pixels means the recorded calls alone
    // produce the chain's picture.
    const Bench::SPixelDifference difference = Bench::ComparePixels(engine, device);
    std::printf("%zu device calls captured (%zu uploads not repeatable); back buffers differ at %zu pixels, worst %d\n",
                calls.size(), capturingDevice->Uncaptured(), difference.differing, difference.worst);

    double engineSeconds = 0.0;
    double deviceSeconds = 0.0;
    for (auto _ : state) {
        // Both start from the default states the capture started from.
        rasterizer->SetDefaultStates();
        // Both sides go through the same synced timer, so each time includes the card's work and
        // not just the issuing of calls.
        const double engineRun = Bench::SecondsSynced(*rasterizer, [&] { setup.Chain(); });
        rasterizer->SetDefaultStates();
        deviceSeconds += Bench::SecondsSynced(*rasterizer, [&] { Replay(calls); });
        engineSeconds += engineRun;
        // Only the filters' time is reported as the iteration's. The replay runs in the same
        // iteration, but its time goes solely into deviceSeconds.
        state.SetIterationTime(engineRun);
    }
    // The last thing to run was a replay behind the engine's back, so the states are set once more
    // before the setup is torn down.
    rasterizer->SetDefaultStates();
    const Bench::SEngineAgainstDevice report = Bench::ReportEngineAgainstDevice(state, engineSeconds, deviceSeconds);
    std::printf("post chain %ux%u, HDR with bloom, edge AA, motion blur, DOF, colour grading: filters %.3f ms, "
                "bare device passes %.3f ms, ratio %.3f\n",
                kWidth, kHeight, report.engineMs, report.deviceMs, report.ratio);
}
// Manual time goes with the SetIterationTime call in the loop. The three seconds are therefore
// counted in filter time, and the real run is longer by the replays and the setup.
BENCHMARK(BM_PostChainThroughFiltersAndDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
