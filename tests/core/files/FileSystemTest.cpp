/*
 * Exercises the file system over real files in a scratch folder: the disk search order, reading
 * and seeking, whole-file loading, folder listing and UTF-16 text. Most tests write their files
 * first and then open them by relative path through the fixture's own CFileSystem. The last test
 * uses the global instance instead, and walks through its creation and teardown.
 */
#include "core/files/File.h"
#include "core/files/FileFinder.h"
#include "core/files/FileSystem.h"
#include "core/files/TextReader.h"
#include "tests/core/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace FilesTest;

namespace {

// A file system over a scratch tree: <root>save/ as the base path and
// <root>data/ as the data root.
class FileSystemTest : public ::testing::Test {
protected:
    // The folders must exist before the file system is pointed at them, so mounting comes last.
    void SetUp() override
    {
        ASSERT_FALSE(scratch.Root().empty());
        std::filesystem::create_directories(scratch.Path("save"));
        std::filesystem::create_directories(scratch.Path("data"));
        Remount();
    }

    // The data root is set before Init and the base path after it. A failed ASSERT leaves only
    // this helper, not its caller, so code added after a call would still run.
    void Remount()
    {
        fileSystem.SetDataRoot(scratch.Path("data"));
        ASSERT_TRUE(fileSystem.Init(CFileSystem::kDataVersion));
        fileSystem.SetBasePath(scratch.Path("save"));
    }

    // Reads as many bytes as the file holds, so the file must be non-null and still at its start.
    std::string ReadAll(IFile* file)
    {
        std::string text(file->GetSize(), '\0');
        EXPECT_EQ(file->Read(text.data(), file->GetSize()), file->GetSize());
        return text;
    }

    // Declared before the file system so that it is destroyed after it.
    CScratch scratch;
    CFileSystem fileSystem;
};

using FileHandle = std::unique_ptr<IFile>;

// Each file name is missing from one more place than the one before: "a.txt" is in all three,
// "b.txt" in two and "c.txt" in one. The content tells which place answered.
TEST_F(FileSystemTest, DiskSearchOrderIsSaveFolderThenPlatformThenCommon)
{
    scratch.Write("data/DataCommon/a.txt", "common");
    scratch.Write("data/DataCommon/b.txt", "common");
    scratch.Write("data/DataCommon/c.txt", "common");
    scratch.Write("data/DataPC/a.txt", "platform");
    scratch.Write("data/DataPC/b.txt", "platform");
    scratch.Write("save/a.txt", "save");
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {{"a.txt", "save"}, {"b.txt", "platform"}, {"c.txt", "common"}};
    for (const auto& entry : cases) {
        FileHandle file(fileSystem.OpenDisk(entry.path));
        ASSERT_TRUE(file) << entry.path;
        EXPECT_EQ(ReadAll(file.get()), entry.expected) << entry.path;
        // The file reports the path that was asked for, not the place on disk where it was found.
        EXPECT_STREQ(file->GetName(), entry.path);
    }
    EXPECT_FALSE(fileSystem.OpenDisk("missing.txt"));
    EXPECT_FALSE(fileSystem.OpenDisk(nullptr));
    EXPECT_TRUE(fileSystem.DiskFileExists("c.txt"));
    EXPECT_FALSE(fileSystem.DiskFileExists("missing.txt"));
}

TEST_F(FileSystemTest, FolderInSaveFolderDoesNotShadowAFile)
{
    // Some platforms let a folder be opened like a file, so the search has to pass over it and go
    // on to the data root.
    std::filesystem::create_directories(scratch.Path("save/x.txt"));
    scratch.Write("data/DataCommon/x.txt", "common");
    FileHandle file(fileSystem.OpenDisk("x.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(file.get()), "common");
}

// The reads add up to the ten bytes of the file: 4, then 6 of the 16 requested, then 0 at the end.
TEST_F(FileSystemTest, DiskFileReadTellRewindAndClose)
{
    scratch.Write("save/f.bin", "0123456789");
    CFile file(&fileSystem);
    ASSERT_TRUE(file.Open("f.bin"));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(file.Tell(), 4u);
    EXPECT_EQ(file.Read(buffer, 16), 6u); // never past the size
    EXPECT_EQ(file.Tell(), 10u);
    EXPECT_EQ(file.Read(buffer, 16), 0u);
    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_TRUE(file.Seek(8));
    EXPECT_EQ(file.Tell(), 8u);
    // A position beyond the size is refused: 11 in a file of 10 bytes.
    EXPECT_FALSE(file.Seek(11));
    // A closed file acts as an empty one without a name. Even Seek(0) fails, although 0 is a valid
    // position in an open file.
    file.Close();
    EXPECT_STREQ(file.GetName(), "");
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Tell(), 0u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_FALSE(file.Seek(0));
}

// The block is rounded up to a multiple of 32, so 33 bytes take 64 and bytes 33 to 63 must be
// zero. The caller owns the block and hands it back to FreeFileBuffer.
TEST_F(FileSystemTest, LoadFilePadsToThirtyTwoAndReportsTheTrueSize)
{
    const Bytes content = PatternBytes(33, 7);
    scratch.Write("save/33.bin", content);
    scratch.Write("save/empty.bin", Bytes());
    std::uint32_t size = 99;
    auto* block = static_cast<unsigned char*>(fileSystem.LoadFile("33.bin", 0, &size, true));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 33u);
    EXPECT_EQ(Bytes(block, block + 33), content);
    for (int i = 33; i < 64; ++i) // the padding is there and cleared
        EXPECT_EQ(block[i], 0) << i;
    FreeFileBuffer(block);

    // Size is set to 99 before each call so that the 0 written on failure is noticed. An empty
    // file gives null and size 0, exactly like a missing one, so callers cannot tell the two
    // apart.
    size = 99;
    EXPECT_EQ(fileSystem.LoadFile("empty.bin", 0, &size, true), nullptr);
    EXPECT_EQ(size, 0u);
    size = 99;
    EXPECT_EQ(fileSystem.LoadFile("missing.bin", 0, &size, true), nullptr);
    EXPECT_EQ(size, 0u);
    // No fall-back from the archives to the disk.
    size = 99;
    EXPECT_EQ(fileSystem.LoadFile("33.bin", 0, &size, false), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FileSystemTest, FileFinderFiltersByExtension)
{
    // Only "a.pak" and "zz.pak" may match. The others lack the dot, have no name before it, differ
    // in case or end in another extension; the folder added below has a matching name but is not a
    // file.
    const char* files[] = {"pak", ".pak", "b.PAK", "a.pak", "c.pak.txt", "zz.pak", "xpak"};
    for (const char* name : files)
        scratch.Write(std::string("list/") + name, "x");
    std::filesystem::create_directories(scratch.Path("list/folder.pak"));

    CFileFinder finder(&fileSystem);
    ASSERT_TRUE(finder.Begin(scratch.Path("list").c_str()));
    std::vector<std::string> found;
    SFileFinderEntry entry;
    while (finder.NextWithExtension("pak", entry))
        found.emplace_back(entry.name);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"a.pak", "zz.pak"}));

    // Begin again restarts; plain Next sees folders, flagged.
    ASSERT_TRUE(finder.Begin(scratch.Path("list").c_str()));
    int folders = 0, total = 0;
    while (finder.Next(entry)) {
        ++total;
        folders += entry.isDirectory ? 1 : 0;
    }
    // Seven files and one folder. The entries "." and ".." are not reported, or the count would be
    // higher.
    EXPECT_EQ(total, 8);
    EXPECT_EQ(folders, 1);
    finder.Close();
    EXPECT_FALSE(finder.Next(entry));
    EXPECT_FALSE(finder.Begin(scratch.Path("no-such-folder").c_str()));
}

// Writes each unit low byte first, after the byte order mark if wanted: "A" with the mark becomes
// FF FE 41 00.
Bytes Utf16(const std::u16string& text, bool bom)
{
    Bytes bytes;
    if (bom) {
        bytes.push_back(0xFF);
        bytes.push_back(0xFE);
    }
    for (char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

TEST_F(FileSystemTest, TextReaderReadsUtf16Lines)
{
    scratch.Write("save/ab.txt", Utf16(u"A\r\nB", true));
    CTextReader reader(&fileSystem);
    ASSERT_TRUE(reader.Open("ab.txt", "fallback.txt"));
    std::u16string line;
    // ReadLine returns true when the line it read was the last one, so false here means that more
    // text follows.
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, u"A");
    line.clear();
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, u"B");
    EXPECT_TRUE(reader.AtEnd());

    // Non-ASCII units, an empty line, a CR in the middle and an odd dangling byte.
    Bytes odd = Utf16(u"\u00e9\u4e2d\n\nx\ry", true);
    // Half a unit at the end must be ignored and must not produce a fourth line.
    odd.push_back(0x41);
    scratch.Write("save/odd.txt", odd);
    ASSERT_TRUE(reader.Open("odd.txt", nullptr));
    std::vector<std::u16string> lines;
    while (!reader.AtEnd()) {
        // Cleared before each call, so the test does not depend on whether ReadLine replaces or
        // extends the string.
        line.clear();
        reader.ReadLine(line);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"\u00e9\u4e2d", u"", u"xy"}));

    scratch.Write("save/nobom.txt", Utf16(u"A", false));
    // Text without the byte order mark is refused, and the reader is then at its end rather than
    // still on the file opened before.
    EXPECT_FALSE(reader.Open("nobom.txt", nullptr));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Open("missing.txt", "missing-too.txt"));
}

// Teardown runs in the reverse order of setup: the instance, then the flag, then the platform.
TEST(FileSystemGlobal, CreateAndDestroyTheGlobalInstance)
{
    EXPECT_TRUE(InitFileSystemPlatform());
    EXPECT_TRUE(CreateFileSystemFlag());
    ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
    ASSERT_NE(GetFileSystem(), nullptr);
    EXPECT_TRUE(GetFileSystem()->IsOk());
    // The base path is the save folder, with its trailing slash.
    EXPECT_EQ(GetFileSystem()->GetBasePath(), GetSaveFolder());
    EXPECT_NE(GetSaveFolder().find("Quarnel/Full Juvo Tavorak/"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(GetSaveFolder()));
    GetFileSystem()->Update(0.5f);
    GetFileSystem()->Update(0.25f);
    // Update adds up the elapsed times: 0.5 and 0.25 give 0.75.
    EXPECT_FLOAT_EQ(GetFileSystem()->GetStorageTimer(), 0.75f);
    DestroyFileSystem();
    EXPECT_EQ(GetFileSystem(), nullptr);
    DestroyFileSystem(); // a missing instance is fine
    DestroyFileSystemFlag();
    ShutdownFileSystemPlatform();
    // Closing a null file is allowed, even after the global file system is gone.
    CloseFile(nullptr);
}

} // namespace
