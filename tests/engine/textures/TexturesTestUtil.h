#pragma once
// Fixtures of the texture tests: TGA files built in memory, texc runs, and a
// scratch data root with packs behind a texture manager on a device.

#include "engine/device/Rasterizer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/support/Files.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MaterialShaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TexturesTest {

using Bytes = std::vector<unsigned char>;

// A true-colour TGA; pixels are B, G, R(, A) in file order (bottom row first).
inline Bytes MakeTga(std::uint32_t width, std::uint32_t height, std::uint32_t bits, const Bytes& body,
                     std::uint8_t type = 2, const Bytes& id = {})
{
    Bytes file(18, 0);
    file[0] = static_cast<unsigned char>(id.size());
    file[2] = type;
    file[12] = static_cast<unsigned char>(width & 0xFF);
    file[13] = static_cast<unsigned char>(width >> 8);
    file[14] = static_cast<unsigned char>(height & 0xFF);
    file[15] = static_cast<unsigned char>(height >> 8);
    file[16] = static_cast<unsigned char>(bits);
    file.insert(file.end(), id.begin(), id.end());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A 32-bit TGA filled with one colour (A8R8G8B8 word), run-length coded so large faces stay small.
inline Bytes MakeSolidTga(std::uint32_t width, std::uint32_t height, std::uint32_t argb)
{
    Bytes body;
    for (std::uint64_t left = std::uint64_t(width) * height; left > 0;) {
        const std::uint64_t run = left < 128 ? left : 128;
        body.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
        body.insert(body.end(), {static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 8),
                                 static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 24)});
        left -= run;
    }
    return MakeTga(width, height, 32, body, 10);
}

// A 32-bit raw TGA from top-down A8R8G8B8 words (the file stores rows bottom-up).
inline Bytes MakeTgaFromRows(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& topDown)
{
    Bytes body;
    for (std::uint32_t y = height; y-- > 0;)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t argb = topDown[std::size_t(y) * width + x];
            body.insert(body.end(), {static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 8),
                                     static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 24)});
        }
    return MakeTga(width, height, 32, body);
}

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Runs texc with the arguments; gives its exit status.
inline int RunTexc(const std::string& arguments)
{
    return TestSupport::RunTool("texc", arguments);
}

// Compiles a TGA image held in memory; gives the ".tex" file's bytes (empty on failure).
inline Bytes CompileTexture(const FilesTest::CScratch& scratch, const Bytes& tga, const std::string& options = "")
{
    static int counter = 0;
    const std::string name = "texc-" + std::to_string(++counter);
    scratch.Write(name + ".tga", tga);
    if (RunTexc(options + " '" + scratch.Path(name + ".tga") + "' '" + scratch.Path(name + ".tex") + "'") != 0)
        return {};
    return scratch.Read(name + ".tex");
}

// Gives back every reference still registered: a manager's shutdown forgets
// them, so the owners (here the test) release first.
template <typename Manager> void ReleaseAll(Manager& manager)
{
    for (std::size_t handle = 0; handle < manager.GetTableSize(); ++handle)
        while (manager.GetSlotResource(handle))
            manager.Release(static_cast<std::int32_t>(handle));
}

inline Platform::Gfx::ISystem* MakeRecordingSystem() { return Platform::Gfx::CreateSystem(Platform::Gfx::EBackend::Recording); }

// The rasterizer with its managers on a device layer, and packs in a scratch data root.
class TextureManagerFixture : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        Platform::Gfx::SetSystemFactory(factory);
    }
    void TearDown() override
    {
        Stop();
        Platform::Gfx::SetSystemFactory(nullptr);
        DataFolderTest::TearDown();
    }

    // Creates and initialises the rasterizer as the application does.
    bool Start(bool finalTextures = false, ::SDisplayMode mode = ::SDisplayMode(1280, 720, 11))
    {
        if (!Engine::CreateRasterizer())
            return false;
        // The material types need their sources; the test's own packs,
        // mounted later, come first.
        if (!stubsWritten) {
            stubsWritten = true;
            WritePack(TestSupport::MaterialShaderStubs());
        }
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = mode;
        settings.finalTextures = finalTextures;
        if (!Engine::GetRasterizer()->Init(settings))
            return false;
        rasterizer = Engine::GetRasterizer();
        device = rasterizer->GetDevice();
        textures = rasterizer->GetTextureManager();
        return textures != nullptr;
    }
    // Gives back the test's handles, then shuts the rasterizer down.
    void Stop()
    {
        if (rasterizer) {
            ReleaseAll(*rasterizer->GetVertexShaderManager());
            ReleaseAll(*rasterizer->GetPixelShaderManager());
            ReleaseAll(*textures);
        }
        Engine::DestroyRasterizer();
        rasterizer = nullptr;
        device = nullptr;
        textures = nullptr;
    }
    Engine::CTexture* Texture(std::int32_t handle) { return textures->GetResource(handle); }
    Platform::Gfx::CRecordingDevice& Recording() { return *static_cast<Platform::Gfx::CRecordingDevice*>(device); }

    Platform::Gfx::SystemFactory factory = MakeRecordingSystem;
    TestSupport::CHeadlessWindow window;
    Engine::CRasterizer* rasterizer = nullptr;
    Platform::Gfx::IDevice* device = nullptr;
    Engine::CTextureManager* textures = nullptr;
    bool stubsWritten = false;
};

} // namespace TexturesTest
