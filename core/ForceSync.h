#pragma once
// What the rasterizer offers the profiler and the buffers that restart a
// ring. Declared below the engine so that core code can take it.

#include <cstdint>

class IForceSync {
public:
    virtual ~IForceSync() = default;
    // Waits until the graphics card has run every command issued so far.
    virtual void ForceSync() = 0;
    // Draw calls since the current scene began.
    virtual std::uint32_t GetDrawCallCount() = 0;
};
