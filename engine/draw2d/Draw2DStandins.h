#pragma once
// Stand-in for the 2D command buffer of the 2D-drawing subsystem, which is
// not built yet: enough for the debug drawer's lines, rectangles and text.
// Commands are kept until Clear; Flush draws them in pixel coordinates (y
// down) with the shaders the caller has bound: lines and rectangles in format
// 0x82, text as quads in format 0x182 from the font's page textures.
// Replace this file with the real command buffer when it arrives.

#include "core/math/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class CFontManager;
class CRasterizerStateCache;

struct S2DLineCommand {
    CVector2 start;
    CVector2 end;
    std::uint32_t startColor;
    std::uint32_t endColor;
};

struct S2DRectCommand {
    CVector2 corner0;
    CVector2 corner1;
    std::uint32_t color;
    bool filled;
    std::uint32_t sourceBlend;
    std::uint32_t destBlend;
};

struct S2DTextCommand {
    std::int32_t font = -1;
    CVector2 position;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::uint32_t color = 0xFFFFFFFFu;
    std::int32_t flags = 0;
    // The shadow drawn behind the text, offset in pixels.
    std::uint32_t secondColor = 0xFF000000u;
    CVector2 offset;
    std::string text;
};

class CDraw2DStandin {
public:
    CDraw2DStandin(CRasterizerStateCache* cache, CFontManager* fonts) : cache(cache), fonts(fonts) {}

    void AddLine(const CVector2& start, const CVector2& end, std::uint32_t startColor, std::uint32_t endColor);
    void AddRectOutline(const CVector2& corner0, const CVector2& corner1, std::uint32_t color);
    void AddRect(const CVector2& corner0, const CVector2& corner1, std::uint32_t color, std::uint32_t sourceBlend,
                 std::uint32_t destBlend);
    void AddText(const S2DTextCommand& command);

    void Flush();
    // The two halves of Flush, for callers that bind other shaders for text.
    void FlushShapes();
    void FlushText();
    void Clear();

    const std::vector<S2DLineCommand>& GetLines() const { return lines; }
    const std::vector<S2DRectCommand>& GetRects() const { return rects; }
    const std::vector<S2DTextCommand>& GetTexts() const { return texts; }
    const CRasterizerStateCache* GetCache() const { return cache; }

private:
    class CPassStates;
    void DrawText(const S2DTextCommand& command, const CVector2& at, std::uint32_t color);

    CRasterizerStateCache* cache;
    CFontManager* fonts;
    std::vector<S2DLineCommand> lines;
    std::vector<S2DRectCommand> rects;
    std::vector<S2DTextCommand> texts;
};

} // namespace Engine
