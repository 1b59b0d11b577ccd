#pragma once
// The part of a scene's look that belongs to no object: ambient light, the
// sun and the lightning light, wind, rain, fog, heat, bloom, the screen-effect
// switches, the custom light's values, the colour-grading table, the sky box
// and the fog-of-war texture. Values come from environment templates, applied
// at once or blended towards over a time; the post filters, the layers and
// the material types read the fields below directly.

#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class CCamera;
class CColorGradingLUT;
class CDirectionalLight;
class CEngineLightWrapper;
class CIndexBuffer;
class CLight;
class CParticleSysInst;
class CSkyBox;
class CVertexBuffer;
class CVertexDeclaration;
class CEnvironmentManager;

enum EFogType : std::uint32_t { FOG_NONE = 0, FOG_LINEAR = 1, FOG_EXP = 2, FOG_EXP2 = 3, FOG_HEIGHT = 4 };

// "NONE", "LINEAR", "EXP", "EXP2", "HEIGHT", exactly; anything else is none.
EFogType FogTypeFromName(const char* name);

enum EColorGrading : std::int32_t { COLOR_GRADING_DEAD = 0, COLOR_GRADING_DMG = 1, COLOR_GRADING_POISON = 2 };
constexpr std::int32_t kColorGradingCount = 3;
// The table file of an id; null outside the list.
const char* ColorGradingTextureName(std::int32_t id);

struct SEnvironmentTemplate {
    bool loaded = false;
    CEnvironmentManager* manager = nullptr;
    std::string name;
    CColor ambientColor{0.5f, 0.5f, 0.5f, 1.0f};
    CColor sunColor{1, 1, 1, 1};
    bool sunOn = true;
    bool sunShadows = true;
    CVector3 sunDirection{0.5f, -1.0f, -0.5f};
    float sunMultiplier = 0.25f;
    EFogType fogType = FOG_NONE;
    CColor fogColor{1, 1, 1, 0.2f};
    float fogStart = 1.0f;
    float fogEnd = 100.0f;
    float fogStartAmount = 0.0f;
    float fogEndAmount = 1.0f;
    float fogDensity = 1.0f;
    float fogHeight = 1.0f;
    float fogSide = 1.0f;
    bool fogOnBackground = false;
    bool additiveFog = false;
    float windIntensity = 0.5f;
    float windDirectionX = 1.0f;
    float windDirectionZ = 0.0f;
    float rainIntensity = 0.0f;
    float lightningIntensity = 0.0f;
    float cloudsShadowIntensity = 0.0f;
    bool bloomOn = false;
    CColor bloomColor{1, 1, 1, 1};
    float bloomThreshold = 0.5f;
    CColor customLightColor{1, 1, 1, 1};
    float customLightRadius = 6.0f;
    float customLightMultiplier = 0.55f;
    bool customLightShadows = false;
    std::string gradientTexture;
    bool heatOn = false;
    float heatIntensity = 0.5f;
    float heatStart = 1.0f;
    float heatEnd = 100.0f;
    float heatStartAmount = 0.0f;
    float heatEndAmount = 1.0f;
    float skyBoxMultiplier = 1.0f;
    bool asciiOn = false;
    bool retroOn = false;

    // Every key of the file with its default; false (not loaded) when the
    // file cannot be read.
    bool Read(const char* path);
    void Apply() const;
    // a + (b - a) t for the values, a OR b for the switches, b's fog type past
    // the middle; no name or gradient.
    static SEnvironmentTemplate Lerp(const SEnvironmentTemplate& a, const SEnvironmentTemplate& b, float t);
};

class CEnvironmentManager : public IEngineManaged {
public:
    static constexpr const char* kIndexFile = "EnvironmentTemplates/Index.def";
    static constexpr const char* kDissolveTexture = "Textures/Engine/Dissolve.tex";
    static constexpr const char* kRimTexture = "Textures/Engine/RIMFunc.tex";
    static constexpr const char* kHighlightTexture = "Textures/Engine/HighlightFunc.tex";
    static constexpr const char* kEnvCubeMap = "Textures/Engine/EnvCubeMap.tex";
    static constexpr const char* kCloudsTexture = "Textures/Engine/Clouds.tex";
    static constexpr const char* kSunTexture = "Textures/Engine/Sun.tex";
    static constexpr const char* kSunHaloTexture = "Textures/Engine/SunHalo.tex";
    static constexpr const char* kSunVertexShader = "Shaders/Simple.vs";
    static constexpr const char* kSunPixelShader = "Shaders/Sun.ps";
    static constexpr const char* kSunHaloVertexShader = "Shaders/SunHalo.vs";
    static constexpr const char* kSunHaloPixelShader = "Shaders/SunHalo.ps";
    static constexpr const char* kLightRain = "ParticleSystems/Rain.ps";
    static constexpr const char* kHeavyRain = "ParticleSystems/HeavyRain.ps";
    static constexpr float kTolerance = 1e-5f;

    explicit CEnvironmentManager(CRasterizer* rasterizer);
    ~CEnvironmentManager() override;
    CEnvironmentManager(const CEnvironmentManager&) = delete;
    CEnvironmentManager& operator=(const CEnvironmentManager&) = delete;

    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    bool Init();
    void Release();
    bool IsInitialised() const { return initialised; }

    // Templates.
    SEnvironmentTemplate* LoadTemplate(const char* path);
    void SetEnvironmentTemplate(const char* path, float time);
    void BlendToTemplate(std::size_t index, float time);
    void BlendToTemplateByName(const char* name, float time);
    std::int32_t GetTemplateIndex(const char* name) const;
    std::size_t GetTemplateCount() const { return templates.size(); }
    const SEnvironmentTemplate* GetTemplate(std::size_t index) const
    {
        return index < templates.size() ? templates[index].get() : nullptr;
    }
    const SEnvironmentTemplate* GetCurrentTemplate() const { return currentTemplate; }
    const SEnvironmentTemplate* GetTargetTemplate() const { return targetTemplate; }
    float GetBlendProgress() const { return blendProgress; }
    float GetBlendRate() const { return blendRate; }

    // Per update and per frame. The animated effects (clouds, sky, lightning,
    // rain) run at the time scale, the client world's slow motion; a
    // template blend does not.
    void Update(float dt);
    void SetTimeScale(float scale) { timeScale = scale; }
    float GetTimeScale() const { return timeScale; }
    void UploadShaderConstants();
    // The sky box and the sun billboard's placement.
    void Render(CCamera* camera);
    void RenderSun(bool drawHalo);
    // The halo into the sun-rays filter's target; the blending is the caller's.
    void RenderSunHalo();

    // Sky box.
    bool SetEnvCubeMap(const char* name);
    void ResetEnvCubeMap();
    void SetSkyRotation(float degrees);
    void SetSkyBoxEnabled(bool on) { skyBoxOn = on; }
    bool IsSkyBoxEnabled() const { return skyBoxOn; }
    std::int32_t GetSkyCubeMap() const;
    std::int32_t GetEnvCubeMap() const;
    std::int32_t GetAmbientCubeMap() const;
    const CMatrix44& GetSkyRotation() const;
    CSkyBox* GetSkyBox() const { return skyBox.get(); }

    // Lightning.
    void SetLightningIntensity(float intensity);
    void TriggerLightning();
    void UpdateLightning(float dt);
    std::int32_t GetLightningState() const { return lightningState; }
    float GetLightningTimer() const { return lightningTimer; }
    float GetLightningIntensity() const { return lightningIntensity; }
    float GetLightningFlash() const { return lightningFlash; }

    // Colour grading.
    bool AddColorGrading(std::int32_t id);
    void RemoveColorGrading(std::int32_t id);
    void ClearColorGradings();
    void UpdateColorGrading();
    std::int32_t GetColorGradingTexture() const;
    CColorGradingLUT* GetColorGradingLUT() const { return colorGradingLUT.get(); }

    // Fog of war.
    void SetFogOfWarTexture(std::int32_t handle, const CVector2& minimum, const CVector2& maximum,
                            const CVector2& fraction);
    void ClearFogOfWarTexture();
    void SetFogOfWarEnabled(bool on) { fogOfWarOn = on; }
    bool IsFogOfWarEnabled() const { return fogOfWarOn; }
    std::int32_t GetFogOfWarTexture() const { return fogOfWarTexture; }

    // Values the other passes read.
    // Types 1-3: a = (start, 1 / (end - start), start amount, end amount);
    // type 4: a = the fog plane in view space, b.x = density.
    void GetFogConstants(const CMatrix44& view, float a[4], float b[4]) const;
    CColor GetBackgroundFogColor(CCamera* camera) const;
    // The sun light's diffuse tint times its intensity.
    CColor GetSunColor() const;
    CColor GetSunDiffuse() const;
    CColor GetSunSpecular() const;
    // The sun light's world z axis.
    CVector3 GetSunDirection() const;
    const CMatrix44& GetSunBillboard() const { return sunBillboard; }
    void GetCustomLight(CColor& color, float& radius, float& multiplier, bool& shadows) const;
    CLight* GetCustomLightNode() const { return customLight; }
    CDirectionalLight* GetSun() const { return sun; }
    CDirectionalLight* GetLightningLight() const { return lightningLight; }
    CParticleSysInst* GetLightRain() const { return lightRain; }
    CParticleSysInst* GetHeavyRain() const { return heavyRain; }
    const CVector2& GetCloudsOffset() const { return cloudsOffset; }
    const CVector3& GetWindDirection() const { return windDirection; }
    float GetWindIntensity() const { return windIntensity; }
    std::uint32_t GetFrameStamp() const { return frameStamp; }

    bool IsHeatDistortionEnabled() const { return heatDistortionOn; }
    bool IsBloomEnabled() const { return bloomOn; }
    bool IsASCIIEnabled() const { return asciiOn; }
    bool IsRetroEnabled() const { return retroOn; }
    const CColor& GetBloomColor() const { return bloomColor; }
    float GetBloomThreshold() const { return bloomThreshold; }
    float GetLightShaftsIntensity() const { return lightShaftsIntensity; }
    const CColor& GetAmbientColor() const { return ambientColor; }
    const CColor& GetAddPassAmbientColor() const { return addPassAmbientColor; }
    float GetAmbientScale() const { return ambientScale; }
    float GetSkyBoxMultiplier() const { return skyBoxMultiplier; }
    std::uint32_t GetFogType() const { return fogType; }
    const CColor& GetFogColor() const { return fogColor; }
    bool IsAdditiveFog() const { return additiveFog; }
    bool IsSunEnabled() const { return sunOn; }
    float GetRainIntensity() const { return rainIntensity; }
    float GetCloudsShadowIntensity() const { return cloudsShadowIntensity; }
    std::int32_t GetDissolveTexture() const { return dissolveTexture; }
    std::int32_t GetRimTexture() const { return rimTexture; }
    std::int32_t GetHighlightTexture() const { return highlightTexture; }

    // Setters: each stores its value at once.
    void SetSunEnabled(bool on);
    void SetSunShadows(bool on);
    void SetSunDirection(const CVector3& direction);
    void SetSunLightColor(const CColor& color);
    void SetSunLightIntensity(float intensity);
    void SetAmbientColor(const CColor& color) { ambientColor = color; }
    void SetBloomEnabled(bool on) { bloomOn = on; }
    void SetBloomColor(const CColor& color) { bloomColor = color; }
    void SetBloomThreshold(float value) { bloomThreshold = value; }
    void SetAsciiEnabled(bool on) { asciiOn = on; }
    void SetRetroEnabled(bool on) { retroOn = on; }
    void SetSkyBoxMultiplier(float value) { skyBoxMultiplier = value; }
    void SetWindIntensity(float value) { windIntensity = value; }
    void SetWindDirection(float x, float z);
    void NormalizeWindDirection();
    void SetRainIntensity(float value) { rainIntensity = value; }
    void SetCloudsShadowIntensity(float value) { cloudsShadowIntensity = value; }
    void SetFogColor(const CColor& color) { fogColor = color; }
    void SetLinearFog(float start, float end, float startAmount, float endAmount, bool onBackground, bool additive);
    void SetExpFog(float start, float end, float startAmount, float endAmount, bool onBackground, bool additive);
    void SetExp2Fog(float start, float end, float startAmount, float endAmount, bool onBackground, bool additive);
    void SetHeightFog(float height, float side, float density, bool onBackground, bool additive);
    void SetHeat(float intensity, float start, float end, float startAmount, float endAmount);
    void DisableHeat() { heatDistortionOn = false; }
    void SetCustomLightParams(const CColor& color, float radius, float multiplier, bool shadows);
    // Holds one reference to the wrapper's light until it is cleared.
    void SetCustomLight(CEngineLightWrapper* wrapper);
    void ClearCustomLight(CEngineLightWrapper* wrapper);
    void SetLightShafts(bool on) { lightShaftsOn = on; }
    void SetLightShaftsIntensity(float value) { lightShaftsIntensity = value; }

    // The fields, read directly by the filters and the layers.
    CColor ambientColor{1, 1, 1, 1};
    CColor addPassAmbientColor{0.5f, 0.5f, 0.5f, 1};
    bool bloomOn = true;
    CColor bloomColor{1, 1, 1, 1};
    float bloomThreshold = 0.9f;
    float skyBoxMultiplier = 1.0f;
    float ambientScale = 1.0f;
    CColor customLightColor{1, 1, 1, 1};
    float customLightRadius = 1.0f;
    float customLightMultiplier = 1.0f;
    bool customLightShadows = false;
    std::int32_t rimTexture = -1;
    std::int32_t highlightTexture = -1;
    bool skyBoxOn = true;
    bool lightShaftsOn = true;
    float lightShaftsIntensity = 0.3f;
    bool sunOn = false;
    bool sunShadows = true;
    std::uint32_t fogType = FOG_NONE;
    CColor fogColor{1, 1, 1, 1};
    bool fogOnBackground = true;
    bool additiveFog = false;
    // Types 1-3: start, end, start amount, end amount; type 4: height, side, density.
    float fogParams[4] = {0, 0, 0, 0};
    bool heatDistortionOn = false;
    // Intensity, start, end, start amount, end amount.
    float heatParams[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Per second, u and v.
    float heatScroll[2] = {0.0f, -0.05f};
    float windConstant[4] = {0, 0, 0, 0};
    float previousWindConstant[4] = {0, 0, 0, 0};
    CVector3 windDirection{1, 0, 0};
    float timeScale = 1.0f;
    float windIntensity = 0.5f;
    float rainIntensity = 0.0f;
    bool fogOfWarOn = true;
    std::int32_t fogOfWarTexture = -1;
    // The fog-of-war grid over world x and z: minimum corner, maximum
    // corner, and the fraction of the texture it covers.
    CVector2 fogOfWarMin{1.0f, 1.0f};
    CVector2 fogOfWarMax{0.0f, 0.0f};
    CVector2 fogOfWarFraction{1.0f, 1.0f};
    // World transform of the camera applied last; anchors the rain.
    CTransform cameraTransform;
    std::uint32_t frameStamp = 0;
    CVector2 cloudsOffset{0.0f, 0.0f};
    float cloudsShadowIntensity = 0.0f;
    std::int32_t dissolveTexture = -1;
    bool asciiOn = false;
    bool retroOn = false;
    // The lightning light's intensity during a flash, 0 otherwise.
    float lightningFlash = 0.0f;

private:
    void SetFog(std::uint32_t type, float start, float end, float startAmount, float endAmount, bool onBackground,
                bool additive);
    bool CreateSunQuad();
    void ReleaseSunQuad();
    void DrawSunQuad();
    void UpdateRain(CParticleSysInst* system, const CVector3& point, float strength, float dt);
    void ReleaseTexture(std::int32_t& handle);
    void ClearBlend();

    bool initialised = false;
    std::unique_ptr<CSkyBox> skyBox;
    CDirectionalLight* sun = nullptr;
    CDirectionalLight* lightningLight = nullptr;
    CLight* customLight = nullptr; // one reference held
    std::int32_t sunVertexShader = -1;
    std::int32_t sunPixelShader = -1;
    std::int32_t sunHaloVertexShader = -1;
    std::int32_t sunHaloPixelShader = -1;
    std::int32_t sunTexture = -1;
    std::int32_t sunHaloTexture = -1;
    CVertexDeclaration* sunDeclaration = nullptr;
    CVertexBuffer* sunVertices = nullptr;
    CIndexBuffer* sunIndices = nullptr;
    CMatrix44 sunBillboard;
    CParticleSysInst* lightRain = nullptr;
    CParticleSysInst* heavyRain = nullptr;
    float lightningTimer = 0.0f;
    std::int32_t lightningState = 0;
    float lightningIntensity = 0.0f;
    std::vector<std::unique_ptr<SEnvironmentTemplate>> templates;
    std::map<std::string, std::size_t> names;
    std::map<std::string, std::size_t> files;
    const SEnvironmentTemplate* currentTemplate = nullptr;
    const SEnvironmentTemplate* targetTemplate = nullptr;
    float blendProgress = 0.0f;
    float blendRate = 1.0f;
    std::unique_ptr<CColorGradingLUT> colorGradingLUT;
    std::map<std::int32_t, std::int32_t> colorGradings;
};

} // namespace Engine
