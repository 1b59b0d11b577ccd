/*
 * Provides a debug drawer whose draw calls do nothing, and a helper that turns a printf-style call
 * into a string. A test's subclass overrides the calls it wants to see and can pass the arguments
 * of DrawText to FormatDbgText to record the finished text.
 */
#pragma once
// A debug drawer that draws nothing: tests derive from it and override only
// the calls they record.

#include "core/DbgDraw.h"
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/OrientedBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Sphere.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace TestSupport {

class CNullDbgDraw : public IDbgDraw {
public:
    // The calls do not forward to one another, so a test that records lines must override each
    // variant its code uses; overriding DrawLine does not catch DrawLineGradient.
    void DrawLineGradient(const CVector3&, const CVector3&, const CColor&, const CColor&) override {}
    void DrawLine(const CVector3&, const CVector3&, const CColor&) override {}
    void DrawLine2DGradient(const CVector2&, const CVector2&, const CColor&, const CColor&) override {}
    void DrawLine2D(const CVector2&, const CVector2&, const CColor&) override {}
    void DrawRectOutline2D(const CVector2&, const CVector2&, const CColor&) override {}
    void DrawRect2D(const CVector2&, const CVector2&, const CColor&) override {}
    void DrawText(const CVector2&, float, const CColor&, int, const char*, ...) override {}
    void DrawBoundingSphere(const CSphere&, const CColor&) override {}
    void DrawWireSphere(const CVector3&, float, const CColor&) override {}
    void DrawBox(const CBoundingBox&, const CColor&) override {}
    void DrawOrientedBox(const COrientedBox&, const CColor&) override {}
    void DrawOrientedBoxSize(const CVector3&, const CVector3&, const CQuaternion&, const CColor&) override {}
    // A fixed 1280 by 720 screen keeps computed positions repeatable: a centred item lands at 640,
    // 360.
    int GetWidth() override { return 1280; }
    int GetHeight() override { return 720; }
};

// The text a DrawText call formats, cut at 1023 characters like the real drawer.
inline std::string FormatDbgText(const char* format, va_list arguments)
{
    // vsnprintf ends the text with a zero within the buffer, so a 2000-character result comes back
    // as its first 1023. It also uses up the va_list, which the caller must still end and must not
    // read again.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    return buffer;
}

} // namespace TestSupport
