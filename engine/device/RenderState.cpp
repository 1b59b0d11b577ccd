#include "engine/device/RenderState.h"

#include <cstring>
#include <new>

namespace Engine {

std::uint32_t BlendFactorFromName(const char* name)
{
    static const char* const kNames[] = {"ZERO",      "ONE",           "SRC_COLOR", "INV_SRC_COLOR",
                                         "SRC_ALPHA", "INV_SRC_ALPHA", "DST_ALPHA", "INV_DST_ALPHA",
                                         "DST_COLOR", "INV_DST_COLOR"};
    if (!name)
        return 0;
    for (std::uint32_t code = 0; code < sizeof(kNames) / sizeof(kNames[0]); ++code) {
        if (std::strcmp(name, kNames[code]) == 0)
            return code;
    }
    return 0;
}

namespace {

// A copy of a configured state bound to another cache, not applied.
template <class T>
CState* CloneState(const T& state, CRasterizerStateCache* cache)
{
    T* copy = new (std::nothrow) T(state);
    if (copy)
        copy->Rebind(cache);
    return copy;
}

} // namespace

CState::CState(CRasterizerStateCache* cache)
    : IEngineManaged(cache ? cache->GetRasterizer() : nullptr), cache(cache)
{
}

void CState::Rebind(CRasterizerStateCache* newCache)
{
    cache = newCache;
    rasterizer = newCache ? newCache->GetRasterizer() : nullptr;
    applied = false;
}

CZState::CZState(CRasterizerStateCache* cache, bool test, bool write, std::uint32_t function)
    : CState(cache), test(test), write(write), function(function)
{
}

void CZState::Apply()
{
    savedTest = cache->GetDepthTest();
    savedWrite = cache->GetDepthWrite();
    savedFunction = cache->GetDepthFunction();
    cache->SetDepthState(test, write, function);
    CState::Apply();
}

void CZState::Restore()
{
    CState::Restore();
    cache->SetDepthState(savedTest, savedWrite, savedFunction);
}

CState* CZState::Clone(CRasterizerStateCache* target) const { return CloneState(*this, target); }

CWireFrameState::CWireFrameState(CRasterizerStateCache* cache, bool wireframe) : CState(cache), wireframe(wireframe) {}

void CWireFrameState::Apply()
{
    saved = cache->GetWireframe();
    cache->SetWireframe(wireframe);
    CState::Apply();
}

void CWireFrameState::Restore()
{
    CState::Restore();
    cache->SetWireframe(saved);
}

CState* CWireFrameState::Clone(CRasterizerStateCache* target) const { return CloneState(*this, target); }

CCullState::CCullState(CRasterizerStateCache* cache, std::uint32_t mode) : CState(cache), mode(mode) {}

void CCullState::Apply()
{
    saved = cache->GetCullMode();
    cache->SetCullMode(mode);
    CState::Apply();
}

void CCullState::Restore()
{
    CState::Restore();
    cache->SetCullMode(saved);
}

CState* CCullState::Clone(CRasterizerStateCache* target) const { return CloneState(*this, target); }

CBlendState::CBlendState(CRasterizerStateCache* cache) : CState(cache) {}

void CBlendState::Apply()
{
    savedSource = cache->GetBlendSource();
    savedDest = cache->GetBlendDest();
    cache->SetBlendFunc(source, dest);
    CState::Apply();
}

void CBlendState::Restore()
{
    CState::Restore();
    cache->SetBlendFunc(savedSource, savedDest);
}

CState* CBlendState::Clone(CRasterizerStateCache* target) const { return CloneState(*this, target); }

CStoreMatricesState::CStoreMatricesState(CRasterizerStateCache* cache) : CState(cache) {}

void CStoreMatricesState::Apply()
{
    world = cache->GetWorldMatrix();
    view = cache->GetViewMatrix();
    projection = cache->GetProjection();
    nearValue = cache->GetNear();
    farValue = cache->GetFar();
    kind = cache->GetProjectionKind();
    CState::Apply();
}

void CStoreMatricesState::Restore()
{
    CState::Restore();
    cache->SetWorldMatrix(world);
    cache->SetViewMatrix(view);
    cache->SetProjection(projection, kind, nearValue, farValue);
}

CState* CStoreMatricesState::Clone(CRasterizerStateCache* target) const { return CloneState(*this, target); }

} // namespace Engine
