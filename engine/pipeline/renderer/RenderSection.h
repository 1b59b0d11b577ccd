#pragma once
// A pass's span in the profiler's render tree: opened by the constructor,
// closed by End or the destructor. Without a profiler it does nothing; with
// one it costs a clock read unless the render cost is being measured, when
// each mark also waits for the GPU.

#include "core/Profiler.h"

namespace Engine {

class CRenderSection {
public:
    CRenderSection(IForceSync* sync, const char* name) : profiler(GetProfiler()), sync(sync)
    {
        if (profiler)
            profiler->BeginRenderSection(sync, name);
    }
    ~CRenderSection() { End(); }
    CRenderSection(const CRenderSection&) = delete;
    CRenderSection& operator=(const CRenderSection&) = delete;

    void End()
    {
        if (profiler)
            profiler->EndRenderSection(sync);
        profiler = nullptr;
    }

private:
    CProfiler* profiler;
    IForceSync* sync;
};

} // namespace Engine
