#pragma once
// The debug-drawing interface that overlays of every subsystem call. The
// engine implements it (lines go to the 3D primitive queue, text and 2D
// shapes to the 2D pass); core code only sees this interface.

class CVector2;
class CVector3;
class CColor;
class CSphere;
class CBoundingBox;
class COrientedBox;
class CQuaternion;

class IDbgDraw {
public:
    virtual ~IDbgDraw() = default;

    virtual void DrawLineGradient(const CVector3& start, const CVector3& end, const CColor& startColor, const CColor& endColor) = 0;
    virtual void DrawLine(const CVector3& start, const CVector3& end, const CColor& color) = 0;
    virtual void DrawLine2DGradient(const CVector2& start, const CVector2& end, const CColor& startColor, const CColor& endColor) = 0;
    virtual void DrawLine2D(const CVector2& start, const CVector2& end, const CColor& color) = 0;
    virtual void DrawRectOutline2D(const CVector2& corner0, const CVector2& corner1, const CColor& color) = 0;
    virtual void DrawRect2D(const CVector2& corner0, const CVector2& corner1, const CColor& color) = 0;
    // Formats printf-style into at most 1023 characters.
    virtual void DrawText(const CVector2& position, float scale, const CColor& color, int flags, const char* format, ...)
        __attribute__((format(printf, 6, 7))) = 0;
    virtual void DrawBoundingSphere(const CSphere& sphere, const CColor& color) = 0;
    virtual void DrawWireSphere(const CVector3& centre, float radius, const CColor& color) = 0;
    virtual void DrawBox(const CBoundingBox& box, const CColor& color) = 0;
    virtual void DrawOrientedBox(const COrientedBox& box, const CColor& color) = 0;
    virtual void DrawOrientedBoxSize(const CVector3& centre, const CVector3& size, const CQuaternion& rotation, const CColor& color) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};
