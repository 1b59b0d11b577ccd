#pragma once
// The state objects of the light pass, the G-buffer pass and the decals:
// scissor rectangle, colour-write masks and one- or two-sided stencil
// operations. Each works only through the rasterizer's cached setters, so a
// value equal to the cached one costs no device call. Build on the stack of a
// pass, Apply before drawing, Restore after it, nested last-in first-out.
// The stencil reference and masks belong to no object: passes set them
// directly.

#include "engine/device/RasterizerStateCache.h"
#include "engine/device/RenderState.h"

#include <cstdint>

namespace Engine {

// A rectangle in pixels.
struct SScreenRect {
    std::uint32_t top = 0;
    std::uint32_t left = 0;
    std::uint32_t bottom = 0;
    std::uint32_t right = 0;
    bool operator==(const SScreenRect&) const = default;
};

// The cache's rectangle; values beyond its range are clamped.
SScissorRect ToScissorRect(const SScreenRect& rect);
SScreenRect ToScreenRect(const SScissorRect& rect);

// SStencilOps (fail, depth fail, pass, comparison) is the state cache's
// record; its default is the neutral (keep, keep, keep, always).

class CScissorState : public CState {
public:
    CScissorState(CRasterizerStateCache* cache, const SScreenRect& rect);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

    const SScreenRect& GetRect() const { return rect; }

private:
    SScreenRect rect;
    bool savedEnable = false;
    SScreenRect savedRect;
};

class CColorWriteState : public CState {
public:
    // All four targets; masks are 8 red, 4 green, 2 blue, 1 alpha.
    CColorWriteState(CRasterizerStateCache* cache, std::uint32_t mask);
    // One target 0-3; a negative index means all four.
    CColorWriteState(CRasterizerStateCache* cache, std::int32_t target, std::uint32_t mask);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

    std::int32_t GetTarget() const { return target; }
    std::uint32_t GetMask() const { return mask; }

private:
    bool Covers(std::uint32_t index) const { return target < 0 || static_cast<std::uint32_t>(target) == index; }

    std::int32_t target;
    std::uint32_t mask;
    std::uint32_t saved[4] = {15, 15, 15, 15};
};

class CStencilState : public CState {
public:
    CStencilState(CRasterizerStateCache* cache, const SStencilOps& ops);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

    const SStencilOps& GetOps() const { return ops; }

private:
    SStencilOps ops;
    bool savedEnable = false;
    SStencilOps savedOps;
};

// Front operations for clockwise triangles, back ones for counter-clockwise.
class CTwoSidedStencilState : public CState {
public:
    CTwoSidedStencilState(CRasterizerStateCache* cache, const SStencilOps& front, const SStencilOps& back);
    void Apply() override;
    void Restore() override;
    CState* Clone(CRasterizerStateCache* cache) const override;

    const SStencilOps& GetFrontOps() const { return front; }
    const SStencilOps& GetBackOps() const { return back; }

private:
    SStencilOps front;
    SStencilOps back;
    bool savedEnable = false;
    bool savedTwoSided = false;
    SStencilOps savedFront;
    SStencilOps savedBack;
};

class CFrameBuffer;

// Binds a frame buffer for a scope and binds the one bound before it again
// at its end.
class CBoundTargetScope {
public:
    CBoundTargetScope(CRasterizerStateCache* cache, CFrameBuffer* target);
    ~CBoundTargetScope();
    CBoundTargetScope(const CBoundTargetScope&) = delete;
    CBoundTargetScope& operator=(const CBoundTargetScope&) = delete;

private:
    CRasterizerStateCache* cache;
    CFrameBuffer* saved;
};

} // namespace Engine
