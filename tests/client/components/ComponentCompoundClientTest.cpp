/*
 * Tests the compound usable, a component that is a usable itself and also owns a set of
 * sub-components made from its definition's SUB_COMPONENTS block. Each test writes definitions as
 * text, loads them into a CComponentDefSet, builds a CClientComponentSet from that and compares
 * lookups or the shared call log with the expected types. The recording classes write the log and
 * fail on request, through keys in the text or a static flag. The definitions must outlive the
 * sets built from them, and the log has to be cleared before a call whose entries are to be read
 * on their own.
 */
#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentCompoundClient.h"
#include "client/components/ComponentUsableCompoundClient.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ClientComponentSet.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentUsable.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Handle.h"
#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/support/OfflineUsables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ComponentTest;
using namespace ClientComponentTest;

namespace {

// The usable family's client part, recording; its Init fails on request.
class CRecordingUsable : public CRecordingClientComponent {
public:
    using CRecordingClientComponent::CRecordingClientComponent;
    // One flag for all instances, because the compound is made through a plain function pointer
    // that leaves no room for a test's own argument. It outlives a test, so the fixture resets it
    // before and after.
    static bool& FailInit()
    {
        static bool fail = false;
        return fail;
    }
    bool Init(std::uint32_t initValue) override
    {
        // The base Init stands first in the condition, so the call is logged even when a failure
        // is requested.
        const bool ok = CRecordingClientComponent::Init(initValue) && !FailInit();
        // Stores the combined result, so a requested failure also leaves the component marked as
        // not initialised.
        SetInitialised(ok);
        return ok;
    }
};

using CRecordingCompound =
    CComponentCompoundClient<CComponentUsableDef, CRecordingUsable, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND>;

// Has the signature the registry expects of a constructor; the new object belongs to the caller.
IClientComponent* MakeRecordingCompound(CClientEntity* owner, const IComponentDef* def)
{
    return new CRecordingCompound(owner, def);
}

// Marks a definition as having a client part. An entry without it, such as the bare USABLE_DOOR
// used further down, gives no client component.
const std::string kClient = "*CLIENT_PART 1";

// A USABLE_COMPOUND entry for ComponentsBlock with the sub-component entries
// (no SUB_COMPONENTS block when subs is null).
std::string Compound(const std::vector<std::string>* subs)
{
    // A null list gives just "USABLE_COMPOUND:", while an empty list still writes an empty
    // SUB_COMPONENTS block.
    return "USABLE_COMPOUND:" + (subs ? ComponentsBlock("SUB_COMPONENTS", *subs) : std::string());
}

class ComponentCompoundClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClientComponents();
        // The game's compound, its prompt and lock layouts stood in for.
        offlineCompound = std::make_unique<CScopedClientClass>(COMPONENT_USABLE_COMPOUND,
                                                               &OfflineUsables::Make<OfflineUsables::CCompound>);
        Log().clear();
        CRecordingUsable::FailInit() = false;
        classes.Both<COMPONENT_PHYSIC>();
        classes.Both<COMPONENT_USABLE_DOOR, COMPONENT_USABLE>();
        classes.Both<COMPONENT_USABLE_LIGHT, COMPONENT_USABLE>();
        classes.Both<COMPONENT_USABLE_VENDOR, COMPONENT_USABLE>();
        classes.Both<COMPONENT_USABLE_ALTAR_GOD, COMPONENT_USABLE>();
    }
    void TearDown() override
    {
        CRecordingUsable::FailInit() = false;
        Log().clear();
    }

    // The archetype's definitions; the compound's own class is the game's.
    std::unique_ptr<CComponentDefSet> Defs(const std::vector<std::string>& entries)
    {
        auto defs = LoadDefSet(&manager, entries);
        // Drops whatever loading has logged, so a test sees entries from its component sets only.
        Log().clear();
        return defs;
    }
    // Goes through classes, which is destroyed before offlineCompound: the replacements are undone
    // in the reverse of the order they were made.
    void UseRecordingCompound() { classes.Client(COMPONENT_USABLE_COMPOUND, &MakeRecordingCompound); }

    // Before the classes: put back last, after the recording compound.
    std::unique_ptr<CScopedClientClass> offlineCompound;
    CScopedClientClasses classes;
    // Needs the client definition fallback but no meta manager, as these definitions are loaded
    // from text.
    CArchetypeManager manager{nullptr, nullptr, nullptr, &CreateClientComponentDef};
};

} // namespace

// Separates the two kinds of lookup: GetComponent sees the set's own components, while
// FindComponent with a container type also looks inside that container.
TEST_F(ComponentCompoundClient, LookupsFindTheCompoundAndItsSubComponents)
{
    const std::vector<std::string> subs = {"USABLE_LIGHT:" + kClient, "USABLE_DOOR:" + kClient};
    const auto defs = Defs({"PHYSIC:" + kClient, Compound(&subs)});
    CClientComponentSet set(nullptr, defs.get());
    ASSERT_TRUE(set.InitComponents(0, true));
    ASSERT_TRUE(set.PostInitComponents(0));

    auto* compound = dynamic_cast<CComponentUsableCompoundClient*>(set.GetComponent(COMPONENT_USABLE_COMPOUND));
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->GetType(), COMPONENT_USABLE_COMPOUND);
    EXPECT_EQ(compound->GetBaseType(), COMPONENT_USABLE);
    ASSERT_NE(compound->GetSubComponents(), nullptr);
    ASSERT_EQ(compound->GetSubComponents()->GetComponents().size(), 2u);

    IClientComponent* door = compound->GetSubComponents()->GetComponent(COMPONENT_USABLE_DOOR);
    ASSERT_NE(door, nullptr);
    // The door belongs to the compound's inner set, so the outer set does not list it.
    EXPECT_EQ(set.GetComponent(COMPONENT_USABLE_DOOR), nullptr);
    EXPECT_EQ(set.FindComponent(COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_DOOR), door);
    // The cast selects the const overload, which must find the same object.
    EXPECT_EQ(static_cast<const CClientComponentSet&>(set).FindComponent(COMPONENT_USABLE_COMPOUND,
                                                                         COMPONENT_USABLE_DOOR),
              door);
    // Asking a container for its own type gives the container itself, with the container type
    // named or with COMPONENT_NULL.
    EXPECT_EQ(set.FindComponent(COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_COMPOUND), compound);
    EXPECT_EQ(compound->FindComponent(COMPONENT_NULL, COMPONENT_USABLE_COMPOUND), compound);
    // The compound exists but has no vendor inside, so the search ends in null and does not fall
    // back to the compound.
    EXPECT_EQ(set.FindComponent(COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_VENDOR), nullptr);
    // Without the container type the sub-components stay hidden.
    EXPECT_EQ(set.FindComponent(COMPONENT_PHYSIC, COMPONENT_USABLE_DOOR), nullptr);
}

// Drives each call of the set once and compares who received it: the compound followed by its
// sub-components, or the compound alone.
TEST_F(ComponentCompoundClient, ForwardsToItselfThenItsSubComponentsButNotInputPredictionOrHover)
{
    UseRecordingCompound();
    // The door claims to be hovered. AnyUnderCursor must still answer false below, which shows
    // that the question never reached it.
    const std::vector<std::string> subs = {"USABLE_DOOR:" + kClient + " *HOVERED 1", "USABLE_LIGHT:" + kClient};
    const auto defs = Defs({Compound(&subs)});
    CClientComponentSet set(nullptr, defs.get());
    ASSERT_TRUE(set.InitComponents(0, false));
    // The compound initialises itself before its sub-components are made, and those follow in
    // order.
    EXPECT_EQ(Reached("Init"), (std::vector<int>{COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_DOOR,
                                                 COMPONENT_USABLE_LIGHT}));

    const std::vector<int> all = {COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_DOOR, COMPONENT_USABLE_LIGHT};
    const std::vector<int> own = {COMPONENT_USABLE_COMPOUND};
    CHandle<CClientEntity> other;
    const struct {
        const char* call;
        std::function<void(CClientComponentSet&)> run;
        // A reference to one of the two lists above, which therefore have to outlive the table.
        const std::vector<int>& reached;
    } calls[] = {
        {"PostInit", [](CClientComponentSet& s) { EXPECT_TRUE(s.PostInitComponents(3)); }, all},
        {"ApplyInput", [](CClientComponentSet& s) { s.ApplyInput(0.5f, Opaque<SPlayerInput>()); }, own},
        {"UpdateExtrapolate", [](CClientComponentSet& s) { s.UpdateExtrapolate(0.5f); }, own},
        {"OnHovered", [](CClientComponentSet& s) { EXPECT_FALSE(s.AnyUnderCursor()); }, own},
        {"Update", [](CClientComponentSet& s) { s.Update(0.5f); }, all},
        {"UpdateVisuals", [](CClientComponentSet& s) { s.UpdateVisuals(0.5f, 0.5f); }, all},
        {"Render", [](CClientComponentSet& s) { s.Render(false); }, all},
        {"RenderAlways", [](CClientComponentSet& s) { s.RenderAlways(false); }, all},
        {"RenderLocalPlayer", [](CClientComponentSet& s) { s.RenderLocalPlayer(false); }, all},
        {"DebugDraw", [](CClientComponentSet& s) { s.DebugDraw(); }, all},
        {"ApplySnapshot",
         [](CClientComponentSet& s) {
             s.ApplySnapshot(Opaque<SNetEntityState>(), Opaque<SNetEntityState>(), false);
         },
         all},
        {"ApplyServerState",
         [](CClientComponentSet& s) { s.ApplyServerState(Opaque<SNetPlayerBlock>(), Opaque<SNetEntityState>()); },
         all},
        {"SetPlayerName", [](CClientComponentSet& s) { s.SetPlayerName(u"A", false); }, all},
        {"ProcessOnlineCommand", [](CClientComponentSet& s) { s.ProcessOnlineCommand(3, Opaque<CBitReader>()); },
         all},
        {"OnDeath", [](CClientComponentSet& s) { s.OnDeath(); }, all},
        {"OnDestroyed", [](CClientComponentSet& s) { s.OnDestroyed(false); }, all},
        {"OnEntityContact", [&](CClientComponentSet& s) { s.OnEntityContact(other); }, all},
        {"OnLevelLoaded", [](CClientComponentSet& s) { s.OnLevelLoaded(); }, all},
    };
    for (const auto& call : calls) {
        // Cleared for each call, so an entry left by an earlier one cannot count for the next.
        Log().clear();
        call.run(set);
        EXPECT_EQ(Reached(call.call), call.reached) << call.call;
    }
}

// Inside a compound an owner-only definition is skipped whatever the local flag says, unlike one
// that stands directly in the entity's own set.
TEST_F(ComponentCompoundClient, OwnerOnlySubDefinitionsAreNeverMadeEvenForTheLocalPlayer)
{
    UseRecordingCompound();
    const std::vector<std::string> subs = {"USABLE_DOOR:" + kClient + " *OWNER_ONLY 1", "USABLE_LIGHT:" + kClient};
    const auto defs = Defs({Compound(&subs), "USABLE_VENDOR:" + kClient + " *OWNER_ONLY 1"});
    CClientComponentSet set(nullptr, defs.get());
    // Passing true marks the entity as the local player's, the case in which owner-only components
    // are otherwise made.
    ASSERT_TRUE(set.InitComponents(0, true));
    // An owner-only usable of the entity itself is made on the local player's entity.
    EXPECT_EQ(Reached("Init"),
              (std::vector<int>{COMPONENT_USABLE_VENDOR, COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_LIGHT}));
}

TEST_F(ComponentCompoundClient, WithoutClientSubPartsItHasAnEmptySubSet)
{
    UseRecordingCompound();
    const std::vector<std::string> serverOnly = {"USABLE_DOOR"};
    // The cast gives both entries of the list the same pointer type, which a bare nullptr would
    // not. The first pass has no SUB_COMPONENTS block, the second has one without client parts.
    for (const std::vector<std::string>* subs : {static_cast<const std::vector<std::string>*>(nullptr), &serverOnly}) {
        const auto defs = Defs({Compound(subs)});
        CClientComponentSet set(nullptr, defs.get());
        ASSERT_TRUE(set.InitComponents(0, false));
        auto* compound = dynamic_cast<CRecordingCompound*>(set.GetComponent(COMPONENT_USABLE_COMPOUND));
        ASSERT_NE(compound, nullptr);
        // The inner set exists even when it has nothing to hold, so it is empty rather than null.
        ASSERT_NE(compound->GetSubComponents(), nullptr);
        EXPECT_TRUE(compound->GetSubComponents()->GetComponents().empty());
        EXPECT_TRUE(set.PostInitComponents(0));
        Log().clear();
        set.Update(1.0f);
        set.OnLevelLoaded();
        // Compares the whole log, so a stray entry or a second call to the compound would also
        // fail the test.
        EXPECT_EQ(Log(), (std::vector<std::string>{"Update 52 1.00", "OnLevelLoaded 52"}));
    }
}

// Fails Init at two depths with the same definitions and checks that the outer set ends up empty,
// with each component that was made also destroyed.
TEST_F(ComponentCompoundClient, AFailedInitLeavesNothingBehind)
{
    UseRecordingCompound();
    // Sub-definitions run in their types' order: VENDOR, DOOR, LIGHT.
    const std::vector<std::string> subs = {"USABLE_LIGHT:" + kClient + " *FAIL_INIT 1", "USABLE_DOOR:" + kClient,
                                           "USABLE_VENDOR:" + kClient, "USABLE_ALTAR_GOD:" + kClient};
    const auto defs = Defs({Compound(&subs)});
    // In the second case the compound, vendor and door succeed and the light fails, so the altar,
    // next in type order, is never made. Deletion starts with the failed light, goes back through
    // door and vendor, and ends with the compound that owned them.
    const struct {
        const char* name;
        bool usableFails;
        std::vector<int> made;
        std::vector<int> destroyed;
    } cases[] = {
        // The usable part fails: no sub-component set is ever made.
        {"usable Init", true, {COMPONENT_USABLE_COMPOUND}, {COMPONENT_USABLE_COMPOUND}},
        // A sub-component fails: the compound's deletion takes the ones made before.
        {"sub-component Init",
         false,
         {COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_VENDOR, COMPONENT_USABLE_DOOR, COMPONENT_USABLE_LIGHT},
         {COMPONENT_USABLE_LIGHT, COMPONENT_USABLE_DOOR, COMPONENT_USABLE_VENDOR, COMPONENT_USABLE_COMPOUND}},
    };
    for (const auto& c : cases) {
        Log().clear();
        // Set anew in each pass, so the failure requested in the first case does not carry over
        // into the second.
        CRecordingUsable::FailInit() = c.usableFails;
        CClientComponentSet set(nullptr, defs.get());
        EXPECT_FALSE(set.InitComponents(0, false)) << c.name;
        EXPECT_TRUE(set.GetComponents().empty()) << c.name;
        EXPECT_EQ(Reached("Init"), c.made) << c.name;
        // Read while the set is still in scope, so the deletions happened inside InitComponents
        // and not in the set's destructor.
        EXPECT_EQ(Reached("Destroyed"), c.destroyed) << c.name;
    }
}

// The compound passes its own PostInit and then takes on the failure of a sub-component, which in
// turn makes the outer set fail.
TEST_F(ComponentCompoundClient, PostInitFailsWhenASubComponentsDoes)
{
    UseRecordingCompound();
    const std::vector<std::string> subs = {"USABLE_DOOR:" + kClient + " *FAIL_POST_INIT 1", "USABLE_LIGHT:" + kClient};
    const auto defs = Defs({Compound(&subs)});
    CClientComponentSet set(nullptr, defs.get());
    ASSERT_TRUE(set.InitComponents(0, false));
    Log().clear();
    EXPECT_FALSE(set.PostInitComponents(0));
    // The door's failure ends the round, so the light after it is not called.
    EXPECT_EQ(Reached("PostInit"), (std::vector<int>{COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE_DOOR}));
}
