/*
 * Maps quality levels to names and back, and keeps the frame timing that the overlay draws.
 * UpdateStats feeds the clock, the averaged rate and the history once per frame; DrawStats only
 * reads them.
 */
#include "engine/device/GraphicsSettings.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"

#include <cstring>

namespace Engine {

namespace {
const char* const kQualityNames[] = {"DISABLED", "LOW", "MEDIUM", "HIGH"};
}

std::uint32_t ClampQualityLevel(std::uint32_t level)
{
    return level < QUALITY_HIGH ? level : QUALITY_HIGH;
}

const char* QualityLevelName(std::uint32_t level)
{
    return kQualityNames[ClampQualityLevel(level)];
}

std::uint32_t QualityLevelFromName(const char* name)
{
    // A null name skips the loop and ends as QUALITY_HIGH, like an unknown one.
    for (std::uint32_t level = 0; name && level <= QUALITY_HIGH; ++level) {
        if (std::strcmp(name, kQualityNames[level]) == 0)
            return level;
    }
    return QUALITY_HIGH;
}

void CFrameStats::UpdateStats(float dt)
{
    frameTime = dt;
    previousRunningTime = runningTime;
    runningTime += dt;
    // The rate is an average over more than one second, and this frame counts towards the next
    // span. With frames of 0.25 s, the sixth call finds 5 frames in 1.25 s and sets 4 FPS.
    if (accumulated > 1.0f) {
        framesPerSecond = static_cast<float>(framesCounted) / accumulated;
        framesCounted = 0;
        accumulated = 0.0f;
    }
    ++framesCounted;
    accumulated += dt;
    if (history.size() >= kHistorySize)
        history.pop_front();
    // A zero frame time would make an infinite rate; the graph shows it as 0.
    history.push_back(dt > 0.0f ? 1.0f / dt : 0.0f);
}

void CFrameStats::ResetRunningTime()
{
    runningTime = 0.0f;
    previousRunningTime = 0.0f;
}

void CFrameStats::DrawStats(IDbgDraw& draw) const
{
    if (!drawEnabled)
        return;
    const CColor green(0.0f, 1.0f, 0.0f, 1.0f);
    const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
    const float n = static_cast<float>(history.size());
    draw.DrawText(CVector2(540.0f, 50.0f), 1.0f, green, 1, "%.1f FPS", static_cast<double>(framesPerSecond));
    draw.DrawLine2D(CVector2(540.0f, 400.0f), CVector2(540.0f + 4.0f * n, 400.0f), white);
    draw.DrawLine2D(CVector2(540.0f, 400.0f), CVector2(540.0f, 100.0f), white);
    draw.DrawLine2D(CVector2(540.0f, 280.0f), CVector2(540.0f + 4.0f * n, 280.0f), white);
    draw.DrawLine2D(CVector2(540.0f, 160.0f), CVector2(540.0f + 4.0f * n, 160.0f), white);
    // A rate r lies at y = 400 - 4r, so the lines at 280 and 160 mark 30 and 60 FPS. Nothing is
    // clamped: rates above 75 rise past the axis top at 100. Fewer than two samples draw no curve.
    for (std::size_t i = 1; i < history.size(); ++i) {
        const float x0 = 540.0f + 4.0f * static_cast<float>(i - 1);
        draw.DrawLine2D(CVector2(x0, 400.0f - 4.0f * history[i - 1]), CVector2(x0 + 4.0f, 400.0f - 4.0f * history[i]),
                        green);
    }
}

} // namespace Engine
