// Fuzzes the pack archive reader: mounting and reading every entry whole.
// The header's data version is forced to the expected one (a wrong version
// only shows a message), and every other input also gets a valid magic,
// format and table CRC, so that the entry checks and the reads are reached.

#include "core/StringUtils.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "core/files/PackedFile.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string ScratchPath()
{
    char pattern[] = "/tmp/fjt-fuzz-pack-XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor < 0)
        std::abort();
    close(descriptor);
    return pattern;
}

void FixTable(std::vector<unsigned char>& bytes)
{
    std::memcpy(bytes.data(), kPackMagicBytes, 4);
    WriteBigEndian32(bytes.data() + 4, kPackFormatVersion);
    const std::uint64_t count = ReadBigEndian32(bytes.data() + 12);
    const std::uint64_t tableBytes = count * kPackEntryBytes;
    if (bytes.size() < kPackHeaderBytes + tableBytes + kPackTrailerBytes)
        return;
    const std::size_t tableStart = static_cast<std::size_t>(bytes.size() - kPackTrailerBytes - tableBytes);
    std::vector<SPackEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const unsigned char* record = bytes.data() + tableStart + i * kPackEntryBytes;
        std::memcpy(entries[i].path, record, kPackPathBytes);
        entries[i].size = ReadBigEndian32(record + 256);
        entries[i].storedSize = ReadBigEndian32(record + 260);
        entries[i].offset = ReadBigEndian32(record + 264);
        entries[i].compression = ReadBigEndian32(record + 268);
    }
    WriteBigEndian32(bytes.data() + bytes.size() - kPackTrailerBytes, PackTableCrc(entries, kCrc32Start));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = ScratchPath();
    static CFileSystem fileSystem;
    Platform::SetMessageBoxHeadless(true);
    if (size < 1)
        return 0;
    const bool fix = (data[0] & 1) == 0;
    std::vector<unsigned char> bytes(data + 1, data + size);
    if (bytes.size() >= kPackHeaderBytes) {
        WriteBigEndian32(bytes.data() + 8, CFileSystem::kDataVersion);
        if (fix)
            FixTable(bytes);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    CPackArchive archive(&fileSystem);
    if (!archive.Open(path.c_str(), CFileSystem::kDataVersion))
        return 0;
    static unsigned char buffer[65536];
    for (std::uint32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const SPackEntry* entry = archive.GetEntry(static_cast<std::int32_t>(i));
        std::unique_ptr<IFile> packed(archive.OpenFile(entry->path));
        if (!packed)
            continue;
        // Bounded: a small stream may claim a huge size.
        std::uint64_t total = 0;
        for (int step = 0; step < 64; ++step) {
            const std::uint32_t got = packed->Read(buffer, (step & 1) ? 1 : sizeof buffer);
            total += got;
            if (got == 0 || packed->Tell() > packed->GetSize() || total > packed->GetSize())
                break;
        }
        if (packed->Tell() > packed->GetSize())
            std::abort();
        packed->Rewind();
        packed->Read(buffer, 7);
    }
    return 0;
}
