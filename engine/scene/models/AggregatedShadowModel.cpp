/*
 * Merges the shadow geometry of many model instances into one vertex and one index buffer, and
 * draws it in a shadow pass. AddModel checks an instance, adds its sizes to running totals and
 * keeps a reference; Build then allocates from those totals and walks the same meshes again, so
 * both must skip and sort meshes by the same tests. BindPart sets the buffers that DrawPart draws
 * as two ranges. BuildShadowBlocks runs these steps for a whole grid, and ReleaseShadowBlocks
 * undoes its quad tree entries and references.
 */
#include "engine/scene/models/AggregatedShadowModel.h"

#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/VertexFormat.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/lights/LightRenderElem.h"
#include "engine/resources/MaterialRecord.h"
#include "engine/resources/Mesh.h"
#include "engine/resources/Model.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/models/ModelInstance.h"

#include <cstring>
#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t kTriangleList = 144;
constexpr std::uint64_t kMaxCount = 0xFFFFFFFFu;

// A missing material set or record counts as one-sided. AddModel sizes the two index ranges with
// this test and Build fills them with it, so one part must get the same answer both times.
bool IsTwoSided(const CMultiMaterial* materials, std::uint32_t index)
{
    const SMaterialRecord* record = materials ? materials->GetMaterial(index) : nullptr;
    return record && (record->flags & CAggregatedShadowModel::kTwoSidedMaterial) != 0;
}

// Puts the value together byte by byte, low byte first, so the data needs no alignment: bytes 34
// 12 (hex) give 0x1234. A width other than 4 is read as 2 bytes.
std::uint32_t ReadIndex(const std::uint8_t* data, std::uint32_t bytes, std::uint64_t i)
{
    const std::uint8_t* p = data + i * bytes;
    std::uint32_t value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
    if (bytes == 4)
        value |= (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return value;
}

} // namespace

CAggregatedShadowModel::CAggregatedShadowModel(CRasterizer* rasterizer, std::uint32_t nodeFlags)
    : CDrawableEngineNode(rasterizer, nodeFlags)
{
}

CAggregatedShadowModel::~CAggregatedShadowModel() { CAggregatedShadowModel::DetachAll(); }

// Clears each pointer after its release, so Build and DetachAll can both call this at any time,
// also when nothing was built.
void CAggregatedShadowModel::ReleaseBuffers()
{
    if (vertexBuffer)
        vertexBuffer->Release();
    vertexBuffer = nullptr;
    if (indexBuffer)
        indexBuffer->Release();
    indexBuffer = nullptr;
    declaration = nullptr; // the rasterizer's cached declaration, not ours
}

// Returns the node to its empty state: totals, box and model list are cleared together, because
// Build trusts the totals to match the list.
void CAggregatedShadowModel::DetachAll()
{
    ReleaseBuffers();
    vertexCount = oneSidedCount = twoSidedCount = 0;
    needsLongIndices = false;
    for (CModelInstance* model : models)
        model->Release();
    models.clear();
    box = CBoundingBox();
    hasBox = false;
    CDrawableEngineNode::DetachAll();
}

void CAggregatedShadowModel::UpdateWorldTransform()
{
    CDrawableEngineNode::UpdateWorldTransform();
    // Set after the base call so that the merged box has the last word. The vertices are stored in
    // world space, so the node's own transform must not move their bounds.
    visibilityBox = box;
    boundingSphere = box.ComputeBoundingSphere();
}

bool CAggregatedShadowModel::AddModel(CEngineModelWrapper* wrapper)
{
    CModelInstance* instance = wrapper ? wrapper->GetNode() : nullptr;
    if (!instance || !instance->IsValid() || !instance->AcceptsLightMask(1))
        return false;
    if (!instance->IsAggregatable() || instance->HasClipPlanes())
        return false;
    const CModel* model = instance->GetModel();
    if (!model || model->GetMeshCount() == 0)
        return false;
    const CMultiMaterial* materials = model->GetMaterialSet();
    std::uint64_t vertices = 0, oneSided = 0, twoSided = 0;
    bool refused = false;
    for (std::uint32_t i = 0; i < model->GetMeshCount(); ++i) {
        const CMesh& mesh = *model->GetMesh(i);
        // Tested before the skip below, so even a mesh that casts no shadow keeps the whole model
        // out if it carries one of these flags.
        if (mesh.GetFlags() & kRefusedMeshFlags)
            refused = true;
        if (mesh.GetFlags() & kSkippedMeshFlags)
            continue;
        if (mesh.GetIndexBuffer()->GetIndexType() == INDEX_TYPE_32)
            needsLongIndices = true; // even when the model is then refused
        if (refused)
            continue;
        vertices += mesh.GetVertexBuffer()->GetVertexCount();
        for (std::uint32_t p = 0; p < mesh.GetSubMeshCount(); ++p) {
            const SSubMesh& part = *mesh.GetSubMesh(p);
            (IsTwoSided(materials, part.materialIndex) ? twoSided : oneSided) += part.indexCount;
        }
    }
    // A model with only two-sided parts is turned away too. Each model taken therefore adds at
    // least one one-sided index, and Build can treat a zero one-sided total as an empty block.
    if (refused || vertices == 0 || oneSided == 0)
        return false;
    // The merged counts stay within what one buffer can name.
    if (vertexCount + vertices > kMaxCount || std::uint64_t(oneSidedCount) + twoSidedCount + oneSided + twoSided > kMaxCount)
        return false;
    // No check follows from here on, so the box, the totals and the list change together. The
    // first model sets the box and later ones widen it; hasBox also makes the renderable active.
    const CBoundingBox worldBox = instance->GetRenderable()->GetBoundingBox();
    if (hasBox)
        box.Merge(worldBox);
    else
        box = worldBox;
    hasBox = true;
    vertexCount += static_cast<std::uint32_t>(vertices);
    oneSidedCount += static_cast<std::uint32_t>(oneSided);
    twoSidedCount += static_cast<std::uint32_t>(twoSided);
    // Build reads the instance again through this stored pointer, so the reference has to last
    // until DetachAll.
    instance->AddRef();
    models.push_back(instance);
    Invalidate();
    return true;
}

// Call it after the last AddModel, since models added later are not in the buffers until it runs
// again. With nothing to merge it succeeds without making buffers. The taken models must still
// have the meshes and materials they were counted with, because the arrays are sized from the
// totals.
bool CAggregatedShadowModel::Build()
{
    // Beyond 65,535 vertices a 16-bit index plus its base would wrap.
    const bool wide = oneSidedCount >= kMaxShortIndexCount || needsLongIndices || vertexCount > kMaxShortIndexCount;
    if (vertexCount == 0 || oneSidedCount == 0 || !rasterizer)
        return true;
    ReleaseBuffers();
    const std::uint64_t indexTotal = std::uint64_t(oneSidedCount) + twoSidedCount;
    const std::uint32_t indexBytes = wide ? 4 : 2;
    auto* positions = static_cast<std::uint8_t*>(FileAlloc(std::uint64_t(vertexCount) * 12, MEMCAT_VERTEX_BUFFERS));
    auto* indices = static_cast<std::uint8_t*>(FileAlloc(indexTotal * indexBytes, MEMCAT_INDEX_BUFFERS));
    if (!positions || !indices) {
        FileFree(positions);
        FileFree(indices);
        return false;
    }
    // Two write positions share one index array. With 300 one-sided and 60 two-sided indices, the
    // first fills 0 to 299 and the second 300 to 359, the ranges DrawPart expects.
    std::uint64_t base = 0, oneSidedAt = 0, twoSidedAt = oneSidedCount;
    // Writes one index low byte first in the chosen width, the same order ReadIndex uses.
    auto put = [&](std::uint64_t at, std::uint64_t value) {
        std::uint8_t* p = indices + at * indexBytes;
        for (std::uint32_t b = 0; b < indexBytes; ++b)
            p[b] = static_cast<std::uint8_t>(value >> (8 * b));
    };
    const CMatrix44 camera;
    for (CModelInstance* instance : models) {
        const CModel& model = *instance->GetModel();
        const CMultiMaterial* materials = model.GetMaterialSet();
        for (std::uint32_t i = 0; i < model.GetMeshCount(); ++i) {
            const CMesh& mesh = *model.GetMesh(i);
            // Skipped meshes must not advance base either, as AddModel left their vertices out of
            // the total.
            if (mesh.GetFlags() & kSkippedMeshFlags)
                continue;
            CMatrix44 world, previous;
            instance->GetRenderable()->GetInstanceTransform(i, camera, world, previous, false);
            const CVertexBuffer& source = *mesh.GetVertexBuffer();
            const std::uint32_t count = source.GetVertexCount();
            const std::uint32_t stride = GetVertexSize(source.GetFormat());
            const std::uint8_t* data = source.GetCopy();
            for (std::uint32_t v = 0; v < count; ++v) {
                float xyz[3] = {0.0f, 0.0f, 0.0f};
                // The position is taken from the first 12 bytes of a vertex. With a stride of 32,
                // vertex 2 needs bytes 64 to 75, so the copy must hold at least 76. A vertex
                // without data is placed as the local origin, which keeps the numbering intact.
                if (data && std::uint64_t(v) * stride + 12 <= source.GetSize())
                    std::memcpy(xyz, data + std::uint64_t(v) * stride, 12);
                const CVector3 placed = world.TransformPoint(CVector3(xyz[0], xyz[1], xyz[2]));
                const float out[3] = {placed.x, placed.y, placed.z};
                std::memcpy(positions + (base + v) * 12, out, 12);
            }
            const CIndexBuffer& sourceIndices = *mesh.GetIndexBuffer();
            const std::uint8_t* indexData = sourceIndices.GetCopy();
            const std::uint32_t sourceBytes = sourceIndices.GetDeviceIndexSize();
            // Counts the indices the copy really holds, zero without a copy. An index past that
            // number becomes base, so the write positions still move by the full part size.
            const std::uint64_t available = indexData ? sourceIndices.GetSize() / sourceBytes : 0;
            for (std::uint32_t p = 0; p < mesh.GetSubMeshCount(); ++p) {
                const SSubMesh& part = *mesh.GetSubMesh(p);
                std::uint64_t& at = IsTwoSided(materials, part.materialIndex) ? twoSidedAt : oneSidedAt;
                for (std::uint64_t k = 0; k < part.indexCount; ++k) {
                    const std::uint64_t from = std::uint64_t(part.firstIndex) + k;
                    // Ranges and values were checked when the model was bound.
                    put(at++, base + (from < available ? ReadIndex(indexData, sourceBytes, from) : 0));
                }
            }
            // Shifts the next mesh's indices past this one's vertices: after a mesh of 100
            // vertices, index 5 of the next is stored as 105.
            base += count;
        }
    }
    vertexBuffer = rasterizer->CreateVertexBuffer(kFormatPosition, positions, vertexCount);
    indexBuffer = rasterizer->CreateIndexBuffer(wide ? INDEX_TYPE_32 : INDEX_TYPE_16, kTriangleList, indices,
                                                static_cast<std::uint32_t>(indexTotal));
    declaration = rasterizer->GetVertexDeclaration(kFormatPosition, 0, false);
    // On failure, whatever was made stays in the members until ReleaseBuffers; DrawPart draws
    // nothing unless both buffers exist.
    return vertexBuffer && indexBuffer && declaration;
}

void CAggregatedShadowModel::SubmitShadowCaster()
{
    CLightManager* lights = rasterizer ? rasterizer->GetLightManager() : nullptr;
    // One element stands for the whole block, because BindPart and DrawPart ignore the mesh and
    // part numbers.
    if (lights)
        lights->AddShadowCasterElem(SLightRenderElem(&renderable, 0, 0, 0, 0, 0.0f));
}

void CAggregatedShadowModel::BindPart(std::uint32_t, const CMatrix44&, bool)
{
    if (!rasterizer)
        return;
    // The geometry is already in world space.
    rasterizer->SetWorldMatrix(CMatrix44());
    rasterizer->SetVertexDeclaration(declaration);
    rasterizer->SetStreamSources(vertexBuffer, nullptr, nullptr);
    rasterizer->SetIndexBuffer(indexBuffer);
}

void CAggregatedShadowModel::DrawPart(std::uint32_t, std::uint32_t)
{
    if (!rasterizer || !vertexBuffer || !indexBuffer)
        return;
    if (oneSidedCount > 0)
        rasterizer->DrawIndexed(0, oneSidedCount);
    if (twoSidedCount > 0) {
        // The cull mode of the pass is put back afterwards, so casters drawn later do not inherit
        // mode 0.
        const std::uint32_t cull = rasterizer->GetCullMode();
        rasterizer->SetCullMode(0);
        rasterizer->DrawIndexed(oneSidedCount, twoSidedCount);
        rasterizer->SetCullMode(cull);
    }
}

bool BuildShadowBlocks(CRasterizer* rasterizer, std::int32_t columns, std::int32_t rows,
                       std::span<const SShadowBlockModel> models, std::vector<CAggregatedShadowModel*>& out)
{
    constexpr std::int32_t kBlockCells = 4;
    constexpr std::uint32_t kBlockNodeFlags = 10;
    if (columns <= 0 || rows <= 0)
        return true;
    // Rounds up so that a partly filled block at the edge counts: 10 columns give (10 + 3) / 4 = 3
    // blocks per row. The 64-bit type keeps the addition from overflowing.
    const std::int64_t blocksPerRow = (std::int64_t{columns} + kBlockCells - 1) / kBlockCells;
    const std::int64_t blockRows = (std::int64_t{rows} + kBlockCells - 1) / kBlockCells;
    // Blocks are made as they are first reached, so only those with a model exist.
    std::vector<CAggregatedShadowModel*> byIndex;
    std::vector<CAggregatedShadowModel*> made;
    for (const SShadowBlockModel& entry : models) {
        if (!entry.wrapper || entry.column < 0 || entry.row < 0 || entry.column >= columns || entry.row >= rows)
            continue;
        // With 3 blocks per row, column 9 and row 5 give 1 * 3 + 2 = 5.
        const std::size_t index =
            static_cast<std::size_t>((entry.row / kBlockCells) * blocksPerRow + entry.column / kBlockCells);
        // The table is allocated at the first usable entry, so a grid without models costs no
        // memory.
        if (byIndex.empty())
            byIndex.assign(static_cast<std::size_t>(blocksPerRow * blockRows), nullptr);
        CAggregatedShadowModel*& block = byIndex[index];
        if (!block) {
            block = new (std::nothrow) CAggregatedShadowModel(rasterizer, kBlockNodeFlags);
            // The model keeps its own shadow, and the next model in the same block tries the
            // allocation again.
            if (!block)
                continue;
            block->Reset();
            made.push_back(block);
        }
        // Only a model that was taken stops casting by itself; a refused one would otherwise lose
        // its shadow.
        if (block->AddModel(entry.wrapper))
            entry.wrapper->SetCastShadows(false);
    }
    bool built = true;
    // Walks the blocks in the order they were made. Blocks that took no model or failed to build
    // are appended as well, so ReleaseShadowBlocks can drop their references.
    for (CAggregatedShadowModel* block : made) {
        if (!block->Build())
            built = false;
        block->Update(0.0f);
        block->AddToQuadTree();
        out.push_back(block);
    }
    return built;
}

void ReleaseShadowBlocks(std::vector<CAggregatedShadowModel*>& blocks)
{
    for (CAggregatedShadowModel* block : blocks) {
        // Taken out of the tree first, because the release may destroy the block.
        block->RemoveFromQuadTree();
        block->Release();
    }
    blocks.clear();
}

} // namespace Engine
