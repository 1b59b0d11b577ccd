#pragma once
// Fixtures of the font tests: compiled fonts written in memory or by fontc,
// and the texture manager on the recording device that holds their pages.

#include "engine/resources/Font.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/RecordIo.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/Files.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FontTest {

using Bytes = std::vector<unsigned char>;

struct SGlyphSpec {
    std::uint16_t code;
    std::uint32_t page;
    float advance;
};

// A compiled 4 x 4 A8R8G8B8 texture of one level; a wrong level size makes
// a complete resource that the texture reader refuses.
inline void AppendPageTexture(Bytes& file, std::uint32_t levelSize = 64)
{
    Bytes payload;
    Engine::CRecordWriter writer(payload);
    for (std::uint32_t word : {6u, 4u, 4u, 0u, 0u, 1u, 1u, 1u, levelSize})
        writer.U32(word);
    writer.PadTo32(0);
    writer.Zero(64);
    Engine::AppendResource(file, kResourceTexture2D, payload);
}

// The font resource with the glyphs in the given order, then pagesInFile page textures.
inline Bytes MakeFontFile(const std::vector<SGlyphSpec>& glyphs, std::uint32_t pageCount, std::uint32_t pagesInFile,
                          float lineHeight = 18.0f)
{
    Bytes data;
    Engine::CRecordWriter writer(data);
    writer.F32(lineHeight);
    writer.U32(static_cast<std::uint32_t>(glyphs.size()));
    for (const SGlyphSpec& glyph : glyphs) {
        writer.U16(glyph.code);
        writer.U16(0);
        writer.U32(glyph.page);
        for (float value : {8.0f, 12.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 2.0f, glyph.advance})
            writer.F32(value);
    }
    writer.U32(pageCount);
    Bytes file;
    Engine::AppendResource(file, kResourceFont, data);
    for (std::uint32_t i = 0; i < pagesInFile; ++i)
        AppendPageTexture(file);
    return file;
}

inline int RunTool(const std::string& tool, const std::string& arguments)
{
    return TestSupport::RunTool(tool, arguments);
}

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The rasterizer with its managers on the recording device (or another
// device layer set in factory before SetUp), over packs in the scratch root.
class FontFixture : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start(false, startMode));
        fonts = rasterizer->GetFontManager();
        ASSERT_NE(fonts, nullptr);
    }
    void TearDown() override
    {
        if (fonts)
            TexturesTest::ReleaseAll(*fonts);
        fonts = nullptr;
        TextureManagerFixture::TearDown();
    }
    // Writes one pack with the files and starts the font manager again over it.
    void StartFonts(const std::vector<std::pair<std::string, std::string>>& files)
    {
        if (!files.empty())
            WritePack(files);
        TexturesTest::ReleaseAll(*fonts);
        fonts->Shutdown();
        fontsReady = fonts->Init();
    }
    Engine::CFont* Font(std::int32_t handle) { return fonts->GetResource(handle); }

    ::SDisplayMode startMode = ::SDisplayMode(1280, 720, 11);
    Engine::CFontManager* fonts = nullptr;
    bool fontsReady = false;
};

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace FontTest
