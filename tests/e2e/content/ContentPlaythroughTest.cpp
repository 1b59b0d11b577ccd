// The content test level played through headless by one scripted client:
// the first room's grunts, their gold, the chest, the potion and the archer,
// the automatic door, the second room and the exit door; and the grunts
// again with lag compensation and a 200 ms round trip.

#include "tests/e2e/content/ContentPlaythroughUtil.h"

#include "game/components/ComponentLevelStats.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/world/WorldEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Playthrough::CPlaythrough;
using Playthrough::FlatDistance;
using Playthrough::kMaxSteps;

constexpr const char* kLevel = "CONTENT_TEST";
// The rule of the delay: round((200 / 2 + 99) / 33).
constexpr std::uint32_t kDelayAt200Ms = 6;

bool LevelShipped()
{
    return std::filesystem::exists(std::string(FJT_SOURCE_DIR) + "/data/DungeonTemplates/" + kLevel + ".def");
}

int CountEvents(const std::vector<std::int32_t>& events, std::int32_t type)
{
    return static_cast<int>(std::count(events.begin(), events.end(), type));
}

// Steps until done() holds, the avatar dies or the run's steps are spent;
// act() sets the input of each step.
template <typename Act, typename Done>
::testing::AssertionResult RunUntil(CPlaythrough& play, const char* what, Act&& act, Done&& done)
{
    while (!done()) {
        if (play.steps >= kMaxSteps)
            return ::testing::AssertionFailure() << "out of steps before " << what;
        if (!CPlaythrough::IsAlive(play.Avatar()))
            return ::testing::AssertionFailure() << "the avatar died before " << what << " at step " << play.steps << " (health " << (CPlaythrough::Health(play.Avatar()) ? int(CPlaythrough::Health(play.Avatar())->GetHealth()) : -1) << ")";
        act();
        play.Step();
    }
    return ::testing::AssertionSuccess();
}

// Shoots the nearest of the targets from a distance, walking up to it when
// far; when one comes close the avatar backs off, still firing, bent towards
// the anchor (the room's middle by default) so that no corner pins it.
void Fight(CPlaythrough& play, const std::vector<CHandle<CEntity>>& targets, bool fire = true,
           const CVector3* anchor = nullptr)
{
    const CHandle<CEntity> target = play.Nearest(targets);
    CEntity* avatar = play.Avatar();
    if (!target.Get() || !avatar) {
        play.Stop();
        play.HoldFire(false);
        return;
    }
    const CVector3 at = target.Get()->GetPosition();
    const CVector3 self = avatar->GetPosition();
    const float distance = FlatDistance(at, self);
    if (distance < 4.5f) {
        // Away from it, bent towards the middle of the room so that the
        // avatar is not pinned in a corner.
        CVector3 away = self - at;
        away.y = 0.0f;
        away = away * (1.0f / std::max(distance, 0.1f));
        const CVector3 centre = anchor ? *anchor : play.RoomMiddle();
        CVector3 middle = centre - self;
        middle.y = 0.0f;
        const float fromMiddle = FlatDistance(centre, self);
        if (fromMiddle > 4.0f)
            away = away + middle * (1.2f / fromMiddle);
        play.AimAt(at, fire);
        play.WalkTo(self + away * 4.0f, 0.0f);
    } else {
        play.AimAt(at, fire);
        if (distance > 9.0f)
            play.WalkTo(at, 0.0f);
        else
            play.Stop();
    }
}

std::uint32_t HealthOf(CEntity* entity)
{
    CComponentTakeDamage* health = CPlaythrough::Health(entity);
    return health ? health->GetHealth() : 0;
}

// Walks to the nearest gold until none is left; true when some was added,
// which goes into the running total.
::testing::AssertionResult CollectGold(CPlaythrough& play, const char* what, std::uint32_t* total)
{
    const std::uint32_t before = play.Inventory()->GetGold();
    // Gold that came to rest behind something (a chest it fell from) is
    // walked round: when the avatar stops gaining, it goes aside first.
    CVector3 last = play.Avatar()->GetPosition();
    int stuck = 0;
    int aside = 0;
    CVector3 detour;
    auto result = RunUntil(
        play, what,
        [&] {
            play.HoldFire(false);
            const CHandle<CEntity> gold = play.Nearest(play.Named("GOLD"));
            if (!gold.Get())
                return;
            const CVector3 self = play.Avatar()->GetPosition();
            const CVector3 at = gold.Get()->GetPosition();
            stuck = FlatDistance(self, last) < 0.02f ? stuck + 1 : 0;
            last = self;
            if (stuck > 10 && aside == 0) {
                const CVector3 way = at - self;
                detour = self + CVector3(-way.z, 0.0f, way.x) * (2.5f / std::max(FlatDistance(at, self), 0.1f));
                aside = 30;
            }
            if (aside > 0) {
                --aside;
                play.WalkTo(detour, 0.0f);
            } else {
                play.WalkTo(at, 0.0f);
            }
        },
        [&] { return play.Named("GOLD").empty(); });
    if (!result)
        return result;
    if (play.Inventory()->GetGold() <= before)
        return ::testing::AssertionFailure() << "no gold was added for " << what;
    *total += play.Inventory()->GetGold() - before;
    return ::testing::AssertionSuccess();
}

// Holds fire and walks up to the nearest enemy of the kind until it has
// taken health from the avatar.
::testing::AssertionResult LetHurt(CPlaythrough& play, const std::string& kind)
{
    const std::string what = "the avatar was hurt by " + kind;
    return RunUntil(
        play, what.c_str(),
        [&] {
            play.HoldFire(false);
            const CHandle<CEntity> near = play.Nearest(CPlaythrough::Alive(play.Named(kind)));
            if (near.Get())
                play.WalkTo(near.Get()->GetPosition(), 1.5f);
            else
                play.Stop();
        },
        [&] { return play.damageFrom[kind] > 0; });
}

class ContentPlaythrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!LevelShipped())
            GTEST_SKIP() << "the level " << kLevel << " is not in data/DungeonTemplates";
    }

    // The grunts of the first room: woken by the avatar coming in, then shot
    // until both are dead.
    void KillTheGrunts(CPlaythrough& play)
    {
        const std::vector<CHandle<CEntity>> grunts = play.Named("ENEMY_GRUNT");
        ASSERT_EQ(grunts.size(), 2u);
        std::map<std::uint16_t, CVector3> homes;
        for (const CHandle<CEntity>& grunt : grunts)
            homes[grunt.Get()->GetId()] = grunt.Get()->GetPosition();
        std::set<std::uint16_t> woken;
        // The grunts are fought at the room's west end, out of the archer's sight.
        const CVector3 anchor = play.Avatar()->GetPosition() + CVector3(6.0f, 0.0f, 0.0f);
        auto watch = [&] {
            for (const CHandle<CEntity>& grunt : grunts)
                if (CEntity* entity = grunt.Get(); entity && FlatDistance(entity->GetPosition(), homes[entity->GetId()]) > 0.5f)
                    woken.insert(entity->GetId());
        };
        ASSERT_TRUE(RunUntil(
            play, "the grunts died",
            [&] {
                watch();
                Fight(play, CPlaythrough::Alive(grunts), true, &anchor);
            },
            [&] { return CPlaythrough::Alive(grunts).empty(); }));
        EXPECT_EQ(woken.size(), 2u) << "a grunt never left its place";
        EXPECT_GE(CountEvents(play.World().events, WORLD_EVENT_ACTIVATE_ROOM), 1);
        EXPECT_GE(CountEvents(play.World().events, WORLD_EVENT_ENTITY_KILLED), 2);
        const auto* stats = static_cast<CComponentLevelStats*>(play.Avatar()->GetComponent(COMPONENT_LEVEL_STATS));
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->GetCounters().enemiesKilled, 2u);
    }
};

TEST_F(ContentPlaythrough, TheScriptedPlayerClearsBothRoomsAndReachesTheExit)
{
    CPlaythrough play;
    ASSERT_TRUE(play.Start(kLevel, false, 0));

    // Walked up to without a shot, a grunt strikes the avatar.
    ASSERT_TRUE(LetHurt(play, "ENEMY_GRUNT"));
    KillTheGrunts(play);
    std::uint32_t goldGained = 0;
    ASSERT_TRUE(CollectGold(play, "the grunts' gold", &goldGained));

    // The chest, opened with the use request from beside it, scatters gold.
    const CHandle<CEntity> chest = play.Nearest(play.Named("CHEST"));
    ASSERT_TRUE(chest.Get());
    const CVector3 chestAt = chest.Get()->GetPosition();
    // A player uses what it touches: the avatar leans on the chest.
    ASSERT_TRUE(RunUntil(
        play, "the chest was reached", [&] { play.WalkTo(chestAt, 0.0f); },
        [&] { return FlatDistance(play.Avatar()->GetPosition(), chestAt) < 1.2f; }));
    int waited = 0;
    ASSERT_TRUE(RunUntil(
        play, "the chest opened",
        [&] {
            play.WalkTo(chestAt, 0.0f);
            if (waited++ % 15 == 0)
                EXPECT_TRUE(play.Request(8));
        },
        [&] { return !play.Named("GOLD").empty(); }));
    play.Stop();
    ASSERT_TRUE(CollectGold(play, "the chest's gold", &goldGained));

    // The potion goes into an item slot.
    ASSERT_TRUE(RunUntil(
        play, "the potion was picked up",
        [&] {
            const CHandle<CEntity> potion = play.Nearest(play.Named("HEALTHPOTION"));
            if (potion.Get())
                play.WalkTo(potion.Get()->GetPosition(), 0.0f);
        },
        [&] { return play.Inventory()->HasItemNamed("HEALTHPOTION"); }));

    // The archer hurts the avatar first; the potion heals it; then the archer dies.
    const std::vector<CHandle<CEntity>> archers = play.Named("ENEMY_ARCHER");
    ASSERT_EQ(archers.size(), 1u);
    const std::uint32_t healthy = HealthOf(play.Avatar());
    ASSERT_TRUE(RunUntil(
        play, "the archer hurt the avatar", [&] { Fight(play, CPlaythrough::Alive(archers), false); },
        [&] { return HealthOf(play.Avatar()) < healthy; }));
    const std::uint32_t hurt = HealthOf(play.Avatar());
    ASSERT_TRUE(play.Request(5));
    play.Step();
    EXPECT_GT(HealthOf(play.Avatar()), hurt);
    EXPECT_FALSE(play.Inventory()->HasItemNamed("HEALTHPOTION"));
    ASSERT_TRUE(RunUntil(
        play, "the archer died", [&] { Fight(play, CPlaythrough::Alive(archers)); },
        [&] { return CPlaythrough::Alive(archers).empty(); }));

    // The room is complete and its door opens.
    const std::vector<CHandle<CEntity>> doors = play.Named("AUTOMATIC_DOOR");
    ASSERT_FALSE(doors.empty());
    auto* door = static_cast<CComponentAutomaticDoor*>(doors.front().Get()->GetComponent(COMPONENT_AUTOMATIC_DOOR));
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(RunUntil(
        play, "the door opened", [&] { Fight(play, play.LiveEnemies(), false); }, [&] { return door->IsOpen(); }));
    EXPECT_GE(CountEvents(play.World().events, WORLD_EVENT_ROOM_COMPLETE), 1);

    // Through the corridor into the second room, whose enemies die too.
    const CVector3 doorAt = doors.front().Get()->GetPosition();
    const std::vector<CVector3> corridor = {doorAt + CVector3(0.0f, 0.0f, -2.0f), doorAt,
                                            doorAt + CVector3(0.0f, 0.0f, 8.0f)};
    std::size_t next = 0;
    ASSERT_TRUE(RunUntil(
        play, "the second room was reached", [&] { play.WalkAlong(corridor, next); },
        [&] { return next >= corridor.size(); }));
    // Each of its enemies hurts the avatar that holds its fire and walks up
    // to it: the tree enemy first, shot dead then, and the caster.
    ASSERT_TRUE(LetHurt(play, "ENEMY_BT"));
    ASSERT_TRUE(RunUntil(
        play, "the tree enemy died", [&] { Fight(play, CPlaythrough::Alive(play.Named("ENEMY_BT"))); },
        [&] { return CPlaythrough::Alive(play.Named("ENEMY_BT")).empty(); }));
    ASSERT_TRUE(LetHurt(play, "ENEMY_AT"));
    ASSERT_TRUE(RunUntil(
        play, "the second room's enemies died", [&] { Fight(play, play.LiveEnemies()); },
        [&] { return play.LiveEnemies().empty(); }));
    ASSERT_TRUE(CollectGold(play, "the second room's gold", &goldGained));

    // The exit door's trigger asks for the level change.
    const CHandle<CEntity> exit = play.Nearest(play.Named("EXIT_DOOR"));
    ASSERT_TRUE(exit.Get());
    const CVector3 exitAt = exit.Get()->GetPosition();
    // A foe that ran back through the door was followed: the way goes
    // through it again.
    if (play.Avatar()->GetPosition().z < doorAt.z + 1.0f) {
        next = 0;
        ASSERT_TRUE(RunUntil(
            play, "the second room was reached again", [&] { play.WalkAlong(corridor, next); },
            [&] { return next >= corridor.size(); }));
    }
    const std::vector<CVector3> toExit = {exitAt + CVector3(0.0f, 0.0f, -3.0f), exitAt};
    next = 0;
    ASSERT_TRUE(RunUntil(
        play, "the exit door asked for the level change",
        [&] {
            play.HoldFire(false);
            play.WalkAlong(toExit, next, 0.0f);
        },
        [&] { return play.World().IsLevelChangePending() || play.World().IsCountdownRunning(); }));
    EXPECT_EQ(CountEvents(play.World().events, WORLD_EVENT_EXIT_DOOR), 1);

    // What the player met on the way: every enemy kind attacked and hurt it.
    for (const char* kind : {"ENEMY_GRUNT", "ENEMY_ARCHER", "ENEMY_BT", "ENEMY_AT"}) {
        EXPECT_GT(play.attacksBy[kind], 0) << kind << " never attacked";
        EXPECT_GT(play.damageFrom[kind], 0u) << kind << " never hurt the avatar";
    }
    // The gold it went for, and any it ran over while fighting.
    EXPECT_GE(play.Inventory()->GetGold(), goldGained);
    EXPECT_TRUE(play.faults.empty()) << Playthrough::Describe(play.faults);
}

TEST_F(ContentPlaythrough, WithLagCompensationAt200MsTheShotsHitSixTicksBackAndTheGruntsStillDie)
{
    CPlaythrough play;
    ASSERT_TRUE(play.Start(kLevel, true, 200));
    KillTheGrunts(play);
    ASSERT_FALSE(play.shotDelays.empty());
    for (const auto& [id, delay] : play.shotDelays)
        EXPECT_EQ(delay, kDelayAt200Ms) << "shot " << id;
    EXPECT_GT(play.volumePairsPassed, 0);
    EXPECT_EQ(play.volumePairsOffSlot, 0);
    EXPECT_TRUE(play.faults.empty()) << Playthrough::Describe(play.faults);
}

} // namespace
