#pragma once
// The plain camera of a scene file, moved from outside: each setter stores
// the value and hands it to the engine camera either at once or as the
// pending value the wrapper blends in at the next interpolation.

#include "engine/scene/cameras/LogicCamera.h"

class CSceneCamera : public CLogicCamera {
public:
    static constexpr float kFieldOfView = 0.63f;
    static constexpr float kNearPlane = 1.0f;
    static constexpr float kFarPlane = 100.0f;

    // Acquires the engine camera and places it at the origin, unturned.
    bool Init() { return AcquireEngineCamera(); }
    bool AcquireEngineCamera() override;

    CVector3 GetPosition() const override { return position; }
    CQuaternion GetRotation() const override { return rotation; }
    float GetFov() const { return fieldOfView; }
    float GetNearPlane() const { return nearPlane; }
    float GetFarPlane() const { return farPlane; }

    void SetPosition(const CVector3& value);
    void SetRotation(const CQuaternion& value);
    void SetFov(float value);
    void SetPositionInterpolated(const CVector3& value);
    void SetRotationInterpolated(const CQuaternion& value);
    void SetFovInterpolated(float value);
    void SetNearPlane(float value);
    void SetFarPlane(float value);

private:
    CVector3 position{0.0f, 0.0f, 0.0f};
    CQuaternion rotation;
    float fieldOfView = 0.5f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};
