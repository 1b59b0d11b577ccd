/*
 * Darkens the image with the fog-of-war texture in one blended, stencil-tested quad. Apply takes
 * the texture and the grid from the environment, turns the grid into a rectangle and the rectangle
 * into a matrix from view space to texture coordinates, then sets state, draws, and puts stencil
 * and blending back. A missing texture, an unusable grid or shaders that failed to load end Apply
 * before it changes device state.
 */
#include "engine/pipeline/filters/FogOfWarFilter.h"

#include "engine/device/EngineManagers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/scene/nodes/Camera.h"

#include <cmath>

namespace Engine {

namespace {

constexpr std::uint32_t kCompareNotEqual = 5;
constexpr float kFogOfWarDarkening = 0.6f;

} // namespace

bool ComputeFogOfWarRect(const CVector2& minimum, const CVector2& maximum, const CVector2& fraction, float r[4],
                         float s[2])
{
    const float width = maximum.x - minimum.x;
    const float depth = maximum.y - minimum.y;
    // Rejects NaN, infinity and magnitudes up to 1e-6, but lets negative values through. The spans
    // are tested again below because dividing two usable numbers can still overflow or come out
    // near zero.
    auto usable = [](float v) { return std::isfinite(v) && std::fabs(v) > 1e-6f; };
    if (!usable(width) || !usable(depth) || !usable(fraction.x) || !usable(fraction.y))
        return false;
    const float spanX = width / fraction.x;
    const float spanZ = depth / fraction.y;
    if (!usable(spanX) || !usable(spanZ))
        return false;
    s[0] = 1.0f;
    s[1] = 1.0f;
    // With minimum (0, 0), maximum (100, 50) and fraction (0.5, 0.5) the spans are 200 and 100, so
    // r becomes (-200, -100, 0, 0).
    r[0] = -minimum.x - spanX;
    r[1] = -minimum.y - spanZ;
    r[2] = -minimum.x;
    r[3] = -minimum.y;
    return true;
}

CMatrix44 ComputeFogOfWarProjection(const float r[4], const float s[2], const CMatrix44& cameraWorld)
{
    CMatrix44 projection;
    projection.SetOrthoOffCenter(r[0] / s[0], r[2] / s[0], r[1] / s[1], r[3] / s[1], 0.0f, 1.0f);
    CMatrix44 view;
    view.SetLookAt(CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, -1.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f));
    // Maps clip -1..1 to 1..0 on both axes, which undoes the mirroring of the view from above. For
    // r = (-200, -100, 0, 0), world x 0 lands on clip 1 and u 0, world x 100 on clip 0 and u 0.5.
    const CMatrix44 bias(-0.5f, 0.0f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         1.0f);
    return bias * (projection * (view * cameraWorld));
}

bool CFogOfWarFilter::Create()
{
    ready = LoadShaders("Shaders/DeferredCompose.vs", "Shaders/FogOfWar.ps", 0);
    return ready;
}

void CFogOfWarFilter::Apply(std::int32_t, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*,
                            CFrameBuffer*, CGBuffer* gbuffer, CCamera* camera)
{
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    if (!ready || !destination || !gbuffer || !camera || !environment)
        return;
    const std::int32_t fog = environment->GetFogOfWarTexture();
    float r[4];
    float s[2];
    if (fog == -1 || !ComputeFogOfWarRect(environment->fogOfWarMin, environment->fogOfWarMax,
                                          environment->fogOfWarFraction, r, s))
        return;
    const CMatrix44 projection = ComputeFogOfWarProjection(r, s, camera->GetWorldMatrix());

    rasterizer->SetRenderTarget(destination);
    // The reference and mask are set directly on the rasterizer below, so they are saved and put
    // back by hand.
    const std::uint8_t savedRef = rasterizer->GetStencilRef();
    const std::uint8_t savedMask = rasterizer->GetStencilMask();
    CStencilState stencil(rasterizer, SStencilOps{0, 0, 0, kCompareNotEqual});
    stencil.Apply();
    // Compared as not equal to 0 under the scene's mask, a pixel passes when at least one of the
    // mask's bits is set in it.
    rasterizer->SetStencilRef(0);
    rasterizer->SetStencilMask(kStencilSceneMask);
    CBlendState blend(rasterizer);
    blend.source = 4;
    blend.dest = 5;
    blend.Apply();

    rasterizer->SetTexture(0, gbuffer->GetHalfDepth());
    rasterizer->SetTexture(1, fog);
    rasterizer->SetPSConstant(0, camera->GetNearPlane(), camera->GetFarPlane(), 0.0f, 0.0f);
    rasterizer->SetPSConstant(1, 0.0f, 0.0f, 0.0f, kFogOfWarDarkening);
    rasterizer->SetPSConstantMatrix(2, projection);
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(pixelShader);
    rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());

    rasterizer->SetTexture(1, -1);
    blend.Restore();
    rasterizer->SetStencilMask(savedMask);
    rasterizer->SetStencilRef(savedRef);
    stencil.Restore();
}

} // namespace Engine
