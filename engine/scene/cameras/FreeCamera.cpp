/*
 * Turns pad state into a flying camera's position, heading, tilt and zoom. Update picks the active
 * pad and passes it to UpdateFromPad, which flushes the engine camera, works out the new values
 * and leaves them as pending ones. SetPosition and SetOrientation bypass that blend and place the
 * camera at once. The members here stay the reference copy and change even while no engine camera
 * is held.
 */
#include "engine/scene/cameras/FreeCamera.h"

#include "core/input/InputDevices.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"

#include <cmath>

namespace {

// (0, 0, 1) turned by the stick's compass angle about Y: up is +Z, right +X.
CVector3 StickDirection(float degrees)
{
    CQuaternion turn;
    turn.SetEuler(DegToRad(degrees), 0.0f, 0.0f);
    return turn.Rotate(CVector3(0.0f, 0.0f, 1.0f));
}

} // namespace

bool CFreeCamera::AcquireEngineCamera()
{
    if (!CLogicCamera::AcquireEngineCamera())
        return false;
    position = CVector3(0.0f, 0.0f, 0.0f);
    rotation = CQuaternion::IDENTITY;
    fieldOfView = kMaxFieldOfView;
    pitch = 0.0f;
    yaw = 0.0f;
    // Reached only after the base class has made a camera, because SetUpEngineCamera uses the
    // pointer unchecked.
    SetUpEngineCamera(fieldOfView, position, rotation);
    return true;
}

void CFreeCamera::SetPosition(const CVector3& value)
{
    position = value;
    if (engineCamera)
        engineCamera->SetPositionImmediate(value);
}

void CFreeCamera::SetOrientation(const CQuaternion& value)
{
    rotation = value;
    const CVector3 forward = value.Rotate(CVector3(0.0f, 0.0f, 1.0f));
    pitch = std::atan2(forward.z, forward.y) - 0.5f * PI;
    yaw = std::atan2(forward.x, forward.z);
    if (engineCamera)
        engineCamera->SetRotationImmediate(value);
}

void CFreeCamera::Update(float timeStep)
{
    CInputManager* input = GetInputManager();
    const std::int32_t active = input ? input->GetActivePad() : -1;
    if (active < 0 || active >= kMaxGamepads) {
        // No pad to steer with: the step still flushes.
        FlushEngineCamera(timeStep);
        return;
    }
    UpdateFromPad(timeStep, input->GetPad(active));
}

void CFreeCamera::UpdateFromPad(float timeStep, const SPadState& pad)
{
    // Flushing comes before the setters below, so last step's pending values are settled before
    // new ones replace them.
    FlushEngineCamera(timeStep);
    if (pad.leftMagnitude > kStickDeadZone) {
        const CVector3 offset = StickDirection(pad.leftAngle) * (pad.leftMagnitude * kMoveSpeed * timeStep);
        // Uses the rotation from before this step's turn. Half stick over a step of 0.1 gives 0.5
        // * 8 * 0.1 = 0.4 units.
        position = position + rotation.Rotate(offset);
    }
    if (pad.rightMagnitude > kStickDeadZone) {
        const CVector3 turn = StickDirection(pad.rightAngle) * (timeStep * pad.rightMagnitude);
        pitch -= turn.z;
        yaw += turn.x;
        CQuaternion heading;
        CQuaternion tilt;
        heading.SetEuler(yaw, 0.0f, 0.0f);
        tilt.SetEuler(0.0f, pitch, 0.0f);
        // Rebuilt from the two angles each time, so no roll builds up; a roll given to
        // SetOrientation is lost at the first turn.
        rotation = heading * tilt;
    }
    const bool zoom = TestBit(pad.buttons, BUTTON_RB);
    fieldOfView = Clamp(fieldOfView + (zoom ? -timeStep : timeStep), kMinFieldOfView, kMaxFieldOfView);
    if (engineCamera) {
        engineCamera->SetPosition(position);
        engineCamera->SetRotation(rotation);
        engineCamera->SetFov(fieldOfView);
    }
}
