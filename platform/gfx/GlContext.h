#pragma once
// GL 3.3 core contexts: on an SDL window (the game) or on EGL without any
// surface (tools, render tests), each able to make shared contexts for
// loader threads. Used only inside platform/gfx.

#include "platform/gfx/GlFunctions.h"

#include <cstdint>

namespace Platform::Gfx {

class CGlContext {
public:
    virtual ~CGlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual void ReleaseCurrent() = 0;
    virtual void SwapBuffers() = 0;
    virtual bool HasWindow() const = 0;
    // The window's drawable in pixels; false without a window.
    virtual bool GetDrawableSize(std::uint32_t& width, std::uint32_t& height) = 0;
    virtual void SetSwapInterval(int interval) = 0;
    // Changes whenever the window's display mode or full-screen state changes; 0 without a window.
    virtual std::uint64_t GetModeKey() = 0;
    // A context sharing this one's objects, made on this context's thread,
    // which keeps this one current. Null on failure.
    virtual CGlContext* CreateShared() = 0;
    virtual GlProcLoader GetLoader() const = 0;
};

CGlContext* CreateSurfacelessGlContext();
// window: an SDL_Window made with SDL_WINDOW_OPENGL.
CGlContext* CreateWindowGlContext(void* window);

} // namespace Platform::Gfx
