#pragma once
// What a thread that creates device objects holds: while the thread runs, a
// context sharing the device's objects is current on it, and every object it
// makes is complete before its id is handed out.

#include "core/RasterizerContext.h"
#include "engine/device/EngineManaged.h"

namespace Platform::Gfx {
class ILoaderContext;
}

namespace Engine {

class CRasterizerContext : public IEngineManaged, public IRasterizerContext {
public:
    // Made on the main thread; without a device (or when the back end cannot
    // share) the thread operations do nothing. deviceObjects false: the thread
    // makes no device call at all (it works on staged textures only), so no
    // context is made or made current.
    explicit CRasterizerContext(CRasterizer* rasterizer, bool deviceObjects = true);
    ~CRasterizerContext() override;

    // A context that cannot be made current is reported on stderr; the
    // thread's object creation then fails.
    void OnThreadStart() override;
    void OnThreadEnd() override;
    bool IsShared() const { return loader != nullptr; }
    // Whether OnThreadStart made the shared context current.
    bool IsCurrent() const { return current; }

private:
    Platform::Gfx::ILoaderContext* loader = nullptr;
    bool current = false;
};

} // namespace Engine
