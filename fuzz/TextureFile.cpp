// Fuzzes the compiled-texture load: the fuzzer's bytes are the payload after a
// valid "TEXT" header, read into a 2D texture or a cube on the recording device
// (which restricts non-power-of-two sizes, so both upload paths run).

#include "core/StringUtils.h"
#include "core/files/MemoryFile.h"
#include "core/files/Resource.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFile.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/TextureManager.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "fuzz/RecordingRasterizer.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 24))
        return 0;
    const bool cube = (data[0] & 1) != 0;
    const std::uint8_t* payload = data + 1;
    const std::size_t payloadSize = size - 1;

    Engine::STextureFileInfo info;
    if (Engine::ParseTextureFile(payload, payloadSize, cube, info)) {
        // At least one level, and every level the layout names lies inside the payload.
        if (info.levelCount == 0 || (info.usage & ~Engine::kTextureFileUsageBits) != 0)
            __builtin_trap();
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
    CMemoryFile memory(file.data(), static_cast<std::uint32_t>(file.size()));

    static Engine::CRasterizer* rasterizer = FuzzSupport::StartRecordingRasterizer();
    Engine::CTextureManager* textures = rasterizer->GetTextureManager();
    if (cube) {
        Engine::CTextureCube texture(rasterizer, textures, 0);
        texture.LoadCompiled("fuzz.tex", &memory);
    } else {
        Engine::CTexture2D texture(rasterizer, textures, 0);
        texture.LoadCompiled("fuzz.tex", &memory);
    }
    // The recording device keeps every call; drop them between inputs.
    static_cast<Platform::Gfx::CRecordingDevice*>(rasterizer->GetDevice())->ClearCalls();
    return 0;
}
