/*
 * Blends the environment's fog over an already lit image with one full-screen quad that reads the
 * G-buffer's depth. Create acquires one pixel shader per fog type beside the base class's shaders,
 * and Apply picks among them by the type the environment reports. The quality level therefore
 * decides only whether Run calls Apply at all, not which fog shader is used.
 */
#include "engine/pipeline/layers/DeferredFog.h"

#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

namespace Engine {

namespace {

// Indexed by fog type, so the order must follow the environment's type numbers.
constexpr std::uint32_t kFogFlags[CDeferredFog::kFogTypeCount] = {0, 0x8000, 0x10000, 0x20000, 0x40000};
constexpr const char* kFogPixelShader = "Shaders/DeferredComposeFog.ps";
constexpr std::uint32_t kBlendSourceAlpha = 4;
constexpr std::uint32_t kBlendOne = 1;
constexpr std::uint32_t kBlendInverseSourceAlpha = 5;

} // namespace

// Frees only the per-type shaders; the base destructor then gives back those from LoadShaders.
CDeferredFog::~CDeferredFog() { ReleaseFogShaders(); }

std::uint32_t CDeferredFog::GetFogShaderFlags(std::uint32_t type) { return type < kFogTypeCount ? kFogFlags[type] : 0; }

void CDeferredFog::ReleaseFogShaders()
{
    for (std::int32_t& shader : fogShaders) {
        if (shader != -1) {
            rasterizer->GetPixelShaderManager()->Release(shader);
            shader = -1;
        }
    }
}

bool CDeferredFog::Create(std::uint32_t, std::uint32_t, std::uint32_t)
{
    ReleaseFogShaders();
    ready = LoadShaders("Shaders/DeferredCompose.vs", kFogPixelShader);
    // Stops at the first failure. The shaders acquired so far keep their handles until the next
    // Create or the destructor releases them.
    for (std::uint32_t type = 0; ready && type < kFogTypeCount; ++type) {
        fogShaders[type] =
            rasterizer->GetPixelShaderManager()->Acquire(kFogPixelShader, static_cast<std::int32_t>(kFogFlags[type]));
        ready = fogShaders[type] != -1;
    }
    return ready;
}

void CDeferredFog::Apply(CGBuffer* gbuffer, CLightPrePassBuffer*, CCamera* camera, CFrameBuffer* destination,
                         CFrameBuffer*, CFrameBuffer*)
{
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    if (!gbuffer || !camera || !destination || !environment)
        return;
    const std::uint32_t type = environment->GetFogType();
    // Type 0 has a shader too, but means no fog, so nothing is drawn.
    if (type == 0 || type >= kFogTypeCount)
        return;
    float a[4] = {};
    float b[4] = {};
    environment->GetFogConstants(camera->GetViewMatrix(), a, b);

    CStencilSelection selection(rasterizer);
    CBlendState blend(rasterizer);
    blend.source = kBlendSourceAlpha;
    // With fog 1.0 at alpha 0.25 over an image value of 0.4, blending gives 0.25 + 0.3 = 0.55 and
    // adding gives 0.25 + 0.4 = 0.65.
    blend.dest = environment->IsAdditiveFog() ? kBlendOne : kBlendInverseSourceAlpha;
    blend.Apply();
    rasterizer->SetRenderTarget(destination);
    rasterizer->SetTexture(0, gbuffer->GetDepth());
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(fogShaders[type]);
    rasterizer->SetPSConstant(0, camera->GetNearPlane(), camera->GetFarPlane(), 0.0f, 0.0f);
    const CColor& color = environment->GetFogColor();
    rasterizer->SetPSConstant(1, color.r, color.g, color.b, color.a);
    rasterizer->SetPSConstants(2, a, 1);
    rasterizer->SetPSConstants(3, b, 1);
    rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());
    blend.Restore();
}

} // namespace Engine
