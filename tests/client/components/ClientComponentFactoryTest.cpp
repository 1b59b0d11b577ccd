/*
 * Checks how a component type number becomes a live client component. The registry gives a
 * constructor for the type, CreateClientComponent builds the object and runs Init, and the caller
 * gets null when there is no class or Init fails. The fixture makes a loaded definition for a
 * given type; the tests then walk the whole type range against a table of expected base types,
 * reach components through their interfaces, and watch a failed component being deleted.
 * Components keep pointing at their definition, so each test declares the definition first and
 * lets it outlive them. The call log is shared, so the fixture clears it around each test.
 */
#include "game/rules/ClientMatchLinks.h"
#include "client/components/ClientComponentRegistry.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/ComponentOffScreenArrow.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/world/ArchetypeManager.h"
#include "tests/support/FakeMetaManager.h"
#include "tests/game/components/ClientComponentTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace ComponentTest;

namespace {

class ClientComponentFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClientComponents();
        Log().clear();
    }
    void TearDown() override { Log().clear(); }

    // A loaded definition of the type: the usable compound's own class (its
    // component needs the sub-definitions), a test definition for the others.
    std::unique_ptr<IComponentDef, void (*)(IComponentDef*)> DefOf(EComponentType type)
    {
        // The casts are needed because the conditional operator finds no common type for pointers
        // to two different derived classes.
        IComponentDef* def = type == COMPONENT_USABLE_COMPOUND
                                 ? static_cast<IComponentDef*>(new CComponentUsableCompoundDef(nullptr))
                             : type == COMPONENT_OFFSCREEN_ARROW ? static_cast<IComponentDef*>(new CComponentOffScreenArrowDef(&archetypes))
                                                                 : new CTestDef(nullptr, type, type);
        // EXPECT is used because a fatal assertion returns without a value and so cannot stand in
        // a function that returns one. A definition that fails to load is therefore reported and
        // still handed back.
        EXPECT_TRUE(def->Load(ParseBlock("*NONE 0"), "PROBE"));
        // The arrow needs its texture.
        if (type == COMPONENT_OFFSCREEN_ARROW)
            EXPECT_TRUE(def->AcquireResources());
        // Definitions are given up through Release, not delete, hence the custom deleter.
        return {def, [](IComponentDef* d) { d->Release(); }};
    }

    // Must stay above archetypes, which takes its address when it is constructed and is destroyed
    // before it.
    TestSupport::CFakeMetaManager meta;
    CArchetypeManager archetypes{&meta, nullptr, nullptr, nullptr};
};

// The 40 classes: type and the base type where it differs.
const std::map<EComponentType, EComponentType> kClasses = {
    {COMPONENT_LIFE_TIME, COMPONENT_LIFE_TIME},
    {COMPONENT_VISUALIZATION, COMPONENT_VISUALIZATION},
    {COMPONENT_VISUALIZATION_EDITOR, COMPONENT_VISUALIZATION_EDITOR},
    {COMPONENT_FOCUS_POINT, COMPONENT_FOCUS_POINT},
    {COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN_PLAYER},
    {COMPONENT_PHYSIC, COMPONENT_PHYSIC},
    {COMPONENT_RAY, COMPONENT_RAY},
    {COMPONENT_SPAWN_ON_DEATH, COMPONENT_SPAWN_ON_DEATH},
    {COMPONENT_SPAWN_ON_DESTROY, COMPONENT_SPAWN_ON_DESTROY},
    {COMPONENT_SPAWN_ON_CREATE, COMPONENT_SPAWN_ON_CREATE},
    {COMPONENT_TAKE_DAMAGE, COMPONENT_TAKE_DAMAGE},
    {COMPONENT_ANIMATION, COMPONENT_ANIMATION},
    {COMPONENT_LIGHT, COMPONENT_LIGHT},
    {COMPONENT_DOOR, COMPONENT_DOOR},
    {COMPONENT_PICKUP, COMPONENT_PICKUP},
    {COMPONENT_FX, COMPONENT_FX},
    {COMPONENT_PLAYER_CIRCLE, COMPONENT_PLAYER_CIRCLE},
    {COMPONENT_OFFSCREEN_ARROW, COMPONENT_OFFSCREEN_ARROW},
    {COMPONENT_USABLE, COMPONENT_USABLE},
    {COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE},
    {COMPONENT_DIALOG, COMPONENT_DIALOG},
    {COMPONENT_UPDATEMINIMAP, COMPONENT_UPDATEMINIMAP},
    {COMPONENT_SHOCKWAVE, COMPONENT_SHOCKWAVE},
    {COMPONENT_PLAYER_GUI, COMPONENT_PLAYER_GUI},
    {COMPONENT_USABLE_VENDOR, COMPONENT_USABLE},
    {COMPONENT_CUSTOMIZATION, COMPONENT_CUSTOMIZATION},
    {COMPONENT_BUFFS, COMPONENT_BUFFS},
    {COMPONENT_AUDIO, COMPONENT_AUDIO},
    {COMPONENT_ELECTRIC_FENCE, COMPONENT_ELECTRIC_FENCE},
    {COMPONENT_USABLE_DOOR, COMPONENT_USABLE},
    {COMPONENT_AUTOMATIC_DOOR, COMPONENT_AUTOMATIC_DOOR},
    {COMPONENT_USABLE_LIGHT, COMPONENT_USABLE},
    {COMPONENT_USABLE_ALTAR_GOD, COMPONENT_USABLE},
    {COMPONENT_BUMPER, COMPONENT_BUMPER},
    {COMPONENT_ACCELERATOR, COMPONENT_ACCELERATOR},
    {COMPONENT_MAGNET, COMPONENT_MAGNET},
    {COMPONENT_ENERGYBALL, COMPONENT_ENERGYBALL},
    {COMPONENT_LOA, COMPONENT_LOA},
    {COMPONENT_SPECIAL_ENEMY, COMPONENT_SPECIAL_ENEMY},
    {COMPONENT_INCREASING_AREA, COMPONENT_INCREASING_AREA},
};

} // namespace

// Sorts the ids below COMPONENT_TYPE_COUNT into three outcomes: no class and a null result, a
// class whose Init fails on a bare definition, and a component that is ready for PostInit.
TEST_F(ClientComponentFactory, EveryTypeWithAClassGivesItAndEveryOtherNull)
{
    // std::map silently drops a repeated key, so a type entered twice in the table would show up
    // here as a size below 40.
    ASSERT_EQ(kClasses.size(), 40u);
    for (std::int32_t id = 0; id < COMPONENT_TYPE_COUNT; ++id) {
        const auto type = static_cast<EComponentType>(id);
        const auto def = DefOf(type);
        // Declared after the definition, so the component goes first at the end of each pass,
        // including those that leave through continue.
        std::unique_ptr<IClientComponent> component(CreateClientComponent(nullptr, def.get(), 120));
        const auto found = kClasses.find(type);
        // The table decides what is expected: a type missing from it must give null, so
        // registering a new class also means adding a row.
        if (found == kClasses.end()) {
            EXPECT_EQ(component, nullptr) << id;
            continue;
        }
        // The bodies and the graph come from their own definitions, and the
        // usables' and doors' layouts, boxes and models from the GUI manager
        // and the renderer: bare, they fail Init, and the factory gives nothing.
        if (type == COMPONENT_PHYSIC || type == COMPONENT_ANIMATION || type == COMPONENT_MAGNET ||
            type == COMPONENT_USABLE_COMPOUND || type == COMPONENT_USABLE_VENDOR || type == COMPONENT_USABLE_DOOR ||
            type == COMPONENT_DOOR || type == COMPONENT_AUTOMATIC_DOOR) {
            // Null alone would look the same as a type without a class. The constructor lookup
            // shows that the class is registered and that creation failed later.
            EXPECT_EQ(component, nullptr) << id;
            EXPECT_NE(GetClientComponentConstructor(type), nullptr) << id;
            continue;
        }
        ASSERT_NE(component, nullptr) << id;
        EXPECT_EQ(component->GetType(), type);
        // A usable reports the family it belongs to: COMPONENT_USABLE_LIGHT has base type
        // COMPONENT_USABLE, while COMPONENT_FX has itself.
        EXPECT_EQ(component->GetBaseType(), found->second) << id;
        EXPECT_TRUE(component->IsInitialised()) << id;
        EXPECT_EQ(component->GetDef(), def.get());
        EXPECT_TRUE(component->PostInit(120)) << id;
        // With COMPONENT_NULL as the container, a component asked for its own type answers with
        // itself.
        EXPECT_EQ(component->FindComponent(COMPONENT_NULL, type), component.get());
    }
    // The registry is asked directly here, so a null answer cannot come from a failing Init.
    for (const EComponentType type : {COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_COMPOUND_BASICENEMY,
                                      COMPONENT_QUESTGIVER, COMPONENT_NULL}) {
        EXPECT_EQ(GetClientComponentConstructor(type), nullptr) << type;
    }
    // A null definition carries no type to look up and gives no component.
    EXPECT_EQ(CreateClientComponent(nullptr, nullptr, 0), nullptr);
    // The lookup takes a plain number and checks both ends: valid ids run from 0 to
    // COMPONENT_TYPE_COUNT - 1, so -1 and the count itself give null.
    EXPECT_EQ(GetClientComponentConstructor(-1), nullptr);
    EXPECT_EQ(GetClientComponentConstructor(COMPONENT_TYPE_COUNT), nullptr);
}

TEST_F(ClientComponentFactory, TheWorldReachesThreeComponentsThroughTheirInterfaces)
{
    // Constructed only: without a world it has no body, which keeps still.
    const auto physicDef = DefOf(COMPONENT_PHYSIC);
    // Calls the constructor directly and so skips Init, which a bare physic definition fails;
    // CreateClientComponent would return null here.
    std::unique_ptr<IClientComponent> physic(GetClientComponentConstructor(COMPONENT_PHYSIC)(nullptr, physicDef.get()));
    auto* body = dynamic_cast<IPhysicClientAccess*>(physic.get());
    ASSERT_NE(body, nullptr);
    body->SetVelocity(CVector3(1.0f, 2.0f, 3.0f));
    // The velocity just set is not kept: z reads back as 0, not 3.
    EXPECT_FLOAT_EQ(body->GetVelocity().z, 0.0f);

    const auto pickupDef = DefOf(COMPONENT_PICKUP);
    std::unique_ptr<IClientComponent> pickup(CreateClientComponent(nullptr, pickupDef.get(), 0));
    // Has to be fatal, because the next line calls through the same cast without checking it.
    ASSERT_NE(dynamic_cast<IPickupClientAccess*>(pickup.get()), nullptr);
    EXPECT_FALSE(dynamic_cast<IPickupClientAccess*>(pickup.get())->IsForSale());

    const auto guiDef = DefOf(COMPONENT_PLAYER_GUI);
    std::unique_ptr<IClientComponent> gui(CreateClientComponent(nullptr, guiDef.get(), 0));
    // One GUI component serves both interfaces, so both casts start from the same pointer.
    EXPECT_NE(dynamic_cast<IPlayerGUIAccess*>(gui.get()), nullptr);
    EXPECT_NE(dynamic_cast<IDialogBoxOpener*>(gui.get()), nullptr);

    const auto arrowDef = DefOf(COMPONENT_OFFSCREEN_ARROW);
    std::unique_ptr<IClientComponent> arrow(CreateClientComponent(nullptr, arrowDef.get(), 0));
    EXPECT_NE(dynamic_cast<IOffScreenArrowOwner*>(arrow.get()), nullptr);
}

// Runs the factory twice with the same recording class, once with a passing and once with a
// failing Init, and compares what the log says about deletion.
TEST_F(ClientComponentFactory, AComponentWhoseInitFailsIsDeleted)
{
    ClientComponentTest::CScopedClientClass recording(COMPONENT_LIGHT, &ClientComponentTest::MakeRecordingClient);
    for (const bool fail : {false, true}) {
        Log().clear();
        ClientComponentTest::CClientRecordingDef def(nullptr, COMPONENT_LIGHT, COMPONENT_LIGHT);
        def.failInit = fail;
        std::unique_ptr<IClientComponent> component(CreateClientComponent(nullptr, &def, 9));
        EXPECT_EQ(component == nullptr, fail);
        // Read while component is still in scope. In the passing round nothing has been destroyed
        // yet; in the failing round the one entry comes from the factory deleting the object
        // itself.
        EXPECT_EQ(Reached("Destroyed").size(), fail ? 1u : 0u);
        // Init is logged once in both rounds, since it runs before its failure is known. The entry
        // ends in 9, the init value given to the factory.
        EXPECT_EQ(Entries("Init"), std::vector<std::string>{"Init 27 9"});
    }
}
