/*
 * Draws the memory manager's report into a recorder that stores formatted text instead of drawing
 * it, then checks wording, place and colour line by line. One test prepares known pool and
 * category usage and compares chosen lines with it; the other fills one pool completely. Lines are
 * found by their index, so the order in which the report emits them is part of what is tested.
 */
#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/memory/MemoryManager.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Records the text lines; nothing else is drawn by the report.
class CTextRecorder final : public TestSupport::CNullDbgDraw {
public:
    struct SLine {
        float x, y;
        CColor color;
        std::string text;
    };

    // The arguments are gone once the call returns, so the text is formatted at once and kept as a
    // string. Scales go to a parallel vector, one entry per line.
    void DrawText(const CVector2& position, float scale, const CColor& color, int, const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        lines.push_back({position.x, position.y, color, TestSupport::FormatDbgText(format, args)});
        va_end(args);
        scales.push_back(scale);
    }

    std::vector<SLine> lines;
    std::vector<float> scales;
};

TEST(MemoryReport, DrawsNothingUntilEnabledThenPoolsCategoriesAndTotal)
{
    CMemoryManager manager;
    ASSERT_TRUE(manager.Init());
    CTextRecorder recorder;
    manager.DrawReport(recorder);
    EXPECT_TRUE(recorder.lines.empty());

    // 500 bytes take one item of the 512-byte pool, which is reported as 1 used of 16384, or 0.006
    // %, printed as 0.01 %.
    void* block = manager.Alloc(500, MEMCAT_DEFAULT);
    manager.AddUsage(MEMCAT_TEXTURES, 3 * 1024);
    manager.AddUsage(MEMCAT_VERTEX_BUFFERS, 2048);
    // Dropping from 2048 to 1024 separates the current value from the maximum: the report must say
    // 1 KB now and 2 KB at most.
    manager.SubUsage(MEMCAT_VERTEX_BUFFERS, 1024);
    manager.SetReportEnabled(true);
    manager.DrawReport(recorder);
    manager.Free(block);

    // 6 pools x 2, POOLS x 2, 22 categories x 3, TOTAL x 2.
    ASSERT_EQ(recorder.lines.size(), 12u + 2u + 66u + 2u);
    for (float scale : recorder.scales)
        EXPECT_EQ(scale, 1.0f);
    const auto& lines = recorder.lines;
    EXPECT_EQ(lines[0].text, "POOL 032 bytes ( 0 / 1048576 ) 0.00 %");
    EXPECT_EQ(lines[0].x, 30.0f);
    EXPECT_EQ(lines[0].y, 82.0f);
    EXPECT_EQ(lines[1].text, "MAX: 0.00 %");
    EXPECT_EQ(lines[1].x, 480.0f);
    EXPECT_EQ(lines[10].text, "POOL 512 bytes ( 1 / 16384 ) 0.01 %");
    EXPECT_EQ(lines[10].y, 82.0f + 5 * 16.0f);
    EXPECT_EQ(lines[10].color.g, 1.0f);
    EXPECT_EQ(lines[12].text, "POOLS");
    EXPECT_EQ(lines[12].y, 82.0f + 7 * 16.0f); // after one empty line
    EXPECT_EQ(lines[13].text, "122880 KB");
    EXPECT_EQ(lines[13].x, 230.0f);
    EXPECT_EQ(lines[14].text, "[MEM1] Default");
    EXPECT_EQ(lines[14].y, 82.0f + 8 * 16.0f);
    EXPECT_EQ(lines[14 + 2 * 3].text, "[MEM2] Textures");
    EXPECT_EQ(lines[14 + 2 * 3 + 1].text, "3 KB");
    EXPECT_EQ(lines[14 + 20 * 3 + 1].text, "1 KB");
    EXPECT_EQ(lines[14 + 20 * 3 + 2].text, "MAX: 2 KB");
    EXPECT_EQ(lines[80].text, "TOTAL:");
    EXPECT_EQ(lines[80].y, 82.0f + 31 * 16.0f);
    // 3 KB of textures and 1 KB of vertex buffers; the 122880 KB of the pools are not added in.
    EXPECT_EQ(lines[81].text, "4 KB");
}

TEST(MemoryReport, FullPoolLineTurnsRed)
{
    CMemoryManager manager;
    ASSERT_TRUE(manager.Init());
    std::vector<void*> blocks;
    // 300 bytes also land in pool 5, so as many requests as it has items fill it to the last one.
    for (std::uint32_t i = 0; i < manager.GetPool(5)->GetCapacity(); ++i)
        blocks.push_back(manager.Alloc(300, MEMCAT_DEFAULT));
    manager.SetReportEnabled(true);
    CTextRecorder recorder;
    manager.DrawReport(recorder);
    // The blocks are released after the report has been drawn, since it has to see the pool full.
    for (void* block : blocks)
        manager.Free(block);
    ASSERT_GE(recorder.lines.size(), 12u);
    EXPECT_EQ(recorder.lines[10].text, "POOL 512 bytes ( 16384 / 16384 ) 100.00 %");
    EXPECT_EQ(recorder.lines[10].color.r, 1.0f);
    EXPECT_EQ(recorder.lines[10].color.g, 0.0f);
    EXPECT_EQ(recorder.lines[11].text, "MAX: 100.00 %");
}

} // namespace
