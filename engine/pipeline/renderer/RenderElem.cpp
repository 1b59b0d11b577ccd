/*
 * Counts the references an element holds to its renderable and material instance, and holds the
 * small rules that choose an element's list, material type and view depth. Copy assignment and the
 * setters take the new reference before they give up the old one, so an object shared by both
 * sides survives the change. The choosing functions keep no state and answer from their arguments
 * alone.
 */
#include "engine/pipeline/renderer/RenderElem.h"

#include "engine/resources/MaterialRecord.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/nodes/Camera.h"

#include <cmath>
#include <utility>

namespace Engine {

SRenderElem::SRenderElem(const SRenderElem& other)
    : Renderable(other.Renderable), Material(other.Material), MaterialInstance(other.MaterialInstance),
      SubMaterial(other.SubMaterial), InstanceKey(other.InstanceKey), MeshIndex(other.MeshIndex),
      PartIndex(other.PartIndex), Priority(other.Priority), ViewDepth(other.ViewDepth), Properties(other.Properties)
{
    AddRefs();
}

SRenderElem& SRenderElem::operator=(const SRenderElem& other)
{
    if (this == &other)
        return *this;
    // The new references first: other may be held only through this one.
    if (other.Renderable)
        other.Renderable->AddRef();
    if (other.MaterialInstance)
        other.MaterialInstance->AddRef();
    // Empties both counted pointers, so it has to run before the members are overwritten below.
    ReleaseRefs();
    Renderable = other.Renderable;
    Material = other.Material;
    MaterialInstance = other.MaterialInstance;
    SubMaterial = other.SubMaterial;
    InstanceKey = other.InstanceKey;
    MeshIndex = other.MeshIndex;
    PartIndex = other.PartIndex;
    Priority = other.Priority;
    ViewDepth = other.ViewDepth;
    Properties = other.Properties;
    return *this;
}

void SRenderElem::SetRenderable(IRenderable* renderable)
{
    // Adding before releasing lets the same object be set again without its count touching zero.
    if (renderable)
        renderable->AddRef();
    if (Renderable)
        Renderable->Release();
    Renderable = renderable;
}

void SRenderElem::SetMaterialInstance(CMultiMaterialInstance* instance)
{
    if (instance)
        instance->AddRef();
    if (MaterialInstance)
        MaterialInstance->Release();
    MaterialInstance = instance;
}

void SRenderElem::AddRefs()
{
    if (Renderable)
        Renderable->AddRef();
    if (MaterialInstance)
        MaterialInstance->AddRef();
}

void SRenderElem::ReleaseRefs()
{
    // The member is emptied before the call, so a Release that leads back here finds nothing to
    // release a second time.
    if (IRenderable* renderable = std::exchange(Renderable, nullptr))
        renderable->Release();
    if (CMultiMaterialInstance* instance = std::exchange(MaterialInstance, nullptr))
        instance->Release();
}

std::uint32_t SelectRenderList(bool forwardPath, const SMaterialRecord& subMaterial)
{
    if (subMaterial.flags & 0x20)
        return RENDER_LIST_BLENDED;
    return forwardPath ? RENDER_LIST_FORWARD : RENDER_LIST_DEFERRED;
}

std::uint32_t GetTranslucentRenderList(bool forwardPath, const SMaterialRecord& subMaterial, bool forced,
                                       const CColor& objectColor)
{
    constexpr float kTolerance = 1e-5f;
    // Black with alpha 1 is the neutral colour: (0, 0, 0, 1) alone asks for no second pass, while
    // (0.2, 0, 0, 1) or (0, 0, 0, 0.5) does.
    const bool tinted = std::fabs(objectColor.r) > kTolerance || std::fabs(objectColor.g) > kTolerance ||
                        std::fabs(objectColor.b) > kTolerance || std::fabs(objectColor.a - 1.0f) > kTolerance;
    if ((subMaterial.flags & 0x7) != 0 || forced || tinted)
        return forwardPath ? RENDER_LIST_FORWARD_ADD : RENDER_LIST_DEFERRED_ADD;
    return kNoRenderList;
}

std::int32_t RemapForwardMaterialType(bool forwardPath, std::int32_t materialType)
{
    if (!forwardPath)
        return materialType;
    // Types 0 and 10 are the only ones swapped, so a type already remapped passes through
    // unchanged.
    if (materialType == 0)
        return 5;
    if (materialType == 10)
        return 11;
    return materialType;
}

std::int32_t GetTranslucentMaterialType(bool forwardPath) { return forwardPath ? 12 : 1; }

float GetViewDepth(const CMatrix44& view, const CVector3& point)
{
    // Row 2 of the view matrix times the point, with the translation in column 3: a row of (0, 0,
    // 1, 10) and the point (3, 4, 5) give 5 + 10 = 15.
    return view(2, 0) * point.x + view(2, 1) * point.y + view(2, 2) * point.z + view(2, 3);
}

float GetViewDepth(CCamera& camera, const CVector3& point) { return GetViewDepth(camera.GetViewMatrix(), point); }

} // namespace Engine
