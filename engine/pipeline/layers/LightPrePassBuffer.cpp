/*
 * Owns the textures that the deferred lights are added into, and switches the render target around
 * the lighting. Init and SetQuality build the textures and their frame buffers for a level,
 * releasing the old ones first. Bind then remembers the current frame buffer and clears the light
 * target to zero, and Unbind returns to the remembered one.
 */
#include "engine/pipeline/layers/LightPrePassBuffer.h"

#include "core/math/Color.h"
#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

namespace {

// Indexed by level. The 8-bit formats stop at 1.0, so two lights of 0.8 store 1.0, while the
// 16-bit float formats keep 1.6.
constexpr std::uint32_t kTargetFormats[4] = {TEXFMT_A8R8G8B8, TEXFMT_A8R8G8B8, TEXFMT_A16B16G16R16F,
                                             TEXFMT_A16B16G16R16F};
constexpr std::uint32_t kTargetUsage = kTextureRenderTarget | kTextureBackBufferRatio;
constexpr std::uint32_t kTargetMemory = 3;

} // namespace

CLightPrePassBuffer::~CLightPrePassBuffer() { Shutdown(); }

std::uint32_t CLightPrePassBuffer::GetTargetFormat(std::uint32_t level)
{
    return kTargetFormats[level < kMaxQuality ? level : kMaxQuality];
}

bool CLightPrePassBuffer::Init(std::uint32_t level, std::int32_t depth)
{
    Release();
    initialised = false;
    quality = level;
    initialised = CreateTargets(level, depth);
    return initialised;
}

bool CLightPrePassBuffer::SetQuality(std::uint32_t level, std::int32_t depth)
{
    // Only a level whose targets were all made is current: after a failed
    // change the old level is stored but its targets are gone, and what the
    // failed attempt left is of the other level.
    if (level == quality && targetsComplete)
        return true;
    Release();
    if (!CreateTargets(level, depth))
        return false;
    quality = level;
    return true;
}

bool CLightPrePassBuffer::CreateTargets(std::uint32_t level, std::int32_t depth)
{
    Release();
    targetsComplete = BuildTargets(level, depth);
    return targetsComplete;
}

// Returns at the first failure and leaves what was made in the fields, where the next Release
// finds it.
bool CLightPrePassBuffer::BuildTargets(std::uint32_t level, std::int32_t depth)
{
    CTextureManager* textures = rasterizer->GetTextureManager();
    const std::uint32_t width = rasterizer->GetWidth();
    const std::uint32_t height = rasterizer->GetHeight();
    const std::uint32_t format = GetTargetFormat(level);

    firstTarget = textures->CreateTexture("LIGHT_PRE_PASS_1_RT", width, height, format, kTargetUsage, kTargetMemory);
    if (firstTarget == -1)
        return false;
    single = rasterizer->CreateFrameBuffer(firstTarget, -1, -1, -1, depth);
    if (!single)
        return false;
    textures->SetAddressMode(firstTarget, 0, 0);
    textures->SetFilter(firstTarget, 0, 0);
    if (level < kMaxQuality)
        return true;

    secondTarget = textures->CreateTexture("LIGHT_PRE_PASS_2_RT", width, height, format, kTargetUsage, kTargetMemory);
    if (secondTarget == -1)
        return false;
    // Shares the first texture with the single frame buffer, so a pass that draws into the single
    // one adds to the same light.
    dual = rasterizer->CreateFrameBuffer(firstTarget, secondTarget, -1, -1, depth);
    if (!dual)
        return false;
    textures->SetAddressMode(secondTarget, 0, 0);
    textures->SetFilter(secondTarget, 0, 0);
    return true;
}

void CLightPrePassBuffer::Bind()
{
    CFrameBuffer* target = quality >= kMaxQuality ? dual : single;
    // Without targets a null binding would be the back buffer, which must
    // not be cleared and lit.
    if (!target)
        return;
    CFrameBuffer* current = rasterizer->GetRenderTarget();
    // Referenced before ForgetBound drops the older one, since both may be the same frame buffer.
    if (current)
        current->AddRef();
    ForgetBound();
    bound = current;
    // Kept apart from the pointer because a null frame buffer is a valid one to return to: the
    // back buffer.
    isBound = true;
    rasterizer->SetRenderTarget(target);
    rasterizer->Clear(CColor(0.0f, 0.0f, 0.0f, 0.0f), true, false, false);
}

void CLightPrePassBuffer::Unbind()
{
    if (!isBound)
        return;
    // Rebinding comes first, while the reference taken in Bind still keeps the frame buffer alive.
    rasterizer->SetRenderTarget(bound);
    ForgetBound();
}

void CLightPrePassBuffer::ForgetBound()
{
    if (bound) {
        bound->Release();
        bound = nullptr;
    }
    isBound = false;
}

// Can be called repeatedly, as Init does through CreateTargets, because every handle is reset. The
// frame buffer remembered by Bind is left alone, so Unbind still works after a quality change.
void CLightPrePassBuffer::Release()
{
    targetsComplete = false;
    for (CFrameBuffer** frameBuffer : {&single, &dual}) {
        if (*frameBuffer) {
            (*frameBuffer)->Release();
            *frameBuffer = nullptr;
        }
    }
    CTextureManager* textures = rasterizer->GetTextureManager();
    for (std::int32_t* handle : {&firstTarget, &secondTarget}) {
        if (*handle != -1) {
            textures->Release(*handle);
            *handle = -1;
        }
    }
}

void CLightPrePassBuffer::Shutdown()
{
    Release();
    // Drops the remembered frame buffer without binding it again, so a later Unbind does nothing.
    ForgetBound();
    initialised = false;
}

} // namespace Engine
