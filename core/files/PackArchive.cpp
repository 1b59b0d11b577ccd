/*
 * Opens pack archives, checks their tables and lends out read handles to them. Open reads the
 * header, then the table and trailer at the end of the file, and fills the entries and the path
 * index only from a table it can check; any failure goes through Fail, which closes again. Packed
 * files find their entry through FindEntry and GetEntry, then borrow a handle with AcquireHandle
 * and return it with ReleaseHandle. FindPackArchives is the entry point that turns the data
 * folders into mounted archives, and its mounting order decides which archive overrides which.
 */
#include "core/files/PackArchive.h"

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/FileFinder.h"
#include "core/files/FileSystem.h"
#include "core/files/PackedFile.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Fields of the table as the CRC sees them: little-endian words.
void AppendCrcWord(std::uint32_t& crc, std::uint32_t value)
{
    unsigned char bytes[4];
    WriteLittleEndian32(bytes, value);
    crc = Crc32(bytes, sizeof bytes, crc);
}

} // namespace

// The register runs on from entry to entry, so their order matters, as do the path bytes after the
// terminator. The file stores its numbers big-endian but the CRC covers them little-endian, so it
// has to be computed from decoded entries and not from the raw table.
std::uint32_t PackTableCrc(const std::vector<SPackEntry>& entries, std::uint32_t crcRegister)
{
    std::uint32_t crc = crcRegister;
    for (const SPackEntry& entry : entries) {
        crc = Crc32(entry.path, kPackPathBytes, crc);
        AppendCrcWord(crc, entry.size);
        AppendCrcWord(crc, entry.storedSize);
        AppendCrcWord(crc, entry.offset);
        AppendCrcWord(crc, entry.compression);
    }
    return crc;
}

bool IsPackEntrySizePossible(const SPackEntry& entry)
{
    if (entry.compression == kPackStored)
        return entry.size <= entry.storedSize;
    // Ten stored bytes allow at most 10 * 1032 + 64 = 10384 content bytes. The product needs 64
    // bits, as large stored sizes would wrap at 32.
    return std::uint64_t{entry.size} <= std::uint64_t{entry.storedSize} * kPackMaxInflateRatio + kPackInflateSlack;
}

CPackArchive::CPackArchive(CFileSystem* owner) : owner(owner) {}

CPackArchive::~CPackArchive()
{
    Close();
    // Every packed file holds a reference, so none is still out; this only
    // covers an archive that was never counted (one on the stack).
    for (CFile* handle : orphanHandles)
        delete handle;
}

bool CPackArchive::Fail(const char* reason)
{
    // Printed before Close, which clears the path.
    std::fprintf(stderr, "Pack archive %s dropped: %s\n", path.c_str(), reason);
    Close();
    return false;
}

bool CPackArchive::Open(const char* archivePath, std::uint32_t dataVersion)
{
    Close();
    if (!archivePath)
        return false;
    path = archivePath;

    // The first handle doubles as the first read handle once the archive is good.
    std::unique_ptr<CFile> file(new (std::nothrow) CFile(owner));
    if (!file || !file->OpenExact(archivePath))
        return Fail("cannot be opened");

    unsigned char header[kPackHeaderBytes];
    if (file->Read(header, kPackHeaderBytes) != kPackHeaderBytes)
        return Fail("header too short");
    // The magic fills bytes 0 to 3, followed by three big-endian numbers; the other 16 header
    // bytes are not looked at.
    const std::uint32_t formatVersion = ReadBigEndian32(header + 4);
    const std::uint32_t fileDataVersion = ReadBigEndian32(header + 8);
    const std::uint32_t count = ReadBigEndian32(header + 12);
    // Compared before the magic, so a differing data version shows the message box whatever the
    // other fields hold.
    if (fileDataVersion != dataVersion) {
        Platform::ShowMessageBox("Wrong data version", "Wrong data version, please reinstall!!!");
        return Fail("wrong data version");
    }
    if (std::memcmp(header, kPackMagicBytes, 4) != 0)
        return Fail("bad magic");
    if (formatVersion != kPackFormatVersion)
        return Fail("unknown format version");
    if (count == 0)
        return Fail("no entries");

    const std::uint64_t fileSize = file->GetSize();
    const std::uint64_t tableBytes = std::uint64_t{count} * kPackEntryBytes;
    // Two entries take 576 bytes, so the file needs at least 32 + 576 + 32 = 640. Passing this
    // test keeps the subtraction below from going under zero and bounds the table allocation by
    // the real file size, whatever count the header claims.
    if (fileSize < std::uint64_t{kPackHeaderBytes} + tableBytes + kPackTrailerBytes)
        return Fail("table larger than the file");
    // The table is located from the end: with two entries in a file of 1000 bytes it starts at
    // 1000 - 32 - 576 = 392.
    const std::uint64_t tableStart = fileSize - kPackTrailerBytes - tableBytes;

    std::vector<unsigned char> table;
    // Table and trailer are read in one go; the expected CRC is the trailer's first word.
    table.resize(static_cast<std::size_t>(tableBytes + kPackTrailerBytes));
    if (!file->Seek(tableStart) || file->Read(table.data(), static_cast<std::uint32_t>(table.size())) != table.size())
        return Fail("table cannot be read");

    entries.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = table.data() + std::size_t{i} * kPackEntryBytes;
        SPackEntry& entry = entries[i];
        std::memcpy(entry.path, record, kPackPathBytes);
        // The four numbers follow the 256 path bytes and end at byte 272; the last 16 bytes of a
        // record are not used and are not part of the CRC.
        entry.size = ReadBigEndian32(record + 256);
        entry.storedSize = ReadBigEndian32(record + 260);
        entry.offset = ReadBigEndian32(record + 264);
        entry.compression = ReadBigEndian32(record + 268);
        // The path is used as a C string from here on, so it must end inside its own field.
        if (!std::memchr(entry.path, '\0', kPackPathBytes))
            return Fail("entry path without terminator");
        if (entry.compression != kPackStored && entry.compression != kPackZlib)
            return Fail("unknown compression");
        // Stored bytes must lie between the header and the table. The sum is taken at 64 bits so
        // that a large offset cannot wrap back into range.
        if (entry.offset < kPackHeaderBytes || std::uint64_t{entry.offset} + entry.storedSize > tableStart)
            return Fail("entry outside the data");
        if (!IsPackEntrySizePossible(entry))
            return Fail("entry size beyond what its stored bytes can hold");
    }
    const std::uint32_t expectedCrc = ReadBigEndian32(table.data() + tableBytes);
    if (PackTableCrc(entries, kCrc32Start) != expectedCrc)
        return Fail("table CRC mismatch");

    // Paths are indexed exactly as stored, while FindEntry normalises the path it is asked for. An
    // entry can therefore only be found if its stored path is already in normal form.
    for (std::uint32_t i = 0; i < count; ++i)
        index.emplace(entries[i].path, static_cast<std::int32_t>(i)); // the first of two equal paths wins
    file->Rewind();
    {
        std::lock_guard<std::mutex> guard(handleMutex);
        // allHandles lists the handles of the open archive, lent or idle; freeHandles lists the
        // idle ones. A lent handle is thus one that is in the first list but not in the second.
        allHandles.push_back(file.get());
        freeHandles.push_back(file.release());
    }
    // Set last, because AcquireHandle lends nothing until the archive is open.
    open = true;
    return true;
}

void CPackArchive::Close()
{
    {
        std::lock_guard<std::mutex> guard(handleMutex);
        // A handle lent to an open packed file stays valid until it comes back.
        for (CFile* handle : allHandles) {
            // Idle handles are deleted now. Lent ones move to the orphans, where ReleaseHandle
            // recognises them later.
            if (std::find(freeHandles.begin(), freeHandles.end(), handle) != freeHandles.end())
                delete handle;
            else
                orphanHandles.push_back(handle);
        }
        allHandles.clear();
        freeHandles.clear();
    }
    entries.clear();
    entries.shrink_to_fit();
    index.clear();
    path.clear();
    open = false;
}

std::int32_t CPackArchive::FindEntry(const char* filePath) const
{
    // A path of 256 characters or more cannot match, as a stored path has at most 255 before its
    // terminator.
    if (!filePath || std::strlen(filePath) >= kPackPathBytes)
        return -1;
    const auto found = index.find(NormalisePath(std::string(filePath)));
    return found == index.end() ? -1 : found->second;
}

const SPackEntry* CPackArchive::GetEntry(std::int32_t entryIndex) const
{
    // Accepts the -1 of FindEntry and answers null, so a caller can pass the result on and check
    // once.
    if (entryIndex < 0 || static_cast<std::size_t>(entryIndex) >= entries.size())
        return nullptr;
    return &entries[static_cast<std::size_t>(entryIndex)];
}

CPackedFile* CPackArchive::OpenFile(const char* filePath)
{
    if (!filePath)
        return nullptr;
    CPackedFile* file = new (std::nothrow) CPackedFile(owner, this);
    if (file && !file->Open(filePath)) {
        delete file;
        file = nullptr;
    }
    return file;
}

CFile* CPackArchive::AcquireHandle()
{
    {
        std::lock_guard<std::mutex> guard(handleMutex);
        if (!open)
            return nullptr;
        // Handles are reused before new ones are opened: after three packed files were open at
        // once and then closed, the next three opens touch no new file handle.
        if (!freeHandles.empty()) {
            CFile* handle = freeHandles.back();
            freeHandles.pop_back();
            return handle;
        }
    }
    // The lock is not held while the file is opened, so other threads can borrow and return
    // handles during the disk access. It is taken again to record the new handle.
    CFile* handle = new (std::nothrow) CFile(owner);
    if (!handle || !handle->OpenExact(path.c_str())) {
        delete handle;
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(handleMutex);
    allHandles.push_back(handle);
    return handle;
}

void CPackArchive::ReleaseHandle(CFile* handle)
{
    if (!handle)
        return;
    std::lock_guard<std::mutex> guard(handleMutex);
    // A handle lent before a Close must not enter the free list, even if the archive has been
    // opened again since.
    const auto orphan = std::find(orphanHandles.begin(), orphanHandles.end(), handle);
    if (orphan != orphanHandles.end()) {
        orphanHandles.erase(orphan);
        delete handle;
        return;
    }
    freeHandles.push_back(handle);
}

std::size_t CPackArchive::GetHandleCount() const
{
    std::lock_guard<std::mutex> guard(handleMutex);
    // Counts idle and lent handles, but not orphans.
    return allHandles.size();
}

void FindPackArchives(CFileSystem* fileSystem, std::uint32_t dataVersion)
{
    if (!fileSystem)
        return;
    // OpenPacked searches the last mount first, so this order lets "DataCommon/" override
    // "DataPC/", and that override "DataLinux/".
    const char* const folders[] = {kDataLinuxFolder, kDataPlatformFolder, kDataCommonFolder};
    for (const char* folder : folders) {
        const std::string folderPath = fileSystem->GetDataRoot() + folder;
        CFileFinder finder(fileSystem);
        // A folder that is missing or cannot be listed is skipped and the others are still
        // mounted.
        if (!finder.Begin(folderPath.c_str()))
            continue;
        // Directory order is arbitrary here; name order makes overriding
        // within one folder predictable.
        std::vector<std::string> names;
        SFileFinderEntry found;
        while (finder.NextWithExtension(kPackExtension, found))
            names.emplace_back(found.name);
        finder.Close();
        // The order is by byte value, so "B.pak" comes before "a.pak"; the later name is mounted
        // later and wins.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            CPackArchive* archive = new (std::nothrow) CPackArchive(fileSystem);
            if (!archive)
                continue;
            // On success the new archive's first reference passes to the file system. On failure
            // it is released here, and the remaining names are still tried.
            if (archive->Open((folderPath + name).c_str(), dataVersion))
                fileSystem->AddArchive(archive);
            else
                archive->Release();
        }
    }
}
