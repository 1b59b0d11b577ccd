#pragma once
// A scratch data root behind the global file system: loose files in its save
// folder, archives built by pakbuild in its "DataCommon/".

#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

inline std::string ReadText(const FilesTest::CScratch& scratch, const std::string& relative)
{
    return TestSupport::ReadFile(scratch.Path(relative));
}

namespace DefTest {

// The text parsed as a definition file; a failed parse is a test failure.
inline DefinitionBlock::CDefNodeRef Parse(const std::string& text, int depthLimit = -1)
{
    DefinitionBlock::CDefNodeRef ref;
    EXPECT_TRUE(ref.LoadDefFromMemory("test.def", text.data(), text.size(), depthLimit));
    return ref;
}

} // namespace DefTest

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_FALSE(scratch.Root().empty());
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        Remount();
    }
    void TearDown() override { DestroyFileSystem(); }

    // A loose file in the save folder, the first place disk look-ups try.
    void WriteLoose(const std::string& path, const std::string& text) { scratch.Write("save/" + path, text); }
    // One archive holding the files (pack path, text), mounted at once.
    void WritePack(const std::vector<std::pair<std::string, std::string>>& files)
    {
        const std::string source = "pack-src-" + std::to_string(++packs) + "/";
        for (const auto& [path, text] : files)
            scratch.Write(source + path, text);
        std::filesystem::create_directories(scratch.Path("data/DataCommon"));
        FilesTest::BuildArchive(scratch.Path("data/DataCommon/test" + std::to_string(packs) + ".pak"),
                                scratch.Path(source));
        Remount();
    }
    std::string SaveFolder() const { return scratch.Path("save/"); }

    FilesTest::CScratch scratch;

private:
    void Remount()
    {
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(scratch.Path("data"));
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        std::filesystem::create_directories(SaveFolder());
        fileSystem->SetBasePath(SaveFolder());
    }

    int packs = 0;
};
