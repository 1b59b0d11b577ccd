/*
 * Changes rasterizer state for one pass and puts the earlier values back. Each state's Apply reads
 * the cache's present values into its saved members, writes its own and then calls CState::Apply;
 * Restore calls the base first and writes the saved values back. An object has room for one set of
 * saved values, so a second Apply without a Restore between them would lose the originals.
 * CBoundTargetScope does the same for the render target through its constructor and destructor.
 */
#include "engine/pipeline/lights/PassStates.h"

#include "engine/device/FrameBuffer.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Engine {

namespace {

// Values above the signed maximum stop there: 3000000000 becomes 2147483647, where a plain cast
// would give a negative edge.
std::int32_t ToSigned(std::uint32_t value)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t ToUnsigned(std::int32_t value) { return value < 0 ? 0u : static_cast<std::uint32_t>(value); }

} // namespace

SScissorRect ToScissorRect(const SScreenRect& rect)
{
    return SScissorRect{ToSigned(rect.top), ToSigned(rect.left), ToSigned(rect.bottom), ToSigned(rect.right)};
}

SScreenRect ToScreenRect(const SScissorRect& rect)
{
    return SScreenRect{ToUnsigned(rect.top), ToUnsigned(rect.left), ToUnsigned(rect.bottom), ToUnsigned(rect.right)};
}

// A clone is made by the constructor, so its saved values start fresh
// rather than carrying the original's.

CScissorState::CScissorState(CRasterizerStateCache* cache, const SScreenRect& rect) : CState(cache), rect(rect) {}

void CScissorState::Apply()
{
    // Both values are read before the setters below overwrite them.
    savedEnable = cache->GetScissorEnable();
    savedRect = ToScreenRect(cache->GetScissorRect());
    cache->SetScissorEnable(true);
    cache->SetScissorRect(ToScissorRect(rect));
    CState::Apply();
}

void CScissorState::Restore()
{
    CState::Restore();
    cache->SetScissorRect(ToScissorRect(savedRect));
    cache->SetScissorEnable(savedEnable);
}

CState* CScissorState::Clone(CRasterizerStateCache* target) const
{
    // Null when the allocation fails, as in the other Clone methods, so the caller has to test the
    // result.
    return new (std::nothrow) CScissorState(target, rect);
}

// Target -1 makes Covers true for each of the four indices.
CColorWriteState::CColorWriteState(CRasterizerStateCache* cache, std::uint32_t mask)
    : CState(cache), target(-1), mask(mask)
{
}

CColorWriteState::CColorWriteState(CRasterizerStateCache* cache, std::int32_t target, std::uint32_t mask)
    : CState(cache), target(target), mask(mask)
{
}

void CColorWriteState::Apply()
{
    // Targets not covered are neither read nor written: with target 2, only saved[2] and mask 2
    // change.
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (!Covers(i))
            continue;
        saved[i] = cache->GetColorWriteMask(i);
        cache->SetColorWriteMask(i, mask);
    }
    CState::Apply();
}

void CColorWriteState::Restore()
{
    CState::Restore();
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (Covers(i))
            cache->SetColorWriteMask(i, saved[i]);
    }
}

CState* CColorWriteState::Clone(CRasterizerStateCache* cache) const
{
    // The parameter hides the member of the same name, so the clone works on the cache passed in.
    return new (std::nothrow) CColorWriteState(cache, target, mask);
}

CStencilState::CStencilState(CRasterizerStateCache* cache, const SStencilOps& ops) : CState(cache), ops(ops) {}

void CStencilState::Apply()
{
    savedEnable = cache->GetStencilEnable();
    savedOps = cache->GetStencilOps();
    cache->SetStencilEnable(true);
    cache->SetStencilOps(ops);
    CState::Apply();
}

void CStencilState::Restore()
{
    CState::Restore();
    cache->SetStencilOps(savedOps);
    cache->SetStencilEnable(savedEnable);
}

CState* CStencilState::Clone(CRasterizerStateCache* target) const
{
    return new (std::nothrow) CStencilState(target, ops);
}

CTwoSidedStencilState::CTwoSidedStencilState(CRasterizerStateCache* cache, const SStencilOps& front,
                                             const SStencilOps& back)
    : CState(cache), front(front), back(back)
{
}

void CTwoSidedStencilState::Apply()
{
    savedEnable = cache->GetStencilEnable();
    savedTwoSided = cache->GetTwoSidedStencil();
    savedFront = cache->GetStencilOps();
    savedBack = cache->GetBackStencilOps();
    cache->SetStencilEnable(true);
    cache->SetTwoSidedStencil(true);
    cache->SetStencilOps(front);
    cache->SetBackStencilOps(back);
    CState::Apply();
}

void CTwoSidedStencilState::Restore()
{
    CState::Restore();
    // Setters run in the reverse order of Apply, with the enable flag last.
    cache->SetBackStencilOps(savedBack);
    cache->SetStencilOps(savedFront);
    cache->SetTwoSidedStencil(savedTwoSided);
    cache->SetStencilEnable(savedEnable);
}

CState* CTwoSidedStencilState::Clone(CRasterizerStateCache* target) const
{
    return new (std::nothrow) CTwoSidedStencilState(target, front, back);
}

CBoundTargetScope::CBoundTargetScope(CRasterizerStateCache* cache, CFrameBuffer* target)
    : cache(cache), saved(cache->GetRenderTarget())
{
    // The reference keeps the earlier buffer alive while it is not bound here.
    if (saved)
        saved->AddRef();
    cache->SetRenderTarget(target);
}

CBoundTargetScope::~CBoundTargetScope()
{
    // Bound again before the reference is dropped, so the buffer is still held when the cache
    // receives it. A null saved target is passed on as null.
    cache->SetRenderTarget(saved);
    if (saved)
        saved->Release();
}

} // namespace Engine
