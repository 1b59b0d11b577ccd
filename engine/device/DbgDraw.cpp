/*
 * Forwards debug shapes to two queues: 3D lines, boxes and spheres go to CPrimitives3D, 2D shapes
 * and text to CPrimitives2D. A draw call whose queue pointer is null does nothing, and the size
 * queries return 0 without a state cache. Init and Release manage the one piece of state that
 * changes after construction, the font handle with its ready flag, and DrawText hands that handle
 * on with the formatted text.
 */
#include "engine/device/DbgDraw.h"

#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/OrientedBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Sphere.h"
#include "core/math/Vector2.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/FontManager.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Engine {

namespace {

constexpr std::int32_t kBlendSourceAlpha = 4;
constexpr std::int32_t kBlendInverseSourceAlpha = 5;

} // namespace

// The pointers are kept without ownership and may be null, since each use tests them first.
CDbgDraw::CDbgDraw(CRasterizer* rasterizer, CRasterizerStateCache* cache, CPrimitives3D* primitives3D,
                   CFontManager* fonts, CPrimitives2D* draw2D)
    : IEngineManaged(rasterizer), cache(cache), primitives3D(primitives3D), fonts(fonts), draw2D(draw2D)
{
}

// The font goes back through the font manager here, so that manager must still exist when the
// drawer is destroyed.
CDbgDraw::~CDbgDraw() { Release(); }

bool CDbgDraw::Init()
{
    // Gives back a font held from an earlier Init, so a repeated call does not acquire it twice.
    Release();
    fontHandle = fonts ? fonts->Acquire(kFontPath) : -1;
    fontReady = fontHandle != -1;
    // Succeeds even without a font; IsFontReady tells the two outcomes apart.
    return true;
}

void CDbgDraw::Release()
{
    if (fontHandle != -1 && fonts)
        fonts->Release(fontHandle);
    // Back to -1 so that a second Release, such as the destructor's after an explicit one, does
    // not give the same handle back twice.
    fontHandle = -1;
    fontReady = false;
}

void CDbgDraw::DrawLineGradient(const CVector3& start, const CVector3& end, const CColor& startColor,
                                const CColor& endColor)
{
    if (primitives3D)
        primitives3D->AddLineGradient(start, end, startColor, endColor);
}

void CDbgDraw::DrawLine(const CVector3& start, const CVector3& end, const CColor& color)
{
    if (primitives3D)
        primitives3D->AddLine(start, end, color);
}

void CDbgDraw::DrawLine2DGradient(const CVector2& start, const CVector2& end, const CColor& startColor,
                                  const CColor& endColor)
{
    if (draw2D)
        draw2D->AddLine(start, end, startColor, endColor);
}

void CDbgDraw::DrawLine2D(const CVector2& start, const CVector2& end, const CColor& color)
{
    if (draw2D)
        draw2D->DrawLine(start, end, color);
}

void CDbgDraw::DrawRectOutline2D(const CVector2& corner0, const CVector2& corner1, const CColor& color)
{
    if (draw2D)
        draw2D->DrawRectOutline(corner0, corner1, color);
}

void CDbgDraw::DrawRect2D(const CVector2& corner0, const CVector2& corner1, const CColor& color)
{
    if (draw2D)
        draw2D->DrawRect(corner0, corner1, color, kBlendSourceAlpha, kBlendInverseSourceAlpha);
}

void CDbgDraw::DrawText(const CVector2& position, float scale, const CColor& color, int flags, const char* format, ...)
{
    if (!draw2D || !format)
        return;
    char text[kTextCapacity];
    va_list values;
    va_start(values, format);
    // A longer result is cut to 1023 characters and a terminator; the returned count is then above
    // 1023, which still passes as success.
    const int written = std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    // After a formatting error the buffer contents cannot be relied on, so an empty string is
    // queued instead.
    if (written < 0)
        text[0] = '\0';
    draw2D->AddText(TEXT_ALIGN_TOP_LEFT, position, CVector2(scale, scale), 0.0f, text, fontHandle, color, flags != 0,
                    CColor(0.0f, 0.0f, 0.0f, 1.0f), CVector2(1.0f, 1.0f), -1);
}

void CDbgDraw::DrawBoundingSphere(const CSphere& sphere, const CColor& color)
{
    if (primitives3D)
        primitives3D->AddBoundingSphere(sphere, color);
}

void CDbgDraw::DrawWireSphere(const CVector3& centre, float radius, const CColor& color)
{
    if (primitives3D)
        primitives3D->AddWireSphere(centre, radius, color);
}

void CDbgDraw::DrawBox(const CBoundingBox& box, const CColor& color)
{
    if (primitives3D)
        primitives3D->AddBox(box, color);
}

void CDbgDraw::DrawOrientedBox(const COrientedBox& box, const CColor& color)
{
    if (primitives3D)
        primitives3D->AddOrientedBox(box, color);
}

void CDbgDraw::DrawOrientedBoxSize(const CVector3& centre, const CVector3& size, const CQuaternion& rotation,
                                   const CColor& color)
{
    if (primitives3D)
        primitives3D->AddOrientedBoxSize(centre, size, rotation, color);
}

// The box is axis-aligned through the identity rotation. With size 4 and height 2 it is (4, 2, 4),
// the radius is 2, and the spheres sit at x - 2 and x + 2, so both touch the centre point. A
// negative size would make the square root NaN.
void CDbgDraw::DrawBoxWithSpheres(const CVector3& centre, float, float size, float height, const CColor& color)
{
    if (!primitives3D)
        return;
    primitives3D->AddOrientedBoxSize(centre, CVector3(size, height, size), CQuaternion(0, 0, 0, 1), color);
    const float radius = std::sqrt(size);
    primitives3D->AddWireSphere(centre + CVector3(radius, 0, 0), radius, color);
    primitives3D->AddWireSphere(centre - CVector3(radius, 0, 0), radius, color);
}

int CDbgDraw::GetWidth() { return cache ? static_cast<int>(cache->GetTargetWidth()) : 0; }

int CDbgDraw::GetHeight() { return cache ? static_cast<int>(cache->GetTargetHeight()) : 0; }

} // namespace Engine
