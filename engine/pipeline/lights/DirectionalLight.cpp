/*
 * Gives the directional light its direction, shader constants, projected texture and choice of
 * shadow path. The direction is read from the world matrix on each use, and the constants carry it
 * negated and turned into view space. The shadow setters compute no cascades: they send what the
 * last RenderShadowMap left in the members, so the map has to be rendered first.
 */
#include "engine/pipeline/lights/DirectionalLight.h"

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

CDirectionalLight::CDirectionalLight(CRasterizer* rasterizer, std::uint32_t flags, CLightManager* manager,
                                     std::int32_t lowestLightQuality)
    : CLight(rasterizer, flags, manager, lowestLightQuality)
{
}

void CDirectionalLight::UpdateWorldTransform()
{
    // The base call comes first because the volume transform is copied from worldTransform.
    CLight::UpdateWorldTransform();
    lightVolumeTransform = worldTransform;
    lightVolumeTransform.ToMatrix(lightVolumeMatrix);
}

CVector3 CDirectionalLight::GetLightDirection()
{
    // Not normalised here; RenderCascades divides by the length itself.
    return GetWorldMatrix().GetColumn3(2);
}

void CDirectionalLight::GetScissorRect(CCamera&, std::uint32_t width, std::uint32_t height, SScreenRect& rect)
{
    // The light has no bounds, so the rectangle is the whole screen; note that height is given
    // before width.
    rect = SScreenRect{0, 0, height, width};
}

float CDirectionalLight::GetDistanceSq(const CVector3& point)
{
    // With no position to measure from, this is the signed depth along the light and can be
    // negative: direction (0, -1, 0) and point (0, 10, 0) give -10.
    return point.Dot(GetLightDirection());
}

void CDirectionalLight::SetLightConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44&)
{
    if (!rasterizer)
        return;
    CVector3 towards;
    view.TransformDirection(towards, -GetLightDirection());
    rasterizer->SetPSConstant(reg + LightParamOffset(kRegDirectionalDirection), towards.x, towards.y, towards.z, 1.0f);
    rasterizer->SetPSConstant(reg + LightParamOffset(kRegDirectionalStrength), projectedStrength, projectedStrength,
                              projectedStrength, projectedStrength);
}

void CDirectionalLight::SetProjectorConstants(std::uint32_t reg, const CMatrix44&, const CMatrix44& cameraWorld)
{
    if (!rasterizer || !HasProjection())
        return;
    CTextureManager* textures = rasterizer->GetTextureManager();
    if (!textures)
        return;
    const auto [width, height] = textures->GetTextureSize(projectedTexture);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    CMatrix44 ortho;
    ortho.SetOrthoOffCenter(-0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 1.0f);
    CMatrix44 light;
    CMatrix44 bias;
    if (worldProjection) {
        CMatrix44 look;
        look.SetLookAt(CVector3(0, 0, 0), CVector3(0, -1, 0), CVector3(0, 1, 0));
        look.InverseAffine(light);
        bias = CRasterizerStateCache::MakeViewportToTextureMatrix(-projectedOffset.x, projectedOffset.y,
                                                                   -projectedScale.x, -projectedScale.y, w, h);
    } else {
        // Brings lightVolumeMatrix up to date through UpdateWorldTransform before it is inverted.
        EnsureWorldTransform();
        lightVolumeMatrix.InverseAffine(light);
        bias = CRasterizerStateCache::MakeViewportToTextureMatrix(projectedOffset.x, -projectedOffset.y,
                                                                   projectedScale.x, projectedScale.y, w, h);
    }
    // Read from right to left: view space to world, to light space, to the unit square, to texture
    // coordinates.
    rasterizer->SetPSConstantMatrix(reg, bias * ortho * light * cameraWorld);
}

void CDirectionalLight::SetShadowConstants(std::uint32_t reg, const CMatrix44& view, const CMatrix44&, std::uint32_t,
                                           std::uint32_t)
{
    if (!rasterizer)
        return;
    CVector3 towards;
    view.TransformDirection(towards, -GetLightDirection());
    rasterizer->SetPSConstant(reg, towards.x, towards.y, towards.z, 1.0f);
    // Cascade i uses reg + 1 + i, reg + 5 + i and reg + 9 + i, so cascade 1 fills reg + 2, + 6 and
    // + 10. Registers reg + 4, + 8 and + 12 are not written here. The count must match kCascades.
    for (std::uint32_t i = 0; i < 3; ++i) {
        rasterizer->SetPSConstants(reg + 1 + i, cascadeScales[i], 1);
        rasterizer->SetPSConstants(reg + 5 + i, cascadeOffsets[i], 1);
        rasterizer->SetPSConstants(reg + 9 + i, cascadeAtlas[i], 1);
    }
    rasterizer->SetPSConstant(reg + 13, splitDistances[0], splitDistances[1], splitDistances[2], 0.0f);
}

void CDirectionalLight::SetShadowMatrices(std::uint32_t reg, const CMatrix44&, const CMatrix44& cameraWorld,
                                          std::uint32_t, std::uint32_t)
{
    if (!rasterizer || !castsShadows)
        return;
    // Takes view space straight to the light space in which the cascade scales and offsets apply.
    rasterizer->SetPSConstantMatrix(reg, lightViewRotation * cameraWorld);
}

std::int32_t CDirectionalLight::RenderShadowMap(CQuadTree* quadTree, CCamera& camera, const CBoundingBox& casterBounds,
                                                std::uint32_t casterMask)
{
    if (!castsShadows || !lightManager)
        return -1;
    // Both paths return the shadow texture's handle, or -1 for no shadow.
    return lightManager->GetDirectionalShadowMode()
               ? RenderShadowCascadesConvex(quadTree, camera, casterBounds, casterMask)
               : RenderShadowCascades(quadTree, camera, casterBounds, casterMask);
}

bool CDirectionalLight::SetProjectedTexture(std::int32_t handle)
{
    // The old texture goes first, then the light takes its own reference to the new one. A handle
    // of -1 just removes the projection and returns false.
    ReleaseProjectedTexture();
    projectedTexture = handle;
    if (handle != -1)
        if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
            textures->AddRef(handle);
    return projectedTexture != -1;
}

bool CDirectionalLight::LoadProjectedTexture(const char* name)
{
    // Runs even when name is null. Unlike SetProjectedTexture, no AddRef follows for the handle
    // that Load returns.
    ReleaseProjectedTexture();
    if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
        if (name)
            projectedTexture = textures->Load(name, 2);
    return projectedTexture != -1;
}

} // namespace Engine
