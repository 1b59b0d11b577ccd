/*
 * Keeps a copy of the device's render states, samplers and bindings, so that a request equal to
 * the copy can be skipped, and translates the engine's numeric codes to device values on the way.
 * References to textures, shaders and frame buffers go through resources, while vertex and index
 * buffers count their own. The draws check the cached bindings before they reach the device. Where
 * device and cache may differ, streamsInvalid, targetsInvalid or a cleared scissorRectSent forces
 * the next request through. SetDefaultStates sends its states without comparing them first.
 */
#include "engine/device/RasterizerStateCache.h"

#include "engine/device/Buffers.h"
#include "engine/device/VertexFormat.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Engine {

namespace Gfx = Platform::Gfx;
using Gfx::ERenderState;

// A code without a case of its own falls back to a triangle list, so an unexpected value from data
// still gives a valid device primitive.
Gfx::EPrimitive ToDevicePrimitive(std::uint32_t code)
{
    switch (code) {
    case PRIM_TRIANGLE_STRIP: return Gfx::EPrimitive::TriangleStrip;
    case PRIM_TRIANGLE_FAN: return Gfx::EPrimitive::TriangleFan;
    case PRIM_LINE_LIST: return Gfx::EPrimitive::LineList;
    case PRIM_LINE_STRIP: return Gfx::EPrimitive::LineStrip;
    case PRIM_POINT_LIST: return Gfx::EPrimitive::PointList;
    default: return Gfx::EPrimitive::TriangleList;
    }
}

// Zero marks the strips and the fan, whose vertices are shared between primitives. A caller must
// handle those before dividing by the result, as GetPrimitiveCountForVertices does.
std::uint32_t GetVerticesPerPrimitive(std::uint32_t code)
{
    switch (code) {
    case PRIM_QUAD: return 4;
    case PRIM_TRIANGLE_LIST: return 3;
    case PRIM_LINE_LIST: return 2;
    case PRIM_POINT_LIST: return 1;
    case PRIM_TRIANGLE_STRIP:
    case PRIM_TRIANGLE_FAN:
    case PRIM_LINE_STRIP: return 0;
    default: return 3; // drawn as a triangle list
    }
}

// Strips and fans spend two vertices before the first triangle, a line strip one, so 5 strip
// vertices give 3 triangles. Too few vertices give 0 instead of wrapping below zero. Lists divide
// and drop the remainder: 7 triangle-list vertices give 2 triangles.
std::uint32_t GetPrimitiveCountForVertices(std::uint32_t code, std::uint32_t n)
{
    switch (code) {
    case PRIM_TRIANGLE_STRIP:
    case PRIM_TRIANGLE_FAN: return n >= 2 ? n - 2 : 0;
    case PRIM_LINE_STRIP: return n >= 1 ? n - 1 : 0;
    default: return n / GetVerticesPerPrimitive(code);
    }
}

// Codes 0 to 7 are cast straight across, so the enumerators of ECompare must keep the same
// numbering as the engine codes. Larger codes become LessEqual, the same test that
// SetDefaultStates sends.
Gfx::ECompare ToDeviceCompare(std::uint32_t code)
{
    return code <= 7 ? static_cast<Gfx::ECompare>(code) : Gfx::ECompare::LessEqual;
}

// This relies on matching numbering in the same way as ToDeviceCompare; a code above 7 leaves the
// stencil value alone.
Gfx::EStencilOp ToDeviceStencilOp(std::uint32_t code)
{
    return code <= 7 ? static_cast<Gfx::EStencilOp>(code) : Gfx::EStencilOp::Keep;
}

// Codes 2 and 3 read the destination colour here but the source colour in ToDeviceDestBlend, so
// the two tables cannot be merged. Code 1 and unknown codes give One, which together with the
// other table's fallback of Zero means plain overwriting.
Gfx::EBlend ToDeviceSourceBlend(std::uint32_t code)
{
    switch (code) {
    case 0: return Gfx::EBlend::Zero;
    case 2: return Gfx::EBlend::DestColor;
    case 3: return Gfx::EBlend::InvDestColor;
    case 4: return Gfx::EBlend::SrcAlpha;
    case 5: return Gfx::EBlend::InvSrcAlpha;
    case 6: return Gfx::EBlend::DestAlpha;
    case 7: return Gfx::EBlend::InvDestAlpha;
    default: return Gfx::EBlend::One;
    }
}

// Code 0 and unknown codes give Zero. Codes 4 to 7 agree with the source table; only 2 and 3
// differ.
Gfx::EBlend ToDeviceDestBlend(std::uint32_t code)
{
    switch (code) {
    case 1: return Gfx::EBlend::One;
    case 2: return Gfx::EBlend::SrcColor;
    case 3: return Gfx::EBlend::InvSrcColor;
    case 4: return Gfx::EBlend::SrcAlpha;
    case 5: return Gfx::EBlend::InvSrcAlpha;
    case 6: return Gfx::EBlend::DestAlpha;
    case 7: return Gfx::EBlend::InvDestAlpha;
    default: return Gfx::EBlend::Zero;
    }
}

// Only 0 and 1 are tested, so 2 and every larger mode cull counter-clockwise faces.
Gfx::ECull ToDeviceCull(std::uint32_t mode)
{
    return mode == 0 ? Gfx::ECull::None : mode == 1 ? Gfx::ECull::Clockwise : Gfx::ECull::CounterClockwise;
}

// The engine mask runs red, green, blue, alpha from bit 3 down to bit 0, and each bit is moved to
// the device's own flag. A mask of 9 (8 + 1) writes red and alpha only, and 15 writes all four
// channels.
std::uint32_t ToDeviceColorWrite(std::uint32_t mask)
{
    return ((mask & 8) ? Gfx::kColorWriteRed : 0) | ((mask & 4) ? Gfx::kColorWriteGreen : 0) |
           ((mask & 2) ? Gfx::kColorWriteBlue : 0) | ((mask & 1) ? Gfx::kColorWriteAlpha : 0);
}

// One kind carries both the filter within a level and the filter between levels; this extracts the
// first. Kind 3, for example, is Linear here and Point in ToDeviceMipFilter.
Gfx::ETextureFilter ToDeviceFilter(std::uint32_t kind)
{
    switch (kind) {
    case 0:
    case 2:
    case 4: return Gfx::ETextureFilter::Point;
    case 6:
    case 7:
    case 8: return Gfx::ETextureFilter::Anisotropic;
    default: return Gfx::ETextureFilter::Linear;
    }
}

// The second half of the kind: 0, 1 and 6 use no mip levels, 2, 3 and 7 pick the nearest level,
// and the rest blend between levels. Kind 8 is therefore anisotropic with linear mips.
Gfx::ETextureFilter ToDeviceMipFilter(std::uint32_t kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 6: return Gfx::ETextureFilter::None;
    case 2:
    case 3:
    case 7: return Gfx::ETextureFilter::Point;
    default: return Gfx::ETextureFilter::Linear;
    }
}

// Code 0 clamps and 2 mirrors; 1 and anything unknown wrap.
Gfx::ETextureAddress ToDeviceAddress(std::uint32_t code)
{
    return code == 0 ? Gfx::ETextureAddress::Clamp
                     : code == 2 ? Gfx::ETextureAddress::Mirror : Gfx::ETextureAddress::Wrap;
}

CRasterizerStateCache::CRasterizerStateCache(CRasterizer* owner) : owner(owner) {}

// UnbindAll calls into both the device and resources, so each must still be alive here or have
// been set to null beforehand.
CRasterizerStateCache::~CRasterizerStateCache()
{
    UnbindAll();
    DeleteDeclarations();
    ReleaseDefaultSurfaces();
}

// The query and the surfaces belong to the old device, so they are released through it before the
// pointer changes. Setting the same device again keeps them.
void CRasterizerStateCache::SetDevice(Gfx::IDevice* newDevice)
{
    if (newDevice == device)
        return;
    ReleaseDefaultSurfaces();
    device = newDevice;
}

// Each id is reset to None as it is released, so a second call does nothing and the next use
// fetches or creates the object again.
void CRasterizerStateCache::ReleaseDefaultSurfaces()
{
    if (!device)
        return;
    if (syncQuery != Gfx::QueryId::None)
        device->ReleaseQuery(std::exchange(syncQuery, Gfx::QueryId::None));
    if (defaultColor != Gfx::SurfaceId::None)
        device->ReleaseSurface(std::exchange(defaultColor, Gfx::SurfaceId::None));
    if (defaultDepth != Gfx::SurfaceId::None)
        device->ReleaseSurface(std::exchange(defaultDepth, Gfx::SurfaceId::None));
}

// Unlike SetTargetViewport, this makes no device call. The target size follows the screen size,
// and the screen projection is marked stale because it depends on that size.
void CRasterizerStateCache::SetScreenSize(std::uint32_t width, std::uint32_t height)
{
    screenWidth = width;
    screenHeight = height;
    targetWidth = width;
    targetHeight = height;
    screenProjectionValid = false;
}

// Waits on the calling thread until the device has worked through the commands issued before the
// query.
void CRasterizerStateCache::ForceSync()
{
    if (!device)
        return;
    // The query is created on first use and kept for later calls until ReleaseDefaultSurfaces
    // drops it.
    if (syncQuery == Gfx::QueryId::None)
        syncQuery = device->CreateEventQuery();
    // Without a query, or when issuing it fails, there is nothing to wait for, and entering the
    // loop could wait on a result that never comes.
    if (syncQuery == Gfx::QueryId::None || !device->IssueQuery(syncQuery))
        return;
    // Only NotReady keeps the loop going, so an error result ends the wait just as completion
    // does.
    while (device->GetQueryData(syncQuery, true) == Gfx::EResult::NotReady) {
    }
}

// The size is stored and the projection marked stale even without a device, so the cached target
// size stays usable by other methods.
void CRasterizerStateCache::SetTargetViewport(std::uint32_t width, std::uint32_t height)
{
    targetWidth = width;
    targetHeight = height;
    screenProjectionValid = false;
    if (device) {
        Gfx::SViewport viewport;
        viewport.width = width;
        viewport.height = height;
        device->SetViewport(viewport);
    }
}

// Whatever is bound at slot 0 on the first call is remembered as the default, so that call must
// come while the device's own colour target is still bound. CRasterizer overrides this getter and
// the depth one with surfaces it keeps itself.
Gfx::SurfaceId CRasterizerStateCache::GetDefaultColorSurface() const
{
    if (defaultColor == Gfx::SurfaceId::None && device)
        defaultColor = device->GetRenderTarget(0);
    return defaultColor;
}

// The same rule applies as for the colour surface: the first call must come before another depth
// surface is bound.
Gfx::SurfaceId CRasterizerStateCache::GetDefaultDepthSurface() const
{
    if (defaultDepth == Gfx::SurfaceId::None && device)
        defaultDepth = device->GetDepthStencilSurface();
    return defaultDepth;
}

// Sends without looking at any cached field. A caller that uses it directly must update the
// matching cache itself, or a later cached setter may skip a change that is needed.
void CRasterizerStateCache::SetRenderStateValue(ERenderState state, std::uint32_t value)
{
    if (device)
        device->SetRenderState(state, value);
}

// The caller chooses the four device states, which lets front and back faces share one translation
// from engine codes.
void CRasterizerStateCache::SendStencilOps(const SStencilOps& ops, ERenderState fail, ERenderState depthFail,
                                           ERenderState pass, ERenderState function)
{
    SetRenderStateValue(fail, static_cast<std::uint32_t>(ToDeviceStencilOp(ops.fail)));
    SetRenderStateValue(depthFail, static_cast<std::uint32_t>(ToDeviceStencilOp(ops.depthFail)));
    SetRenderStateValue(pass, static_cast<std::uint32_t>(ToDeviceStencilOp(ops.pass)));
    SetRenderStateValue(function, static_cast<std::uint32_t>(ToDeviceCompare(ops.function)));
}

// Frame defaults ------------------------------------------------------------------

void CRasterizerStateCache::ResetScissorState(std::uint32_t width, std::uint32_t height)
{
    scissorRect = {0, 0, static_cast<std::int32_t>(height), static_cast<std::int32_t>(width)};
    // Only the cache and the switch change; the device keeps its rectangle
    // until the next SetScissorRect, which must therefore not be skipped.
    scissorRectSent = false;
    // The switch is sent without comparing, so the test is off on the device whatever the cached
    // flag said before.
    scissorEnable = false;
    SetRenderStateValue(ERenderState::ScissorTestEnable, 0);
}

// Resets cache and device together, front and back faces alike. The default SStencilOps must stand
// for keep and always, because the cache is filled with it while exactly those values are sent.
void CRasterizerStateCache::ResetStencilState()
{
    stencilEnable = false;
    twoSidedStencil = false;
    stencilFront = SStencilOps();
    stencilBack = SStencilOps();
    stencilRef = 0;
    stencilMask = 255;
    stencilWriteMask = 255;
    const std::uint32_t keep = static_cast<std::uint32_t>(Gfx::EStencilOp::Keep);
    const std::uint32_t always = static_cast<std::uint32_t>(Gfx::ECompare::Always);
    SetRenderStateValue(ERenderState::StencilEnable, 0);
    SetRenderStateValue(ERenderState::TwoSidedStencilMode, 0);
    for (ERenderState state : {ERenderState::StencilFail, ERenderState::StencilZFail, ERenderState::StencilPass,
                               ERenderState::CcwStencilFail, ERenderState::CcwStencilZFail,
                               ERenderState::CcwStencilPass})
        SetRenderStateValue(state, keep);
    SetRenderStateValue(ERenderState::StencilFunc, always);
    SetRenderStateValue(ERenderState::CcwStencilFunc, always);
    SetRenderStateValue(ERenderState::StencilRef, 0);
    SetRenderStateValue(ERenderState::StencilMask, 255);
    SetRenderStateValue(ERenderState::StencilWriteMask, 255);
}

// Sends each state directly instead of through the cached setters, which would skip a value that
// the cache already holds even if the device had lost it.
void CRasterizerStateCache::SetDefaultStates(std::uint32_t maxAnisotropy)
{
    // Forgetting the declaration makes the next SetVertexDeclaration reach the device, and CanDraw
    // refuses draws until then.
    declaration = nullptr;
    ResetScissorState(GetScreenWidth(), GetScreenHeight());
    ResetStencilState();

    SetRenderStateValue(ERenderState::ZEnable, 1);
    SetRenderStateValue(ERenderState::ZWriteEnable, 1);
    SetRenderStateValue(ERenderState::ZFunc, static_cast<std::uint32_t>(Gfx::ECompare::LessEqual));
    SetRenderStateValue(ERenderState::CullMode, static_cast<std::uint32_t>(Gfx::ECull::CounterClockwise));
    SetRenderStateValue(ERenderState::AlphaTestEnable, 0);
    SetRenderStateValue(ERenderState::AlphaFunc, static_cast<std::uint32_t>(Gfx::ECompare::GreaterEqual));
    SetRenderStateValue(ERenderState::AlphaRef, 0);

    const ERenderState writeStates[4] = {ERenderState::ColorWriteEnable, ERenderState::ColorWriteEnable1,
                                         ERenderState::ColorWriteEnable2, ERenderState::ColorWriteEnable3};
    for (std::uint32_t target = 0; target < 4; ++target) {
        SetRenderStateValue(writeStates[target], Gfx::kColorWriteAll);
        // 15 is the engine mask for all four channels, matching the kColorWriteAll just sent.
        colorWriteMasks[target] = 15;
    }

    // The caches below match what was just sent; blending is sent here too,
    // or a blend left on by the last frame would hide behind a cached (1, 0).
    blendSource = 1;
    blendDest = 0;
    SetRenderStateValue(ERenderState::AlphaBlendEnable, 0);
    SetRenderStateValue(ERenderState::SrcBlend, static_cast<std::uint32_t>(Gfx::EBlend::One));
    SetRenderStateValue(ERenderState::DestBlend, static_cast<std::uint32_t>(Gfx::EBlend::Zero));
    depthTest = true;
    depthWrite = true;
    // The caches hold engine codes, not device values: 3 corresponds to the LessEqual sent above,
    // and the cull mode 2 below to CounterClockwise.
    depthFunction = 3;
    cullMode = 2;
    alphaTest = false;
    alphaRef = 0;

    depthBias = 0.0f;
    slopeScaleDepthBias = 0.0f;
    // Render states carry 32-bit integers, so the float travels as its bit pattern and not as a
    // converted number.
    SetRenderStateValue(ERenderState::DepthBias, Gfx::FloatBits(0.0f));
    SetRenderStateValue(ERenderState::SlopeScaleDepthBias, Gfx::FloatBits(0.0f));

    clipPlaneCount = 0;
    SetRenderStateValue(ERenderState::ClipPlaneEnable, 0);

    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        // The cache entry is reset even without a device. Its default kinds and address codes must
        // describe the values sent below, or ApplySamplerState would skip a change that is needed.
        samplers[stage] = SSamplerCache();
        if (!device)
            continue;
        device->SetSamplerState(stage, Gfx::ESamplerState::MagFilter,
                                static_cast<std::uint32_t>(Gfx::ETextureFilter::Linear));
        device->SetSamplerState(stage, Gfx::ESamplerState::MinFilter,
                                static_cast<std::uint32_t>(Gfx::ETextureFilter::Anisotropic));
        device->SetSamplerState(stage, Gfx::ESamplerState::MipFilter,
                                static_cast<std::uint32_t>(Gfx::ETextureFilter::Linear));
        for (Gfx::ESamplerState state :
             {Gfx::ESamplerState::AddressU, Gfx::ESamplerState::AddressV, Gfx::ESamplerState::AddressW})
            device->SetSamplerState(stage, state, static_cast<std::uint32_t>(Gfx::ETextureAddress::Wrap));
        // The anisotropy limit has no cached copy, and ApplySamplerState does not touch it, so
        // this value holds for whatever texture is bound later.
        device->SetSamplerState(stage, Gfx::ESamplerState::MaxAnisotropy, maxAnisotropy);
    }

    texAnims[0] = STexCoordAnim();
    texAnims[0].kind = 0;
    UploadTexCoordAnimation(0, texAnims[0]);
    for (std::uint32_t stage = 1; stage < 8; ++stage)
        texAnims[stage] = STexCoordAnim();

    vsIntConstant = 1;
}

// Drops every reference held for a buffer, shader, texture or frame buffer. It also works without
// a device or resources: the calls are skipped, but the cache is emptied all the same.
void CRasterizerStateCache::UnbindAll()
{
    // No invalid flag is needed for the index buffer. The cache is null afterwards, so any real
    // buffer passed to SetIndexBuffer differs from it and is sent.
    if (indexBuffer)
        std::exchange(indexBuffer, nullptr)->Release();
    // Streams and the frame buffer are forgotten without a device call, so the
    // device still holds them: the next request must reach it even when it
    // equals the emptied cache.
    bool streamsBound = instanceStream != nullptr;
    for (CVertexBuffer*& stream : streams) {
        if (stream) {
            std::exchange(stream, nullptr)->Release();
            streamsBound = true;
        }
    }
    if (instanceStream)
        std::exchange(instanceStream, nullptr)->Release();
    // A flag that is already set stays set, since an earlier mismatch is only settled by the next
    // SetStreamSources.
    streamsInvalid = streamsInvalid || streamsBound;

    // The device lets go of the shader before its reference is dropped, in case that reference was
    // the last one.
    if (device)
        device->SetPixelShader(Gfx::ShaderId::None);
    if (pixelShader != -1 && resources)
        resources->ReleaseShader(Gfx::EShaderStage::Pixel, pixelShader);
    pixelShader = -1;
    if (device)
        device->SetVertexShader(Gfx::ShaderId::None);
    if (vertexShader != -1 && resources)
        resources->ReleaseShader(Gfx::EShaderStage::Vertex, vertexShader);
    vertexShader = -1;

    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        // Stages that are already empty need neither a device call nor a release.
        if (textures[stage] == -1)
            continue;
        if (device)
            device->SetTexture(stage, Gfx::TextureId::None);
        if (resources)
            resources->ReleaseTexture(textures[stage]);
        textures[stage] = -1;
    }

    // Without the flag, a following SetRenderTarget(nullptr) would equal the emptied cache and
    // return early, leaving the old targets bound on the device.
    if (frameBuffer) {
        targetsInvalid = true;
        if (resources)
            resources->ReleaseFrameBuffer(frameBuffer);
    }
    frameBuffer = nullptr;
}

// Render states -------------------------------------------------------------------

void CRasterizerStateCache::SetBlendFunc(std::uint32_t source, std::uint32_t dest)
{
    // The two factors are compared as a pair, and a change in either sends all three states.
    if (source == blendSource && dest == blendDest)
        return;
    blendSource = source;
    blendDest = dest;
    // The pair (1, 0) is source times one plus destination times zero, which is plain overwriting,
    // so blending is switched off for it. A pair such as (4, 5) switches it on with SrcAlpha and
    // InvSrcAlpha.
    SetRenderStateValue(ERenderState::AlphaBlendEnable, (source == 1 && dest == 0) ? 0 : 1);
    SetRenderStateValue(ERenderState::SrcBlend, static_cast<std::uint32_t>(ToDeviceSourceBlend(source)));
    SetRenderStateValue(ERenderState::DestBlend, static_cast<std::uint32_t>(ToDeviceDestBlend(dest)));
}

// Test, write and function each have their own cached field, so changing one does not depend on
// the other two.
void CRasterizerStateCache::SetDepthState(bool test, bool write, std::uint32_t function)
{
    SetCachedState(depthTest, test, ERenderState::ZEnable, test ? 1 : 0);
    SetCachedState(depthWrite, write, ERenderState::ZWriteEnable, write ? 1 : 0);
    SetCachedState(depthFunction, function, ERenderState::ZFunc, static_cast<std::uint32_t>(ToDeviceCompare(function)));
}

void CRasterizerStateCache::SetCullMode(std::uint32_t mode)
{
    SetCachedState(cullMode, mode, ERenderState::CullMode, static_cast<std::uint32_t>(ToDeviceCull(mode)));
}

// A pixel passes when its alpha is at least the reference: with a reference of 128, alpha 128 is
// kept and 127 is dropped.
void CRasterizerStateCache::SetAlphaTest(bool enable, std::uint8_t reference)
{
    if (enable == alphaTest && reference == alphaRef)
        return;
    alphaTest = enable;
    alphaRef = reference;
    SetRenderStateValue(ERenderState::AlphaTestEnable, enable ? 1 : 0);
    SetRenderStateValue(ERenderState::AlphaFunc, static_cast<std::uint32_t>(Gfx::ECompare::GreaterEqual));
    SetRenderStateValue(ERenderState::AlphaRef, reference);
}

// SetDefaultStates does not send the fill mode, so wireframe lasts until it is switched off here.
void CRasterizerStateCache::SetWireframe(bool on)
{
    SetCachedState(wireframe, on, ERenderState::FillMode,
                   static_cast<std::uint32_t>(on ? Gfx::EFill::Wireframe : Gfx::EFill::Solid));
}

// Targets above 3 are ignored. The mask of target 0 also matters to CanDraw, which accepts a
// missing pixel shader only while that mask is 0.
void CRasterizerStateCache::SetColorWriteMask(std::uint32_t target, std::uint32_t mask)
{
    if (target > 3 || colorWriteMasks[target] == mask)
        return;
    colorWriteMasks[target] = mask;
    const ERenderState state = static_cast<ERenderState>(static_cast<std::uint32_t>(ERenderState::ColorWriteEnable) +
                                                         target);
    SetRenderStateValue(state, ToDeviceColorWrite(mask));
}

void CRasterizerStateCache::SetScissorEnable(bool on)
{
    SetCachedState(scissorEnable, on, ERenderState::ScissorTestEnable, on ? 1 : 0);
}

void CRasterizerStateCache::SetScissorRect(const SScissorRect& rect)
{
    // An equal rectangle is skipped only if the device has really received it. After
    // ResetScissorState the cache holds the full target size without having sent it.
    if (rect == scissorRect && scissorRectSent)
        return;
    scissorRect = rect;
    scissorRectSent = true;
    if (device)
        device->SetScissorRect({rect.left, rect.top, rect.right, rect.bottom});
}

void CRasterizerStateCache::SetStencilEnable(bool on)
{
    SetCachedState(stencilEnable, on, ERenderState::StencilEnable, on ? 1 : 0);
}

void CRasterizerStateCache::SetTwoSidedStencil(bool on)
{
    SetCachedState(twoSidedStencil, on, ERenderState::TwoSidedStencilMode, on ? 1 : 0);
}

// The operations are compared as a whole, so one changed member sends all four states again.
void CRasterizerStateCache::SetStencilOps(const SStencilOps& ops)
{
    if (ops == stencilFront)
        return;
    stencilFront = ops;
    SendStencilOps(ops, ERenderState::StencilFail, ERenderState::StencilZFail, ERenderState::StencilPass,
                   ERenderState::StencilFunc);
}

// Back faces have their own cache and their own Ccw states, so setting the front operations leaves
// these unchanged.
void CRasterizerStateCache::SetBackStencilOps(const SStencilOps& ops)
{
    if (ops == stencilBack)
        return;
    stencilBack = ops;
    SendStencilOps(ops, ERenderState::CcwStencilFail, ERenderState::CcwStencilZFail, ERenderState::CcwStencilPass,
                   ERenderState::CcwStencilFunc);
}

void CRasterizerStateCache::SetStencilRef(std::uint8_t value)
{
    SetCachedState(stencilRef, value, ERenderState::StencilRef, value);
}

void CRasterizerStateCache::SetStencilMask(std::uint8_t value)
{
    SetCachedState(stencilMask, value, ERenderState::StencilMask, value);
}

void CRasterizerStateCache::SetStencilWriteMask(std::uint8_t value)
{
    SetCachedState(stencilWriteMask, value, ERenderState::StencilWriteMask, value);
}

// The comparison uses the float itself; the device receives its bit pattern.
void CRasterizerStateCache::SetDepthBias(float bias)
{
    SetCachedState(depthBias, bias, ERenderState::DepthBias, Gfx::FloatBits(bias));
}

void CRasterizerStateCache::SetSlopeScaleDepthBias(float bias)
{
    SetCachedState(slopeScaleDepthBias, bias, ERenderState::SlopeScaleDepthBias, Gfx::FloatBits(bias));
}

// The number reaches the vertex shader as a float in the first component of its register, so 3
// arrives as (3, 0, 0, 0).
void CRasterizerStateCache::SetVSIntConstant(std::uint32_t value)
{
    if (value == vsIntConstant)
        return;
    vsIntConstant = value;
    SetVSConstant(kRegIntConstant, static_cast<float>(value), 0.0f, 0.0f, 0.0f);
}

// Bindings ------------------------------------------------------------------------

void CRasterizerStateCache::ApplySamplerState(std::uint32_t stage, std::int32_t handle)
{
    // The sampler settings belong to the texture, so binding one also brings the stage's filters
    // and addressing in line with it, sending only what differs from the stage's cache.
    SStateCacheTexture texture;
    // The order of the tests matters: the texture record is read only after ResolveTexture has
    // filled it. If any test fails, the stage is unbound and its sampler cache stays valid, since
    // no sampler state was sent.
    if (handle == -1 || !resources || !resources->ResolveTexture(handle, texture) ||
        texture.texture == Gfx::TextureId::None) {
        if (device)
            device->SetTexture(stage, Gfx::TextureId::None);
        return;
    }
    SSamplerCache& cache = samplers[stage];
    if (!device)
        return;
    if (texture.magKind != cache.magKind) {
        device->SetSamplerState(stage, Gfx::ESamplerState::MagFilter,
                                static_cast<std::uint32_t>(ToDeviceFilter(texture.magKind)));
        cache.magKind = texture.magKind;
    }
    // The minification kind decides two device states, so the mip filter is sent along with it.
    // Kind 3 gives a Linear filter with Point mips. The magnification kind above has no mip part
    // to send.
    if (texture.minKind != cache.minKind) {
        device->SetSamplerState(stage, Gfx::ESamplerState::MinFilter,
                                static_cast<std::uint32_t>(ToDeviceFilter(texture.minKind)));
        device->SetSamplerState(stage, Gfx::ESamplerState::MipFilter,
                                static_cast<std::uint32_t>(ToDeviceMipFilter(texture.minKind)));
        cache.minKind = texture.minKind;
    }
    const std::uint32_t wanted[3] = {texture.addressU, texture.addressV, texture.addressW};
    std::uint32_t* cached[3] = {&cache.addressU, &cache.addressV, &cache.addressW};
    const Gfx::ESamplerState states[3] = {Gfx::ESamplerState::AddressU, Gfx::ESamplerState::AddressV,
                                          Gfx::ESamplerState::AddressW};
    // The cache keeps the engine's address codes, so they are compared before translation.
    for (int i = 0; i < 3; ++i) {
        if (wanted[i] != *cached[i]) {
            device->SetSamplerState(stage, states[i], static_cast<std::uint32_t>(ToDeviceAddress(wanted[i])));
            *cached[i] = wanted[i];
        }
    }
    device->SetTexture(stage, texture.texture);
}

// Stages above 7 are ignored. Past the early return the old and new handles differ, so releasing
// the old one first does not touch the texture about to be bound.
void CRasterizerStateCache::SetTexture(std::uint32_t stage, std::int32_t handle)
{
    if (stage > 7 || textures[stage] == handle)
        return;
    if (textures[stage] != -1 && resources)
        resources->ReleaseTexture(textures[stage]);
    ApplySamplerState(stage, handle);
    textures[stage] = handle;
    if (handle != -1 && resources)
        resources->AddTextureRef(handle);
}

// A handle of -1 means no shader and binds None. The reference taken at the end is the one that
// the next change or UnbindAll gives back.
void CRasterizerStateCache::SetPixelShader(std::int32_t handle)
{
    if (handle == pixelShader)
        return;
    if (pixelShader != -1 && resources)
        resources->ReleaseShader(Gfx::EShaderStage::Pixel, pixelShader);
    const Gfx::ShaderId shader = (handle != -1 && resources) ? resources->ResolveShader(Gfx::EShaderStage::Pixel, handle)
                                                             : Gfx::ShaderId::None;
    if (device)
        device->SetPixelShader(shader);
    pixelShader = handle;
    if (handle != -1 && resources)
        resources->AddShaderRef(Gfx::EShaderStage::Pixel, handle);
}

// Works like SetPixelShader for the vertex stage. While the handle is -1, CanDraw and DrawUP
// refuse to draw.
void CRasterizerStateCache::SetVertexShader(std::int32_t handle)
{
    if (handle == vertexShader)
        return;
    if (vertexShader != -1 && resources)
        resources->ReleaseShader(Gfx::EShaderStage::Vertex, vertexShader);
    const Gfx::ShaderId shader = (handle != -1 && resources)
                                     ? resources->ResolveShader(Gfx::EShaderStage::Vertex, handle)
                                     : Gfx::ShaderId::None;
    if (device)
        device->SetVertexShader(shader);
    vertexShader = handle;
    if (handle != -1 && resources)
        resources->AddShaderRef(Gfx::EShaderStage::Vertex, handle);
}

void CRasterizerStateCache::SetStreamSources(CVertexBuffer* stream0, CVertexBuffer* stream1, CVertexBuffer* stream2)
{
    CVertexBuffer* const wanted[3] = {stream0, stream1, stream2};
    // Equal pointers are enough to skip the work only while the device's streams are known to
    // match; streamsInvalid says that they may not.
    if (!streamsInvalid && wanted[0] == streams[0] && wanted[1] == streams[1] && wanted[2] == streams[2])
        return;
    // Add the new references first, so that rebinding a buffer never drops it to zero.
    for (CVertexBuffer* buffer : wanted) {
        if (buffer)
            buffer->AddRef();
    }
    for (CVertexBuffer*& stream : streams) {
        if (stream)
            std::exchange(stream, nullptr)->Release();
    }
    // The instancing buffer's stream is overwritten below.
    if (instanceStream)
        std::exchange(instanceStream, nullptr)->Release();
    streamsInvalid = false;
    // Empty slots are sent as None too, so a buffer from an earlier draw does not stay bound on
    // the device.
    for (std::uint32_t i = 0; i < 3; ++i) {
        streams[i] = wanted[i];
        if (!device)
            continue;
        if (wanted[i])
            device->SetStreamSource(i, wanted[i]->GetDeviceBuffer(), 0, GetVertexSize(wanted[i]->GetFormat()));
        else
            device->SetStreamSource(i, Gfx::BufferId::None, 0, 0);
    }
    // SetInstancedStreams changes the frequencies of streams 0 and 1 only. Setting both back to 1
    // ends instancing, which would otherwise carry over into ordinary draws.
    if (device) {
        device->SetStreamSourceFreq(0, 1);
        device->SetStreamSourceFreq(1, 1);
    }
}

// Binds the shared vertices to stream 0 and the per-instance data to stream 1. The new references
// are taken before the old ones are released, so passing the buffers that are already bound is
// fine.
void CRasterizerStateCache::SetInstancedStreams(CVertexBuffer* vertices, CInstancingBuffer* instances)
{
    if (vertices)
        vertices->AddRef();
    if (instances)
        instances->AddRef();
    if (streams[0])
        std::exchange(streams[0], nullptr)->Release();
    if (instanceStream)
        std::exchange(instanceStream, nullptr)->Release();
    if (device) {
        if (vertices) {
            device->SetStreamSource(0, vertices->GetDeviceBuffer(), 0, GetVertexSize(vertices->GetFormat()));
            // The low bits say how often the indexed vertices are repeated: a batch count of 50
            // draws the mesh 50 times in one call.
            device->SetStreamSourceFreq(0, Gfx::kStreamIndexedData | (instances ? instances->GetBatchCount() : 0));
        } else {
            device->SetStreamSource(0, Gfx::BufferId::None, 0, 0);
            device->SetStreamSourceFreq(0, 1);
        }
        if (instances) {
            // The batch start is the byte offset of the stream, so one instancing buffer can serve
            // several batches. The frequency of 1 below moves on by one record for each instance.
            device->SetStreamSource(1, instances->GetDeviceBuffer(), instances->GetBatchStart(), kInstanceStride);
            device->SetStreamSourceFreq(1, Gfx::kStreamInstanceData | 1);
        } else {
            device->SetStreamSource(1, Gfx::BufferId::None, 0, 0);
            device->SetStreamSourceFreq(1, 1);
        }
    }
    streams[0] = vertices;
    instanceStream = instances;
    // The device's streams now differ from what SetStreamSources last sent.
    streamsInvalid = true;
}

// Null clears only the cached pointer and makes no device call. DrawIndexed refuses to run while
// the pointer is null, so the binding left on the device is not used by it.
void CRasterizerStateCache::SetIndexBuffer(CIndexBuffer* indices)
{
    if (indices == indexBuffer)
        return;
    if (indices)
        indices->AddRef();
    if (indexBuffer)
        indexBuffer->Release();
    if (indices && device)
        device->SetIndices(indices->GetDeviceBuffer());
    indexBuffer = indices;
}

// Declarations are not reference counted here; the declarations container owns them, and
// DeleteDeclarations clears this pointer before destroying them.
void CRasterizerStateCache::SetVertexDeclaration(CVertexDeclaration* newDeclaration)
{
    if (newDeclaration == declaration)
        return;
    if (newDeclaration && device)
        device->SetVertexDeclaration(newDeclaration->GetDeviceDeclaration());
    declaration = newDeclaration;
}

void CRasterizerStateCache::SetRenderTarget(CFrameBuffer* newFrameBuffer)
{
    if (newFrameBuffer == frameBuffer && !targetsInvalid)
        return;
    targetsInvalid = false;
    if (frameBuffer && resources)
        resources->ReleaseFrameBuffer(frameBuffer);
    // Bound before the targets are applied, so that the viewport of the target knows it.
    frameBuffer = newFrameBuffer;

    // Slots 1 to 3 are emptied first, so that extra targets of the previous frame buffer do not
    // stay bound when the new one has fewer.
    if (device) {
        for (std::uint32_t i = 1; i < 4; ++i)
            device->SetRenderTarget(i, Gfx::SurfaceId::None);
    }
    SStateCacheTargets targets;
    // The target handles are read only if this succeeds. A null frame buffer or a failed lookup
    // leads to the default surfaces below.
    const bool hasTargets = newFrameBuffer && resources && resources->GetFrameBufferTargets(newFrameBuffer, targets);
    bool slot0 = false;
    for (std::uint32_t i = 0; hasTargets && i < 4; ++i) {
        SStateCacheTexture texture;
        if (targets.color[i] == -1 || !resources->ResolveTexture(targets.color[i], texture) ||
            texture.colorSurface == Gfx::SurfaceId::None)
            continue;
        if (device)
            device->SetRenderTarget(i, texture.colorSurface);
        // Slot 0 alone sets the scissor and viewport size. With a 512 by 256 texture there, both
        // cover 512 by 256, whatever the other slots hold.
        if (i == 0) {
            slot0 = true;
            ResetScissorState(texture.width, texture.height);
            SetTargetViewport(texture.width, texture.height);
        }
    }
    // A frame buffer without a usable colour texture in slot 0, such as one with depth only, still
    // gets the default colour surface and the screen size.
    if (!slot0) {
        if (device)
            device->SetRenderTarget(0, GetDefaultColorSurface());
        ResetScissorState(GetScreenWidth(), GetScreenHeight());
        SetTargetViewport(GetScreenWidth(), GetScreenHeight());
    }
    SStateCacheTexture depth;
    // Depth is chosen separately from colour, so a frame buffer without a usable depth texture
    // draws against the default depth surface.
    if (hasTargets && targets.depth != -1 && resources->ResolveTexture(targets.depth, depth) &&
        depth.depthSurface != Gfx::SurfaceId::None) {
        if (device)
            device->SetDepthStencilSurface(depth.depthSurface);
    } else if (device) {
        device->SetDepthStencilSurface(GetDefaultDepthSurface());
    }
    // This reference keeps the frame buffer alive while it is bound; the next change of target or
    // UnbindAll releases it.
    if (newFrameBuffer && resources)
        resources->AddFrameBufferRef(newFrameBuffer);
}

// Draws ---------------------------------------------------------------------------

bool CRasterizerStateCache::CanDraw() const
{
    // A device, a vertex shader and a declaration are needed by every draw. Streams and indices
    // are left to the callers, because not all of them use both.
    if (!device || vertexShader == -1 || !declaration)
        return false;
    // A depth-only pass may draw without a pixel shader.
    return pixelShader != -1 || colorWriteMasks[0] == 0;
}

// Returns -1 when the draw is refused before the device is asked, 0 when the device accepts it and
// 1 when the device reports failure. DrawPrimitive and DrawUP use the same codes.
std::int32_t CRasterizerStateCache::DrawIndexed(std::uint32_t startIndex, std::uint32_t indexCount)
{
    if (!CanDraw() || !streams[0] || !indexBuffer)
        return -1;
    // Indices from a file may name vertices the stream does not hold.
    if (!indexBuffer->IndicesFit(streams[0]->GetVertexCount()))
        return -1;
    // The index buffer decides the primitive type, so the caller gives only a range of indices.
    // With a triangle list, 12 indices become 4 primitives.
    const std::uint32_t code = indexBuffer->GetPrimitiveType();
    const std::uint32_t primitives = GetPrimitiveCountForVertices(code, indexCount);
    if (primitives == 0)
        return -1;
    const bool drawn = device->DrawIndexedPrimitive(ToDevicePrimitive(code), 0, 0, streams[0]->GetVertexCount(),
                                                    startIndex, primitives);
    // The draw is counted once the device has been called, even if it reported failure; refused
    // draws are not counted.
    CountDraw();
    return drawn ? 0 : 1;
}

// Takes a number of primitives, not of vertices as DrawUP does, and passes it on as given.
std::int32_t CRasterizerStateCache::DrawPrimitive(std::uint32_t code, std::uint32_t startVertex,
                                                  std::uint32_t primitiveCount)
{
    if (!CanDraw() || !streams[0])
        return -1;
    const bool drawn = device->DrawPrimitive(ToDevicePrimitive(code), startVertex, primitiveCount);
    CountDraw();
    return drawn ? 0 : 1;
}

// Draws from the caller's memory, which must hold vertexCount vertices laid out with the current
// declaration's stride.
std::int32_t CRasterizerStateCache::DrawUP(std::uint32_t code, const void* vertices, std::uint32_t vertexCount)
{
    if (!vertices)
        return -1;
    // Drawing from memory takes over the device's vertex stream, so the bound buffers are let go
    // first. This happens even if the draw is refused below, and the caller must bind its streams
    // again afterwards.
    SetStreamSources(nullptr, nullptr, nullptr);
    // Stricter than CanDraw: a pixel shader is required here even when colour writes are off.
    if (!device || vertexShader == -1 || pixelShader == -1 || !declaration)
        return -1;
    const std::uint32_t primitives = GetPrimitiveCountForVertices(code, vertexCount);
    if (primitives == 0)
        return -1;
    const bool drawn = device->DrawPrimitiveUP(ToDevicePrimitive(code), primitives, vertices, declaration->GetStride());
    CountDraw();
    return drawn ? 0 : 1;
}

void CRasterizerStateCache::Clear(const CColor& color, bool clearTarget, bool clearDepth, bool clearStencil)
{
    if (!device)
        return;
    // Each buffer is cleared only when asked for. Depth is cleared to 1.0, the far end of the
    // range, and stencil to 0.
    const std::uint32_t flags = (clearTarget ? Gfx::kClearTarget : 0) | (clearDepth ? Gfx::kClearDepth : 0) |
                                (clearStencil ? Gfx::kClearStencil : 0);
    device->Clear(flags, color.ToARGB(), 1.0f, 0);
}

// Declarations --------------------------------------------------------------------

CVertexDeclaration* CRasterizerStateCache::GetVertexDeclaration(std::uint32_t vertexMask, std::uint32_t streamMask,
                                                                bool duplicate)
{
    // The last member of the key is 0 here and 1 for instanced declarations, so equal masks of the
    // two kinds do not share an entry.
    const SDeclarationKey key{vertexMask, streamMask, static_cast<std::uint8_t>(duplicate ? 1 : 0), 0};
    if (const auto it = declarations.find(key); it != declarations.end())
        return it->second.get();
    std::unique_ptr<CVertexDeclaration> made(new (std::nothrow) CVertexDeclaration(this));
    // A failed allocation or build returns null and stores nothing, so a later call with the same
    // masks tries again. The unique_ptr frees a half-built declaration.
    if (!made || !made->Build(vertexMask, streamMask, duplicate))
        return nullptr;
    // The plain pointer is taken before the move empties made. It stays valid until
    // DeleteDeclarations, because the container owns the object.
    CVertexDeclaration* result = made.get();
    declarations.emplace(key, std::move(made));
    return result;
}

CVertexDeclaration* CRasterizerStateCache::GetInstancedVertexDeclaration(std::uint32_t vertexMask,
                                                                         std::uint32_t instanceMask)
{
    // The duplicate member is fixed at 0, as the instanced form has no such option.
    const SDeclarationKey key{vertexMask, instanceMask, 0, 1};
    if (const auto it = declarations.find(key); it != declarations.end())
        return it->second.get();
    std::unique_ptr<CVertexDeclaration> made(new (std::nothrow) CVertexDeclaration(this));
    if (!made || !made->BuildInstanced(vertexMask, instanceMask))
        return nullptr;
    CVertexDeclaration* result = made.get();
    declarations.emplace(key, std::move(made));
    return result;
}

// Clears the current pointer first, since it refers to an object the container is about to
// destroy. Pointers handed out earlier are dead after this and must be fetched again.
void CRasterizerStateCache::DeleteDeclarations()
{
    declaration = nullptr;
    declarations.clear();
}

} // namespace Engine
