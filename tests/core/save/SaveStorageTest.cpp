/*
 * Runs whole write, load and delete operations of the save storage on real files in a scratch
 * folder. An operation is started, waited for and then judged by its status, the exact bytes of
 * the files and the list of names left in the folder. The storage is static, so its status, user
 * word and replaceable write and rename functions outlive a test; the fixture therefore resets the
 * functions after each one.
 */
#include "core/StringUtils.h"
#include "core/files/SaveStorage.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class SaveStorage : public ::testing::Test {
protected:
    // A failed ASSERT can leave a test with an operation still running. Waiting first keeps the
    // functions from being swapped under it, and keeps it from outliving the scratch folder.
    void TearDown() override
    {
        CSaveStorage::WaitForStorage();
        CSaveStorage::SetWriteFunction(nullptr);
        CSaveStorage::SetBackupRenameFunction(nullptr);
    }

    // The size of the buffer is passed as its capacity, so callers choose the limit by sizing the
    // vector. The start is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::int32_t Load(std::vector<char>& buffer)
    {
        EXPECT_TRUE(CSaveStorage::StartSaveLoad(scratch.Root(), 1, buffer.data(), static_cast<std::uint32_t>(buffer.size())));
        CSaveStorage::WaitForStorage();
        return CSaveStorage::GetStorageStatus();
    }
    std::int32_t Write(const std::string& data)
    {
        EXPECT_TRUE(CSaveStorage::StartSaveWrite(scratch.Root(), 2, data.data(), static_cast<std::uint32_t>(data.size())));
        CSaveStorage::WaitForStorage();
        return CSaveStorage::GetStorageStatus();
    }
    std::int32_t Delete()
    {
        EXPECT_TRUE(CSaveStorage::StartSaveDelete(scratch.Root(), 3));
        CSaveStorage::WaitForStorage();
        return CSaveStorage::GetStorageStatus();
    }
    // Sorted because directory_iterator has no fixed order; subfolders are listed by name but not
    // entered.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FilesTest::CScratch scratch;
};

// A disk that fills up: the first chunk goes through, then no space is left.
long FullDisk(int fd, const void* data, std::size_t size)
{
    static int calls = 0;
    // The counter lives across calls, so they alternate between success and failure. A request for
    // 26 bytes writes 13, and the next call for the rest fails; a request for 4 bytes or fewer
    // goes through whole.
    if (calls++ % 2 == 0)
        return static_cast<long>(::write(fd, data, size > 4 ? size / 2 : size));
    errno = ENOSPC;
    return -1;
}

// The error is handed back as the return value; errno is not set.
int FailingRename(const char*, const char*) { return EIO; }
int AlwaysTaken(const char*, const char*) { return EEXIST; }

// Short writes: one byte at a time, which the writer must keep going through.
long OneByteAtATime(int fd, const void* data, std::size_t) { return static_cast<long>(::write(fd, data, 1)); }

} // namespace

TEST_F(SaveStorage, WriteStoresDataAndRegisterCrc)
{
    EXPECT_EQ(Write("abc"), kSaveStatusOk);
    // Three data bytes and four CRC bytes. The CRC is the register without the final inversion,
    // low byte first: 0xCADBBE3D, the complement of the usual CRC-32 of abc, 0x352441C2.
    EXPECT_EQ(ReadText(scratch, "savegame.dat"), std::string("abc\x3D\xBE\xDB\xCA", 7));
    EXPECT_EQ(Files(), std::vector<std::string>{"savegame.dat"}); // no temporary left behind
    EXPECT_EQ(CSaveStorage::GetUserWord(), 2);

    std::vector<char> buffer(16);
    EXPECT_EQ(Load(buffer), kSaveStatusOk);
    EXPECT_EQ(CSaveStorage::GetLoadedSaveSize(), 3u);
    EXPECT_EQ(std::string(buffer.data(), 3), "abc");

    // The 11 data bytes and 4 CRC bytes now need 15 successful calls.
    CSaveStorage::SetWriteFunction(OneByteAtATime);
    EXPECT_EQ(Write("longer data"), kSaveStatusOk);
    EXPECT_EQ(Load(buffer), kSaveStatusOk);
    EXPECT_EQ(std::string(buffer.data(), CSaveStorage::GetLoadedSaveSize()), "longer data");
}

TEST_F(SaveStorage, LoadStatusesBySizeAndCrc)
{
    std::vector<char> buffer(100);
    EXPECT_EQ(Load(buffer), kSaveStatusOpenFailed);

    struct SCase {
        std::string file;
        std::int32_t status;
        std::uint32_t size;
    };
    // The size limit applies to the data without its 4 CRC bytes. With a buffer of 100, a file of
    // 103 bytes holds 99 and is read, while one of 104 holds 100 and is refused. A bad CRC still
    // reports the size that was read; the third case differs from a good file only in its last
    // byte, CB for CA.
    const SCase cases[] = {
        {std::string("\xFF\xFF\xFF", 3), kSaveStatusTooShort, 0},
        {std::string("\xFF\xFF\xFF\xFF", 4), kSaveStatusOk, 0},
        {std::string("abc\x3D\xBE\xDB\xCB", 7), kSaveStatusBadCrc, 3},
        {std::string(99, 'x') + "0000", kSaveStatusBadCrc, 99},
        // A file at least as large as the buffer is not damage: nothing is read.
        {std::string(100, 'x') + "0000", kSaveStatusTooLarge, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file.size());
        scratch.Write("savegame.dat", c.file);
        EXPECT_EQ(Load(buffer), c.status);
        EXPECT_EQ(CSaveStorage::GetLoadedSaveSize(), c.size);
        EXPECT_EQ(ReadText(scratch, "savegame.dat"), c.file);
    }
}

TEST_F(SaveStorage, FailedWritesKeepTheOldSave)
{
    ASSERT_EQ(Write("good save"), kSaveStatusOk);
    const std::string good = ReadText(scratch, "savegame.dat");

    CSaveStorage::SetWriteFunction(FullDisk);
    EXPECT_EQ(Write("new save that does not fit"), kSaveStatusWriteFailed);
    EXPECT_EQ(ReadText(scratch, "savegame.dat"), good);
    EXPECT_EQ(Files(), std::vector<std::string>{"savegame.dat"});
    CSaveStorage::SetWriteFunction(nullptr);

    // A folder that cannot take the temporary file.
    const std::string missing = scratch.Root() + "no/such/folder/";
    const std::string data = "x";
    // The start succeeds even for a hopeless folder; the failure shows up in the status after the
    // wait.
    ASSERT_TRUE(CSaveStorage::StartSaveWrite(missing, 0, data.data(), 1));
    CSaveStorage::WaitForStorage();
    EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOpenFailed);

    // A save name taken by a folder: the rename fails, the temporary is removed.
    std::filesystem::remove(scratch.Root() + "savegame.dat");
    // A file cannot be renamed over a folder, so this write fails at its very last step.
    std::filesystem::create_directories(scratch.Root() + "savegame.dat/keep");
    EXPECT_EQ(Write("blocked"), kSaveStatusWriteFailed);
    EXPECT_EQ(Files(), std::vector<std::string>{"savegame.dat"});
}

TEST_F(SaveStorage, DeleteKeepsUniqueDatedBackups)
{
    // The rounds can fall within the same second, so a time stamp alone would not keep the backup
    // names apart.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(Write("save " + std::to_string(round)), kSaveStatusOk);
        scratch.Write("dconfig.dat", "cfg");
        EXPECT_EQ(Delete(), kSaveStatusOk);
    }
    // No save, no config: nothing to keep, still a success.
    EXPECT_EQ(Delete(), kSaveStatusOk);

    std::vector<std::string> names = Files();
    // Three backups for three rounds: the save is kept under a new name, while dconfig.dat is
    // removed without a copy.
    ASSERT_EQ(names.size(), 3u);
    std::vector<std::string> contents;
    for (const std::string& name : names) {
        EXPECT_EQ(name.rfind("Deleted-", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".bkp");
        // Six characters are the text of the save, without the CRC behind it.
        contents.push_back(ReadText(scratch, name).substr(0, 6));
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"save 0", "save 1", "save 2"}));
}

TEST_F(SaveStorage, FailedBackupRemovesNothing)
{
    ASSERT_EQ(Write("precious"), kSaveStatusOk);
    scratch.Write("dconfig.dat", "cfg");
    CSaveStorage::SetBackupRenameFunction(FailingRename);
    // The config must outlive a failed backup too, so nothing may be removed before the save has
    // its new name.
    EXPECT_EQ(Delete(), kSaveStatusBackupFailed);
    EXPECT_EQ(Files(), (std::vector<std::string>{"dconfig.dat", "savegame.dat"}));
    EXPECT_EQ(ReadText(scratch, "dconfig.dat"), "cfg");

    // Every name taken, up to the last counter: still nothing removed.
    CSaveStorage::SetBackupRenameFunction(AlwaysTaken);
    EXPECT_EQ(Delete(), kSaveStatusBackupFailed);
    EXPECT_EQ(Files(), (std::vector<std::string>{"dconfig.dat", "savegame.dat"}));

    // A folder that does not exist holds no save: nothing to keep.
    CSaveStorage::SetBackupRenameFunction(nullptr);
    ASSERT_TRUE(CSaveStorage::StartSaveDelete(scratch.Root() + "gone/", 0));
    CSaveStorage::WaitForStorage();
    EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOk);
}

using SaveStorageInSaveFolder = DataFolderTest;

TEST_F(SaveStorageInSaveFolder, FolderlessFormsUseTheBaseFolderAndResetTheTimer)
{
    CFileSystem* fileSystem = GetFileSystem();
    // Moves the timer off zero, or the check for a reset below would prove nothing.
    fileSystem->Update(5.0f);
    const std::string data = "abc";
    ASSERT_TRUE(CSaveStorage::StartSaveWrite(9, data.data(), 3));
    // Read before the wait: the start itself resets the timer, not the end of the operation.
    EXPECT_EQ(fileSystem->GetStorageTimer(), 0.0f);
    CSaveStorage::WaitForStorage();
    EXPECT_EQ(ReadText(scratch, "save/savegame.dat"), std::string("abc\x3D\xBE\xDB\xCA", 7));

    char buffer[8] = {};
    ASSERT_TRUE(CSaveStorage::StartSaveLoad(9, buffer, sizeof buffer));
    CSaveStorage::WaitForStorage();
    EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOk);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    fileSystem->Update(5.0f);
    ASSERT_TRUE(CSaveStorage::StartSaveDelete(9));
    EXPECT_EQ(fileSystem->GetStorageTimer(), 0.0f);
    CSaveStorage::WaitForStorage();
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "savegame.dat"));
}

TEST_F(SaveStorage, OneOperationAtATime)
{
    // Four MiB make it likely that the write is still running at the busy check. It may be done
    // already, so the refusals are tested only if the storage is busy.
    std::string big(4 * 1024 * 1024, 'z');
    ASSERT_TRUE(CSaveStorage::StartSaveWrite(scratch.Root(), 5, big.data(), static_cast<std::uint32_t>(big.size())));
    std::vector<char> buffer(16);
    // While busy every start is refused and the running operation's state stays.
    if (CSaveStorage::IsStorageBusy()) {
        EXPECT_FALSE(CSaveStorage::StartSaveLoad(scratch.Root(), 6, buffer.data(), 16));
        EXPECT_FALSE(CSaveStorage::StartSaveDelete(scratch.Root(), 7));
    }
    CSaveStorage::WaitForStorage();
    EXPECT_TRUE(CSaveStorage::IsStorageIdle());
    EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOk);
    // Still the word of the write: the refused starts with 6 and 7 did not replace it.
    EXPECT_EQ(CSaveStorage::GetUserWord(), 5);
}
