// Every variant of every material source through the GL preprocessor and
// compiler, with the shared helpers in front as the shader loader puts them,
// and a sample of vertex and pixel variant pairs linked by a draw.

#include "engine/device/Shader.h"
#include "engine/pipeline/renderer/MaterialTypes.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/support/Files.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Platform::Gfx;

namespace {

const std::filesystem::path kShaders = std::filesystem::path(FJT_SOURCE_DIR) / "data" / "Shaders";

// Builds the text that goes in front of a material source: the define lines for the mask, then the
// common helpers. The defines come first so the preprocessor knows them before it reads the
// helpers.
std::string Defines(std::uint32_t mask, const std::string& common)
{
    // The extra byte leaves room for the terminating zero, because the buffer is read back as a C
    // string.
    std::vector<char> text(Engine::GetShaderDefinesLength(mask) + 1);
    EXPECT_TRUE(Engine::WriteShaderDefines(text.data(), static_cast<std::uint32_t>(text.size()), mask));
    return std::string(text.data()) + common;
}

class MaterialShadersGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::OpenSurfacelessDevice(8, 8, system, device)) << "no GL 3.3 context";
        common = TestSupport::ReadFile(kShaders / "Common.glsl");
        ASSERT_FALSE(common.empty());
    }
    void TearDown() override
    {
        // Shader ids belong to the device, so they are released before it is reset, and the device
        // goes before the system it was opened with.
        for (auto& [key, shader] : compiled)
            device->ReleaseShader(shader);
        device.reset();
        system.reset();
    }

    // The variant compiled once per (path, mask); failures are test failures.
    ShaderId Compile(EShaderStage stage, const std::string& path, std::uint32_t mask)
    {
        // The stage is not part of the key, so a path must belong to one stage.
        const auto key = std::make_pair(path, mask);
        if (auto at = compiled.find(key); at != compiled.end())
            return at->second;
        // kShaders already ends in the Shaders directory, so the eight characters of "Shaders/"
        // are cut off: "Shaders/VColor.vs" is read as "VColor.vs" below it.
        const std::string source = TestSupport::ReadFile(kShaders / path.substr(8));
        EXPECT_FALSE(source.empty()) << path;
        std::string log;
        const ShaderId shader =
            device->CompileShader(stage, source.data(), source.size(), Defines(mask, common).c_str(), &log);
        EXPECT_NE(shader, ShaderId::None) << path << " mask 0x" << std::hex << mask << ":\n" << log;
        // A failed variant is stored as ShaderId::None, so asking for it again neither recompiles
        // it nor reports it a second time.
        compiled[key] = shader;
        return shader;
    }

    std::unique_ptr<ISystem> system;
    std::unique_ptr<IDevice> device;
    std::string common;
    std::map<std::pair<std::string, std::uint32_t>, ShaderId> compiled;
};

} // namespace

TEST_F(MaterialShadersGlTest, EveryVariantCompilesAndSamplePairsLink)
{
    using Engine::CMaterialTypesManager;
    // Four Float3 fields end at byte 48, the four-byte colour at 52 and the Float2 at 60, which is
    // the stride handed to the draw.
    const SVertexElement elements[] = {
        {0, 0, EDeclType::Float3, EDeclUsage::Position, 0},  {0, 12, EDeclType::Float3, EDeclUsage::Normal, 0},
        {0, 24, EDeclType::Float3, EDeclUsage::Tangent, 0},  {0, 36, EDeclType::Float3, EDeclUsage::Binormal, 0},
        {0, 48, EDeclType::Color, EDeclUsage::Color, 0},     {0, 52, EDeclType::Float2, EDeclUsage::TexCoord, 0}};
    const DeclarationId declaration = device->CreateVertexDeclaration(elements, 6);
    ASSERT_NE(declaration, DeclarationId::None);
    // Fifteen floats make the 60 bytes of one vertex. Positions alone differ from zero, as the
    // test asks whether the draw succeeds and not what it paints.
    const float vertices[3][15] = {{0}, {1, 0, 0}, {0, 1, 0}};

    std::size_t variants = 0;
    for (std::uint32_t type = 0; type < CMaterialTypesManager::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        Engine::SMaterialVariantTables tables;
        ASSERT_TRUE(Engine::GetMaterialTypeVariants(type, tables));
        const std::string vertexPath = CMaterialTypesManager::kVertexShaders[type];
        const std::string pixelPath = CMaterialTypesManager::kPixelShaders[type];
        for (std::uint32_t mask : tables.vertex)
            Compile(EShaderStage::Vertex, vertexPath, mask);
        for (std::uint32_t mask : tables.pixel)
            Compile(EShaderStage::Pixel, pixelPath, mask);
        variants += tables.vertex.size() + tables.pixel.size();

        // First with first, last with last, and a pair from the middle.
        const std::size_t v = tables.vertex.size(), p = tables.pixel.size();
        // With 16 vertex and 128 pixel variants the pairs are (0, 0), (15, 127) and (8, 42); with
        // one of each, all three are (0, 0). Both tables must be non-empty, or v - 1 and p - 1
        // would wrap around.
        const std::pair<std::size_t, std::size_t> pairs[] = {{0, 0}, {v - 1, p - 1}, {v / 2, p / 3}};
        for (const auto& [vi, pi] : pairs) {
            device->SetVertexShader(Compile(EShaderStage::Vertex, vertexPath, tables.vertex[vi]));
            device->SetPixelShader(Compile(EShaderStage::Pixel, pixelPath, tables.pixel[pi]));
            device->SetVertexDeclaration(declaration);
            ASSERT_TRUE(device->BeginScene());
            EXPECT_TRUE(device->DrawPrimitiveUP(EPrimitive::TriangleList, 1, vertices, 60))
                << "vertex 0x" << std::hex << tables.vertex[vi] << " pixel 0x" << tables.pixel[pi];
            EXPECT_TRUE(device->EndScene());
        }
    }
    // Guards against tables that come back nearly empty, which the loops would pass without
    // complaint. The counts expected in MaterialTypesManagerTest.cpp add up to 124 vertex and 1039
    // pixel variants, 1163 together.
    EXPECT_GT(variants, 1000u);
    device->SetVertexShader(ShaderId::None);
    device->SetPixelShader(ShaderId::None);
    device->ReleaseVertexDeclaration(declaration);
}
