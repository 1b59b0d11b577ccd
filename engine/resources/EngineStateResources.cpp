/*
 * Looks up what lies behind a binding and moves its reference count. Each call fetches the manager
 * from the rasterizer afresh and caches nothing, so a null rasterizer or manager yields false,
 * ShaderId::None or no count change. Resolving takes no reference: the add and release calls do
 * that separately, and the caller has to pair them for the same handle or frame buffer.
 */
#include "engine/resources/EngineStateResources.h"

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"

namespace Engine {

using Platform::Gfx::EShaderStage;
using Platform::Gfx::ShaderId;
using Platform::Gfx::SurfaceId;

// Copies the texture's present sampling state, size and surfaces into out. When the handle finds
// no texture, out stays as it was, so its contents count only after a true result.
bool CEngineStateResources::ResolveTexture(std::int32_t handle, SStateCacheTexture& out)
{
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    const CTexture* texture = textures ? textures->GetResource(handle) : nullptr;
    if (!texture)
        return false;
    out.texture = texture->GetDeviceTexture();
    out.minKind = texture->GetMinFilter();
    out.magKind = texture->GetMagFilter();
    out.addressU = texture->GetAddressU();
    out.addressV = texture->GetAddressV();
    out.addressW = texture->GetAddressW();
    out.width = texture->GetWidth();
    out.height = texture->GetHeight();
    out.depthSurface = texture->GetDepthSurface();
    out.colorSurface = texture->GetColorSurface();
    // A depth texture given as a colour target (shadow maps) draws depth only.
    if (out.colorSurface == SurfaceId::None && IsDepthFormat(texture->GetFormat()))
        out.colorSurface = out.depthSurface;
    return true;
}

void CEngineStateResources::AddTextureRef(std::int32_t handle)
{
    if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
        textures->AddRef(handle);
}

void CEngineStateResources::ReleaseTexture(std::int32_t handle)
{
    if (CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr)
        textures->Release(handle);
}

// Returns the common interface, which is enough for counting. Every stage other than Vertex goes
// to the pixel shader manager, the same split ResolveShader makes.
IResourceManager* CEngineStateResources::GetShaderManager(EShaderStage stage) const
{
    if (!rasterizer)
        return nullptr;
    if (stage == EShaderStage::Vertex)
        return rasterizer->GetVertexShaderManager();
    return rasterizer->GetPixelShaderManager();
}

// Needs the typed managers, since GetResource belongs to them. A handle has meaning only together
// with its stage: the two stages are looked up in separate managers.
ShaderId CEngineStateResources::ResolveShader(EShaderStage stage, std::int32_t handle)
{
    const CShader* shader = nullptr;
    if (rasterizer && stage == EShaderStage::Vertex) {
        if (CVertexShaderManager* shaders = rasterizer->GetVertexShaderManager())
            shader = shaders->GetResource(handle);
    } else if (rasterizer) {
        if (CPixelShaderManager* shaders = rasterizer->GetPixelShaderManager())
            shader = shaders->GetResource(handle);
    }
    return shader ? shader->GetDeviceShader() : ShaderId::None;
}

void CEngineStateResources::AddShaderRef(EShaderStage stage, std::int32_t handle)
{
    if (IResourceManager* shaders = GetShaderManager(stage))
        shaders->AddRef(handle);
}

void CEngineStateResources::ReleaseShader(EShaderStage stage, std::int32_t handle)
{
    if (IResourceManager* shaders = GetShaderManager(stage))
        shaders->Release(handle);
}

// Writes every colour slot, so none keeps a value from an earlier frame buffer. Null returns false
// with out untouched.
bool CEngineStateResources::GetFrameBufferTargets(const CFrameBuffer* frameBuffer, SStateCacheTargets& out)
{
    if (!frameBuffer)
        return false;
    for (std::uint32_t i = 0; i < kFrameBufferColorTargets; ++i)
        out.color[i] = frameBuffer->GetColorTarget(i);
    out.depth = frameBuffer->GetDepthTarget();
    return true;
}

// The frame buffer counts its own references, so no manager is involved; null is accepted and
// ignored.
void CEngineStateResources::AddFrameBufferRef(CFrameBuffer* frameBuffer)
{
    if (frameBuffer)
        frameBuffer->AddRef();
}

void CEngineStateResources::ReleaseFrameBuffer(CFrameBuffer* frameBuffer)
{
    if (frameBuffer)
        frameBuffer->Release();
}

} // namespace Engine
