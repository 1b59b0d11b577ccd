#pragma once
// The base of the three light nodes. A light is a drawable node that the
// light manager creates and lists; it carries the colour with its two tints,
// intensity, switch, flicker, projected texture, shadow switch, light mask
// and the shadow casters linked to it this frame. What differs by type sits
// behind the operations from DebugDraw to LoadProjectedTexture, which the
// light pass and the shadow passes call.

#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Frustum.h"
#include "core/math/Matrix44.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/memory/MemoryManager.h"
#include "engine/pipeline/lights/LightRenderElem.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CCamera;
class CLightManager;
class CQuadTree;

enum ELightType : std::int32_t { LIGHT_POINT = 0, LIGHT_SPOT = 1, LIGHT_DIRECTIONAL = 2, LIGHT_TYPE_COUNT = 3 };

// "POINT", "SPOT" and "DIRECTIONAL", case-sensitive; anything else is a point light.
ELightType LightTypeFromName(const char* name);

class CLight : public CDrawableEngineNode {
public:
    static constexpr float kTolerance = 1e-5f;

    ~CLight() override;

    void SetInstanceColor(const CColor& color, bool recursive) override;
    bool IsBusy() const override { return true; }
    void Update(float timeStep) override;
    void MarkVisible() override;

    virtual void DebugDraw(std::uint32_t, CVector2&) {}
    virtual ELightType GetType() const = 0;
    virtual bool IsVisible(const CFrustum& frustum) = 0;
    virtual void GetScissorRect(CCamera& camera, std::uint32_t width, std::uint32_t height, SScreenRect& rect) = 0;
    virtual void SetLightConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld) = 0;
    virtual void SetProjectorConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld) = 0;
    virtual void SetShadowConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld,
                                    std::uint32_t shadowWidth, std::uint32_t shadowHeight) = 0;
    virtual void SetShadowMatrices(std::uint32_t reg, const CMatrix44& view, const CMatrix44& cameraWorld,
                                   std::uint32_t shadowWidth, std::uint32_t shadowHeight) = 0;
    virtual std::int32_t RenderShadowMap(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& casterBounds,
                                         std::uint32_t casterMask) = 0;
    virtual float GetDistanceSq(const CVector3& point) = 0;
    virtual bool Overlaps(CDrawableEngineNode& node) = 0;
    virtual bool SetProjectedTexture(std::int32_t handle) = 0;
    virtual bool LoadProjectedTexture(const char* name) = 0;

    // Stored and told to the manager only on a change.
    void SetCastShadows(bool on);
    void AddShadowCaster(CDrawableEngineNode* node);
    void ClearShadowCasters();
    void SubmitShadowCasters();
    void ReleaseProjectedTexture();
    // Turns local +Z towards the direction (up +Y).
    void SetDirection(const CVector3& direction);
    // Turns local +Z towards the target and takes its distance as the range;
    // a target on the light's own position changes nothing.
    void AimAt(const CVector3& target, const CVector3& up);
    void AimAtDefaultUp(const CVector3& target) { AimAt(target, CVector3(0.0f, 1.0f, 0.0f)); }
    // Point and spot lights: the range, changed only beyond the tolerance.
    virtual void SetRadius(float) {}
    virtual float GetRadius() const { return 0.0f; }

    std::int32_t GetLowestLightQuality() const { return lowestLightQuality; }
    const CColor& GetDiffuseTint() const { return diffuseTint; }
    const CColor& GetSpecularTint() const { return specularTint; }
    const CColor& GetColor() const { return color; }
    float GetIntensity() const { return intensity; }
    bool IsOn() const { return on; }
    std::int32_t GetProjectedTexture() const { return projectedTexture; }
    float GetProjectedStrength() const { return projectedStrength; }
    bool GetCastShadows() const { return castsShadows; }
    // Brought up to date with the world transform.
    const CTransform& GetLightVolumeTransform()
    {
        EnsureWorldTransform();
        return lightVolumeTransform;
    }
    const CMatrix44& GetLightVolumeMatrix()
    {
        EnsureWorldTransform();
        return lightVolumeMatrix;
    }
    CLightManager* GetLightManager() const { return lightManager; }
    std::size_t GetShadowCasterCount() const { return casters.size(); }
    CDrawableEngineNode* GetShadowCaster(std::size_t index) const { return casters[index].node; }
    bool IsCasterBoxEmpty() const { return casterBoxEmpty; }
    const CBoundingBox& GetCasterBox() const { return casterBox; }
    bool IsFlickering() const { return flicker; }
    float GetFlickerFactor() const { return flickerFactor; }
    float GetFlickerTime() const { return flickerTime; }
    std::uint32_t GetLightMask() const { return lightMask; }

    // The fields game code sets directly through the wrappers.
    void SetDiffuseTint(const CColor& value) { diffuseTint = value; }
    void SetSpecularTint(const CColor& value) { specularTint = value; }
    void SetColor(const CColor& value) { color = value; }
    void SetIntensity(float value) { intensity = value; }
    void SetOn(bool value) { on = value; }
    void SetProjectedStrength(float value) { projectedStrength = value; }
    void SetFlicker(bool value) { flicker = value; }
    void SetFlickerTime(float value)
    {
        flickerTime = value;
        flickerPhaseDrawn = true;
    }
    void SetLightMask(std::uint32_t value) { lightMask = value; }

    // The flicker factor for a noise sample: sample + 0.9, clamped to [0, 1].
    static float FlickerFactorFromSample(float sample);

protected:
    friend class CLightManager;

    CLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager, std::int32_t lowestLightQuality);

    // Whether a projection is used: a texture and a strength above the tolerance.
    bool HasProjection() const { return projectedTexture != -1 && projectedStrength > kTolerance; }
    // The position in view space with w, into one pixel-shader register.
    void SetViewPositionConstant(std::uint32_t reg, const CMatrix44& view, float w);

    std::int32_t lowestLightQuality;
    CColor diffuseTint{1.0f, 1.0f, 1.0f, 1.0f};
    CColor specularTint{1.0f, 1.0f, 1.0f, 1.0f};
    CColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    bool on = true;
    std::int32_t projectedTexture = -1;
    float projectedStrength = 1.0f;
    bool castsShadows = false;
    CTransform lightVolumeTransform;
    CMatrix44 lightVolumeMatrix;
    CLightManager* lightManager;
    std::vector<SDirectShadowElem, CContainerAllocator<SDirectShadowElem>> casters;
    bool casterBoxEmpty = true;
    CBoundingBox casterBox;
    bool flicker = false;
    float flickerFactor = 1.0f;
    float flickerTime = 0.0f;
    // The phase in [0, 5) is drawn at the first flickering update, from where
    // the light then stands.
    bool flickerPhaseDrawn = false;
    std::uint32_t lightMask = 0xFFFFFFFFu;
};

} // namespace Engine
