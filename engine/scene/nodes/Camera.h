#pragma once
// The node that looks at the scene, along its local +Z. Its projection,
// view-projection and frustum are rebuilt on demand behind three valid flags;
// the matrices of the previous update feed the renderer's motion data. The
// camera applied last is the program's current camera, which the renderer
// draws through and the drawables cull against.

#include "core/math/Frustum.h"
#include "core/math/Plane.h"
#include "engine/scene/nodes/EngineNode.h"

#include <cstdint>

namespace Engine {

class CCamera : public CEngineNode {
public:
    // The widest aspect ratio a projection takes; wider viewports see more
    // above and below instead.
    static constexpr float kMaxAspectRatio = 1.77f;
    // What framing a sphere from inside it may give at most.
    static constexpr float kMinFramedNearPlane = 0.01f;
    static constexpr float kMaxFramedFieldOfView = 3.1f;

    // FrameSphere flags.
    static constexpr std::uint32_t kFrameNearPlane = 1;
    static constexpr std::uint32_t kFrameFarPlane = 2;

    explicit CCamera(CRasterizer* rasterizer);
    ~CCamera() override;

    void Update(float timeStep) override;
    void Invalidate() override;
    void UpdateWorldTransform() override;
    void DetachAll() override;

    void SetNearPlane(float value);
    void SetFarPlane(float value);
    void SetFieldOfView(float radians);
    void SetOrthoHeight(float value);
    // 0 perspective, anything else orthographic.
    void SetProjectionMode(std::int32_t mode);
    float GetNearPlane() const { return nearPlane; }
    float GetFarPlane() const { return farPlane; }
    float GetFieldOfView() const { return fieldOfView; }
    float GetOrthoHeight() const { return orthoHeight; }
    std::int32_t GetProjectionMode() const { return projectionMode; }
    float GetDepthOfFieldFocus() const { return depthOfFieldFocus; }
    bool IsDepthOfFieldOn() const { return depthOfFieldOn; }
    bool KeepsLastFrameMatrices() const { return keepsLastFrameMatrices; }

    void InvalidateMatrices();
    static void ClearCurrentCamera();

    // Of the current viewport, stored as the size the projection is built for.
    float ComputeAspectRatio();
    void UpdateProjection();
    const CMatrix44& GetProjectionMatrix();
    const CMatrix44& GetInverseProjectionMatrix();
    void UpdateViewProjection();
    const CMatrix44& GetViewProjectionMatrix();
    const CMatrix44& GetViewMatrix();
    void UpdateFrustum();
    const CFrustum& GetFrustum();
    const CMatrix44& GetPreviousViewProjectionMatrix() const { return previousViewProjection; }
    const CMatrix44& GetPreviousViewMatrix() const { return previousView; }
    const CMatrix44& GetPreviousProjectionMatrix() const { return previousProjection; }

    // Makes this the current camera and hands its matrices to the rasterizer.
    void Apply();

    // Normalised device x and y; true when the point is inside the view volume.
    bool ProjectPoint(const CVector3& point, float out[2]);
    // Back-buffer pixel, written whatever the result.
    bool WorldToScreen(const CVector3& point, std::int32_t out[2]);
    // Where the view ray through a normalised screen point meets the plane.
    bool ScreenPointToPlane(float x, float y, const CPlane& plane, CVector3& out);
    bool PixelToPlane(std::int32_t x, std::int32_t y, const CPlane& plane, CVector3& out);
    // The pixel's ray from the near to the far plane against the plane; false
    // off the screen, or when the ray misses (or runs along) the plane.
    bool ScreenPointToRay(std::int32_t x, std::int32_t y, const CPlane& plane, CVector3& out)
    {
        return PixelToPlane(x, y, plane, out);
    }
    // Looks at the sphere from the eye, its field of view just holding it.
    void FrameSphere(const CSphere& sphere, const CVector3& eye, std::uint32_t flags);

private:
    void GetViewportSize(std::uint32_t& width, std::uint32_t& height) const;
    // The ratio of the current viewport, not stored.
    float CurrentAspectRatio() const;

    std::int32_t projectionMode = 0;
    float nearPlane = 0.2f;
    float farPlane = 400.0f;
    float fieldOfView = 0.63f;
    float orthoHeight = 1.0f;
    float depthOfFieldFocus = 0.5f;
    bool depthOfFieldOn = false;
    CMatrix44 viewProjection;
    CMatrix44 view;
    CMatrix44 projection;
    CMatrix44 inverseProjection;
    CMatrix44 previousViewProjection;
    CMatrix44 previousView;
    CMatrix44 previousProjection;
    bool projectionValid = false;
    bool viewProjectionValid = false;
    bool frustumValid = false;
    CFrustum frustum;
    std::uint32_t viewportWidth = 0;
    std::uint32_t viewportHeight = 0;
    bool keepsLastFrameMatrices = false;
};

// The camera applied last, or null once it is detached or destroyed.
CCamera* GetActiveCamera();

} // namespace Engine
