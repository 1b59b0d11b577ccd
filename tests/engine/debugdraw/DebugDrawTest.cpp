/*
 * Checks the queue of 3D debug lines and the drawer in front of it. The first group runs a bare
 * queue on the state fixture's cache: a shape is added, then its lines are counted and measured in
 * the queue, and one test flushes them to the recorded device. The second group takes the queue,
 * the drawer and the 2D command buffer from a rasterizer and reads back the bytes that the 2D
 * calls leave there. The counts carry through the tests: 69 lines for a sphere, 12 for a box.
 */
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "core/math/OrientedBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "tests/engine/fonts/FontTestUtil.h"
#include "tests/engine/state/StateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Engine;

namespace {

const CColor kWhite(1, 1, 1, 1);

float Length(const SQueuedLine& line)
{
    const CVector3 d = line.end - line.start;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class Primitives3DTest : public StateTest::CStateFixture {
protected:
    void SetUp() override { ASSERT_TRUE(lines.Init()); }
    // With no rasterizer behind it the queue stamps an overflow with the number of clears so far,
    // which the overflow checks below rely on.
    CPrimitives3D lines{nullptr, &cache};
};

} // namespace

// The queue drops what does not fit and notes the frame in which that happened. Filling it exactly
// is no overflow; one line more is.
TEST_F(Primitives3DTest, TheQueueHoldsSixteenThousandLinesAFrame)
{
    for (std::uint32_t i = 0; i < CPrimitives3D::kMaxLines; ++i)
        lines.AddLine(CVector3(0, 0, 0), CVector3(1, 0, 0), kWhite);
    EXPECT_EQ(lines.GetOverflowFrame(), CPrimitives3D::kNoOverflow);
    lines.AddLine(CVector3(0, 0, 0), CVector3(2, 0, 0), kWhite);
    EXPECT_EQ(lines.GetLineCount(), CPrimitives3D::kMaxLines);
    EXPECT_EQ(lines.GetOverflowFrame(), 0u);
    // Clear makes room again: the next line lands at index 0, with x = 3 to tell it from the
    // dropped one with x = 2.
    lines.Clear();
    lines.AddLine(CVector3(0, 0, 0), CVector3(3, 0, 0), kWhite);
    EXPECT_EQ(lines.GetLineCount(), 1u);
    EXPECT_FLOAT_EQ(lines.GetLines()[0].end.x, 3.0f);

    // 237 whole spheres fit; of the 238th only 31 lines do.
    lines.Clear();
    for (int i = 0; i < 237; ++i)
        lines.AddWireSphere(CVector3(0, 0, 0), 1.0f, kWhite);
    // 237 * 69 = 16353 leaves 16384 - 16353 = 31 places, so a shape can be cut off in the middle.
    EXPECT_EQ(lines.GetLineCount(), 16353u);
    lines.AddWireSphere(CVector3(0, 0, 0), 1.0f, kWhite);
    EXPECT_EQ(lines.GetLineCount(), 16384u);
    // Two clears came before this overflow, so the frame is 2 where the first one was 0.
    EXPECT_EQ(lines.GetOverflowFrame(), 2u);
}

// The 69 lines are three runs of 23, each with 12 chords and 11 lines of no length, so the circles
// start at 0, 23 and 46. An index into the queue must count the empty lines too.
TEST_F(Primitives3DTest, AWireSphereIsThreeCirclesOfTwelveChords)
{
    lines.AddWireSphere(CVector3(0, 0, 0), 2.0f, CColor(1, 0, 0, 1));
    ASSERT_EQ(lines.GetLineCount(), 69u);
    int chords = 0;
    bool sawSixty = false;
    for (std::uint32_t i = 0; i < 69; ++i) {
        const SQueuedLine& line = lines.GetLines()[i];
        EXPECT_EQ(line.startColor, 0xFFFF0000u);
        // Skips the 33 empty lines. A real chord on a circle of radius 2 is about 1.04 long, far
        // above this limit.
        if (Length(line) < 1e-6f)
            continue;
        ++chords;
        for (const CVector3& p : {line.start, line.end}) {
            // The points use rounded factors: 0.866 and 0.5 give a radius of about 1.99996 instead
            // of 2, well inside the tolerance.
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0f, 1e-3f);
            // Each circle lies on a coordinate plane.
            EXPECT_TRUE(p.x == 0.0f || p.y == 0.0f || p.z == 0.0f);
            // The exact compare holds for the factor 0.866 and would fail for a computed sine of
            // 60 degrees, which is nearer 0.8660254.
            sawSixty = sawSixty || p.z == 0.866f * 2.0f;
        }
    }
    EXPECT_EQ(chords, 36);
    EXPECT_TRUE(sawSixty);
    // XZ first, then YZ, then XY.
    EXPECT_FLOAT_EQ(lines.GetLines()[0].start.z, 2.0f);
    // The first chord spans 30 degrees, so it ends at 2 * 0.5 = 1.
    EXPECT_FLOAT_EQ(lines.GetLines()[23].end.y, 1.0f);
    EXPECT_FLOAT_EQ(lines.GetLines()[46].start.y, 2.0f);

    lines.Clear();
    CTransform transform;
    transform.position = CVector3(5, 0, 0);
    transform.scale = CVector3(2, 2, 2);
    lines.AddTransformedCircleXZ(transform, 0.5f, kWhite);
    ASSERT_EQ(lines.GetLineCount(), 23u);
    EXPECT_FLOAT_EQ(lines.GetLines()[0].start.x, 5.0f);
    // The scale acts on the radius before the position is added: 0.5 * 2 = 1 on z, while x stays
    // at the centre's 5.
    EXPECT_FLOAT_EQ(lines.GetLines()[0].start.z, 1.0f);
    EXPECT_FLOAT_EQ(lines.GetLines()[22].end.z, 1.0f); // back to the first point
}

TEST_F(Primitives3DTest, BoxesArrowsAndAxes)
{
    lines.AddBox(CBoundingBox(CVector3(0, 0, 0), CVector3(1, 2, 3)), kWhite);
    ASSERT_EQ(lines.GetLineCount(), 12u);
    float total = 0;
    for (std::uint32_t i = 0; i < 12; ++i)
        total += Length(lines.GetLines()[i]);
    // Four edges run along each axis, which makes 24 in all. The sum shows a doubled or missing
    // edge that the count of 12 would hide.
    EXPECT_NEAR(total, 4 * (1 + 2 + 3), 1e-4f);

    // A cube turned a quarter about y keeps its extent.
    lines.Clear();
    const float h = std::sqrt(0.5f);
    // The second vector holds full sizes, so the half sizes are 1, 2 and 3. h is both the sine and
    // the cosine of 45 degrees, which makes (0, h, 0, h) a turn of 90 degrees about y.
    lines.AddOrientedBoxSize(CVector3(0, 0, 0), CVector3(2, 4, 6), CQuaternion(0, h, 0, h), kWhite);
    ASSERT_EQ(lines.GetLineCount(), 12u);
    float maxX = 0, maxZ = 0;
    for (std::uint32_t i = 0; i < 12; ++i) {
        maxX = std::max(maxX, lines.GetLines()[i].start.x);
        maxZ = std::max(maxZ, lines.GetLines()[i].start.z);
    }
    // The turn swaps the half sizes of x and z: the 3 now lies along x and the 1 along z.
    EXPECT_NEAR(maxX, 3.0f, 1e-4f);
    EXPECT_NEAR(maxZ, 1.0f, 1e-4f);

    lines.Clear();
    CMatrix44 moved;
    // Row 0, column 3 holds the x translation, so the arrow's first line starts at x = 10 and
    // still ends at y = 1.
    moved(0, 3) = 10.0f;
    lines.AddArrowY(moved, kWhite);
    ASSERT_EQ(lines.GetLineCount(), 4u);
    EXPECT_FLOAT_EQ(lines.GetLines()[0].start.x, 10.0f);
    EXPECT_FLOAT_EQ(lines.GetLines()[0].end.y, 1.0f);

    lines.Clear();
    // The lengths count from the shared origin: on z, 1 + 3 = 4. The quaternion has w last, so
    // this one turns nothing.
    lines.AddAxes(CVector3(1, 1, 1), CVector3(1, 2, 3), CQuaternion(0, 0, 0, 1));
    ASSERT_EQ(lines.GetLineCount(), 3u);
    // Colours are packed as alpha, red, green, blue from the top byte down; x is red, y green and
    // z blue.
    EXPECT_EQ(lines.GetLines()[0].endColor, 0xFFFF0000u);
    EXPECT_EQ(lines.GetLines()[1].endColor, 0xFF00FF00u);
    EXPECT_EQ(lines.GetLines()[2].endColor, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(lines.GetLines()[2].end.z, 4.0f);
}

TEST_F(Primitives3DTest, FlushDrawsEachLineAndPutsTheStatesBack)
{
    // A world matrix other than the identity, so that a flush leaving its own matrix in the cache
    // would show.
    CMatrix44 world;
    world(1, 3) = 7.0f;
    cache.SetWorldMatrix(world);
    lines.AddLine(CVector3(0, 0, 0), CVector3(1, 0, 0), kWhite);
    lines.AddLine(CVector3(0, 0, 0), CVector3(0, 1, 0), kWhite);
    lines.AddLine(CVector3(0, 0, 0), CVector3(0, 0, 1), kWhite);
    // The material type binds the shaders in the real pass.
    resources.AddShader(Platform::Gfx::EShaderStage::Vertex, 1, Platform::Gfx::ShaderId{101});
    resources.AddShader(Platform::Gfx::EShaderStage::Pixel, 1, Platform::Gfx::ShaderId{102});
    cache.SetVertexShader(1);
    cache.SetPixelShader(1);
    const std::uint32_t sourceBefore = cache.GetBlendSource();
    // The recording is emptied after the set-up, so the draws counted below come from Flush.
    device.ClearCalls();
    lines.Flush();
    const auto draws = Calls("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args[1], 1u); // one line
    // Three floats and one packed colour make 12 + 4 = 16 bytes a vertex.
    EXPECT_EQ(draws[0].args[2], 16u); // position and colour
    EXPECT_FLOAT_EQ(cache.GetWorldMatrix()(1, 3), 7.0f);
    EXPECT_EQ(cache.GetBlendSource(), sourceBefore);
    // The flush leaves the queue to the end-of-frame reset.
    EXPECT_EQ(lines.GetLineCount(), 3u);
}

TEST_F(Primitives3DTest, TheDebugDrawerForwardsShapes)
{
    CDbgDraw dbg(nullptr, &cache, &lines, nullptr, nullptr);
    // Init does not need the font: it returns true while IsFontReady stays false.
    EXPECT_TRUE(dbg.Init());
    EXPECT_FALSE(dbg.IsFontReady());
    IDbgDraw& draw = dbg;
    draw.DrawWireSphere(CVector3(0, 0, 0), 1, kWhite);
    draw.DrawBox(CBoundingBox(CVector3(0, 0, 0), CVector3(1, 1, 1)), kWhite);
    EXPECT_EQ(lines.GetLineCount(), 69u + 12u);
    dbg.DrawBoxWithSpheres(CVector3(0, 0, 0), 0, 4, 1, kWhite);
    // One box and two spheres come on top of the 81 lines: 81 + 12 + 138 = 231.
    EXPECT_EQ(lines.GetLineCount(), 81u + 12u + 2 * 69u);

    // Without a 2D command buffer the 2D calls do nothing.
    draw.DrawLine2D(CVector2(0, 0), CVector2(4, 4), CColor(0, 1, 0, 1));
    draw.DrawText(CVector2(2, 3), 1.5f, kWhite, 7, "fps %d", 60);
    // The size comes from the state cache, so it is there without a rasterizer too.
    EXPECT_EQ(draw.GetWidth(), static_cast<int>(cache.GetTargetWidth()));
}

class RasterizerLines : public FontTest::FontFixture {};

TEST_F(RasterizerLines, TheDebugDrawersTwoDimensionalShapesAndTextGoToTheCommandBuffer)
{
    CPrimitives2D& buffer = *rasterizer->GetPrimitives2D();
    ASSERT_TRUE(buffer.IsReady());
    IDbgDraw& draw = *rasterizer->GetDbgDraw();
    draw.DrawLine2D(CVector2(0, 0), CVector2(4, 4), CColor(0, 1, 0, 1));
    draw.DrawRect2D(CVector2(1, 1), CVector2(3, 5), kWhite);
    draw.DrawText(CVector2(2, 3), 1.5f, kWhite, 7, "fps %d", 60);
    draw.DrawText(CVector2(0, 0), 1, kWhite, 0, "%s", std::string(2000, 'x').c_str());

    // The commands lie one after another, each as a header and a payload of header.size bytes. The
    // walk steps by k2DHeaderBytes plus that size; for a text the size includes its characters.
    const std::uint8_t* at = buffer.GetBufferStart();
    ASSERT_EQ(Read2DHeader(at).type, COMMAND_2D_LINE);
    S2DLineCommand line;
    Read2DCommand(at + k2DHeaderBytes, line);
    EXPECT_EQ(line.fromColor, 0xFF00FF00u);
    EXPECT_EQ(line.toColor, 0xFF00FF00u);
    at += k2DHeaderBytes + Read2DHeader(at).size;
    ASSERT_EQ(Read2DHeader(at).type, COMMAND_2D_RECT);
    S2DRectCommand rect;
    Read2DCommand(at + k2DHeaderBytes, rect);
    // The corners (1, 1) and (3, 5) are stored as centre and size: y = (1 + 5) / 2 = 3 and height
    // = 5 - 1 = 4.
    EXPECT_FLOAT_EQ(rect.centreY, 3.0f);
    EXPECT_FLOAT_EQ(rect.height, 4.0f);
    EXPECT_EQ(rect.sourceBlend, 4);
    EXPECT_EQ(rect.destBlend, 5);
    at += k2DHeaderBytes + Read2DHeader(at).size;
    ASSERT_EQ(Read2DHeader(at).type, COMMAND_2D_TEXT);
    S2DTextCommand text;
    Read2DCommand(at + k2DHeaderBytes, text);
    // The text is formatted before it is queued, so the 60 is already among the characters after
    // the head.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at + k2DHeaderBytes + k2DTextHeadBytes), 6), "fps 60");
    EXPECT_EQ(text.length, 6);
    EXPECT_EQ(text.font, -1); // still queued without the font
    EXPECT_FLOAT_EQ(text.scaleY, 1.5f);
    EXPECT_TRUE(text.shadow) << "a non-zero flag asks for the shadow";
    EXPECT_EQ(text.shadowColor, 0xFF000000u);
    EXPECT_FLOAT_EQ(text.shadowOffsetX, 1.0f);
    at += k2DHeaderBytes + Read2DHeader(at).size;
    Read2DCommand(at + k2DHeaderBytes, text);
    // The 2000 characters are cut to 1023, and the zero flag of that call gives no shadow.
    EXPECT_EQ(text.length, 1023);
    EXPECT_FALSE(text.shadow);
}

TEST_F(RasterizerLines, TheRasterizersQueueIsClearedAtTheEndOfEachFrame)
{
    CPrimitives3D& queue = *rasterizer->GetPrimitives3D();
    ASSERT_TRUE(queue.IsReady());
    // Two advances move the index past its start, so a stamp left at zero would not match.
    rasterizer->AdvanceFrame();
    rasterizer->AdvanceFrame();
    // The loop includes kMaxLines, which adds one line more than fits.
    for (std::uint32_t i = 0; i <= CPrimitives3D::kMaxLines; ++i)
        queue.AddLine(CVector3(0, 0, 0), CVector3(1, 1, 1), kWhite);
    EXPECT_EQ(queue.GetOverflowFrame(), rasterizer->GetFrameIndex());
    ASSERT_TRUE(rasterizer->BeginScene());
    rasterizer->EndScene();
    EXPECT_EQ(queue.GetLineCount(), 0u);
    // Without the debug font the drawer still works.
    EXPECT_FALSE(rasterizer->GetDbgDraw()->IsFontReady());
    rasterizer->GetDbgDraw()->DrawLine(CVector3(0, 0, 0), CVector3(0, 1, 0), kWhite);
    EXPECT_EQ(queue.GetLineCount(), 1u);
}
