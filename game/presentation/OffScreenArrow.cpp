/*
 * Points an arrow at the screen's edge toward a target out of view. ComputeEdgePosition does the
 * stepwise work: it projects the target on the camera's axes, picks the edge point and angle, and
 * starts a fade. Interpolate then blends between the last two results and advances the fade, and
 * Draw uses only what Interpolate left, so the calls belong in that order. The arrow holds its own
 * reference to each texture it shows and gives it back on replacement, Release or destruction.
 */
#include "game/presentation/OffScreenArrow.h"

#include "core/math/MathUtils.h"
#include "core/math/Sphere.h"
#include "core/math/Frustum.h"
#include "game/presentation/ScreenCanvas.h"
#include "game/world/ClientWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees per radian: the angles are kept in degrees, and Draw divides by this to get back to
// radians.
constexpr float kDegrees = 180.0f / 3.14159265358979f;
constexpr std::int32_t kSourceAlpha = 4;
constexpr std::int32_t kInverseSourceAlpha = 5;

float Dot(const CVector3& a, const CVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool IsFinite(const CVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

bool CGameCameraArrowView::GetArrowView(SArrowView& out)
{
    CGameCamera* camera = world ? world->GetGameCamera() : nullptr;
    if (!camera || !camera->IsValid())
        return false;
    out.position = camera->GetPosition();
    out.right = camera->GetAxisX();
    out.up = camera->GetAxisY();
    const CVector2 screen = GetEngineScreenCanvas().GetScreenSize();
    out.viewport = screen;
    // A 2560 by 1080 screen gives 2.37 and is cut to 1.77. Without a rasterizer the size is (0,
    // 0), and the height test avoids dividing by zero.
    out.aspect = screen.y > 0.0f ? std::min(screen.x / screen.y, COffScreenArrow::kMaxAspect) : 1.0f;
    return true;
}

bool CGameCameraArrowView::IsInView(const CVector3& point)
{
    CGameCamera* camera = world ? world->GetGameCamera() : nullptr;
    // A sphere of radius 0 makes this a test of the point alone.
    return camera && camera->ClassifySphere(CSphere(point, 0.0f)) != CFrustum::OUTSIDE;
}

COffScreenArrow::COffScreenArrow(IOffScreenArrowOwner* owner, int ownerData, std::unique_ptr<IArrowView> view,
                                 IScreenCanvas* canvas)
    : owner(owner), ownerData(ownerData), view(std::move(view)), canvas(canvas ? canvas : &GetEngineScreenCanvas())
{
}

std::unique_ptr<COffScreenArrow> COffScreenArrow::Create(IOffScreenArrowOwner* owner, int ownerData,
                                                         std::int32_t texture, std::unique_ptr<IArrowView> view,
                                                         IScreenCanvas* canvas)
{
    // The constructor is private, so make_unique cannot reach it. If SetTexture refuses the
    // handle, the arrow is destroyed here with no texture to release.
    std::unique_ptr<COffScreenArrow> arrow(new COffScreenArrow(owner, ownerData, std::move(view), canvas));
    if (!arrow->SetTexture(texture))
        return nullptr;
    return arrow;
}

std::unique_ptr<COffScreenArrow> COffScreenArrow::Create(IOffScreenArrowOwner* owner, int ownerData,
                                                         std::int32_t texture, CClientWorld* world)
{
    return Create(owner, ownerData, texture, std::make_unique<CGameCameraArrowView>(world), nullptr);
}

COffScreenArrow::~COffScreenArrow()
{
    Release();
}

bool COffScreenArrow::SetTexture(std::int32_t texture)
{
    if (arrowTexture != -1)
        canvas->ReleaseTexture(arrowTexture);
    // A new texture starts hidden and fully faded out; the snap makes the next edge point take
    // effect at once instead of sliding from the old one.
    snap = true;
    visible = false;
    fade = 0.0f;
    fadeSpeed = 0.0f;
    fadeDirection = 0;
    arrowTexture = texture < 0 ? -1 : texture;
    valid = arrowTexture != -1;
    if (valid)
        canvas->AddTextureRef(arrowTexture);
    return valid;
}

void COffScreenArrow::SetIcon(std::int32_t texture)
{
    ReleaseIcon();
    iconTexture = texture < 0 ? -1 : texture;
    if (iconTexture != -1)
        canvas->AddTextureRef(iconTexture);
}

void COffScreenArrow::ReleaseIcon()
{
    if (iconTexture != -1)
        canvas->ReleaseTexture(iconTexture);
    iconTexture = -1;
}

void COffScreenArrow::Release()
{
    ReleaseIcon();
    if (arrowTexture != -1)
        canvas->ReleaseTexture(arrowTexture);
    arrowTexture = -1;
    valid = false;
}

void COffScreenArrow::FadeIn(float duration)
{
    // The fade goes on from its present value at the speed of a full fade. With 0.5 seconds the
    // speed is 2 per second, so from 0.4 it reaches 1 after 0.3 seconds. Repeating the call every
    // step therefore does not restart it.
    if (duration > GetEpsilon()) {
        fadeSpeed = 1.0f / duration;
        fadeDirection = 1;
    } else {
        fade = 1.0f;
        fadeSpeed = 0.0f;
        fadeDirection = 0;
    }
}

void COffScreenArrow::FadeOut(float duration)
{
    if (duration > GetEpsilon()) {
        fadeSpeed = 1.0f / duration;
        fadeDirection = -1;
    } else {
        fade = 0.0f;
        fadeSpeed = 0.0f;
        fadeDirection = 0;
    }
}

void COffScreenArrow::ComputeEdgePosition(float)
{
    // Done before any early return, so that when no new point is computed both ends of the blend
    // are equal and the arrow stands still, as it must while fading out.
    previousPosition = targetPosition;
    previousAngle = targetAngle;
    SArrowView camera;
    // A missing camera or target hides the arrow at once, without a fade.
    if (!view || !view->GetArrowView(camera)) {
        visible = false;
        return;
    }
    CVector3 target;
    if (!owner || !owner->GetArrowTarget(target, ownerData) || !IsFinite(target)) {
        visible = false;
        return;
    }
    if (view->IsInView(target)) {
        // When the target leaves the view again it may do so at another edge, so the arrow must
        // jump there rather than cross the screen.
        snap = true;
        FadeOut(kFadeSeconds);
        return;
    }
    FadeIn(kFadeSeconds);
    const CVector3 d = target - camera.position;
    // Only the offsets along the camera's right and up axes count. Depth is dropped, so a target
    // behind the camera still gives a usable left, right, up or down.
    const CVector2 q(Dot(d, camera.right), Dot(d, camera.up));
    const float length = std::sqrt(q.x * q.x + q.y * q.y);
    // A target straight along the line of sight has no direction on the screen; the last point and
    // angle stay.
    if (length <= GetEpsilon())
        return;
    const float a = std::min(camera.aspect, kMaxAspect);
    float sx, sy;
    // Finds the edge the ray from the screen's centre meets, in coordinates from -1 to 1. With
    // aspect 1.5, q = (6, 2) gives 3 <= 6: the right edge, sx = 1 and sy = 3 / 6 = 0.5. q = (2,
    // -4) gives 6 > 2: the bottom edge, sx = 2 / 6 = 0.33 and sy = -1.
    if (std::fabs(q.y) * a <= std::fabs(q.x)) {
        sx = q.x < 0.0f ? -1.0f : 1.0f;
        sy = q.y * a / std::fabs(q.x);
    } else {
        sx = q.x / std::fabs(q.y * a);
        sy = q.y < 0.0f ? -1.0f : 1.0f;
    }
    // Pulls the point in from the border. Only the position is limited; the angle below still
    // comes from the unclamped direction.
    sx = std::clamp(sx, -0.75f, 0.75f);
    sy = std::clamp(sy, -0.72f, 0.75f);
    // acos yields 0 to 180 without a side, and rounding past 1 would make it NaN, hence the clamp.
    // Pixel y grows downward, so upward directions get a negative angle: straight up is -90.
    float angle = std::acos(std::clamp(q.x / length, -1.0f, 1.0f)) * kDegrees;
    if (q.y / length >= 0.0f)
        angle = -angle;
    // Maps -1..1 to pixels with y flipped: on 1920 by 1080, (0.75, 0.5) becomes (1680, 270).
    targetPosition = CVector2(camera.viewport.x * (sx * 0.5f + 0.5f), camera.viewport.y * (sy * -0.5f + 0.5f));
    targetAngle = angle;
    if (snap) {
        previousPosition = currentPosition = targetPosition;
        previousAngle = currentAngle = targetAngle;
        snap = false;
    }
    visible = true;
}

float COffScreenArrow::BlendAngle(float a, float b, float t)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0.0f;
    // Bounded: finite angles of play lie within a few turns.
    if (a < b) {
        for (int i = 0; i < 64 && b - a > 180.0f; ++i)
            b -= 360.0f;
    } else {
        for (int i = 0; i < 64 && b - a < -180.0f; ++i)
            b += 360.0f;
    }
    // From -170 to 170 the loop above turns b into -190, so halfway is -180, which wraps to 180.
    // fmod keeps the sign of its first argument, hence the added turn.
    float result = std::fmod(a + (b - a) * t, 360.0f);
    if (result < 0.0f)
        result += 360.0f;
    // A tiny negative value plus 360 can round to exactly 360, which lies outside the range.
    return result >= 360.0f ? 0.0f : result;
}

void COffScreenArrow::Interpolate(float dt, float alpha)
{
    currentPosition = previousPosition + (targetPosition - previousPosition) * alpha;
    currentAngle = BlendAngle(previousAngle, targetAngle, alpha);
    if (fadeDirection == 1) {
        fade += fadeSpeed * dt;
        if (fade >= 1.0f - GetEpsilon()) {
            fade = 1.0f;
            fadeSpeed = 0.0f;
            fadeDirection = 0;
        }
    } else if (fadeDirection == -1) {
        fade -= fadeSpeed * dt;
        if (fade <= 0.0f) {
            fade = 0.0f;
            fadeSpeed = 0.0f;
            fadeDirection = 0;
        }
    }
}

void COffScreenArrow::Draw()
{
    if (!visible || !valid)
        return;
    const CVector2 size = canvas->GetTextureSize(arrowTexture);
    const float radians = currentAngle / kDegrees;
    const CVector2 direction(std::cos(radians), std::sin(radians));
    // The tip (the texture's right-middle point) sits on the edge point.
    const CVector2 centre = currentPosition - direction * (size.x * 0.5f);
    CColor colour = arrowColour;
    // The fade scales a copy, so the colour that was set is kept.
    colour.a *= fade;
    canvas->AddSprite(centre, size, currentAngle, arrowTexture, colour, 0, kSourceAlpha, kInverseSourceAlpha);
    if (iconTexture == -1)
        return;
    const CVector2 iconSize = canvas->GetTextureSize(iconTexture);
    // Distance from the tip back to the icon's centre: a 64 by 32 arrow with a 32 by 32 icon gives
    // -51.2 - 16 = -67.2 pixels. The icon is drawn with rotation 0, so it stays upright.
    const float back = -0.8f * std::max(size.x, size.y) - 0.5f * std::max(iconSize.x, iconSize.y);
    CColor tint = iconColour;
    tint.a *= fade;
    canvas->AddSprite(currentPosition + direction * back, iconSize, 0.0f, iconTexture, tint, 0, kSourceAlpha,
                      kInverseSourceAlpha);
}
