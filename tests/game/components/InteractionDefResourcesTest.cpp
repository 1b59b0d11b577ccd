/*
 * Checks which named resources component definitions ask for when acquired, in what order, and
 * what they give back on release. A definition is built from parameter text, the shared log is
 * cleared, and the log written by the recording managers is compared with lines of the form
 * "kind:name"; a release is logged with a leading "-". Failures come from names put into
 * meta.log.failing, which all definitions of a test share and which is emptied between cases. The
 * last test swaps the recorders for a real server meta manager and reads the handles instead of
 * the log.
 */
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/components/interaction/ComponentUsableAltarGod.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/rules/ComponentLoa.h"
#include "game/world/ServerMetaManager.h"
#include "tests/game/components/InteractionDefsTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DefsTest;

namespace {

using Names = std::vector<std::string>;

// The position matters as well as the names: the failure test expects entry i to fill door handle
// i, so this list and the order of CComponentDoorDef::EHandle must change together.
const Names kDoorNames = {
    "model:Models/DefaultDoor.mdl",
    "ps:ParticleSystems/Door.ps",
    "ps:ParticleSystems/DoorClosed.ps",
    "ps:ParticleSystems/DoorRadius.ps",
    "ps:ParticleSystems/RogueLike/Door.ps",
    "ps:ParticleSystems/RogueLike/DoorClosed.ps",
    "ps:ParticleSystems/RogueLike/DoorRadius.ps",
    "gui:GUI/NoEnemyFree.gui",
};

// The cast is unchecked, so def must have been made from the "DOOR" key, and i must stay below
// HANDLE_COUNT.
std::int32_t DoorHandle(const IComponentDef& def, std::uint32_t i)
{
    return static_cast<const CComponentDoorDef&>(def).GetHandle(static_cast<CComponentDoorDef::EHandle>(i));
}

} // namespace

TEST_F(InteractionDefs, ResourcesAreAskedInTheirOrderAndGivenBack)
{
    struct SCase {
        const char* component;
        const char* params;
        // The whole expected log of AcquireCounted, in order; an extra, missing or swapped request
        // fails the comparison.
        Names acquired;
    };
    const SCase cases[] = {
        {"DOOR", "", kDoorNames},
        {"AUTOMATIC_DOOR", "", {"model:Models/DefaultAutomaticDoor.mdl", "gui:GUI/UsableLocked.gui"}},
        {"LOA", "", {"gui:GUI/LoaChat.gui"}},
        {"USABLE_VENDOR", "",
         {"gui:GUI/Vendor.gui", "arch:JUVO_ADD_PROJECTILE", "arch:VARA_ARCANA", "arch:AB_FIRETORNADO",
          "arch:JUVO_STEADY_SHOT", "arch:VARA_RAY", "arch:AB_FRENZY", "arch:HEALTHPOTION", "arch:VARA_ELEMENTAL",
          "arch:AB_ARIETE"}},
        {"USABLE_COMPOUND", "*SPECIAL_TEXTURE \"Textures/Glow.tex\" *LOCK_ARCHETYPE \"LOCK\"",
         {"gui:GUI/Usable.gui", "gui:GUI/Using.gui", "tex:Textures/Glow.tex", "ps:ParticleSystems/UsableLock.ps",
          "arch:LOCK", "gui:GUI/UsableLocked.gui"}},
        // An empty name asks for nothing; the sphere's particles and hint
        // only a usable that needs every player.
        {"USABLE_COMPOUND", "*LOCK_PARTICLES \"\"", {"gui:GUI/Usable.gui", "gui:GUI/Using.gui", "gui:GUI/UsableLocked.gui"}},
        {"USABLE_COMPOUND", "*LOCK_PARTICLES \"\" *REQUIRE_ALL_PLAYERS 1",
         {"gui:GUI/Usable.gui", "gui:GUI/Using.gui", "gui:GUI/UsableLocked.gui", "ps:ParticleSystems/DoorRadius.ps",
          "gui:GUI/NoEnemyFree.gui"}},
        {"USABLE_ALTAR_GOD",
         "*ON_MASK \"MASK_ON\" *PARTICLES { { *BONE \"Top\" *PARTICLE \"a.ps\" } { *PARTICLE \"b.ps\" } }",
         {"ps:a.ps", "ps:b.ps", "arch:MASK_ON"}},
        {"OFFSCREEN_ARROW", "*ICON_TEXTURE \"icon.tex\"", {"tex:Textures/GUI/OffScreenArrow.tex", "tex:icon.tex"}},
        {"ANIMATION", "*ANIM_GRAPH \"AnimGraphs/Crate.ang\" *TAVORAK_ANIM_GRAPH \"AnimGraphs/Frenzy.ang\"",
         {"graph:AnimGraphs/Crate.ang", "graph:AnimGraphs/Frenzy.ang"}},
        {"SPAWN_ON_CREATE", "*PARTICLE_SYSTEM \"spark.ps\" *ARCHETYPE2 \"B\"", {"ps:spark.ps", "arch:B"}},
        {"SPAWN_ON_DESTROY", "*ARCHETYPES { { *NAME \"A\" } { *NAME \"C\" } } *ARCHETYPE \"B\"",
         {"arch:A", "arch:C", "arch:B"}},
        {"SPAWNER", "*ARCH \"BAT\" *SPAWN_FX_ARCH \"FX\" *SEQUENCE { { *ARCH \"RAT\" } { } }",
         {"arch:BAT", "arch:FX", "arch:RAT"}},
        {"TRAIL", "*ARCHETYPE \"SPARK\"", {"arch:SPARK"}},
        // In key order; the sets the enemy groups name are the dungeon's, not asked for.
        {"AMBUSH",
         "*ENEMY_GROUP \"EnemyGroups/Test/Wave.def\" *ATTACH_TO_ENEMIES_ARCHETYPE \"HALO\" *END_ARCHETYPE \"BOSS\" "
         "*ADDITIONAL_SPAWN_ARCHETYPE \"CHEST\"",
         {"arch:CHEST", "arch:BOSS", "arch:HALO"}},
        {"USABLE_DROP", "*ARCHETYPE \"CHEST\"", {"arch:CHEST"}},
        // The two fixed archetypes come after the named ones; GOLD_DUMMY only
        // for DROP_COIN.
        {"ACTION_ON_COLLISION", "*SPAWN_ARCH \"BOOM\"", {"arch:BOOM", "arch:GOLD_WELL"}},
        {"ACTION_ON_COLLISION", "*ACTION \"DROP_COIN\"", {"arch:GOLD_DUMMY", "arch:GOLD_WELL"}},
        {"DIALOG", "*DIALOG { { *STEP { { *ACTIONS { { *TYPE \"OBJECT\" *PARAM \"AMULET\" } { *TYPE \"GOLD\" } } } } } "
                   "{ *STEP { { } { *ACTIONS { { *TYPE \"OBJECT\" *PARAM \"RING\" } } } } } }",
         {"arch:AMULET", "arch:RING"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.params);
        DefPtr def = Make(c.component, c.params);
        ASSERT_NE(def, nullptr);
        // Drops whatever was recorded while the definition was being made, so that the log holds
        // the acquisition alone.
        Log().clear();
        EXPECT_TRUE(def->AcquireCounted());
        EXPECT_EQ(Log(), c.acquired);
        Log().clear();
        def->ReleaseCounted();
        // One release for every acquisition, last first.
        ASSERT_EQ(Log().size(), c.acquired.size());
        for (std::size_t i = 0; i < c.acquired.size(); ++i) {
            // Walks the expected list backwards: with three acquisitions, release 0 is matched
            // with entry 2 and release 2 with entry 0.
            const std::string& asked = c.acquired[c.acquired.size() - 1 - i];
            // The comparison covers the kind, not the name: "gui:GUI/LoaChat.gui" gives "gui", and
            // rfind with position 0 accepts the entry if it starts with "-gui:".
            const std::string kind = asked.substr(0, asked.find(':'));
            EXPECT_EQ(Log()[i].rfind("-" + kind + ":", 0), 0u) << Log()[i];
        }
    }
}

TEST_F(InteractionDefs, DoorStopsAtTheFirstResourceThatFailsAndForgetsItsHandles)
{
    // Lets a different one of the door's resources fail in each round, from the first to the last.
    for (std::size_t failing = 0; failing < kDoorNames.size(); ++failing) {
        // The failing set holds bare names, so the kind is cut off: "ps:ParticleSystems/Door.ps"
        // becomes "ParticleSystems/Door.ps".
        const std::string name = kDoorNames[failing].substr(kDoorNames[failing].find(':') + 1);
        SCOPED_TRACE(name);
        DefPtr def = Make("DOOR", "");
        ASSERT_NE(def, nullptr);
        meta.log.failing = {name};
        Log().clear();
        EXPECT_FALSE(def->AcquireCounted());
        // The failing request is logged too, hence the + 1: when entry 2 fails, the log holds
        // entries 0, 1 and 2 and nothing after them.
        EXPECT_EQ(Log(), Names(kDoorNames.begin(), kDoorNames.begin() + static_cast<std::ptrdiff_t>(failing) + 1));
        for (std::uint32_t i = 0; i < CComponentDoorDef::HANDLE_COUNT; ++i) {
            // Handles before the failing one are set and the rest stay at -1; with failing at 2,
            // handles 0 and 1 are valid.
            EXPECT_EQ(DoorHandle(*def, i) != -1, i < failing) << i;
        }
        Log().clear();
        // A release after a failed acquisition is allowed and must undo the part that succeeded;
        // with failing at 0 it logs nothing.
        def->ReleaseCounted();
        // Only what was acquired is given back.
        EXPECT_EQ(Log().size(), failing);
        for (std::uint32_t i = 0; i < CComponentDoorDef::HANDLE_COUNT; ++i) {
            EXPECT_EQ(DoorHandle(*def, i), -1) << i;
        }
        // The next definition is made before the next failing name is set, so a name left here
        // would still count while that definition is built.
        meta.log.failing.clear();
    }
}

TEST_F(InteractionDefs, AFailingNameFailsTheAcquisition)
{
    struct SCase {
        const char* component;
        const char* params;
        const char* failing;
    };
    const SCase cases[] = {
        {"LOA", "", "GUI/LoaChat.gui"},
        {"AUTOMATIC_DOOR", "", "GUI/UsableLocked.gui"},
        {"USABLE_VENDOR", "", "AB_ARIETE"},
        {"USABLE_COMPOUND", "", "GUI/Using.gui"},
        {"USABLE_ALTAR_GOD", "*PARTICLES { { *PARTICLE \"a.ps\" } }", "a.ps"},
        {"OFFSCREEN_ARROW", "", "Textures/GUI/OffScreenArrow.tex"},
        {"CUSTOMIZATION", "*ATTACHABLES2 { { *MODEL \"cape.mdl\" } }", "cape.mdl"},
        {"ANIMATION", "*ANIM_GRAPH \"a.ang\"", "a.ang"},
        {"SPAWNER", "*SEQUENCE { { *ARCH \"RAT\" } }", "RAT"},
        {"AMBUSH",
         "*ENEMY_GROUP \"EnemyGroups/Test/Wave.def\" *END_ARCHETYPE \"BOSS\" *ATTACH_TO_ENEMIES_ARCHETYPE \"HALO\"", "BOSS"},
        {"DIALOG", "*DIALOG { { *STEP { { *ACTIONS { { *TYPE \"OBJECT\" *PARAM \"AMULET\" } } } } } }", "AMULET"},
        // The fixed gold archetypes do not change the answer.
        {"ACTION_ON_COLLISION", "*ACTION \"DROP_COIN\"", "GOLD_DUMMY"},
        {"ACTION_ON_COLLISION", "", "GOLD_WELL"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.params);
        DefPtr def = Make(c.component, c.params);
        ASSERT_NE(def, nullptr);
        meta.log.failing = {c.failing};
        // Both gold names start with "GOLD_", and for them the acquisition is expected to succeed
        // although the request is refused; for the other names it must return false.
        const bool fixedGold = std::string(c.failing).rfind("GOLD_", 0) == 0;
        EXPECT_EQ(def->AcquireCounted(), fixedGold);
        // Released whether or not the acquisition succeeded, so that the parts acquired before the
        // failure are given back too.
        def->ReleaseCounted();
        meta.log.failing.clear();
    }
}

TEST_F(InteractionDefs, OnTheServerEveryResourceAnswersHandleOne)
{
    CServerMetaManager server;
    ASSERT_TRUE(server.Init());
    // A second archetype manager over the server's meta manager; the fixture's recording side
    // takes no part in this test.
    CArchetypeManager serverSide(&server, &physics, nullptr, nullptr);
    // Does the same as the fixture's Make, but on the server side manager, and may likewise return
    // null.
    const auto make = [&](const char* key, const char* params) {
        return DefPtr(CreateComponentDef(&serverSide, ComponentTest::ParseBlock(ComponentBlock(key, params)), "HOLDER"));
    };
    // The dialog's layout too: the server never reaches the GUI of the main thread.
    DefPtr dialog = make("DIALOG", "");
    ASSERT_NE(dialog, nullptr);
    // Read without a call to AcquireCounted, so the dialog must have its layout handle as soon as
    // it is made, unlike the LOA definition below.
    EXPECT_EQ(static_cast<const CComponentDialogDef&>(*dialog).GetLayoutHandle(), 1);

    DefPtr door = make("DOOR", "");
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->AcquireCounted());
    for (std::uint32_t i = 0; i < CComponentDoorDef::HANDLE_COUNT; ++i) {
        EXPECT_EQ(DoorHandle(*door, i), 1) << i;
    }
    door->ReleaseCounted();
    // -1 marks a handle that is not held, so a released door can be told from one holding the
    // server's handle 1.
    EXPECT_EQ(DoorHandle(*door, 0), -1);

    DefPtr loa = make("LOA", "");
    ASSERT_NE(loa, nullptr);
    ASSERT_TRUE(loa->AcquireCounted());
    EXPECT_EQ(static_cast<const CComponentLoaDef&>(*loa).GetLayoutHandle(), 1);
    loa->ReleaseCounted();
    EXPECT_EQ(static_cast<const CComponentLoaDef&>(*loa).GetLayoutHandle(), -1);

    // The animation graphs are the one real manager on the server.
    EXPECT_NE(server.GetAnimGraphManager(), server.GetModelManager());
}
