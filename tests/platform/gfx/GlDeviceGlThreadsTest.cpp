/*
 * Checks how the device behaves when several threads use it, how it reports storage the driver
 * refuses, and how it runs on an SDL window. A loader thread must make a loader context current
 * before it creates objects, release it when done, and be joined before the test reads its
 * results. Two tests open their device with GateUploads, which swaps two GL functions for wrappers
 * steered by the globals uploadGate and refuseStorage. Those globals outlive a test, so whoever
 * sets one must leave it harmless for the next.
 */
#include "platform/gfx/GfxDevice.h"
#include "tests/platform/gfx/GlDeviceFixture.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Platform::Gfx;
using namespace GfxTest;

namespace {

TEST_F(GlDeviceTest, CreationNeedsACurrentContextOnItsThread)
{
    // A thread that never made a context current gets nothing, and is told.
    STextureDesc small;
    small.width = small.height = 4;
    // Made on the test's own thread, so that the bare thread has a real texture to try its upload
    // on.
    const TextureId existing = device->CreateTexture(small);
    ASSERT_NE(existing, TextureId::None);
    std::string report;
    std::thread bare([&] {
        // Stderr belongs to the whole process, but the test thread is waiting in join, so the text
        // caught here comes from this thread's calls.
        testing::internal::CaptureStderr();
        STextureDesc desc;
        desc.width = desc.height = 4;
        EXPECT_EQ(device->CreateTexture(desc), TextureId::None);
        const std::uint8_t bytes[16] = {};
        EXPECT_EQ(device->CreateBuffer({EBufferKind::Vertex, 16, false, EIndexFormat::U16}, bytes), BufferId::None);
        const char* source = "void main() { o_COLOR0 = vec4(1.0); }\n";
        EXPECT_EQ(device->CompileShader(EShaderStage::Pixel, source, std::strlen(source), "", nullptr), ShaderId::None);
        EXPECT_EQ(device->CreateDepthStencilSurface(4, 4, EFormat::D24S8), SurfaceId::None);
        EXPECT_EQ(device->CreateEventQuery(), QueryId::None);
        // Nor does an upload into an existing texture pretend to work.
        SLockedRect locked;
        EXPECT_FALSE(device->LockTexture(existing, ECubeFace::PositiveX, 0, 0, locked));
        EXPECT_FALSE(device->UnlockTexture(existing, ECubeFace::PositiveX, 0));
        report = testing::internal::GetCapturedStderr();
    });
    bare.join();
    device->ReleaseTexture(existing);
    EXPECT_NE(report.find("CreateTexture on a thread without a current loader context"), std::string::npos) << report;

    // A loader context current on one thread cannot be current on a second one.
    std::unique_ptr<ILoaderContext> loader(device->CreateLoaderContext());
    ASSERT_NE(loader, nullptr);
    // The step counter puts the two threads in order: 1 means the first has tried to take the
    // context, 2 means the second has finished its attempt.
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    bool firstCurrent = false;
    // The flags start at the value that fails the checks, so a thread that never got to its call
    // cannot pass.
    bool secondCurrent = true;
    TextureId secondTexture = TextureId::None;
    std::thread first([&] {
        firstCurrent = loader->MakeCurrent();
        std::unique_lock<std::mutex> lock(mutex);
        step = 1;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the second thread in, while the context stays
        // current here. Releasing it before step 2 would let the second MakeCurrent succeed.
        changed.wait(lock, [&] { return step == 2; });
        if (firstCurrent)
            loader->ReleaseCurrent();
    });
    std::thread second([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping, so nothing is lost if the first thread
        // signalled before this one started.
        changed.wait(lock, [&] { return step == 1; });
        testing::internal::CaptureStderr();
        secondCurrent = loader->MakeCurrent();
        STextureDesc desc;
        desc.width = desc.height = 4;
        secondTexture = device->CreateTexture(desc);
        report = testing::internal::GetCapturedStderr();
        step = 2;
        changed.notify_all();
    });
    first.join();
    second.join();
    EXPECT_TRUE(firstCurrent);
    EXPECT_FALSE(secondCurrent);
    EXPECT_EQ(secondTexture, TextureId::None);
    EXPECT_NE(report.find("cannot be made current"), std::string::npos) << report;
}

TEST_F(GlDeviceTest, LoaderThreadsCreateObjectsTheDeviceCanUse)
{
    ILoaderContext* loader = device->CreateLoaderContext();
    ASSERT_NE(loader, nullptr);
    // The four bytes all differ, so a changed byte order would show in the comparison.
    const std::uint32_t texel = 0xFF123456;
    TextureId texture = TextureId::None;
    std::thread thread([&] {
        // A failed ASSERT leaves only this lambda. The texture then stays None, and the test
        // thread stops on that after the join.
        ASSERT_TRUE(loader->MakeCurrent());
        STextureDesc desc;
        desc.width = desc.height = 1;
        desc.format = EFormat::A8R8G8B8;
        texture = device->CreateTexture(desc);
        SLockedRect locked;
        if (device->LockTexture(texture, ECubeFace::PositiveX, 0, 0, locked)) {
            std::memcpy(locked.bits, &texel, 4);
            device->UnlockTexture(texture, ECubeFace::PositiveX, 0);
        }
        // The context must not be current on any thread by the time the test thread deletes it.
        loader->ReleaseCurrent();
    });
    thread.join();
    delete loader;
    ASSERT_NE(texture, TextureId::None);
    SLockedRect locked;
    ASSERT_TRUE(device->LockTexture(texture, ECubeFace::PositiveX, 0, kLockReadOnly, locked));
    EXPECT_EQ(*static_cast<const std::uint32_t*>(locked.bits), texel);
    device->UnlockTexture(texture, ECubeFace::PositiveX, 0);
    device->ReleaseTexture(texture);
}


// Holds a loader thread inside its texture upload until the render thread has drawn.
using TexSubImageProc = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
// The meeting point between the loader thread and the render thread. The flags are read and
// written under the mutex while both threads run: armed asks for one upload to be held, inside
// says it has arrived, drawn lets it go, and timedOut records that drawn did not come in time.
struct SUploadGate {
    std::mutex mutex;
    std::condition_variable changed;
    TexSubImageProc real = nullptr;
    bool armed = false;
    bool inside = false;
    bool drawn = false;
    bool timedOut = false;
} uploadGate;

// Does the real upload first and then waits before returning. To the device the GL call is still
// running, so any lock it holds around the upload stays held meanwhile.
void GatedTexSubImage(unsigned target, int level, int x, int y, int width, int height, unsigned format, unsigned type,
                      const void* pixels)
{
    uploadGate.real(target, level, x, y, width, height, format, type, pixels);
    std::unique_lock<std::mutex> lock(uploadGate.mutex);
    if (!uploadGate.armed)
        return;
    // Clearing the flag under the lock makes this a one-shot: a later upload returns above without
    // waiting.
    uploadGate.armed = false;
    uploadGate.inside = true;
    uploadGate.changed.notify_all();
    // A render thread that cannot draw meanwhile would leave us here for good.
    if (!uploadGate.changed.wait_for(lock, std::chrono::seconds(20), [] { return uploadGate.drawn; }))
        uploadGate.timedOut = true;
}

// Storage requests turned into ones the driver refuses, while armed.
using RenderbufferStorageProc = void (*)(unsigned, unsigned, int, int);
RenderbufferStorageProc realRenderbufferStorage = nullptr;
// Atomic, because the wrapper reads it on whichever thread calls GL.
std::atomic<bool> refuseStorage{false};

void RefusableRenderbufferStorage(unsigned target, unsigned format, int width, int height)
{
    // GL rejects a negative width with an error and allocates nothing, so the device meets a
    // genuine driver failure.
    realRenderbufferStorage(target, format, refuseStorage ? -1 : width, height);
}

// Gets each GL function's name and address and returns the address to use instead. The real
// pointers are stored here, so the wrappers must not run before their function has been looked up;
// other names pass through unchanged.
void* GateUploads(const char* name, void* proc)
{
    if (std::strcmp(name, "glRenderbufferStorage") == 0) {
        realRenderbufferStorage = reinterpret_cast<RenderbufferStorageProc>(proc);
        return reinterpret_cast<void*>(&RefusableRenderbufferStorage);
    }
    if (std::strcmp(name, "glTexSubImage2D") != 0)
        return proc;
    uploadGate.real = reinterpret_cast<TexSubImageProc>(proc);
    return reinterpret_cast<void*>(&GatedTexSubImage);
}

TEST(GlDeviceUploadTest, DepthSurfaceStorageTheDriverRefusesIsReported)
{
    std::unique_ptr<ISystem> system;
    std::unique_ptr<IDevice> device;
    ASSERT_TRUE(TestSupport::OpenSurfacelessDevice(kSize, kSize, system, device, GateUploads));
    // A first surface with the flag off shows that the wrapper by itself does not break creation.
    const SurfaceId stored = device->CreateDepthStencilSurface(16, 16, EFormat::D24S8);
    EXPECT_NE(stored, SurfaceId::None);
    device->ReleaseSurface(stored);

    refuseStorage = true;
    testing::internal::CaptureStderr();
    const SurfaceId refused = device->CreateDepthStencilSurface(16, 16, EFormat::D24S8);
    const std::string report = testing::internal::GetCapturedStderr();
    // Reset before the checks, because the flag is global and would also spoil the depth surfaces
    // of later tests.
    refuseStorage = false;
    EXPECT_EQ(refused, SurfaceId::None);
    EXPECT_NE(report.find("depth-surface storage of 16x16 failed"), std::string::npos) << report;
}

// The loader is held inside glTexSubImage2D while the render thread clears and draws. If the
// device kept a lock across the upload that a draw also needs, the draw would stall until the gate
// gives up after 20 seconds, and timedOut would fail the test instead of letting it hang.
TEST(GlDeviceUploadTest, ALoaderThreadsUploadLeavesTheRenderThreadFreeToDraw)
{
    std::unique_ptr<ISystem> system;
    std::unique_ptr<IDevice> device;
    ASSERT_TRUE(TestSupport::OpenSurfacelessDevice(kSize, kSize, system, device, GateUploads));
    const ShaderId vs = device->CompileShader(EShaderStage::Vertex, kVertexShader, std::strlen(kVertexShader), "", nullptr);
    const ShaderId ps =
        device->CompileShader(EShaderStage::Pixel, kColorPixelShader, std::strlen(kColorPixelShader), "", nullptr);
    const DeclarationId declaration = device->CreateVertexDeclaration(kElements, 3);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(declaration);
    const float one[4] = {1, 1, 1, 1};
    device->SetShaderConstantF(EShaderStage::Pixel, 1, one, 1);
    // One oversized triangle covers the target: its long edge from (3, 1) to (-1, -3) passes
    // exactly through the corner (1, -1).
    const SVertex triangle[] = {{-1, 1, 0.5f, 0xFF00FF00, 0, 0}, {3, 1, 0.5f, 0xFF00FF00, 0, 0},
                                {-1, -3, 0.5f, 0xFF00FF00, 0, 0}};
    // Drawing once before the loader starts gets first-use work such as linking the shaders out of
    // the way of the draw that matters.
    ASSERT_TRUE(device->DrawPrimitiveUP(EPrimitive::TriangleList, 1, triangle, sizeof(SVertex)));

    // Declared after device and system, so it is destroyed before them.
    std::unique_ptr<ILoaderContext> loader(device->CreateLoaderContext());
    ASSERT_NE(loader, nullptr);
    TextureId texture = TextureId::None;
    bool uploaded = false;
    std::thread thread([&] {
        if (!loader->MakeCurrent())
            return;
        STextureDesc desc;
        desc.width = desc.height = 1024;
        texture = device->CreateTexture(desc);
        SLockedRect locked;
        if (device->LockTexture(texture, ECubeFace::PositiveX, 0, kLockDiscard, locked)) {
            // The format was left at its default, so this size relies on 4 bytes per texel and
            // rows without padding.
            std::memset(locked.bits, 0x40, 1024 * 1024 * 4);
            {
                // Armed only now, so no earlier upload is caught. The inner scope must end before
                // UnlockTexture, because the wrapper locks the same mutex on this thread and would
                // deadlock.
                std::lock_guard<std::mutex> lock(uploadGate.mutex);
                uploadGate.armed = true;
            }
            uploaded = device->UnlockTexture(texture, ECubeFace::PositiveX, 0);
        }
        loader->ReleaseCurrent();
    });
    bool reachedUpload = false;
    {
        std::unique_lock<std::mutex> lock(uploadGate.mutex);
        // The time limit also covers a loader that gave up early, for instance when MakeCurrent
        // failed, and so never reaches the upload.
        reachedUpload = uploadGate.changed.wait_for(lock, std::chrono::seconds(20), [] { return uploadGate.inside; });
    }
    // While the loader sits inside its upload, the render thread draws.
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    // The result is kept and checked after the join. An ASSERT that returned here would destroy a
    // running std::thread, which terminates the process.
    const bool drew = device->DrawPrimitiveUP(EPrimitive::TriangleList, 1, triangle, sizeof(SVertex));
    {
        std::lock_guard<std::mutex> lock(uploadGate.mutex);
        // Set under the mutex so that the change cannot slip in between the loader's test of the
        // flag and its going to sleep.
        uploadGate.drawn = true;
    }
    uploadGate.changed.notify_all();
    thread.join();
    EXPECT_TRUE(reachedUpload);
    EXPECT_TRUE(drew);
    EXPECT_FALSE(uploadGate.timedOut) << "the draw waited for the upload";
    EXPECT_TRUE(uploaded);
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(TestSupport::ReadBackBuffer(*device, kSize, kSize, pixels));
    EXPECT_EQ(pixels[2 * kSize + 2], 0xFF00FF00u);

    device->ReleaseTexture(texture);
    device->ReleaseVertexDeclaration(declaration);
    device->ReleaseShader(vs);
    device->ReleaseShader(ps);
}

// The game's path: a context on an SDL window (here under the offscreen driver).
TEST(GlWindowDeviceTest, PresentsThroughAnSdlWindowAndReportsADrawableChangeAsLoss)
{
    // Video and the GL driver stay loaded for the rest of the process, as in the
    // game: unloading the driver would orphan what it keeps for itself.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("gfx test", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        // This scope ends before SDL_DestroyWindow, so the device and its GL context are gone
        // while the window still exists.
        std::unique_ptr<ISystem> system(CreateSystem(EBackend::OpenGLWindow));
        SPresentParams params;
        params.window = window;
        params.backBufferWidth = 64;
        params.backBufferHeight = 48;
        std::unique_ptr<IDevice> device(system->CreateDevice(params));
        ASSERT_TRUE(device);
        device->Clear(kClearTarget, 0xFF00FF00, 1.0f, 0);
        EXPECT_EQ(device->Present(), EResult::Ok);
        std::uint32_t pixel = 0;
        SurfaceId surface = device->GetRenderTarget(0);
        // The right and bottom edges are exclusive, so this rectangle is the single pixel (10,
        // 10), 4 bytes wide.
        EXPECT_TRUE(device->ReadSurface(surface, SRect{10, 10, 11, 11}, &pixel, 4));
        device->ReleaseSurface(surface);
        EXPECT_EQ(pixel, 0xFF00FF00u);

        // A loader thread's context shares objects with the window's.
        ILoaderContext* loader = device->CreateLoaderContext();
        ASSERT_NE(loader, nullptr);
        BufferId buffer = BufferId::None;
        const std::uint8_t bytes[16] = {};
        std::thread thread([&] {
            if (loader->MakeCurrent()) {
                buffer = device->CreateBuffer(SBufferDesc{EBufferKind::Vertex, 16, false, EIndexFormat::U16}, bytes);
                loader->ReleaseCurrent();
            }
        });
        thread.join();
        delete loader;
        ASSERT_NE(buffer, BufferId::None);
        // The buffer was filled on the loader thread, so locking it here shows that the window's
        // thread can reach the object.
        EXPECT_NE(device->LockBuffer(buffer, 0, 0, kLockReadOnly), nullptr);
        EXPECT_TRUE(device->UnlockBuffer(buffer));
        device->ReleaseBuffer(buffer);
        EXPECT_EQ(device->Present(), EResult::Ok);

        SDL_SetWindowSize(window, 80, 60);
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        // The window system may not apply the new size at once, so the loss is checked only when
        // the drawable has really changed.
        if (width == 80) {
            // The drawable is now 80 wide while the back buffer is still 64, and Present is the
            // call that reports the mismatch. Only a Reset to the new size clears it.
            EXPECT_EQ(device->Present(), EResult::DeviceLost);
            EXPECT_EQ(device->TestCooperativeLevel(), EResult::DeviceNotReset);
            params.backBufferWidth = 80;
            params.backBufferHeight = 60;
            EXPECT_EQ(device->Reset(params), EResult::Ok);
            EXPECT_EQ(device->Present(), EResult::Ok);
        }
    }
    SDL_DestroyWindow(window);
}

} // namespace
