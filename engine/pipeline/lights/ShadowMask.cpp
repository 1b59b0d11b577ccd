/*
 * Turns the shadow map of one light into a screen-sized mask and owns the device objects this
 * takes. Init builds the mask, its frame buffer, the index cube, the shader tables and the blur
 * filter in that order and stops at the first failure. Render then works light by light: shadow
 * map, white clear, stencilled mask quad, optional blur. A handle of -1 or a null pointer marks an
 * absent resource, which lets Release run on a half-built object.
 */
#include "engine/pipeline/lights/ShadowMask.h"

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/device/Shader.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/filters/BlurFilters.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/RenderSection.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"

#include <new>
#include <vector>

namespace Engine {

namespace {

constexpr const char* kVertexShaderPath = "Shaders/DeferredCompose.vs";
constexpr const char* kShadowShaderPath = "Shaders/DeferredShadow.ps";
constexpr const char* kEdgeShaderPath = "Shaders/ExpandShadowEdge.ps";
// Indexed by the numeric light type, like the columns of the shader tables, since Render uses
// light.GetType() directly as the index. Reordering the light types would select another type's
// shader.
constexpr std::uint32_t kTypeFlags[3] = {0x1, 0x2, 0x4};
// Separates the two variants acquired from the same shader file: for type 1 the shadow variant
// gets quality | 0x12 and the plain one quality | 0x2.
constexpr std::uint32_t kShadowFlag = 0x10;
constexpr std::uint32_t kMaskUsage = kTextureRenderTarget | kTextureBackBufferRatio;

// Writes -1 back through the reference, so releasing the same slot twice does nothing the second
// time.
void ReleasePixelShader(CRasterizer* rasterizer, std::int32_t& handle)
{
    if (handle != -1)
        rasterizer->GetPixelShaderManager()->Release(handle);
    handle = -1;
}

} // namespace

CShadowMask::CShadowMask(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

CShadowMask::~CShadowMask()
{
    Release();
}

std::uint32_t CShadowMask::IndexCubeTexel(std::uint32_t face)
{
    // Face 5 is binary 101, so bits 0 and 2 give 0x00FF00FF; face 0 gives 0.
    return ((face & 1) ? 0x00FF0000u : 0u) | ((face & 2) ? 0x0000FF00u : 0u) | ((face & 4) ? 0x000000FFu : 0u);
}

// On a false return initialised stays false, because Release has just reset it, and the parts
// built so far are kept until the next Release. The quality is stored unclamped; Render limits it
// when it picks a shader.
bool CShadowMask::Init(std::uint32_t quality, std::uint32_t width, std::uint32_t height)
{
    Release();
    shadowQuality = quality;
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures)
        return false;
    maskTexture = textures->CreateTexture(kMaskName, width, height, TEXFMT_A8R8G8B8, kMaskUsage);
    if (maskTexture == -1)
        return false;
    maskFrameBuffer = rasterizer->CreateFrameBuffer(maskTexture, -1, -1, -1, -1);
    if (!maskFrameBuffer)
        return false;

    // One block of 6 * 16 * 16 = 1536 texels holds the faces, face 2 starting at texel 512. It has
    // to stay alive until CreateCubeTexture returns, because the faces array only points into it.
    std::vector<std::uint32_t> texels(std::size_t(6) * kIndexCubeSize * kIndexCubeSize);
    const void* faces[kCubeFaceCount] = {};
    for (std::uint32_t face = 0; face < 6; ++face) {
        std::uint32_t* first = texels.data() + std::size_t(face) * kIndexCubeSize * kIndexCubeSize;
        std::fill(first, first + kIndexCubeSize * kIndexCubeSize, IndexCubeTexel(face));
        faces[face] = first;
    }
    indexCube = textures->CreateCubeTexture(kIndexCubeName, faces, kIndexCubeSize, kIndexCubeSize, TEXFMT_A8R8G8B8);
    if (indexCube == -1)
        return false;
    textures->SetFilter(indexCube, 0, 0);
    if (!LoadShaders())
        return false;
    blurFilter = new (std::nothrow) CShadowMaskBlurFilter(rasterizer);
    if (!blurFilter || !blurFilter->Create())
        return false;
    textures->SetAddressMode(maskTexture, 0, 0);
    textures->SetFilter(maskTexture, 0, 0);
    return initialised = true;
}

// Resets each member as it goes, so Init and the destructor can call it in any state. The frame
// buffer is released before the mask texture it was created on. shadowQuality survives.
void CShadowMask::Release()
{
    if (maskFrameBuffer) {
        maskFrameBuffer->Release();
        maskFrameBuffer = nullptr;
    }
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    for (std::int32_t* handle : {&maskTexture, &indexCube}) {
        if (*handle != -1 && textures)
            textures->Release(*handle);
        *handle = -1;
    }
    ReleaseShaders();
    delete blurFilter;
    blurFilter = nullptr;
    initialised = false;
}

// Acquires 4 qualities by 3 types in two variants plus 4 edge shaders, 28 pixel shaders in all.
// The old handles are released first, so a reload does not overwrite references still held.
bool CShadowMask::LoadShaders()
{
    ReleaseShaders();
    if (!rasterizer)
        return false;
    vertexShader = rasterizer->GetVertexShaderManager()->Acquire(kVertexShaderPath, 0);
    if (vertexShader == -1)
        return false;
    CPixelShaderManager* pixels = rasterizer->GetPixelShaderManager();
    for (std::uint32_t q = 0; q < 4; ++q) {
        const std::uint32_t quality = QualityToShaderFlag(q);
        bool rowOk = true;
        for (std::uint32_t t = 0; t < 3; ++t) {
            const auto shadow = static_cast<std::int32_t>(quality | kTypeFlags[t] | kShadowFlag);
            const auto plain = static_cast<std::int32_t>(quality | kTypeFlags[t]);
            shadowShaders[q][t] = pixels->Acquire(kShadowShaderPath, shadow);
            plainShaders[q][t] = pixels->Acquire(kShadowShaderPath, plain);
            // Both handles are already stored when a failure is noticed, so ReleaseShaders can
            // still give back the one that loaded.
            rowOk = rowOk && shadowShaders[q][t] != -1 && plainShaders[q][t] != -1;
        }
        edgeShaders[q] = pixels->Acquire(kEdgeShaderPath, static_cast<std::int32_t>(quality));
        if (!rowOk || edgeShaders[q] == -1)
            return false;
    }
    return true;
}

void CShadowMask::ReleaseShaders()
{
    if (!rasterizer)
        return;
    for (std::uint32_t q = 0; q < 4; ++q) {
        for (std::uint32_t t = 0; t < 3; ++t) {
            ReleasePixelShader(rasterizer, shadowShaders[q][t]);
            ReleasePixelShader(rasterizer, plainShaders[q][t]);
        }
        ReleasePixelShader(rasterizer, edgeShaders[q]);
    }
    if (vertexShader != -1)
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
    vertexShader = -1;
}

void CShadowMask::ClearMask()
{
    if (!maskFrameBuffer)
        return;
    CBoundTargetScope bound(rasterizer, maskFrameBuffer);
    rasterizer->Clear(CColor(1.0f, 1.0f, 1.0f, 1.0f), true, false, false);
}

// A light that casts no shadows returns before anything is touched, so the mask then still holds
// an earlier light's result.
void CShadowMask::Render(CGBuffer* gbuffer, CQuadTree* quadTree, CCamera& camera, CLight& light,
                         const CBoundingBox& casterBounds, CState& stencil, std::uint8_t stencilMask,
                         CFrameBuffer* scratch1, CFrameBuffer* scratch2, CFrameBuffer* scratch3)
{
    if (!rasterizer || !light.GetCastShadows())
        return;
    // Without its scratch targets the mask is not rebuilt; white keeps the
    // previous light's shadows off this one.
    if (!scratch1 || !scratch2 || !scratch3 || !maskFrameBuffer) {
        ClearMask();
        return;
    }
    camera.EnsureWorldTransform();
    const CMatrix44& view = camera.GetViewMatrix();
    const CMatrix44& cameraWorld = camera.GetWorldMatrix();
    CBoundTargetScope bound(rasterizer, rasterizer->GetRenderTarget());

    CLightManager* lights = rasterizer->GetLightManager();
    const std::uint32_t casterMask = lights ? lights->GetCasterMask() : 0u;
    CRenderSection mapSection(rasterizer, "Shadow map");
    // Has to come before the light's constants are set: a spot light picks its shadowSize in this
    // call and SetShadowConstants reads it.
    const std::int32_t shadowMap = light.RenderShadowMap(quadTree, camera, casterBounds, casterMask);
    mapSection.End();
    CTextureManager* textures = rasterizer->GetTextureManager();
    const auto [width, height] = shadowMap != -1 && textures ? textures->GetTextureSize(shadowMap)
                                                             : std::pair<std::uint32_t, std::uint32_t>{0u, 0u};

    // Blending is applied ahead of the early exit and the stencil after it, so that exit has only
    // the blend state to restore.
    CBlendState blend(rasterizer);
    blend.source = 1;
    blend.dest = 0;
    blend.Apply();
    rasterizer->SetStencilRef(0);
    rasterizer->SetStencilMask(stencilMask);
    rasterizer->SetRenderTarget(maskFrameBuffer);
    rasterizer->Clear(CColor(1.0f, 1.0f, 1.0f, 1.0f), true, false, false);
    // No map (its creation failed): the white clear stands, and no
    // reciprocal of a zero size is taken.
    if (shadowMap == -1 || width == 0 || height == 0) {
        blend.Restore();
        return;
    }
    stencil.Apply();

    rasterizer->SetTexture(0, gbuffer ? gbuffer->GetDepth() : -1);
    rasterizer->SetTexture(1, shadowMap);
    // textures cannot be null here: without it the width would have stayed 0 and the early exit
    // been taken.
    rasterizer->SetTexture(2, textures->GetNoiseTexture());
    rasterizer->SetTexture(3, indexCube);
    rasterizer->SetTexture(4, CFilter::GetColorTexture(scratch3));
    rasterizer->SetVertexShader(vertexShader);

    const float backWidth = static_cast<float>(rasterizer->GetBackBufferWidth());
    const float backHeight = static_cast<float>(rasterizer->GetBackBufferHeight());
    rasterizer->SetPSConstant(0, camera.GetNearPlane(), camera.GetFarPlane(), backWidth * 0.25f, backHeight * 0.25f);
    // The size of one shadow map texel in texture coordinates: a 1024 wide map gives 1/1024. The
    // early exit has already ruled out a zero size.
    rasterizer->SetPSConstant(1, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height), 0.0f, 1.0f);
    // A spot light fills registers 2 and 3 here and puts its matrix at 40.
    light.SetShadowConstants(2, view, cameraWorld, width, height);
    light.SetShadowMatrices(40, view, cameraWorld, width, height);

    const std::uint32_t type = static_cast<std::uint32_t>(light.GetType());
    // A quality above 3 uses row 3 of the table; a type above 2 yields -1 from GetShadowShader.
    rasterizer->SetPixelShader(GetShadowShader(shadowQuality < 4 ? shadowQuality : 3, type));
    CRenderSection maskSection(rasterizer, "Mask");
    rasterizer->DrawFullScreenQuad(camera.GetFieldOfView(), camera.ComputeAspectRatio(), camera.GetFarPlane());
    maskSection.End();
    // The map becomes the next light's target: no stage keeps it.
    rasterizer->SetTexture(1, -1);
    blend.Restore();

    // Tests the stored quality, not the limited one, so a level above 3 is blurred too.
    if (shadowQuality >= 2 && blurFilter) {
        CRenderSection blurSection(rasterizer, "Blur");
        // The mask is both the source and the destination of the blur, with scratch1 handed over
        // as the extra target. The light's stencil state is restored only afterwards.
        blurFilter->Run(maskTexture, maskFrameBuffer, scratch1, nullptr, nullptr, nullptr, gbuffer);
    }
    stencil.Restore();
}

} // namespace Engine
