#pragma once
// Helpers of the content tests: the build tree's data root behind the global
// file system (with an empty save folder of the test's own, so nothing the
// machine keeps shadows the shipped files), and small text helpers.

#include "core/files/FileSystem.h"
#include "platform/MessageBox.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ContentTest {

inline std::filesystem::path SourceData()
{
    return std::filesystem::path(FJT_SOURCE_DIR) / "data";
}

using TestSupport::ReadFile;
using TestSupport::WriteFile;

// Lines without their CR and LF; a last line without LF counts.
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// Well-formed UTF-8 only (the content build has checked it).
inline std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        std::uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += extra + 1;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// A fresh folder under /tmp for each test, removed afterwards.
class CScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::MakeScratchFolder("fjt-content");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    // The game draws from the main thread's generator: at a known state for
    // every test, and back as it was after.
    TestSupport::CGlobalRandomSeed globalRandom{0};
    std::filesystem::path scratch;
};

class CDataRootTest : public CScratchTest {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        CScratchTest::SetUp();
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(FJT_BINARY_DIR);
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        ASSERT_GT(fileSystem->GetArchiveCount(), 0u) << "no pack in " FJT_BINARY_DIR "/DataCommon";
        fileSystem->SetBasePath(Scratch("save"));
    }
    void TearDown() override
    {
        DestroyFileSystem();
        CScratchTest::TearDown();
    }

    // A folder of the test's own (made when missing), with a trailing '/'.
    std::string Scratch(const std::string& name) const
    {
        const std::filesystem::path folder = scratch / name;
        std::filesystem::create_directories(folder);
        return folder.string() + "/";
    }
};

} // namespace ContentTest
