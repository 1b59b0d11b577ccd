/*
 * Checks how a wrapper buffers changes to a scene node and hands them over. Ordinary setters store
 * a pending value beside the previous one; Interpolate sends the node a blend of the two, and
 * Flush sends the pending value and makes it the new start. Immediate setters write both values
 * and the node at once. A recording node keeps what reaches it, so the tests compare the wrapper's
 * stored state with the node's. Reference counts are checked as well, because the wrapper shares
 * ownership of the node it is attached to.
 */
#include "SceneTestUtil.h"

#include "engine/device/Rasterizer.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

#include <cmath>

using Engine::CDrawableEngineNodeWrapper;
using Engine::CEngineNode;
using Engine::CEngineNodeWrapper;
using SceneTest::At;
using SceneTest::ExpectNear;

namespace {

// Stores the drawable values and passes them on when asked to recurse.
class CTestDrawable : public CEngineNode {
public:
    using CEngineNode::CEngineNode;

    // The recursion calls the virtual setter on each child with the flag still true, so it goes
    // down through every recording node of the subtree. A call without the flag stops here, which
    // lets a test tell the two apart by reading a child.
    void SetInstanceColor(const CColor& color, bool recursive) override
    {
        instanceColor = color;
        if (recursive)
            for (CEngineNode* child : GetChildren())
                child->SetInstanceColor(color, true);
    }
    void SetObjectColor(const CColor& color, bool recursive) override
    {
        objectColor = color;
        if (recursive)
            for (CEngineNode* child : GetChildren())
                child->SetObjectColor(color, true);
    }
    void SetDissolve(float amount, bool recursive) override
    {
        dissolve = amount;
        if (recursive)
            for (CEngineNode* child : GetChildren())
                child->SetDissolve(amount, true);
    }
    // The count and the summed seconds show how often and with what time step Interpolate ran the
    // node. The base call must stay, since it advances the attach blends of the children.
    void Update(float timeStep) override
    {
        ++updates;
        updatedSeconds += timeStep;
        CEngineNode::Update(timeStep);
    }

    const CColor& GetInstanceColor() const { return instanceColor; }
    const CColor& GetObjectColor() const { return objectColor; }
    float GetDissolveAmount() const { return dissolve; }

    // Public so that a test can plant values before Attach and read what arrived afterwards. The
    // expected blends start from these defaults, so changing one changes the numbers in the tests.
    CColor instanceColor{1.0f, 1.0f, 1.0f, 1.0f};
    CColor objectColor{0.0f, 0.0f, 0.0f, 1.0f};
    float dissolve = 0.0f;
    int updates = 0;
    float updatedSeconds = 0.0f;
};

using CWrapper = CDrawableEngineNodeWrapper<CTestDrawable>;

void ExpectNear(const CColor& actual, const CColor& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// Member order matters: the engine is built first and destroyed last, so the wrapper drops its
// reference to the node while the engine still exists.
class EngineNodeWrapperTest : public ::testing::Test {
protected:
    // Creation gives the node one reference and Attach adds a second; the release leaves the
    // wrapper's. From then on the raw pointer is valid only while the wrapper stays attached,
    // unless a test adds a reference of its own.
    EngineNodeWrapperTest() : node(new CTestDrawable(&engine)), wrapper(&engine)
    {
        EXPECT_TRUE(wrapper.Attach(node));
        // The wrapper holds the only reference, as after its creator.
        node->Release();
    }

    Engine::CRasterizer engine;
    CTestDrawable* node;
    CWrapper wrapper;
};

CQuaternion TurnY(float angle)
{
    CQuaternion q;
    return q.FromAxisAngle({0.0f, 1.0f, 0.0f}, angle);
}

TEST_F(EngineNodeWrapperTest, InterpolateGoesHalfWayAndFlushArrives)
{
    // Sets the start of the blend: x is 2 in both the previous and the pending transform, so the
    // next setter changes the pending side alone.
    wrapper.SetTransformImmediate(At(2.0f, 0.0f, 0.0f));
    wrapper.SetPosition({10.0f, 0.0f, 0.0f});
    wrapper.SetRotation(TurnY(1.0f));
    wrapper.SetScale({3.0f, 1.0f, 1.0f});
    wrapper.SetInstanceColor({0.0f, 0.0f, 0.0f, 0.0f});
    wrapper.SetObjectColor({1.0f, 1.0f, 1.0f, 1.0f});
    wrapper.SetDissolve(0.8f);

    wrapper.Interpolate(0.016f, 0.5f);
    // Halfway from 2 to 10 is 6, and scale x goes from 1 to 3 through 2. The object colour's alpha
    // is 1 at both ends, so it stays 1 while the other channels reach 0.5.
    ExpectNear(node->GetWorldPosition(), {6.0f, 0.0f, 0.0f});
    ExpectNear(node->GetLocalScale(), {2.0f, 1.0f, 1.0f});
    EXPECT_TRUE(node->GetLocalRotation().ApproxEqual(TurnY(0.5f), 1e-5f));
    ExpectNear(node->instanceColor, {0.5f, 0.5f, 0.5f, 0.5f});
    ExpectNear(node->objectColor, {0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_NEAR(node->dissolve, 0.4f, 1e-6f);
    // The stored values stay: a second frame blends from the same start.
    wrapper.Interpolate(0.016f, 0.25f);
    // 2 + (10 - 2) * 0.25 = 4. Blending on from the 6 of the last call would have given 7.
    ExpectNear(node->GetWorldPosition(), {4.0f, 0.0f, 0.0f});
    EXPECT_TRUE(wrapper.IsTransformDirty());

    wrapper.Flush();
    EXPECT_FALSE(wrapper.IsTransformDirty());
    EXPECT_FALSE(wrapper.IsInstanceColorDirty());
    EXPECT_FALSE(wrapper.IsDissolveDirty());
    ExpectNear(node->GetWorldPosition(), {10.0f, 0.0f, 0.0f});
    EXPECT_NEAR(node->dissolve, 0.8f, 1e-6f);
    // A flush moves the node: motion, not a placement.
    EXPECT_FALSE(node->GetResetPrevious());
    // After the flush previous equals pending, so a factor of 0.5 no longer pulls the node back.
    wrapper.Interpolate(0.016f, 0.5f);
    ExpectNear(node->GetWorldPosition(), {10.0f, 0.0f, 0.0f});
    ExpectNear(node->instanceColor, {0.0f, 0.0f, 0.0f, 0.0f});
}

TEST_F(EngineNodeWrapperTest, ValuesWithinTheToleranceAreNotDirty)
{
    wrapper.SetPositionImmediate({1.0f, 2.0f, 3.0f});
    wrapper.SetPosition({1.0f, 2.000009f, 3.0f});
    wrapper.SetRotation({0.000009f, 0.0f, 0.0f, 1.0f});
    wrapper.SetScale({1.0f, 1.0f, 0.999991f});
    wrapper.SetInstanceColor({1.0f, 1.0f, 0.999991f, 1.0f});
    wrapper.SetDissolve(0.000009f);
    EXPECT_FALSE(wrapper.IsTransformDirty());
    EXPECT_FALSE(wrapper.IsInstanceColorDirty());
    EXPECT_FALSE(wrapper.IsDissolveDirty());
    // Compared with zero tolerance: the rejected y of 2.000009 was not stored at all.
    ExpectNear(wrapper.GetPendingTransform().position, {1.0f, 2.0f, 3.0f}, 0.0f);

    wrapper.SetDirty();
    EXPECT_TRUE(wrapper.IsTransformDirty());
}

TEST_F(EngineNodeWrapperTest, ImmediateSettersPlaceWithoutMotion)
{
    struct SCase {
        const char* name;
        void (*apply)(CWrapper&);
        bool (*placed)(CTestDrawable&);
    };
    // Each target differs from the identity transform the loop starts with, so a setter that did
    // nothing would fail its check.
    const SCase cases[] = {
        {"position", [](CWrapper& w) { w.SetPositionImmediate({5.0f, 0.0f, 0.0f}); },
         [](CTestDrawable& n) { return !n.GetWorldPosition().Differs({5.0f, 0.0f, 0.0f}); }},
        {"rotation", [](CWrapper& w) { w.SetRotationImmediate(TurnY(1.0f)); },
         [](CTestDrawable& n) { return !n.GetLocalRotation().Differs(TurnY(1.0f)); }},
        {"scale", [](CWrapper& w) { w.SetScaleImmediate({2.0f, 2.0f, 2.0f}); },
         [](CTestDrawable& n) { return !n.GetWorldScale().Differs({2.0f, 2.0f, 2.0f}); }},
        {"transform", [](CWrapper& w) { w.SetTransformImmediate(At(0.0f, 4.0f, 0.0f)); },
         [](CTestDrawable& n) { return !n.GetWorldPosition().Differs({0.0f, 4.0f, 0.0f}); }},
        {"look direction", [](CWrapper& w) { w.SetLookDirectionImmediate({1.0f, 0.0f, 0.0f}, 0.0f); },
         [](CTestDrawable& n) { return !n.GetForwardAxis().Differs({1.0f, 0.0f, 0.0f}); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        wrapper.SetTransformImmediate(CTransform::IDENTITY);
        // This update clears the reset mark left by the placement above, so the case starts from a
        // settled node.
        wrapper.Interpolate(0.016f, 0.0f);
        ASSERT_FALSE(node->GetResetPrevious());

        c.apply(wrapper);
        EXPECT_TRUE(c.placed(*node));
        EXPECT_FALSE(wrapper.IsTransformDirty());
        EXPECT_TRUE(wrapper.GetPendingTransform().ApproxEqual(wrapper.GetPreviousTransform(), 0.0f));
        wrapper.Interpolate(0.016f, 0.5f);
        // No motion in that frame.
        EXPECT_TRUE(node->GetPreviousWorldTransform().ApproxEqual(node->GetWorldTransform(), 1e-6f));
        EXPECT_TRUE(c.placed(*node));
    }

    // An immediate setter leaves a pending change dirty.
    wrapper.SetPosition({9.0f, 0.0f, 0.0f});
    wrapper.SetScaleImmediate({1.0f, 1.0f, 1.0f});
    // The position still waits to go from 0 to 9; clearing the mark because of the scale would
    // hide that change.
    EXPECT_TRUE(wrapper.IsTransformDirty());
    wrapper.SetColorImmediate({0.25f, 0.5f, 0.75f, 1.0f});
    ExpectNear(node->instanceColor, {0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_FALSE(wrapper.IsInstanceColorDirty());
}

TEST_F(EngineNodeWrapperTest, InterpolateAdvancesTheNodeWithNothingDirty)
{
    CEngineNode child(&engine);
    node->AttachChild(&child, 0.5f, -1);
    wrapper.Interpolate(0.25f, 0.5f);
    wrapper.Interpolate(0.125f, 0.5f);
    EXPECT_EQ(node->updates, 2);
    // 0.25 + 0.125 = 0.375 s, which is 0.75 of the child's 0.5 s attach blend. The factor passed
    // to Interpolate plays no part in it.
    EXPECT_FLOAT_EQ(node->updatedSeconds, 0.375f);
    EXPECT_FLOAT_EQ(child.GetBlendFactor(), 0.75f);
    node->RemoveChild(&child, false);
}

TEST_F(EngineNodeWrapperTest, DissolveFlushReachesTheSubtreeWhateverTheFlag)
{
    CTestDrawable child(&engine);
    node->AttachChild(&child, 0.0f, -1);
    wrapper.SetRecursive(false);

    wrapper.SetDissolve(0.6f);
    wrapper.SetInstanceColor({0.5f, 0.5f, 0.5f, 0.5f});
    wrapper.Interpolate(0.016f, 0.5f);
    // Half of the way from 0 to 0.6, given to the node alone because the flag is off.
    EXPECT_NEAR(node->dissolve, 0.3f, 1e-6f);
    EXPECT_EQ(child.dissolve, 0.0f);
    wrapper.Flush();
    EXPECT_NEAR(child.dissolve, 0.6f, 1e-6f);
    // Colours follow the flag at the flush too.
    ExpectNear(child.instanceColor, {1.0f, 1.0f, 1.0f, 1.0f});

    wrapper.SetRecursive(true);
    wrapper.SetDissolve(0.2f);
    wrapper.Interpolate(0.016f, 0.5f);
    // The flush made 0.6 the start, so halfway to 0.2 is 0.4, now passed to the child too.
    EXPECT_NEAR(child.dissolve, 0.4f, 1e-6f);
    node->RemoveChild(&child, false);
}

TEST_F(EngineNodeWrapperTest, AttachHoldsOneNodeOfItsOwnEngine)
{
    // Keeps the first node alive when the wrapper moves on, so its count can still be read below.
    node->AddRef();
    EXPECT_EQ(node->GetRefCount(), 2);

    // The drawable values of the node become pending and previous.
    auto* second = new CTestDrawable(&engine);
    second->instanceColor = {0.1f, 0.2f, 0.3f, 0.4f};
    second->dissolve = 0.5f;
    second->SetPosition({7.0f, 0.0f, 0.0f});
    EXPECT_TRUE(wrapper.Attach(second));
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);
    ExpectNear(wrapper.GetPendingInstanceColor(), {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(wrapper.GetPendingDissolve(), 0.5f);
    ExpectNear(wrapper.GetPreviousTransform().position, {7.0f, 0.0f, 0.0f});
    node->Release();
    second->Release();

    // The same node again, with the wrapper's the only reference.
    EXPECT_TRUE(wrapper.Attach(second));
    // Here the wrapper's reference is the last one. Dropping it before taking the new one would
    // bring the count to 0 and destroy the node being attached.
    EXPECT_EQ(wrapper.GetNode(), second);
    EXPECT_EQ(second->GetRefCount(), 1);

    // Another engine's node or none: unbound, holding nothing.
    Engine::CRasterizer otherEngine;
    auto* foreign = new CTestDrawable(&otherEngine);
    // The refused call also drops the wrapper's last reference to the second node, so that pointer
    // must not be used from here on.
    EXPECT_FALSE(wrapper.Attach(foreign));
    EXPECT_FALSE(wrapper.IsAttached());
    EXPECT_EQ(wrapper.GetNode(), nullptr);
    EXPECT_EQ(foreign->GetRefCount(), 1);
    foreign->Release();
    EXPECT_FALSE(wrapper.Attach(nullptr));
}

TEST_F(EngineNodeWrapperTest, AnUnboundWrapperDoesNothing)
{
    // Without this reference Detach would destroy the node that the checks below still read.
    node->AddRef();
    wrapper.Detach();
    EXPECT_FALSE(wrapper.IsAttached());
    EXPECT_EQ(node->GetRefCount(), 1);

    wrapper.SetPosition({3.0f, 0.0f, 0.0f});
    wrapper.SetInstanceColor({0.0f, 0.0f, 0.0f, 1.0f});
    wrapper.SetDissolve(1.0f);
    EXPECT_TRUE(wrapper.IsTransformDirty());
    wrapper.SetPositionImmediate({4.0f, 0.0f, 0.0f});
    wrapper.SetTransformImmediate(At(5.0f, 0.0f, 0.0f));
    wrapper.SetColorImmediate({0.5f, 0.5f, 0.5f, 1.0f});
    wrapper.Interpolate(0.016f, 0.5f);
    wrapper.Flush();

    // The values wait; the node is not touched.
    ExpectNear(wrapper.GetPendingTransform().position, {5.0f, 0.0f, 0.0f});
    ExpectNear(node->GetWorldPosition(), {0.0f, 0.0f, 0.0f});
    ExpectNear(node->instanceColor, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(node->updates, 0);
    node->Release();

    // Binding again starts from the node's own values.
    auto* fresh = new CTestDrawable(&engine);
    EXPECT_TRUE(wrapper.Attach(fresh));
    fresh->Release();
    // Attach discards what was waiting: the pending x is the fresh node's 0, not the 5 stored
    // while unbound.
    EXPECT_FALSE(wrapper.IsTransformDirty());
    EXPECT_FALSE(wrapper.IsDissolveDirty());
    ExpectNear(wrapper.GetPendingTransform().position, {0.0f, 0.0f, 0.0f});
}

TEST(EngineNodeWrapperPlainTest, TheNodeTemplateBuffersTransformsAlone)
{
    Engine::CRasterizer engine;
    auto* node = new CEngineNode(&engine);
    {
        // The inner scope ends the wrapper before the final count is read. The test takes its own
        // reference just before that, otherwise the node would go with the wrapper.
        CEngineNodeWrapper<CEngineNode> wrapper(&engine);
        ASSERT_TRUE(wrapper.Attach(node));
        node->Release();
        wrapper.SetLookDirection({-1.0f, 0.0f, 0.0f}, 0.0f);
        wrapper.Flush();
        ExpectNear(node->GetForwardAxis(), {-1.0f, 0.0f, 0.0f});
        node->AddRef();
    }
    // The destroyed wrapper let its reference go.
    EXPECT_EQ(node->GetRefCount(), 1);
    node->Release();
}

} // namespace
