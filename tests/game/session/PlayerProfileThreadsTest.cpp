// The player profile on the real save storage in a scratch save folder: the
// first start writes the file, the next reads it back, a damaged file is
// backed up before a fresh one replaces it, a file too large is left alone,
// and a second instance on the folder plays without saving.

#include "game/session/PlayerProfile.h"

#include "core/StringUtils.h"
#include "core/files/FileSystem.h"
#include "core/files/SaveStorage.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Runs the profile on real files and the real storage thread, so results arrive some frames later
// and the tests wait for them through LoadAndSettle.
class PlayerProfileThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_FALSE(scratch.Root().empty());
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        fs::create_directories(scratch.Path("data/DataCommon"));
        GetFileSystem()->SetDataRoot(scratch.Path("data/"));
        ASSERT_TRUE(GetFileSystem()->Init(CFileSystem::kDataVersion));
        folder = scratch.Path("save/");
        fs::create_directories(folder);
        // Sends the saves to the scratch folder, away from any real ones, and so has to come
        // before a profile is created.
        GetFileSystem()->SetBasePath(folder);
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // The order matters: destroying the profile may still start a write, the wait lets the
        // storage finish, and only then can the file system it uses go away.
        DestroyPlayerProfile();
        testing::internal::GetCapturedStderr();
        CSaveStorage::WaitForStorage();
        DestroyFileSystem();
    }

    // Frames until the load is done and the storage idle (bounded).
    static void LoadAndSettle(CPlayerProfile& profile)
    {
        // Up to 600 rounds with a 5 ms sleep, about 3 seconds, so a stuck load fails the test
        // instead of hanging it.
        profile.RequestLoad();
        for (int i = 0; i < 600; ++i) {
            profile.UpdateStorage(1.0f / 30.0f);
            if (profile.IsLoadDone() && CSaveStorage::IsStorageIdle()) {
                // A finished load may lead to another operation, such as writing a fresh file. One
                // more update gives it the chance to start; if the storage is then busy, the loop
                // goes on.
                profile.UpdateStorage(1.0f / 30.0f);
                if (CSaveStorage::IsStorageIdle())
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the load did not end";
    }
    std::string SavePath() const { return folder + kSaveGameFileName; }
    // Counts by extension alone, whatever the backups are called.
    std::size_t Backups() const
    {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            count += entry.path().extension() == ".bkp" ? 1 : 0;
        return count;
    }

    FilesTest::CScratch scratch;
    std::string folder;
};

} // namespace

TEST_F(PlayerProfileThreadsTest, AFirstStartWritesTheSaveAndTheNextReadsItBack)
{
    ASSERT_TRUE(CreatePlayerProfile(nullptr));
    LoadAndSettle(*GetPlayerProfile());
    EXPECT_TRUE(GetPlayerProfile()->IsReady());
    ASSERT_TRUE(fs::exists(SavePath()));
    // 1072 bytes of body and 4 of CRC.
    EXPECT_EQ(fs::file_size(SavePath()), 1076u); // the body and its CRC
    GetPlayerProfile()->GetData().gold = 1234;
    GetPlayerProfile()->RequestSave();
    DestroyPlayerProfile(); // the waiting save is written on the way out

    ASSERT_TRUE(CreatePlayerProfile(nullptr));
    // The new profile starts from the defaults, which proves that the 1234 seen after the load
    // came from the file.
    EXPECT_EQ(GetPlayerProfile()->GetData().gold, 0u);
    LoadAndSettle(*GetPlayerProfile());
    EXPECT_TRUE(GetPlayerProfile()->IsReady());
    EXPECT_EQ(GetPlayerProfile()->GetData().gold, 1234u);
    EXPECT_EQ(std::u16string(GetPlayerProfile()->GetData().nickname), u"Juvito");
    EXPECT_EQ(Backups(), 0u);
}

TEST_F(PlayerProfileThreadsTest, ADamagedSaveIsBackedUpBeforeAFreshOneIsWritten)
{
    // As long as a real save, so it is the contents that get it refused, not the size.
    std::string damaged(1076, '\x01');
    TestSupport::WriteFile(SavePath(), damaged);
    ASSERT_TRUE(CreatePlayerProfile(nullptr));
    LoadAndSettle(*GetPlayerProfile());
    EXPECT_TRUE(GetPlayerProfile()->IsReady());
    EXPECT_EQ(Backups(), 1u);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".bkp")
            EXPECT_EQ(TestSupport::ReadFile(entry.path()), damaged);
    }
    ASSERT_TRUE(fs::exists(SavePath()));
    EXPECT_EQ(fs::file_size(SavePath()), 1076u);
    // The size is the same for both files, so the bytes have to be compared to see that a fresh
    // save took its place.
    EXPECT_NE(TestSupport::ReadFile(SavePath()), damaged);
}

TEST_F(PlayerProfileThreadsTest, ASaveTooLargeForTheBufferIsLeftByteForByte)
{
    std::string large(CPlayerProfile::kBufferSize + 100, 'x');
    TestSupport::WriteFile(SavePath(), large);
    ASSERT_TRUE(CreatePlayerProfile(nullptr));
    LoadAndSettle(*GetPlayerProfile());
    EXPECT_FALSE(GetPlayerProfile()->IsReady());
    // Covers both ways a save could slip out: an explicit request and the write at shutdown. The
    // profile never became ready, so neither may touch the file.
    GetPlayerProfile()->RequestSave();
    DestroyPlayerProfile();
    EXPECT_EQ(TestSupport::ReadFile(SavePath()), large);
    EXPECT_EQ(Backups(), 0u);
}

TEST_F(PlayerProfileThreadsTest, ASecondInstanceOnTheFolderPlaysWithoutSaving)
{
    // Plays the first instance from within the same process, so the lock has to hold between two
    // storage objects here as well.
    CFileSystemProfileStorage firstLock;
    ASSERT_TRUE(firstLock.LockFolder());
    ASSERT_TRUE(CreatePlayerProfile(nullptr));
    EXPECT_TRUE(GetPlayerProfile()->IsSavingOff());
    LoadAndSettle(*GetPlayerProfile());
    EXPECT_TRUE(GetPlayerProfile()->IsLoadDone());
    EXPECT_FALSE(fs::exists(SavePath()));
    DestroyPlayerProfile();
    // Once the first lets go, the folder is free again.
    firstLock.UnlockFolder();
    // The lock is tried when a profile is created, so it takes a new profile to get saving back.
    ASSERT_TRUE(CreatePlayerProfile(nullptr));
    EXPECT_FALSE(GetPlayerProfile()->IsSavingOff());
}
