#include "engine/draw2d/Draw2DStandins.h"

#include "core/math/Matrix44.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/device/RenderState.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextTags.h"

#include <algorithm>
#include <memory>
#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t kLineList = 168;
constexpr std::uint32_t kTriangleList = 144;

struct SColorVertex {
    float x, y, z;
    std::uint32_t color;
};

struct STexturedVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

} // namespace

void CDraw2DStandin::AddLine(const CVector2& start, const CVector2& end, std::uint32_t startColor,
                             std::uint32_t endColor)
{
    lines.push_back({start, end, startColor, endColor});
}

void CDraw2DStandin::AddRectOutline(const CVector2& corner0, const CVector2& corner1, std::uint32_t color)
{
    rects.push_back({corner0, corner1, color, false, 4, 5});
}

void CDraw2DStandin::AddRect(const CVector2& corner0, const CVector2& corner1, std::uint32_t color,
                             std::uint32_t sourceBlend, std::uint32_t destBlend)
{
    rects.push_back({corner0, corner1, color, true, sourceBlend, destBlend});
}

void CDraw2DStandin::AddText(const S2DTextCommand& command) { texts.push_back(command); }

void CDraw2DStandin::Clear()
{
    lines.clear();
    rects.clear();
    texts.clear();
}

// Pixel coordinates with y down, no depth, no culling, blended by source alpha.
class CDraw2DStandin::CPassStates {
public:
    explicit CPassStates(CRasterizerStateCache* cache)
        : depth(cache, false, false, 7), cull(cache, 0), matrices(cache), blend(cache)
    {
        depth.Apply();
        cull.Apply();
        matrices.Apply();
        blend.Apply();
        const CMatrix44 identity;
        cache->SetWorldMatrix(identity);
        cache->SetViewMatrix(identity);
        cache->SetProjection(cache->GetScreenProjection(), 1, 0.0f, 10.0f);
        cache->SetStreamSources(nullptr, nullptr, nullptr);
    }
    ~CPassStates()
    {
        blend.Restore();
        matrices.Restore();
        cull.Restore();
        depth.Restore();
    }

private:
    CZState depth;
    CCullState cull;
    CStoreMatricesState matrices;
    CBlendState blend;
};

void CDraw2DStandin::Flush()
{
    FlushShapes();
    FlushText();
}

void CDraw2DStandin::FlushShapes()
{
    if (!cache)
        return;
    CPassStates states(cache);
    cache->SetVertexDeclaration(cache->GetVertexDeclaration(0x82, 0, false));
    for (const S2DRectCommand& rect : rects) {
        const float x0 = rect.corner0.x, y0 = rect.corner0.y, x1 = rect.corner1.x, y1 = rect.corner1.y;
        if (rect.filled) {
            CBlendState rectBlend(cache);
            rectBlend.source = rect.sourceBlend;
            rectBlend.dest = rect.destBlend;
            rectBlend.Apply();
            const SColorVertex quad[6] = {{x0, y0, 0, rect.color}, {x1, y0, 0, rect.color}, {x1, y1, 0, rect.color},
                                          {x0, y0, 0, rect.color}, {x1, y1, 0, rect.color}, {x0, y1, 0, rect.color}};
            cache->DrawUP(kTriangleList, quad, 6);
            rectBlend.Restore();
        } else {
            const SColorVertex outline[8] = {{x0, y0, 0, rect.color}, {x1, y0, 0, rect.color}, {x1, y0, 0, rect.color},
                                             {x1, y1, 0, rect.color}, {x1, y1, 0, rect.color}, {x0, y1, 0, rect.color},
                                             {x0, y1, 0, rect.color}, {x0, y0, 0, rect.color}};
            cache->DrawUP(kLineList, outline, 8);
        }
    }
    for (const S2DLineCommand& line : lines) {
        const SColorVertex vertices[2] = {{line.start.x, line.start.y, 0, line.startColor},
                                          {line.end.x, line.end.y, 0, line.endColor}};
        cache->DrawUP(kLineList, vertices, 2);
    }
}

void CDraw2DStandin::FlushText()
{
    if (!cache)
        return;
    CPassStates states(cache);
    cache->SetVertexDeclaration(cache->GetVertexDeclaration(0x182, 0, false));
    for (const S2DTextCommand& text : texts) {
        DrawText(text, CVector2(text.position.x + text.offset.x, text.position.y + text.offset.y), text.secondColor);
        DrawText(text, text.position, text.color);
    }
    cache->SetTexture(0, -1);
}

void CDraw2DStandin::DrawText(const S2DTextCommand& command, const CVector2& at, std::uint32_t color)
{
    const CFont* font = fonts ? fonts->GetResource(command.font) : nullptr;
    if (!font)
        return;
    const std::u16string wide = ToWide(command.text.c_str());
    float penX = at.x, penY = at.y;
    for (char16_t code : wide) {
        if (code == u'\n') {
            penX = at.x;
            penY += font->GetLineHeight() * command.scaleY;
            continue;
        }
        const SFontGlyph* glyph = font->GetGlyph(code);
        if (!glyph)
            continue;
        const float x0 = penX + glyph->offsetX * command.scaleX, y0 = penY + glyph->offsetY * command.scaleY;
        const float x1 = x0 + glyph->width * command.scaleX, y1 = y0 + glyph->height * command.scaleY;
        penX += glyph->advance * command.scaleX;
        if (glyph->width <= 0.0f || glyph->height <= 0.0f)
            continue;
        cache->SetTexture(0, font->GetTexture(glyph->page));
        const STexturedVertex quad[6] = {
            {x0, y0, 0, color, glyph->left, glyph->top},  {x1, y0, 0, color, glyph->right, glyph->top},
            {x1, y1, 0, color, glyph->right, glyph->bottom}, {x0, y0, 0, color, glyph->left, glyph->top},
            {x1, y1, 0, color, glyph->right, glyph->bottom}, {x0, y1, 0, color, glyph->left, glyph->bottom}};
        cache->DrawUP(kTriangleList, quad, 6);
    }
}

} // namespace Engine
