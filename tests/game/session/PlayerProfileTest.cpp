// The player profile over a storage whose statuses the test forces: the save
// body, the storage steps of each frame with every status, the key names,
// the persona name and the profile synchroniser.

#include "game/session/PlayerProfile.h"

#include "core/StringUtils.h"
#include "core/files/SaveStorage.h"
#include "game/rules/GameInfo.h"
#include "game/session/ProfileSync.h"
#include "game/session/Snapshot.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every operation ends at once; a status set here replaces what the
// operation would give.
class CFakeStorage final : public IProfileStorage {
public:
    // The counter goes up before anything can fail, so it counts attempts, not successes. A forced
    // status wins over the file and leaves the buffer untouched; without one, a missing file gives
    // the open error.
    bool StartLoad(std::int32_t, void* buffer, std::uint32_t capacity) override
    {
        ++loads;
        if (!threadsStart)
            return Refuse();
        if (loadStatus >= 0) {
            status = loadStatus;
        } else if (!hasFile) {
            status = kSaveStatusOpenFailed;
        } else {
            status = kSaveStatusOk;
            // The copy is cut to the capacity so it cannot run past the profile's buffer. An
            // oversized file is therefore not reported from here; a test has to force
            // kSaveStatusTooLarge.
            loadedSize = static_cast<std::uint32_t>(std::min<std::size_t>(file.size(), capacity));
            std::memcpy(buffer, file.data(), loadedSize);
        }
        return true;
    }
    bool StartWrite(std::int32_t, const void* data, std::uint32_t size) override
    {
        ++writes;
        if (!threadsStart)
            return Refuse();
        // With any status but OK the old file stays as it was, so a test can tell a failed write
        // from one that replaced the contents.
        status = writeStatus;
        if (status == kSaveStatusOk) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            file.assign(bytes, bytes + size);
            hasFile = true;
        }
        return true;
    }
    bool StartDelete(std::int32_t) override
    {
        ++deletes;
        if (!threadsStart)
            return Refuse();
        // Success moves the file into backups, where a test can compare it byte for byte. Failure
        // leaves both the file and the backups alone.
        status = deleteStatus;
        if (status == kSaveStatusOk) {
            backups.push_back(file);
            file.clear();
            hasFile = false;
            // A forced load error belonged to the file just moved away, so it must not apply to
            // the fresh one written next.
            loadStatus = -1;
        }
        return true;
    }
    // The result is ready when a Start call returns, so the profile never has to wait on this
    // storage and a few frames are enough in the tests.
    bool IsIdle() const override { return true; }
    std::int32_t GetStatus() const override { return status; }
    std::uint32_t GetLoadedSize() const override { return loadedSize; }
    // Stands for the lock between instances. Set folderFree before the profile is created, since
    // that is when a refused lock turns saving off.
    bool LockFolder() override { return folderFree; }
    void UnlockFolder() override {}

    void SetFile(const Bytes& bytes)
    {
        file = bytes;
        hasFile = true;
    }

    Bytes file;
    bool hasFile = false;
    std::vector<Bytes> backups;
    std::int32_t loadStatus = -1; // forced load status; -1: from the file
    std::int32_t writeStatus = kSaveStatusOk;
    std::int32_t deleteStatus = kSaveStatusOk;
    bool threadsStart = true;
    bool folderFree = true;
    int loads = 0;
    int writes = 0;
    int deletes = 0;

private:
    // Mimics a worker thread that could not be started: the Start call returns false, and the
    // status says why.
    bool Refuse()
    {
        status = kSaveStatusNoThread;
        return false;
    }
    std::int32_t status = kSaveStatusOk;
    std::uint32_t loadedSize = 0;
};

// A save body is an 8-byte header, magic then version, both little-endian, followed by the record.
// The CRC of the real file is not part of it.
Bytes Body(std::int32_t magic, std::int32_t version, const std::uint8_t* record, std::size_t size)
{
    Bytes body(8 + size);
    WriteLittleEndian32(body.data(), static_cast<std::uint32_t>(magic));
    WriteLittleEndian32(body.data() + 4, static_cast<std::uint32_t>(version));
    std::memcpy(body.data() + 8, record, size);
    return body;
}

// The default magic 1 and version 4 are the current ones; passing others builds a file the profile
// has to refuse.
Bytes BodyOf(const SProfileData& record, std::int32_t magic = 1, std::int32_t version = 4)
{
    std::uint8_t bytes[SProfileData::kSize];
    record.Write(bytes);
    return Body(magic, version, bytes, sizeof bytes);
}

// Stops at the first zero unit, so what lies after the terminator does not affect the comparison.
std::u16string Name(const SProfileData& record) { return std::u16string(record.nickname); }

// Owns the fake storage while the profile keeps a pointer to it, so the profile has to be
// destroyed before the fixture goes; TearDown sees to that.
class PlayerProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_TRUE(CreatePlayerProfile(nullptr, nullptr, &storage));
        profile = GetPlayerProfile();
        // Captured because the tests look for log lines and message box text in stderr. A test
        // that fetches the capture midway must start a new one, since TearDown fetches it again.
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // Destroyed before the capture is fetched, so that messages from the shutdown reach the
        // log too.
        DestroyPlayerProfile();
        log += testing::internal::GetCapturedStderr();
    }
    // A menu's load and the frames until it is done.
    void Load()
    {
        profile->RequestLoad();
        // Four frames leave room for the steps that follow one another: the load, moving a damaged
        // file aside, and writing a fresh one.
        Frames(4);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            profile->UpdateStorage(1.0f / 30.0f);
    }
    SProfileData FileRecord() const
    {
        SProfileData record;
        // A fatal assertion cannot be used in a function that returns a value. With a wrong size
        // the failure is recorded and a default record is returned, so the caller's checks still
        // run.
        EXPECT_EQ(storage.file.size(), CPlayerProfile::kBodySize);
        if (storage.file.size() == CPlayerProfile::kBodySize)
            record.Read(storage.file.data() + 8, SProfileData::kSize);
        return record;
    }

    CFakeStorage storage;
    CPlayerProfile* profile = nullptr;
    std::string log;
};

} // namespace

TEST_F(PlayerProfileTest, WithoutASaveADefaultFileIsWrittenAtOnce)
{
    EXPECT_EQ(Name(profile->GetData()), u"Juvito");
    EXPECT_FALSE(profile->IsLoadDone());
    Load();
    EXPECT_TRUE(profile->IsLoadDone());
    EXPECT_TRUE(profile->IsReady());
    ASSERT_EQ(storage.writes, 1);
    // 8 bytes of header and 1064 of record.
    ASSERT_EQ(storage.file.size(), 1072u);
    EXPECT_EQ(ReadLittleEndian32(storage.file.data()), 1u);
    EXPECT_EQ(ReadLittleEndian32(storage.file.data() + 4), 4u);
    EXPECT_EQ(Name(FileRecord()), u"Juvito");
    EXPECT_EQ(FileRecord().questState[2], 1);
}

TEST_F(PlayerProfileTest, ASaveAskedBeforeTheFirstLoadWaitsUntilTheProfileIsReady)
{
    storage.SetFile(BodyOf(SProfileData()));
    // This 77 is set before anything was loaded, so the load replaces it. If the waiting save went
    // out early, it would put unloaded data over the player's file.
    profile->GetData().gold = 77;
    profile->RequestSave();
    Frames(3);
    EXPECT_EQ(storage.writes, 0);
    EXPECT_TRUE(profile->IsSaveRequested());
    Load();
    // Written after the load, with the record as loaded.
    EXPECT_EQ(storage.writes, 1);
    EXPECT_EQ(FileRecord().gold, 0u);
    // Once the profile is ready, a request is written in the next frame.
    profile->GetData().gold = 88;
    profile->RequestSave();
    Frames(1);
    EXPECT_EQ(storage.writes, 2);
    EXPECT_EQ(FileRecord().gold, 88u);
}

TEST_F(PlayerProfileTest, TheSaveBodyIsAClampedCopyOfTheRecord)
{
    CGameInfo info;
    SPinInfo pin;
    // Pin 3 has two levels, so the level 9 set below is written as 2. The player level 40 is
    // written as 15.
    pin.index = 3;
    pin.levels = 2;
    info.AddPin(pin);
    profile->SetGameInfo(&info);
    profile->GetData().pinLevel[3] = 9;
    profile->GetData().level = 40;
    EXPECT_EQ(profile->WriteSaveBody(), 1072u);
    SProfileData written;
    ASSERT_TRUE(written.Read(profile->GetBuffer() + 8, SProfileData::kSize));
    EXPECT_EQ(written.pinLevel[3], 2);
    EXPECT_EQ(written.level, 15);
    // The live record is left as it is.
    EXPECT_EQ(profile->GetData().pinLevel[3], 9);
    EXPECT_EQ(profile->GetData().level, 40);
    // The game info is a local that dies with this test while the profile lives until TearDown, so
    // the pointer has to be taken back first.
    profile->SetGameInfo(nullptr);
}

TEST_F(PlayerProfileTest, LoadedBodiesOfEachVersionAreUpgradedAndClamped)
{
    CGameInfo info;
    SPinInfo pin;
    pin.index = 5;
    pin.levels = 3;
    info.AddPin(pin);
    profile->SetGameInfo(&info);

    // Values beyond their limits, to be clamped on load: gold to 999999, level 200 to 15, pin 5
    // from 50 to its 3 levels. Quest 2 is raised from 0 to 1. The library card and the selected
    // quest are valid and must come through unchanged.
    SProfileData current;
    current.gold = 0xFFFFFFFFu;
    current.level = 200;
    current.questState[2] = 0;
    current.pinLevel[5] = 50;
    current.libraryCards[9] = 2;
    current.selectedQuest = 3;
    current.nickname[0] = u'Q';

    // The older records are filled by byte offset. Gold is at 48 and the quest states start at
    // 656; in version 2 the reserved bytes begin at 661, right after five quest states.
    SProfileDataV2 v2;
    v2.bytes[48] = 0x10; // gold 16
    v2.bytes[656 + 1] = 7; // quest 1
    v2.bytes[661] = 0xAB; // the first reserved byte
    SProfileDataV3 v3;
    v3.bytes[656 + 9] = 4; // quest 9, a side quest of no table: main, so 0
    std::memset(v3.bytes + 800, 0xEE, 32);

    struct SRow {
        const char* name;
        Bytes body;
        std::uint32_t gold;
        std::uint8_t level;
        std::uint8_t quests[6];
        std::uint8_t card9;
        std::uint8_t selectedQuest;
    };
    const SRow rows[] = {
        {"v4", BodyOf(current), 999999, 15, {1, 0, 1, 0, 0, 0}, 2, 3},
        {"v2", Body(1, 2, v2.bytes, sizeof v2.bytes), 16, 1, {1, 7, 1, 1, 0, 0}, 0, 0},
        {"v3", Body(1, 3, v3.bytes, sizeof v3.bytes), 0, 1, {1, 0, 1, 0, 0, 0}, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left, so that a field the upgrade fails to set cannot pass
        // on an old value.
        profile->GetData().Reset();
        std::memcpy(profile->GetBuffer(), row.body.data(), row.body.size());
        ASSERT_TRUE(profile->ReadSaveBody(static_cast<std::uint32_t>(row.body.size())));
        const SProfileData& record = profile->GetData();
        EXPECT_EQ(record.version, 4);
        EXPECT_EQ(record.gold, row.gold);
        EXPECT_EQ(record.level, row.level);
        for (int q = 0; q < 6; ++q)
            EXPECT_EQ(record.questState[q], row.quests[q]) << q;
        EXPECT_EQ(record.questState[9], 0);
        EXPECT_EQ(record.libraryCards[9], row.card9);
        EXPECT_EQ(record.selectedQuest, row.selectedQuest);
    }
    // Looks at the result of the last row, so the v3 row has to stay last in the table. The
    // version 2 body is then loaded again, because its reserved byte, unlike those of version 3,
    // is carried over to the new place.
    EXPECT_EQ(profile->GetData().reserved672[0], 0); // v3's own reserved bytes
    std::memcpy(profile->GetBuffer(), rows[1].body.data(), rows[1].body.size());
    ASSERT_TRUE(profile->ReadSaveBody(static_cast<std::uint32_t>(rows[1].body.size())));
    EXPECT_EQ(profile->GetData().reserved672[0], 0xAB);
    // A pin above its LEVELS comes down to them.
    std::memcpy(profile->GetBuffer(), rows[0].body.data(), rows[0].body.size());
    ASSERT_TRUE(profile->ReadSaveBody(static_cast<std::uint32_t>(rows[0].body.size())));
    EXPECT_EQ(profile->GetData().pinLevel[5], 3);
    EXPECT_EQ(Name(profile->GetData()), u"Q");
    profile->SetGameInfo(nullptr);
}

TEST_F(PlayerProfileTest, AShortBodyFillsWhatItCanAndKeepsTheRest)
{
    // Marks the live record, so that a field the short body does not reach can be seen to keep its
    // value: experience stays 1234 while gold goes from 5 to 42.
    profile->GetData().experience = 1234;
    profile->GetData().gold = 5;
    SProfileData saved;
    saved.gold = 42;
    const Bytes whole = BodyOf(saved);
    // Up to and with gold (offset 48 + 4 in the record), not experience.
    const std::size_t cut = 8 + 52;
    std::memcpy(profile->GetBuffer(), whole.data(), cut);
    ASSERT_TRUE(profile->ReadSaveBody(static_cast<std::uint32_t>(cut)));
    EXPECT_EQ(profile->GetData().gold, 42u);
    EXPECT_EQ(profile->GetData().experience, 1234u);
}

// Every case where the game once lost or overwrote a save, or waited forever.
TEST_F(PlayerProfileTest, ASaveTheProfileCannotReadIsNeverWrittenOver)
{
    SProfileData kept;
    kept.gold = 321;
    const Bytes good = BodyOf(kept);
    struct SRow {
        const char* name;
        Bytes file;
        std::int32_t loadStatus;
        bool backedUp;     // moved aside, then a fresh file written
        bool fileUntouched; // neither moved nor written over
        bool ready;
    };
    // Two outcomes. A file that was read but makes no sense is moved aside and replaced, and the
    // profile becomes ready. One that could not be read in full may still be good, so it is left
    // in place and the profile stays unready, which blocks later saves too.
    const SRow rows[] = {
        {"unknown magic", BodyOf(kept, 2, 4), -1, true, false, true},
        {"version 5", BodyOf(kept, 1, 5), -1, true, false, true},
        {"bad CRC", good, kSaveStatusBadCrc, true, false, true},
        {"too short", good, kSaveStatusTooShort, true, false, true},
        {"too large for the buffer", good, kSaveStatusTooLarge, false, true, false},
        {"read error", good, kSaveStatusReadFailed, false, true, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Assigned in place, so the pointer the profile holds stays valid. The profile itself is
        // kept from row to row, so the last two rows also show that a failed load takes back an
        // earlier ready state.
        storage = CFakeStorage();
        storage.SetFile(row.file);
        storage.loadStatus = row.loadStatus;
        profile->GetData().Reset();
        Load();
        Frames(6);
        EXPECT_TRUE(profile->IsLoadDone());
        EXPECT_EQ(profile->IsReady(), row.ready);
        if (row.backedUp) {
            ASSERT_EQ(storage.backups.size(), 1u);
            EXPECT_EQ(storage.backups[0], row.file);
            // The refused file held 321 gold, so 0 shows that the new file comes from the defaults
            // and not from the old record.
            EXPECT_EQ(FileRecord().gold, 0u); // the defaults
        }
        if (row.fileUntouched) {
            EXPECT_EQ(storage.deletes, 0);
            EXPECT_EQ(storage.writes, 0);
            EXPECT_EQ(storage.file, row.file);
            // Nor by a later save.
            profile->RequestSave();
            // The request alone must not be enough: without a good load the profile has nothing
            // fit to replace the file with.
            Frames(2);
            EXPECT_EQ(storage.writes, 0);
            EXPECT_EQ(storage.file, row.file);
        }
    }
    // One message box for the unreadable saves, however often they are met.
    log += testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    std::size_t boxes = 0;
    // Counts the message by its text in stderr. Six rows failed to load, yet the player is to be
    // told once.
    for (std::size_t at = log.find("could not be read. The game"); at != std::string::npos;
         at = log.find("could not be read. The game", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u);
}

TEST_F(PlayerProfileTest, StorageFailuresKeepWhatTheyCouldNotDo)
{
    // 6: the failed write keeps its request, tried again at the next request.
    Load();
    ASSERT_EQ(storage.writes, 1);
    // The write counter includes failed attempts: 1 for the default file, 2 for the failure, still
    // 2 after five idle frames, and 3 after the new request.
    storage.writeStatus = kSaveStatusWriteFailed;
    profile->RequestSave();
    Frames(1);
    EXPECT_EQ(storage.writes, 2);
    EXPECT_TRUE(profile->IsSaveRequested());
    Frames(5);
    EXPECT_EQ(storage.writes, 2); // no retry every frame
    storage.writeStatus = kSaveStatusOk;
    profile->RequestSave();
    Frames(1);
    EXPECT_EQ(storage.writes, 3);
    EXPECT_FALSE(profile->IsSaveRequested());

    // 7 on a load: marked done, not ready, the defaults; a later menu asks again.
    storage.threadsStart = false;
    profile->GetData().gold = 5;
    Load();
    EXPECT_TRUE(profile->IsLoadDone());
    EXPECT_FALSE(profile->IsReady());
    storage.threadsStart = true;
    Load();
    EXPECT_TRUE(profile->IsReady());

    // 8: the backup move failed; nothing removed, not ready, nothing written.
    storage = CFakeStorage();
    // Version 9 cannot be read, so the profile tries to move the file aside. That fails, and the
    // fresh file must not be written over the only copy.
    storage.SetFile(BodyOf(SProfileData(), 1, 9));
    storage.deleteStatus = kSaveStatusBackupFailed;
    Load();
    EXPECT_TRUE(profile->IsLoadDone());
    EXPECT_FALSE(profile->IsReady());
    // Exactly one attempt: the failed move is not repeated in the following frames.
    EXPECT_EQ(storage.deletes, 1);
    EXPECT_EQ(storage.writes, 0);
    EXPECT_TRUE(storage.hasFile);
    log += testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_NE(log.find("status 6"), std::string::npos);
    EXPECT_NE(log.find("status 8"), std::string::npos);
}

TEST_F(PlayerProfileTest, AWaitingSaveIsWrittenAtShutdown)
{
    Load();
    profile->GetData().gold = 4242;
    profile->RequestSave();
    // No frame runs after the request, so the write has to come from the destruction itself. It is
    // the second one, after the default file written by Load. TearDown destroys once more, with no
    // profile left.
    DestroyPlayerProfile();
    EXPECT_EQ(storage.writes, 2);
    EXPECT_EQ(FileRecord().gold, 4242u);
}

TEST_F(PlayerProfileTest, ASecondInstanceOnTheSameFolderNeverWrites)
{
    // The fixture's profile took the folder while it was free. It has to be replaced by one
    // created after the lock is refused, and the saved pointer renewed.
    DestroyPlayerProfile();
    storage.folderFree = false;
    ASSERT_TRUE(CreatePlayerProfile(nullptr, nullptr, &storage));
    profile = GetPlayerProfile();
    EXPECT_TRUE(profile->IsSavingOff());
    Load(); // no file: none is written
    EXPECT_TRUE(profile->IsLoadDone());
    EXPECT_EQ(storage.writes, 0);
    storage.SetFile(BodyOf(SProfileData(), 7, 4)); // unreadable: not moved aside either
    Load();
    EXPECT_EQ(storage.deletes, 0);
    SProfileData other;
    other.gold = 9;
    storage.SetFile(BodyOf(other));
    Load(); // readable: it plays on the first instance's record
    EXPECT_EQ(profile->GetData().gold, 9u);
    // Neither the frames nor the shutdown, which otherwise writes a waiting save, may touch the
    // first instance's file.
    profile->RequestSave();
    Frames(2);
    DestroyPlayerProfile();
    EXPECT_EQ(storage.writes, 0);
    log += testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_NE(log.find("another instance"), std::string::npos);
}

TEST(PlayerProfileNames, PersonaNamesAreWidenedFromUtf8)
{
    struct SRow {
        const char* utf8;
        std::u16string name;
    };
    // Broken or cut-off sequences become U+FFFD. The name holds 16 UTF-16 units: 22 letters are
    // cut to 16, and after 15 letters a surrogate pair would need units 16 and 17, so the whole
    // pair is dropped instead of leaving half. An empty name gives the default. Some literals are
    // split because a hex escape would swallow the following 5 or b.
    const SRow rows[] = {
        {"Zo\xC3\xAB", u"Zo\u00EB"},
        {"\xE2\x82\xAC" "5", u"\u20AC5"},
        {"a\xF0\x9F\x8E\xAE" "b", u"a\U0001F3AEb"},
        {"bad\xC3", u"bad\uFFFD"},
        {"x\xFFy", u"x\uFFFDy"},
        {"ABCDEFGHIJKLMNOPQRSTUV", u"ABCDEFGHIJKLMNOP"}, // 16 units
        {"ABCDEFGHIJKLMNO\xF0\x9F\x8E\xAE", u"ABCDEFGHIJKLMNO"}, // a pair past unit 16 is left out
        {"", u"Juvito"},
    };
    for (const SRow& row : rows) {
        CPlayerProfile profile(nullptr);
        ASSERT_TRUE(profile.SetupNickname(row.utf8));
        EXPECT_EQ(std::u16string(profile.GetData().nickname), row.name) << row.utf8;
        // Even a name of 16 units must leave the terminator in place.
        EXPECT_EQ(profile.GetData().nickname[16], 0);
    }
}

TEST(PlayerProfileNames, BoundKeysAreNamedByKeyOrMouseButton)
{
    SProfileData record;
    struct SRow {
        std::int32_t code;
        std::int32_t kind;
        const char* name;
    };
    // Kind 0 is a key and kind 1 a mouse button. A key without a name shows its code in hex, as
    // 0x03; one out of range shows "?300". An unnamed button shows its number, button 0 just "?".
    const SRow rows[] = {
        {0x57, 0, "W"},  {1, 1, "LMB"},     {3, 1, "RMB"},  {4, 1, "?4"},      {0, 0, " "},
        {0x20, 0, "SPACE"}, {0x70, 0, "F1"}, {0x03, 0, "0x03"}, {300, 0, "?300"}, {0, 1, "?"},
    };
    for (const SRow& row : rows) {
        record.keyBindings.code[6] = row.code;
        record.keyBindings.kind[6] = row.kind;
        EXPECT_EQ(GetBoundKeyName(record, 6), row.name) << row.code << " " << row.kind;
    }
    // The loop writes to row 6 alone, so row 1 still has its default key. Rows -1 and kRowCount
    // lie just outside the table and give "?" instead of reading past it.
    EXPECT_EQ(GetBoundKeyName(record, 1), "W");
    EXPECT_EQ(GetBoundKeyName(record, -1), "?");
    EXPECT_EQ(GetBoundKeyName(record, SKeyBindings::kRowCount), "?");
}

TEST(PlayerProfileSetters, GoldAndMedalsAreCapped)
{
    CPlayerProfile profile(nullptr);
    profile.SetGold(0xFFFFFFFFu);
    profile.SetMedals(1000);
    EXPECT_EQ(profile.GetData().gold, 999999u);
    EXPECT_EQ(profile.GetData().medals, 999u);
    // The setters change the record but do not ask for a save; that is left to the caller.
    EXPECT_FALSE(profile.IsSaveRequested());
}

TEST(ProfileSync, AutosavesEveryThirtySecondsOfPlay)
{
    CPlayerProfile profile(nullptr);
    CProfileSync sync(&profile);
    ASSERT_TRUE(sync.Init());
    int saves = 0;
    float firstAt = 0.0f;
    // 95 seconds at 30 steps each, 2850 in all. Saves are due near 30, 60 and 90 seconds, and the
    // spare 5 seconds keep rounding in the summed steps from losing the third.
    for (int step = 1; step <= 95 * 30; ++step) {
        const float before = sync.GetTimer();
        sync.Update(1.0f / 30.0f);
        // The timer falls only when it restarts, which marks an autosave. The request flag cannot
        // be used for counting, because no storage update runs here to clear it.
        if (sync.GetTimer() < before) {
            if (saves++ == 0)
                firstAt = static_cast<float>(step) / 30.0f;
        }
        if (step == 29 * 30)
            EXPECT_FALSE(profile.IsSaveRequested());
    }
    EXPECT_EQ(saves, 3);
    // The tolerance of 0.1 s is three steps, enough for float error in the sum.
    EXPECT_NEAR(firstAt, 30.0f, 0.1f);
    EXPECT_TRUE(profile.IsSaveRequested());
}

TEST(ProfileSync, SnapshotsSetGoldAndCappedMedalsAndCommand32Saves)
{
    CPlayerProfile profile(nullptr);
    CProfileSync sync(&profile);
    CSnapshot snapshot;
    SNetPlayerBlock block;
    block.gold = 1234;
    // The snapshot's value78 ends up as the medals, where 5000 is capped to 999.
    block.value78 = 5000;
    snapshot.SetLocalPlayerState(block, SNetEntityState());
    sync.OnProfileUpdate(snapshot);
    EXPECT_EQ(profile.GetData().gold, 1234u);
    EXPECT_EQ(profile.GetData().medals, 999u);
    EXPECT_FALSE(profile.IsSaveRequested());
    // The neighbouring command number must do nothing. The save command itself carries no payload.
    sync.OnOnlineCommand(31, nullptr, 0);
    EXPECT_FALSE(profile.IsSaveRequested());
    sync.OnOnlineCommand(CProfileSync::kSaveCommand, nullptr, 0);
    EXPECT_TRUE(profile.IsSaveRequested());
}
