#pragma once
// One mesh of a model: its node, the skin ranges of a skinned mesh, the
// sub-meshes with their material indices, and the vertex, position-only and
// index buffers that follow its data in the model file.

#include "core/math/BoundingBox.h"
#include "engine/device/Buffers.h"

#include <cstdint>
#include <vector>

namespace Engine {

constexpr std::uint32_t kMeshFlagSkinned = 0x1;
constexpr std::uint32_t kMeshSkinRangeCount = 4;
constexpr std::uint32_t kSubMeshBytes = 12;

struct SMeshSkinRange {
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
};

struct SSubMesh {
    std::uint32_t materialIndex = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class CMesh : public IEngineResource {
public:
    explicit CMesh(CRasterizerStateCache* cache);
    ~CMesh() override;

    bool LoadFromFile(IFile* file) override;
    std::int32_t GetKind() const override { return kResourceMesh; }
    void ReleaseData() override;
    bool Parse() override;

    std::int32_t GetNodeIndex() const { return nodeIndex; }
    std::uint32_t GetFlags() const { return flags; }
    bool IsSkinned() const { return (flags & kMeshFlagSkinned) != 0; }
    // The ranges of vertices with one to four bones; null when not skinned.
    const SMeshSkinRange* GetSkinRanges() const { return IsSkinned() ? skinRanges : nullptr; }
    std::uint32_t GetSubMeshCount() const { return static_cast<std::uint32_t>(subMeshes.size()); }
    const SSubMesh* GetSubMesh(std::uint32_t index) const
    {
        return index < subMeshes.size() ? &subMeshes[index] : nullptr;
    }
    const CBoundingBox& GetBoundingBox() const { return boundingBox; }
    CVertexBuffer* GetVertexBuffer() const { return vertexBuffer; }
    CVertexBuffer* GetPositionBuffer() const { return positionBuffer; }
    CIndexBuffer* GetIndexBuffer() const { return indexBuffer; }

private:
    bool BuildPositionBuffer();

    std::int32_t nodeIndex = -1;
    std::uint32_t flags = 0;
    SMeshSkinRange skinRanges[kMeshSkinRangeCount];
    std::vector<SSubMesh> subMeshes;
    CVertexBuffer* vertexBuffer = nullptr;
    CVertexBuffer* positionBuffer = nullptr;
    CIndexBuffer* indexBuffer = nullptr;
    CBoundingBox boundingBox;
};

} // namespace Engine
