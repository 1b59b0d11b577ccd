#pragma once
// The quality levels of the graphics options and their names, and the
// rasterizer's frame statistics with their overlay. The rasterizer applies
// the options themselves (CRasterizer::ApplyGraphicsSettings).

#include <cstdint>
#include <deque>

class IDbgDraw;

namespace Engine {

enum EQualityLevel : std::uint32_t {
    QUALITY_DISABLED = 0,
    QUALITY_LOW = 1,
    QUALITY_MEDIUM = 2,
    QUALITY_HIGH = 3,
};

std::uint32_t ClampQualityLevel(std::uint32_t level);
// "DISABLED", "LOW", "MEDIUM", "HIGH"; levels above 3 are named "HIGH".
const char* QualityLevelName(std::uint32_t level);
// The level whose name matches exactly; 3 for any other text.
std::uint32_t QualityLevelFromName(const char* name);

class CFrameStats {
public:
    static constexpr std::size_t kHistorySize = 120;

    void UpdateStats(float frameTime);
    void ResetRunningTime();
    // The frame rate and its history, through the debug drawer; nothing while the switch is off.
    void DrawStats(IDbgDraw& draw) const;

    float GetFrameTime() const { return frameTime; }
    float GetRunningTime() const { return runningTime; }
    float GetPreviousRunningTime() const { return previousRunningTime; }
    float GetFramesPerSecond() const { return framesPerSecond; }
    const std::deque<float>& GetHistory() const { return history; }
    void SetDrawEnabled(bool on) { drawEnabled = on; }
    bool IsDrawEnabled() const { return drawEnabled; }

private:
    float frameTime = 1.0f / 60.0f;
    float runningTime = 0.0f;
    float previousRunningTime = 0.0f;
    float framesPerSecond = 0.0f;
    float accumulated = 0.0f;
    std::uint32_t framesCounted = 0;
    std::deque<float> history;
    bool drawEnabled = false;
};

} // namespace Engine
