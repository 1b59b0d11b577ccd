/*
 * Tests for a component that holds others of its own family, and for the definition behind it.
 * Each test writes archetype text, loads it into a definition set and, where components are
 * needed, builds an entity's component set over that. Recording classes write each call into a
 * shared log, and the tests compare the component types found there, in order, with the expected
 * ones. The log is global, so it is cleared right before the step being measured. Outer sets are
 * asked for a compound by its family type, while its member set is asked by the members' own
 * types.
 */
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentCompound.h"
#include "game/components/ComponentCompoundDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentFactory.h"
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

// Two small families: the definition and component bases that a compound of
// each derives from.
class CTestBrainDef : public CRecordingDef {
public:
    // Both type arguments are the family's base. A compound definition built on this class still
    // reports COMPONENT_BRAIN_COMPOUND from GetType, as the first test checks, so that value does
    // not come from here.
    explicit CTestBrainDef(CArchetypeManager* manager) : CRecordingDef(manager, COMPONENT_BRAIN, COMPONENT_BRAIN) {}
};
// The usable counterpart of the brain definition. With a second family, the same templates are
// instantiated twice, so an expectation about lookup is not tied to brains alone.
class CTestUsableDef : public CRecordingDef {
public:
    explicit CTestUsableDef(CArchetypeManager* manager) : CRecordingDef(manager, COMPONENT_USABLE, COMPONENT_USABLE) {}
};
// One component base serves both families, because it inherits the recording constructors
// unchanged. The family of a compound is given by the template arguments below and by its
// definition, not by this class.
class CTestFamilyComponent : public CRecordingComponent {
public:
    using CRecordingComponent::CRecordingComponent;
};

using CBrainCompoundDef = CComponentCompoundDef<CTestBrainDef, COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND>;
using CBrainCompound =
    CComponentCompound<CTestBrainDef, CTestFamilyComponent, COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND>;
using CUsableCompoundDef = CComponentCompoundDef<CTestUsableDef, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND>;
using CUsableCompound =
    CComponentCompound<CTestUsableDef, CTestFamilyComponent, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND>;

// Creator in the form the class registry takes: SetUp registers the address of one instantiation
// per compound type. The object comes from plain new, so whoever calls this has to own and delete
// it.
template <typename T> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new T(manager);
}
// Same pattern for components. The definition arrives as the general interface, so a compound can
// be built over one of the wrong kind; it is Init that turns that down, as the stray compound in a
// later test shows.
template <typename T> IComponent* MakeComponent(CEntity* entity, const IComponentDef* def)
{
    return new T(entity, def);
}

// A compound entry for ComponentsBlock: its own PARAMS, then the block of
// sub-components (none when subs is null).
std::string Compound(const std::string& key, const std::vector<std::string>* subs, const std::string& own = "")
{
    // A null subs and an empty vector give different text. Compound("BRAIN_COMPOUND", nullptr) is
    // just "BRAIN_COMPOUND:" and a line break, while an empty vector still adds a SUB_COMPONENTS
    // block with nothing listed. The load test covers both.
    return key + ":" + own + "\n" + (subs ? ComponentsBlock("SUB_COMPONENTS", *subs) : "");
}

// Fixture that registers the classes, keeps loaded definitions alive and checks for leaked
// components. Component sets belong in the test body: they must be gone before TearDown counts the
// live components.
class ComponentCompound : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log outlives a single test, so entries left by an earlier one would otherwise show
        // up in the first comparison.
        Log().clear();
        // PHYSIC is its own base, hence the single argument. It sits beside the compound in many
        // entries, as a plain neighbour in the order and as the member that a brain compound must
        // refuse.
        Both<COMPONENT_PHYSIC>();
        // The second argument puts the type into the brain family. A brain compound accepts only
        // members whose base type is COMPONENT_BRAIN.
        Both<COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN>();
        Both<COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN>();
        Both<COMPONENT_BRAIN_FLAG, COMPONENT_BRAIN>();
        Both<COMPONENT_USABLE_DROP, COMPONENT_USABLE>();
        Both<COMPONENT_USABLE_ANIM, COMPONENT_USABLE>();
        // Compounds are registered by hand rather than through Both, since they need the template
        // instantiations under test instead of the plain recording classes.
        classes.Def(COMPONENT_BRAIN_COMPOUND, &MakeDef<CBrainCompoundDef>);
        classes.Component(COMPONENT_BRAIN_COMPOUND, &MakeComponent<CBrainCompound>);
        classes.Def(COMPONENT_USABLE_COMPOUND, &MakeDef<CUsableCompoundDef>);
        classes.Component(COMPONENT_USABLE_COMPOUND, &MakeComponent<CUsableCompound>);
        classes.Def(COMPONENT_VISUALIZATION, &MakeRecordingDef<COMPONENT_VISUALIZATION>);
    }
    void TearDown() override
    {
        // The list of types whose PostInit fails is static state, so a test that returned early
        // from a failed ASSERT could otherwise make PostInit fail in the next test.
        CRecordingComponent::FailPostInit().clear();
        // Locals of the test body are already destroyed here, so a count above zero means that
        // some component was never deleted.
        EXPECT_EQ(CTestComponent::Live(), 0);
        Log().clear();
    }

    // Registers a recording definition and a recording component for one type. Base defaults to
    // Type, which fits a component that is a family of its own; members of a family have to name
    // their base.
    template <EComponentType Type, EComponentType Base = Type> void Both()
    {
        classes.Def(Type, &MakeRecordingDef<Type, Base>);
        classes.Component(Type, &MakeRecordingComponent);
    }

    // The archetype's definitions; kept for the test's length.
    const CComponentDefSet& Defs(const std::vector<std::string>& entries, bool expectOk = true)
    {
        // The vector holds unique_ptrs, so its growth moves only the pointers, and references
        // returned earlier stay valid. A set whose load is expected to fail is kept and returned
        // too, which lets a test look at what remains in it.
        defs.push_back(LoadDefSet(&manager, entries, expectOk));
        return *defs.back();
    }
    // An entity's set over PHYSIC and a brain compound of SHOOT and CHASE
    // (written in that order), its components made and post-initialised.
    std::unique_ptr<CComponentSet> Entity(const std::string& chaseParams = "")
    {
        // SHOOT is written before CHASE, and the compound before PHYSIC, which is the reverse of
        // the order in which they run. An expected list with PHYSIC first and CHASE before SHOOT
        // therefore cannot come out right by following the text.
        const std::vector<std::string> subs{"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY:" + chaseParams};
        auto set = std::make_unique<CComponentSet>(&entity, &Defs({Compound("BRAIN_COMPOUND", &subs), "PHYSIC"}));
        EXPECT_TRUE(set->CreateComponents());
        EXPECT_TRUE(set->PostInitComponents());
        // Drops the entries from loading, Init and PostInit, so that the caller's next comparison
        // sees only the calls it makes itself.
        Log().clear();
        return set;
    }
    // Casting to a reference makes a wrong type throw std::bad_cast, which fails the test, instead
    // of yielding a null to check. The pointer itself must not be null.
    static const CBrainCompound& AsCompound(const IComponent* component)
    {
        return dynamic_cast<const CBrainCompound&>(*component);
    }

    // Members are destroyed in reverse order: the definition sets go first, then the registered
    // classes, the entity and the manager. The definitions were created with a pointer to the
    // manager, so keep defs declared after it.
    CArchetypeManager manager{nullptr, nullptr, nullptr, nullptr};
    CEntity entity;
    CScopedClasses classes;
    std::vector<std::unique_ptr<CComponentDefSet>> defs;
};

} // namespace

TEST_F(ComponentCompound, DefinitionLoadsAFamilySetFromSubComponents)
{
    const std::vector<std::string> twoBrains{"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY"};
    // PHYSIC is a registered and loadable type, so only the family rule can be what rejects this
    // list.
    const std::vector<std::string> notABrain{"BRAIN_CHASE_ENEMY", "PHYSIC"};
    const std::vector<std::string> repeated{"BRAIN_CHASE_ENEMY", "BRAIN_CHASE_ENEMY"};
    const std::vector<std::string> failing{"BRAIN_CHASE_ENEMY:*FAIL_LOAD 1"};
    // A compound is itself of the brain family and so may be a member of another one. The outer
    // compound then lists two direct members, the inner compound and BRAIN_FLAG; the inner pair
    // does not appear among them.
    const std::vector<std::string> nested{Compound("BRAIN_COMPOUND", &twoBrains), "BRAIN_FLAG"};
    const std::vector<std::string> empty{};
    struct SCase {
        const char* what;
        std::string entry;
        bool ok;
        std::vector<int> subTypes;
    };
    const SCase cases[] = {
        {"two brains", Compound("BRAIN_COMPOUND", &twoBrains), true,
         {COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}},
        {"a compound inside", Compound("BRAIN_COMPOUND", &nested), true, {COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_FLAG}},
        {"an empty block", Compound("BRAIN_COMPOUND", &empty), true, {}},
        {"no block", Compound("BRAIN_COMPOUND", nullptr), true, {}},
        {"a member of another family", Compound("BRAIN_COMPOUND", &notABrain), false, {}},
        {"a repeated member", Compound("BRAIN_COMPOUND", &repeated), false, {}},
        {"a member that fails", Compound("BRAIN_COMPOUND", &failing), false, {}},
        {"its own keys failing", Compound("BRAIN_COMPOUND", &twoBrains, "*FAIL_LOAD 1"), false, {}},
    };
    for (const SCase& c : cases) {
        // The factory deletes a compound whose load fails, with what it made.
        const CComponentDefSet& set = Defs({c.entry, "PHYSIC"}, c.ok);
        // Asked by family, since the outer set files the compound under COMPONENT_BRAIN. After a
        // failed load the answer has to be null even though PHYSIC stands in the same archetype.
        const IComponentDef* def = set.GetDef(COMPONENT_BRAIN);
        ASSERT_EQ(def != nullptr, c.ok) << c.what;
        if (!def)
            continue;
        EXPECT_EQ(def->GetType(), COMPONENT_BRAIN_COMPOUND);
        EXPECT_EQ(def->GetBaseType(), COMPONENT_BRAIN);
        EXPECT_TRUE(def->IsLoaded());
        const CComponentDefSet* subs = dynamic_cast<const CBrainCompoundDef&>(*def).GetSubDefs();
        // A loaded compound has a member set even with an empty block or none at all. Null is the
        // answer only of a compound never loaded, checked in the next test.
        ASSERT_NE(subs, nullptr) << c.what;
        EXPECT_EQ(subs->GetRequiredBaseType(), COMPONENT_BRAIN);
        // The types come in running order, not as written: SHOOT then CHASE in the text gives
        // CHASE then SHOOT here.
        EXPECT_EQ(DefTypes(*subs), c.subTypes) << c.what;
        // Without members the compound has no server part: no component is made.
        EXPECT_EQ(def->HasServerPart(), !c.subTypes.empty()) << c.what;
        EXPECT_FALSE(def->HasClientPart());
        EXPECT_EQ(def->IsClientOnly(), false);
    }
}

TEST_F(ComponentCompound, DefinitionQueriesComeFromTheMembers)
{
    const std::vector<std::string> clientOnly{"BRAIN_FLAG:*CLIENT_PART 1\n*SERVER_PART 0"};
    // Only one of the two members has changed on disk, and that is enough for the whole compound
    // to report a change.
    const std::vector<std::string> changed{"BRAIN_FLAG", "BRAIN_CHASE_ENEMY:*CHANGED_ON_DISK 1"};
    const std::vector<std::string> plain{"BRAIN_FLAG"};
    struct SCase {
        std::string entry;
        bool client, server, changedOnDisk, clientOnlyDef;
    };
    const SCase cases[] = {
        {Compound("BRAIN_COMPOUND", &clientOnly), true, false, false, true},
        {Compound("BRAIN_COMPOUND", &changed), false, true, true, false},
        // The compound's own answers do not count.
        {Compound("BRAIN_COMPOUND", &plain, "*CHANGED_ON_DISK 1\n*SERVER_PART 0"), false, true, false, false},
    };
    for (const SCase& c : cases) {
        // The pointer outlives this statement because the fixture, not the temporary list of
        // entries, owns the set it points into.
        const IComponentDef* def = Defs({c.entry}).GetDef(COMPONENT_BRAIN);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->HasClientPart(), c.client) << c.entry;
        EXPECT_EQ(def->HasServerPart(), c.server) << c.entry;
        EXPECT_EQ(def->HasChangedOnDisk(), c.changedOnDisk) << c.entry;
        EXPECT_EQ(def->IsClientOnly(), c.clientOnlyDef) << c.entry;
    }

    // Never loaded: no members, no parts.
    CBrainCompoundDef unloaded(&manager);
    EXPECT_EQ(unloaded.GetSubDefs(), nullptr);
    EXPECT_FALSE(unloaded.HasServerPart());
    EXPECT_FALSE(unloaded.HasClientPart());
    EXPECT_FALSE(unloaded.HasChangedOnDisk());
    // A compound finds itself by its own type even without a member set, while a member type gives
    // null. Acquiring resources also succeeds then, as there is no member that could fail.
    EXPECT_EQ(unloaded.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND), &unloaded);
    EXPECT_EQ(unloaded.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_FLAG), nullptr);
    EXPECT_TRUE(unloaded.AcquireResources());
    unloaded.ReleaseResources();
}

TEST_F(ComponentCompound, FindDefAnswersTheCompoundOrAMember)
{
    const std::vector<std::string> subs{"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY"};
    const CComponentDefSet& set = Defs({Compound("BRAIN_COMPOUND", &subs), "PHYSIC"});
    const IComponentDef* compound = set.GetDef(COMPONENT_BRAIN);
    const CComponentDefSet* members = dynamic_cast<const CBrainCompoundDef&>(*compound).GetSubDefs();
    EXPECT_EQ(set.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND), compound);
    // The first argument names the family and the second the exact type wanted. The outer set
    // finds the family's compound, which then looks among its members, so the result is the very
    // object that the member set holds.
    EXPECT_EQ(set.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY), members->GetDef(COMPONENT_BRAIN_CHASE_ENEMY));
    EXPECT_EQ(compound->FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_SHOOT_ENEMY),
              members->GetDef(COMPONENT_BRAIN_SHOOT_ENEMY));
    // BRAIN_FLAG is a registered class but not listed in this compound, so the lookup ends in
    // null.
    EXPECT_EQ(set.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_FLAG), nullptr);
    // The exact type asked for is an entry of the outer set itself, and that entry is returned
    // although the family named is the brain one.
    EXPECT_EQ(set.FindDef(COMPONENT_BRAIN, COMPONENT_PHYSIC), set.GetDef(COMPONENT_PHYSIC));
}

TEST_F(ComponentCompound, ResourcesOfTheCompoundAndItsMembers)
{
    struct SCase {
        const char* what;
        std::string own;
        std::string chase;
        bool ok;
    };
    const SCase cases[] = {
        {"all succeed", "", "", true},
        {"a member fails", "", "*FAIL_ACQUIRE 1", false},
        // Its own failure is not hidden by members that succeed.
        {"its own fail", "*FAIL_ACQUIRE 1", "", false},
    };
    for (const SCase& c : cases) {
        const std::vector<std::string> subs{"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY:" + c.chase};
        IComponentDef* compound = Defs({Compound("BRAIN_COMPOUND", &subs, c.own)}).GetDef(COMPONENT_BRAIN);
        ASSERT_NE(compound, nullptr);
        Log().clear();
        // Acquiring goes from the compound to its members, in running order, and releasing goes
        // the exact opposite way. A failure changes the result but not the path: with CHASE
        // failing, SHOOT is still tried.
        EXPECT_EQ(compound->AcquireCounted(), c.ok) << c.what;
        // Every half is tried, whatever failed.
        EXPECT_EQ(Reached("AcquireResources"),
                  (std::vector<int>{COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}))
            << c.what;
        // Released after a failed acquire as well. Since all the parts were tried, all are
        // released, and each member's count must be back at zero whichever part failed.
        compound->ReleaseCounted();
        EXPECT_EQ(Reached("ReleaseResources"),
                  (std::vector<int>{COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_COMPOUND}))
            << c.what;
        for (const IComponentDef* member : dynamic_cast<const CBrainCompoundDef&>(*compound).GetSubDefs()->GetDefs())
            EXPECT_EQ(member->GetAcquireCount(), 0u) << c.what;
    }
}

TEST_F(ComponentCompound, MembersRunByTheirOwnOrderKeysEachWhileEnabled)
{
    const std::vector<std::string> subs{"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY"};
    // The log still holds entries from loading here. Reached picks out those of one call by name,
    // which is why the Init list can be compared without clearing first.
    auto set = std::make_unique<CComponentSet>(&entity, &Defs({Compound("BRAIN_COMPOUND", &subs), "PHYSIC"}));
    ASSERT_TRUE(set->CreateComponents());
    // The compound's own Init, then its members'.
    EXPECT_EQ(Reached("Init"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND,
                                                 COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}));
    ASSERT_TRUE(set->PostInitComponents());
    IComponent* compound = set->GetComponent(COMPONENT_BRAIN);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->GetType(), COMPONENT_BRAIN_COMPOUND);
    EXPECT_EQ(compound->GetBaseType(), COMPONENT_BRAIN);
    CComponentSet* members = dynamic_cast<CBrainCompound&>(*compound).GetSubComponents();
    ASSERT_NE(members, nullptr);
    for (const IComponent* member : members->GetComponents())
        EXPECT_EQ(member->GetEntity(), &entity);

    Log().clear();
    set->Update(0.5f);
    EXPECT_EQ(Reached("Update"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND,
                                                   COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}));

    // Goes straight to the member set, so just this member stops. The compound and SHOOT keep
    // running.
    members->SetComponentEnabled(COMPONENT_BRAIN_CHASE_ENEMY, false);
    Log().clear();
    set->Update(0.5f);
    EXPECT_EQ(Reached("Update"),
              (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_SHOOT_ENEMY}));

    // The compound off by itself: the entity's set no longer reaches it, so
    // neither are its members reached.
    compound->IComponent::SetEnabled(false);
    Log().clear();
    set->Update(0.5f);
    EXPECT_EQ(Reached("Update"), (std::vector<int>{COMPONENT_PHYSIC}));

    // Switching the compound switches its members.
    set->SetComponentEnabled(COMPONENT_BRAIN, true);
    Log().clear();
    set->Update(0.5f);
    // CHASE is back although it had been switched off on its own earlier. Enabling the compound
    // enables all its members and does not restore the state each had before.
    EXPECT_EQ(Reached("Update"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND,
                                                   COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}));

    // Disabled on init inside the compound.
    auto other = Entity("*DISABLE_ON_INIT 1");
    other->Update(0.5f);
    // CHASE starts switched off through its own key, without a call from the test. The first set
    // is still alive on the same entity but is not updated, so the log holds only the calls of the
    // second.
    EXPECT_EQ(Reached("Update"),
              (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_SHOOT_ENEMY}));
}

TEST_F(ComponentCompound, WhatIsPassedOnToTheMembers)
{
    TestSupport::CNullDbgDraw drawer;
    const SEntityEvent event = SEntityEvent::FromType(3);
    const CHandle<CEntity> other;
    struct SCase {
        const char* call;
        std::function<void(CComponentSet&)> run;
        bool passedOn;
    };
    // The name in each row is also the key looked up in the log, so it must match the name that
    // the recording class writes. The lambdas capturing by reference rely on the locals above
    // staying alive through the loop.
    const SCase cases[] = {
        {"Update", [](CComponentSet& s) { s.Update(0.5f); }, true},
        {"UpdateExtrapolate", [](CComponentSet& s) { s.UpdateExtrapolate(2, 0.25f); }, true},
        {"DebugDraw", [&](CComponentSet& s) { s.DebugDraw(drawer); }, true},
        {"OnActiveChanged", [](CComponentSet& s) { s.OnActiveChanged(false, 1.0f); }, true},
        {"OnPositionChanged", [](CComponentSet& s) { s.OnPositionChanged({1, 2, 3}); }, true},
        {"OnTeamChanged", [](CComponentSet& s) { s.OnTeamChanged(1, 2); }, true},
        {"OnCollision", [](CComponentSet& s) { s.OnCollision(Opaque<SPhysicContactEx>()); }, true},
        {"ClearFrameState", [](CComponentSet& s) { s.ClearFrameState(); }, true},
        {"OnDestroyed", [](CComponentSet& s) { s.OnDestroyed(false); }, true},
        {"SetEnabled", [](CComponentSet& s) { s.SetEnabled(true); }, true},
        {"OnEntityEntered", [&](CComponentSet& s) { s.OnEntityEntered(other); }, true},
        {"OnEntityLeft", [&](CComponentSet& s) { s.OnEntityLeft(other); }, true},
        {"HandleEntityEvent", [&](CComponentSet& s) { s.HandleEntityEvent(event); }, true},
        {"OnNetworkTick", [](CComponentSet& s) { s.OnNetworkTick(); }, true},
        // Members write nothing into the records and see no turns, evades or commands.
        {"OnYawChanged", [](CComponentSet& s) { s.OnYawChanged(1.0f); }, false},
        {"WriteSnapshot", [](CComponentSet& s) { s.WriteSnapshot(Opaque<SNetEntityState>()); }, false},
        {"WriteSpawnData", [](CComponentSet& s) { s.WriteSpawnData(Opaque<SNetPlayerBlock>()); }, false},
        {"WriteOwnerData", [](CComponentSet& s) { s.WriteOwnerData(Opaque<SNetOwnerEntry>()); }, false},
        {"OnEvadeChanged", [](CComponentSet& s) { s.OnEvadeChanged(true); }, false},
        {"HandleMessage", [](CComponentSet& s) { s.HandleMessage(4, 1, Opaque<CBitReader>()); }, false},
    };
    for (const SCase& c : cases) {
        // A fresh set for each row, because calls such as OnDestroyed or OnActiveChanged may leave
        // state behind that would affect the next row. Building it also clears the log.
        auto set = Entity();
        c.run(*set);
        const std::vector<int> expected =
            c.passedOn ? std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_CHASE_ENEMY,
                                          COMPONENT_BRAIN_SHOOT_ENEMY}
                       : std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND};
        EXPECT_EQ(Reached(c.call), expected) << c.call;
    }

    // A teleport moves the members through the compound's move, then
    // teleports them, which moves them once more.
    auto set = Entity();
    set->OnTeleported({7, 8, 9});
    // The compound is missing from this list: its own teleport shows up only as the position
    // change below, while both members log a teleport.
    EXPECT_EQ(Reached("OnTeleported"),
              (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}));
    // Six entries: PHYSIC once, the compound once, then CHASE and SHOOT from the compound's move
    // and both again from their own teleport. Code reacting to OnPositionChanged in a member has
    // to bear being called twice with the same position.
    EXPECT_EQ(Reached("OnPositionChanged"),
              (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_CHASE_ENEMY,
                                COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN_CHASE_ENEMY,
                                COMPONENT_BRAIN_SHOOT_ENEMY}));
}

TEST_F(ComponentCompound, FindComponentAnswersTheCompoundOrAMember)
{
    auto set = Entity();
    // The const view selects the const overload of FindComponent, which has to give the same
    // answers as the other one.
    const CComponentSet& readOnly = *set;
    IComponent* compound = set->GetComponent(COMPONENT_BRAIN);
    const CComponentSet* members = AsCompound(compound).GetSubComponents();
    EXPECT_EQ(set->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND), compound);
    EXPECT_EQ(readOnly.FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_COMPOUND), compound);
    const IComponent* chase = set->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY);
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(chase->GetType(), COMPONENT_BRAIN_CHASE_ENEMY);
    EXPECT_EQ(chase, members->GetComponentConst(COMPONENT_BRAIN_CHASE_ENEMY));
    EXPECT_EQ(readOnly.FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_SHOOT_ENEMY),
              members->GetComponentConst(COMPONENT_BRAIN_SHOOT_ENEMY));
    EXPECT_EQ(set->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_FLAG), nullptr);
    // GetComponent goes by family only. Neither the compound's own type nor a member's type is a
    // key in the entity's set, so code that wants an exact type has to use FindComponent.
    EXPECT_EQ(set->GetComponent(COMPONENT_BRAIN_COMPOUND), nullptr);
    EXPECT_EQ(set->GetComponent(COMPONENT_BRAIN_CHASE_ENEMY), nullptr);

    // The same over the usable family.
    const std::vector<std::string> uses{"USABLE_ANIM", "USABLE_DROP"};
    CComponentSet usable(&entity, &Defs({Compound("USABLE_COMPOUND", &uses)}));
    ASSERT_TRUE(usable.CreateComponents());
    IComponent* usableCompound = usable.GetComponent(COMPONENT_USABLE);
    ASSERT_NE(usableCompound, nullptr);
    EXPECT_EQ(usable.FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND), usableCompound);
    const IComponent* drop = usable.FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_DROP);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->GetType(), COMPONENT_USABLE_DROP);
    // ANIM is written first, yet DROP is at the front: members of the usable family are sorted
    // too.
    EXPECT_EQ(dynamic_cast<const CUsableCompound&>(*usableCompound).GetSubComponents()->GetComponents().front()->GetType(),
              COMPONENT_USABLE_DROP);
}

TEST_F(ComponentCompound, AFailingMemberFailsInitAndEverythingMadeIsFreed)
{
    // CHASE comes first in running order, so it is already made when SHOOT fails. That leaves a
    // finished member to clean up, which a failure in the first one would not.
    const std::vector<std::string> subs{"BRAIN_SHOOT_ENEMY:*FAIL_INIT 1", "BRAIN_CHASE_ENEMY"};
    CComponentSet set(&entity, &Defs({"PHYSIC", Compound("BRAIN_COMPOUND", &subs)}));
    Log().clear();
    EXPECT_FALSE(set.CreateComponents());
    // The failing member, then the compound with the member made before it.
    EXPECT_EQ(Reached("Destroyed"),
              (std::vector<int>{COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_COMPOUND}));
    EXPECT_EQ(set.GetComponent(COMPONENT_BRAIN), nullptr);
    // The failure does not undo the entity's other components. PHYSIC, made before the compound,
    // stays in the set and is the one component still alive.
    ASSERT_EQ(set.GetComponents().size(), 1u);
    EXPECT_EQ(CTestComponent::Live(), 1);

    // A compound without members has no server part: the entity gets no brain.
    const std::vector<std::string> none{};
    CComponentSet empty(&entity, &Defs({"PHYSIC", Compound("BRAIN_COMPOUND", &none)}));
    EXPECT_TRUE(empty.CreateComponents());
    EXPECT_EQ(empty.GetComponent(COMPONENT_BRAIN), nullptr);

    // Made over a definition that is no compound, it has no members to make.
    const IComponentDef* flag = Defs({"BRAIN_FLAG"}).GetDef(COMPONENT_BRAIN);
    CBrainCompound stray(&entity, flag);
    EXPECT_FALSE(stray.Init());
    EXPECT_EQ(stray.GetSubComponents(), nullptr);
    // PostInit also refuses when there is no member set, so a failed Init cannot be passed over by
    // calling the next step.
    EXPECT_FALSE(stray.PostInit());
}

TEST_F(ComponentCompound, ParametersPostInitAndTakingDown)
{
    const std::vector<std::string> subs{"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY"};
    auto set = std::make_unique<CComponentSet>(&entity, &Defs({Compound("BRAIN_COMPOUND", &subs)}));
    ASSERT_TRUE(set->CreateComponents());

    // The compound's own parameters (family and own type), then each member's;
    // the compound applies its own through the base operation, unlogged.
    CComponentParamsMap params;
    params.AddParams(COMPONENT_BRAIN).SetFloat("TAG", 5.0f);
    params.AddParams(COMPONENT_BRAIN_COMPOUND).SetFloat("TAG", 6.0f);
    params.AddParams(COMPONENT_BRAIN_CHASE_ENEMY).SetFloat("TAG", 8.0f);
    Log().clear();
    set->ApplyParamsFromMap(params);
    std::vector<std::string> applied;
    // rfind with position 0 can match only at the start of the entry, so this keeps entries
    // beginning with one of the three words and drops the rest.
    std::copy_if(Log().begin(), Log().end(), std::back_inserter(applied), [](const std::string& entry) {
        return entry.rfind("base", 0) == 0 || entry.rfind("own", 0) == 0 || entry.rfind("ApplyParamsFromMap", 0) == 0;
    });
    // Each component takes the family's value first and then the one for its own type. The
    // compound reads 5 then 6, CHASE 5 then 8, and SHOOT 5 and then "own empty", because the map
    // has no entry for its type.
    EXPECT_EQ(applied, (std::vector<std::string>{"base 5", "own 6", "ApplyParamsFromMap 8",
                                                 "base 5", "own 8", "ApplyParamsFromMap 9", "base 5", "own empty"}));

    // A member's failing PostInit fails the compound's, and the entity's.
    CRecordingComponent::FailPostInit() = {COMPONENT_BRAIN_CHASE_ENEMY};
    Log().clear();
    EXPECT_FALSE(set->PostInitComponents());
    // PostInit stops at the first failure, so SHOOT, which follows CHASE, is not reached. This
    // differs from acquiring resources, where the remaining members are still tried.
    EXPECT_EQ(Reached("PostInit"), (std::vector<int>{COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN_CHASE_ENEMY}));
    // The compound's own failing PostInit leaves the members alone.
    CRecordingComponent::FailPostInit() = {COMPONENT_BRAIN_COMPOUND};
    Log().clear();
    EXPECT_FALSE(set->PostInitComponents());
    EXPECT_EQ(Reached("PostInit"), (std::vector<int>{COMPONENT_BRAIN_COMPOUND}));
    CRecordingComponent::FailPostInit().clear();

    // Deinit takes the members down, last made first; a new Init makes them again.
    auto& compound = dynamic_cast<CBrainCompound&>(*set->GetComponent(COMPONENT_BRAIN));
    Log().clear();
    compound.Deinit();
    EXPECT_EQ(Reached("Destroyed"), (std::vector<int>{COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN_CHASE_ENEMY}));
    EXPECT_EQ(compound.GetSubComponents(), nullptr);
    EXPECT_FALSE(compound.IsInitialised());
    EXPECT_EQ(set->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY), nullptr);
    set->Update(0.5f);
    // Deinit empties the compound but leaves it enabled in the entity's set, so it still gets its
    // own Update, now with no members to pass it to.
    EXPECT_EQ(Reached("Update"), (std::vector<int>{COMPONENT_BRAIN_COMPOUND}));
    EXPECT_TRUE(compound.Init());
    EXPECT_EQ(compound.GetSubComponents()->GetComponents().size(), 2u);

    // The entity's set deletes the compound, whose members go first.
    Log().clear();
    set.reset();
    // Same order as when a member fails: members from last made to first, then the compound. These
    // are the members made by the second Init, so that path frees its components too.
    EXPECT_EQ(Reached("Destroyed"),
              (std::vector<int>{COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_COMPOUND}));
}
