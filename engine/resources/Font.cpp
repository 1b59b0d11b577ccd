/*
 * Loads a bitmap font and turns text into textured quads. Loading has two steps joined by
 * pageCount: Parse fills the glyph map from the font data, then LoadFromFile reads that many page
 * textures from the rest of the file and drops glyphs whose page is absent. LayoutText first
 * measures the whole block to align it, then walks the text again and appends a quad for each
 * glyph or tag picture. Tag pictures are found by name through the font manager. The font keeps
 * its references to the page textures until ReleaseData.
 */
#include "engine/resources/Font.h"

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "engine/device/TextureFile.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextTags.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// Copies the bits instead of casting the pointer, because the bytes may be unaligned and a cast
// would break the aliasing rules. The bytes 00 00 80 3F give 0x3F800000, which is 1.0.
float ReadFloat(const unsigned char* bytes)
{
    const std::uint32_t bits = ReadLittleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Leaves value unchanged when the read fails, so the result must be tested first.
bool ReadU32(CStreamInMem& stream, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!stream.Read(bytes, 4, nullptr))
        return false;
    value = ReadLittleEndian32(bytes);
    return true;
}

constexpr float kPi = 3.14159274f;
// Neither side of a drawn quad is thinner than this, so a space still has one.
constexpr float kMinQuadSide = 1.5f;
// A tag picture with a border has a tenth of its width free on each side.
constexpr float kBorderScale = 1.1f;
constexpr float kBorderOffset = 0.1f;
// Three quarters of a tag picture lie above the baseline.
constexpr float kTagAboveBaseline = 0.75f;

// A null text has length 0 whatever was passed. A length of zero or more is taken on trust without
// looking for a terminator, so that many characters must be readable. The cap stops the count from
// overflowing its signed type.
template <typename TChar>
std::int32_t ResolveLength(const TChar* text, std::int32_t length)
{
    if (!text)
        return 0;
    if (length >= 0)
        return length;
    std::int32_t count = 0;
    while (text[count] && count < 0x7FFFFFFF)
        ++count;
    return count;
}

// Plain char may be signed: without the step through unsigned char, the byte 0xE9 could become
// 0xFFE9 instead of 0x00E9 and find the wrong glyph.
template <typename TChar>
std::uint16_t CharCode(TChar character)
{
    if constexpr (sizeof(TChar) == 1)
        return static_cast<unsigned char>(character);
    else
        return static_cast<std::uint16_t>(character);
}

// An unknown tag (-1) counts as a picture of 0 by 0, so it takes no room in the line.
std::pair<std::uint32_t, std::uint32_t> TagTextureSize(std::int32_t texture)
{
    CTextureManager* textures = texture != -1 ? GetTextureManager() : nullptr;
    return textures ? textures->GetTextureSize(texture) : std::pair<std::uint32_t, std::uint32_t>(0, 0);
}

} // namespace

// Reads field by field, so the layout and padding of SFontGlyph need not match the file. The
// record must have all 44 bytes: two of 2, one of 4 and nine floats.
SFontGlyph ReadFontGlyph(const unsigned char* record)
{
    SFontGlyph glyph;
    glyph.code = ReadLittleEndian16(record + 0);
    glyph.reserved = ReadLittleEndian16(record + 2);
    glyph.page = ReadLittleEndian32(record + 4);
    glyph.width = ReadFloat(record + 8);
    glyph.height = ReadFloat(record + 12);
    glyph.left = ReadFloat(record + 16);
    glyph.top = ReadFloat(record + 20);
    glyph.right = ReadFloat(record + 24);
    glyph.bottom = ReadFloat(record + 28);
    glyph.offsetX = ReadFloat(record + 32);
    glyph.offsetY = ReadFloat(record + 36);
    glyph.advance = ReadFloat(record + 40);
    return glyph;
}

CFont::CFont(CRasterizer* rasterizer, CFontManager* manager, std::int32_t param)
    : IManagedEngineResource(rasterizer, manager, param)
{
}

// The page textures must be released here, while pageTextures still exists; a base destructor
// could no longer reach this override.
CFont::~CFont() { CFont::ReleaseData(); }

// Expects the line height, the glyph count, the 44-byte records and then the page count. With 2
// glyphs the page count lies 4 + 4 + 88 = 96 bytes after the start. The old glyphs and page count
// are cleared first, so a second parse does not mix two fonts.
bool CFont::Parse()
{
    CStreamInMem* stream = GetStream();
    glyphs.clear();
    pageCount = 0;
    std::uint32_t heightBits = 0, count = 0;
    if (!stream || !ReadU32(*stream, heightBits) || !ReadU32(*stream, count))
        return false;
    std::memcpy(&lineHeight, &heightBits, sizeof lineHeight);
    // The product is formed in 64 bits: a large count would wrap in 32 bits and pass the size
    // check below, and the loop would then read past the data.
    const std::uint64_t recordBytes = std::uint64_t(count) * kFontGlyphRecordBytes;
    if (recordBytes > std::uint64_t(stream->Size() - stream->Tell()))
        return false;
    const unsigned char* records = stream->CurrentPointer();
    for (std::uint32_t i = 0; i < count; ++i) {
        const SFontGlyph glyph = ReadFontGlyph(records + std::uint64_t(i) * kFontGlyphRecordBytes);
        glyphs.emplace(glyph.code, glyph); // the first record of a code wins
    }
    // The records were read through the raw pointer, which does not move the stream, so it has to
    // be moved past them before the page count is read.
    if (!stream->Seek(IStreamIn::kSeekCurrent, static_cast<std::int64_t>(recordBytes)) || !ReadU32(*stream, pageCount))
        return false;
    return true;
}

// Relies on the page count found by Parse, and on the file standing at the first page texture when
// the base load returns. A page that fails to load does not fail the font. Characters whose glyphs
// are dropped at the end fall back to '#', if that glyph itself remains.
bool CFont::LoadFromFile(IFile* file)
{
    if (!IResource::LoadFromFile(file)) {
        ReleaseData();
        return false;
    }
    // Every page is a complete compiled texture in the rest of the file: a
    // count the file cannot hold is cut, and the pages it loses are missing.
    const std::uint64_t rest = file->GetSize() >= file->Tell() ? file->GetSize() - file->Tell() : 0;
    // The cut comes before the reserve below, so a wild count cannot ask for more memory than the
    // file's size justifies.
    pageCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(pageCount, rest / kMinTextureFileBytes));

    CTextureManager* textures = GetTextureManager();
    pageTextures.reserve(pageCount);
    for (std::uint32_t page = 0; page < pageCount; ++page) {
        // Past the end of the file there are no more pages to read.
        if (file->Tell() >= file->GetSize()) {
            pageCount = page;
            break;
        }
        const std::string name = GetPageTextureName(GetName(), page);
        // A failed page is stored as -1 instead of being skipped, because the index in
        // pageTextures is the page number that glyphs refer to.
        pageTextures.push_back(textures ? textures->LoadFromStream(name.c_str(), file, 2) : -1);
    }
    // A glyph on a page the font does not have is a missing glyph.
    for (auto it = glyphs.begin(); it != glyphs.end();)
        it = it->second.page >= pageCount ? glyphs.erase(it) : std::next(it);
    return true;
}

// Skips the -1 entries of failed pages. Clearing the list makes a repeated call release nothing
// twice, and GetTexture answers -1 from then on.
void CFont::ReleaseData()
{
    if (CTextureManager* textures = GetTextureManager())
        for (std::int32_t handle : pageTextures)
            if (handle != -1)
                textures->Release(handle);
    pageTextures.clear();
    IResource::ReleaseData();
}

std::string CFont::GetPageTextureName(const std::string& fontName, std::uint32_t page)
{
    // The whole name and number: pages of one font never share a name.
    return fontName + "_" + std::to_string(page);
}

// The pointer leads into the glyph map, and laid out quads carry it too. Parse clears that map, so
// neither may be kept across a reload.
const SFontGlyph* CFont::GetGlyph(std::uint16_t code) const
{
    auto it = glyphs.find(code);
    if (it == glyphs.end())
        it = glyphs.find(kFallbackCode);
    return it == glyphs.end() ? nullptr : &it->second;
}

std::int32_t CFont::GetTexture(std::uint32_t page) const
{
    return page < pageTextures.size() ? pageTextures[page] : -1;
}

std::int32_t CFont::GetCharTexture(std::uint16_t code) const
{
    const SFontGlyph* glyph = GetGlyph(code);
    return glyph ? GetTexture(glyph->page) : -1;
}

// Gives null when the manager is not a CFontManager; the tag lookups below then answer as for an
// unknown tag: texture -1, border true.
CFontManager* CFont::GetFontManager() const { return dynamic_cast<CFontManager*>(GetManager()); }

std::int32_t CFont::GetTagTexture(const char16_t* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name, length) : -1;
}
std::int32_t CFont::GetTagTexture(const char* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name, length) : -1;
}
std::int32_t CFont::GetTagTexture(const std::u16string& name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name) : -1;
}
std::int32_t CFont::GetTagTexture(const char* name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name) : -1;
}
bool CFont::GetTagUseBorder(const char16_t* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name, length) : true;
}
bool CFont::GetTagUseBorder(const char* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name, length) : true;
}
bool CFont::GetTagUseBorder(const std::u16string& name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name) : true;
}
bool CFont::GetTagUseBorder(const char* name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name) : true;
}

// Sums advances unscaled and applies the scale once at the end. With advances of 10 and a line
// height of 20, "ab", a line break and "c" give lines of 20 and 10, so 20 by 40; a scale of (2, 1)
// makes it 40 by 40. Empty text is still one line high.
template <typename TChar>
CVector2 CFont::Measure(const CVector2& scale, const TChar* text, std::int32_t length,
                        const CTextTagSpanMap& tags) const
{
    length = ResolveLength(text, length);
    float lineWidth = 0.0f, widest = 0.0f, height = lineHeight;
    for (std::int32_t i = 0; i < length; ++i) {
        const STextTagSpan* tag = FindUsableTag(tags, i, length);
        if (tag) {
            const TChar* name = text + i + tag->openingLength;
            // A bordered picture 100 wide adds 1.1 * (100 + 10) = 121, the same step Layout moves
            // its pen by before scaling. Change both together, or aligned text shifts.
            const float w = static_cast<float>(TagTextureSize(GetTagTexture(name, tag->nameLength)).first);
            if (GetTagUseBorder(name, tag->nameLength))
                lineWidth += kBorderScale * (w + kBorderOffset * w);
            else
                lineWidth += w;
        }
        // A tag's first character is measured as it stands; the skip below
        // makes its last one the next measured.
        const std::uint16_t code = CharCode(text[i]);
        if (code == '\n') {
            widest = std::max(widest, lineWidth);
            height += lineHeight;
            lineWidth = 0.0f;
        } else if (const SFontGlyph* glyph = GetGlyph(code)) {
            lineWidth += glyph->advance;
        }
        // For a tag of 5 characters at index 3 this adds 3 and the loop adds 1, which lands on
        // index 7, the tag's last character. The lower bound keeps i from moving backwards for a
        // tag shorter than 2.
        if (tag)
            i += static_cast<std::int32_t>(std::max<std::int64_t>(tag->GetTotalLength() - 2, 0));
    }
    // The last line has no line break to record its width, so it is compared here.
    return CVector2(std::max(widest, lineWidth) * scale.x, height * scale.y);
}

CVector2 CFont::MeasureText(const CVector2& scale, const char16_t* text, std::int32_t length,
                            const CTextTagSpanMap& tags) const
{
    return Measure(scale, text, length, tags);
}

CVector2 CFont::MeasureText(const CVector2& scale, const char* text, std::int32_t length,
                            const CTextTagSpanMap& tags) const
{
    return Measure(scale, text, length, tags);
}

// Places everything along two turned axes, so rotation needs no separate pass over the quads.
// Alignment moves the block as a whole: each line starts at the same edge, also when centred or
// right-aligned.
template <typename TChar>
void CFont::Layout(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                   const TChar* text, std::int32_t length, CGlyphQuadArray& quads, const CTextTagSpanMap& tags) const
{
    quads.clear();
    length = ResolveLength(text, length);
    if (length == 0)
        return;
    const CVector2 size = Measure(scale, text, length, tags);
    // Rotation is in degrees. At 0 right is (1, 0) and down is (0, 1); at 90 they become (0, 1)
    // and (-1, 0).
    const float phi = rotation * kPi / 180.0f;
    const float s = std::sin(phi), c = std::cos(phi);
    const CVector2 right(c, s), down(-s, c);
    const float scaledLine = lineHeight * scale.y;

    // Glyphs and pictures are placed upwards from the pen, so the first line's pen lies one line
    // height below the top of the block.
    CVector2 start = position + down * scaledLine;
    switch (align) {
    case TEXT_ALIGN_TOP_RIGHT:
        start -= right * size.x;
        break;
    case TEXT_ALIGN_BOTTOM_LEFT:
        start -= down * size.y;
        break;
    case TEXT_ALIGN_BOTTOM_RIGHT:
        start -= right * size.x + down * size.y;
        break;
    // A block of 100 by 20 moves back by 50 along right and 10 along down, so position becomes its
    // middle.
    case TEXT_ALIGN_CENTRE:
        start -= right * (size.x * 0.5f) + down * (size.y * 0.5f);
        break;
    default:
        break;
    }

    // Records are appended as they come: nothing here depends on a count
    // worked out beforehand.
    CVector2 pen = start;
    std::int32_t line = 0;
    for (std::int32_t i = 0; i < length;) {
        if (const STextTagSpan* tag = FindUsableTag(tags, i, length)) {
            const TChar* name = text + i + tag->openingLength;
            const std::int32_t texture = GetTagTexture(name, tag->nameLength);
            const auto [textureWidth, textureHeight] = TagTextureSize(texture);
            const float w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight);
            const bool border = GetTagUseBorder(name, tag->nameLength);
            const float k = border ? kBorderScale : 1.0f;
            const float offsetX = border ? kBorderOffset * w : 0.0f;
            // The minimum widens only the quad. The pen moves by the unclamped width, so spacing
            // is unaffected, and an unknown tag gets a small quad with texture -1 and no pen step.
            const float width = std::max(w * scale.x, kMinQuadSide);
            const float height = std::max(h * scale.y, kMinQuadSide);
            // A picture 40 high at scale 1 starts 30 above the pen and ends 10 below it.
            const CVector2 origin = pen + right * (offsetX * scale.x) - down * (kTagAboveBaseline * h * scale.y);
            const CVector2 across = right * width, downwards = down * height;
            quads.push_back({origin.x, origin.y, across.x, across.y, downwards.x, downwards.y, texture, nullptr});
            pen += right * ((offsetX + w) * scale.x * k);
            // Steps over the whole tag, so none of its characters is drawn.
            i += static_cast<std::int32_t>(tag->GetTotalLength());
            continue;
        }
        const std::uint16_t code = CharCode(text[i]);
        ++i;
        if (code == '\n') {
            ++line;
            // Worked out from start, not from the pen, which brings the pen back to the line's
            // beginning as well as down.
            pen = start + down * (static_cast<float>(line) * scaledLine);
            continue;
        }
        // Without the character and without '#' there is nothing to draw.
        const SFontGlyph* glyph = GetGlyph(code);
        if (!glyph)
            continue;
        const float width = std::max(glyph->width * scale.x, kMinQuadSide);
        const float height = std::max(glyph->height * scale.y, kMinQuadSide);
        const CVector2 origin = pen + right * (glyph->offsetX * scale.x) - down * (glyph->offsetY * scale.y);
        const CVector2 across = right * width, downwards = down * height;
        quads.push_back(
            {origin.x, origin.y, across.x, across.y, downwards.x, downwards.y, GetTexture(glyph->page), glyph});
        pen += right * (glyph->advance * scale.x);
    }
    // Quads that share a texture become neighbours, and the stable sort keeps them in text order.
    // As an unsigned number -1 is the largest, so quads without a texture come last.
    std::stable_sort(quads.begin(), quads.end(), [](const SGlyphQuad& a, const SGlyphQuad& b) {
        return static_cast<std::uint32_t>(a.texture) < static_cast<std::uint32_t>(b.texture);
    });
}

void CFont::LayoutText(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                       const char16_t* text, std::int32_t length, CGlyphQuadArray& quads,
                       const CTextTagSpanMap& tags) const
{
    Layout(align, position, scale, rotation, text, length, quads, tags);
}

void CFont::LayoutText(std::int32_t align, const CVector2& position, const CVector2& scale, float rotation,
                       const char* text, std::int32_t length, CGlyphQuadArray& quads,
                       const CTextTagSpanMap& tags) const
{
    Layout(align, position, scale, rotation, text, length, quads, tags);
}

} // namespace Engine
