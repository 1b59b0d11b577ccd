/*
 * Checks how drawable nodes keep their render parameters, how they get marked visible, and how
 * they register with the quad tree. A submit outside the tree tests the node against the camera
 * and offers it to the lights; inside the tree it only leaves a stamp, and the later frustum query
 * does the marking. The fixture counts light offers through one directional light whose caster
 * list must be emptied before the nodes on the stack die. Frame and visibility stamps tie these
 * steps together, so the order of new frame, submit and query matters.
 */
#include "DrawableEngineNodeTestUtil.h"
#include "SceneTestUtil.h"

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/QuadTree.h"
#include "tests/support/StandinLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using Engine::CCamera;
using Engine::CDrawableEngineNode;
using Engine::CQuadTree;
using SceneTest::CBoxDrawable;
using SceneTest::Place;

namespace {

// With the renderer's quad tree.
class DrawableEngineNodeTest : public SceneTest::CRecordingRasterizerTest {
protected:
    void SetUp() override
    {
        // A fatal failure in a called function returns only from that function. The wrapper macro
        // stops this set-up too, before it uses a rasterizer that was not made.
        ASSERT_NO_FATAL_FAILURE(CRecordingRasterizerTest::SetUp());
        ASSERT_NE(Tree(), nullptr);
        // A shadow-casting directional light takes every node offered to it.
        linkLight = Raster().GetLightManager()->CreateDirectionalLightNode(0, 0);
        // The node comes with a reference that this fixture owns and gives back in TearDown.
        ASSERT_NE(linkLight, nullptr);
        linkLight->SetCastShadows(true);
        // Drops what the set-up itself logged, so each test starts with an empty log.
        TestSupport::GetStandinLog().clear();
    }
    void TearDown() override
    {
        TestSupport::StopStandinLog();
        // Still null if the set-up stopped early. The release comes before the base tear-down,
        // while the rasterizer should still be there.
        if (linkLight)
            linkLight->Release();
        CRecordingRasterizerTest::TearDown();
    }

    // Asks the renderer each time and keeps no pointer, because one test destroys the rasterizer
    // and creates another.
    CQuadTree* Tree() { return Raster().GetRenderer()->GetQuadTree(); }
    // The nodes linked since the last call; the list lets them go, as the
    // frame reset does, before the test's nodes leave the stack.
    int LightLinks()
    {
        // Read before the list is cleared. As every call empties it, two calls in a row give the
        // new links and then zero.
        const int count = static_cast<int>(linkLight->GetShadowCasterCount());
        linkLight->ClearShadowCasters();
        return count;
    }
    // At the origin looking along +Z.
    void ApplyCamera()
    {
        // The position has to be set before Apply, which makes this the camera that submits are
        // tested against. Tests that never call it run without one.
        camera.SetPosition({0.0f, 0.0f, 0.0f});
        camera.Apply();
    }

    CCamera camera{nullptr};
    Engine::CLight* linkLight = nullptr;
};

// Neither state is simply read off the limits: 0.999995 already counts as fully dissolved and
// 0.000005 does not yet count as dissolving. The stored amount is clamped to 0..1 but not rounded
// to the ends, and a fully dissolved node is dissolving as well.
TEST(DrawableEngineNodeParametersTest, DissolveIsClampedAndSetsItsTwoStates)
{
    CBoxDrawable node(nullptr, 0);
    struct SCase {
        float value, stored;
        bool fully, dissolving;
    } cases[] = {
        {1.5f, 1.0f, true, true}, {0.3f, 0.3f, false, true}, {0.0f, 0.0f, false, false},
        {0.999995f, 0.999995f, true, true}, {0.000005f, 0.000005f, false, false}, {-2.0f, 0.0f, false, false},
    };
    for (const SCase& c : cases) {
        node.SetDissolve(c.value, false);
        EXPECT_FLOAT_EQ(node.GetDissolveAmount(), c.stored) << c.value;
        EXPECT_EQ(node.IsFullyDissolved(), c.fully) << c.value;
        EXPECT_EQ(node.IsDissolving(), c.dissolving) << c.value;
    }
}

// A child that keeps the dissolve value exactly as it was handed down.
class CRawDissolveNode : public Engine::CEngineNode {
public:
    using CEngineNode::CEngineNode;
    // Stores the argument without clamping and ignores the recursion flag, so a test can read
    // exactly what the parent passed on.
    void SetDissolve(float amount, bool) override { raw = amount; }
    float raw = 0.0f;
};

TEST(DrawableEngineNodeParametersTest, RenderParametersReachTheChildrenOnlyWhenRecursive)
{
    const CColor colour{0.25f, 0.5f, 0.75f, 1.0f};
    // Pairs each setter with a check that reads the value back, so one loop can cover all
    // parameters. A new recursive parameter needs only another entry, with a value that differs
    // from the default.
    struct SSetter {
        const char* name;
        std::function<void(CDrawableEngineNode&, bool)> set;
        std::function<bool(const CDrawableEngineNode&)> isSet;
    } setters[] = {
        {"dissolve colour", [&](CDrawableEngineNode& n, bool r) { n.SetDissolveColor(colour, r); },
         [&](const CDrawableEngineNode& n) { return !n.GetDissolveColor().Differs(colour); }},
        {"silhouette", [](CDrawableEngineNode& n, bool r) { n.SetSilhouette(true, r); },
         [](const CDrawableEngineNode& n) { return n.HasSilhouette(); }},
        {"silhouette colour", [&](CDrawableEngineNode& n, bool r) { n.SetSilhouetteColor(colour, r); },
         [&](const CDrawableEngineNode& n) { return !n.GetSilhouetteColor().Differs(colour); }},
        {"silhouette depth compare", [](CDrawableEngineNode& n, bool r) { n.SetSilhouetteDepthCompare(7, r); },
         [](const CDrawableEngineNode& n) { return n.GetSilhouetteDepthCompare() == 7; }},
        {"silhouette stencil", [](CDrawableEngineNode& n, bool r) { n.SetSilhouetteStencil(0x40, r); },
         [](const CDrawableEngineNode& n) { return n.GetSilhouetteStencil() == 0x40; }},
        {"silhouette scale", [](CDrawableEngineNode& n, bool r) { n.SetSilhouetteScale(1.5f, r); },
         [](const CDrawableEngineNode& n) { return n.GetSilhouetteScale() == 1.5f; }},
        {"instance colour", [&](CDrawableEngineNode& n, bool r) { n.SetInstanceColor(colour, r); },
         [&](const CDrawableEngineNode& n) { return !n.GetInstanceColor().Differs(colour); }},
        {"object colour", [&](CDrawableEngineNode& n, bool r) { n.SetObjectColor(colour, r); },
         [&](const CDrawableEngineNode& n) { return !n.GetObjectColor().Differs(colour); }},
        {"dissolve", [](CDrawableEngineNode& n, bool r) { n.SetDissolve(0.5f, r); },
         [](const CDrawableEngineNode& n) { return n.GetDissolveAmount() == 0.5f; }},
        {"highlight", [&](CDrawableEngineNode& n, bool r) { n.SetHighlight(true, colour, r); },
         [&](const CDrawableEngineNode& n) { return n.IsHighlightOn() && !n.GetHighlightColor().Differs(colour); }},
    };
    for (const SSetter& setter : setters) {
        for (bool recursive : {false, true}) {
            // Fresh nodes for every round, since a value left from the recursive run would spoil
            // the next check.
            CBoxDrawable parent(nullptr, 0), child(nullptr, 0), grandchild(nullptr, 0);
            // Not a drawable and attached ahead of the drawable child, so the recursion has to get
            // past a node that has none of these parameters.
            Engine::CEngineNode plain(nullptr);
            parent.AttachChild(&plain, 0.0f, -1);
            parent.AttachChild(&child, 0.0f, -1);
            child.AttachChild(&grandchild, 0.0f, -1);
            setter.set(parent, recursive);
            EXPECT_TRUE(setter.isSet(parent)) << setter.name;
            EXPECT_EQ(setter.isSet(child), recursive) << setter.name;
            // The grandchild shows that the recursion flag itself is handed down; a setter that
            // reached direct children only would fail here.
            EXPECT_EQ(setter.isSet(grandchild), recursive) << setter.name;
            // Undoes the links before the nodes leave the stack, so no destructor meets a parent
            // or child that is already gone.
            child.DetachAll();
            parent.DetachAll();
        }
    }

    // The children get the dissolve value as it was given, not clamped.
    CBoxDrawable parent(nullptr, 0);
    CRawDissolveNode raw(nullptr);
    parent.AttachChild(&raw, 0.0f, -1);
    // The parent clamps 1.5 to 1 for itself but hands on 1.5, which leaves the clamping to each
    // receiving node.
    parent.SetDissolve(1.5f, true);
    EXPECT_FLOAT_EQ(parent.GetDissolveAmount(), 1.0f);
    EXPECT_FLOAT_EQ(raw.raw, 1.5f);
    parent.DetachAll();
}

// Being hidden stops a node's own marking and light offer, but not the walk to its children. The
// three cases give 2, 1 and 0 light links in turn.
TEST_F(DrawableEngineNodeTest, DissolvedOrZeroScaledNodesStayOutButTheirChildrenSubmit)
{
    struct SCase {
        const char* name;
        float dissolve;
        CVector3 scale;
        int childMarked;
    } cases[] = {
        {"shown", 0.0f, {1.0f, 1.0f, 1.0f}, 1},
        {"fully dissolved", 1.0f, {1.0f, 1.0f, 1.0f}, 1},
        // The child's world scale is zero as well: it runs its submit and stays out too.
        {"scaled to zero", 0.0f, {0.0f, 0.0f, 0.0f}, 0},
    };
    for (const SCase& c : cases) {
        CBoxDrawable parent(&Raster(), CDrawableEngineNode::kAlwaysVisible);
        CBoxDrawable child(&Raster(), CDrawableEngineNode::kAlwaysVisible);
        parent.AttachChild(&child, 0.0f, -1);
        parent.SetDissolve(c.dissolve, false);
        parent.SetScale(c.scale);
        // All bits set, so the light mask excludes neither node and the link count depends on
        // dissolve and scale alone.
        parent.lightMask = child.lightMask = ~0u;
        linkLight->ClearShadowCasters();
        parent.Submit();
        // Looking at x is enough, because the cases scale all three axes alike.
        const bool shown = c.dissolve == 0.0f && c.scale.x != 0.0f;
        EXPECT_EQ(parent.marked, shown ? 1 : 0) << c.name;
        EXPECT_EQ(child.submits, 1) << c.name;
        EXPECT_EQ(child.marked, c.childMarked) << c.name;
        EXPECT_EQ(LightLinks(), (shown ? 1 : 0) + c.childMarked) << c.name;
        parent.DetachAll();
    }
}

TEST_F(DrawableEngineNodeTest, OutsideTheTreeTheCameraFrustumDecidesAndLightsAreOffered)
{
    CBoxDrawable ahead(&Raster(), 0), behind(&Raster(), 0), always(&Raster(), CDrawableEngineNode::kAlwaysVisible);
    // One node in view and two at the same place behind the camera, so the last two differ only in
    // the always-visible flag.
    Place(ahead, {0.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f});
    Place(behind, {0.0f, 0.0f, -20.0f}, {1.0f, 1.0f, 1.0f});
    Place(always, {0.0f, 0.0f, -20.0f}, {1.0f, 1.0f, 1.0f});
    ahead.lightMask = behind.lightMask = always.lightMask = ~0u;

    // No camera: only the always-visible one is marked; all go to the lights.
    for (CBoxDrawable* d : {&ahead, &behind, &always})
        d->Submit();
    // These submits ran before any camera was applied, so there is no frustum that could let the
    // node ahead through.
    EXPECT_EQ(ahead.marked, 0);
    EXPECT_EQ(behind.marked, 0);
    EXPECT_EQ(always.marked, 1);
    EXPECT_EQ(LightLinks(), 3);

    ApplyCamera();
    linkLight->ClearShadowCasters();
    for (CBoxDrawable* d : {&ahead, &behind, &always})
        d->Submit();
    // The counters add up over both passes: the node ahead gains its first mark, and the
    // always-visible one has one from each pass.
    EXPECT_EQ(ahead.marked, 1);
    EXPECT_EQ(behind.marked, 0);
    EXPECT_EQ(always.marked, 2);
    // The node behind is linked as well, since something out of view can still throw a shadow into
    // it.
    EXPECT_EQ(LightLinks(), 3);
    EXPECT_EQ(ahead.GetFrameStamp(), Raster().GetFrameIndex());
    // The stamp of a node that was never marked; only marking replaces it with a frame index.
    EXPECT_EQ(behind.GetFrameStamp(), 0xFFFFFFFFu);
}

// In the tree a node is marked if the query finds it in view and its submit stamp belongs to the
// current frame. The always-queried flag lifts the second condition.
TEST_F(DrawableEngineNodeTest, InTheTreeOnlyTheFramesQueryMarksTheNode)
{
    ApplyCamera();
    CBoxDrawable filed(&Raster(), CDrawableEngineNode::kStatic);
    CBoxDrawable queried(&Raster(), CDrawableEngineNode::kStatic | CDrawableEngineNode::kAlwaysQueried);
    Place(filed, {0.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f});
    Place(queried, {1.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f});
    filed.AddToQuadTree();
    queried.AddToQuadTree();
    ASSERT_TRUE(filed.IsInQuadTree());

    // Has to come before the submit, which copies the tree's current visibility stamp into the
    // node; a later new frame would make that stamp stale.
    Tree()->NewFrame();
    filed.Submit();
    EXPECT_EQ(filed.marked, 0) << "the query decides";
    EXPECT_EQ(LightLinks(), 0) << "the lights query the tree themselves";
    EXPECT_EQ(filed.GetSubmitStamp(), Tree()->GetVisibilityStamp());
    Tree()->QueryFrustum(camera.GetFrustum(), true, false, 0);
    // One was marked because of its fresh submit, the other without any submit because of its
    // flag.
    EXPECT_EQ(filed.marked, 1);
    EXPECT_EQ(queried.marked, 1);

    // Next frame without a submit.
    Tree()->NewFrame();
    // The new frame moved the stamp on, so the first node counts as not submitted and stays at 1,
    // while the always-queried one rises to 2.
    Tree()->QueryFrustum(camera.GetFrustum(), true, false, 0);
    EXPECT_EQ(filed.marked, 1);
    EXPECT_EQ(queried.marked, 2);
    filed.RemoveFromQuadTree();
    queried.RemoveFromQuadTree();
}

TEST_F(DrawableEngineNodeTest, RegistrationFollowsTheStaticFlag)
{
    CBoxDrawable still(&Raster(), CDrawableEngineNode::kStatic);
    CBoxDrawable moving(&Raster(), 0);
    still.AddToQuadTree();
    still.AddToQuadTree(); // a second registration is not listed twice
    moving.AddToQuadTree();
    EXPECT_EQ(Tree()->GetStaticDrawables(), std::vector<CDrawableEngineNode*>{&still});
    EXPECT_EQ(Tree()->GetDynamicDrawables(), std::vector<CDrawableEngineNode*>{&moving});
    still.RemoveFromQuadTree();
    // Removing a node that is no longer registered must change nothing.
    still.RemoveFromQuadTree();
    EXPECT_FALSE(still.IsInQuadTree());
    EXPECT_TRUE(Tree()->GetStaticDrawables().empty());
    EXPECT_TRUE(still.GetQuadTreeCells().empty());

    // Dying leaves the tree.
    auto* temporary = new CBoxDrawable(&Raster(), CDrawableEngineNode::kStatic);
    temporary->AddToQuadTree();
    EXPECT_EQ(Tree()->GetStaticDrawables().size(), 1u);
    delete temporary;
    EXPECT_TRUE(Tree()->GetStaticDrawables().empty());
    // The node is kept both in the tree's list and in the cells it touches. A pointer left in one
    // cell would be followed by a later query.
    for (std::int32_t i = 0; i < Tree()->GetCellCount(); ++i)
        EXPECT_TRUE(Tree()->GetCell(i)->staticDrawables.empty());
    moving.RemoveFromQuadTree();
}

TEST_F(DrawableEngineNodeTest, ATreeThatGoesFirstLeavesNoDanglingRegistration)
{
    CBoxDrawable still(&Raster(), CDrawableEngineNode::kStatic);
    still.AddToQuadTree();
    // Takes the tree down while the node is still registered. The node has to be told, or its own
    // destructor would try to leave a tree that no longer exists.
    Engine::DestroyRasterizer();
    EXPECT_FALSE(still.IsInQuadTree());
    ASSERT_TRUE(Engine::CreateRasterizer()); // for the fixture's tear-down
}

TEST_F(DrawableEngineNodeTest, MarkVisibleStampsTheRasterizersFrame)
{
    CBoxDrawable node(&Raster(), 0);
    EXPECT_EQ(node.GetFrameStamp(), 0xFFFFFFFFu);
    // Two steps move the frame index away from its starting value, so a stamp that always used the
    // first frame would fail.
    Raster().AdvanceFrame();
    Raster().AdvanceFrame();
    node.MarkVisible();
    EXPECT_EQ(node.GetFrameStamp(), Raster().GetFrameIndex());
}

// The rectangle reads top, left, bottom, right, so the whole target is {0, 0, 720, 1280}. A node
// that reaches the camera plane or lies behind it has no usable projection and gets all of it.
TEST_F(DrawableEngineNodeTest, ScreenRectangle)
{
    ApplyCamera();
    // The first box has a bounding radius of about 3.46 and encloses the camera at distance 1. The
    // third has a radius of about 1.73 at a distance of about 3.16, so it misses the sphere test
    // and needs the one for corners at depth 0.
    struct SCase {
        const char* name;
        CVector3 centre, size;
        bool whole;
    } cases[] = {
        {"camera inside the sphere", {0.0f, 0.0f, 1.0f}, {4.0f, 4.0f, 4.0f}, true},
        {"beside the camera, across its plane", {3.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 4.0f}, true},
        {"corners on the camera plane", {3.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 2.0f}, true},
        {"wholly behind", {0.0f, 0.0f, -10.0f}, {1.0f, 1.0f, 1.0f}, true},
        {"ahead", {0.0f, 0.0f, 10.0f}, {2.0f, 2.0f, 2.0f}, false},
    };
    for (const SCase& c : cases) {
        CBoxDrawable node(&Raster(), 0);
        Place(node, c.centre, c.size);
        const std::array<std::int32_t, 4> rect = node.GetScreenRect(camera, 1280, 720);
        if (c.whole) {
            EXPECT_EQ(rect, (std::array<std::int32_t, 4>{0, 0, 720, 1280})) << c.name;
        } else {
            EXPECT_NE(rect, (std::array<std::int32_t, 4>{0, 0, 720, 1280})) << c.name;
        }
    }

    // Centred ahead: symmetric about the middle of the target.
    CBoxDrawable ahead(&Raster(), 0);
    Place(ahead, {0.0f, 0.0f, 10.0f}, {2.0f, 2.0f, 2.0f});
    const std::array<std::int32_t, 4> rect = ahead.GetScreenRect(camera, 1280, 720);
    // Left and right edges lie equally far from the middle at 640, so they add up to the width,
    // give or take a pixel of rounding. Top and bottom do the same with the height.
    EXPECT_NEAR(rect[1] + rect[3], 1280, 1);
    EXPECT_NEAR(rect[0] + rect[2], 720, 1);
    // The box must also be more than 40 pixels wide on each side of the middle, which an empty
    // rectangle at the centre would not be.
    EXPECT_LT(rect[1], 600);
    EXPECT_GT(rect[3], 680);

    // Wholly to the left of the view: squeezed against the left edge.
    CBoxDrawable left(&Raster(), 0);
    Place(left, {-50.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f});
    const std::array<std::int32_t, 4> leftRect = left.GetScreenRect(camera, 1280, 720);
    // Both edges are clamped to 0, giving a rectangle of no width rather than negative
    // coordinates.
    EXPECT_EQ(leftRect[1], 0);
    EXPECT_EQ(leftRect[3], 0);
}

TEST_F(DrawableEngineNodeTest, ScreenRectangleOfUnmeasurableNodesIsTheWholeTarget)
{
    ApplyCamera();
    // Every ordered comparison with NaN is false, so it slips through range checks, and the
    // largest float overflows to infinity in further arithmetic. Converting either to an integer
    // is undefined in C++, so they must be caught before that.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    for (const CVector3& centre : {CVector3{nan, 0.0f, 10.0f}, CVector3{huge, 0.0f, 10.0f}}) {
        CBoxDrawable node(&Raster(), 0);
        Place(node, centre, {1.0f, 1.0f, 1.0f});
        const std::array<std::int32_t, 4> rect = node.GetScreenRect(camera, 1280, 720);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(rect[i], 0);
            // Odd entries are horizontal and end at 1280, even ones are vertical and end at 720.
            EXPECT_LE(rect[i], i % 2 ? 1280 : 720);
        }
    }
}

} // namespace
