// Fuzzes the compiled vertex and index buffer loads ("VTXB", "IDXB"): the
// resource header, the payload's counts and sizes against the bytes present,
// and the widening of byte indices, on the recording device.

#include "core/StringUtils.h"
#include "core/files/MemoryFile.h"
#include "core/files/Resource.h"
#include "engine/device/Buffers.h"
#include "engine/device/RasterizerStateCache.h"
#include "platform/gfx/RecordingDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Gfx = Platform::Gfx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    Gfx::SPresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    Gfx::CRecordingDevice device(params, Gfx::GetRecordingDefaultCaps());
    Engine::CRasterizerStateCache cache;
    cache.SetDevice(&device);

    // Random bytes rarely make a valid header; stamp one on most inputs so
    // the payload checks behind it get exercised.
    std::vector<std::uint8_t> bytes(data, data + size);
    const bool stamp = size > kResourceHeaderBytes && (data[0] & 0x80) == 0;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    for (const std::int32_t kind : {kResourceVertexBuffer, kResourceIndexBuffer}) {
        if (stamp) {
            std::memcpy(bytes.data(), "RSRC", 4);
            std::memcpy(bytes.data() + 4, GetResourceKindTag(kind), 4);
            WriteLittleEndian32(bytes.data() + 8, GetResourceKindVersion(kind));
        }
        CMemoryFile file(bytes.data(), length);
        if (kind == kResourceVertexBuffer) {
            if (Engine::CVertexBuffer* buffer = cache.CreateVertexBufferFromFile(&file))
                buffer->Release();
        } else if (Engine::CIndexBuffer* buffer = cache.CreateIndexBufferFromFile(&file)) {
            buffer->Release();
        }
    }
    cache.UnbindAll();
    cache.DeleteDeclarations();
    return 0;
}
