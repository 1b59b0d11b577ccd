/*
 * Drives a component set through creation, passing on calls, lookups, switching and destruction,
 * using recording classes that write the calls they get to the shared log. The fixture registers
 * those classes, loads a definition set from a list of entries and builds the component set on it;
 * a test then makes a call and reads from the log which types it reached and in what order. The
 * log, the failure list and the update hook are static, so they are reset around each test. No
 * component may be left alive when a test ends.
 */
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "tests/game/components/ComponentSetTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ComponentTest;

namespace {

class ComponentSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        Both<COMPONENT_PHYSIC>();
        Both<COMPONENT_ANIMATION>();
        Both<COMPONENT_STATS>();
        Both<COMPONENT_LEVEL>();
        Both<COMPONENT_TAKE_DAMAGE>();
        Both<COMPONENT_DAMAGE>();
        Both<COMPONENT_INVENTORY>();
        Both<COMPONENT_PICKUP>();
        Both<COMPONENT_SHOOT>();
        Both<COMPONENT_OFFSCREEN_ARROW>();
        // Brains and usables are registered with a family besides their own type. A component set
        // files them under the family, which is why two usables cannot share a set.
        Both<COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN>();
        Both<COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN>();
        Both<COMPONENT_USABLE_DROP, COMPONENT_USABLE>();
        // The compound usable: its definition files under its own type, its
        // component under the family.
        classes.Def(COMPONENT_USABLE_COMPOUND, &MakeRecordingDef<COMPONENT_USABLE_COMPOUND>);
        classes.Component(COMPONENT_USABLE_COMPOUND, &MakeRecordingComponentUnder<COMPONENT_USABLE>);
        // Definitions without a component class.
        classes.Def(COMPONENT_VISUALIZATION, &MakeRecordingDef<COMPONENT_VISUALIZATION>);
        classes.Def(COMPONENT_QUESTGIVER, &MakeRecordingDef<COMPONENT_QUESTGIVER>);
    }
    void TearDown() override
    {
        // The failure list and the hook are static and would carry over into the next test. A hook
        // may also hold a pointer to a set that is gone by now.
        CRecordingComponent::FailPostInit().clear();
        CRecordingComponent::UpdateHook() = nullptr;
        // The sets are local to a test's body and are destroyed before TearDown runs, so a count
        // above 0 here means a component that its set did not delete.
        EXPECT_EQ(CTestComponent::Live(), 0);
        Log().clear();
    }

    template <EComponentType Type, EComponentType Base = Type> void Both()
    {
        classes.Def(Type, &MakeRecordingDef<Type, Base>);
        classes.Component(Type, &MakeRecordingComponent);
    }

    // A set made from the entries, with its components created; the log then
    // holds only what comes after.
    std::unique_ptr<CComponentSet> Make(const std::vector<std::string>& entries, bool expectOk = true)
    {
        // The component set gets only a raw pointer to its definitions, so they are stored in the
        // fixture and not in this function.
        defs.push_back(LoadDefSet(&manager, entries));
        auto set = std::make_unique<CComponentSet>(&entity, defs.back().get());
        EXPECT_EQ(set->CreateComponents(), expectOk);
        Log().clear();
        return set;
    }

    CArchetypeManager manager{nullptr, nullptr, nullptr, nullptr};
    CEntity entity;
    CScopedClasses classes;
    // Outlive the component sets of a test.
    std::vector<std::unique_ptr<CComponentDefSet>> defs;
};

} // namespace

TEST_F(ComponentSet, RunsInOrderKeyOrderAndIsDestroyedInReverse)
{
    // The entries are listed against the expected order, so the result cannot come from the order
    // of listing. Make is not used, because it empties the log and with it the Init entries
    // checked below.
    defs.push_back(LoadDefSet(&manager, {"BRAIN_PLAYER", "ANIMATION", "PHYSIC"}));
    auto set = std::make_unique<CComponentSet>(&entity, defs.back().get());
    ASSERT_TRUE(set->CreateComponents());
    const std::vector<int> order{COMPONENT_PHYSIC, COMPONENT_ANIMATION, COMPONENT_BRAIN_PLAYER};
    EXPECT_EQ(Reached("Init"), order);
    for (const IComponent* component : set->GetComponents()) {
        EXPECT_EQ(component->GetEntity(), &entity);
        EXPECT_TRUE(component->IsInitialised());
    }

    set->Update(0.25f);
    set->WriteSnapshot(Opaque<SNetEntityState>());
    set->WriteSpawnData(Opaque<SNetPlayerBlock>());
    set->WriteOwnerData(Opaque<SNetOwnerEntry>());
    EXPECT_EQ(Reached("Update"), order);
    EXPECT_EQ(Reached("WriteSnapshot"), order);
    EXPECT_EQ(Reached("WriteSpawnData"), order);
    EXPECT_EQ(Reached("WriteOwnerData"), order);

    Log().clear();
    set.reset();
    EXPECT_EQ(Reached("Destroyed"), (std::vector<int>{COMPONENT_BRAIN_PLAYER, COMPONENT_ANIMATION, COMPONENT_PHYSIC}));
}

TEST_F(ComponentSet, ADisabledComponentGetsOnlyTheCallsForAll)
{
    TestSupport::CNullDbgDraw drawer;
    const SEntityEvent event = SEntityEvent::FromType(ENTITY_EVENT_NONE - 1);
    const CHandle<CEntity> other;
    struct SCase {
        const char* call;
        std::function<void(CComponentSet&)> run;
        bool reachesDisabled;
        std::string args; // as each reached component logs them
    };
    // Calls marked false skip a disabled component; those marked true reach it too. The argument
    // texts are what the recording classes print: a bool as 1 or 0, and the team bytes as decimal
    // numbers, so 0x12 and 0x21 come out as "18,33".
    const SCase cases[] = {
        {"Update", [](CComponentSet& s) { s.Update(0.5f); }, false, "0.5"},
        {"UpdateExtrapolate", [](CComponentSet& s) { s.UpdateExtrapolate(3, 0.25f); }, false, "3,0.25"},
        {"DebugDraw", [&](CComponentSet& s) { s.DebugDraw(drawer); }, false, ""},
        {"OnCollision", [](CComponentSet& s) { s.OnCollision(Opaque<SPhysicContactEx>()); }, false, ""},
        {"OnDestroyed", [](CComponentSet& s) { s.OnDestroyed(true); }, false, "1"},
        {"OnNetworkTick", [](CComponentSet& s) { s.OnNetworkTick(); }, false, ""},
        {"OnEntityEntered", [&](CComponentSet& s) { s.OnEntityEntered(other); }, false, ""},
        {"OnEntityLeft", [&](CComponentSet& s) { s.OnEntityLeft(other); }, false, ""},
        {"HandleEntityEvent", [&](CComponentSet& s) { s.HandleEntityEvent(event); }, false,
         std::to_string(ENTITY_EVENT_NONE - 1)},
        {"OnActiveChanged", [](CComponentSet& s) { s.OnActiveChanged(true, 1.5f); }, true, "1,1.5"},
        {"OnPositionChanged", [](CComponentSet& s) { s.OnPositionChanged({1, 2, 3}); }, true, "1,2,3"},
        {"OnTeleported", [](CComponentSet& s) { s.OnTeleported({4, 5, 6}); }, true, "4,5,6"},
        {"OnYawChanged", [](CComponentSet& s) { s.OnYawChanged(0.75f); }, true, "0.75"},
        {"OnTeamChanged", [](CComponentSet& s) { s.OnTeamChanged(0x12, 0x21); }, true, "18,33"},
        {"ClearFrameState", [](CComponentSet& s) { s.ClearFrameState(); }, true, ""},
        {"SetEnabled", [](CComponentSet& s) { s.SetEnabled(false); }, true, "0"},
        {"WriteSnapshot", [](CComponentSet& s) { s.WriteSnapshot(Opaque<SNetEntityState>()); }, true, ""},
        {"WriteSpawnData", [](CComponentSet& s) { s.WriteSpawnData(Opaque<SNetPlayerBlock>()); }, true, ""},
        {"WriteOwnerData", [](CComponentSet& s) { s.WriteOwnerData(Opaque<SNetOwnerEntry>()); }, true, ""},
        {"OnEvadeChanged", [](CComponentSet& s) { s.OnEvadeChanged(true); }, true, "1"},
        {"HandleMessage", [](CComponentSet& s) { s.HandleMessage(7, 3, Opaque<CBitReader>()); }, true, "7,3"},
    };
    for (const SCase& c : cases) {
        // Each case gets a new set, since one such as SetEnabled changes the state that the next
        // would start from. STATS comes between the other two in the expected order, so a walk
        // that stopped at a disabled component would miss ANIMATION.
        auto set = Make({"STATS", "PHYSIC", "ANIMATION"});
        set->SetComponentEnabled(COMPONENT_STATS, false);
        ASSERT_FALSE(set->GetComponent(COMPONENT_STATS)->IsEnabled());
        // Disabling STATS has itself logged a SetEnabled entry, which would be counted in the
        // SetEnabled case.
        Log().clear();
        c.run(*set);
        const std::vector<int> expected = c.reachesDisabled
                                              ? std::vector<int>{COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_ANIMATION}
                                              : std::vector<int>{COMPONENT_PHYSIC, COMPONENT_ANIMATION};
        EXPECT_EQ(Reached(c.call), expected) << c.call;
        if (c.args.empty())
            continue;
        for (const std::string& entry : Entries(c.call)) {
            // Cuts the arguments out of "<call> <type> <arguments>". For Update the search starts
            // at 6 + 1 = 7, the first character of the type, finds the blank after the type and
            // takes what follows, such as "0.5". An entry without arguments has no such blank:
            // find gives npos, npos + 1 wraps to 0 and the whole entry would come back, hence the
            // skip above.
            const std::string args = entry.substr(entry.find(' ', std::string(c.call).size() + 1) + 1);
            EXPECT_EQ(args, c.args) << entry;
        }
    }
}

TEST_F(ComponentSet, TheEnabledStateIsReadWhenTheWalkReachesAComponent)
{
    auto set = Make({"PHYSIC", "STATS", "ANIMATION"});
    set->SetComponentEnabled(COMPONENT_ANIMATION, false);
    CComponentSet* raw = set.get();
    // The first component switches the two after it.
    CRecordingComponent::UpdateHook() = [raw](IComponent& component) {
        if (component.GetType() == COMPONENT_PHYSIC) {
            raw->SetComponentEnabled(COMPONENT_STATS, false);
            raw->SetComponentEnabled(COMPONENT_ANIMATION, true);
        }
    };
    Log().clear();
    set->Update(0.1f);
    // STATS was on and ANIMATION off when the walk began. A list of enabled components taken up
    // front would give PHYSIC and STATS; checking each one on arrival gives PHYSIC and ANIMATION.
    EXPECT_EQ(Reached("Update"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_ANIMATION}));
}

TEST_F(ComponentSet, EnablingAllHonoursDisableOnInit)
{
    auto set = Make({"PHYSIC", "ANIMATION:*DISABLE_ON_INIT 1", "STATS"});
    IComponent* physic = set->GetComponent(COMPONENT_PHYSIC);
    IComponent* animation = set->GetComponent(COMPONENT_ANIMATION);
    IComponent* stats = set->GetComponent(COMPONENT_STATS);
    // Off only after PostInit.
    EXPECT_TRUE(animation->IsEnabled());
    ASSERT_TRUE(set->PostInitComponents());
    EXPECT_FALSE(animation->IsEnabled());
    EXPECT_TRUE(physic->IsEnabled());

    // With all of them off first, the next call has to switch components on itself; ANIMATION
    // stays off because its definition asks for that.
    set->SetEnabled(false);
    set->EnableAllHonouringInit(true);
    EXPECT_TRUE(physic->IsEnabled());
    EXPECT_FALSE(animation->IsEnabled());
    EXPECT_TRUE(stats->IsEnabled());

    // The init flag makes a difference only when switching on; SetEnabled(true) below ignores it
    // and turns ANIMATION on as well.
    set->EnableAllHonouringInit(false);
    EXPECT_FALSE(physic->IsEnabled());
    EXPECT_FALSE(animation->IsEnabled());
    EXPECT_FALSE(stats->IsEnabled());

    set->SetEnabled(true);
    EXPECT_TRUE(physic->IsEnabled());
    EXPECT_TRUE(animation->IsEnabled());
    EXPECT_TRUE(stats->IsEnabled());
}

TEST_F(ComponentSet, LookupsByKeyType)
{
    const std::vector<EComponentType> direct{COMPONENT_PHYSIC, COMPONENT_ANIMATION,  COMPONENT_STATS,
                                             COMPONENT_TAKE_DAMAGE, COMPONENT_DAMAGE, COMPONENT_INVENTORY,
                                             COMPONENT_PICKUP, COMPONENT_SHOOT, COMPONENT_OFFSCREEN_ARROW};
    auto set = Make({"OFFSCREEN_ARROW", "SHOOT", "PICKUP", "INVENTORY", "DAMAGE", "TAKE_DAMAGE", "STATS", "ANIMATION",
                     "PHYSIC", "LEVEL", "BRAIN_PLAYER"});
    const CComponentSet& readOnly = *set;
    for (const EComponentType type : direct) {
        IComponent* component = set->GetComponent(type);
        ASSERT_NE(component, nullptr) << type;
        EXPECT_EQ(component->GetType(), type);
        EXPECT_EQ(readOnly.GetComponentConst(type), component);
    }
    ASSERT_NE(set->GetComponent(COMPONENT_LEVEL), nullptr);
    EXPECT_EQ(set->GetComponent(COMPONENT_LEVEL)->GetType(), COMPONENT_LEVEL);
    EXPECT_EQ(readOnly.GetComponentConst(COMPONENT_LEVEL), set->GetComponent(COMPONENT_LEVEL));

    // A brain only under its family.
    IComponent* brain = set->GetComponent(COMPONENT_BRAIN);
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->GetType(), COMPONENT_BRAIN_PLAYER);
    EXPECT_EQ(set->GetComponent(COMPONENT_BRAIN_PLAYER), nullptr);
    EXPECT_EQ(set->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_PLAYER), brain);
    EXPECT_EQ(readOnly.FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_PLAYER), brain);
    // FindComponent wants the exact type as well as the family: the set has a brain, but not this
    // one. With COMPONENT_NULL as the family it still finds STATS by its type.
    EXPECT_EQ(set->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY), nullptr);
    EXPECT_EQ(set->FindComponent(COMPONENT_NULL, COMPONENT_STATS), set->GetComponent(COMPONENT_STATS));
    EXPECT_EQ(set->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_DROP), nullptr);
    EXPECT_EQ(set->GetComponent(COMPONENT_USABLE), nullptr);

    // Switching an absent key does nothing; the brain switches under BRAIN.
    set->SetComponentEnabled(COMPONENT_BRAIN_PLAYER, false);
    set->SetComponentEnabled(COMPONENT_USABLE, false);
    EXPECT_TRUE(brain->IsEnabled());
    set->SetComponentEnabled(COMPONENT_BRAIN, false);
    EXPECT_FALSE(brain->IsEnabled());
    set->SetComponentEnabled(COMPONENT_STATS, false);
    EXPECT_FALSE(set->GetComponent(COMPONENT_STATS)->IsEnabled());

    // Destroyed components are found no more, through the pointers or the map.
    set->DestroyComponents();
    // The set owns its components, so brain must not be used from here on; only the set may be
    // asked.
    for (const EComponentType type : direct)
        EXPECT_EQ(set->GetComponent(type), nullptr) << type;
    EXPECT_EQ(set->GetComponent(COMPONENT_LEVEL), nullptr);
    EXPECT_EQ(set->GetComponent(COMPONENT_BRAIN), nullptr);
    EXPECT_TRUE(set->GetComponents().empty());
}

TEST_F(ComponentSet, CreationEndsAtTheFirstFailureAndKeepsWhatWasMade)
{
    struct SCase {
        const char* what;
        std::vector<std::string> entries;
        bool ok;
        std::vector<int> made;
        std::vector<int> deleted; // by the set during creation
    };
    // Creation follows the set's order, not the listed one. In the first case PHYSIC is made,
    // ANIMATION fails in Init and is deleted, and BRAIN_PLAYER is never tried, which leaves one
    // component. With two usables the drop comes first and takes the USABLE key, so the compound
    // is made, refused and deleted. VISUALIZATION has no component class, yet its case succeeds:
    // without a server part it is skipped and needs none.
    const SCase cases[] = {
        {"an Init that fails", {"BRAIN_PLAYER", "ANIMATION:*FAIL_INIT 1", "PHYSIC"}, false, {COMPONENT_PHYSIC},
         {COMPONENT_ANIMATION}},
        {"a type without a class", {"STATS", "QUESTGIVER", "PHYSIC"}, false, {COMPONENT_PHYSIC, COMPONENT_STATS}, {}},
        // The compound usable files under USABLE beside the other usable.
        {"two usables", {"USABLE_COMPOUND", "PHYSIC", "USABLE_DROP"}, false, {COMPONENT_PHYSIC, COMPONENT_USABLE_DROP},
         {COMPONENT_USABLE_COMPOUND}},
        {"a definition without a server part", {"VISUALIZATION:*CLIENT_PART 1\n*SERVER_PART 0", "PHYSIC"}, true,
         {COMPONENT_PHYSIC}, {}},
    };
    for (const SCase& c : cases) {
        // Built without Make, whose clearing of the log would wipe out the deletions checked here.
        defs.push_back(LoadDefSet(&manager, c.entries));
        auto set = std::make_unique<CComponentSet>(&entity, defs.back().get());
        Log().clear();
        EXPECT_EQ(set->CreateComponents(), c.ok) << c.what;
        std::vector<int> made;
        for (const IComponent* component : set->GetComponents())
            made.push_back(component->GetType());
        EXPECT_EQ(made, c.made) << c.what;
        EXPECT_EQ(Reached("Destroyed"), c.deleted) << c.what;
        EXPECT_EQ(CTestComponent::Live(), static_cast<int>(c.made.size())) << c.what;
        // The owner deletes the set with what it holds.
        set.reset();
        EXPECT_EQ(CTestComponent::Live(), 0) << c.what;
    }

    // A member of another family that reached a family's set by inheritance.
    auto physic = LoadDefSet(&manager, {"PHYSIC"});
    // This set is limited to the BRAIN family, but InheritFrom lets the PHYSIC definition in;
    // creation is the step that refuses it, and no component is kept.
    CComponentDefSet brains(COMPONENT_BRAIN);
    brains.InheritFrom(physic.get());
    CComponentSet subSet(&entity, &brains);
    EXPECT_FALSE(subSet.CreateComponents());
    EXPECT_TRUE(subSet.GetComponents().empty());

    CComponentSet withoutDefinitions(&entity, nullptr);
    EXPECT_FALSE(withoutDefinitions.CreateComponents());
}

TEST_F(ComponentSet, ParametersReachAllAndPostInitStopsAtTheFirstFailure)
{
    auto set = Make({"PHYSIC", "STATS", "ANIMATION"});
    set->SetComponentEnabled(COMPONENT_STATS, false);
    CComponentParamsMap params;
    params.AddParams(COMPONENT_STATS).SetFloat("TAG", 34.0f);
    Log().clear();
    set->ApplyParamsFromMap(params);
    EXPECT_EQ(Reached("ApplyParamsFromMap"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_ANIMATION}));
    // Only STATS has a block in the map, so each of these lines must be there once; more would
    // mean that another type took its value as well.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "own 34"), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "base 34"), 1);

    // The recording class logs PostInit even when it fails, so STATS is in the list, while
    // ANIMATION, which comes after it, is not.
    CRecordingComponent::FailPostInit() = {COMPONENT_STATS};
    Log().clear();
    EXPECT_FALSE(set->PostInitComponents());
    EXPECT_EQ(Reached("PostInit"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_STATS}));

    CRecordingComponent::FailPostInit().clear();
    Log().clear();
    // The second run starts again at the first component, so PHYSIC gets PostInit a second time
    // although it succeeded before.
    EXPECT_TRUE(set->PostInitComponents());
    EXPECT_EQ(Reached("PostInit"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_ANIMATION}));
}
