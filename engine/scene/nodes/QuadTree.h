#pragma once
// The renderer's spatial index of drawables over the ground plane (world x
// and z). Static drawables are filed in the leaves once; dynamic ones sit in
// a flat list and are filed again when they have moved, but only in frames
// they were submitted in. Queries walk the cells against a frustum or a set
// of planes; every cell box spans the vertical extent of the contents.
// Per-frame and per-query stamps stand in for visited sets.

#include "core/math/BoundingBox.h"
#include "core/math/Plane.h"
#include "core/math/Vector2.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFrustum;
class IDbgDraw;

namespace Engine {

class CDrawableEngineNode;

// The depth, root included, for a ground extent: leaves of about ten units,
// at least 2.
std::int32_t QuadTreeDepthForSize(const CVector2& min, const CVector2& max);

class CQuadTree : public IEngineManaged {
public:
    static constexpr std::size_t kStaticReserve = 32768;
    static constexpr std::size_t kDynamicReserve = 1024;

    struct SCell {
        std::int32_t index = 0;
        CVector2 min;
        CVector2 max;
        CVector2 centre;
        // Low x-low z, high x-low z, low x-high z, high x-high z; -1 at a leaf.
        std::int32_t children[4] = {-1, -1, -1, -1};
        std::uint32_t queryStamp = 0;
        // Leaves only.
        std::vector<CDrawableEngineNode*> staticDrawables;
        std::vector<CDrawableEngineNode*> dynamicDrawables;

        bool IsLeaf() const { return children[0] < 0; }
    };

    explicit CQuadTree(CRasterizer* rasterizer);
    ~CQuadTree() override;
    CQuadTree(const CQuadTree&) = delete;
    CQuadTree& operator=(const CQuadTree&) = delete;

    // Forgets every drawable and builds empty cells; false for a depth below
    // 2 or when the cells cannot be had.
    bool Build(const CVector2& min, const CVector2& max, float floorHeight, std::int32_t depth);
    // New cells for a level; the registered drawables stay and are filed again.
    bool BuildForLevel(const CVector2& min, const CVector2& max, float floorHeight, std::int32_t depth);
    // Both lists emptied (the drawables learn they left), cells freed.
    void Clear();

    // Null is ignored.
    void AddStatic(CDrawableEngineNode* drawable);
    void AddDynamic(CDrawableEngineNode* drawable);
    void RemoveStatic(CDrawableEngineNode* drawable);
    void RemoveDynamic(CDrawableEngineNode* drawable);

    // Once per frame, before the frame's submits.
    void NewFrame();
    // Every drawable met is marked visible (mark) and/or, when it accepts the
    // light mask, queues its shadow elements (shadows).
    void QueryFrustum(const CFrustum& frustum, bool mark, bool shadows, std::uint32_t lightMask);
    // The same against the convex volume of planes; with useExclusion, boxes
    // wholly inside the exclusion volume are left out.
    void QueryPlanes(const std::vector<CPlane>& planes, const std::vector<CPlane>& exclusion, bool useExclusion,
                     bool mark, bool shadows, std::uint32_t lightMask);
    // Outlines the leaves the last query took, with their drawables' boxes.
    void DebugDraw(IDbgDraw& drawer, std::int32_t cell = 0) const;

    bool IsBuilt() const { return built; }
    std::int32_t GetDepth() const { return depth; }
    std::int32_t GetCellCount() const { return cellCount; }
    const SCell* GetCell(std::int32_t index) const;
    float GetFloorHeight() const { return floorHeight; }
    float GetBottom() const { return bottom; }
    float GetTop() const { return top; }
    float GetStaticBottom() const { return staticBottom; }
    float GetStaticTop() const { return staticTop; }
    const CBoundingBox& GetCasterBox() const { return casterBox; }
    bool HasCasters() const { return hasCasters; }
    const CBoundingBox& GetStaticCasterBox() const { return staticCasterBox; }
    bool HasStaticCasters() const { return hasStaticCasters; }
    const std::vector<CDrawableEngineNode*>& GetStaticDrawables() const { return staticDrawables; }
    const std::vector<CDrawableEngineNode*>& GetDynamicDrawables() const { return dynamicDrawables; }
    std::uint32_t GetVisibilityStamp() const { return visibilityStamp; }
    std::uint32_t GetQueryStamp() const { return queryStamp; }

protected:
    // The first query of a frame runs it: dynamic drawables filed again,
    // caster boxes and the vertical extent.
    void Update();
    bool AllocateCells(std::int32_t newDepth, const CVector2& min, const CVector2& max);
    void ResetSubmitStamps();
    void ResetQueryStamps();

    // Unsigned, with 0 kept for "never": when a counter wraps, every stamp
    // compared with it goes back to 0 and the counter goes on from 1.
    std::uint32_t visibilityStamp = 0;
    std::uint32_t queryStamp = 0;

private:
    template <typename Classifier> void Query(const Classifier& classify, bool mark, bool shadows, std::uint32_t mask);
    template <typename Classifier>
    void VisitCell(std::int32_t index, const Classifier& classify, bool whole, bool mark, bool shadows,
                   std::uint32_t mask);
    void Subdivide(std::int32_t index, std::int32_t level, std::int32_t& next, const CVector2& min,
                   const CVector2& max);
    void File(CDrawableEngineNode* drawable, bool isStatic);
    void FileInCell(std::int32_t index, CDrawableEngineNode* drawable, const CBoundingBox& box, bool isStatic);
    void Unfile(CDrawableEngineNode* drawable, bool isStatic);
    void RemoveFromList(std::vector<CDrawableEngineNode*>& list, CDrawableEngineNode* drawable);
    void Forget(std::vector<CDrawableEngineNode*>& list);
    CBoundingBox CellBox(const SCell& cell) const;
    void DrawCell(IDbgDraw& drawer, std::int32_t index) const;

    bool built = false;
    float floorHeight = 0.0f;
    float staticBottom = 0.0f;
    float staticTop = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    CBoundingBox casterBox;
    bool hasCasters = false;
    CBoundingBox staticCasterBox;
    bool hasStaticCasters = false;
    bool staticCastersChanged = true;
    std::int32_t depth = 0;
    std::int32_t cellCount = 0;
    std::unique_ptr<SCell[]> cells;
    std::vector<CDrawableEngineNode*> staticDrawables;
    std::vector<CDrawableEngineNode*> dynamicDrawables;
    bool needsUpdate = true;
};

} // namespace Engine
