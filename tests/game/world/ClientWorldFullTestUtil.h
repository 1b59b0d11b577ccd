#pragma once
// The whole client world on the tests' data: a scratch copy of
// tests/game/data behind the global file system, the recording meta manager,
// a recording client and recording engine services, and InitClientWorld run.

#include "core/files/FileSystem.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/ClientWorldStandins.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace ClientWorldFullTest {

// A live state record of an archetype at a position.
inline SNetEntityState LiveState(const CArchetype* archetype, const CVector3& position)
{
    SNetEntityState state{};
    state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
    state.archetypeId = archetype ? archetype->GetId() : 0xFFFF;
    PackVector3Short(position, state.position);
    state.parentId = 0xFFFF;
    state.ownerPlayerIndex = 255;
    return state;
}

class ClientWorldFull : public ::testing::Test {
protected:
    static constexpr const char* kMoverPath = "Archetypes/ClientWorld/FullWorldMover.def";

    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ClientWorldStandinLog().clear();
        classes.Both<COMPONENT_VISUALIZATION>();
        classes.Both<COMPONENT_LIFE_TIME>();
        ASSERT_FALSE(scratch.Root().empty());
        std::filesystem::copy(std::string(FJT_SOURCE_DIR) + "/tests/game/data", DataRoot(),
                              std::filesystem::copy_options::recursive);
        std::ofstream(DataRoot() + "DataCommon/" + kMoverPath)
            << ("*NAME \"CWF_MOVER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*EXTRAPOLATION_MODE \"NORMAL\"\n*COMPONENTS\n{\n"
                "    { *COMPONENT \"VISUALIZATION\" *PARAMS { *CLIENT_PART 1 } }\n}\n");
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(DataRoot());
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
        ASSERT_TRUE(world->InitClientWorld());
        ASSERT_TRUE(LoadMover());
    }
    // A plain mirrored entity's archetype, "CWF_MOVER", loaded after every
    // initialisation (the index of the tests' data does not list it).
    bool LoadMover()
    {
        // The tests' index holds archetypes that never resolve (a cycle):
        // only the new one's result counts.
        CArchetype* mover = world->GetArchetypeManager().LoadArchetypeFile(kMoverPath);
        world->GetArchetypeManager().ResolveAllBases();
        return mover != nullptr && mover->GetComponentDefSet() != nullptr;
    }
    void TearDown() override
    {
        world.reset();
        DestroyFileSystem();
        ClientWorldStandinLog().clear();
    }

    std::string DataRoot() const { return scratch.Path("data/"); }
    CArchetype* Get(const std::string& name) { return world->GetArchetypeManager().FindArchetype(name); }
    CRecordingAnnouncerGUI* Announcer(bool rogueLike = false)
    {
        return dynamic_cast<CRecordingAnnouncerGUI*>(rogueLike ? world->GetRogueLikeAnnouncer()
                                                               : world->GetAnnouncer());
    }
    // A complete snapshot of one tick with the local player's entity.
    CSnapshot LocalSnapshot(std::uint16_t tick, std::uint16_t localId, const CVector3& position)
    {
        CSnapshot snapshot;
        snapshot.Reset(tick, 0, 0, 1);
        SNetPlayerBlock block;
        block.entityId = localId;
        block.focusEntityId = localId;
        snapshot.SetLocalPlayerState(block, LiveState(Get("CWF_MOVER"), position));
        snapshot.SetComplete(true);
        return snapshot;
    }

    ClientComponentTest::CScopedClientClasses classes;
    FilesTest::CScratch scratch;
    TestSupport::CFakeMetaManager meta;
    CRecordingClientWorldClient client;
    CRecordingClientWorldServices services;
    std::unique_ptr<CClientWorld> world = std::make_unique<CClientWorld>(&client, &services, &meta);
};

} // namespace ClientWorldFullTest
