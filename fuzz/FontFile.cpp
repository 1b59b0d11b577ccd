// Fuzzes the font load: the glyph table, the page count and the page textures
// that follow in the same file. With the first byte odd, the rest is the font
// data behind a valid "FONT" header and a valid 4 x 4 page texture follows.

#include "core/files/MemoryFile.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFile.h"
#include "engine/resources/Font.h"
#include "engine/resources/RecordIo.h"
#include "engine/resources/TextureManager.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "fuzz/RecordingRasterizer.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> file;
    if (data[0] & 1) {
        Engine::AppendResource(file, kResourceFont, std::vector<std::uint8_t>(data + 1, data + size));
        std::vector<std::uint8_t> page;
        Engine::CRecordWriter writer(page);
        for (std::uint32_t word : {6u, 4u, 4u, 0u, 0u, 1u, 1u, 1u, 64u})
            writer.U32(word);
        writer.PadTo32(0);
        writer.Zero(64);
        Engine::AppendResource(file, kResourceTexture2D, page);
    } else {
        file.assign(data + 1, data + size);
    }
    CMemoryFile memory(file.data(), static_cast<std::uint32_t>(file.size()));

    static Engine::CRasterizer* rasterizer = FuzzSupport::StartRecordingRasterizer();
    Engine::CTextureManager* textures = rasterizer->GetTextureManager();
    const std::size_t texturesBefore = textures->GetTableSize();
    {
        Engine::CFont font(rasterizer, rasterizer->GetFontManager(), 0);
        font.SetName("Fonts/Fuzz.fnt");
        if (font.LoadFromFile(&memory)) {
            // Each page is a whole compiled texture of the file.
            if (std::uint64_t(font.GetPageCount()) * Engine::kMinTextureFileBytes > file.size())
                __builtin_trap();
            for (std::uint32_t code = 0; code < 0x100; ++code) {
                const Engine::SFontGlyph* glyph = font.GetGlyph(static_cast<std::uint16_t>(code));
                // Every glyph the font gives lies on one of its pages.
                if (glyph && glyph->page >= font.GetPageCount())
                    __builtin_trap();
                font.GetCharTexture(static_cast<std::uint16_t>(code));
            }
        }
    }
    // The font gave back every page it loaded.
    for (std::size_t handle = texturesBefore; handle < textures->GetTableSize(); ++handle)
        if (textures->GetSlotResource(handle))
            __builtin_trap();
    static_cast<Platform::Gfx::CRecordingDevice*>(rasterizer->GetDevice())->ClearCalls();
    return 0;
}
