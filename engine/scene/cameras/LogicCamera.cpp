/*
 * Owns the engine camera wrapper and forwards the per-frame calls to it. Flush, interpolate and
 * apply do nothing without a wrapper, and the queries then return zero. The valid flag changes
 * together with the pointer.
 */
#include "engine/scene/cameras/LogicCamera.h"

#include "engine/device/Rasterizer.h"

// The qualified name states that the base version runs: derived parts are already gone when this
// destructor executes.
CLogicCamera::~CLogicCamera() { CLogicCamera::ReleaseEngineCamera(); }

bool CLogicCamera::AcquireEngineCamera()
{
    ReleaseEngineCamera();
    engineCamera = Engine::CreateCameraWrapper(Engine::GetRasterizer());
    valid = engineCamera != nullptr;
    return valid;
}

void CLogicCamera::ReleaseEngineCamera()
{
    delete engineCamera;
    engineCamera = nullptr;
    valid = false;
}

void CLogicCamera::FlushEngineCamera(float)
{
    if (engineCamera)
        engineCamera->Flush();
}

void CLogicCamera::UpdateEngineCamera(float timeStep, float alpha)
{
    if (engineCamera)
        engineCamera->Interpolate(timeStep, alpha);
}

void CLogicCamera::Apply()
{
    if (engineCamera)
        engineCamera->Apply();
}

std::int32_t CLogicCamera::ClassifySphere(const CSphere& sphere)
{
    return engineCamera ? engineCamera->ClassifySphere(sphere) : 0;
}

float CLogicCamera::GetAspectRatio() { return engineCamera ? engineCamera->GetAspectRatio() : 0.0f; }

// Needs a wrapper already acquired, since the pointer isn't checked; derived cameras call it after
// the base AcquireEngineCamera succeeds.
void CLogicCamera::SetUpEngineCamera(float fieldOfView, const CVector3& position, const CQuaternion& rotation)
{
    engineCamera->SetProjectionMode(0);
    engineCamera->SetNearPlane(1.0f);
    engineCamera->SetFarPlane(100.0f);
    engineCamera->SetFovImmediate(fieldOfView);
    engineCamera->SetPositionImmediate(position);
    engineCamera->SetRotationImmediate(rotation);
}
