#pragma once
// The rasterizer as the pipeline's passes use it, on the recording device or
// on llvmpipe, with the build tree's pack behind the file system so that the
// shipped shaders load, and helpers to make targets and frame buffers.

#include "core/files/FileSystem.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/support/Files.h"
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
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(FJT_BINARY_DIR);
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        ASSERT_GT(fileSystem->GetArchiveCount(), 0u) << "no pack in " FJT_BINARY_DIR "/DataCommon";
        std::filesystem::create_directories(scratch / "save");
        fileSystem->SetBasePath((scratch / "save").string() + "/");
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
        rasterizer->BeginFrame();
        return textures != nullptr;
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
    Gfx::CRecordingDevice& Recording() { return *static_cast<Gfx::CRecordingDevice*>(rasterizer->GetDevice()); }
    std::size_t Draws() { return Recording().Count("DrawPrimitiveUP"); }

    Gfx::SystemFactory factory = MakeRecordingSystem;
    std::filesystem::path scratch;
    TestSupport::CHeadlessWindow window;
    Engine::CRasterizer* rasterizer = nullptr;
    Engine::CTextureManager* textures = nullptr;
    std::vector<std::int32_t> handles;
    std::vector<Engine::CFrameBuffer*> frameBuffers;
};

} // namespace PipelineTest
