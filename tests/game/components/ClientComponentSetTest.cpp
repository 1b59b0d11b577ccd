/*
 * Runs a client component set over definitions loaded from short texts, with recording component
 * classes that write the calls they get to a shared log. The tests then read the log by call name
 * to see which components were reached and in what order. A set goes through InitComponents, then
 * PostInitComponents, then the forwarded calls, and it uses the definitions it was given, so a
 * test declares those before the set. As the log outlives a single check, it is cleared right
 * before the part being measured. The last test leaves the set aside and checks the defaults of
 * the component base class.
 */
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ClientComponentSet.h"
#include "game/components/ComponentDefSet.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Handle.h"
#include "tests/game/components/ClientComponentTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ComponentTest;
using namespace ClientComponentTest;

namespace {

// Registers the recording classes anew for each test and holds the archetype manager the
// definitions load against. Tests add or replace classes through `classes` before they call Defs.
class ClientComponentSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        classes.Both<COMPONENT_LIFE_TIME>();
        classes.Both<COMPONENT_PHYSIC>();
        classes.Both<COMPONENT_VISUALIZATION>();
        classes.Both<COMPONENT_LIGHT>();
        classes.Both<COMPONENT_AUDIO>();
        classes.Both<COMPONENT_TAKE_DAMAGE>();
        // The second argument is the family the definition answers as its base type; door and
        // light share USABLE, which the compound test depends on.
        classes.Both<COMPONENT_USABLE_DOOR, COMPONENT_USABLE>();
        classes.Both<COMPONENT_USABLE_LIGHT, COMPONENT_USABLE>();
    }
    void TearDown() override { Log().clear(); }

    // An entry is the component key, a colon and its parameters, as in "TAKE_DAMAGE:*CLIENT_PART
    // 0"; the key may stand alone. COMPONENT_NULL as the base asks for no particular family. The
    // caller owns the result and must keep it alive longer than the sets built on it.
    std::unique_ptr<CComponentDefSet> Defs(const std::vector<std::string>& entries,
                                           EComponentType requiredBase = COMPONENT_NULL)
    {
        return LoadDefSet(&manager, entries, true, requiredBase);
    }

    CScopedClientClasses classes;
    // The fallback lets Defs load the game's own PLAYER_GUI and VISUALIZATION_EDITOR definitions,
    // for which the fixture registers no test class.
    CArchetypeManager manager{nullptr, nullptr, nullptr, &CreateClientComponentDef};
};

// Switches the client part of a test definition on; without it the set makes no component for that
// definition. It is a std::string so that "AUDIO:" + kClient joins the two, which two literals
// could not do with +.
const std::string kClient = "*CLIENT_PART 1";

} // namespace

TEST_F(ClientComponentSet, CreatesAndForwardsInDefinitionOrderAndDestroysInReverse)
{
    // The texts are not in the expected order: AUDIO is first here and last in `order`. So the
    // sequence comes from the loaded definitions, not from the order of the entries.
    const auto defs = Defs({"AUDIO:" + kClient, "LIGHT:" + kClient, "PHYSIC:" + kClient, "VISUALIZATION:" + kClient,
                            "LIFE_TIME:" + kClient});
    auto set = std::make_unique<CClientComponentSet>(nullptr, defs.get());
    ASSERT_TRUE(set->InitComponents(250, false));
    const std::vector<int> order = {COMPONENT_LIFE_TIME, COMPONENT_PHYSIC, COMPONENT_VISUALIZATION, COMPONENT_LIGHT,
                                    COMPONENT_AUDIO};
    EXPECT_EQ(Reached("Init"), order);
    // An entry reads call, component type, arguments. The first one reached is LIFE_TIME, whose
    // number is 1, and 250 is the value handed to InitComponents.
    EXPECT_EQ(Entries("Init").front(), "Init 1 250");
    // Init clears first: the base's Init runs the class's own Deinit.
    EXPECT_EQ(Reached("Deinit"), order);
    ASSERT_TRUE(set->PostInitComponents(250));
    EXPECT_EQ(Reached("PostInit"), order);

    CHandle<CClientEntity> other;
    // The log shows only the first character of the name as a number: 'V' is 86, hence "86,1"
    // below, where the 1 is the flag.
    const char16_t name[] = u"Vel";
    const struct {
        const char* call;
        // A std::function because two of the lambdas capture locals by reference, which a plain
        // function pointer could not hold.
        std::function<void(CClientComponentSet&)> run;
        const char* firstEntry;
    } calls[] = {
        {"ApplyInput", [](CClientComponentSet& s) { s.ApplyInput(0.5f, Opaque<SPlayerInput>()); }, "ApplyInput 1"},
        {"UpdateExtrapolate", [](CClientComponentSet& s) { s.UpdateExtrapolate(0.25f); }, "UpdateExtrapolate 1 0.25"},
        {"Update", [](CClientComponentSet& s) { s.Update(0.5f); }, "Update 1 0.50"},
        {"UpdateVisuals", [](CClientComponentSet& s) { s.UpdateVisuals(0.5f, 0.75f); }, "UpdateVisuals 1 0.50,0.75"},
        {"Render", [](CClientComponentSet& s) { s.Render(true); }, "Render 1 1"},
        {"RenderAlways", [](CClientComponentSet& s) { s.RenderAlways(false); }, "RenderAlways 1 0"},
        {"RenderLocalPlayer", [](CClientComponentSet& s) { s.RenderLocalPlayer(true); }, "RenderLocalPlayer 1 1"},
        {"DebugDraw", [](CClientComponentSet& s) { s.DebugDraw(); }, "DebugDraw 1"},
        {"ApplySnapshot",
         [](CClientComponentSet& s) { s.ApplySnapshot(Opaque<SNetEntityState>(), Opaque<SNetEntityState>(), true); },
         "ApplySnapshot 1 1"},
        {"ApplyServerState",
         [](CClientComponentSet& s) { s.ApplyServerState(Opaque<SNetPlayerBlock>(), Opaque<SNetEntityState>()); },
         "ApplyServerState 1"},
        {"SetPlayerName", [&](CClientComponentSet& s) { s.SetPlayerName(name, true); }, "SetPlayerName 1 86,1"},
        {"ProcessOnlineCommand", [](CClientComponentSet& s) { s.ProcessOnlineCommand(41, Opaque<CBitReader>()); },
         "ProcessOnlineCommand 1 41"},
        {"OnDeath", [](CClientComponentSet& s) { s.OnDeath(); }, "OnDeath 1"},
        {"OnDestroyed", [](CClientComponentSet& s) { s.OnDestroyed(true); }, "OnDestroyed 1 1"},
        {"OnEntityContact", [&](CClientComponentSet& s) { s.OnEntityContact(other); }, "OnEntityContact 1"},
        {"OnLevelLoaded", [](CClientComponentSet& s) { s.OnLevelLoaded(); }, "OnLevelLoaded 1"},
    };
    for (const auto& call : calls) {
        // Cleared for each row, so both the size check and the first entry speak of this one call.
        Log().clear();
        call.run(*set);
        EXPECT_EQ(Reached(call.call), order) << call.call;
        // Reached looks at one call name only. Comparing the whole log with the five components
        // also catches a forward that sets off some other recorded call.
        EXPECT_EQ(Log().size(), order.size()) << call.call;
        // front() on an empty log would be undefined, and the EXPECT above does not stop the test.
        if (!Log().empty()) {
            EXPECT_EQ(Log().front(), call.firstEntry);
        }
    }

    Log().clear();
    // The set sits in a unique_ptr so it can be destroyed here, while `defs` is still alive and
    // the log can still be read.
    set.reset();
    const std::vector<int> reversed(order.rbegin(), order.rend());
    EXPECT_EQ(Reached("Destroyed"), reversed);
    // Each destructor runs the class's own Deinit.
    EXPECT_EQ(Reached("Deinit"), reversed);
}

// PHYSIC leaves the key out and TAKE_DAMAGE sets it to 0; both mean no client part. Having nothing
// to make counts as success, so both init calls answer true.
TEST_F(ClientComponentSet, WithoutClientPartsIsEmptyAndEveryCallDoesNothing)
{
    const auto defs = Defs({"PHYSIC", "TAKE_DAMAGE:*CLIENT_PART 0"});
    // Cleared after loading, so the empty log at the end speaks for the set alone.
    Log().clear();
    CClientComponentSet set(nullptr, defs.get());
    EXPECT_TRUE(set.InitComponents(0, true));
    EXPECT_TRUE(set.PostInitComponents(0));
    EXPECT_TRUE(set.GetComponents().empty());
    set.Update(1.0f);
    set.Render(false);
    set.OnDestroyed(false);
    EXPECT_FALSE(set.AnyUnderCursor());
    EXPECT_EQ(set.GetComponent(COMPONENT_PHYSIC), nullptr);
    EXPECT_EQ(set.FindComponent(COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_DOOR), nullptr);
    EXPECT_TRUE(Log().empty());
}

TEST_F(ClientComponentSet, WithoutDefinitionsCreationFails)
{
    // Null definitions are an error, unlike a definition set that yields no components.
    CClientComponentSet set(nullptr, nullptr);
    EXPECT_FALSE(set.InitComponents(0, true));
}

// The second argument of InitComponents says whether the entity is the local player's.
TEST_F(ClientComponentSet, OwnerOnlyComponentsOnlyOnTheLocalPlayersEntity)
{
    // The game's own definitions: PLAYER_GUI from the fallback, LOA from the
    // definition factory.
    classes.Client(COMPONENT_PLAYER_GUI, &MakeRecordingClient);
    // Only the client class is registered, so the definition stays the game's own, with its own
    // client part and owner-only flag. That is why LOA and PLAYER_GUI need no kClient below.
    classes.Client(COMPONENT_LOA, &MakeRecordingClient);
    const auto defs = Defs({"LOA", "PHYSIC:" + kClient, "PLAYER_GUI"});
    // All three definitions load whoever the entity belongs to; the choice falls later, in
    // InitComponents. The same `defs` can therefore serve both rounds of the loop.
    ASSERT_EQ(defs->GetDefs().size(), 3u);
    for (const bool local : {true, false}) {
        Log().clear();
        CClientComponentSet set(nullptr, defs.get());
        ASSERT_TRUE(set.InitComponents(0, local));
        const std::vector<int> expected = local
                                              ? std::vector<int>{COMPONENT_PHYSIC, COMPONENT_PLAYER_GUI, COMPONENT_LOA}
                                              : std::vector<int>{COMPONENT_PHYSIC};
        EXPECT_EQ(Reached("Init"), expected) << local;
        EXPECT_EQ(set.GetComponent(COMPONENT_PLAYER_GUI) != nullptr, local);
        EXPECT_EQ(set.GetComponent(COMPONENT_LOA) != nullptr, local);
    }
}

// Each row puts PHYSIC ahead of the failing entry and AUDIO behind it. PHYSIC must stay in the set
// and AUDIO must never be made.
TEST_F(ClientComponentSet, CreationEndsAtTheFirstComponentThatCannotBeMade)
{
    // LIGHT's class makes components that call themselves PHYSIC.
    classes.Client(COMPONENT_LIGHT, &MakeRecordingClientAs<COMPONENT_PHYSIC>);
    // Registers a definition with a client part but no class to make the component, which is the
    // second row's failure.
    classes.Def(COMPONENT_BRAIN_COMPOUND, &MakeClientDef<COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN>);
    const struct {
        const char* name;
        std::vector<std::string> entries;
        // What the set still holds after the failure. A failed InitComponents does not undo
        // earlier components; they go when the set does.
        std::vector<int> kept;
        // The component that caused the failure, if it was made at all. In the first row LIGHT's
        // product calls itself PHYSIC and is destroyed as a duplicate; in the second nothing was
        // made; in the third VISUALIZATION was made and then failed Init.
        std::vector<int> destroyed; // while creating
    } cases[] = {
        {"repeated type",
         {"PHYSIC:" + kClient, "LIGHT:" + kClient, "AUDIO:" + kClient},
         {COMPONENT_PHYSIC},
         {COMPONENT_PHYSIC}},
        {"client part without a class",
         {"PHYSIC:" + kClient, "BRAIN_COMPOUND:" + kClient, "AUDIO:" + kClient},
         {COMPONENT_PHYSIC},
         {}},
        {"failing Init",
         {"PHYSIC:" + kClient, "VISUALIZATION:" + kClient + " *FAIL_INIT 1", "AUDIO:" + kClient},
         {COMPONENT_PHYSIC},
         {COMPONENT_VISUALIZATION}},
    };
    for (const auto& c : cases) {
        const auto defs = Defs(c.entries);
        Log().clear();
        CClientComponentSet set(nullptr, defs.get());
        EXPECT_FALSE(set.InitComponents(0, true)) << c.name;
        std::vector<int> kept;
        for (const IClientComponent* component : set.GetComponents())
            kept.push_back(component->GetType());
        EXPECT_EQ(kept, c.kept) << c.name;
        // Read while the set is still alive, so the kept components have not yet logged their own
        // destruction.
        EXPECT_EQ(Reached("Destroyed"), c.destroyed) << c.name;
        // The first one stays where it was filed.
        EXPECT_EQ(set.GetComponent(COMPONENT_PHYSIC), set.GetComponents().front()) << c.name;
        EXPECT_EQ(set.GetComponent(COMPONENT_AUDIO), nullptr) << c.name;
    }
}

TEST_F(ClientComponentSet, InsideACompoundEveryDefinitionMustBeOfItsFamily)
{
    const auto defs = Defs({"USABLE_DOOR:" + kClient, "USABLE_LIGHT:" + kClient}, COMPONENT_USABLE);
    ASSERT_EQ(defs->GetDefs().size(), 2u);
    {
        // This set ends with its block, before the definition that both sets use is changed below.
        CClientComponentSet set(nullptr, defs.get());
        EXPECT_TRUE(set.InitComponents(0, false));
        // Filed under their own types, not the family's.
        EXPECT_NE(set.GetComponent(COMPONENT_USABLE_DOOR), nullptr);
        // A lookup by family finds nothing, so a caller has to ask for the exact type.
        EXPECT_NE(set.GetComponent(COMPONENT_USABLE_LIGHT), nullptr);
        EXPECT_EQ(set.GetComponent(COMPONENT_USABLE), nullptr);
    }
    // A definition that answers another family once loaded.
    static_cast<CTestDef*>(defs->GetDefs().back())->baseType = COMPONENT_USABLE_LIGHT;
    // The definition passed the family check when it loaded and was changed afterwards, so the
    // failure below shows that the set checks again for itself.
    Log().clear();
    CClientComponentSet set(nullptr, defs.get());
    EXPECT_FALSE(set.InitComponents(0, false));
    // The door was already initialised when the light was refused: the check is made definition by
    // definition, not for all of them up front.
    EXPECT_EQ(Reached("Init"), std::vector<int>{COMPONENT_USABLE_DOOR});
}

TEST_F(ClientComponentSet, GetComponentAnswersFromTheFastSlotsAndTheMap)
{
    const auto defs = Defs({"LIGHT:" + kClient, "TAKE_DAMAGE:" + kClient, "VISUALIZATION:" + kClient,
                            "AUDIO:" + kClient, "LIFE_TIME:" + kClient});
    CClientComponentSet set(nullptr, defs.get());
    ASSERT_TRUE(set.InitComponents(0, false));
    // Reaches the const overloads, which must give the same pointers as the others.
    const CClientComponentSet& constSet = set;
    for (const EComponentType type :
         {COMPONENT_LIGHT, COMPONENT_TAKE_DAMAGE, COMPONENT_VISUALIZATION, COMPONENT_AUDIO, COMPONENT_LIFE_TIME}) {
        ASSERT_NE(set.GetComponent(type), nullptr) << type;
        EXPECT_EQ(set.GetComponent(type)->GetType(), type);
        EXPECT_EQ(constSet.GetComponent(type), set.GetComponent(type));
        // A plain component as the container answers nothing but itself.
        EXPECT_EQ(set.FindComponent(COMPONENT_LIGHT, type), set.GetComponent(type));
    }
    // Types with no definition in this set. Both lookups must answer null for them, whichever
    // store they would be filed in.
    for (const EComponentType type :
         {COMPONENT_PHYSIC, COMPONENT_ANIMATION, COMPONENT_PLAYER_GUI, COMPONENT_PICKUP, COMPONENT_DOOR}) {
        EXPECT_EQ(set.GetComponent(type), nullptr) << type;
        EXPECT_EQ(constSet.FindComponent(COMPONENT_LIGHT, type), nullptr) << type;
    }
}

TEST_F(ClientComponentSet, AnyUnderCursorStopsAtTheFirstTrue)
{
    const struct {
        std::vector<std::string> entries;
        bool answer;
        // The components whose OnHovered ran. In the first row LIGHT is hovered as well, but
        // VISUALIZATION comes earlier and ends the search; in the second nobody answers true, so
        // both are asked.
        std::vector<int> asked;
    } cases[] = {
        {{"LIFE_TIME:" + kClient, "VISUALIZATION:" + kClient + " *HOVERED 1", "LIGHT:" + kClient + " *HOVERED 1",
          "AUDIO:" + kClient},
         true,
         {COMPONENT_LIFE_TIME, COMPONENT_VISUALIZATION}},
        {{"LIFE_TIME:" + kClient, "LIGHT:" + kClient}, false, {COMPONENT_LIFE_TIME, COMPONENT_LIGHT}},
    };
    for (const auto& c : cases) {
        const auto defs = Defs(c.entries);
        CClientComponentSet set(nullptr, defs.get());
        ASSERT_TRUE(set.InitComponents(0, false));
        Log().clear();
        EXPECT_EQ(set.AnyUnderCursor(), c.answer);
        EXPECT_EQ(Reached("OnHovered"), c.asked);
    }
}

TEST_F(ClientComponentSet, PostInitStopsAtTheFirstFailure)
{
    const auto defs =
        Defs({"LIFE_TIME:" + kClient, "VISUALIZATION:" + kClient + " *FAIL_POST_INIT 1", "AUDIO:" + kClient});
    CClientComponentSet set(nullptr, defs.get());
    // Initialisation has to succeed first, so that the false below can only come from PostInit.
    ASSERT_TRUE(set.InitComponents(7, false));
    Log().clear();
    EXPECT_FALSE(set.PostInitComponents(7));
    // The failing component is in the log because it was called, while AUDIO after it was not. The
    // outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Reached("PostInit"), (std::vector<int>{COMPONENT_LIFE_TIME, COMPONENT_VISUALIZATION}));
}

TEST_F(ClientComponentSet, VisualizationEditorNeverMakesAComponent)
{
    // The game's own definition from the fallback, with a class that would be made.
    classes.Client(COMPONENT_VISUALIZATION_EDITOR, &MakeRecordingClient);
    // No kClient here, as the editor's own definition reports no client part. The set passes over
    // it without failing, even for the local player and with a class registered.
    const auto defs = Defs({"VISUALIZATION_EDITOR", "LIFE_TIME:" + kClient});
    ASSERT_EQ(defs->GetDefs().size(), 2u);
    CClientComponentSet set(nullptr, defs.get());
    EXPECT_TRUE(set.InitComponents(0, true));
    EXPECT_EQ(Reached("Init"), std::vector<int>{COMPONENT_LIFE_TIME});
    EXPECT_EQ(set.GetComponent(COMPONENT_VISUALIZATION_EDITOR), nullptr);
}

// A plain TEST needs a suite name other than the fixture's, since googletest does not let TEST and
// TEST_F share one.
TEST(ClientComponent, BaseDefaultsDoNothingAndFindOnlyThemselves)
{
    // Overrides GetType alone, so everything else checked below is the base class's own behaviour.
    class CPlain : public IClientComponent {
    public:
        using IClientComponent::IClientComponent;
        EComponentType GetType() const override { return COMPONENT_SHOCKWAVE; }
    };
    CPlain plain(nullptr, nullptr);
    EXPECT_FALSE(plain.IsInitialised());
    // Without an override the base type falls back to the type itself.
    EXPECT_EQ(plain.GetBaseType(), COMPONENT_SHOCKWAVE);
    EXPECT_FALSE(plain.OnHovered());
    EXPECT_TRUE(plain.Init(5));
    EXPECT_TRUE(plain.IsInitialised());
    EXPECT_TRUE(plain.PostInit(5));
    // The container makes no difference to a plain component: it returns itself when its own type
    // is asked for and null otherwise, even if the type asked for equals the container.
    for (const EComponentType container : {COMPONENT_NULL, COMPONENT_USABLE_COMPOUND, COMPONENT_SHOCKWAVE}) {
        EXPECT_EQ(plain.FindComponent(container, COMPONENT_SHOCKWAVE), &plain);
        EXPECT_EQ(static_cast<const CPlain&>(plain).FindComponent(container, COMPONENT_SHOCKWAVE), &plain);
        EXPECT_EQ(plain.FindComponent(container, COMPONENT_USABLE_COMPOUND), nullptr);
    }
    // Deinit undoes the flag that Init set, so IsInitialised follows the latest of the two calls.
    plain.Deinit();
    EXPECT_FALSE(plain.IsInitialised());
}
