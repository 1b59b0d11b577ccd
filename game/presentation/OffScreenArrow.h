#pragma once
// An arrow at the screen's edge pointing toward a world position out of view,
// with an optional icon behind its tip. It fades in when its target leaves
// the view and fades out, in place, when the target comes back.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/rules/ClientMatchLinks.h"

#include <cstdint>
#include <memory>

class CClientWorld;
class IScreenCanvas;

// The camera as the arrow reads it.
struct SArrowView {
    CVector3 position;
    CVector3 right;
    CVector3 up;
    float aspect = 1.0f; // width over height, at most 1.77
    CVector2 viewport;   // pixels
};

class IArrowView {
public:
    virtual ~IArrowView() = default;
    // False without a camera.
    virtual bool GetArrowView(SArrowView& out) = 0;
    virtual bool IsInView(const CVector3& point) = 0;
};

// The client world's game camera, looked up at every call.
class CGameCameraArrowView final : public IArrowView {
public:
    explicit CGameCameraArrowView(CClientWorld* world) : world(world) {}
    bool GetArrowView(SArrowView& out) override;
    bool IsInView(const CVector3& point) override;

private:
    CClientWorld* world;
};

class COffScreenArrow final : public IMatchArrow {
public:
    static constexpr const char* kDefaultTexture = "Textures/GUI/OffScreenArrow.tex";
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kMaxAspect = 1.77f;

    // Null when the texture is -1. The canvas is the engine's when null.
    static std::unique_ptr<COffScreenArrow> Create(IOffScreenArrowOwner* owner, int ownerData, std::int32_t texture,
                                                   std::unique_ptr<IArrowView> view, IScreenCanvas* canvas = nullptr);
    // The client world's game camera.
    static std::unique_ptr<COffScreenArrow> Create(IOffScreenArrowOwner* owner, int ownerData, std::int32_t texture,
                                                   CClientWorld* world);
    ~COffScreenArrow() override;
    COffScreenArrow(const COffScreenArrow&) = delete;
    COffScreenArrow& operator=(const COffScreenArrow&) = delete;

    bool SetTexture(std::int32_t texture);
    void SetIcon(std::int32_t texture);
    void ReleaseIcon();
    void Release();
    void SetArrowColour(const CColor& colour) override { arrowColour = colour; }
    void SetIconColour(const CColor& colour) { iconColour = colour; }
    void FadeIn(float duration);
    void FadeOut(float duration);
    void ComputeEdgePosition(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Draw() override;

    bool IsValid() const { return valid; }
    bool IsVisible() const { return visible; }
    float GetFade() const { return fade; }
    std::int32_t GetFadeDirection() const { return fadeDirection; }
    const CVector2& GetTargetPosition() const { return targetPosition; }
    const CVector2& GetCurrentPosition() const { return currentPosition; }
    float GetTargetAngle() const { return targetAngle; }
    float GetCurrentAngle() const { return currentAngle; }
    std::int32_t GetIcon() const { return iconTexture; }
    const CColor& GetArrowColour() const { return arrowColour; }
    const CColor& GetIconColour() const { return iconColour; }

    // From a to b by t, the short way round, wrapped into [0, 360).
    static float BlendAngle(float a, float b, float t);

private:
    COffScreenArrow(IOffScreenArrowOwner* owner, int ownerData, std::unique_ptr<IArrowView> view,
                    IScreenCanvas* canvas);

    bool valid = false;
    IOffScreenArrowOwner* owner;
    int ownerData;
    std::unique_ptr<IArrowView> view;
    IScreenCanvas* canvas;
    std::int32_t arrowTexture = -1;
    std::int32_t iconTexture = -1;
    CVector2 previousPosition;
    CVector2 currentPosition;
    CVector2 targetPosition;
    float previousAngle = 0.0f;
    float currentAngle = 0.0f;
    float targetAngle = 0.0f;
    CColor arrowColour = CColor(1.0f, 1.0f, 1.0f, 1.0f);
    CColor iconColour = CColor(1.0f, 1.0f, 1.0f, 1.0f);
    float fade = 0.0f;
    float fadeSpeed = 0.0f;
    std::int32_t fadeDirection = 0;
    bool snap = true;
    bool visible = false;
};
