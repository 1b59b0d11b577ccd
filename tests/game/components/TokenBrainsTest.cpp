// The capture-the-flag flag and the hill token on a world with the arena
// match managers, touched through their collision handler.

#include "game/components/combat/ComponentBrainFlag.h"
#include "game/components/combat/ComponentBrainKOHToken.h"
#include "game/rules/MatchManager.h"
#include "game/world/GameDefs.h"
#include "game/session/GameSettings.h"
#include "game/world/physics/PhysicContact.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Plays short flag and token rounds by handing contacts straight to a brain's OnCollision, then
// reads the outcome from the brain's state, the events the world recorded and the match manager's
// own tally. The fixture starts the world in CTF mode, the hill token's test included. A brain
// spawned by a test hears world events only after a further step, so each test that kills a player
// calls Join first. Longer waits run entity ticks alone, without physics.
constexpr CVector3 kRedHome{10.0f, 0.0f, 0.0f};
constexpr CVector3 kBlueHome{-10.0f, 0.0f, 0.0f};

class TokenWorld : public DamageTest::DamageWorld {
protected:
    TokenWorld()
    {
        // These add to the types DamageWorld's constructor has already listed. StartWorld
        // registers the whole list, so they must be in it before SetUp runs.
        for (const EComponentType type : {COMPONENT_BRAIN, COMPONENT_BRAIN_FLAG, COMPONENT_BRAIN_KOHTOKEN})
            UseGameClasses(type);
    }
    void SetUp() override
    {
        // The base SetUp is not called, as it would start a GAME_MODE_COOP world. Join has to come
        // second because it steps the world that StartWorld initialises.
        StartWorld(GAME_MODE_CTF);
        Join();
    }

    // A player of a team (its index in the team byte's high bits) in a slot,
    // standing apart so that only the tests' touches reach the objects.
    CHandle<CEntity> Player(std::uint8_t team, std::uint8_t slot)
    {
        // Slots 0 to 3 stand at z 30, 34, 38 and 42.
        const CHandle<CEntity> hero = Hero(slot, CVector3(0.0f, 0.0f, 30.0f + 4.0f * slot));
        // The low bit stays set and the team index goes in from bit 4 up: team 0 gives 1, team 1
        // gives 17 (0x11).
        hero.Get()->SetTeam(static_cast<std::uint8_t>(1u | (team << 4)));
        return hero;
    }
    template <class T> static T* BrainOf(const CHandle<CEntity>& entity, EComponentType type)
    {
        return dynamic_cast<T*>(entity.Get()->FindComponent(COMPONENT_BRAIN, type));
    }
    static void Touch(IComponent* brain, const CHandle<CEntity>& other)
    {
        SPhysicContactEx contact;
        contact.otherEntity = other;
        brain->OnCollision(contact);
    }
    // The brains and managers that joined the world's listeners hear events
    // from the next world step on.
    void Join() { Step(); }
    void Kill(const CHandle<CEntity>& player)
    {
        // No attacker, and critical and block are switched off, so the amount alone decides. The
        // death event that follows carries the victim's entity id, not his slot; the tests check
        // the drop right after Kill, with no tick between.
        Hit(player, {}, 100000, Certain());
        world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_DEAD, player.Get()->GetId()));
    }
    std::uint32_t Count(std::int32_t type) const { return world.GetMatchManager()->GetFlagEventCount(type); }
    void Seconds(float seconds)
    {
        // The slack of 1e-4 absorbs rounding in the summed t, so that 5.1 seconds make 153 ticks
        // and not 154.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTick)
            Tick();
    }
};

TEST_F(TokenWorld, AFlagStartsHomeFacingPiWithItsBase)
{
    const CHandle<CEntity> red = Spawn("CTF_FLAG_RED", kRedHome);
    auto* flag = BrainOf<CComponentBrainFlag>(red, COMPONENT_BRAIN_FLAG);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetState(), CComponentBrainFlag::STATE_AT_BASE);
    EXPECT_NEAR(red.Get()->GetYaw(), GetDirectionYaw(0), 1e-5f);
    ASSERT_NE(flag->GetBaseMarker().Get(), nullptr);
    EXPECT_EQ(flag->GetBaseMarker().Get()->GetName(), "FLAGBASE");
    // Copied first, because the brain behind the flag pointer goes with the entity destroyed on
    // the next line.
    const CHandle<CEntity> marker = flag->GetBaseMarker();
    Entities().DestroyEntityNow(red.Get()->GetId(), false);
    // Nothing is flushed here, so the marker may be gone already or only queued for destruction;
    // both are accepted.
    EXPECT_TRUE(marker.Get() == nullptr || Entities().IsPendingDestruction(marker.Get()->GetId()));
}

TEST_F(TokenWorld, AnOpponentCarriesTheFlagHomeAndCapturesWhileHisOwnIsAtBase)
{
    const CHandle<CEntity> red = Spawn("CTF_FLAG_RED", kRedHome);
    const CHandle<CEntity> blue = Spawn("CTF_FLAG_BLUE", kBlueHome);
    auto* redFlag = BrainOf<CComponentBrainFlag>(red, COMPONENT_BRAIN_FLAG);
    auto* blueFlag = BrainOf<CComponentBrainFlag>(blue, COMPONENT_BRAIN_FLAG);
    // Team 1 is the blue side. The 2 expected as event param below is this slot, not the runner's
    // entity id.
    const CHandle<CEntity> runner = Player(1, 2);
    Join();

    // His own flag at its base: nothing.
    Touch(blueFlag, runner);
    EXPECT_EQ(blueFlag->GetState(), CComponentBrainFlag::STATE_AT_BASE);
    EXPECT_EQ(Count(WORLD_EVENT_FLAG_PICKED_UP), 0u);

    Touch(redFlag, runner);
    EXPECT_EQ(redFlag->GetState(), CComponentBrainFlag::STATE_CARRIED);
    EXPECT_EQ(redFlag->GetCarrier().Get(), runner.Get());
    ASSERT_EQ(world.Events(WORLD_EVENT_FLAG_PICKED_UP).size(), 1u);
    EXPECT_EQ(world.Events(WORLD_EVENT_FLAG_PICKED_UP)[0].param, 2) << "the player slot";
    EXPECT_EQ(EventsOf(runner, ENTITY_EVENT_DRAGGING_OBJECT).size(), 1u);

    // The carried flag meets the blue one at its base.
    Touch(redFlag, blue);
    ASSERT_EQ(world.Events(WORLD_EVENT_CTF_CAPTURED).size(), 1u);
    EXPECT_EQ(world.Events(WORLD_EVENT_CTF_CAPTURED)[0].param, 2);
    EXPECT_EQ(Count(WORLD_EVENT_CTF_CAPTURED), 1u);
    // A capture changes both flags, also the blue one that never left its base.
    EXPECT_EQ(redFlag->GetState(), CComponentBrainFlag::STATE_SCORED);
    EXPECT_EQ(blueFlag->GetState(), CComponentBrainFlag::STATE_SCORED);
    EXPECT_EQ(redFlag->GetCarrier().Get(), nullptr);
    EXPECT_EQ(EventsOf(runner, ENTITY_EVENT_STOP_DRAGGING_OBJECT).size(), 1u);
    // Both are home again five seconds later.
    Seconds(5.1f);
    EXPECT_EQ(redFlag->GetState(), CComponentBrainFlag::STATE_AT_BASE);
    EXPECT_EQ(blueFlag->GetState(), CComponentBrainFlag::STATE_AT_BASE);
    EXPECT_TRUE(red.Get()->GetPosition().IsEqual(kRedHome, 1e-4f));
}

TEST_F(TokenWorld, ACarrierTouchingHisOwnFlagWhileItIsAwayDoesNotScore)
{
    const CHandle<CEntity> red = Spawn("CTF_FLAG_RED", kRedHome);
    const CHandle<CEntity> blue = Spawn("CTF_FLAG_BLUE", kBlueHome);
    auto* redFlag = BrainOf<CComponentBrainFlag>(red, COMPONENT_BRAIN_FLAG);
    auto* blueFlag = BrainOf<CComponentBrainFlag>(blue, COMPONENT_BRAIN_FLAG);
    const CHandle<CEntity> redRunner = Player(0, 0);
    const CHandle<CEntity> blueRunner = Player(1, 1);
    Join();
    // Each runner takes the other team's flag, so neither flag is at its base from here on.
    Touch(redFlag, blueRunner);
    Touch(blueFlag, redRunner);
    // Carried: the touch of the other carried flag scores nothing.
    Touch(redFlag, blue);
    EXPECT_EQ(Count(WORLD_EVENT_CTF_CAPTURED), 0u);
    // Dropped: neither.
    Kill(redRunner);
    // A dropped flag is still away: only STATE_AT_BASE lets the opposing carrier score.
    EXPECT_EQ(blueFlag->GetState(), CComponentBrainFlag::STATE_DROPPED);
    Touch(redFlag, blue);
    EXPECT_EQ(Count(WORLD_EVENT_CTF_CAPTURED), 0u);
    EXPECT_EQ(redFlag->GetState(), CComponentBrainFlag::STATE_CARRIED);
}

TEST_F(TokenWorld, ADroppedFlagLiesAtHeightZeroAndReturnsAfterTwentySecondsOrATeamMatesTouch)
{
    const CHandle<CEntity> red = Spawn("CTF_FLAG_RED", kRedHome);
    auto* flag = BrainOf<CComponentBrainFlag>(red, COMPONENT_BRAIN_FLAG);
    const CHandle<CEntity> first = Player(1, 1);
    const CHandle<CEntity> second = Player(1, 2);
    const CHandle<CEntity> mate = Player(0, 3);
    Join();

    Touch(flag, first);
    // No tick runs between this move and the kill, so the flag drops from exactly here: x and z
    // are kept and y goes from 2.5 to 0.
    red.Get()->Teleport({3.0f, 2.5f, 4.0f});
    Kill(first);
    EXPECT_EQ(flag->GetState(), CComponentBrainFlag::STATE_DROPPED);
    EXPECT_EQ(world.Events(WORLD_EVENT_FLAG_DROPPED_DOWN).back().param, 1);
    EXPECT_TRUE(red.Get()->GetPosition().IsEqual({3.0f, 0.0f, 4.0f}, 1e-4f));
    // A dead player picks nothing up.
    Touch(flag, first);
    EXPECT_EQ(flag->GetState(), CComponentBrainFlag::STATE_DROPPED);

    // Fifteen seconds down, picked and dropped again: the timer starts over.
    Seconds(15.0f);
    Touch(flag, second);
    Kill(second);
    Seconds(15.0f);
    EXPECT_EQ(flag->GetState(), CComponentBrainFlag::STATE_DROPPED);
    // This makes 20.1 seconds since the second drop. Had the first drop's timer kept running, the
    // flag would have gone home five seconds into the second wait, and the check above would fail.
    Seconds(5.1f);
    EXPECT_EQ(flag->GetState(), CComponentBrainFlag::STATE_AT_BASE);
    ASSERT_EQ(world.Events(WORLD_EVENT_CTF_RETURNED).size(), 1u);
    EXPECT_EQ(world.Events(WORLD_EVENT_CTF_RETURNED)[0].param, 0) << "a return by time";
    EXPECT_TRUE(red.Get()->GetPosition().IsEqual(kRedHome, 1e-4f));

    // Dropped once more, a team mate's touch returns it at once.
    const CHandle<CEntity> third = Player(1, 0);
    Touch(flag, third);
    Kill(third);
    Touch(flag, mate);
    EXPECT_EQ(flag->GetState(), CComponentBrainFlag::STATE_AT_BASE);
    EXPECT_EQ(world.Events(WORLD_EVENT_CTF_RETURNED).back().param, 3);
    // Three carriers each picked the flag up and died, which gives three drops; one return came by
    // time and one by the mate's touch.
    EXPECT_EQ(Count(WORLD_EVENT_CTF_RETURNED), 2u);
    EXPECT_EQ(Count(WORLD_EVENT_FLAG_DROPPED_DOWN), 3u);
    EXPECT_EQ(Count(WORLD_EVENT_FLAG_PICKED_UP), 3u);
}

TEST_F(TokenWorld, TheTokenGoesToAnyPlayerStaysWhereHeDiedAndReturnsAfterTenSeconds)
{
    const CVector3 home{0.0f, 0.0f, 12.0f};
    const CHandle<CEntity> token = Spawn("KOH_TOKEN", home);
    auto* brain = BrainOf<CComponentBrainKOHToken>(token, COMPONENT_BRAIN_KOHTOKEN);
    ASSERT_NE(brain, nullptr);
    const CHandle<CEntity> king = Player(0, 0);
    const CHandle<CEntity> rival = Player(1, 1);
    Join();
    Touch(brain, king);
    EXPECT_EQ(brain->GetState(), CComponentBrainKOHToken::STATE_CARRIED);
    // Unlike the flags, the token reports its carrier's entity id here and not the player slot.
    EXPECT_EQ(world.Events(WORLD_EVENT_FLAG_PICKED_UP).back().param, king.Get()->GetId());
    // Carried: another player's touch changes nothing.
    Touch(brain, rival);
    EXPECT_EQ(brain->GetCarrier().Get(), king.Get());

    token.Get()->Teleport({2.0f, 1.5f, 2.0f});
    // Another player's death does not drop it.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_DEAD, rival.Get()->GetId()));
    // Only the event was sent, with no damage, so the rival is still alive and can take the token
    // further down.
    EXPECT_EQ(brain->GetState(), CComponentBrainKOHToken::STATE_CARRIED);
    Kill(king);
    EXPECT_EQ(brain->GetState(), CComponentBrainKOHToken::STATE_DROPPED);
    EXPECT_EQ(world.Events(WORLD_EVENT_FLAG_DROPPED_DOWN).back().param, king.Get()->GetId());
    // The height of 1.5 is kept; the token is not laid down at zero as a flag is.
    EXPECT_TRUE(token.Get()->GetPosition().IsEqual({2.0f, 1.5f, 2.0f}, 1e-4f));

    Seconds(8.0f);
    Touch(brain, rival);
    Kill(rival);
    Seconds(8.0f);
    // Sixteen seconds have passed since the first drop but only eight since the second; the next
    // 2.1 bring that to 10.1.
    EXPECT_EQ(brain->GetState(), CComponentBrainKOHToken::STATE_DROPPED) << "the timer started over";
    Seconds(2.1f);
    EXPECT_EQ(brain->GetState(), CComponentBrainKOHToken::STATE_FREE);
    EXPECT_TRUE(token.Get()->GetPosition().IsEqual(home, 1e-4f));
}

} // namespace
