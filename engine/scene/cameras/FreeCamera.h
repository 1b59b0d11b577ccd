#pragma once
// A free-flying camera steered with the active pad: the left stick moves it
// in its own frame, the right stick turns it, the right shoulder zooms in
// while held.

#include "engine/scene/cameras/LogicCamera.h"

struct SPadState;

class CFreeCamera : public CLogicCamera {
public:
    static constexpr float kMaxFieldOfView = 0.63f;
    static constexpr float kMinFieldOfView = 0.1f;
    // Stick magnitudes up to this count as at rest.
    static constexpr float kStickDeadZone = 0.25f;
    static constexpr float kMoveSpeed = 8.0f;

    bool Init() { return AcquireEngineCamera(); }
    bool AcquireEngineCamera() override;

    CVector3 GetPosition() const override { return position; }
    CQuaternion GetRotation() const override { return rotation; }
    float GetFov() const { return fieldOfView; }
    float GetPitch() const { return pitch; }
    float GetYaw() const { return yaw; }

    void SetPosition(const CVector3& value);
    void SetOrientation(const CQuaternion& value);
    // One logic step from the input manager's active pad.
    void Update(float timeStep);
    // One logic step from the given pad state.
    void UpdateFromPad(float timeStep, const SPadState& pad);

private:
    CVector3 position{0.0f, 0.0f, 0.0f};
    CQuaternion rotation;
    float fieldOfView = 0.5f;
    float pitch = 0.0f;
    float yaw = 0.0f;
};
