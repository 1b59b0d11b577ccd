#include "app/ProfilerSteps.h"

#include "core/Profiler.h"

bool StartProfiler()
{
    return CreateProfiler();
}

void StopProfiler()
{
    DestroyProfiler();
}

bool AttachProfilerInput(std::uint32_t firstPage)
{
    CProfiler* profiler = GetProfiler();
    return profiler && profiler->AttachInput(static_cast<std::int32_t>(firstPage));
}
