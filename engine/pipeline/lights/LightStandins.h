#pragma once
// Stand-ins for what the lights reach of the subsystems not built yet: the
// shadow map and its target, the shadow mask, the light-pass and shadow-map
// shaders, the caster draw and the directional cascades. Each succeeds (or
// draws nothing) and reports to the stand-in watcher of
// engine/device/ManagerStandins.h, which may refuse the shadow map.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "engine/device/ManagerStandins.h"

#include <cstdint>

namespace Engine {

class CFrameBuffer;

// The shared shadow target: a colour render target with a frame buffer over
// it, so that the shadow renders have a target to bind. Create is refused
// as "CShadowMap::Init"; the target itself is made at its first use, so that
// a rasterizer that renders no shadow holds no texture for it.
class CShadowMapStandin : public CManagerStandin {
public:
    explicit CShadowMapStandin(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CShadowMap") {}
    ~CShadowMapStandin() override;
    CShadowMapStandin(const CShadowMapStandin&) = delete;
    CShadowMapStandin& operator=(const CShadowMapStandin&) = delete;

    bool Create(std::uint32_t width, std::uint32_t height);
    void Release();
    // Null when the target cannot be made.
    CFrameBuffer* GetFrameBuffer();
    std::int32_t GetTexture() const { return texture; }

private:
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t texture = -1;
    CFrameBuffer* frameBuffer = nullptr;
};

// The shadow mask, the shadow-map shaders and the light shaders of the
// manager's start-up; calls are logged as "CLightPass::...".
class CLightPassStandin : public CManagerStandin {
public:
    explicit CLightPassStandin(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CLightPass") {}
    bool InitShadowMask(std::uint32_t, std::uint32_t, std::uint32_t)
    {
        Log("InitShadowMask");
        return true;
    }
    bool LoadShadowMapShaders()
    {
        Log("LoadShadowMapShaders");
        return true;
    }
    bool LoadLightShaders()
    {
        Log("LoadLightShaders");
        return true;
    }
    // Draws nothing yet.
    void RenderShadowCasters(const CMatrix44&, const CMatrix44&, const CVector3&, float) const
    {
        Log("RenderShadowCasters");
    }
    // No cascades yet: no shadow map.
    std::int32_t RenderShadowCascades(bool convex) const
    {
        Log(convex ? "RenderShadowCascadesConvex" : "RenderShadowCascades");
        return -1;
    }
};

// Until the light pass brings the attenuation texture, a missing one does
// not stop the start-up.
constexpr bool kAttenuationTextureRequired = false;

} // namespace Engine
