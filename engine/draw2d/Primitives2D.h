#pragma once
// The per-frame 2D command buffer and its render pass. Everything drawn flat
// on the screen is appended here during the frame as records (Commands2D.h)
// in one preallocated block; Render executes them last in the frame, in the
// order appended, and EndFrame discards them. Sprites and texts hold a
// reference on their texture or font until then.

#include "core/math/Vector2.h"
#include "engine/device/EngineManaged.h"
#include "engine/device/Viewport.h"
#include "engine/draw2d/Commands2D.h"
#include "engine/draw2d/TextLayout.h"

#include <cstdint>
#include <map>
#include <string>

class CColor;

namespace Engine {

class CFontManager;
class CPrimitiveBuffer;
class CTextureManager;

class CPrimitives2D : public IEngineManaged {
public:
    static constexpr std::uint32_t kBufferBytes = 262144;
    static constexpr std::int32_t kMemoryCategory = 15;
    static constexpr std::uint32_t kRingSets = 3;
    static constexpr std::uint32_t kTriangleRingVertices = 4096; // 98304 bytes
    static constexpr std::uint32_t kLineRingVertices = 128;      // 2048 bytes
    static constexpr std::uint32_t kTriangleFormat = 0x182;      // position, colour, one texture coordinate
    static constexpr std::uint32_t kLineFormat = 0x82;           // position, colour
    static constexpr std::uint32_t kGlyphQuadReserve = 1024;
    static constexpr std::uint32_t kMaxBatchQuads = 16384;
    static constexpr const char* kWhiteTextureName = "Primitives2D/White";

    explicit CPrimitives2D(CRasterizer* rasterizer);
    ~CPrimitives2D() override;
    CPrimitives2D(const CPrimitives2D&) = delete;
    CPrimitives2D& operator=(const CPrimitives2D&) = delete;

    // The command buffer, then the six vertex rings; false (with nothing
    // left behind) when any of them cannot be made.
    bool Init();
    void ReleaseBuffers();
    bool IsReady() const { return ready; }

    // True when a record of that size is strictly smaller than the room left.
    bool CanAppend(std::uint32_t recordSize) const;

    // Appenders: a command that does not fit is dropped and takes no reference.
    void AddLine(const CVector2& from, const CVector2& to, const CColor& colorFrom, const CColor& colorTo);
    void AddRectOutline(const CVector2& centre, const CVector2& size, float rotation, const CColor& color);
    void AddRect(const CVector2& centre, const CVector2& size, float rotation, const CColor& color,
                 std::int32_t sourceBlend, std::int32_t destBlend);
    void AddSprite(const CVector2& centre, const CVector2& size, float rotation, std::int32_t texture,
                   const CVector2& uvOffset, const CVector2& uvScale, float uvRotation, const CColor& color,
                   std::int32_t flags, std::int32_t sourceBlend, std::int32_t destBlend);
    // length < 0 takes the whole string, a larger one the string's length.
    void AddText(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation, const char* text,
                 std::int32_t font, const CColor& color, bool shadow, const CColor& shadowColor,
                 const CVector2& shadowOffset, std::int32_t length, const CTextTagSpanMap& tags = NoTextTags());
    void AddTextShort(std::int32_t align, const CVector2& position, const char* text, std::int32_t font,
                      const CColor& color, std::int32_t length, const CTextTagSpanMap& tags = NoTextTags());
    void AddTextW(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                  const char16_t* text, std::int32_t font, const CColor& color, bool shadow,
                  const CColor& shadowColor, const CVector2& shadowOffset, std::int32_t length,
                  const CTextTagSpanMap& tags = NoTextTags());
    void AddTextWShort(std::int32_t align, const CVector2& position, const char16_t* text, std::int32_t font,
                       const CColor& color, std::int32_t length, const CTextTagSpanMap& tags = NoTextTags());
    void PushViewport(const SViewport& viewport);
    void PopViewport();

    // Fronts by two corners: centre between them, size from the first to the second, no rotation.
    void DrawLine(const CVector2& from, const CVector2& to, const CColor& color);
    void DrawRectOutline(const CVector2& corner0, const CVector2& corner1, const CColor& color);
    void DrawRect(const CVector2& corner0, const CVector2& corner1, const CColor& color, std::int32_t sourceBlend,
                  std::int32_t destBlend);
    void DrawTexturedRect(const CVector2& corner0, const CVector2& corner1, std::int32_t texture,
                          const CVector2& uvOffset, const CVector2& uvScale, float uvRotation, const CColor& color,
                          std::int32_t flags, std::int32_t sourceBlend, std::int32_t destBlend);

    // Gives back the references of the queued commands, forgets the tag maps
    // and empties the buffer.
    void ReleaseCommands();
    // At the end of every scene, rendered or not: the commands go and the
    // next ring set is written from its start.
    void EndFrame();
    // Draws the frame's commands; the buffer stays as it is.
    void Render();

    // (0, 0) for a font the font manager does not hold.
    CVector2 MeasureText(const char16_t* text, std::int32_t length, const CVector2& scale, std::int32_t font);
    CVector2 MeasureTextA(const char* text, std::int32_t length, const CVector2& scale, std::int32_t font);

    // For inspection.
    const std::uint8_t* GetBufferStart() const { return buffer; }
    std::uint32_t GetUsedBytes() const { return static_cast<std::uint32_t>(cursor - buffer); }
    std::size_t GetNarrowTagMapCount() const { return narrowTags.size(); }
    std::size_t GetWideTagMapCount() const { return wideTags.size(); }
    std::uint32_t GetCurrentSet() const { return currentSet; }
    CPrimitiveBuffer* GetTriangleRing(std::uint32_t set) const { return set < kRingSets ? triangleRings[set] : nullptr; }
    CPrimitiveBuffer* GetLineRing(std::uint32_t set) const { return set < kRingSets ? lineRings[set] : nullptr; }
    std::int32_t GetWhiteTexture() const { return whiteTexture; }

    static const CTextTagSpanMap& NoTextTags();

private:
    using CTagRegistry = std::map<const std::uint8_t*, CTextTagSpanMap, std::less<const std::uint8_t*>,
                                  CContainerAllocator<std::pair<const std::uint8_t* const, CTextTagSpanMap>>>;

    CTextureManager* Textures() const;
    CFontManager* Fonts() const;
    // The start of a record of recordSize bytes, or null when it does not fit.
    std::uint8_t* BeginRecord(std::uint32_t type, std::uint32_t recordSize);
    template <typename TChar>
    void AppendText(std::uint32_t type, std::int32_t align, const CVector2& position, const CVector2& scale,
                    float rotation, const TChar* text, std::int32_t font, const CColor& color, bool shadow,
                    const CColor& shadowColor, const CVector2& shadowOffset, std::int32_t length,
                    const CTextTagSpanMap& tags);

    void BeginMaterial(std::uint32_t index);
    void EndMaterial();
    void BindTexture(std::int32_t texture);
    void RenderLine(const S2DLineCommand& command, CPrimitiveBuffer* lines);
    void RenderRectOutline(const S2DRectOutlineCommand& command, CPrimitiveBuffer* lines);
    void RenderRect(const S2DRectCommand& command, CPrimitiveBuffer* triangles);
    void RenderSprite(const S2DSpriteCommand& command, CPrimitiveBuffer* triangles);
    void RenderText(const std::uint8_t* record, const std::uint8_t* payload, std::uint32_t payloadSize, bool wide,
                    CPrimitiveBuffer* triangles);
    void DrawGlyphs(const S2DTextCommand& command, CPrimitiveBuffer* triangles);

    bool ready = false;
    std::uint8_t* buffer = nullptr;
    std::uint8_t* cursor = nullptr;
    CPrimitiveBuffer* triangleRings[kRingSets] = {};
    CPrimitiveBuffer* lineRings[kRingSets] = {};
    std::uint32_t currentSet = 0;
    std::int32_t whiteTexture = -1;
    bool whiteTried = false;
    CGlyphQuadArray glyphQuads;
    CTagRegistry narrowTags;
    CTagRegistry wideTags;

    // Scratch of the pass, kept between commands so that text allocates
    // nothing once it has grown.
    CTextTagSpanMap tagScratch;
    std::u16string wideScratch;
    CGlyphQuadArray tagSprites;
};

} // namespace Engine
