// Fuzzes the pack archive reader: mounting and reading every entry whole.
// The first byte picks how the input becomes an archive: as raw bytes (with
// the data version forced, since a wrong one only shows a message), as raw
// bytes with a valid magic, format and table CRC put in, or as a recipe for a
// well-formed archive of stored and zlib entries that a few flips then damage.

#include "core/StringUtils.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "core/files/PackedFile.h"
#include "platform/MessageBox.h"

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// An in-memory file, opened again by path through /proc.
int scratchDescriptor = -1;

// Sets scratchDescriptor as a side effect, so it must run before anything is written. The
// descriptor stays open for the whole process, because the returned path leads to the file only
// while it is.
std::string ScratchPath()
{
    scratchDescriptor = memfd_create("fuzz-pack", 0);
    if (scratchDescriptor < 0)
        std::abort();
    return "/proc/self/fd/" + std::to_string(scratchDescriptor);
}

// Reading never fails: past the end, Byte gives 0 and Take gives fewer bytes, so a recipe of any
// length builds an archive. It only points into the input, which must outlive it.
class CRecipe {
public:
    CRecipe(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    std::uint8_t Byte() { return position < size ? data[position++] : 0; }
    const std::uint8_t* Take(std::size_t count, std::size_t& taken)
    {
        // position never exceeds size, so the subtraction cannot wrap. Callers must go by taken
        // and not by count; at the end the pointer comes back with nothing readable behind it.
        taken = std::min(count, size - position);
        const std::uint8_t* at = data + position;
        position += taken;
        return at;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Lays out the header, the contents, the entry table and the CRC trailer in that order, then
// applies the damage. The header is reserved first and filled in later.
std::vector<unsigned char> BuildFromRecipe(const std::uint8_t* data, std::size_t size)
{
    CRecipe recipe(data, size);
    const unsigned count = 1 + recipe.Byte() % 4;
    std::vector<unsigned char> bytes(kPackHeaderBytes, 0);
    std::vector<SPackEntry> entries(count);
    for (SPackEntry& entry : entries) {
        std::memset(entry.path, 0, sizeof entry.path);
        std::size_t taken = 0;
        // The length byte is read before the name, giving 1 to 12 characters. Names hold only
        // letters and stay terminated by the zeros set above. Two entries may share a name, since
        // bytes 0 and 26 both become 'a'.
        const std::uint8_t* name = recipe.Take(1 + recipe.Byte() % 12, taken);
        for (std::size_t i = 0; i < taken; ++i)
            entry.path[i] = static_cast<char>('a' + name[i] % 26);
        // Lengths go in steps of 16 up to 4080, cut short when the recipe runs out.
        const std::size_t wanted = recipe.Byte() * 16u;
        const std::uint8_t* content = recipe.Take(wanted, taken);
        std::vector<unsigned char> stored(content, content + taken);
        entry.size = static_cast<std::uint32_t>(taken);
        entry.compression = kPackStored;
        if (recipe.Byte() & 1) {
            // bound goes in as the capacity and comes out as the packed length. If packing fails,
            // the entry simply stays stored.
            uLongf bound = compressBound(static_cast<uLong>(taken));
            std::vector<unsigned char> packed(bound);
            if (compress2(packed.data(), &bound, content, static_cast<uLong>(taken), 6) == Z_OK) {
                packed.resize(bound);
                stored = packed;
                entry.compression = kPackZlib;
            }
        }
        entry.offset = static_cast<std::uint32_t>(bytes.size());
        // Taken before the padding is added, so it counts the stored bytes alone, while size above
        // keeps the unpacked length.
        entry.storedSize = static_cast<std::uint32_t>(stored.size());
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        // Pads with zeros to the next multiple of 32: 70 bytes become 96, and 96 stay 96.
        bytes.resize((bytes.size() + 31) & ~std::size_t{31}, 0);
    }
    std::memcpy(bytes.data(), kPackMagicBytes, 4);
    WriteBigEndian32(bytes.data() + 4, kPackFormatVersion);
    WriteBigEndian32(bytes.data() + 8, CFileSystem::kDataVersion);
    WriteBigEndian32(bytes.data() + 12, count);
    // The table can only follow the contents, as each offset is known once its data is placed.
    // Numbers are big-endian and sit behind the path field.
    for (const SPackEntry& entry : entries) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kPackEntryBytes, 0);
        std::memcpy(bytes.data() + at, entry.path, kPackPathBytes);
        WriteBigEndian32(bytes.data() + at + 256, entry.size);
        WriteBigEndian32(bytes.data() + at + 260, entry.storedSize);
        WriteBigEndian32(bytes.data() + at + 264, entry.offset);
        WriteBigEndian32(bytes.data() + at + 268, entry.compression);
    }
    bytes.resize(bytes.size() + kPackTrailerBytes, 0);
    // Computed before the flips, so damage to the table is left for the reader to notice.
    WriteBigEndian32(bytes.data() + bytes.size() - kPackTrailerBytes, PackTableCrc(entries, kCrc32Start));
    // The rest of the recipe flips bytes: (position high, position low, mask).
    for (;;) {
        // The three bytes are separate declarations, which fixes the order they are read in. An
        // exhausted recipe yields mask 0, so the loop always ends.
        const unsigned high = recipe.Byte(), low = recipe.Byte(), mask = recipe.Byte();
        if (mask == 0)
            break;
        // The modulo keeps any position inside the archive: high 1 and low 5 make 261, which in a
        // 200-byte archive hits byte 61.
        bytes[((high << 8) | low) % bytes.size()] ^= static_cast<unsigned char>(mask);
    }
    return bytes;
}

// Needs at least kPackHeaderBytes bytes, which the caller checks. It repairs the magic, format and
// table CRC but leaves the entry fields as the input gave them, so odd offsets and sizes get past
// the CRC.
void FixTable(std::vector<unsigned char>& bytes)
{
    std::memcpy(bytes.data(), kPackMagicBytes, 4);
    WriteBigEndian32(bytes.data() + 4, kPackFormatVersion);
    // Kept in 64 bits so that a huge count cannot wrap the table size and slip through the test
    // below.
    const std::uint64_t count = ReadBigEndian32(bytes.data() + 12);
    const std::uint64_t tableBytes = count * kPackEntryBytes;
    // Also guards the allocation: a count the file cannot hold never reaches the entries vector.
    // The archive then keeps its old trailer.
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
    // The path and the file system last across inputs; only the contents of the scratch file
    // change.
    static const std::string path = ScratchPath();
    static CFileSystem fileSystem;
    // Keeps a refused archive from waiting on a message box.
    Platform::SetMessageBoxHeadless(true);
    if (size < 1)
        return 0;
    std::vector<unsigned char> bytes;
    if (data[0] % 3 == 2) {
        bytes = BuildFromRecipe(data + 1, size - 1);
    } else {
        bytes.assign(data + 1, data + size);
        // Input shorter than a header is passed on untouched, as patching it would write past its
        // end.
        if (bytes.size() >= kPackHeaderBytes) {
            WriteBigEndian32(bytes.data() + 8, CFileSystem::kDataVersion);
            if (data[0] % 3 == 1)
                FixTable(bytes);
        }
    }
    // Emptied first, or the tail of a longer earlier input would remain behind this one. A failed
    // write skips the input, since it says nothing about the reader.
    if (ftruncate(scratchDescriptor, 0) != 0 ||
        (!bytes.empty() && pwrite(scratchDescriptor, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())))
        return 0;

    CPackArchive archive(&fileSystem);
    if (!archive.Open(path.c_str(), CFileSystem::kDataVersion))
        return 0;
    static unsigned char buffer[65536];
    for (std::uint32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const SPackEntry* entry = archive.GetEntry(static_cast<std::int32_t>(i));
        // Opened by path, as the game would, and owned here. An entry the archive refuses to open
        // is an allowed outcome.
        std::unique_ptr<IFile> packed(archive.OpenFile(entry->path));
        if (!packed)
            continue;
        // Bounded: a small stream may claim a huge size.
        std::uint64_t total = 0;
        // Alternates full-buffer and single-byte reads, so the reader has to resume at uneven
        // positions. At most 32 of each are made, about 2 MB per entry.
        for (int step = 0; step < 64; ++step) {
            const std::uint32_t got = packed->Read(buffer, (step & 1) ? 1 : sizeof buffer);
            total += got;
            if (got == 0 || packed->Tell() > packed->GetSize() || total > packed->GetSize())
                break;
        }
        if (packed->Tell() > packed->GetSize())
            std::abort();
        // Starting over after a finished or broken-off read must work as well; the short read
        // makes the file deliver from the beginning again.
        packed->Rewind();
        packed->Read(buffer, 7);
    }
    return 0;
}
