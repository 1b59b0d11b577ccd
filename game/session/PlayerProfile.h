#pragma once
// The local player's lasting record and its save file "savegame.dat". Every
// file operation runs on the save storage's short thread; the profile starts
// them and polls for their end once a frame, never blocking the main loop.
// A save it could not read is never written over: it is either backed up
// first (damaged, or of a form the game does not know) or left alone (too
// large, unreadable) while the game plays on the defaults without saving.

#include "game/session/ProfileData.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CGameInfo;
class CMainApp;

// The save storage as the profile drives it (the file system's, or a test's).
class IProfileStorage {
public:
    virtual ~IProfileStorage() = default;
    virtual bool StartLoad(std::int32_t user, void* buffer, std::uint32_t capacity) = 0;
    virtual bool StartWrite(std::int32_t user, const void* data, std::uint32_t size) = 0;
    virtual bool StartDelete(std::int32_t user) = 0;
    virtual bool IsIdle() const = 0;
    virtual std::int32_t GetStatus() const = 0;
    virtual std::uint32_t GetLoadedSize() const = 0;
    // True when this process may write the save folder: no other instance
    // of the game holds it. Asked once, at Init.
    virtual bool LockFolder() = 0;
    virtual void UnlockFolder() = 0;
};

// The file system's storage in its base folder, the folder locked through a
// lock file beside the save.
class CFileSystemProfileStorage final : public IProfileStorage {
public:
    static constexpr const char* kLockFileName = "savegame.lock";
    ~CFileSystemProfileStorage() override { UnlockFolder(); }
    bool StartLoad(std::int32_t user, void* buffer, std::uint32_t capacity) override;
    bool StartWrite(std::int32_t user, const void* data, std::uint32_t size) override;
    bool StartDelete(std::int32_t user) override;
    bool IsIdle() const override;
    std::int32_t GetStatus() const override;
    std::uint32_t GetLoadedSize() const override;
    bool LockFolder() override;
    void UnlockFolder() override;

private:
    int lockFd = -1;
};

class CPlayerProfile {
public:
    static constexpr std::uint32_t kBufferSize = 16384;
    static constexpr std::int32_t kBodyMagic = 1;
    static constexpr std::uint32_t kBodySize = 8 + SProfileData::kSize; // 1072
    static constexpr const char* kDefaultNickname = "Juvito";

    // storage: not owned; null uses the file system's.
    explicit CPlayerProfile(CMainApp* application, IProfileStorage* storage = nullptr);
    ~CPlayerProfile();
    CPlayerProfile(const CPlayerProfile&) = delete;
    CPlayerProfile& operator=(const CPlayerProfile&) = delete;

    // The nickname (personaName: the Steam persona's UTF-8 name, null without
    // Steam), the buffer and the folder lock; false when the buffer is not had.
    bool Init(const char* personaName = nullptr);
    bool SetupNickname(const char* personaName);
    bool IsValid() const { return valid; }
    CMainApp* GetApplication() const { return application; }

    SProfileData& GetData() { return data; }
    const SProfileData& GetData() const { return data; }

    void RequestSave();
    // Ignored while a load runs.
    void RequestLoad();
    bool IsLoadDone() const { return loadDone; }
    bool IsReady() const { return ready; }
    // Another instance holds the save folder: this one never writes.
    bool IsSavingOff() const { return savingOff; }
    bool IsSaveRequested() const { return saveRequested; }

    // The storage's steps of one frame; dt is not used.
    void UpdateStorage(float dt);

    // 1, 4 and the clamped copy of the record at the start of the buffer.
    std::uint32_t WriteSaveBody();
    // The loaded body of the given size; false, record untouched, for a body
    // whose magic or version the game does not know.
    bool ReadSaveBody(std::uint32_t size);
    // The storage buffer (kBufferSize bytes), for the tests and fuzzing.
    std::uint8_t* GetBuffer() { return buffer; }

    void SetGold(std::uint32_t gold);
    void SetMedals(std::uint32_t medals);

    // The tables the clamp reads (the client world's), null without.
    void SetGameInfo(const CGameInfo* info) { gameInfo = info; }

    // Writes a waiting save and waits for it (shutdown).
    void FlushSave();

private:
    void StartLoad();
    void FinishLoad();
    void StartSave();
    void FinishSave();
    void FinishDelete();
    void StartBackup();
    void EndLoadNotReady();

    CMainApp* application;
    IProfileStorage* storage;
    CFileSystemProfileStorage ownStorage;
    const CGameInfo* gameInfo = nullptr;
    bool valid = false;
    std::uint8_t* buffer = nullptr;
    SProfileData data;

    bool loadRequested = false;
    bool saveRequested = false;
    bool loadPending = false;
    bool savePending = false;
    bool deletePending = false;
    bool ready = false;
    bool loadDone = false;
    // A failed write keeps its request until the next RequestSave.
    bool saveHeld = false;
    bool savingOff = false;
    bool unreadableReported = false;
};

bool CreatePlayerProfile(CMainApp* application, const char* personaName = nullptr,
                         IProfileStorage* storage = nullptr);
// Flushes a waiting save when the profile is ready, then deletes it.
void DestroyPlayerProfile();
CPlayerProfile* GetPlayerProfile();

// The display text of a key-binding row of the profile; "?" for a row out of
// range, "?" and the code for a code without a name.
std::string GetBoundKeyName(const SProfileData& profile, int row);
std::string GetBoundKeyName(int row);
// The name shown for a virtual-key code (0 to 255); empty outside.
const char* KeyDisplayName(std::int32_t code);

// Widens UTF-8 into at most units - 1 UTF-16 units and a terminator; a bad
// sequence gives U+FFFD, a pair that would not fit is left out.
void Utf8ToProfileName(const char* text, char16_t* out, std::size_t units);
