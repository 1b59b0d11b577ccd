/*
 * Holds counted references to renderables and nodes, so that what a queued element points at
 * outlives its stay in a container. Constructors and copies take one reference, destructors give
 * one back, and assignment swaps the old for the new. A null pointer is accepted throughout and
 * counts nothing.
 */
#include "engine/pipeline/lights/LightRenderElem.h"

#include "engine/scene/nodes/DrawableEngineNode.h"

#include <tuple>

namespace Engine {

SLightRenderElem::SLightRenderElem(IRenderable* renderable, std::uint32_t modelHandle, std::uint32_t mesh,
                                   std::uint32_t part, std::uint32_t flags, float dissolveAmount)
    : renderable(renderable), modelHandle(modelHandle), mesh(mesh), part(part), flags(flags),
      dissolveAmount(dissolveAmount)
{
    if (renderable)
        renderable->AddRef();
}

SLightRenderElem::SLightRenderElem(const SLightRenderElem& other)
    : renderable(other.renderable), modelHandle(other.modelHandle), mesh(other.mesh), part(other.part),
      flags(other.flags), dissolveAmount(other.dissolveAmount)
{
    if (renderable)
        renderable->AddRef();
}

SLightRenderElem& SLightRenderElem::operator=(const SLightRenderElem& other)
{
    // Without this check, self-assignment could release the last reference before taking it again.
    if (this == &other)
        return *this;
    if (renderable)
        renderable->Release();
    renderable = other.renderable;
    modelHandle = other.modelHandle;
    mesh = other.mesh;
    part = other.part;
    flags = other.flags;
    dissolveAmount = other.dissolveAmount;
    if (renderable)
        renderable->AddRef();
    return *this;
}

SLightRenderElem::~SLightRenderElem()
{
    if (renderable)
        renderable->Release();
}

// Flags weigh most, so flags 1 with model 9 sorts before flags 2 with model 3. The renderable and
// dissolve amount are not compared: elements differing only there rank as equivalent.
bool SLightRenderElem::operator<(const SLightRenderElem& other) const
{
    return std::tie(flags, modelHandle, mesh, part) < std::tie(other.flags, other.modelHandle, other.mesh, other.part);
}

SDirectShadowElem::SDirectShadowElem(CDrawableEngineNode* node) : node(node)
{
    if (node)
        node->AddRef();
}

SDirectShadowElem::SDirectShadowElem(const SDirectShadowElem& other) : node(other.node)
{
    if (node)
        node->AddRef();
}

SDirectShadowElem& SDirectShadowElem::operator=(const SDirectShadowElem& other)
{
    if (this == &other)
        return *this;
    // Taken before the release, so a node shared by both elements goes from 2 references to 3 and
    // back, never lower.
    if (other.node)
        other.node->AddRef();
    if (node)
        node->Release();
    node = other.node;
    return *this;
}

SDirectShadowElem::~SDirectShadowElem()
{
    if (node)
        node->Release();
}

} // namespace Engine
