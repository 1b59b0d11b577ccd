#pragma once
// The rasterizer as the pipeline's passes use it, on the recording device or
// on llvmpipe, with the build tree's pack behind the file system so that the
// shipped shaders load, and helpers to make targets and frame buffers.

#include "core/files/FileSystem.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalState.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace PipelineTest {

namespace Gfx = Platform::Gfx;

inline Gfx::ISystem* MakeRecordingSystem() { return Gfx::CreateSystem(Gfx::EBackend::Recording); }
inline Gfx::ISystem* MakeGlSystem() { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); }

class CPipelineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        scratch = TestSupport::MakeScratchFolder("fjt-pipeline");
        ASSERT_FALSE(scratch.empty());
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        // The shipped pack, beside which tests may put packs of their own.
        const std::filesystem::path shipped = std::filesystem::path(FJT_BINARY_DIR) / "DataCommon" / "Base.pak";
        ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
        std::filesystem::create_directories(scratch / "data" / "DataCommon");
        std::filesystem::create_symlink(shipped, scratch / "data" / "DataCommon" / "Base.pak");
        std::filesystem::create_directories(scratch / "save");
        Mount();
        Gfx::SetSystemFactory(factory);
    }
    void TearDown() override
    {
        Stop();
        Gfx::SetSystemFactory(nullptr);
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    // The rasterizer with a width x height A8R8G8B8 back buffer.
    bool Start(std::uint32_t width, std::uint32_t height)
    {
        if (!Engine::CreateRasterizer())
            return false;
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(width, height, 6);
        if (!Engine::GetRasterizer()->Init(settings))
            return false;
        rasterizer = Engine::GetRasterizer();
        textures = rasterizer->GetTextureManager();
        // The pass under test is then the only holder of its named targets.
        if (!keepRenderer)
            rasterizer->GetRenderer()->Release();
        if (!textures || !rasterizer->BeginScene())
            return false;
        rasterizer->BeginFrame();
        return true;
    }
    // The test's objects must be gone before this runs.
    void Stop()
    {
        for (Engine::CFrameBuffer* frameBuffer : frameBuffers)
            frameBuffer->Release();
        frameBuffers.clear();
        if (rasterizer) {
            rasterizer->UnbindAll();
            for (std::int32_t handle : handles)
                textures->Release(handle);
        }
        handles.clear();
        Engine::DestroyRasterizer();
        rasterizer = nullptr;
        textures = nullptr;
    }

    // A render target released at the end of the test.
    std::int32_t Target(const char* name, std::uint32_t width, std::uint32_t height,
                        std::uint32_t format = Engine::TEXFMT_A8R8G8B8)
    {
        const std::int32_t handle = textures->CreateTexture(name, width, height, format, Engine::kTextureRenderTarget);
        EXPECT_NE(handle, -1) << name;
        if (handle != -1)
            handles.push_back(handle);
        return handle;
    }
    // A frame buffer over one colour target, released at the end of the test.
    Engine::CFrameBuffer* FrameBuffer(std::int32_t color0, std::int32_t color1 = -1)
    {
        Engine::CFrameBuffer* frameBuffer = rasterizer->CreateFrameBuffer(color0, color1, -1, -1, -1);
        EXPECT_NE(frameBuffer, nullptr);
        if (frameBuffer)
            frameBuffers.push_back(frameBuffer);
        return frameBuffer;
    }
    // One more archive holding the file, mounted at once.
    void WritePack(const std::string& path, const std::string& text)
    {
        const std::filesystem::path source = scratch / ("pack-src-" + std::to_string(++packs));
        TestSupport::WriteFile(source / path, text);
        const std::filesystem::path folder = scratch / "data" / "DataCommon";
        const std::string archive = (folder / ("test" + std::to_string(packs) + ".pak")).string();
        ASSERT_EQ(TestSupport::RunTool("pakbuild", "build " + TestSupport::Quote(archive) + " " +
                                                       TestSupport::Quote(source.string())),
                  0);
        Mount();
    }
    void Mount()
    {
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot((scratch / "data").string());
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        ASSERT_GT(fileSystem->GetArchiveCount(), 0u);
        fileSystem->SetBasePath((scratch / "save").string() + "/");
    }
    // A render target's pixels as A8R8G8B8 words, top row first: every
    // format is read through 8 bits per channel, missing channels give blue
    // 0 and alpha 255. Empty on failure.
    std::vector<std::uint32_t> ReadTarget(std::int32_t handle)
    {
        const Engine::CTexture* texture = textures->GetResource(handle);
        if (!texture)
            return {};
        const std::uint32_t width = texture->GetWidth();
        const std::uint32_t height = texture->GetHeight();
        std::vector<std::uint32_t> pixels(std::size_t(width) * height);
        const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
        if (!rasterizer->GetDevice()->ReadSurface(texture->GetColorSurface(), rect, pixels.data(), width * 4))
            return {};
        return pixels;
    }
    Gfx::CRecordingDevice& Recording() { return *static_cast<Gfx::CRecordingDevice*>(rasterizer->GetDevice()); }
    std::size_t Draws() { return Recording().Count("DrawPrimitiveUP"); }

    Gfx::SystemFactory factory = MakeRecordingSystem;
    // Skies, lights and effects made here draw from the main thread's
    // generator: at a known state for every test, and back as it was after.
    TestSupport::CGlobalRandomSeed globalRandom{0};
    // False: Start releases what the rasterizer's renderer made.
    bool keepRenderer = false;
    std::filesystem::path scratch;
    int packs = 0;
    TestSupport::CHeadlessWindow window;
    Engine::CRasterizer* rasterizer = nullptr;
    Engine::CTextureManager* textures = nullptr;
    std::vector<std::int32_t> handles;
    std::vector<Engine::CFrameBuffer*> frameBuffers;
};

// Channel of an A8R8G8B8 word as 0..1: shift 16 red, 8 green, 0 blue, 24 alpha.
inline float Channel(std::uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }
constexpr int kRed = 16;
constexpr int kGreen = 8;
constexpr int kBlue = 0;
constexpr int kAlpha = 24;

// A scene lit by its own lights only: no sky, sun or bloom from the environment.
inline void UseSceneLightsOnly(Engine::CEnvironmentManager& environment)
{
    environment.SetSkyBoxEnabled(false);
    environment.SetSunEnabled(false);
    environment.bloomOn = false;
}

} // namespace PipelineTest
