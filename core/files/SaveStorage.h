#pragma once
// Reads, writes and discards the player's save file "savegame.dat", each
// operation on a short thread of its own. The file is the caller's bytes
// followed by their CRC-32 (little-endian). At most one operation runs at a
// time in the process; the busy flag is the only hand-over, so the caller
// keeps its buffer alive and untouched until the storage is idle again.
// The forms without a folder use the file system's base folder (the save
// folder) and reset its storage timer when a write or a delete starts. An
// empty folder (no home to keep saves in) fails every operation with status 3
// and touches nothing: never the working folder, which holds the game's data.

#include <cstddef>
#include <cstdint>
#include <string>

enum ESaveStatus : std::int32_t {
    kSaveStatusOk = 0,          // for a load: the CRC matched
    kSaveStatusBadCrc = 1,      // the data does not match its CRC
    kSaveStatusOpenFailed = 3,  // no save file on load; folder not writable on write
    kSaveStatusTooShort = 4,    // shorter than the 4-byte CRC
    kSaveStatusTooLarge = 5,    // valid or not, the data does not fit the load buffer; the file is left alone
    kSaveStatusWriteFailed = 6, // a write, flush or rename failed; the old save is kept
    kSaveStatusNoThread = 7,    // the storage thread was not created
    kSaveStatusBackupFailed = 8, // the bad save could not be moved to a backup; nothing was removed
    kSaveStatusReadFailed = 9,  // the file opened but could not be read; the file is left alone
};

class CSaveStorage {
public:
    static constexpr std::uint32_t kThreadStackBytes = 256 * 1024;

    // folder: the save folder with a trailing '/'. Each returns false at once
    // while an operation runs (status untouched), and false with status 7
    // when its thread cannot start.
    static bool StartSaveLoad(const std::string& folder, std::int32_t userWord, void* buffer, std::uint32_t capacity);
    // An empty save (size 0) writes the file with only its CRC; null data with
    // a size fails with status 6.
    static bool StartSaveWrite(const std::string& folder, std::int32_t userWord, const void* data, std::uint32_t size);
    // Moves the save to "Deleted-<date>-<time>[-n].bkp" and removes "dconfig.dat".
    static bool StartSaveDelete(const std::string& folder, std::int32_t userWord);
    static bool StartSaveLoad(std::int32_t userWord, void* buffer, std::uint32_t capacity);
    static bool StartSaveWrite(std::int32_t userWord, const void* data, std::uint32_t size);
    static bool StartSaveDelete(std::int32_t userWord);

    static bool IsStorageIdle();
    static bool IsStorageBusy() { return !IsStorageIdle(); }
    static std::int32_t GetStorageStatus();
    // Data bytes delivered by the last load, without the CRC.
    static std::uint32_t GetLoadedSaveSize();
    static std::int32_t GetUserWord();
    // Sleeps 33 ms at a time while an operation runs.
    static void WaitForStorage();
    // Removes what a write cut short left behind ("savegame.dat." and six
    // letters or digits). Run when the storage starts, before any operation.
    static void RemoveStaleTemporaries(const std::string& folder);

    // Failure injection for tests: replaces the POSIX write of the save data;
    // null restores it. Returns bytes written or -1 with errno set.
    using WriteFunction = long (*)(int fd, const void* data, std::size_t size);
    static void SetWriteFunction(WriteFunction function);
    // Replaces the backup's rename that never replaces a file; 0 or an errno
    // value (EEXIST: the name is taken). Null restores it.
    using RenameFunction = int (*)(const char* from, const char* to);
    static void SetBackupRenameFunction(RenameFunction function);
};
