// The BEHAVIOUR action kind: calling back and blowing up the performer's own
// followers, and the dodge that reports its end.

#include "game/actions/ActionBehaviour.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentBrain.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "tests/game/components/BrainKindsTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr CVector3 kHere{4.5f, 1.0f, 4.5f};

// Holds both halves of an action list in one object: the definitions read from a block and the
// runtime actions created from them. A test loads one BEHAVIOUR action, performs it through the
// handler and asks it whether it has finished.
class CBehaviourList : public IActionDefHandler, public IActionHandler {
public:
    ~CBehaviourList() override
    {
        // The runtime actions go first because they were created from the definitions; the other
        // order would leave them for a moment with definitions already gone.
        IActionHandler::ClearActions();
        IActionDefHandler::ClearActions();
    }
    void Load(const std::string& keys, CArchetypeManager* manager)
    {
        // The keys are spliced into a single BEHAVIOUR entry, so callers pass only what differs,
        // such as the type and its parameter.
        const DefinitionBlock::CDefNodeRef root =
            ComponentTest::ParseBlock("*ACTIONS { { *TYPE \"BEHAVIOUR\" " + keys + " } }");
        LoadActions(root.GetChild("ACTIONS"), manager);
        EXPECT_TRUE(IActionDefHandler::AcquireResources());
        std::vector<IActionDef*> defs;
        CopyActionDefs(defs);
        CreateActions(defs, 0);
        SetDefHandler(this);
        // Action() takes the first element unchecked and relies on this count. A failed ASSERT
        // leaves only Load, not the test that called it.
        ASSERT_EQ(GetActions().size(), 1u);
    }
    IAction& Action() { return *GetActions()[0]; }
};

// Caller and stranger are of the same archetype, 50 units apart. A wisp's owner is given when it
// is spawned, so the tests can place followers of both around the caller and see that ownership,
// not mere nearness, decides.
class BehaviourActionTest : public BrainKindsTest::BrainKindsWorld {
protected:
    void SetUp() override
    {
        BrainKindsWorld::SetUp();
        caller = Spawn("FOL_CALLER", kHere);
        stranger = Spawn("FOL_CALLER", kHere + CVector3(0.0f, 0.0f, 50.0f));
    }
    void Load(CBehaviourList& list, const std::string& keys) { list.Load(keys, world.GetArchetypeManager()); }
    static CComponentGoToEntity* Wisp(const CHandle<CEntity>& entity)
    {
        return Brain<CComponentGoToEntity>(entity, COMPONENT_BRAIN_GOTOENTITY);
    }

    CHandle<CEntity> caller;
    CHandle<CEntity> stranger;
};

TEST_F(BehaviourActionTest, NamesMapExactly)
{
    // The match is case sensitive, so lower-case "attract" is no behaviour, and a null name is
    // accepted and gives none as well.
    EXPECT_EQ(BehaviourTypeFromName("DODGE"), BEHAVIOUR_DODGE);
    EXPECT_EQ(BehaviourTypeFromName("EXPLODE"), BEHAVIOUR_EXPLODE);
    EXPECT_EQ(BehaviourTypeFromName("attract"), BEHAVIOUR_NONE);
    EXPECT_EQ(BehaviourTypeFromName(nullptr), BEHAVIOUR_NONE);
}

TEST_F(BehaviourActionTest, AttractWakesOnlyThePerformersOwnFollowersWithinThirty)
{
    // The two near wisps are both 5 units away and differ only in their owner. The third belongs
    // to the caller but stands at 31, just past the range of 30.
    const CHandle<CEntity> own = Spawn("FOL_WISP", kHere + CVector3(5.0f, 0.0f, 0.0f), {}, caller);
    const CHandle<CEntity> other = Spawn("FOL_WISP", kHere + CVector3(-5.0f, 0.0f, 0.0f), {}, stranger);
    const CHandle<CEntity> distant = Spawn("FOL_WISP", kHere + CVector3(0.0f, 0.0f, 31.0f), {}, caller);
    Tick();
    // The wisps must be asleep beforehand, or the checks after the action would prove nothing.
    for (const CHandle<CEntity>& wisp : {own, other, distant})
        ASSERT_FALSE(Wisp(wisp)->IsEnabledToGo());
    CBehaviourList list;
    Load(list, R"(*BEHAVIOUR_TYPE "ATTRACT" *PARAM "FOL_WISP")");
    list.PerformActions(caller, {}, nullptr, nullptr, "");
    EXPECT_TRUE(Wisp(own)->IsEnabledToGo());
    EXPECT_FALSE(Wisp(other)->IsEnabledToGo());
    EXPECT_FALSE(Wisp(distant)->IsEnabledToGo());
    // Woken, it flies to its owner.
    Tick();
    EXPECT_TRUE(Wisp(own)->IsHoming());
}

TEST_F(BehaviourActionTest, ExplodeTearsTheOwnFollowersOnlyAndTheSelfWhenNoneOfThatNameIsNear)
{
    const CHandle<CEntity> own = Spawn("FOL_WISP", kHere + CVector3(5.0f, 0.0f, 0.0f), {}, caller);
    const CHandle<CEntity> other = Spawn("FOL_WISP", kHere + CVector3(-5.0f, 0.0f, 0.0f), {}, stranger);
    const CHandle<CEntity> distant = Spawn("FOL_WISP", kHere + CVector3(0.0f, 0.0f, 31.0f), {}, caller);
    Tick();
    CBehaviourList list;
    Load(list, R"(*BEHAVIOUR_TYPE "EXPLODE" *PARAM "FOL_WISP")");
    list.PerformActions(caller, {}, nullptr, nullptr, "");
    EXPECT_TRUE(IsGone(own));
    EXPECT_FALSE(IsGone(other));
    EXPECT_FALSE(IsGone(distant));
    EXPECT_EQ(CountNamed("EXPLOSION_TEAR"), 1);
    EXPECT_EQ(CountNamed("EXPLOSION_TEAR_SELF"), 0);
    Tick();

    // Only a stranger's wisp in range: found, so no self tear, and nothing torn.
    list.PerformActions(caller, {}, nullptr, nullptr, "");
    // The tear from the first run is still counted, so 1 means that the second run added none. The
    // caller's remaining wisp is at 31 units, out of range; the stranger's at 5 is enough to hold
    // back the self tear.
    EXPECT_EQ(CountNamed("EXPLOSION_TEAR"), 1);
    EXPECT_EQ(CountNamed("EXPLOSION_TEAR_SELF"), 0);

    // Nothing of that name in range.
    CBehaviourList none;
    Load(none, R"(*BEHAVIOUR_TYPE "EXPLODE" *PARAM "NO_SUCH_WISP")");
    none.PerformActions(caller, {}, nullptr, nullptr, "");
    EXPECT_EQ(CountNamed("EXPLOSION_TEAR_SELF"), 1);
}

TEST_F(BehaviourActionTest, ADodgeWithoutABrainIsNeverFinishedAndWithOneEndsWithItsCharge)
{
    CBehaviourList list;
    Load(list, R"(*BEHAVIOUR_TYPE "DODGE" *TIME 0.2 *SPEED 5)");
    const CHandle<CEntity> mindless = Spawn("CHAMP_LOOT", kHere);
    list.PerformActions(mindless, {}, nullptr, nullptr, "");
    Ticks(10);
    // Being finished is judged by the brain of the entity passed in. Without a brain there is no
    // charge whose end could be seen, so the answer stays false however long one waits.
    EXPECT_FALSE(list.Action().IsFinished(mindless));

    list.PerformActions(caller, {}, nullptr, nullptr, "");
    auto* brain = dynamic_cast<CComponentBrain*>(caller.Get()->GetComponent(COMPONENT_BRAIN));
    ASSERT_TRUE(brain->GetSpecialState()->IsCharging());
    // The same action object now answers for the caller: not finished while the charge runs,
    // finished once the 12 ticks have outlasted its 0.2 seconds.
    EXPECT_FALSE(list.Action().IsFinished(caller));
    Ticks(12);
    EXPECT_FALSE(brain->GetSpecialState()->IsCharging());
    EXPECT_TRUE(list.Action().IsFinished(caller));

    CBehaviourList attract;
    Load(attract, R"(*BEHAVIOUR_TYPE "ATTRACT" *PARAM "FOL_WISP")");
    // The caller's charge is already over here, so the false comes from the kind of behaviour and
    // not from a charge still running.
    EXPECT_FALSE(attract.Action().IsFinished(caller)) << "only dodges and charges finish";
}

} // namespace
