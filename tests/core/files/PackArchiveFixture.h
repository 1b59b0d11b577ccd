/*
 * A test packs its archives first, then mounts them, and reads entries back through the file
 * system or opens an altered archive on its own. Sources, archives and the save folder all live
 * under one scratch folder, which goes away with the fixture.
 */
#pragma once
// A scratch data root with archives built by the project's own packer, mounted
// by a file system of its own.

#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FilesTest {

using FileHandle = std::unique_ptr<IFile>;

class PackArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any mount, because an archive of the wrong data version shows a message box.
        Platform::SetMessageBoxHeadless(true);
        ASSERT_FALSE(scratch.Root().empty());
        fileSystem.SetDataRoot(scratch.Path("data"));
    }

    // Builds <data>/<folder>/<name> from the files given (path, bytes).
    void Pack(const std::string& folder, const std::string& name,
              const std::vector<std::pair<std::string, Bytes>>& files, const std::string& options = "")
    {
        // Each archive gets its own source folder, such as src-DataCommon/a.pak/, so files of one
        // do not slip into another. The folder argument is empty or ends in a slash.
        const std::string source = "src-" + folder + name + "/";
        for (const auto& [path, bytes] : files)
            scratch.Write(source + path, bytes);
        std::filesystem::create_directories(scratch.Path("data/" + folder));
        BuildArchive(scratch.Path("data/" + folder + name), scratch.Path(source), options);
    }

    void Mount()
    {
        ASSERT_TRUE(fileSystem.Init(CFileSystem::kDataVersion));
        fileSystem.SetBasePath(scratch.Path("save"));
    }

    Bytes ReadWhole(const char* path)
    {
        FileHandle file(fileSystem.OpenPacked(path));
        // One odd byte marks a failed open; an empty result could pass for an empty entry.
        if (!file)
            return Bytes{0xEE};
        Bytes bytes(file->GetSize());
        EXPECT_EQ(file->Read(bytes.data(), file->GetSize()), file->GetSize()) << path;
        return bytes;
    }

    // Opens an archive file directly, with stderr captured.
    bool OpenDirect(const Bytes& bytes, std::string* log = nullptr)
    {
        scratch.Write("direct.pak", bytes);
        // The archive is local, so it is gone before the next call rewrites direct.pak.
        CPackArchive archive(&fileSystem);
        ::testing::internal::CaptureStderr();
        const bool opened = archive.Open(scratch.Path("direct.pak").c_str(), CFileSystem::kDataVersion);
        const std::string captured = ::testing::internal::GetCapturedStderr();
        if (log)
            *log = captured;
        return opened;
    }

    // Declared before the file system, so it is destroyed after it and the folder outlives the
    // mounted archives.
    CScratch scratch;
    CFileSystem fileSystem;
};

} // namespace FilesTest
