#pragma once
// The debug drawer: debug code everywhere calls IDbgDraw; 3D shapes go to
// the line queue, 2D shapes and text to the 2D command buffer with the debug
// font; a non-zero text flag draws the text with a shadow.

#include "core/DbgDraw.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CFontManager;
class CPrimitives2D;
class CPrimitives3D;
class CRasterizerStateCache;

class CDbgDraw : public IEngineManaged, public IDbgDraw {
public:
    static constexpr const char* kFontPath = "Fonts/Arial16.fnt";
    static constexpr std::uint32_t kTextCapacity = 1024;

    CDbgDraw(CRasterizer* rasterizer, CRasterizerStateCache* cache, CPrimitives3D* primitives3D, CFontManager* fonts,
             CPrimitives2D* draw2D);
    ~CDbgDraw() override;
    CDbgDraw(const CDbgDraw&) = delete;
    CDbgDraw& operator=(const CDbgDraw&) = delete;

    // Acquires the debug font; text is queued without it when it is missing.
    bool Init();
    void Release();
    bool IsFontReady() const { return fontReady; }
    std::int32_t GetFontHandle() const { return fontHandle; }

    // A box of size (a, h, a) at the centre, with two spheres of radius sqrt(a) beside it.
    virtual void DrawBoxWithSpheres(const CVector3& centre, float ignored, float size, float height,
                                    const CColor& color);

    void DrawLineGradient(const CVector3& start, const CVector3& end, const CColor& startColor,
                          const CColor& endColor) override;
    void DrawLine(const CVector3& start, const CVector3& end, const CColor& color) override;
    void DrawLine2DGradient(const CVector2& start, const CVector2& end, const CColor& startColor,
                            const CColor& endColor) override;
    void DrawLine2D(const CVector2& start, const CVector2& end, const CColor& color) override;
    void DrawRectOutline2D(const CVector2& corner0, const CVector2& corner1, const CColor& color) override;
    void DrawRect2D(const CVector2& corner0, const CVector2& corner1, const CColor& color) override;
    void DrawText(const CVector2& position, float scale, const CColor& color, int flags, const char* format, ...) override
        __attribute__((format(printf, 6, 7)));
    void DrawBoundingSphere(const CSphere& sphere, const CColor& color) override;
    void DrawWireSphere(const CVector3& centre, float radius, const CColor& color) override;
    void DrawBox(const CBoundingBox& box, const CColor& color) override;
    void DrawOrientedBox(const COrientedBox& box, const CColor& color) override;
    void DrawOrientedBoxSize(const CVector3& centre, const CVector3& size, const CQuaternion& rotation,
                             const CColor& color) override;
    int GetWidth() override;
    int GetHeight() override;

private:
    CRasterizerStateCache* cache;
    CPrimitives3D* primitives3D;
    CFontManager* fonts;
    CPrimitives2D* draw2D;
    bool fontReady = false;
    std::int32_t fontHandle = -1;
};

} // namespace Engine
