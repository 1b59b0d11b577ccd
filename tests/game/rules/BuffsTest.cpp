// Buffs on a headless server world with the game's stats, health, brain,
// action-on-event and BUFFS classes: stacking, queueing, expiry, the
// effects of each kind, refusals, the buff word and the HUD commands.
#include "game/actions/ComponentActionOnEvent.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentBrain.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/Buff.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Indexes of the buffs the fixture adds to the game info, in order.
enum : std::uint16_t {
    // Each value must equal the position of the matching AddBuff call in SetUp. EXTRA_SHOTS must
    // stay last, because a test takes the number after it as an unknown definition.
    SLOW_DOWN,
    FREEZE,
    TAUNTED,
    TWO_SIDED,
    DAMAGE_UP,
    BURN,
    TAUNT_CHANCE,
    FRENZY,
    EVADE,
    CRIT_UP,
    HASTE,
    THORNY,
    HEAL_HITTER,
    INVULNERABLE,
    ARMOR,
    HEALING,
    EXTRA_SHOTS,
};

// A decoded logic command: its number and the raw payload, compared byte by byte in the HUD test.
struct SCommand {
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
};

// Adds the BUFFS component and its definitions to the damage test world. target carries the buffs,
// while first and second are two heroes that act as their sources, since stacking depends on who
// gave a buff.
class BuffsTest : public DamageTest::DamageWorld {
protected:
    static constexpr CVector3 kHere{50.0f, 0.0f, 50.0f};
    static constexpr std::uint8_t kOwnerSlot = 1;

    // Looks up the registered constructors while the fixture is being built, before SetUp hands
    // them to the scoped classes.
    BuffsTest()
        : buffsDef(GetComponentDefConstructor(COMPONENT_BUFFS)), buffsClass(GetComponentConstructor(COMPONENT_BUFFS))
    {
    }
    ~BuffsTest() override
    {
        // Runs after TearDown, so the classes stay registered while the world shuts down. They go
        // in the reverse order of their creation.
        buffsScoped.reset();
        buffsDefScoped.reset();
    }

    void SetUp() override
    {
        // The base class has to set up the world first, because the game info and the archetypes
        // below are reached through it.
        DamageWorld::SetUp();
        buffsDefScoped = std::make_unique<ComponentTest::CScopedDefClass>(COMPONENT_BUFFS, buffsDef);
        buffsScoped = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_BUFFS, buffsClass);
        CGameInfo& info = *world.GetArchetypeManager()->GetGameInfo();
        // The index of a buff is its position in this list, so the calls must keep the order of
        // the enum. Several definitions may share a type: SLOW_DOWN and HASTE are both
        // BUFF_TYPE_SPEED.
        info.AddBuff("SLOW_DOWN", BUFF_TYPE_SPEED);
        info.AddBuff("FREEZE", BUFF_TYPE_FREEZE);
        info.AddBuff("TAUNTED", BUFF_TYPE_TAUNT);
        info.AddBuff("TWO_SIDED", BUFF_TYPE_TWOSIDEDSHOOT);
        info.AddBuff("DAMAGE_UP", BUFF_TYPE_DAMAGE);
        info.AddBuff("BURN", BUFF_TYPE_DOT);
        info.AddBuff("TAUNT_CHANCE", BUFF_TYPE_TAUNT_CHANCE);
        info.AddBuff("FRENZY", BUFF_TYPE_TAVORAK);
        info.AddBuff("EVADE", BUFF_TYPE_EVADE);
        info.AddBuff("CRIT_UP", BUFF_TYPE_CRIT);
        info.AddBuff("HASTE", BUFF_TYPE_SPEED);
        info.AddBuff("THORNY", BUFF_TYPE_THORNS);
        info.AddBuff("HEAL_HITTER", BUFF_TYPE_HEAL_HITTER);
        info.AddBuff("INVULNERABLE", BUFF_TYPE_INVULNERABLE);
        info.AddBuff("ARMOR", BUFF_TYPE_ARMOR);
        info.AddBuff("HEALING", BUFF_TYPE_HEAL);
        info.AddBuff("EXTRA_SHOTS", BUFF_TYPE_EXTRAPROJECTILES);
        // Loaded after the buffs have been added, and each one has its base resolved before
        // anything is spawned from it.
        for (const char* file : {"BuffTarget", "QuietTarget", "FrenzyTarget", "TavorakExplosion"}) {
            CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(
                (std::string("Archetypes/Rules/") + file + ".def").c_str());
            ASSERT_NE(archetype, nullptr) << file;
            ASSERT_TRUE(archetype->ResolveBase()) << file;
        }
        target = Spawn("BUFF_TARGET", kHere);
        ASSERT_TRUE(target.IsValid());
        // Gives the target an owning player, whose slot is the one Commands reads.
        target.Get()->SetOwnerPlayerIndex(kOwnerSlot);
        first = Spawn("DMG_HERO", CVector3(kHere.x + 3, 0, kHere.z));
        second = Spawn("DMG_HERO", CVector3(kHere.x - 3, 0, kHere.z));
        // Throws away what spawning has sent, so a test sees only its own messages.
        DrainAll();
    }
    void TearDown() override
    {
        DamageWorld::TearDown();
    }

    // Dereferences without a check, so the target must be alive and have the component. The same
    // goes for Brain.
    CComponentBuffs& Buffs() { return *dynamic_cast<CComponentBuffs*>(target.Get()->GetComponent(COMPONENT_BUFFS)); }
    CComponentBrain& Brain() { return *dynamic_cast<CComponentBrain*>(target.Get()->GetComponent(COMPONENT_BRAIN)); }
    std::uint16_t Id(const CHandle<CEntity>& entity) const { return entity.Get()->GetId(); }
    // Puts a buff on target in the name of another entity. The source is passed as an id, so that
    // entity must still be valid at this point.
    CHandle<CBuff> Add(std::uint16_t definition, float duration, const CHandle<CEntity>& from,
                       const CParamMap& params = CParamMap())
    {
        return Buffs().AddBuff(Id(from), definition, duration, params);
    }
    // The one parameter that most kinds here read. Its meaning depends on the kind: a fraction for
    // speed and damage, points for crit chance and healing.
    static CParamMap Modifier(float value)
    {
        CParamMap params;
        params.SetFloat("MODIFIER", value);
        return params;
    }
    void Run(float seconds)
    {
        // Rounded to the nearest tick at 30 per second, so a float just below a whole number does
        // not lose one: 0.6 s gives 18 steps and 1.1 s gives 33. Only the target's buffs advance,
        // not the rest of the world.
        const int steps = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 0; i < steps; ++i)
            Buffs().Update(kTick);
    }
    // Every logic command the owner's slot was sent, drained.
    std::vector<SCommand> Commands()
    {
        std::vector<SCommand> out;
        SQueuedMessage queued;
        // Empties the queue of every reliable message and keeps just the logic commands, so a
        // second call returns only what was sent since.
        while (server->GetSlot(kOwnerSlot)->PopReliable(queued)) {
            const TestSupport::SRecordedMessage m = TestSupport::DecodeQueuedMessage(queued);
            if (m.Is(ENetMessage::LOGIC_COMMAND))
                out.push_back({m.commandId, m.commandPayload});
        }
        return out;
    }
    // Counts since the events were last cleared, so tests compare running totals or take the
    // difference from an earlier count.
    std::size_t Count(std::int32_t eventType) const { return EventsOf(target, eventType).size(); }

    FComponentDefConstructor buffsDef;
    FComponentConstructor buffsClass;
    std::unique_ptr<ComponentTest::CScopedDefClass> buffsDefScoped;
    std::unique_ptr<ComponentTest::CScopedComponentClass> buffsScoped;
    CHandle<CEntity> target;
    CHandle<CEntity> first;
    CHandle<CEntity> second;
};

TEST_F(BuffsTest, OneSourceRefreshesItsBuffAndTwoSourcesGiveTwo)
{
    const CHandle<CBuff> slow = Add(BURN, 2.0f, first);
    ASSERT_TRUE(slow.IsValid());
    // The longer time stays, whichever way round.
    EXPECT_EQ(Add(BURN, 1.0f, first), slow);
    // The shorter refresh returns the same buff and keeps the 2 s. The 5 s one below raises it.
    EXPECT_FLOAT_EQ(slow.Get()->GetRemaining(), 2.0f);
    EXPECT_EQ(Add(BURN, 5.0f, first), slow);
    EXPECT_FLOAT_EQ(slow.Get()->GetRemaining(), 5.0f);
    // Unlimited wins and is not undone by a timed refresh.
    EXPECT_EQ(Add(BURN, -1.0f, first), slow);
    EXPECT_EQ(Add(BURN, 9.0f, first), slow);
    // -1 stands for unlimited. Simply keeping the larger number would have turned it into 9.
    EXPECT_FLOAT_EQ(slow.Get()->GetRemaining(), -1.0f);

    const CHandle<CBuff> other = Add(BURN, 2.0f, second);
    ASSERT_TRUE(other.IsValid());
    EXPECT_NE(other, slow);
    // Damage over time does not queue: both burns are active side by side, each with its own
    // source.
    EXPECT_EQ(Buffs().GetBuffsByKind().at(BUFF_TYPE_DOT).size(), 2u);
    EXPECT_EQ(Buffs().GetBuffs().size(), 2u);
}

TEST_F(BuffsTest, ExclusiveKindsQueueAndHandOverOldestFirst)
{
    // Exclusion goes by type, not by definition. HASTE has to wait behind SLOW_DOWN even though
    // both come from the same hero, because both are speed buffs.
    const CHandle<CBuff> a = Add(SLOW_DOWN, 1.0f, first, Modifier(-0.5f));
    const CHandle<CBuff> b = Add(HASTE, 1.0f, first, Modifier(0.5f));
    const CHandle<CBuff> c = Add(SLOW_DOWN, 1.0f, second, Modifier(-0.25f));
    ASSERT_TRUE(a.IsValid() && b.IsValid() && c.IsValid());
    EXPECT_TRUE(a.Get()->IsActive());
    EXPECT_FALSE(b.Get()->IsActive());
    EXPECT_FALSE(c.Get()->IsActive());
    // GetBuffs lists the active buffs, so the two that wait are missing from it.
    EXPECT_EQ(Buffs().GetBuffs().size(), 1u);

    // Waiting buffs do not count down.
    Run(0.5f);
    EXPECT_FLOAT_EQ(b.Get()->GetRemaining(), 1.0f);
    // Removing the active buff starts the next one within the same call; no update is needed in
    // between.
    Buffs().RemoveBuff(a);
    EXPECT_FALSE(a.IsValid());
    ASSERT_TRUE(b.Get()->IsActive());
    EXPECT_FALSE(c.Get()->IsActive());
    // The base speed is 4, so the +0.5 of b gives 6. Had the -0.5 of a stayed, the result would be
    // 4 again.
    EXPECT_FLOAT_EQ(Stats(target)->GetStat(STAT_MOVEMENT_SPEED), 4.0f * 1.5f);

    // b runs out on its own and c takes over.
    Run(1.0f);
    // b lasted a full second from its own start, since none of its time was used up while it
    // waited.
    EXPECT_FALSE(b.IsValid());
    ASSERT_TRUE(c.IsValid());
    EXPECT_TRUE(c.Get()->IsActive());
    EXPECT_FLOAT_EQ(Stats(target)->GetStat(STAT_MOVEMENT_SPEED), 4.0f * 0.75f);
    Run(1.0f);
    EXPECT_FALSE(c.IsValid());
    EXPECT_FLOAT_EQ(Stats(target)->GetStat(STAT_MOVEMENT_SPEED), 4.0f);
    // The entry of a kind goes away with its last buff, so no empty lists are left behind.
    EXPECT_TRUE(Buffs().GetBuffsByKind().empty());
}

TEST_F(BuffsTest, SpecialStatesAreSentOnBothEdgesOnlyByActiveBuffs)
{
    const CHandle<CBuff> freeze = Add(FREEZE, 1.0f, first);
    // The event is sent from within AddBuff, without waiting for an update.
    EXPECT_EQ(Count(ENTITY_EVENT_CHANGE_SPECIAL_STATE), 1u);
    EXPECT_EQ(Brain().GetSpecialState()->GetState(), SPECIAL_STATE_STUNNED);
    // A second freeze waits and says nothing yet.
    const CHandle<CBuff> again = Add(FREEZE, 1.0f, second);
    EXPECT_EQ(Count(ENTITY_EVENT_CHANGE_SPECIAL_STATE), 1u);

    // The removal does both halves at once: it undoes the old freeze and starts the waiting one,
    // so each count rises by one.
    Buffs().RemoveBuff(freeze);
    // The first reverts, the one waiting starts.
    EXPECT_EQ(Count(ENTITY_EVENT_REVERT_SPECIAL_STATE), 1u);
    EXPECT_EQ(Count(ENTITY_EVENT_CHANGE_SPECIAL_STATE), 2u);
    Buffs().RemoveBuff(again);
    EXPECT_EQ(Count(ENTITY_EVENT_REVERT_SPECIAL_STATE), 2u);
    // The state returns to idle only when no freeze is left.
    EXPECT_EQ(Brain().GetSpecialState()->GetState(), SPECIAL_STATE_IDLE);

    // Kinds without a word send nothing.
    Buffs().RemoveBuff(Add(DAMAGE_UP, 1.0f, first, Modifier(1.0f)));
    // Both totals are still 2, so a damage buff coming and going added no event.
    EXPECT_EQ(Count(ENTITY_EVENT_CHANGE_SPECIAL_STATE), 2u);
    EXPECT_EQ(Count(ENTITY_EVENT_REVERT_SPECIAL_STATE), 2u);
}

TEST_F(BuffsTest, HandlesEmptyOnRemovalExpiryAndDeinitAndUnlimitedStays)
{
    const CHandle<CBuff> removed = Add(BURN, 5.0f, first);
    const CHandle<CBuff> expiring = Add(DAMAGE_UP, 0.5f, first, Modifier(1.0f));
    const CHandle<CBuff> unlimited = Add(CRIT_UP, -1.0f, first, Modifier(10.0f));
    // Of these two freezes the first is active at once and the second queues behind it, so Deinit
    // meets both situations.
    const CHandle<CBuff> waiting = Add(FREEZE, -1.0f, first);
    const CHandle<CBuff> queued = Add(FREEZE, -1.0f, second);
    Buffs().RemoveBuff(removed);
    EXPECT_FALSE(removed.IsValid());
    Buffs().RemoveBuff(removed); // empty: nothing
    Buffs().RemoveBuff(CHandle<CBuff>());

    // 18 ticks, just past the half second of the damage buff and well within the others.
    Run(0.6f);
    EXPECT_FALSE(expiring.IsValid());
    Run(30.0f);
    ASSERT_TRUE(unlimited.IsValid());
    // An unlimited buff is not counted down: after more than 30 s the value is still exactly -1.
    EXPECT_FLOAT_EQ(unlimited.Get()->GetRemaining(), -1.0f);

    // Taken before Deinit, so the check below measures what Deinit alone sends.
    const std::size_t reverts = Count(ENTITY_EVENT_REVERT_SPECIAL_STATE);
    Buffs().Deinit();
    EXPECT_FALSE(unlimited.IsValid());
    EXPECT_FALSE(waiting.IsValid());
    EXPECT_FALSE(queued.IsValid());
    EXPECT_TRUE(Buffs().GetBuffsByKind().empty());
    EXPECT_TRUE(Buffs().GetBuffs().empty());
    // Only the active freeze was undone; the waiting one never started.
    EXPECT_EQ(Count(ENTITY_EVENT_REVERT_SPECIAL_STATE), reverts + 1);
    // The +10 is gone and the base of 5 is back, so Deinit also undoes stat changes.
    EXPECT_FLOAT_EQ(Stats(target)->GetStat(STAT_CRIT_CHANCE), 5.0f);
}

TEST_F(BuffsTest, DestroyingTheEntityWithActiveBuffsLeavesNothingBehind)
{
    // Whatever order the entity's components go in, no effect reaches one
    // already gone.
    const std::vector<CHandle<CBuff>> given = {
        Add(DAMAGE_UP, -1.0f, first, Modifier(1.0f)), Add(FREEZE, -1.0f, first), Add(TAUNTED, -1.0f, first),
        Add(TAUNT_CHANCE, -1.0f, first, Modifier(5.0f)), Add(BURN, -1.0f, first)};
    // All five must really be in place, otherwise the destruction below would prove nothing.
    // Between them they reach into the stats, the brain and the action-on-event component.
    for (const CHandle<CBuff>& buff : given)
        ASSERT_TRUE(buff.IsValid());
    Entities().DestroyEntityByHandle(target, false, false);
    Tick();
    ASSERT_FALSE(target.IsValid());
    for (const CHandle<CBuff>& buff : given)
        EXPECT_FALSE(buff.IsValid());
}

TEST_F(BuffsTest, TauntSetsTheSourceAsFoeAndTwoSidedShootSwitches)
{
    // The foe is the entity that gave the buff, taken from the source id.
    const CHandle<CBuff> taunt = Add(TAUNTED, -1.0f, first);
    EXPECT_EQ(Brain().GetFoe(), first);
    Buffs().RemoveBuff(taunt);
    EXPECT_FALSE(Brain().GetFoe().IsValid());

    // A taunter that dies leaves no foe, and its buff clears cleanly.
    const CHandle<CBuff> again = Add(TAUNTED, -1.0f, second);
    // Destroys the source while its taunt is still running, so the buff has to cope with a source
    // that is gone.
    Entities().DestroyEntityByHandle(second, false, false);
    Tick();
    ASSERT_FALSE(second.IsValid());
    EXPECT_FALSE(Brain().GetFoe().IsValid());
    // The buff outlives its source and only its source handle becomes empty. Code that undoes a
    // buff must therefore check the source before using it.
    ASSERT_TRUE(again.IsValid());
    EXPECT_FALSE(again.Get()->GetSource().IsValid());
    Buffs().RemoveBuff(again);

    const CHandle<CBuff> twoSided = Add(TWO_SIDED, 1.0f, first);
    EXPECT_TRUE(Brain().IsTwoSidedShooting());
    Run(1.1f);
    EXPECT_FALSE(twoSided.IsValid());
    EXPECT_FALSE(Brain().IsTwoSidedShooting());
}

TEST_F(BuffsTest, TwoBuffsOnOneStatAreTwoModifiersRemovedExactly)
{
    // Applied one after the other the two would give 2 * 1.5 = 3 times the damage. They are summed
    // first, so the factor is 1 + 1 + 0.5 = 2.5.
    CComponentStats& stats = *Stats(target);
    const float damage = stats.GetStat(STAT_DAMAGE);
    const CHandle<CBuff> a = Add(DAMAGE_UP, -1.0f, first, Modifier(1.0f));
    const CHandle<CBuff> b = Add(DAMAGE_UP, -1.0f, second, Modifier(0.5f));
    // Each buff marks its modifier with an owner of its own. With a shared owner, removing one
    // buff would take the other's modifier along.
    ASSERT_NE(a.Get()->GetModifierOwner(), b.Get()->GetModifierOwner());
    // One MULTIPLY group: times one plus the sum of the fractions.
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_DAMAGE), std::ceil(damage * 2.5f));
    Buffs().RemoveBuff(a);
    // The 0.5 of b remains, which gives 1.5. Results are rounded up to whole points.
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_DAMAGE), std::ceil(damage * 1.5f));
    Buffs().RemoveBuff(b);
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_DAMAGE), damage);

    // ADD kinds.
    const CHandle<CBuff> crit = Add(CRIT_UP, 1.0f, first, Modifier(20.0f));
    // Crit chance is added, not multiplied: 5 + 20 = 25.
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_CRIT_CHANCE), 25.0f);
    Run(1.1f);
    EXPECT_FALSE(crit.IsValid());
    EXPECT_FLOAT_EQ(stats.GetStat(STAT_CRIT_CHANCE), 5.0f);
}

TEST_F(BuffsTest, DamageOverTimeTicksEveryIntervalWithTheSourceAsAttacker)
{
    CParamMap params;
    params.SetFloat("DAMAGE", 7.0f);
    params.SetFloat("DAMAGE_TIME", 1.0f);
    const std::uint32_t before = Health(target)->GetHealth();
    // Ticks fall at 1, 2 and 3 s, so 3 * 7 = 21. The last one is due in the same moment as the
    // expiry and must still be dealt.
    const CHandle<CBuff> burn = Add(BURN, 3.0f, first, params);
    Run(3.0f);
    EXPECT_FALSE(burn.IsValid());
    EXPECT_EQ(Health(target)->GetHealth(), before - 21u);
    const std::vector<DamageTest::SSeenEvent> hits = EventsOf(target, ENTITY_EVENT_BEING_DAMAGED);
    ASSERT_FALSE(hits.empty());
    // The damage counts as the hero's, not as the target's own.
    EXPECT_EQ(hits.front().source, Id(first));
}

TEST_F(BuffsTest, DamageTimeAtOrBelowZeroIsAtLeastATenthOfASecond)
{
    for (const float time : {0.0f, -1.0f, 0.05f}) {
        CParamMap params;
        params.SetFloat("DAMAGE", 1.0f);
        params.SetFloat("DAMAGE_TIME", time);
        // Has to run out within its own pass. If it were still there, the next Add from the same
        // hero would return the old buff.
        const CHandle<CBuff> burn = Add(BURN, 1.0f, first, params);
        ASSERT_TRUE(burn.IsValid());
        const auto* dot = dynamic_cast<const CBuffDamageOverTime*>(burn.Get());
        ASSERT_NE(dot, nullptr);
        // All three times, even the positive 0.05, are raised to the minimum. Without it, 0 would
        // deal damage on each of the 30 ticks in a second.
        EXPECT_FLOAT_EQ(dot->GetInterval(), CBuffDamageOverTime::kMinInterval) << time;
        // Taken anew in each pass, because the health lost to the earlier burns is not restored.
        const std::uint32_t before = Health(target)->GetHealth();
        Run(1.0f);
        // Ten ticks in the second, not thirty.
        EXPECT_EQ(before - Health(target)->GetHealth(), 10u) << time;
    }
}

TEST_F(BuffsTest, TauntChanceAddsToTheEventChanceAndTakesItBack)
{
    auto* actions = dynamic_cast<CComponentActionOnEvent*>(target.Get()->GetComponent(COMPONENT_ACTION_ON_EVENT));
    ASSERT_NE(actions, nullptr);
    const CHandle<CBuff> a = Add(TAUNT_CHANCE, -1.0f, first, Modifier(30.0f));
    const CHandle<CBuff> b = Add(TAUNT_CHANCE, -1.0f, second, Modifier(15.0f));
    // The two buffs add up, 30 + 15, on the chance of one action of one event.
    EXPECT_FLOAT_EQ(actions->GetEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT"), 45.0f);
    Buffs().RemoveBuff(a);
    Buffs().RemoveBuff(b);
    // Back to exactly 0, so each buff took away what it had added.
    EXPECT_FLOAT_EQ(actions->GetEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT"), 0.0f);
}

TEST_F(BuffsTest, FrenzyBuffSwitchesTheFrenzyOn)
{
    // A separate entity, because the frenzy component is looked up on this archetype. The helpers
    // Add and Run work on target alone, so these two tests use the component directly.
    const CHandle<CEntity> frenzied = Spawn("BUFF_FRENZY_TARGET", kHere);
    ASSERT_TRUE(frenzied.IsValid());
    auto* buffs = dynamic_cast<CComponentBuffs*>(frenzied.Get()->GetComponent(COMPONENT_BUFFS));
    ASSERT_NE(buffs, nullptr);
    auto* frenzy = dynamic_cast<CComponentTavorak*>(frenzied.Get()->GetComponent(COMPONENT_TAVORAK));
    ASSERT_NE(frenzy, nullptr);
    ASSERT_FALSE(frenzy->IsActive());
    ASSERT_TRUE(buffs->AddBuff(Id(first), FRENZY, 2.0f, CParamMap()).IsValid());
    EXPECT_TRUE(frenzy->IsActive());
}

TEST_F(BuffsTest, TheFrenzyEndsWithItsBuff)
{
    const CHandle<CEntity> frenzied = Spawn("BUFF_FRENZY_TARGET", kHere);
    ASSERT_TRUE(frenzied.IsValid());
    auto* buffs = dynamic_cast<CComponentBuffs*>(frenzied.Get()->GetComponent(COMPONENT_BUFFS));
    auto* frenzy = dynamic_cast<CComponentTavorak*>(frenzied.Get()->GetComponent(COMPONENT_TAVORAK));
    ASSERT_TRUE(buffs != nullptr && frenzy != nullptr);
    const CHandle<CBuff> timed = buffs->AddBuff(Id(first), FRENZY, 1.0f, CParamMap());
    ASSERT_TRUE(frenzy->IsActive());
    // 40 ticks are about 1.3 s, enough for the 1 s buff to end.
    for (int i = 0; i < 40; ++i)
        buffs->Update(kTick);
    EXPECT_FALSE(timed.IsValid());
    EXPECT_FALSE(frenzy->IsActive());
    // An unlimited buff does not expire, so here the frenzy has to end through the removal itself.
    buffs->RemoveBuff(buffs->AddBuff(Id(first), FRENZY, -1.0f, CParamMap()));
    EXPECT_FALSE(frenzy->IsActive());
}

// Each kind as the one hit, the hitter or the shooter sees it, while the
// buff runs and once it is removed.
TEST_F(BuffsTest, EachKindHasItsEffectOnlyWhileActive)
{
    // What the target loses from a plain hit of 10 by the first hero.
    const auto lost = [&] {
        // Filled up before each hit, so the loss is measured from 100 no matter what an earlier
        // case took.
        Health(target)->SetHealth(100.0f);
        Hit(target, first, 10, Certain());
        return 100u - Health(target)->GetHealth();
    };
    // What the first hero loses (thorns) or gains (heal hitter) hitting it.
    const auto hitterChange = [&] {
        // Halfway up, so both a loss and a gain can show. The health is cast to int before the
        // subtraction because an unsigned value would wrap when it falls below 50.
        Health(first)->SetHealth(50.0f);
        Hit(target, first, 10, Certain());
        return static_cast<int>(Health(first)->GetHealth()) - 50;
    };
    struct SCase {
        const char* name;
        std::uint16_t definition;
        float modifier;
        // A function and not a value, since the same probe has to run once with the buff and once
        // after its removal.
        std::function<int()> seen;
        int whileActive;
        int afterwards;
    };
    // Thorns return the full 10 of the hit. Healing the hitter gives 0.25, rounded up to 1. Armour
    // of 40 lets 6 of the 10 through.
    const SCase cases[] = {
        {"thorns hurt the hitter", THORNY, 0.0f, hitterChange, -10, 0},
        // HEALTH 100 × 0.25 % rounded up.
        {"heal hitter heals the hitter", HEAL_HITTER, 0.0f, hitterChange, 1, 0},
        {"invulnerable takes nothing", INVULNERABLE, 0.0f, lost, 0, 10},
        {"evading takes nothing", EVADE, 0.0f, lost, 0, 10},
        {"armour takes its points off", ARMOR, 40.0f, lost, 6, 10},
        {"extra projectiles", EXTRA_SHOTS, 2.0f, [&] { return static_cast<int>(Brain().GetExtraProjectiles()); }, 2,
         0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Given by the second hero while the first one hits, so thorns and healing that went to
        // the source instead of the hitter would fail.
        const CHandle<CBuff> buff = Add(c.definition, -1.0f, second, Modifier(c.modifier));
        ASSERT_TRUE(buff.IsValid());
        EXPECT_EQ(c.seen(), c.whileActive);
        Buffs().RemoveBuff(buff);
        EXPECT_EQ(c.seen(), c.afterwards);
    }
}

TEST_F(BuffsTest, InvulnerableAndEvadeHoldGodModeUntilTheLastEnds)
{
    const CHandle<CBuff> invulnerable = Add(INVULNERABLE, -1.0f, first);
    const CHandle<CBuff> evade = Add(EVADE, -1.0f, first);
    // Both kinds hold the same god mode. If each simply switched it off at its end, this removal
    // would leave the target open to damage while it still evades.
    Buffs().RemoveBuff(invulnerable);
    EXPECT_TRUE(Health(target)->IsGodMode());
    Buffs().RemoveBuff(evade);
    EXPECT_FALSE(Health(target)->IsGodMode());
}

TEST_F(BuffsTest, HealingHealsAtOnceAndEverySecondThroughTheHealingRules)
{
    Health(target)->SetHealth(50.0f);
    const CHandle<CBuff> healing = Add(HEALING, 2.5f, first, Modifier(5.0f));
    // 50 + 5 within AddBuff, before any time has passed.
    EXPECT_EQ(Health(target)->GetHealth(), 55u);
    Run(1.0f);
    EXPECT_EQ(Health(target)->GetHealth(), 60u);
    Run(1.0f);
    EXPECT_EQ(Health(target)->GetHealth(), 65u);
    // The next heal would be due at 3 s, but the buff ends at 2.5 s, so the health stays at 65.
    Run(1.0f);
    EXPECT_FALSE(healing.IsValid());
    EXPECT_EQ(Health(target)->GetHealth(), 65u);
    // No healing means none.
    Health(target)->SetNoHealing(true);
    Add(HEALING, 2.5f, first, Modifier(5.0f));
    Run(1.0f);
    // Neither the heal at the start nor the one after a second gets through.
    EXPECT_EQ(Health(target)->GetHealth(), 65u);
    Health(target)->SetNoHealing(false);
}

TEST_F(BuffsTest, RefusedForUnknownDefinitionsDeadEntitiesAndWhenOff)
{
    // One past the last index that SetUp has added.
    EXPECT_FALSE(Add(EXTRA_SHOTS + 1, 1.0f, first).IsValid());
    // A record the game info does not hold, even with a known index.
    const SBuffInfo foreign{"SLOW_DOWN", SLOW_DOWN, BUFF_TYPE_SPEED};
    // The fields match a real definition, but the record lives outside the game info, so it is
    // refused by identity and not by content.
    EXPECT_FALSE(Buffs().AddBuff(&foreign, 1.0f, Id(first)).IsValid());
    EXPECT_FALSE(Buffs().AddBuff(nullptr, 1.0f, Id(first)).IsValid());
    const SBuffInfo* known = world.GetArchetypeManager()->GetGameInfo()->FindBuffDef("SLOW_DOWN");
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->index, SLOW_DOWN);
    // The counterpart to the refusals above: the record found in the game info itself is accepted.
    EXPECT_TRUE(Buffs().AddBuff(known, 1.0f, Id(first), Modifier(0.1f)).IsValid());

    Buffs().SetEnabled(false);
    EXPECT_FALSE(Add(BURN, 1.0f, first).IsValid());
    Buffs().SetEnabled(true);
    // A target with no health left counts as dead and takes no new buffs, even with the component
    // enabled.
    Health(target)->SetHealth(0.0f);
    ASSERT_TRUE(Health(target)->IsDead());
    EXPECT_FALSE(Add(BURN, 1.0f, first).IsValid());
}

TEST_F(BuffsTest, TheBuffWordHasABitPerActiveDefinitionBelowThirtyTwo)
{
    Add(BURN, -1.0f, first);
    Add(FREEZE, -1.0f, first);
    Add(FREEZE, -1.0f, second); // waiting: the same bit
    SNetEntityState state;
    Buffs().WriteSnapshot(state);
    // BURN is 5 and FREEZE is 1, so the word is 32 + 2 = 34. Two freezes still set one bit.
    EXPECT_EQ(state.*SnapshotLayout::kBuff, (1u << BURN) | (1u << FREEZE));

    // Definition 40 is active but has no bit.
    CGameInfo& info = *world.GetArchetypeManager()->GetGameInfo();
    // Adds definitions until there are 41, so that index 40 exists.
    while (info.GetBuffCount() <= 40)
        info.AddBuff("FILLER_" + std::to_string(info.GetBuffCount()), BUFF_TYPE_HEAL);
    ASSERT_TRUE(Add(40, -1.0f, first).IsValid());
    // Shifting a 32-bit value by 40 is undefined in C++, so indexes from 32 up have to be left out
    // of the word instead of being shifted.
    Buffs().WriteSnapshot(state);
    EXPECT_EQ(state.*SnapshotLayout::kBuff, (1u << BURN) | (1u << FREEZE));
}

TEST_F(BuffsTest, TheOwnersHudHearsOfAddsRefreshesAndRemovals)
{
    const std::uint16_t id = Id(target);
    const CHandle<CBuff> burn = Add(BURN, 3.0f, first);
    Add(BURN, 4.5f, first);
    const CHandle<CBuff> freeze = Add(FREEZE, -1.0f, first);
    Buffs().RemoveBuff(burn);
    // Keys are numbered per component in the order of the buffs, starting at 0. The refresh reused
    // the burn and took no key, so the freeze gets 1.
    const std::uint16_t burnKey = 0;
    const std::uint16_t freezeKey = 1;
    ASSERT_EQ(freeze.Get()->GetKey(), freezeKey);

    const std::vector<SCommand> sent = Commands();
    // Added, refreshed, added, removed, in the order of the calls above.
    ASSERT_EQ(sent.size(), 4u);
    // Numbers are sent with the low byte first.
    const auto lo = [](std::uint16_t v) { return std::uint8_t(v & 0xFF); };
    const auto hi = [](std::uint16_t v) { return std::uint8_t(v >> 8); };
    EXPECT_EQ(sent[0].id, CComponentBuffs::kCommandAdded);
    // Entity id and key take two bytes each, then definition and time take four each. The time is
    // in tenths of a second: 3.0 s is sent as 30.
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{lo(id), hi(id), lo(burnKey), hi(burnKey), BURN, 0, 0, 0, 30,
                                                        0, 0, 0}));
    EXPECT_EQ(sent[1].id, CComponentBuffs::kCommandRefreshed);
    // The same layout with 0 in place of the definition; the key tells which buff is meant. 4.5 s
    // becomes 45.
    EXPECT_EQ(sent[1].bytes,
              (std::vector<std::uint8_t>{lo(id), hi(id), lo(burnKey), hi(burnKey), 0, 0, 0, 0, 45, 0, 0, 0}));
    EXPECT_EQ(sent[2].id, CComponentBuffs::kCommandAdded);
    // An unlimited buff is sent as -1, four bytes of 0xFF. It is not scaled to tenths, which would
    // give -10.
    EXPECT_EQ(sent[2].bytes, (std::vector<std::uint8_t>{lo(id), hi(id), lo(freezeKey), hi(freezeKey), FREEZE, 0, 0,
                                                        0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(sent[3].id, CComponentBuffs::kCommandRemoved);
    // Removal needs no more than the entity and the key.
    EXPECT_EQ(sent[3].bytes, (std::vector<std::uint8_t>{lo(id), hi(id), lo(burnKey), hi(burnKey)}));

    // Without NOTIFY_CLIENT_GUI the HUD hears nothing.
    const CHandle<CEntity> quiet = Spawn("BUFF_QUIET_TARGET", kHere);
    ASSERT_TRUE(quiet.IsValid());
    // Has the same owner slot as the target, so the silence below is due to the archetype and not
    // to a missing player.
    quiet.Get()->SetOwnerPlayerIndex(kOwnerSlot);
    auto* buffs = dynamic_cast<CComponentBuffs*>(quiet.Get()->GetComponent(COMPONENT_BUFFS));
    ASSERT_NE(buffs, nullptr);
    buffs->RemoveBuff(buffs->AddBuff(Id(first), BURN, 1.0f, CParamMap()));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(BuffsTest, EvadingGivesAndTakesTheEvadeBuff)
{
    CEntity& entity = *target.Get();
    // The entity adds the buff to itself and keeps the handle, which is how it can take the same
    // buff away later.
    entity.SetEvading(true);
    const CHandle<CBuff> evade = entity.GetEvadeBuff();
    ASSERT_TRUE(evade.IsValid());
    EXPECT_EQ(evade.Get()->GetKind(), BUFF_TYPE_EVADE);
    EXPECT_EQ(evade.Get()->GetDefinition(), EVADE);
    // Unlimited, because evading ends with SetEvading(false) and not after a fixed time.
    EXPECT_FLOAT_EQ(evade.Get()->GetRemaining(), -1.0f);
    entity.SetEvading(false);
    EXPECT_FALSE(evade.IsValid());
}

} // namespace
