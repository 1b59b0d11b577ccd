/*
 * Archive patches work on a whole file held in memory: a test reads it through CScratch, finds the
 * table by counting back from the end, changes big-endian fields in place, renews the table CRC
 * and writes the file back. The packer runs as a separate tool, so its exit status is tested too.
 * Both byte generators are deterministic, which lets a test rebuild its expected content instead
 * of storing it.
 */
#pragma once
// Helpers for the file-system tests: a scratch folder per test, small file
// writers, pakbuild runs, and byte patches of built archives.

#include "core/StringUtils.h"
#include "core/files/PackArchive.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace FilesTest {

using Bytes = std::vector<unsigned char>;

inline std::string MakeScratchFolder()
{
    const std::filesystem::path made = TestSupport::MakeScratchFolder("fjt-files");
    // A failure stays an empty string, because a lone "/" would make later paths start at the
    // system root.
    return made.empty() ? std::string() : made.string() + "/";
}

class CScratch {
public:
    CScratch() : root(MakeScratchFolder()) {}
    ~CScratch()
    {
        // The error-code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    // A copy would delete the folder while the first owner still uses it.
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    const std::string& Root() const { return root; }
    std::string Path(const std::string& relative) const { return root + relative; }

    // Writes the bytes at root + relative, making the folders.
    void Write(const std::string& relative, const Bytes& bytes) const
    {
        TestSupport::WriteFile(root + relative, std::string(bytes.begin(), bytes.end()));
    }
    void Write(const std::string& relative, const std::string& text) const { TestSupport::WriteFile(root + relative, text); }
    Bytes Read(const std::string& relative) const
    {
        const std::string text = TestSupport::ReadFile(root + relative);
        return Bytes(text.begin(), text.end());
    }

private:
    std::string root;
};

// Each byte is bits 16 to 23 of a 32-bit state that wraps on overflow. Seed 1 gives the state
// 2745024 and so the first byte 41.
inline Bytes PatternBytes(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 214013u + 2531011u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

// Text that compresses well.
inline Bytes TextBytes(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>("the quick brown fox jumps\n"[i % 26]);
    return bytes;
}

using TestSupport::Quote;

// Runs pakbuild with the arguments; gives its exit status.
inline int RunPakbuild(const std::string& arguments, const std::string& outputFile = "/dev/null")
{
    return TestSupport::RunTool("pakbuild", arguments, outputFile);
}

// Builds archive from the folder; asserts success.
inline void BuildArchive(const std::string& archive, const std::string& folder, const std::string& options = "")
{
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_EQ(RunPakbuild("build " + Quote(archive) + " " + Quote(folder) + " " + options), 0)
        << "pakbuild build " << archive;
}

// Trusts the count at byte 12, so a patch that changes the count has to come after any use of this
// or EntryRecord.
inline std::uint64_t TableStart(const Bytes& archive)
{
    const std::uint32_t count = ReadBigEndian32(archive.data() + 12);
    return archive.size() - kPackTrailerBytes - std::uint64_t{count} * kPackEntryBytes;
}

inline unsigned char* EntryRecord(Bytes& archive, std::uint32_t index)
{
    return archive.data() + TableStart(archive) + std::uint64_t{index} * kPackEntryBytes;
}

// Recomputes the trailer CRC after a patch of the table, as a builder would.
inline void FixTableCrc(Bytes& archive)
{
    const std::uint32_t count = ReadBigEndian32(archive.data() + 12);
    std::vector<SPackEntry> entries(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = EntryRecord(archive, i);
        // The whole path field is copied, including the bytes after the terminator.
        std::copy(record, record + kPackPathBytes, entries[i].path);
        entries[i].size = ReadBigEndian32(record + 256);
        entries[i].storedSize = ReadBigEndian32(record + 260);
        entries[i].offset = ReadBigEndian32(record + 264);
        entries[i].compression = ReadBigEndian32(record + 268);
    }
    WriteBigEndian32(archive.data() + archive.size() - kPackTrailerBytes, PackTableCrc(entries, kCrc32Start));
}

} // namespace FilesTest
