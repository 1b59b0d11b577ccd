// What a draw costs through the device layer and through the state cache,
// against a bare GL 3.3 loop of the same draws: 50,000 small indexed draws
// (one quad each), each after a new world-view-projection matrix in c0-c3,
// on EGL without a surface. The bare loop runs the very shader text the
// layer builds, on its own context and thread. Prints both ratios.

#include "bench/support/Timing.h"
#include "core/files/FileSystem.h"
#include "engine/device/Buffers.h"
#include "engine/device/RasterizerStateCache.h"
#include "tests/support/StateCacheTable.h"
#include "engine/device/VertexFormat.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlFunctions.h"
#include "platform/gfx/GlShaderText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Bench::Seconds;

namespace Gfx = Platform::Gfx;

constexpr int kDraws = 50000;
constexpr std::uint32_t kTargetSize = 64;

// Neither source declares vc or o_COLOR0, so both rely on the text that BuildShaderText or
// CompileShader puts around them. Each output component is a dot product with one register, so the
// registers hold the rows of the matrix, and a translation belongs in the fourth float of a row.
const char* const kVertexSource =
    "in vec3 a_POSITION0;\n"
    "void main() {\n"
    "    vec4 p = vec4(a_POSITION0, 1.0);\n"
    "    gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));\n"
    "}\n";
const char* const kPixelSource = "void main() { o_COLOR0 = vec4(1.0, 0.5, 0.25, 1.0); }\n";

const float kQuad[4][3] = {{-0.1f, 0.1f, 0.5f}, {0.1f, 0.1f, 0.5f}, {0.1f, -0.1f, 0.5f}, {-0.1f, -0.1f, 0.5f}};
const std::uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

// The matrix of draw i: a translation that walks across the target.
void MakeMatrix(int i, float (&m)[16])
{
    // m is a reference to an array, so sizeof(m) is the full 64 bytes, not the size of a pointer.
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    // With rows in the registers, m[3] moves x and m[7] moves y. Draw 20 gives 20 % 17 = 3 and 20
    // % 13 = 7, so x = -0.5 and y = 0.1. The x shift stays within -0.8 to 0.8 and the y shift
    // within -0.6 to 0.6, so a quad reaching 0.1 to each side never leaves clip space. The x shift
    // changes on every step, so no two neighbouring draws share a matrix.
    m[3] = static_cast<float>(i % 17) * 0.1f - 0.8f;
    m[7] = static_cast<float>(i % 13) * 0.1f - 0.6f;
}

// The baseline: plain GL on a context of its own, on a thread of its own.
class CBareGl {
public:
    // Blocks until Run has finished its set-up, whether that worked or not. After construction
    // IsReady can therefore read ok without the lock, since ok is written before ready is set
    // under the mutex.
    CBareGl() : thread([this] { Run(); })
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return ready; });
    }
    ~CBareGl()
    {
        {
            // stop changes under the mutex so that Run cannot test its wait condition, miss the
            // change and then sleep through the notification. The join must come before the
            // members the thread uses are destroyed.
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    bool IsReady() const { return ok; }

    // One batch of every draw; its seconds.
    double RunBatch()
    {
        // Hands one batch to the thread and sleeps until it clears pending; the wait releases the
        // mutex, which lets Run pick the request up. If set-up failed, the thread answers with 0.0
        // seconds instead of drawing.
        std::unique_lock<std::mutex> lock(mutex);
        pending = true;
        wake.notify_all();
        done.wait(lock, [&] { return !pending; });
        return batchSeconds;
    }

private:
    void Run()
    {
        // A GL context is current on one thread at a time, so it is created, used, released and
        // destroyed inside Run. The GL calls all come from here too, through Setup and Batch.
        std::unique_ptr<Gfx::CGlContext> context(Gfx::CreateSurfacelessGlContext());
        // The chain stops at the first failure, so Setup runs only with a current context and
        // loaded functions.
        ok = context && context->MakeCurrent() && gl.Load(context->GetLoader(), nullptr, nullptr) && Setup();
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready = true;
        }
        done.notify_all();
        while (true) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stop || pending; });
            // stop is tested before pending, so a shutdown wins over a batch requested at the same
            // time.
            if (stop)
                break;
            // The mutex is free while the draws run. It is taken again before the result is
            // stored, so RunBatch sees the new seconds together with pending cleared.
            lock.unlock();
            const double seconds = ok ? Batch() : 0.0;
            lock.lock();
            batchSeconds = seconds;
            pending = false;
            done.notify_all();
        }
        if (context)
            context->ReleaseCurrent();
    }

    GLuint Compile(Gfx::EShaderStage stage, const char* source)
    {
        // The length leaves out the terminating zero. The finished text goes to ShaderSource
        // without lengths, so GL reads it up to its own terminator.
        const std::string text = Gfx::BuildShaderText(stage, "", source, std::strlen(source));
        const GLuint shader = gl.CreateShader(stage == Gfx::EShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        const GLchar* sources[1] = {text.c_str()};
        gl.ShaderSource(shader, 1, sources, nullptr);
        gl.CompileShader(shader);
        GLint status = 0;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
        // Zero is never a valid shader name in GL, so it serves as the failure value that Setup
        // tests for.
        return status == GL_TRUE ? shader : 0;
    }

    // Builds all GL state once and leaves it bound, because Batch binds nothing itself. Anything
    // added here that changes the program, vertex array, framebuffer or uniform buffer binding
    // must restore it before returning.
    bool Setup()
    {
        const GLuint vs = Compile(Gfx::EShaderStage::Vertex, kVertexSource);
        const GLuint ps = Compile(Gfx::EShaderStage::Pixel, kPixelSource);
        if (!vs || !ps)
            return false;
        program = gl.CreateProgram();
        gl.AttachShader(program, vs);
        gl.AttachShader(program, ps);
        gl.LinkProgram(program);
        GLint status = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &status);
        if (status != GL_TRUE)
            return false;
        gl.UseProgram(program);

        // The same register blocks as the layer's, the same y mirror.
        const char* names[Gfx::kBlockBindingCount] = {Gfx::kVertexConstantBlock, Gfx::kPixelConstantBlock,
                                                      Gfx::kVertexIntBlock, Gfx::kPixelIntBlock, Gfx::kStateBlock};
        // One index runs through names, sizes and blocks and is also the binding point, so the
        // three lists must keep the order of the layer's binding constants. A register takes 16
        // bytes, and the integer and boolean registers share one block per stage.
        const GLsizeiptr sizes[Gfx::kBlockBindingCount] = {Gfx::kVertexConstantCount * 16, Gfx::kPixelConstantCount * 16,
                                                           (Gfx::kIntConstantCount + Gfx::kBoolConstantCount) * 16,
                                                           (Gfx::kIntConstantCount + Gfx::kBoolConstantCount) * 16,
                                                           sizeof(Gfx::SGlStateBlock)};
        gl.GenBuffers(Gfx::kBlockBindingCount, blocks);
        for (unsigned i = 0; i < Gfx::kBlockBindingCount; ++i) {
            gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[i]);
            gl.BufferData(GL_UNIFORM_BUFFER, sizes[i], nullptr, GL_DYNAMIC_DRAW);
            gl.BindBufferBase(GL_UNIFORM_BUFFER, i, blocks[i]);
            const GLuint index = gl.GetUniformBlockIndex(program, names[i]);
            // GL reports a block the linked program does not use as GL_INVALID_INDEX. These
            // shaders need few of the registers, so a missing block is skipped and not treated as
            // an error.
            if (index != GL_INVALID_INDEX)
                gl.UniformBlockBinding(program, index, i);
        }
        Gfx::SGlStateBlock state{};
        state.params[1] = -1.0f;
        gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[Gfx::kStateBinding]);
        gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(state), &state);
        // Batch writes through GL_UNIFORM_BUFFER without naming a buffer, so the vertex constants
        // must be the last buffer bound there. Otherwise the matrices would land in the state
        // block.
        gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[Gfx::kVertexConstantBinding]);

        GLuint vertexArray = 0;
        gl.GenVertexArrays(1, &vertexArray);
        // The index buffer binding and the attribute layout are recorded in the bound vertex
        // array, so it has to be bound before them.
        gl.BindVertexArray(vertexArray);
        GLuint buffers[2] = {};
        gl.GenBuffers(2, buffers);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.BufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
        const GLint location = gl.GetAttribLocation(program, "a_POSITION0");
        if (location < 0)
            return false;
        // The stride of 12 is three 4-byte floats, and the null pointer means offset 0 in the
        // buffer now bound to GL_ARRAY_BUFFER.
        gl.VertexAttribPointer(static_cast<GLuint>(location), 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        gl.EnableVertexAttribArray(static_cast<GLuint>(location));

        GLuint renderbuffers[2] = {};
        // Without a surface there is no default framebuffer to draw to, so colour and
        // depth-stencil storage are made here.
        gl.GenRenderbuffers(2, renderbuffers);
        gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTargetSize, kTargetSize);
        gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kTargetSize, kTargetSize);
        GLuint framebuffer = 0;
        gl.GenFramebuffers(1, &framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        gl.Viewport(0, 0, kTargetSize, kTargetSize);
        gl.Enable(GL_DEPTH_TEST);
        // Every quad has the same depth and many overlap, so the comparison has to accept equal
        // values for later quads to pass over earlier ones.
        gl.DepthFunc(GL_LEQUAL);
        return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    double Batch()
    {
        const auto start = std::chrono::steady_clock::now();
        float m[16];
        for (int i = 0; i < kDraws; ++i) {
            MakeMatrix(i, m);
            // Replaces the first 64 bytes of the block, which are vc[0] to vc[3].
            gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(m), m);
            gl.DrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, 0);
        }
        // GL may queue the draws, so the clock stops only once they have all completed. Without
        // this the figure would cover little more than submission.
        gl.Finish();
        return Seconds(start);
    }

    Gfx::SGlFunctions gl;
    GLuint program = 0;
    GLuint blocks[Gfx::kBlockBindingCount] = {};
    bool ok = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    bool ready = false;
    bool pending = false;
    bool stop = false;
    double batchSeconds = 0.0;
    // Declared last because members are initialised in order: Run starts at once and uses the
    // mutex, the conditions and the flags above.
    std::thread thread;
};

// The device layer on EGL without a surface, with the quad bound.
struct SDeviceFixture {
    // Members are destroyed in reverse order, so the device goes before the system that created
    // it.
    std::unique_ptr<Gfx::ISystem> system{Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless)};
    std::unique_ptr<Gfx::IDevice> device;
    Gfx::ShaderId vs = Gfx::ShaderId::None;
    Gfx::ShaderId ps = Gfx::ShaderId::None;
    Gfx::BufferId vertices = Gfx::BufferId::None;
    Gfx::BufferId indices = Gfx::BufferId::None;
    Gfx::DeclarationId declaration = Gfx::DeclarationId::None;

    // An early return leaves the remaining ids at None, which IsReady reports as a failure.
    SDeviceFixture()
    {
        if (!system)
            return;
        Gfx::SPresentParams params;
        params.backBufferWidth = params.backBufferHeight = kTargetSize;
        device.reset(system->CreateDevice(params));
        if (!device)
            return;
        vs = device->CompileShader(Gfx::EShaderStage::Vertex, kVertexSource, std::strlen(kVertexSource), "", nullptr);
        ps = device->CompileShader(Gfx::EShaderStage::Pixel, kPixelSource, std::strlen(kPixelSource), "", nullptr);
        vertices = device->CreateBuffer({Gfx::EBufferKind::Vertex, sizeof(kQuad), false, Gfx::EIndexFormat::U16}, kQuad);
        indices =
            device->CreateBuffer({Gfx::EBufferKind::Index, sizeof(kIndices), false, Gfx::EIndexFormat::U16}, kIndices);
        const Gfx::SVertexElement element{0, 0, Gfx::EDeclType::Float3, Gfx::EDeclUsage::Position, 0};
        declaration = device->CreateVertexDeclaration(&element, 1);
    }
    ~SDeviceFixture()
    {
        if (!device)
            return;
        // The shaders are unbound first so that neither is still current on the device when it is
        // released. All of this runs before the device member itself is destroyed.
        device->SetVertexShader(Gfx::ShaderId::None);
        device->SetPixelShader(Gfx::ShaderId::None);
        device->ReleaseShader(vs);
        device->ReleaseShader(ps);
        device->ReleaseBuffer(vertices);
        device->ReleaseBuffer(indices);
        device->ReleaseVertexDeclaration(declaration);
    }
    bool IsReady() const
    {
        return device && vs != Gfx::ShaderId::None && ps != Gfx::ShaderId::None && vertices != Gfx::BufferId::None &&
               indices != Gfx::BufferId::None && declaration != Gfx::DeclarationId::None;
    }
};

// The layer's draws: the quad bound once, a matrix and a draw each.
double LayerBatch(Gfx::IDevice& device)
{
    const auto start = std::chrono::steady_clock::now();
    float m[16];
    for (int i = 0; i < kDraws; ++i) {
        MakeMatrix(i, m);
        device.SetShaderConstantF(Gfx::EShaderStage::Vertex, 0, m, 4);
        // Four vertices and two triangles make the same six indices as the bare loop draws.
        device.DrawIndexedPrimitive(Gfx::EPrimitive::TriangleList, 0, 0, 4, 0, 2);
    }
    // Reading a pixel back waits for the draws, as the bare loop's glFinish does.
    std::uint32_t pixel = 0;
    // The surface from GetRenderTarget is handed back with ReleaseSurface in every batch, after
    // the one-pixel read that needs it.
    const Gfx::SurfaceId target = device.GetRenderTarget(0);
    device.ReadSurface(target, Gfx::SRect{0, 0, 1, 1}, &pixel, 4);
    device.ReleaseSurface(target);
    return Seconds(start);
}

// The same draws through the cache, ended by the same one-pixel read so that the waiting is
// counted alike.
double CacheBatch(Engine::CRasterizerStateCache& cache)
{
    const auto start = std::chrono::steady_clock::now();
    CMatrix44 matrix;
    for (int i = 0; i < kDraws; ++i) {
        // MakeMatrix wants a flat array, so the matrix's storage is viewed as 16 consecutive
        // floats. This holds only while m is exactly that.
        MakeMatrix(i, reinterpret_cast<float(&)[16]>(matrix.m));
        cache.SetVSConstantMatrix(Engine::kRegWorldViewProjection, matrix);
        cache.DrawIndexed(0, 6);
    }
    std::uint32_t pixel = 0;
    cache.GetDevice()->ReadSurface(cache.GetDefaultColorSurface(), Gfx::SRect{0, 0, 1, 1}, &pixel, 4);
    return Seconds(start);
}

// Copies a constant array into a block from FileAlloc for the cache's buffers. Returns null if the
// allocation fails, and the benchmark does not free the blocks itself.
void* Block(const void* data, std::size_t bytes)
{
    void* block = FileAlloc(bytes, 0);
    if (block)
        std::memcpy(block, data, bytes);
    return block;
}

// Each iteration runs the three paths in turn; the machine's noise is kept
// out of the ratios by taking each path's fastest batch.
void BM_DrawCalls(benchmark::State& state)
{
    CBareGl bare;
    SDeviceFixture fixture;
    if (!bare.IsReady() || !fixture.IsReady()) {
        state.SkipWithError("no GL 3.3 context on EGL surfaceless");
        return;
    }
    // The cache names shaders by number, and this table maps number 1 of each stage to the
    // fixture's shader. The cache keeps using both the table and the device, so it is declared
    // after them and destroyed first.
    TestSupport::CStateCacheTable resources;
    resources.AddShader(Gfx::EShaderStage::Vertex, 1, fixture.vs);
    resources.AddShader(Gfx::EShaderStage::Pixel, 1, fixture.ps);
    Engine::CRasterizerStateCache cache;
    cache.SetDevice(fixture.device.get());
    cache.SetResources(&resources);
    cache.SetScreenSize(kTargetSize, kTargetSize);
    cache.SetDefaultStates(1);
    Engine::CVertexBuffer* mesh = cache.CreateVertexBuffer(Engine::kFormatPosition, Block(kQuad, sizeof(kQuad)), 4);
    Engine::CIndexBuffer* quads = cache.CreateIndexBuffer(Engine::INDEX_TYPE_16, Engine::PRIM_TRIANGLE_LIST,
                                                          Block(kIndices, sizeof(kIndices)), 6);
    Engine::CVertexDeclaration* declaration = cache.GetVertexDeclaration(Engine::kFormatPosition, 0, false);
    // A failure here does not return early, because whatever was created still has to be released
    // at the end of the function.
    if (!mesh || !quads || !declaration) {
        state.SkipWithError("no cache buffers");
    } else {
        Gfx::IDevice& device = *fixture.device;
        // The starting value is far above any real batch time, so the first measurement replaces
        // it.
        double best[3] = {1e9, 1e9, 1e9};
        for (auto _ : state) {
            best[0] = std::min(best[0], bare.RunBatch());
            // The layer alone: its bindings set directly.
            device.SetVertexShader(fixture.vs);
            // These bindings are repeated in every iteration because the cache's turn in the
            // previous one replaced or cleared them.
            device.SetPixelShader(fixture.ps);
            device.SetVertexDeclaration(fixture.declaration);
            device.SetStreamSource(0, fixture.vertices, 0, 12);
            device.SetIndices(fixture.indices);
            best[1] = std::min(best[1], LayerBatch(device));
            // The cache: its own buffers and declaration, bound through it.
            cache.UnbindAll();
            // The layer's turn bound its objects directly on the device, past the cache. The cache
            // is therefore unbound and given all its bindings again before its batch, outside the
            // timed part.
            cache.SetDefaultStates(1);
            cache.SetVertexShader(1);
            cache.SetPixelShader(1);
            cache.SetVertexDeclaration(declaration);
            cache.SetStreamSources(mesh, nullptr, nullptr);
            cache.SetIndexBuffer(quads);
            best[2] = std::min(best[2], CacheBatch(cache));
            cache.UnbindAll();
        }
        // A batch of 0.05 s, for example, gives 0.05 / 50000 = 1e-6 s, which the counters show as
        // 1 us.
        const double bareDraw = best[0] / kDraws;
        const double layerDraw = best[1] / kDraws;
        const double cacheDraw = best[2] / kDraws;
        state.counters["bare_us_per_draw"] = bareDraw * 1e6;
        state.counters["layer_us_per_draw"] = layerDraw * 1e6;
        state.counters["cache_us_per_draw"] = cacheDraw * 1e6;
        state.counters["layer_vs_bare"] = layerDraw / bareDraw;
        state.counters["cache_vs_bare"] = cacheDraw / bareDraw;
        // Each iteration draws one batch on each of the three paths, so 60 iterations count as
        // 9,000,000 items.
        state.SetItemsProcessed(state.iterations() * kDraws * 3);
        std::printf("per draw (fastest of %lld batches of %d): bare GL %.3f us, device layer %.3f us (%.2fx), "
                    "state cache %.3f us (%.2fx)\n",
                    static_cast<long long>(state.iterations()), kDraws, bareDraw * 1e6, layerDraw * 1e6,
                    layerDraw / bareDraw, cacheDraw * 1e6, cacheDraw / bareDraw);
    }
    // Both branches come through here. The buffers are unbound before they are released, while the
    // cache and the device still exist, and either pointer may be null if its creation failed.
    cache.UnbindAll();
    cache.DeleteDeclarations();
    if (mesh)
        mesh->Release();
    if (quads)
        quads->Release();
}
// The fixed count keeps the library from calling the function again and again to find one, and
// gives each path 60 chances at an undisturbed batch.
BENCHMARK(BM_DrawCalls)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace
