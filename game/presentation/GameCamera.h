#pragma once
// The follow camera of play: it hovers above and behind the followed entity,
// leans towards the focus points near it, zooms with the mouse wheel, shakes
// on request and keeps its view inside the level. It also holds the offset
// of the audio listener from the followed entity.

#include "core/input/InputEvent.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "engine/scene/cameras/LogicCamera.h"

#include <cstdint>
#include <set>

class CBitReader;

// A point of interest that pulls the camera while the followed entity is
// within its radius.
class IFocusPoint {
public:
    virtual ~IFocusPoint() = default;
    virtual CVector3 GetFocusPosition() const = 0;
    virtual float GetFocusRadius() const = 0;
    virtual bool IsFocusActive() const = 0;
};

// What the camera reads of its world: the followed entity, the level's
// ground-plane bounds and the input manager it listens through.
class IGameCameraWorld {
public:
    struct STarget {
        CVector3 position; // the smoothed one its visuals use
        std::uint8_t counter = 0; // the two-bit state counter of its last state
    };
    virtual ~IGameCameraWorld() = default;
    // False when no entity has the id.
    virtual bool FindCameraTarget(std::uint16_t id, STarget& out) = 0;
    // False outside a generated level; (x, z) pairs.
    virtual bool GetCameraBounds(CVector2& min, CVector2& max) = 0;
    virtual void AddCameraInputReceiver(IInputReceiver* receiver) = 0;
    virtual void RemoveCameraInputReceiver(IInputReceiver* receiver) = 0;
};

class CGameCamera : public CLogicCamera, public IInputReceiver {
public:
    static constexpr std::uint16_t kNoTarget = 0xFFFF;
    static constexpr std::uint8_t kNoCounter = 255;
    static constexpr float kFieldOfView = 0.63f;
    static constexpr float kBaseHeight = 22.0f;
    static constexpr float kBaseDepth = -12.0f;
    static constexpr float kZoomStep = 0.34f;
    static constexpr float kMinZoom = -0.68f;
    static constexpr float kMaxZoom = 0.66f;
    static constexpr float kZoomHeightFactor = -9.0f;
    static constexpr float kZoomDepthFactor = -4.0f;
    // Focus points closer than this pull as if they were this far.
    static constexpr float kFocusNear = 8.0f;
    static constexpr float kFocusZoomFactor = 0.15f;
    static constexpr float kMaxFocusZoom = 0.15f;
    static constexpr float kMaxPull = 4.0f;
    // Per update, whatever its length.
    static constexpr float kFocusSmoothing = 0.05f;
    static constexpr float kFollowBlend = 0.15f;
    // A new place closer than this (squared) is blended to, not jumped to.
    static constexpr float kSnapDistanceSquared = 49.0f;
    // How far the view may reach past the level's edge.
    static constexpr float kEdgeMargin = 18.0f;
    static constexpr std::int32_t kCommandShake = 33;
    static constexpr float kCommandShakeDuration = 1.0f;
    static constexpr float kCommandShakeAmplitude = 0.7f;
    static constexpr float kShakeLookFrequency = 20.0f;
    static constexpr const char* kConfigFile = "Camera.cfg";
    static constexpr float kListenerX = 0.0f;
    static constexpr float kListenerY = 5.0f;
    static constexpr float kListenerZ = -5.0f;

    // The world is not owned and outlives the camera; null follows nothing.
    explicit CGameCamera(IGameCameraWorld* world) : world(world) {}
    ~CGameCamera() override;

    // The engine camera with its projection and start pose, the wheel, and
    // the listener offset from "Camera.cfg"; false when no engine camera can
    // be made (the rest is then skipped).
    bool AcquireEngineCamera() override;
    // Only stops listening: the base destructor releases the engine camera.
    void ReleaseEngineCamera() override;
    void Update(float dt);
    CVector3 GetPosition() const override { return position; }
    CQuaternion GetRotation() const override { return orientation; }
    // The wheel zooms; the event is never consumed.
    bool OnInputEvent(const SInputEvent& event) override;

    void SetTargetId(std::uint16_t id) { targetId = id; }
    void ResetTarget();
    // The next update jumps instead of blending.
    void RequestSnap() { snapRequested = true; }
    void StartShake(float duration, float amplitude);
    void StopShake() { shakeActive = false; }
    void OnLogicCommand(std::int32_t commandId, CBitReader& reader);
    // Null is ignored.
    void AddFocusPoint(IFocusPoint* point);
    void RemoveFocusPoint(IFocusPoint* point);

    CVector3 GetListenerOffset() const { return listenerOffset; }
    void SetListenerOffset(const CVector3& offset) { listenerOffset = offset; }
    void ToggleDrawDebug() { drawDebug = !drawDebug; }
    bool IsDrawDebugOn() const { return drawDebug; }
    // Right and up in world space.
    CVector3 GetAxisX() const { return orientation.Rotate(CVector3(1.0f, 0.0f, 0.0f)); }
    CVector3 GetAxisY() const { return orientation.Rotate(CVector3(0.0f, 1.0f, 0.0f)); }

    // The offset "Camera.cfg" gives, each key missing from it (or the whole
    // file) at its default.
    static CVector3 LoadListenerOffset();

    const CVector3& GetLookAt() const { return lookAt; }
    std::uint16_t GetTargetId() const { return targetId; }
    float GetZoomLevel() const { return zoomLevel; }
    bool IsShaking() const { return shakeActive; }
    const CVector3& GetLookAhead() const { return lookAhead; }
    float GetZoomOut() const { return zoomOut; }
    std::size_t GetFocusPointCount() const { return focusPoints.size(); }

private:
    struct SFocusPull {
        CVector3 pull;
        float zoom = 0.0f;
    };

    SFocusPull SumFocusPoints(const CVector3& target) const;
    void SmoothFocus(const SFocusPull& wanted);
    void Follow(const CVector3& base, const CVector3& look, bool jump);
    void ApplyShake(float dt);
    void ClampToLevel();
    void PushPose(bool immediate);

    IGameCameraWorld* world; // not owned
    CVector3 position;
    CQuaternion orientation;
    CVector3 lookAt;
    std::uint16_t previousTargetId = kNoTarget;
    std::uint16_t targetId = kNoTarget;
    std::uint8_t previousTargetCounter = kNoCounter;
    float heightOffset = 0.0f;
    float sideOffset = 0.0f;
    float depthOffset = 0.0f;
    bool inputRegistered = false;
    float shakeTime = 0.0f;
    bool shakeActive = false;
    float shakeAmplitude = 1.0f;
    float shakeBaseHeight = 0.0f;
    float shakeBaseLookAtHeight = 0.0f;
    float shakeDuration = 0.0f;
    CVector3 listenerOffset{kListenerX, kListenerY, kListenerZ};
    bool snapRequested = false;
    float zoomLevel = 0.0f;
    bool drawDebug = false;
    std::set<IFocusPoint*> focusPoints;
    CVector3 lookAhead;
    float zoomOut = 0.0f;
};
