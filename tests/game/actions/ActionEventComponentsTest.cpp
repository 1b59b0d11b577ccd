// The action-on-event and action-if-persistent-event components on the
// world fixture, with the test data's archetypes and recording action kinds.

#include "core/math/Random.h"
#include "game/actions/ComponentActionIfPersistentEvent.h"
#include "game/actions/ComponentActionOnEvent.h"
#include "game/world/EntityEvent.h"
#include "game/world/PersistentEvent.h"
#include "tests/game/actions/RecordingActions.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ActionTest::Log;

// The log's perform and stop calls (the first spawn of an archetype also
// acquires its actions' resources).
std::vector<std::string> Calls()
{
    std::vector<std::string> calls;
    for (const std::string& entry : Log()) {
        if (entry.starts_with("perform ") || entry.starts_with("stop "))
            calls.push_back(entry);
    }
    return calls;
}

class ActionEventComponentsTest : public TestSupport::WorldFixture {
protected:
    CComponentActionOnEvent* OnEvent(const CHandle<CEntity>& entity)
    {
        return entity.IsValid() ? dynamic_cast<CComponentActionOnEvent*>(
                                      entity.Get()->GetComponent(COMPONENT_ACTION_ON_EVENT))
                                : nullptr;
    }
    static SEntityEvent Hit(const CHandle<CEntity>& source)
    {
        SEntityEvent event = SEntityEvent::FromType(ENTITY_EVENT_PROJECTILE_HIT);
        event.source = source;
        return event;
    }
    // Made before the world loads its archetypes.
    ActionTest::CScopedRecordingKinds kinds;
};

TEST_F(ActionEventComponentsTest, ChancesSumPerTagUnderTheirEventType)
{
    const CHandle<CEntity> entity = Spawn("ACTION_EVENT_TAUNT");
    CComponentActionOnEvent* component = OnEvent(entity);
    ASSERT_NE(component, nullptr);
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", 25.0f);
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", 25.0f);
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "OTHER", 10.0f);
    component->AddEventValue(ENTITY_EVENT_PVP_HIT, "TAUNT", 5.0f);
    const auto& hits = component->GetEventTable().at(ENTITY_EVENT_PROJECTILE_HIT);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].tag, "TAUNT");
    EXPECT_FLOAT_EQ(hits[0].chance, 50.0f);
    EXPECT_FLOAT_EQ(hits[1].chance, 10.0f);
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", -25.0f);
    EXPECT_FLOAT_EQ(component->GetEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT"), 25.0f);
    EXPECT_FLOAT_EQ(component->GetEventValue(ENTITY_EVENT_PVP_HIT, "TAUNT"), 5.0f);
    // Taken back to 0, the entry stays and never fires.
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", -25.0f);
    EXPECT_EQ(component->GetEventTable().at(ENTITY_EVENT_PROJECTILE_HIT).size(), 2u);
}

TEST_F(ActionEventComponentsTest, EventsPerformTheirTagsByChanceWithOneDrawPerEntry)
{
    const CHandle<CEntity> entity = Spawn("ACTION_EVENT_TAUNT");
    const CHandle<CEntity> shooter = Spawn("WORLD_ENEMY");
    CComponentActionOnEvent* component = OnEvent(entity);
    ASSERT_NE(component, nullptr);
    // The lower-case kind was left out.
    ASSERT_EQ(component->GetActions().size(), 2u);

    // An empty table performs nothing and draws nothing.
    const std::uint32_t state = world.GetRandom().GetState();
    Log().clear();
    for (int i = 0; i < 20; ++i)
        entity.Get()->SendEntityEvent(Hit(shooter));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(world.GetRandom().GetState(), state);

    // 100 fires every time, 0 never; both draw.
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", 100.0f);
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "OTHER", 0.0f);
    for (int i = 0; i < 50; ++i)
        entity.Get()->SendEntityEvent(Hit(shooter));
    EXPECT_EQ(Calls(), std::vector<std::string>(50, "perform taunt"));
    const auto* taunt = static_cast<const ActionTest::CRecordingAction*>(component->GetActions()[0]);
    EXPECT_TRUE(taunt->lastPerformer == entity);
    EXPECT_TRUE(taunt->lastOther == shooter);
    CRandom expected(state);
    for (int i = 0; i < 100; ++i)
        expected.Next();
    EXPECT_EQ(world.GetRandom().GetState(), expected.GetState());

    // A chance of 30: exactly the draws in [1, 100] at or below 30 fire.
    component->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", -70.0f);
    CRandom replay(world.GetRandom().GetState());
    std::size_t fired = 0;
    for (int i = 0; i < 40; ++i) {
        if (RandomRange(replay, 1.0f, 100.0f) <= 30.0f + 1e-4f)
            ++fired;
        replay.Next();
    }
    Log().clear();
    for (int i = 0; i < 40; ++i)
        entity.Get()->SendEntityEvent(Hit(shooter));
    EXPECT_EQ(Calls().size(), fired);
    EXPECT_GT(fired, 0u);
    EXPECT_LT(fired, 40u);

    // Other event types find no entry.
    Log().clear();
    entity.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_PVP_HIT));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ActionEventComponentsTest, PersistentConditionsRunOnceAtCreationByThePresenceOfTheirEvent)
{
    // The world's events only accumulate: each case adds its own to the
    // earlier ones, and the poison event always comes after the first spawn.
    struct SCase {
        std::vector<std::int32_t> added;
        std::vector<std::string> performed;
    };
    const std::vector<SCase> cases = {
        {{PERSISTENT_EVENT_Q3_HEAL_DISABLED}, {"perform absent", "perform none"}},
        {{}, {"perform present", "perform none"}},
        {{PERSISTENT_EVENT_NONE}, {"perform present"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (std::int32_t event : cases[i].added)
            world.AddPersistentEvent(event);
        Log().clear();
        const CHandle<CEntity> entity = Spawn("ACTION_IF_POISON");
        ASSERT_TRUE(entity.IsValid());
        EXPECT_EQ(Calls(), cases[i].performed) << i;
        // Later events and updates run nothing more.
        Log().clear();
        world.AddPersistentEvent(PERSISTENT_EVENT_Q3_POISON_DISABLED);
        Tick();
        EXPECT_TRUE(Calls().empty()) << i;
    }
}

} // namespace
