// Fuzzes the compiled-resource load: header check, data size against the
// bytes present, and a parse that walks the memory stream by the data itself.

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/MemoryFile.h"
#include "core/files/Resource.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {


class CFuzzResource : public IResource {
public:
    explicit CFuzzResource(std::int32_t kind) : kind(kind) {}
    std::int32_t GetKind() const override { return kind; }
    bool Parse() override
    {
        IStreamIn* stream = GetStream();
        if (!stream)
            std::abort();
        unsigned char scratch[64];
        for (int step = 0; step < 32 && !stream->AtEnd(); ++step) {
            std::uint32_t got = 0;
            unsigned char op = 0;
            stream->Read(&op, 1, &got);
            std::int32_t offset = 0;
            stream->Read(&offset, sizeof offset, &got);
            switch (op % 4) {
            case 0: stream->Seek(op % 3, offset); break;
            case 1: stream->AlignTo32(); break;
            case 2: stream->Read(scratch, static_cast<std::uint32_t>(offset) % sizeof scratch, &got); break;
            default: break;
            }
            if (stream->Tell() > stream->Size())
                std::abort();
            if (!stream->AtEnd())
                volatileSink = *stream->CurrentPointer(); // must be a readable byte
        }
        return (GetDataSize() & 1) == 0;
    }

    volatile unsigned char volatileSink = 0;

private:
    std::int32_t kind;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 0xFFFFFF)
        return 0;
    // The first byte picks the kind; a valid magic, tag and version are put in
    // place for odd values so that the data path is reached.
    const std::int32_t kind = data[0] % kResourceKindCount;
    std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(size));
    std::memcpy(copy, data + 1, size - 1);
    const std::uint32_t length = static_cast<std::uint32_t>(size - 1);
    if ((data[0] & 0x80) && length >= kResourceHeaderBytes) {
        std::memcpy(copy, "RSRC", 4);
        std::memcpy(copy + 4, GetResourceKindTag(kind), 4);
        WriteLittleEndian32(copy + 8, GetResourceKindVersion(kind));
    }
    IsResourceHeaderValid(length >= kResourceHeaderBytes ? copy : nullptr, kind);
    CMemoryFile file(copy, length);
    auto* resource = new CFuzzResource(kind);
    const bool loaded = resource->LoadFromFile(&file);
    if (loaded != resource->IsLoaded() || (!loaded && resource->GetData()))
        std::abort();
    if (loaded && resource->GetDataSize() > length - kResourceHeaderBytes)
        std::abort();
    resource->Release();
    std::free(copy);
    return 0;
}
