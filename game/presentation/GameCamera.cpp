/*
 * Keeps a follow camera's pose and hands it to the engine camera. Update drives it once per step:
 * it finds the target, adds the wheel and focus offsets to a fixed height and depth, blends or
 * jumps there, applies the shake, turns towards the look-at point, clamps to the level and pushes
 * the pose. Wheel input and focus points only change stored state that the next Update reads. Each
 * stage works on the position the stage before it left, so their order matters.
 */
#include "game/presentation/GameCamera.h"

#include "core/defs/DefNode.h"
#include "core/math/MathUtils.h"

#include <algorithm>
#include <cmath>

CGameCamera::~CGameCamera() { CGameCamera::ReleaseEngineCamera(); }

bool CGameCamera::AcquireEngineCamera()
{
    // The base's acquire releases through our override, which keeps the old
    // wrapper: let it go here so a second acquire leaks nothing.
    CLogicCamera::ReleaseEngineCamera();
    if (!CLogicCamera::AcquireEngineCamera())
        return false;
    // The start pitch uses the same 22 up and 12 back as the base offset: atan(12/22) is about
    // 0.50, giving about 2.07 radians.
    CQuaternion start;
    start.SetEuler(0.0f, 0.5f * PI + std::atan(12.0f / 22.0f), 0.0f);
    SetUpEngineCamera(kFieldOfView, position, start);
    zoomLevel = 0.0f;
    // The acquire above passed through this class's release, which unregistered the receiver, so a
    // repeated acquire registers again here. The flag keeps it to one registration at a time.
    if (!inputRegistered && world) {
        world->AddCameraInputReceiver(this);
        inputRegistered = true;
    }
    listenerOffset = LoadListenerOffset();
    return true;
}

void CGameCamera::ReleaseEngineCamera()
{
    if (inputRegistered && world)
        world->RemoveCameraInputReceiver(this);
    inputRegistered = false;
}

CVector3 CGameCamera::LoadListenerOffset()
{
    const CVector3 fallback(kListenerX, kListenerY, kListenerZ);
    DefinitionBlock::CDefNodeRef root;
    if (!root.LoadDefFile(kConfigFile, -1, false) && !root.LoadDefFile(kConfigFile, -1, true))
        return fallback;
    const CVector3 offset(root.GetFloat("LISTENER_X", kListenerX), root.GetFloat("LISTENER_Y", kListenerY),
                          root.GetFloat("LISTENER_Z", kListenerZ));
    // A value that is not a number would carry into the listener's placement.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
        return fallback;
    return offset;
}

bool CGameCamera::OnInputEvent(const SInputEvent& event)
{
    if (event.kind == EV_MOUSE_WHEEL_ROLLUP)
        zoomLevel = std::min(zoomLevel + kZoomStep, kMaxZoom);
    else if (event.kind == EV_MOUSE_WHEEL_ROLLDOWN)
        zoomLevel = std::max(zoomLevel - kZoomStep, kMinZoom);
    else
        return false;
    // One step up gives 0.34, so the camera sinks by 3.06 and moves back by 1.36; a second step
    // stops at 0.66, not 0.68.
    heightOffset = zoomLevel * kZoomHeightFactor;
    depthOffset = zoomLevel * kZoomDepthFactor;
    return false;
}

void CGameCamera::ResetTarget()
{
    targetId = kNoTarget;
    previousTargetId = kNoTarget;
    // A two-bit counter can't equal 255, so the next target found counts as new and asks for a
    // snap.
    previousTargetCounter = kNoCounter;
}

void CGameCamera::StartShake(float duration, float amplitude)
{
    shakeBaseHeight = position.y;
    shakeBaseLookAtHeight = lookAt.y;
    shakeActive = true;
    shakeAmplitude = amplitude;
    shakeDuration = duration;
    shakeTime = 0.0f;
}

void CGameCamera::OnLogicCommand(std::int32_t commandId, CBitReader&)
{
    if (commandId == kCommandShake)
        StartShake(kCommandShakeDuration, kCommandShakeAmplitude);
}

void CGameCamera::AddFocusPoint(IFocusPoint* point)
{
    // The set holds a point once however often it is added. It doesn't own it, so a point must be
    // removed before it is destroyed.
    if (point)
        focusPoints.insert(point);
}

void CGameCamera::RemoveFocusPoint(IFocusPoint* point)
{
    if (point)
        focusPoints.erase(point);
}

void CGameCamera::Update(float dt)
{
    FlushEngineCamera(dt);
    IGameCameraWorld::STarget target;
    if (!world || !world->FindCameraTarget(targetId, target)) {
        previousTargetId = targetId;
        return;
    }
    // A changed counter under the same id also counts as a new target.
    bool snap = targetId != previousTargetId || target.counter != previousTargetCounter;
    if (snapRequested || snap) {
        lookAhead = CVector3(0.0f, 0.0f, 0.0f);
        zoomOut = 0.0f;
    }
    const CVector3& t = target.position;
    // The height stays with the base, not with the target's.
    CVector3 base(t.x + sideOffset, kBaseHeight + heightOffset, t.z + kBaseDepth + depthOffset);
    CVector3 look = t;
    SmoothFocus(SumFocusPoints(t));
    base = base + lookAhead + CVector3(0.0f, kBaseHeight, kBaseDepth) * zoomOut;
    look = look + lookAhead;
    // Within 7 units (49 squared) a change of target is blended. A requested snap still jumps,
    // because it is tested separately below.
    if (snap && (base - position).LengthSquared() < kSnapDistanceSquared)
        snap = false;
    Follow(base, look, snapRequested || snap);
    snapRequested = false;
    ApplyShake(dt);
    orientation.SetLookAtUp(position, lookAt, CVector3(0.0f, 1.0f, 0.0f));
    if (engineCamera) {
        if (snap)
            engineCamera->SetRotationImmediate(orientation);
        else
            engineCamera->SetRotation(orientation);
    }
    ClampToLevel();
    PushPose(snap);
    previousTargetCounter = target.counter;
    previousTargetId = targetId;
}

CGameCamera::SFocusPull CGameCamera::SumFocusPoints(const CVector3& target) const
{
    SFocusPull sum;
    for (const IFocusPoint* point : focusPoints) {
        if (!point->IsFocusActive())
            continue;
        const CVector3 focus = point->GetFocusPosition();
        const float dx = focus.x - target.x;
        const float dz = focus.z - target.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (!(d <= point->GetFocusRadius()))
            continue;
        // At 4 units along x the pull is 4/8, so 2 after kMaxPull; from 8 units on it is the full
        // 4. Zoom starts only there: 12 units give 0.075.
        const float scale = std::max(d, kFocusNear);
        sum.pull.x += dx / scale;
        sum.pull.z += dz / scale;
        if (d >= kFocusNear)
            sum.zoom += (d - kFocusNear) / kFocusNear * kFocusZoomFactor;
    }
    sum.pull.x = Clamp(sum.pull.x, -1.0f, 1.0f) * kMaxPull;
    sum.pull.z = Clamp(sum.pull.z, -1.0f, 1.0f) * kMaxPull;
    sum.zoom = Clamp(sum.zoom, 0.0f, kMaxFocusZoom);
    return sum;
}

void CGameCamera::SmoothFocus(const SFocusPull& wanted)
{
    lookAhead = lookAhead + (wanted.pull - lookAhead) * kFocusSmoothing;
    zoomOut += (wanted.zoom - zoomOut) * kFocusSmoothing;
}

void CGameCamera::Follow(const CVector3& base, const CVector3& look, bool jump)
{
    if (jump) {
        position = base;
        lookAt = look;
        return;
    }
    position = position + (base - position) * kFollowBlend;
    lookAt = lookAt + (look - lookAt) * kFollowBlend;
}

void CGameCamera::ApplyShake(float dt)
{
    if (!shakeActive)
        return;
    shakeTime += dt;
    // The last update of a shake still applies it.
    if (shakeDuration <= shakeTime)
        shakeActive = false;
    // Both heights are rebuilt from those saved at the start, replacing what Follow computed,
    // while x and z go on following.
    position.y = std::sin(shakeTime * shakeAmplitude) * shakeTime + shakeBaseHeight;
    lookAt.y = std::sin(shakeTime * kShakeLookFrequency) * shakeAmplitude + shakeBaseLookAtHeight;
}

void CGameCamera::ClampToLevel()
{
    CVector2 min;
    CVector2 max;
    if (!world || !world->GetCameraBounds(min, max))
        return;
    // Half the view's extent at ground level: at height 22, h is about 7.2 and w about 9.6. The
    // maximum edges are tested last, so they win when the level is too small for both.
    const float h = std::fabs(position.y) * std::tan(kFieldOfView * 0.5f);
    const float w = h * 4.0f / 3.0f;
    if (position.x - w < min.x - kEdgeMargin)
        position.x = min.x + w - kEdgeMargin;
    if (position.z - h < min.y - kEdgeMargin)
        position.z = min.y + h - kEdgeMargin;
    if (position.x + w > max.x + kEdgeMargin)
        position.x = max.x - w + kEdgeMargin;
    if (position.z + h > max.y + kEdgeMargin)
        position.z = max.y - h + kEdgeMargin;
}

void CGameCamera::PushPose(bool immediate)
{
    if (!engineCamera)
        return;
    if (immediate)
        engineCamera->SetPositionImmediate(position);
    else
        engineCamera->SetPosition(position);
}
