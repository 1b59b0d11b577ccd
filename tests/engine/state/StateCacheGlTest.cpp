// Draws through the state cache on llvmpipe and compares the read-back pixels
// with small golden PNGs in golden/. After a deliberate change of what these
// draw, regenerate the goldens once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/engine_state_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at them, and commit them.

#include "core/files/FileSystem.h"
#include "engine/device/Buffers.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/device/VertexFormat.h"
#include "tests/support/GlDevice.h"
#include "tests/support/GlStateCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 24;
constexpr int kTolerance = 3;

// Shades by texture coordinate so that the golden shows the quad's orientation.
const char* const kQuadPixelShader =
    "in vec4 v_color;\n"
    "in vec2 v_uv;\n"
    "void main() { o_COLOR0 = vec4(v_color.r * v_uv.x, v_color.g * v_uv.y, v_color.b, 1.0); }\n";

// Each instance moves the mesh by texture coordinate 4 and colours it with colour 1.
const char* const kInstanceVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_TEXCOORD4;\n"
    "in vec4 a_COLOR1;\n"
    "out vec4 v_color;\n"
    "void main() { gl_Position = fjtTransform(a_POSITION0 + a_TEXCOORD4.xyz); v_color = a_COLOR1; }\n";

class StateCacheGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::OpenSurfacelessDevice(kWidth, kHeight, system, device))
            << "no GL 3.3 context on EGL surfaceless";
        // Geometry below is given in clip space.
        ASSERT_TRUE(cache.Start(device.get(), kWidth, kHeight, CColor(0.0f, 0.0f, 0.0f, 1.0f)));
    }

    void TearDown() override { cache.Stop(); }

    void UseShaders(const char* vertexSource, const char* pixelSource)
    {
        cache.UseShaders(cache.MakeShaders(vertexSource, pixelSource));
    }

    void ExpectGolden(const char* name)
    {
        device->EndScene();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/state/golden/" + name + ".png";
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
    }

    // A block of the global allocator holding a copy of data.
    template <class T, std::size_t N>
    static void* Block(const T (&data)[N])
    {
        void* block = FileAlloc(sizeof(data), 0);
        std::memcpy(block, data, sizeof(data));
        return block;
    }

    std::unique_ptr<Gfx::ISystem> system;
    std::unique_ptr<Gfx::IDevice> device;
    TestSupport::CGlStateCache cache;
};

struct SColorVertex {
    float x, y, z;
    std::uint32_t color;
};

TEST_F(StateCacheGlTest, ColouredScreenQuad)
{
    UseShaders(TestSupport::kColorUvVertexShader, kQuadPixelShader);
    cache->DrawScreenQuad(CColor(1.0f, 1.0f, 0.25f, 1.0f));
    EXPECT_EQ(cache->GetDrawCallCount(), 1u);
    ExpectGolden("screen_quad");
}

TEST_F(StateCacheGlTest, IndexedMesh)
{
    // Two triangles of a square in clip space with four corner colours, indexed in bytes.
    const SColorVertex vertices[4] = {{-0.75f, 0.75f, 0.5f, 0xFFFF0000u},
                                      {0.75f, 0.75f, 0.5f, 0xFF00FF00u},
                                      {0.75f, -0.75f, 0.5f, 0xFF0000FFu},
                                      {-0.75f, -0.75f, 0.5f, 0xFFFFFFFFu}};
    const std::uint8_t indices[6] = {0, 1, 2, 0, 2, 3};
    Engine::CVertexBuffer* mesh = cache->CreateVertexBuffer(Engine::kFormatLine, Block(vertices), 4);
    Engine::CIndexBuffer* triangles = cache->CreateIndexBuffer(Engine::INDEX_TYPE_8, Engine::PRIM_TRIANGLE_LIST,
                                                               Block(indices), 6);
    ASSERT_TRUE(mesh && triangles);
    UseShaders(TestSupport::kColorVertexShader, TestSupport::kColorPixelShader);
    cache->SetCullMode(0);
    cache->SetVertexDeclaration(cache->GetVertexDeclaration(Engine::kFormatLine, 0, false));
    cache->SetStreamSources(mesh, nullptr, nullptr);
    cache->SetIndexBuffer(triangles);
    EXPECT_EQ(cache->DrawIndexed(0, 6), 0);
    ExpectGolden("indexed_mesh");
    cache->UnbindAll();
    mesh->Release();
    triangles->Release();
}

TEST_F(StateCacheGlTest, InstancedBatch)
{
    const float quad[4][3] = {{-0.2f, 0.2f, 0.5f}, {0.2f, 0.2f, 0.5f}, {0.2f, -0.2f, 0.5f}, {-0.2f, -0.2f, 0.5f}};
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Engine::CVertexBuffer* mesh = cache->CreateVertexBuffer(Engine::kFormatPosition, Block(quad), 4);
    Engine::CIndexBuffer* triangles = cache->CreateIndexBuffer(Engine::INDEX_TYPE_16, Engine::PRIM_TRIANGLE_LIST,
                                                               Block(indices), 6);
    Engine::CInstancingBuffer* instances = cache->CreateInstancingBuffer(16);
    ASSERT_TRUE(mesh && triangles && instances);

    // Something drawn earlier in the ring, so that the batch starts past offset 0.
    ASSERT_EQ(instances->Begin(1), 1u);
    instances->End();
    const std::uint32_t colors[3] = {0xFFFF8000u, 0xFF00FFFFu, 0xFFFF00FFu};
    ASSERT_EQ(instances->Begin(3), 3u);
    for (int i = 0; i < 3; ++i) {
        std::uint8_t record[Engine::kInstanceRecordBytes] = {};
        const float offset[4] = {-0.5f + 0.5f * static_cast<float>(i), 0.4f - 0.4f * static_cast<float>(i), 0.0f, 0.0f};
        std::memcpy(record, offset, sizeof(offset));
        std::memcpy(record + 64, &colors[i], 4);
        ASSERT_TRUE(instances->Append(record));
    }
    instances->End();

    UseShaders(kInstanceVertexShader, TestSupport::kColorPixelShader);
    cache->SetCullMode(0);
    cache->SetVertexDeclaration(
        cache->GetInstancedVertexDeclaration(Engine::kFormatPosition, Engine::kFormatInstance));
    cache->SetInstancedStreams(mesh, instances);
    cache->SetIndexBuffer(triangles);
    EXPECT_EQ(cache->DrawIndexed(0, 6), 0);
    ExpectGolden("instanced_batch");
    cache->UnbindAll();
    mesh->Release();
    triangles->Release();
    instances->Release();
}

} // namespace
