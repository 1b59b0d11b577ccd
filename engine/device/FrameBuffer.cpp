/*
 * Checks a set of texture handles and takes one texture-manager reference for each it stores,
 * which ReleaseTargets later gives back. The first stored target fixes the size that the others
 * must match.
 */
#include "engine/device/FrameBuffer.h"

#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

bool CFrameBuffer::AddTarget(std::int32_t handle, bool depth, std::int32_t& slot)
{
    // An unused slot counts as success, so gaps between colour targets are allowed.
    if (handle == -1)
        return true;
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    CTexture* texture = textures ? textures->GetResource(handle) : nullptr;
    if (!texture || texture->IsCube() || !(texture->GetUsage() & kTextureRenderTarget))
        return false;
    if (depth && !IsDepthFormat(texture->GetFormat()))
        return false;
    // Must be worked out before the slot is written below, or no target would ever count as first.
    // If color0 is 1280 x 720, a depth target of 640 x 360 fails.
    const bool first = colorTargets[0] == -1 && colorTargets[1] == -1 && colorTargets[2] == -1 &&
                       colorTargets[3] == -1 && depthTarget == -1;
    if (first) {
        width = texture->GetWidth();
        height = texture->GetHeight();
    } else if (texture->GetWidth() != width || texture->GetHeight() != height) {
        return false;
    }
    slot = handle;
    textures->AddRef(handle);
    return true;
}

bool CFrameBuffer::SetTargets(std::int32_t color0, std::int32_t color1, std::int32_t color2, std::int32_t color3,
                              std::int32_t depth)
{
    const std::int32_t colors[kFrameBufferColorTargets] = {color0, color1, color2, color3};
    for (std::uint32_t i = 0; i < kFrameBufferColorTargets; ++i)
        if (!AddTarget(colors[i], false, colorTargets[i]))
            return false;
    if (!AddTarget(depth, true, depthTarget))
        return false;
    // With five -1 handles each AddTarget succeeds, so the empty set is refused here.
    return color0 != -1 || color1 != -1 || color2 != -1 || color3 != -1 || depth != -1;
}

void CFrameBuffer::ReleaseTargets()
{
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    for (std::int32_t& handle : colorTargets) {
        if (handle != -1 && textures)
            textures->Release(handle);
        handle = -1;
    }
    if (depthTarget != -1 && textures)
        textures->Release(depthTarget);
    depthTarget = -1;
    // Clears the size along with the handles, whether or not a manager was there to take them.
    width = height = 0;
}

} // namespace Engine
