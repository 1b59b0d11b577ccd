/*
 * Checks frame timing statistics and the lookup of quality levels by name. Each statistics test
 * feeds made-up frame times to a fresh CFrameStats through UpdateStats and then reads back the
 * rate, running time, history or overlay. The overlay is checked by passing DrawStats a recorder
 * that turns draw calls into strings, so their order matters too.
 */
#include "engine/device/GraphicsSettings.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(FrameStatsTest, RateCountsFullSeconds)
{
    Engine::CFrameStats stats;
    EXPECT_FLOAT_EQ(stats.GetFrameTime(), 1.0f / 60.0f);
    for (int i = 0; i < 9; ++i)
        stats.UpdateStats(0.125f);
    // Eight updates make exactly 1 s, which is not above 1 s, so the ninth still counts.
    EXPECT_EQ(stats.GetFramesPerSecond(), 0.0f);
    // This update finds 1.125 s collected, which is above 1 s, so the rate is taken from the
    // frames before it: 9 / 1.125 = 8.
    stats.UpdateStats(0.125f);
    EXPECT_FLOAT_EQ(stats.GetFramesPerSecond(), 8.0f); // nine frames in 1.125 s
    EXPECT_FLOAT_EQ(stats.GetRunningTime(), 1.25f);
    EXPECT_FLOAT_EQ(stats.GetPreviousRunningTime(), 1.125f);
    stats.ResetRunningTime();
    EXPECT_EQ(stats.GetRunningTime(), 0.0f);
}

TEST(FrameStatsTest, HistoryKeeps120Samples)
{
    Engine::CFrameStats stats;
    stats.UpdateStats(0.5f);
    // With the 0.5 s frame this makes 121 samples, so the oldest (1 / 0.5 = 2) must have dropped
    // out and the front is 1 / 0.25 = 4.
    for (int i = 0; i < 120; ++i)
        stats.UpdateStats(0.25f);
    ASSERT_EQ(stats.GetHistory().size(), 120u);
    EXPECT_FLOAT_EQ(stats.GetHistory().front(), 4.0f);
    // A zero frame time is stored as a rate of 0 instead of being divided by.
    stats.UpdateStats(0.0f);
    EXPECT_EQ(stats.GetHistory().back(), 0.0f);
}

class CLineRecorder final : public TestSupport::CNullDbgDraw {
public:
    std::vector<std::string> log;
    void DrawLine2D(const CVector2& a, const CVector2& b, const CColor& color) override
    {
        // Coordinates are cut to whole pixels, and red alone tells the two line colours apart.
        log.push_back(std::to_string(int(a.x)) + "," + std::to_string(int(a.y)) + "-" + std::to_string(int(b.x)) +
                      "," + std::to_string(int(b.y)) + (color.r > 0.5f ? " white" : " green"));
    }
    void DrawText(const CVector2& position, float, const CColor&, int flags, const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        log.push_back(TestSupport::FormatDbgText(format, args) + " at " + std::to_string(int(position.x)) + " flag " +
                      std::to_string(flags));
        va_end(args);
    }
};

TEST(FrameStatsTest, Overlay)
{
    Engine::CFrameStats stats;
    stats.UpdateStats(0.1f);
    stats.UpdateStats(0.05f);
    CLineRecorder draw;
    stats.DrawStats(draw);
    // Drawing is off until it is switched on.
    EXPECT_TRUE(draw.log.empty());
    stats.SetDrawEnabled(true);
    stats.DrawStats(draw);
    // The green line joins the rates 10 and 20 at 4 pixels per frame per second above y 400: 400 -
    // 40 = 360 and 400 - 80 = 320.
    EXPECT_EQ(draw.log, (std::vector<std::string>{"0.0 FPS at 540 flag 1", "540,400-548,400 white",
                                                   "540,400-540,100 white", "540,280-548,280 white",
                                                   "540,160-548,160 white", "540,360-544,320 green"}));
}

TEST(GraphicsSettingsTest, QualityNames)
{
    EXPECT_EQ(Engine::QualityLevelFromName("HIGH"), 3u);
    EXPECT_EQ(Engine::QualityLevelFromName("LOW"), 1u);
    EXPECT_EQ(Engine::QualityLevelFromName("DISABLED"), 0u);
    // Case does not matter, and a null name gives level 3, the same as HIGH.
    EXPECT_EQ(Engine::QualityLevelFromName("high"), 3u);
    EXPECT_EQ(Engine::QualityLevelFromName(nullptr), 3u);
    EXPECT_STREQ(Engine::QualityLevelName(2), "MEDIUM");
    EXPECT_EQ(Engine::ClampQualityLevel(5), 3u);
}

} // namespace
