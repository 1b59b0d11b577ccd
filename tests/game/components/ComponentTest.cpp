/*
 * Checks how components are created, initialised, enabled and given parameters, using
 * CTestComponent in place of real classes. Most tests load a definition, create a component from
 * it and compare the shared call log with the exact order expected. The components have no entity.
 * They read their definition through a plain pointer, so each test declares the definition first
 * and lets it outlive the component. The last two tests need no component and look only at
 * parameter sets and the map that holds them.
 */
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ComponentTest;

namespace {

// Matches the component constructor signature but gives no object, to show what CreateComponent
// does with a null result.
IComponent* NoMemory(CEntity*, const IComponentDef*)
{
    return nullptr;
}

// A definition of the type loaded from the PARAMS text.
std::unique_ptr<CTestDef> LoadedDef(EComponentType type, EComponentType base, const std::string& params = "")
{
    // There is no archetype manager behind these definitions, so the null pointer is passed on to
    // IComponentDef.
    auto def = std::make_unique<CTestDef>(nullptr, type, base);
    const DefinitionBlock::CDefNodeRef block = ParseBlock("*PARAMS { " + params + " }\n");
    EXPECT_TRUE(def->Load(block.GetChild("PARAMS"), "CRATE"));
    // Only the component's calls from here on.
    Log().clear();
    return def;
}

class ComponentFactory : public ::testing::Test {
protected:
    // The log is shared by the whole test program, so entries from an earlier test have to go
    // first.
    void SetUp() override { Log().clear(); }
    void TearDown() override
    {
        // The test body's locals are gone by now, so a count other than 0 means a component was
        // not freed.
        EXPECT_EQ(CTestComponent::Live(), 0);
        Log().clear();
    }

    // Both registrations last as long as the fixture object and are undone after TearDown.
    CScopedComponentClass stats{COMPONENT_STATS, &MakeTestComponent};
    CScopedComponentClass chase{COMPONENT_BRAIN_CHASE_ENEMY, &MakeTestComponent};
};

} // namespace

TEST_F(ComponentFactory, InitTakesAnEarlierInitDownFirst)
{
    auto def = LoadedDef(COMPONENT_STATS, COMPONENT_STATS);
    std::unique_ptr<IComponent> component(CreateComponent(nullptr, def.get()));
    ASSERT_NE(component, nullptr);
    // Deinit comes from IComponent::Init, which calls it before doing its own work. CTestComponent
    // logs Init only after the base call returns, hence this order even for a first Init.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Deinit", "Init"}));
    EXPECT_TRUE(component->IsInitialised());
    EXPECT_TRUE(component->IsEnabled());
    EXPECT_EQ(component->GetDef(), def.get());
    EXPECT_EQ(component->GetEntity(), nullptr);

    Log().clear();
    EXPECT_TRUE(component->Init());
    EXPECT_EQ(Log(), (std::vector<std::string>{"Deinit", "Init"}));

    // The log was not cleared after the second Init, so the destructor's two entries are added to
    // the two already there.
    component.reset();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Deinit", "Init", "Deinit", "~component"}));
}

TEST_F(ComponentFactory, FailuresGiveNullAndFreeTheComponent)
{
    // Types without a server class.
    for (const EComponentType type : {COMPONENT_AUDIO, COMPONENT_USABLE_LIGHT, COMPONENT_QUESTGIVER}) {
        auto def = LoadedDef(type, type);
        EXPECT_EQ(CreateComponent(nullptr, def.get()), nullptr);
        // An empty log shows that no component was constructed, not that one was made and thrown
        // away.
        EXPECT_TRUE(Log().empty());
    }

    auto failing = LoadedDef(COMPONENT_STATS, COMPONENT_STATS, "*FAIL_INIT 1");
    EXPECT_EQ(CreateComponent(nullptr, failing.get()), nullptr);
    // The first pair is the failed Init; the second comes from the destructor, so CreateComponent
    // has deleted the component before returning null.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Deinit", "Init", "Deinit", "~component"}));

    EXPECT_EQ(CreateComponent(nullptr, nullptr), nullptr);

    // Replaces the class for COMPONENT_LEVEL until the end of this test. The null it returns must
    // be passed on without a call to Init.
    CScopedComponentClass noMemory(COMPONENT_LEVEL, &NoMemory);
    auto level = LoadedDef(COMPONENT_LEVEL, COMPONENT_LEVEL);
    EXPECT_EQ(CreateComponent(nullptr, level.get()), nullptr);
}

TEST_F(ComponentFactory, EnabledStateThroughPostInit)
{
    struct SCase {
        const char* params;
        bool afterPostInit;
        bool afterSetEnabledTrue;
    };
    const SCase cases[] = {
        {"", true, true},
        {"*DISABLE_ON_INIT 1", false, true},
        // Without an entity there is no world, so the event has not happened.
        {"*DISABLE_PERSISTENT_EVENT \"Q3_POISON_DISABLED\"", true, true},
        {"*DISABLE_ON_INIT 1 *DISABLE_PERSISTENT_EVENT \"Q3_POISON_DISABLED\"", false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        auto def = LoadedDef(COMPONENT_STATS, COMPONENT_STATS, c.params);
        std::unique_ptr<IComponent> component(CreateComponent(nullptr, def.get()));
        ASSERT_NE(component, nullptr);
        // Enabled in each case, since DISABLE_ON_INIT takes effect in PostInit and not at
        // creation. The second row therefore goes from true to false, and SetEnabled(true) turns
        // it back to true.
        EXPECT_TRUE(component->IsEnabled());
        EXPECT_TRUE(component->PostInit());
        EXPECT_EQ(component->IsEnabled(), c.afterPostInit);
        component->SetEnabled(true);
        EXPECT_EQ(component->IsEnabled(), c.afterSetEnabledTrue);
        component->SetEnabled(false);
        EXPECT_FALSE(component->IsEnabled());
    }
}

TEST_F(ComponentFactory, ParamsFromMapBaseTypeFirst)
{
    struct SCase {
        const char* name;
        EComponentType type;
        EComponentType base;
        std::vector<EComponentType> entries; // each tagged with its own id
        std::vector<std::string> calls;
    };
    // The number in a call is the id of the entry it received. In the third row the base type
    // BRAIN finds entry 5, while the component's own type 8 has no entry and gets the empty set.
    // The last row adds the entries own type first, to show that the order of calls does not
    // follow the order of entries.
    const SCase cases[] = {
        {"own base type gets its entry twice", COMPONENT_STATS, COMPONENT_STATS, {COMPONENT_STATS},
         {"base 34", "own 34"}},
        {"brain with STATS only gets the empty set twice", COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN,
         {COMPONENT_STATS}, {"base empty", "own empty"}},
        {"brain with a BRAIN entry", COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN, {COMPONENT_STATS, COMPONENT_BRAIN},
         {"base 5", "own empty"}},
        {"brain with both", COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN,
         {COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN}, {"base 5", "own 8"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CComponentParamsMap params;
        for (const EComponentType entry : c.entries)
            params.AddParams(entry).SetInt("TAG", entry);
        auto def = LoadedDef(c.type, c.base);
        std::unique_ptr<IComponent> component(CreateComponent(nullptr, def.get()));
        ASSERT_NE(component, nullptr);
        // Drops the calls made during creation, so only those of ApplyParamsFromMap are compared.
        Log().clear();
        component->ApplyParamsFromMap(params);
        EXPECT_EQ(Log(), c.calls);
        component.reset();
        Log().clear();
    }
}

TEST_F(ComponentFactory, TeleportReachesPositionChange)
{
    auto def = LoadedDef(COMPONENT_STATS, COMPONENT_STATS);
    std::unique_ptr<IComponent> component(CreateComponent(nullptr, def.get()));
    ASSERT_NE(component, nullptr);
    IComponentRunInterface& run = *component;
    run.OnTeleported(CVector3(1.0f, -2.0f, 3.5f));
    // The cast holds because the fixture registered MakeTestComponent for this type. The values
    // compared below are exact in binary, so plain equality will do.
    const auto& positions = static_cast<CTestComponent&>(*component).positions;
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].x, 1.0f);
    EXPECT_EQ(positions[0].y, -2.0f);
    EXPECT_EQ(positions[0].z, 3.5f);
}

TEST_F(ComponentFactory, FindComponentAnswersItsOwnTypeWhateverTheContainer)
{
    auto def = LoadedDef(COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN);
    std::unique_ptr<IComponent> component(CreateComponent(nullptr, def.get()));
    ASSERT_NE(component, nullptr);
    const IComponent& readOnly = *component;
    for (const EComponentType container :
         {COMPONENT_NULL, COMPONENT_BRAIN, COMPONENT_USABLE, COMPONENT_BRAIN_CHASE_ENEMY}) {
        // The container argument makes no difference: the component's own type finds it, through
        // the const overload too.
        EXPECT_EQ(component->FindComponent(container, COMPONENT_BRAIN_CHASE_ENEMY), component.get());
        EXPECT_EQ(readOnly.FindComponent(container, COMPONENT_BRAIN_CHASE_ENEMY), component.get());
    }
    // The base type is not the component's own type.
    EXPECT_EQ(component->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN), nullptr);
    // Another brain type with the same base does not match either.
    EXPECT_EQ(readOnly.FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_PLAYER), nullptr);
}

TEST(ComponentParams, GetFloatOverTheValueKinds)
{
    // Passed to the set by address, so it is declared first and outlives params.
    const std::string borrowed = "7";
    CComponentParams params;
    params.SetUInt("UINT", 7);
    params.SetInt("INT", -3);
    params.SetFloat("FLOAT", 1.5f);
    params.SetDouble("DOUBLE", 2.25);
    params.SetBool("BOOL", true);
    params.SetCString("STRING", "4.5");
    params.SetString("BORROWED", &borrowed);
    // Filled in by hand, so kind and the member written have to agree. 200 is above 127 and would
    // come out negative if the byte were read as signed.
    SParamValue byte;
    byte.kind = SParamValue::kUInt8;
    byte.u8 = 200;
    params.SetValue("BYTE", std::move(byte));

    struct SCase {
        const char* name;
        bool present;
        float value;
    };
    // The result says whether the name exists, not whether it could be converted: bools and
    // strings answer true with 0. Names are case sensitive, so "uint" is absent.
    const SCase cases[] = {
        {"UINT", true, 7.0f},     {"INT", true, -3.0f},     {"FLOAT", true, 1.5f},
        {"DOUBLE", true, 2.25f},  {"BYTE", true, 200.0f},   {"BOOL", true, 0.0f},
        {"STRING", true, 0.0f},   {"BORROWED", true, 0.0f}, {"ABSENT", false, -9.0f},
        {"uint", false, -9.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No entry holds -9, so an untouched output can be told from one that was set to 0.
        float out = -9.0f;
        EXPECT_EQ(params.GetFloat(c.name, out), c.present);
        EXPECT_EQ(out, c.value);
    }
}

TEST(ComponentParams, TypesWithoutAnEntryShareOneEmptySet)
{
    CComponentParamsMap map;
    map.AddParams(COMPONENT_STATS).SetFloat("HEALTH", 10.0f);
    const CComponentParams& brain = map.GetParams(COMPONENT_BRAIN);
    EXPECT_EQ(&brain, &map.GetParams(COMPONENT_PHYSIC));
    // An id outside the range of types gets the same empty set.
    EXPECT_EQ(&brain, &map.GetParams(-1));
    EXPECT_EQ(brain.GetCount(), 0u);

    const CComponentParams& stats = map.GetParams(COMPONENT_STATS);
    EXPECT_NE(&stats, &brain);
    // Adding a type that already has a set returns that set, and the HEALTH value read below has
    // survived it.
    EXPECT_EQ(&stats, &map.AddParams(COMPONENT_STATS));
    float health = 0.0f;
    EXPECT_TRUE(stats.GetFloat("HEALTH", health));
    EXPECT_EQ(health, 10.0f);
}
