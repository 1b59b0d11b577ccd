/*
 * Exercises the way a hit turns into lost health, and the other things that change health:
 * healing, regeneration, berserker, locks and immunities. Most tests spawn a victim with chosen
 * stats, send a hit through Hit with options that switch the random rolls off, and compare the
 * remaining health with the recorded entity events and the damage messages queued for each slot.
 * Timers move only when a test calls Update, so each waiting time is passed explicitly. Unless a
 * test changes HEALTH, a DMG_VICTIM starts with 130 and a hero with 100, and the expected numbers
 * build on that. The arena fixture repeats the setup in deathmatch mode.
 */
#include "tests/game/components/TakeDamageTestUtil.h"

#include "game/components/ComponentDefFactory.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/CollisionGroup.h"
#include "tests/game/components/ComponentSetTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace DamageTest;

namespace {

// Builds the expected message by hand: id and shown amount in two bytes each, then the flags in
// four, all with the low byte first. An id of 0x0102 becomes 02 01, and the flag 0x10 becomes 10
// 00 00 00.
std::vector<std::uint8_t> DamageBytes(std::uint16_t id, std::uint16_t shown, std::uint32_t flags)
{
    return {static_cast<std::uint8_t>(id & 0xFF),   static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(shown & 0xFF), static_cast<std::uint8_t>(shown >> 8),
            static_cast<std::uint8_t>(flags),        static_cast<std::uint8_t>(flags >> 8),
            static_cast<std::uint8_t>(flags >> 16),  static_cast<std::uint8_t>(flags >> 24)};
}

std::size_t CountNamed(CEntityManager& entities, const std::string& name)
{
    std::size_t count = 0;
    // Walks every possible 16-bit id. The counter has 32 bits because a 16-bit one would wrap
    // around and never end the loop.
    for (std::uint32_t id = 0; id < 0x10000; ++id) {
        const CEntity* entity = entities.GetEntityById(static_cast<std::uint16_t>(id)).Get();
        // Entities waiting for their destruction can still be found, so they are skipped to count
        // only the living.
        if (entity != nullptr && entity->GetName() == name && !entities.IsPendingDestruction(entity->GetId()))
            ++count;
    }
    return count;
}

} // namespace

class TakeDamageTest : public DamageWorld {
protected:
    // The damage messages queued on the second channel of a slot.
    std::vector<std::vector<std::uint8_t>> DamageMessages(int slot)
    {
        // Filters by message type and by command id, because the channel may carry other commands
        // as well.
        std::vector<std::vector<std::uint8_t>> out;
        for (const TestSupport::SRecordedMessage& m : Channel2(slot)) {
            if (m.Is(ENetMessage::LOGIC_COMMAND_2) && m.commandId == SDamageMessage::kCommand)
                out.push_back(m.commandPayload);
        }
        return out;
    }
};

TEST_F(TakeDamageTest, AmountsGoThroughPercentCriticalAndModifier)
{
    // One row is one hit: stats for both sides, the raw amount and two options go in; the health
    // lost and whether a critical was reported come out.
    struct SCase {
        const char* name;
        std::vector<std::pair<const char*, float>> attackerStats;
        std::vector<std::pair<const char*, float>> victimStats;
        std::uint32_t amount;
        bool percent;
        bool noCritical;
        std::uint32_t lost;
        bool critical;
    };
    // Chances of 100 and 0 make the critical roll certain either way. Half values round up: 5 at
    // 150 % is 7.5 and costs 8, 3 at 150 % is 4.5 and costs 5. In the combined row 7 doubles to 14
    // and the modifier halves it to 7 again. A percentage is taken of HEALTH, so 50 of 130 costs
    // 65.
    const SCase cases[] = {
        {"percent of HEALTH", {}, {}, 50, true, true, 65, false},
        {"critical rounds 7.5 up", {{"CRIT_CHANCE", 100}, {"CRIT_DAMAGE", 150}}, {}, 5, false, false, 8, true},
        {"critical rounds 4.5 up", {{"CRIT_CHANCE", 100}, {"CRIT_DAMAGE", 150}}, {}, 3, false, false, 5, true},
        {"no critical chance", {{"CRIT_CHANCE", 0}, {"CRIT_DAMAGE", 150}}, {}, 5, false, false, 5, false},
        {"the no-critical option", {{"CRIT_CHANCE", 100}, {"CRIT_DAMAGE", 150}}, {}, 5, false, true, 5, false},
        {"modifier halves", {}, {{"DAMAGE_MODIFIER", 50}}, 10, false, true, 5, false},
        {"modifier rounds half up", {}, {{"DAMAGE_MODIFIER", 150}}, 3, false, true, 5, false},
        {"critical before modifier", {{"CRIT_CHANCE", 100}, {"CRIT_DAMAGE", 200}}, {{"DAMAGE_MODIFIER", 50}}, 7, false,
         false, 7, true},
        {"never more than the health", {}, {}, 500, false, true, 130, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are spawned anew for each row, so that neither lost health nor waiting times
        // carry over.
        const CHandle<CEntity> attacker = Spawn("DMG_TOUCH", {0.0f, 0.0f, 5.0f}, c.attackerStats);
        const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, c.victimStats);
        ASSERT_NE(Health(victim), nullptr);
        SDamageOptions options;
        options.percentDamage = c.percent;
        options.noCritical = c.noCritical;
        options.noBlock = true;
        SeenEvents().clear();
        Hit(victim, attacker, c.amount, options);
        // In the last row the victim dies, but it can still be read because no tick has removed
        // it.
        EXPECT_EQ(130u - Health(victim)->GetHealth(), c.lost);
        EXPECT_EQ(EventsOf(victim, ENTITY_EVENT_CRIT_RECEIVED).size(), c.critical ? 1u : 0u);
        EXPECT_EQ(EventsOf(attacker, ENTITY_EVENT_CRIT_DONE).size(), c.critical ? 1u : 0u);
        const std::vector<SSeenEvent> hurt = EventsOf(victim, ENTITY_EVENT_BEING_DAMAGED);
        ASSERT_EQ(hurt.size(), 1u);
        // The event carries the health really lost, not the raw amount: a hit of 500 reports 130.
        EXPECT_EQ(hurt[0].value, static_cast<std::int32_t>(c.lost));
        EXPECT_EQ(hurt[0].source, attacker.Get()->GetId());
    }
}

TEST_F(TakeDamageTest, AFrontalShieldStopsTheHitButStillTellsThePlayer)
{
    const CHandle<CEntity> hero = Hero(1, {0.0f, 0.0f, 3.0f});
    const CHandle<CEntity> behind = Hero(2, {0.0f, 0.0f, -3.0f});
    const CHandle<CEntity> shielded = Victim("DMG_SHIELDED");
    shielded.Get()->SetYawImmediate(0.0f); // facing +z
    // Removes the messages of the spawns, so that the exact comparisons below see only the hits.
    DrainAll();

    Hit(shielded, hero, 10, Certain());
    EXPECT_EQ(Health(shielded)->GetHealth(), 130u);
    EXPECT_TRUE(EventsOf(shielded, ENTITY_EVENT_BEING_DAMAGED).empty());
    // The player is still shown the full 10, and the flag 0x10 marks the hit as stopped.
    EXPECT_EQ(DamageMessages(1),
              (std::vector<std::vector<std::uint8_t>>{DamageBytes(shielded.Get()->GetId(), 10, 0x10)}));
    // No hurt flash either.
    EXPECT_LT(Health(shielded)->GetHitEffectTimer(), 0.0f);

    // From behind, and with the shield ignored, the hit lands.
    Hit(shielded, behind, 10, Certain());
    EXPECT_EQ(Health(shielded)->GetHealth(), 120u);
    EXPECT_EQ(DamageMessages(2), (std::vector<std::vector<std::uint8_t>>{DamageBytes(shielded.Get()->GetId(), 10, 0)}));
    SDamageOptions through = Certain();
    through.ignoreShield = true;
    Hit(shielded, hero, 10, through);
    // The same hit from the same place as the first one; only the ignoreShield option lets it
    // through.
    EXPECT_EQ(Health(shielded)->GetHealth(), 110u);

    // A projectile counts from where it flies: sideways placed, coming head on.
    const CHandle<CEntity> bolt = Spawn("DMG_BOLT", {3.0f, 0.0f, 0.0f});
    // The bolt sits at the side, at x = 3, but flies towards -z, as something coming from the
    // front would. Judged by its place it would count as a side hit, so the health staying at 110
    // shows that the direction of flight decides.
    bolt.Get()->SetVelocity({0.0f, 0.0f, -5.0f});
    Hit(shielded, bolt, 10, Certain());
    EXPECT_EQ(Health(shielded)->GetHealth(), 110u);
}

TEST_F(TakeDamageTest, ABlockCostsNoHealthAndSendsNoHurtEvent)
{
    const CHandle<CEntity> hero = Hero(0, {0.0f, 0.0f, 3.0f});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"BLOCK_CHANCE", 100}});
    DrainAll();
    // Leaves the block roll on, unlike the options from Certain; only the critical is switched off
    // so that the amount stays 12.
    SDamageOptions options;
    options.noCritical = true;
    Hit(victim, hero, 12, options);
    EXPECT_EQ(Health(victim)->GetHealth(), 130u);
    EXPECT_TRUE(EventsOf(victim, ENTITY_EVENT_BEING_DAMAGED).empty());
    // A block is reported just like a shielded hit: the amount in full with the flag 0x10.
    EXPECT_EQ(DamageMessages(0), (std::vector<std::vector<std::uint8_t>>{DamageBytes(victim.Get()->GetId(), 12, 0x10)}));
    // The no-block option lets it through.
    options.noBlock = true;
    Hit(victim, hero, 12, options);
    EXPECT_EQ(Health(victim)->GetHealth(), 118u);
}

TEST_F(TakeDamageTest, GodModeStopsTheHitButNotTheThorns)
{
    // Given a health of its own, so that the damage returned by the thorns can be measured.
    const CHandle<CEntity> attacker = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f}, {{"HEALTH", 50.0f}});
    const CHandle<CEntity> god = Victim("DMG_SPAWNER");
    CComponentTakeDamage* health = Health(god);
    health->SetGodMode(true);
    health->SetThorns(true);
    Hit(god, attacker, 10, Certain());
    EXPECT_EQ(health->GetHealth(), 130u);
    // The thorns send the 10 back, 50 - 10 = 40, although the hit itself cost the victim nothing.
    EXPECT_EQ(Health(attacker)->GetHealth(), 40u);
    // God mode ends before the spawn on damage.
    EXPECT_EQ(CountNamed(Entities(), "PLAYER_DEAD_FX"), 0u);

    SDamageOptions pierce = Certain();
    // This hit passes god mode, so it costs health and also reaches the spawn on damage that was
    // skipped before.
    pierce.pierceGodMode = true;
    pierce.noThorns = true;
    Hit(god, attacker, 10, pierce);
    EXPECT_EQ(health->GetHealth(), 120u);
    // Unchanged since the first hit, because noThorns was set.
    EXPECT_EQ(Health(attacker)->GetHealth(), 40u);
    EXPECT_EQ(CountNamed(Entities(), "PLAYER_DEAD_FX"), 1u);

    // A definition's GOD_MODE starts it on.
    const CHandle<CEntity> born = Victim("DMG_GOD");
    EXPECT_TRUE(Health(born)->IsGodMode());
    Hit(born, attacker, 10, Certain());
    EXPECT_EQ(Health(born)->GetHealth(), 130u);
}

TEST_F(TakeDamageTest, SpawnOnDamageWaitsASecondForTheSameAttackerOnly)
{
    const CHandle<CEntity> first = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
    const CHandle<CEntity> second = Spawn("DMG_TOUCH", {0.0f, 0.0f, -3.0f});
    const CHandle<CEntity> victim = Victim("DMG_SPAWNER");
    Hit(victim, first, 1, Certain());
    // A repeated hit inside the second still costs health but spawns nothing.
    Hit(victim, first, 1, Certain());
    EXPECT_EQ(CountNamed(Entities(), "PLAYER_DEAD_FX"), 1u);
    // The waiting time belongs to an attacker, not to the victim: a new attacker spawns the effect
    // at once.
    Hit(victim, second, 1, Certain());
    EXPECT_EQ(CountNamed(Entities(), "PLAYER_DEAD_FX"), 2u);
    Hit(victim, second, 1, Certain());
    EXPECT_EQ(CountNamed(Entities(), "PLAYER_DEAD_FX"), 2u);
    // Lets the whole second pass, after which the same attacker counts as new.
    Health(victim)->Update(1.0f);
    Hit(victim, second, 1, Certain());
    EXPECT_EQ(CountNamed(Entities(), "PLAYER_DEAD_FX"), 3u);
}

TEST_F(TakeDamageTest, OwnShotsAreIgnoredThroughTheWholeParentChain)
{
    const CHandle<CEntity> owner = Victim("DMG_SELF_IGNORING");
    const CHandle<CEntity> stranger = Spawn("DMG_TOUCH", {5.0f, 0.0f, 0.0f});
    // Builds three cases through the last argument: a shot of the owner, a splinter whose parent
    // is that shot, and a shot of a stranger. The splinter reaches the owner only over two links,
    // so looking at the direct parent would not be enough.
    const CHandle<CEntity> shot = Spawn("DMG_BOLT", {1.0f, 0.0f, 0.0f}, {}, owner);
    const CHandle<CEntity> splinter = Spawn("DMG_BOLT", {1.0f, 0.0f, 0.0f}, {}, shot);
    const CHandle<CEntity> foreign = Spawn("DMG_BOLT", {1.0f, 0.0f, 0.0f}, {}, stranger);
    Hit(owner, shot, 10, Certain());
    Hit(owner, splinter, 10, Certain());
    EXPECT_EQ(Health(owner)->GetHealth(), 130u);
    Hit(owner, foreign, 10, Certain());
    // The first two hits were refused, so just the foreign one counts: 130 - 10 = 120.
    EXPECT_EQ(Health(owner)->GetHealth(), 120u);
    // The stranger is the one remembered.
    ASSERT_EQ(Health(owner)->GetRecentAttackers().size(), 1u);
    // The list holds the stranger and not its bolt, so a projectile is remembered under the one
    // who fired it.
    EXPECT_EQ(Health(owner)->GetRecentAttackers()[0].attacker, stranger);

    // Without the key the same shot hurts its owner.
    const CHandle<CEntity> plain = Victim("DMG_VICTIM");
    const CHandle<CEntity> own = Spawn("DMG_BOLT", {1.0f, 0.0f, 0.0f}, {}, plain);
    Hit(plain, own, 10, Certain());
    EXPECT_EQ(Health(plain)->GetHealth(), 120u);
}

TEST_F(TakeDamageTest, APartPassesItsDamageToItsParent)
{
    const CHandle<CEntity> attacker = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
    const CHandle<CEntity> body = Victim("DMG_VICTIM");
    // The last argument makes the body the parent of the part, which is where the damage goes.
    const CHandle<CEntity> part = Victim("DMG_PART", {}, {}, body);
    Hit(part, attacker, 10, Certain());
    // The part passes the damage on in place of losing health itself, so it is not counted twice.
    EXPECT_EQ(Health(part)->GetHealth(), 130u);
    EXPECT_EQ(Health(body)->GetHealth(), 120u);
    // The hit reaches the parent as a contact: the dealer waits before it
    // hurts the parent again.
    SDamageOptions percent = Certain();
    percent.percentDamage = true;
    // Comes without any time passing since the first hit, so the dealer is still waiting and the
    // body keeps its 120.
    Hit(part, attacker, 10, percent);
    EXPECT_EQ(Health(body)->GetHealth(), 120u);
    // The percentage is taken on the part's HEALTH, not again on the parent's.
    Dealer(attacker)->Update(1.0f);
    Hit(part, attacker, 10, percent);
    // 10 % of the part's 130 is 13, and 120 - 13 = 107. If the 13 were again read as a percentage,
    // the body would lose about 17 instead.
    EXPECT_EQ(Health(body)->GetHealth(), 107u);
}

TEST_F(TakeDamageTest, ALockedHealthShowsAPercentageAndKeepsItsValue)
{
    struct SCase {
        const char* name;
        float maximum;
        std::uint32_t amount;
        std::uint16_t shown;
        std::uint32_t flags;
    };
    // The percentage is the damage over HEALTH, rounded up: 13 / 130 gives 10, and 1 / 130 is
    // about 0.77 and shows as 1. The flag 0x40 tells the client that the number is a percentage,
    // so the last row leaves it out.
    const SCase cases[] = {
        {"13 of 130 is 10 %", 130.0f, 13, 10, 0x40},
        {"a fraction goes up", 130.0f, 1, 1, 0x40},
        // Without a positive HEALTH there is no percentage: the damage is shown.
        {"no HEALTH", 0.0f, 13, 13, 0},
    };
    const CHandle<CEntity> hero = Hero(3, {0.0f, 0.0f, 3.0f});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"HEALTH", c.maximum}});
        // Set apart from the maximum, so that the percentage cannot be mistaken for one of the
        // current health: 13 of 50 would be 26. It also gives the victim with HEALTH 0 a value to
        // keep.
        Health(victim)->SetHealth(50.0f);
        Health(victim)->SetHealthLocked(true);
        DrainAll();
        Hit(victim, hero, c.amount, Certain());
        EXPECT_EQ(Health(victim)->GetHealth(), 50u);
        EXPECT_EQ(DamageMessages(3),
                  (std::vector<std::vector<std::uint8_t>>{DamageBytes(victim.Get()->GetId(), c.shown, c.flags)}));
        // A locked health still counts as being hit, so the hurt event is sent although no health
        // is lost.
        EXPECT_EQ(EventsOf(victim, ENTITY_EVENT_BEING_DAMAGED).size(), 1u);
    }
}

TEST_F(TakeDamageTest, WithoutAPositiveHealthStatThereIsNoPercentageAndNoBerserker)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"HEALTH", 0.0f}});
    CComponentTakeDamage* health = Health(victim);
    health->SetHealth(10.0f);
    // The share of a maximum of 0 is defined as 0, which avoids a division by zero.
    EXPECT_FLOAT_EQ(health->GetHealthPercent(), 0.0f);
    health->SetBerserker(true, 2.0f);
    health->Update(kTick);
    // A percentage of 0 lies below the quarter, so without a check of HEALTH itself the rage would
    // start here.
    EXPECT_FALSE(health->IsBerserkerApplied());
    EXPECT_FALSE(health->GetBerserkerEffect().IsValid());
    // Without stats at all the percentage is 0 as well.
    const CHandle<CEntity> bolt = Spawn("DMG_BOLT");
    // Health returns null for an entity that does not carry the component.
    EXPECT_EQ(Health(bolt), nullptr);
}

TEST_F(TakeDamageTest, TheBerserkerRagesAtAQuarterOfItsHealth)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"HEALTH", 100.0f}, {"DAMAGE", 10.0f}});
    CComponentTakeDamage* health = Health(victim);
    // A modifier's value is what it adds to the factor: 1 doubles.
    health->SetBerserker(true, 1.0f);
    // The rage is decided in Update, not when it is switched on, and at full health it does not
    // start.
    health->Update(kTick);
    EXPECT_FALSE(health->IsBerserkerApplied());
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 10.0f);
    // Exactly a quarter, 25 of 100, already counts.
    health->SetHealth(25.0f);
    health->Update(kTick);
    ASSERT_TRUE(health->IsBerserkerApplied());
    // The factor is 1 + 1 = 2, so the 10 becomes 20.
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 20.0f);
    ASSERT_TRUE(health->GetBerserkerEffect().IsValid());
    EXPECT_EQ(health->GetBerserkerEffect().Get()->GetParentHandle(), victim);
    // Healed above the quarter the rage and its effect end.
    health->Heal(10);
    health->Update(kTick);
    EXPECT_FALSE(health->IsBerserkerApplied());
    EXPECT_FALSE(health->GetBerserkerEffect().IsValid());
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 10.0f);
    // Switched off while raging.
    health->SetHealth(5.0f);
    health->Update(kTick);
    ASSERT_TRUE(health->IsBerserkerApplied());
    // Switching off takes away the modifier and the effect at once, without waiting for the next
    // Update.
    health->SetBerserker(false, 0.0f);
    EXPECT_FALSE(health->GetBerserkerEffect().IsValid());
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 10.0f);
    // Its effect gone before the switch, the rage still ends.
    health->SetBerserker(true, 1.0f);
    health->Update(kTick);
    ASSERT_TRUE(health->GetBerserkerEffect().IsValid());
    // Removes the effect behind the component's back. The modifier must not depend on the effect
    // still being there, or the doubled damage would stay for good.
    Entities().DestroyEntityNow(health->GetBerserkerEffect().Get()->GetId(), false);
    health->SetBerserker(false, 0.0f);
    EXPECT_FALSE(health->IsBerserkerApplied());
    EXPECT_FLOAT_EQ(Stats(victim)->GetStat(STAT_DAMAGE), 10.0f);
}

TEST_F(TakeDamageTest, HealingFollowsTheModifierTheCapAndTheNoHealingSwitch)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"HEAL_MODIFIER", 150.0f}});
    CComponentTakeDamage* health = Health(victim);
    health->SetHealth(10.0f);
    health->Heal(5); // 7.5 rounds up
    EXPECT_EQ(health->GetHealth(), 18u);
    // Far more than can be missing, so the result shows the cap at HEALTH.
    health->Heal(1000);
    EXPECT_EQ(health->GetHealth(), 130u);
    health->SetHealth(10.0f);
    health->SetNoHealing(true);
    health->Heal(5);
    EXPECT_EQ(health->GetHealth(), 10u);
    // Measured against HEALTH: 10 of 130 is about 7.7 %.
    EXPECT_FLOAT_EQ(health->GetHealthPercent(), 10.0f * 100.0f / 130.0f);
}

TEST_F(TakeDamageTest, RegenerationHealsEverySecondWhileAlive)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"HEALTH_REGEN", 2.5f}});
    CComponentTakeDamage* health = Health(victim);
    health->SetHealth(100.0f);
    // Only 0.6 of the first second has passed, so nothing is healed yet.
    health->Update(0.6f);
    EXPECT_EQ(health->GetHealth(), 100u);
    health->Update(0.6f); // past the second: ceil(2.5)
    EXPECT_EQ(health->GetHealth(), 103u);
    // Reaches 1.8 seconds in all, short of the second healing, so the value has to stay at 103.
    health->Update(0.6f);
    EXPECT_EQ(health->GetHealth(), 103u);
}

TEST_F(TakeDamageTest, APlayerAtFullHealthStaysFullWhenItsMaximumGrows)
{
    const CHandle<CEntity> hero = Hero(0);
    CComponentTakeDamage* health = Health(hero);
    // Raises the maximum from 100 to 120 while the health is still 100. The next Update notices
    // the change and fills the health up.
    ASSERT_TRUE(Stats(hero)->SetStatBase(STAT_HEALTH, 120.0f));
    health->Update(kTick);
    EXPECT_EQ(health->GetHealth(), 120u);
    // Not at full: the health stays.
    health->SetHealth(60.0f);
    ASSERT_TRUE(Stats(hero)->SetStatBase(STAT_HEALTH, 150.0f));
    health->Update(kTick);
    EXPECT_EQ(health->GetHealth(), 60u);
    // Although the health is 60, this value follows the maximum. The next Update compares with it,
    // so it has to move on even when nothing was filled up.
    EXPECT_EQ(health->GetPreviousHealth(), 150u);
}

TEST_F(TakeDamageTest, RecentAttackersFeedTheNearestHitterForHalfASecond)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM");
    const CHandle<CEntity> near = Spawn("DMG_TOUCH", {1.0f, 0.0f, 0.0f});
    const CHandle<CEntity> far = Spawn("DMG_TOUCH", {6.0f, 0.0f, 0.0f});
    // With no attackers remembered the search returns an invalid handle.
    EXPECT_FALSE(victim.Get()->FindNearestHitter().IsValid());
    Hit(victim, far, 1, Certain());
    Hit(victim, near, 1, Certain());
    // Both are remembered, and the distance decides, not the order of the hits.
    EXPECT_EQ(victim.Get()->FindNearestHitter(), near);
    // A hit of the far one again restarts only its half second.
    Health(victim)->Update(0.3f);
    Hit(victim, far, 1, Certain());
    Health(victim)->Update(0.3f);
    // At 0.6 seconds the near one, hit at 0, has run out. The far one was renewed at 0.3 and has
    // 0.2 seconds left.
    EXPECT_EQ(victim.Get()->FindNearestHitter(), far);
    Health(victim)->Update(0.3f);
    // At 0.9 seconds the renewed entry is over too, and the list is empty.
    EXPECT_TRUE(Health(victim)->GetRecentAttackers().empty());
}

TEST_F(TakeDamageTest, TheDamageMessageGoesToThePlayersInvolvedOnly)
{
    // Describes who takes part in one hit and which slots should receive exactly one message; all
    // other joined slots must receive none.
    struct SCase {
        const char* name;
        int victimSlot;   // -1: not a player
        int attackerSlot; // -1: not a player
        bool viaShot;     // the attacker fires a bolt
        std::vector<int> told;
    };
    const SCase cases[] = {
        {"player victim", 1, -1, false, {1}},
        {"player attacker", -1, 2, false, {2}},
        {"player attacker's shot", -1, 2, true, {2}},
        {"two players", 1, 2, true, {1, 2}},
        {"neither", -1, -1, false, {}},
        // 255 is no player: nothing goes anywhere, least of all to every client.
        {"a player without a slot", 255, -1, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CHandle<CEntity> victim =
            c.victimSlot >= 0 ? Hero(static_cast<std::uint8_t>(c.victimSlot)) : Victim("DMG_VICTIM");
        CHandle<CEntity> attacker = c.attackerSlot >= 0 ? Hero(static_cast<std::uint8_t>(c.attackerSlot), {0, 0, 3})
                                                        : Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
        // The player becomes the parent of the bolt, so the message has to find its way from the
        // shot to the shooter.
        if (c.viaShot)
            attacker = Spawn("DMG_BOLT", {0.0f, 0.0f, 2.0f}, {}, attacker);
        // Each row starts with empty queues, otherwise messages of the spawns or of the row before
        // could be counted.
        DrainAll();
        Hit(victim, attacker, 4, Certain());
        for (int slot = 0; slot < kJoinedSlots; ++slot) {
            const bool told = std::find(c.told.begin(), c.told.end(), slot) != c.told.end();
            EXPECT_EQ(DamageMessages(slot).size(), told ? 1u : 0u) << slot;
        }
    }
}

TEST_F(TakeDamageTest, AfterAResurrectionEveryHitIsIgnoredForTheInvulnerableTime)
{
    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
    CComponentTakeDamage* health = Health(hero);
    health->AddExtraLife();
    // Exactly the hero's 100 health, so the hit kills and the extra life brings it back at full
    // health.
    Hit(hero, enemy, 100, Certain());
    EXPECT_EQ(health->GetHealth(), 100u);
    EXPECT_FLOAT_EQ(health->GetInvulnerableTimeLeft(), 1.0f);
    SeenEvents().clear();
    Hit(hero, enemy, 10, Certain());
    EXPECT_EQ(health->GetHealth(), 100u);
    // The refused hit leaves no trace on either side: neither victim nor attacker gets an event.
    EXPECT_TRUE(SeenEvents().empty());
    // Runs the one second down to its end, after which the next hit costs health as usual.
    health->Update(1.0f);
    Hit(hero, enemy, 10, Certain());
    EXPECT_EQ(health->GetHealth(), 90u);
}

TEST_F(TakeDamageTest, AfterAPlainHitOnlyContactsAreRefusedOutsideArenas)
{
    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 1.0f});
    CComponentTakeDamage* health = Health(hero);
    Hit(hero, enemy, 10, Certain());
    EXPECT_FLOAT_EQ(health->GetContactImmunity(), 1.0f);
    EXPECT_GT(health->GetHitEffectTimer(), 0.0f);
    Hit(hero, enemy, 10, Certain());
    // Both direct hits cost 10, so the immunity after a plain hit does not stop them, in contrast
    // to the time after a resurrection.
    EXPECT_EQ(health->GetHealth(), 80u);
    // The contact of the same enemy is refused while the time runs.
    auto* enemyBody = dynamic_cast<CComponentPhysic*>(enemy.Get()->GetComponent(COMPONENT_PHYSIC))->GetBody();
    auto* heroBody = dynamic_cast<CComponentPhysic*>(hero.Get()->GetComponent(COMPONENT_PHYSIC))->GetBody();
    // The contact is put together by hand and handed to OnCollision, which keeps the test
    // independent of a physics step.
    const SPhysicContactEx contact(enemy, enemyBody, heroBody, COLLISION_GROUP_CHARACTERS, false, {0, 0, 0.5f}, {},
                                   false, {});
    health->OnCollision(contact);
    EXPECT_EQ(health->GetHealth(), 80u);
    // The hit with flag 0x20 leaves no such time.
    health->Update(1.0f);
    Hit(hero, enemy, 10, Certain(), SDamageMessage::kFlagNoInvulnerability);
    EXPECT_FLOAT_EQ(health->GetContactImmunity(), 0.0f);
    health->OnCollision(contact);
    // From 80 the flagged hit takes 10, and the contact takes another 10 because no immunity
    // stopped it: 60.
    EXPECT_EQ(health->GetHealth(), 60u);
}

TEST_F(TakeDamageTest, TheSnapshotShowsInvulnerabilityHurtAndDeath)
{
    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
    CComponentTakeDamage* health = Health(hero);
    // Writes a fresh snapshot and returns only the three bits this test is about. Health and
    // maximum come back through the arguments.
    const auto flagsOf = [&](std::uint32_t& health24, std::uint32_t& maximum28) {
        SNetEntityState state;
        // The bits are read back below, so they have to start from zero.
        state.flags = 0;
        health->WriteSnapshot(state);
        health24 = state.health;
        maximum28 = state.healthStat;
        return state.flags &
               (CComponentTakeDamage::kSnapshotInvulnerable | CComponentTakeDamage::kSnapshotHurt |
                CComponentTakeDamage::kSnapshotDead);
    };
    std::uint32_t shown = 0;
    std::uint32_t maximum = 0;
    EXPECT_EQ(flagsOf(shown, maximum), 0u);
    EXPECT_EQ(shown, 100u);
    EXPECT_EQ(maximum, 100u);
    Hit(hero, enemy, 30, Certain());
    // Invulnerable 0x10 and hurt 0x20 together.
    EXPECT_EQ(flagsOf(shown, maximum), 0x30u);
    EXPECT_EQ(shown, 70u);
    health->Update(0.5f);
    // After half a second the hurt flash is over, while the one second of contact immunity still
    // shows.
    EXPECT_EQ(flagsOf(shown, maximum), 0x10u);
    // A direct hit passes the contact immunity and kills, since only 70 health is left.
    Hit(hero, enemy, 100, Certain());
    // Dead: no longer shown invulnerable, and a kill is no hurt flash.
    EXPECT_EQ(flagsOf(shown, maximum), 0x40u);
    EXPECT_EQ(shown, 0u);

    SNetOwnerEntry entry;
    health->WriteOwnerData(entry);
    EXPECT_EQ(entry.health, 0u);
    EXPECT_EQ(entry.healthStat, 100u);
    SNetPlayerBlock block;
    for (int i = 0; i < 300; ++i)
        health->AddExtraLife();
    health->WriteSpawnData(block);
    // The count is held at 255; in a single byte 300 would otherwise wrap around to 44.
    EXPECT_EQ(block.extraLives, 255u);
}

TEST_F(TakeDamageTest, ChildDeathsAndCriticalHitsReachTheComponent)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"HEAL_ON_CRIT", 50.0f}});
    CComponentTakeDamage* health = Health(victim);
    health->SetHealth(50.0f);
    // The event says that this entity dealt a critical of 9, and HEAL_ON_CRIT gives back 50 % of
    // that.
    SEntityEvent crit(ENTITY_EVENT_CRIT_DONE, 9);
    victim.Get()->SendEntityEvent(crit); // 4.5 rounds up
    // 50 % of 9 is 4.5, so 5 is added to the 50.
    EXPECT_EQ(health->GetHealth(), 55u);
    // Without DAMAGE_ON_CHILD_DEAD a child's death costs nothing.
    victim.Get()->SendEntityEvent(SEntityEvent(ENTITY_EVENT_CHILD_DEAD, 0));
    EXPECT_EQ(health->GetHealth(), 55u);
}

class TakeDamageArenaTest : public TakeDamageTest {
protected:
    // Takes the place of the base setup and starts the world in the arena mode, before anything is
    // spawned.
    void SetUp() override { StartWorld(GAME_MODE_DEATHMATCH); }
};

TEST_F(TakeDamageArenaTest, InArenasContactsGoOnAfterAHitAndPlayersHearOfPvpHits)
{
    const CHandle<CEntity> victim = Hero(0);
    const CHandle<CEntity> shooter = Hero(1, {0.0f, 0.0f, 3.0f});
    Hit(victim, shooter, 10, Certain());
    // Outside arenas the same hit would leave one second here.
    EXPECT_FLOAT_EQ(Health(victim)->GetContactImmunity(), 0.0f);
    // Sent to the attacker and just for a player hitting another player.
    EXPECT_EQ(EventsOf(shooter, ENTITY_EVENT_PVP_HIT).size(), 1u);
}

// A corpse's hit (a shot landing after its shooter died) neither rolls a
// critical from the dead attacker's stats nor meets the shield.
TEST_F(TakeDamageTest, ADeadAttackerRollsNoCriticalAndMeetsNoShield)
{
    const CHandle<CEntity> killer = Spawn("DMG_TOUCH", {0.0f, 0.0f, -6.0f});
    // An archetype that leaves a corpse, so that the attacker can still be named in a hit after
    // its death. Its stats would make each hit a certain critical of three times the amount.
    const CHandle<CEntity> corpse =
        Victim("DMG_CORPSE", {0.0f, 0.0f, 3.0f}, {{"CRIT_CHANCE", 100.0f}, {"CRIT_DAMAGE", 300.0f}});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {3.0f, 0.0f, 0.0f});
    const CHandle<CEntity> shielded = Victim("DMG_SHIELDED");
    shielded.Get()->SetYawImmediate(0.0f); // facing +z, the corpse in front
    SDamageOptions rolls;
    rolls.noBlock = true;
    // Alive, the attacker triples its hit and the shield stops it.
    Hit(victim, corpse, 10, rolls);
    // The critical takes 10 at 300 %, that is 30 of the 130.
    EXPECT_EQ(Health(victim)->GetHealth(), 100u);
    Hit(shielded, corpse, 10, Certain());
    EXPECT_EQ(Health(shielded)->GetHealth(), 130u);

    // The 1000 is far above the health, and no tick follows, so the corpse remains for the hits
    // below.
    Hit(corpse, killer, 1000, Certain());
    ASSERT_TRUE(corpse.Get() != nullptr && Health(corpse)->IsDead());
    // The living attacker's critical was recorded as well and would spoil the check that no new
    // one came.
    SeenEvents().clear();
    Hit(victim, corpse, 10, rolls);
    // Only the plain 10 is lost: 100 - 10 = 90.
    EXPECT_EQ(Health(victim)->GetHealth(), 90u);
    EXPECT_TRUE(EventsOf(victim, ENTITY_EVENT_CRIT_RECEIVED).empty());
    Hit(shielded, corpse, 10, Certain());
    // The corpse still lies in front, yet the shield that stopped its first hit does not stop this
    // one.
    EXPECT_EQ(Health(shielded)->GetHealth(), 120u);
}

// The block roll is 1..100 against the chance, both ends counted.
TEST_F(TakeDamageTest, TheBlockChanceIsExactOverManyHits)
{
    const CHandle<CEntity> hero = Hero(0, {0.0f, 0.0f, 3.0f});
    struct SCase {
        float chance;
        int blocked;
    };
    // Enough hits to reveal a roll whose range is off by one. If it could also give 0, about one
    // hit in a hundred would be blocked at chance 0, and 400 hits would almost surely contain one.
    const int hits = 400;
    for (const SCase c : {SCase{100.0f, hits}, SCase{0.0f, 0}}) {
        SCOPED_TRACE(c.chance);
        // The health is far larger than the number of hits, so the victim cannot die on the way.
        const CHandle<CEntity> victim = Victim("DMG_VICTIM", {}, {{"HEALTH", 1000000.0f}, {"BLOCK_CHANCE", c.chance}});
        SDamageOptions options;
        options.noCritical = true;
        const std::uint32_t before = Health(victim)->GetHealth();
        for (int i = 0; i < hits; ++i)
            Hit(victim, hero, 1, options);
        // Each hit that lands costs exactly 1, so the health lost is the number of hits not
        // blocked: 0 at chance 100, 400 at chance 0.
        EXPECT_EQ(static_cast<int>(before - Health(victim)->GetHealth()), hits - c.blocked);
    }
}
