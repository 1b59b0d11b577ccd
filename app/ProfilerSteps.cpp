/*
 * Passes the frame steps on to the profiler when there is one, and gathers its completed render
 * trees in one table shared by these functions. The table is printed and emptied once it holds
 * framesPerReport frames, and what is left is printed at the stop.
 */
#include "app/ProfilerSteps.h"

#include "core/Profiler.h"

#include <cstdio>

namespace {

std::uint32_t framesPerReport = 0;
CFrameCostTable& FrameStats()
{
    static CFrameCostTable table;
    return table;
}

void PrintFrameStats()
{
    CFrameCostTable& table = FrameStats();
    if (table.GetFrames() == 0)
        return;
    table.Print(stdout, "frame cost");
    std::fflush(stdout);
    table.Reset();
}

} // namespace

bool StartProfiler()
{
    return CreateProfiler();
}

void StopProfiler()
{
    PrintFrameStats();
    DestroyProfiler();
}

bool AttachProfilerInput(std::uint32_t firstPage)
{
    CProfiler* profiler = GetProfiler();
    return profiler && profiler->AttachInput(static_cast<std::int32_t>(firstPage));
}

void BeginProfiledFrame()
{
    CProfiler* profiler = GetProfiler();
    if (!profiler)
        return;
    if (framesPerReport != 0)
        profiler->SetMeasureRender(true);
    profiler->BeginFrame();
}

void EndProfiledFrame()
{
    CProfiler* profiler = GetProfiler();
    if (!profiler)
        return;
    profiler->EndFrame();
    if (framesPerReport == 0)
        return;
    // Read after EndFrame, which completes the tree. The test uses the table's own frame count,
    // which the print resets, so each report starts afresh.
    FrameStats().Add(profiler->GetCompletedRenderRoot());
    if (static_cast<std::uint32_t>(FrameStats().GetFrames()) >= framesPerReport)
        PrintFrameStats();
}

void EnableFrameStats(std::uint32_t frames)
{
    framesPerReport = frames;
    FrameStats().Reset();
    if (frames == 0)
        if (CProfiler* profiler = GetProfiler())
            profiler->SetMeasureRender(false);
}
