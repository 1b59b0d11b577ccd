/*
 * Kills entities in a small test world and checks what the death causes: spent extra lives,
 * rewards and credit for the killer, world events, corpses, group lives, spawns on kill and arena
 * scores. The tests spawn entities through the DamageWorld helpers and cause the death by a hit
 * with a known attacker or by a direct Kill without one. They then read the recorded entity
 * events, world events and network messages. These records build up during a test, so several
 * tests clear them before a second case. A second fixture starts the same world in deathmatch mode
 * for the arena rules.
 */
#include "tests/game/components/TakeDamageTestUtil.h"

#include "game/rules/MatchManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace DamageTest;

class TakeDamageDeathTest : public DamageWorld {
protected:
    // A certain kill: more than any health here, no critical or block roll.
    static void KillBy(const CHandle<CEntity>& victim, const CHandle<CEntity>& attacker)
    {
        // The hit names its attacker, so the death that follows has a killer to credit. The tests
        // that need a death without one call Kill with an empty handle instead.
        Hit(victim, attacker, 100000, Certain());
    }
    std::vector<std::vector<std::uint8_t>> Announcements(int slot)
    {
        // Keeps only the payloads of the HUD command, in the order they were queued, so other
        // reliable traffic to the slot does not disturb the exact comparisons below.
        std::vector<std::vector<std::uint8_t>> out;
        for (const TestSupport::SRecordedMessage& m : Reliable(slot, SPlayerHUDInfo::kCommand))
            out.push_back(m.commandPayload);
        return out;
    }
    std::size_t CountLive(const std::string& name)
    {
        std::size_t count = 0;
        // The counter is wider than an id on purpose: a 16-bit counter would wrap from 0xFFFF to 0
        // and never reach the end of the range.
        for (std::uint32_t id = 0; id < 0x10000; ++id) {
            const CEntity* entity = Entities().GetEntityById(static_cast<std::uint16_t>(id)).Get();
            // An entity marked for destruction can still be found by its id until a later tick, so
            // it has to be left out by hand.
            if (entity && entity->GetName() == name && !Entities().IsPendingDestruction(entity->GetId()))
                ++count;
        }
        return count;
    }
};

TEST_F(TakeDamageDeathTest, AnExtraLifeResurrectsAtOnceAndTellsTheOwnerOnly)
{
    const CHandle<CEntity> hero = Hero(2);
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
    CComponentTakeDamage* health = Health(hero);
    health->AddExtraLife();
    health->AddExtraLife();
    // Throws away what the spawns queued, so that the announcement is the only message left to
    // compare.
    DrainAll();
    KillBy(hero, enemy);
    EXPECT_FALSE(health->IsDead());
    EXPECT_EQ(health->GetHealth(), 100u);
    // Two lives were added and one death used one of them.
    EXPECT_EQ(health->GetExtraLives(), 1);
    const std::vector<SSeenEvent> back = EventsOf(hero, ENTITY_EVENT_RESURRECT);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].value, 2);
    // A death answered by an extra life is not reported as a death: listeners see the resurrection
    // alone.
    EXPECT_TRUE(EventsOf(hero, ENTITY_EVENT_DEAD).empty());
    const std::vector<SWorldEvent> resurrected = world.Events(WORLD_EVENT_PLAYER_RESURRECT);
    ASSERT_EQ(resurrected.size(), 1u);
    EXPECT_EQ(resurrected[0].param, hero.Get()->GetId());
    // Kind 7, the slot, 255 and two zero bytes.
    EXPECT_EQ(Announcements(2), (std::vector<std::vector<std::uint8_t>>{{7, 0, 0, 0, 2, 255, 0, 0}}));
    for (int slot : {0, 1, 3})
        EXPECT_TRUE(Announcements(slot).empty()) << slot;
    // Coming back also starts the one second in which contacts are refused.
    EXPECT_FLOAT_EQ(health->GetContactImmunity(), 1.0f);

    // An entity of no player spends its life without an announcement.
    const CHandle<CEntity> victim = Victim("DMG_VICTIM");
    Health(victim)->AddExtraLife();
    KillBy(victim, enemy);
    // 130 is the full HEALTH of this archetype, so the life was spent and refilled it although no
    // player owns the entity.
    EXPECT_EQ(Health(victim)->GetHealth(), 130u);
    for (int slot = 0; slot < kJoinedSlots; ++slot)
        EXPECT_TRUE(Announcements(slot).empty()) << slot;
    // Still the hero's event from above: the second resurrection adds none, because its entity
    // belongs to no player.
    EXPECT_EQ(world.Events(WORLD_EVENT_PLAYER_RESURRECT).size(), 1u);
}

TEST_F(TakeDamageDeathTest, TheKillerIsRewardedOnlyForDeathsThatHealOnKill)
{
    struct SCase {
        const char* victim;
        bool healsOnKill;
    };
    for (const SCase& c : {SCase{"DMG_VICTIM", true}, SCase{"DMG_NO_KILL_HEAL", false}}) {
        SCOPED_TRACE(c.victim);
        // Spawned by hand instead of through Hero, because the two on-kill stats must be given at
        // the spawn. The owner index set afterwards makes it the avatar of player 0.
        const CHandle<CEntity> hero =
            Spawn("DMG_HERO", {0.0f, 0.0f, 3.0f}, {{"HEALTH", 100.0f}, {"HEALTH_ON_KILL", 30.0f},
                                                   {"MAXHEALTH_ON_KILL", 10.0f}});
        hero.Get()->SetOwnerPlayerIndex(0);
        // Starting at half health leaves room for the reward to show; at full health the cap could
        // hide it.
        Health(hero)->SetHealth(50.0f);
        const CHandle<CEntity> victim = Victim(c.victim);
        // Taken before the kill, since the handle no longer leads to the victim once the tick has
        // removed it.
        const std::uint16_t victimId = victim.Get()->GetId();
        // Without clearing both records the second pass would also count the events of the first.
        world.events.clear();
        SeenEvents().clear();
        KillBy(victim, hero);
        EXPECT_EQ(world.Events(WORLD_EVENT_ENTITY_DEAD).size(), c.healsOnKill ? 1u : 0u);
        // With the reward 50 + 30 = 80, which is below the raised maximum of 100 + 10 = 110.
        // Without it both values stay as they were.
        EXPECT_EQ(Health(hero)->GetHealth(), c.healsOnKill ? 80u : 50u);
        EXPECT_FLOAT_EQ(Stats(hero)->GetStat(STAT_HEALTH), c.healsOnKill ? 110.0f : 100.0f);
        const std::vector<SSeenEvent> killed = EventsOf(hero, ENTITY_EVENT_KILLEDENTITY);
        // The killer hears of the kill in both cases; only the reward and the world event depend
        // on the victim.
        ASSERT_EQ(killed.size(), 1u);
        EXPECT_EQ(killed[0].source, victimId);
        // The victim heard of its own death with the killer beside it.
        const std::vector<SSeenEvent> dead = EventsOfId(victimId, ENTITY_EVENT_DEAD);
        ASSERT_EQ(dead.size(), 1u);
        EXPECT_EQ(dead[0].source, victimId);
        EXPECT_EQ(dead[0].other, hero.Get()->GetId());
        // A dead entity is not removed inside the hit. It lasts until the next tick, which is why
        // the checks above can still use it.
        Tick();
        EXPECT_EQ(victim.Get(), nullptr);
    }
}

TEST_F(TakeDamageDeathTest, AnEnemyKilledByAPlayersShotCreditsThePlayer)
{
    const CHandle<CEntity> hero = Hero(1, {0.0f, 0.0f, 5.0f});
    // The last argument makes the hero the parent of the bolt, and the credit follows this link.
    const CHandle<CEntity> bolt = Spawn("DMG_BOLT", {0.0f, 0.0f, 1.0f}, {}, hero);
    const CHandle<CEntity> enemy = Victim("DMG_VICTIM");
    const std::uint16_t enemyId = enemy.Get()->GetId();
    KillBy(enemy, bolt);
    for (const std::int32_t type : {ENTITY_EVENT_KILLEDENTITY, ENTITY_EVENT_KILLEDENEMY}) {
        const std::vector<SSeenEvent> credited = EventsOf(hero, type);
        ASSERT_EQ(credited.size(), 1u) << type;
        EXPECT_EQ(credited[0].source, enemyId);
        // The credit goes to the shooter instead of the shot, not to both.
        EXPECT_TRUE(EventsOf(bolt, type).empty()) << type;
    }
    const std::vector<SWorldEvent> killed = world.Events(WORLD_EVENT_ENTITY_KILLED);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0].param, enemyId);
    // The dead event names the shooter behind the shot.
    const std::vector<SWorldEvent> announced = world.Events(WORLD_EVENT_ROOM_COMPLETE);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].param, enemyId);
    // The parameter carries the dead entity and the value the one who killed it.
    EXPECT_EQ(announced[0].value, hero.Get()->GetId());
    // The shot's damage was hurt on the way: the shooter hears of it.
    EXPECT_EQ(EventsOf(hero, ENTITY_EVENT_PROJECTILE_HIT).size(), 1u);
    EXPECT_EQ(EventsOf(hero, ENTITY_EVENT_DAMAGING).size(), 1u);

    // A player's avatar is no enemy: no KILLEDENEMY for it.
    SeenEvents().clear();
    const CHandle<CEntity> ally = Hero(2);
    // The same bolt deals this hit, so the victim being a player is what differs from the first
    // half.
    KillBy(ally, bolt);
    EXPECT_EQ(EventsOf(hero, ENTITY_EVENT_KILLEDENTITY).size(), 1u);
    EXPECT_TRUE(EventsOf(hero, ENTITY_EVENT_KILLEDENEMY).empty());
}

TEST_F(TakeDamageDeathTest, ADeathWithoutAKillerAnnouncesNoOneAndNoneAnnouncesNothing)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM");
    const std::uint16_t id = victim.Get()->GetId();
    // The empty handle stands for a death that nobody caused.
    Health(victim)->Kill({});
    const std::vector<SWorldEvent> announced = world.Events(WORLD_EVENT_ROOM_COMPLETE);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].param, id);
    // 0xFFFF in place of an entity id says that there is no killer.
    EXPECT_EQ(announced[0].value, 0xFFFF);

    world.events.clear();
    Health(Victim("DMG_NO_KILL_HEAL"))->Kill({});
    EXPECT_TRUE(world.Events(WORLD_EVENT_ROOM_COMPLETE).empty());
    // A victim without a dead event must send nothing at all, not an event of the kind NONE.
    EXPECT_TRUE(world.Events(WORLD_EVENT_NONE).empty());

    // A persistent event is recorded for the level.
    EXPECT_FALSE(world.HasPersistentEvent(3));
    Health(Victim("DMG_PERSISTENT"))->Kill({});
    EXPECT_TRUE(world.HasPersistentEvent(3));
}

TEST_F(TakeDamageDeathTest, ACorpseGoesAfterItsTimeButAPlayersCorpseStays)
{
    const CHandle<CEntity> corpse = Victim("DMG_CORPSE");
    const CHandle<CEntity> hero = Hero(0, {5.0f, 0.0f, 0.0f});
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
    KillBy(corpse, enemy);
    KillBy(hero, enemy);
    // Unlike the plain victim, this archetype leaves a body, so its handle has to outlive the
    // death.
    ASSERT_NE(corpse.Get(), nullptr);
    EXPECT_TRUE(Health(corpse)->IsDead());
    EXPECT_EQ(Health(corpse)->GetDeathState(), CComponentTakeDamage::DEATH_STATE_CORPSE);
    // Only what a corpse needs stays on.
    EXPECT_TRUE(Health(corpse)->IsEnabled());
    EXPECT_TRUE(corpse.Get()->GetComponent(COMPONENT_ANIMATION)->IsEnabled());
    EXPECT_FALSE(corpse.Get()->GetComponent(COMPONENT_PHYSIC)->IsEnabled());
    EXPECT_FALSE(corpse.Get()->GetComponent(COMPONENT_STATS)->IsEnabled());
    // A dead player shows where it fell.
    EXPECT_EQ(CountLive("PLAYER_DEAD_FX"), 1u);

    // Ten ticks of 0.04 add up to 0.4 seconds, still within the time of the corpse.
    for (int i = 0; i < 10; ++i)
        Tick(0.04f);
    ASSERT_NE(corpse.Get(), nullptr);
    // Up to 0.4 seconds more, leaving early once the corpse is gone. Its time therefore ends
    // between 0.4 and 0.8 seconds, and the test does not depend on the exact tick.
    for (int i = 0; i < 10 && corpse.Get() != nullptr; ++i)
        Tick(0.04f);
    EXPECT_EQ(corpse.Get(), nullptr);
    // Ten more seconds, far beyond the corpse time above, show that the player's body has no such
    // limit.
    for (int i = 0; i < 100; ++i)
        Tick(0.1f);
    ASSERT_NE(hero.Get(), nullptr);
    EXPECT_TRUE(Health(hero)->IsDead());

    // A reset brings the player back.
    Health(hero)->ResetHealth();
    EXPECT_FALSE(Health(hero)->IsDead());
    EXPECT_EQ(Health(hero)->GetDeathState(), CComponentTakeDamage::DEATH_STATE_ALIVE);
}

TEST_F(TakeDamageDeathTest, ACooperativePlayersCorpseCostsTheGroupOneLife)
{
    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 3.0f});
    EXPECT_EQ(world.GetLives(), 3);
    KillBy(hero, enemy);
    EXPECT_EQ(world.GetLives(), 2);
    // A corpse takes no more hits, so it costs nothing more.
    KillBy(hero, enemy);
    // The second hit finds a body that is already dead, so the count stays at 2 instead of falling
    // to 1.
    EXPECT_EQ(world.GetLives(), 2);
    // Its body stays for the resurrection usable.
    EXPECT_TRUE(hero.Get()->GetComponent(COMPONENT_PHYSIC)->IsEnabled());
    // Never below 0.
    for (int i = 0; i < 4; ++i)
        Health(Hero(1))->Kill({});
    // Two lives were left and four more players died, so the last two deaths found nothing to
    // take.
    EXPECT_EQ(world.GetLives(), 0);
}

TEST_F(TakeDamageDeathTest, KillsSpawnTheDealersOnKillArchetypesWhichCarryTheChainOn)
{
    const CHandle<CEntity> hero = Hero(0, {0.0f, 0.0f, 5.0f});
    CComponentParamsMap params;
    // The names are given as one comma-separated text and come out as a set, which is what the
    // check on the dealer below compares.
    params.AddParams(COMPONENT_DAMAGE).SetCString(CComponentDamage::kSpawnOnKillParam, "DMG_SLASH,PLAYER_DEAD_FX");
    // An unusual damage value, so that finding 9 on the spawned entity shows it came from this
    // bolt.
    params.AddParams(COMPONENT_STATS).SetFloat("DAMAGE", 9.0f);
    const CHandle<CEntity> bolt =
        Entities().SpawnEntityWithDefaultTeam("DMG_BOLT", {0.0f, 0.0f, 1.0f}, {}, hero, -1, params, 0, false, 0, 0);
    ASSERT_TRUE(bolt.IsValid());
    EXPECT_EQ(Dealer(bolt)->GetSpawnOnKill(), (std::set<std::string>{"DMG_SLASH", "PLAYER_DEAD_FX"}));
    // Placed away from x = 0, where the bolt is, so that the position check can tell the victim's
    // place from the dealer's.
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", {2.0f, 0.0f, 0.0f});
    KillBy(victim, bolt);
    ASSERT_EQ(CountLive("DMG_SLASH"), 1u);
    EXPECT_EQ(CountLive("PLAYER_DEAD_FX"), 1u);
    CHandle<CEntity> slash;
    // Stops at the first match, which is enough because exactly one live DMG_SLASH was asserted
    // just before.
    for (std::uint32_t id = 0; id < 0x10000 && !slash.IsValid(); ++id) {
        const CHandle<CEntity> found = Entities().GetEntityById(static_cast<std::uint16_t>(id));
        if (found.Get() && found.Get()->GetName() == "DMG_SLASH")
            slash = found;
    }
    ASSERT_TRUE(slash.IsValid());
    // Where the victim died, on the dealer's side, owned by the shooter.
    EXPECT_FLOAT_EQ(slash.Get()->GetPosition().x, 2.0f);
    EXPECT_EQ(slash.Get()->GetTeam(), bolt.Get()->GetTeam());
    // The parent is the hero and not the bolt, so later kills of the slash still lead back to the
    // player.
    EXPECT_EQ(slash.Get()->GetParentHandle(), hero);
    // It hands on the set and the damage.
    EXPECT_EQ(Dealer(slash)->GetSpawnOnKill(), Dealer(bolt)->GetSpawnOnKill());
    EXPECT_FLOAT_EQ(Stats(slash)->GetStat(STAT_DAMAGE), 9.0f);
}

TEST_F(TakeDamageDeathTest, AParentHearsOfItsChildsDeath)
{
    const CHandle<CEntity> parent = Victim("DMG_VICTIM");
    const CHandle<CEntity> child = Victim("DMG_VICTIM", {1.0f, 0.0f, 0.0f}, {}, parent);
    // Kept as a plain id, because the event names the child by id and the child is already dead
    // when it is compared.
    const std::uint16_t childId = child.Get()->GetId();
    Health(child)->Kill({});
    const std::vector<SSeenEvent> told = EventsOf(parent, ENTITY_EVENT_CHILD_DEAD);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].source, childId);
}

class TakeDamageArenaDeathTest : public TakeDamageDeathTest {
protected:
    // Starts the world itself in place of the base setup, so the mode is set before the first
    // entity is spawned.
    void SetUp() override { StartWorld(GAME_MODE_DEATHMATCH); }
};

TEST_F(TakeDamageArenaDeathTest, APlayersKillIsScoredAndArenaCorpsesCostNoLives)
{
    const CHandle<CEntity> shooter = Hero(1, {0.0f, 0.0f, 5.0f});
    const CHandle<CEntity> bolt = Spawn("DMG_BOLT", {0.0f, 0.0f, 1.0f}, {}, shooter);
    const CHandle<CEntity> victim = Hero(2);
    KillBy(victim, bolt);
    const CMatchManager* match = world.GetMatchManager();
    ASSERT_NE(match, nullptr);
    // Scores are kept by player slot: the kill counts for slot 1, which owns the bolt, and the
    // death for slot 2.
    EXPECT_EQ(match->GetScore(MATCH_SCORE_KILLS, 1), 1);
    EXPECT_EQ(match->GetScore(MATCH_SCORE_DEATHS, 2), 1);
    EXPECT_EQ(world.GetLives(), 3);
    // In the cooperative mode the body stays usable for a resurrection; in an arena it is switched
    // off.
    EXPECT_FALSE(victim.Get()->GetComponent(COMPONENT_PHYSIC)->IsEnabled());
}
