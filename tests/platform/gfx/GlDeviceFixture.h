/*
 * Gives GL tests a ready 32 x 32 device and the steps around a draw. SetUp opens the device,
 * declares the vertex layout and sets pixel constant 1 to ones; a test then compiles shaders,
 * binds its state, draws and reads the pixels back. The shader sources use vc, pc and o_COLOR0
 * without declaring them, so they rely on CompileShader to supply those.
 */
#pragma once
// A GL device on EGL without any surface, with a coloured and a textured
// shader pair and their vertex layout.

#include "platform/gfx/GfxDevice.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace GfxTest {

using namespace Platform::Gfx;

inline constexpr std::uint32_t kSize = 32;

// Vertex constant 0 shifts the geometry. Its w is added to the position's 1.0, so it should stay 0
// unless a perspective divide is wanted.
inline constexpr const char* kVertexShader =
    "in vec3 a_POSITION0;\n"
    "in vec4 a_COLOR0;\n"
    "in vec2 a_TEXCOORD0;\n"
    "out vec4 v_color;\n"
    "out vec2 v_uv;\n"
    "void main() { gl_Position = vec4(a_POSITION0, 1.0) + vc[0]; v_color = a_COLOR0; v_uv = a_TEXCOORD0; }\n";

// Scales the colour by pixel constant 1, which SetUp leaves at 1 so that colours pass unchanged;
// at 0 the output would be black.
inline constexpr const char* kColorPixelShader =
    "in vec4 v_color;\n"
    "void main() { o_COLOR0 = v_color * pc[1].x; }\n";

inline constexpr const char* kTexturePixelShader =
    "in vec2 v_uv;\n"
    "uniform sampler2D s0;\n"
    "void main() { o_COLOR0 = texture(s0, v_uv); }\n";

// The 24-byte layout must match the offsets 0, 12 and 16 in kElements, and its size is the stride
// of the draw.
struct SVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

inline constexpr SVertexElement kElements[] = {
    {0, 0, EDeclType::Float3, EDeclUsage::Position, 0},
    {0, 12, EDeclType::Color, EDeclUsage::Color, 0},
    {0, 16, EDeclType::Float2, EDeclUsage::TexCoord, 0},
};

// A device on EGL without any surface, as tools and render tests use it.
class GlDeviceTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so tests can use device and declaration
    // without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::OpenSurfacelessDevice(kSize, kSize, system, device))
            << "no GL 3.3 context on EGL surfaceless";
        declaration = device->CreateVertexDeclaration(kElements, 3);
        ASSERT_NE(declaration, DeclarationId::None);
        const float one[4] = {1, 1, 1, 1};
        device->SetShaderConstantF(EShaderStage::Pixel, 1, one, 1);
    }

    // A failed read is reported but does not stop the test, so check the size before indexing.
    std::vector<std::uint32_t> ReadBackBuffer()
    {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(TestSupport::ReadBackBuffer(*device, kSize, kSize, pixels));
        return pixels;
    }

    ShaderId Compile(EShaderStage stage, const char* source)
    {
        std::string log;
        ShaderId shader = device->CompileShader(stage, source, std::strlen(source), "", &log);
        EXPECT_NE(shader, ShaderId::None) << log;
        return shader;
    }

    // A triangle covering the top half of the target, wound clockwise on screen.
    bool DrawTopHalf(std::uint32_t color)
    {
        const SVertex vertices[] = {
            {-1, 1, 0.5f, color, 0, 0}, {3, 1, 0.5f, color, 2, 0}, {-1, 0, 0.5f, color, 0, 0.5f}};
        return device->DrawPrimitiveUP(EPrimitive::TriangleList, 1, vertices, sizeof(SVertex));
    }

    // Declared before device, so it is destroyed after it.
    std::unique_ptr<ISystem> system;
    std::unique_ptr<IDevice> device;
    DeclarationId declaration = DeclarationId::None;
};

} // namespace GfxTest
