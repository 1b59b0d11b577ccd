/*
 * Gives the deferred full-screen passes their shared frame: loading shaders, changing quality, and
 * running a pass without disturbing the caller's render target. Init stores the level and size and
 * calls the derived Create, which usually goes through LoadShaders. Run then wraps the derived
 * Apply, inside which a CStencilSelection limits drawing to marked pixels.
 */
#include "engine/pipeline/layers/DeferredLayer.h"

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Shader.h"
#include "engine/resources/ShaderManager.h"

namespace Engine {

namespace {

constexpr std::uint32_t kCompareNotEqual = 5;

} // namespace

CDeferredLayer::~CDeferredLayer() { ReleaseShaders(); }

bool CDeferredLayer::Init(std::uint32_t level, std::uint32_t layerWidth, std::uint32_t layerHeight)
{
    // Stored before Create, because a later Rebuild is given only the level and takes the size
    // from these fields.
    quality = level;
    width = layerWidth;
    height = layerHeight;
    return Create(level, layerWidth, layerHeight);
}

bool CDeferredLayer::SetQuality(std::uint32_t level)
{
    // If a move from 3 to 1 fails, quality still reads 3, yet a call with 3 must rebuild as well:
    // an override may have released its old targets first, as the SSAO layer does.
    if (level == quality && !rebuildFailed)
        return true;
    rebuildFailed = !Rebuild(level);
    if (rebuildFailed)
        return false;
    quality = level;
    return true;
}

void CDeferredLayer::Run(CGBuffer* gbuffer, CLightPrePassBuffer* lightBuffer, CCamera* camera,
                         CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2)
{
    if (quality == 0)
        return;
    // The saved frame buffer keeps a reference of its own while the pass binds others.
    savedFrameBuffer = rasterizer->GetRenderTarget();
    if (savedFrameBuffer)
        savedFrameBuffer->AddRef();
    hasSavedFrameBuffer = true;

    Apply(gbuffer, lightBuffer, camera, destination, spare1, spare2);

    CFrameBuffer* saved = savedFrameBuffer;
    savedFrameBuffer = nullptr;
    hasSavedFrameBuffer = false;
    // Rebound before the reference is dropped, so the frame buffer cannot disappear in between.
    // Null is passed on too, since it stands for the back buffer.
    rasterizer->SetRenderTarget(saved);
    if (saved)
        saved->Release();
}

// On failure the handles acquired so far stay in the fields, and the next LoadShaders or the
// destructor releases them.
bool CDeferredLayer::LoadShaders(const char* vertexPath, const char* pixelPath)
{
    ReleaseShaders();
    vertexShader = rasterizer->GetVertexShaderManager()->Acquire(vertexPath, 0);
    if (vertexShader == -1)
        return false;
    for (std::uint32_t level = 0; level < kQualityCount; ++level) {
        pixelShaders[level] = rasterizer->GetPixelShaderManager()->Acquire(
            pixelPath, static_cast<std::int32_t>(QualityToShaderFlag(level)));
        if (pixelShaders[level] == -1)
            return false;
    }
    return true;
}

void CDeferredLayer::ReleaseShaders()
{
    if (vertexShader != -1) {
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        vertexShader = -1;
    }
    for (std::int32_t& shader : pixelShaders) {
        if (shader != -1) {
            rasterizer->GetPixelShaderManager()->Release(shader);
            shader = -1;
        }
    }
}

std::int32_t CDeferredLayer::GetPixelShader() const { return GetPixelShader(quality); }

CDeferredLayer::CStencilSelection::CStencilSelection(CRasterizerStateCache* stateCache)
    : cache(stateCache), state(stateCache, SStencilOps{0, 0, 0, kCompareNotEqual})
{
    // Read before either is changed. With reference 0 and mask 0x7C, a stencil value of 0x04
    // passes, while 0x83 is masked to 0 and fails.
    savedRef = cache->GetStencilRef();
    savedMask = cache->GetStencilMask();
    state.Apply();
    cache->SetStencilRef(0);
    cache->SetStencilMask(kStencilReadMask);
}

void CDeferredLayer::CStencilSelection::Restore()
{
    if (!active)
        return;
    // Lets the destructor follow an explicit Restore without writing the old values over state set
    // since.
    active = false;
    cache->SetStencilMask(savedMask);
    cache->SetStencilRef(savedRef);
    state.Restore();
}

} // namespace Engine
