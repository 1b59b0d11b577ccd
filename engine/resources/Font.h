#pragma once
// A bitmap font: the glyph map (where each character lies on which page, its
// size, offsets and advance), the line height and the page textures, which
// follow the font data in the same file as compiled textures.

#include "core/math/Vector2.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/ManagedEngineResource.h"
#include "engine/draw2d/TextLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IFile;

namespace Engine {

class CFontManager;

constexpr std::uint32_t kFontGlyphRecordBytes = 44;

struct SFontGlyph {
    std::uint16_t code = 0;
    std::uint16_t reserved = 0;
    std::uint32_t page = 0;
    float width = 0.0f;
    float height = 0.0f;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float advance = 0.0f;
};

// Reads one 44-byte glyph record.
SFontGlyph ReadFontGlyph(const unsigned char* record);

class CFont : public IManagedEngineResource {
public:
    static constexpr char16_t kFallbackCode = u'#';

    CFont(CRasterizer* rasterizer, CFontManager* manager, std::int32_t param);
    ~CFont() override;

    bool LoadFromFile(IFile* file) override;
    std::int32_t GetKind() const override { return kResourceFont; }
    void ReleaseData() override;
    bool Parse() override;

    // The glyph of the code, else the glyph of '#', else null.
    const SFontGlyph* GetGlyph(std::uint16_t code) const;
    // -1 for a page outside the font or one that did not load.
    std::int32_t GetTexture(std::uint32_t page) const;
    std::int32_t GetCharTexture(std::uint16_t code) const;

    std::uint32_t GetPageCount() const { return pageCount; }
    float GetLineHeight() const { return lineHeight; }
    std::size_t GetGlyphCount() const { return glyphs.size(); }

    std::int32_t GetTagTexture(const char16_t* name, std::int32_t length) const;
    std::int32_t GetTagTexture(const char* name, std::int32_t length) const;
    std::int32_t GetTagTexture(const std::u16string& name) const;
    std::int32_t GetTagTexture(const char* name) const;
    bool GetTagUseBorder(const char16_t* name, std::int32_t length) const;
    bool GetTagUseBorder(const char* name, std::int32_t length) const;
    bool GetTagUseBorder(const std::u16string& name) const;
    bool GetTagUseBorder(const char* name) const;

    // The size of the first length characters (a negative length: up to the
    // terminator) at the scale; a tag adds its picture and the advances of
    // its first and last characters.
    CVector2 MeasureText(const CVector2& scale, const char16_t* text, std::int32_t length,
                         const CTextTagSpanMap& tags) const;
    CVector2 MeasureText(const CVector2& scale, const char* text, std::int32_t length,
                         const CTextTagSpanMap& tags) const;
    // Replaces quads with one record per drawn character and tag picture,
    // stably sorted by texture handle (as unsigned numbers).
    void LayoutText(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                    const char16_t* text, std::int32_t length, CGlyphQuadArray& quads,
                    const CTextTagSpanMap& tags) const;
    void LayoutText(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                    const char* text, std::int32_t length, CGlyphQuadArray& quads, const CTextTagSpanMap& tags) const;

    // The name a page texture is registered under: the font's name, '_' and the page.
    static std::string GetPageTextureName(const std::string& fontName, std::uint32_t page);

private:
    CFontManager* GetFontManager() const;
    template <typename TChar>
    CVector2 Measure(const CVector2& scale, const TChar* text, std::int32_t length, const CTextTagSpanMap& tags) const;
    template <typename TChar>
    void Layout(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation, const TChar* text,
                std::int32_t length, CGlyphQuadArray& quads, const CTextTagSpanMap& tags) const;

    using GlyphMap = std::map<std::uint16_t, SFontGlyph, std::less<std::uint16_t>,
                              CContainerAllocator<std::pair<const std::uint16_t, SFontGlyph>>>;

    std::uint32_t pageCount = 0;
    float lineHeight = 0.0f;
    GlyphMap glyphs;
    std::vector<std::int32_t, CContainerAllocator<std::int32_t>> pageTextures;
};

} // namespace Engine
