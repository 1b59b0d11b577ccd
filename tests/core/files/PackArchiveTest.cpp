/*
 * These tests build real archives with pakbuild and check them from both ends: through the mounted
 * file system and through the tool's own commands. One group covers reading, with stored and zlib
 * entries, small steps, many open files and a shutdown in between. Another covers mount order and
 * data versions. The rest patch bytes of a good archive and expect a refusal at the open, or a
 * failed read where the table is sound but the stream is not.
 */
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "core/files/PackedFile.h"
#include "tests/core/files/PackArchiveFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace FilesTest;

namespace {

// Without options the packer picks the storage per entry: the repeating text ends up as zlib, the
// random bytes as stored. Reading both back covers the two read paths in one archive.
TEST_F(PackArchiveTest, StoredAndZlibEntriesReadBackWhole)
{
    const Bytes random = PatternBytes(100000, 3);
    const Bytes text = TextBytes(3000000); // several inflate pieces
    Pack("DataCommon/", "a.pak", {{"Sub/Random.bin", random}, {"text.txt", text}, {"tiny", Bytes{1, 2, 3}}});
    Mount();
    ASSERT_EQ(fileSystem.GetArchiveCount(), 1u);
    const CPackArchive* archive = fileSystem.GetArchive(0);
    EXPECT_EQ(archive->GetEntryCount(), 3u);
    EXPECT_EQ(archive->GetEntry(archive->FindEntry("text.txt"))->compression, kPackZlib);
    EXPECT_EQ(archive->GetEntry(archive->FindEntry("sub/random.bin"))->compression, kPackStored);
    EXPECT_EQ(archive->GetEntry(-1), nullptr);
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(archive->GetEntry(3), nullptr);

    EXPECT_EQ(ReadWhole("sub/random.bin"), random);
    EXPECT_EQ(ReadWhole("text.txt"), text);
    // Capitals and backslashes find the normalised entry.
    EXPECT_EQ(ReadWhole("SUB\\Random.BIN"), random);
    EXPECT_TRUE(fileSystem.IsInPack("Sub\\RANDOM.bin"));

    std::uint32_t size = 0;
    // The last argument selects the disk: false finds the packed entry, while true further down
    // misses the same name.
    auto* block = static_cast<unsigned char*>(fileSystem.LoadFile("tiny", 0, &size, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(Bytes(block, block + 3), (Bytes{1, 2, 3}));
    FreeFileBuffer(block);
    // Packed files are not on the disk.
    EXPECT_EQ(fileSystem.LoadFile("tiny", 0, &size, true), nullptr);
}

TEST_F(PackArchiveTest, ReadsNeverPassTheEntry)
{
    // Two entries in one archive give a read of a.bin that runs too far the bytes of another entry
    // to pick up.
    Pack("DataCommon/", "a.pak", {{"a.bin", PatternBytes(100, 1)}, {"b.bin", PatternBytes(100, 2)}}, "--store");
    Pack("DataPC/", "z.pak", {{"z.txt", TextBytes(5000)}}, "--zlib");
    Mount();
    for (const char* path : {"a.bin", "z.txt"}) {
        FileHandle file(fileSystem.OpenPacked(path));
        ASSERT_TRUE(file) << path;
        // The 0xAA fill shows a stray write: for a.bin byte 100 must still hold it, for z.txt byte
        // 5000.
        std::vector<unsigned char> buffer(8192, 0xAA);
        EXPECT_EQ(file->Read(buffer.data(), 8192), file->GetSize()) << path;
        EXPECT_EQ(buffer[file->GetSize()], 0xAA) << path; // nothing written past the content
        EXPECT_EQ(file->Tell(), file->GetSize()) << path;
        // A second read at the end gives 0 and leaves the position alone.
        EXPECT_EQ(file->Read(buffer.data(), 8192), 0u) << path;
        EXPECT_EQ(file->Tell(), file->GetSize()) << path;
    }
}

TEST_F(PackArchiveTest, SmallStepsRewindAndTrimming)
{
    const Bytes text = TextBytes(70000);
    const Bytes random = PatternBytes(5000, 9);
    Pack("DataCommon/", "a.pak", {{"t.txt", text}, {"r.bin", random}});
    Mount();
    for (const auto& [path, expected] : {std::pair{"t.txt", text}, std::pair{"r.bin", random}}) {
        FileHandle file(fileSystem.OpenPacked(path));
        ASSERT_TRUE(file);
        // The second pass shows that a rewind restarts the content from its first byte, which for
        // a zlib entry means inflating again from the start.
        for (int pass = 0; pass < 2; ++pass) {
            Bytes stepped;
            unsigned char byte = 0;
            // One byte per read forces the file to keep its place between calls, 70000 times for
            // the text.
            while (file->Read(&byte, 1) == 1)
                stepped.push_back(byte);
            EXPECT_EQ(stepped, expected) << path << " pass " << pass;
            file->Rewind();
            EXPECT_EQ(file->Tell(), 0u);
        }
    }
    // Blanks around the path are ignored by the open, not by the look-up.
    FileHandle trimmed(fileSystem.OpenPacked(" t.txt\r\n"));
    ASSERT_TRUE(trimmed);
    EXPECT_STREQ(trimmed->GetName(), "t.txt");
    EXPECT_FALSE(fileSystem.IsInPack(" t.txt\r\n"));
    EXPECT_FALSE(fileSystem.OpenPacked("missing"));
    EXPECT_FALSE(fileSystem.OpenPacked(nullptr));
    // 300 characters cannot fit the path field, which ends where the size begins at byte 256 of a
    // record.
    EXPECT_FALSE(fileSystem.OpenPacked(std::string(300, 'a').c_str()));
}

// An open zlib entry holds a decompression context of its own. The pool grows to the largest
// number open at once and hands contexts back out after files close.
TEST_F(PackArchiveTest, ManyOpenFilesShareAGrowingPoolOfContexts)
{
    const Bytes text = TextBytes(200000);
    Pack("DataCommon/", "a.pak", {{"z.txt", text}, {"s.bin", PatternBytes(64, 1)}});
    Mount();
    std::vector<FileHandle> files;
    for (int i = 0; i < 5; ++i) {
        files.emplace_back(fileSystem.OpenPacked("z.txt"));
        ASSERT_TRUE(files.back()) << i;
    }
    files.emplace_back(fileSystem.OpenPacked("s.bin")); // stored: no context
    EXPECT_EQ(fileSystem.GetDecompressorCount(), 5u);
    // Interleaved reads stay independent.
    std::vector<Bytes> read(5);
    // 777 does not divide 200000, so each file takes 257 full chunks and a last one of 311 bytes.
    // Taking turns would mix up the output if two files shared inflate state.
    for (std::size_t offset = 0; offset < text.size(); offset += 777) {
        for (int i = 0; i < 5; ++i) {
            unsigned char chunk[777];
            const std::uint32_t got = files[static_cast<std::size_t>(i)]->Read(chunk, sizeof chunk);
            read[static_cast<std::size_t>(i)].insert(read[static_cast<std::size_t>(i)].end(), chunk, chunk + got);
        }
    }
    for (const Bytes& bytes : read)
        EXPECT_EQ(bytes, text);
    // Closing the files returns their contexts to the pool. Each round below has two zlib files
    // open at once, well within the five already made.
    files.clear();
    for (int i = 0; i < 3; ++i) {
        FileHandle again(fileSystem.OpenPacked("z.txt"));
        EXPECT_EQ(ReadWhole("z.txt"), text);
    }
    EXPECT_EQ(fileSystem.GetDecompressorCount(), 5u); // reused, not added
}

// Init starts with a shutdown, and the stop chain deletes the file system: a
// packed file still open must keep its archive handle and its zlib context.
TEST_F(PackArchiveTest, OpenFilesStayReadableAcrossShutdown)
{
    const Bytes text = TextBytes(300000);
    const Bytes random = PatternBytes(100000, 7);
    Pack("DataCommon/", "a.pak", {{"z.txt", text}, {"r.bin", random}});
    // Asks for the full size even when half is already read, so the count returned is what
    // remains: 150000 of 300000 for the text. Those bytes are appended to the half passed in.
    const auto readRest = [](IFile& file, Bytes bytes) {
        std::vector<unsigned char> rest(file.GetSize());
        const std::uint32_t got = file.Read(rest.data(), file.GetSize());
        bytes.insert(bytes.end(), rest.begin(), rest.begin() + got);
        return bytes;
    };
    const auto readHalf = [](IFile& file) {
        Bytes half(file.GetSize() / 2);
        EXPECT_EQ(file.Read(half.data(), static_cast<std::uint32_t>(half.size())), half.size());
        return half;
    };

    // The first round shuts the file system down by a second Init, the other deletes it; the open
    // files must behave alike in both.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "file system deleted" : "file system shut down");
        auto owner = std::make_unique<CFileSystem>();
        owner->SetDataRoot(scratch.Path("data"));
        ASSERT_TRUE(owner->Init(CFileSystem::kDataVersion));
        FileHandle zlib(owner->OpenPacked("z.txt"));
        FileHandle stored(owner->OpenPacked("r.bin"));
        ASSERT_TRUE(zlib && stored);
        // Stopping halfway leaves the zlib file with live inflate state, which a file opened but
        // not yet read would not test.
        const Bytes zlibHalf = readHalf(*zlib);
        const Bytes storedHalf = readHalf(*stored);
        if (destroy)
            owner.reset();
        else
            ASSERT_TRUE(owner->Init(CFileSystem::kDataVersion)); // shuts down first
        EXPECT_EQ(readRest(*zlib, zlibHalf), text);
        EXPECT_EQ(readRest(*stored, storedHalf), random);
        // A rewind has to work as well, since it reads the archive again from the start of the
        // entry after its owner let go.
        zlib->Rewind();
        EXPECT_EQ(readRest(*zlib, Bytes()), text);
        // Closed while the file system is shut down and restarted, or already deleted, so giving
        // back the handle and the context must not depend on the old mount.
        zlib.reset();
        stored.reset();
        if (owner) {
            // After the restart the file system must still serve new opens.
            FileHandle again(owner->OpenPacked("z.txt"));
            ASSERT_TRUE(again);
            EXPECT_EQ(readRest(*again, Bytes()), text);
        }
    }
}

// The byte stored in each file tells which archive it came from. All four hold x and two hold y,
// and d.pak has to win both, so it overrides DataPC/ as well as c.pak beside it.
TEST_F(PackArchiveTest, MountOrderLetsLaterArchivesOverride)
{
    Pack("DataLinux/", "a.pak", {{"x", Bytes{1}}, {"linux-only", Bytes{1}}});
    Pack("DataPC/", "b.pak", {{"x", Bytes{2}}, {"y", Bytes{2}}});
    Pack("DataCommon/", "c.pak", {{"x", Bytes{3}}});
    Pack("DataCommon/", "d.pak", {{"x", Bytes{4}}, {"y", Bytes{4}}});
    // A namesake in the save folder must not replace an installed archive.
    scratch.Write("save/c.pak", Bytes(10, 0));
    Mount();
    ASSERT_EQ(fileSystem.GetArchiveCount(), 4u);
    EXPECT_EQ(ReadWhole("x"), Bytes{4});
    EXPECT_EQ(ReadWhole("y"), Bytes{4});
    // An archive that exists only under DataLinux/ opens.
    EXPECT_EQ(ReadWhole("linux-only"), Bytes{1});
    // A shutdown drops the archives and the look-up of their entries together.
    fileSystem.Shutdown();
    EXPECT_EQ(fileSystem.GetArchiveCount(), 0u);
    EXPECT_FALSE(fileSystem.IsInPack("x"));
}

// An archive of another data version costs its own entries and no more: Init still succeeds, which
// Mount asserts, and new.pak is served.
TEST_F(PackArchiveTest, WrongDataVersionShowsTheMessageAndSkipsTheArchive)
{
    Pack("DataCommon/", "old.pak", {{"old", Bytes{1}}}, "--data-version 93");
    Pack("DataCommon/", "new.pak", {{"new", Bytes{1}}});
    ::testing::internal::CaptureStderr();
    Mount();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Wrong data version, please reinstall!!!"), std::string::npos) << log;
    EXPECT_EQ(fileSystem.GetArchiveCount(), 1u);
    EXPECT_FALSE(fileSystem.IsInPack("old"));
    EXPECT_TRUE(fileSystem.IsInPack("new"));
}

// Each case damages a fresh copy of one good archive in one way. Entry 0 is a.bin, stored, and
// entry 1 is b.txt, zlib; the patches rely on that order.
TEST_F(PackArchiveTest, BrokenArchivesAreDropped)
{
    Pack("", "good.pak", {{"a.bin", PatternBytes(100, 1)}, {"b.txt", TextBytes(1000)}});
    const Bytes good = scratch.Read("data/good.pak");
    ASSERT_TRUE(OpenDirect(good));

    // Patches inside the table renew the CRC, or the checksum would refuse the archive before the
    // check under test is reached. The flipped path byte leaves it stale on purpose. The count
    // patches cannot renew it, as FixTableCrc itself reads the count.
    struct SCase {
        const char* what;
        void (*patch)(Bytes&);
    };
    const SCase cases[] = {
        {"format version 2", [](Bytes& b) { WriteBigEndian32(b.data() + 4, 2); }},
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }},
        {"zero entries", [](Bytes& b) { WriteBigEndian32(b.data() + 12, 0); }},
        {"count beyond the file", [](Bytes& b) { WriteBigEndian32(b.data() + 12, 0x10000000); }},
        {"count that overflows 32 bits", [](Bytes& b) { WriteBigEndian32(b.data() + 12, 0xFFFFFFFF); }},
        {"flipped path byte", [](Bytes& b) { EntryRecord(b, 0)[0] ^= 1; }},
        {"short file", [](Bytes& b) { b.resize(20); }},
        {"truncated table", [](Bytes& b) { b.resize(b.size() - 40); }},
        {"compression 2",
         [](Bytes& b) {
             WriteBigEndian32(EntryRecord(b, 0) + 268, 2);
             FixTableCrc(b);
         }},
        {"offset past the table",
         [](Bytes& b) {
             // Near the top of the 32-bit range, far beyond any byte of this small archive.
             WriteBigEndian32(EntryRecord(b, 0) + 264, 0xFFFFFF00);
             FixTableCrc(b);
         }},
        {"stored size past the table",
         [](Bytes& b) {
             // Added to any offset of 16 or more this passes 2^32, so a 32-bit sum would wrap to a
             // small number and look valid.
             WriteBigEndian32(EntryRecord(b, 1) + 260, 0xFFFFFFF0);
             FixTableCrc(b);
         }},
        {"offset inside the header",
         [](Bytes& b) {
             // Byte 4 holds the format version, and the header reaches at least to the end of the
             // count at byte 16.
             WriteBigEndian32(EntryRecord(b, 0) + 264, 4);
             FixTableCrc(b);
         }},
        {"zlib entry claiming 4 GiB",
         [](Bytes& b) {
             // The size is the inflated length, so a reader that believed it would reserve 4 GiB
             // less one byte.
             WriteBigEndian32(EntryRecord(b, 1) + 256, 0xFFFFFFFF);
             FixTableCrc(b);
         }},
        {"zlib entry one byte past the inflate bound",
         [](Bytes& b) {
             // The bound is the stored size times the ratio plus the slack, worked out in 64 bits;
             // one more byte must be refused.
             const std::uint64_t stored = ReadBigEndian32(EntryRecord(b, 1) + 260);
             WriteBigEndian32(EntryRecord(b, 1) + 256,
                              static_cast<std::uint32_t>(stored * kPackMaxInflateRatio + kPackInflateSlack + 1));
             FixTableCrc(b);
         }},
        {"stored entry larger than its bytes",
         [](Bytes& b) {
             // A stored entry is not compressed, so both sizes must agree: here 101 is claimed for
             // 100 bytes.
             WriteBigEndian32(EntryRecord(b, 0) + 256, ReadBigEndian32(EntryRecord(b, 0) + 260) + 1);
             FixTableCrc(b);
         }},
        {"path without terminator",
         [](Bytes& b) {
             // Fills the whole field, leaving no zero byte to end the string.
             std::fill(EntryRecord(b, 0), EntryRecord(b, 0) + kPackPathBytes, 'a');
             FixTableCrc(b);
         }},
    };
    for (const SCase& entry : cases) {
        Bytes broken = good;
        entry.patch(broken);
        std::string log;
        EXPECT_FALSE(OpenDirect(broken, &log)) << entry.what;
        // Damage has to be logged as a dropped archive and not as a wrong data version, which
        // would ask the player to reinstall.
        EXPECT_NE(log.find("dropped"), std::string::npos) << entry.what << ": " << log;
        EXPECT_EQ(log.find("Wrong data version"), std::string::npos) << entry.what;
    }
    // A size right at the inflate bound is possible and mounts.
    Bytes atBound = good;
    // Guards the assumption that entry 1 is the zlib one; the inflate bound applies to it.
    ASSERT_EQ(ReadBigEndian32(EntryRecord(atBound, 1) + 268), kPackZlib);
    const std::uint64_t stored = ReadBigEndian32(EntryRecord(atBound, 1) + 260);
    WriteBigEndian32(EntryRecord(atBound, 1) + 256,
                     static_cast<std::uint32_t>(stored * kPackMaxInflateRatio + kPackInflateSlack));
    FixTableCrc(atBound);
    EXPECT_TRUE(OpenDirect(atBound));
    // The reserved bytes of an entry are outside the CRC.
    Bytes reserved = good;
    // Byte 280 lies after the last field that goes into the CRC, the compression at 268 to 271, so
    // no new checksum is needed.
    EntryRecord(reserved, 0)[280] = 0x55;
    EXPECT_TRUE(OpenDirect(reserved));
}

// Both variants have a table that passes its checks, so the archive mounts and the entry is found;
// the damage shows when the stream is inflated.
TEST_F(PackArchiveTest, BrokenZlibStreamFailsTheLoad)
{
    Pack("DataCommon/", "a.pak", {{"z.txt", TextBytes(400000)}}, "--zlib");
    Bytes archive = scratch.Read("data/DataCommon/a.pak");
    const std::uint32_t offset = ReadBigEndian32(EntryRecord(archive, 0) + 264);
    const std::uint32_t stored = ReadBigEndian32(EntryRecord(archive, 0) + 260);
    // Garbage in the middle of the stream; then a stream cut short by a smaller stored size.
    Bytes garbled = archive;
    // These 64 bytes are entry data, which the table CRC does not cover, so it stays valid.
    for (std::uint32_t i = stored / 2; i < stored / 2 + 64; ++i)
        garbled[offset + i] ^= 0x5A;
    Bytes cut = archive;
    // The size field still claims 400000 bytes, but the stream now ends halfway.
    WriteBigEndian32(EntryRecord(cut, 0) + 260, stored / 2);
    FixTableCrc(cut);
    for (const Bytes* variant : {&garbled, &cut}) {
        scratch.Write("data/DataCommon/a.pak", *variant);
        fileSystem.Shutdown();
        Mount();
        ASSERT_TRUE(fileSystem.IsInPack("z.txt"));
        // Starts at 99 so that the 0 below proves the failed load wrote the size.
        std::uint32_t size = 99;
        EXPECT_EQ(fileSystem.LoadFile("z.txt", 0, &size, false), nullptr);
        EXPECT_EQ(size, 0u);
        FileHandle file(fileSystem.OpenPacked("z.txt"));
        ASSERT_TRUE(file);
        std::vector<unsigned char> buffer(file->GetSize());
        // A direct read may hand out what was inflated before the error, so a short count is the
        // sign of failure.
        EXPECT_LT(file->Read(buffer.data(), file->GetSize()), file->GetSize());
        EXPECT_EQ(file->Read(buffer.data(), file->GetSize()), 0u); // nothing more after an error
    }
}

// A few hundred bytes whose one zlib entry claims 4 GiB: nothing may reserve
// that much on its word, so the archive is refused where it is opened.
TEST_F(PackArchiveTest, EntryClaimingMoreThanZlibCanInflateIsRefused)
{
    Pack("DataCommon/", "a.pak", {{"z.txt", TextBytes(100)}}, "--zlib");
    Bytes archive = scratch.Read("data/DataCommon/a.pak");
    ASSERT_LT(archive.size(), 1024u);
    WriteBigEndian32(EntryRecord(archive, 0) + 256, 0xFFFFFFFF);
    FixTableCrc(archive);
    scratch.Write("data/DataCommon/a.pak", archive);
    ::testing::internal::CaptureStderr();
    // Init still succeeds with its one archive refused. The captured text is thrown away to keep
    // the test output short.
    Mount();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileSystem.GetArchiveCount(), 0u);
    std::uint32_t size = 99;
    EXPECT_EQ(fileSystem.LoadFile("z.txt", 0, &size, false), nullptr);
    EXPECT_EQ(size, 0u);

    const std::string pak = Quote(scratch.Path("data/DataCommon/a.pak"));
    const std::string log = scratch.Path("log.txt");
    // The tool must refuse the same archive with a failing status and a message of its own.
    for (const std::string& command : {"verify " + pak, "extract " + pak + " " + Quote(scratch.Path("out"))}) {
        EXPECT_NE(RunPakbuild(command, log), 0) << command;
        const Bytes said = scratch.Read("log.txt");
        EXPECT_NE(std::string(said.begin(), said.end()).find("pakbuild: "), std::string::npos) << command;
    }
}

TEST_F(PackArchiveTest, PakbuildListVerifyExtractAndErrors)
{
    scratch.Write("src/Dir/A.txt", TextBytes(5000));
    scratch.Write("src/b.bin", PatternBytes(300, 4));
    scratch.Write("other/c.bin", PatternBytes(10, 5));
    // The list may hold comments and blank lines. A plain line keeps its path as the entry name,
    // and " = " gives another name, which is normalised like any path: Renamed\C.BIN becomes
    // renamed/c.bin.
    scratch.Write("list.txt", "# comment\n\nsrc/b.bin\nother/c.bin = Renamed\\C.BIN\n");
    const std::string pak = scratch.Path("out.pak");
    ASSERT_EQ(RunPakbuild("build " + Quote(pak) + " --list " + Quote(scratch.Path("list.txt"))), 0);
    const std::string listing = scratch.Path("listing.txt");
    ASSERT_EQ(RunPakbuild("list " + Quote(pak), listing), 0);
    const Bytes listed = scratch.Read("listing.txt");
    const std::string text(listed.begin(), listed.end());
    EXPECT_NE(text.find("renamed/c.bin"), std::string::npos) << text;
    EXPECT_NE(text.find("src/b.bin"), std::string::npos) << text;
    EXPECT_EQ(RunPakbuild("verify " + Quote(pak)), 0);

    const std::string folderPak = scratch.Path("folder.pak");
    ASSERT_EQ(RunPakbuild("build " + Quote(folderPak) + " " + Quote(scratch.Path("src"))), 0);
    ASSERT_EQ(RunPakbuild("extract " + Quote(folderPak) + " " + Quote(scratch.Path("out"))), 0);
    // Extraction writes the normalised names, so Dir/A.txt comes back as dir/a.txt.
    EXPECT_EQ(scratch.Read("out/dir/a.txt"), TextBytes(5000));
    EXPECT_EQ(scratch.Read("out/b.bin"), PatternBytes(300, 4));

    // Corrupt the zlib entry's data (entries are in path order, "dir/a.txt"
    // second): the table is fine, verify catches the stream.
    Bytes archive = scratch.Read("folder.pak");
    ASSERT_EQ(ReadBigEndian32(EntryRecord(archive, 1) + 268), kPackZlib);
    const std::uint32_t offset = ReadBigEndian32(EntryRecord(archive, 1) + 264);
    // Starting at byte 8 leaves the two-byte zlib header whole, so the fault lies in the body of
    // the stream.
    for (int i = 8; i < 40; ++i)
        archive[offset + static_cast<std::uint32_t>(i)] ^= 0xFF;
    scratch.Write("bad.pak", archive);
    const std::string log = scratch.Path("log.txt");
    EXPECT_NE(RunPakbuild("verify " + Quote(scratch.Path("bad.pak")), log), 0);

    // Each line has one thing wrong: no command, an unknown one, a missing source, a missing
    // folder, a bad number, a missing list, a missing archive, a file that is no archive and an
    // unknown option.
    const std::string errors[] = {
        "",
        "frobnicate x.pak",
        "build " + Quote(scratch.Path("x.pak")),
        "build " + Quote(scratch.Path("x.pak")) + " " + Quote(scratch.Path("no-such-folder")),
        "build " + Quote(scratch.Path("x.pak")) + " " + Quote(scratch.Path("src")) + " --data-version x",
        "build " + Quote(scratch.Path("x.pak")) + " --list " + Quote(scratch.Path("no-list")),
        "list " + Quote(scratch.Path("no-such.pak")),
        "verify " + Quote(scratch.Path("list.txt")),
        "list " + Quote(pak) + " --bogus",
    };
    for (const std::string& arguments : errors) {
        EXPECT_NE(RunPakbuild(arguments, log), 0) << arguments;
        const Bytes said = scratch.Read("log.txt");
        EXPECT_NE(std::string(said.begin(), said.end()).find("pakbuild: "), std::string::npos) << arguments;
    }
    // Several of the failed builds named x.pak, and none may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("x.pak")));

    // Two files that normalise to the same path.
    scratch.Write("dup/a.txt", "1");
    // Needs a file system that tells case apart; otherwise this write replaces the first file and
    // nothing collides.
    scratch.Write("dup/A.TXT", "2");
    EXPECT_NE(RunPakbuild("build " + Quote(scratch.Path("x.pak")) + " " + Quote(scratch.Path("dup"))), 0);
}

// Patches the entry path to climb out of the target. Extracted into out/, "../b.txt" would land
// beside that folder, which is the place checked at the end.
TEST_F(PackArchiveTest, ExtractRefusesPathsLeavingTheFolder)
{
    scratch.Write("src/aa/b.txt", "x");
    const std::string pak = scratch.Path("t.pak");
    ASSERT_EQ(RunPakbuild("build " + Quote(pak) + " " + Quote(scratch.Path("src"))), 0);
    Bytes archive = scratch.Read("t.pak");
    // Nine bytes are the eight characters and the terminator.
    std::memcpy(EntryRecord(archive, 0), "../b.txt", 9); // same length as "aa/b.txt"
    FixTableCrc(archive);
    scratch.Write("t.pak", archive);
    EXPECT_NE(RunPakbuild("extract " + Quote(pak) + " " + Quote(scratch.Path("out"))), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("b.txt")));
}

} // namespace
