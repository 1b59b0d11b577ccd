/*
 * Turns a camera node's transform and lens settings into projection, view, view-projection and
 * frustum, and maps points between world and screen. Setters only drop the valid flags; each
 * getter rebuilds what it needs, taking the view from the world transform. Update keeps the last
 * matrices as the previous ones before the node moves, and Apply makes the camera current and
 * passes both sets to the rasterizer. The current camera is one pointer shared by the whole
 * program, cleared when that camera is detached or destroyed.
 */
#include "engine/scene/nodes/Camera.h"

#include "core/math/Matrix33.h"
#include "core/math/OrientedBox.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

CCamera* activeCamera = nullptr;

float AspectRatio(std::uint32_t width, std::uint32_t height)
{
    // An empty viewport gives 1 instead of a division by zero. A 2560 by 1080 viewport, ratio
    // 2.37, is cut to 1.77.
    if (width == 0 || height == 0)
        return 1.0f;
    return std::min(static_cast<float>(width) / static_cast<float>(height), CCamera::kMaxAspectRatio);
}

// Nearest integer, halves away from zero. Points near the camera plane
// project far outside any screen: they saturate instead of overflowing.
std::int32_t ToPixel(float value)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // In double because the largest int32 has no exact float: it would round up to 2^31 and
    // overflow the conversion.
    const double clamped = std::clamp(static_cast<double>(value),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(std::round(clamped));
}

} // namespace

CCamera* GetActiveCamera()
{
    return activeCamera;
}

CCamera::CCamera(CRasterizer* rasterizer) : CEngineNode(rasterizer)
{
}

CCamera::~CCamera()
{
    // Otherwise GetActiveCamera would hand out a pointer to a destroyed node.
    if (activeCamera == this)
        activeCamera = nullptr;
}

void CCamera::DetachAll()
{
    if (activeCamera == this)
        activeCamera = nullptr;
    CEngineNode::DetachAll();
}

void CCamera::ClearCurrentCamera()
{
    activeCamera = nullptr;
}

// Settings ------------------------------------------------------------------------------------

void CCamera::InvalidateMatrices()
{
    projectionValid = false;
    viewProjectionValid = false;
    frustumValid = false;
}

void CCamera::SetNearPlane(float value)
{
    nearPlane = value;
    InvalidateMatrices();
}

void CCamera::SetFarPlane(float value)
{
    farPlane = value;
    InvalidateMatrices();
}

void CCamera::SetFieldOfView(float radians)
{
    fieldOfView = radians;
    InvalidateMatrices();
}

void CCamera::SetOrthoHeight(float value)
{
    orthoHeight = value;
    InvalidateMatrices();
}

void CCamera::SetProjectionMode(std::int32_t mode)
{
    projectionMode = mode;
    InvalidateMatrices();
}

// Matrices ------------------------------------------------------------------------------------

void CCamera::GetViewportSize(std::uint32_t& width, std::uint32_t& height) const
{
    width = 0;
    height = 0;
    if (rasterizer) {
        const SViewport& viewport = rasterizer->GetViewport();
        width = viewport.width;
        height = viewport.height;
    }
}

float CCamera::CurrentAspectRatio() const
{
    std::uint32_t width, height;
    GetViewportSize(width, height);
    return AspectRatio(width, height);
}

float CCamera::ComputeAspectRatio()
{
    std::uint32_t width, height;
    GetViewportSize(width, height);
    // The stored size is the one the projection is built for: a pass asking
    // under another viewport must not leave the old projection looking current.
    if (width != viewportWidth || height != viewportHeight)
        projectionValid = false;
    viewportWidth = width;
    viewportHeight = height;
    return AspectRatio(width, height);
}

void CCamera::UpdateProjection()
{
    std::uint32_t width, height;
    GetViewportSize(width, height);
    // The flag alone is not enough: a viewport resize calls no setter, so the size is compared as
    // well.
    if (projectionValid && width == viewportWidth && height == viewportHeight)
        return;
    const float aspect = ComputeAspectRatio();
    const float depth = farPlane - nearPlane;
    if (projectionMode == 0) {
        // View z becomes w, and depth runs from 0 at the near plane to 1 at the far plane. With
        // planes 0.2 and 400, z = 400 gives (400 * 400 - 0.2 * 400) / 399.8 = 400, and divided by
        // w = 400 that is 1.
        const float y = 1.0f / std::tan(fieldOfView * 0.5f);
        projection = {y / aspect, 0.0f, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 0.0f, farPlane / depth,
                      -nearPlane * farPlane / depth, 0.0f, 0.0f, 1.0f, 0.0f};
    } else {
        // Here w stays 1 and depth is linear. A point orthoHeight / 2 above the axis lands at y =
        // 1.
        const float y = 2.0f / orthoHeight;
        projection = {y / aspect, 0.0f, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / depth, -nearPlane / depth,
                      0.0f, 0.0f, 0.0f, 1.0f};
    }
    // A projection without an inverse, such as one from degenerate settings, leaves the identity
    // instead of stale values.
    if (!projection.Inverse(inverseProjection))
        inverseProjection = CMatrix44::IDENTITY;
    projectionValid = true;
}

const CMatrix44& CCamera::GetProjectionMatrix()
{
    UpdateProjection();
    return projection;
}

const CMatrix44& CCamera::GetInverseProjectionMatrix()
{
    UpdateProjection();
    return inverseProjection;
}

void CCamera::UpdateViewProjection()
{
    if (viewProjectionValid)
        return;
    EnsureWorldTransform();
    UpdateProjection();
    // The middle argument receives the product projection * view, the same order ProjectPoint
    // uses.
    CMatrix44::Multiply(projection, viewProjection, view);
    viewProjectionValid = true;
}

const CMatrix44& CCamera::GetViewProjectionMatrix()
{
    UpdateViewProjection();
    return viewProjection;
}

const CMatrix44& CCamera::GetViewMatrix()
{
    // The view is written only by UpdateWorldTransform, so the world transform has to be current
    // before it is returned.
    EnsureWorldTransform();
    return view;
}

void CCamera::UpdateFrustum()
{
    if (frustumValid)
        return;
    const float aspect = CurrentAspectRatio();
    EnsureWorldTransform();
    if (projectionMode != 0)
        frustum.SetOrthographic(worldMatrix, orthoHeight, aspect, nearPlane, farPlane);
    else
        frustum.SetPerspective(worldMatrix, fieldOfView, aspect, nearPlane, farPlane);
    frustumValid = true;
}

const CFrustum& CCamera::GetFrustum()
{
    UpdateFrustum();
    return frustum;
}

// Node operations -----------------------------------------------------------------------------

void CCamera::UpdateWorldTransform()
{
    CEngineNode::UpdateWorldTransform();
    if (!worldMatrix.Inverse(view))
        worldMatrix.InverseAffine(view);

    // The view volume as a box, by the perspective shape in both modes.
    const float halfHeight = farPlane * std::tan(fieldOfView * 0.5f);
    const CVector3 forward = worldMatrix.GetColumn3(2);
    COrientedBox volume;
    volume.Set(worldTransform.position + forward * (farPlane * 0.5f), worldMatrix.GetColumn3(0), worldMatrix.GetColumn3(1),
               forward, {halfHeight * CurrentAspectRatio(), halfHeight, farPlane * 0.5f});
    CVector3 corners[8];
    volume.GetCorners(corners);
    boundingBox = CBoundingBox();
    for (const CVector3& corner : corners)
        boundingBox.AddPoint(corner);
    visibilityBox = boundingBox;
    boundingSphere = volume.GetBoundingSphere();
}

void CCamera::Invalidate()
{
    // Moving the camera leaves the projection as it was, so projectionValid is kept.
    viewProjectionValid = false;
    frustumValid = false;
    CEngineNode::Invalidate();
}

void CCamera::Update(float timeStep)
{
    // Read before the calls below so that they cannot change the choice. A freshly placed camera
    // has no meaningful last frame, so its previous matrices are set to the new ones and show no
    // motion.
    const bool placed = resetPrevious;
    if (!placed) {
        // Has to run before the blend moves the node, while these members still hold the last
        // matrices built.
        previousViewProjection = viewProjection;
        previousProjection = projection;
        previousView = view;
    }
    UpdateBlend(timeStep);
    UpdatePreviousTransform(timeStep);
    if (placed) {
        UpdateViewProjection();
        previousViewProjection = viewProjection;
        UpdateProjection();
        previousProjection = projection;
        EnsureWorldTransform();
        previousView = view;
    }
}

void CCamera::Apply()
{
    if (activeCamera != this) {
        activeCamera = this;
        // Invalidate leaves the projection flag alone, so it is cleared separately when the
        // current camera changes.
        projectionValid = false;
        Invalidate();
    }
    UpdateProjection();
    EnsureWorldTransform();
    if (!rasterizer)
        return;
    rasterizer->SetProjection(projection, projectionMode != 0 ? 1u : 0u, nearPlane, farPlane);
    rasterizer->SetReprojectionMatrix(previousProjection);
    rasterizer->SetViewMatrix(view);
    rasterizer->SetSecondViewMatrix(previousView);
    if (CEnvironmentManager* environment = rasterizer->GetEnvironmentManager())
        environment->cameraTransform = worldTransform;
}

// Conversions ---------------------------------------------------------------------------------

bool CCamera::ProjectPoint(const CVector3& point, float out[2])
{
    UpdateProjection();
    EnsureWorldTransform();
    const CVector4 clip = (projection * view).TransformVector4({point.x, point.y, point.z, 1.0f});
    out[0] = clip.x / clip.w;
    out[1] = clip.y / clip.w;
    const float depth = clip.z / clip.w;
    // The depth test also rejects points behind a perspective camera, whose negative w could put x
    // and y back in range. With planes 0.2 and 400, view z = -1 gives a depth of about 1.2.
    return out[0] >= -1.0f && out[0] <= 1.0f && out[1] >= -1.0f && out[1] <= 1.0f && depth >= 0.0f && depth <= 1.0f;
}

bool CCamera::WorldToScreen(const CVector3& point, std::int32_t out[2])
{
    float projected[2];
    const bool inside = ProjectPoint(point, projected);
    const float width = rasterizer ? static_cast<float>(rasterizer->GetBackBufferWidth()) : 0.0f;
    const float height = rasterizer ? static_cast<float>(rasterizer->GetBackBufferHeight()) : 0.0f;
    out[0] = ToPixel(width * (projected[0] * 0.5f + 0.5f));
    // Screen rows grow downwards, so y is flipped: projected y = 1 is row 0. Without a rasterizer
    // both sizes are 0 and the pixel comes out as (0, 0).
    out[1] = ToPixel(height * (1.0f - (projected[1] * 0.5f + 0.5f)));
    return inside;
}

bool CCamera::ScreenPointToPlane(float x, float y, const CPlane& plane, CVector3& out)
{
    // Written so that NaN fails too.
    if (!(x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f))
        return false;
    const float t = std::tan(fieldOfView * 0.5f);
    const float a = CurrentAspectRatio();
    EnsureWorldTransform();
    // At depth z the view is t * z high and t * a * z wide on each side of the axis, so one screen
    // point scaled by both plane distances gives the two ends of its ray.
    const CVector3 nearPoint = worldMatrix.TransformPoint({t * a * x * nearPlane, t * y * nearPlane, nearPlane});
    const CVector3 farPoint = worldMatrix.TransformPoint({t * a * x * farPlane, t * y * farPlane, farPlane});
    return plane.IntersectSegment(nearPoint, farPoint, &out, nullptr);
}

bool CCamera::PixelToPlane(std::int32_t px, std::int32_t py, const CPlane& plane, CVector3& out)
{
    std::uint32_t width, height;
    GetViewportSize(width, height);
    if (width == 0 || height == 0)
        return false;
    // In an 800 by 600 viewport pixel (400, 300) becomes (0, 0) and pixel (0, 0) becomes (-1, 1).
    // Pixels outside the viewport leave the -1 to 1 range and are refused by ScreenPointToPlane.
    const float x = (static_cast<float>(px) / static_cast<float>(width) - 0.5f) * 2.0f;
    const float y = (0.5f - static_cast<float>(py) / static_cast<float>(height)) * 2.0f;
    return ScreenPointToPlane(x, y, plane, out);
}

void CCamera::FrameSphere(const CSphere& sphere, const CVector3& eye, std::uint32_t flags)
{
    const float distance = (sphere.centre - eye).Length();
    InvalidateMatrices();
    // From inside the sphere (or on it) no cone holds it: the widest one the
    // projection takes stays finite.
    const float fov = distance > EPSILON ? 2.0f * std::atan(sphere.radius / distance) : kMaxFramedFieldOfView;
    // The cap also holds just outside a large sphere, where the angle nears pi and tan(fov / 2)
    // would grow without limit; at 3.1 it is about 48.
    fieldOfView = std::min(fov, kMaxFramedFieldOfView);

    if (localTransform.position.Differs(eye)) {
        localTransform.position = eye;
        Invalidate();
    }
    CQuaternion rotation;
    rotation.FromMatrix(CMatrix33::LookAt(eye, sphere.centre, CVector3{0.0f, 1.0f, 0.0f}));
    if (localTransform.rotation.Differs(rotation)) {
        localTransform.rotation = rotation;
        Invalidate();
    }

    if (projectionMode == 1)
        orthoHeight = std::max(2.0f * distance, kMinFramedNearPlane);
    // For radius 2 seen from distance 10 the planes become 8 and 12. From inside the sphere the
    // difference is negative, and the minimum keeps the near plane in front of the eye.
    if (flags & kFrameNearPlane)
        nearPlane = std::max(distance - sphere.radius, kMinFramedNearPlane);
    if (flags & kFrameFarPlane) {
        farPlane = distance + sphere.radius;
        // The depth range must not close up or turn over.
        if (!(farPlane > nearPlane))
            farPlane = nearPlane + kMinFramedNearPlane;
    }
}

} // namespace Engine
