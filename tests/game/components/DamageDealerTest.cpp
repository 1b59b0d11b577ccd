/*
 * Exercises the damage dealer component, first on its own and then inside a co-op world. The name
 * test builds dealers with null arguments and feeds them text directly; the other tests spawn
 * archetypes through the base fixture and fetch the dealer or health component from the handle.
 * Hits are made with the fixture's helper, and their effect is read back from the health of the
 * victim, the avatars and the hitter.
 */
#include "tests/game/components/TakeDamageTestUtil.h"

#include "game/world/Player.h"
#include "game/world/PlayerList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace DamageTest;

class DamageDealerTest : public DamageWorld {
protected:
    void SetUp() override
    {
        // Set before the world starts, so that the avatars carry the health component that the
        // healing test looks up by slot.
        avatarComponents = R"({ *COMPONENT "TAKE_DAMAGE" })";
        StartWorld(GAME_MODE_COOP);
    }
    CComponentTakeDamage* AvatarHealth(std::uint32_t slot)
    {
        CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(slot);
        // A slot without a player gives null, so callers must assert the pointer before they use
        // it.
        return player ? Health(player->GetEntityHandle()) : nullptr;
    }
};

TEST_F(DamageDealerTest, OnKillNamesAreReadFromTheirOneTextAndJoinTheSet)
{
    struct SCase {
        const char* text;
        // A set, so neither order nor repeats in the text matter, and the empty pieces of ",A,,B,"
        // must not turn into a name.
        std::set<std::string> names;
    };
    const SCase cases[] = {
        {"A", {"A"}},
        {"B,A", {"A", "B"}},
        {",A,,B,", {"A", "B"}},
        {"", {}},
        {",", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CComponentDamage dealer(nullptr, nullptr);
        CComponentParams params;
        params.SetCString(CComponentDamage::kSpawnOnKillParam, c.text);
        dealer.ApplyParams(params);
        EXPECT_EQ(dealer.GetSpawnOnKill(), c.names);
        // The joined text reads back to the same set.
        CComponentDamage copy(nullptr, nullptr);
        copy.AddSpawnOnKill(CComponentDamage::JoinNames(dealer.GetSpawnOnKill()));
        EXPECT_EQ(copy.GetSpawnOnKill(), c.names);
    }
    // A second set adds to the first; Deinit forgets both containers.
    CComponentDamage dealer(nullptr, nullptr);
    dealer.AddSpawnOnKill("A");
    // A is already known, so this call adds only B.
    dealer.AddSpawnOnKill("B,A");
    EXPECT_EQ(dealer.GetSpawnOnKill(), (std::set<std::string>{"A", "B"}));
    dealer.Deinit();
    EXPECT_TRUE(dealer.GetSpawnOnKill().empty());
}

TEST_F(DamageDealerTest, InitCopiesTheDefinitionAndTheGettersAnswerFromIt)
{
    const CComponentDamage* touch = Dealer(Spawn("DMG_TOUCH"));
    const CComponentDamage* blast = Dealer(Spawn("DMG_BLAST"));
    const CComponentDamage* leech = Dealer(Spawn("DMG_LEECH"));
    ASSERT_NE(touch, nullptr);
    ASSERT_NE(blast, nullptr);
    ASSERT_NE(leech, nullptr);
    EXPECT_FLOAT_EQ(touch->GetImpulseForce(), 2.0f);
    EXPECT_FALSE(touch->DamagesAll());
    EXPECT_TRUE(blast->DamagesAll());
    EXPECT_TRUE(leech->AppliesImpulseAlways());
    EXPECT_TRUE(leech->IsPercentDamage());
    EXPECT_FLOAT_EQ(leech->GetHealFactorOnDamage(), 0.5f);
    EXPECT_FALSE(touch->IsPercentDamage());
    EXPECT_FALSE(touch->AppliesImpulseFromParent());
}

TEST_F(DamageDealerTest, ACooldownCountsOnlyLiveVictims)
{
    const CHandle<CEntity> victim = Victim("DMG_VICTIM");
    CComponentDamage* slash = Dealer(Spawn("DMG_SLASH", {1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(slash->IsInCooldownFor(victim));
    slash->RegisterHit(victim);
    EXPECT_TRUE(slash->IsInCooldownFor(victim));
    // Nothing for a gone or empty handle.
    slash->RegisterHit({});
    // Still one entry, the victim's: the empty handle left none behind.
    EXPECT_EQ(slash->GetCooldowns().size(), 1u);
    Entities().DestroyEntityNow(victim.Get()->GetId(), false);
    // The handle outlives its entity. No time has passed and the test has removed no entry, so
    // only the victim's death can end the cooldown here.
    EXPECT_FALSE(slash->IsInCooldownFor(victim));
}

TEST_F(DamageDealerTest, HitsHealThePlayersAndTheHitterWhenTheyAskForIt)
{
    // The leech's damage is a percentage: 7 % of 130 is 9; half of it, 4.5, rounds up to 5.
    CComponentTakeDamage* first = AvatarHealth(0);
    CComponentTakeDamage* second = AvatarHealth(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetHealth(50.0f);
    second->SetHealth(0.0f); // dead: no heal
    const CHandle<CEntity> leech = Spawn("DMG_LEECH", {0.0f, 0.0f, 1.0f});
    const CHandle<CEntity> victim = Victim("DMG_VICTIM");
    SDamageOptions options = Certain();
    // The percent flag travels in the options, so it is copied from the dealer; with it the 7
    // below means 7 % and not 7 points.
    options.percentDamage = Dealer(leech)->IsPercentDamage();
    Hit(victim, leech, 7, options);
    EXPECT_EQ(Health(victim)->GetHealth(), 121u);
    // The avatar was neither hitter nor victim, yet it gets the 5 points: 50 + 5 = 55.
    EXPECT_EQ(first->GetHealth(), 55u);
    EXPECT_EQ(second->GetHealth(), 0u);

    // A victim that heals its hitter gives a quarter percent of the hitter's HEALTH, rounded up.
    const CHandle<CEntity> hero = Hero(2, {0.0f, 0.0f, 3.0f});
    Health(hero)->SetHealth(10.0f);
    Health(victim)->SetHealHitter(true);
    Hit(victim, hero, 5, Certain());
    // Rounding up makes any maximum above 0 and up to 400 give one whole point, so 10 becomes 11.
    EXPECT_EQ(Health(hero)->GetHealth(), 11u);
}
