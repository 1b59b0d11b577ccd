/*
 * Sorts drawables over the x-z plane so that a query can mark visible ones and submit shadow
 * casters without testing each drawable. The cells form a complete four-way tree in one array;
 * leaves alone list drawables, a cell's y is world z, and height is one range shared by the whole
 * tree. Drawables are not owned: filing leaves leaf indices and a tree pointer in them, which
 * Clear and the Remove methods undo. A frame runs NewFrame, then submission, then queries, the
 * first of which calls Update to refile what moved. Stamps compared with running counters replace
 * flags that would need clearing.
 */
#include "engine/scene/nodes/QuadTree.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Frustum.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Engine {

namespace {

// Against a convex volume of planes: OUTSIDE when wholly in front of one, 1
// when straddling one, 0 when behind all.
int ClassifyAgainstPlanes(const std::vector<CPlane>& planes, const CBoundingBox& box)
{
    // An empty plane set leaves this 0, so each box counts as wholly inside. The test errs towards
    // keeping: a box beyond a corner can straddle two planes, be in front of neither, and still
    // give 1.
    int result = 0;
    for (const CPlane& plane : planes) {
        const int side = box.ClassifyAgainstPlane(plane, EPSILON);
        if (side == PLANE_FRONT)
            return CFrustum::OUTSIDE;
        if (side == PLANE_STRADDLING)
            result = 1;
    }
    return result;
}

} // namespace

// Picks a depth whose leaves come out about 10 units wide. An extent of 1000 gives n = 100, the
// first power of two not below it is 128 = 2^7, so the depth is 8: seven halvings, leaves of about
// 7.8 units.
std::int32_t QuadTreeDepthForSize(const CVector2& min, const CVector2& max)
{
    const float size = std::max(max.x - min.x, max.y - min.y) / 10.0f;
    // Compared unsigned: a negative or unmeasurable extent asks for the most.
    std::uint32_t n = 0xFFFFFFFFu;
    // Converting a float beyond the int32 range is undefined, hence the test first; NaN fails it
    // too and keeps the maximum. A size of -5 passes and wraps to 4294967291, which ends at 32
    // doublings and depth 33, far more than AllocateCells accepts.
    if (size > -2147483648.0f && size < 2147483648.0f)
        n = static_cast<std::uint32_t>(static_cast<std::int32_t>(size));
    std::int32_t doublings = 0;
    while (doublings < 32 && (std::uint64_t{1} << doublings) < n)
        ++doublings;
    // At least 2, the smallest depth Build and BuildForLevel accept.
    return std::max(doublings + 1, 2);
}

CQuadTree::CQuadTree(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

CQuadTree::~CQuadTree()
{
    // Drawables may outlive the tree, so their pointers back to it are cleared here.
    Clear();
}

// Building ------------------------------------------------------------------------------------

bool CQuadTree::Build(const CVector2& min, const CVector2& max, float floor, std::int32_t newDepth)
{
    // Starts from nothing: drawables registered before are dropped and have to be added again.
    // BuildForLevel is the variant that keeps them.
    Clear();
    floorHeight = floor;
    if (newDepth < 2)
        return false;
    if (!AllocateCells(newDepth, min, max)) {
        Clear();
        return false;
    }
    dynamicDrawables.reserve(kDynamicReserve);
    staticDrawables.reserve(kStaticReserve);
    built = true;
    return true;
}

// Replaces the cells under the drawables already registered and files them all again, dynamic ones
// included. On failure they stay in the lists with their tree pointer, but are filed nowhere.
bool CQuadTree::BuildForLevel(const CVector2& min, const CVector2& max, float floor, std::int32_t newDepth)
{
    floorHeight = floor;
    built = newDepth > 1 && AllocateCells(newDepth, min, max);
    if (!built) {
        // The old cells are gone or were refused: nothing may point into them.
        cells.reset();
        depth = 0;
        cellCount = 0;
        for (CDrawableEngineNode* drawable : staticDrawables)
            drawable->quadTreeCells.clear();
        for (CDrawableEngineNode* drawable : dynamicDrawables)
            drawable->quadTreeCells.clear();
        return false;
    }
    for (CDrawableEngineNode* drawable : staticDrawables) {
        // These indices belong to the old array, so they are dropped without Unfile, which would
        // look them up in the new cells.
        drawable->quadTreeCells.clear();
        File(drawable, true);
        const CBoundingBox& box = drawable->GetVisibilityBox();
        staticBottom = std::min(staticBottom, box.min.y);
        staticTop = std::max(staticTop, box.max.y);
    }
    // AllocateCells has set the static extent to 0, so the range grown from it contains height 0
    // until the floor clamp below.
    bottom = staticBottom;
    top = staticTop;
    for (CDrawableEngineNode* drawable : dynamicDrawables) {
        drawable->quadTreeCells.clear();
        File(drawable, false);
        const CBoundingBox& box = drawable->GetVisibilityBox();
        bottom = std::min(bottom, box.min.y);
        top = std::max(top, box.max.y);
    }
    bottom = std::max(bottom, floorHeight);
    top = std::max(top, floorHeight);
    staticCastersChanged = true;
    needsUpdate = true;
    return true;
}

void CQuadTree::Clear()
{
    Forget(staticDrawables);
    Forget(dynamicDrawables);
    cells.reset();
    depth = 0;
    cellCount = 0;
    built = false;
    staticCastersChanged = true;
    needsUpdate = true;
}

// Cuts the links from the drawables' side only; the cells may still list them, so Clear discards
// the cells right after.
void CQuadTree::Forget(std::vector<CDrawableEngineNode*>& list)
{
    for (CDrawableEngineNode* drawable : list) {
        drawable->quadTreeCells.clear();
        drawable->quadTree = nullptr;
    }
    list.clear();
}

bool CQuadTree::AllocateCells(std::int32_t newDepth, const CVector2& min, const CVector2& max)
{
    // The old cells go before the new size is checked, so a refusal leaves the tree without cells.
    cells.reset();
    depth = 0;
    cellCount = 0;
    // (4^depth - 1) / 3 cells, refused when their bytes would not fit 32 bits.
    std::uint64_t count = 0;
    std::uint64_t level = 1;
    for (std::int32_t d = 0; d < newDepth; ++d) {
        count += level;
        // Checked at each level, so an oversized depth stops here before the 64-bit sums can
        // overflow. Depth 3 counts 1 + 4 + 16 = 21 cells.
        if (count * sizeof(SCell) > std::numeric_limits<std::uint32_t>::max())
            return false;
        level *= 4;
    }
    cells.reset(new (std::nothrow) SCell[count]);
    if (!cells)
        return false;
    depth = newDepth;
    cellCount = static_cast<std::int32_t>(count);
    // Index 0 is the root and levels count from 1, so the leaves sit at level == depth.
    std::int32_t next = 1;
    Subdivide(0, 1, next, min, max);
    staticBottom = 0.0f;
    staticTop = 0.0f;
    bottom = 0.0f;
    top = 0.0f;
    return true;
}

// Fills in one cell and recurses, taking indices from the shared counter next. It must create
// exactly the number of cells AllocateCells counted, as the array does not grow.
void CQuadTree::Subdivide(std::int32_t index, std::int32_t level, std::int32_t& next, const CVector2& min,
                          const CVector2& max)
{
    SCell& cell = cells[index];
    cell.index = index;
    cell.min = min;
    cell.max = max;
    cell.centre = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f};
    if (level >= depth) {
        std::fill(std::begin(cell.children), std::end(cell.children), -1);
        return;
    }
    const CVector2 c = cell.centre;
    // Bit 0 of the quadrant number means high x and bit 1 high y, which is world z. FileInCell
    // picks children by the same layout, so the two must change together.
    const CVector2 quadrantMin[4] = {{min.x, min.y}, {c.x, min.y}, {min.x, c.y}, {c.x, c.y}};
    const CVector2 quadrantMax[4] = {{c.x, c.y}, {max.x, c.y}, {c.x, max.y}, {max.x, max.y}};
    // Depth first: each quadrant's subtree is numbered before the next quadrant.
    for (int k = 0; k < 4; ++k) {
        // At depth 3 the root's children get 1, 6, 11 and 16, with 2 to 5 below cell 1.
        const std::int32_t child = next++;
        cells[index].children[k] = child;
        Subdivide(child, level + 1, next, quadrantMin[k], quadrantMax[k]);
    }
}

const CQuadTree::SCell* CQuadTree::GetCell(std::int32_t index) const
{
    if (!cells || index < 0 || index >= cellCount)
        return nullptr;
    return &cells[index];
}

// Filing --------------------------------------------------------------------------------------

void CQuadTree::File(CDrawableEngineNode* drawable, bool isStatic)
{
    const CBoundingBox& box = drawable->GetVisibilityBox();
    if (cells)
        FileInCell(0, drawable, box, isStatic);
}

// Descends into each quadrant the box touches, so one drawable can end up in several leaves, with
// each index noted in quadTreeCells for Unfile. Only centres are compared: a box beyond the root's
// bounds still lands in a leaf at the edge.
void CQuadTree::FileInCell(std::int32_t index, CDrawableEngineNode* drawable, const CBoundingBox& box, bool isStatic)
{
    SCell& cell = cells[index];
    if (cell.IsLeaf()) {
        (isStatic ? cell.staticDrawables : cell.dynamicDrawables).push_back(drawable);
        drawable->quadTreeCells.push_back(index);
        return;
    }
    // Halves in z, then in x, the high half first: a box entirely at or
    // above the centre takes the high half only, entirely at or below the low
    // half only, else both.
    const auto halves = [](float low, float high, float centre, bool out[2]) {
        // out[0] is the high half, out[1] the low. With the centre at 50, a box from 40 to 50
        // takes low only, 50 to 60 high only, 40 to 60 both.
        out[0] = !(high <= centre);
        out[1] = !(low >= centre);
        // A box of no thickness lying on the centre, 50 to 50, fails both tests above; this puts
        // it in the high half so that it is not lost.
        if (low >= centre)
            out[0] = true;
    };
    bool zHalves[2];
    bool xHalves[2];
    halves(box.min.z, box.max.z, cell.centre.y, zHalves);
    halves(box.min.x, box.max.x, cell.centre.x, xHalves);
    for (int z = 0; z < 2; ++z) {
        if (!zHalves[z])
            continue;
        for (int x = 0; x < 2; ++x) {
            if (xHalves[x])
                FileInCell(cell.children[(z == 0 ? 2 : 0) + (x == 0 ? 1 : 0)], drawable, box, isStatic);
        }
    }
}

// isStatic must match the value used for filing: with the other one the search finds nothing, yet
// the indices are cleared and the leaf entries remain.
void CQuadTree::Unfile(CDrawableEngineNode* drawable, bool isStatic)
{
    for (std::int32_t index : drawable->quadTreeCells) {
        if (cells && index >= 0 && index < cellCount) {
            SCell& cell = cells[index];
            std::vector<CDrawableEngineNode*>& list = isStatic ? cell.staticDrawables : cell.dynamicDrawables;
            // Order within a leaf carries no meaning, so the last entry fills the gap.
            const auto found = std::find(list.begin(), list.end(), drawable);
            if (found != list.end()) {
                *found = list.back();
                list.pop_back();
            }
        }
    }
    drawable->quadTreeCells.clear();
}

// treeListIndex gives the position without a search, but is only believed if the list holds this
// drawable there; otherwise the list is searched. An unlisted drawable changes nothing.
void CQuadTree::RemoveFromList(std::vector<CDrawableEngineNode*>& list, CDrawableEngineNode* drawable)
{
    std::size_t index = static_cast<std::size_t>(drawable->treeListIndex);
    if (drawable->treeListIndex < 0 || index >= list.size() || list[index] != drawable) {
        const auto found = std::find(list.begin(), list.end(), drawable);
        if (found == list.end())
            return;
        index = static_cast<std::size_t>(found - list.begin());
    }
    CDrawableEngineNode* last = list.back();
    // Removing B from A, B, C leaves A, C, and C's index must become 1. When the drawable is
    // itself last, it is written over itself and then popped.
    list[index] = last;
    last->treeListIndex = static_cast<std::int32_t>(index);
    list.pop_back();
}

// Registration --------------------------------------------------------------------------------

void CQuadTree::AddStatic(CDrawableEngineNode* drawable)
{
    if (!drawable)
        return;
    // Taken before the push, so the size is the slot the drawable is about to get.
    drawable->treeListIndex = static_cast<std::int32_t>(staticDrawables.size());
    staticDrawables.push_back(drawable);
    drawable->quadTree = this;
    if (drawable->CastsShadows())
        staticCastersChanged = true;
    File(drawable, true);
    drawable->EnsureDependentState();
    const CBoundingBox& box = drawable->GetBoundingBox();
    staticBottom = std::min(staticBottom, box.min.y);
    staticTop = std::max(staticTop, box.max.y);
    // The working range widens at once but never drops below the floor: with the floor at -2 and a
    // static bottom of -5, bottom becomes -2.
    bottom = std::max(floorHeight, std::min(bottom, staticBottom));
    top = std::max(floorHeight, std::max(top, staticTop));
}

void CQuadTree::AddDynamic(CDrawableEngineNode* drawable)
{
    if (!drawable)
        return;
    // Filed by the first update of a frame it is submitted in.
    drawable->treeListIndex = static_cast<std::int32_t>(dynamicDrawables.size());
    dynamicDrawables.push_back(drawable);
    drawable->quadTree = this;
}

void CQuadTree::RemoveStatic(CDrawableEngineNode* drawable)
{
    if (!drawable)
        return;
    // The static height range is not narrowed here; a range that is too tall only makes queries
    // less selective.
    RemoveFromList(staticDrawables, drawable);
    if (drawable->CastsShadows())
        staticCastersChanged = true;
    Unfile(drawable, true);
    drawable->quadTree = nullptr;
}

void CQuadTree::RemoveDynamic(CDrawableEngineNode* drawable)
{
    if (!drawable)
        return;
    RemoveFromList(dynamicDrawables, drawable);
    Unfile(drawable, false);
    drawable->quadTree = nullptr;
}

// Per frame -----------------------------------------------------------------------------------

void CQuadTree::NewFrame()
{
    // Raising the counter makes every earlier submitStamp out of date at once. Zero is kept for
    // "not submitted", so on wrap-around the stamps are reset and counting resumes at 1; otherwise
    // very old stamps could match again.
    if (++visibilityStamp == 0) {
        ResetSubmitStamps();
        visibilityStamp = 1;
    }
    // The refiling itself waits for the first query, by when the frame's drawables should have
    // been submitted.
    needsUpdate = true;
}

void CQuadTree::ResetSubmitStamps()
{
    for (CDrawableEngineNode* drawable : staticDrawables)
        drawable->submitStamp = 0;
    for (CDrawableEngineNode* drawable : dynamicDrawables)
        drawable->submitStamp = 0;
}

void CQuadTree::ResetQueryStamps()
{
    for (std::int32_t i = 0; i < cellCount; ++i)
        cells[i].queryStamp = 0;
    for (CDrawableEngineNode* drawable : staticDrawables)
        drawable->queryStamp = 0;
    for (CDrawableEngineNode* drawable : dynamicDrawables)
        drawable->queryStamp = 0;
}

// Refiles moved dynamic drawables and recomputes the height range and caster box, both of which
// start from the static values so that nothing lingers from dynamic drawables of earlier frames.
void CQuadTree::Update()
{
    // The static part is kept between frames and merged anew only after a change to the static
    // casters.
    if (staticCastersChanged) {
        staticCasterBox = CBoundingBox();
        hasStaticCasters = false;
        for (CDrawableEngineNode* drawable : staticDrawables) {
            if (drawable->CastsShadows()) {
                staticCasterBox.Merge(drawable->GetVisibilityBox());
                hasStaticCasters = true;
            }
        }
        staticCastersChanged = false;
    }
    hasCasters = hasStaticCasters;
    casterBox = staticCasterBox;
    bottom = staticBottom;
    top = staticTop;
    for (CDrawableEngineNode* drawable : dynamicDrawables) {
        // A skipped drawable keeps its moved flag and its old leaves; it is refiled by the first
        // update that finds it submitted.
        if (!drawable->IsAlwaysQueried() && drawable->submitStamp != visibilityStamp)
            continue;
        // One that was never filed (registered again without moving) is
        // filed now as well.
        if (drawable->HasMoved() || drawable->quadTreeCells.empty()) {
            // Must precede File, which appends to quadTreeCells; the old leaves could otherwise no
            // longer be told from the new.
            Unfile(drawable, false);
            File(drawable, false);
            drawable->ClearMoved();
        }
        // Every drawable a query may take widens the extent, moved or not:
        // the cells must reach up to it in every frame.
        const CBoundingBox& box = drawable->GetVisibilityBox();
        bottom = std::min(bottom, box.min.y);
        top = std::max(top, box.max.y);
        if (drawable->CastsShadows()) {
            casterBox.Merge(box);
            hasCasters = true;
        }
    }
    // Clamped after the loop, since a dynamic box may reach below the floor.
    bottom = std::max(bottom, floorHeight);
    top = std::max(top, floorHeight);
    needsUpdate = false;
}

// Queries -------------------------------------------------------------------------------------

CBoundingBox CQuadTree::CellBox(const SCell& cell) const
{
    return {{cell.min.x, bottom, cell.min.y}, {cell.max.x, top, cell.max.y}};
}

template <typename Classifier>
void CQuadTree::Query(const Classifier& classify, bool mark, bool shadows, std::uint32_t mask)
{
    // Comes before any classification, because CellBox reads the height range that Update sets.
    if (needsUpdate)
        Update();
    // A new number per query makes all drawables unvisited without touching them; zero is skipped
    // on wrap-around as in NewFrame.
    if (++queryStamp == 0) {
        ResetQueryStamps();
        queryStamp = 1;
    }
    if (cells)
        VisitCell(0, classify, false, mark, shadows, mask);
}

// classify returns OUTSIDE, 0 for wholly inside, or another value for partly inside. Once a cell
// is wholly inside, whole is passed down and neither its descendants nor their drawables are
// classified again.
template <typename Classifier>
void CQuadTree::VisitCell(std::int32_t index, const Classifier& classify, bool whole, bool mark, bool shadows,
                          std::uint32_t mask)
{
    SCell& cell = cells[index];
    if (!whole) {
        const int side = classify(CellBox(cell));
        if (side == CFrustum::OUTSIDE)
            return;
        whole = side == 0;
    }
    // Read by DrawCell to show which leaves the latest query reached.
    cell.queryStamp = queryStamp;
    if (!cell.IsLeaf()) {
        for (std::int32_t child : cell.children)
            VisitCell(child, classify, whole, mark, shadows, mask);
        return;
    }
    // Indexed: a drawable's own hooks may not keep the lists' storage still.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<CDrawableEngineNode*>& list = pass == 0 ? cell.staticDrawables : cell.dynamicDrawables;
        for (std::size_t i = 0; i < list.size(); ++i) {
            CDrawableEngineNode* drawable = list[i];
            if (!drawable->IsAlwaysQueried() && drawable->submitStamp != visibilityStamp)
                continue;
            // A drawable filed in several leaves is handled in the first that accepts it. One
            // rejected by its box below is not stamped, so the next leaf tests it again.
            if (drawable->queryStamp == queryStamp)
                continue;
            const bool castsForLight = shadows && drawable->AcceptsLightMask(mask);
            // In a query for shadows alone, drawables that do not match the light mask drop out
            // before the costlier box test.
            if (!mark && !castsForLight)
                continue;
            // The leaf is only partly inside, so the drawable's own box decides.
            if (!whole && classify(drawable->GetVisibilityBox()) == CFrustum::OUTSIDE)
                continue;
            drawable->queryStamp = queryStamp;
            if (mark)
                drawable->MarkVisible();
            if (castsForLight)
                drawable->SubmitShadowCaster();
        }
    }
}

void CQuadTree::QueryFrustum(const CFrustum& frustum, bool mark, bool shadows, std::uint32_t lightMask)
{
    Query([&frustum](const CBoundingBox& box) { return frustum.ClassifyBox(box); }, mark, shadows, lightMask);
}

void CQuadTree::QueryPlanes(const std::vector<CPlane>& planes, const std::vector<CPlane>& exclusion,
                            bool useExclusion, bool mark, bool shadows, std::uint32_t lightMask)
{
    // An empty exclusion set would hold every box: it excludes nothing.
    if (!useExclusion || exclusion.empty()) {
        Query([&planes](const CBoundingBox& box) { return ClassifyAgainstPlanes(planes, box); }, mark, shadows,
              lightMask);
        return;
    }
    Query(
        [&planes, &exclusion](const CBoundingBox& box) {
            const int side = ClassifyAgainstPlanes(planes, box);
            if (side == CFrustum::OUTSIDE)
                return side;
            const int excluded = ClassifyAgainstPlanes(exclusion, box);
            // Wholly within the excluded volume, so the cell and all below it can be dropped.
            if (excluded == 0)
                return CFrustum::OUTSIDE;
            // A box touching the excluded volume must report 1 even if the planes hold it
            // entirely. A 0 would set whole in VisitCell, and drawables deeper in the excluded
            // part would be taken untested.
            return excluded == 1 ? 1 : side;
        },
        mark, shadows, lightMask);
}

// Debug drawing -------------------------------------------------------------------------------

void CQuadTree::DebugDraw(IDbgDraw& drawer, std::int32_t cell) const
{
    if (cells && cell >= 0 && cell < cellCount)
        DrawCell(drawer, cell);
}

void CQuadTree::DrawCell(IDbgDraw& drawer, std::int32_t index) const
{
    const SCell& cell = cells[index];
    if (!cell.IsLeaf()) {
        for (std::int32_t child : cell.children)
            DrawCell(drawer, child);
        return;
    }
    if (cell.queryStamp != queryStamp)
        return;
    // Drawn 0.1 inside the cell's sides so that the edges of neighbouring leaves do not coincide.
    drawer.DrawBox({{cell.min.x + 0.1f, bottom, cell.min.y + 0.1f}, {cell.max.x - 0.1f, top, cell.max.y - 0.1f}},
                   CColor::GREEN);
    // Everything filed in the leaf is drawn, whether or not the query took it, and once for each
    // reached leaf that lists it.
    for (CDrawableEngineNode* drawable : cell.staticDrawables)
        drawer.DrawBox(drawable->GetVisibilityBox(), CColor::YELLOW);
    for (CDrawableEngineNode* drawable : cell.dynamicDrawables)
        drawer.DrawBox(drawable->GetVisibilityBox(), CColor::ORANGE);
}

} // namespace Engine
