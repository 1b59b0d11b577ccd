#include "client/components/ClientComponentRegistry.h"
#include "core/files/FileSystem.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ClientComponentSet.h"
#include "game/components/ComponentDefSet.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ServerMetaManager.h"
#include "platform/MessageBox.h"
#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/support/OfflineUsables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The client archetypes of the tests' data root, read in place.
class ClientArchetypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        RegisterClientComponents();
        // The usables' layouts and boxes come from a GUI manager these sets lack.
        for (const OfflineUsables::SClass& entry : OfflineUsables::kClasses)
            offline.push_back(std::make_unique<ClientComponentTest::CScopedClientClass>(entry.type, entry.constructor));
        // A fatal failure in SetUp skips the test body, but googletest still runs TearDown, so
        // DestroyFileSystem also follows a SetUp that stopped part way.
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        CFileSystem* fileSystem = GetFileSystem();
        // The root is built from FJT_SOURCE_DIR rather than the working directory, and is set
        // before Init.
        fileSystem->SetDataRoot(std::string(FJT_SOURCE_DIR) + "/tests/game/data/");
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
    }
    void TearDown() override
    {
        DestroyFileSystem();
        offline.clear();
    }

    // Keeps the order in which the set holds its components, so the comparisons check order as
    // well as membership.
    static std::vector<int> Types(const CClientComponentSet& set)
    {
        std::vector<int> types;
        for (const IClientComponent* component : set.GetComponents())
            types.push_back(component->GetType());
        return types;
    }

    std::vector<std::unique_ptr<ClientComponentTest::CScopedClientClass>> offline;
};

} // namespace

TEST_F(ClientArchetypes, EachArchetypeMakesItsClientComponents)
{
    // The manager is given this object's address; declared first, it is destroyed last.
    TestSupport::CFakeMetaManager meta;
    // The last argument is the fallback that makes client-only definitions. The other test shows
    // Glow.def failing to load without it.
    CArchetypeManager manager(&meta, nullptr, nullptr, &CreateClientComponentDef);
    // What every visualization acquires for its appear effect.
    ASSERT_NE(manager.LoadArchetypeFile("Archetypes/Client/AppearFx.def"), nullptr);
    // The sets have no entity, so no physics world for a body.
    ClientComponentTest::CScopedClientClass physic(COMPONENT_PHYSIC, &ClientComponentTest::MakeRecordingClient);
    // The two lists are the expected types in set order, for InitComponents with local true and
    // false. They differ for CLIENT_HERO alone, where COMPONENT_PLAYER_GUI and COMPONENT_LOA
    // belong to the local player.
    const struct {
        const char* file;
        const char* name;
        std::vector<int> local;
        std::vector<int> other;
    } cases[] = {
        {"Archetypes/Client/Glow.def", "CLIENT_GLOW", {COMPONENT_LIFE_TIME, COMPONENT_FX},
         {COMPONENT_LIFE_TIME, COMPONENT_FX}},
        {"Archetypes/Client/Crate.def", "CLIENT_CRATE", {COMPONENT_PHYSIC, COMPONENT_VISUALIZATION},
         {COMPONENT_PHYSIC, COMPONENT_VISUALIZATION}},
        {"Archetypes/Client/Gate.def", "CLIENT_GATE", {COMPONENT_VISUALIZATION, COMPONENT_USABLE_COMPOUND},
         {COMPONENT_VISUALIZATION, COMPONENT_USABLE_COMPOUND}},
        {"Archetypes/Client/Hero.def",
         "CLIENT_HERO",
         {COMPONENT_PHYSIC, COMPONENT_VISUALIZATION, COMPONENT_PLAYER_GUI, COMPONENT_AUDIO, COMPONENT_LOA},
         {COMPONENT_PHYSIC, COMPONENT_VISUALIZATION, COMPONENT_AUDIO}},
        {"Archetypes/Client/Easel.def", "CLIENT_EASEL", {COMPONENT_PHYSIC}, {COMPONENT_PHYSIC}},
    };
    for (const auto& c : cases) {
        CArchetype* archetype = manager.LoadArchetypeFile(c.file);
        ASSERT_NE(archetype, nullptr) << c.file;
        // A file is loaded by path but looked up by the archetype's own name, and both give the
        // same object.
        EXPECT_EQ(manager.FindArchetype(c.name), archetype);
        CComponentDefSet* defs = archetype->GetComponentDefSet();
        ASSERT_NE(defs, nullptr);
        // Resources are taken before a set exists and given back after the inner loop, when both
        // sets have gone out of scope.
        EXPECT_TRUE(defs->AcquireResources()) << c.file;
        // The model is counted once as soon as the definitions acquire their resources, before any
        // component is made.
        if (std::string(c.name) == "CLIENT_EASEL")
            EXPECT_EQ(meta.models.Count("Models/Easel.mdl"), 1);
        for (const bool local : {true, false}) {
            CClientComponentSet set(nullptr, defs);
            ASSERT_TRUE(set.InitComponents(100, local)) << c.file;
            ASSERT_TRUE(set.PostInitComponents(100)) << c.file;
            EXPECT_EQ(Types(set), local ? c.local : c.other) << c.file << " " << local;
        }
        archetype->GetComponentDefSet()->ReleaseResources();
    }

    // The loop has released the gate's resources, but its definitions stay loaded and can still
    // initialise a set.
    CClientComponentSet gate(nullptr, manager.FindArchetype("CLIENT_GATE")->GetComponentDefSet());
    ASSERT_TRUE(gate.InitComponents(0, false));
    // The first argument names the containing component and the second the type wanted inside it,
    // so this reaches the door held by the compound.
    const IClientComponent* door = gate.FindComponent(COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_DOOR);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetBaseType(), COMPONENT_USABLE);
    manager.Clear();
}

// The server thread's archetype manager makes the same client-only
// definitions with its own meta manager, whose managers hold nothing.
TEST_F(ClientArchetypes, TheServersManagerLoadsTheClientOnlyBlocksToo)
{
    CServerMetaManager meta;
    ASSERT_TRUE(meta.Init());
    CArchetypeManager server(&meta, nullptr, nullptr, &CreateClientComponentDef);
    ASSERT_NE(server.LoadArchetypeFile("Archetypes/Client/AppearFx.def"), nullptr);
    for (const char* file : {"Archetypes/Client/Glow.def", "Archetypes/Client/Crate.def",
                             "Archetypes/Client/Gate.def", "Archetypes/Client/Hero.def"}) {
        CArchetype* archetype = server.LoadArchetypeFile(file);
        ASSERT_NE(archetype, nullptr) << file;
        EXPECT_TRUE(archetype->GetComponentDefSet()->AcquireResources()) << file;
        archetype->GetComponentDefSet()->ReleaseResources();
    }
    // No set is made here, so what counts is that the definitions exist, not whose entity would
    // use them.
    const CComponentDefSet* hero = server.FindArchetype("CLIENT_HERO")->GetComponentDefSet();
    EXPECT_NE(hero->GetDef(COMPONENT_PLAYER_GUI), nullptr);
    EXPECT_NE(hero->GetDef(COMPONENT_AUDIO), nullptr);
    // Without the fallback the client-only blocks fail the archetype.
    CArchetypeManager bare(&meta, nullptr, nullptr, nullptr);
    // The meta manager is the same as above, so the null fallback is what makes this load fail.
    EXPECT_EQ(bare.LoadArchetypeFile("Archetypes/Client/Glow.def"), nullptr);
    server.Clear();
}
