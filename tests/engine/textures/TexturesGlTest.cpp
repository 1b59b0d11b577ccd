/*
 * Draws with textures on a real OpenGL device without a window and compares the pixels read back.
 * The fixture starts an 8 by 8 back buffer, sets up one vertex layout and a pass-through vertex
 * shader, and gives the tests a quad that fills the target. A test loads or creates textures,
 * binds a pixel shader, draws and reads the result. Shaders built through Compile are gathered in
 * a list that TearDown releases while the device still exists.
 */
#include "engine/device/FrameBuffer.h"
#include "engine/resources/ShaderManager.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace Engine;
using namespace Platform::Gfx;
using TexturesTest::AsText;
using TexturesTest::Bytes;

namespace {

// The back buffer and the flat test images share this size, so a full quad puts one texel on each
// pixel and results can be compared exactly.
constexpr std::uint32_t kSize = 8;

// Positions are already in clip space and pass through unchanged. The sources here carry no
// version line and do not declare o_COLOR0 or pc, so the device's shader compilation has to supply
// them.
const char* const kVertexSource =
    "in vec3 a_POSITION0;\n"
    "in vec2 a_TEXCOORD0;\n"
    "out vec2 v_uv;\n"
    "void main() { gl_Position = vec4(a_POSITION0, 1.0); v_uv = a_TEXCOORD0; }\n";

const char* const kSamplePixelSource =
    "in vec2 v_uv;\n"
    "uniform sampler2D s0;\n"
    "void main() { o_COLOR0 = texture(s0, v_uv); }\n";

// Column i of the target looks along the axis of cube face i.
const char* const kCubePixelSource =
    "uniform samplerCube s0;\n"
    "const vec3 axes[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1),\n"
    "                             vec3(0, 0, -1));\n"
    "void main() { o_COLOR0 = texture(s0, axes[min(int(gl_FragCoord.x), 5)]); }\n";

// Each target gets a constant of its own, which shows whether the four outputs reach the right
// surfaces.
const char* const kTargetsPixelSource =
    "void main() {\n"
    "    o_COLOR0 = pc[0]; o_COLOR1 = pc[1]; o_COLOR2 = pc[2]; o_COLOR3 = pc[3];\n"
    "}\n";

// Each symbol drives one colour channel, so the drawn colour tells which symbols were defined.
// _QUALITY is used as a number: a value of 1 gives blue (1 + 1) / 4 = 0.5.
const char* const kPermutedPixelSource =
    "void main() {\n"
    "    vec4 c = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "#ifdef _POINT_LIGHT\n"
    "    c.r = 1.0;\n"
    "#endif\n"
    "#ifdef _DIFFUSE_MAP\n"
    "    c.g = 1.0;\n"
    "#endif\n"
    "#ifdef _QUALITY\n"
    "    c.b = float(_QUALITY + 1) / 4.0;\n"
    "#endif\n"
    "    o_COLOR0 = c;\n"
    "}\n";

// The layout has to match kElements: three floats of position take 12 bytes, so the texture
// coordinates start at byte 12.
struct SVertex {
    float x, y, z;
    float u, v;
};

const SVertexElement kElements[] = {
    {0, 0, EDeclType::Float3, EDeclUsage::Position, 0},
    {0, 12, EDeclType::Float2, EDeclUsage::TexCoord, 0},
};

// Pixel (x, y) of the test image, top-down: every channel varies.
std::uint32_t TestColour(std::uint32_t x, std::uint32_t y)
{
    // Alpha switches between 0x80 and 0xFF like a chessboard, so a path that drops or fills alpha
    // is noticed.
    const std::uint32_t alpha = (x + y) % 2 ? 0xFF : 0x80;
    // With x and y up to 7 the products stop at 224 and fit a channel. Pixel (1, 0) is 0xFF2000DF:
    // red 32, green 0, blue 255 - 32 = 223.
    return (alpha << 24) | ((x * 32) << 16) | ((y * 32) << 8) | (255 - x * 32);
}

std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// Compares channel by channel, since a difference of the packed values would let one channel
// outweigh the others. The subtraction is signed so that either side may be larger.
bool Near(std::uint32_t a, std::uint32_t b, std::uint32_t tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift));
        if (static_cast<std::uint32_t>(std::abs(difference)) > tolerance)
            return false;
    }
    return true;
}

class TexturesGlTest : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        // Chosen before the base set-up and Start, so the device created there is the OpenGL one.
        factory = [] { return CreateSystem(EBackend::OpenGLSurfaceless); };
        TextureManagerFixture::SetUp();
        // An A8R8G8B8 back buffer: alpha must survive the read-back.
        ASSERT_TRUE(Start(false, SDisplayMode(kSize, kSize, 6))) << "no GL 3.3 context on EGL surfaceless";
        declaration = device->CreateVertexDeclaration(kElements, 2);
        ASSERT_NE(declaration, DeclarationId::None);
        device->SetVertexDeclaration(declaration);
        // Culling and depth testing are off, so a quad is drawn whatever its winding or depth. The
        // test that needs depth turns it on itself.
        device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::None));
        device->SetRenderState(ERenderState::ZEnable, 0);
        vertexShader = Compile(EShaderStage::Vertex, kVertexSource);
        device->SetVertexShader(vertexShader);
    }
    void TearDown() override
    {
        // Start may have failed in SetUp, leaving no device to clean up.
        if (device) {
            // Everything is unbound before the shaders and the declaration are released, and the
            // base class ends the device only after that.
            device->SetTexture(0, TextureId::None);
            device->SetVertexShader(ShaderId::None);
            device->SetPixelShader(ShaderId::None);
            for (ShaderId shader : shaders)
                device->ReleaseShader(shader);
            if (declaration != DeclarationId::None)
                device->ReleaseVertexDeclaration(declaration);
        }
        TextureManagerFixture::TearDown();
    }

    // A failed compile is reported with its log but does not stop the test.
    ShaderId Compile(EShaderStage stage, const char* source)
    {
        std::string log;
        const ShaderId shader = device->CompileShader(stage, source, std::strlen(source), "", &log);
        EXPECT_NE(shader, ShaderId::None) << log;
        shaders.push_back(shader);
        return shader;
    }
    bool DrawQuad(float z = 0.5f)
    {
        // Four corners as a strip make two triangles. v is 0 at the top edge, so the first texture
        // row lands on the first row read back.
        const SVertex quad[] = {{-1, 1, z, 0, 0}, {1, 1, z, 1, 0}, {-1, -1, z, 0, 1}, {1, -1, z, 1, 1}};
        return device->DrawPrimitiveUP(EPrimitive::TriangleStrip, 2, quad, sizeof(SVertex));
    }
    std::vector<std::uint32_t> Read(SurfaceId surface)
    {
        std::vector<std::uint32_t> pixels(kSize * kSize);
        EXPECT_TRUE(device->ReadSurface(surface, SRect{0, 0, kSize, kSize}, pixels.data(), kSize * 4));
        return pixels;
    }
    std::vector<std::uint32_t> ReadBackBuffer()
    {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(TestSupport::ReadBackBuffer(*device, kSize, kSize, pixels));
        return pixels;
    }
    // Draws the texture over the whole back buffer, one texel a pixel.
    std::vector<std::uint32_t> Sample(std::int32_t handle)
    {
        // Compiled at the first call and then reused by later ones.
        if (sampleShader == ShaderId::None)
            sampleShader = Compile(EShaderStage::Pixel, kSamplePixelSource);
        CTexture* texture = Texture(handle);
        EXPECT_NE(texture, nullptr);
        if (!texture)
            return {};
        device->SetPixelShader(sampleShader);
        device->SetTexture(0, texture->GetDeviceTexture());
        // Cyan does not occur in the test image, whose green stops at 224, so pixels the quad
        // missed would show.
        device->Clear(kClearTarget, 0xFF00FFFF, 1.0f, 0);
        EXPECT_TRUE(DrawQuad());
        return ReadBackBuffer();
    }
    // Rows run from top to bottom, the order that both the image builder and the back buffer reads
    // use.
    std::vector<std::uint32_t> Image() const
    {
        std::vector<std::uint32_t> pixels;
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x)
                pixels.push_back(TestColour(x, y));
        return pixels;
    }

    DeclarationId declaration = DeclarationId::None;
    ShaderId vertexShader = ShaderId::None;
    ShaderId sampleShader = ShaderId::None;
    // Holds the shaders made by Compile for release in TearDown; vertexShader and sampleShader are
    // entries of this list too.
    std::vector<ShaderId> shaders;
};

} // namespace

// The comparison is exact, alpha included, so loading, upload, sampling and read-back together
// must neither flip rows nor swap channels.
TEST_F(TexturesGlTest, SourceImagesSampleBackAsTheyWereDrawn)
{
    WritePack({{"Textures/Test.tga", AsText(TexturesTest::MakeTgaFromRows(kSize, kSize, Image()))}});
    const std::int32_t handle = textures->Load("Textures/Test.tex");
    ASSERT_NE(handle, -1);
    EXPECT_EQ(Sample(handle), Image());
}

// Changes one texel through a lock and then draws the texture, so the 63 untouched texels must
// come through the upload as well.
TEST_F(TexturesGlTest, APartialLockKeepsTheRestOfTheTexture)
{
    const auto image = Image();
    const std::int32_t handle = textures->CreateTextureFromData("Patched", image.data(), kSize, kSize, 6);
    ASSERT_NE(handle, -1);
    std::uint32_t pitch = 0;
    auto* bits = static_cast<std::uint32_t*>(textures->LockTexture(handle, pitch));
    ASSERT_NE(bits, nullptr);
    // The pitch equals the row width, so the buffer can be indexed as a plain array of texels.
    ASSERT_EQ(pitch, kSize * 4);
    EXPECT_EQ(std::memcmp(bits, image.data(), kSize * kSize * 4), 0);
    // Index 3 * 8 + 5 = 29 is the texel at x 5, y 3.
    bits[3 * kSize + 5] = 0xFF123456u;
    textures->UnlockTexture(handle);
    auto expected = image;
    expected[3 * kSize + 5] = 0xFF123456u;
    EXPECT_EQ(Sample(handle), expected);
}

// The same image is compiled with each format option, drawn, and compared with what that format
// should keep of it.
TEST_F(TexturesGlTest, CompiledTexturesOfEachFormatSampleBack)
{
    // The function turns a source pixel into the one expected back, and the tolerance is the
    // largest error accepted in a single channel.
    struct SCase {
        const char* options;
        std::uint32_t tolerance;
        std::uint32_t (*expected)(std::uint32_t argb);
    };
    const SCase cases[] = {
        {"--format 6", 0, [](std::uint32_t c) { return c; }},
        {"--format 11", 0, [](std::uint32_t c) { return c | 0xFF000000u; }},
        {"--format 22", 8, [](std::uint32_t c) { return c | 0xFF000000u; }},
        {"--format 23", 8, [](std::uint32_t c) { return c | 0xFF000000u; }},
        {"--format 2", 1,
         [](std::uint32_t c) {
             // Brightness as a weighted sum in whole numbers: the weights add up to 1000 and the
             // 500 rounds to nearest. Pixel (1, 0) with red 32 and blue 223 gives (9568 + 25422 +
             // 500) / 1000 = 35, so 0xFF232323 is expected.
             const std::uint32_t l = (299 * Channel(c, 16) + 587 * Channel(c, 8) + 114 * Channel(c, 0) + 500) / 1000;
             return 0xFF000000u | (l << 16) | (l << 8) | l;
         }},
        {"--format 10", 1,
         [](std::uint32_t c) {
             const std::uint32_t l = (299 * Channel(c, 16) + 587 * Channel(c, 8) + 114 * Channel(c, 0) + 500) / 1000;
             // This format keeps alpha next to the brightness: pixel (0, 0) has alpha 0x80 and
             // blue 255, which gives 29 and so 0x801D1D1D.
             return (c & 0xFF000000u) | (l << 16) | (l << 8) | l;
         }},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        files.emplace_back("Textures/F" + std::to_string(i) + ".tex",
                           AsText(TexturesTest::CompileTexture(
                               scratch, TexturesTest::MakeTgaFromRows(kSize, kSize, Image()), cases[i].options)));
    WritePack(files);
    const auto image = Image();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::int32_t handle = textures->Load(("Textures/F" + std::to_string(i) + ".tex").c_str());
        ASSERT_NE(handle, -1) << cases[i].options;
        const auto pixels = Sample(handle);
        ASSERT_EQ(pixels.size(), image.size());
        for (std::size_t p = 0; p < image.size(); ++p)
            ASSERT_TRUE(Near(pixels[p], cases[i].expected(image[p]), cases[i].tolerance))
                << cases[i].options << " pixel " << p << ": " << std::hex << pixels[p] << " for " << image[p];
    }
}

// Builds the same cube from memory and from six files, then looks along each axis. Both routes
// must put the faces in the same order.
TEST_F(TexturesGlTest, CubeFacesAreSampledAlongTheirAxes)
{
    const std::uint32_t colours[kCubeFaceCount] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                   0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    // The pointers passed to CreateCubeTexture refer to these vectors, so they have to stay alive
    // until the call returns.
    std::vector<std::uint32_t> faces[kCubeFaceCount];
    const void* pointers[kCubeFaceCount];
    std::vector<std::pair<std::string, std::string>> files;
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face) {
        faces[face].assign(4 * 4, colours[face]);
        pointers[face] = faces[face].data();
        files.emplace_back(std::string("Env/Box") + kCubeFaceSuffixes[face] + ".tga",
                           AsText(TexturesTest::MakeSolidTga(4, 4, colours[face])));
    }
    WritePack(files);
    const std::int32_t fromData = textures->CreateCubeTexture("Index Cube", pointers, 4, 4, 6);
    const std::int32_t fromFiles = textures->LoadCubeMap("Env/Box.tex");
    const ShaderId pixelShader = Compile(EShaderStage::Pixel, kCubePixelSource);
    for (std::int32_t handle : {fromData, fromFiles}) {
        ASSERT_NE(handle, -1);
        device->SetPixelShader(pixelShader);
        device->SetTexture(0, Texture(handle)->GetDeviceTexture());
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(DrawQuad());
        // Column n of the first row shows face n; the shader clamps columns 6 and 7 to the last
        // face, and they are not checked.
        const auto pixels = ReadBackBuffer();
        for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
            EXPECT_EQ(pixels[face], colours[face]) << "face " << face;
    }
}

// Draws into four colour targets at once, then draws a second quad behind the first. The colours
// of the first draw must remain, which proves that the depth target is attached and tested.
TEST_F(TexturesGlTest, FrameBufferOfFourTargetsAndDepthIsComplete)
{
    std::int32_t colour[4];
    for (int i = 0; i < 4; ++i) {
        colour[i] = textures->CreateTexture(("Target" + std::to_string(i)).c_str(), kSize, kSize, 6, kTextureRenderTarget);
        ASSERT_NE(colour[i], -1);
    }
    const std::int32_t depth = textures->CreateTexture("Depth", kSize, kSize, 8, kTextureRenderTarget);
    ASSERT_NE(depth, -1);
    // Adopt takes over the reference that the new object starts with, so the frame buffer goes
    // away with this variable.
    CSharedRef<CFrameBuffer> frame = CSharedRef<CFrameBuffer>::Adopt(new CFrameBuffer(rasterizer));
    ASSERT_TRUE(frame->SetTargets(colour[0], colour[1], colour[2], colour[3], depth));

    // The targets are asked from the frame buffer rather than taken from the local handles, so a
    // wrong order in SetTargets would show in the colours.
    for (std::uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(device->SetRenderTarget(i, Texture(frame->GetColorTarget(i))->GetColorSurface()));
    ASSERT_TRUE(device->SetDepthStencilSurface(Texture(frame->GetDepthTarget())->GetDepthSurface()));
    device->SetViewport(Platform::Gfx::SViewport{0, 0, frame->GetWidth(), frame->GetHeight(), 0.0f, 1.0f});
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    // SetUp switched depth testing off. With Less, the first quad at 0.5 passes against the
    // cleared 1.0 and stores its depth, and the second at 0.75 then fails.
    device->SetRenderState(ERenderState::ZEnable, 1);
    device->SetRenderState(ERenderState::ZWriteEnable, 1);
    device->SetRenderState(ERenderState::ZFunc, static_cast<std::uint32_t>(ECompare::Less));
    device->SetPixelShader(Compile(EShaderStage::Pixel, kTargetsPixelSource));
    // Four constants of four floats, one for each target: red, green, blue and white.
    const float first[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    device->SetShaderConstantF(EShaderStage::Pixel, 0, first, 4);
    ASSERT_TRUE(DrawQuad(0.5f));
    // Behind the first quad: the depth target keeps every target as it was.
    const float second[16] = {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1};
    device->SetShaderConstantF(EShaderStage::Pixel, 0, second, 4);
    ASSERT_TRUE(DrawQuad(0.75f));

    const std::uint32_t expected[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const auto pixels = Read(Texture(colour[i])->GetColorSurface());
        EXPECT_EQ(pixels[0], expected[i]) << "target " << i;
        // The first and last pixels are opposite corners, so both triangles of the quad are
        // covered.
        EXPECT_EQ(pixels[kSize * kSize - 1], expected[i]) << "target " << i;
    }
    const SurfaceId backBuffer = device->GetRenderTarget(0);
    const SurfaceId backDepth = device->GetDepthStencilSurface();
    device->SetRenderTarget(0, backBuffer);
    for (std::uint32_t i = 1; i < 4; ++i)
        device->SetRenderTarget(i, SurfaceId::None);
    device->SetDepthStencilSurface(backDepth);
    device->ReleaseSurface(backBuffer);
    device->ReleaseSurface(backDepth);
}

// The bits of a permutation mask become preprocessor symbols when a shader is acquired. Each case
// draws with one mask and reads off the colour which symbols were set.
TEST_F(TexturesGlTest, PermutationMasksCompileToTheirVariants)
{
    WritePack({{"Shaders/Test.vs", kVertexSource},
               {"Shaders/Test.ps", kPermutedPixelSource},
               {"Shaders/Broken.ps", "void main() { o_COLOR0 = undefined_thing; }\n"}});
    CVertexShaderManager& vertexShaders = *rasterizer->GetVertexShaderManager();
    CPixelShaderManager& pixelShaders = *rasterizer->GetPixelShaderManager();
    struct SCase {
        std::uint32_t mask;
        std::uint32_t colour;
    };
    // Bit 0x1 defines _POINT_LIGHT and gives red; 0x20 defines _DIFFUSE_MAP and gives green, so
    // 0x21 is yellow. 0x400000 sets _QUALITY to 1, and blue becomes 0.5. The top bit defines none
    // of the three symbols, so the result stays black; it also makes the mask negative once cast
    // to a signed number.
    const SCase cases[] = {
        {0, 0xFF000000},
        {0x1, 0xFFFF0000},
        {0x21, 0xFFFFFF00},
        {0x400000 | 0x20, 0xFF00FF7F},
        {0x80000000u, 0xFF000000},
    };
    for (const SCase& c : cases) {
        const std::int32_t vs = vertexShaders.Acquire("Shaders/Test.vs", static_cast<std::int32_t>(c.mask));
        const std::int32_t ps = pixelShaders.Acquire("Shaders/Test.ps", static_cast<std::int32_t>(c.mask));
        ASSERT_NE(vs, -1) << std::hex << c.mask;
        ASSERT_NE(ps, -1) << std::hex << c.mask;
        device->SetVertexShader(vertexShaders.GetResource(vs)->GetDeviceShader());
        device->SetPixelShader(pixelShaders.GetResource(ps)->GetDeviceShader());
        // None of the cases expects this grey, so a quad that was not drawn cannot pass.
        device->Clear(kClearTarget, 0xFF808080, 1.0f, 0);
        ASSERT_TRUE(DrawQuad());
        // A blue of 0.5 falls between 127 and 128, so a difference of 1 is accepted.
        EXPECT_TRUE(Near(ReadBackBuffer()[0], c.colour, 1)) << std::hex << c.mask << ": " << ReadBackBuffer()[0];
    }
    // The source uses a name that is not declared; the failed compile must come back as -1 and not
    // as a handle.
    EXPECT_EQ(pixelShaders.Acquire("Shaders/Broken.ps", 0x10), -1);
    // These shaders came from the managers and are not in the fixture's list, so the device is
    // made to let go of them here.
    device->SetVertexShader(ShaderId::None);
    device->SetPixelShader(ShaderId::None);
}
