/*
 * Checks where an arrow for an off-screen target is placed, how it turns and fades, and what it
 * draws. Each frame has two steps: ComputeEdgePosition asks the owner for the target and the view
 * for the camera and sets the goal, then Interpolate moves the drawn position, angle and fade.
 * Draw then records its output in the canvas. The arrow owns its view, while the owner, the canvas
 * and the test's texture reference belong to the fixture.
 */
#include "game/presentation/OffScreenArrow.h"

#include "tests/game/presentation/RecordingScreenCanvas.h"

#include <gtest/gtest.h>

namespace {

// A camera at the origin looking down +z: right is +x, up is +y; whatever
// lies within |x|, |y| <= inView counts as inside the view.
class CFakeView : public IArrowView {
public:
    bool GetArrowView(SArrowView& out) override
    {
        if (!present)
            return false;
        out.position = CVector3(0.0f, 0.0f, 0.0f);
        out.right = CVector3(1.0f, 0.0f, 0.0f);
        out.up = CVector3(0.0f, 1.0f, 0.0f);
        out.aspect = 16.0f / 9.0f;
        out.viewport = CVector2(1280.0f, 720.0f);
        return true;
    }
    bool IsInView(const CVector3& p) override { return p.z > 0.0f && std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.0f; }
    bool present = true;
};

// lastData keeps the number handed in, so a test can see that the value given to Create comes back
// with each query.
class CTargetOwner : public IOffScreenArrowOwner {
public:
    bool GetArrowTarget(CVector3& out, int data) override
    {
        lastData = data;
        out = target;
        return has;
    }
    CVector3 target;
    bool has = true;
    int lastData = -1;
};

class OffScreenArrowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texture = canvas.Add("arrow", 32, 16);
        auto fake = std::make_unique<CFakeView>();
        // The raw pointer is taken before the move, so tests can still switch the camera off. It
        // is valid as long as this arrow lives.
        view = fake.get();
        arrow = COffScreenArrow::Create(&owner, 7, texture, std::move(fake), &canvas);
        ASSERT_NE(arrow, nullptr);
    }
    // The goal has to be computed before the interpolation that moves towards it.
    void Frame(float dt = 0.1f)
    {
        arrow->ComputeEdgePosition(dt);
        arrow->Interpolate(dt, 1.0f);
    }

    CRecordingScreenCanvas canvas;
    CTargetOwner owner;
    CFakeView* view = nullptr;
    std::int32_t texture = -1;
    std::unique_ptr<COffScreenArrow> arrow;
};

TEST_F(OffScreenArrowTest, TheEdgePointAndAngleForTargetsRightBelowAndAbove)
{
    struct SCase {
        CVector3 target;
        CVector2 position;
        float targetAngle;
        float drawnAngle;
    };
    // For a 1280 by 720 viewport these are x = 1120 on the right, y = 619.2 at the bottom and y =
    // 90 at the top. The target angle may be negative, but the drawn one is wrapped into a full
    // turn, so -90 becomes 270.
    const SCase cases[] = {
        {CVector3(50.0f, 0.0f, 5.0f), CVector2(1280.0f * 0.875f, 360.0f), 0.0f, 0.0f},
        {CVector3(0.0f, -50.0f, 5.0f), CVector2(640.0f, 720.0f * 0.86f), 90.0f, 90.0f},
        {CVector3(0.0f, 50.0f, 5.0f), CVector2(640.0f, 720.0f * 0.125f), -90.0f, 270.0f},
    };
    for (const SCase& c : cases) {
        // A new arrow for each case, so no position, angle or fade carries over from the one
        // before.
        SetUp();
        owner.target = c.target;
        Frame();
        EXPECT_EQ(owner.lastData, 7);
        ASSERT_TRUE(arrow->IsVisible());
        EXPECT_NEAR(arrow->GetTargetPosition().x, c.position.x, 1e-2f);
        EXPECT_NEAR(arrow->GetTargetPosition().y, c.position.y, 1e-2f);
        EXPECT_NEAR(arrow->GetTargetAngle(), c.targetAngle, 1e-3f);
        EXPECT_NEAR(arrow->GetCurrentAngle(), c.drawnAngle, 1e-3f);
    }
}

TEST_F(OffScreenArrowTest, ATargetOnTheAxisBehindStartsTheFadeButMovesNothing)
{
    owner.target = CVector3(50.0f, 0.0f, 5.0f);
    Frame();
    const CVector2 before = arrow->GetTargetPosition();
    // With x and y both 0 there is no direction to an edge, so the last position and angle have to
    // stay.
    owner.target = CVector3(0.0f, 0.0f, -20.0f);
    arrow->ComputeEdgePosition(0.1f);
    EXPECT_EQ(arrow->GetFadeDirection(), 1);
    EXPECT_TRUE(arrow->IsVisible());
    EXPECT_FLOAT_EQ(arrow->GetTargetPosition().x, before.x);
    EXPECT_FLOAT_EQ(arrow->GetTargetPosition().y, before.y);
    EXPECT_FLOAT_EQ(arrow->GetTargetAngle(), 0.0f);
}

TEST_F(OffScreenArrowTest, FadesInOverHalfASecondOutInPlaceAndAZeroFadeIsImmediate)
{
    owner.target = CVector3(50.0f, 0.0f, 5.0f);
    Frame(0.25f);
    // 0.25 s of a fade lasting 0.5 s gives 0.5.
    EXPECT_NEAR(arrow->GetFade(), 0.5f, 1e-4f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(arrow->GetFade(), 1.0f);
    EXPECT_EQ(arrow->GetFadeDirection(), 0);
    const CVector2 edge = arrow->GetCurrentPosition();
    owner.target = CVector3(0.0f, 0.0f, 5.0f); // back in view
    Frame(0.25f);
    EXPECT_TRUE(arrow->IsVisible());
    EXPECT_FLOAT_EQ(arrow->GetCurrentPosition().x, edge.x);
    EXPECT_FLOAT_EQ(arrow->GetCurrentPosition().y, edge.y);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(arrow->GetFade(), 0.0f);

    // A duration of 0 goes straight to full and leaves no fade running.
    arrow->FadeIn(0.0f);
    EXPECT_FLOAT_EQ(arrow->GetFade(), 1.0f);
    EXPECT_EQ(arrow->GetFadeDirection(), 0);
    // No target or no camera hides it.
    owner.has = false;
    arrow->ComputeEdgePosition(0.1f);
    EXPECT_FALSE(arrow->IsVisible());
    owner.has = true;
    view->present = false;
    // Puts the target back off screen, so that just the missing camera can hide the arrow.
    owner.target = CVector3(50.0f, 0.0f, 5.0f);
    arrow->ComputeEdgePosition(0.1f);
    EXPECT_FALSE(arrow->IsVisible());
}

TEST_F(OffScreenArrowTest, DrawsTheTipOnTheEdgeAndTheIconBehindItOrTheArrowAlone)
{
    owner.target = CVector3(50.0f, 0.0f, 5.0f);
    arrow->SetArrowColour(CColor(1.0f, 0.5f, 0.0f, 1.0f));
    Frame(0.25f);
    arrow->Draw();
    ASSERT_EQ(canvas.draws.size(), 1u);
    const auto& tip = canvas.draws[0];
    // The tip touches the edge at 1120, so the centre of the 32 px wide texture lies half its
    // width further in, at 1104.
    EXPECT_NEAR(tip.a.x, 1120.0f - 16.0f, 1e-3f);
    EXPECT_NEAR(tip.a.y, 360.0f, 1e-3f);
    EXPECT_NEAR(tip.colour.a, 0.5f, 1e-4f);
    EXPECT_EQ(tip.texture, texture);

    const std::int32_t icon = canvas.Add("icon", 20, 10);
    arrow->SetIcon(icon);
    EXPECT_EQ(canvas.Refs(icon), 2);
    canvas.draws.clear();
    arrow->Draw();
    ASSERT_EQ(canvas.draws.size(), 2u);
    // 0.8 of the arrow's width and half of the icon's back from the tip: 1120 - 25.6 - 10 =
    // 1084.4.
    EXPECT_NEAR(canvas.draws[1].a.x, 1120.0f - 0.8f * 32.0f - 0.5f * 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(canvas.draws[1].rotation, 0.0f);

    arrow->Release();
    // The arrow gives back its references to icon and texture, and the test's own remain.
    EXPECT_EQ(canvas.Refs(icon), 1);
    EXPECT_EQ(canvas.Refs(texture), 1);
    canvas.draws.clear();
    arrow->Draw();
    EXPECT_TRUE(canvas.draws.empty());
    // A missing texture, handle -1, yields no arrow at all.
    EXPECT_EQ(COffScreenArrow::Create(&owner, 0, -1, std::make_unique<CFakeView>(), &canvas), nullptr);
}

TEST(OffScreenArrowAngleTest, TheBlendTakesTheShortWayAndWraps)
{
    // From 350 to 10 the short way is +20, so halfway is 360, which must come out as 0. A result
    // of 360 would fail the check.
    EXPECT_NEAR(COffScreenArrow::BlendAngle(350.0f, 10.0f, 0.5f), 0.0f, 1e-3f);
    EXPECT_NEAR(COffScreenArrow::BlendAngle(10.0f, 350.0f, 0.5f), 0.0f, 1e-3f);
    EXPECT_NEAR(COffScreenArrow::BlendAngle(0.0f, -90.0f, 1.0f), 270.0f, 1e-3f);
    EXPECT_NEAR(COffScreenArrow::BlendAngle(90.0f, 180.0f, 0.5f), 135.0f, 1e-3f);
}

} // namespace
