// Debug text, 2D lines and 3D lines drawn on llvmpipe and compared with a
// small golden PNG in golden/. After a deliberate change of what this draws,
// regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/engine_debugdraw_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "core/math/Color.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/draw2d/Draw2DStandins.h"
#include "tests/engine/fonts/FontTestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 32;
constexpr int kTolerance = 3;

const char* const kColorVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_COLOR0;\n"
    "out vec4 v_color;\n"
    "void main() { gl_Position = fjtTransform(a_POSITION0); v_color = a_COLOR0; }\n";

const char* const kColorPixelShader =
    "in vec4 v_color;\n"
    "void main() { o_COLOR0 = v_color; }\n";

const char* const kTextVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_COLOR0;\n"
    "in vec2 a_TEXCOORD0;\n"
    "out vec4 v_color;\n"
    "out vec2 v_uv;\n"
    "void main() { gl_Position = fjtTransform(a_POSITION0); v_color = a_COLOR0; v_uv = a_TEXCOORD0; }\n";

// The page's alpha is the glyph's coverage.
const char* const kTextPixelShader =
    "in vec4 v_color;\n"
    "in vec2 v_uv;\n"
    "uniform sampler2D s0;\n"
    "void main() { o_COLOR0 = vec4(v_color.rgb, v_color.a * texture(s0, v_uv).a); }\n";

class DebugDrawGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        // A cache of the test's own over the rasterizer's device, binding the
        // test's shaders and the font's pages through a stand-in table.
        cache = std::make_unique<Engine::CRasterizerStateCache>();
        cache->SetDevice(device);
        cache->SetResources(&resources);
        cache->SetScreenSize(kWidth, kHeight);
        cache->SetTargetViewport(kWidth, kHeight);
        ASSERT_TRUE(device->BeginScene());
        cache->SetDefaultStates(4);
        cache->Clear(CColor(0.0f, 0.0f, 0.1f, 1.0f), true, true, true);
        const CMatrix44 identity;
        cache->SetProjection(identity, 1, 1.0f, 10.0f);
        cache->SetViewMatrix(identity);
        cache->SetWorldMatrix(identity);
        colorShader = MakeShaders(kColorVertexShader, kColorPixelShader);
        textShader = MakeShaders(kTextVertexShader, kTextPixelShader);
    }
    void TearDown() override
    {
        if (cache) {
            cache->UnbindAll();
            cache->DeleteDeclarations();
            for (Gfx::ShaderId shader : shaders)
                device->ReleaseShader(shader);
            cache.reset();
        }
        FontFixture::TearDown();
    }

    std::int32_t MakeShaders(const char* vertexSource, const char* pixelSource)
    {
        const std::string vertex = std::string(TestSupport::kTransformPrelude) + vertexSource;
        const std::int32_t handle = static_cast<std::int32_t>(shaders.size());
        resources.AddShader(Gfx::EShaderStage::Vertex, handle, Compile(Gfx::EShaderStage::Vertex, vertex.c_str()));
        resources.AddShader(Gfx::EShaderStage::Pixel, handle, Compile(Gfx::EShaderStage::Pixel, pixelSource));
        return handle;
    }
    Gfx::ShaderId Compile(Gfx::EShaderStage stage, const char* source)
    {
        std::string log;
        const Gfx::ShaderId shader = device->CompileShader(stage, source, std::strlen(source), "", &log);
        EXPECT_NE(shader, Gfx::ShaderId::None) << log;
        shaders.push_back(shader);
        return shader;
    }
    void UseShaders(std::int32_t handle)
    {
        cache->SetVertexShader(handle);
        cache->SetPixelShader(handle);
    }
    // Makes the font's page textures known to the state cache, sampled by point.
    void RegisterPages(const Engine::CFont& font)
    {
        for (std::uint32_t page = 0; page < font.GetPageCount(); ++page) {
            Engine::CTexture* texture = textures->GetResource(font.GetTexture(page));
            ASSERT_NE(texture, nullptr);
            Engine::SStateCacheTexture entry;
            entry.texture = texture->GetDeviceTexture();
            entry.minKind = entry.magKind = 0;
            entry.addressU = entry.addressV = entry.addressW = 0;
            entry.width = texture->GetWidth();
            entry.height = texture->GetHeight();
            resources.AddTexture(font.GetTexture(page), entry);
        }
    }
    void ExpectGolden(const char* name)
    {
        device->EndScene();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/debugdraw/golden/" + name + ".png";
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
    }

    Engine::CStandinStateCacheResources resources;
    std::unique_ptr<Engine::CRasterizerStateCache> cache;
    std::vector<Gfx::ShaderId> shaders;
    std::int32_t colorShader = -1;
    std::int32_t textShader = -1;
};

} // namespace

TEST_F(DebugDrawGlTest, DebugTextAndLines)
{
    ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                             scratch.Path("Arial16.fnt") + "' --size 12 --page 128"),
              0);
    StartFonts({{"Fonts/Arial16.fnt", FontTest::AsText(scratch.Read("Arial16.fnt"))}});
    Engine::CPrimitives3D lines(nullptr, cache.get());
    ASSERT_TRUE(lines.Init());
    Engine::CDraw2DStandin draw2D(cache.get(), fonts);
    Engine::CDbgDraw dbg(nullptr, cache.get(), &lines, fonts, &draw2D);
    ASSERT_TRUE(dbg.Init());
    ASSERT_TRUE(dbg.IsFontReady());
    RegisterPages(*fonts->GetResource(dbg.GetFontHandle()));

    IDbgDraw& draw = dbg;
    // Clip space: a red line across the upper half, a gradient down the right.
    draw.DrawLine(CVector3(-0.9f, 0.5f, 0.5f), CVector3(0.9f, 0.5f, 0.5f), CColor(1, 0, 0, 1));
    draw.DrawLineGradient(CVector3(0.8f, -0.9f, 0.5f), CVector3(0.8f, 0.9f, 0.5f), CColor(0, 0, 1, 1),
                          CColor(1, 1, 0, 1));
    draw.DrawLine2D(CVector2(2, 29), CVector2(60, 29), CColor(0, 1, 0, 1));
    draw.DrawRectOutline2D(CVector2(64, 20), CVector2(72, 28), CColor(1, 1, 1, 1));
    draw.DrawText(CVector2(2, 10), 1.0f, CColor(1, 1, 1, 1), 0, "Hi %d#", 42);

    UseShaders(colorShader);
    lines.Flush();
    draw2D.FlushShapes();
    UseShaders(textShader);
    draw2D.FlushText();
    ExpectGolden("DebugTextAndLines");
}
