// The life time and the trail on a world with the game's own classes: the
// count down and its pause, the shrink bit, and the row of pieces.

#include "game/components/interaction/ComponentLifeTime.h"
#include "game/components/interaction/ComponentTrail.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DamageTest;

namespace {

// Runs the real life time and trail components inside the damage test world, where other component
// types can still be test classes. Archetypes are written as text by Load, spawned by Make, and
// the components are then updated by hand, so each test decides how much time passes.
class LifeTimeTrailTest : public DamageWorld {
protected:
    // The game's own classes, before the fixture puts test classes in.
    LifeTimeTrailTest()
        : ownDefs{GetComponentDefConstructor(COMPONENT_LIFE_TIME), GetComponentDefConstructor(COMPONENT_TRAIL)},
          ownClasses{GetComponentConstructor(COMPONENT_LIFE_TIME), GetComponentConstructor(COMPONENT_TRAIL)}
    {
        // Avatars that can die.
        avatarComponents = "{ *COMPONENT \"STATS\" *PARAMS { *HEALTH 100 } } { *COMPONENT \"TAKE_DAMAGE\" }";
    }
    void SetUp() override
    {
        // The base comes first because it installs the test classes; the loop then puts the game's
        // classes back for these two types alone. LT_PIECE is loaded last, once the registrations
        // are settled.
        DamageWorld::SetUp();
        const EComponentType types[] = {COMPONENT_LIFE_TIME, COMPONENT_TRAIL};
        for (std::size_t i = 0; i < std::size(types); ++i) {
            defs.push_back(std::make_unique<ComponentTest::CScopedDefClass>(types[i], ownDefs[i]));
            classesOwn.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(types[i], ownClasses[i]));
        }
        Load("LT_PIECE", "{ *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 0.1 } }");
    }
    void TearDown() override
    {
        // The archetypes are released while the world still exists. The scoped registrations
        // outlive the base teardown and are dropped after it.
        for (const std::string& name : held)
            world.GetArchetypeManager()->ReleaseArchetypeByName(name);
        DamageWorld::TearDown();
        classesOwn.clear();
        defs.clear();
    }

    // Writes a definition file, loads it and keeps the archetype acquired until TearDown. Returns
    // what the load printed to stderr, which is empty for a clean definition. A failed load fails
    // the test but still returns its text, and nothing is added to held.
    std::string Load(const std::string& name, const std::string& components)
    {
        Rewrite("Archetypes/Life/" + name + ".def", "*NAME \"" + name +
                                                        "\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n*COMPONENTS\n{\n" +
                                                        components + "\n}\n");
        // Capture starts after the file is written and ends before ResolveBase, so the returned
        // text holds only messages from the load itself.
        testing::internal::CaptureStderr();
        CArchetype* archetype =
            world.GetArchetypeManager()->LoadArchetypeFile(("Archetypes/Life/" + name + ".def").c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(archetype, nullptr) << name;
        if (archetype) {
            EXPECT_TRUE(archetype->ResolveBase());
            EXPECT_TRUE(world.GetArchetypeManager()->AcquireArchetypeByName(name));
            // Noted only after an archetype was loaded, so TearDown releases one name for each
            // acquire made here.
            held.push_back(name);
        }
        return said;
    }
    CHandle<CEntity> Make(const std::string& name, const CVector3& at = {})
    {
        return Entities().SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, {}, 0, false, 0, 0);
    }
    // Gives null both for an entity that is gone and for one without the real component, so a test
    // asserts on the result before using it.
    static CComponentLifeTime* Life(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentLifeTime*>(entity.Get()->GetComponent(COMPONENT_LIFE_TIME))
                            : nullptr;
    }
    static CComponentTrail* Trail(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentTrail*>(entity.Get()->GetComponent(COMPONENT_TRAIL)) : nullptr;
    }
    // Needs an entity that still resolves. This holds right after an expiry, since the entity is
    // then only marked for destruction.
    bool Pending(const CHandle<CEntity>& entity) { return Entities().IsPendingDestruction(entity.Get()->GetId()); }
    std::vector<CEntity*> Pieces()
    {
        std::vector<CEntity*> found;
        // Walks the whole 16-bit id range, so the result is ordered by id. The counter is 32 bits
        // wide because a 16-bit one would wrap before reaching 0x10000 and the loop would never
        // end.
        for (std::uint32_t id = 0; id < 0x10000; ++id) {
            CEntity* entity = Entities().GetEntityById(static_cast<std::uint16_t>(id)).Get();
            if (entity && entity->GetName() == "LT_PIECE")
                found.push_back(entity);
        }
        return found;
    }
    // The live avatars of the joined slots, put far away.
    void ParkAvatars()
    {
        CPlayerList* players = world.GetPlayerManager();
        for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
            CPlayer* player = players->GetPlayerInSlot(slot);
            // Slot 2 goes to x = 520 and slot 5 to x = 550, far outside the radius of 4 that the
            // proximity tests use around x = 20.
            if (player && player->GetEntityHandle().Get())
                player->GetEntityHandle().Get()->Teleport(CVector3(500.0f + 10.0f * slot, 0.0f, 0.0f));
        }
    }
    // The avatar of slot 2, its player put in the game.
    CEntity* FirstAvatar()
    {
        CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(2);
        if (!player)
            return nullptr;
        // Every call sets the state again, so merely asking for this avatar makes its player count
        // as being in the game.
        player->SetState(PLAYER_STATE_ACTIVE);
        return player->GetEntityHandle().Get();
    }
    // Writing a snapshot is not a pure read: it uses up the shrink bit, so an extra call in a test
    // can swallow the one a later check expects.
    static SNetEntityState Snapshot(CComponentLifeTime& life)
    {
        SNetEntityState state{};
        life.WriteSnapshot(state);
        return state;
    }

    FComponentDefConstructor ownDefs[2];
    FComponentConstructor ownClasses[2];
    std::vector<std::string> held;
    std::vector<std::unique_ptr<ComponentTest::CScopedDefClass>> defs;
    std::vector<std::unique_ptr<ComponentTest::CScopedComponentClass>> classesOwn;
};

TEST_F(LifeTimeTrailTest, ExpiryComesOnlyBelowZeroAndSendsDead)
{
    Load("LT_SHORT", "{ *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 0.5 } }\n{ *COMPONENT \"ANIMATION\" }");
    const CHandle<CEntity> entity = Make("LT_SHORT");
    CComponentLifeTime* life = Life(entity);
    ASSERT_NE(life, nullptr);
    EXPECT_FLOAT_EQ(life->GetRemainingTime(), 0.5f);
    // Halves and quarters are exact in binary floating point, so two steps take 0.5 to exactly 0
    // and the strict comparison below is sound.
    life->Update(0.25f);
    life->Update(0.25f);
    EXPECT_EQ(life->GetRemainingTime(), 0.0f);
    EXPECT_FALSE(Pending(entity)) << "exactly 0 lives one more update";
    EXPECT_TRUE(EventsOf(entity, ENTITY_EVENT_DEAD).empty());
    life->Update(0.001f);
    EXPECT_TRUE(Pending(entity));
    // The last step would give -0.001; the remaining time is held at 0 instead.
    EXPECT_EQ(life->GetRemainingTime(), 0.0f);
    const std::vector<SSeenEvent> dead = EventsOf(entity, ENTITY_EVENT_DEAD);
    ASSERT_EQ(dead.size(), 1u);
    EXPECT_EQ(dead[0].source, entity.Get()->GetId());
    EXPECT_EQ(dead[0].other, 0xFFFF);
}

TEST_F(LifeTimeTrailTest, TheShrinkBitGoesInExactlyOneSnapshotAndRestartArmsItAgain)
{
    Load("LT_SHRINK", "{ *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 2 *SHRINK_TIME 0.5 } }");
    const CHandle<CEntity> entity = Make("LT_SHRINK");
    CComponentLifeTime* life = Life(entity);
    ASSERT_NE(life, nullptr);
    std::vector<bool> shrinks;
    for (int i = 0; i < 6; ++i) {
        // The snapshot is taken before the update, so round i sees 2 - 0.375 * i. Round 4 sees
        // 0.5, which equals the shrink time and already counts; round 5 sees 0.125, but the bit
        // has gone out by then.
        shrinks.push_back((Snapshot(*life).flags & CComponentLifeTime::kShrinkFlag) != 0);
        life->Update(0.375f); // 2, 1.625, 1.25, 0.875, 0.5, 0.125
    }
    EXPECT_EQ(shrinks, (std::vector<bool>{false, false, false, false, true, false}));
    // The sixth update went below zero, so this restarts a life that had already run out.
    life->Restart();
    EXPECT_FLOAT_EQ(life->GetRemainingTime(), 2.0f);
    EXPECT_FALSE(Snapshot(*life).flags & CComponentLifeTime::kShrinkFlag);
    // Leaves 0.4, under the shrink time of 0.5, so the bit is due a second time.
    life->Update(1.6f);
    EXPECT_TRUE(Snapshot(*life).flags & CComponentLifeTime::kShrinkFlag);
    EXPECT_EQ(Snapshot(*life).flags2 & CComponentLifeTime::kPausedFlag, 0u);
}

TEST_F(LifeTimeTrailTest, APausedLifeWithoutARadiusWaitsForSomeoneToResumeIt)
{
    Load("LT_PAUSED", "{ *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 1 *PAUSED 1 } }");
    const CHandle<CEntity> entity = Make("LT_PAUSED");
    CComponentLifeTime* life = Life(entity);
    ASSERT_NE(life, nullptr);
    ASSERT_NE(FirstAvatar(), nullptr);
    FirstAvatar()->Teleport(entity.Get()->GetPosition());
    // Five seconds would end a life of one second, so an unchanged time shows that the pause held.
    life->Update(5.0f);
    EXPECT_TRUE(life->IsPaused()) << "a near player does not count without a radius";
    EXPECT_FLOAT_EQ(life->GetRemainingTime(), 1.0f);
    EXPECT_TRUE(Snapshot(*life).flags2 & CComponentLifeTime::kPausedFlag);
    life->SetWaitingForPlayer(false);
    life->Update(0.25f);
    EXPECT_FLOAT_EQ(life->GetRemainingTime(), 0.75f);
    EXPECT_EQ(Snapshot(*life).flags2 & CComponentLifeTime::kPausedFlag, 0u);
}

TEST_F(LifeTimeTrailTest, AProximityRadiusAgesOnlyAfterAPlayerCameNear)
{
    Load("LT_NEAR", "{ *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 10 *PROXIMITY_RADIUS 4 } }");
    ParkAvatars();
    const CHandle<CEntity> entity = Make("LT_NEAR", CVector3(20.0f, 0.0f, 0.0f));
    CComponentLifeTime* life = Life(entity);
    ASSERT_NE(life, nullptr);
    // The avatar of a player out of the game does not count.
    CEntity* idle = world.GetPlayerManager()->GetPlayerInSlot(5)->GetEntityHandle().Get();
    ASSERT_NE(idle, nullptr);
    // The avatar stands right on the entity in the next step, so being out of the game must be the
    // one thing that keeps it from counting.
    ASSERT_FALSE(world.GetPlayerManager()->GetPlayerInSlot(5)->IsInGame());
    idle->Teleport(CVector3(20.0f, 0.0f, 0.0f));
    life->Update(1.0f);
    EXPECT_TRUE(life->IsPaused());
    idle->Teleport(CVector3(600.0f, 0.0f, 0.0f));
    CEntity* avatar = FirstAvatar();
    ASSERT_NE(avatar, nullptr);
    struct SStep {
        float x; // of the avatar
        float remaining;
        bool paused;
    };
    // One life runs through all the steps, so their order matters. The entity is at x = 20: an
    // avatar at 24.01 is 4.01 away and changes nothing, while 24 is exactly 4 away and starts the
    // count. Leaving afterwards does not pause it again.
    const SStep steps[] = {
        {30.0f, 10.0f, true},
        {24.01f, 10.0f, true}, // just beyond 4
        {24.0f, 9.0f, false},  // at 4: it starts and ages this update
        {60.0f, 8.0f, false},  // gone again, still ageing
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.x);
        avatar->Teleport(CVector3(step.x, 0.0f, 0.0f));
        life->Update(1.0f);
        EXPECT_FLOAT_EQ(life->GetRemainingTime(), step.remaining);
        EXPECT_EQ(life->IsPaused(), step.paused);
    }
}

TEST_F(LifeTimeTrailTest, ADeadAvatarDoesNotResumeTheCount)
{
    Load("LT_NEAR", "{ *COMPONENT \"LIFE_TIME\" *PARAMS { *LIFE_TIME 10 *PROXIMITY_RADIUS 4 } }");
    ParkAvatars();
    const CHandle<CEntity> entity = Make("LT_NEAR", CVector3(20.0f, 0.0f, 0.0f));
    CEntity* avatar = FirstAvatar();
    ASSERT_NE(avatar, nullptr);
    auto* health = Health(avatar->GetHandle());
    ASSERT_NE(health, nullptr);
    // FirstAvatar made the player active and the avatar is moved onto the entity, so its death is
    // the only reason left for the count to stay paused.
    health->SetHealth(0.0f);
    ASSERT_TRUE(health->IsDead());
    avatar->Teleport(CVector3(20.0f, 0.0f, 0.0f));
    Life(entity)->Update(1.0f);
    EXPECT_TRUE(Life(entity)->IsPaused());
}

TEST_F(LifeTimeTrailTest, AJumpOfThreeAndAHalfSpacesLeavesThreePiecesAndCarriesTheRest)
{
    Load("LT_TRAIL", "{ *COMPONENT \"TRAIL\" *PARAMS { *SPACE 2 *ARCHETYPE \"LT_PIECE\" } }");
    const CHandle<CEntity> runner = Make("LT_TRAIL", CVector3(1.0f, 0.0f, 0.0f));
    CComponentTrail* trail = Trail(runner);
    ASSERT_NE(trail, nullptr);
    runner.Get()->SetYawImmediate(0.5f);
    // From x = 1 to x = 8 is 7 units, or 3.5 spaces of 2. Pieces land at 3, 5 and 7, and the last
    // unit is carried over.
    runner.Get()->Teleport(CVector3(8.0f, 0.0f, 0.0f));
    trail->Update(kTick);
    const std::vector<CEntity*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    // Pieces returns them by id, so this loop also relies on ids rising in the order the pieces
    // were made.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i]->GetPosition().x, 3.0f + 2.0f * static_cast<float>(i), 1e-4f);
        EXPECT_EQ(pieces[i]->GetParentHandle().Get(), runner.Get());
        EXPECT_FLOAT_EQ(pieces[i]->GetYaw(), 0.5f);
    }
    // The row remembers where its last piece lies, not where the runner stands, and that is how
    // the remainder survives to the next update.
    EXPECT_NEAR(trail->GetLastPiece().x, 7.0f, 1e-4f);
    // The carried 1 and another 1 make the next piece.
    runner.Get()->Teleport(CVector3(8.9f, 0.0f, 0.0f));
    // The distance from the last piece at 7 is now 1.9, just short of a space; at x = 9 it is a
    // full 2 and the fourth piece appears.
    trail->Update(kTick);
    EXPECT_EQ(Pieces().size(), 3u);
    runner.Get()->Teleport(CVector3(9.0f, 0.0f, 0.0f));
    trail->Update(kTick);
    EXPECT_EQ(Pieces().size(), 4u);
}

TEST_F(LifeTimeTrailTest, APieceThatCannotBeMadeIsTriedAgainNextUpdate)
{
    // A piece whose entity does not initialise until the test lets it.
    Load("LT_LATE", "{ *COMPONENT \"VISUALIZATION\" *PARAMS { *FAIL_INIT 1 } }");
    // The cast holds because SetUp restores only the life time and trail classes, so the
    // visualization definition is still the test one. Its failInit is read from this shared
    // definition, which lets the test switch the failure off later.
    auto* late = static_cast<ComponentTest::CTestDef*>(
        world.GetArchetypeManager()->FindArchetype("LT_LATE")->GetComponentDef(COMPONENT_VISUALIZATION));
    ASSERT_NE(late, nullptr);
    Load("LT_TRAIL", "{ *COMPONENT \"TRAIL\" *PARAMS { *SPACE 1 *ARCHETYPE \"LT_LATE\" } }");
    const CHandle<CEntity> runner = Make("LT_TRAIL");
    CComponentTrail* trail = Trail(runner);
    ASSERT_NE(trail, nullptr);
    // With a space of 1, moving 2.5 makes two pieces due, at z = 1 and z = 2.
    runner.Get()->Teleport(CVector3(0.0f, 0.0f, 2.5f));
    trail->Update(kTick);
    EXPECT_FLOAT_EQ(trail->GetLastPiece().z, 0.0f) << "the first piece failed: the row waits";
    late->failInit = false;
    // The runner has not moved since, so both pieces come from the distance left over by the
    // failed update.
    trail->Update(kTick);
    EXPECT_NEAR(trail->GetLastPiece().z, 2.0f, 1e-4f) << "both pieces made on the next update";
}

TEST_F(LifeTimeTrailTest, EvadingStopsTheRowAndItsEndRestartsItAtTheEntity)
{
    Load("LT_TRAIL", "{ *COMPONENT \"TRAIL\" *PARAMS { *SPACE 1 *ARCHETYPE \"LT_PIECE\" } }");
    const CHandle<CEntity> runner = Make("LT_TRAIL");
    CComponentTrail* trail = Trail(runner);
    ASSERT_NE(trail, nullptr);
    trail->OnEvadeChanged(true);
    EXPECT_FALSE(trail->IsEnabled());
    runner.Get()->Teleport(CVector3(5.0f, 0.0f, 0.0f));
    // Five spaces were covered, which would have left five pieces had the trail been enabled.
    trail->Update(kTick);
    EXPECT_TRUE(Pieces().empty());
    runner.Get()->Teleport(CVector3(6.5f, 0.0f, 0.0f));
    // Ending the evade places a piece at once, without an Update. The row starts afresh at 6.5,
    // and the stretch crossed while evading is not filled in.
    trail->OnEvadeChanged(false);
    EXPECT_TRUE(trail->IsEnabled());
    const std::vector<CEntity*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FLOAT_EQ(pieces[0]->GetPosition().x, 6.5f);
    EXPECT_FLOAT_EQ(trail->GetLastPiece().x, 6.5f);
}

TEST_F(LifeTimeTrailTest, ASpaceAtOrBelowZeroLeavesNothingAndIsReported)
{
    struct SCase {
        const char* space;
        const char* name;
    };
    // The third case is above zero yet treated the same, so the smallest usable space is not
    // simply any positive number. Each case has its own archetype name, which the message must
    // contain.
    for (const SCase& c : {SCase{"0", "LT_FLAT_ZERO"}, SCase{"-1", "LT_FLAT_BACK"}, SCase{"0.0000001", "LT_FLAT_TINY"}}) {
        const char* space = c.space;
        SCOPED_TRACE(space);
        const std::string name = c.name;
        const std::string said =
            Load(name, std::string("{ *COMPONENT \"TRAIL\" *PARAMS { *SPACE ") + space + " *ARCHETYPE \"LT_PIECE\" } }");
        EXPECT_NE(said.find(name), std::string::npos) << said;
        const CHandle<CEntity> runner = Make(name);
        CComponentTrail* trail = Trail(runner);
        ASSERT_NE(trail, nullptr);
        runner.Get()->Teleport(CVector3(3.0f, 0.0f, 0.0f));
        trail->Update(kTick);
        // Both ways of getting a piece are tried: covering a distance and switching the trail on.
        trail->SetEnabled(true);
        EXPECT_TRUE(Pieces().empty());
    }
    // A usable space loads without a word, which shows that the messages above come from the space
    // and not from the rest of the definition.
    EXPECT_TRUE(Load("LT_FINE", "{ *COMPONENT \"TRAIL\" *PARAMS { *SPACE 0.5 *ARCHETYPE \"LT_PIECE\" } }").empty());
}

} // namespace
