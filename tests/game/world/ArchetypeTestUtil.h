#pragma once
// The tests' world on disk: a scratch copy of tests/game/data behind the
// global file system, the test definition classes its archetype files name,
// a fake meta manager, and an archetype manager over them.

#include "core/files/FileSystem.h"
#include "game/components/ComponentDefSet.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/game/components/ComponentSetTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

namespace ArchetypeTest {

// Recording definitions that also know which of them are alive, so that a
// test sees a pointer kept past its definition's end.
class CLiveDef : public ComponentTest::CRecordingDef {
public:
    CLiveDef(CArchetypeManager* manager, EComponentType type, EComponentType baseType)
        : CRecordingDef(manager, type, baseType)
    {
        Live().insert(this);
    }
    ~CLiveDef() override { Live().erase(this); }

    static std::set<const IComponentDef*>& Live()
    {
        static std::set<const IComponentDef*> live;
        return live;
    }
};

template <EComponentType Type, EComponentType Base = Type> IComponentDef* MakeLiveDef(CArchetypeManager* manager)
{
    return new CLiveDef(manager, Type, Base);
}

// The test speed a definition was loaded with.
inline float SpeedOf(const IComponentDef* def)
{
    return def ? static_cast<const ComponentTest::CTestDef*>(def)->speed : -1.0f;
}

class ArchetypeWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ComponentTest::Log().clear();
        classes.Def(COMPONENT_LIFE_TIME, &MakeLiveDef<COMPONENT_LIFE_TIME>);
        classes.Def(COMPONENT_PHYSIC, &MakeLiveDef<COMPONENT_PHYSIC>);
        classes.Def(COMPONENT_STATS, &MakeLiveDef<COMPONENT_STATS>);
        classes.Def(COMPONENT_ANIMATION, &MakeLiveDef<COMPONENT_ANIMATION>);
        classes.Def(COMPONENT_VISUALIZATION, &MakeLiveDef<COMPONENT_VISUALIZATION>);
        classes.Def(COMPONENT_FOCUS_POINT, &MakeLiveDef<COMPONENT_FOCUS_POINT>);
        classes.Def(COMPONENT_BRAIN_PLAYER, &MakeLiveDef<COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN>);
        classes.Def(COMPONENT_BRAIN_CHASE_ENEMY, &MakeLiveDef<COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN>);
        // The components that the entities call by class (the world tests' data).
        classes.Def(COMPONENT_TAKE_DAMAGE, &MakeLiveDef<COMPONENT_TAKE_DAMAGE>);
        classes.Def(COMPONENT_NAVIGATION, &MakeLiveDef<COMPONENT_NAVIGATION>);
        classes.Def(COMPONENT_BUFFS, &MakeLiveDef<COMPONENT_BUFFS>);
        classes.Def(COMPONENT_INVENTORY, &MakeLiveDef<COMPONENT_INVENTORY>);
        classes.Def(COMPONENT_PICKUP, &MakeLiveDef<COMPONENT_PICKUP>);
        ASSERT_FALSE(scratch.Root().empty());
        std::filesystem::copy(std::string(FJT_SOURCE_DIR) + "/tests/game/data", DataRoot(),
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        Mount();
    }
    void TearDown() override
    {
        manager.Clear();
        DestroyFileSystem();
        ComponentTest::Log().clear();
    }

    // Mounts the packs of the data root again (after one was added).
    void Mount()
    {
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(DataRoot());
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        // No save folder: disk look-ups go to the data folders only.
        fileSystem->SetBasePath("");
    }

    std::string DataRoot() const { return scratch.Path("data/"); }
    std::string DataPath(const std::string& path) const { return DataRoot() + "DataCommon/" + path; }

    // Replaces a data file and moves its time on, as an editor's save would.
    void Rewrite(const std::string& path, const std::string& text, int secondsLater = 10)
    {
        const std::string full = DataPath(path);
        const auto before = std::filesystem::exists(full) ? std::filesystem::last_write_time(full)
                                                          : std::filesystem::file_time_type::clock::now();
        scratch.Write("data/DataCommon/" + path, text);
        std::filesystem::last_write_time(full, before + std::chrono::seconds(secondsLater));
    }

    CArchetype* Get(const std::string& name) const { return manager.FindArchetype(name); }

    ComponentTest::CScopedClasses classes;
    FilesTest::CScratch scratch;
    TestSupport::CFakeMetaManager meta;
    CArchetypeManager manager{&meta, nullptr, nullptr, nullptr};
};

} // namespace ArchetypeTest
