/*
 * Provides the frame in which full-screen passes run. Run saves the render target, sets a blend
 * state, calls the derived class's Apply and puts both back. Apply binds textures and constants
 * and usually ends in DrawPass, which binds the target and the shader pair and draws a screen
 * quad, clipped to the draw region if one is set. Filters built from others call their Run, so
 * each inner pass restores what the outer one had bound. Textures and shaders are handles, with -1
 * for none.
 */
#include "engine/pipeline/filters/Filter.h"

#include "core/math/Color.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// Changes a texture's filter for as long as the object lives: the old settings are read here and
// written back by the destructor. With a handle of -1 both do nothing.
CPassTextureFilter::CPassTextureFilter(CRasterizer* rasterizer, std::int32_t texture, std::uint32_t kind)
    : rasterizer(rasterizer), texture(texture)
{
    if (texture == -1)
        return;
    CTextureManager* textures = rasterizer->GetTextureManager();
    textures->GetFilter(texture, minification, magnification);
    textures->SetFilter(texture, kind, kind);
    // The caller has to bind the texture after creating this object, since an earlier binding is
    // gone from here on.
    Unbind();
}

CPassTextureFilter::~CPassTextureFilter()
{
    if (texture == -1)
        return;
    rasterizer->GetTextureManager()->SetFilter(texture, minification, magnification);
    Unbind();
}

void CPassTextureFilter::Unbind() const
{
    // The same texture may sit on several stages, so the loop does not stop at the first match.
    for (std::uint32_t stage = 0; stage < CRasterizer::kTextureStages; ++stage)
        if (rasterizer->GetTexture(stage) == texture)
            rasterizer->SetTexture(stage, -1);
}

// When only the pixel shader fails, the vertex handle stays held until the next Load or Release.
bool SShaderPair::Load(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath)
{
    Release(rasterizer);
    vertexShader = rasterizer->GetVertexShaderManager()->Acquire(vertexPath, 0);
    if (vertexShader == -1)
        return false;
    pixelShader = rasterizer->GetPixelShaderManager()->Acquire(pixelPath, 0);
    return pixelShader != -1;
}

void SShaderPair::Release(CRasterizer* rasterizer)
{
    if (vertexShader != -1)
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
    if (pixelShader != -1)
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
    vertexShader = -1;
    pixelShader = -1;
}

void SShaderPair::Bind(CRasterizer* rasterizer) const
{
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(pixelShader);
}

// Frees the base pair, so derived classes need to release only what they acquire themselves.
CFilter::~CFilter() { ReleaseShaders(); }

std::int32_t CFilter::GetColorTexture(const CFrameBuffer* frameBuffer)
{
    return frameBuffer ? frameBuffer->GetColorTarget(0) : -1;
}

void CFilter::Run(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
                  CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera)
{
    // No texture (the back buffer) is never the source's own: a pass without
    // a source may still draw there.
    const std::int32_t target = GetColorTexture(destination);
    // Sampling a texture while drawing into it gives undefined results. A filter that does not
    // declare itself able to work in place therefore draws nothing in that case.
    if (!CanRunInPlace() && target != -1 && source == target)
        return;

    // The saved frame buffer keeps a reference of its own while the pass may
    // bind others, which drop the binding's.
    savedFrameBuffer = rasterizer->GetRenderTarget();
    if (savedFrameBuffer)
        savedFrameBuffer->AddRef();
    // Kept beside the pointer because null is a valid saved value and cannot also mean that
    // nothing is saved.
    hasSavedFrameBuffer = true;
    CBlendState blend(rasterizer);
    blend.source = 1;
    blend.dest = 0;
    blend.Apply();

    Apply(source, destination, spare1, spare2, spare3, spare4, gbuffer, camera);

    blend.Restore();
    CFrameBuffer* saved = savedFrameBuffer;
    savedFrameBuffer = nullptr;
    hasSavedFrameBuffer = false;
    // Bound before the reference is dropped, since that reference may be the last thing keeping
    // the frame buffer alive.
    rasterizer->SetRenderTarget(saved);
    if (saved)
        saved->Release();
}

bool CFilter::LoadShaders(const char* vertexPath, const char* pixelPath, std::uint32_t flags)
{
    // Lets Create be called again without losing the handles of the previous load.
    ReleaseShaders();
    vertexShader = rasterizer->GetVertexShaderManager()->Acquire(vertexPath, static_cast<std::int32_t>(flags));
    if (vertexShader == -1)
        return false;
    pixelShader = rasterizer->GetPixelShaderManager()->Acquire(pixelPath, static_cast<std::int32_t>(flags));
    return pixelShader != -1;
}

void CFilter::ReleaseShaders()
{
    if (vertexShader != -1) {
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        vertexShader = -1;
    }
    if (pixelShader != -1) {
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
        pixelShader = -1;
    }
}

// The edges are fractions of the target's size, 0 to 1, so one region fits targets of any
// resolution. It stays in force until ClearDrawRegion.
void CFilter::SetDrawRegion(float left, float top, float right, float bottom)
{
    hasDrawRegion = true;
    drawRegion[0] = left;
    drawRegion[1] = top;
    drawRegion[2] = right;
    drawRegion[3] = bottom;
}

// Clears the other filter's region when this one has none, so a region from an earlier call cannot
// survive there.
void CFilter::PassDrawRegionTo(CFilter& other) const
{
    if (hasDrawRegion)
        other.SetDrawRegion(drawRegion[0], drawRegion[1], drawRegion[2], drawRegion[3]);
    else
        other.ClearDrawRegion();
}

void CFilter::DrawPass(CFrameBuffer* target)
{
    // Binding the target turns the scissor off.
    rasterizer->SetRenderTarget(target);
    if (hasDrawRegion) {
        // The screen size serves for the back buffer, which has no texture; otherwise the target
        // texture's own size replaces it.
        float w = static_cast<float>(rasterizer->GetScreenWidth());
        float h = static_cast<float>(rasterizer->GetScreenHeight());
        if (const std::int32_t texture = GetColorTexture(target); texture != -1)
            GetTextureSize(texture, w, h);
        // Left and top round down, right and bottom round up, so pixels that are partly covered
        // are included. On a width of 101, the range 0.25 to 0.5 gives 25.25 and 50.5, hence 25 to
        // 51. Clamping first keeps the rectangle within the target.
        const auto edge = [](float fraction, float size, bool up) {
            const float at = std::clamp(fraction, 0.0f, 1.0f) * size;
            return static_cast<std::int32_t>(up ? std::ceil(at) : std::floor(at));
        };
        // The rectangle takes top, left, bottom, right while the region is stored as left, top,
        // right, bottom, hence the indices 1, 0, 3, 2.
        rasterizer->SetScissorRect(SScissorRect{edge(drawRegion[1], h, false), edge(drawRegion[0], w, false),
                                                edge(drawRegion[3], h, true), edge(drawRegion[2], w, true)});
        rasterizer->SetScissorEnable(true);
    }
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(pixelShader);
    rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    // Turned off again so that later draws to the same target are not clipped.
    if (hasDrawRegion)
        rasterizer->SetScissorEnable(false);
}

void CFilter::GetTextureSize(std::int32_t handle, float& width, float& height) const
{
    const auto [w, h] = rasterizer->GetTextureManager()->GetTextureSize(handle);
    // A size of 0 becomes 1 because callers divide by the result to get texel steps.
    width = w ? static_cast<float>(w) : 1.0f;
    height = h ? static_cast<float>(h) : 1.0f;
}

} // namespace Engine
