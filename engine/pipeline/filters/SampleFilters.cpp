/*
 * Copies or halves an image in one full-screen pass, the halving filters differing only in the
 * pixel shader handed to CreateWith. The down-sample changes the filter stored on the source
 * texture itself, so it saves the old pair first and puts it back after the draw.
 */
#include "engine/pipeline/filters/SampleFilters.h"

#include "engine/device/Rasterizer.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

bool CCopyFilter::Create()
{
    ready = LoadShaders("Shaders/Simple.vs", "Shaders/Simple.ps", 0);
    return ready;
}

void CCopyFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*,
                        CFrameBuffer*, CGBuffer*, CCamera*)
{
    rasterizer->SetTexture(0, source);
    DrawPass(destination);
}

bool CDownSampleFilter::Create() { return CreateWith("Shaders/DownSample.ps"); }

bool CDownSampleFilter::CreateWith(const char* pixelShaderPath)
{
    ready = LoadShaders("Shaders/Simple.vs", pixelShaderPath, 0);
    return ready;
}

void CDownSampleFilter::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*,
                              CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    float w = 1.0f;
    float h = 1.0f;
    GetTextureSize(source, w, h);
    CTextureManager* textures = rasterizer->GetTextureManager();
    std::uint32_t minification = 0;
    std::uint32_t magnification = 0;
    textures->GetFilter(source, minification, magnification);
    textures->SetFilter(source, 0, 0);
    // A stage that already holds the texture keeps its sampler as it was.
    if (rasterizer->GetTexture(0) == source)
        rasterizer->SetTexture(0, -1);
    rasterizer->SetTexture(0, source);
    // Two taps per constant, upper pair then lower. Halving 1280 to 640, destination pixel 0 is
    // centred at u = 1/1280, the edge between source texels 0 and 1; 0.5/1280 to either side lands
    // on their centres.
    rasterizer->SetPSConstant(0, -0.5f / w, -0.5f / h, 0.5f / w, -0.5f / h);
    rasterizer->SetPSConstant(1, -0.5f / w, 0.5f / h, 0.5f / w, 0.5f / h);
    DrawPass(destination);
    textures->SetFilter(source, minification, magnification);
    // Unbound, so that the next bind applies the texture's own filter again.
    rasterizer->SetTexture(0, -1);
}

bool CDownSampleDepthFilter::Create() { return CreateWith("Shaders/DownSampleDepth.ps"); }

} // namespace Engine
