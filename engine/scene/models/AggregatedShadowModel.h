#pragma once
// A drawable that only casts shadows: the geometry of many static model
// instances merged in world space into one position-only vertex buffer and
// one index buffer (one-sided parts first, two-sided parts behind), so a
// shadow pass draws a block of props in at most two draws. It holds a
// reference to every model it took until DetachAll.

#include "core/math/BoundingBox.h"
#include "engine/pipeline/renderer/RenderElem.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

class CEngineModelWrapper;
class CIndexBuffer;
class CModelInstance;
class CVertexBuffer;
class CVertexDeclaration;

class CAggregatedShadowModel : public CDrawableEngineNode {
public:
    // Mesh flags that keep a model out: skinned, vertex animation, billboard.
    static constexpr std::uint32_t kRefusedMeshFlags = 0x79;
    // A mesh that casts no shadow is left out and counts for nothing.
    static constexpr std::uint32_t kSkippedMeshFlags = 0x4;
    static constexpr std::uint32_t kTwoSidedMaterial = 0x8;
    static constexpr std::uint32_t kMaxShortIndexCount = 65535;

    CAggregatedShadowModel(CRasterizer* rasterizer, std::uint32_t nodeFlags);
    ~CAggregatedShadowModel() override;

    // The node's own DetachAll, through the virtual call.
    void Reset() { DetachAll(); }
    // False, changing nothing, for a model that cannot be merged.
    bool AddModel(CEngineModelWrapper* wrapper);
    // False only when a buffer or the declaration cannot be made.
    bool Build();

    // Node operations.
    void UpdateWorldTransform() override;
    void DetachAll() override;
    bool CastsShadows() override { return true; }
    bool AcceptsLightMask(std::uint32_t mask) override { return (mask & 1) != 0; }
    void SubmitShadowCaster() override;

    // The shadow pass's callbacks.
    void BindPart(std::uint32_t mesh, const CMatrix44& camera, bool fullVertices);
    void DrawPart(std::uint32_t mesh, std::uint32_t part);
    bool IsActive() const { return hasBox; }
    CBoundingBox GetMergedBox() const { return box; }

    IRenderable* GetRenderable() { return &renderable; }
    std::size_t GetModelCount() const { return models.size(); }
    std::uint32_t GetVertexCount() const { return vertexCount; }
    std::uint32_t GetOneSidedIndexCount() const { return oneSidedCount; }
    std::uint32_t GetTwoSidedIndexCount() const { return twoSidedCount; }
    bool NeedsLongIndices() const { return needsLongIndices; }
    CVertexBuffer* GetVertexBuffer() const { return vertexBuffer; }
    CIndexBuffer* GetIndexBuffer() const { return indexBuffer; }

private:
    class CRenderable final : public IRenderable {
    public:
        explicit CRenderable(CAggregatedShadowModel& owner) : owner(owner) {}
        void Render(std::uint32_t, std::uint32_t) override {}
        void BeginShadowRender(std::uint32_t mesh, const CMatrix44& camera, bool full) override
        {
            owner.BindPart(mesh, camera, full);
        }
        void RenderShadowPart(std::uint32_t mesh, std::uint32_t part) override { owner.DrawPart(mesh, part); }
        bool CastsShadows() override { return true; }
        void RenderPart(std::uint32_t, std::uint32_t) override {}
        void AddRef() override { owner.AddRef(); }
        void Release() override { owner.Release(); }
        CBoundingBox GetBoundingBox() override { return owner.box; }
        CBoundingBox GetMeshBoundingBox(std::uint32_t) override { return owner.box; }
        bool IsActive() override { return owner.IsActive(); }
        void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44& world, CMatrix44& second, bool) override
        {
            world = CMatrix44();
            second = CMatrix44();
        }
        CColor GetInstanceColor(bool) override { return CColor(1.0f, 1.0f, 1.0f, 1.0f); }
        void RenderInstanced(std::uint32_t, std::uint32_t, bool, bool, CInstancingBuffer*) override {}
        void RenderInstancedShadow(std::uint32_t, std::uint32_t, CInstancingBuffer*) override {}
        CAggregatedShadowModel& owner;
    };

    void ReleaseBuffers();

    std::vector<CModelInstance*> models;
    CBoundingBox box;
    bool hasBox = false;
    CVertexBuffer* vertexBuffer = nullptr;
    CIndexBuffer* indexBuffer = nullptr;
    CVertexDeclaration* declaration = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t oneSidedCount = 0;
    std::uint32_t twoSidedCount = 0;
    bool needsLongIndices = false;
    CRenderable renderable{*this};
};

// A level's static model standing on a cell of a grid of columns x rows.
struct SShadowBlockModel {
    std::int32_t column = 0;
    std::int32_t row = 0;
    CEngineModelWrapper* wrapper = nullptr;
};

// Merges the models by blocks of 4 x 4 cells: a block's model is made (node
// flags 10) when its first model is offered, in the given order; a model the
// block takes stops casting its own shadow. Every block is then built and put
// in the quad tree, and appended to out with one reference. A model off the
// grid is left alone. False when a block fails to build (the rest still are).
bool BuildShadowBlocks(CRasterizer* rasterizer, std::int32_t columns, std::int32_t rows,
                       std::span<const SShadowBlockModel> models, std::vector<CAggregatedShadowModel*>& out);
// Takes each block out of the quad tree and drops its reference; empties the list.
void ReleaseShadowBlocks(std::vector<CAggregatedShadowModel*>& blocks);

} // namespace Engine
