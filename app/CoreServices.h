#pragma once
// The process-wide services that start before the window exists, in their
// fixed order.

#include "app/ServiceChain.h"

#include <cstddef>

constexpr int kDataVersion = 94;

// The start chain: platform files, sockets, file-system flag, memory manager,
// file system with packs, profiler, web requests, animation hook, Steam,
// rasterizer object. The rasterizer has no stop step here: the application
// object destroys it.
const SServiceStep* GetCoreServiceSteps(std::size_t& count);

// Start at the first step, stop at the first failure (failedStep then names it).
bool StartCoreServices(const char** failedStep);
void StopCoreServices();

// Why the last start failed when a step knows more than its name (no data
// pack, a dropped one), as one line; empty otherwise.
const char* GetCoreServicesProblem();
