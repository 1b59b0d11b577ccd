/*
 * Draws each colour look as one full-screen pass of the same shape: Create loads the shaders and
 * sets ready, then Apply binds the source at stage 0 and a second texture at stage 1, draws into
 * the destination and clears stage 1. The grading and cell looks hold counted references in the
 * texture manager, with -1 for none, so the rasterizer and that manager must outlive them.
 */
#include "engine/pipeline/filters/LookFilters.h"

#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

CColorGradingFilter::~CColorGradingFilter() { ReleaseLUT(); }

bool CColorGradingFilter::Create()
{
    ready = LoadShaders("Shaders/Simple.vs", "Shaders/ColorGrading.ps", 0);
    return ready;
}

void CColorGradingFilter::SetLUT(std::int32_t texture)
{
    // The new reference first: the same texture comes every frame.
    if (texture != -1)
        rasterizer->GetTextureManager()->AddRef(texture);
    // For a texture already held at count 1, the count goes to 2 above and back to 1 here;
    // releasing first could free it while still wanted.
    ReleaseLUT();
    lut = texture;
}

void CColorGradingFilter::ReleaseLUT()
{
    if (lut != -1) {
        rasterizer->GetTextureManager()->Release(lut);
        lut = -1;
    }
}

bool CColorGradingFilter::HasValidLUT() const
{
    if (lut == -1)
        return false;
    const auto [w, h] = rasterizer->GetTextureManager()->GetTextureSize(lut);
    return w == kLUTWidth && h == kLUTHeight;
}

void CColorGradingFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*,
                                CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    // The renderer checks too; a table of another layout would scramble the image.
    if (!ready || !HasValidLUT())
        return;
    {
        CPassTextureFilter linear(rasterizer, lut, kFilterLinear);
        rasterizer->SetTexture(0, source);
        rasterizer->SetTexture(1, lut);
        DrawPass(destination);
    }
    rasterizer->SetTexture(1, -1);
}

bool CLerpFilter::Create()
{
    ready = LoadShaders("Shaders/Simple.vs", "Shaders/Lerp.ps", 0);
    return ready;
}

void CLerpFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* second, CFrameBuffer*,
                        CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    if (!ready || !second)
        return;
    rasterizer->SetTexture(0, source);
    rasterizer->SetTexture(1, GetColorTexture(second));
    rasterizer->SetPSConstant(0, factor, factor, factor, factor);
    DrawPass(destination);
    // The second image belongs to a frame buffer that a later pass may draw into, and one draw
    // must not read and write the same texture.
    rasterizer->SetTexture(1, -1);
}

// Only the path pointers are kept and Create reads them later, so the strings must outlive the
// filter. Apply divides by cell, so it must not be 0.
CCellLookFilter::CCellLookFilter(CRasterizer* rasterizer, const char* pixelShaderPath, const char* texturePath,
                                 float cell, bool cellConstant)
    : CFilter(rasterizer), pixelShaderPath(pixelShaderPath), texturePath(texturePath), cell(cell),
      cellConstant(cellConstant)
{
}

CCellLookFilter::~CCellLookFilter() { ReleaseTexture(); }

void CCellLookFilter::ReleaseTexture()
{
    if (texture != -1) {
        rasterizer->GetTextureManager()->Release(texture);
        texture = -1;
    }
}

bool CCellLookFilter::Create()
{
    ready = false;
    ReleaseTexture();
    if (!LoadShaders("Shaders/Simple.vs", pixelShaderPath, 0))
        return false;
    texture = rasterizer->GetTextureManager()->Load(texturePath);
    ready = texture != -1;
    return ready;
}

void CCellLookFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*,
                            CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    if (!ready)
        return;
    float w = 1.0f;
    float h = 1.0f;
    GetTextureSize(source, w, h);
    rasterizer->SetTexture(0, source);
    rasterizer->SetTexture(1, texture);
    // Cells across and down, then one cell's size in texture coordinates: 1280 x 720 with 8-pixel
    // cells gives (160, 90, 0.00625, 0.0111). Counts are not rounded: a width of 1366 gives
    // 170.75.
    rasterizer->SetPSConstant(0, w / cell, h / cell, cell / w, cell / h);
    if (cellConstant)
        rasterizer->SetPSConstant(1, cell, 1.0f / cell, 0.0f, 0.0f);
    DrawPass(destination);
    rasterizer->SetTexture(1, -1);
}

} // namespace Engine
