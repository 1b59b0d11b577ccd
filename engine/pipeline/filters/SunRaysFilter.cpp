/*
 * Builds the light shafts in two half-size targets and adds them to the image. Apply places the
 * sun from the environment and the camera, and if no rays are due it only makes sure the
 * destination holds the source. Otherwise half2 first carries the reduced scene, which masks the
 * sun drawn in half1, and is then overwritten with the rays smeared from half1. That reuse fixes
 * the order of the passes.
 */
#include "engine/pipeline/filters/SunRaysFilter.h"

#include "engine/device/EngineManagers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <cmath>
#include <new>

namespace Engine {

namespace {

constexpr float kTolerance = 1e-5f;

bool IsColor(const CColor& c, float r, float g, float b, float a)
{
    return std::fabs(c.r - r) <= kTolerance && std::fabs(c.g - g) <= kTolerance && std::fabs(c.b - b) <= kTolerance &&
           std::fabs(c.a - a) <= kTolerance;
}

} // namespace

CVector3 ComputeSunPosition(const CVector3& cameraPosition, const CVector3& sunAxis, float farDistance)
{
    // Half the far distance keeps the sun within the far plane. With the camera at (10, 0, 0),
    // axis (0, 0, 1) and far distance 1000, the sun sits at (10, 0, -500). The axis must have unit
    // length for the distance to hold.
    const float d = 0.5f * farDistance;
    return CVector3(cameraPosition.x - sunAxis.x * d, cameraPosition.y - sunAxis.y * d,
                    cameraPosition.z - sunAxis.z * d);
}

bool SunRaysVisible(const CColor& sunColor, float strength, const CVector4& clipPosition)
{
    // Black counts as no sun with alpha 0 or 1 only; black with alpha 0.5 passes this test.
    if (IsColor(sunColor, 0, 0, 0, 1) || IsColor(sunColor, 0, 0, 0, 0))
        return false;
    // Written as a negation so that a NaN strength is refused as well; a negative strength such as
    // -0.5 passes.
    if (!(std::fabs(strength) > kTolerance))
        return false;
    // Also keeps the later division by w valid. A sun outside the view to the side still passes,
    // so its rays can enter from beyond the edge.
    return clipPosition.w > 0.0f;
}

CVector4 ComputeSunScreenPosition(const CVector4& clipPosition)
{
    // Requires w other than 0, which SunRaysVisible has established by the time Apply calls this.
    // Clip position (2, 2, 3, 4) becomes 0.5, 0.5 after the division and (0.75, 0.25, 0.75, 1) as
    // the result; y is negated because v runs downwards.
    const float x = clipPosition.x / clipPosition.w;
    const float y = clipPosition.y / clipPosition.w;
    return CVector4(0.5f * x + 0.5f, -0.5f * y + 0.5f, clipPosition.z / clipPosition.w, 1.0f);
}

CSunRaysFilter::CSunRaysFilter(CRasterizer* rasterizer) : CFilter(rasterizer) {}

CSunRaysFilter::~CSunRaysFilter() { ReleasePairs(); }

// The pairs need the rasterizer to be released, so both the destructor and Create call this
// explicitly.
void CSunRaysFilter::ReleasePairs()
{
    copy.Release(rasterizer);
    compose.Release(rasterizer);
}

bool CSunRaysFilter::Create()
{
    ready = false;
    downSample.reset();
    ReleasePairs();
    ReleaseShaders();
    if (!copy.Load(rasterizer, "Shaders/Simple.vs", "Shaders/Simple.ps") ||
        !compose.Load(rasterizer, "Shaders/Simple.vs", "Shaders/ApplySunRays.ps") ||
        !LoadShaders("Shaders/Simple.vs", "Shaders/SunRays.ps", 0))
        return false;
    downSample.reset(new (std::nothrow) CDownSampleFilter(rasterizer));
    if (!downSample || !downSample->Create())
        return false;
    ready = true;
    return true;
}

void CSunRaysFilter::RenderSun()
{
    if (CEnvironmentManager* environment = rasterizer->GetEnvironmentManager())
        environment->RenderSunHalo();
}

void CSunRaysFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* half1, CFrameBuffer* half2,
                           CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera* camera)
{
    if (!ready || !half1 || !half2 || !camera)
        return;
    // The test against -1 keeps a missing source from matching a destination that has no colour
    // texture.
    const bool inPlace = source != -1 && source == GetColorTexture(destination);
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    // Without an environment the colour is all zero, so SunRaysVisible refuses it and Apply falls
    // back to the plain copy.
    const CColor sunColor = environment ? environment->GetSunColor() : CColor(0.0f, 0.0f, 0.0f, 0.0f);
    const float strength = environment ? environment->GetLightShaftsIntensity() : 0.0f;
    const CVector3 axis = environment ? environment->GetSunDirection() : CVector3(0.0f, 0.0f, 1.0f);
    const CVector3 sun = ComputeSunPosition(camera->GetWorldPosition(), axis, camera->GetFarPlane());
    const CVector4 clip = camera->GetViewProjectionMatrix().TransformVector4(CVector4(sun.x, sun.y, sun.z, 1.0f));

    if (!SunRaysVisible(sunColor, strength, clip)) {
        // In place, the destination already holds the image and nothing needs drawing; otherwise
        // the source must still be passed on.
        if (!inPlace) {
            rasterizer->SetTexture(0, source);
            rasterizer->SetRenderTarget(destination);
            copy.Bind(rasterizer);
            rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        }
        return;
    }
    const std::int32_t sunTarget = GetColorTexture(half1);
    const std::int32_t raysTarget = GetColorTexture(half2);

    downSample->Run(source, half2);

    // The sun, with the scene in black over it where it hides the sky.
    rasterizer->SetRenderTarget(half1);
    rasterizer->Clear(CColor(0.0f, 0.0f, 0.0f, 0.0f), true, false, false);
    RenderSun();
    {
        CBlendState blend(rasterizer);
        blend.source = 4;
        blend.dest = 5;
        blend.Apply();
        // The reduced scene has to be read now, since the ray pass below overwrites half2.
        rasterizer->SetTexture(0, raysTarget);
        rasterizer->SetRenderTarget(half1);
        copy.Bind(rasterizer);
        rasterizer->DrawScreenQuad(CColor(0.0f, 0.0f, 0.0f, 1.0f));
        blend.Restore();
    }

    const CVector4 screen = ComputeSunScreenPosition(clip);
    {
        CPassTextureFilter linear(rasterizer, sunTarget, kFilterLinear);
        rasterizer->SetTexture(0, sunTarget);
        rasterizer->SetPSConstant(0, screen.x, screen.y, screen.z, screen.w);
        rasterizer->SetPSConstant(1, sunColor.r, sunColor.g, sunColor.b, sunColor.a);
        rasterizer->SetPSConstant(2, strength, 0.8f, 0.9f, 0.0f);
        DrawPass(half2);
    }

    {
        CPassTextureFilter linear(rasterizer, raysTarget, kFilterLinear);
        // In place, the image cannot be sampled while it is being drawn into, so the rays are
        // blended onto it. With separate textures, the compose shader reads both and writes the
        // result.
        if (inPlace) {
            CBlendState blend(rasterizer);
            blend.source = 1;
            blend.dest = 1;
            blend.Apply();
            rasterizer->SetTexture(0, raysTarget);
            rasterizer->SetRenderTarget(destination);
            copy.Bind(rasterizer);
            rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
            blend.Restore();
        } else {
            rasterizer->SetTexture(0, source);
            rasterizer->SetTexture(1, raysTarget);
            rasterizer->SetRenderTarget(destination);
            compose.Bind(rasterizer);
            rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }
    rasterizer->SetTexture(1, -1);
}

} // namespace Engine
