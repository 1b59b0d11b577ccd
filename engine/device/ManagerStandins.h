#pragma once
// Stand-ins for the engine managers and device objects whose own subsystems
// are not built yet. Each has what the rasterizer needs of it (constructor
// with the rasterizer, an initialisation that succeeds, the per-frame and
// device-loss operations) and writes its calls to one shared log, so tests
// can check the order. Each is replaced by its own work later.

#include "engine/device/DisplaySettings.h"
#include "engine/device/EngineManaged.h"

#include <string>
#include <vector>

namespace Engine {

// Calls the stand-ins received, as "Class::Operation".
std::vector<std::string>& GetStandinLog();
// Makes the initialisation of the named class fail (empty: none fails).
void SetStandinInitFailure(const std::string& className);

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

class CPrimitives2D : public CManagerStandin {
public:
    explicit CPrimitives2D(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CPrimitives2D") {}
    bool Init() { return InitStandin(); }
    void EndFrame() { Log("EndFrame"); }
};

class CMaterialTypesManager : public CManagerStandin {
public:
    explicit CMaterialTypesManager(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CMaterialTypesManager") {}
    bool Init() { return InitStandin(); }
};

class CRenderer : public CManagerStandin {
public:
    explicit CRenderer(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CRenderer") {}
    bool Init(const SRasterizerSettings&) { return InitStandin(); }
    void Update(float) { Log("Update"); }
    void EndFrameReset() { Log("EndFrameReset"); }
    void SetForwardPath(std::uint32_t forward) { forwardPath = forward; }
    // In the renderer's order: bloom, edge AA, sun rays, motion blur, depth of
    // field, soft alpha, heat distortion.
    void SetEffects(const std::uint8_t effects[7]);

    std::uint32_t forwardPath = 0;
    std::uint8_t effects[7] = {};
};

class CLightManager : public CManagerStandin {
public:
    explicit CLightManager(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CLightManager") {}
    bool Init(std::uint32_t, std::uint32_t) { return InitStandin(); }
    void ResetFrame() { Log("ResetFrame"); }
};

class CEnvironmentManager : public CManagerStandin {
public:
    explicit CEnvironmentManager(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CEnvironmentManager") {}
    bool Init() { return InitStandin(); }
    void Update(float) { Log("Update"); }
};

// The active camera whose cached matrices a viewport change invalidates; none yet.
class CCamera {
public:
    void InvalidateMatrices() {}
};
CCamera* GetActiveCamera();

class CFrameBuffer; // engine/device/FrameBuffer.h

} // namespace Engine
