// The interaction content of the tests' data root, loaded with the rest of
// the index through the archetype manager and the game's definition classes:
// on the server every resource answers the null managers' handle 1; on the
// client the layouts come from the data root, packed, through the GUI's
// layout manager.

#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/interaction/ComponentAmbush.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/components/interaction/ComponentSpawner.h"
#include "game/components/interaction/ComponentUsableAnim.h"
#include "game/components/interaction/ComponentUsableEvent.h"
#include "game/rules/DropType.h"
#include "game/rules/RuleNames.h"
#include "game/world/Archetype.h"
#include "game/world/EntityEvent.h"
#include "game/world/ServerMetaManager.h"
#include "game/world/WorldEvent.h"
#include "gui/GUIManager.h"
#include "tests/game/components/DefsTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace DefsTest;

namespace {

// BAT and AMULET are what the others hand out.
const std::vector<std::string> kContent = {"EXIT_DOOR", "AUTOMATIC_GATE", "SHRINE", "AMBUSH_POINT", "NEST", "SAGE"};

// The recording managers of the tests, but the GUI's own layout manager, so
// that every layout is read and parsed from the data root's packs.
class CLayoutsFromPacks final : public IMetaManager {
public:
    // The getters hand out pointers to members of this object, so it has to outlive every
    // archetype manager built on it.
    IResourceManager* GetModelManager() override { return &others.models; }
    IResourceManager* GetDecalManager() override { return &others.decals; }
    IResourceManager* GetAnimGraphManager() override { return &others.animGraphs; }
    IResourceManager* GetParticleSystemManager() override { return &others.particleSystems; }
    IResourceManager* GetRayManager() override { return &others.rays; }
    IResourceManager* GetTextureManager() override { return &others.textures; }
    IResourceManager* GetGUIManager() override { return &layouts; }
    IResourceManager* GetSoundBankManager() override { return &others.soundBanks; }
    IResourceManager* GetDebrisManager() override { return &others.debris; }

    // Supplies every manager except the layouts, so only those depend on real files.
    TestSupport::CFakeMetaManager others;
    // Never Init: the layouts need neither fonts nor message boxes.
    GUI::CGUIManager layouts;
};

// Adds two helpers to the definitions world: one that packs the layouts for the client test, and
// one that fetches a typed definition from whichever archetype manager a test has built.
class InteractionContent : public DefsWorld {
protected:
    // Layouts are read from packs only, as the build packs the game's: the
    // data root's GUI folder goes into one.
    void PackLayouts()
    {
        // The parent folder must exist first, because the recursive copy creates only the last
        // folder of its target path.
        std::filesystem::create_directories(scratch.Path("layouts"));
        // Copied to a GUI folder below layouts, so that packed names keep the GUI/ prefix by which
        // the definitions ask for them, as in GUI/Usable.gui.
        std::filesystem::copy(DataPath("GUI"), scratch.Path("layouts/GUI"), std::filesystem::copy_options::recursive);
        FilesTest::BuildArchive(DataPath("Layouts.pak"), scratch.Path("layouts"));
        // Mounting comes last, when the archive has been written and can be found.
        Mount();
    }
    // Returns null if the archetype is unknown, has no definition set, or holds a definition of
    // another class than T. Callers assert on the result before using it, so a wrong pairing of T
    // and type fails the test there.
    template <typename T> const T* DefOf(const CArchetypeManager& side, const char* archetype, EComponentType type)
    {
        const CArchetype* found = side.FindArchetype(archetype);
        if (!found || !found->GetComponentDefSet())
            return nullptr;
        return dynamic_cast<const T*>(found->GetComponentDefSet()->GetDef(type));
    }
};

} // namespace

// Goes through a full cycle on one manager: load and check the parsed values, acquire and check
// counts and handles, then release and check that both are given back.
TEST_F(InteractionContent, LoadsWithItsKeysOnTheServerAndEveryResourceIsHandleOne)
{
    // Declared before side, so it is destroyed after it and is still there when the archetypes let
    // go of their resources.
    CServerMetaManager server;
    ASSERT_TRUE(server.Init());
    CArchetypeManager side(&server, &physics, nullptr, nullptr);
    ASSERT_TRUE(side.LoadArchetypes());
    for (const std::string& name : kContent) {
        EXPECT_NE(side.FindArchetype(name), nullptr) << name;
    }

    const auto* door = DefOf<CComponentDoorDef>(side, "EXIT_DOOR", COMPONENT_DOOR);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetDoorType(), 2);
    EXPECT_EQ(door->GetGuiMessage(), "DOOR_EXIT");
    EXPECT_TRUE(door->IsAutoExitDoor());
    EXPECT_TRUE(door->GetShowLevelStats());
    EXPECT_FLOAT_EQ(door->GetEnemyFreeRadius(), 12.0f);
    EXPECT_FLOAT_EQ(door->GetPlayerRadius(), 4.0f);
    EXPECT_EQ(door->GetWorldEvent(), WORLD_EVENT_EXIT_DOOR);
    // Both spheres exist straight after loading, before any archetype is acquired.
    EXPECT_NE(door->GetEnemyFreeSphere(), nullptr);
    EXPECT_NE(door->GetPlayerSphere(), nullptr);

    const auto* shrine = DefOf<CComponentUsableCompoundDef>(side, "SHRINE", COMPONENT_USABLE_COMPOUND);
    ASSERT_NE(shrine, nullptr);
    EXPECT_EQ(shrine->GetCharges(), 2);
    EXPECT_FLOAT_EQ(shrine->GetCooldown(), 30.0f);
    EXPECT_NE(shrine->GetPlayerSphere(), nullptr);
    ASSERT_NE(shrine->GetSubDefs(), nullptr);
    // The two usable parts are definitions nested in the compound, so they are looked up through
    // it by parent type and own type, not through the archetype's set.
    const auto* anim = dynamic_cast<const CComponentUsableAnimDef*>(
        shrine->FindDef(COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_ANIM));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetUseAnim(), "Pray");
    const auto* event = dynamic_cast<const CComponentUsableEventDef*>(
        shrine->FindDef(COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_EVENT));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetEvent(), "SHRINE_USED");

    const auto* ambush = DefOf<CComponentAmbushDef>(side, "AMBUSH_POINT", COMPONENT_AMBUSH);
    ASSERT_NE(ambush, nullptr);
    EXPECT_EQ(ambush->GetMinMinSteps(), 3u);
    EXPECT_EQ(ambush->GetMaxMaxSteps(), 3u);
    EXPECT_EQ(ambush->GetMaxEnemyCount(), 6u);
    EXPECT_EQ(ambush->GetWaves(), 2u);
    EXPECT_EQ(ambush->GetEntityActivationEvent(), ENTITY_EVENT_SPAWN_AMBUSH);
    ASSERT_NE(ambush->GetEnemyGroupTable(), nullptr);
    // Counts distinct group sizes, not groups: two groups with the same number of members share a
    // bucket.
    EXPECT_EQ(ambush->GetEnemyGroupTable()->GetBuckets().size(), 3u);

    const auto* nest = DefOf<CComponentSpawnerDef>(side, "NEST", COMPONENT_SPAWNER);
    ASSERT_NE(nest, nullptr);
    ASSERT_EQ(nest->GetSequence().size(), 2u);
    EXPECT_EQ(nest->GetSequence()[1].archetype, "BAT");
    // Each drop type sets the bit numbered by its enum value. Comparing the whole mask also proves
    // that no other type is let through.
    EXPECT_EQ(nest->GetDropTypeMask(), (1u << DROP_TYPE_VOID) | (1u << DROP_TYPE_GOLD));
    EXPECT_EQ(nest->GetOffsets().size(), 2u);

    const auto* sage = DefOf<CComponentDialogDef>(side, "SAGE", COMPONENT_DIALOG);
    ASSERT_NE(sage, nullptr);
    // The dialog already has its layout here, before anything is acquired, unlike the door and
    // gate handles checked further down.
    EXPECT_EQ(sage->GetLayoutHandle(), 1);
    ASSERT_NE(sage->FindStep(0, 1), nullptr);
    EXPECT_TRUE(sage->FindStep(0, 1)->requireConfirmation);
    ASSERT_EQ(sage->FindStep(0, 0)->actions.size(), 1u);
    EXPECT_EQ(sage->FindStep(0, 0)->actions[0].type, DIALOG_ACTION_OBJECT);

    // Acquiring each archetype acquires what its definitions name: the
    // ambush its exit door, the nest a bat per entry, the sage the amulet.
    for (const std::string& name : kContent) {
        EXPECT_TRUE(side.AcquireArchetypeByName(name)) << name;
    }
    // One acquire is the door's own from the loop above and the other comes through AMBUSH_POINT.
    EXPECT_EQ(side.FindArchetype("EXIT_DOOR")->GetAcquireCount(), 2u);
    // BAT is not in kContent, so both counts come from the two entries of NEST's sequence; an
    // archetype named twice is counted twice.
    EXPECT_EQ(side.FindArchetype("BAT")->GetAcquireCount(), 2u);
    EXPECT_EQ(side.FindArchetype("AMULET")->GetAcquireCount(), 1u);
    // Walks every slot, so a handle added to the door needs a resource in EXIT_DOOR's content or
    // this fails with -1.
    for (std::uint32_t i = 0; i < CComponentDoorDef::HANDLE_COUNT; ++i) {
        EXPECT_EQ(door->GetHandle(static_cast<CComponentDoorDef::EHandle>(i)), 1) << i;
    }
    for (std::uint32_t i = 0; i < CComponentUsableCompoundDef::HANDLE_COUNT; ++i) {
        // No SPECIAL_TEXTURE is named.
        const std::int32_t expected = i == CComponentUsableCompoundDef::HANDLE_SPECIAL_TEXTURE ? -1 : 1;
        EXPECT_EQ(shrine->GetHandle(static_cast<CComponentUsableCompoundDef::EHandle>(i)), expected) << i;
    }
    const auto* gate = DefOf<CComponentAutomaticDoorDef>(side, "AUTOMATIC_GATE", COMPONENT_AUTOMATIC_DOOR);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetModelHandle(), 1);
    EXPECT_EQ(gate->GetLockedLayoutHandle(), 1);

    // Goes backwards through the list: AMBUSH_POINT gives back its hold on EXIT_DOOR first, taking
    // it from 2 to 1, and the door's own release then brings it to 0.
    for (auto it = kContent.rbegin(); it != kContent.rend(); ++it)
        side.ReleaseArchetypeByName(*it);
    // BAT and AMULET are never released by name here, so a count of 0 shows that NEST and SAGE
    // passed their own release on.
    for (const char* name : {"EXIT_DOOR", "BAT", "AMULET"}) {
        EXPECT_EQ(side.FindArchetype(name)->GetAcquireCount(), 0u) << name;
    }
    // The definitions outlive the release, so the pointers fetched earlier still work; only their
    // handles go back to -1.
    EXPECT_EQ(door->GetHandle(static_cast<CComponentDoorDef::EHandle>(0)), -1);
    EXPECT_EQ(gate->GetModelHandle(), -1);
}

// Follows real layouts through their life: the dialog's lasts from loading until the manager is
// cleared, the others from acquire to release.
TEST_F(InteractionContent, LayoutsOfTheClientAcquisitionsLoadFromTheDataRoot)
{
    // Must run before LoadArchetypes, because the dialog reads its layout while its definition
    // loads.
    PackLayouts();
    CLayoutsFromPacks client;
    CArchetypeManager side(&client, &physics, nullptr, nullptr);
    ASSERT_TRUE(side.LoadArchetypes());
    // The dialog holds its layout from its Load on.
    const auto* sage = DefOf<CComponentDialogDef>(side, "SAGE", COMPONENT_DIALOG);
    ASSERT_NE(sage, nullptr);
    EXPECT_NE(sage->GetLayoutHandle(), -1);
    EXPECT_NE(client.layouts.Find("GUI/AltarDialog.gui"), -1);

    // SAGE is left out, so its layout is held by the loaded definition alone.
    for (const char* name : {"EXIT_DOOR", "AUTOMATIC_GATE", "SHRINE"}) {
        EXPECT_TRUE(side.AcquireArchetypeByName(name)) << name;
    }
    for (const char* layout : {"GUI/NoEnemyFree.gui", "GUI/Usable.gui", "GUI/Using.gui", "GUI/UsableLocked.gui"}) {
        // Find only looks a path up and gives -1 if no such layout is held, so it can serve as a
        // check both here and after the release.
        const std::int32_t handle = client.layouts.Find(layout);
        ASSERT_NE(handle, -1) << layout;
        ASSERT_NE(client.layouts.GetResource(handle), nullptr) << layout;
        // Having a handle is not enough: the layout must also have been read and be usable.
        EXPECT_TRUE(client.layouts.GetResource(handle)->IsReady()) << layout;
    }
    const auto* shrine = DefOf<CComponentUsableCompoundDef>(side, "SHRINE", COMPONENT_USABLE_COMPOUND);
    ASSERT_NE(shrine, nullptr);
    EXPECT_EQ(shrine->GetHandle(CComponentUsableCompoundDef::HANDLE_USING_GUI), client.layouts.Find("GUI/Using.gui"));
    // The door and the shrine share the one layout of its name.
    const auto* door = DefOf<CComponentDoorDef>(side, "EXIT_DOOR", COMPONENT_DOOR);
    ASSERT_NE(door, nullptr);
    // Relies on the no-enemy-free layout being the door's last handle. Adding a slot after it, or
    // reordering the enum, would make this compare a different resource.
    EXPECT_EQ(door->GetHandle(static_cast<CComponentDoorDef::EHandle>(CComponentDoorDef::HANDLE_COUNT - 1)),
              shrine->GetHandle(CComponentUsableCompoundDef::HANDLE_NO_ENEMY_FREE_GUI));

    for (const char* name : {"SHRINE", "AUTOMATIC_GATE", "EXIT_DOOR"})
        side.ReleaseArchetypeByName(name);
    for (const char* layout : {"GUI/NoEnemyFree.gui", "GUI/Usable.gui", "GUI/Using.gui", "GUI/UsableLocked.gui"}) {
        // The layout shared by door and shrine is gone as well, which needs both of them to have
        // given back their hold.
        EXPECT_EQ(client.layouts.Find(layout), -1) << layout;
    }
    // Clearing destroys the definitions, and with them the hold the dialog has had on its layout
    // since loading.
    side.Clear();
    EXPECT_EQ(client.layouts.Find("GUI/AltarDialog.gui"), -1);
}
