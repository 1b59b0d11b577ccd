#pragma once
// The shipped game data as a server world reads it: the archetypes, the
// trees, the world-event scripts and the level templates copied into a
// scratch data root, the animation graphs packed, and
// the file system opened on it. Headless; the file system is the caller's to
// destroy.

#include "core/files/FileSystem.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/support/Files.h"

#include <filesystem>
#include <string>

namespace TestSupport {

// The shipped clips compiled once per program: the same bytes for every test.
inline const FilesTest::CScratch* BuiltClips()
{
    static FilesTest::CScratch clips;
    static const bool built = [] {
        if (clips.Root().empty())
            return false;
        const std::filesystem::path sources = std::string(FJT_SOURCE_DIR) + "/data/Anims";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt")
                continue;
            std::filesystem::path relative = std::filesystem::relative(entry.path(), sources);
            relative.replace_extension(".anim");
            const std::filesystem::path clip = clips.Path("Anims/" + relative.generic_string());
            std::filesystem::create_directories(clip.parent_path());
            if (RunTool("animc", Quote(entry.path().string()) + " " + Quote(clip.string())) != 0)
                return false;
        }
        return true;
    }();
    return built ? &clips : nullptr;
}

inline bool OpenShippedContent(const FilesTest::CScratch& scratch)
{
    Platform::SetMessageBoxHeadless(true);
    if (scratch.Root().empty())
        return false;
    for (const char* folder :
         {"Archetypes", "AI", "DungeonTemplates", "Events", "GameInfo", "GenerationTemplates", "RoomTemplates"}) {
        const std::filesystem::path to = scratch.Path(std::string("data/DataCommon/") + folder);
        std::filesystem::create_directories(to);
        for (const auto& entry : std::filesystem::directory_iterator(std::string(FJT_SOURCE_DIR) + "/data/" + folder))
            std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    const FilesTest::CScratch* clips = BuiltClips();
    if (!clips)
        return false;
    std::filesystem::create_directories(scratch.Path("graphs"));
    std::filesystem::copy(std::string(FJT_SOURCE_DIR) + "/data/AnimGraphs", scratch.Path("graphs/AnimGraphs"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy(clips->Path("Anims"), scratch.Path("graphs/Anims"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    FilesTest::BuildArchive(scratch.Path("data/DataCommon/Graphs.pak"), scratch.Path("graphs/"));
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return false;
    CFileSystem* fileSystem = GetFileSystem();
    fileSystem->SetDataRoot(scratch.Path("data/"));
    if (!fileSystem->Init(CFileSystem::kDataVersion))
        return false;
    fileSystem->SetBasePath("");
    return true;
}

} // namespace TestSupport
