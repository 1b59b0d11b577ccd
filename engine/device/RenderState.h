#pragma once
// Render-state objects: each is built with the values it wants; Apply saves
// the rasterizer's cached values and sets its own, Restore puts the saved ones
// back. Apply in order, restore in reverse, so nested uses compose.

#include "core/math/Matrix44.h"
#include "engine/device/EngineManaged.h"
#include "engine/device/RasterizerStateCache.h"

#include <cstdint>

namespace Engine {

// The blend-factor code of a definition file's name ("ZERO" ... "INV_DST_COLOR"); 0 when unknown.
std::uint32_t BlendFactorFromName(const char* name);

class CState : public IEngineManaged {
public:
    explicit CState(CRasterizerStateCache* cache);
    virtual void Apply() { applied = true; }
    virtual void Restore() { applied = false; }
    // A copy of the configured values bound to cache, not applied; null when out of memory.
    virtual CState* Clone(CRasterizerStateCache* cache) const = 0;
    bool IsApplied() const { return applied; }
    // Points a copy at another cache and forgets that it was applied.
    void Rebind(CRasterizerStateCache* cache);

protected:
    CRasterizerStateCache* cache;
    bool applied = false;
};

class CZState : public CState {
public:
    CZState(CRasterizerStateCache* cache, bool test, bool write, std::uint32_t function);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

private:
    bool test;
    bool write;
    std::uint32_t function;
    bool savedTest = true;
    bool savedWrite = true;
    std::uint32_t savedFunction = 3;
};

class CWireFrameState : public CState {
public:
    CWireFrameState(CRasterizerStateCache* cache, bool wireframe);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

private:
    bool wireframe;
    bool saved = false;
};

class CCullState : public CState {
public:
    CCullState(CRasterizerStateCache* cache, std::uint32_t mode);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

private:
    std::uint32_t mode;
    std::uint32_t saved = 2;
};

class CBlendState : public CState {
public:
    explicit CBlendState(CRasterizerStateCache* cache);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

    std::uint32_t source = 4;
    std::uint32_t dest = 5;

private:
    std::uint32_t savedSource = 1;
    std::uint32_t savedDest = 0;
};

class CStoreMatricesState : public CState {
public:
    explicit CStoreMatricesState(CRasterizerStateCache* cache);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

private:
    CMatrix44 world;
    CMatrix44 view;
    CMatrix44 projection;
    float nearValue = 1.0f;
    float farValue = 10.0f;
    std::uint32_t kind = 1;
};

// The scissor, colour-write and stencil objects of the render pipeline's
// passes are in engine/pipeline/lights/PassStates.h.

} // namespace Engine
