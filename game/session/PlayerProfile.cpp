/*
 * Moves the profile record between memory and the save storage as a small state machine.
 * RequestLoad and RequestSave only set flags; UpdateStorage starts the work once the storage is
 * idle and collects its result in the same or a later call. Loads and writes share one buffer, so
 * the storage must be idle before the buffer is touched. The ready flag gates every save, while
 * loadDone only says that the wait for a load is over, well or badly. Helpers at the end give
 * display names for bound keys and convert the nickname to UTF-16.
 */
#include "game/session/PlayerProfile.h"

#include "core/StringUtils.h"
#include "core/files/FileSystem.h"
#include "core/files/SaveStorage.h"
#include "core/input/InputNames.h"
#include "core/memory/MemoryManager.h"
#include "game/rules/ProfileClamp.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kMaxGold = 999999;
constexpr std::uint32_t kMaxMedals = 999;

CPlayerProfile* playerProfile = nullptr;

// Blocks the caller with no time limit, polling about 30 times a second. Only FlushSave and the
// destructor use it, where waiting is acceptable; the per-frame steps test IsIdle and return
// instead.
void WaitUntilIdle(const IProfileStorage& storage)
{
    while (!storage.IsIdle())
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
}

void PutI32(std::uint8_t* out, std::int32_t value) { WriteLittleEndian32(out, static_cast<std::uint32_t>(value)); }

// A byte stream over the loaded body: a short read copies what is left.
class CBodyReader {
public:
    CBodyReader(const std::uint8_t* data, std::uint32_t size) : data(data), size(size) {}
    bool ReadI32(std::int32_t& out)
    {
        // Zeroed first, so a short read yields the bytes that were left with zeros above them, and
        // the result is false.
        std::uint8_t bytes[4] = {};
        const bool all = Read(bytes, 4);
        out = static_cast<std::int32_t>(ReadLittleEndian32(bytes));
        return all;
    }
    // Copies up to count bytes over out; the rest of out keeps its bytes.
    bool Read(std::uint8_t* out, std::uint32_t count)
    {
        // Cannot wrap, because offset grows only by amounts already limited to what is left.
        const std::uint32_t left = size - offset;
        const std::uint32_t taken = std::min(left, count);
        std::memcpy(out, data + offset, taken);
        offset += taken;
        return taken == count;
    }
    std::uint32_t Consumed() const { return offset; }

private:
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t offset = 0;
};

// Every code first gets its hex text, such as 0x07, and the known keys then overwrite theirs, so
// no entry stays empty.
std::array<std::string, 256> MakeKeyDisplayNames()
{
    std::array<std::string, 256> names;
    char hex[8];
    for (int code = 0; code < 256; ++code) {
        std::snprintf(hex, sizeof hex, "0x%02X", code);
        names[static_cast<std::size_t>(code)] = hex;
    }
    // A blank rather than an empty text: GetBoundKeyName treats an empty one as a missing name and
    // would show its fallback.
    names[0] = " ";
    names[0x01] = "LMB";
    names[0x02] = "RMB";
    names[0x04] = "MMB";
    names[0x09] = "TAB";
    names[0x0D] = "Enter";
    names[0x10] = "Shift";
    names[0x11] = "Ctrl";
    names[0x12] = "Alt";
    names[0x1B] = "Esc";
    names[0x20] = "SPACE";
    names[0x25] = "Left";
    names[0x26] = "Up";
    names[0x27] = "Right";
    names[0x28] = "Down";
    // The codes of digits and capital letters equal their ASCII characters, so the code itself is
    // the text.
    for (int code = '0'; code <= '9'; ++code)
        names[static_cast<std::size_t>(code)] = std::string(1, static_cast<char>(code));
    for (int code = 'A'; code <= 'Z'; ++code)
        names[static_cast<std::size_t>(code)] = std::string(1, static_cast<char>(code));
    // F1 is 0x70 and F12 is 0x7B, hence the base of 0x6F.
    for (int f = 1; f <= 12; ++f)
        names[static_cast<std::size_t>(0x6F + f)] = "F" + std::to_string(f);
    return names;
}

} // namespace

// --- The file system's storage ---

bool CFileSystemProfileStorage::StartLoad(std::int32_t user, void* target, std::uint32_t capacity)
{
    return CSaveStorage::StartSaveLoad(user, target, capacity);
}

bool CFileSystemProfileStorage::StartWrite(std::int32_t user, const void* bytes, std::uint32_t size)
{
    return CSaveStorage::StartSaveWrite(user, bytes, size);
}

bool CFileSystemProfileStorage::StartDelete(std::int32_t user) { return CSaveStorage::StartSaveDelete(user); }
bool CFileSystemProfileStorage::IsIdle() const { return CSaveStorage::IsStorageIdle(); }
std::int32_t CFileSystemProfileStorage::GetStatus() const { return CSaveStorage::GetStorageStatus(); }
std::uint32_t CFileSystemProfileStorage::GetLoadedSize() const { return CSaveStorage::GetLoadedSaveSize(); }

bool CFileSystemProfileStorage::LockFolder()
{
    // A second open of the file would conflict with the lock this process already holds, so a
    // repeated call must stop here.
    if (lockFd >= 0)
        return true;
    const CFileSystem* files = GetFileSystem();
    // No save folder: the storage refuses every operation anyway.
    if (!files || files->GetBasePath().empty())
        return true;
    const std::string path = files->GetBasePath() + kLockFileName;
    // The lock belongs to the open descriptor, not to the file's existence, so a file left by an
    // earlier run does no harm. O_CLOEXEC keeps a program started from this one from inheriting
    // the descriptor and holding the lock on.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return true; // a folder the storage cannot write fails on its own
    // LOCK_NB makes a held lock fail at once instead of stalling the start. Any other locking
    // error is also reported as a folder in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd = fd;
    return true;
}

void CFileSystemProfileStorage::UnlockFolder()
{
    if (lockFd < 0)
        return;
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    // Makes a further call do nothing; both the profile's destructor and the storage's own one
    // unlock. The lock file itself stays on disk.
    lockFd = -1;
}

// --- The profile ---

CPlayerProfile::CPlayerProfile(CMainApp* application, IProfileStorage* given)
    : application(application), storage(given ? given : &ownStorage)
{
}

CPlayerProfile::~CPlayerProfile()
{
    // The storage may still be reading or filling the buffer, so it must be idle before the buffer
    // is freed. A waiting save is not written here; DestroyPlayerProfile flushes before it
    // deletes.
    WaitUntilIdle(*storage);
    if (buffer)
        FileFree(buffer);
    storage->UnlockFolder();
}

bool CPlayerProfile::Init(const char* personaName)
{
    const bool named = SetupNickname(personaName);
    // A second Init keeps the buffer it already has.
    if (!buffer)
        buffer = static_cast<std::uint8_t*>(FileAlloc(kBufferSize, MEMCAT_FILE_SYSTEM));
    valid = named && buffer != nullptr;
    // A folder held elsewhere does not fail Init: the game runs and may load, but savingOff blocks
    // every write and delete.
    if (valid && !storage->LockFolder()) {
        savingOff = true;
        std::fprintf(stderr, "profile: another instance of the game uses the save folder; this one does not save\n");
    }
    return valid;
}

bool CPlayerProfile::SetupNickname(const char* personaName)
{
    data.storageUser = 0;
    // Clears the whole field, so no tail of a longer earlier name remains behind the terminator.
    // An empty name falls back to the default just as null does.
    std::memset(data.nickname, 0, sizeof data.nickname);
    Utf8ToProfileName(personaName && *personaName ? personaName : kDefaultNickname, data.nickname,
                      SProfileData::kNicknameUnits);
    return true;
}

void CPlayerProfile::RequestSave()
{
    saveRequested = true;
    // A new request lifts the hold a failed write left, which allows another attempt.
    saveHeld = false;
}

void CPlayerProfile::RequestLoad()
{
    if (loadPending)
        return;
    // Whoever polls IsLoadDone waits again from here, even before the load has started.
    loadDone = false;
    loadRequested = true;
}

// Each step returns at once when its flag is not set or the storage is busy, so a call never
// waits. Finishing a load can itself start a write or a delete, which a later step or call picks
// up.
void CPlayerProfile::UpdateStorage(float)
{
    if (!valid)
        return;
    StartLoad();
    FinishLoad();
    StartSave();
    FinishSave();
    FinishDelete();
}

void CPlayerProfile::StartLoad()
{
    if (!loadRequested || !storage->IsIdle())
        return;
    loadRequested = false;
    loadPending = storage->StartLoad(data.storageUser, buffer, kBufferSize);
    // No thread: the menu must not wait for a load that never ends.
    if (!loadPending) {
        std::fprintf(stderr, "profile: the save could not be read (status %d); playing on the defaults\n",
                     static_cast<int>(storage->GetStatus()));
        EndLoadNotReady();
    }
}

// Ends the wait for a load without permitting saves: with ready false, StartSave leaves the file
// alone and the record in memory stays in use.
void CPlayerProfile::EndLoadNotReady()
{
    ready = false;
    loadDone = true;
}

// Has the storage set the current save aside so that a new one can take its place. If that cannot
// be started, saving stays blocked rather than risk overwriting the old file.
void CPlayerProfile::StartBackup()
{
    // The folder belongs to another instance, so its save must not be moved either.
    if (savingOff) {
        EndLoadNotReady();
        return;
    }
    deletePending = storage->StartDelete(data.storageUser);
    if (!deletePending)
        EndLoadNotReady();
}

void CPlayerProfile::FinishLoad()
{
    if (!loadPending || !storage->IsIdle())
        return;
    loadPending = false;
    const std::int32_t status = storage->GetStatus();
    switch (status) {
    case kSaveStatusOk:
        if (ReadSaveBody(storage->GetLoadedSize())) {
            // With saving off the loaded record is still used; only writing stays blocked.
            ready = !savingOff;
            loadDone = true;
        } else {
            // A body the game does not know is set aside like a damaged one.
            StartBackup();
        }
        break;
    case kSaveStatusBadCrc:
    case kSaveStatusTooShort:
        StartBackup();
        break;
    // Taken as no save yet: the current record becomes the first save and is written at once,
    // without waiting for a request.
    case kSaveStatusOpenFailed:
        loadDone = true;
        if (savingOff) {
            ready = false;
            break;
        }
        ready = true;
        WriteSaveBody();
        savePending = storage->StartWrite(data.storageUser, buffer, kBodySize);
        if (!savePending) {
            std::fprintf(stderr, "profile: the new save could not start (status %d); it is tried again at the next "
                                 "save\n",
                         static_cast<int>(storage->GetStatus()));
            // The request is kept but held, so it is not retried and logged every frame; the next
            // RequestSave or FlushSave releases it.
            saveRequested = true;
            saveHeld = true;
        }
        break;
    case kSaveStatusTooLarge:
    case kSaveStatusReadFailed:
        // The file stays as it is and nothing is written over it.
        EndLoadNotReady();
        // One message box per profile object, however often the load is repeated.
        if (!unreadableReported) {
            unreadableReported = true;
            Platform::ShowMessageBox("Full Juvo Tavorak",
                                     "The saved game could not be read. The game goes on without saving.");
        }
        break;
    case kSaveStatusNoThread:
        EndLoadNotReady();
        break;
    default:
        loadDone = true;
        break;
    }
}

void CPlayerProfile::StartSave()
{
    // The buffer is filled only past this test, since a running operation may be using it. Before
    // a load has succeeded, or found no file, ready is false and a request simply waits.
    if (!saveRequested || saveHeld || !ready || savingOff || savePending || !storage->IsIdle())
        return;
    WriteSaveBody();
    // Cleared before the write starts, so a RequestSave made while it runs sets the flag again and
    // leads to another save with the newer data.
    saveRequested = false;
    savePending = storage->StartWrite(data.storageUser, buffer, kBodySize);
    if (!savePending) {
        std::fprintf(stderr, "profile: the save could not start (status %d); it is tried again at the next save\n",
                     static_cast<int>(storage->GetStatus()));
        saveRequested = true;
        saveHeld = true;
    }
}

void CPlayerProfile::FinishSave()
{
    if (!savePending || !storage->IsIdle())
        return;
    savePending = false;
    const std::int32_t status = storage->GetStatus();
    if (status == kSaveStatusOk)
        return;
    std::fprintf(stderr, "profile: the save could not be written (status %d); it is tried again at the next save\n",
                 static_cast<int>(status));
    // The data never reached the disk, so the request comes back, held until something releases
    // it.
    saveRequested = true;
    saveHeld = true;
}

void CPlayerProfile::FinishDelete()
{
    if (!deletePending || !storage->IsIdle())
        return;
    deletePending = false;
    const std::int32_t status = storage->GetStatus();
    if (status == kSaveStatusOk) {
        // Loads again now that the old file is out of the way. Finding no file then leads to the
        // open-failed case in FinishLoad, which writes a fresh save and allows saving.
        RequestLoad();
        return;
    }
    std::fprintf(stderr, "profile: the unreadable save could not be set aside (status %d); it is kept, and the game "
                         "does not save\n",
                 static_cast<int>(status));
    EndLoadNotReady();
}

// Fills the buffer with the magic at byte 0, the version at 4 and the record from 8, 8 + 1064 =
// 1072 bytes in all. The caller must know the storage is idle.
std::uint32_t CPlayerProfile::WriteSaveBody()
{
    // The limits are applied to a copy, so saving never changes the values the running game uses.
    SProfileData copy = data;
    ClampProfile(copy, gameInfo);
    PutI32(buffer, kBodyMagic);
    PutI32(buffer + 4, SProfileData::kVersion);
    copy.Write(buffer + 8);
    return kBodySize;
}

bool CPlayerProfile::ReadSaveBody(std::uint32_t size)
{
    // Keeps the reader inside the buffer whatever size is reported.
    size = std::min(size, kBufferSize);
    CBodyReader reader(buffer, size);
    std::int32_t magic = 0;
    if (!reader.ReadI32(magic) || magic != kBodyMagic)
        return false;
    std::int32_t version = 0;
    if (!reader.ReadI32(version))
        return false;
    // Both older layouts are read into their own types and converted; an unknown version returns
    // false before the record is changed, and FinishLoad then sets the file aside.
    switch (version) {
    case SProfileDataV2::kVersion: {
        SProfileDataV2 old;
        reader.Read(old.bytes, SProfileDataV2::kSize);
        data.UpgradeFromV2(old);
        break;
    }
    case SProfileDataV3::kVersion: {
        SProfileDataV3 old;
        reader.Read(old.bytes, SProfileDataV3::kSize);
        data.UpgradeFromV3(old);
        break;
    }
    case SProfileData::kVersion: {
        std::uint8_t image[SProfileData::kSize];
        // The image starts as the current record, so a short body replaces only what it covers. A
        // body of 508 bytes gives 8 of header and 500 of record; the last 564 bytes keep their
        // current values.
        data.Write(image);
        reader.Read(image, SProfileData::kSize);
        data.Read(image, sizeof image);
        data.version = SProfileData::kVersion;
        break;
    }
    default:
        return false;
    }
    // File contents pass the same limits as a save, whichever version they came from.
    ClampProfile(data, gameInfo);
    return true;
}

void CPlayerProfile::SetGold(std::uint32_t gold) { data.gold = std::min(gold, kMaxGold); }
void CPlayerProfile::SetMedals(std::uint32_t medals) { data.medals = std::min(medals, kMaxMedals); }

// Collects the result of whatever was running first, because that can set ready or bring back a
// failed save request. It blocks until the storage is idle, so it is meant for shutdown.
void CPlayerProfile::FlushSave()
{
    WaitUntilIdle(*storage);
    FinishLoad();
    FinishSave();
    FinishDelete();
    if (!valid || !saveRequested || !ready || savingOff)
        return;
    // A save held after an earlier failure gets one last attempt.
    saveHeld = false;
    StartSave();
    WaitUntilIdle(*storage);
    FinishSave();
}

// Any earlier profile is flushed and deleted first. When Init fails the new object stays in place,
// so GetPlayerProfile can return a profile whose IsValid is false.
bool CreatePlayerProfile(CMainApp* application, const char* personaName, IProfileStorage* storage)
{
    DestroyPlayerProfile();
    playerProfile = new (std::nothrow) CPlayerProfile(application, storage);
    return playerProfile && playerProfile->Init(personaName);
}

void DestroyPlayerProfile()
{
    if (!playerProfile)
        return;
    // Must come before the delete, since the destructor only waits and does not save.
    playerProfile->FlushSave();
    delete playerProfile;
    playerProfile = nullptr;
}

CPlayerProfile* GetPlayerProfile() { return playerProfile; }

const char* KeyDisplayName(std::int32_t code)
{
    // Built once at the first call and kept until the program ends, so the returned pointers stay
    // valid.
    static const std::array<std::string, 256> names = MakeKeyDisplayNames();
    if (code < 0 || code > 255)
        return "";
    return names[static_cast<std::size_t>(code)].c_str();
}

std::string GetBoundKeyName(const SProfileData& profile, int row)
{
    if (row < 0 || row >= SKeyBindings::kRowCount)
        return "?";
    const std::int32_t code = profile.keyBindings.code[row];
    const char* text =
        profile.keyBindings.kind[row] != SKeyBindings::kKindKey ? MouseButtonName(code) : KeyDisplayName(code);
    // A missing name shows the code instead: a key row with code 300 gives "?300".
    if (text && *text)
        return text;
    std::string name = "?";
    if (code != 0)
        name += std::to_string(code);
    return name;
}

// Reads the current profile's bindings; without a profile every row gives "?".
std::string GetBoundKeyName(int row)
{
    const CPlayerProfile* profile = GetPlayerProfile();
    return profile ? GetBoundKeyName(profile->GetData(), row) : std::string("?");
}

void Utf8ToProfileName(const char* text, char16_t* out, std::size_t units)
{
    if (!out || units == 0)
        return;
    std::size_t written = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    // One unit is kept back for the terminator. Each round decodes one sequence and writes one
    // unit, or two for a surrogate pair.
    while (*bytes && written + 1 < units) {
        std::uint32_t point = 0xFFFD;
        std::size_t length = 1;
        const unsigned char lead = bytes[0];
        std::size_t follow = 0;
        // The smallest value that needs this length. It exposes overlong forms: C0 80 decodes to
        // 0, below 0x80, and becomes U+FFFD.
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1;
            point = lead & 0x1Fu;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2;
            point = lead & 0x0Fu;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3;
            point = lead & 0x07u;
            minimum = 0x10000;
        } else {
            point = 0xFFFD;
        }
        if (follow > 0) {
            std::size_t i = 1;
            for (; i <= follow; ++i) {
                // The terminating zero is not a continuation byte either, so a sequence cut off by
                // the end of the text stops here and is not read past.
                if ((bytes[i] & 0xC0) != 0x80)
                    break;
                // Each byte adds 6 bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
                point = (point << 6) | (bytes[i] & 0x3Fu);
            }
            if (i <= follow) {
                point = 0xFFFD;
                // The breaking byte is decoded afresh: E2 82 41 gives one U+FFFD and then "A".
                length = i; // the bytes up to the one that broke the sequence
            } else {
                length = follow + 1;
                if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
                    point = 0xFFFD;
            }
        }
        if (point >= 0x10000) {
            // A pair needs two units besides the terminator. The conversion ends here instead of
            // writing half a pair or skipping on to later characters.
            if (written + 2 >= units)
                break;
            point -= 0x10000;
            // The 20 bits left are split in two: 0x1F600 leaves 0xF600, whose upper part 0x3D
            // gives D83D and lower part 0x200 gives DE00.
            out[written++] = static_cast<char16_t>(0xD800 + (point >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(point);
        }
        bytes += length;
    }
    out[written] = 0;
}
