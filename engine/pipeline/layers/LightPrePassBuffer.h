#pragma once
// The light-accumulation targets of the deferred path: the ambient layer and
// the lights add into them between Bind and Unbind, and the albedo layer
// multiplies them with the surface colour. Their count and precision follow
// the light quality: one 8-bit target at 0 and 1, one half-float target at 2,
// two half-float targets drawn together at 3.

#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CFrameBuffer;

class CLightPrePassBuffer : public IEngineManaged {
public:
    static constexpr std::uint32_t kMaxQuality = 3;

    explicit CLightPrePassBuffer(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CLightPrePassBuffer() override;
    CLightPrePassBuffer(const CLightPrePassBuffer&) = delete;
    CLightPrePassBuffer& operator=(const CLightPrePassBuffer&) = delete;

    // depth: the depth texture of the frame buffers, -1 for the device's
    // depth-stencil surface (the scene's depth and stencil).
    bool Init(std::uint32_t quality, std::int32_t depth);
    // Rebuilds the targets for another quality (or the same one when its
    // targets are missing); the level is stored only when they could be
    // made, so a failed change is tried again next time.
    bool SetQuality(std::uint32_t quality, std::int32_t depth);
    bool CreateTargets(std::uint32_t quality, std::int32_t depth);

    // Binds the targets of the quality, remembering what was bound, and
    // clears their colour to zero (depth and stencil are the scene's).
    // Without targets it binds nothing, and Unbind then does nothing.
    void Bind();
    void BeginLights() {}
    void EndLights() {}
    void Unbind();

    void Release();
    void Shutdown();

    bool IsInitialised() const { return initialised; }
    std::uint32_t GetQuality() const { return quality; }
    std::int32_t GetFirstTarget() const { return firstTarget; }
    std::int32_t GetSecondTarget() const { return secondTarget; }
    CFrameBuffer* GetSingleFrameBuffer() const { return single; }
    CFrameBuffer* GetDualFrameBuffer() const { return dual; }

    // The format code of a quality's targets; qualities above 3 count as 3.
    static std::uint32_t GetTargetFormat(std::uint32_t quality);

private:
    void ForgetBound();
    bool BuildTargets(std::uint32_t quality, std::int32_t depth);

    bool initialised = false;
    std::int32_t firstTarget = -1;
    std::int32_t secondTarget = -1;
    CFrameBuffer* single = nullptr;
    CFrameBuffer* dual = nullptr;
    CFrameBuffer* bound = nullptr;
    bool isBound = false;
    // The last CreateTargets made every target of its level.
    bool targetsComplete = false;
    std::uint32_t quality = kMaxQuality;
};

} // namespace Engine
