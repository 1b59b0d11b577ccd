/*
 * Checks the camera's matrices, its projection between points and pixels, its framing of spheres
 * and its role as the active camera. Setters change the inputs, and the getters must then return
 * matrices that agree with them and with the current viewport. Apply hands the result to the
 * rasterizer and makes the camera the active one, while Update carries the matrices of one frame
 * over as the previous ones of the next. The rasterizer runs on a recording device, so the uploads
 * can be read back.
 */
#include "SceneTestUtil.h"

#include "engine/device/Rasterizer.h"
#include "engine/scene/nodes/Camera.h"
#include "platform/gfx/RecordingDevice.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <cmath>
#include <limits>
#include <vector>

using Engine::CCamera;
using Engine::GetActiveCamera;
using SceneTest::ExpectNear;

namespace {

namespace Gfx = Platform::Gfx;

// The rasterizer without bloom.
class CameraTest : public SceneTest::CRecordingRasterizerTest {
protected:
    void SetUp() override
    {
        Engine::SRasterizerSettings settings;
        settings.graphics.bloom = 0;
        StartRasterizer(settings);
    }

    void SetViewport(std::uint32_t width, std::uint32_t height)
    {
        Raster().SetViewport(Engine::SViewport{0, 0, width, height, 0.0f, 1.0f, 0});
    }
    // The vertex registers of the constant uploads since the last clear.
    std::vector<std::uint64_t> VertexUploads() const
    {
        // Device() is not const, so the cast lets this const helper reach it; the calls are just
        // read.
        std::vector<std::uint64_t> out;
        for (const Gfx::SRecordedCall& call : const_cast<CameraTest*>(this)->Device().GetCalls()) {
            // Argument 0 is the shader stage and argument 1 the first register, so the result
            // lists start registers in upload order.
            if (call.name == "SetShaderConstantF" && call.args[0] == static_cast<std::uint64_t>(Gfx::EShaderStage::Vertex))
                out.push_back(call.args[1]);
        }
        return out;
    }
};

bool AllFinite(const CMatrix44& m)
{
    for (float v : m.m) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

TEST_F(CameraTest, AspectRatioFollowsTheViewportUpToTheCap)
{
    struct SCase {
        std::uint32_t width, height;
        float expected;
    };
    // A viewport without width or height gives 1, which avoids a division by zero and keeps the
    // projection finite.
    const SCase cases[] = {
        {2560, 1080, 1.77f}, // wider than the cap
        {1280, 720, 1.77f},  // 1.7778 capped
        {800, 600, 800.0f / 600.0f},
        {1000, 1000, 1.0f},
        {640, 0, 1.0f},
        {0, 480, 1.0f},
    };
    CCamera camera(&Raster());
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SetViewport(c.width, c.height);
        EXPECT_FLOAT_EQ(camera.ComputeAspectRatio(), c.expected);
        // A viewport change alone rebuilds the projection at its next use.
        const float y = 1.0f / std::tan(0.63f * 0.5f);
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix()(0, 0), y / c.expected);
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix()(1, 1), y);
    }
}

TEST_F(CameraTest, ProjectionsAndTheirInverse)
{
    CCamera camera(&Raster());
    SetViewport(1000, 1000);
    camera.SetNearPlane(1.0f);
    camera.SetFarPlane(101.0f);
    const CMatrix44& perspective = camera.GetProjectionMatrix();
    // With near n = 1 and far f = 101 the terms are f / (f - n) = 1.01 and -n * f / (f - n) =
    // -1.01. After the division by z this gives depth 0 at the near plane and 1 at the far plane.
    EXPECT_FLOAT_EQ(perspective(2, 2), 101.0f / 100.0f);
    EXPECT_FLOAT_EQ(perspective(2, 3), -101.0f / 100.0f);
    EXPECT_FLOAT_EQ(perspective(3, 2), 1.0f);
    EXPECT_FLOAT_EQ(perspective(3, 3), 0.0f);
    ExpectNear(camera.GetInverseProjectionMatrix() * perspective, CMatrix44::IDENTITY);

    camera.SetProjectionMode(1);
    // A height of 4 over the -1..1 range gives a scale of 2 / 4 = 0.5, the same for x because the
    // viewport is square. Depth is linear here: (z - 1) / 100.
    camera.SetOrthoHeight(4.0f);
    const CMatrix44& ortho = camera.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(ortho(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(ortho(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(ortho(2, 2), 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(ortho(2, 3), -1.0f / 100.0f);
    EXPECT_FLOAT_EQ(ortho(3, 3), 1.0f);
    ExpectNear(camera.GetInverseProjectionMatrix() * ortho, CMatrix44::IDENTITY);
}

TEST_F(CameraTest, ChangingTheFieldOfViewRebuildsEveryCache)
{
    CCamera camera(&Raster());
    camera.SetPosition({0.0f, 0.0f, -10.0f});
    // Copies, not references, so the old values outlive the rebuild and can be compared with the
    // new ones.
    const CMatrix44 projection = camera.GetProjectionMatrix();
    const CMatrix44 viewProjection = camera.GetViewProjectionMatrix();
    const CPlane upper = camera.GetFrustum().planes[CFrustum::PLANE_UPPER];
    ExpectNear(viewProjection, projection * camera.GetViewMatrix());

    camera.SetFieldOfView(1.2f);
    // No Update is called in between: the getters themselves have to notice the changed field of
    // view.
    EXPECT_NE(camera.GetProjectionMatrix()(1, 1), projection(1, 1));
    EXPECT_NE(camera.GetViewProjectionMatrix()(1, 1), viewProjection(1, 1));
    EXPECT_NE(camera.GetFrustum().planes[CFrustum::PLANE_UPPER].normal.y, upper.normal.y);

    // A move rebuilds the view-based caches but keeps the projection.
    camera.MoveTo({0.0f, 5.0f, -10.0f});
    ExpectNear(camera.GetViewProjectionMatrix(), camera.GetProjectionMatrix() * camera.GetViewMatrix());
    ExpectNear(camera.GetViewMatrix().GetTranslation(), {0.0f, -5.0f, 10.0f});
}

TEST_F(CameraTest, ProjectingPoints)
{
    struct SCase {
        CVector3 point;
        bool inside;
    };
    const SCase cases[] = {
        {{0.0f, 0.0f, 10.0f}, true},    // straight ahead
        {{0.0f, 0.0f, -10.0f}, false},  // behind
        {{0.0f, 0.0f, 0.1f}, false},    // before the near plane
        {{0.0f, 0.0f, 500.0f}, false},  // beyond the far plane
        {{50.0f, 0.0f, 10.0f}, false},  // off to the right
        {{0.0f, -50.0f, 10.0f}, false}, // below
    };
    // A new camera stands at the origin and looks along +z, which is what the expected results
    // assume.
    CCamera camera(&Raster());
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        float projected[2];
        EXPECT_EQ(camera.ProjectPoint(c.point, projected), c.inside);
    }

    std::int32_t pixel[2];
    // A point straight ahead lands on the middle of the screen, pixel (640, 360).
    EXPECT_TRUE(camera.WorldToScreen({0.0f, 0.0f, 10.0f}, pixel));
    EXPECT_EQ(pixel[0], 640);
    EXPECT_EQ(pixel[1], 360);

    // Up and to the right lands up and to the right on the screen.
    EXPECT_TRUE(camera.WorldToScreen({1.0f, 1.0f, 10.0f}, pixel));
    EXPECT_GT(pixel[0], 640);
    EXPECT_LT(pixel[1], 360);
}

TEST_F(CameraTest, PointsInTheCameraPlaneSaturateThePixel)
{
    CCamera camera(&Raster());
    // Starting at 1 shows that the pixel is written even when the call returns false.
    std::int32_t pixel[2] = {1, 1};
    // Beside the eye, so clip w is 0: an infinite screen x.
    EXPECT_FALSE(camera.WorldToScreen({1.0f, 0.0f, 0.0f}, pixel));
    EXPECT_EQ(pixel[0], std::numeric_limits<std::int32_t>::max());
    // The tiny z makes x / z about -1e30. That is a finite float but far outside the range of
    // int32, so it has to be clamped before the conversion.
    EXPECT_FALSE(camera.WorldToScreen({-1.0f, 0.0f, 1e-30f}, pixel));
    EXPECT_EQ(pixel[0], std::numeric_limits<std::int32_t>::min());
    // The eye itself has no direction at all.
    EXPECT_FALSE(camera.WorldToScreen({0.0f, 0.0f, 0.0f}, pixel));
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 0);
}

TEST_F(CameraTest, PixelsMeetTheGroundPlane)
{
    CCamera camera(&Raster());
    // Ten units up, looking straight down.
    camera.FrameSphere({{0.0f, 0.0f, 0.0f}, 1.0f}, {0.0f, 10.0f, 0.0f}, 0);
    // FrameSphere fitted the field of view to the sphere, so it is set back to the 0.63 that the
    // distance expected below is based on.
    camera.SetFieldOfView(0.63f);
    const CPlane ground{{0.0f, 1.0f, 0.0f}, 0.0f};

    CVector3 hit;
    ASSERT_TRUE(camera.PixelToPlane(640, 360, ground, hit));
    ExpectNear(hit, {0.0f, 0.0f, 0.0f}, 1e-3f);
    ASSERT_TRUE(camera.ScreenPointToPlane(1.0f, 0.0f, ground, hit));
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    // The right edge is 10 * tan(0.315) * 1.77, about 5.77 units, from the centre. The length over
    // x and z is compared, so the check does not depend on how the camera is turned about its
    // downward axis.
    EXPECT_NEAR(std::hypot(hit.x, hit.z), 10.0f * std::tan(0.315f) * 1.77f, 1e-3f);

    // Screen coordinates run from -1 to 1. Values outside that range, a NaN and a pixel left of
    // the screen are refused instead of being extended to a ray.
    EXPECT_FALSE(camera.ScreenPointToPlane(1.5f, 0.0f, ground, hit));
    EXPECT_FALSE(camera.ScreenPointToPlane(0.0f, std::nanf(""), ground, hit));
    EXPECT_FALSE(camera.PixelToPlane(-10, 360, ground, hit));
    // A plane the view never reaches.
    EXPECT_FALSE(camera.ScreenPointToPlane(0.0f, 0.0f, CPlane{{0.0f, 1.0f, 0.0f}, 20.0f}, hit));
}

TEST_F(CameraTest, ApplyHandsTheMatricesToTheDevice)
{
    CCamera camera(&Raster());
    camera.SetNearPlane(0.5f);
    camera.SetFarPlane(200.0f);
    camera.SetPosition({1.0f, 2.0f, -10.0f});
    camera.Update(0.016f);
    // Cleared after Update, so the uploads listed below come from Apply alone.
    Device().ClearCalls();

    camera.Apply();
    EXPECT_EQ(GetActiveCamera(), &camera);
    ExpectNear(Raster().GetProjection(), camera.GetProjectionMatrix());
    ExpectNear(Raster().GetViewMatrix(), camera.GetViewMatrix());
    // The view moves the world against the camera, so an unrotated camera's translation is its
    // negated position.
    ExpectNear(Raster().GetViewMatrix().GetTranslation(), {-1.0f, -2.0f, 10.0f});
    EXPECT_EQ(Raster().GetProjectionKind(), 0u);
    // Projection (with the depth range), reprojection, view, second view.
    EXPECT_EQ(VertexUploads(), (std::vector<std::uint64_t>{0, 8, 17, 9, 0, 4, 9, 13}));
    ExpectNear(Raster().GetEnvironmentManager()->cameraTransform.position, {1.0f, 2.0f, -10.0f});

    // Orthographic cameras hand kind 1 whatever their mode value.
    camera.SetProjectionMode(2);
    camera.Apply();
    EXPECT_EQ(Raster().GetProjectionKind(), 1u);
}

TEST_F(CameraTest, PreviousMatricesShowMotionOnlyWhenMoved)
{
    CCamera camera(&Raster());
    camera.SetPosition({0.0f, 0.0f, -10.0f});
    camera.Update(0.016f);
    // Placed: no motion in that frame.
    ExpectNear(camera.GetPreviousViewMatrix(), camera.GetViewMatrix());
    ExpectNear(camera.GetPreviousViewProjectionMatrix(), camera.GetViewProjectionMatrix());
    ExpectNear(camera.GetPreviousProjectionMatrix(), camera.GetProjectionMatrix());

    // Kept as a copy, because the move and the Update replace the camera's own view matrix.
    const CMatrix44 before = camera.GetViewMatrix();
    // MoveTo is a movement, so the old view stays behind as the previous one. SetPosition further
    // down is a placement and brings the previous view along, so no motion is seen.
    camera.MoveTo({0.0f, 0.0f, -5.0f});
    camera.Update(0.016f);
    ExpectNear(camera.GetPreviousViewMatrix(), before);
    ExpectNear(camera.GetViewMatrix().GetTranslation(), {0.0f, 0.0f, 5.0f});

    camera.SetPosition({0.0f, 0.0f, -1.0f});
    camera.Update(0.016f);
    ExpectNear(camera.GetPreviousViewMatrix(), camera.GetViewMatrix());
}

TEST_F(CameraTest, TheCurrentCameraGoesWithItsCamera)
{
    // Allocated with new because its life ends through Release; the second camera lives on the
    // stack and is never released.
    auto* first = new CCamera(&Raster());
    CCamera second(&Raster());
    first->Apply();
    EXPECT_EQ(GetActiveCamera(), first);

    // Applying another one does not clear it when the first goes away.
    second.Apply();
    // The camera going away is no longer the active one, so it must leave the active camera alone.
    first->Release();
    EXPECT_EQ(GetActiveCamera(), &second);

    // The current camera destroyed: none.
    auto* third = new CCamera(&Raster());
    third->Apply();
    third->Release();
    EXPECT_EQ(GetActiveCamera(), nullptr);

    // Detached: none either.
    second.Apply();
    // The camera still exists after DetachAll, but it must no longer be found as the active one.
    second.DetachAll();
    EXPECT_EQ(GetActiveCamera(), nullptr);

    // A viewport change reaches the current camera's view-projection, which a
    // new viewport size alone would leave standing.
    second.Apply();
    // Taken at the capped aspect of 1.77. The square viewport has aspect 1, so the x scale grows
    // by exactly that factor.
    const float wide = second.GetViewProjectionMatrix()(0, 0);
    SetViewport(600, 600);
    EXPECT_FLOAT_EQ(second.GetViewProjectionMatrix()(0, 0), wide * 1.77f);
}

TEST_F(CameraTest, FrameSphereFromOutside)
{
    CCamera camera(&Raster());
    camera.Update(0.016f);
    const CSphere sphere{{0.0f, 0.0f, 10.0f}, 3.0f};
    camera.FrameSphere(sphere, {0.0f, 0.0f, -10.0f}, CCamera::kFrameNearPlane | CCamera::kFrameFarPlane);
    // The eye is 20 units from a centre with radius 3: the field of view is 2 * atan(3 / 20),
    // about 0.298, and the planes touch the sphere at 20 - 3 = 17 and 20 + 3 = 23.
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 2.0f * std::atan(3.0f / 20.0f));
    EXPECT_FLOAT_EQ(camera.GetNearPlane(), 17.0f);
    EXPECT_FLOAT_EQ(camera.GetFarPlane(), 23.0f);
    float projected[2];
    EXPECT_TRUE(camera.ProjectPoint(sphere.centre, projected));
    EXPECT_NEAR(projected[0], 0.0f, 1e-5f);
    EXPECT_NEAR(projected[1], 0.0f, 1e-5f);
    // The previous transform is not reset: the move shows as motion.
    EXPECT_FALSE(camera.GetResetPrevious());

    // Only the flagged planes change; orthographic mode 1 takes the height.
    camera.SetProjectionMode(1);
    // The distance is now 10 and no plane flag is given, so 17 and 23 remain. The height of 20 is
    // twice the distance, not the sphere's diameter of 6.
    camera.FrameSphere(sphere, {0.0f, 0.0f, 0.0f}, 0);
    EXPECT_FLOAT_EQ(camera.GetNearPlane(), 17.0f);
    EXPECT_FLOAT_EQ(camera.GetFarPlane(), 23.0f);
    EXPECT_FLOAT_EQ(camera.GetOrthoHeight(), 20.0f);
}

TEST_F(CameraTest, FrameSphereFromInsideKeepsTheProjectionFinite)
{
    struct SCase {
        const char* name;
        CVector3 eye;
    };
    const CSphere sphere{{0.0f, 0.0f, 10.0f}, 2.0f};
    // The distances from the centre are 0, 1 and 2 with radius 2, so distance minus radius is -2,
    // -1 and 0. Taken as it is, that would be no valid near plane.
    const SCase cases[] = {
        {"at the centre", {0.0f, 0.0f, 10.0f}},
        {"inside", {0.0f, 0.0f, 9.0f}},
        {"on the surface", {0.0f, 0.0f, 8.0f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new camera for each case, so planes from an earlier framing cannot hide a bad result.
        CCamera camera(&Raster());
        camera.FrameSphere(sphere, c.eye, CCamera::kFrameNearPlane | CCamera::kFrameFarPlane);
        EXPECT_GT(camera.GetNearPlane(), 0.0f);
        EXPECT_GT(camera.GetFarPlane(), camera.GetNearPlane());
        // At the centre, radius over distance divides by zero and the angle would reach pi, where
        // the projection's y scale collapses to zero and cannot be inverted.
        EXPECT_LT(camera.GetFieldOfView(), 3.14159265f);
        EXPECT_TRUE(AllFinite(camera.GetProjectionMatrix()));
        EXPECT_TRUE(AllFinite(camera.GetInverseProjectionMatrix()));
        EXPECT_TRUE(AllFinite(camera.GetViewProjectionMatrix()));
        // The depth range still runs forwards.
        EXPECT_GT(camera.GetProjectionMatrix()(2, 2), 0.0f);
    }
}

} // namespace
