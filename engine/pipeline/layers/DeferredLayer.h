#pragma once
// The base of the deferred path's full-screen passes: each reads the
// G-buffer and writes a screen-size result. A layer owns one vertex shader
// and its pixel shader in four quality variants; a layer at quality 0 does
// not run. Every pass shades only the pixels the G-buffer pass marked in
// stencil bits 2 to 6.

#include "engine/device/EngineManaged.h"
#include "engine/pipeline/lights/PassStates.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CFrameBuffer;
class CGBuffer;
class CLightPrePassBuffer;

class CDeferredLayer : public IEngineManaged {
public:
    static constexpr std::uint32_t kQualityCount = 4;
    // The stencil bits the G-buffer pass marks.
    static constexpr std::uint8_t kStencilReadMask = 0x7C;

    explicit CDeferredLayer(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CDeferredLayer() override;
    CDeferredLayer(const CDeferredLayer&) = delete;
    CDeferredLayer& operator=(const CDeferredLayer&) = delete;

    virtual void DebugDraw() {}
    virtual bool Create(std::uint32_t quality, std::uint32_t width, std::uint32_t height) = 0;
    virtual void Apply(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera, CFrameBuffer* destination,
                       CFrameBuffer* spare1, CFrameBuffer* spare2) = 0;
    // The quality-dependent targets for another level, while the old level is still stored.
    virtual bool Rebuild(std::uint32_t) { return true; }

    bool Init(std::uint32_t quality, std::uint32_t width, std::uint32_t height);
    // The level is stored only when its rebuild succeeded, and after a failed
    // rebuild no level counts as current, so that the next call tries again
    // rather than report success over missing targets.
    bool SetQuality(std::uint32_t quality);
    // Nothing at quality 0; otherwise Apply, with the bound frame buffer kept around it.
    void Run(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera, CFrameBuffer* destination,
             CFrameBuffer* spare1 = nullptr, CFrameBuffer* spare2 = nullptr);

    bool LoadShaders(const char* vertexPath, const char* pixelPath);
    void ReleaseShaders();

    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }
    std::uint32_t GetQuality() const { return quality; }
    std::int32_t GetVertexShader() const { return vertexShader; }
    std::int32_t GetPixelShader() const;
    std::int32_t GetPixelShader(std::uint32_t level) const { return level < kQualityCount ? pixelShaders[level] : -1; }

protected:
    // The common selection: stencil on, keep/keep/keep, not equal to 0 under
    // the read mask; the switch and operations go back through the stencil
    // state object, the reference and the read mask by hand.
    class CStencilSelection {
    public:
        explicit CStencilSelection(CRasterizerStateCache* cache);
        ~CStencilSelection() { Restore(); }
        CStencilSelection(const CStencilSelection&) = delete;
        CStencilSelection& operator=(const CStencilSelection&) = delete;
        void Restore();

    private:
        CRasterizerStateCache* cache;
        CStencilState state;
        bool active = true;
        std::uint8_t savedRef = 0;
        std::uint8_t savedMask = 0;
    };

    std::int32_t vertexShader = -1;
    std::int32_t pixelShaders[kQualityCount] = {-1, -1, -1, -1};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t quality = kQualityCount - 1;

private:
    CFrameBuffer* savedFrameBuffer = nullptr;
    bool hasSavedFrameBuffer = false;
    bool rebuildFailed = false;
};

} // namespace Engine
