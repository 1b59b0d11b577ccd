// Fuzzes the font load: the glyph table, the page count and the page textures
// that follow in the same file. With the first byte odd, the rest is the font
// data behind a valid "FONT" header and a valid 4 x 4 page texture follows.

#include "core/files/File.h"
#include "engine/device/TextureStandins.h"
#include "engine/resources/Font.h"
#include "engine/resources/RecordIo.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/RecordingDevice.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class CMemoryFile : public IFile {
public:
    explicit CMemoryFile(std::vector<std::uint8_t> bytes) : IFile(nullptr), bytes(std::move(bytes)) {}
    bool Open(const char*) override { return true; }
    void Close() override {}
    const char* GetName() const override { return "fuzz.fnt"; }
    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(bytes.size()); }
    std::uint32_t Read(void* buffer, std::uint32_t count) override
    {
        const std::uint32_t left = GetSize() - position;
        const std::uint32_t copied = count < left ? count : left;
        if (copied)
            std::memcpy(buffer, bytes.data() + position, copied);
        position += copied;
        return copied;
    }
    std::uint32_t Tell() const override { return position; }
    void Rewind() override { position = 0; }

private:
    std::vector<std::uint8_t> bytes;
    std::uint32_t position = 0;
};

} // namespace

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
    CMemoryFile memory(std::move(file));

    Platform::Gfx::CRecordingDevice device(Platform::Gfx::SPresentParams{}, Platform::Gfx::GetRecordingDefaultCaps());
    Engine::CRasterizer rasterizer(&device);
    Engine::CTextureManager textures(&rasterizer);
    rasterizer.SetTextureManager(&textures);
    Engine::SetRasterizerStandin(&rasterizer);
    {
        Engine::CFont font(&rasterizer, nullptr, 0);
        font.SetName("Fonts/Fuzz.fnt");
        if (font.LoadFromFile(&memory)) {
            for (std::uint32_t code = 0; code < 0x100; ++code) {
                const Engine::SFontGlyph* glyph = font.GetGlyph(static_cast<std::uint16_t>(code));
                // Every glyph the font gives lies on one of its pages.
                if (glyph && glyph->page >= font.GetPageCount())
                    __builtin_trap();
                font.GetCharTexture(static_cast<std::uint16_t>(code));
            }
        }
    }
    for (std::size_t handle = 0; handle < textures.GetTableSize(); ++handle)
        while (textures.GetSlotResource(handle))
            textures.Release(static_cast<std::int32_t>(handle));
    Engine::SetRasterizerStandin(nullptr);
    return 0;
}
