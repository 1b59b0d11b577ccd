/*
 * Builds the shared shadow target on demand: Create only records the size, the first
 * GetFrameBuffer makes the texture and then the frame buffer over it, and Release drops both. The
 * recorded size survives Release, so a later GetFrameBuffer builds the target again.
 */
#include "engine/pipeline/lights/LightStandins.h"

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

CShadowMapStandin::~CShadowMapStandin()
{
    Release();
}

bool CShadowMapStandin::Create(std::uint32_t targetWidth, std::uint32_t targetHeight)
{
    Release();
    width = targetWidth;
    height = targetHeight;
    return InitStandin() && rasterizer && rasterizer->GetTextureManager();
}

CFrameBuffer* CShadowMapStandin::GetFrameBuffer()
{
    if (frameBuffer)
        return frameBuffer;
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures || width == 0 || height == 0)
        return nullptr;
    // A texture left by a call whose frame buffer could not be made is reused here instead of
    // created twice.
    if (texture == -1)
        texture = textures->CreateTexture("FULL_SHADOW_MAP", width, height, TEXFMT_A8R8G8B8, kTextureRenderTarget);
    if (texture != -1)
        frameBuffer = rasterizer->CreateFrameBuffer(texture, -1, -1, -1, -1);
    return frameBuffer;
}

void CShadowMapStandin::Release()
{
    // The frame buffer goes before the texture under it.
    if (frameBuffer) {
        frameBuffer->Release();
        frameBuffer = nullptr;
    }
    if (texture != -1) {
        if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
            textures->Release(texture);
        texture = -1;
    }
}

} // namespace Engine
