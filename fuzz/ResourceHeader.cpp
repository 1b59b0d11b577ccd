// Fuzzes the compiled-resource load: header check, data size against the
// bytes present, and a parse that walks the memory stream by the data itself.

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/Resource.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// An IFile over the fuzzer's bytes.
class CMemoryFile : public IFile {
public:
    CMemoryFile(const std::uint8_t* data, std::uint32_t size) : IFile(nullptr), data(data), size(size) {}
    bool Open(const char*) override { return true; }
    void Close() override {}
    const char* GetName() const override { return "fuzz"; }
    std::uint32_t GetSize() const override { return size; }
    std::uint32_t Read(void* buffer, std::uint32_t count) override
    {
        const std::uint32_t left = size - position;
        const std::uint32_t copied = count < left ? count : left;
        if (copied)
            std::memcpy(buffer, data + position, copied);
        position += copied;
        return copied;
    }
    std::uint32_t Tell() const override { return position; }
    void Rewind() override { position = 0; }

private:
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t position = 0;
};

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
