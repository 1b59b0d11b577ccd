/*
 * Sorts the elements of a list, cuts them into runs of equal state, and draws those runs.
 * SortRenderList must come before GroupRenderList, which compares only with the open group and the
 * previous element. DrawRenderList nests its calls: a material type stays begun across groups that
 * share it, a multi-material is applied and restored around its group, and BeginRender and
 * EndRender wrap each run of one renderable's mesh. Groups address elements by index and borrow
 * their pointers, so the list must stay unchanged between grouping and drawing.
 */
#include "engine/pipeline/renderer/RenderList.h"

#include "engine/device/Buffers.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/resources/MultiMaterial.h"

#include <cstring>
#include <utility>

namespace Engine {

namespace {

constexpr std::uint32_t kInstancingFlag = 0x2000;
constexpr std::size_t kInsertionRun = 12;

// Only a strictly smaller element moves, so equal ones keep their order.
template <typename Less>
void InsertionSort(SRenderElem* data, std::size_t count, Less less)
{
    for (std::size_t i = 1; i < count; ++i) {
        if (!less(data[i], data[i - 1]))
            continue;
        SRenderElem moving = std::move(data[i]);
        std::size_t j = i;
        do {
            data[j] = std::move(data[j - 1]);
            --j;
        } while (j > 0 && less(moving, data[j - 1]));
        data[j] = std::move(moving);
    }
}

// The left half goes to the scratch and is merged back with the right half;
// ties take the left element, which keeps the sort stable.
template <typename Less>
void MergeSort(SRenderElem* data, std::size_t count, SRenderElem* scratch, Less less)
{
    if (count <= kInsertionRun) {
        InsertionSort(data, count, less);
        return;
    }
    const std::size_t half = count / 2;
    MergeSort(data, half, scratch, less);
    MergeSort(data + half, count - half, scratch, less);
    // Both halves are sorted, so when the right half's first is not below the left half's last,
    // the whole range is already in order.
    if (!less(data[half], data[half - 1]))
        return;
    for (std::size_t i = 0; i < half; ++i)
        scratch[i] = std::move(data[i]);
    std::size_t left = 0;
    std::size_t right = half;
    std::size_t out = 0;
    // The write position is left + (right - half), which stays below right while the scratch still
    // holds elements, so no unread right element is overwritten. With half 6, left 2 and right 9,
    // out is 5.
    while (left < half && right < count) {
        if (less(data[right], scratch[left]))
            data[out++] = std::move(data[right++]);
        else
            data[out++] = std::move(scratch[left++]);
    }
    // Only left elements can still need moving: once the scratch is used up, out equals right and
    // the rest of the right half already lies in place.
    while (left < half)
        data[out++] = std::move(scratch[left++]);
}

bool SameGeometry(const SRenderElem& a, const SRenderElem& b)
{
    return a.InstanceKey == b.InstanceKey && a.MeshIndex == b.MeshIndex && a.PartIndex == b.PartIndex;
}

SRenderElemGroup OpenGroup(const SRenderElem& elem, std::uint32_t first)
{
    SRenderElemGroup group;
    group.First = first;
    group.Count = 1;
    group.Properties = elem.Properties;
    group.Material = elem.Material;
    group.MaterialInstance = elem.MaterialInstance;
    group.SubMaterial = elem.SubMaterial;
    return group;
}

} // namespace

// State comes first so that equal states end up next to each other and can share one begin.
// Geometry follows, so that copies of one mesh part lie together for an instanced draw, and depth
// only decides between elements equal in all of that.
bool CompareRenderElemsByState(const SRenderElem& a, const SRenderElem& b)
{
    const SRenderElemProperties& p = a.Properties;
    const SRenderElemProperties& q = b.Properties;
    if (p.MaterialType != q.MaterialType)
        return p.MaterialType < q.MaterialType;
    if (p.Flags != q.Flags)
        return p.Flags < q.Flags;
    if (p.TextureMask != q.TextureMask)
        return p.TextureMask < q.TextureMask;
    if (p.SrcBlend != q.SrcBlend)
        return p.SrcBlend < q.SrcBlend;
    if (p.DstBlend != q.DstBlend)
        return p.DstBlend < q.DstBlend;
    if (p.DepthFunc != q.DepthFunc)
        return p.DepthFunc < q.DepthFunc;
    // Unsigned, so rays and particles (-1) come after keyed geometry.
    const auto keyA = static_cast<std::uint32_t>(a.InstanceKey);
    const auto keyB = static_cast<std::uint32_t>(b.InstanceKey);
    if (keyA != keyB)
        return keyA < keyB;
    if (a.MeshIndex != b.MeshIndex)
        return a.MeshIndex < b.MeshIndex;
    if (a.PartIndex != b.PartIndex)
        return a.PartIndex < b.PartIndex;
    return a.ViewDepth < b.ViewDepth;
}

bool CompareRenderElemsBackToFront(const SRenderElem& a, const SRenderElem& b)
{
    if (a.Priority != b.Priority)
        return a.Priority > b.Priority;
    // Parts of one mesh ignore their depths here. Mixed with the depth rule below, this need not
    // be a consistent order across three elements; the merge sort tolerates that because its index
    // limits do not depend on the answers.
    if (a.Renderable == b.Renderable && a.MeshIndex == b.MeshIndex)
        return a.PartIndex < b.PartIndex;
    return a.ViewDepth > b.ViewDepth;
}

void SortRenderList(std::uint32_t listIndex, SRenderList& list, std::vector<SRenderElem>& scratch)
{
    const std::size_t count = list.Elements.size();
    if (count < 2)
        return;
    // The merge parks only the left half: 13 elements need 6 scratch slots.
    if (scratch.size() < count / 2)
        scratch.resize(count / 2);
    if (listIndex >= RENDER_LIST_BLENDED)
        MergeSort(list.Elements.data(), count, scratch.data(), CompareRenderElemsBackToFront);
    else
        MergeSort(list.Elements.data(), count, scratch.data(), CompareRenderElemsByState);
}

void GroupRenderList(SRenderList& list)
{
    list.Groups.clear();
    const std::vector<SRenderElem>& elements = list.Elements;
    if (elements.empty())
        return;
    SRenderElemGroup open = OpenGroup(elements[0], 0);
    for (std::uint32_t i = 1; i < elements.size(); ++i) {
        const SRenderElem& elem = elements[i];
        // An instanced group is drawn with its first element's mesh and part, so its elements must
        // also match in geometry. Comparing with the previous element is enough, as that one
        // already matched the group's first. Keys 7, 7, 9 under the instancing flag give the
        // groups (0, 2) and (2, 1), as first and count.
        const bool joins = elem.Properties == open.Properties && elem.Material == open.Material &&
                           elem.MaterialInstance == open.MaterialInstance && elem.SubMaterial == open.SubMaterial &&
                           ((open.Properties.Flags & kInstancingFlag) == 0 || SameGeometry(elem, elements[i - 1]));
        if (joins) {
            ++open.Count;
            continue;
        }
        list.Groups.push_back(open);
        open = OpenGroup(elem, i);
    }
    // The loop pushes a group only when the next one opens, so the last is still pending.
    list.Groups.push_back(open);
}

std::int32_t CRenderListMaterials::BeginMaterial(const SRenderElemProperties& p, bool velocityOutput)
{
    if (!types)
        return 0;
    return types->BeginMaterial(static_cast<std::uint32_t>(p.MaterialType), p.Flags, p.TextureMask,
                                static_cast<std::uint32_t>(p.SrcBlend), static_cast<std::uint32_t>(p.DstBlend),
                                static_cast<std::uint32_t>(p.DepthFunc), velocityOutput);
}

void CRenderListMaterials::EndMaterial()
{
    if (types)
        types->EndMaterial();
}

std::int32_t CRenderListMaterials::ApplyMaterial(CMultiMaterial* material, CMultiMaterialInstance* instance,
                                                 std::int32_t subMaterial)
{
    return material->Apply(instance, static_cast<std::uint32_t>(subMaterial));
}

void CRenderListMaterials::RestoreMaterial(CMultiMaterial* material) { material->Restore(); }

void DrawRenderList(const SRenderList& list, const SRenderListPass& pass)
{
    if (!pass.materials)
        return;
    IRenderListMaterials& materials = *pass.materials;
    // Starts as no material: type kNoMaterialType, flags 0, mask 0, blend (1, 0), depth 3.
    SRenderElemProperties current;
    std::int32_t freeRegister = 0;
    for (const SRenderElemGroup& group : list.Groups) {
        // Subtracting after the test of First avoids the wrap that First + Count could have in 32
        // bits.
        if (group.Count == 0 || group.First >= list.Elements.size() ||
            group.Count > list.Elements.size() - group.First)
            continue;
        SRenderElemProperties properties = group.Properties;
        const bool instanced = (properties.Flags & kInstancingFlag) != 0 && group.Count >= kMinInstancedGroup &&
                               pass.instancing && pass.instancing->HasRoom(group.Count);
        // Without an instanced draw the type is begun without the flag: 31 elements with flags
        // 0x2001 are begun with 0x0001. The flag is dropped before the comparison, so a
        // neighbouring group of the same remaining state reuses the begin.
        if (!instanced)
            properties.Flags &= ~kInstancingFlag;
        if (properties != current) {
            if (current.MaterialType != kNoMaterialType)
                materials.EndMaterial();
            freeRegister = materials.BeginMaterial(properties, pass.velocityOutput);
            current = properties;
        }
        if (group.Material)
            freeRegister = materials.ApplyMaterial(group.Material, group.MaterialInstance, group.SubMaterial);
        if (instanced) {
            RenderInstanced(list, pass.instancing, group.First, group.Count, pass.cameraWorld, pass.velocityOutput,
                            pass.silhouette);
        } else {
            const SRenderElem* previous = nullptr;
            for (std::uint32_t i = group.First; i < group.First + group.Count; ++i) {
                const SRenderElem& elem = list.Elements[i];
                if (!elem.Renderable)
                    continue;
                // One begin covers consecutive parts of the same mesh; a change of renderable or
                // mesh closes the previous bracket before the next opens.
                if (!previous || previous->Renderable != elem.Renderable || previous->MeshIndex != elem.MeshIndex) {
                    if (previous)
                        previous->Renderable->EndRender(previous->MeshIndex);
                    elem.Renderable->BeginRender(elem.MeshIndex, pass.cameraWorld, pass.velocityOutput,
                                                 pass.silhouette, freeRegister);
                }
                elem.Renderable->Render(elem.MeshIndex, elem.PartIndex);
                previous = &elem;
            }
            if (previous)
                previous->Renderable->EndRender(previous->MeshIndex);
        }
        if (group.Material)
            materials.RestoreMaterial(group.Material);
    }
    // The last type begun is still open here, unless no group began one.
    if (current.MaterialType != kNoMaterialType)
        materials.EndMaterial();
}

void RenderInstanced(const SRenderList& list, CInstancingBuffer* buffer, std::uint32_t first, std::uint32_t count,
                     const CMatrix44& cameraWorld, bool velocityOutput, bool silhouette)
{
    if (!buffer || count == 0 || first >= list.Elements.size() || count > list.Elements.size() - first)
        return;
    const SRenderElem& head = list.Elements[first];
    if (!head.Renderable)
        return;
    std::uint32_t next = first;
    std::uint32_t remaining = count;
    unsigned char record[kInstanceRecordBytes];
    while (remaining > 0) {
        // A grant may be smaller than asked, which splits the group: 100 elements granted 60 and
        // then 40 make two draws. A grant of 0 ends the loop, and the rest is not drawn.
        const std::uint32_t granted = buffer->Begin(remaining);
        if (granted == 0)
            break;
        for (std::uint32_t n = 0; n < granted; ++n) {
            const SRenderElem& elem = list.Elements[next + n];
            CMatrix44 world;
            CMatrix44 second;
            CColor color(1, 1, 1, 1);
            // An element without a renderable still writes its record, in white, so that the
            // records match the count granted.
            if (elem.Renderable) {
                elem.Renderable->GetInstanceTransform(elem.MeshIndex, cameraWorld, world, second, silhouette);
                color = elem.Renderable->GetInstanceColor(silhouette);
            }
            float columns[16];
            // Stored column by column: world(1, 3) lands in columns[13]. The matrix fills the
            // record's first 64 bytes and the colour the next 4.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    columns[c * 4 + r] = world(r, c);
            const std::uint32_t packed = color.ToARGB();
            std::memcpy(record, columns, sizeof(columns));
            std::memcpy(record + sizeof(columns), &packed, sizeof(packed));
            buffer->Append(record);
        }
        buffer->End();
        head.Renderable->RenderInstanced(head.MeshIndex, head.PartIndex, velocityOutput, silhouette, buffer);
        next += granted;
        remaining -= granted;
    }
}

} // namespace Engine
