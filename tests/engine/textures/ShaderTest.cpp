/*
 * Runs the vertex and pixel shader managers against a recording device, with the sources and
 * caches coming from packs that each test writes first. Code reads back what the device was given,
 * and the number of CompileShader calls tells whether a shader was compiled, loaded from a cache
 * or shared. A handle stands for a path together with a mask, and it outlives the device shader
 * behind it.
 */
#include "engine/resources/ShaderManager.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Platform::Gfx;

namespace {

class ShaderTest : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture is set up, Start has to succeed before the
        // rasterizer is asked for its managers, and the record is cleared last so that the counts
        // in a test leave out start-up calls.
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start());
        vertexShaders = rasterizer->GetVertexShaderManager();
        pixelShaders = rasterizer->GetPixelShaderManager();
        Recording().ClearCalls();
    }
    std::string Code(ShaderId shader)
    {
        std::vector<std::uint8_t> code;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(device->GetShaderCode(shader, code));
        return std::string(code.begin(), code.end());
    }

    CVertexShaderManager* vertexShaders = nullptr;
    CPixelShaderManager* pixelShaders = nullptr;
};

const char* const kSource = "void main() {}\n";

} // namespace

TEST_F(ShaderTest, EachMaskIsItsOwnShaderWithItsDefinesInFront)
{
    WritePack({{"Shaders/Forward.vs", kSource}});
    const std::int32_t plain = vertexShaders->Acquire("Shaders/Forward.vs", 0);
    const std::int32_t lit = vertexShaders->Acquire("Shaders/Forward.vs", 0x21);
    // Bit 31 writes no define, so this shader has the same text as the plain one and still gets a
    // handle of its own.
    const std::int32_t top = vertexShaders->Acquire("Shaders/Forward.vs", static_cast<std::int32_t>(0x80000000u));
    ASSERT_NE(plain, -1);
    ASSERT_NE(lit, -1);
    ASSERT_NE(top, -1);
    EXPECT_NE(plain, lit);
    EXPECT_NE(plain, top);
    // The path is compared without regard to case, so this finds the existing entry and compiles
    // nothing, which is why the count at the end is 3 for four calls.
    EXPECT_EQ(vertexShaders->Acquire("shaders/forward.vs", 0x21), lit);
    EXPECT_EQ(Code(vertexShaders->GetResource(plain)->GetDeviceShader()), kSource);
    EXPECT_EQ(Code(vertexShaders->GetResource(lit)->GetDeviceShader()),
              std::string("#define _POINT_LIGHT\n#define _DIFFUSE_MAP\n") + kSource);
    EXPECT_EQ(Code(vertexShaders->GetResource(top)->GetDeviceShader()), kSource);
    EXPECT_EQ(vertexShaders->GetResource(lit)->GetKind(), 12);
    EXPECT_EQ(vertexShaders->GetResource(lit)->GetName(), "Shaders/Forward.vs");
    EXPECT_EQ(Recording().Count("CompileShader"), 3u);
}

TEST_F(ShaderTest, CachesOfTheRightStageReplaceCompiling)
{
    const std::string code = "#precompiled\n";
    // A cache is a 4-byte stage mark, the code length as a little-endian word, and the code from
    // byte 8 on.
    auto cache = [&](const char* magic) {
        std::string file = magic;
        unsigned char length[4];
        WriteLittleEndian32(length, static_cast<std::uint32_t>(code.size()));
        file.append(reinterpret_cast<const char*>(length), 4);
        return file + code;
    };
    // The last entry is cut to 10 bytes: its length word promises 13 bytes of code and only 2
    // follow.
    WritePack({{"Shaders/Deferred.ps", kSource},
               {"Shaders/Deferred.ps.1a0.cache", cache("PSCH")},
               {"Shaders/Deferred.vs", kSource},
               {"Shaders/Deferred.vs.1a0.cache", cache("PSCH")},
               {"Shaders/Deferred.vs.1.cache", cache("VSCH").substr(0, 10)}});
    const std::int32_t cached = pixelShaders->Acquire("Shaders/Deferred.ps", 0x1a0);
    ASSERT_NE(cached, -1);
    EXPECT_EQ(Code(pixelShaders->GetResource(cached)->GetDeviceShader()), code);
    EXPECT_EQ(Recording().Count("CompileShader"), 0u);
    EXPECT_EQ(pixelShaders->GetResource(cached)->GetKind(), 13);

    // A pixel cache for a vertex shader, and a cut-short cache, are passed over.
    const std::int32_t wrongStage = vertexShaders->Acquire("Shaders/Deferred.vs", 0x1a0);
    const std::int32_t shortCache = vertexShaders->Acquire("Shaders/Deferred.vs", 1);
    ASSERT_NE(wrongStage, -1);
    ASSERT_NE(shortCache, -1);
    // Both fall back to compiling their source, so a bad cache costs time but does not fail the
    // shader.
    EXPECT_EQ(Recording().Count("CompileShader"), 2u);
}

TEST_F(ShaderTest, MissingSourcesFailAndReloadsKeepHandles)
{
    WritePack({{"Shaders/Sky.vs", kSource}, {"Shaders/Sky.ps", kSource}});
    EXPECT_EQ(vertexShaders->Acquire("Shaders/None.vs", 0), -1);
    // A failed Acquire leaves no entry behind for a later Find.
    EXPECT_EQ(vertexShaders->Find("Shaders/None.vs", 0), -1);

    const std::int32_t vertex = vertexShaders->Acquire("Shaders/Sky.vs", 4);
    const std::int32_t pixel = pixelShaders->Acquire("Shaders/Sky.ps", 4);
    ASSERT_NE(vertex, -1);
    ASSERT_NE(pixel, -1);
    CVertexShader* shader = vertexShaders->GetResource(vertex);
    const ShaderId before = shader->GetDeviceShader();
    vertexShaders->ReloadAll();
    pixelShaders->ReloadAll();
    // A reload replaces the device shader inside the same object. Handles and pointers to the
    // object stay good, but a ShaderId kept from before does not match the new one.
    EXPECT_EQ(vertexShaders->GetResource(vertex), shader);
    EXPECT_NE(shader->GetDeviceShader(), ShaderId::None);
    EXPECT_NE(shader->GetDeviceShader(), before);
    EXPECT_TRUE(shader->IsShaderLoaded());
    // Mask 4 is bit 2, and the reload applies the mask again, not just the source.
    EXPECT_EQ(Code(shader->GetDeviceShader()), std::string("#define _DIRECTIONAL_LIGHT\n") + kSource);

    // Without its source a reload leaves the shader registered but empty.
    DestroyFileSystem();
    // The new file system is created without writing a pack, so the source can no longer be found.
    ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
    EXPECT_FALSE(shader->Reload());
    // The old device shader is given up even though nothing replaces it, so users have to expect
    // ShaderId::None after a failed reload.
    EXPECT_EQ(shader->GetDeviceShader(), ShaderId::None);
    EXPECT_FALSE(shader->IsShaderLoaded());
    EXPECT_EQ(vertexShaders->GetResource(vertex), shader);
}
