/*
 * Stores the camera values a scene sets and forwards each to the engine camera. The plain setters
 * place a value at once, while the Interpolated ones leave it pending. Values set without an
 * engine camera are only stored, and a later AcquireEngineCamera replaces them with the defaults.
 */
#include "engine/scene/cameras/SceneCamera.h"

bool CSceneCamera::AcquireEngineCamera()
{
    if (!CLogicCamera::AcquireEngineCamera())
        return false;
    position = CVector3(0.0f, 0.0f, 0.0f);
    rotation = CQuaternion::IDENTITY;
    // The same near and far distances that SetUpEngineCamera hands to the wrapper, so the stored
    // copies must change along with that function.
    nearPlane = kNearPlane;
    farPlane = kFarPlane;
    fieldOfView = kFieldOfView;
    SetUpEngineCamera(fieldOfView, position, rotation);
    return true;
}

void CSceneCamera::SetPosition(const CVector3& value)
{
    position = value;
    if (engineCamera)
        engineCamera->SetPositionImmediate(value);
}

void CSceneCamera::SetRotation(const CQuaternion& value)
{
    rotation = value;
    if (engineCamera)
        engineCamera->SetRotationImmediate(value);
}

void CSceneCamera::SetFov(float value)
{
    fieldOfView = value;
    if (engineCamera)
        engineCamera->SetFovImmediate(value);
}

// Callers flush before setting the next pending value; SetPosition is the one for a jump without a
// blend.
void CSceneCamera::SetPositionInterpolated(const CVector3& value)
{
    position = value;
    if (engineCamera)
        engineCamera->SetPosition(value);
}

void CSceneCamera::SetRotationInterpolated(const CQuaternion& value)
{
    rotation = value;
    if (engineCamera)
        engineCamera->SetRotation(value);
}

void CSceneCamera::SetFovInterpolated(float value)
{
    fieldOfView = value;
    if (engineCamera)
        engineCamera->SetFov(value);
}

void CSceneCamera::SetNearPlane(float value)
{
    nearPlane = value;
    if (engineCamera)
        engineCamera->SetNearPlane(value);
}

void CSceneCamera::SetFarPlane(float value)
{
    farPlane = value;
    if (engineCamera)
        engineCamera->SetFarPlane(value);
}
