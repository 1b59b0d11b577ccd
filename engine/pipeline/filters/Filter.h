#pragma once
// The base of every screen pass that reads a texture and draws screen quads
// into a frame buffer. Callers go through Run, which skips a pass that would
// read the texture it draws into (unless the filter runs in place through a
// spare), draws with blending off and leaves the bound frame buffer and the
// blend factors as it found them.

#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CFrameBuffer;
class CGBuffer;
class CCamera;

// A texture's minification and magnification filters switched for one pass
// and put back at the end of the scope. Stages holding the texture are
// unbound at both ends, so that the next bind samples it as set.
class CPassTextureFilter {
public:
    CPassTextureFilter(CRasterizer* rasterizer, std::int32_t texture, std::uint32_t kind);
    ~CPassTextureFilter();
    CPassTextureFilter(const CPassTextureFilter&) = delete;
    CPassTextureFilter& operator=(const CPassTextureFilter&) = delete;

private:
    void Unbind() const;

    CRasterizer* rasterizer;
    std::int32_t texture;
    std::uint32_t minification = 0;
    std::uint32_t magnification = 0;
};

// A vertex and pixel shader beside a filter's own pair.
struct SShaderPair {
    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;
    bool Load(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Release(CRasterizer* rasterizer);
    void Bind(CRasterizer* rasterizer) const;
};

class CFilter : public IEngineManaged {
public:
    explicit CFilter(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CFilter() override;
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // (Re)builds the shaders, textures and owned filters; false when one is missing.
    virtual bool Create() = 0;
    // The pass itself; a filter reads only the arguments it takes: spare frame
    // buffers (the four after the destination), the G-buffer and the camera.
    virtual void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
                       CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) = 0;
    // Whether the source may be the destination's own texture.
    virtual bool CanRunInPlace() const { return false; }

    void Run(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1 = nullptr,
             CFrameBuffer* spare2 = nullptr, CFrameBuffer* spare3 = nullptr, CFrameBuffer* spare4 = nullptr,
             CGBuffer* gbuffer = nullptr, CCamera* camera = nullptr);

    // Releases both shaders, then loads the pair with the permutation flags.
    bool LoadShaders(const char* vertexPath, const char* pixelPath, std::uint32_t flags);
    void ReleaseShaders();

    std::int32_t GetVertexShader() const { return vertexShader; }
    std::int32_t GetPixelShader() const { return pixelShader; }

    // The first colour texture of a frame buffer; -1 for none or the back buffer.
    static std::int32_t GetColorTexture(const CFrameBuffer* frameBuffer);

    // Keeps the passes' draws to part of each target (fractions of its size:
    // left, top, right, bottom, rounded outwards) until cleared, for a caller
    // that knows where the source is blank; filters that run others pass it on.
    void SetDrawRegion(float left, float top, float right, float bottom);
    void ClearDrawRegion() { hasDrawRegion = false; }
    bool HasDrawRegion() const { return hasDrawRegion; }

protected:
    // Binds the target and the filter's shaders and draws the white screen
    // quad over it; stage 0 and the constants are the caller's.
    void DrawPass(CFrameBuffer* target);
    // The draw region, or none, given to a filter this one runs.
    void PassDrawRegionTo(CFilter& other) const;
    // (width, height) of a texture as floats, 1 for an unknown texture so
    // that texel steps stay finite.
    void GetTextureSize(std::int32_t handle, float& width, float& height) const;

    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;

private:
    CFrameBuffer* savedFrameBuffer = nullptr;
    bool hasSavedFrameBuffer = false;
    bool hasDrawRegion = false;
    float drawRegion[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace Engine
