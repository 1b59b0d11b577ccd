/*
 * Builds a small client world for one test and takes it down again. SetUp registers the test
 * component classes, copies the data into a scratch folder, opens the global file system on the
 * copy, initialises the world and only then loads and resolves the archetypes, because each step
 * relies on the ones before it. A test makes a record with MakeState, sends it in through Apply
 * and inspects the entity that comes back, using ComponentOf to reach the component behind it. The
 * call log and the extrapolation switch live outside the fixture, so they are cleared or put back
 * for the next test.
 */
#pragma once
// The client entity tests' world: a scratch copy of tests/game/data behind the
// global file system, recording definitions and client components (PHYSIC,
// PLAYER_GUI and PICKUP answer the world's questions through their access
// interfaces), and the shell client world on real Bullet with the archetypes
// of Archetypes/ClientWorld loaded.

#include "core/files/FileSystem.h"
#include "game/session/NetSwitches.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "core/math/MathUtils.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ClientWorldTest {

using ClientComponentTest::CRecordingClientComponent;

// Velocity is a plain member here and a requested move is only noted, so MoveBodyTo changes
// neither the velocity nor a body. A test reads the requested positions from moves, in call order.
class CTestPhysicClient : public CRecordingClientComponent, public IPhysicClientAccess {
public:
    using CRecordingClientComponent::CRecordingClientComponent;
    CVector3 GetVelocity() const override { return velocity; }
    void SetVelocity(const CVector3& value) override { velocity = value; }
    void MoveBodyTo(const CVector3& position) override { moves.push_back(position); }

    CVector3 velocity;
    std::vector<CVector3> moves;
};

// One answer, canTake, serves whichever entity is asked about. Tooltip and HUD calls are appended
// rather than overwritten, so two equal calls in a row still show as two entries.
class CTestPlayerGUI : public CRecordingClientComponent, public IPlayerGUIAccess {
public:
    using CRecordingClientComponent::CRecordingClientComponent;
    void ShowEntityTooltip(const CHandle<CClientEntity>& entity) override { tooltips.push_back(entity); }
    bool CanTakePickup(const CHandle<CClientEntity>&) override { return canTake; }
    void SetHUDVisible(bool visible) override { hudVisible.push_back(visible); }

    bool canTake = true;
    std::vector<CHandle<CClientEntity>> tooltips;
    std::vector<bool> hudVisible;
};

class CTestPickupClient : public CRecordingClientComponent, public IPickupClientAccess {
public:
    using CRecordingClientComponent::CRecordingClientComponent;
    bool IsForSale() const override { return forSale; }

    bool forSale = false;
};

// The factory handed to classes.Client. T needs a constructor taking the owner and the definition,
// which the test components above inherit through their using declarations.
template <class T> IClientComponent* MakeTestClient(CClientEntity* owner, const IComponentDef* def)
{
    return new T(owner, def);
}

// The dynamic_cast starts from the component base, so T may also be one of the access interfaces.
// A null entity, a missing component and a component of another class all give null.
template <class T> T* ComponentOf(CClientEntity* entity, EComponentType type)
{
    return entity ? dynamic_cast<T*>(entity->GetComponent(type)) : nullptr;
}

// A live state record at a position, with the archetype's id.
inline SNetEntityState MakeState(const CArchetype* archetype, const CVector3& position, float yaw = 0.0f)
{
    // The braces keep the fields not set below from holding garbage, so two records made from the
    // same arguments agree.
    SNetEntityState state{};
    state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
    state.archetypeId = archetype ? archetype->GetId() : 0xFFFF;
    PackVector3Short(position, state.position);
    // A half float keeps about 11 significant bits: 0.5 and 90 survive exactly, while 0.1 comes
    // back slightly off, so compare a yaw with a tolerance.
    state.yaw = FloatToHalf(yaw);
    state.parentId = 0xFFFF;
    state.ownerPlayerIndex = 255;
    return state;
}

// The recording components' log entries that start with the prefix, in order.
inline std::vector<std::string> Calls(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& entry : ComponentTest::Log()) {
        // An entry shorter than the prefix compares unequal and is skipped; an empty prefix
        // matches every entry.
        if (entry.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry);
    }
    return out;
}

inline void ExpectNear(const CVector3& actual, const CVector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ClientWorldFixture : public ::testing::Test {
protected:
    // A failed assertion leaves only this function. GoogleTest then skips the test body but still
    // runs TearDown, which may therefore meet a world that was never initialised.
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ComponentTest::Log().clear();
        // Read before the switch is forced on, otherwise TearDown would restore the forced value
        // instead of the earlier one.
        previousExtrapolation = IsClientExtrapolationEnabled();
        SetClientExtrapolationEnabled(true);
        classes.Def(COMPONENT_PHYSIC, &ClientComponentTest::MakeClientDef<COMPONENT_PHYSIC>);
        classes.Client(COMPONENT_PHYSIC, &MakeTestClient<CTestPhysicClient>);
        classes.Def(COMPONENT_PLAYER_GUI, &ClientComponentTest::MakeClientDef<COMPONENT_PLAYER_GUI>);
        classes.Client(COMPONENT_PLAYER_GUI, &MakeTestClient<CTestPlayerGUI>);
        classes.Def(COMPONENT_PICKUP, &ClientComponentTest::MakeClientDef<COMPONENT_PICKUP>);
        classes.Client(COMPONENT_PICKUP, &MakeTestClient<CTestPickupClient>);
        classes.Both<COMPONENT_VISUALIZATION>();
        classes.Both<COMPONENT_LIFE_TIME>();
        ASSERT_FALSE(scratch.Root().empty());
        // This overload throws when the copy fails, which also ends SetUp. Working on a copy keeps
        // a test that writes or replaces files away from the source tree.
        std::filesystem::copy(std::string(FJT_SOURCE_DIR) + "/tests/game/data", DataRoot(),
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(DataRoot());
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
        ASSERT_TRUE(world.Init());
        // Names without folder or extension: "Coin" loads Archetypes/ClientWorld/Coin.def. A new
        // file in that folder is not loaded until it is listed here.
        for (const char* file : {"SteadyShot", "HomingMissile", "Shooter", "BoltNormal", "BoltRotative", "BoltNormalRotative", "BoltProjectile",
                                 "BoltNoCollision", "BoltRay", "Prop", "Drifter", "Flash", "Ember", "Coin"}) {
            CArchetype* archetype =
                world.GetArchetypeManager().LoadArchetypeFile(("Archetypes/ClientWorld/" + std::string(file) + ".def").c_str());
            ASSERT_NE(archetype, nullptr) << file;
        }
        // Bases are resolved after the whole list is loaded, so an archetype may build on one that
        // comes later in it.
        ASSERT_TRUE(world.GetArchetypeManager().ResolveAllBases());
    }
    void TearDown() override
    {
        // The walls go first, while the physics world that made them is still up.
        for (CPhysicBody* body : bodies)
            world.GetPhysicWorld().DestroyBody(body);
        bodies.clear();
        // The world ends before its archetypes are cleared, and the file system goes last, the
        // reverse of the order in SetUp.
        world.Shutdown();
        world.GetArchetypeManager().Clear();
        DestroyFileSystem();
        SetClientExtrapolationEnabled(previousExtrapolation);
        ComponentTest::Log().clear();
    }

    std::string DataRoot() const { return scratch.Path("data/"); }
    CArchetype* Get(const std::string& name) { return world.GetArchetypeManager().FindArchetype(name); }
    CClientEntityManager& Manager() { return world.GetEntityManager(); }

    // The entity of id after its state was applied through the manager.
    CClientEntity* Apply(std::uint16_t id, const SNetEntityState& state, std::uint32_t latencyMs = 0)
    {
        Manager().ApplyEntityState(id, state, Manager().GetApplyCounter(), latencyMs);
        return Manager().GetEntityAnyState(id).Get();
    }

    // A static box of the wall group, of half extents size / 2.
    CPhysicBody* AddWall(const CVector3& centre, const CVector3& size)
    {
        CPhysicShape* shape = world.GetPhysicWorld().CreateBoxShape(size);
        CPhysicBody* body = world.GetPhysicWorld().CreateBodySimple(false, COLLISION_GROUP_STATIC_WALL, 0, 0, shape,
                                                                   centre, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        // The body holds its own reference to the shape, so the creator's is given back at once,
        // whether or not a body was made.
        if (shape)
            shape->Release();
        // TearDown destroys each listed body, so a test must not destroy a wall itself.
        if (body)
            bodies.push_back(body);
        return body;
    }

    // Members are destroyed in reverse order of declaration: the world goes before the meta
    // manager it points to, and the class registrations go last.
    ClientComponentTest::CScopedClientClasses classes;
    FilesTest::CScratch scratch;
    TestSupport::CFakeMetaManager meta;
    CClientWorld world{&meta};
    std::vector<CPhysicBody*> bodies;
    bool previousExtrapolation = true;
};

} // namespace ClientWorldTest
