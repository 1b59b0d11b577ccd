// Fuzzes the compiled-texture load: the fuzzer's bytes are the payload after a
// valid "TEXT" header, read into a 2D texture or a cube on the recording device.

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/Resource.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFile.h"
#include "engine/device/TextureStandins.h"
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
    const char* GetName() const override { return "fuzz.tex"; }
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
    if (size < 1 || size > (1u << 24))
        return 0;
    const bool cube = (data[0] & 1) != 0;
    const std::uint8_t* payload = data + 1;
    const std::size_t payloadSize = size - 1;

    Engine::STextureFileInfo info;
    if (Engine::ParseTextureFile(payload, payloadSize, cube, info)) {
        // Every level the layout names lies inside the payload.
        for (std::uint32_t face = 0; face < info.faceCount; ++face)
            for (std::uint32_t level = 0; level < info.levelCount; ++level)
                if (info.GetLevelOffset(face, level) + info.levelSizes[level] > payloadSize)
                    __builtin_trap();
    }

    std::vector<std::uint8_t> file(kResourceHeaderBytes, 0);
    std::memcpy(file.data(), "RSRC", 4);
    std::memcpy(file.data() + 4, GetResourceKindTag(kResourceTexture2D), 4);
    WriteLittleEndian32(file.data() + 8, GetResourceKindVersion(kResourceTexture2D));
    WriteLittleEndian32(file.data() + 12, static_cast<std::uint32_t>(payloadSize));
    file.insert(file.end(), payload, payload + payloadSize);
    CMemoryFile memory(std::move(file));

    Platform::Gfx::CRecordingDevice device(Platform::Gfx::SPresentParams{}, Platform::Gfx::GetRecordingDefaultCaps());
    Engine::CRasterizer rasterizer(&device);
    rasterizer.SetCapabilities(false, (data[0] & 2) != 0);
    Engine::CTextureManager textures(&rasterizer);
    if (cube) {
        Engine::CTextureCube texture(&rasterizer, &textures, 0);
        texture.LoadCompiled("fuzz.tex", &memory);
    } else {
        Engine::CTexture2D texture(&rasterizer, &textures, 0);
        texture.LoadCompiled("fuzz.tex", &memory);
    }
    return 0;
}
