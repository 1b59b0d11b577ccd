#pragma once
// The game's own definition classes under test: an archetype manager that
// records the archetypes the definitions acquire (and can be told to fail
// some), with a physics world for the shapes, over a scratch copy of the
// test data root.

#include "core/files/FileSystem.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace DefsTest {

class CRecordingArchetypeManager : public CArchetypeManager {
public:
    explicit CRecordingArchetypeManager(CPhysicWorld* physics) : CArchetypeManager(nullptr, physics, nullptr, nullptr)
    {
    }
    bool AcquireArchetypeByName(const std::string& name) override
    {
        log.push_back("+" + name);
        return failing.count(name) == 0;
    }
    void ReleaseArchetypeByName(const std::string& name) override { log.push_back("-" + name); }

    std::vector<std::string> log;
    std::set<std::string> failing;
};

struct SDefDeleter {
    void operator()(IComponentDef* def) const
    {
        if (def)
            def->Release();
    }
};
using DefPtr = std::unique_ptr<IComponentDef, SDefDeleter>;

// The block of one component with the text inside its PARAMS (none when
// params is null).
inline std::string ComponentBlock(const std::string& key, const char* params)
{
    std::string text = "*COMPONENT \"" + key + "\"\n";
    if (params)
        text += std::string("*PARAMS\n{\n") + params + "\n}\n";
    return text;
}

class DefsWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_FALSE(scratch.Root().empty());
        std::filesystem::copy(std::string(FJT_SOURCE_DIR) + "/tests/game/data", DataRoot(),
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        Mount();
    }
    void TearDown() override { DestroyFileSystem(); }

    void Mount()
    {
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(DataRoot());
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
    }
    std::string DataRoot() const { return scratch.Path("data/"); }
    std::string DataPath(const std::string& path) const { return DataRoot() + "DataCommon/" + path; }

    // Moves the file's time on, as an editor's save would.
    void Touch(const std::string& path, int secondsLater = 10)
    {
        const std::string full = DataPath(path);
        std::filesystem::last_write_time(full, std::filesystem::last_write_time(full) + std::chrono::seconds(secondsLater));
    }

    // The definition the factory makes of the block, or null.
    DefPtr Create(const std::string& key, const char* params, const std::string& archetypeName = "CRATE")
    {
        return DefPtr(CreateComponentDef(&manager, ComponentTest::ParseBlock(ComponentBlock(key, params)), archetypeName));
    }

    FilesTest::CScratch scratch;
    CPhysicWorld physics{true};
    CRecordingArchetypeManager manager{&physics};
};

} // namespace DefsTest
