/*
 * Loads, writes and retires a save file on a worker thread, one operation at a time for the whole
 * process. A Start call claims the busy flag, fills the shared state and launches the worker,
 * which ends by storing a status and clearing the flag through Finish. Callers poll IsStorageIdle
 * or block in WaitForStorage, and read the status and size afterwards. The file is the content
 * followed by four bytes of its CRC, which loading checks. Deleting renames the save to a backup
 * name instead of destroying it.
 */
#include "core/files/SaveStorage.h"

#include "core/StringUtils.h"
#include "core/Threads.h"
#include "core/files/FileSystem.h"
#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxFolderLength = 2047;
constexpr int kMaxBackupCounter = 9999;

// One set for the whole process; the busy flag hands it between threads.
struct SStorageState {
    std::atomic<bool> busy{false};
    std::atomic<std::int32_t> status{kSaveStatusOk};
    // Serves both directions: the number of bytes to write for a write, the number of content
    // bytes read for a load.
    std::atomic<std::uint32_t> size{0};
    std::atomic<std::int32_t> userWord{0};
    // The plain fields from here to capacity are written only by the caller that claimed the busy
    // flag, before its worker starts.
    std::string folder;
    void* loadBuffer = nullptr;
    const void* writeData = nullptr;
    std::uint32_t capacity = 0;
    std::atomic<CSaveStorage::WriteFunction> writeFunction{nullptr};
    std::atomic<CSaveStorage::RenameFunction> renameFunction{nullptr};
};
SStorageState state;
CThread storageThread;

long PosixWrite(int fd, const void* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); }

// Repeats after short writes: if 60 of 100 bytes go out, the next call gets the remaining 40. A
// result of 0 counts as failure, since retrying it could loop forever. Size 0 succeeds without a
// call.
bool WriteAll(int fd, const void* data, std::size_t size)
{
    CSaveStorage::WriteFunction write = state.writeFunction.load();
    if (!write)
        write = PosixWrite;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const long written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file, reached early if the file shrank after its length was taken.
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The status goes first and the release store on busy last, so a thread that sees the storage idle
// also sees the result and the filled buffer. A worker must not use the shared state after this
// call, because the next operation may already own it.
void Finish(std::int32_t status)
{
    state.status.store(status, std::memory_order_relaxed);
    state.busy.store(false, std::memory_order_release);
}

// Without a folder there is nowhere to keep saves; a relative path would
// land in the working folder.
bool HasFolder() { return !state.folder.empty() && state.folder.front() == '/'; }

void LoadSaveThread(void*)
{
    state.size.store(0, std::memory_order_relaxed);
    if (!HasFolder())
        return Finish(kSaveStatusOpenFailed);
    // No separator is added, here or in the other workers, so the folder must bring its own
    // trailing slash.
    const std::string path = state.folder + kSaveGameFileName;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Finish(kSaveStatusOpenFailed);
    struct stat info {};
    std::int32_t status = kSaveStatusReadFailed;
    if (::fstat(fd, &info) == 0) {
        const std::uint64_t length = static_cast<std::uint64_t>(info.st_size);
        std::uint8_t stored[4];
        // The content must be smaller than the buffer, not equal to it: with a capacity of 100, a
        // file of 103 bytes (99 + 4) is accepted and one of 104 is too large. The test for 4 has
        // to come first, or the unsigned subtraction would wrap.
        if (length < 4)
            status = kSaveStatusTooShort;
        else if (!state.loadBuffer || length - 4 >= state.capacity)
            status = kSaveStatusTooLarge;
        else if (ReadAll(fd, state.loadBuffer, static_cast<std::size_t>(length - 4)) && ReadAll(fd, stored, 4)) {
            const std::uint32_t crc = Crc32(state.loadBuffer, static_cast<std::size_t>(length - 4), kCrc32Start);
            // Set before the CRC is compared, so a damaged save also reports its size. Only the
            // status tells whether the content is good.
            state.size.store(static_cast<std::uint32_t>(length - 4), std::memory_order_relaxed);
            status = crc == ReadLittleEndian32(stored) ? kSaveStatusOk : kSaveStatusBadCrc;
        }
    }
    ::close(fd);
    Finish(status);
}

// So the rename itself survives a crash.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A temporary file beside the save, written, flushed and synced, then renamed
// over it: a failure at any point leaves the old save as it was.
void WriteSaveThread(void*)
{
    const std::uint32_t size = state.size.load(std::memory_order_relaxed);
    if (!HasFolder())
        return Finish(kSaveStatusOpenFailed);
    if (!state.writeData && size != 0)
        return Finish(kSaveStatusWriteFailed);
    // An empty save is still a save: the file holds the CRC of no data.
    static const std::uint8_t kNoData = 0;
    const void* data = state.writeData ? state.writeData : &kNoData;
    const std::string path = state.folder + kSaveGameFileName;
    // In the same folder, so that the rename stays within one file system and can replace the save
    // in a single step. mkstemp fills in the six X characters in place, which is why it gets the
    // writable string.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Finish(kSaveStatusOpenFailed);
    std::uint8_t trailer[4];
    WriteLittleEndian32(trailer, Crc32(data, size, kCrc32Start));
    // The sync must come before the rename; otherwise a crash could leave the save's name on data
    // that never reached the disk.
    bool ok = WriteAll(fd, data, size) && WriteAll(fd, trailer, 4) && ::fsync(fd) == 0;
    // close stands on the left so that it runs even after a failed write, and its own error fails
    // the save too.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return Finish(kSaveStatusWriteFailed);
    }
    SyncFolder(state.folder);
    Finish(kSaveStatusOk);
}

// Renames without replacing an existing file; EEXIST when the name is taken.
int RenameNoReplace(const char* from, const char* to)
{
    // Refuses a taken name in the same step as the rename. EINVAL and ENOSYS mean that the file
    // system or the kernel lacks this, and only then are the other ways tried.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot refuse a replacement itself: a hard link can.
    if (::link(from, to) == 0)
        return ::unlink(from) == 0 ? 0 : errno;
    if (errno == EEXIST || errno == ENOENT)
        return errno;
    // Hard links did not work either. The name is probed first because a plain rename would
    // replace an existing backup.
    if (::access(to, F_OK) == 0)
        return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

void BackupSaveThread(void*)
{
    if (!HasFolder())
        return Finish(kSaveStatusOpenFailed);
    const Platform::SLocalTime now = Platform::GetLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "Deleted-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    const std::string save = state.folder + kSaveGameFileName;
    // A replacement must return 0 or an errno value like RenameNoReplace, since the loop below
    // compares the result itself, not errno.
    CSaveStorage::RenameFunction rename = state.renameFunction.load();
    if (!rename)
        rename = RenameNoReplace;
    std::int32_t status = kSaveStatusBackupFailed;
    // Further deletes within the same second get a suffix: the first name ends in the bare stamp,
    // the next in -1, then -2. After -9999 the backup fails; an error other than EEXIST ends the
    // search at once.
    for (int counter = 0; counter <= kMaxBackupCounter; ++counter) {
        std::string backup = state.folder + stamp;
        if (counter > 0)
            backup.append(1, '-').append(std::to_string(counter));
        backup.append(".bkp");
        const int error = rename(save.c_str(), backup.c_str());
        if (error == EEXIST)
            continue;
        if (error == 0 || error == ENOENT) // moved, or there was no save to keep
            status = kSaveStatusOk;
        break;
    }
    // The config file goes only once the save is moved or known to be absent, so a failed backup
    // leaves both in place. Whether the unlink succeeds does not change the status.
    if (status == kSaveStatusOk) {
        ::unlink((state.folder + kSaveConfigFileName).c_str());
        SyncFolder(state.folder);
    }
    Finish(status);
}

// Claims the storage. A caller that finds it busy gets false and has changed nothing. The status
// is not reset, so it keeps the previous result until the worker finishes.
bool StartOperation(const std::string& folder, std::int32_t userWord)
{
    bool expected = false;
    if (!state.busy.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return false;
    state.folder = folder.substr(0, kMaxFolderLength);
    state.userWord.store(userWord, std::memory_order_relaxed);
    return true;
}

bool LaunchThread(Platform::ThreadRoutine routine)
{
    if (storageThread.Start(routine, nullptr, CSaveStorage::kThreadStackBytes, CThread::kPriorityNormal)) {
        storageThread.Close(); // runs detached; the busy flag says when it is done
        return true;
    }
    // No worker will run to clear the busy flag, so it is cleared here; otherwise each later
    // operation would be refused.
    Finish(kSaveStatusNoThread);
    return false;
}

} // namespace

// True means only that the worker was started. The buffer is used directly, so it must stay valid
// and untouched until the storage is idle, and after a failed load it may hold partial content.
bool CSaveStorage::StartSaveLoad(const std::string& folder, std::int32_t userWord, void* buffer, std::uint32_t capacity)
{
    if (!StartOperation(folder, userWord))
        return false;
    state.loadBuffer = buffer;
    state.writeData = nullptr;
    state.size.store(0, std::memory_order_relaxed);
    state.capacity = capacity;
    return LaunchThread(LoadSaveThread);
}

// The data is not copied: the caller must keep it alive and unchanged until the storage is idle,
// or the CRC may not match the bytes written.
bool CSaveStorage::StartSaveWrite(const std::string& folder, std::int32_t userWord, const void* data, std::uint32_t size)
{
    if (!StartOperation(folder, userWord))
        return false;
    state.loadBuffer = nullptr;
    state.writeData = data;
    state.size.store(size, std::memory_order_relaxed);
    state.capacity = 0;
    return LaunchThread(WriteSaveThread);
}

bool CSaveStorage::StartSaveDelete(const std::string& folder, std::int32_t userWord)
{
    if (!StartOperation(folder, userWord))
        return false;
    state.loadBuffer = nullptr;
    state.writeData = nullptr;
    state.capacity = 0;
    return LaunchThread(BackupSaveThread);
}

// Without a file system there is no base folder yet: the save folder itself.
bool CSaveStorage::StartSaveLoad(std::int32_t userWord, void* buffer, std::uint32_t capacity)
{
    CFileSystem* fileSystem = GetFileSystem();
    return fileSystem ? fileSystem->StartSaveLoad(userWord, buffer, capacity)
                      : StartSaveLoad(GetSaveFolder(), userWord, buffer, capacity);
}

bool CSaveStorage::StartSaveWrite(std::int32_t userWord, const void* data, std::uint32_t size)
{
    CFileSystem* fileSystem = GetFileSystem();
    return fileSystem ? fileSystem->StartSaveWrite(userWord, data, size)
                      : StartSaveWrite(GetSaveFolder(), userWord, data, size);
}

bool CSaveStorage::StartSaveDelete(std::int32_t userWord)
{
    CFileSystem* fileSystem = GetFileSystem();
    return fileSystem ? fileSystem->StartSaveDelete(userWord) : StartSaveDelete(GetSaveFolder(), userWord);
}

// The acquire load pairs with the release store in Finish, so the relaxed getters below give the
// finished operation's values once this returns true.
bool CSaveStorage::IsStorageIdle() { return !state.busy.load(std::memory_order_acquire); }

std::int32_t CSaveStorage::GetStorageStatus() { return state.status.load(std::memory_order_relaxed); }

std::uint32_t CSaveStorage::GetLoadedSaveSize() { return state.size.load(std::memory_order_relaxed); }

std::int32_t CSaveStorage::GetUserWord() { return state.userWord.load(std::memory_order_relaxed); }

// Polls with no time limit, so it can return one sleep later than the worker finished.
void CSaveStorage::WaitForStorage()
{
    while (!IsStorageIdle())
        SleepMs(33);
}

// Clears what a write leaves behind when the process dies between mkstemp and the rename. Call it
// while the storage is idle, because the temporary of a running write matches as well.
void CSaveStorage::RemoveStaleTemporaries(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    // mkstemp's six letters and digits after the save's own name.
    const std::string prefix = std::string(kSaveGameFileName) + ".";
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // The exact length keeps the save itself and longer names out before the last six
        // characters are looked at.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const bool generated = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
        struct stat info {};
        const std::string path = folder + name;
        // lstat does not follow links, so a symbolic link with a matching name is left alone, as
        // is a directory.
        if (generated && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(listing);
}

// Null restores the plain POSIX write. The function is picked up at the start of each WriteAll,
// and it must return the bytes written, or a negative value with errno set.
void CSaveStorage::SetWriteFunction(WriteFunction function) { state.writeFunction.store(function); }

void CSaveStorage::SetBackupRenameFunction(RenameFunction function) { state.renameFunction.store(function); }
