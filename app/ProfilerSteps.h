#pragma once
// The profiler's start, stop, input and frame steps, and the "+frame_stats"
// readout: the render passes measured every frame (each mark waits for the
// rasterizer) and printed to stdout as wall and process CPU milliseconds a
// frame, averaged over each report's frames.

#include <cstdint>

bool StartProfiler();
// Prints what the frame statistics gathered since their last report first.
void StopProfiler();
// False when no profiler exists or it cannot take input.
bool AttachProfilerInput(std::uint32_t firstPage);

// Around the application's render: the render tree of the frame.
void BeginProfiledFrame();
void EndProfiledFrame();

// Every framesPerReport frames one report; 0 switches the statistics off.
void EnableFrameStats(std::uint32_t framesPerReport);
