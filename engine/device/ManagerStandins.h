#pragma once
// Stand-ins for the engine managers and device objects whose own subsystems
// are not built yet. Each has what the rasterizer needs of it (constructor
// with the rasterizer, an initialisation that succeeds, the per-frame and
// device-loss operations). They keep nothing per call; a watcher set by a
// test hears each call and may refuse an initialisation. Each is replaced by
// its own work later.

#include "core/math/Transform.h"
#include "engine/device/DisplaySettings.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class IStandinWatcher {
public:
    virtual ~IStandinWatcher() = default;
    virtual void OnStandinCall(const char* className, const char* operation) = 0;
    // True makes the named class's initialisation fail.
    virtual bool RefusesInit(const char* className) = 0;
};

// None by default: the game's stand-ins report to no one.
void SetStandinWatcher(IStandinWatcher* watcher);

class CManagerStandin : public IEngineManaged {
public:
    CManagerStandin(CRasterizer* rasterizer, const char* name);
    ~CManagerStandin() override;
    void OnDeviceLost() override { Log("OnDeviceLost"); }
    void OnDeviceReset() override { Log("OnDeviceReset"); }

protected:
    bool InitStandin();
    void Log(const char* operation) const;

private:
    const char* name;
};

// The texture and shader managers are real (engine/resources/), and so are
// the font, model and effect-definition managers, the 3D line queue and the
// debug drawer (engine/resources/, engine/device/).
class CTextureManager;
class CVertexShaderManager;
class CPixelShaderManager;
class CFontManager;
class CModelManager;
class CParticleSystemManager;
class CDecalManager;
class CRayManager;
class CPrimitives3D;
class CDbgDraw;

class CPrimitives2D; // engine/draw2d/Primitives2D.h

class CMaterialTypesManager : public CManagerStandin {
public:
    explicit CMaterialTypesManager(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CMaterialTypesManager") {}
    bool Init() { return InitStandin(); }
};

class CRenderer : public CManagerStandin {
public:
    explicit CRenderer(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CRenderer") {}
    bool Init(const SRasterizerSettings& settings)
    {
        ssaoQuality = settings.graphics.ssaoLevel;
        return InitStandin();
    }
    void Update(float) { Log("Update"); }
    void EndFrameReset() { Log("EndFrameReset"); }
    void SetForwardPath(std::uint32_t forward) { forwardPath = forward; }
    void SetBloom(std::uint8_t on) { effects[0] = on; }
    void SetEdgeAA(std::uint8_t on) { effects[1] = on; }
    void SetSunRays(std::uint8_t on) { effects[2] = on; }
    void SetMotionBlur(std::uint8_t on) { effects[3] = on; }
    void SetDOF(std::uint8_t on) { effects[4] = on; }
    void SetSoftAlpha(std::uint8_t on) { effects[5] = on; }
    void SetHeatDistortion(std::uint8_t on) { effects[6] = on; }
    void SetSSAOQuality(std::uint32_t level) { ssaoQuality = level; }

    std::uint32_t forwardPath = 0;
    // In the renderer's order: bloom, edge AA, sun rays, motion blur, depth of
    // field, soft alpha, heat distortion.
    std::uint8_t effects[7] = {};
    std::uint32_t ssaoQuality = 3;
};

class CLightManager : public CManagerStandin {
public:
    explicit CLightManager(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CLightManager") {}
    bool Init(std::uint32_t lightLevel, std::uint32_t shadowLevel)
    {
        lightQuality = lightLevel;
        shadowQuality = shadowLevel;
        return InitStandin();
    }
    void ResetFrame() { Log("ResetFrame"); }
    void SetLightQuality(std::uint32_t level) { lightQuality = level; }
    void SetShadowQuality(std::uint32_t level) { shadowQuality = level; }

    std::uint32_t lightQuality = 3;
    std::uint32_t shadowQuality = 3;
};

class CEnvironmentManager : public CManagerStandin {
public:
    explicit CEnvironmentManager(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CEnvironmentManager") {}
    bool Init() { return InitStandin(); }
    void Update(float) { Log("Update"); }

    // World transform of the camera applied last.
    CTransform cameraTransform;
};

class CFrameBuffer; // engine/device/FrameBuffer.h

} // namespace Engine

namespace Anim {

class CAnimGraphManager : public Engine::CManagerStandin {
public:
    explicit CAnimGraphManager(Engine::CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CAnimGraphManager") {}
    bool Init() { return InitStandin(); }
};

} // namespace Anim
