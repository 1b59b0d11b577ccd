#pragma once
// The records of the shadow renders: one shadow-casting draw of one part of
// one mesh (SLightRenderElem), a run of sorted elements drawn alike
// (SLightRenderElemGroup), and a light's caster-list entry naming a drawable
// (SDirectShadowElem). The element and the caster entry hold a counted
// reference on what they name.

#include "engine/pipeline/renderer/RenderElem.h"

#include <cstdint>

namespace Engine {

class CDrawableEngineNode;

struct SLightRenderElem {
    // The flag bits the shadow pass tests.
    static constexpr std::uint32_t kTwoSided = 0x8;
    static constexpr std::uint32_t kDissolve = 0x100;
    static constexpr std::uint32_t kVertexAnimation = 0x800;
    static constexpr std::uint32_t kInstanced = 0x2000;

    IRenderable* renderable = nullptr;
    std::uint32_t modelHandle = 0;
    std::uint32_t mesh = 0;
    std::uint32_t part = 0;
    std::uint32_t flags = 0;
    float dissolveAmount = 0.0f;

    SLightRenderElem() = default;
    SLightRenderElem(IRenderable* renderable, std::uint32_t modelHandle, std::uint32_t mesh, std::uint32_t part,
                     std::uint32_t flags, float dissolveAmount);
    SLightRenderElem(const SLightRenderElem& other);
    SLightRenderElem& operator=(const SLightRenderElem& other);
    virtual ~SLightRenderElem();

    // By flags, then model handle, mesh and part, as unsigned values.
    bool operator<(const SLightRenderElem& other) const;
};

struct SLightRenderElemGroup {
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::uint32_t flags = 0;

    SLightRenderElemGroup() = default;
    SLightRenderElemGroup(std::int32_t first, std::int32_t count, std::uint32_t flags)
        : first(first), count(count), flags(flags)
    {
    }
    SLightRenderElemGroup(const SLightRenderElemGroup&) = default;
    SLightRenderElemGroup& operator=(const SLightRenderElemGroup&) = default;
    virtual ~SLightRenderElemGroup() = default;
};

struct SDirectShadowElem {
    CDrawableEngineNode* node = nullptr;

    SDirectShadowElem() = default;
    explicit SDirectShadowElem(CDrawableEngineNode* node);
    SDirectShadowElem(const SDirectShadowElem& other);
    SDirectShadowElem& operator=(const SDirectShadowElem& other);
    virtual ~SDirectShadowElem();
};

} // namespace Engine
