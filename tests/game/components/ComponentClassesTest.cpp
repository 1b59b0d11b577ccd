#include "game/components/ComponentBrain.h"
#include "game/components/ComponentBrainCompound.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/components/ComponentSpawnOnDestroy.h"
#include "game/components/ComponentUsable.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/world/Entity.h"
#include "tests/game/components/ComponentSetTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ComponentTest;

namespace {

// The server class of the type, made bare (no entity, no Init) over a fresh
// definition of the type.
struct SBare {
    std::unique_ptr<IComponentDef> def;
    std::unique_ptr<IComponent> component;
};
SBare MakeBare(CArchetypeManager* manager, EComponentType type)
{
    SBare bare;
    const FComponentDefConstructor makeDef = GetComponentDefConstructor(type);
    bare.def.reset(makeDef ? makeDef(manager) : nullptr);
    const FComponentConstructor make = GetComponentConstructor(type);
    if (make && bare.def)
        bare.component.reset(make(nullptr, bare.def.get()));
    return bare;
}

struct SIdentity {
    EComponentType type;
    EComponentType base;
};

class ComponentClasses : public ::testing::Test {
protected:
    CArchetypeManager manager{nullptr, nullptr, nullptr, nullptr};
};

TEST_F(ComponentClasses, EachClassAnswersItsTypeAndTheBaseItFilesUnder)
{
    const SIdentity table[] = {
        {COMPONENT_BRAIN, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_COMPOUND, COMPONENT_BRAIN},
        {COMPONENT_BRAIN_COMPOUND_BASICENEMY, COMPONENT_BRAIN},
        {COMPONENT_SPAWN_ON_DEATH, COMPONENT_SPAWN_ON_DEATH},
        {COMPONENT_SPAWN_ON_DESTROY, COMPONENT_SPAWN_ON_DESTROY},
        {COMPONENT_STATS, COMPONENT_STATS},
        {COMPONENT_USABLE, COMPONENT_USABLE},
        {COMPONENT_USABLE_COMPOUND, COMPONENT_USABLE},
    };
    for (const SIdentity& row : table) {
        SCOPED_TRACE(row.type);
        const SBare bare = MakeBare(&manager, row.type);
        ASSERT_NE(bare.component, nullptr);
        EXPECT_EQ(bare.component->GetType(), row.type);
        EXPECT_EQ(bare.component->GetBaseType(), row.base);
        EXPECT_FALSE(bare.component->IsInitialised());
    }
}

TEST_F(ComponentClasses, TypesWithoutAServerPartGetNoClass)
{
    for (const EComponentType type :
         {COMPONENT_VISUALIZATION, COMPONENT_VISUALIZATION_EDITOR, COMPONENT_FOCUS_POINT, COMPONENT_LIGHT, COMPONENT_FX,
          COMPONENT_PLAYER_CIRCLE, COMPONENT_QUESTGIVER, COMPONENT_UPDATEMINIMAP, COMPONENT_PLAYER_GUI, COMPONENT_AUDIO,
          COMPONENT_USABLE_LIGHT}) {
        EXPECT_EQ(GetComponentConstructor(type), nullptr) << type;
    }
}

TEST_F(ComponentClasses, ABrainOwnsItsSpecialStateFromInitToDeinitAndPrefersALiveForcedTarget)
{
    SBare bare = MakeBare(&manager, COMPONENT_BRAIN);
    auto& brain = dynamic_cast<CComponentBrain&>(*bare.component);
    EXPECT_EQ(brain.GetSpecialState(), nullptr);
    ASSERT_TRUE(brain.Init());
    EXPECT_NE(brain.GetSpecialState(), nullptr);
    brain.Deinit();
    EXPECT_EQ(brain.GetSpecialState(), nullptr);
    EXPECT_FALSE(brain.IsInitialised());
    ASSERT_TRUE(brain.Init()); // released by the destructor

    CEntity target;
    target.CreateHandleData();
    auto forced = std::make_unique<CEntity>();
    forced->CreateHandleData();
    brain.SetTarget(target.GetHandle());
    EXPECT_EQ(brain.GetTarget().Get(), &target);
    brain.SetForcedTarget(forced->GetHandle());
    EXPECT_EQ(brain.GetTarget().Get(), forced.get());
    forced.reset();
    EXPECT_EQ(brain.GetTarget().Get(), &target);
}

TEST_F(ComponentClasses, TheUsableBaseIsNeverBusyAndAnyoneMayUseIt)
{
    SBare bare = MakeBare(&manager, COMPONENT_USABLE);
    auto& usable = dynamic_cast<CComponentUsable&>(*bare.component);
    CEntity user;
    user.CreateHandleData();
    EXPECT_FALSE(usable.IsBusy());
    EXPECT_TRUE(usable.CanBeUsedBy(CHandle<CEntity>()));
    EXPECT_TRUE(usable.CanBeUsedBy(user.GetHandle()));
    usable.ApplyUse(user.GetHandle(), 7);
    EXPECT_EQ(usable.GetUser().Get(), &user);
    EXPECT_EQ(usable.GetUseValue(), 7);
}

TEST_F(ComponentClasses, TheForcedArchetypeComesFromTheSpawnParametersOnly)
{
    SBare bare = MakeBare(&manager, COMPONENT_SPAWN_ON_DESTROY);
    auto& spawn = dynamic_cast<CComponentSpawnOnDestroy&>(*bare.component);
    CComponentParamsMap params;
    params.AddParams(COMPONENT_NULL).SetCString("FORCED_ARCHETYPE", "WRONG_TYPE");
    spawn.ApplyParamsFromMap(params);
    EXPECT_FALSE(spawn.IsForced());
    params.AddParams(COMPONENT_SPAWN_ON_DESTROY).SetCString("FORCED_ARCHETYPE", "CRATE_BITS");
    spawn.ApplyParamsFromMap(params);
    EXPECT_TRUE(spawn.IsForced());
    EXPECT_EQ(spawn.GetForcedArchetype(), "CRATE_BITS");
}

// A usable kind that logs its uses and answers as the test sets it.
class CTestUsable : public CComponentUsable {
public:
    using CComponentUsable::CComponentUsable;
    static std::set<int>& Refusing()
    {
        static std::set<int> types;
        return types;
    }
    static std::set<int>& Busy()
    {
        static std::set<int> types;
        return types;
    }
    EComponentType GetType() const override { return GetDef()->GetType(); }
    void ApplyUse(const CHandle<CEntity>& user, std::uint8_t value) override
    {
        CComponentUsable::ApplyUse(user, value);
        Record("use", GetType());
    }
    bool IsBusy() const override { return Busy().contains(GetType()); }
    bool CanBeUsedBy(const CHandle<CEntity>&) const override
    {
        Record("asked", GetType());
        return !Refusing().contains(GetType());
    }
};
IComponent* MakeTestUsable(CEntity* entity, const IComponentDef* def)
{
    return new CTestUsable(entity, def);
}

class UsableCompound : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        for (const EComponentType kind : {COMPONENT_USABLE_DROP, COMPONENT_USABLE_ANIM, COMPONENT_USABLE_BUFF})
            classes.Component(kind, &MakeTestUsable);
        user.CreateHandleData();
    }
    void TearDown() override
    {
        CTestUsable::Refusing().clear();
        CTestUsable::Busy().clear();
        Log().clear();
    }
    // An entity's set holding a usable compound of three kinds with the
    // compound's own parameters.
    CComponentUsableCompound& Make(const std::string& own)
    {
        defs = LoadDefSet(&manager, {"USABLE_COMPOUND:" + own + "\n" +
                                     ComponentsBlock("SUB_COMPONENTS", {"USABLE_DROP", "USABLE_ANIM", "USABLE_BUFF"})});
        set = std::make_unique<CComponentSet>(&entity, defs.get());
        EXPECT_TRUE(set->CreateComponents());
        set->ApplyParamsFromMap(CComponentParamsMap());
        EXPECT_TRUE(set->PostInitComponents());
        Log().clear();
        return dynamic_cast<CComponentUsableCompound&>(*set->GetComponent(COMPONENT_USABLE));
    }

    CScopedClasses classes;
    CArchetypeManager manager{nullptr, nullptr, nullptr, nullptr};
    CEntity entity;
    CEntity user;
    std::unique_ptr<CComponentDefSet> defs;
    std::unique_ptr<CComponentSet> set;
};

TEST_F(UsableCompound, AUseReachesEveryKindInOrderAndSpendsACharge)
{
    CComponentUsableCompound& usable = Make("*CHARGES 2\n*AUTO_USE 0");
    EXPECT_EQ(usable.GetMaxCharges(), 2);
    EXPECT_EQ(usable.GetChargesLeft(), 2);
    EXPECT_FALSE(usable.IsAutoUse());
    EXPECT_TRUE(usable.IsReady());

    ASSERT_TRUE(usable.Use(user.GetHandle()));
    EXPECT_EQ(Reached("use"), (std::vector<int>{COMPONENT_USABLE_DROP, COMPONENT_USABLE_ANIM, COMPONENT_USABLE_BUFF}));
    EXPECT_EQ(usable.GetChargesLeft(), 1);
    EXPECT_TRUE(usable.Use(user.GetHandle()));
    EXPECT_EQ(usable.GetChargesLeft(), 0);
    EXPECT_FALSE(usable.IsReady());
    Log().clear();
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    EXPECT_TRUE(Reached("use").empty());
    EXPECT_EQ(usable.GetChargesLeft(), 0);
}

TEST_F(UsableCompound, UnlimitedChargesNeverRunOut)
{
    CComponentUsableCompound& usable = Make("*CHARGES -1");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(usable.Use(user.GetHandle()));
    EXPECT_EQ(usable.GetChargesLeft(), -1);
    EXPECT_TRUE(usable.IsReady());
    EXPECT_EQ(Reached("use").size(), 15u);
}

TEST_F(UsableCompound, TheFirstRefusingKindStopsTheQuestionAndTheUse)
{
    CComponentUsableCompound& usable = Make("*CHARGES 3");
    CTestUsable::Refusing().insert(COMPONENT_USABLE_ANIM);
    EXPECT_FALSE(usable.CanBeUsedBy(user.GetHandle()));
    EXPECT_EQ(Reached("asked"), (std::vector<int>{COMPONENT_USABLE_DROP, COMPONENT_USABLE_ANIM}));
    Log().clear();
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    EXPECT_TRUE(Reached("use").empty());
    EXPECT_EQ(usable.GetChargesLeft(), 3);
}

TEST_F(UsableCompound, ALockedOrDisabledUsableRefusesAUse)
{
    CComponentUsableCompound& usable = Make("*CHARGES 3");
    usable.Lock();
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    usable.Unlock();
    usable.SetEnabled(false);
    EXPECT_FALSE(usable.IsReady());
    EXPECT_FALSE(usable.Use(user.GetHandle()));
    EXPECT_TRUE(Reached("use").empty());
    EXPECT_EQ(usable.GetChargesLeft(), 3);
    usable.SetEnabled(true);
    EXPECT_TRUE(usable.Use(user.GetHandle()));
}

TEST_F(UsableCompound, ATimedUseKeepsTheUserAndHappensWhenItsTimeIsUp)
{
    CComponentUsableCompound& usable = Make("*USE_TIME 1.0");
    ASSERT_TRUE(usable.Use(user.GetHandle()));
    EXPECT_TRUE(Reached("use").empty());
    EXPECT_TRUE(usable.IsInUse(false));
    EXPECT_FALSE(usable.IsInUse(true));
    usable.Update(0.6f);
    EXPECT_TRUE(Reached("use").empty());
    usable.Update(0.6f);
    EXPECT_EQ(Reached("use").size(), 3u);
    EXPECT_FALSE(usable.IsInUse(false));
    EXPECT_EQ(usable.GetChargesLeft(), 0);
}

TEST_F(UsableCompound, AnyBusyKindKeepsTheUsableInUse)
{
    CComponentUsableCompound& usable = Make("");
    EXPECT_FALSE(usable.IsInUse(false));
    CTestUsable::Busy().insert(COMPONENT_USABLE_BUFF);
    EXPECT_TRUE(usable.IsInUse(false));
    EXPECT_TRUE(usable.IsInUse(true));
}

TEST_F(UsableCompound, ApplyParamsRefillsTheCharges)
{
    CComponentUsableCompound& usable = Make("*CHARGES 2");
    ASSERT_TRUE(usable.Use(user.GetHandle()));
    usable.ApplyParams(CComponentParams());
    EXPECT_EQ(usable.GetChargesLeft(), 2);
}

// The same entity and definitions, over the brain family.
class BrainCompound : public UsableCompound {};

TEST_F(BrainCompound, TheCompoundAndItsSubBrainsEachOwnASpecialState)
{
    defs = LoadDefSet(&manager, {"BRAIN_COMPOUND:\n" + ComponentsBlock("SUB_COMPONENTS", {"BRAIN"})});
    set = std::make_unique<CComponentSet>(&entity, defs.get());
    ASSERT_TRUE(set->CreateComponents());
    auto* compound = dynamic_cast<CComponentBrainCompound*>(set->GetComponent(COMPONENT_BRAIN));
    ASSERT_NE(compound, nullptr);
    EXPECT_NE(compound->GetSpecialState(), nullptr);
    const auto* inner = dynamic_cast<const CComponentBrain*>(compound->GetSubComponents()->GetComponents().at(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->GetSpecialState(), nullptr);
}

} // namespace
