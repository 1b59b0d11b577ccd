/*
 * Owns the deferred render targets and the frame buffers that combine them in different attachment
 * orders for geometry, decals and forward drawing. Init builds everything and sets ready last; the
 * clear, decal and downsample methods do nothing until then. Clearing and decals share one saved
 * target: the clears leave their own target bound until RestoreTarget, and BeginDecals has to be
 * matched by EndDecals. A second save replaces the first, so the two uses cannot be nested.
 */
#include "engine/pipeline/renderer/GBuffer.h"

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"

#include <new>

namespace Engine {

namespace {

// Vertex registers of the clear shaders.
constexpr std::uint32_t kRegClearProjection = 70;
// A 4x4 matrix fills four registers, so the projection takes 70 to 73, this one 74 to 77, and the
// far plane follows at 78.
constexpr std::uint32_t kRegClearReprojection = 74;
constexpr std::uint32_t kRegClearFar = 78;

constexpr std::uint32_t kTargetUsage = kTextureRenderTarget | kTextureBackBufferRatio;
constexpr std::uint32_t kTargetMemory = 3;

// Red and green; red, green and blue.
constexpr std::uint32_t kMaskRedGreen = 12;
// 14 is 12 plus the blue bit 2; bit 1 stays off, which keeps alpha from being written.
constexpr std::uint32_t kMaskColor = 14;

template <typename T> void Delete(T*& object)
{
    delete object;
    object = nullptr;
}

void ReleaseFrameBuffer(CFrameBuffer*& frameBuffer)
{
    if (frameBuffer) {
        frameBuffer->Release();
        frameBuffer = nullptr;
    }
}

// Clears the translation, which these matrices keep in column 3, so that the result turns
// directions without moving them.
CMatrix44 RotationPart(const CMatrix44& matrix)
{
    CMatrix44 rotation = matrix;
    rotation(0, 3) = 0.0f;
    rotation(1, 3) = 0.0f;
    rotation(2, 3) = 0.0f;
    return rotation;
}

} // namespace

CGBuffer::~CGBuffer() { Release(); }

// The caller keeps ownership of full and depthTexture: they are attached to frame buffers here,
// but ReleaseTargets does not release them. After a failure ready stays false and the parts
// already made wait for the next Release.
bool CGBuffer::Init(std::int32_t full, std::int32_t depthTexture)
{
    Release();
    ready = false;
    if (!CreateTargets(full, depthTexture))
        return false;

    CVertexShaderManager* vertexShaders = rasterizer->GetVertexShaderManager();
    CPixelShaderManager* pixelShaders = rasterizer->GetPixelShaderManager();
    clearVertexShader = vertexShaders->Acquire("Shaders/ClearGBuffer.vs", 0);
    clearPixelShader = pixelShaders->Acquire("Shaders/ClearGBuffer.ps", 0);
    depthClearPixelShader = pixelShaders->Acquire("Shaders/ClearGBufferZ.ps", 0);
    if (clearVertexShader == -1 || clearPixelShader == -1 || depthClearPixelShader == -1)
        return false;

    depthDownSample = new (std::nothrow) CDownSampleDepthFilter(rasterizer);
    if (!depthDownSample || !depthDownSample->Create())
        return false;
    downSample = new (std::nothrow) CDownSampleFilter(rasterizer);
    if (!downSample || !downSample->Create())
        return false;
    copy = new (std::nothrow) CCopyFilter(rasterizer);
    if (!copy || !copy->Create())
        return false;

    // Set only once the targets, shaders and filters all exist, so methods that check it use them
    // without null checks.
    ready = true;
    return true;
}

// Works on a partly built object, since each handle and pointer is tested and then reset. It also
// drops the reference on a saved target that was never replaced.
void CGBuffer::Release()
{
    Delete(depthDownSample);
    Delete(downSample);
    Delete(copy);
    if (clearVertexShader != -1) {
        rasterizer->GetVertexShaderManager()->Release(clearVertexShader);
        clearVertexShader = -1;
    }
    CPixelShaderManager* pixelShaders = rasterizer->GetPixelShaderManager();
    for (std::int32_t* shader : {&clearPixelShader, &depthClearPixelShader}) {
        if (*shader != -1) {
            pixelShaders->Release(*shader);
            *shader = -1;
        }
    }
    ReleaseTargets();
    ForgetSavedTarget();
    ready = false;
}

bool CGBuffer::CreateTargets(std::int32_t full, std::int32_t depthTexture)
{
    CTextureManager* textures = rasterizer->GetTextureManager();
    const std::uint32_t w = rasterizer->GetWidth();
    const std::uint32_t h = rasterizer->GetHeight();
    // The handle is a reference to the member, so the creation loop below fills albedo, normal and
    // the others directly.
    struct STarget {
        std::int32_t& handle;
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t format;
    };
    // The half-size targets round down: a width of 1279 gives 639.
    const STarget targets[] = {
        {albedo, "ALBEDO_RT", w, h, TEXFMT_A8R8G8B8},
        {materialProps, "MATERIAL_PROPS_RT", w, h, TEXFMT_A8R8G8B8},
        {normal, "NORMAL_RT", w, h, TEXFMT_G16R16F},
        {spareNormal, "NORMAL_TMP_RT", w, h, TEXFMT_G16R16F},
        {depth, "DEPTH_RT", w, h, TEXFMT_R32F},
        {halfDepth, "DOWNSAMPLED_DEPTH_RT", w >> 1, h >> 1, TEXFMT_R32F},
        {halfNormal, "DOWNSAMPLED_NORMAL_RT", w >> 1, h >> 1, TEXFMT_G16R16F},
    };
    for (const STarget& target : targets) {
        target.handle = textures->CreateTexture(target.name, target.width, target.height, target.format, kTargetUsage,
                                                kTargetMemory);
        if (target.handle == -1)
            return false;
    }

    // The argument order fixes which shader output reaches which texture. Material properties sit
    // in slot 1 here, in slot 2 of albedoNormalMaterial and in slot 0 of materialNormal, and the
    // decal write masks depend on those positions.
    fill = rasterizer->CreateFrameBuffer(albedo, materialProps, normal, depth, depthTexture);
    albedoOnly = rasterizer->CreateFrameBuffer(albedo, -1, -1, -1, depthTexture);
    albedoNormal = rasterizer->CreateFrameBuffer(albedo, normal, -1, -1, depthTexture);
    albedoNormalMaterial = rasterizer->CreateFrameBuffer(albedo, normal, materialProps, -1, depthTexture);
    materialOnly = rasterizer->CreateFrameBuffer(materialProps, -1, -1, -1, depthTexture);
    materialNormal = rasterizer->CreateFrameBuffer(materialProps, normal, -1, -1, depthTexture);
    depthOnly = rasterizer->CreateFrameBuffer(depth, -1, -1, -1, -1);
    // Forward drawing writes its colour to full and its depth to slot 1, leaving the normals and
    // material properties untouched.
    forward = rasterizer->CreateFrameBuffer(full, depth, -1, -1, depthTexture);
    spareNormalTarget = rasterizer->CreateFrameBuffer(spareNormal, -1, -1, -1, -1);
    halfDepthTarget = rasterizer->CreateFrameBuffer(halfDepth, -1, -1, -1, -1);
    halfNormalTarget = rasterizer->CreateFrameBuffer(halfNormal, -1, -1, -1, -1);
    // The results are checked together after the last creation; ReleaseTargets skips the null ones
    // if this fails.
    for (const CFrameBuffer* frameBuffer : {fill, albedoOnly, albedoNormal, albedoNormalMaterial, materialOnly,
                                            materialNormal, depthOnly, forward, spareNormalTarget, halfDepthTarget,
                                            halfNormalTarget}) {
        if (!frameBuffer)
            return false;
    }

    for (const STarget& target : targets) {
        textures->SetAddressMode(target.handle, 0, 0);
        textures->SetFilter(target.handle, 0, 0);
    }
    return true;
}

// Frame buffers go first, because they were created on the textures released after them.
void CGBuffer::ReleaseTargets()
{
    for (CFrameBuffer** frameBuffer : {&fill, &albedoOnly, &albedoNormal, &albedoNormalMaterial, &materialOnly,
                                       &materialNormal, &depthOnly, &forward, &spareNormalTarget, &halfDepthTarget,
                                       &halfNormalTarget})
        ReleaseFrameBuffer(*frameBuffer);
    CTextureManager* textures = rasterizer->GetTextureManager();
    for (std::int32_t* handle : {&albedo, &materialProps, &normal, &depth, &spareNormal, &halfDepth, &halfNormal}) {
        if (*handle != -1) {
            textures->Release(*handle);
            *handle = -1;
        }
    }
}

// Takes a direction in the current view to world space, into the previous view and then to the
// previous clip space. Only the turning of the camera counts, as for a background infinitely far
// away. If the camera has not turned, the two rotations cancel and the result is
// previousProjection.
CMatrix44 CGBuffer::ComputeDirectionReprojection(const CMatrix44& previousProjection, const CMatrix44& previousView,
                                                 const CMatrix44& view)
{
    const CMatrix44 rotation = RotationPart(view);
    CMatrix44 inverse;
    // A degenerate view has no inverse; its transpose is the inverse of its rotation.
    if (!rotation.Inverse(inverse))
        rotation.Transpose(inverse);
    return previousProjection * RotationPart(previousView) * inverse;
}

void CGBuffer::SaveTarget()
{
    CFrameBuffer* bound = rasterizer->GetRenderTarget();
    if (bound)
        bound->AddRef();
    // The new reference is taken before the old one is dropped: if the bound target is the one
    // already saved, releasing first could destroy it.
    ForgetSavedTarget();
    savedFrameBuffer = bound;
}

void CGBuffer::ForgetSavedTarget()
{
    if (savedFrameBuffer) {
        savedFrameBuffer->Release();
        savedFrameBuffer = nullptr;
    }
}

// Leaves target bound for the geometry that follows; the previous one comes back through
// RestoreTarget. The saving has to precede the binding, or target itself would be saved.
void CGBuffer::Clear(CFrameBuffer* target, std::int32_t pixelShader, CCamera& camera)
{
    SaveTarget();
    // Bound first: the camera's aspect ratio and projection are those of the target's viewport.
    rasterizer->SetRenderTarget(target);
    const float aspect = camera.ComputeAspectRatio();
    const float farPlane = camera.GetFarPlane();
    rasterizer->SetVertexShader(clearVertexShader);
    rasterizer->SetPixelShader(pixelShader);
    rasterizer->SetVSConstantMatrix(kRegClearProjection, camera.GetProjectionMatrix());
    rasterizer->SetVSConstantMatrix(kRegClearReprojection,
                                    ComputeDirectionReprojection(camera.GetPreviousProjectionMatrix(),
                                                                 camera.GetPreviousViewMatrix(),
                                                                 camera.GetViewMatrix()));
    // Register 78 carries the far plane in x, the same value that sizes the quad.
    rasterizer->SetVSConstant(kRegClearFar, farPlane, 0.0f, 0.0f, 0.0f);
    rasterizer->DrawFullScreenQuad(camera.GetFieldOfView(), aspect, farPlane);
}

void CGBuffer::ClearDeferred(CCamera& camera)
{
    if (!ready)
        return;
    Clear(fill, clearPixelShader, camera);
}

void CGBuffer::ClearForward(CCamera& camera)
{
    if (!ready)
        return;
    Clear(depthOnly, depthClearPixelShader, camera);
    // Forward geometry writes colour and depth only, yet edge smoothing reads
    // the normals and motion blur the velocity: without this they would see
    // whatever an earlier deferred frame (or the allocation) left. A normal
    // facing the camera (octahedral (1, 1)) and no motion (0.5, 0.5).
    rasterizer->SetRenderTarget(materialNormal);
    rasterizer->Clear(CColor(1.0f, 1.0f, 0.5f, 0.5f), true, false, false);
    // Clear saved the caller's target before these bindings, so RestoreTarget still returns to it
    // and not to depthOnly.
    rasterizer->SetRenderTarget(forward);
}

// Keeps the saved reference, so it can be called again until another save or Release replaces it.
void CGBuffer::RestoreTarget() { rasterizer->SetRenderTarget(savedFrameBuffer); }

// Has to be paired with EndDecals, which puts back the target and the write masks recorded here.
// Quality 0 and 1 write albedo only, 2 adds normals, and 3 or more adds material properties.
void CGBuffer::BeginDecals(std::uint32_t quality)
{
    if (!ready)
        return;
    // From quality 2 on the normals become a render target, so their state before the decals is
    // copied to a separate texture.
    if (quality > 1)
        copy->Run(normal, spareNormalTarget);
    for (std::uint32_t target = 0; target < 3; ++target)
        savedColorWriteMasks[target] = rasterizer->GetColorWriteMask(target);
    SaveTarget();
    if (quality < 2) {
        rasterizer->SetRenderTarget(albedoOnly);
    } else if (quality == 2) {
        rasterizer->SetRenderTarget(albedoNormal);
    } else {
        rasterizer->SetRenderTarget(albedoNormalMaterial);
        // Slot 2 holds the material properties. Their blue and alpha, where ClearForward puts the
        // neutral velocity, are left alone.
        rasterizer->SetColorWriteMask(2, kMaskRedGreen);
    }
    // The albedo's alpha stays as the geometry wrote it.
    rasterizer->SetColorWriteMask(0, kMaskColor);
}

// Switches the target between BeginDecals and EndDecals without saving again, so the saved target
// stays the caller's.
void CGBuffer::BindForDecals(std::uint32_t quality)
{
    if (!ready)
        return;
    rasterizer->SetRenderTarget(quality < 2 ? materialOnly : materialNormal);
    // Slot 0 now holds material properties instead of albedo, so its mask narrows from colour to
    // red and green.
    rasterizer->SetColorWriteMask(0, kMaskRedGreen);
}

void CGBuffer::EndDecals()
{
    if (!ready)
        return;
    rasterizer->SetRenderTarget(savedFrameBuffer);
    // Counts 2, 1, 0: the test sees the value before the decrement, so the unsigned counter never
    // indexes below zero.
    for (std::uint32_t target = 3; target-- > 0;)
        rasterizer->SetColorWriteMask(target, savedColorWriteMasks[target]);
}

// Expects depth and normals to be filled already, as it reads both at full size and writes the
// half-size pair.
void CGBuffer::DownSample()
{
    if (!ready)
        return;
    depthDownSample->Run(depth, halfDepthTarget);
    downSample->Run(normal, halfNormalTarget);
}

void CGBuffer::DownSampleDepth()
{
    if (ready)
        depthDownSample->Run(depth, halfDepthTarget);
}

} // namespace Engine
