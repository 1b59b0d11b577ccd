/*
 * Gives the 2D tests a rasterizer with known content and a way to look at what they queued.
 * CDraw2DFixture::SetUp packs the made font, two tag textures and the shaders, then acquires the
 * font. A test then draws through primitives and hands it to Records, which walks the raw bytes
 * back into headers and payload pointers. The glyph metrics, page numbers and tag names are shared
 * with the tests' expected positions and draw counts, so a change to them shifts those numbers.
 */
#pragma once
// Fixtures of the 2D tests: a small font made in memory with chosen glyph
// metrics, tag pictures compiled by texc, the shipped 2D shaders in a pack,
// and a reader of the command buffer's records.

#include "engine/draw2d/Commands2D.h"
#include "engine/draw2d/Primitives2D.h"
#include "tests/engine/fonts/FontTestUtil.h"
#include "tests/support/Files.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Draw2DTest {

using Bytes = std::vector<unsigned char>;

struct SGlyph {
    std::uint16_t code;
    std::uint32_t page;
    float width, height;
    float left, top, right, bottom;
    float offsetX, offsetY, advance;
};

// The font resource, then pageCount 4 x 4 page textures.
inline Bytes MakeFont(const std::vector<SGlyph>& glyphs, std::uint32_t pageCount, float lineHeight)
{
    // Fields go out one by one in the order the font is read: two bytes of code, two zero bytes,
    // the page, then nine floats, which makes 44 bytes a glyph. Pages count from 0, and nothing
    // here checks them against pageCount.
    Bytes data;
    Engine::CRecordWriter writer(data);
    writer.F32(lineHeight);
    writer.U32(static_cast<std::uint32_t>(glyphs.size()));
    for (const SGlyph& glyph : glyphs) {
        writer.U16(glyph.code);
        writer.U16(0);
        writer.U32(glyph.page);
        for (float value : {glyph.width, glyph.height, glyph.left, glyph.top, glyph.right, glyph.bottom,
                            glyph.offsetX, glyph.offsetY, glyph.advance})
            writer.F32(value);
    }
    writer.U32(pageCount);
    Bytes file;
    Engine::AppendResource(file, kResourceFont, data);
    for (std::uint32_t i = 0; i < pageCount; ++i)
        FontTest::AppendPageTexture(file);
    return file;
}

// Line height 20; 'B' and '#' on page 1, the rest on page 0.
inline std::vector<SGlyph> SmallFontGlyphs()
{
    // Characters without an entry, such as '%' or 'K', are drawn as '#', so they land on page 1.
    // The tests use this to tell a tag drawn as plain characters from one drawn as a picture.
    return {
        {'A', 0, 8, 10, 0.0f, 0.0f, 0.5f, 0.5f, 1, 9, 10},
        {'B', 1, 6, 10, 0.5f, 0.0f, 1.0f, 0.5f, 0, 9, 8},
        {'C', 0, 7, 12, 0.5f, 0.5f, 1.0f, 1.0f, 2, 11, 9},
        {'x', 0, 5, 5, 0.0f, 0.5f, 0.5f, 1.0f, 0, 5, 6},
        {'y', 0, 5, 7, 0.0f, 0.5f, 0.5f, 1.0f, 0, 5, 6},
        {' ', 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 4},
        {'<', 0, 3, 5, 0.0f, 0.0f, 0.5f, 0.5f, 0, 5, 3},
        {'>', 0, 3, 5, 0.0f, 0.0f, 0.5f, 0.5f, 0, 5, 3},
        {'#', 1, 9, 9, 0.0f, 0.5f, 0.5f, 1.0f, 0, 9, 11},
    };
}

// The files of the 2D pass's shaders as the content ships them.
inline std::vector<std::pair<std::string, std::string>> ShaderFiles()
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"VColor.vs", "VColor.ps", "VColorTexture.vs", "VColorTexture.ps",
                             "VColorTextureAlpha.ps", "VColorTextureAlphaAsColor.ps"})
        files.emplace_back(std::string("Shaders/") + name,
                           TestSupport::ReadFile(std::string(FJT_SOURCE_DIR) + "/data/Shaders/" + name));
    return files;
}

struct SRecord {
    Engine::S2DCommandHeader header;
    // Points into the command buffer itself, so read it before the commands are released or
    // overwritten.
    const std::uint8_t* payload;
};

inline std::vector<SRecord> Records(const Engine::CPrimitives2D& buffer)
{
    std::vector<SRecord> records;
    const std::uint8_t* at = buffer.GetBufferStart();
    const std::uint8_t* end = at + buffer.GetUsedBytes();
    // The start is null once the buffers are released, which gives an empty list.
    while (at && at + Engine::k2DHeaderBytes <= end) {
        const Engine::S2DCommandHeader header = Engine::Read2DHeader(at);
        records.push_back({header, at + Engine::k2DHeaderBytes});
        // header.size counts the payload alone, so the step adds the header: a line with 24
        // payload bytes is 32 bytes long. A record without payload still moves on by its header.
        at += Engine::k2DHeaderBytes + header.size;
    }
    return records;
}

// The rasterizer with the small font "Fonts/Small.fnt" and two tags: "KEY"
// (8 x 4, no border) and "GEM" (10 x 10, with a border).
class CDraw2DFixture : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so it has to be asked for
        // here.
        if (HasFatalFailure())
            return;
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);
        ASSERT_TRUE(primitives->IsReady());
        const Bytes key = TexturesTest::CompileTexture(scratch, TexturesTest::MakeSolidTga(8, 4, 0xFFFF0000u),
                                                       "--no-mipmaps --clamp");
        const Bytes gem = TexturesTest::CompileTexture(scratch, TexturesTest::MakeSolidTga(10, 10, 0xFF00FF00u),
                                                       "--no-mipmaps --clamp");
        ASSERT_FALSE(key.empty());
        ASSERT_FALSE(gem.empty());
        std::vector<std::pair<std::string, std::string>> files = {
            {"Fonts/Small.fnt", FontTest::AsText(MakeFont(SmallFontGlyphs(), 2, 20.0f))},
            {"Textures/Key.tex", FontTest::AsText(key)},
            {"Textures/Gem.tex", FontTest::AsText(gem)},
            {"TextTags.def", "{\n *TAG \"KEY\"\n *SPRITE \"Textures/Key.tex\"\n *USE_BORDER 0\n}\n"
                             "{\n *TAG \"GEM\"\n *SPRITE \"Textures/Gem.tex\"\n *USE_BORDER 1\n}\n"}};
        for (auto& shader : ShaderFiles())
            files.push_back(std::move(shader));
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        font = fonts->Acquire("Fonts/Small.fnt");
        ASSERT_NE(font, -1);
    }
    void TearDown() override
    {
        // Queued commands hold references to fonts and textures, so they are released before the
        // base fixture takes its part down. The pointer is still null if SetUp stopped early.
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    Engine::CFont& Font() { return *fonts->GetResource(font); }

    Engine::CPrimitives2D* primitives = nullptr;
    std::int32_t font = -1;
};

} // namespace Draw2DTest
