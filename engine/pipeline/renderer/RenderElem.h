#pragma once
// What every drawable hands to the renderer: one element per drawable piece,
// with the render state it is drawn in, and the interface through which the
// renderer has its owner draw it. Elements are copied by value into the
// render lists and hold counted references to their renderable and material
// instance; moving one hands the references over.

#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Matrix44.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CInstancingBuffer;
class CMultiMaterial;
class CMultiMaterialInstance;
struct SMaterialRecord;

enum ERenderList : std::uint32_t {
    RENDER_LIST_ZFILL = 0,
    RENDER_LIST_DEFERRED = 1,
    RENDER_LIST_FORWARD = 2,
    RENDER_LIST_DEFERRED_ADD = 3,
    RENDER_LIST_FORWARD_ADD = 4,
    RENDER_LIST_BLENDED = 5,
    RENDER_LIST_SILHOUETTE = 6,
    RENDER_LIST_COUNT = 7,
};

// Answer of GetTranslucentRenderList when no second pass is wanted.
constexpr std::uint32_t kNoRenderList = 2147483647;
// The material type of the draw loop's state before its first begin.
constexpr std::int32_t kNoMaterialType = 2147483647;

struct SRenderElemProperties {
    std::int32_t MaterialType = kNoMaterialType;
    std::uint32_t Flags = 0;
    std::uint32_t TextureMask = 0;
    std::int32_t SrcBlend = 1;
    std::int32_t DstBlend = 0;
    std::int32_t DepthFunc = 3;

    SRenderElemProperties() = default;
    SRenderElemProperties(std::int32_t materialType, std::uint32_t flags, std::uint32_t textureMask,
                          std::int32_t srcBlend, std::int32_t dstBlend, std::int32_t depthFunc)
        : MaterialType(materialType), Flags(flags), TextureMask(textureMask), SrcBlend(srcBlend), DstBlend(dstBlend),
          DepthFunc(depthFunc)
    {
    }
    SRenderElemProperties(const SRenderElemProperties&) = default;
    SRenderElemProperties& operator=(const SRenderElemProperties&) = default;
    virtual ~SRenderElemProperties() = default;

    bool operator==(const SRenderElemProperties& other) const
    {
        return MaterialType == other.MaterialType && Flags == other.Flags && TextureMask == other.TextureMask &&
               SrcBlend == other.SrcBlend && DstBlend == other.DstBlend && DepthFunc == other.DepthFunc;
    }
    bool operator!=(const SRenderElemProperties& other) const { return !(*this == other); }
};

class IRenderable {
public:
    virtual ~IRenderable() = default;

    virtual void BeginRender(std::uint32_t /*mesh*/, const CMatrix44& /*cameraWorld*/, bool /*velocityOutput*/,
                             bool /*silhouette*/, std::int32_t /*firstFreePixelConstant*/)
    {
    }
    virtual void Render(std::uint32_t mesh, std::uint32_t part) = 0;
    virtual void EndRender(std::uint32_t /*mesh*/) {}
    virtual void BeginShadowRender(std::uint32_t /*mesh*/, const CMatrix44& /*camera*/, bool /*fullVertices*/) {}
    virtual void RenderShadowPart(std::uint32_t /*mesh*/, std::uint32_t /*part*/) {}
    virtual void EndShadowRender(std::uint32_t /*mesh*/) {}
    virtual void PrepareMesh(std::uint32_t /*mesh*/, const CMatrix44& /*camera*/, bool /*velocityOutput*/,
                             bool /*silhouette*/)
    {
    }
    virtual bool CastsShadows() { return false; }
    virtual void RenderPart(std::uint32_t mesh, std::uint32_t part) = 0;
    virtual void FinishMesh(std::uint32_t /*mesh*/) {}
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // World space.
    virtual CBoundingBox GetBoundingBox() = 0;
    virtual CBoundingBox GetMeshBoundingBox(std::uint32_t mesh) = 0;
    virtual bool IsActive() = 0;
    virtual void GetInstanceTransform(std::uint32_t mesh, const CMatrix44& cameraWorld, CMatrix44& world,
                                      CMatrix44& second, bool silhouette) = 0;
    virtual CColor GetInstanceColor(bool silhouette) = 0;
    virtual void RenderInstanced(std::uint32_t mesh, std::uint32_t part, bool velocityOutput, bool silhouette,
                                 CInstancingBuffer* buffer) = 0;
    virtual void RenderInstancedShadow(std::uint32_t mesh, std::uint32_t part, CInstancingBuffer* buffer) = 0;
};

struct SRenderElem {
    IRenderable* Renderable = nullptr;
    CMultiMaterial* Material = nullptr; // not counted
    CMultiMaterialInstance* MaterialInstance = nullptr;
    std::int32_t SubMaterial = 0;
    std::int32_t InstanceKey = -1;
    std::uint32_t MeshIndex = 0;
    std::uint32_t PartIndex = 0;
    std::uint32_t Priority = 0;
    float ViewDepth = 0.0f;
    SRenderElemProperties Properties;

    SRenderElem() = default;
    SRenderElem(const SRenderElem& other);
    // Inline: the sort moves elements many times per frame.
    SRenderElem(SRenderElem&& other) noexcept
        : Renderable(other.Renderable), Material(other.Material), MaterialInstance(other.MaterialInstance),
          SubMaterial(other.SubMaterial), InstanceKey(other.InstanceKey), MeshIndex(other.MeshIndex),
          PartIndex(other.PartIndex), Priority(other.Priority), ViewDepth(other.ViewDepth),
          Properties(other.Properties)
    {
        other.Renderable = nullptr;
        other.MaterialInstance = nullptr;
    }
    SRenderElem& operator=(const SRenderElem& other);
    SRenderElem& operator=(SRenderElem&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (Renderable || MaterialInstance)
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
        other.Renderable = nullptr;
        other.MaterialInstance = nullptr;
        return *this;
    }
    virtual ~SRenderElem()
    {
        if (Renderable || MaterialInstance)
            ReleaseRefs();
    }

    // Takes a reference to each given object.
    void SetRenderable(IRenderable* renderable);
    void SetMaterialInstance(CMultiMaterialInstance* instance);

private:
    void AddRefs();
    void ReleaseRefs();
};

struct SRenderElemGroup {
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
    SRenderElemProperties Properties;
    CMultiMaterial* Material = nullptr;
    CMultiMaterialInstance* MaterialInstance = nullptr; // not counted here
    std::int32_t SubMaterial = 0;

    SRenderElemGroup() = default;
    SRenderElemGroup(const SRenderElemGroup&) = default;
    SRenderElemGroup& operator=(const SRenderElemGroup&) = default;
    virtual ~SRenderElemGroup() = default;
};

// 5 for a blended sub-material, else the opaque list of the path.
std::uint32_t SelectRenderList(bool forwardPath, const SMaterialRecord& subMaterial);
// The list of the additive second pass, or kNoRenderList.
std::uint32_t GetTranslucentRenderList(bool forwardPath, const SMaterialRecord& subMaterial, bool forced,
                                       const CColor& objectColor);
// The forward path draws deferred types with their forward counterparts.
std::int32_t RemapForwardMaterialType(bool forwardPath, std::int32_t materialType);
// The material type of the additive second pass.
std::int32_t GetTranslucentMaterialType(bool forwardPath);
// The point's depth along the camera's view direction.
float GetViewDepth(CCamera& camera, const CVector3& point);
float GetViewDepth(const CMatrix44& view, const CVector3& point);

} // namespace Engine
