/*
 * Draws one full-screen quad that combines the G-buffer's surface colour with the light gathered
 * in the light pre-pass buffer. Create loads the shaders. Apply binds the inputs and the
 * destination, and the base class's Run puts the previous frame buffer back afterwards.
 */
#include "engine/pipeline/layers/DeferredApplyAlbedo.h"

#include "core/math/Color.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/renderer/GBuffer.h"

namespace Engine {

// Level and size are ignored: the pass owns no render targets, so only a shader that fails to load
// makes it fail.
bool CDeferredApplyAlbedo::Create(std::uint32_t, std::uint32_t, std::uint32_t)
{
    ready = LoadShaders("Shaders/Simple.vs", "Shaders/DeferredApplyAlbedo.ps");
    return ready;
}

void CDeferredApplyAlbedo::Apply(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera*,
                                 CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*)
{
    if (!gbuffer || !lightBuffer || !destination)
        return;
    // Lives to the end of Apply, whose return puts the stencil state back.
    CStencilSelection selection(rasterizer);
    rasterizer->SetRenderTarget(destination);
    rasterizer->SetTexture(kStageAlbedoColor, gbuffer->GetAlbedo());
    rasterizer->SetTexture(kStageAlbedoLight, lightBuffer->GetFirstTarget());
    // The second target exists, and is read, only at light quality 3.
    if (quality >= 3)
        rasterizer->SetTexture(kStageAlbedoSpecular, lightBuffer->GetSecondTarget());
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(GetPixelShader());
    rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    if (quality >= 3)
        rasterizer->SetTexture(kStageAlbedoSpecular, -1);
}

} // namespace Engine
