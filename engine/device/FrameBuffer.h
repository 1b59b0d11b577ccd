#pragma once
// A set of render-target textures drawn into together: up to four colour
// targets and one depth target of one size. It holds a texture-manager
// reference per target; the textures handle device loss themselves.

#include "core/files/RefCounted.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

constexpr std::uint32_t kFrameBufferColorTargets = 4;

class CFrameBuffer : public IRefCounted, public IEngineManaged {
public:
    // Made by the rasterizer's CreateFrameBuffer, which runs SetTargets once.
    explicit CFrameBuffer(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

    ~CFrameBuffer() override { ReleaseTargets(); }

    // Each a texture handle or -1; false when a target is missing, a cube, not
    // a render target, of another size, or (depth) not of a depth format, or
    // when no target is given. Targets stored before a failure stay held.
    bool SetTargets(std::int32_t color0, std::int32_t color1, std::int32_t color2, std::int32_t color3,
                    std::int32_t depth);
    // Gives back every held target (named apart from the reference count's Release).
    void ReleaseTargets();

    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    std::int32_t GetColorTarget(std::uint32_t index) const { return index < kFrameBufferColorTargets ? colorTargets[index] : -1; }
    std::int32_t GetDepthTarget() const { return depthTarget; }

private:
    bool AddTarget(std::int32_t handle, bool depth, std::int32_t& slot);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t colorTargets[kFrameBufferColorTargets] = {-1, -1, -1, -1};
    std::int32_t depthTarget = -1;
};

} // namespace Engine
