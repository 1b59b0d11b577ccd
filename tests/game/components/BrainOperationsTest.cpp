#include "game/actions/SpecialBrainState.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/WorldEvent.h"
#include "game/world/WorldStandins.h"
#include "tests/game/components/NavigationTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

using NavigationTest::NavigationWorld;

constexpr CVector3 kAt{4.5f, 0.0f, 4.5f};

class BrainOperationsTest : public NavigationWorld {
protected:
    // The direction of a recorded "Shoot x y z ..." call.
    static CVector3 ShotDirection(const std::string& call)
    {
        std::istringstream in(call);
        std::string word;
        CVector3 d;
        in >> word >> d.x >> d.y >> d.z;
        return d;
    }
    static Anim::SAnimEvent Event(std::int32_t type, const char* params = "")
    {
        Anim::SAnimEvent event;
        event.type = type;
        event.channel = Anim::ANIM_CHANNEL_LOGIC;
        std::snprintf(event.params, sizeof event.params, "%s", params);
        return event;
    }
};

TEST_F(BrainOperationsTest, JumpsReachTheirApexAtJumpHeight)
{
    struct SCase {
        const char* name;
        const char* archetype;
        float startHeight;
        CVector3 goal;
        bool doubleReach;
        bool jumps;
        float vy, time, vx;
    };
    const SCase cases[] = {
        {"five units", "NAV_JUMPER", 0.0f, {5, 0, 0}, false, true, 7.668f, 1.565f, 3.195f},
        {"double reach", "NAV_JUMPER", 0.0f, {5, 0, 0}, true, true, 7.668f, 1.565f, 6.390f},
        {"goal at the apex", "NAV_JUMPER", 0.0f, {5, 3, 0}, false, false, 0, 0, 0},
        {"goal just below", "NAV_JUMPER", 0.0f, {5, 2.99f, 0}, false, true, 7.668f, 1.565f, 3.195f},
        {"start above", "NAV_JUMPER", 4.0f, {0.1f, 0, 0}, false, true, 0.1f, 0.2f / 9.8f, 0.1f / (0.2f / 9.8f)},
        {"no gravity", "NAV_FLOATER", 0.0f, {5, 0, 0}, false, false, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CVector3 start(kAt.x, c.startHeight, kAt.z);
        const CHandle<CEntity> jumper = Spawn(c.archetype, start);
        float time = -1.0f;
        Brain(jumper)->JumpTo(start + CVector3(c.goal.x, c.goal.y - c.startHeight, c.goal.z), true, c.doubleReach,
                              &time);
        const CVector3 v = Velocity(jumper);
        if (!c.jumps) {
            EXPECT_FLOAT_EQ(time, 0.0f);
            EXPECT_FLOAT_EQ(v.Length(), 0.0f);
            continue;
        }
        EXPECT_NEAR(v.y, c.vy, 1e-3f);
        EXPECT_NEAR(time, c.time, 1e-3f);
        EXPECT_NEAR(v.x, c.vx, 2e-3f);
        EXPECT_NEAR(jumper.Get()->GetYaw(), DegToRad(90.0f), 1e-3f);
    }
}

TEST_F(BrainOperationsTest, FleeTakesTheFirstOfSevenFreeRaysAwayFromTheTarget)
{
    // The threat stands 3 units north (+z): the first ray points south.
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt + CVector3(0, 1, 0));
    const CHandle<CEntity> threat = Spawn("NAV_THREAT", kAt + CVector3(0, 1, 3));
    const float angles[] = {0.0f, 45.0f, -45.0f, -90.0f, 90.0f, -135.0f, 135.0f};
    std::vector<CHandle<CEntity>> pillars;
    for (const float angle : angles) {
        if (angle == 135.0f)
            continue;
        const CVector3 at = kAt + CVector3(0, 1, 0) + RotatedAroundY(CVector3(0, 0, -1.5f), DegToRad(angle));
        pillars.push_back(Spawn("NAV_PILLAR", at));
    }
    CVector3 out;
    bool retreat = true;
    CComponentBrain* brain = Brain(fighter);
    ASSERT_TRUE(brain->Flee(threat, true, out, retreat, false));
    EXPECT_FALSE(retreat);
    // Code 3 from rest: the two-unit way itself, below MOVEMENT_SPEED.
    const CVector3 expected = RotatedAroundY(CVector3(0, 0, -2), DegToRad(135.0f));
    EXPECT_NEAR(Velocity(fighter).x, expected.x, 1e-3f);
    EXPECT_NEAR(Velocity(fighter).z, expected.z, 1e-3f);

    // The last way shut too: no flight, the velocity kept.
    pillars.push_back(
        Spawn("NAV_PILLAR", kAt + CVector3(0, 1, 0) + RotatedAroundY(CVector3(0, 0, -1.5f), DegToRad(135.0f))));
    Physic(fighter)->SetLinearVelocity(CVector3(1, 0, 0));
    EXPECT_FALSE(brain->Flee(threat, true, out, retreat, false));
    EXPECT_FLOAT_EQ(Velocity(fighter).x, 1.0f);
    EXPECT_FLOAT_EQ(Velocity(fighter).z, 0.0f);
}

TEST_F(BrainOperationsTest, FleeGoesToTheRetreatPointBeyondItsAllies)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", CVector3(21, 1, 4));
    Spawn("NAV_ALLY", CVector3(20, 1, 5));
    Spawn("NAV_ALLY", CVector3(22, 1, 5));
    Spawn("NAV_THREAT", CVector3(21, 1, 3));
    Tick();
    CVector3 out;
    bool retreat = false;
    // Straight walking to the point: the navigation reports it moves.
    EXPECT_TRUE(Brain(fighter)->Flee({}, false, out, retreat, true));
    EXPECT_TRUE(retreat);
    // 8 units from the allies' centroid (21, 5) directly away from (21, 3).
    EXPECT_NEAR(out.x, 21.0f, 1e-4f);
    EXPECT_NEAR(out.z, 13.0f, 1e-4f);
    EXPECT_TRUE(Navigation(fighter)->IsMovingStraight());
    EXPECT_FLOAT_EQ(Velocity(fighter).Length(), 0.0f);
}

TEST_F(BrainOperationsTest, EvadeSidestepsAwayFromTheAimingPlayer)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(0);
    // West of the fighter, aiming along +z past it: the side is (1, 0, 0)
    // or its opposite, and away from the player is +x.
    player->GetEntityHandle().Get()->Teleport(kAt + CVector3(-1, 0, -5));
    world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
    SPlayerInput aim;
    aim.fireAmount = 255;
    player->SetInput(aim);
    Brain(fighter)->Evade();
    EXPECT_NEAR(Velocity(fighter).x, 6.0f, 1e-4f);
    EXPECT_NEAR(Velocity(fighter).z, 0.0f, 1e-4f);
}

TEST_F(BrainOperationsTest, ParabolicAndPredictedShotsAim)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    const CHandle<CEntity> target = Spawn("NAV_THREAT", kAt + CVector3(10, 0, 0));
    CComponentBrain* brain = Brain(fighter);
    brain->SetTarget(target);
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_PARABOLIC_SHOOT));
    ASSERT_EQ(Calls("Shoot").size(), 1u);
    CVector3 v = ShotDirection(calls.back());
    EXPECT_NEAR(v.Length(), std::sqrt(98.0f / std::sin(DegToRad(120.0f))), 1e-3f);
    EXPECT_NEAR(std::atan2(v.y, v.x), DegToRad(60.0f), 1e-4f);

    calls.clear();
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_PREDICTED_SHOOT));
    ASSERT_EQ(Calls("Shoot").size(), 1u);
    v = ShotDirection(calls.back());
    EXPECT_NEAR(v.x, 10.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);

    // A moving target is led by its velocity over the flight time.
    Physic(target)->SetLinearVelocity(CVector3(0, 0, 5));
    calls.clear();
    brain->ShootPredicted();
    v = ShotDirection(calls.back());
    EXPECT_NEAR(std::atan2(v.z, v.x), std::atan2(5.0f, 10.0f), 1e-4f);
}

TEST_F(BrainOperationsTest, TwoSidedShootingFiresBackOnlyWithoutALiveShot)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    CComponentBrain* brain = Brain(fighter);
    brain->SetTwoSidedShooting(true);
    struct SCase {
        bool shoots, liveShot;
        std::size_t calls;
    };
    for (const SCase c : {SCase{true, false, 2}, SCase{true, true, 1}, SCase{false, false, 1}}) {
        SCOPED_TRACE(testing::Message() << c.shoots << c.liveShot);
        GetShootStandin().shoots = c.shoots;
        GetShootStandin().liveShot = c.liveShot;
        calls.clear();
        EXPECT_EQ(brain->ShootAt(CVector3(0, 0, 3), false, true), c.shoots);
        ASSERT_EQ(calls.size(), c.calls);
        EXPECT_EQ(calls[0], "Shoot 0 0 3 0 1 - - - 0");
        if (c.calls == 2)
            EXPECT_EQ(calls[1], "Shoot -0 -0 -3 1 1 - - - 0");
    }
    brain->SetTwoSidedShooting(false);
    calls.clear();
    GetShootStandin() = SShootStandin();
    brain->ShootAt(CVector3(0, 0, 3), false, true);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(BrainOperationsTest, ReactionsPushBuffRainAndCreate)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    fighter.Get()->SetYawImmediate(DegToRad(90.0f));
    const CHandle<CEntity> target = Spawn("NAV_AIMER", kAt + CVector3(0, 0, 4));
    CComponentBrain* brain = Brain(fighter);
    brain->SetTarget(target);

    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_PUSH));
    EXPECT_NEAR(Velocity(target).z, 25.0f, 1e-4f);

    for (const auto type : {Anim::ANIM_EVENT_BUFF_DAMAGE, Anim::ANIM_EVENT_BUFF_SPEED, Anim::ANIM_EVENT_BUFF_THORNS})
        brain->OnAnimEvent(Event(type));
    const auto* buffs = dynamic_cast<CComponentBuffs*>(target.Get()->GetComponent(COMPONENT_BUFFS));
    ASSERT_NE(buffs, nullptr);
    ASSERT_EQ(buffs->GetBuffs().size(), 3u);
    const std::pair<const char*, float> expected[] = {{"DAMAGE_UP", 4.0f}, {"SPEED_UP", -1.0f}, {"THORNS", 3.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buffs->GetBuffs()[i]->name, expected[i].first);
        EXPECT_FLOAT_EQ(buffs->GetBuffs()[i]->duration, expected[i].second);
        EXPECT_EQ(buffs->GetBuffs()[i]->owner, fighter.Get()->GetId());
    }

    calls.clear();
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_SPECIAL_PROJ_RAIN));
    ASSERT_EQ(calls.size(), 1u);
    std::istringstream rain(calls[0]);
    std::string word, weapon, origin, aimed;
    float x, y, z, radius;
    int force, muzzle;
    rain >> word >> x >> y >> z >> force >> muzzle >> weapon >> origin >> aimed >> radius;
    EXPECT_EQ(weapon, std::to_string(fighter.Get()->GetId()));
    float ox, oy, oz;
    char comma;
    std::istringstream(origin) >> ox >> comma >> oy >> comma >> oz;
    EXPECT_FLOAT_EQ(ox, kAt.x);
    EXPECT_GE(oy, 20.0f);
    EXPECT_LE(oy, 25.0f);
    EXPECT_EQ(aimed, "4.5,0,8.5");
    EXPECT_FLOAT_EQ(radius, 8.0f);

    // The offset (0, 0, 2) turned by the yaw: 2 units east.
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_CREATE_ENTITY, "NAV_ALLY"));
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_CREATE_ENTITY_FROM_ARCHETYPE_SET, "ENEMIES"));
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_CREATE_ENTITY_FROM_ARCHETYPE_SET, "NO_SET"));
    Tick();
    CHandle<CEntity> ally, pillar;
    Entities().FindEntityByName(kAt, "NAV_ALLY", 10.0f, ally);
    Entities().FindEntityByName(kAt, "NAV_PILLAR", 10.0f, pillar);
    ASSERT_TRUE(ally.IsValid());
    EXPECT_NEAR(ally.Get()->GetPosition().x, kAt.x + 2.0f, 1e-4f);
    EXPECT_EQ(ally.Get()->GetParentHandle().Get(), fighter.Get());
    EXPECT_EQ(ally.Get()->GetTeam(), fighter.Get()->GetTeam());
    ASSERT_TRUE(pillar.IsValid());
    EXPECT_NEAR(pillar.Get()->GetPosition().x, kAt.x + 2.0f, 1e-4f);
    EXPECT_FALSE(pillar.Get()->GetParentHandle().IsValid());
}

TEST_F(BrainOperationsTest, KamikazeDiesTellsTheWorldAndIsDestroyed)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    const std::uint16_t id = fighter.Get()->GetId();
    world.events.clear();
    Brain(fighter)->OnAnimEvent(Event(Anim::ANIM_EVENT_SPECIAL_KAMIKAZE));
    const std::vector<SWorldEvent> dead = world.Events(WORLD_EVENT_ENTITY_DEAD);
    ASSERT_FALSE(dead.empty());
    EXPECT_EQ(dead.back().param, id);
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(fighter.IsValid());
}

TEST_F(BrainOperationsTest, ATargetOnTheEntityFallsBackToForwardOrNothing)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt + CVector3(0, 1, 0));
    fighter.Get()->SetYawImmediate(DegToRad(90.0f));
    const CHandle<CEntity> target = Spawn("NAV_AIMER", kAt + CVector3(0, 1, 0));
    CComponentBrain* brain = Brain(fighter);
    brain->SetTarget(target);

    brain->ShootStraight();
    CVector3 v = ShotDirection(calls.back());
    EXPECT_NEAR(v.x, 10.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);

    brain->ShootParabolic(false);
    v = ShotDirection(calls.back());
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_NEAR(std::atan2(v.y, v.x), DegToRad(60.0f), 1e-4f);

    brain->PushTarget();
    EXPECT_FLOAT_EQ(Velocity(target).Length(), 0.0f);

    CVector3 out;
    bool retreat = false;
    ASSERT_TRUE(brain->Flee(target, false, out, retreat, false));
    const CVector3 fled = Velocity(fighter);
    EXPECT_TRUE(std::isfinite(fled.x) && std::isfinite(fled.z));
    EXPECT_NEAR(fled.x, 2.0f, 1e-3f);
}

TEST_F(BrainOperationsTest, RandomPositionsComeFromTheRingsNearHome)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    CComponentBrain* brain = Brain(fighter);
    CVector3 out;
    ASSERT_TRUE(brain->FindRandomNearbyPosition(out));
    const float away = (out - kAt).Length();
    EXPECT_GE(away, 1.0f);
    EXPECT_LE(away, 20.0f);
    ASSERT_TRUE(brain->GoToRandomPosition(true));
    EXPECT_TRUE(Navigation(fighter)->IsMovingStraight());
    brain->StopMoving();
    EXPECT_FALSE(Navigation(fighter)->IsMovingStraight());

    const CHandle<CEntity> jumper = Spawn("NAV_JUMPER", kAt);
    float time = 0.0f;
    ASSERT_TRUE(Brain(jumper)->JumpToRandomPosition(false, false, &time));
    EXPECT_GT(time, 0.0f);

    // Casting and charging live in the special state.
    brain->StartCasting();
    EXPECT_EQ(brain->GetSpecialState()->GetState(), SPECIAL_STATE_CASTING);
    brain->StopCasting();
    EXPECT_EQ(brain->GetSpecialState()->GetState(), SPECIAL_STATE_IDLE);
    brain->Charge(1.0f, 5.0f);
    EXPECT_EQ(brain->GetSpecialState()->GetState(), SPECIAL_STATE_CHARGING);
    calls.clear();
    EXPECT_TRUE(brain->StartAttack(true));
    EXPECT_EQ(calls, std::vector<std::string>{"StartAttack 1"});
}

} // namespace
