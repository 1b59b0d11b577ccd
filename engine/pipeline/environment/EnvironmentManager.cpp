/*
 * Holds the look of the whole scene, such as sun, rain, wind, fog, sky and colour grading, and
 * moves it from one environment template to another. Init loads the templates, and requests by
 * path or name end in BlendToTemplate, which applies a template at once or starts a blend that
 * Update advances. UpdateColorGrading hands the same blend progress to the grading table, so
 * colours and settings move together. UploadShaderConstants submits the lights, the rain and the
 * wind constants, while fog and textures are read through getters. A handle of -1 or a null node
 * means that nothing is held.
 */
#include "engine/pipeline/environment/EnvironmentManager.h"

#include "core/defs/DefNode.h"
#include "core/math/Plane.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/environment/ColorGradingLUT.h"
#include "engine/pipeline/environment/SkyBox.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/EngineLightWrapper.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine {

// The id is the index into the list, from 0 to kColorGradingCount - 1; other ids give null.
const char* ColorGradingTextureName(std::int32_t id)
{
    static const char* const kNames[kColorGradingCount] = {
        "Textures/Engine/ColorGrading/ColorGradingDead.tex",
        "Textures/Engine/ColorGrading/ColorGradingDmg.tex",
        "Textures/Engine/ColorGrading/ColorGradingPoison.tex",
    };
    return id >= 0 && id < kColorGradingCount ? kNames[id] : nullptr;
}

namespace {

// Takes the pointer by reference so that it is null afterwards and a second call does nothing.
template <class T> void ReleaseNode(T*& node)
{
    if (node) {
        node->Release();
        node = nullptr;
    }
}

} // namespace

CEnvironmentManager::CEnvironmentManager(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

CEnvironmentManager::~CEnvironmentManager()
{
    Release();
}

// Gives back one reference and always leaves the handle at -1, so the same member can be released
// again or filled anew.
void CEnvironmentManager::ReleaseTexture(std::int32_t& handle)
{
    if (handle != -1 && rasterizer && rasterizer->GetTextureManager())
        rasterizer->GetTextureManager()->Release(handle);
    handle = -1;
}

// Runs at the start of Init and in the destructor, so it has to work on an object that is only
// partly set up. Resources and blend state are reset; settings such as fog, wind and sunOn keep
// their values.
void CEnvironmentManager::Release()
{
    initialised = false;
    ClearFogOfWarTexture();
    ReleaseSunQuad();
    colorGradingLUT.reset();
    for (auto& [id, handle] : colorGradings)
        ReleaseTexture(handle);
    colorGradings.clear();
    // Both pointers look into objects owned by templates, so they are cleared along with it.
    currentTemplate = targetTemplate = nullptr;
    templates.clear();
    names.clear();
    files.clear();
    blendProgress = 0.0f;
    blendRate = 1.0f;
    for (std::int32_t* handle : {&rimTexture, &highlightTexture, &dissolveTexture, &sunTexture, &sunHaloTexture})
        ReleaseTexture(*handle);
    if (rasterizer) {
        // A shader may still be -1 here when Init stopped before acquiring it.
        if (sunVertexShader != -1)
            rasterizer->GetVertexShaderManager()->Release(sunVertexShader);
        if (sunHaloVertexShader != -1)
            rasterizer->GetVertexShaderManager()->Release(sunHaloVertexShader);
        if (sunPixelShader != -1)
            rasterizer->GetPixelShaderManager()->Release(sunPixelShader);
        if (sunHaloPixelShader != -1)
            rasterizer->GetPixelShaderManager()->Release(sunHaloPixelShader);
    }
    sunVertexShader = sunPixelShader = sunHaloVertexShader = sunHaloPixelShader = -1;
    ReleaseNode(lightRain);
    ReleaseNode(heavyRain);
    ReleaseNode(customLight);
    ReleaseNode(sun);
    ReleaseNode(lightningLight);
    skyBox.reset();
    sunDeclaration = nullptr;
}

// Each early return leaves initialised false and keeps what was already acquired. Release gives it
// back, either through the next Init or through the destructor.
bool CEnvironmentManager::Init()
{
    Release();
    if (!rasterizer || !rasterizer->GetTextureManager() || !rasterizer->GetLightManager())
        return false;
    CTextureManager* textures = rasterizer->GetTextureManager();
    if (!(sunDeclaration = rasterizer->GetVertexDeclaration(0x182, 0, false)))
        return false;
    skyBox.reset(new (std::nothrow) CSkyBox(rasterizer));
    if (!skyBox || !skyBox->Init(kEnvCubeMap))
        return false;
    CLightManager* lights = rasterizer->GetLightManager();
    sun = static_cast<CDirectionalLight*>(lights->CreateDirectionalLightNode(1, 1));
    lightningLight = static_cast<CDirectionalLight*>(lights->CreateDirectionalLightNode(1, 1));
    if (!sun || !lightningLight)
        return false;
    // The chain stops at the first shader that fails, and the later handles stay at -1, which
    // Release skips.
    if ((sunVertexShader = rasterizer->GetVertexShaderManager()->Acquire(kSunVertexShader, 0)) == -1 ||
        (sunPixelShader = rasterizer->GetPixelShaderManager()->Acquire(kSunPixelShader, 0)) == -1 ||
        (sunHaloVertexShader = rasterizer->GetVertexShaderManager()->Acquire(kSunHaloVertexShader, 0)) == -1 ||
        (sunHaloPixelShader = rasterizer->GetPixelShaderManager()->Acquire(kSunHaloPixelShader, 0)) == -1)
        return false;
    if ((sunTexture = textures->Load(kSunTexture, 2)) == -1 || (sunHaloTexture = textures->Load(kSunHaloTexture, 2)) == -1)
        return false;
    if (!CreateSunQuad())
        return false;
    CParticleSystemManager* particles = rasterizer->GetParticleSystemManager();
    if (!particles || !(lightRain = particles->CreateInstanceByName(kLightRain, 0)) ||
        !(heavyRain = particles->CreateInstanceByName(kHeavyRain, 0)))
        return false;
    if ((rimTexture = textures->Load(kRimTexture, 2)) == -1 ||
        (highlightTexture = textures->Load(kHighlightTexture, 2)) == -1 ||
        (dissolveTexture = textures->Load(kDissolveTexture, 2)) == -1)
        return false;

    lightningLight->SetOn(false);
    lightningLight->SetCastShadows(true);
    // Shadows start switched on with each Init, replacing an earlier SetSunShadows, while sunOn
    // carries over a value set before Init.
    sunShadows = true;
    // Without the clouds texture the sun projects nothing; that is no failure.
    sun->LoadProjectedTexture(kCloudsTexture);
    sun->SetProjectedTextureScale(CVector2(0.01f, 0.01f));
    sun->SetOn(sunOn);
    sun->SetCastShadows(sunShadows);
    sun->SetWorldProjection(true);

    DefinitionBlock::CDefNodeRef index;
    if (!index.LoadDefFile(kIndexFile, -1, false))
        return false;
    const std::uint32_t count = index.GetChildCount();
    templates.reserve(count);
    // A template that cannot be loaded is passed over and Init goes on. Template indices therefore
    // follow the order of successful loads: if the second of three entries fails, the third
    // becomes template 1.
    for (std::uint32_t i = 0; i < count; ++i)
        LoadTemplate(index.GetChildAt(i).GetString("FILE", ""));

    // Unlike the templates, all grading tables have to load. The map keeps one reference to each
    // until Release, and pushing a table onto the stack adds another, so removing it from the
    // stack does not unload it.
    for (std::int32_t id = 0; id < kColorGradingCount; ++id) {
        const std::int32_t handle = textures->Load(ColorGradingTextureName(id), 2);
        if (handle == -1)
            return false;
        colorGradings[id] = handle;
    }
    colorGradingLUT.reset(new (std::nothrow) CColorGradingLUT(rasterizer));
    initialised = colorGradingLUT && colorGradingLUT->Init();
    return initialised;
}

// Templates -----------------------------------------------------------------------

SEnvironmentTemplate* CEnvironmentManager::LoadTemplate(const char* path)
{
    auto loaded = std::make_unique<SEnvironmentTemplate>();
    loaded->manager = this;
    // A name that is already known is refused, so the first template of a name stays and existing
    // indices keep their meaning.
    if (!loaded->Read(path) || names.count(loaded->name))
        return nullptr;
    // The size before push_back is the slot the new entry takes. The vector holds pointers to the
    // templates, so currentTemplate and targetTemplate stay valid when it grows.
    const std::size_t index = templates.size();
    names[loaded->name] = index;
    files[path] = index;
    templates.push_back(std::move(loaded));
    return templates.back().get();
}

// The path is looked up among those stored by LoadTemplate, so nothing is loaded here and an
// unknown path changes nothing.
void CEnvironmentManager::SetEnvironmentTemplate(const char* path, float time)
{
    if (!path)
        return;
    const auto found = files.find(path);
    if (found != files.end())
        BlendToTemplate(found->second, time);
}

void CEnvironmentManager::BlendToTemplateByName(const char* name, float time)
{
    const std::int32_t index = GetTemplateIndex(name);
    if (index != -1)
        BlendToTemplate(static_cast<std::size_t>(index), time);
}

// Gives -1 for null and for unknown names, which BlendToTemplateByName treats as no request.
std::int32_t CEnvironmentManager::GetTemplateIndex(const char* name) const
{
    if (!name)
        return -1;
    const auto found = names.find(name);
    return found != names.end() ? static_cast<std::int32_t>(found->second) : -1;
}

// With a current template and a time above kTolerance this only starts a blend, and Update applies
// the mixed values. Otherwise, as for the first template set, the switch is immediate. A time of 2
// gives a rate of 0.5, so an update with dt 0.1 adds 0.05 to the progress.
void CEnvironmentManager::BlendToTemplate(std::size_t index, float time)
{
    if (index >= templates.size())
        return;
    const SEnvironmentTemplate* next = templates[index].get();
    CColorGradingLUT* lut = colorGradingLUT.get();
    if (currentTemplate && time > kTolerance) {
        // A blend that has not yet moved past kTolerance keeps its starting template and only gets
        // a new target.
        if (targetTemplate && blendProgress > kTolerance) {
            // Cut short: jump to the running blend's target.
            if (lut && !currentTemplate->gradientTexture.empty())
                lut->ClearFrom();
            if (lut && !targetTemplate->gradientTexture.empty())
                lut->ClearTo();
            currentTemplate = targetTemplate;
            blendProgress = 0.0f;
            targetTemplate = nullptr;
        }
        targetTemplate = next;
        blendRate = 1.0f / time;
        // A template without a gradient texture loads nothing; where a side is empty while the
        // other is set, Build puts the neutral table in its place.
        if (lut && !currentTemplate->gradientTexture.empty())
            lut->SetFrom(currentTemplate->gradientTexture.c_str());
        if (lut && !next->gradientTexture.empty())
            lut->SetTo(next->gradientTexture.c_str());
        return;
    }
    targetTemplate = nullptr;
    blendProgress = 0.0f;
    if (lut)
        lut->ClearTo();
    // This asks the outgoing template whether it had set a source table, so it has to come before
    // currentTemplate changes.
    if (lut && currentTemplate && !currentTemplate->gradientTexture.empty())
        lut->ClearFrom();
    currentTemplate = next;
    next->Apply();
    if (lut && !next->gradientTexture.empty())
        lut->SetFrom(next->gradientTexture.c_str());
}

// Per update ----------------------------------------------------------------------

void CEnvironmentManager::UpdateRain(CParticleSysInst* system, const CVector3& point, float strength, float dt)
{
    if (!system)
        return;
    system->SetEmissionScale(strength);
    const CVector3& position = system->GetLocalPosition();
    // The system is moved and invalidated only when an axis differs by more than kTolerance, which
    // spares that work while the camera stands still.
    if (std::fabs(position.x - point.x) > kTolerance || std::fabs(position.y - point.y) > kTolerance ||
        std::fabs(position.z - point.z) > kTolerance) {
        system->SetPosition(point);
        system->Invalidate();
    }
    system->ResetPreviousTransform();
    system->Update(dt);
}

// Clouds, sky, lightning and rain run on dt scaled by timeScale, so a scale of 0 halts the cloud
// drift while a template blend still goes on. The blend comes last and is skipped when there is no
// target template.
void CEnvironmentManager::Update(float dt)
{
    // A template blend keeps its own pace.
    const float effects = dt * timeScale;
    // With windIntensity 2 and a scaled step of 0.1 the clouds move by 0.01 along the wind.
    const float s = windIntensity * 0.05f * effects;
    cloudsOffset.x += windDirection.x * s;
    cloudsOffset.y += windDirection.z * s;
    // Subtracting the floor keeps the offset within 0 to 1, so it does not grow and lose float
    // precision: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    cloudsOffset.x -= std::floor(cloudsOffset.x);
    cloudsOffset.y -= std::floor(cloudsOffset.y);
    if (sun) {
        sun->SetProjectedTextureOffset(cloudsOffset);
        sun->SetProjectedStrength(cloudsShadowIntensity);
    }

    if (skyBox)
        skyBox->Update(effects);
    UpdateLightning(effects);

    // The rain follows a point offset from the camera in its own space. When the camera's tilt
    // would bring that point below the camera, its height is raised to the camera's.
    CVector3 point = cameraTransform.TransformPoint(CVector3(0.0f, 5.0f, 5.0f));
    point.y = std::max(point.y, cameraTransform.position.y);
    // The strength is full from a rainIntensity of 0.5 upwards; 0.3 gives 0.6. Both rain systems
    // get the same value.
    const float strength = std::clamp(rainIntensity * 2.0f, 0.0f, 1.0f);
    UpdateRain(lightRain, point, strength, effects);
    UpdateRain(heavyRain, point, strength, effects);

    if (!targetTemplate)
        return;
    blendProgress = std::clamp(blendProgress + dt * blendRate, 0.0f, 1.0f);
    // Each step mixes the two unchanged templates anew, so rounding does not build up from one
    // step to the next.
    if (blendProgress < 1.0f - kTolerance) {
        const SEnvironmentTemplate blended = SEnvironmentTemplate::Lerp(*currentTemplate, *targetTemplate, blendProgress);
        blended.Apply();
        return;
    }
    CColorGradingLUT* lut = colorGradingLUT.get();
    // The finished blend's target table becomes the source, and the target slot is emptied. Both
    // templates are still needed to decide this, so it comes before currentTemplate is replaced.
    if (lut && !currentTemplate->gradientTexture.empty())
        lut->ClearFrom();
    if (lut && !targetTemplate->gradientTexture.empty()) {
        lut->SetFrom(targetTemplate->gradientTexture.c_str());
        lut->ClearTo();
    }
    currentTemplate = targetTemplate;
    targetTemplate = nullptr;
    blendRate = 0.0f;
    // With the progress back at 0, Build takes the source table directly, which now belongs to the
    // new current template.
    blendProgress = 0.0f;
    // The last step applies the target template itself, not a mix that stops just short of it.
    currentTemplate->Apply();
}

// The wind constant of the last call is sent as the previous one. A second call within a frame
// would therefore replace the earlier frame's values with those of the current frame.
void CEnvironmentManager::UploadShaderConstants()
{
    if (sun)
        sun->Submit();
    if (lightningLight)
        lightningLight->Submit();
    if (!rasterizer)
        return;
    const float time = rasterizer->GetFrameStats().GetRunningTime();
    windConstant[0] = windDirection.x;
    windConstant[1] = windDirection.z;
    windConstant[2] = windIntensity;
    windConstant[3] = windIntensity * time * 5.0f;
    rasterizer->SetVSConstant(kRegWind, windConstant[0], windConstant[1], windConstant[2], windConstant[3]);
    rasterizer->SetVSConstant(kRegPreviousWind, previousWindConstant[0], previousWindConstant[1], previousWindConstant[2],
                              previousWindConstant[3]);
    rasterizer->SetVSConstant(59, windDirection.x, windDirection.z, 0.25f, time * 0.25f);
    // Saved only after both constants have been sent; done earlier, the previous wind would equal
    // the current one.
    std::copy(windConstant, windConstant + 4, previousWindConstant);
    if (lightRain)
        lightRain->Submit();
    if (heavyRain)
        heavyRain->Submit();
    frameStamp = rasterizer->GetFrameIndex();
}

// Values read by the passes -------------------------------------------------------

void CEnvironmentManager::GetFogConstants(const CMatrix44& view, float a[4], float b[4]) const
{
    // Both arrays are cleared first, since the height form fills only b[0] and the distance form
    // leaves b at zero.
    for (int i = 0; i < 4; ++i)
        a[i] = b[i] = 0.0f;
    if (fogType == FOG_HEIGHT) {
        const float side = fogParams[1];
        // Height fog is described by a horizontal plane whose normal points up or down with the
        // side. It is moved by the view matrix, so the constants are in the space of that matrix.
        CPlane plane(CVector3(0, side, 0), side * fogParams[0]);
        plane.Transform(view);
        a[0] = plane.normal.x;
        a[1] = plane.normal.y;
        a[2] = plane.normal.z;
        a[3] = plane.d;
        b[0] = fogParams[2];
        return;
    }
    // The distance form sends start, the reciprocal of the range, and the two amounts. A start of
    // 10 and an end of 60 give 0.02 as the reciprocal.
    a[0] = fogParams[0];
    // The clamps allow end = start; the range stays finite.
    a[1] = 1.0f / std::max(fogParams[1] - fogParams[0], 1e-5f);
    a[2] = fogParams[2];
    a[3] = fogParams[3];
}

// Only alpha carries the fog amount. When fog is off, kept from the background or switched off in
// the renderer, or there is no camera, f stays 0 and the colour comes back with zero alpha.
CColor CEnvironmentManager::GetBackgroundFogColor(CCamera* camera) const
{
    float f = 0.0f;
    const CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    if (fogType != FOG_NONE && fogOnBackground && renderer && renderer->IsFogEnabled() && camera) {
        if (fogType == FOG_HEIGHT) {
            // The depth is how far the camera is inside the fog, with 0 on the clear side. For
            // height 10, side 1, density 0.1 and a camera at 5, the depth is 5 and f is 1 -
            // exp(-4), about 0.98; with side -1 it is 0.
            const float depth = std::max((fogParams[0] - camera->GetWorldPosition().y) * fogParams[1], 0.0f);
            f = 1.0f - std::exp(-8.0f * fogParams[2] * depth);
        } else {
            // The background takes the end amount, as if it lay at or beyond the end distance.
            f = fogParams[3];
        }
    }
    return CColor(fogColor.r, fogColor.g, fogColor.b, fogColor.a * f);
}

void CEnvironmentManager::GetCustomLight(CColor& color, float& radius, float& multiplier, bool& shadows) const
{
    color = customLightColor;
    radius = customLightRadius;
    multiplier = customLightMultiplier;
    shadows = customLightShadows;
}

// Setters -------------------------------------------------------------------------

void CEnvironmentManager::SetSunEnabled(bool on)
{
    sunOn = on;
    if (sun)
        sun->SetOn(on);
}

void CEnvironmentManager::SetSunShadows(bool on)
{
    sunShadows = on;
    if (sun)
        sun->SetCastShadows(on);
}

// Direction, colour and intensity go straight to the light and are not stored here, so a call made
// while there is no sun has no effect.
void CEnvironmentManager::SetSunDirection(const CVector3& direction)
{
    if (sun)
        sun->SetDirection(direction);
}

void CEnvironmentManager::SetSunLightColor(const CColor& color)
{
    if (sun)
        sun->SetInstanceColor(color, true);
}

void CEnvironmentManager::SetSunLightIntensity(float intensity)
{
    if (sun)
        sun->SetIntensity(intensity);
}

// The vertical part is dropped and the rest brought to unit length, so the speed of the clouds
// depends on windIntensity alone: (3, 4) becomes (0.6, 0.8).
void CEnvironmentManager::SetWindDirection(float x, float z)
{
    windDirection = CVector3(x, 0.0f, z);
    NormalizeWindDirection();
}

void CEnvironmentManager::NormalizeWindDirection()
{
    const float length = std::sqrt(windDirection.x * windDirection.x + windDirection.y * windDirection.y +
                                   windDirection.z * windDirection.z);
    // A zero direction has no way to point; it is kept as it is.
    if (length > kTolerance)
        windDirection = CVector3(windDirection.x / length, windDirection.y / length, windDirection.z / length);
}

void CEnvironmentManager::SetFog(std::uint32_t type, float start, float end, float startAmount, float endAmount,
                                 bool onBackground, bool additive)
{
    // The end is raised to the start when it is smaller, so 50 and 20 become 50 and 50. Likewise
    // amounts of 0.4 and 0.2 become 0.4 and 0.4, and the fog does not thin out with distance.
    fogType = type;
    fogParams[0] = std::max(start, 0.0f);
    fogParams[1] = std::max(start, end);
    fogParams[2] = std::clamp(startAmount, 0.0f, 1.0f);
    fogParams[3] = std::max(startAmount, std::min(endAmount, 1.0f));
    fogOnBackground = onBackground;
    additiveFog = additive;
}

void CEnvironmentManager::SetLinearFog(float start, float end, float startAmount, float endAmount, bool onBackground,
                                       bool additive)
{
    SetFog(FOG_LINEAR, start, end, startAmount, endAmount, onBackground, additive);
}

void CEnvironmentManager::SetExpFog(float start, float end, float startAmount, float endAmount, bool onBackground,
                                    bool additive)
{
    SetFog(FOG_EXP, start, end, startAmount, endAmount, onBackground, additive);
}

void CEnvironmentManager::SetExp2Fog(float start, float end, float startAmount, float endAmount, bool onBackground,
                                     bool additive)
{
    SetFog(FOG_EXP2, start, end, startAmount, endAmount, onBackground, additive);
}

void CEnvironmentManager::SetHeightFog(float height, float side, float density, bool onBackground, bool additive)
{
    // The slots shared with the distance types take on other meanings here: height, side and
    // density. The fourth keeps its old value, which the height branches do not read.
    fogType = FOG_HEIGHT;
    fogParams[0] = height;
    // The side is reduced to a sign, with 0 counting as positive, because it is used as a factor
    // in the plane and in the depth.
    fogParams[1] = side < 0.0f ? -1.0f : 1.0f;
    fogParams[2] = std::clamp(density, 0.0f, 1.0f);
    fogOnBackground = onBackground;
    additiveFog = additive;
}

void CEnvironmentManager::SetHeat(float intensity, float start, float end, float startAmount, float endAmount)
{
    // Setting the values also switches the effect on. The distances and amounts are ordered in the
    // same way as in SetFog, one slot further on, since the intensity comes first.
    heatDistortionOn = true;
    heatParams[0] = intensity;
    heatParams[1] = std::max(start, 0.0f);
    heatParams[2] = std::max(start, end);
    heatParams[3] = std::clamp(startAmount, 0.0f, 1.0f);
    heatParams[4] = std::max(startAmount, std::min(endAmount, 1.0f));
}

void CEnvironmentManager::SetCustomLightParams(const CColor& color, float radius, float multiplier, bool shadows)
{
    customLightColor = color;
    customLightRadius = radius;
    customLightMultiplier = multiplier;
    customLightShadows = shadows;
}

void CEnvironmentManager::SetCustomLight(CEngineLightWrapper* wrapper)
{
    CLight* light = wrapper ? wrapper->GetNode() : nullptr;
    if (light == customLight)
        return;
    // The new light gets its reference before the old one is released. A null wrapper, or one
    // without a node, leaves no custom light.
    if (light)
        light->AddRef();
    ReleaseNode(customLight);
    customLight = light;
}

void CEnvironmentManager::ClearCustomLight(CEngineLightWrapper* wrapper)
{
    // Only the wrapper whose node is held can clear it, so a late call for an earlier light does
    // not remove its successor.
    if (wrapper && customLight && wrapper->GetNode() == customLight)
        ReleaseNode(customLight);
}

// Sky box -------------------------------------------------------------------------

bool CEnvironmentManager::SetEnvCubeMap(const char* name)
{
    if (!skyBox)
        return false;
    // When the named maps fail, the default ones are requested again; the caller still gets false,
    // so it can tell that its own maps are not in use.
    if (skyBox->LoadCubeMaps(name))
        return true;
    skyBox->LoadCubeMaps(kEnvCubeMap);
    return false;
}

void CEnvironmentManager::ResetEnvCubeMap()
{
    if (skyBox)
        skyBox->LoadCubeMaps(kEnvCubeMap);
}

void CEnvironmentManager::SetSkyRotation(float degrees)
{
    if (skyBox)
        skyBox->SetRotation(degrees);
}

std::int32_t CEnvironmentManager::GetSkyCubeMap() const
{
    return skyBox ? skyBox->GetSkyCubeMap() : -1;
}

std::int32_t CEnvironmentManager::GetEnvCubeMap() const
{
    return skyBox ? skyBox->GetEnvCubeMap() : -1;
}

std::int32_t CEnvironmentManager::GetAmbientCubeMap() const
{
    return skyBox ? skyBox->GetAmbientCubeMap() : -1;
}

const CMatrix44& CEnvironmentManager::GetSkyRotation() const
{
    // The static matrix outlives the call, so the returned reference stays valid without a sky
    // box.
    static const CMatrix44 identity;
    return skyBox ? skyBox->GetRotation() : identity;
}

// Colour grading ------------------------------------------------------------------

bool CEnvironmentManager::AddColorGrading(std::int32_t id)
{
    const auto found = colorGradings.find(id);
    // The same id can be added more than once and is then applied as often; each addition needs
    // its own RemoveColorGrading. The result is false for an unknown id or before the table
    // exists.
    return found != colorGradings.end() && colorGradingLUT && colorGradingLUT->Push(found->second);
}

void CEnvironmentManager::RemoveColorGrading(std::int32_t id)
{
    const auto found = colorGradings.find(id);
    if (found != colorGradings.end() && colorGradingLUT)
        colorGradingLUT->Remove(found->second);
}

void CEnvironmentManager::ClearColorGradings()
{
    if (colorGradingLUT)
        colorGradingLUT->ClearStack();
}

// Has to run after changes to the gradings and before GetColorGradingTexture is read, because
// those changes reset the result to -1. Outside a blend the progress is 0, which selects the
// source table.
void CEnvironmentManager::UpdateColorGrading()
{
    if (colorGradingLUT)
        colorGradingLUT->Build(blendProgress);
}

std::int32_t CEnvironmentManager::GetColorGradingTexture() const
{
    return colorGradingLUT ? colorGradingLUT->GetResult() : -1;
}

// Fog of war ----------------------------------------------------------------------

void CEnvironmentManager::SetFogOfWarTexture(std::int32_t handle, const CVector2& minimum, const CVector2& maximum,
                                             const CVector2& fraction)
{
    // The new handle gets its reference before the old one is released, so setting the same
    // texture again cannot drop its last reference in between.
    if (handle != -1 && rasterizer && rasterizer->GetTextureManager())
        rasterizer->GetTextureManager()->AddRef(handle);
    ReleaseTexture(fogOfWarTexture);
    fogOfWarTexture = handle;
    fogOfWarMin = minimum;
    fogOfWarMax = maximum;
    fogOfWarFraction = fraction;
}

void CEnvironmentManager::ClearFogOfWarTexture()
{
    ReleaseTexture(fogOfWarTexture);
}

} // namespace Engine
