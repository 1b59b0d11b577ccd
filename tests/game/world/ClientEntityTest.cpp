/*
 * Checks a single mirrored entity: how a state from the server moves, turns, kills or hides it,
 * and how the drawn position and yaw differ from the logical ones. Most tests create an entity
 * through Apply, give it a further state with ApplyState, run Update or Extrapolate for a chosen
 * time, and compare the result with values worked out by hand. Velocities are set directly on the
 * test physic component, and the calls reaching components are read from the shared log. The later
 * tests cover contacts, collision filtering, archetype reloading and input that is not finite.
 */
#include "tests/game/world/ClientWorldTestUtil.h"

#include "game/components/ClientComponentSet.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/CollisionGroup.h"

#include <cmath>
#include <limits>

using namespace ClientWorldTest;
using ComponentTest::Log;

namespace {

using ClientEntityTest = ClientWorldFixture;

TEST_F(ClientEntityTest, ANewEntityStartsWithTheCappedLatencyAtItsUnpackedPosition)
{
    const CVector3 at{1.25f, 0.5f, -3.0f};
    for (const bool extrapolation : {true, false}) {
        SCOPED_TRACE(extrapolation ? "extrapolating" : "snapping");
        SetClientExtrapolationEnabled(extrapolation);
        Log().clear();
        // Each pass needs an id of its own. Using 10 again would update the entity of the first
        // pass, and no Init would be logged.
        const std::uint16_t id = extrapolation ? 10 : 11;
        // The latency of 250 ms is above the cap, so Init and PostInit are given 100.
        CClientEntity* entity = Apply(id, MakeState(Get("CW_BOLT_NORMAL"), at), 250);
        ASSERT_NE(entity, nullptr);
        // A velocity of its own from the first moment is not extrapolated yet.
        EXPECT_EQ(Calls("Init 17"), std::vector<std::string>{"Init 17 100"});
        EXPECT_EQ(Calls("PostInit 17"), std::vector<std::string>{"PostInit 17 100"});
        // The 1 marks a jump: a first state has nothing before it to glide from.
        EXPECT_EQ(Calls("ApplySnapshot"), (std::vector<std::string>{"ApplySnapshot 17 1", "ApplySnapshot 2 1"}));
        ExpectNear(entity->GetSmoothedPosition(), at);
        EXPECT_EQ(entity->GetName(), "CW_BOLT_NORMAL");
        EXPECT_EQ(entity->GetCollisionGroup(), COLLISION_GROUP_PROJECTILES);
    }
    // A latency below the cap is passed as it is.
    Log().clear();
    // The loop has left extrapolation switched off, and the latency still reaches Init.
    ASSERT_NE(Apply(12, MakeState(Get("CW_BOLT_NORMAL"), at), 40), nullptr);
    EXPECT_EQ(Calls("Init 17"), std::vector<std::string>{"Init 17 40"});
}

TEST_F(ClientEntityTest, AProjectileStartsAtItsShootersMuzzleAndJoinsItsPathAsTheOffsetFades)
{
    // The shooter's SHOOT offset (0, 1, 2) turned by its yaw of pi/2 is (2, 1, 0).
    CClientEntity* shooter = Apply(1, MakeState(Get("CW_SHOOTER"), {0, 0, 0}, HALF_PI));
    ASSERT_NE(shooter, nullptr);
    // The bolt's own position is (5, 0, 0) and the muzzle is at (2, 1, 0), so the offset starts as
    // (-3, 1, 0). Added to the position, it draws the bolt at the muzzle.
    SNetEntityState bolt = MakeState(Get("CW_BOLT_PROJECTILE"), {5, 0, 0});
    bolt.parentId = 1;
    CClientEntity* entity = Apply(2, bolt);
    ASSERT_NE(entity, nullptr);
    const CVector3 offset = CVector3(2, 1, 0) - CVector3(5, 0, 0);
    // The tolerance is wide because the yaw travels as a half float. Near pi/2 its steps are about
    // 0.001, and the muzzle lies 2 units out, which doubles the error.
    ExpectNear(entity->GetShotOffset(), offset, 2e-3f);
    ExpectNear(entity->GetSmoothedPosition(), CVector3(2, 1, 0), 2e-3f);

    entity->Update(0.1f);
    // After 0.1 s, 0.6 of the offset is left, (-1.8, 0.6, 0), so the drawn bolt closes in on its
    // real path instead of snapping to it.
    ExpectNear(entity->GetShotOffset(), offset * 0.6f, 2e-3f);

    // Other modes draw the entity at its own position from the start.
    SNetEntityState normal = MakeState(Get("CW_BOLT_NORMAL"), {5, 0, 0});
    normal.parentId = 1;
    CClientEntity* plain = Apply(3, normal);
    ASSERT_NE(plain, nullptr);
    ExpectNear(plain->GetSmoothedPosition(), {5, 0, 0});
}

TEST_F(ClientEntityTest, VisibilityAliveAndTeleportBitChangesJumpEvenWhenThePositionGlides)
{
    const SNetEntityState first = MakeState(Get("CW_DRIFTER"), {0, 0, 0});
    const CVector3 target{4, 0, 0};
    struct SCase {
        const char* name;
        std::uint32_t flags;
        bool teleport;
    };
    const std::uint32_t live = first.flags;
    // Each row changes the flags against the first state, which is active and visible with no
    // teleport bit set. A change of visibility, life or either teleport bit has to jump, while the
    // aiming flag must not, or every aim would cut the glide short.
    const SCase cases[] = {
        {"no change", live, false},
        {"hidden", SNetEntityState::kFlagActive, true},
        {"no longer alive", SNetEntityState::kFlagVisible, true},
        {"first teleport bit", live | SNetEntityState::kFlagTeleport0, true},
        {"second teleport bit", live | SNetEntityState::kFlagTeleport1, true},
        {"aiming only", live | SNetEntityState::kFlagAiming, false},
    };
    std::uint16_t id = 20;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are compared with the entity's earlier state, so each case starts from a new
        // entity in that first state.
        CClientEntity* entity = Apply(id, first);
        ASSERT_NE(entity, nullptr);
        Log().clear();
        SNetEntityState next = MakeState(Get("CW_DRIFTER"), target);
        next.flags = c.flags;
        entity->ApplyState(next, 0, false);
        EXPECT_EQ(Calls("ApplySnapshot"), std::vector<std::string>{std::string("ApplySnapshot 2 ") +
                                                                    (c.teleport ? "1" : "0")});
        ExpectNear(entity->GetServerPosition(), target);
        // CW_DRIFTER glides, so without a jump the position is still at the origin although the
        // server position is already the target.
        ExpectNear(entity->GetPosition(), c.teleport ? target : CVector3());
        // A jump moves the previous position along with the current one. Otherwise a step of 4
        // units from the old place would remain between the two.
        ExpectNear(entity->GetPreviousPosition(), c.teleport ? target : CVector3());
        ++id;
    }
}

TEST_F(ClientEntityTest, AGlidingPositionApproachesTheServersAtTenPerSecond)
{
    CClientEntity* entity = Apply(30, MakeState(Get("CW_DRIFTER"), {0, 0, 0}));
    ASSERT_NE(entity, nullptr);
    entity->ApplyState(MakeState(Get("CW_DRIFTER"), {4, 0, -2}), 0, false);
    // At ten per second, 0.05 s covers half of what is left: x goes from 0 to 2, and the next call
    // covers half of the remaining 2 and reaches 3. The approach slows down as it nears the
    // target.
    entity->Update(0.05f);
    ExpectNear(entity->GetPosition(), {2, 0, -1});
    entity->Update(0.05f);
    ExpectNear(entity->GetPosition(), {3, 0, -1.5f});

    // Without the archetype's flag the state moves the position at once.
    CClientEntity* bolt = Apply(31, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
    ASSERT_NE(bolt, nullptr);
    bolt->ApplyState(MakeState(Get("CW_BOLT_NORMAL"), {4, 0, -2}), 0, false);
    ExpectNear(bolt->GetPosition(), {4, 0, -2});
    // The previous position stays behind here, because a plain move is not a jump.
    ExpectNear(bolt->GetPreviousPosition(), {0, 0, 0});
}

TEST_F(ClientEntityTest, TheDeadFlagTellsTheComponentsOnceAndKillOnTheDeadOnlyDestroys)
{
    CClientEntity* entity = Apply(40, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
    ASSERT_NE(entity, nullptr);
    SNetEntityState dead = MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0});
    dead.flags |= CClientEntity::kFlagDead;
    Log().clear();
    entity->ApplyState(dead, 0, false);
    // The same dead state is applied twice, as happens when a snapshot repeats it. Only the change
    // into death is reported, once for each of the two components.
    entity->ApplyState(dead, 0, false);
    EXPECT_EQ(Calls("OnDeath"), (std::vector<std::string>{"OnDeath 17", "OnDeath 2"}));
    EXPECT_TRUE(entity->IsDead());

    Log().clear();
    // Death was already reported by the state, so Kill goes straight to OnDestroyed and passes its
    // argument on as the last number.
    entity->Kill(true);
    EXPECT_TRUE(Calls("OnDeath").empty());
    EXPECT_EQ(Calls("OnDestroyed"), (std::vector<std::string>{"OnDestroyed 17 1", "OnDestroyed 2 1"}));

    // A living entity that is killed dies first; one that is not alive is left alone.
    CClientEntity* other = Apply(41, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
    ASSERT_NE(other, nullptr);
    Log().clear();
    // Nothing has told this entity of a death yet, so both components get OnDeath as well as
    // OnDestroyed, this time with flag 0.
    other->Kill(false);
    EXPECT_EQ(Calls("OnDeath").size(), 2u);
    EXPECT_EQ(Calls("OnDestroyed 17"), std::vector<std::string>{"OnDestroyed 17 0"});
    SNetEntityState gone = MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0});
    gone.flags = 0;
    other->ApplyState(gone, 0, false);
    // Cleared after the state and not before it, since ApplyState writes entries of its own and
    // the check below wants an empty log.
    Log().clear();
    other->Kill(true);
    EXPECT_TRUE(Log().empty());
}

TEST_F(ClientEntityTest, StaticEntitiesAreNeverExtrapolated)
{
    CClientEntity* prop = Apply(50, MakeState(Get("CW_PROP"), {1, 0, 1}));
    ASSERT_NE(prop, nullptr);
    // For a moving entity, a speed of 10 at 100 ms of latency would mean an offset of 1 unit. The
    // prop must stay at its state's position whatever velocity its body reports.
    ComponentOf<CTestPhysicClient>(prop, COMPONENT_PHYSIC)->velocity = {10, 0, 0};
    prop->ApplyState(MakeState(Get("CW_PROP"), {2, 0, 1}), 0, false);
    for (int i = 0; i < 3; ++i)
        Manager().ExtrapolateAll(1.0f / 30.0f, 100, 0xFFFF);
    ExpectNear(prop->GetSmoothedPosition(), {2, 0, 1});
    ExpectNear(prop->GetExtrapolationOffset(), {0, 0, 0});
}

TEST_F(ClientEntityTest, TheVelocityOffsetIsSmoothedAndEachModeTurnsAsItShould)
{
    struct SCase {
        const char* archetype;
        bool turns;
    };
    // The rows tell apart which movement modes apply the yaw speed during extrapolation. All five
    // use the velocity offset.
    const SCase cases[] = {
        {"CW_BOLT_NORMAL", false},
        {"CW_BOLT_ROTATIVE", true},
        {"CW_BOLT_NORMAL_ROTATIVE", true},
        {"CW_BOLT_PROJECTILE", false},
        {"CW_BOLT_PROJECTILE_NO_COLLISION", false},
    };
    std::uint16_t id = 60;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.archetype);
        SNetEntityState state = MakeState(Get(c.archetype), {0, 0, 0});
        state.yawSpeed = FloatToHalf(2.0f);
        CClientEntity* entity = Apply(id++, state);
        ASSERT_NE(entity, nullptr);
        // A speed of 5 over 0.1 s gives 0.5, and a yaw speed of 2 gives 0.2. A step of 0.05 s goes
        // half of the way, hence 0.25 and 0.1 below.
        ComponentOf<CTestPhysicClient>(entity, COMPONENT_PHYSIC)->velocity = {5, 0, 0};
        // Latency 200 is capped at 100 ms: the full offset is 0.5, the yaw offset 0.2.
        entity->Extrapolate(0.05f, 200, false);
        ExpectNear(entity->GetExtrapolationOffset(), {0.25f, 0, 0});
        EXPECT_NEAR(entity->GetExtrapolationYawOffset(), c.turns ? 0.1f : 0.0f, 1e-4f);
        ExpectNear(entity->GetSmoothedPosition(), {0.25f, 0, 0});
        EXPECT_NEAR(entity->GetSmoothedYaw(), c.turns ? 0.1f : 0.0f, 1e-4f);
        // The last argument skips the smoothing, so the full offset of 0.5 is there at once even
        // with a time step of 0.
        entity->Extrapolate(0.0f, 200, true);
        ExpectNear(entity->GetExtrapolationOffset(), {0.5f, 0, 0});
    }
}

TEST_F(ClientEntityTest, RayModeAimsAlongItsParentAndKeepsItsOffsetWithoutOne)
{
    CClientEntity* shooter = Apply(1, MakeState(Get("CW_SHOOTER"), {0, 0, 0}));
    ASSERT_NE(shooter, nullptr);
    // The beam is at (3, 0, 4), which is 5 units from its parent at the origin. That distance is
    // what places the target 5 units ahead of the parent.
    SNetEntityState beam = MakeState(Get("CW_BOLT_RAY"), {3, 0, 4});
    beam.parentId = 1;
    CClientEntity* entity = Apply(2, beam);
    ASSERT_NE(entity, nullptr);
    // The parent faces +Z: the target is 5 units ahead of it, (0, 0, 5).
    entity->Extrapolate(0.0f, 100, true);
    // From the beam to its target is (-3, 0, 1), and 0.4 of that is (-1.2, 0, 0.4).
    ExpectNear(entity->GetExtrapolationOffset(), CVector3(-3, 0, 1) * 0.4f);
    const CVector3 kept = entity->GetExtrapolationOffset();

    // Parent gone (no longer alive): the offset stays as it was, smoothing or not.
    SNetEntityState gone = MakeState(Get("CW_SHOOTER"), {0, 0, 0});
    gone.flags = 0;
    // Flags of 0 leave the shooter mapped, so the beam must look at whether its parent is live and
    // not only at whether the id is known.
    shooter->ApplyState(gone, 0, false);
    entity->Extrapolate(0.05f, 100, false);
    ExpectNear(entity->GetExtrapolationOffset(), kept);
    entity->Extrapolate(0.0f, 100, true);
    ExpectNear(entity->GetExtrapolationOffset(), kept);
    // With the kept offset the beam is drawn at (1.8, 0, 4.4). Letting the offset fall to zero
    // would make it leap when the parent dies.
    ExpectNear(entity->GetSmoothedPosition(), CVector3(3, 0, 4) + kept);
}

TEST_F(ClientEntityTest, AWallStopsTheDrawnProjectileAndAHitBehindItDrawsItAtItsState)
{
    ASSERT_NE(AddWall({2, 0, 0}, {1, 4, 4}), nullptr); // the face towards the origin at x = 1.5
    struct SCase {
        const char* archetype;
        float from, to; // the x of two states
        float drawnAt;
    };
    // With a speed of 10 and 100 ms of latency the full offset is 1, and a step of 0.05 s takes
    // half of it. The unhindered rows therefore end 0.5 past their second state: 1.2 becomes 1.7
    // and -2 becomes -1.5. In the third row the wall at 1.5 lies behind the state at 4, so pulling
    // the bolt back to the wall would be wrong and it is drawn at 4.
    const SCase cases[] = {
        {"CW_BOLT_PROJECTILE", 0.0f, 1.0f, 1.5f},             // would pass the wall: drawn at it
        {"CW_BOLT_NORMAL", 0.0f, 1.0f, 1.5f},                 // the same with the ground mask
        {"CW_BOLT_PROJECTILE", -1.0f, 4.0f, 4.0f},            // hit behind: the logical position
        {"CW_BOLT_PROJECTILE_NO_COLLISION", 0.0f, 1.2f, 1.7f}, // no ray: smoothed past the wall
        {"CW_BOLT_PROJECTILE", -3.0f, -2.0f, -1.5f},          // nothing in the way: smoothed
    };
    std::uint16_t id = 70;
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.archetype << " " << c.from << " -> " << c.to);
        CClientEntity* entity = Apply(id++, MakeState(Get(c.archetype), {c.from, 0, 0}));
        ASSERT_NE(entity, nullptr);
        // The second state sets the logical position but leaves the previous one at the first x,
        // so the wall can lie between the two, as it does when going from -1 to 4.
        entity->ApplyState(MakeState(Get(c.archetype), {c.to, 0, 0}), 0, false);
        ComponentOf<CTestPhysicClient>(entity, COMPONENT_PHYSIC)->velocity = {10, 0, 0};
        entity->Extrapolate(0.05f, 100, false);
        EXPECT_NEAR(entity->GetSmoothedPosition().x, c.drawnAt, 0.02f);
    }
}

TEST_F(ClientEntityTest, AnUnblendedYawIsIgnoredForABlendTimeAfterABlendedOne)
{
    CClientEntity* entity = Apply(80, MakeState(Get("CW_SHOOTER"), {0, 0, 0}));
    ASSERT_NE(entity, nullptr);
    entity->SetYaw(1.0f, true);
    EXPECT_FLOAT_EQ(entity->GetYawBlendTime(), GetYawBlendTime());
    // Refused, because the blended set just above has started the blend time. The rotation remains
    // 1.
    entity->SetYaw(2.0f, false);
    EXPECT_FLOAT_EQ(entity->GetRotation(), 1.0f);
    // After 0.2 s the blend time is still running and the set is ignored again. The further 0.11 s
    // makes 0.31 s in all, which is past it.
    entity->Update(0.2f);
    entity->SetYaw(2.0f, false);
    EXPECT_FLOAT_EQ(entity->GetRotation(), 1.0f);
    entity->Update(0.11f);
    entity->SetYaw(-1.0f, false);
    // Rotations are kept wrapped into one positive turn, so -1 is read back as about 5.283.
    EXPECT_NEAR(entity->GetRotation(), TWO_PI - 1.0f, 1e-5f);
    // A blended set is never ignored.
    entity->SetYaw(0.5f, true);
    entity->SetYaw(0.7f, true);
    EXPECT_FLOAT_EQ(entity->GetRotation(), 0.7f);
    // The direction index sets the yaw and the drawn yaw at once.
    entity->Update(1.0f);
    entity->SetDirectionIndex(3);
    EXPECT_EQ(entity->GetDirectionIndex(), 3);
    EXPECT_FLOAT_EQ(entity->GetRotation(), WrapAngle(GetDirectionYaw(3)));
    EXPECT_FLOAT_EQ(entity->GetSmoothedYaw(), entity->GetRotation());
}

TEST_F(ClientEntityTest, TurnRatesAreFourPiPerSecondAndTheCorrectionTurnsByItsFraction)
{
    // Update: at most 4 pi rad/s, so 0.1 s turns the drawn yaw by 0.4 pi.
    CClientEntity* entity = Apply(90, MakeState(Get("CW_SHOOTER"), {0, 0, 0}));
    ASSERT_NE(entity, nullptr);
    // The state turns the entity by 3 rad, more than 0.4 pi = 1.257, so the limit on the turn rate
    // decides the result and not the target.
    entity->ApplyState(MakeState(Get("CW_SHOOTER"), {0, 0, 0}, 3.0f), 0, false);
    entity->Update(0.1f);
    EXPECT_NEAR(entity->GetYaw(), 0.4f * PI, 1e-3f);

    // The correction after a replay: s = dt / 0.066 of the way, turning by 4 pi s / 2.
    CClientEntity* local = Apply(91, MakeState(Get("CW_SHOOTER"), {0, 0, 0}));
    ASSERT_NE(local, nullptr);
    local->ApplyState(MakeState(Get("CW_SHOOTER"), {4, 0, 0}, 2.0f), 0, false);
    // Here s = 0.0165 / 0.066 = 0.25, so x goes a quarter of the way from 0 to 4 and ends at 1.
    // The turn is at most 4 pi * 0.25 / 2 = pi/2, which is less than the 2 rad asked for and
    // therefore the result.
    local->CorrectPrediction(0.0165f);
    ExpectNear(local->GetPosition(), {1, 0, 0});
    EXPECT_NEAR(local->GetRotation(), HALF_PI, 1e-3f);
    const auto* physic = ComponentOf<CTestPhysicClient>(local, COMPONENT_PHYSIC);
    // The body has to follow the corrected position. If it stayed behind, physics would go on from
    // another place than the entity.
    ASSERT_EQ(physic->moves.size(), 1u);
    ExpectNear(physic->moves[0], {1, 0, 0});
}

TEST_F(ClientEntityTest, SavedStatesComeBackWithTheBodysVelocity)
{
    CClientEntity* entity = Apply(95, MakeState(Get("CW_BOLT_NORMAL"), {1, 0, 2}, 0.5f));
    ASSERT_NE(entity, nullptr);
    auto* physic = ComponentOf<CTestPhysicClient>(entity, COMPONENT_PHYSIC);
    physic->velocity = {3, 0, 0};
    entity->SaveState();
    EXPECT_TRUE(entity->IsStateSaved());
    // State and velocity are both changed after saving, so values that merely stayed the same
    // could not pass for restored ones.
    entity->ApplyState(MakeState(Get("CW_BOLT_NORMAL"), {7, 0, 7}, 2.0f), 0, false);
    physic->velocity = {0, 0, 0};
    entity->RestoreState();
    EXPECT_FALSE(entity->IsStateSaved());
    ExpectNear(entity->GetPosition(), {1, 0, 2});
    EXPECT_NEAR(entity->GetRotation(), 0.5f, 1e-3f);
    ExpectNear(physic->velocity, {3, 0, 0});
    // This is the only move the body was given, so it came from the restore and not from the state
    // applied before it.
    ASSERT_EQ(physic->moves.size(), 1u);
    ExpectNear(physic->moves[0], {1, 0, 2});
}

TEST_F(ClientEntityTest, ContactsReachTheComponentsOncePerBodyPair)
{
    CClientEntity* entity = Apply(100, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
    CClientEntity* other = Apply(101, MakeState(Get("CW_BOLT_NORMAL"), {1, 0, 0}));
    ASSERT_TRUE(entity && other);
    CPhysicBody* own = AddWall({0, 0, 10}, {1, 1, 1});
    CPhysicBody* first = AddWall({5, 0, 10}, {1, 1, 1});
    CPhysicBody* second = AddWall({9, 0, 10}, {1, 1, 1});
    ASSERT_TRUE(own && first && second);
    // The two bodies alternate, so a check against only the newest contact would keep four of the
    // five. Each new pair has to be compared with all the contacts held.
    for (CPhysicBody* body : {first, second, first, first, second})
        entity->AddContact(other, body, own, COLLISION_GROUP_STATIC_WALL, false, {}, {});
    // A contact without another entity is dropped. It uses a body pair that is already known, and
    // the count of two below covers both reasons for leaving it out.
    entity->AddContact(nullptr, first, own, COLLISION_GROUP_STATIC_WALL, false, {}, {});
    Log().clear();
    // This pass hands the collected contacts to the components and then empties the list, so a
    // contact is reported for one step only. Both entities get UpdateExtrapolate, but only one of
    // them holds contacts.
    Manager().UpdateExtrapolateAll(1.0f / 30.0f);
    EXPECT_EQ(Calls("OnEntityContact 17").size(), 2u);
    EXPECT_EQ(Calls("UpdateExtrapolate 17").size(), 2u);
    EXPECT_TRUE(entity->GetContacts().empty());

    // A dead entity keeps no contacts.
    SNetEntityState gone = MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0});
    gone.flags = 0;
    entity->ApplyState(gone, 0, false);
    entity->AddContact(other, first, own, COLLISION_GROUP_STATIC_WALL, false, {}, {});
    EXPECT_TRUE(entity->GetContacts().empty());
}

TEST_F(ClientEntityTest, TheLocalPlayersBodyPassesThroughPickupsItCanTakeOrThatAreForSale)
{
    world.SetLocalEntityId(5);
    CSnapshot snapshot;
    snapshot.Reset(3, 0, 0, 0);
    SNetPlayerBlock block{};
    block.entityId = 5;
    snapshot.SetLocalPlayerState(block, MakeState(Get("CW_SHOOTER"), {0, 0, 0}));
    // The local player's entity is made from the player state in the snapshot rather than from an
    // ordinary entry, and this path is what marks it as owned locally.
    Manager().ApplyLocalPlayerState(snapshot);
    CClientEntity* player = world.GetLocalPlayerEntity();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsOwnedLocally());
    CClientEntity* coin = Apply(6, MakeState(Get("CW_COIN"), {1, 0, 0}));
    CClientEntity* mirror = Apply(7, MakeState(Get("CW_SHOOTER"), {2, 0, 0}));
    ASSERT_TRUE(coin && mirror);
    auto* gui = ComponentOf<CTestPlayerGUI>(player, COMPONENT_PLAYER_GUI);
    auto* pickup = ComponentOf<CTestPickupClient>(coin, COMPONENT_PICKUP);
    ASSERT_TRUE(gui && pickup);
    // Either condition alone lets the player pass: collides is true only in the row where the coin
    // is neither for sale nor takeable. A coin for sale is passed through even when it cannot be
    // taken.
    struct SCase {
        bool forSale, canTake, collides;
    };
    for (const SCase c : {SCase{false, true, false}, SCase{false, false, true}, SCase{true, false, false},
                          SCase{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "for sale " << c.forSale << ", can take " << c.canTake);
        pickup->forSale = c.forSale;
        gui->canTake = c.canTake;
        EXPECT_EQ(player->ShouldCollide(coin), c.collides);
        // Only the local player's own entity filters.
        EXPECT_TRUE(mirror->ShouldCollide(coin));
        // Nor does anything but a pickup pass.
        EXPECT_TRUE(player->ShouldCollide(mirror));
    }
}

TEST_F(ClientEntityTest, ReloadingTheArchetypeMakesTheComponentsAgain)
{
    CClientEntity* entity = Apply(110, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
    ASSERT_NE(entity, nullptr);
    // Unmarked: nothing happens.
    Log().clear();
    // Begin and Finish enclose the reading of the definitions. Begin takes the components off
    // entities whose archetype is marked as changed, and Finish builds them again from what was
    // read.
    Manager().BeginArchetypeReload();
    EXPECT_TRUE(Manager().FinishArchetypeReload());
    EXPECT_TRUE(Log().empty());

    Get("CW_BOLT_NORMAL")->MarkChanged();
    Manager().BeginArchetypeReload();
    EXPECT_EQ(Calls("OnDestroyed 17"), std::vector<std::string>{"OnDestroyed 17 0"});
    // The components have to be gone before Reload replaces the definition they were made from.
    // Until Finish runs, the entity is mapped but has no components.
    EXPECT_EQ(entity->GetComponent(COMPONENT_PHYSIC), nullptr);
    ASSERT_TRUE(Get("CW_BOLT_NORMAL")->Reload());
    Log().clear();
    EXPECT_TRUE(Manager().FinishArchetypeReload());
    EXPECT_EQ(Calls("Init 17"), std::vector<std::string>{"Init 17 0"});
    EXPECT_NE(entity->GetComponent(COMPONENT_PHYSIC), nullptr);
    // Only the components are made again. The entity object stays the same, so pointers and
    // handles to it remain good across a reload.
    EXPECT_EQ(Manager().GetEntityById(110).Get(), entity);
}

TEST_F(ClientEntityTest, AnEntityWhoseArchetypeFailsToReloadIsDeletedAndTheOthersStay)
{
    const std::string relative = "data/DataCommon/Archetypes/ClientWorld/BoltNormal.def";
    const std::string file = scratch.Path(relative);
    ASSERT_TRUE(std::filesystem::exists(file));
    struct SCase {
        const char* what;
        const char* text; // null: the file is gone
    };
    const SCase cases[] = {
        {"gone", nullptr},
        {"unreadable", "*NAME \"CW_BOLT_NORMAL\"\n*COMPONENTS\n{\n    { *COMPONENT \"PHYSIC\"\n"},
    };
    std::uint16_t id = 130;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Two new ids per case, one for an entity that must go and one of another archetype that
        // must stay.
        const std::uint16_t failing = id++;
        const std::uint16_t kept = id++;
        ASSERT_NE(Apply(failing, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0})), nullptr);
        CClientEntity* prop = Apply(kept, MakeState(Get("CW_PROP"), {1, 0, 0}));
        ASSERT_NE(prop, nullptr);
        const CHandle<CClientEntity> handle = Manager().GetEntityById(failing);

        // Removing comes first in both cases. The unreadable case then writes its broken text in
        // the file's place.
        std::filesystem::remove(file);
        if (c.text)
            scratch.Write(relative, std::string(c.text));
        Get("CW_BOLT_NORMAL")->MarkChanged();
        Manager().BeginArchetypeReload();
        EXPECT_FALSE(world.GetArchetypeManager().ReloadChangedArchetypes());
        EXPECT_FALSE(Get("CW_BOLT_NORMAL")->IsUsable());
        Log().clear();
        EXPECT_FALSE(Manager().FinishArchetypeReload());
        // No component at all is made, so the prop of the unchanged archetype keeps the ones it
        // had instead of having them built again.
        EXPECT_TRUE(Calls("Init").empty());
        EXPECT_EQ(Manager().GetEntityAnyState(failing).Get(), nullptr);
        EXPECT_FALSE(handle.IsValid());
        EXPECT_EQ(Manager().GetEntityById(kept).Get(), prop);
        EXPECT_NE(prop->GetComponent(COMPONENT_PHYSIC), nullptr);

        // A later state of the unusable archetype, and the passes over what
        // is left: whatever part of the file was read, nothing breaks.
        Apply(failing, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
        Manager().Update(1.0f / 30.0f);
        Manager().ExtrapolateAll(1.0f / 30.0f, 0, 0xFFFF);
        Manager().RenderAll(false);

        // Mended on disk, the next reload makes it usable again.
        std::filesystem::copy_file(std::string(FJT_SOURCE_DIR) + "/tests/game/data/DataCommon/Archetypes/ClientWorld/BoltNormal.def",
                                   file, std::filesystem::copy_options::overwrite_existing);
        Get("CW_BOLT_NORMAL")->MarkChanged();
        Manager().BeginArchetypeReload();
        EXPECT_TRUE(world.GetArchetypeManager().ReloadChangedArchetypes());
        EXPECT_TRUE(Manager().FinishArchetypeReload());
        // The same id serves again once the archetype is usable, so the failed reload leaves
        // nothing behind that blocks it.
        EXPECT_NE(Apply(failing, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0})), nullptr);
        Manager().DestroyEntities(-1, false);
    }
}

TEST_F(ClientEntityTest, DebugMarkersAndTheAppearingTimeDefault)
{
    CClientEntity* entity = Apply(120, MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0}));
    ASSERT_NE(entity, nullptr);
    EXPECT_FLOAT_EQ(entity->GetAppearingTime(), 1.0f);
    EXPECT_NE(entity->GetDef(COMPONENT_PHYSIC), nullptr);
    // An archetype has definitions only for the components it lists, so callers must be ready for
    // null here.
    EXPECT_EQ(entity->GetDef(COMPONENT_PICKUP), nullptr);
    Log().clear();
    // The null argument is handed on to both components, which is fine for the test components
    // because they only log the call.
    entity->DebugDraw(nullptr);
    EXPECT_EQ(Calls("DebugDraw"), (std::vector<std::string>{"DebugDraw 17", "DebugDraw 2"}));
}

} // namespace

namespace {

TEST_F(ClientEntityTest, ValuesThatAreNotFiniteNeitherTurnNorMoveTheEntity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // These ids also appear in the reload test. GoogleTest builds a new fixture for each test, so
    // they cannot meet.
    std::uint16_t id = 130;
    for (const float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        // A yaw or yaw speed from the wire: the previous yaw stays, nothing turns.
        SNetEntityState state = MakeState(Get("CW_BOLT_ROTATIVE"), {0, 0, 0}, 1.0f);
        CClientEntity* entity = Apply(id++, state);
        ASSERT_NE(entity, nullptr);
        state.yaw = FloatToHalf(bad);
        state.yawSpeed = FloatToHalf(bad);
        entity->ApplyState(state, 0, false);
        EXPECT_NEAR(entity->GetRotation(), 1.0f, 1e-3f);
        // A body velocity: no offset, and no ray towards it.
        ComponentOf<CTestPhysicClient>(entity, COMPONENT_PHYSIC)->velocity = {bad, 0, 1};
        entity->Update(0.1f);
        entity->Extrapolate(0.05f, 100, false);
        ExpectNear(entity->GetExtrapolationOffset(), {0, 0, 0});
        EXPECT_FLOAT_EQ(entity->GetExtrapolationYawOffset(), 0.0f);
        ExpectNear(entity->GetSmoothedPosition(), {0, 0, 0});
        // A single value that is not finite would stay in the smoothed yaw for good, because each
        // later step builds on the one before.
        EXPECT_TRUE(std::isfinite(entity->GetSmoothedYaw()));
    }
    // A first state with a yaw that is not finite starts facing 0.
    SNetEntityState first = MakeState(Get("CW_BOLT_NORMAL"), {0, 0, 0});
    // There is no earlier yaw to fall back on in a first state, so both the rotation and the drawn
    // yaw take 0.
    first.yaw = FloatToHalf(nan);
    CClientEntity* entity = Apply(id, first);
    ASSERT_NE(entity, nullptr);
    EXPECT_FLOAT_EQ(entity->GetRotation(), 0.0f);
    EXPECT_FLOAT_EQ(entity->GetSmoothedYaw(), 0.0f);
}

} // namespace
