/*
 * Drives focus points, player customization and the free camera in a full client world whose
 * archetypes and weapons are written to disk by the fixture. States go in through the entity
 * manager, which makes the entities and passes later snapshots to their components. The
 * visualization is replaced by a recorder that turns each request of the customization into a line
 * of text, so the tests compare both the requests and their order. The fixture has to write the
 * files, mount the file system again, start the world and load the archetypes in that order before
 * a test can spawn anything.
 */
#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentCustomizationClient.h"
#include "client/components/ComponentFocusPoint.h"
#include "client/components/CustomizationTarget.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/ClientMatchManager.h"
#include "tests/game/world/ClientWorldFullTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ClientWorldFullTest;

namespace {

// A visualization that records what the customization asks of it.
class CDressedVisualization : public ClientComponentTest::CRecordingClientComponent, public ICustomizationTarget {
public:
    using CRecordingClientComponent::CRecordingClientComponent;

    // The tint is a pointer because it is optional, with null for none. The line ends in "tinted"
    // and "local" only when these apply, so an expected string without them also checks that they
    // were absent.
    bool AttachModel(std::uint32_t slot, std::int32_t modelId, const std::string& bone, const CColor* tint,
                     bool localPlayer) override
    {
        calls.push_back("Attach " + std::to_string(slot) + " " + std::to_string(modelId) + " " + bone +
                        (tint ? " tinted" : "") + (localPlayer ? " local" : ""));
        // The colour is copied, not the pointer, so it can be read after the call. An untinted
        // attach puts back the default colour, which keeps an older tint from passing for the
        // latest one.
        lastTint = tint ? *tint : CColor();
        return true;
    }
    void DetachModel(std::uint32_t slot) override { calls.push_back("Detach " + std::to_string(slot)); }
    void SetMaterialTexture(const std::string& material, std::int32_t id) override
    {
        calls.push_back("Texture " + material + " " + std::to_string(id));
    }
    void SetMaterialEmissive(const std::string& material, std::int32_t id) override
    {
        calls.push_back("Emissive " + material + " " + std::to_string(id));
    }
    void ResetMaterialTexture(const std::string& material) override { calls.push_back("ResetTexture " + material); }
    void ResetMaterialEmissive(const std::string& material) override { calls.push_back("ResetEmissive " + material); }

    std::vector<std::string> calls;
    CColor lastTint;
};

// The maker that the scoped class installs for COMPONENT_VISUALIZATION. Every visualization made
// while it is installed is a recorder, which is what lets Looks cast to that type.
IClientComponent* MakeDressed(CClientEntity* owner, const IComponentDef* def)
{
    return new CDressedVisualization(owner, def);
}

constexpr std::uint16_t kShrineId = 20;
constexpr std::uint16_t kPlayerId = 21;

class FocusAndCustomization : public ClientWorldFull {
protected:
    void SetUp() override
    {
        RegisterClientComponents();
        ClientWorldFull::SetUp();
        // Must be installed before a test spawns its first entity, since a component already made
        // would keep the class it was made with.
        dressed = std::make_unique<ClientComponentTest::CScopedClientClass>(COMPONENT_VISUALIZATION, &MakeDressed);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, well before the file system is mounted again.
        std::ofstream(DataRoot() + "DataCommon/Archetypes/ClientWorld/Shrine.def")
            << "*NAME \"FC_SHRINE\"\n*ENTITY_PROFILE \"STATIC\"\n*COMPONENTS\n{\n"
               "    { *COMPONENT \"FOCUS_POINT\" *PARAMS { *RADIUS 12 } }\n}\n";
        // The order inside the lists matters, as selections are zero-based positions: MaskB is
        // choice 1 of the first attachables, Red is choice 0 of the first textures, and Blue,
        // choice 1, has no emissive on purpose for the row that expects a single call.
        std::ofstream(DataRoot() + "DataCommon/Archetypes/ClientWorld/Dressed.def")
            << "*NAME \"FC_DRESSED\"\n*ENTITY_PROFILE \"CHARACTERS\"\n*IS_PLAYER 1\n*COMPONENTS\n{\n"
               "    { *COMPONENT \"VISUALIZATION\" *PARAMS { *CLIENT_PART 1 } }\n"
               "    { *COMPONENT \"CUSTOMIZATION\" *PARAMS { *BONE_WEAPON \"hand\" *BONE_ATTACHABLE1 \"head\"\n"
               "        *ATTACHABLES1 { { *MODEL \"Models/MaskA.mdl\" } { *MODEL \"Models/MaskB.mdl\" } }\n"
               "        *ATTACHABLES2 { { *MODEL \"Models/Hat.mdl\" } }\n"
               "        *MATERIAL_TEXTURE1 \"cloth\" *TEXTURES1 { { *TEXTURE \"Textures/Red.tex\" *EMISSIVE "
               "\"Textures/RedGlow.tex\" } { *TEXTURE \"Textures/Blue.tex\" } }\n"
               "        *MATERIAL_TEXTURE2 \"skin\" *TEXTURES2 { { *TEXTURE \"Textures/Pale.tex\" } } } }\n}\n";
        // The tests' data holds no game info: two weapons of our own.
        std::filesystem::create_directories(DataRoot() + "DataCommon/GameInfo");
        // A weapon's id is its place in this file: the stick is 0 and the bow 1. Adding an entry
        // before them would shift the ids the weapon test uses.
        std::ofstream(DataRoot() + "DataCommon/GameInfo/weapons.def")
            << "{ *NAME \"WEAPON_DEFAULT\" *MODEL \"Models/Stick.mdl\" }\n"
               "{ *NAME \"WEAPON_OTHER\" *MODEL \"Models/Bow.mdl\" }\n";
        // The file system finds the new files once mounted again.
        world->Clear();
        DestroyFileSystem();
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        // The new file system knows nothing of the old one's settings, so the data root is given
        // again before Init.
        GetFileSystem()->SetDataRoot(DataRoot());
        ASSERT_TRUE(GetFileSystem()->Init(CFileSystem::kDataVersion));
        GetFileSystem()->SetBasePath("");
        // The world starts only now, with the weapons and archetypes within reach of the new file
        // system.
        ASSERT_TRUE(world->InitClientWorld());
        ASSERT_TRUE(LoadMover());
        for (const char* file : {"Shrine", "Dressed"})
            ASSERT_NE(world->GetArchetypeManager().LoadArchetypeFile(
                          ("Archetypes/ClientWorld/" + std::string(file) + ".def").c_str()),
                      nullptr)
                << file;
        // The tests' index holds a cycle that never resolves: only ours count.
        world->GetArchetypeManager().ResolveAllBases();
        for (const char* name : {"FC_SHRINE", "FC_DRESSED"})
            ASSERT_NE(Get(name), nullptr) << name;
    }

    // The first state for an id creates the entity. The returned pointer can be null if that
    // fails, so callers check it before use.
    CClientEntity* Spawn(std::uint16_t id, const SNetEntityState& state)
    {
        world->GetEntityManager().ApplyEntityState(id, state, world->GetEntityManager().GetApplyCounter(), 0);
        return world->GetEntityManager().GetEntityById(id).Get();
    }
    // Owner index 0 is the player whose colour the weapon test looks up. The defaults leave the
    // weapon byte at 0, the starting weapon.
    SNetEntityState State(const char* archetype, const CVector3& at = CVector3())
    {
        SNetEntityState state = LiveState(Get(archetype), at);
        state.ownerPlayerIndex = 0;
        return state;
    }
    // Passes a counter one ahead of the manager's, as a later state for an entity that already
    // exists.
    void Apply(std::uint16_t id, const SNetEntityState& state)
    {
        world->GetEntityManager().ApplyEntityState(id, state, world->GetEntityManager().GetApplyCounter() + 1, 0);
    }
    // Gives null both for a missing entity and for a visualization of another class, so one check
    // in the test covers the two.
    CDressedVisualization* Looks(CClientEntity* entity)
    {
        return entity ? dynamic_cast<CDressedVisualization*>(entity->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
    }
    std::int32_t Model(const char* name) { return meta.models.Find(name); }
    std::int32_t Texture(const char* name) { return meta.textures.Find(name); }

    // Over the fixture's recording class, and put back before it.
    std::unique_ptr<ClientComponentTest::CScopedClientClass> dressed;
};

} // namespace

// The camera holds on to the focus point for as long as the entity lives, whatever its flags say.
// The flags decide only whether it counts, so registration and activity are checked separately.
TEST_F(FocusAndCustomization, AFocusPointRegistersWithTheCameraWhileItsEntityLivesAndCountsOnlyWhenVisible)
{
    CGameCamera* camera = world->GetGameCamera();
    ASSERT_NE(camera, nullptr);
    CClientEntity* shrine = Spawn(kShrineId, State("FC_SHRINE", CVector3(4.0f, 0.0f, 2.0f)));
    ASSERT_NE(shrine, nullptr);
    auto* focus = dynamic_cast<CComponentFocusPoint*>(shrine->GetComponent(COMPONENT_FOCUS_POINT));
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->IsRegistered());
    EXPECT_EQ(camera->GetFocusPointCount(), 1u);
    EXPECT_FLOAT_EQ(focus->GetFocusRadius(), 12.0f);
    EXPECT_NEAR(focus->GetFocusPosition().x, shrine->GetSmoothedPosition().x, 1e-5f);

    struct SCase {
        const char* what;
        std::uint32_t flags;
        bool active;
    };
    const SCase cases[] = {
        {"active and visible", SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible, true},
        {"active but invisible", SNetEntityState::kFlagActive, false},
        {"visible but inactive", SNetEntityState::kFlagVisible, false},
        {"neither", 0, false},
    };
    for (const SCase& c : cases) {
        SNetEntityState state = State("FC_SHRINE", CVector3(4.0f, 0.0f, 2.0f));
        // Replaces all the flags instead of adding to them, so each row holds exactly the bits it
        // names.
        state.flags = c.flags;
        // Handed straight to the component and not through the entity manager, so only the focus
        // point sees the inactive and invisible states and the entity stays for the next row.
        focus->ApplySnapshot(state, state, false);
        EXPECT_EQ(focus->IsFocusActive(), c.active) << c.what;
    }
    // The focus point has to take itself off the camera's list as its entity goes; otherwise the
    // camera would be left with a pointer to a destroyed component.
    world->GetEntityManager().DestroyEntities(-1, false);
    EXPECT_EQ(camera->GetFocusPointCount(), 0u);
}

TEST_F(FocusAndCustomization, APlayerStartsWithItsStartingWeaponInItsColourAndChangesWeaponOnItsByte)
{
    CClientEntity* player = Spawn(kPlayerId, State("FC_DRESSED"));
    ASSERT_NE(player, nullptr);
    CDressedVisualization* looks = Looks(player);
    ASSERT_NE(looks, nullptr);
    const std::string stick = std::to_string(Model("Models/Stick.mdl"));
    const std::string bow = std::to_string(Model("Models/Bow.mdl"));
    ASSERT_NE(stick, "-1");
    ASSERT_NE(bow, "-1");
    // The post-init's starting weapon, tinted; the first snapshot names it again.
    ASSERT_GE(looks->calls.size(), 2u);
    // Slot 1 is emptied before it is filled, even for the very first weapon, so a weapon change
    // and the start give the same pair of calls.
    EXPECT_EQ(looks->calls[0], "Detach 1");
    EXPECT_EQ(looks->calls[1], "Attach 1 " + stick + " hand tinted");
    // The expected tint is asked from the match manager and not written out, so the test still
    // holds if the player colours change.
    const CColor expected = world->GetMatchManager()->GetPlayerColour(0, player->GetTeam());
    EXPECT_FLOAT_EQ(looks->lastTint.r, expected.r);
    EXPECT_FLOAT_EQ(looks->lastTint.g, expected.g);
    auto* customization = dynamic_cast<CComponentCustomizationClient*>(player->GetComponent(COMPONENT_CUSTOMIZATION));
    ASSERT_NE(customization, nullptr);
    EXPECT_EQ(customization->GetWeaponId(), 0);

    looks->calls.clear();
    SNetEntityState state = State("FC_DRESSED");
    state.*SnapshotLayout::kWeaponByte = 1;
    Apply(kPlayerId, state);
    // No "tinted" at the end: the starting weapon takes the player's colour, while this one is
    // attached as it is.
    EXPECT_EQ(looks->calls, (std::vector<std::string>{"Detach 1", "Attach 1 " + bow + " hand"}));
    // The same byte again changes nothing; a weapon the game info lacks
    // takes the id but attaches nothing.
    looks->calls.clear();
    Apply(kPlayerId, state);
    EXPECT_TRUE(looks->calls.empty());
    // The list has only two weapons, so 9 names none. Not even a detach is recorded, which means
    // the bow stays in hand while the id already reads 9.
    state.*SnapshotLayout::kWeaponByte = 9;
    Apply(kPlayerId, state);
    EXPECT_TRUE(looks->calls.empty());
    EXPECT_EQ(customization->GetWeaponId(), 9);
}

TEST_F(FocusAndCustomization, SelectionsApplyWhenTheyOrTheirEnableBitsChangeAndNothingPastTheirLists)
{
    CClientEntity* player = Spawn(kPlayerId, State("FC_DRESSED"));
    CDressedVisualization* looks = Looks(player);
    ASSERT_NE(looks, nullptr);
    const std::string maskB = std::to_string(Model("Models/MaskB.mdl"));
    const std::string red = std::to_string(Texture("Textures/Red.tex"));
    const std::string redGlow = std::to_string(Texture("Textures/RedGlow.tex"));
    const std::string blue = std::to_string(Texture("Textures/Blue.tex"));
    const std::string pale = std::to_string(Texture("Textures/Pale.tex"));
    using namespace SnapshotLayout;
    // The rows run in sequence on one player, and each lists only the calls that its change from
    // the row before should cause. Moving or removing a row changes what the later ones must
    // expect.
    struct SCase {
        const char* what;
        std::uint32_t enable;
        std::uint32_t word; // attachable 1, attachable 2, texture 1, texture 2 from the low byte
        std::vector<std::string> calls;
    };
    // In 0x00000001 the low byte picks MaskB and the zero bytes pick the first entry of each other
    // list; the hat still causes no call. In 0x00010001 the third byte moves the first texture on
    // to Blue. In 0x07070707 every choice is 7, beyond lists of one or two entries, so what was
    // applied before stays.
    const SCase cases[] = {
        {"all enabled",
         kWord0ForcedAttach1 | kWord0ForcedTexture1 | kWord0ForcedTexture2 | kWord0ForcedAttach2,
         0x00000001,
         {"Attach 0 " + maskB + " head local", "Texture cloth " + red, "Emissive cloth " + redGlow,
          "Texture skin " + pale}},
        {"nothing changed", kWord0ForcedAttach1 | kWord0ForcedTexture1 | kWord0ForcedTexture2 | kWord0ForcedAttach2,
         0x00000001, {}},
        {"the second attachable is never shown",
         kWord0ForcedAttach1 | kWord0ForcedTexture1 | kWord0ForcedTexture2,
         0x00000001,
         {}},
        {"texture 1's next choice has no emissive", kWord0ForcedAttach1 | kWord0ForcedTexture1 | kWord0ForcedTexture2,
         0x00010001, {"Texture cloth " + blue}},
        {"past every list", kWord0ForcedAttach1 | kWord0ForcedTexture1 | kWord0ForcedTexture2, 0x07070707, {}},
        {"disabled: detached and reset", 0, 0x00000000,
         {"Detach 0", "ResetTexture cloth", "ResetEmissive cloth", "ResetTexture skin"}},
    };
    for (const SCase& c : cases) {
        // Also drops the weapon calls recorded when the player was spawned, so the first row sees
        // its own calls alone.
        looks->calls.clear();
        SNetEntityState state = State("FC_DRESSED");
        // Added to the flags of a live state, so the entity stays live while the enable bits
        // change. The last row adds nothing, which is how it disables everything.
        state.flags |= c.enable;
        state.*kCustomization = c.word;
        Apply(kPlayerId, state);
        EXPECT_EQ(looks->calls, c.calls) << c.what;
    }
}

TEST_F(FocusAndCustomization, TheFreeCameraStartsFromWhereTheGameCameraLooksAndOnlyWhileSwitchedOn)
{
    CClientEntity* shrine = Spawn(kShrineId, State("FC_SHRINE", CVector3(4.0f, 0.0f, 2.0f)));
    ASSERT_NE(shrine, nullptr);
    CGameCamera* camera = world->GetGameCamera();
    camera->SetTargetId(kShrineId);
    // The camera follows its target only when the world updates, so one step is needed before its
    // position means anything.
    world->Update(1.0f / 30.0f);
    ASSERT_NEAR(camera->GetPosition().y, 22.0f, 1e-3f);
    CFreeCamera* free = world->GetFreeCamera();
    ASSERT_NE(free, nullptr);
    // Still at its starting height after a world update: the free camera does not follow the game
    // camera until it is switched on.
    EXPECT_FLOAT_EQ(free->GetPosition().y, 0.0f);
    world->SetFreeCameraActive(true);
    EXPECT_TRUE(world->IsFreeCameraActive());
    EXPECT_NEAR(free->GetPosition().x, camera->GetPosition().x, 1e-5f);
    EXPECT_NEAR(free->GetPosition().z, camera->GetPosition().z, 1e-5f);
    // Two unit vectors have a dot product of 1 only when they point the same way. Comparing
    // directions avoids comparing quaternions, where q and -q are the same rotation.
    const CVector3 forward = camera->GetRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f));
    const CVector3 freeForward = free->GetRotation().Rotate(CVector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.Dot(freeForward), 1.0f, 1e-5f);
    // Switched on again, it keeps where it went.
    free->SetPosition(CVector3(9.0f, 9.0f, 9.0f));
    // Only the change from off to on copies the game camera's place. A repeated call must not, or
    // the position set above would be lost.
    world->SetFreeCameraActive(true);
    EXPECT_FLOAT_EQ(free->GetPosition().x, 9.0f);
    world->SetFreeCameraActive(false);
    EXPECT_FALSE(world->IsFreeCameraActive());
}
