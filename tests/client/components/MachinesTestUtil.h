#pragma once
// A client world over its real physics world with the machines' test
// archetypes: snapshot entities made through its entity manager with the
// game's client classes, contacts given as the contact pass gives them, and
// replay steps run as the prediction replay runs them.

#include "client/components/ClientComponentRegistry.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/session/NetSwitches.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <string>

namespace MachinesTest {

constexpr float kStep = 1.0f / 30.0f;
constexpr std::uint32_t kLive = SnapshotLayout::kWord0Active | SnapshotLayout::kWord0Visible |
                                SnapshotLayout::kWord0PhysicEnabled;

class MachinesWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        prediction = IsClientPredictionEnabled();
        RegisterClientComponents();
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        GetFileSystem()->SetDataRoot(std::string(FJT_SOURCE_DIR) + "/tests/game/data/");
        ASSERT_TRUE(GetFileSystem()->Init(CFileSystem::kDataVersion));
        GetFileSystem()->SetBasePath("");
        ASSERT_TRUE(world.Init());
        for (const char* name : {"Mover", "Heavy", "Bumper", "DarkBumper", "Accelerator", "Magnet", "Tower", "Beam",
                                 "Area", "Ball", "Champion"})
            ASSERT_NE(world.GetArchetypeManager().LoadArchetypeFile(("Archetypes/MachineClients/" + std::string(name) +
                                                                     ".def").c_str()),
                      nullptr)
                << name;
        for (const char* path : {"Archetypes/Champions/OrbitFire.def", "Archetypes/Champions/PoisonField.def"})
            ASSERT_NE(world.GetArchetypeManager().LoadArchetypeFile(path), nullptr) << path;
        ASSERT_TRUE(world.GetArchetypeManager().ResolveAllBases());
    }
    void TearDown() override
    {
        world.GetEntityManager().Clear();
        world.Shutdown();
        world.GetArchetypeManager().Clear();
        DestroyFileSystem();
        SetClientPredictionEnabled(prediction);
    }

    SNetEntityState State(const char* archetype, const CVector3& at, std::uint32_t flags = kLive, float yaw = 0.0f)
    {
        SNetEntityState state{};
        const CArchetype* found = world.GetArchetypeManager().FindArchetype(archetype);
        EXPECT_NE(found, nullptr) << archetype;
        state.flags = flags;
        state.archetypeId = found ? static_cast<std::uint16_t>(found->GetId()) : 0;
        PackVector3Short(at, state.position);
        state.yaw = FloatToHalf(yaw);
        state.parentId = CClientEntity::kNoEntity;
        state.ownerPlayerIndex = 255;
        return state;
    }
    // A new snapshot entity, or the next state of one.
    CClientEntity* Apply(std::uint16_t id, const SNetEntityState& state)
    {
        CClientEntityManager& manager = world.GetEntityManager();
        manager.ApplyEntityState(id, state, manager.GetApplyCounter(), 0);
        return manager.GetEntityAnyState(id).Get();
    }
    CClientEntity* Spawn(std::uint16_t id, const char* archetype, const CVector3& at, std::uint32_t flags = kLive,
                         float yaw = 0.0f)
    {
        return Apply(id, State(archetype, at, flags, yaw));
    }
    // What the contact pass records on the machine for a body touching its own.
    static void Touch(CClientEntity& machine, CClientEntity& other, CPhysicBody* ownBody, CPhysicBody* otherBody)
    {
        machine.AddContact(&other, otherBody, ownBody, other.GetCollisionGroup(), false, other.GetPosition(),
                           CVector3(0.0f, 1.0f, 0.0f));
    }
    // One step of the prediction replay after the physics step: the
    // components' extrapolation, then the contacts of the step.
    void ReplayStep() { world.GetEntityManager().UpdateExtrapolateAll(kStep); }

    TestSupport::CFakeMetaManager meta;
    CClientWorld world{&meta, &CreateClientComponentDef};
    bool prediction = true;
};

} // namespace MachinesTest
