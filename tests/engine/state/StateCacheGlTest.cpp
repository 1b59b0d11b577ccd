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

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 24;
constexpr int kTolerance = 3;

const char* const kQuadVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_COLOR0;\n"
    "in vec2 a_TEXCOORD0;\n"
    "out vec4 v_color;\n"
    "out vec2 v_uv;\n"
    "void main() { gl_Position = fjtTransform(a_POSITION0); v_color = a_COLOR0; v_uv = a_TEXCOORD0; }\n";

// Shades by texture coordinate so that the golden shows the quad's orientation.
const char* const kQuadPixelShader =
    "in vec4 v_color;\n"
    "in vec2 v_uv;\n"
    "void main() { o_COLOR0 = vec4(v_color.r * v_uv.x, v_color.g * v_uv.y, v_color.b, 1.0); }\n";

const char* const kMeshVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_COLOR0;\n"
    "out vec4 v_color;\n"
    "void main() { gl_Position = fjtTransform(a_POSITION0); v_color = a_COLOR0; }\n";

const char* const kColorPixelShader =
    "in vec4 v_color;\n"
    "void main() { o_COLOR0 = v_color; }\n";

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
        cache = std::make_unique<Engine::CRasterizerStateCache>();
        cache->SetDevice(device.get());
        cache->SetResources(&resources);
        cache->SetScreenSize(kWidth, kHeight);
        cache->SetTargetViewport(kWidth, kHeight);
        ASSERT_TRUE(device->BeginScene());
        cache->SetDefaultStates(4);
        cache->Clear(CColor(0.0f, 0.0f, 0.0f, 1.0f), true, true, true);
        // Geometry below is given in clip space.
        const CMatrix44 identity;
        cache->SetProjection(identity, 1, 1.0f, 10.0f);
        cache->SetViewMatrix(identity);
        cache->SetWorldMatrix(identity);
    }

    void TearDown() override
    {
        if (!cache)
            return;
        cache->UnbindAll();
        cache->DeleteDeclarations();
        for (Gfx::ShaderId shader : shaders)
            device->ReleaseShader(shader);
        cache.reset();
    }

    void UseShaders(const char* vertexSource, const char* pixelSource)
    {
        const std::string vertex = std::string(TestSupport::kTransformPrelude) + vertexSource;
        const Gfx::ShaderId vs = Compile(Gfx::EShaderStage::Vertex, vertex.c_str());
        const Gfx::ShaderId ps = Compile(Gfx::EShaderStage::Pixel, pixelSource);
        const std::int32_t handle = static_cast<std::int32_t>(shaders.size());
        resources.AddShader(Gfx::EShaderStage::Vertex, handle, vs);
        resources.AddShader(Gfx::EShaderStage::Pixel, handle, ps);
        cache->SetVertexShader(handle);
        cache->SetPixelShader(handle);
    }

    Gfx::ShaderId Compile(Gfx::EShaderStage stage, const char* source)
    {
        std::string log;
        const Gfx::ShaderId shader = device->CompileShader(stage, source, std::strlen(source), "", &log);
        EXPECT_NE(shader, Gfx::ShaderId::None) << log;
        shaders.push_back(shader);
        return shader;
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
    Engine::CStandinStateCacheResources resources;
    std::unique_ptr<Engine::CRasterizerStateCache> cache;
    std::vector<Gfx::ShaderId> shaders;
};

struct SColorVertex {
    float x, y, z;
    std::uint32_t color;
};

TEST_F(StateCacheGlTest, ColouredScreenQuad)
{
    UseShaders(kQuadVertexShader, kQuadPixelShader);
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
    UseShaders(kMeshVertexShader, kColorPixelShader);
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

    UseShaders(kInstanceVertexShader, kColorPixelShader);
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
