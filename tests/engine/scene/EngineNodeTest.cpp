#include "SceneTestUtil.h"

#include <cmath>
#include <vector>

using Engine::CEngineNode;
using SceneTest::At;
using SceneTest::CBonedNode;
using SceneTest::ExpectNear;

namespace {

constexpr float kHalfPi = 1.5707963f;

CQuaternion TurnY(float angle)
{
    CQuaternion q;
    return q.FromAxisAngle({0.0f, 1.0f, 0.0f}, angle);
}

TEST(EngineNodeTest, WorldTransformComposesParentThenChild)
{
    CEngineNode parent(nullptr), child(nullptr);
    parent.SetTransform({{1.0f, 2.0f, 3.0f}, TurnY(kHalfPi), {2.0f, 2.0f, 2.0f}});
    parent.AttachChild(&child, 0.0f, -1);
    child.SetPosition({1.0f, 0.0f, 0.0f});

    // Scaled by the parent, turned a quarter about Y (+X goes to -Z), moved.
    ExpectNear(child.GetWorldPosition(), {1.0f, 2.0f, 1.0f});
    ExpectNear(child.GetWorldScale(), {2.0f, 2.0f, 2.0f});
    ExpectNear(child.GetWorldMatrix().GetTranslation(), {1.0f, 2.0f, 1.0f});
    ExpectNear(child.GetForwardAxis(), {2.0f, 0.0f, 0.0f});

    // A root's world transform is its local one; a parent move reaches the child lazily.
    CEngineNode root(nullptr);
    root.SetPosition({4.0f, 5.0f, 6.0f});
    ExpectNear(root.GetWorldPosition(), {4.0f, 5.0f, 6.0f});
    parent.SetPosition({11.0f, 2.0f, 3.0f});
    EXPECT_FALSE(child.IsWorldValid());
    ExpectNear(child.GetWorldPosition(), {11.0f, 2.0f, 1.0f});
}

TEST(EngineNodeTest, AttachBlendTravelsFromTheOldPlacement)
{
    struct SCase {
        float blendTime;
        float step;
        int steps;
        bool blendingAfter;
        float expectedX; // the world x of the child, from 0 towards 10
    };
    const SCase cases[] = {
        {0.0f, 0.1f, 0, false, 10.0f},     // snaps at once
        {0.000005f, 0.1f, 0, false, 10.0f}, // within the tolerance of 0
        {0.5f, 0.1f, 5, false, 10.0f},     // reaches the point after 0.5 s
        {0.5f, 0.125f, 2, true, 5.0f},     // half way, and visibly so
        {0.5f, 0.05f, 1, true, 1.0f},
        {-0.5f, 0.125f, 2, true, 5.0f},    // a negative time is a duration too
        {-0.5f, 0.25f, 2, false, 10.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blendTime << " steps " << c.steps << " of " << c.step);
        CEngineNode parent(nullptr), child(nullptr);
        parent.SetPosition({10.0f, 0.0f, 0.0f});
        parent.Update(0.0f);
        child.Update(0.0f);
        parent.AttachChild(&child, c.blendTime, -1);
        for (int i = 0; i < c.steps; ++i) {
            parent.Update(c.step);
            // The renderer reads the placement after every update.
            EXPECT_GE(child.GetWorldPosition().x, 0.0f);
        }
        EXPECT_EQ(child.IsBlending(), c.blendingAfter);
        ExpectNear(child.GetWorldPosition(), {c.expectedX, 0.0f, 0.0f});
        if (!c.blendingAfter) {
            EXPECT_EQ(child.GetBlendFactor(), c.steps ? 1.0f : 0.0f);
        }
    }
}

TEST(EngineNodeTest, ReattachingMovesTheChildAndKeepsItsPlacement)
{
    CEngineNode first(nullptr), second(nullptr), a(nullptr), b(nullptr);
    first.SetPosition({1.0f, 0.0f, 0.0f});
    second.SetPosition({0.0f, 0.0f, 5.0f});
    first.AttachChild(&a, 0.0f, -1);
    first.AttachChild(&b, 0.0f, -1);

    // Attaching again to the same parent moves the child to the end.
    first.AttachChild(&a, 0.0f, -1);
    EXPECT_EQ(first.GetChildren(), (std::vector<CEngineNode*>{&b, &a}));

    // To another parent: it leaves the first and snaps to the new one.
    second.AttachChild(&a, 0.0f, -1);
    EXPECT_EQ(first.GetChildren(), (std::vector<CEngineNode*>{&b}));
    EXPECT_EQ(a.GetParent(), &second);
    ExpectNear(a.GetWorldPosition(), {0.0f, 0.0f, 5.0f});

    // Removing keeps the world placement in the local transform.
    EXPECT_TRUE(second.RemoveChild(&a, false));
    EXPECT_FALSE(second.RemoveChild(&a, false));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(a.GetBoneIndex(), -1);
    ExpectNear(a.GetLocalPosition(), {0.0f, 0.0f, 5.0f});
    ExpectNear(a.GetWorldPosition(), {0.0f, 0.0f, 5.0f});
}

TEST(EngineNodeTest, DetachingReadsThePlacementBeforeUnlinking)
{
    CEngineNode top(nullptr), child(nullptr);
    top.AttachChild(&child, 0.0f, -1);
    child.SetPosition({0.0f, 1.0f, 0.0f});
    ExpectNear(child.GetWorldPosition(), {0.0f, 1.0f, 0.0f});

    // The parent moves and nobody reads the child before it leaves.
    top.SetPosition({3.0f, 0.0f, 0.0f});
    child.DetachFromParent(false);
    ExpectNear(child.GetWorldPosition(), {3.0f, 1.0f, 0.0f});

    // Keeping the local transform makes it stand alone at once.
    top.AttachChild(&child, 0.0f, -1);
    child.SetPosition({0.0f, 2.0f, 0.0f});
    ExpectNear(child.GetWorldPosition(), {3.0f, 2.0f, 0.0f});
    child.DetachFromParent(true);
    ExpectNear(child.GetWorldPosition(), {0.0f, 2.0f, 0.0f});

    // Leaving in mid-blend keeps the blended placement.
    top.AttachChild(&child, 1.0f, -1);
    top.Update(0.25f);
    const CVector3 seen = child.GetWorldPosition();
    child.DetachFromParent(false);
    EXPECT_FALSE(child.IsBlending());
    ExpectNear(child.GetWorldPosition(), seen);
}

TEST(EngineNodeTest, DestroyingAParentLeavesItsChildrenWhereTheyWere)
{
    CEngineNode top(nullptr);
    auto* middle = new CEngineNode(nullptr);
    CEngineNode left(nullptr), right(nullptr);
    top.AttachChild(middle, 0.0f, -1);
    middle->AttachChild(&left, 0.0f, -1);
    middle->AttachChild(&right, 0.0f, -1);
    middle->SetPosition({0.0f, 0.0f, 2.0f});
    left.SetPosition({-1.0f, 0.0f, 0.0f});
    right.SetPosition({1.0f, 0.0f, 0.0f});
    // Moved after the last read: the children's placement is still to be computed.
    top.SetPosition({5.0f, 0.0f, 0.0f});

    EXPECT_EQ(middle->Release(), 0);
    EXPECT_TRUE(top.GetChildren().empty());
    EXPECT_EQ(left.GetParent(), nullptr);
    EXPECT_EQ(right.GetParent(), nullptr);
    ExpectNear(left.GetWorldPosition(), {4.0f, 0.0f, 2.0f});
    ExpectNear(right.GetWorldPosition(), {6.0f, 0.0f, 2.0f});

    // Destroying a child takes it out of its parent's list.
    auto* leaf = new CEngineNode(nullptr);
    left.AttachChild(leaf, 0.0f, -1);
    left.AttachChild(&right, 0.0f, -1);
    leaf->Release();
    EXPECT_EQ(left.GetChildren(), (std::vector<CEngineNode*>{&right}));
}

TEST(EngineNodeTest, SettersWithinTheToleranceChangeNothing)
{
    struct SCase {
        const char* name;
        void (*apply)(CEngineNode&, float offset);
        bool places; // resets the previous transform in every case
    };
    const SCase cases[] = {
        {"SetPosition", [](CEngineNode& n, float d) { n.SetPosition({1.0f + d, 2.0f, 3.0f}); }, true},
        {"SetRotation", [](CEngineNode& n, float d) { n.SetRotation({d, 0.0f, 0.0f, 1.0f}); }, true},
        {"SetScale", [](CEngineNode& n, float d) { n.SetScale({1.0f, 1.0f + d, 1.0f}); }, true},
        {"SetTransform", [](CEngineNode& n, float d) { n.SetTransform(At(1.0f, 2.0f, 3.0f + d)); }, true},
        {"MoveTo", [](CEngineNode& n, float d) { n.MoveTo({1.0f, 2.0f + d, 3.0f}); }, false},
        {"TurnTo", [](CEngineNode& n, float d) { n.TurnTo({0.0f, 0.0f, d, 1.0f}); }, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEngineNode parent(nullptr), node(nullptr);
        parent.AttachChild(&node, 0.0f, -1);
        node.SetTransform(At(1.0f, 2.0f, 3.0f));
        parent.Update(0.016f);
        node.ClearMoved();
        ASSERT_TRUE(node.IsWorldValid());
        ASSERT_FALSE(node.GetResetPrevious());

        c.apply(node, 0.000009f); // within 0.00001
        EXPECT_TRUE(node.IsWorldValid());
        EXPECT_FALSE(node.HasMoved());
        EXPECT_EQ(node.GetResetPrevious(), c.places);

        c.apply(node, 0.001f);
        EXPECT_FALSE(node.IsWorldValid());
        EXPECT_TRUE(node.HasMoved());
        EXPECT_EQ(node.GetResetPrevious(), c.places);
    }
}

TEST(EngineNodeTest, PlacingResetsThePreviousTransformOfTheSubtree)
{
    CEngineNode parent(nullptr), child(nullptr);
    parent.AttachChild(&child, 0.0f, -1);
    parent.Update(0.016f);
    EXPECT_FALSE(child.GetResetPrevious());

    // A move is seen as motion until the next update.
    parent.MoveTo({2.0f, 0.0f, 0.0f});
    ExpectNear(child.GetWorldPosition(), {2.0f, 0.0f, 0.0f});
    ExpectNear(child.GetPreviousWorldTransform().position, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(child.GetResetPrevious());
    parent.Update(0.016f);
    ExpectNear(child.GetPreviousWorldTransform().position, {2.0f, 0.0f, 0.0f});

    parent.SetPosition({4.0f, 0.0f, 0.0f});
    EXPECT_TRUE(parent.GetResetPrevious());
    EXPECT_TRUE(child.GetResetPrevious());
    parent.Update(0.016f);
    EXPECT_FALSE(child.GetResetPrevious());
    ExpectNear(child.GetPreviousWorldTransform().position, {4.0f, 0.0f, 0.0f});
    ExpectNear(child.GetPreviousWorldMatrix().GetTranslation(), {4.0f, 0.0f, 0.0f});
}

TEST(EngineNodeTest, AttachingThatWouldCloseALoopIsRefused)
{
    CEngineNode top(nullptr), middle(nullptr), bottom(nullptr), other(nullptr);
    top.AttachChild(&middle, 0.0f, -1);
    middle.AttachChild(&bottom, 0.0f, -1);
    top.SetPosition({1.0f, 0.0f, 0.0f});
    middle.SetPosition({0.0f, 1.0f, 0.0f});

    bottom.AttachChild(&bottom, 0.0f, -1); // itself
    bottom.AttachChild(&top, 0.0f, -1);    // its grandparent
    bottom.AttachChildToBone(&middle, 0.5f, nullptr);
    EXPECT_FALSE(bottom.AttachChildToBoneInTree(&top, 0.0f, "hand"));

    EXPECT_TRUE(bottom.GetChildren().empty());
    EXPECT_EQ(top.GetParent(), nullptr);
    EXPECT_EQ(middle.GetParent(), &top);
    EXPECT_EQ(bottom.GetParent(), &middle);
    EXPECT_FALSE(middle.IsBlending());
    // Both walks still end.
    top.Invalidate();
    ExpectNear(bottom.GetWorldPosition(), {1.0f, 1.0f, 0.0f});
    top.Update(0.016f);

    // Not a loop: a node of another branch may go under the bottom.
    bottom.AttachChild(&other, 0.0f, -1);
    EXPECT_EQ(other.GetParent(), &bottom);
}

TEST(EngineNodeTest, BonesAreFoundInTheNodeOrItsSubtree)
{
    CEngineNode root(nullptr), plain(nullptr), child(nullptr);
    CBonedNode boned(nullptr);
    root.SetPosition({0.0f, 0.0f, 3.0f});
    root.AttachChild(&plain, 0.0f, -1);
    plain.AttachChild(&boned, 0.0f, -1);

    // A name the node lacks attaches at the node itself.
    child.SetPosition({7.0f, 0.0f, 0.0f});
    plain.AttachChildToBone(&child, 0.0f, "tail");
    EXPECT_EQ(child.GetBoneIndex(), -1);
    ExpectNear(child.GetWorldPosition(), {0.0f, 0.0f, 3.0f});

    // Searched depth first below the root.
    EXPECT_TRUE(root.AttachChildToBoneInTree(&child, 0.0f, "hand"));
    EXPECT_EQ(child.GetParent(), &boned);
    EXPECT_EQ(child.GetBoneIndex(), 0);
    ExpectNear(child.GetWorldPosition(), {1.0f, 0.0f, 3.0f});

    CTransform found;
    EXPECT_TRUE(root.FindAttachment("hand", &found));
    ExpectNear(found.position, {1.0f, 0.0f, 3.0f});
    EXPECT_TRUE(root.FindAttachment("hand", nullptr));
    EXPECT_FALSE(root.FindAttachment("tail", &found));
    EXPECT_FALSE(root.FindAttachment(nullptr, &found));

    // Found nowhere: false, and the child is a root where it was.
    EXPECT_FALSE(root.AttachChildToBoneInTree(&child, 0.0f, "tail"));
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(boned.GetChildren().size(), 0u);
    ExpectNear(child.GetWorldPosition(), {1.0f, 0.0f, 3.0f});
    EXPECT_FALSE(root.AttachChildToBoneInTree(nullptr, 0.0f, "hand"));
}

} // namespace
