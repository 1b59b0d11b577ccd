#pragma once
// The OpenGL 3.3 core back end of the device layer.

#include "platform/gfx/GfxDevice.h"

namespace Platform::Gfx {

// Wraps one GL entry point as the device loads it (call tracing, tests that
// stop a call midway): returns the function to call for name, proc itself
// when it leaves it alone.
using GlProcFilter = void* (*)(const char* name, void* proc);

// surfaceless: EGL without a window (tools, render tests); otherwise the
// device's context is made on the SDL window of its present parameters.
ISystem* CreateGlSystem(bool surfaceless, GlProcFilter filter = nullptr);

} // namespace Platform::Gfx
