/*
 * Runs the device on a live GL context and judges it by what comes back: pixels of the back
 * buffer, return values, or text caught from stderr. A typical test compiles shaders, binds them
 * with a vertex declaration, sets render states, clears, draws and reads back. Device state stays
 * set until it is changed, so within a test the order of the calls matters and several steps put a
 * state back before the next check. Colours are 0xAARRGGBB, and read-back rows run from the top,
 * so pixel (x, y) sits at y * kSize + x. Ids that a test creates or fetches are released at its
 * end.
 */
#include "platform/gfx/GfxDevice.h"
#include "tests/platform/gfx/GlDeviceFixture.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>


#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Platform::Gfx;
using namespace GfxTest;

namespace {

TEST_F(GlDeviceTest, ClearsToAColourAndReadsItBack)
{
    SCaps caps;
    ASSERT_TRUE(device->GetCaps(caps));
    // Both limits are lower bounds, since a driver may offer more.
    EXPECT_GE(caps.maxSimultaneousTextures, 8u);
    EXPECT_GE(caps.numSimultaneousRTs, 4u);
    ASSERT_TRUE(device->BeginScene());
    // Red, green and blue differ in this colour, so a swap of red and blue would read back as
    // 0xFF996633 and fail.
    device->Clear(kClearTarget | kClearDepth | kClearStencil, 0xFF336699, 1.0f, 0);
    EXPECT_TRUE(device->EndScene());
    EXPECT_EQ(device->Present(), EResult::Ok);
    // The read-back comes after Present, so the picture has to survive presenting. ASSERT stops at
    // the first wrong pixel instead of printing a failure for each one.
    for (std::uint32_t pixel : ReadBackBuffer())
        ASSERT_EQ(pixel, 0xFF336699u);
}

TEST_F(GlDeviceTest, ClearStopsAtTheViewport)
{
    // Black goes over the full target first. The bottom row then has a known colour, and finding
    // it black afterwards shows that the white clear stopped short of it.
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    // The rectangle starts at the top left and covers the upper half. GL counts window rows from
    // the bottom, so passing y = 0 through unchanged would clear the lower half and fail both
    // checks below.
    device->SetViewport(SViewport{0, 0, kSize, kSize / 2, 0.0f, 1.0f});
    device->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    const auto pixels = ReadBackBuffer();
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);                       // top row
    EXPECT_EQ(pixels[(kSize - 1) * kSize], 0xFF000000u);     // bottom row
}

// Draws the same triangle twice and changes only the cull mode, so the two results differ by
// winding alone. The picture's orientation and the winding rule belong together: mirroring an
// image vertically also turns clockwise triangles into counter-clockwise ones, so a change to one
// must be matched in the other.
TEST_F(GlDeviceTest, KeepsTheTopOfTheTargetAtPositiveYAndCullsByScreenWinding)
{
    const ShaderId vs = Compile(EShaderStage::Vertex, kVertexShader);
    const ShaderId ps = Compile(EShaderStage::Pixel, kColorPixelShader);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(declaration);

    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    // The cull mode names the winding that is dropped, not the one that is kept.
    device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::CounterClockwise));
    ASSERT_TRUE(DrawTopHalf(0xFF00FF00));
    auto pixels = ReadBackBuffer();
    // Column 2 of row 2 lies near the upper left corner, inside the triangle. The next check takes
    // the same column in the last row but one.
    EXPECT_EQ(pixels[2 * kSize + 2], 0xFF00FF00u) << "clockwise triangle must survive counter-clockwise culling";
    EXPECT_EQ(pixels[(kSize - 2) * kSize + 2], 0xFF000000u) << "the bottom half stays clear";

    // Without this second clear the green of the first draw would still be there, and the check
    // for black would fail even though the triangle was culled.
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::Clockwise));
    ASSERT_TRUE(DrawTopHalf(0xFF00FF00));
    pixels = ReadBackBuffer();
    EXPECT_EQ(pixels[2 * kSize + 2], 0xFF000000u);
    device->ReleaseShader(vs);
    device->ReleaseShader(ps);
}

TEST_F(GlDeviceTest, AlphaTestAndDepthRangeFollowTheDeviceConventions)
{
    const ShaderId vs = Compile(EShaderStage::Vertex, kVertexShader);
    const ShaderId ps = Compile(EShaderStage::Pixel, kColorPixelShader);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(declaration);
    // With culling off, a missing pixel in this test can only be put down to the alpha test or the
    // depth test.
    device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::None));

    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    device->SetRenderState(ERenderState::AlphaTestEnable, 1);
    // Alpha is 0 here, the lowest there is, so a default function that compares against anything
    // above 0 would discard the pixel.
    ASSERT_TRUE(DrawTopHalf(0x0000FF00)); // the default function passes everything
    // The mask drops the alpha byte, because only the colour tells whether the pixel was drawn.
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2] & 0x00FFFFFF, 0x0000FF00u);
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    device->SetRenderState(ERenderState::AlphaFunc, static_cast<std::uint32_t>(ECompare::GreaterEqual));
    // The reference is on the 0 to 255 scale of the colour's alpha byte, so 0x80 is 128. The two
    // draws below sit on either side of the edge: 127 fails and 128, being equal, passes.
    device->SetRenderState(ERenderState::AlphaRef, 0x80);
    ASSERT_TRUE(DrawTopHalf(0x7F00FF00)); // alpha 127 < 128: discarded
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2], 0xFF000000u);
    // No clear is needed before this draw: the one before it was discarded and the target is still
    // black.
    ASSERT_TRUE(DrawTopHalf(0x8000FF00));
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2] & 0x00FFFFFF, 0x0000FF00u);
    device->SetRenderState(ERenderState::AlphaTestEnable, 0);
    // Off, the same shaders draw what the function would have discarded.
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(DrawTopHalf(0x7F0000FF));
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2] & 0x00FFFFFF, 0x000000FFu);
    // Only the enable switch is set again. The function and the reference of 0x80 must have
    // outlived the time the test was off, or alpha 127 would not be discarded below.
    device->SetRenderState(ERenderState::AlphaTestEnable, 1);
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(DrawTopHalf(0x7F0000FF));
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2], 0xFF000000u) << "on again: discarded again";
    device->SetRenderState(ERenderState::AlphaTestEnable, 0);

    // z = 0.5 lies in front of a depth buffer cleared to 0.6 and behind one at 0.4.
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 0.6f, 0);
    // This also pins the depth range to 0..1. Were z taken as GL's default -1..1, 0.5 would become
    // 0.5 * 0.5 + 0.5 = 0.75, which lies behind 0.6, and the triangle would vanish.
    ASSERT_TRUE(DrawTopHalf(0xFFFF0000));
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2], 0xFFFF0000u);
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 0.4f, 0);
    // Now 0.5 is farther than the stored 0.4, so the depth test rejects the triangle and the black
    // of the clear remains.
    ASSERT_TRUE(DrawTopHalf(0xFFFF0000));
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2], 0xFF000000u);
    device->ReleaseShader(vs);
    device->ReleaseShader(ps);
}

// Each block changes one kind of state, draws the same full-screen quad and reads pixels back. A
// block switches its state off again before the next one, which would otherwise measure two
// effects at once.
TEST_F(GlDeviceTest, ClipPlanesBlendingWriteMasksAndBoolRegistersReachTheDraw)
{
    // The shader passes the vertex colour through while pb[2] is 0 and returns white otherwise.
    // The blocks before SetShaderConstantB therefore rely on that register starting at 0; if it
    // did not, they would read white.
    const char* boolPs =
        "in vec4 v_color;\n"
        "void main() { o_COLOR0 = pb[2].x != 0 ? vec4(1.0, 1.0, 1.0, 1.0) : v_color; }\n";
    const ShaderId vs = Compile(EShaderStage::Vertex, kVertexShader);
    const ShaderId ps = Compile(EShaderStage::Pixel, boolPs);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(declaration);
    device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::None));
    // The quads share z = 0.5 and the clears below touch only colour, so with depth testing on,
    // the depth left by one quad could decide the fate of the next.
    device->SetRenderState(ERenderState::ZEnable, 0);
    const auto fullScreen = [&](std::uint32_t color) {
        // The strip order is upper left, upper right, lower left, lower right. The two triangles
        // share the diagonal and fill the whole target.
        const SVertex quad[] = {{-1, 1, 0.5f, color, 0, 0}, {1, 1, 0.5f, color, 0, 0}, {-1, -1, 0.5f, color, 0, 0},
                                {1, -1, 0.5f, color, 0, 0}};
        // The count passed is in primitives: two strip triangles use the four vertices.
        return device->DrawPrimitiveUP(EPrimitive::TriangleStrip, 2, quad, sizeof(SVertex));
    };
    // The two samples mirror each other: row 2 from the top, and row kSize - 3, which is row 2
    // from the bottom.
    const std::uint32_t top = 2 * kSize + 2;
    const std::uint32_t bottom = (kSize - 3) * kSize + 2;

    // A plane keeping clip-space y >= 0: only the top half is drawn.
    const float plane[4] = {0, 1, 0, 0};
    // The plane is multiplied with the position as 0*x + 1*y + 0*z + 0*w, which leaves y. It is
    // positive in the upper half and negative in the lower, where the pixels are dropped.
    device->SetClipPlane(0, plane);
    device->SetRenderState(ERenderState::ClipPlaneEnable, 1);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(fullScreen(0xFF0000FF));
    auto pixels = ReadBackBuffer();
    EXPECT_EQ(pixels[top], 0xFF0000FFu);
    EXPECT_EQ(pixels[bottom], 0xFF000000u);
    // The last block also checks the bottom pixel, which this plane would keep from being drawn.
    device->SetRenderState(ERenderState::ClipPlaneEnable, 0);

    // Source alpha blending of half-transparent red over blue.
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    device->SetRenderState(ERenderState::AlphaBlendEnable, 1);
    device->SetRenderState(ERenderState::SrcBlend, static_cast<std::uint32_t>(EBlend::SrcAlpha));
    device->SetRenderState(ERenderState::DestBlend, static_cast<std::uint32_t>(EBlend::InvSrcAlpha));
    ASSERT_TRUE(fullScreen(0x80FF0000));
    const std::uint32_t blended = ReadBackBuffer()[top];
    // The source alpha is 0x80 / 255, about 0.502. Red becomes 255 * 0.502 = 128 and blue 255 *
    // 0.498 = 127; the tolerance of 2 leaves room for the driver's rounding.
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 2);
    device->SetRenderState(ERenderState::AlphaBlendEnable, 0);

    // Only green written; then a bool register switches the shader to white.
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    // White drawn through this mask changes only green, giving 0xFF00FF00 over black. The alpha
    // byte is FF in both the clear and the draw, so this check says nothing about the alpha bit.
    device->SetRenderState(ERenderState::ColorWriteEnable, kColorWriteGreen | kColorWriteAlpha);
    ASSERT_TRUE(fullScreen(0xFFFFFFFF));
    EXPECT_EQ(ReadBackBuffer()[top], 0xFF00FF00u);
    // There is no clear after this, so the target still holds green. White below needs red and
    // blue written too, which proves the full mask is back in force.
    device->SetRenderState(ERenderState::ColorWriteEnable, kColorWriteAll);
    const std::int32_t on[1] = {1};
    ASSERT_TRUE(device->SetShaderConstantB(EShaderStage::Pixel, 2, on, 1));
    // The vertex colour is a dark blue, so white can only come from the shader's pb[2] branch.
    ASSERT_TRUE(fullScreen(0xFF000080));
    pixels = ReadBackBuffer();
    EXPECT_EQ(pixels[bottom], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[top], 0xFFFFFFFFu);
    device->ReleaseShader(vs);
    device->ReleaseShader(ps);
}

// Draws into a texture and then shows that texture on the back buffer. GL keeps the bottom row of
// a rendered image at v = 0, whereas callers here expect the top row there, so the test fails if
// the device does not make up for the difference.
TEST_F(GlDeviceTest, RenderTargetsSampleWithVAtTheTop)
{
    STextureDesc desc;
    desc.width = desc.height = 16;
    desc.format = EFormat::A8R8G8B8;
    desc.usage = kUsageRenderTarget;
    const TextureId target = device->CreateTexture(desc);
    ASSERT_NE(target, TextureId::None);
    // A plain 2D texture is addressed through the same call as a cube, with PositiveX as its one
    // face.
    const SurfaceId surface = device->GetTextureSurface(target, ECubeFace::PositiveX, 0);
    ASSERT_NE(surface, SurfaceId::None);

    const ShaderId vs = Compile(EShaderStage::Vertex, kVertexShader);
    const ShaderId colour = Compile(EShaderStage::Pixel, kColorPixelShader);
    const ShaderId textured = Compile(EShaderStage::Pixel, kTexturePixelShader);
    device->SetVertexDeclaration(declaration);
    device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::None));
    device->SetRenderState(ERenderState::ZEnable, 0);

    // Top half of the target green.
    SurfaceId backBuffer = device->GetRenderTarget(0);
    // The id of the back buffer was fetched before this call because the slot is about to hold the
    // texture's surface, and the test needs the old target again. No viewport is set after either
    // switch, so the one in force has to fit whichever target is bound.
    ASSERT_TRUE(device->SetRenderTarget(0, surface));
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->SetVertexShader(vs);
    device->SetPixelShader(colour);
    ASSERT_TRUE(DrawTopHalf(0xFF00FF00));

    // Sampling the target: v = 0.25 is in its top half, v = 0.75 in its bottom half.
    ASSERT_TRUE(device->SetRenderTarget(0, backBuffer));
    // By now the texture is no longer the render target. Sampling a texture while drawing into it
    // has undefined results in GL.
    device->SetTexture(0, target);
    device->SetPixelShader(textured);
    // Blue is neither of the expected colours, so a quad that was not drawn cannot pass for the
    // black lower half.
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    // The texture coordinates run from (0, 0) at the upper left to (1, 1) at the lower right, so v
    // grows downwards on the screen.
    const SVertex quad[] = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 0, 1, 0}, {-1, -1, 0.5f, 0, 0, 1},
                            {1, -1, 0.5f, 0, 1, 1}};
    ASSERT_TRUE(device->DrawPrimitiveUP(EPrimitive::TriangleStrip, 2, quad, sizeof(SVertex)));
    const auto pixels = ReadBackBuffer();
    // A quarter of the way down lands near texel row 4 of 16 and three quarters near row 12. Both
    // are well clear of the edge at row 8, so filtering cannot blend green and black into the
    // samples.
    EXPECT_EQ(pixels[(kSize / 4) * kSize + 4], 0xFF00FF00u);
    EXPECT_EQ(pixels[(3 * kSize / 4) * kSize + 4], 0xFF000000u);

    // The sampler slot is emptied first so that it does not go on naming a texture that has been
    // released.
    device->SetTexture(0, TextureId::None);
    device->ReleaseSurface(backBuffer);
    device->ReleaseSurface(surface);
    device->ReleaseTexture(target);
    for (ShaderId shader : {vs, colour, textured})
        device->ReleaseShader(shader);
}

TEST_F(GlDeviceTest, ADepthTextureServesAsColourTargetAndDepthOfADepthOnlyPass)
{
    STextureDesc desc;
    desc.width = desc.height = 16;
    desc.format = EFormat::D24X8;
    // Both usages are requested because the same surface is bound below as colour target and as
    // depth buffer.
    desc.usage = kUsageRenderTarget | kUsageDepthStencil;
    const TextureId depth = device->CreateTexture(desc);
    ASSERT_NE(depth, TextureId::None);
    const SurfaceId surface = device->GetTextureSurface(depth, ECubeFace::PositiveX, 0);
    const ShaderId vs = Compile(EShaderStage::Vertex, kVertexShader);
    // Sampled with comparison: half of two references on either side of 0.5.
    const ShaderId showDepth =
        Compile(EShaderStage::Pixel, "in vec2 v_uv;\n"
                                     "uniform sampler2DShadow s0;\n"
                                     "void main() { float d = 0.5 * texture(s0, vec3(v_uv, 0.4))\n"
                                     "    + 0.5 * texture(s0, vec3(v_uv, 0.6)); o_COLOR0 = vec4(d, d, d, 1.0); }\n");
    device->SetVertexShader(vs);
    // With no pixel shader bound, the draw still has to succeed and write the depth that
    // rasterisation produces.
    device->SetPixelShader(ShaderId::None);
    device->SetVertexDeclaration(declaration);
    device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::None));
    SurfaceId backBuffer = device->GetRenderTarget(0);
    SurfaceId backDepth = device->GetDepthStencilSurface();
    // The back buffer is made black before the pass, so any white that the pass let through to it
    // would show in the check afterwards.
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);

    // The pass: depth 0.5 over the top half of a target cleared to 1.
    ASSERT_TRUE(device->SetRenderTarget(0, surface));
    // One surface fills both slots. Both earlier surfaces were fetched beforehand so that the pass
    // can be undone.
    ASSERT_TRUE(device->SetDepthStencilSurface(surface));
    device->Clear(kClearDepth, 0, 1.0f, 0);
    EXPECT_TRUE(DrawTopHalf(0xFFFFFFFF));
    ASSERT_TRUE(device->SetRenderTarget(0, backBuffer));
    ASSERT_TRUE(device->SetDepthStencilSurface(backDepth));
    EXPECT_EQ(ReadBackBuffer()[2 * kSize + 2], 0xFF000000u) << "a depth-only pass writes no colour";

    // What the pass wrote, shown as grey levels.
    device->SetRenderState(ERenderState::ZEnable, 0);
    // Each shadow lookup yields 1 where the reference is not greater than the stored depth, else
    // 0. For a stored 0.5, reference 0.4 gives 1 and 0.6 gives 0, so d = 0.5; for a stored 1.0
    // both give 1, so d = 1.
    device->SetPixelShader(showDepth);
    // The texture is bound for sampling only after the back buffer's own depth surface is in place
    // again, which avoids reading and writing it in the same draw.
    device->SetTexture(0, depth);
    const SVertex quad[] = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 0, 1, 0}, {-1, -1, 0.5f, 0, 0, 1},
                            {1, -1, 0.5f, 0, 1, 1}};
    ASSERT_TRUE(device->DrawPrimitiveUP(EPrimitive::TriangleStrip, 2, quad, sizeof(SVertex)));
    const auto pixels = ReadBackBuffer();
    // Half of 255 is 127.5, which may round either way, hence the tolerance. The value 1 is exact
    // and is compared as such.
    EXPECT_NEAR(static_cast<int>(pixels[(kSize / 4) * kSize + 4] & 0xFF), 128, 2) << "depth 0.5 in the top half";
    EXPECT_EQ(pixels[(3 * kSize / 4) * kSize + 4], 0xFFFFFFFFu) << "depth 1 below";

    device->SetTexture(0, TextureId::None);
    device->ReleaseSurface(backBuffer);
    device->ReleaseSurface(backDepth);
    device->ReleaseSurface(surface);
    device->ReleaseTexture(depth);
    device->ReleaseShader(vs);
    device->ReleaseShader(showDepth);
}

// A draw reads whole elements: every stream it reads must hold the last
// element's every byte, for indexed draws as for the others.
TEST_F(GlDeviceTest, DrawsStayInsideEveryStreamTheyRead)
{
    // This test looks only at whether a draw is accepted, so the picture does not matter and
    // nothing is read back.
    const ShaderId vs = Compile(EShaderStage::Vertex, kVertexShader);
    const ShaderId ps = Compile(EShaderStage::Pixel, kColorPixelShader);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);

    // 20 bytes of float4 positions, 16 apart: one whole element, not two.
    const SVertexElement wide[] = {{0, 0, EDeclType::Float4, EDeclUsage::Position, 0}};
    const DeclarationId wideDeclaration = device->CreateVertexDeclaration(wide, 1);
    const std::uint8_t twenty[20] = {};
    const BufferId short20 = device->CreateBuffer({EBufferKind::Vertex, 20, false, EIndexFormat::U16}, twenty);
    device->SetVertexDeclaration(wideDeclaration);
    device->SetStreamSource(0, short20, 0, 16);
    // The last byte needed is offset + (count - 1) * stride + element size. One point ends at 0 +
    // 0 + 16 = 16, within the 20 bytes; two end at 0 + 16 + 16 = 32.
    EXPECT_TRUE(device->DrawPrimitive(EPrimitive::PointList, 0, 1));
    EXPECT_FALSE(device->DrawPrimitive(EPrimitive::PointList, 0, 2)) << "the second element ends 12 bytes past the buffer";
    // Offset 4 is the exact fit: 4 + 16 = 20, so the bound itself must still be accepted.
    device->SetStreamSource(0, short20, 4, 16);
    EXPECT_TRUE(device->DrawPrimitive(EPrimitive::PointList, 0, 1));
    device->SetStreamSource(0, short20, 8, 16);
    EXPECT_FALSE(device->DrawPrimitive(EPrimitive::PointList, 0, 1)) << "offset 8 leaves 12 of 16 bytes";

    // Indexed: positions in stream 0, colours per vertex in stream 1.
    const SVertexElement split[] = {{0, 0, EDeclType::Float3, EDeclUsage::Position, 0},
                                    {1, 0, EDeclType::Color, EDeclUsage::Color, 0}};
    const DeclarationId splitDeclaration = device->CreateVertexDeclaration(split, 2);
    // Four corners of three floats make 48 bytes at a stride of 12. The six indices below form two
    // triangles over them, sharing corners 1 and 2.
    const float corners[] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    const std::uint32_t colors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    const std::uint16_t quadIndices[] = {0, 1, 2, 2, 1, 3};
    const BufferId positions = device->CreateBuffer({EBufferKind::Vertex, sizeof(corners), false, EIndexFormat::U16}, corners);
    // Takes just the first 8 bytes of the array, which is two colours of 4 bytes each.
    const BufferId twoColors = device->CreateBuffer({EBufferKind::Vertex, 8, false, EIndexFormat::U16}, colors);
    const BufferId fourColors = device->CreateBuffer({EBufferKind::Vertex, 16, false, EIndexFormat::U16}, colors);
    const BufferId ib = device->CreateBuffer({EBufferKind::Index, sizeof(quadIndices), false, EIndexFormat::U16}, quadIndices);
    device->SetVertexDeclaration(splitDeclaration);
    device->SetStreamSource(0, positions, 0, 12);
    device->SetIndices(ib);
    device->SetStreamSource(1, fourColors, 0, 4);
    // After the primitive type come the base vertex, the vertex range (its start and its count),
    // the first index and the primitive count. Four vertices need 48 bytes of stream 0 and 16 of
    // stream 1, which both buffers hold exactly.
    EXPECT_TRUE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 0, 0, 4, 0, 2));
    // The base vertex shifts the range to vertices 1 to 4, so stream 0 would need 60 bytes and
    // stream 1 would need 20.
    EXPECT_FALSE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 1, 0, 4, 0, 2)) << "base vertex 1 needs five";
    EXPECT_FALSE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 0, 0, 0, 0, 2)) << "no vertex range";
    device->SetStreamSource(1, twoColors, 0, 4);
    EXPECT_FALSE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 0, 0, 4, 0, 2)) << "stream 1 holds two colours";
    // The stated vertex count sets the limit: four vertices would take 16 bytes of stream 1, while
    // two take the 8 it has.
    EXPECT_TRUE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 0, 0, 2, 0, 2)) << "a range of two fits";

    for (BufferId buffer : {short20, positions, twoColors, fourColors, ib})
        device->ReleaseBuffer(buffer);
    device->ReleaseVertexDeclaration(wideDeclaration);
    device->ReleaseVertexDeclaration(splitDeclaration);
    device->ReleaseShader(vs);
    device->ReleaseShader(ps);
}

TEST_F(GlDeviceTest, FailuresReachStderrWithTheDriversLog)
{
    // Each stage compiles; the pair does not link.
    const ShaderId vs = Compile(EShaderStage::Vertex, "in vec3 a_POSITION0;\n"
                                                      "out vec3 v_clash;\n"
                                                      "void main() { gl_Position = vec4(a_POSITION0, 1.0); "
                                                      "v_clash = a_POSITION0; }\n");
    // The vertex stage writes v_clash as a vec3 and this stage reads it as a vec4. Neither compile
    // sees the other stage, so the mismatch comes out only when the two are linked.
    const ShaderId ps = Compile(EShaderStage::Pixel, "in vec4 v_clash;\n"
                                                     "void main() { o_COLOR0 = v_clash; }\n");
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(declaration);
    // Capturing starts after both shaders are set, so the message has to come from the draw, where
    // the pair is used together.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DrawTopHalf(0xFFFFFFFF));
    // This also ends the capture, which must happen before the next one starts: googletest allows
    // a single stderr capture at a time.
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("do not link"), std::string::npos) << report;
    EXPECT_NE(report.find("v_clash"), std::string::npos) << "the driver's log: " << report;
    device->ReleaseShader(vs);
    device->ReleaseShader(ps);

    // A device that cannot be made says why.
    SPresentParams params;
    // The height is an ordinary one, so it is the width that makes creation fail. The message must
    // carry both numbers.
    params.backBufferWidth = 100000;
    params.backBufferHeight = 16;
    testing::internal::CaptureStderr();
    std::unique_ptr<IDevice> refused(system->CreateDevice(params));
    report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(report.find("back buffer (100000x16) cannot be created"), std::string::npos) << report;
}

TEST_F(GlDeviceTest, IndexedInstancedDrawsReadStreamsAndConstants)
{
    // Each corner is scaled to a quarter and moved by the instance's offset. For offset (-0.5,
    // 0.5) the quad spans x from -0.75 to -0.25 and y from 0.25 to 0.75. The colour comes from
    // constant vc[3] and not from a stream, so the draw also shows that constants arrive.
    const char* instancedVs =
        "in vec3 a_POSITION0;\n"
        "in vec4 a_TEXCOORD4;\n"
        "out vec4 v_color;\n"
        "void main() { gl_Position = vec4(a_POSITION0.xy * 0.25 + a_TEXCOORD4.xy, 0.5, 1.0); v_color = vc[3]; }\n";
    const ShaderId vs = Compile(EShaderStage::Vertex, instancedVs);
    const ShaderId ps = Compile(EShaderStage::Pixel, kColorPixelShader);
    // Usage index 4 is what ties the second element to a_TEXCOORD4 in the shader.
    const SVertexElement elements[] = {{0, 0, EDeclType::Float3, EDeclUsage::Position, 0},
                                       {1, 0, EDeclType::Float4, EDeclUsage::TexCoord, 4}};
    const DeclarationId instanced = device->CreateVertexDeclaration(elements, 2);
    const float corners[] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    const std::uint16_t quadIndices[] = {0, 1, 2, 2, 1, 3};
    // Two records of four floats, 16 bytes each. The shader uses only the first two floats of a
    // record.
    const float offsets[] = {-0.5f, 0.5f, 0, 0, 0.5f, -0.5f, 0, 0};
    const BufferId vb = device->CreateBuffer({EBufferKind::Vertex, sizeof(corners), false, EIndexFormat::U16}, corners);
    const BufferId ib =
        device->CreateBuffer({EBufferKind::Index, sizeof(quadIndices), false, EIndexFormat::U16}, quadIndices);
    const BufferId inst = device->CreateBuffer({EBufferKind::Vertex, sizeof(offsets), true, EIndexFormat::U16}, nullptr);
    ASSERT_NE(inst, BufferId::None);
    // Offset 0 with size 0 asks for the whole buffer; all 32 bytes are written through the
    // pointer. The buffer was created without data, so this is its first content.
    void* mapped = device->LockBuffer(inst, 0, 0, kLockDiscard);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, offsets, sizeof(offsets));
    ASSERT_TRUE(device->UnlockBuffer(inst));

    const float white[4] = {1, 1, 1, 1};
    device->SetShaderConstantF(EShaderStage::Vertex, 3, white, 1);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(instanced);
    device->SetRenderState(ERenderState::CullMode, static_cast<std::uint32_t>(ECull::None));
    device->SetStreamSource(0, vb, 0, 12);
    // Stream 0 carries the number of instances, here 2, and stream 1 moves on by one record for
    // each instance. Both settings have to be in place for the indexed draw to be instanced.
    device->SetStreamSourceFreq(0, kStreamIndexedData | 2);
    device->SetStreamSource(1, inst, 0, 16);
    device->SetStreamSourceFreq(1, kStreamInstanceData | 1);
    device->SetIndices(ib);
    device->Clear(kClearTarget | kClearDepth, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 0, 0, 4, 0, 2));
    // Starting at index 3, two triangles need indices 3 to 8, but the buffer holds six.
    EXPECT_FALSE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 0, 0, 4, 3, 2)) << "reads past the indices";

    const auto pixels = ReadBackBuffer();
    // An offset of -0.5 in x is a quarter of the way across and 0.5 in y a quarter of the way
    // down, so these are the centres of the two quads. The upper right quarter belongs to neither
    // and stays black.
    EXPECT_EQ(pixels[(kSize / 4) * kSize + kSize / 4], 0xFFFFFFFFu);         // instance at upper left
    EXPECT_EQ(pixels[(3 * kSize / 4) * kSize + 3 * kSize / 4], 0xFFFFFFFFu); // instance at lower right
    EXPECT_EQ(pixels[(kSize / 4) * kSize + 3 * kSize / 4], 0xFF000000u);

    // Three instances would need 3 * 16 = 48 bytes of stream 1, which has 32.
    device->SetStreamSourceFreq(0, kStreamIndexedData | 3);
    EXPECT_FALSE(device->DrawIndexedPrimitive(EPrimitive::TriangleList, 0, 0, 4, 0, 2))
        << "three instances read past the two records";
    device->SetStreamSourceFreq(0, 1);
    // Stream 1 is still per instance, so this draw needs one record from it, while the strip's
    // four vertices use all 48 bytes of stream 0.
    EXPECT_TRUE(device->DrawPrimitive(EPrimitive::TriangleStrip, 0, 2));
    EXPECT_FALSE(device->DrawPrimitive(EPrimitive::TriangleStrip, 1, 2)) << "reads past the four vertices";
    device->SetStreamSourceFreq(1, 1);
    // Read per vertex, stream 1 would need 4 * 16 = 64 bytes and has 32. The draw accepted above
    // now fails for that reason alone.
    EXPECT_FALSE(device->DrawPrimitive(EPrimitive::TriangleStrip, 0, 2)) << "stream 1 per vertex is too short";
    for (BufferId buffer : {vb, ib, inst})
        device->ReleaseBuffer(buffer);
    device->ReleaseVertexDeclaration(instanced);
    device->ReleaseShader(vs);
    device->ReleaseShader(ps);
}

TEST_F(GlDeviceTest, TextureLevelsAndCubeFacesKeepTheirPixels)
{
    STextureDesc desc;
    desc.type = ETextureType::Cube;
    desc.width = desc.height = 4;
    // Zero levels asks for the full chain: 4x4, 2x2 and 1x1, which is why the stored description
    // reports 3.
    desc.levels = 0;
    desc.format = EFormat::A8R8G8B8;
    const TextureId cube = device->CreateTexture(desc);
    ASSERT_NE(cube, TextureId::None);
    STextureDesc stored;
    ASSERT_TRUE(device->GetTextureDesc(cube, stored));
    EXPECT_EQ(stored.levels, 3u);
    SLockedRect locked;
    ASSERT_TRUE(device->LockTexture(cube, ECubeFace::NegativeY, 1, 0, locked));
    // Level 1 is 2x2 at 4 bytes per texel, so a row takes 8 bytes and the level 16. The memset
    // fills it, and byte 15, checked later, is its last.
    EXPECT_EQ(locked.pitch, 8u);
    std::memset(locked.bits, 0x5A, 16);
    ASSERT_TRUE(device->UnlockTexture(cube, ECubeFace::NegativeY, 1));
    ASSERT_TRUE(device->LockTexture(cube, ECubeFace::NegativeY, 1, kLockReadOnly, locked));
    EXPECT_EQ(static_cast<const std::uint8_t*>(locked.bits)[15], 0x5A);
    ASSERT_TRUE(device->UnlockTexture(cube, ECubeFace::NegativeY, 1));
    // The levels are numbered 0 to 2, so 3 is the first one out of range.
    EXPECT_FALSE(device->LockTexture(cube, ECubeFace::NegativeY, 3, 0, locked));
    device->ReleaseTexture(cube);

    desc.type = ETextureType::Texture2D;
    desc.format = EFormat::Unknown;
    // The size is still a valid 4x4, which leaves the unknown format as the reason for the
    // refusal.
    EXPECT_EQ(device->CreateTexture(desc), TextureId::None);
}

TEST_F(GlDeviceTest, ShadersCompileFromDefinesAndRoundTripThroughTheirCode)
{
    const char* source = "void main() { o_COLOR0 = vec4(VALUE); }\n";
    std::string log;
    // VALUE is not defined in the source, so the shader compiles only when the defines supply it,
    // as in the second call, where the output becomes vec4(1.0).
    EXPECT_EQ(device->CompileShader(EShaderStage::Pixel, source, std::strlen(source), "", &log), ShaderId::None);
    EXPECT_FALSE(log.empty());
    const ShaderId shader =
        device->CompileShader(EShaderStage::Pixel, source, std::strlen(source), "#define VALUE 1.0\n", &log);
    ASSERT_NE(shader, ShaderId::None) << log;
    std::vector<std::uint8_t> code;
    ASSERT_TRUE(device->GetShaderCode(shader, code));
    const ShaderId again = device->CreateShaderFromCode(EShaderStage::Pixel, code.data(), code.size());
    EXPECT_NE(again, ShaderId::None);
    // The same bytes were accepted for the pixel stage just above, so the code has to identify its
    // own stage for this call to be refused.
    EXPECT_EQ(device->CreateShaderFromCode(EShaderStage::Vertex, code.data(), code.size()), ShaderId::None)
        << "a pixel shader's code is no vertex shader";
    device->ReleaseShader(shader);
    device->ReleaseShader(again);
}

TEST_F(GlDeviceTest, EventQueriesFinishAndForcedLossNeedsAReset)
{
    const QueryId query = device->CreateEventQuery();
    ASSERT_TRUE(device->IssueQuery(query));
    EResult result = EResult::NotReady;
    // The number of polls is bounded, so a query that never finishes fails the test instead of
    // hanging it. Any result other than NotReady ends the loop at once.
    for (int i = 0; i < 100000 && result == EResult::NotReady; ++i)
        result = device->GetQueryData(query, true);
    EXPECT_EQ(result, EResult::Ok);
    device->ReleaseQuery(query);

    EXPECT_EQ(device->TestCooperativeLevel(), EResult::Ok);
    // After the loss Present reports DeviceLost, while TestCooperativeLevel answers
    // DeviceNotReset, the sign that Reset may be called. Only the successful Reset brings Present
    // back to Ok.
    device->ForceLost();
    EXPECT_EQ(device->Present(), EResult::DeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), EResult::DeviceNotReset);
    SPresentParams params;
    params.backBufferWidth = 16;
    params.backBufferHeight = 8;
    ASSERT_EQ(device->Reset(params), EResult::Ok);
    EXPECT_EQ(device->Present(), EResult::Ok);
    device->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    // Fetched after Reset, so this is the surface of the new 16x8 back buffer.
    SurfaceId surface = device->GetRenderTarget(0);
    std::uint32_t pixels[16 * 8];
    EXPECT_TRUE(device->ReadSurface(surface, SRect{0, 0, 16, 8}, pixels, 64));
    // The refusal has to come before any copying: 8 rows of 128 bytes are 1024, twice the size of
    // pixels.
    EXPECT_FALSE(device->ReadSurface(surface, SRect{0, 0, 32, 8}, pixels, 128)) << "outside the new back buffer";
    device->ReleaseSurface(surface);
    // The last element is written only if the accepted read covered all 8 rows at a pitch of 16 *
    // 4 = 64 bytes.
    EXPECT_EQ(pixels[16 * 8 - 1], 0xFFFFFFFFu);
}

} // namespace
