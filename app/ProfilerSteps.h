#pragma once
// The profiler's start, stop and input steps, kept apart from the code that
// reaches the rasterizer: core/Profiler.h and engine/device/Rasterizer.h each
// declare their own IForceSync and cannot meet in one source file.

#include <cstdint>

bool StartProfiler();
void StopProfiler();
// False when no profiler exists or it cannot take input.
bool AttachProfilerInput(std::uint32_t firstPage);
