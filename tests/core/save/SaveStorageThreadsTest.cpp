/*
 * Runs the save storage against real files in a scratch folder, from plain round trips to failed
 * writes, empty saves, missing folders and temporaries left by an interrupted save. Operations go
 * through a start, a wait and a status, both on the static storage and through the file system's
 * own members. A start that returns true only means the operation was accepted; its outcome is
 * known after the wait. The storage's state, the working folder and the environment belong to the
 * whole process, so tests that change them restore them.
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
    // The wait has to come first: the write and rename functions may still be in use by an
    // operation that a failed ASSERT left behind. Passing null drops the test's own functions, so
    // the next test does not inherit a full disk.
    void TearDown() override
    {
        CSaveStorage::WaitForStorage();
        CSaveStorage::SetWriteFunction(nullptr);
        CSaveStorage::SetBackupRenameFunction(nullptr);
    }

    // Returns the final status, which is meaningful only after the wait. The storage writes into
    // the caller's vector while it runs, so the vector must not be resized or destroyed before
    // then.
    std::int32_t Load(std::vector<char>& buffer)
    {
        EXPECT_TRUE(CSaveStorage::StartSaveLoad(scratch.Root(), 1, buffer.data(), static_cast<std::uint32_t>(buffer.size())));
        CSaveStorage::WaitForStorage();
        return CSaveStorage::GetStorageStatus();
    }
    // The user words 1, 2 and 3 tell the three helpers apart; a test can read back which operation
    // was the last one accepted.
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
    // Gives a sorted list, so tests can compare the whole folder with one vector and notice a
    // leftover temporary as well as a missing file.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // GoogleTest builds a new fixture object for each test, so tests do not share this member.
    FilesTest::CScratch scratch;
};

// A disk that fills up: the first chunk goes through, then no space is left.
long FullDisk(int fd, const void* data, std::size_t size)
{
    // Static, so the count runs on from one write call to the next: even counts write, odd counts
    // fail. The halved first write forces the writer to ask again for the rest, which is where it
    // meets ENOSPC.
    static int calls = 0;
    if (calls++ % 2 == 0)
        return static_cast<long>(::write(fd, data, size > 4 ? size / 2 : size));
    errno = ENOSPC;
    return -1;
}

// Two kinds of failure for the backup rename: EIO is an error of the disk, while EEXIST says the
// name is taken and another one may work.
int FailingRename(const char*, const char*) { return EIO; }
int AlwaysTaken(const char*, const char*) { return EEXIST; }

// Short writes: one byte at a time, which the writer must keep going through.
long OneByteAtATime(int fd, const void* data, std::size_t) { return static_cast<long>(::write(fd, data, 1)); }

} // namespace

TEST_F(SaveStorage, WriteStoresDataAndRegisterCrc)
{
    EXPECT_EQ(Write("abc"), kSaveStatusOk);
    // The file is the data followed by the CRC register, 4 bytes with the low byte first and no
    // final inversion. That makes a file of 7 bytes for 3 bytes of data.
    EXPECT_EQ(ReadText(scratch, "savegame.dat"), std::string("abc\x3D\xBE\xDB\xCA", 7));
    EXPECT_EQ(Files(), std::vector<std::string>{"savegame.dat"}); // no temporary left behind
    EXPECT_EQ(CSaveStorage::GetUserWord(), 2);

    std::vector<char> buffer(16);
    EXPECT_EQ(Load(buffer), kSaveStatusOk);
    // The reported size leaves out the CRC, and the buffer gets no terminator to rely on, so the
    // text is compared by length.
    EXPECT_EQ(CSaveStorage::GetLoadedSaveSize(), 3u);
    EXPECT_EQ(std::string(buffer.data(), 3), "abc");

    CSaveStorage::SetWriteFunction(OneByteAtATime);
    EXPECT_EQ(Write("longer data"), kSaveStatusOk);
    EXPECT_EQ(Load(buffer), kSaveStatusOk);
    EXPECT_EQ(std::string(buffer.data(), CSaveStorage::GetLoadedSaveSize()), "longer data");
}

TEST_F(SaveStorage, LoadStatusesBySizeAndCrc)
{
    std::vector<char> buffer(100);
    // The scratch folder has no save yet, which counts as a failed open and not as an empty save.
    EXPECT_EQ(Load(buffer), kSaveStatusOpenFailed);

    struct SCase {
        std::string file;
        std::int32_t status;
        std::uint32_t size;
    };
    // A file needs at least the 4 CRC bytes: 3 bytes are too short, and 4 bytes of FF are a valid
    // save of no data. Above that the data must be smaller than the buffer: 99 bytes fit into 100
    // and get as far as the CRC check, 100 do not.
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
        // A load leaves the file as it was, even when it finds damage.
        EXPECT_EQ(ReadText(scratch, "savegame.dat"), c.file);
    }
}

TEST_F(SaveStorage, FailedWritesKeepTheOldSave)
{
    ASSERT_EQ(Write("good save"), kSaveStatusOk);
    const std::string good = ReadText(scratch, "savegame.dat");

    CSaveStorage::SetWriteFunction(FullDisk);
    EXPECT_EQ(Write("new save that does not fit"), kSaveStatusWriteFailed);
    // The new data goes to a temporary file that replaces the save only once it is complete, so a
    // write that fails halfway cannot touch the old bytes.
    EXPECT_EQ(ReadText(scratch, "savegame.dat"), good);
    EXPECT_EQ(Files(), std::vector<std::string>{"savegame.dat"});
    CSaveStorage::SetWriteFunction(nullptr);

    // A folder that cannot take the temporary file.
    const std::string missing = scratch.Root() + "no/such/folder/";
    const std::string data = "x";
    ASSERT_TRUE(CSaveStorage::StartSaveWrite(missing, 0, data.data(), 1));
    CSaveStorage::WaitForStorage();
    EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOpenFailed);

    // A save name taken by a folder: the rename fails, the temporary is removed.
    std::filesystem::remove(scratch.Root() + "savegame.dat");
    // The entry inside keeps the folder from being empty; the name is taken and the rename cannot
    // succeed.
    std::filesystem::create_directories(scratch.Root() + "savegame.dat/keep");
    EXPECT_EQ(Write("blocked"), kSaveStatusWriteFailed);
    EXPECT_EQ(Files(), std::vector<std::string>{"savegame.dat"});
}

TEST_F(SaveStorage, DeleteKeepsUniqueDatedBackups)
{
    // Each round leaves one backup and frees the name savegame.dat for the next. Rounds within one
    // second would get equal time stamps, so the names need something more to stay unique.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(Write("save " + std::to_string(round)), kSaveStatusOk);
        scratch.Write("dconfig.dat", "cfg");
        EXPECT_EQ(Delete(), kSaveStatusOk);
    }
    // No save, no config: nothing to keep, still a success.
    EXPECT_EQ(Delete(), kSaveStatusOk);

    std::vector<std::string> names = Files();
    ASSERT_EQ(names.size(), 3u);
    std::vector<std::string> contents;
    for (const std::string& name : names) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(name.rfind("Deleted-", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".bkp");
        contents.push_back(ReadText(scratch, name).substr(0, 6));
    }
    // The order of the names need not be the order of the rounds, so the contents are sorted
    // before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"save 0", "save 1", "save 2"}));
}

TEST_F(SaveStorage, FailedBackupRemovesNothing)
{
    ASSERT_EQ(Write("precious"), kSaveStatusOk);
    scratch.Write("dconfig.dat", "cfg");
    CSaveStorage::SetBackupRenameFunction(FailingRename);
    EXPECT_EQ(Delete(), kSaveStatusBackupFailed);
    // Both files are still there: the config is removed only after the save has been renamed.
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
    // Gives the timer a value other than zero, so that the reset by the start can be seen.
    fileSystem->Update(5.0f);
    const std::string data = "abc";
    ASSERT_TRUE(CSaveStorage::StartSaveWrite(9, data.data(), 3));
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
    // The large block gives the busy check a good chance to meet a running write. The string must
    // stay alive until the wait below.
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
    // A refused start leaves the user word alone, so it is still 5 and not 6 or 7.
    EXPECT_EQ(CSaveStorage::GetUserWord(), 5);
}

// An empty profile is still a save: the file holds the CRC of no data, and
// data that is missing is a failure, not a success that wrote nothing.
TEST_F(SaveStorage, EmptySaveWritesTheCrcOfNoData)
{
    const std::string empty;
    // With a size of 0 the pointer does not matter: null and a real address must give the same
    // file.
    const void* const blocks[] = {nullptr, empty.data()};
    for (const void* block : blocks) {
        SCOPED_TRACE(block ? "empty block" : "null block");
        // Removed in each pass, so the second one cannot succeed on the file of the first.
        std::filesystem::remove(scratch.Root() + "savegame.dat");
        ASSERT_TRUE(CSaveStorage::StartSaveWrite(scratch.Root(), 0, block, 0));
        CSaveStorage::WaitForStorage();
        EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOk);
        // The CRC register starts with all bits set and no data changes it, which leaves
        // 0xFFFFFFFF.
        EXPECT_EQ(ReadText(scratch, "savegame.dat"), std::string(4, '\xFF'));
        std::vector<char> buffer(8);
        EXPECT_EQ(Load(buffer), kSaveStatusOk);
        EXPECT_EQ(CSaveStorage::GetLoadedSaveSize(), 0u);
    }

    // Null with a size of 5 promises data that is not there. The start accepts it, the operation
    // fails, and the file from the loop stays.
    ASSERT_TRUE(CSaveStorage::StartSaveWrite(scratch.Root(), 0, nullptr, 5));
    CSaveStorage::WaitForStorage();
    EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusWriteFailed);
    EXPECT_EQ(ReadText(scratch, "savegame.dat"), std::string(4, '\xFF'));

    // A load with nowhere to put the data reads nothing and keeps the file.
    ASSERT_EQ(Write("abc"), kSaveStatusOk);
    // The capacity of 100 would be enough for 3 bytes, but a null buffer counts as having no room
    // at all.
    ASSERT_TRUE(CSaveStorage::StartSaveLoad(scratch.Root(), 0, nullptr, 100));
    CSaveStorage::WaitForStorage();
    EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusTooLarge);
    EXPECT_EQ(CSaveStorage::GetLoadedSaveSize(), 0u);
}

namespace {

// Runs the body with the working folder moved to folder.
template <typename Body> void InWorkingFolder(const std::string& folder, Body body)
{
    // The working folder is shared by the whole process, so no other thread should depend on
    // relative paths meanwhile.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // A failed ASSERT in the body returns from the body alone, so the old folder is still restored
    // below.
    body();
    std::filesystem::current_path(before);
}

} // namespace

// Without a home there is no save folder; the working folder is the game's
// data folder and must never receive a save, a backup or a removal.
TEST_F(SaveStorage, NoFolderFailsEveryOperationAndTouchesNothing)
{
    // The files carry the very names the storage uses, so an operation that fell back to the
    // working folder would read, replace or remove them.
    scratch.Write("work/savegame.dat", "old");
    scratch.Write("work/dconfig.dat", "cfg");
    InWorkingFolder(scratch.Path("work"), [&] {
        // Neither folder is absolute. Joined with a file name, the empty one would point straight
        // into the working folder, the other one below it.
        for (const std::string folder : {"", "relative/"}) {
            SCOPED_TRACE("folder '" + folder + "'");
            const std::string data = "new save";
            ASSERT_TRUE(CSaveStorage::StartSaveWrite(folder, 0, data.data(), 8));
            CSaveStorage::WaitForStorage();
            EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOpenFailed);
            std::vector<char> buffer(16);
            ASSERT_TRUE(CSaveStorage::StartSaveLoad(folder, 0, buffer.data(), 16));
            CSaveStorage::WaitForStorage();
            EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOpenFailed);
            // A delete without a proper folder fails, unlike a delete in an absolute folder that
            // does not exist, which has nothing to keep and succeeds.
            ASSERT_TRUE(CSaveStorage::StartSaveDelete(folder, 0));
            CSaveStorage::WaitForStorage();
            EXPECT_EQ(CSaveStorage::GetStorageStatus(), kSaveStatusOpenFailed);
        }
    });
    // Files() lists the scratch root, so the work folder is listed here. The exact list also rules
    // out temporaries, backups and a new folder named relative.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path("work")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dconfig.dat", "savegame.dat"}));
    EXPECT_EQ(ReadText(scratch, "work/savegame.dat"), "old");
}

TEST_F(SaveStorage, StaleTemporarySavesAreRemoved)
{
    // A temporary is savegame.dat, a dot and exactly six letters or digits. The kept names each
    // miss that by one detail: no suffix, four characters, a hyphen among the six, seven
    // characters, or another file name in front.
    const char* const stale[] = {"savegame.dat.AbC123", "savegame.dat.zzzzzz", "savegame.dat.000000"};
    const char* const kept[] = {"savegame.dat", "savegame.dat.ab12", "savegame.dat.ab-123", "savegame.dat.AbC1234",
                                "other.dat.AbC123", "Deleted-20240101-000000.bkp"};
    for (const char* name : stale)
        scratch.Write(name, "partial");
    for (const char* name : kept)
        scratch.Write(name, "keep");
    // FOLDER has six letters, so the name fits the pattern and only its being a folder saves it.
    std::filesystem::create_directories(scratch.Root() + "savegame.dat.FOLDER"); // not a file: left alone
    CSaveStorage::RemoveStaleTemporaries(scratch.Root());
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back("savegame.dat.FOLDER");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected);
    CSaveStorage::RemoveStaleTemporaries(""); // no folder: nothing to do
    CSaveStorage::RemoveStaleTemporaries(scratch.Root() + "missing/");
}

using SaveStorageOfTheFileSystem = DataFolderTest;

// The storage starts with the file system: what a crash mid-save left in the
// save folder goes then.
TEST_F(SaveStorageOfTheFileSystem, InitRemovesStaleTemporarySaves)
{
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string saved = previous ? previous : "";
    // Set before the folder is asked for and before Init, so both end up below the scratch folder
    // and not in the user's real saves.
    ASSERT_EQ(setenv("XDG_DATA_HOME", scratch.Path("home").c_str(), 1), 0);
    const std::string folder = GetSaveFolder();
    ASSERT_EQ(folder, scratch.Path("home/Quarnel/Full Juvo Tavorak/"));
    // Xy12Zw has the six characters of a temporary, while the complete save beside it must survive
    // the cleanup.
    TestSupport::WriteFile(folder + "savegame.dat.Xy12Zw", "partial");
    TestSupport::WriteFile(folder + "savegame.dat", "whole");
    // A file system of its own, so that Init runs after the files are in place.
    CFileSystem fileSystem;
    EXPECT_TRUE(fileSystem.Init(CFileSystem::kDataVersion));
    EXPECT_FALSE(std::filesystem::exists(folder + "savegame.dat.Xy12Zw"));
    EXPECT_EQ(TestSupport::ReadFile(folder + "savegame.dat"), "whole");
    // A variable that was not set has to be unset again, as an empty one is not the same thing.
    if (previous)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(SaveStorageOfTheFileSystem, MembersUseTheBaseFolderAndResetTheTimer)
{
    CFileSystem* fileSystem = GetFileSystem();
    fileSystem->Update(5.0f);
    const std::string data = "abc";
    // The members take no folder: they work in the file system's base folder, and the start resets
    // the timer before the operation is done.
    ASSERT_TRUE(fileSystem->StartSaveWrite(4, data.data(), 3));
    EXPECT_EQ(fileSystem->GetStorageTimer(), 0.0f);
    fileSystem->WaitForStorage();
    EXPECT_TRUE(fileSystem->IsStorageIdle());
    EXPECT_FALSE(fileSystem->IsStorageBusy());
    EXPECT_EQ(fileSystem->GetStorageStatus(), kSaveStatusOk);
    EXPECT_EQ(ReadText(scratch, "save/savegame.dat"), std::string("abc\x3D\xBE\xDB\xCA", 7));

    char buffer[8] = {};
    ASSERT_TRUE(fileSystem->StartSaveLoad(4, buffer, sizeof buffer));
    fileSystem->WaitForStorage();
    EXPECT_EQ(fileSystem->GetStorageStatus(), kSaveStatusOk);
    EXPECT_EQ(fileSystem->GetLoadedSaveSize(), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    fileSystem->Update(5.0f);
    ASSERT_TRUE(fileSystem->StartSaveDelete(4));
    EXPECT_EQ(fileSystem->GetStorageTimer(), 0.0f);
    fileSystem->WaitForStorage();
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + "savegame.dat"));

    // No save folder: the base path is empty and nothing lands in the working folder.
    fileSystem->SetBasePath("");
    // The working folder becomes the scratch root, so a stray save would appear exactly where the
    // last check looks.
    InWorkingFolder(scratch.Root(), [&] {
        ASSERT_TRUE(fileSystem->StartSaveWrite(4, data.data(), 3));
        fileSystem->WaitForStorage();
        EXPECT_EQ(fileSystem->GetStorageStatus(), kSaveStatusOpenFailed);
    });
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("savegame.dat")));
}
