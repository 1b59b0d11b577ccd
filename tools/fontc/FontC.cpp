// fontc: rasterises a TrueType font with FreeType into glyph pages and writes
// the compiled ".fnt": the "FONT" resource (line height, glyph records, page
// count) followed by one compiled "TEXT" texture per page.

#include "core/StringUtils.h"
#include "core/files/Resource.h"
#include "engine/device/TextureFormat.h"
#include "engine/resources/RecordIo.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Engine::CRecordWriter;

// PackGlyphs keeps this gap at the page borders as well, so the largest glyph that a page of side
// 256 takes is 254 texels each way.
constexpr std::uint32_t kPadding = 1; // texels between glyphs, against filtering bleed

// The upper half of Windows-1252 from 0x80 to 0x9F; 0 where the code page has no character.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// One rendered character. RenderGlyphs fills in the code, bitmap and metrics, PackGlyphs the page
// and position, and BuildFontFile reads both. coverage holds width * height bytes, row after row
// without padding, and is empty for a character without a bitmap.
struct SGlyphBitmap {
    std::uint16_t code = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> coverage;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float advance = 0.0f;
    // Placement on the pages.
    std::uint32_t page = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: fontc <font.ttf> <output.fnt> [options]\n"
                 "options:\n"
                 "  --size N        pixel height of the em square (default 16)\n"
                 "  --page N        width and height of a glyph page, a power of two (default 256)\n"
                 "  --range A-B     character codes to include, decimal or 0x hex; repeatable\n"
                 "                  (default: printable ASCII and the rest of Windows-1252)\n"
                 "Characters the font lacks are left out; '#' must be present, it stands in\n"
                 "for every missing character at run time.\n");
}

// Returns 1 so that main can print the message and leave with a failing exit code in one
// statement.
int Error(const std::string& message)
{
    std::fprintf(stderr, "fontc: %s\n", message.c_str());
    return 1;
}

// Accepts a whole number from 0 to 0xFFFFFFFF and leaves value alone on failure. The minus sign is
// refused by hand because strtoull would take it and wrap the result.
bool ParseNumber(const std::string& text, std::uint32_t& value)
{
    if (text.empty() || text[0] == '-')
        return false;
    // strtoull reports overflow through errno and does not clear it on success, so it is reset
    // first. Base 0 takes the base from the prefix: 0x20 is 32, and 010 is octal, 8.
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// Reads A-B or a single code, which becomes a range of one. "0x20-0x7E" splits at position 4 into
// 32 and 126. Reversed ranges and codes above 0xFFFF fail, as a glyph record keeps its code in 16
// bits. On failure first may already be overwritten.
bool ParseRange(const std::string& text, std::uint32_t& first, std::uint32_t& last)
{
    // The search starts at 1 so that a leading minus stays in the first number, where ParseNumber
    // refuses it.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos)
        return ParseNumber(text, first) && (last = first, first <= 0xFFFF);
    return ParseNumber(text.substr(0, dash), first) && ParseNumber(text.substr(dash + 1), last) && first <= last &&
           last <= 0xFFFF;
}

// One page as a single-level A8R8G8B8 texture: white, alpha from coverage.
Bytes BuildPageTexture(const std::vector<unsigned char>& coverage, std::uint32_t side)
{
    Bytes payload;
    CRecordWriter writer(payload);
    writer.U32(Engine::TEXFMT_A8R8G8B8);
    writer.U32(side);
    writer.U32(side);
    writer.U32(0); // usage
    writer.U32(0); // address mode: clamp
    writer.U32(1); // minification: linear
    writer.U32(1); // magnification: linear
    writer.U32(1); // levels
    // Byte size of the single level: 256 * 256 * 4 = 262144, and 67108864 at the largest page main
    // allows, which still fits 32 bits. The loop below must append just as many bytes, so coverage
    // has to hold side * side entries.
    writer.U32(side * side * 4);
    writer.PadTo32(0);
    for (unsigned char alpha : coverage) {
        // Little-endian A8R8G8B8: blue, green, red, alpha.
        payload.insert(payload.end(), {0xFF, 0xFF, 0xFF, alpha});
    }
    writer.PadTo32(0);
    return payload;
}

// Gives 95 codes of printable ASCII, 27 from kCp1252High and 96 from 0xA0 up, 218 in all. They are
// not in ascending order, since 0x20AC comes before 0xA0; main sorts them.
std::vector<std::uint32_t> DefaultCodes()
{
    std::vector<std::uint32_t> codes;
    for (std::uint32_t c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    for (std::uint16_t c : kCp1252High)
        if (c)
            codes.push_back(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c)
        codes.push_back(c);
    return codes;
}

// Turns codes into glyph bitmaps. The face must have its pixel size set before the call. Codes are
// at most 0xFFFF, so the cast to 16 bits loses nothing. On a FreeType error it stops and leaves
// the glyphs made so far in the list.
bool RenderGlyphs(FT_Face face, const std::vector<std::uint32_t>& codes, std::vector<SGlyphBitmap>& glyphs,
                  std::string& error)
{
    for (std::uint32_t code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 means that the font has no glyph for the code. Such a code is skipped without an
        // error; the space is let through even then.
        if (index == 0 && code != ' ')
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            error = "cannot render character " + std::to_string(code);
            return false;
        }
        // The slot belongs to the face and is overwritten by the next FT_Load_Glyph, so bitmap and
        // metrics are copied out here.
        const FT_GlyphSlot slot = face->glyph;
        SGlyphBitmap glyph;
        glyph.code = static_cast<std::uint16_t>(code);
        glyph.width = slot->bitmap.width;
        glyph.height = slot->bitmap.rows;
        glyph.offsetX = static_cast<float>(slot->bitmap_left);
        // From the baseline up to the glyph's top, as the text layout places it.
        glyph.offsetY = static_cast<float>(slot->bitmap_top);
        // FreeType gives the advance in 26.6 fixed point: 576 becomes 9 pixels.
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        glyph.coverage.resize(std::size_t(glyph.width) * glyph.height);
        // Rows are pitch bytes apart in FreeType's buffer, which can differ from the width, so
        // they are copied one at a time.
        for (std::uint32_t row = 0; row < glyph.height; ++row) {
            const unsigned char* source = slot->bitmap.buffer + std::ptrdiff_t(row) * slot->bitmap.pitch;
            std::memcpy(glyph.coverage.data() + std::size_t(row) * glyph.width, source, glyph.width);
        }
        glyphs.push_back(std::move(glyph));
    }
    return true;
}

// Shelf packing, tallest first, into as many pages as it takes.
bool PackGlyphs(std::vector<SGlyphBitmap>& glyphs, std::uint32_t side, std::uint32_t& pageCount, std::string& error)
{
    // Pointers are sorted, not the glyphs, so the caller's order stays and the placement lands in
    // the caller's objects. Glyphs of equal height keep their order, so the same input gives the
    // same pages.
    std::vector<SGlyphBitmap*> order;
    for (auto& glyph : glyphs)
        order.push_back(&glyph);
    std::stable_sort(order.begin(), order.end(),
                     [](const SGlyphBitmap* a, const SGlyphBitmap* b) { return a->height > b->height; });
    std::uint32_t page = 0, x = kPadding, y = kPadding, shelf = 0;
    for (SGlyphBitmap* glyph : order) {
        // A glyph that passes this check fits an empty page, so the page break below needs no
        // second test.
        if (glyph->width + 2 * kPadding > side || glyph->height + 2 * kPadding > side) {
            error = "character " + std::to_string(glyph->code) + " does not fit on a page";
            return false;
        }
        // The shelf is full: the next one starts below its tallest glyph. After a shelf of height
        // 16 at y 1 that is 1 + 16 + 1 = 18.
        if (x + glyph->width + kPadding > side) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        // This comes after the shelf step, because only then is the y known that the glyph would
        // get.
        if (y + glyph->height + kPadding > side) {
            ++page;
            x = kPadding;
            y = kPadding;
            shelf = 0;
        }
        glyph->page = page;
        glyph->x = x;
        glyph->y = y;
        x += glyph->width + kPadding;
        shelf = std::max(shelf, glyph->height);
    }
    pageCount = glyphs.empty() ? 0 : page + 1;
    return true;
}

// PackGlyphs must have placed the glyphs before, since page, x and y go into the records and steer
// the copying into the pages.
Bytes BuildFontFile(const std::vector<SGlyphBitmap>& glyphs, float lineHeight, std::uint32_t side,
                    std::uint32_t pageCount)
{
    std::vector<const SGlyphBitmap*> byCode;
    for (const auto& glyph : glyphs)
        byCode.push_back(&glyph);
    std::sort(byCode.begin(), byCode.end(), [](auto a, auto b) { return a->code < b->code; });

    Bytes data;
    CRecordWriter writer(data);
    writer.F32(lineHeight);
    writer.U32(static_cast<std::uint32_t>(byCode.size()));
    const float texel = 1.0f / static_cast<float>(side);
    // A record takes 44 bytes: two 16-bit values, the page and nine floats. Texture coordinates
    // are the glyph's edges divided by the page side: 9 texels wide at x 1 on a page of 256 spans
    // 1/256 to 10/256.
    for (const SGlyphBitmap* glyph : byCode) {
        writer.U16(glyph->code);
        writer.U16(0);
        writer.U32(glyph->page);
        writer.F32(static_cast<float>(glyph->width));
        writer.F32(static_cast<float>(glyph->height));
        writer.F32(static_cast<float>(glyph->x) * texel);
        writer.F32(static_cast<float>(glyph->y) * texel);
        writer.F32(static_cast<float>(glyph->x + glyph->width) * texel);
        writer.F32(static_cast<float>(glyph->y + glyph->height) * texel);
        writer.F32(glyph->offsetX);
        writer.F32(glyph->offsetY);
        writer.F32(glyph->advance);
    }
    writer.U32(pageCount);

    Bytes file;
    Engine::AppendResource(file, kResourceFont, data);
    for (std::uint32_t page = 0; page < pageCount; ++page) {
        // A page starts at coverage 0, so padding and unused space stay transparent.
        std::vector<unsigned char> coverage(std::size_t(side) * side, 0);
        for (const auto& glyph : glyphs) {
            if (glyph.page != page)
                continue;
            for (std::uint32_t row = 0; row < glyph.height; ++row)
                std::memcpy(coverage.data() + std::size_t(glyph.y + row) * side + glyph.x,
                            glyph.coverage.data() + std::size_t(row) * glyph.width, glyph.width);
        }
        Engine::AppendResource(file, kResourceTexture2D, BuildPageTexture(coverage, side));
    }
    return file;
}

} // namespace

// Reads the options, then renders, packs and writes. The output is written only after all earlier
// steps have succeeded.
int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::uint32_t pixelSize = 16;
    std::uint32_t side = 256;
    std::vector<std::uint32_t> codes;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Taken before the ++i in the branches below; without it, a trailing --size would hand the
        // null pointer at argv[argc] to ParseNumber.
        const bool hasValue = i + 1 < argc;
        if (argument == "--size") {
            if (!hasValue || !ParseNumber(argv[++i], pixelSize) || pixelSize == 0 || pixelSize > 512)
                return Error("--size needs a number from 1 to 512");
        } else if (argument == "--page") {
            if (!hasValue || !ParseNumber(argv[++i], side) || side < 16 || side > 4096 || (side & (side - 1)) != 0)
                return Error("--page needs a power of two from 16 to 4096");
        } else if (argument == "--range") {
            std::uint32_t first = 0, last = 0;
            if (!hasValue || !ParseRange(argv[++i], first, last))
                return Error("--range needs A-B with codes up to 0xFFFF");
            for (std::uint32_t c = first; c <= last; ++c)
                codes.push_back(c);
        } else if (argument == "-h" || argument == "--help") {
            PrintUsage();
            return 0;
        } else if (argument.size() > 1 && argument[0] == '-') {
            PrintUsage();
            return Error("unknown option " + argument);
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2) {
        PrintUsage();
        return 1;
    }
    // Ranges replace the default set instead of adding to it, so they must cover '#' (0x23)
    // themselves: --range 0x41-0x5A alone ends in the error about '#' below.
    if (codes.empty())
        codes = DefaultCodes();
    // unique drops only neighbours, hence the sort. Overlapping ranges such as 65-70 and 68-72
    // would otherwise give two records for 68.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return Error("cannot start FreeType");
    FT_Face face = nullptr;
    if (FT_New_Face(library, positional[0].c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return Error("cannot open font " + positional[0]);
    }
    std::string error;
    std::vector<SGlyphBitmap> glyphs;
    std::uint32_t pageCount = 0;
    // Width 0 tells FreeType to use the height for both.
    bool ok = FT_Set_Pixel_Sizes(face, 0, pixelSize) == 0;
    if (!ok)
        error = "the font has no size " + std::to_string(pixelSize);
    ok = ok && RenderGlyphs(face, codes, glyphs, error);
    // Must be read before FT_Done_Face frees the size object. ok is looked at only after both
    // FreeType objects are released, so success and failure share one cleanup.
    const float lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return Error(error);
    if (std::none_of(glyphs.begin(), glyphs.end(), [](const SGlyphBitmap& g) { return g.code == '#'; }))
        return Error("the character set has no '#'");
    if (!PackGlyphs(glyphs, side, pageCount, error))
        return Error(error);
    if (!Engine::WriteWholeFile(positional[1], BuildFontFile(glyphs, lineHeight, side, pageCount)))
        return Error("cannot write " + positional[1]);
    return 0;
}
