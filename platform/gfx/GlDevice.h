#pragma once
// The OpenGL 3.3 core back end of the device layer.

#include "platform/gfx/GfxDevice.h"

namespace Platform::Gfx {

// surfaceless: EGL without a window (tools, render tests); otherwise the
// device's context is made on the SDL window of its present parameters.
ISystem* CreateGlSystem(bool surfaceless);

} // namespace Platform::Gfx
