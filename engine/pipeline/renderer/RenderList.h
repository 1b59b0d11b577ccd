#pragma once
// A render list: the elements submitted for one kind of pass this frame and,
// once sorted, the runs of them that share one render state. The draw loop
// begins a material once per change of state, binds each group's
// multi-material, and draws a group of 32 or more instanceable elements in
// one instanced draw when the instancing buffer has room for it.

#include "engine/pipeline/renderer/RenderElem.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CMaterialTypesManager;

constexpr std::uint32_t kMinInstancedGroup = 32;
constexpr std::uint32_t kRenderListElemReserve = 1024;
constexpr std::uint32_t kRenderListGroupReserve = 64;

struct SRenderList {
    std::vector<SRenderElem> Elements;
    std::vector<SRenderElemGroup> Groups;

    void Clear()
    {
        Elements.clear();
        Groups.clear();
    }
};

// Velocity output and silhouette pass, per list.
constexpr std::uint8_t kRenderListVelocity[RENDER_LIST_COUNT] = {0, 1, 0, 0, 0, 0, 0};
constexpr std::uint8_t kRenderListSilhouette[RENDER_LIST_COUNT] = {0, 0, 0, 0, 0, 0, 1};

// Lists 0 to 4: by render state, then geometry, then nearest first.
bool CompareRenderElemsByState(const SRenderElem& a, const SRenderElem& b);
// Lists 5 and 6: higher priority first, a mesh's parts in order, then farthest first.
bool CompareRenderElemsBackToFront(const SRenderElem& a, const SRenderElem& b);

// Stable merge sort of the list's elements by the order of its index; scratch
// keeps its capacity between calls. Any answer of the order keeps it in bounds.
void SortRenderList(std::uint32_t listIndex, SRenderList& list, std::vector<SRenderElem>& scratch);
// Cuts a sorted list into groups (the group vector is emptied first).
void GroupRenderList(SRenderList& list);

// What the draw loop begins and binds; the game's goes to the material types
// and the multi-materials.
class IRenderListMaterials {
public:
    virtual ~IRenderListMaterials() = default;
    // The first free pixel constant.
    virtual std::int32_t BeginMaterial(const SRenderElemProperties& properties, bool velocityOutput) = 0;
    virtual void EndMaterial() = 0;
    virtual std::int32_t ApplyMaterial(CMultiMaterial* material, CMultiMaterialInstance* instance,
                                       std::int32_t subMaterial) = 0;
    virtual void RestoreMaterial(CMultiMaterial* material) = 0;
};

class CRenderListMaterials : public IRenderListMaterials {
public:
    explicit CRenderListMaterials(CMaterialTypesManager* types = nullptr) : types(types) {}
    void SetTypes(CMaterialTypesManager* manager) { types = manager; }
    std::int32_t BeginMaterial(const SRenderElemProperties& properties, bool velocityOutput) override;
    void EndMaterial() override;
    std::int32_t ApplyMaterial(CMultiMaterial* material, CMultiMaterialInstance* instance,
                               std::int32_t subMaterial) override;
    void RestoreMaterial(CMultiMaterial* material) override;

private:
    CMaterialTypesManager* types;
};

struct SRenderListPass {
    IRenderListMaterials* materials = nullptr;
    CInstancingBuffer* instancing = nullptr;
    CMatrix44 cameraWorld;
    bool velocityOutput = false;
    bool silhouette = false;
};

// Draws the groups of a grouped list.
void DrawRenderList(const SRenderList& list, const SRenderListPass& pass);
// Writes one instance record per element (the world matrix's four columns,
// then the packed colour) into the buffer as far as it grants room, and has
// the first element's renderable draw each batch.
void RenderInstanced(const SRenderList& list, CInstancingBuffer* buffer, std::uint32_t first, std::uint32_t count,
                     const CMatrix44& cameraWorld, bool velocityOutput, bool silhouette);

} // namespace Engine
