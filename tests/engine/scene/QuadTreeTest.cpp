#include "DrawableEngineNodeTestUtil.h"

#include "core/math/Frustum.h"
#include "core/math/Matrix44.h"
#include "core/math/Random.h"
#include "engine/scene/nodes/QuadTree.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using Engine::CDrawableEngineNode;
using Engine::CQuadTree;
using Engine::QuadTreeDepthForSize;
using SceneTest::CBoxDrawable;
using SceneTest::Place;

namespace {

constexpr std::uint32_t kDynamic = 0;
constexpr std::uint32_t kStatic = CDrawableEngineNode::kStatic;

// Lets a test start the counters just below the top.
class CWrappingQuadTree : public CQuadTree {
public:
    using CQuadTree::CQuadTree;
    void SetStamps(std::uint32_t visibility, std::uint32_t query)
    {
        visibilityStamp = visibility;
        queryStamp = query;
    }
};

// The planes of an axis-aligned box, normals out.
std::vector<CPlane> BoxPlanes(const CVector3& min, const CVector3& max)
{
    return {{{-1.0f, 0.0f, 0.0f}, -min.x}, {{1.0f, 0.0f, 0.0f}, max.x}, {{0.0f, -1.0f, 0.0f}, -min.y},
            {{0.0f, 1.0f, 0.0f}, max.y},   {{0.0f, 0.0f, -1.0f}, -min.z}, {{0.0f, 0.0f, 1.0f}, max.z}};
}

// Looking straight down from height at (x, z), seeing size x size.
CFrustum TopDown(float x, float z, float size, float height = 50.0f)
{
    const CMatrix44 placement{1.0f, 0.0f, 0.0f, x, 0.0f, 0.0f, -1.0f, height, 0.0f, 1.0f, 0.0f, z, 0.0f, 0.0f, 0.0f, 1.0f};
    CFrustum frustum;
    frustum.SetOrthographic(placement, size, 1.0f, 0.1f, 200.0f);
    return frustum;
}

class QuadTreeTest : public ::testing::Test {
protected:
    // Depth 3 over (-20, -20) to (20, 20): 4 x 4 leaves of 10 units.
    void SetUp() override { ASSERT_TRUE(tree.Build({-20.0f, -20.0f}, {20.0f, 20.0f}, 0.0f, 3)); }

    CBoxDrawable& Make(std::uint32_t flags, const CVector3& centre, const CVector3& size = {1.0f, 1.0f, 1.0f})
    {
        drawables.push_back(std::make_unique<CBoxDrawable>(nullptr, flags));
        CBoxDrawable& drawable = *drawables.back();
        Place(drawable, centre, size);
        return drawable;
    }
    void Add(CBoxDrawable& drawable)
    {
        if (drawable.IsStatic())
            tree.AddStatic(&drawable);
        else
            tree.AddDynamic(&drawable);
    }
    void Submit(CBoxDrawable& drawable) { drawable.SetSubmitStamp(tree.GetVisibilityStamp()); }
    void QueryAll() { tree.QueryPlanes(BoxPlanes({-100, -100, -100}, {100, 100, 100}), {}, false, true, false, 0); }
    void TearDown() override
    {
        for (auto& drawable : drawables) {
            if (drawable->IsInQuadTree())
                drawable->RemoveFromQuadTree();
        }
    }

    CWrappingQuadTree tree{nullptr};
    std::vector<std::unique_ptr<CBoxDrawable>> drawables;
};

TEST(QuadTreeDepthTest, DepthForExtent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        CVector2 min, max;
        std::int32_t depth;
    } cases[] = {
        {{-100.0f, -100.0f}, {100.0f, 100.0f}, 6}, // 32 x 32 leaves of 6.25
        {{0.0f, 0.0f}, {320.0f, 10.0f}, 6},        // 10-unit leaves
        {{0.0f, 0.0f}, {10.0f, 330.0f}, 7},        // the larger side counts
        {{0.0f, 0.0f}, {25.0f, 25.0f}, 2},
        {{0.0f, 0.0f}, {19.9f, 19.9f}, 2},
        {{0.0f, 0.0f}, {0.0f, 0.0f}, 2},
        {{5.0f, 5.0f}, {4.0f, 4.0f}, 2},           // a tenth of a unit backwards truncates to 0
        {{0.0f, 0.0f}, {-50.0f, -50.0f}, 33},      // compared unsigned
        {{0.0f, 0.0f}, {nan, nan}, 33},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(QuadTreeDepthForSize(c.min, c.max), c.depth) << c.max.x << " " << c.max.y;
}

TEST(QuadTreeDepthTest, DepthsBelowTwoAndOversizedTreesAreRefused)
{
    CQuadTree tree(nullptr);
    for (std::int32_t depth : {-1, 0, 1, 17, 33}) {
        EXPECT_FALSE(tree.Build({0.0f, 0.0f}, {10.0f, 10.0f}, 0.0f, depth)) << depth;
        EXPECT_FALSE(tree.IsBuilt());
        EXPECT_EQ(tree.GetCellCount(), 0);
        EXPECT_EQ(tree.GetCell(0), nullptr);
        // Queries and debug drawing on no cells do nothing.
        tree.NewFrame();
        tree.QueryFrustum(TopDown(0.0f, 0.0f, 10.0f), true, false, 0);
        TestSupport::CNullDbgDraw drawer;
        tree.DebugDraw(drawer);
    }
    EXPECT_TRUE(tree.Build({0.0f, 0.0f}, {10.0f, 10.0f}, 0.0f, 2));
    EXPECT_EQ(tree.GetCellCount(), 5);
}

TEST_F(QuadTreeTest, CellsAreNumberedDepthFirstInChildOrder)
{
    ASSERT_EQ(tree.GetCellCount(), 21);
    const CQuadTree::SCell* root = tree.GetCell(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->children[0], 1);
    EXPECT_EQ(root->children[1], 6);
    EXPECT_EQ(root->children[2], 11);
    EXPECT_EQ(root->children[3], 16);
    const CQuadTree::SCell* first = tree.GetCell(1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(first->children[k], 2 + k);
    // Child order: low x-low z, high x-low z, low x-high z, high x-high z.
    const struct {
        std::int32_t cell;
        CVector2 min, max;
    } expected[] = {{1, {-20, -20}, {0, 0}},   {6, {0, -20}, {20, 0}},  {11, {-20, 0}, {0, 20}},
                    {16, {0, 0}, {20, 20}},    {2, {-20, -20}, {-10, -10}}, {3, {-10, -20}, {0, -10}},
                    {4, {-20, -10}, {-10, 0}}, {20, {10, 10}, {20, 20}}};
    for (const auto& e : expected) {
        const CQuadTree::SCell* cell = tree.GetCell(e.cell);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->index, e.cell);
        EXPECT_FLOAT_EQ(cell->min.x, e.min.x) << e.cell;
        EXPECT_FLOAT_EQ(cell->min.y, e.min.y) << e.cell;
        EXPECT_FLOAT_EQ(cell->max.x, e.max.x) << e.cell;
        EXPECT_FLOAT_EQ(cell->max.y, e.max.y) << e.cell;
    }
    for (std::int32_t leaf : {2, 5, 7, 20})
        EXPECT_TRUE(tree.GetCell(leaf)->IsLeaf()) << leaf;
    EXPECT_FALSE(tree.GetCell(16)->IsLeaf());
}

TEST_F(QuadTreeTest, StaticDrawablesAreFiledInEveryLeafTheyCover)
{
    struct SCase {
        const char* name;
        CVector3 centre, size;
        std::set<std::int32_t> leaves;
    } cases[] = {
        {"inside one leaf", {-15.0f, 0.0f, -15.0f}, {1.0f, 1.0f, 1.0f}, {2}},
        {"across both centre lines", {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f}, {5, 9, 13, 17}},
        {"across one line of a quadrant", {-10.0f, 0.0f, -15.0f}, {2.0f, 1.0f, 2.0f}, {2, 3}},
        {"touching the centre from above", {0.5f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}, {17}},
        {"touching the centre from below", {-0.5f, 0.0f, -0.5f}, {1.0f, 1.0f, 1.0f}, {5}},
        {"beyond the tree", {50.0f, 0.0f, 50.0f}, {1.0f, 1.0f, 1.0f}, {20}},
    };
    for (const SCase& c : cases) {
        CBoxDrawable& drawable = Make(kStatic, c.centre, c.size);
        tree.AddStatic(&drawable);
        const std::vector<std::int32_t>& cells = drawable.GetQuadTreeCells();
        EXPECT_EQ(std::set<std::int32_t>(cells.begin(), cells.end()), c.leaves) << c.name;
        EXPECT_EQ(cells.size(), c.leaves.size()) << c.name;
        for (std::int32_t leaf : c.leaves) {
            const auto& list = tree.GetCell(leaf)->staticDrawables;
            EXPECT_EQ(std::count(list.begin(), list.end(), &drawable), 1) << c.name;
        }
        tree.RemoveStatic(&drawable);
        EXPECT_TRUE(drawable.GetQuadTreeCells().empty());
        for (std::int32_t leaf : c.leaves)
            EXPECT_TRUE(tree.GetCell(leaf)->staticDrawables.empty()) << c.name;
    }
}

TEST_F(QuadTreeTest, ADrawableInSeveralLeavesIsHandledOncePerQuery)
{
    CBoxDrawable& across = Make(kStatic, {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
    across.lightMask = 2;
    Add(across);
    ASSERT_EQ(across.GetQuadTreeCells().size(), 4u);
    tree.NewFrame();
    Submit(across);
    // Wholly inside, straddling, and shadow-only queries.
    tree.QueryFrustum(TopDown(0.0f, 0.0f, 100.0f), true, false, 0);
    EXPECT_EQ(across.marked, 1);
    tree.QueryFrustum(TopDown(1.0f, 1.0f, 3.0f), true, false, 0);
    EXPECT_EQ(across.marked, 2);
    tree.QueryFrustum(TopDown(0.0f, 0.0f, 100.0f), false, true, 2);
    EXPECT_EQ(across.marked, 2);
    EXPECT_EQ(across.shadowSubmits, 1);
    // A mask it does not take, without marking: not taken at all.
    tree.QueryFrustum(TopDown(0.0f, 0.0f, 100.0f), false, true, 4);
    EXPECT_EQ(across.shadowSubmits, 1);
    EXPECT_NE(across.GetQueryStamp(), tree.GetQueryStamp());
}

TEST_F(QuadTreeTest, DrawablesAreTakenOnlyInFramesTheyWereSubmittedIn)
{
    CBoxDrawable& still = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& always = Make(kStatic | CDrawableEngineNode::kAlwaysQueried, {-5.0f, 0.0f, 5.0f});
    Add(still);
    Add(always);
    tree.NewFrame();
    Submit(still);
    QueryAll();
    EXPECT_EQ(still.marked, 1);
    EXPECT_EQ(always.marked, 1);
    tree.NewFrame();
    QueryAll();
    EXPECT_EQ(still.marked, 1) << "not submitted this frame";
    EXPECT_EQ(always.marked, 2);
}

TEST_F(QuadTreeTest, DynamicDrawablesAreFiledOnlyOnceSubmitted)
{
    CBoxDrawable& mover = Make(kDynamic, {5.0f, 0.0f, 5.0f});
    Add(mover);
    EXPECT_TRUE(mover.GetQuadTreeCells().empty());
    tree.NewFrame();
    QueryAll();
    EXPECT_TRUE(mover.GetQuadTreeCells().empty()) << "not submitted: not filed";
    EXPECT_EQ(mover.marked, 0);

    tree.NewFrame();
    Submit(mover);
    QueryAll();
    EXPECT_EQ(mover.GetQuadTreeCells(), std::vector<std::int32_t>{17});
    EXPECT_EQ(mover.marked, 1);
    EXPECT_FALSE(mover.HasMoved());

    // Moved but not submitted: stays where it was filed and is not found.
    mover.MoveTo({-15.0f, 0.0f, -15.0f});
    tree.NewFrame();
    tree.QueryFrustum(TopDown(-15.0f, -15.0f, 4.0f), true, false, 0);
    EXPECT_EQ(mover.GetQuadTreeCells(), std::vector<std::int32_t>{17});
    EXPECT_EQ(mover.marked, 1);

    tree.NewFrame();
    Submit(mover);
    tree.QueryFrustum(TopDown(-15.0f, -15.0f, 4.0f), true, false, 0);
    EXPECT_EQ(mover.GetQuadTreeCells(), std::vector<std::int32_t>{2});
    EXPECT_EQ(mover.marked, 2);
    EXPECT_TRUE(tree.GetCell(17)->dynamicDrawables.empty());
}

TEST_F(QuadTreeTest, ADynamicDrawableRegisteredAgainIsFiledWithoutMoving)
{
    CBoxDrawable& mover = Make(kDynamic, {5.0f, 0.0f, 5.0f});
    Add(mover);
    tree.NewFrame();
    Submit(mover);
    QueryAll();
    ASSERT_FALSE(mover.HasMoved());
    tree.RemoveDynamic(&mover);
    Add(mover);
    tree.NewFrame();
    Submit(mover);
    QueryAll();
    EXPECT_EQ(mover.GetQuadTreeCells(), std::vector<std::int32_t>{17});
    EXPECT_EQ(mover.marked, 2);
}

TEST_F(QuadTreeTest, SwapRemovalKeepsListIndicesRight)
{
    CBoxDrawable& a = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& b = Make(kStatic, {6.0f, 0.0f, 5.0f});
    CBoxDrawable& c = Make(kStatic, {7.0f, 0.0f, 5.0f});
    for (CBoxDrawable* d : {&a, &b, &c})
        Add(*d);
    EXPECT_EQ(c.GetTreeListIndex(), 2);
    tree.RemoveStatic(&c); // the last: nothing moves
    ASSERT_EQ(tree.GetStaticDrawables().size(), 2u);
    EXPECT_EQ(a.GetTreeListIndex(), 0);
    EXPECT_EQ(b.GetTreeListIndex(), 1);
    Add(c);
    tree.RemoveStatic(&a); // the last moves into its place
    ASSERT_EQ(tree.GetStaticDrawables().size(), 2u);
    EXPECT_EQ(tree.GetStaticDrawables()[0], &c);
    EXPECT_EQ(c.GetTreeListIndex(), 0);
    EXPECT_EQ(tree.GetStaticDrawables()[1], &b);
    EXPECT_EQ(b.GetTreeListIndex(), 1);
    const auto& leaf = tree.GetCell(17)->staticDrawables;
    EXPECT_EQ(std::count(leaf.begin(), leaf.end(), &a), 0);
    EXPECT_EQ(leaf.size(), 2u);
    // Null and unregistered drawables are ignored.
    tree.RemoveStatic(nullptr);
    tree.AddStatic(nullptr);
    tree.RemoveStatic(&a);
    EXPECT_EQ(tree.GetStaticDrawables().size(), 2u);
}

TEST_F(QuadTreeTest, TheVisibilityStampWrapsWithoutTakingStaleDrawables)
{
    CBoxDrawable& early = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& late = Make(kStatic, {-5.0f, 0.0f, 5.0f});
    Add(early);
    Add(late);
    tree.SetStamps(0xFFFFFFFEu, 7);
    tree.NewFrame();
    EXPECT_EQ(tree.GetVisibilityStamp(), 0xFFFFFFFFu);
    Submit(early);
    QueryAll();
    EXPECT_EQ(early.marked, 1);
    EXPECT_EQ(late.marked, 0);

    // The wrap resets every submit stamp; none of them counts for the new frame.
    tree.NewFrame();
    EXPECT_EQ(early.GetSubmitStamp(), 0u);
    EXPECT_NE(tree.GetVisibilityStamp(), 0u);
    Submit(late);
    QueryAll();
    EXPECT_EQ(early.marked, 1) << "not submitted after the wrap";
    EXPECT_EQ(late.marked, 1);

    tree.NewFrame();
    Submit(early);
    QueryAll();
    EXPECT_EQ(early.marked, 2);
    EXPECT_EQ(late.marked, 1);
}

TEST_F(QuadTreeTest, TheQueryStampWrapsAndQueriesStillFindEverything)
{
    CBoxDrawable& a = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& b = Make(kStatic, {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
    Add(a);
    Add(b);
    tree.SetStamps(3, 0xFFFFFFFEu);
    tree.NewFrame();
    Submit(a);
    Submit(b);
    for (int query = 1; query <= 3; ++query) {
        QueryAll();
        EXPECT_EQ(a.marked, query);
        EXPECT_EQ(b.marked, query) << "once per query, across the wrap";
        EXPECT_NE(tree.GetQueryStamp(), 0u);
    }
}

TEST_F(QuadTreeTest, ExclusionPlanesLeaveOutWhatLiesWithinThem)
{
    CBoxDrawable& inside = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& crossing = Make(kStatic, {8.0f, 0.0f, 5.0f}, {2.0f, 1.0f, 1.0f});
    CBoxDrawable& outside = Make(kStatic, {15.0f, 0.0f, 5.0f});
    CBoxDrawable& beyond = Make(kStatic, {-15.0f, 0.0f, -15.0f});
    for (CBoxDrawable* d : {&inside, &crossing, &outside, &beyond}) {
        Add(*d);
        d->lightMask = 1;
    }
    const std::vector<CPlane> volume = BoxPlanes({0.0f, -10.0f, 0.0f}, {20.0f, 10.0f, 20.0f});
    const std::vector<CPlane> exclusion = BoxPlanes({2.0f, -10.0f, 2.0f}, {8.0f, 10.0f, 8.0f});
    struct SCase {
        const char* name;
        bool useExclusion;
        std::vector<CPlane> exclusion;
        int inside, crossing, outside, beyond;
    } cases[] = {
        {"with exclusion", true, exclusion, 0, 1, 1, 0},
        {"exclusion off", false, exclusion, 1, 1, 1, 0},
        {"no exclusion planes", true, {}, 1, 1, 1, 0},
    };
    for (const SCase& c : cases) {
        for (CBoxDrawable* d : {&inside, &crossing, &outside, &beyond})
            d->shadowSubmits = 0;
        tree.NewFrame();
        for (CBoxDrawable* d : {&inside, &crossing, &outside, &beyond})
            Submit(*d);
        tree.QueryPlanes(volume, c.exclusion, c.useExclusion, false, true, 1);
        EXPECT_EQ(inside.shadowSubmits, c.inside) << c.name;
        EXPECT_EQ(crossing.shadowSubmits, c.crossing) << c.name;
        EXPECT_EQ(outside.shadowSubmits, c.outside) << c.name;
        EXPECT_EQ(beyond.shadowSubmits, c.beyond) << c.name;
    }
}

TEST_F(QuadTreeTest, CellsTakenWholeAreStampedAndDrawn)
{
    CBoxDrawable& a = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& b = Make(kDynamic, {-15.0f, 0.0f, -15.0f});
    Add(a);
    Add(b);
    tree.NewFrame();
    Submit(a);
    Submit(b);
    QueryAll();
    EXPECT_EQ(a.marked, 1);
    EXPECT_EQ(b.marked, 1);
    for (std::int32_t i = 0; i < tree.GetCellCount(); ++i)
        EXPECT_EQ(tree.GetCell(i)->queryStamp, tree.GetQueryStamp()) << i;

    struct CBoxCounter : TestSupport::CNullDbgDraw {
        void DrawBox(const CBoundingBox& box, const CColor&) override { boxes.push_back(box); }
        std::vector<CBoundingBox> boxes;
    } drawer;
    tree.DebugDraw(drawer);
    EXPECT_EQ(drawer.boxes.size(), 16u + 2u) << "every leaf and both drawables";

    // A query that sees one leaf only: the others are not drawn.
    tree.QueryFrustum(TopDown(15.0f, 15.0f, 2.0f), true, false, 0);
    drawer.boxes.clear();
    tree.DebugDraw(drawer);
    ASSERT_EQ(drawer.boxes.size(), 1u);
    EXPECT_FLOAT_EQ(drawer.boxes[0].min.x, 10.1f);
    EXPECT_FLOAT_EQ(drawer.boxes[0].max.z, 19.9f);
}

TEST_F(QuadTreeTest, VerticalExtentFollowsTheContents)
{
    ASSERT_TRUE(tree.Build({-20.0f, -20.0f}, {20.0f, 20.0f}, 2.0f, 3));
    EXPECT_FLOAT_EQ(tree.GetBottom(), 0.0f);
    CBoxDrawable& low = Make(kStatic, {5.0f, -3.0f, 5.0f}, {1.0f, 2.0f, 1.0f});
    Add(low);
    EXPECT_FLOAT_EQ(tree.GetStaticBottom(), -4.0f);
    EXPECT_FLOAT_EQ(tree.GetBottom(), 2.0f) << "never below the floor";
    EXPECT_FLOAT_EQ(tree.GetTop(), 2.0f);

    // A dynamic drawable high above the floor: found from the side in every
    // frame it is submitted, whether it moved or not.
    CBoxDrawable& high = Make(kDynamic, {-5.0f, 50.0f, -5.0f}, {1.0f, 2.0f, 1.0f});
    Add(high);
    const std::vector<CPlane> aroundIt = BoxPlanes({-10.0f, 45.0f, -10.0f}, {0.0f, 55.0f, 0.0f});
    for (int frame = 1; frame <= 3; ++frame) {
        tree.NewFrame();
        Submit(high);
        tree.QueryPlanes(aroundIt, {}, false, true, false, 0);
        EXPECT_EQ(high.marked, frame);
        EXPECT_FLOAT_EQ(tree.GetTop(), 51.0f);
    }
    // Not submitted: the extent falls back.
    tree.NewFrame();
    tree.QueryPlanes(aroundIt, {}, false, true, false, 0);
    EXPECT_FLOAT_EQ(tree.GetTop(), 2.0f);
}

TEST_F(QuadTreeTest, CasterBoxesJoinStaticAndSubmittedDynamicCasters)
{
    CBoxDrawable& rock = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& walker = Make(kDynamic, {-5.0f, 0.0f, -5.0f});
    CBoxDrawable& plain = Make(kStatic, {15.0f, 0.0f, 15.0f});
    rock.casts = true;
    walker.casts = true;
    for (CBoxDrawable* d : {&rock, &walker, &plain})
        Add(*d);
    tree.NewFrame();
    QueryAll();
    EXPECT_TRUE(tree.HasCasters());
    EXPECT_TRUE(tree.HasStaticCasters());
    EXPECT_FLOAT_EQ(tree.GetCasterBox().min.x, 4.5f);
    EXPECT_FLOAT_EQ(tree.GetCasterBox().max.x, 5.5f);

    tree.NewFrame();
    Submit(walker);
    QueryAll();
    EXPECT_FLOAT_EQ(tree.GetCasterBox().min.x, -5.5f);
    EXPECT_FLOAT_EQ(tree.GetCasterBox().max.x, 5.5f);

    tree.RemoveStatic(&rock);
    tree.NewFrame();
    QueryAll();
    EXPECT_FALSE(tree.HasCasters());
    EXPECT_FALSE(tree.HasStaticCasters());
}

TEST_F(QuadTreeTest, RebuildingForALevelFilesEveryDrawableAgain)
{
    CBoxDrawable& rock = Make(kStatic, {5.0f, 0.0f, 5.0f});
    CBoxDrawable& walker = Make(kDynamic, {-5.0f, 3.0f, -5.0f});
    Add(rock);
    Add(walker);
    ASSERT_TRUE(tree.BuildForLevel({0.0f, 0.0f}, {40.0f, 40.0f}, 1.0f, 2));
    EXPECT_EQ(tree.GetCellCount(), 5);
    EXPECT_EQ(tree.GetStaticDrawables().size(), 1u);
    EXPECT_EQ(tree.GetDynamicDrawables().size(), 1u);
    EXPECT_EQ(rock.GetQuadTreeCells(), std::vector<std::int32_t>{1});
    EXPECT_EQ(walker.GetQuadTreeCells(), std::vector<std::int32_t>{1});
    EXPECT_FLOAT_EQ(tree.GetTop(), 3.5f);
    EXPECT_FLOAT_EQ(tree.GetBottom(), 1.0f);

    // A refused rebuild leaves no drawable pointing into freed cells.
    EXPECT_FALSE(tree.BuildForLevel({0.0f, 0.0f}, {40.0f, 40.0f}, 0.0f, 1));
    EXPECT_FALSE(tree.IsBuilt());
    EXPECT_TRUE(rock.GetQuadTreeCells().empty());
    EXPECT_TRUE(rock.IsInQuadTree());

    // A full build forgets them.
    ASSERT_TRUE(tree.Build({0.0f, 0.0f}, {40.0f, 40.0f}, 0.0f, 2));
    EXPECT_FALSE(rock.IsInQuadTree());
    EXPECT_FALSE(walker.IsInQuadTree());
    EXPECT_TRUE(tree.GetStaticDrawables().empty());
}

// The tree finds the same drawables as testing every box against the frustum.
TEST(QuadTreeSceneTest, FrustumQueryFindsWhatABruteForceLoopFinds)
{
    CQuadTree tree(nullptr);
    const CVector2 min{-100.0f, -100.0f}, max{100.0f, 100.0f};
    ASSERT_TRUE(tree.Build(min, max, 0.0f, QuadTreeDepthForSize(min, max)));
    CRandom random(1234);
    std::vector<std::unique_ptr<CBoxDrawable>> drawables;
    for (int i = 0; i < 2200; ++i) {
        const bool isStatic = i < 2000;
        drawables.push_back(std::make_unique<CBoxDrawable>(nullptr, isStatic ? kStatic : kDynamic));
        CBoxDrawable& d = *drawables.back();
        const CVector3 size{RandomRange(random, 0.2f, 8.0f), RandomRange(random, 0.5f, 4.0f), RandomRange(random, 0.2f, 8.0f)};
        // Above the floor: the cells reach no lower than it.
        const CVector3 centre{RandomRange(random, -100.0f, 100.0f), size.y * 0.5f + RandomRange(random, 0.0f, 3.0f),
                              RandomRange(random, -100.0f, 100.0f)};
        Place(d, centre, size);
        if (isStatic)
            tree.AddStatic(&d);
        else
            tree.AddDynamic(&d);
    }
    CMatrix44 placement;
    placement.SetLookAtDefaultUp({10.0f, 40.0f, -30.0f}, {0.0f, 0.0f, 0.0f});
    const CMatrix44 views[] = {placement, CMatrix44{1, 0, 0, -60, 0, 0, -1, 30, 0, 1, 0, 70, 0, 0, 0, 1}};
    for (const CMatrix44& view : views) {
        CFrustum frustum;
        frustum.SetPerspective(view, 0.9f, 1.6f, 0.5f, 120.0f);
        tree.NewFrame();
        for (auto& d : drawables) {
            d->SetSubmitStamp(tree.GetVisibilityStamp());
            d->marked = 0;
        }
        tree.QueryFrustum(frustum, true, false, 0);
        int found = 0;
        for (auto& d : drawables) {
            const bool seen = frustum.ClassifyBox(d->GetVisibilityBox()) != CFrustum::OUTSIDE;
            EXPECT_EQ(d->marked, seen ? 1 : 0);
            found += d->marked;
        }
        EXPECT_GT(found, 20);
        EXPECT_LT(found, 2200);
    }
    for (auto& d : drawables)
        d->RemoveFromQuadTree();
}

} // namespace
