/*
 * Checks what happens when a damage dealer touches a victim: who is hurt, how walls, cooldowns and
 * harmless bodies prevent it, and where the victim is pushed. Most tests build a contact by hand
 * and pass it straight to the victim's health component, so no physics step is involved. The last
 * test steps the world instead and lets the contacts arise there.
 */
#include "tests/game/components/TakeDamageTestUtil.h"

#include "core/math/Quaternion.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace DamageTest;

class TakeDamageContactTest : public DamageWorld {
protected:
    // Gives null when the entity is gone or has no physic component, so callers need no check of
    // their own before asking.
    static CPhysicBody* BodyOf(const CHandle<CEntity>& entity)
    {
        auto* physic = entity.Get() ? dynamic_cast<CComponentPhysic*>(entity.Get()->GetComponent(COMPONENT_PHYSIC))
                                    : nullptr;
        return physic ? physic->GetBody() : nullptr;
    }
    // The contact as the physics pass hands it to the victim.
    static SPhysicContactEx ContactOf(const CHandle<CEntity>& victim, const CHandle<CEntity>& dealer,
                                      CPhysicBody* dealerBody = nullptr, std::int32_t group = -1)
    {
        // A negative group stands for the dealer's own collision group. Both entities must still
        // exist, as their handles are dereferenced here. The contact point is the victim's
        // position.
        return SPhysicContactEx(dealer, dealerBody ? dealerBody : BodyOf(dealer), BodyOf(victim),
                                group >= 0 ? group : dealer.Get()->GetCollisionGroup(), false,
                                victim.Get()->GetPosition(), {}, false, {});
    }
    static void Touch(const CHandle<CEntity>& victim, const CHandle<CEntity>& dealer, CPhysicBody* dealerBody = nullptr,
                      std::int32_t group = -1)
    {
        // One call is exactly one contact, and no game time passes, so cooldowns move on only when
        // a test updates the dealer.
        Health(victim)->OnCollision(ContactOf(victim, dealer, dealerBody, group));
    }
    static std::uint32_t Lost(const CHandle<CEntity>& victim)
    {
        // The loss adds up over hits as long as the previous health is not brought up to date: two
        // hits of 7 read as 14.
        return Health(victim)->GetPreviousHealth() - Health(victim)->GetHealth();
    }
};

TEST_F(TakeDamageContactTest, TeamsAndTheAcceptedKindsDecideWhoIsHurt)
{
    struct SCase {
        const char* dealer;
        const char* victim;
        std::int32_t group; // -1: the dealer's own
        std::uint32_t lost;
    };
    // A victim is hurt when the dealer is on the other side, or damages all, and the victim
    // accepts that kind of damage. The group given in the contact can change the kind, so the same
    // bolt deals 5 or 0.
    const SCase cases[] = {
        {"DMG_TOUCH", "DMG_HERO", -1, 10},    // enemy on player
        {"DMG_TOUCH", "DMG_VICTIM", -1, 0},   // enemy on enemy
        {"DMG_SLASH", "DMG_HERO", -1, 0},     // player's attack on a player
        {"DMG_SLASH", "DMG_VICTIM", -1, 7},   // player's attack on an enemy
        {"DMG_BLAST", "DMG_HERO", -1, 20},    // DAMAGE_ALL hurts its own side
        {"DMG_BOLT", "DMG_VICTIM", -1, 5},    // a projectile
        {"DMG_BLAST", "DMG_ARMOURED", -1, 0}, // explosions ignored
        {"DMG_SLASH", "DMG_ARMOURED", -1, 7}, // attacks are not
        {"DMG_BOLT", "DMG_ARMOURED", -1, 5},
        // Contacts ignored: a projectile as a plain body would be one.
        {"DMG_BOLT", "DMG_ARMOURED", COLLISION_GROUP_DYNAMIC_SMALL, 0},
        // Hit volumes and lock usables deal nothing.
        {"DMG_BOLT", "DMG_VICTIM", COLLISION_GROUP_HIT_VOLUME, 0},
        {"DMG_BOLT", "DMG_VICTIM", COLLISION_GROUP_LOCK_USABLE, 0},
    };
    float x = 0.0f;
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.dealer) + " on " + c.victim);
        // Earlier pairs stay in the world, so each new pair gets its own place 10 units further
        // on.
        x += 10.0f;
        const CHandle<CEntity> victim =
            std::string(c.victim) == "DMG_HERO" ? Hero(0, {x, 0.0f, 0.0f}) : Victim(c.victim, {x, 0.0f, 0.0f});
        const CHandle<CEntity> dealer = Spawn(c.dealer, {x, 0.0f, 1.0f});
        Touch(victim, dealer, nullptr, c.group);
        EXPECT_EQ(Lost(victim), c.lost);
        // A hit is registered with the dealer.
        EXPECT_EQ(Dealer(dealer)->IsInCooldownFor(victim), c.lost > 0);
    }
}

TEST_F(TakeDamageContactTest, WallsStopAttacksAndExplosionsUnlessTheOwnerStandsOnTheVictimsSide)
{
    struct SCase {
        const char* name;
        bool wall;
        float rootZ; // 0: no owner
        std::uint32_t lost;
    };
    // Along z the victim is at 0, the wall at 2 and the blast at 2.5. An owner at 0.8 is on the
    // victim's side of the wall, and one at 6 is beyond it.
    const SCase cases[] = {
        {"open ground", false, 0.0f, 20},
        {"behind a wall", true, 0.0f, 0},
        {"owner on the victim's side", true, 0.8f, 20},
        {"owner behind the wall too", true, 6.0f, 0},
    };
    float x = 0.0f;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        x += 20.0f;
        const CHandle<CEntity> victim = Victim("DMG_VICTIM", {x, 0.0f, 0.0f});
        if (c.wall) {
            ASSERT_TRUE(Spawn("DMG_WALL", {x, 0.0f, 2.0f}).IsValid());
        }
        CHandle<CEntity> owner;
        // Without an owner the handle stays empty and is passed on as it is.
        if (c.rootZ != 0.0f)
            owner = Spawn("DMG_TOUCH", {x + 0.0f, 0.0f, c.rootZ});
        const CHandle<CEntity> blast = Spawn("DMG_BLAST", {x, 0.0f, 2.5f}, {}, owner);
        Touch(victim, blast);
        EXPECT_EQ(Lost(victim), c.lost);
    }
}

TEST_F(TakeDamageContactTest, ADealerHurtsEachVictimOncePerItsTimeBetweenDamages)
{
    const CHandle<CEntity> first = Victim("DMG_VICTIM");
    const CHandle<CEntity> second = Victim("DMG_VICTIM", {3.0f, 0.0f, 0.0f});
    const CHandle<CEntity> slash = Spawn("DMG_SLASH", {1.5f, 0.0f, 0.0f});
    Touch(first, slash);
    // Comes within the cooldown the first touch started, so the loss stays at 7.
    Touch(first, slash);
    EXPECT_EQ(Lost(first), 7u);
    // Counted per victim.
    Touch(second, slash);
    EXPECT_EQ(Lost(second), 7u);
    // Half of the dealer's time between damages; the victim is still protected. The second half
    // below completes it.
    Dealer(slash)->Update(0.5f);
    Touch(first, slash);
    EXPECT_EQ(Lost(first), 7u);
    Dealer(slash)->Update(0.5f);
    // A finished cooldown is removed from the list and not kept at zero.
    EXPECT_TRUE(Dealer(slash)->GetCooldowns().empty());
    Touch(first, slash);
    EXPECT_EQ(Lost(first), 14u);
}

TEST_F(TakeDamageContactTest, ABodyMarkedAsNoDamageSourceNeverHurts)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM");
    const CHandle<CEntity> slash = Spawn("DMG_SLASH", {1.0f, 0.0f, 0.0f});
    CPhysicWorld* physics = world.GetPhysicWorld();
    CPhysicShape* sphere = physics->CreateSphereShape(0.5f);
    ASSERT_NE(sphere, nullptr);
    // Shares the slash's group and team and names the same dealer, so the no-damage flag is what
    // must stop the hit.
    CPhysicBody* harmless =
        physics->CreateBody(true, COLLISION_GROUP_ATTACKS, slash.Get()->GetTeam(), 0, sphere, {1.0f, 0.0f, 0.0f},
                            CQuaternion::IDENTITY, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f,
                            PHYSIC_BODY_SENSOR | PHYSIC_BODY_NO_DAMAGE);
    // The test gives back its own reference once the body has been made from the shape.
    sphere->Release();
    ASSERT_NE(harmless, nullptr);
    Touch(victim, slash, harmless);
    EXPECT_EQ(Lost(victim), 0u);
    // The same dealer with its own body deals the full 7, which also shows that the refused
    // contact started no cooldown.
    Touch(victim, slash);
    EXPECT_EQ(Lost(victim), 7u);
    // The test made this body by hand, so it must also destroy it.
    physics->DestroyBody(harmless);
}

TEST_F(TakeDamageContactTest, AContactPushesTheVictimAwayFromTheDealer)
{
    const CHandle<CEntity> victim = Hero(0);
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 1.0f});
    Touch(victim, enemy);
    EXPECT_EQ(Lost(victim), 10u);
    // The contact point is the victim's position; the push comes from there
    // only when the source differs, so the hit's push is measured from the
    // dealer in a direct hit.
    Health(victim)->ApplyDamage(enemy, enemy.Get()->GetPosition(), 1, 2.0f, Certain(), 0);
    // The dealer stands at z = 1 and the victim at 0, so away means towards negative z. Both share
    // x = 0, so nothing may push sideways.
    EXPECT_LT(victim.Get()->GetVelocity().z, 0.0f);
    EXPECT_NEAR(victim.Get()->GetVelocity().x, 0.0f, 1e-4f);
}

TEST_F(TakeDamageContactTest, APlayerAndAnEnemyHurtAndKillEachOtherThroughContacts)
{
    const CHandle<CEntity> hero = Hero(0, {0.0f, 0.0f, 0.0f});
    // Health 7 equals the damage of one slash, so a single stroke is enough to kill.
    const CHandle<CEntity> enemy = Spawn("DMG_TOUCH", {0.0f, 0.0f, 0.9f}, {{"HEALTH", 7.0f}});
    // The contacts now come from stepping the world. The hero overlaps the enemy for several steps
    // but loses 10 only once.
    for (int i = 0; i < 5; ++i)
        Step();
    // One hurt, then the second of contact immunity.
    EXPECT_EQ(Health(hero)->GetHealth(), 90u);
    EXPECT_EQ(EventsOf(hero, ENTITY_EVENT_BEING_DAMAGED).size(), 1u);

    // The player's stroke lands on the enemy and kills it.
    const CHandle<CEntity> slash = Spawn("DMG_SLASH", enemy.Get()->GetPosition(), {}, hero);
    ASSERT_TRUE(slash.IsValid());
    // Ends as soon as the handle no longer finds the enemy; the limit of five steps keeps a
    // failing test from running on.
    for (int i = 0; i < 5 && enemy.Get() != nullptr; ++i)
        Step();
    EXPECT_EQ(enemy.Get(), nullptr);
    // The slash was spawned with the hero as its owner, so the kill is reported to the hero and
    // not to the slash.
    EXPECT_EQ(EventsOf(hero, ENTITY_EVENT_KILLEDENTITY).size(), 1u);
}
