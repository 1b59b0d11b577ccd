/*
 * Draws one full-screen pass with one of two pixel shaders, chosen by the flag given at
 * construction. Both get the threshold; the HDR path also gets a luminance texture with its key
 * and white values. That texture is held by a counted reference, from SetLuminanceTexture until a
 * new one replaces it, ReleaseLuminanceTexture is called or the filter is destroyed.
 */
#include "engine/pipeline/filters/ContrastFilter.h"

#include "engine/device/Rasterizer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

CContrastFilter::~CContrastFilter()
{
    ReleaseLuminanceTexture();
    ReleaseHDRShader();
}

bool CContrastFilter::Create()
{
    // LoadShaders releases only the base class's pair, so without this a second Create would lose
    // the old HDR handle.
    ReleaseHDRShader();
    ready = false;
    if (!LoadShaders("Shaders/Simple.vs", "Shaders/Contrast.ps", 0))
        return false;
    hdrPixelShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/ContrastHDR.ps", 0);
    ready = hdrPixelShader != -1;
    return ready;
}

void CContrastFilter::ReleaseHDRShader()
{
    if (hdrPixelShader != -1) {
        rasterizer->GetPixelShaderManager()->Release(hdrPixelShader);
        hdrPixelShader = -1;
    }
}

void CContrastFilter::SetLuminanceTexture(std::int32_t handle, float keyValue, float whiteValue)
{
    // The new reference first: the same texture may come again.
    if (handle != -1)
        rasterizer->GetTextureManager()->AddRef(handle);
    ReleaseLuminanceTexture();
    // Stored after the release, which resets the member to -1.
    luminanceTexture = handle;
    key = keyValue;
    white = whiteValue;
}

void CContrastFilter::ReleaseLuminanceTexture()
{
    if (luminanceTexture != -1) {
        rasterizer->GetTextureManager()->Release(luminanceTexture);
        luminanceTexture = -1;
    }
}

void CContrastFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*,
                            CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    rasterizer->SetTexture(0, source);
    rasterizer->SetPSConstant(0, threshold, threshold, threshold, 1.0f);
    if (!hdr) {
        DrawPass(destination);
        return;
    }
    rasterizer->SetTexture(1, luminanceTexture);
    // The white value goes up squared: 4 arrives as 16.
    rasterizer->SetPSConstant(1, key, white * white, 0.0f, 0.0f);
    // DrawPass would bind the base class's pixel shader, so this branch binds its target and
    // shaders itself.
    rasterizer->SetRenderTarget(destination);
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(hdrPixelShader);
    rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace Engine
