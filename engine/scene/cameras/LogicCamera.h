#pragma once
// What game code moves instead of the engine camera: a logic camera owns one
// camera wrapper and hands it its values either at once or as pending values
// that the wrapper blends in at render time. Once per logic update the owner
// flushes the camera and then sets new values; at render time it updates the
// engine camera and applies it when this is the camera to draw from.

#include "core/math/Quaternion.h"
#include "core/math/Sphere.h"
#include "core/math/Vector3.h"
#include "engine/scene/nodes/EngineCameraWrapper.h"

#include <cstdint>

struct SPadState;

class CLogicCamera {
public:
    CLogicCamera() = default;
    virtual ~CLogicCamera();
    CLogicCamera(const CLogicCamera&) = delete;
    CLogicCamera& operator=(const CLogicCamera&) = delete;

    // Releases any camera held, then makes a new one for the engine's rasterizer.
    virtual bool AcquireEngineCamera();
    virtual void ReleaseEngineCamera();
    // Flushes last step's pending values; the time is for the derived cameras.
    virtual void FlushEngineCamera(float timeStep);
    virtual CVector3 GetPosition() const = 0;
    virtual CQuaternion GetRotation() const = 0;

    void UpdateEngineCamera(float timeStep, float alpha);
    void Apply();
    std::int32_t ClassifySphere(const CSphere& sphere);
    float GetAspectRatio();

    bool IsValid() const { return valid; }
    Engine::CEngineCameraWrapper* GetEngineCamera() const { return engineCamera; }

protected:
    // Perspective, near 1, far 100, and the values given placed at once.
    void SetUpEngineCamera(float fieldOfView, const CVector3& position, const CQuaternion& rotation);

    bool valid = false;
    Engine::CEngineCameraWrapper* engineCamera = nullptr;
};
