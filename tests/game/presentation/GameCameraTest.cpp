/*
 * Checks the game camera as plain arithmetic against a fake world, then on a recording rasterizer,
 * and last its listener offset read from a file. Tests place a target by id, give the camera that
 * id and step Update, which asks the world for the target and the level's bounds. Following closes
 * 15 percent of the remaining distance per update, so tests either settle over hundreds of updates
 * or check a single one. With an engine camera, a followed pose stays pending until
 * UpdateEngineCamera blends it in, while a jump is placed at once.
 */
#include "game/presentation/GameCamera.h"

#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "core/BitStream.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/engine/scene/SceneTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A world of targets by id, with optional ground bounds, that counts the
// camera's input registrations.
class CFakeCameraWorld : public IGameCameraWorld {
public:
    // An unknown id returns false and leaves the output as it was; clearing the map is how a test
    // makes the target disappear.
    bool FindCameraTarget(std::uint16_t id, STarget& out) override
    {
        const auto found = targets.find(id);
        if (found == targets.end())
            return false;
        out = found->second;
        return true;
    }
    // Without bounds it returns false and writes nothing, which is how most tests let the camera
    // move without limits.
    bool GetCameraBounds(CVector2& min, CVector2& max) override
    {
        if (!hasBounds)
            return false;
        min = boundsMin;
        max = boundsMax;
        return true;
    }
    // A plain balance of additions and removals: 1 means registered once, and a surplus removal
    // would show up as a negative number.
    void AddCameraInputReceiver(IInputReceiver*) override { ++receivers; }
    void RemoveCameraInputReceiver(IInputReceiver*) override { --receivers; }

    // Replaces the whole entry, so a call without a counter puts the counter back to 0. A changed
    // counter marks the target as being in a new place, as opposed to having walked there.
    void Place(std::uint16_t id, const CVector3& position, std::uint8_t counter = 0)
    {
        targets[id] = STarget{position, counter};
    }

    std::map<std::uint16_t, STarget> targets;
    bool hasBounds = false;
    CVector2 boundsMin;
    CVector2 boundsMax;
    int receivers = 0;
};

// A focus point with fixed answers. Its position is public so that a test can shift it from
// target-relative to world coordinates.
class CFakeFocusPoint : public IFocusPoint {
public:
    CFakeFocusPoint(const CVector3& at, float radius, bool active = true) : at(at), radius(radius), active(active) {}
    CVector3 GetFocusPosition() const override { return at; }
    float GetFocusRadius() const override { return radius; }
    bool IsFocusActive() const override { return active; }

    CVector3 at;
    float radius;
    bool active;
};

// Compares each axis on its own. A tolerance of 0 demands equality, which one test uses to show
// that the camera did not move at all.
void ExpectNear(const CVector3& actual, const CVector3& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

constexpr float kStep = 1.0f / 30.0f;
constexpr std::uint16_t kPlayer = 7;

// Sets only the kind of event, so it also serves for events that are not from the wheel.
SInputEvent Wheel(std::int32_t kind)
{
    SInputEvent event;
    event.kind = kind;
    return event;
}

// Without a rasterizer the camera has no engine camera: its pose is pure
// arithmetic on the world's answers.
class GameCameraTest : public ::testing::Test {
protected:
    // At 15 percent per update, 400 updates leave practically nothing of the starting distance.
    void Settle(int updates = 400)
    {
        for (int i = 0; i < updates; ++i)
            camera.Update(kStep);
    }
    void Follow(const CVector3& at)
    {
        world.Place(kPlayer, at);
        camera.SetTargetId(kPlayer);
    }

    // Declared before the camera, which keeps a pointer to it: the world is built first and
    // destroyed last.
    CFakeCameraWorld world;
    CGameCamera camera{&world};
};

} // namespace

TEST_F(GameCameraTest, ItSettlesAboveAndBehindTheTargetAndTheWheelMovesItInSteps)
{
    struct SCase {
        const char* what;
        std::vector<std::int32_t> wheel;
        float zoom;
        CVector3 offset; // from the target, whose height it ignores
    };
    // The rows fit an offset of (0, 22, -12) plus the zoom times (0, -9, -4). For 0.66 that gives
    // a height of 22 - 5.94 = 16.06 and a depth of -12 - 2.64 = -14.64. A third step changes
    // nothing, and one step up followed by one down returns to 0 although the two ends differ.
    const SCase cases[] = {
        {"no zoom", {}, 0.0f, {0.0f, 22.0f, -12.0f}},
        {"two steps up", {EV_MOUSE_WHEEL_ROLLUP, EV_MOUSE_WHEEL_ROLLUP}, 0.66f, {0.0f, 16.06f, -14.64f}},
        {"past the top", {EV_MOUSE_WHEEL_ROLLUP, EV_MOUSE_WHEEL_ROLLUP, EV_MOUSE_WHEEL_ROLLUP}, 0.66f,
         {0.0f, 16.06f, -14.64f}},
        {"two steps down", {EV_MOUSE_WHEEL_ROLLDOWN, EV_MOUSE_WHEEL_ROLLDOWN}, -0.68f, {0.0f, 28.12f, -9.28f}},
        {"past the bottom", {EV_MOUSE_WHEEL_ROLLDOWN, EV_MOUSE_WHEEL_ROLLDOWN, EV_MOUSE_WHEEL_ROLLDOWN}, -0.68f,
         {0.0f, 28.12f, -9.28f}},
        {"up then down", {EV_MOUSE_WHEEL_ROLLUP, EV_MOUSE_WHEEL_ROLLDOWN}, 0.0f, {0.0f, 22.0f, -12.0f}},
    };
    for (const SCase& c : cases) {
        CFakeCameraWorld caseWorld;
        CGameCamera fresh(&caseWorld);
        const CVector3 target(3.0f, 1.5f, -4.0f);
        caseWorld.Place(kPlayer, target);
        fresh.SetTargetId(kPlayer);
        // Wheel events take effect on the zoom level at once but return false, so other receivers
        // still get them.
        for (const std::int32_t kind : c.wheel)
            EXPECT_FALSE(fresh.OnInputEvent(Wheel(kind))) << c.what;
        EXPECT_NEAR(fresh.GetZoomLevel(), c.zoom, 1e-5f) << c.what;
        for (int i = 0; i < 300; ++i)
            fresh.Update(kStep);
        // With no zoom the target (3, 1.5, -4) gives a camera at (3, 22, -16). The target's height
        // is left out of the position but kept in the point looked at, so uneven ground does not
        // lift the camera.
        ExpectNear(fresh.GetPosition(), CVector3(target.x, 0.0f, target.z) + c.offset, 1e-3f, c.what);
        ExpectNear(fresh.GetLookAt(), target, 1e-3f, c.what);
        // It looks at the target.
        const CVector3 forward = fresh.GetRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f));
        const CVector3 toTarget = (target - fresh.GetPosition()).GetNormalized();
        ExpectNear(forward, toTarget, 1e-3f, c.what);
    }
    // Other events are not the camera's and are not consumed either.
    EXPECT_FALSE(camera.OnInputEvent(Wheel(EV_CURSOR_MOVE)));
    EXPECT_FLOAT_EQ(camera.GetZoomLevel(), 0.0f);
}

TEST_F(GameCameraTest, FocusPointsPullWithinTheirRadiusClampedPerComponentBeforeTheFactor)
{
    struct SCase {
        const char* what;
        std::vector<CFakeFocusPoint> points; // relative to the target
        CVector3 pull;                       // the look-ahead it settles at
        float zoomOut;
    };
    // A point 4 units away pulls 4 / 8 = 0.5, and times 4 that is the expected 2. Three such
    // points add up to 1.5, which is clamped to 1 before the factor and so gives 4. In the same
    // row the sideways parts of 1 and -1 cancel out.
    const SCase cases[] = {
        {"4 units away: D / 8", {{{4.0f, 0.0f, 0.0f}, 20.0f}}, {2.0f, 0.0f, 0.0f}, 0.0f},
        {"20 units away: D / 20 and the zoom clamped", {{{0.0f, 0.0f, 20.0f}, 25.0f}}, {0.0f, 0.0f, 4.0f}, 0.15f},
        {"12 units away zooms out a little", {{{0.0f, 0.0f, 12.0f}, 20.0f}}, {0.0f, 0.0f, 4.0f}, 0.075f},
        {"height does not count", {{{0.0f, 30.0f, 4.0f}, 20.0f}}, {0.0f, 0.0f, 2.0f}, 0.0f},
        {"outside its radius", {{{0.0f, 0.0f, 21.0f}, 20.0f}}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {"inactive", {{{4.0f, 0.0f, 0.0f}, 20.0f, false}}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {"three on one side: clamped to 4",
         {{{4.0f, 0.0f, 0.0f}, 20.0f}, {{4.0f, 0.0f, 1.0f}, 20.0f}, {{4.0f, 0.0f, -1.0f}, 20.0f}},
         {4.0f, 0.0f, 0.0f},
         0.0f},
        {"one on each axis: each axis on its own",
         {{{8.0f, 0.0f, 0.0f}, 20.0f}, {{0.0f, 0.0f, 8.0f}, 20.0f}},
         {4.0f, 0.0f, 4.0f},
         0.0f},
        {"opposite points cancel", {{{4.0f, 0.0f, 0.0f}, 20.0f}, {{-4.0f, 0.0f, 0.0f}, 20.0f}}, {0.0f, 0.0f, 0.0f},
         0.0f},
    };
    for (const SCase& c : cases) {
        CFakeCameraWorld caseWorld;
        CGameCamera fresh(&caseWorld);
        const CVector3 target(10.0f, 0.0f, 10.0f);
        caseWorld.Place(kPlayer, target);
        fresh.SetTargetId(kPlayer);
        std::vector<CFakeFocusPoint> points = c.points;
        // Taken by reference because the camera is given the address of each point; the vector
        // must not grow afterwards, or those addresses would go stale.
        for (CFakeFocusPoint& point : points) {
            point.at = point.at + target;
            fresh.AddFocusPoint(&point);
        }
        // The first update snaps and starts the smoothing from nothing.
        fresh.Update(kStep);
        // The look-ahead closes only 5 percent per update, slower than the position: a pull of 2
        // reads 0.1 after the first one.
        ExpectNear(fresh.GetLookAhead(), c.pull * 0.05f, 1e-4f, c.what);
        for (int i = 0; i < 600; ++i)
            fresh.Update(kStep);
        ExpectNear(fresh.GetLookAhead(), c.pull, 1e-3f, c.what);
        EXPECT_NEAR(fresh.GetZoomOut(), c.zoomOut, 1e-4f) << c.what;
        // The zoom-out lengthens the resting offset. At 20 units it adds 0.15 times (0, 22, -12),
        // that is 3.3 up and 1.8 back, so with the pull of 4 the camera rests at (10, 25.3, 0.2).
        const CVector3 base = CVector3(target.x, 22.0f, target.z - 12.0f) + c.pull +
                              CVector3(0.0f, 22.0f, -12.0f) * c.zoomOut;
        ExpectNear(fresh.GetPosition(), base, 1e-2f, c.what);
        ExpectNear(fresh.GetLookAt(), target + c.pull, 1e-2f, c.what);
    }
}

TEST_F(GameCameraTest, FocusPointsComeAndGoAndNullIsIgnored)
{
    CFakeFocusPoint point({1.0f, 0.0f, 0.0f}, 20.0f);
    camera.AddFocusPoint(nullptr);
    camera.AddFocusPoint(&point);
    // Adding the same point again must not count twice, or it would pull double and a single
    // removal would leave it behind.
    camera.AddFocusPoint(&point);
    EXPECT_EQ(camera.GetFocusPointCount(), 1u);
    camera.RemoveFocusPoint(nullptr);
    camera.RemoveFocusPoint(&point);
    EXPECT_EQ(camera.GetFocusPointCount(), 0u);
}

TEST_F(GameCameraTest, ANewPlaceIsBlendedToWhenNearAndJumpedToWhenFar)
{
    struct SCase {
        const char* what;
        std::uint16_t id;
        std::uint8_t counter;
        float x; // the new target's
        bool jumps;
    };
    // Two things decide on a jump: a new place, given by another id or another counter, and a
    // distance that is too great. The last row covers 10 units with neither changed, so it is
    // still followed smoothly.
    const SCase cases[] = {
        {"another target 5 units away", 8, 0, 5.0f, false},
        {"another target 10 units away", 8, 0, 10.0f, true},
        {"the same target's counter, 5 units away", kPlayer, 1, 5.0f, false},
        {"the same target's counter, 10 units away", kPlayer, 1, 10.0f, true},
        {"the same target moving 10 units", kPlayer, 0, 10.0f, false},
    };
    for (const SCase& c : cases) {
        CFakeCameraWorld caseWorld;
        CGameCamera fresh(&caseWorld);
        caseWorld.Place(kPlayer, CVector3(0.0f, 0.0f, 0.0f));
        fresh.SetTargetId(kPlayer);
        for (int i = 0; i < 300; ++i)
            fresh.Update(kStep);
        // The single update below is measured from x = 0, so the camera must really have come to
        // rest there.
        ASSERT_NEAR(fresh.GetPosition().x, 0.0f, 1e-4f) << c.what;
        caseWorld.Place(c.id, CVector3(c.x, 0.0f, 0.0f), c.counter);
        fresh.SetTargetId(c.id);
        fresh.Update(kStep);
        // One blended update covers 15 percent: 5 units give 0.75 and the moving target's 10 units
        // give 1.5, while a jump lands on the full 10.
        EXPECT_NEAR(fresh.GetPosition().x, c.jumps ? c.x : c.x * 0.15f, 1e-4f) << c.what;
    }
}

TEST_F(GameCameraTest, ASnapRequestJumpsOnceAndAMissingTargetLeavesTheCameraAlone)
{
    Follow(CVector3(0.0f, 0.0f, 0.0f));
    Settle();
    world.Place(kPlayer, CVector3(3.0f, 0.0f, 0.0f));
    camera.RequestSnap();
    camera.Update(kStep);
    EXPECT_NEAR(camera.GetPosition().x, 3.0f, 1e-4f);
    // The second move comes without a request. The camera goes from 3 to 3.45 and not to 6, so the
    // earlier request was used up by one update.
    world.Place(kPlayer, CVector3(6.0f, 0.0f, 0.0f));
    camera.Update(kStep);
    EXPECT_NEAR(camera.GetPosition().x, 3.0f + 3.0f * 0.15f, 1e-4f);

    const CVector3 before = camera.GetPosition();
    // The id stays set while the world no longer knows it, and the pose must then stay exactly the
    // same.
    world.targets.clear();
    Settle(10);
    ExpectNear(camera.GetPosition(), before, 0.0f, "no target");
    // Back again after a reset: a new target, so a jump.
    camera.ResetTarget();
    EXPECT_EQ(camera.GetTargetId(), CGameCamera::kNoTarget);
    Follow(CVector3(-2.0f, 0.0f, 0.0f));
    camera.Update(kStep);
    EXPECT_NEAR(camera.GetPosition().x, -2.0f * 0.15f + before.x * 0.85f, 1e-4f); // 8.x units: blended
}

TEST_F(GameCameraTest, CommandThirtyThreeShakesForOneSecond)
{
    const CVector3 target(0.0f, 1.0f, 0.0f);
    Follow(target);
    Settle();
    // An empty reader is enough, since the shake command needs no data of its own.
    CBitReader reader(nullptr, 0);
    // A neighbouring command number must not start a shake.
    camera.OnLogicCommand(34, reader);
    EXPECT_FALSE(camera.IsShaking());
    camera.OnLogicCommand(CGameCamera::kCommandShake, reader);
    ASSERT_TRUE(camera.IsShaking());
    constexpr float dt = 0.1f;
    for (int i = 1; i <= 10; ++i) {
        camera.Update(dt);
        const float t = static_cast<float>(i) * dt;
        // The shake is laid over the resting height of 22 and does not build up from one update to
        // the next. The camera rises with time, to 22 + sin(0.7), about 22.64, at one second,
        // while the point looked at swings quickly by up to 0.7 around the target's height of 1.
        EXPECT_NEAR(camera.GetPosition().y, std::sin(0.7f * t) * t + 22.0f, 1e-4f) << t;
        EXPECT_NEAR(camera.GetLookAt().y, 0.7f * std::sin(20.0f * t) + 1.0f, 1e-4f) << t;
    }
    // The tenth update reached the duration and was still applied.
    EXPECT_FALSE(camera.IsShaking());
    // The follow starts again from the shaken height, so the camera sinks back gradually: from
    // 22.64 to about 22.55 in the next update. The step is 0.1 seconds here and the share is still
    // 15 percent, so the blend counts updates and not time.
    const float raised = camera.GetPosition().y;
    camera.Update(dt);
    EXPECT_NEAR(camera.GetPosition().y, raised + (22.0f - raised) * 0.15f, 1e-4f);
    // Stopped early, the shake leaves the next update alone.
    camera.StartShake(5.0f, 1.0f);
    camera.StopShake();
    camera.Update(dt);
    EXPECT_FALSE(camera.IsShaking());
}

TEST_F(GameCameraTest, NearTheLevelsEdgeTheViewStopsEighteenUnitsBeyondIt)
{
    world.hasBounds = true;
    world.boundsMin = CVector2(0.0f, 0.0f);
    world.boundsMax = CVector2(40.0f, 60.0f);
    // Half the height and half the width of the view at 22 units: 0.315 is half of the 0.63 radian
    // field of view, and the width follows from a 4 to 3 picture.
    const float h = 22.0f * std::tan(0.315f);
    const float w = h * 4.0f / 3.0f;
    EXPECT_NEAR(h, 7.17f, 0.01f);
    EXPECT_NEAR(w, 9.56f, 0.01f);
    struct SCase {
        const char* what;
        CVector3 target;
        CVector3 expected;
    };
    // The camera may go no lower in z than h - 18, about -10.83. A target at z = 0 asks for -12
    // and is held there, while one at z = 2 asks for -10 and is left alone. On the high x side the
    // limit is 40 - 9.56 + 18 = 48.44.
    const SCase cases[] = {
        {"inside", {20.0f, 0.0f, 30.0f}, {20.0f, 22.0f, 18.0f}},
        {"near the low z edge", {20.0f, 0.0f, 0.0f}, {20.0f, 22.0f, h - 18.0f}},
        {"a little further in", {20.0f, 0.0f, 2.0f}, {20.0f, 22.0f, -10.0f}},
        {"past the low x edge", {-20.0f, 0.0f, 30.0f}, {w - 18.0f, 22.0f, 18.0f}},
        {"past the high x edge", {70.0f, 0.0f, 30.0f}, {40.0f - w + 18.0f, 22.0f, 18.0f}},
        {"past the high z edge", {20.0f, 0.0f, 100.0f}, {20.0f, 22.0f, 60.0f - h + 18.0f}},
    };
    for (const SCase& c : cases) {
        // The copy carries the bounds set above, and each case adds its target to its own world.
        CFakeCameraWorld caseWorld = world;
        CGameCamera fresh(&caseWorld);
        caseWorld.Place(kPlayer, c.target);
        fresh.SetTargetId(kPlayer);
        for (int i = 0; i < 300; ++i)
            fresh.Update(kStep);
        ExpectNear(fresh.GetPosition(), c.expected, 1e-3f, c.what);
        // It still looks at the target.
        ExpectNear(fresh.GetLookAt(), c.target, 1e-3f, c.what);
    }
}

TEST_F(GameCameraTest, ItsAxesAreTheRightAndUpOfItsView)
{
    Follow(CVector3(0.0f, 0.0f, 0.0f));
    camera.Update(kStep);
    // The axes are read after an update, because that is what gives the camera its pose. Unit
    // length and right angles are checked first, as the signs below only have meaning for a proper
    // set of axes.
    const CVector3 x = camera.GetAxisX();
    const CVector3 y = camera.GetAxisY();
    const CVector3 forward = camera.GetRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(x.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(y.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(x.Dot(y), 0.0f, 1e-4f);
    EXPECT_NEAR(x.Dot(forward), 0.0f, 1e-4f);
    // Level right, and up leaning forward.
    EXPECT_NEAR(x.y, 0.0f, 1e-4f);
    EXPECT_GT(y.y, 0.0f);
    EXPECT_GT(y.z, 0.0f);
}

TEST_F(GameCameraTest, WithoutAnEngineCameraAcquisitionFailsAndNothingIsRegistered)
{
    // A rasterizer left over from another test would make the acquisition succeed, so its absence
    // is asserted first.
    ASSERT_EQ(Engine::GetRasterizer(), nullptr);
    EXPECT_FALSE(camera.AcquireEngineCamera());
    // A failed acquisition must not leave the camera registered for input.
    EXPECT_EQ(world.receivers, 0);
    EXPECT_EQ(camera.GetListenerOffset().y, 5.0f);
    camera.ToggleDrawDebug();
    EXPECT_TRUE(camera.IsDrawDebugOn());
    camera.SetListenerOffset(CVector3(0.0f, 6.0f, -5.0f));
    EXPECT_EQ(camera.GetListenerOffset().y, 6.0f);
}

namespace {

// The camera on the recording rasterizer: its engine camera takes the pose.
class GameCameraEngineTest : public SceneTest::CRecordingRasterizerTest {
protected:
    CFakeCameraWorld world;
};

} // namespace

TEST_F(GameCameraEngineTest, AcquisitionSetsTheProjectionAndRegistersOnce)
{
    {
        // The inner scope ends the camera's life before the last check, which shows that its
        // destruction takes back the registration.
        CGameCamera camera(&world);
        ASSERT_TRUE(camera.AcquireEngineCamera());
        Engine::CCamera* node = camera.GetEngineCamera()->GetNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetProjectionMode(), 0);
        EXPECT_FLOAT_EQ(node->GetFieldOfView(), 0.63f);
        EXPECT_FLOAT_EQ(node->GetNearPlane(), 1.0f);
        EXPECT_FLOAT_EQ(node->GetFarPlane(), 100.0f);
        // Looking down at 2.07 radians about X.
        const CVector3 forward = node->GetLocalTransform().rotation.Rotate(CVector3(0.0f, 0.0f, 1.0f));
        // Rounding can push the component slightly past 1 or -1, where acos gives no number, hence
        // the clamp.
        EXPECT_NEAR(std::acos(Clamp(forward.z, -1.0f, 1.0f)), 0.5f * PI + std::atan(12.0f / 22.0f), 1e-4f);
        EXPECT_EQ(world.receivers, 1);
        // A second acquisition succeeds but must not register again, or one removal would no
        // longer balance it.
        ASSERT_TRUE(camera.AcquireEngineCamera());
        EXPECT_EQ(world.receivers, 1);
        // The built content's "Camera.cfg" holds the default offset.
        const CVector3 offset = camera.GetListenerOffset();
        EXPECT_FLOAT_EQ(offset.x, 0.0f);
        EXPECT_FLOAT_EQ(offset.y, 5.0f);
        EXPECT_FLOAT_EQ(offset.z, -5.0f);
    }
    EXPECT_EQ(world.receivers, 0);
}

TEST_F(GameCameraEngineTest, AJumpIsPlacedAtOnceAndAFollowIsBlendedAtRenderTime)
{
    CGameCamera camera(&world);
    ASSERT_TRUE(camera.AcquireEngineCamera());
    Engine::CEngineCameraWrapper* engine = camera.GetEngineCamera();
    world.Place(kPlayer, CVector3(4.0f, 0.0f, 4.0f));
    camera.SetTargetId(kPlayer);
    camera.Update(kStep);
    SceneTest::ExpectNear(engine->GetNode()->GetLocalTransform().position, CVector3(4.0f, 22.0f, -8.0f));
    // The jump has already been written to the node, so there is nothing left to blend at render
    // time. Otherwise the view would slide across the level.
    EXPECT_FALSE(engine->IsTransformDirty());

    world.Place(kPlayer, CVector3(6.0f, 0.0f, 4.0f));
    camera.Update(kStep);
    EXPECT_TRUE(engine->IsTransformDirty());
    SceneTest::ExpectNear(engine->GetPendingTransform().position, camera.GetPosition());
    // The node still has the old position after Update; the new one is only pending.
    SceneTest::ExpectNear(engine->GetNode()->GetLocalTransform().position, CVector3(4.0f, 22.0f, -8.0f));
    camera.UpdateEngineCamera(kStep, 0.5f);
    // Update moved the camera 15 percent of 2 units, to 4.3. Rendering halfway between two updates
    // places the node halfway there, at 4.15.
    EXPECT_NEAR(engine->GetNode()->GetLocalTransform().position.x, 4.0f + 2.0f * 0.15f * 0.5f, 1e-4f);
    camera.Apply();
    EXPECT_EQ(Engine::GetActiveCamera(), engine->GetNode());
}

namespace {

// "Camera.cfg" from a save folder of the test's, with no pack in the way.
class CameraConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.Root().empty());
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        // The data root points into the scratch folder before Init, so the file system starts
        // without the shipped packs and only the test's own file can answer.
        GetFileSystem()->SetDataRoot(scratch.Path("data/"));
        ASSERT_TRUE(GetFileSystem()->Init(CFileSystem::kDataVersion));
        GetFileSystem()->SetBasePath(scratch.Path(""));
    }
    void TearDown() override { DestroyFileSystem(); }

    FilesTest::CScratch scratch;
};

} // namespace

TEST_F(CameraConfigTest, AMissingFileKeepsTheDefaultAndAPresentOneReplacesWhatItHolds)
{
    struct SCase {
        const char* what;
        const char* text; // null: no file
        CVector3 expected;
    };
    // Each key replaces its own component only, so a file with LISTENER_Y 3 gives (0, 3, -5). A
    // value that is not a number counts as absent and keeps the default.
    const SCase cases[] = {
        {"missing", nullptr, {0.0f, 5.0f, -5.0f}},
        {"all three", "*LISTENER_X 1\n*LISTENER_Y 7.5\n*LISTENER_Z -2\n", {1.0f, 7.5f, -2.0f}},
        {"one key", "*LISTENER_Y 3\n", {0.0f, 3.0f, -5.0f}},
        {"empty", "", {0.0f, 5.0f, -5.0f}},
        {"not numbers", "*LISTENER_X \"left\"\n", {0.0f, 5.0f, -5.0f}},
    };
    for (const SCase& c : cases) {
        const std::string path = scratch.Path("Camera.cfg");
        // Removes what an earlier row wrote, so that a null text means no file wherever the row
        // stands in the list.
        std::remove(path.c_str());
        // The stream is a temporary that closes at the end of its statement, so the file is
        // complete before the offset is loaded.
        if (c.text)
            std::ofstream(path) << c.text;
        ExpectNear(CGameCamera::LoadListenerOffset(), c.expected, 1e-5f, c.what);
    }
}
