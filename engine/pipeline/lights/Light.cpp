/*
 * Holds the behaviour the light types share and keeps a light in step with the manager that lists
 * it. A switched-on light enters the manager's visible list through MarkVisible, a change of the
 * shadow switch updates the shadow list, and destruction takes the light out of both. During a
 * frame the manager adds casters to the light, which merges their boxes until ClearShadowCasters
 * starts the next round. Update advances the flicker, while SetDirection and AimAt turn the node.
 */
#include "engine/pipeline/lights/Light.h"

#include "core/StringUtils.h"
#include "core/math/Matrix33.h"
#include "core/math/Random.h"
#include "core/math/ValueNoise.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/TextureManager.h"

#include <cmath>
#include <cstring>

namespace Engine {

ELightType LightTypeFromName(const char* name)
{
    if (!name)
        return LIGHT_POINT;
    if (std::strcmp(name, "POINT") == 0)
        return LIGHT_POINT;
    if (std::strcmp(name, "SPOT") == 0)
        return LIGHT_SPOT;
    if (std::strcmp(name, "DIRECTIONAL") == 0)
        return LIGHT_DIRECTIONAL;
    return LIGHT_POINT;
}

CLight::CLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager, std::int32_t lowestLightQuality)
    : CDrawableEngineNode(rasterizer, flags), lowestLightQuality(lowestLightQuality), lightManager(manager)
{
}

// A manager destroyed before the light has already set lightManager to null, so the call back is
// skipped then.
CLight::~CLight()
{
    if (lightManager)
        lightManager->RemoveLight(this);
    ReleaseProjectedTexture();
    ClearShadowCasters();
    DetachAll();
    decltype(casters)().swap(casters);
}

void CLight::SetInstanceColor(const CColor& value, bool recursive)
{
    CDrawableEngineNode::SetInstanceColor(value, recursive);
    color = value;
}

float CLight::FlickerFactorFromSample(float sample)
{
    // A sample of 0.05 gives 0.95, while 0.2 is cut from 1.1 to 1.
    const float factor = sample + 0.9f;
    if (factor >= 1.0f)
        return 1.0f;
    if (factor <= 0.0f)
        return 0.0f;
    return factor;
}

void CLight::Update(float timeStep)
{
    CEngineNode::Update(timeStep);
    if (!flicker) {
        flickerFactor = 1.0f;
        return;
    }
    if (!flickerPhaseDrawn) {
        // A generator of its own, seeded from the position: torches side by side
        // flicker apart, and a scene flickers the same way whatever drew numbers
        // before it.
        const CVector3 at = GetWorldPosition();
        const float coordinates[3] = {at.x, at.y, at.z};
        CRandom random(Crc32(coordinates, sizeof coordinates, kCrc32Start));
        flickerTime = RandomRange(random, 0.0f, 5.0f);
        flickerPhaseDrawn = true;
    }
    CValueNoise noise;
    noise.SetAmplitudeFrequency(0.2f, 20.0f);
    flickerTime += timeStep;
    // Wraps the time into [0, 10): 10.3 becomes 0.3, and -1 becomes 9 because floor rounds down.
    flickerTime -= std::floor(flickerTime / 10.0f) * 10.0f;
    flickerFactor = FlickerFactorFromSample(noise.Sample(flickerTime));
}

void CLight::MarkVisible()
{
    CDrawableEngineNode::MarkVisible();
    if (on && lightManager)
        lightManager->AddVisibleLight(this);
}

void CLight::SetCastShadows(bool value)
{
    if (value == castsShadows)
        return;
    // Stored before the call, because the manager reads GetCastShadows to decide whether to list
    // or unlist the light.
    castsShadows = value;
    if (lightManager)
        lightManager->UpdateShadowLight(this);
}

void CLight::AddShadowCaster(CDrawableEngineNode* node)
{
    if (!node)
        return;
    casters.emplace_back(node);
    // The box is read only once the world transform is current, otherwise the merge could use
    // where the node stood before.
    node->EnsureWorldTransform();
    const CBoundingBox& box = node->GetBoundingBox();
    // The first caster replaces the box; merging would keep the previous frame's extent, which
    // ClearShadowCasters leaves in place.
    if (casterBoxEmpty) {
        casterBox = box;
        casterBoxEmpty = false;
    } else {
        casterBox.Merge(box);
    }
}

void CLight::ClearShadowCasters()
{
    casters.clear();
    casterBoxEmpty = true;
}

void CLight::SubmitShadowCasters()
{
    for (std::size_t i = 0; i < casters.size(); ++i)
        casters[i].node->SubmitShadowCaster();
}

void CLight::ReleaseProjectedTexture()
{
    if (projectedTexture == -1)
        return;
    if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
        textures->Release(projectedTexture);
    // Back to -1 so that a later call, such as the destructor's, doesn't release the same handle
    // twice.
    projectedTexture = -1;
}

namespace {

// Compares component by component, so q and -q count as different although they are the same
// rotation; that costs only an extra Invalidate.
bool SameRotation(const CQuaternion& a, const CQuaternion& b)
{
    return std::fabs(a.x - b.x) <= CLight::kTolerance && std::fabs(a.y - b.y) <= CLight::kTolerance &&
           std::fabs(a.z - b.z) <= CLight::kTolerance && std::fabs(a.w - b.w) <= CLight::kTolerance;
}

} // namespace

void CLight::SetDirection(const CVector3& direction)
{
    // No direction to turn to: a look-at along a zero vector has no basis.
    if (!(direction.LengthSquared() > kTolerance * kTolerance))
        return;
    CQuaternion rotation;
    rotation.FromMatrix(CMatrix33::LookAt(CVector3(0.0f, 0.0f, 0.0f), direction, CVector3(0.0f, 1.0f, 0.0f)));
    if (SameRotation(rotation, localTransform.rotation))
        return;
    localTransform.rotation = rotation;
    Invalidate();
}

void CLight::AimAt(const CVector3& target, const CVector3& up)
{
    const CVector3 position = GetWorldPosition();
    const float distance = (target - position).Length();
    // A target on the light itself gives neither a direction nor a range.
    if (!(distance > kTolerance))
        return;
    // Set before the rotation test, so a target that moves along the same line still changes the
    // range.
    SetRadius(distance);
    CQuaternion rotation;
    rotation.FromMatrix(CMatrix33::LookAt(position, target, up));
    if (SameRotation(rotation, localTransform.rotation))
        return;
    localTransform.rotation = rotation;
    Invalidate();
}

void CLight::SetViewPositionConstant(std::uint32_t reg, const CMatrix44& view, float w)
{
    if (!rasterizer)
        return;
    const CVector3 position = view.TransformPoint(GetWorldPosition());
    rasterizer->SetPSConstant(reg, position.x, position.y, position.z, w);
}

} // namespace Engine
