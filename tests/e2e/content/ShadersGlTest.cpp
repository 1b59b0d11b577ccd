// The shaders of the built pack on the GL device: each pair compiles, links
// and draws what the passes that use it expect, with positions in pixels
// through c0-c3 as the screen projection puts them there.

#include "tests/e2e/content/ContentTestUtil.h"

#include "platform/gfx/GfxDevice.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Platform::Gfx;

namespace {

constexpr std::uint32_t kSize = 32;
constexpr std::uint32_t kClear = 0xFF000000;

struct SVertex {
    float x, y, z;
    std::uint32_t color;
    float u0, v0, u1, v1;
};

const SVertexElement kElements[] = {
    {0, 0, EDeclType::Float3, EDeclUsage::Position, 0}, {0, 12, EDeclType::Color, EDeclUsage::Color, 0},
    {0, 16, EDeclType::Float2, EDeclUsage::TexCoord, 0}, {0, 24, EDeclType::Float2, EDeclUsage::TexCoord, 1}};

// Shows what the full-screen quad hands the pixel shader.
const char* const kShowViewRay = "in vec2 v_uv;\nin vec2 v_viewRay;\n"
                                 "void main() { o_COLOR0 = vec4(v_viewRay, v_uv.x, 1.0); }\n";

enum class ETexture { None, Grey, Luminance, HalfAlpha, Colour };

struct SCase {
    const char* vertexShader;
    const char* pixelShader; // a pack path, or the source above
    ETexture texture;
    std::uint32_t vertexColour;
    std::uint32_t expected; // red, green, blue; alpha is not compared
};

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class ContentShaders : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        ASSERT_TRUE(TestSupport::OpenSurfacelessDevice(kSize, kSize, system, device))
            << "no GL 3.3 context on EGL surfaceless";
        declaration = device->CreateVertexDeclaration(kElements, 4);
        ASSERT_NE(declaration, DeclarationId::None);
    }
    void TearDown() override
    {
        for (ShaderId shader : shaders)
            device->ReleaseShader(shader);
        for (TextureId texture : textures)
            device->ReleaseTexture(texture);
        if (device && declaration != DeclarationId::None)
            device->ReleaseVertexDeclaration(declaration);
        device.reset();
        system.reset();
        CDataRootTest::TearDown();
    }

    ShaderId Compile(EShaderStage stage, const char* path)
    {
        std::string source = path;
        if (std::strncmp(path, "Shaders/", 8) == 0) {
            std::uint32_t size = 0;
            void* block = GetFileSystem()->LoadFile(path, 8, &size, false);
            EXPECT_TRUE(block) << path << " is not in the pack";
            if (!block)
                return ShaderId::None;
            source.assign(static_cast<const char*>(block), size);
            FreeFileBuffer(block);
        }
        std::string log;
        const ShaderId shader = device->CompileShader(stage, source.data(), source.size(), "", &log);
        EXPECT_NE(shader, ShaderId::None) << path << ":\n" << log;
        shaders.push_back(shader);
        return shader;
    }

    TextureId MakeTexture(ETexture kind)
    {
        STextureDesc desc;
        desc.width = 1;
        desc.height = 1;
        desc.format = kind == ETexture::Luminance ? EFormat::L8 : EFormat::A8R8G8B8;
        const TextureId texture = device->CreateTexture(desc);
        EXPECT_NE(texture, TextureId::None);
        SLockedRect locked;
        EXPECT_TRUE(device->LockTexture(texture, ECubeFace::PositiveX, 0, kLockDiscard, locked));
        if (kind == ETexture::Luminance) {
            *static_cast<std::uint8_t*>(locked.bits) = 0x40;
        } else {
            const std::uint32_t texel = kind == ETexture::Grey        ? 0xFF808080
                                        : kind == ETexture::HalfAlpha ? 0x80FFFFFF
                                                                      : 0xFF204060;
            std::memcpy(locked.bits, &texel, 4);
        }
        device->UnlockTexture(texture, ECubeFace::PositiveX, 0);
        textures.push_back(texture);
        return texture;
    }

    // The left half of the target in pixels, drawn with the case's shaders and
    // blended over black as the 2D pass blends (source alpha, its inverse).
    std::vector<std::uint32_t> DrawLeftHalf(const SCase& c)
    {
        device->SetVertexShader(Compile(EShaderStage::Vertex, c.vertexShader));
        device->SetPixelShader(Compile(EShaderStage::Pixel, c.pixelShader));
        device->SetVertexDeclaration(declaration);
        device->SetTexture(0, c.texture == ETexture::None ? TextureId::None : MakeTexture(c.texture));
        device->SetRenderState(ERenderState::ZEnable, 0);
        device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::None));
        device->SetRenderState(ERenderState::AlphaBlendEnable, 1);
        device->SetRenderState(ERenderState::SrcBlend, static_cast<std::uint32_t>(EBlend::SrcAlpha));
        device->SetRenderState(ERenderState::DestBlend, static_cast<std::uint32_t>(EBlend::InvSrcAlpha));
        // Rows of the projection from pixels (y down) to clip space.
        const float w = static_cast<float>(kSize), h = static_cast<float>(kSize);
        const float projection[16] = {2 / w, 0, 0, -1, 0, -2 / h, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
        device->SetShaderConstantF(EShaderStage::Vertex, 0, projection, 4);

        const float half = w / 2;
        const std::uint32_t colour = c.vertexColour;
        const SVertex quad[6] = {
            {0, 0, 0, colour, 0.5f, 0.5f, 0.25f, 0.75f},    {half, 0, 0, colour, 0.5f, 0.5f, 0.25f, 0.75f},
            {half, h, 0, colour, 0.5f, 0.5f, 0.25f, 0.75f}, {0, 0, 0, colour, 0.5f, 0.5f, 0.25f, 0.75f},
            {half, h, 0, colour, 0.5f, 0.5f, 0.25f, 0.75f}, {0, h, 0, colour, 0.5f, 0.5f, 0.25f, 0.75f}};
        EXPECT_TRUE(device->BeginScene());
        device->Clear(kClearTarget | kClearDepth, kClear, 1.0f, 0);
        EXPECT_TRUE(device->DrawPrimitiveUP(EPrimitive::TriangleList, 2, quad, sizeof(SVertex)));
        EXPECT_TRUE(device->EndScene());

        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(TestSupport::ReadBackBuffer(*device, kSize, kSize, pixels));
        return pixels;
    }

    std::unique_ptr<ISystem> system;
    std::unique_ptr<IDevice> device;
    DeclarationId declaration = DeclarationId::None;
    std::vector<ShaderId> shaders;
    std::vector<TextureId> textures;
};

} // namespace

TEST_F(ContentShaders, EachPairDrawsWhatItsPassesExpect)
{
    const SCase cases[] = {
        // Debug lines and untextured 2D: the vertex colour as it is.
        {"Shaders/VColor.vs", "Shaders/VColor.ps", ETexture::None, 0xFF3366CC, 0x3366CC},
        // Sprites and glyphs: texture times colour.
        {"Shaders/VColorTexture.vs", "Shaders/VColorTexture.ps", ETexture::Grey, 0xFFFF0000, 0x800000},
        // Glyphs on a one-channel page: the page is coverage (0x40 of green over black).
        {"Shaders/VColorTexture.vs", "Shaders/VColorTextureAlpha.ps", ETexture::Luminance, 0xFF00FF00, 0x004000},
        // Texture alpha as colour: half of the vertex colour, opaque.
        {"Shaders/VColorTexture.vs", "Shaders/VColorTextureAlphaAsColor.ps", ETexture::HalfAlpha, 0xFF0000FF,
         0x000080},
        // The copy filter on a screen quad with white vertices.
        {"Shaders/Simple.vs", "Shaders/Simple.ps", ETexture::Colour, 0xFFFFFFFF, 0x204060},
        // The full-screen quad's view ray (0.25, 0.75) and first texture coordinate.
        {"Shaders/DeferredCompose.vs", kShowViewRay, ETexture::None, 0xFFFFFFFF, 0x40BF80},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.vertexShader) + " + " + (std::strlen(c.pixelShader) < 64 ? c.pixelShader : "test"));
        const std::vector<std::uint32_t> pixels = DrawLeftHalf(c);
        for (std::uint32_t y : {0u, kSize / 2, kSize - 1}) {
            EXPECT_TRUE(Near(pixels[y * kSize + 1], c.expected)) << std::hex << pixels[y * kSize + 1];
            EXPECT_TRUE(Near(pixels[y * kSize + kSize / 2 - 1], c.expected)) << std::hex << pixels[y * kSize + 15];
            EXPECT_EQ(pixels[y * kSize + kSize / 2] & 0xFFFFFF, kClear & 0xFFFFFF) << "right half row " << y;
        }
    }
}
