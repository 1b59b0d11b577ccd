/*
 * Wraps two ways of getting a GL 3.3 core context behind one interface: EGL without a surface, and
 * an SDL window. The two factory functions at the end allocate a wrapper, run its Create and
 * return null if either step fails; the caller owns the result. A context must be made current on
 * a thread before GL is called there. CreateShared makes further contexts for other threads, and a
 * window context first tries to answer with an EGL one, so both classes can serve the same device.
 */
#include "platform/gfx/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <mutex>
#include <new>

namespace Platform::Gfx {

namespace {

// EGL's display is process-wide and eglTerminate is not counted; it is
// initialised once and kept, so the driver stays loaded for the process.
std::mutex eglMutex;
EGLDisplay eglDisplay = EGL_NO_DISPLAY;

// The lock covers the whole lookup, so two threads asking at once initialise the display only
// once.
EGLDisplay AcquireSurfacelessDisplay()
{
    std::lock_guard<std::mutex> lock(eglMutex);
    if (eglDisplay != EGL_NO_DISPLAY)
        return eglDisplay;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    // Stored only after eglInitialize succeeds, so a failed attempt leaves the cache empty and the
    // next call tries again.
    eglDisplay = display;
    return display;
}

void* EglLoader(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void* SdlLoader(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

class CEglContext final : public CGlContext {
public:
    // Unbinds first, because EGL only marks a context for deletion while it is still current. The
    // display is left alone since other contexts use it too.
    ~CEglContext() override
    {
        if (context != EGL_NO_CONTEXT) {
            if (eglGetCurrentContext() == context)
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
    }

    bool Create(const CEglContext* share)
    {
        display = AcquireSurfacelessDisplay();
        if (display == EGL_NO_DISPLAY)
            return false;
        // EGL starts each thread with OpenGL ES bound, and eglCreateContext makes a context for
        // whichever API is bound.
        if (!eglBindAPI(EGL_OPENGL_API))
            return false;
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as
        // well.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
            config = nullptr; // EGL_KHR_no_config_context: surfaceless needs none
        return CreateContext(share ? share->context : EGL_NO_CONTEXT);
    }

    // A context without a surface sharing the EGL context current on this
    // thread (SDL's, where SDL runs on EGL); false when there is none.
    bool CreateSharingCurrent()
    {
        EGLContext current = eglGetCurrentContext();
        EGLDisplay currentDisplay = eglGetCurrentDisplay();
        if (current == EGL_NO_CONTEXT || currentDisplay == EGL_NO_DISPLAY)
            return false;
        display = currentDisplay;
        // Looks up the config of the current context so that the new one is made with the same
        // config and can share with it; if the lookup finds none, null is passed instead.
        EGLint configId = 0;
        EGLint count = 0;
        if (eglQueryContext(display, current, EGL_CONFIG_ID, &configId)) {
            const EGLint configAttributes[] = {EGL_CONFIG_ID, configId, EGL_NONE};
            if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
                config = nullptr;
        }
        return CreateContext(current);
    }

    bool MakeCurrent() override
    {
        eglBindAPI(EGL_OPENGL_API); // the bound API is per thread
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }
    void ReleaseCurrent() override { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    void SwapBuffers() override {}
    bool HasWindow() const override { return false; }
    bool GetDrawableSize(std::uint32_t&, std::uint32_t&) override { return false; }
    void SetSwapInterval(int) override {}
    std::uint64_t GetModeKey() override { return 0; }
    GlProcLoader GetLoader() const override { return EglLoader; }

    // Shares by handle, so unlike the SDL version it needs no context to be current and leaves the
    // current one as it was.
    CGlContext* CreateShared() override
    {
        auto* shared = new (std::nothrow) CEglContext();
        if (shared && !shared->Create(this)) {
            delete shared;
            shared = nullptr;
        }
        return shared;
    }

private:
    // Both creation paths end here; display and config must be set before the call.
    bool CreateContext(EGLContext share)
    {
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context = eglCreateContext(display, config, share, contextAttributes);
        return context != EGL_NO_CONTEXT;
    }

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
};

// Borrows the window and never destroys it, so the window has to outlive the context. A shared
// context made by this class uses the same window.
class CSdlContext final : public CGlContext {
public:
    explicit CSdlContext(SDL_Window* window) : window(window) {}
    ~CSdlContext() override
    {
        if (context) {
            if (SDL_GL_GetCurrentContext() == context)
                SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
    }

    bool Create(bool shareWithCurrent)
    {
        if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // SDL keeps these attributes globally and reads them when a context is created. The share
        // flag is therefore set just before and reset right after, or a later unrelated context
        // would share as well.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
        context = SDL_GL_CreateContext(window);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        return context != nullptr;
    }

    bool MakeCurrent() override { return SDL_GL_MakeCurrent(window, context) == 0; }
    void ReleaseCurrent() override { SDL_GL_MakeCurrent(nullptr, nullptr); }
    void SwapBuffers() override { SDL_GL_SwapWindow(window); }
    bool HasWindow() const override { return true; }
    bool GetDrawableSize(std::uint32_t& width, std::uint32_t& height) override
    {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        // A negative size becomes 0 instead of wrapping to a huge unsigned number.
        width = w > 0 ? static_cast<std::uint32_t>(w) : 0;
        height = h > 0 ? static_cast<std::uint32_t>(h) : 0;
        return true;
    }
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }
    // Packs the state into one number for comparison: full-screen in bit 0, width from bit 1,
    // height from bit 17 and refresh rate from bit 33. For full-screen 1920x1080 at 60 Hz that is
    // 1 | 1920 << 1 | 1080 << 17 | 60 << 33. The 16-bit casts keep one field from spilling into
    // the next. If the mode cannot be read, only bit 0 is given.
    std::uint64_t GetModeKey() override
    {
        const std::uint64_t fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) ? 1 : 0;
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(window, &mode) != 0)
            return fullScreen;
        return fullScreen | (std::uint64_t(std::uint16_t(mode.w)) << 1) | (std::uint64_t(std::uint16_t(mode.h)) << 17) |
               (std::uint64_t(std::uint16_t(mode.refresh_rate)) << 33);
    }
    GlProcLoader GetLoader() const override { return SdlLoader; }

    CGlContext* CreateShared() override
    {
        // Both attempts below share with whatever is current on the thread, so this context has to
        // be current first.
        if (!MakeCurrent())
            return nullptr;
        // Where SDL runs on EGL a window surface may be current on one thread
        // only: loader threads get a context without one.
        auto* egl = new (std::nothrow) CEglContext();
        if (egl && egl->CreateSharingCurrent())
            return egl;
        delete egl;
        // SDL shares with the current context and makes the new one current.
        auto* shared = new (std::nothrow) CSdlContext(window);
        if (shared && !shared->Create(true)) {
            delete shared;
            shared = nullptr;
        }
        // Done after a failed attempt too, so the caller gets its own context back as the current
        // one.
        MakeCurrent();
        return shared;
    }

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

} // namespace

CGlContext* CreateSurfacelessGlContext()
{
    auto* context = new (std::nothrow) CEglContext();
    if (context && !context->Create(nullptr)) {
        delete context;
        return nullptr;
    }
    return context;
}

// The context does not take over the window, and a window made without the OpenGL flag gives null.
CGlContext* CreateWindowGlContext(void* window)
{
    auto* context = new (std::nothrow) CSdlContext(static_cast<SDL_Window*>(window));
    if (context && !context->Create(false)) {
        delete context;
        return nullptr;
    }
    return context;
}

} // namespace Platform::Gfx
