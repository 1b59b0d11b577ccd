#pragma once
// Stand-ins for the engine managers and device objects whose own subsystems
// are not built yet. Each has what the rasterizer needs of it (constructor
// with the rasterizer, an initialisation that succeeds, the per-frame and
// device-loss operations). They keep nothing per call; a watcher set by a
// test hears each call and may refuse an initialisation. Each is replaced by
// its own work later.

#include "core/math/Transform.h"
#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "engine/device/DisplaySettings.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>
#include <memory>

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
// Tells the watcher, if any, of a call into a stand-in that is no manager of its own.
void ReportStandinCall(const char* className, const char* operation);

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
class CQuadTree;
class CDrawableEngineNode;
class CCamera;

class CPrimitives2D; // engine/draw2d/Primitives2D.h

class CMaterialTypesManager; // engine/pipeline/renderer/MaterialTypesManager.h
class CRenderer;             // engine/pipeline/renderer/Renderer.h

class CLightManager; // engine/pipeline/lights/LightManager.h

// What the material types read of the environment's custom light while
// light nodes do not exist: the light's own values.
struct SCustomLightStandin {
    std::uint32_t type = 0; // 0 point, 1 spot, 2 directional
    CColor diffuse{1, 1, 1, 1};
    CColor specular{1, 1, 1, 1};
    float flicker = 1.0f;
    float intensity = 1.0f;
    float transparency = 0.0f;
    bool on = true;
    CVector3 position;
    float range = 1.0f;
};

class CEnvironmentManager : public CManagerStandin {
public:
    static constexpr const char* kDissolveTexture = "Textures/Engine/Dissolve.tex";
    static constexpr const char* kRimTexture = "Textures/Engine/RIMFunc.tex";
    static constexpr const char* kHighlightTexture = "Textures/Engine/HighlightFunc.tex";
    static constexpr const char* kEnvCubeMap = "Textures/Engine/EnvCubeMap.tex";

    explicit CEnvironmentManager(CRasterizer* rasterizer) : CManagerStandin(rasterizer, "CEnvironmentManager") {}
    ~CEnvironmentManager() override;
    // Loads the textures the material types bind (the three function
    // textures and the sky's environment and ambient cube maps); a texture
    // that is missing leaves its handle at -1.
    bool Init();
    void Release();
    void Update(float) { Log("Update"); }
    // The sky box and the sun billboard, then the sun (with its halo when
    // asked); no sky or sun is drawn yet.
    void Render(CCamera*) { Log("Render"); }
    void RenderSun(bool halo) { Log(halo ? "RenderSunWithHalo" : "RenderSun"); }
    // The sun's halo into the sun-rays filter's target; nothing is drawn yet.
    void RenderSunHalo() { Log("RenderSunHalo"); }
    void UpdateColorGrading() { Log("UpdateColorGrading"); }
    std::int32_t GetColorGradingTexture() const { return colorGradingTexture; }
    bool IsFogOfWarEnabled() const { return fogOfWarOn; }
    std::int32_t GetFogOfWarTexture() const { return fogOfWarTexture; }
    bool IsHeatDistortionEnabled() const { return heatDistortionOn; }
    bool IsBloomEnabled() const { return bloomOn; }
    bool IsASCIIEnabled() const { return asciiOn; }
    bool IsRetroEnabled() const { return retroOn; }
    const CColor& GetBloomColor() const { return bloomColor; }
    float GetBloomThreshold() const { return bloomThreshold; }
    // The sun light's tint times its intensity.
    CColor GetSunColor() const
    {
        return CColor(sunColor.r * sunIntensity, sunColor.g * sunIntensity, sunColor.b * sunIntensity,
                      sunColor.a * sunIntensity);
    }
    float GetLightShaftsIntensity() const { return lightShaftsIntensity; }

    const CColor& GetAmbientColor() const { return ambientColor; }
    const CColor& GetAddPassAmbientColor() const { return addPassAmbientColor; }
    float GetAmbientScale() const { return ambientScale; }
    float GetSkyBoxMultiplier() const { return skyBoxMultiplier; }
    std::uint32_t GetFogType() const { return fogType; }
    const CColor& GetFogColor() const { return fogColor; }
    bool IsAdditiveFog() const { return additiveFog; }
    // Types 1-3: a = (start, 1 / (end - start), start amount, end amount);
    // type 4: a = the fog plane in view space, b.x = density.
    void GetFogConstants(const CMatrix44& view, float a[4], float b[4]) const;
    bool IsSunEnabled() const { return sunOn; }
    // The sun light's world z axis.
    const CVector3& GetSunDirection() const { return sunDirection; }
    const CColor& GetSunDiffuse() const { return sunDiffuse; }
    const CColor& GetSunSpecular() const { return sunSpecular; }
    const SCustomLightStandin* GetCustomLightNode() const { return customLight; }
    float GetLightningFlash() const { return lightningFlash; }
    float GetRainIntensity() const { return rainIntensity; }
    std::int32_t GetEnvCubeMap() const { return envCubeMap; }
    std::int32_t GetAmbientCubeMap() const { return ambientCubeMap; }
    const CMatrix44& GetSkyRotation() const { return skyRotation; }
    std::int32_t GetDissolveTexture() const { return dissolveTexture; }
    std::int32_t GetRimTexture() const { return rimTexture; }
    std::int32_t GetHighlightTexture() const { return highlightTexture; }

    CColor ambientColor{1, 1, 1, 1};
    CColor addPassAmbientColor{0.5f, 0.5f, 0.5f, 1};
    float skyBoxMultiplier = 1.0f;
    float ambientScale = 1.0f;
    bool sunOn = false;
    CVector3 sunDirection{0, 0, 1};
    CColor sunDiffuse{0, 0, 0, 0};
    CColor sunSpecular{0, 0, 0, 0};
    std::uint32_t fogType = 0;
    CColor fogColor{1, 1, 1, 1};
    bool fogOnBackground = true;
    bool additiveFog = false;
    // Types 1-3: start, end, start amount, end amount; type 4: height, side, density.
    float fogParams[4] = {0, 0, 0, 0};
    float rainIntensity = 0.0f;
    float lightningFlash = 0.0f;
    const SCustomLightStandin* customLight = nullptr; // not owned
    CMatrix44 skyRotation;
    std::int32_t rimTexture = -1;
    std::int32_t highlightTexture = -1;
    std::int32_t dissolveTexture = -1;
    std::int32_t envCubeMap = -1;
    std::int32_t ambientCubeMap = -1;
    // World transform of the camera applied last.
    CTransform cameraTransform;
    // What the post filters read.
    std::int32_t colorGradingTexture = -1;
    bool fogOfWarOn = false;
    std::int32_t fogOfWarTexture = -1;
    bool heatDistortionOn = false;
    bool bloomOn = false;
    bool asciiOn = false;
    bool retroOn = false;
    CColor bloomColor{1, 1, 1, 1};
    float bloomThreshold = 0.9f;
    CColor sunColor{1, 1, 1, 1};
    float sunIntensity = 1.0f;
    float lightShaftsIntensity = 0.3f;
    // Intensity, start, end, start amount, end amount.
    float heatParams[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Per second, u and v.
    float heatScroll[2] = {0.0f, -0.05f};
    // The fog-of-war grid over world x and z: minimum corner, maximum
    // corner, and the fraction of the texture it covers.
    CVector2 fogOfWarMin{1.0f, 1.0f};
    CVector2 fogOfWarMax{0.0f, 0.0f};
    CVector2 fogOfWarFraction{1.0f, 1.0f};
};

class CFrameBuffer; // engine/device/FrameBuffer.h

} // namespace Engine
