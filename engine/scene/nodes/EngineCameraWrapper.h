#pragma once
// The handle game code holds for a camera: the transform and the field of
// view buffered between logic steps, and the camera's projection setters.
// Cameras are made only by CreateCameraWrapper, node and wrapper together.
//
// While no camera is bound every setter and forward does nothing and the
// queries answer 0.

#include "core/math/Sphere.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

#include <cstdint>

namespace Engine {

class CEngineCameraWrapper : public CEngineNodeWrapper<CCamera> {
public:
    explicit CEngineCameraWrapper(CRasterizer* rasterizer) : CEngineNodeWrapper<CCamera>(rasterizer) {}

    bool Attach(CCamera* camera) override
    {
        if (!CEngineNodeWrapper<CCamera>::Attach(camera))
            return false;
        fieldOfView.Reset(camera->GetFieldOfView());
        return true;
    }
    void Flush() override
    {
        float value = 0.0f;
        if (node && fieldOfView.Take(value))
            node->SetFieldOfView(value);
        CEngineNodeWrapper<CCamera>::Flush();
    }
    void Interpolate(float timeStep, float alpha) override
    {
        if (node && fieldOfView.dirty)
            node->SetFieldOfView(fieldOfView.Blend(alpha));
        CEngineNodeWrapper<CCamera>::Interpolate(timeStep, alpha);
    }
    void Detach() override
    {
        fieldOfView.dirty = false;
        CEngineNodeWrapper<CCamera>::Detach();
    }

    // Pending and dirty whatever the value.
    void SetFov(float radians)
    {
        if (!node)
            return;
        fieldOfView.pending = radians;
        fieldOfView.dirty = true;
    }
    void SetFovImmediate(float radians)
    {
        if (!node)
            return;
        fieldOfView.Reset(radians);
        node->SetFieldOfView(radians);
    }
    void SetProjectionMode(std::int32_t mode)
    {
        if (node)
            node->SetProjectionMode(mode);
    }
    void SetNearPlane(float value)
    {
        if (node)
            node->SetNearPlane(value);
    }
    void SetFarPlane(float value)
    {
        if (node)
            node->SetFarPlane(value);
    }
    // Makes the camera the one the renderer and the effect passes draw from.
    void Apply()
    {
        if (node)
            node->Apply();
    }
    float GetAspectRatio() { return node ? node->ComputeAspectRatio() : 0.0f; }
    // 128 outside a plane of the frustum, else a bit per plane crossed.
    std::int32_t ClassifySphere(const CSphere& sphere)
    {
        return node ? node->GetFrustum().ClassifySphere(sphere) : 0;
    }

    float GetPendingFov() const { return fieldOfView.pending; }
    bool IsFovDirty() const { return fieldOfView.dirty; }

private:
    SBufferedFloat fieldOfView{0.0f, 0.0f, false};
};

// A new camera and its wrapper, which holds the only reference; null when
// either cannot be made.
CEngineCameraWrapper* CreateCameraWrapper(CRasterizer* rasterizer);

} // namespace Engine
