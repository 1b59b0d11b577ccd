/*
 * Runs hit volumes in a stepped world, where they are kept apart from the dynamics. A body whose
 * filter bits reach the volumes gets a copy of itself beside them, so the object count shows
 * whether that copy exists. MakeCopies lays out the history of one actor, the tests step the world
 * with shots or walkers, and SlotsMet reads from the owner's contacts which copies were met. Rays
 * are checked separately, since they choose their targets by bits.
 */
#include "tests/game/world/physics/PhysicsTestUtil.h"

#include <btBulletDynamicsCommon.h>

#include <string>

using namespace PhysicsTest;

namespace {

class HitVolumeWorld : public PhysicsFixture {
protected:
    // Nine history copies of one actor at x = 0, slot 4 the newest.
    void MakeCopies(CTestOwner* owner)
    {
        for (int slot = 0; slot < 9; ++slot) {
            // All nine copies lie in the same place, so position can't favour one; which of them a
            // shot meets depends on slot and latency alone.
            copies[slot] = Body(true, COLLISION_GROUP_HIT_VOLUME, Sphere(0.5f), {0, 1, 0}, PHYSIC_BODY_GHOST, 0.0f);
            ASSERT_NE(copies[slot], nullptr);
            copies[slot]->SetOwner(owner);
            copies[slot]->SetHistorySlot(slot);
            copies[slot]->SetCurrentSlot(4);
        }
    }

    // The slots of the copies the owner was told of.
    static std::string SlotsMet(const CTestOwner& shooter)
    {
        // A copy may be reported in many steps; the flags fold the repeats together and put the
        // slots in rising order. Bodies outside the history have slot -1 and must be skipped
        // before indexing.
        bool seen[9] = {};
        for (const SContactSeen& contact : shooter.contacts)
            if (contact.otherBody && contact.otherBody->GetHistorySlot() >= 0)
                seen[contact.otherBody->GetHistorySlot()] = true;
        std::string slots;
        for (int slot = 0; slot < 9; ++slot)
            if (seen[slot])
                slots += std::to_string(slot);
        return slots;
    }

    CPhysicBody* copies[9] = {};
};

TEST_F(HitVolumeWorld, VolumesStayOutOfTheDynamicsAndAShotMeetsTheCopyOfItsLatency)
{
    CTestOwner actor(1);
    MakeCopies(&actor);
    const int dynamicsObjects = world.GetDynamicsWorld()->getNumCollisionObjects();
    EXPECT_EQ(dynamicsObjects, 0);
    EXPECT_EQ(world.GetSimulatedBodyCount(), 0u);
    EXPECT_EQ(world.GetHitVolumeObjectCount(), 9u);

    // Slot 4 is the newest of a ring of nine, so latency 2 leads to slot 2, and latency 8 to 4 - 8
    // + 9 = 5.
    struct SCase {
        std::int32_t latency;
        const char* slots;
    } const cases[] = {{0, "4"}, {2, "2"}, {8, "5"}};
    for (const SCase& c : cases) {
        CTestOwner shooter(2);
        CPhysicBody* shot = Body(true, COLLISION_GROUP_PROJECTILES, Sphere(0.2f), {-4, 1, 0}, 0, 0.0f);
        ASSERT_NE(shot, nullptr);
        shot->SetOwner(&shooter);
        shot->SetLatencyTicks(c.latency);
        // The shot and its copy beside the volumes.
        EXPECT_EQ(world.GetHitVolumeObjectCount(), 10u);
        for (int i = 0; i < 30; ++i) {
            shot->SetLinearVelocity({8, 0, 0});
            ServerStep();
        }
        EXPECT_GT(shot->GetPosition().x, 3.0f) << "the volumes never stop a shot";
        EXPECT_EQ(SlotsMet(shooter), c.slots) << "latency " << c.latency;
        EXPECT_EQ(actor.contacts.empty(), false);
        // The shooter lives for one round, so the shot that points to it is destroyed first. Its
        // copy beside the volumes must go with it, which brings the count from 10 back to 9.
        world.DestroyBody(shot);
        EXPECT_EQ(world.GetHitVolumeObjectCount(), 9u);
        // Without this, contacts left from the previous shot would satisfy the next round's check.
        actor.contacts.clear();
    }
    // Nothing moved them, and the dynamics never held them.
    for (CPhysicBody* copy : copies)
        EXPECT_FLOAT_EQ(copy->GetPosition().x, 0.0f);
    EXPECT_EQ(world.GetDynamicsWorld()->getNumCollisionObjects(), dynamicsObjects);
}

TEST_F(HitVolumeWorld, OnlyBodiesWhoseBitsReachTheVolumesMeetThem)
{
    CTestOwner actor(1), walker(2), shooter(3);
    MakeCopies(&actor);
    CPhysicBody* character = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.4f), {0, 1, 0}, PHYSIC_BODY_SENSOR, 0.0f);
    ASSERT_NE(character, nullptr);
    character->SetOwner(&walker);
    // The character's mask 0x17DF lacks the volume bit 0x2000, so no copy is made and the count
    // stays at 9, although the body lies right inside the volumes.
    EXPECT_EQ(world.GetHitVolumeObjectCount(), 9u);
    ServerStep(3);
    EXPECT_TRUE(walker.contacts.empty());

    // A shot at rest inside them, taken out and put back: its copy goes and comes with it.
    CPhysicBody* shot = Body(true, COLLISION_GROUP_PROJECTILES, Sphere(0.2f), {0, 1, 0}, 0, 0.0f);
    ASSERT_NE(shot, nullptr);
    shot->SetOwner(&shooter);
    ServerStep(2);
    EXPECT_EQ(SlotsMet(shooter), "4");
    shot->SetInWorld(false);
    EXPECT_EQ(world.GetHitVolumeObjectCount(), 9u);
    // Contacts gathered before the removal are dropped, so anything found after the next steps
    // would be new.
    shooter.contacts.clear();
    ServerStep(2);
    EXPECT_TRUE(shooter.contacts.empty());
    shot->SetInWorld(true);
    ServerStep(2);
    EXPECT_EQ(SlotsMet(shooter), "4");

    // A moved copy is met where it was put.
    shot->SetPosition({5, 1, 0});
    // The other eight copies stay at x = 0. The contact can come about only if both the shot's
    // copy and this volume followed their bodies to x = 5.
    copies[4]->SetPosition({5, 1, 0});
    shooter.contacts.clear();
    ServerStep(2);
    EXPECT_EQ(SlotsMet(shooter), "4");
}

TEST_F(HitVolumeWorld, RaysSeeTheVolumesOnlyWithTheirBit)
{
    CTestOwner actor(1);
    MakeCopies(&actor);
    CPhysicBody* wall = Body(false, COLLISION_GROUP_STATIC_WALL, Box({1, 3, 4}), {3, 1.5f, 0});
    ASSERT_NE(wall, nullptr);
    const std::uint16_t volumes = CollisionFilterGroupOf(COLLISION_GROUP_HIT_VOLUME);
    const std::uint16_t walls = CollisionFilterGroupOf(COLLISION_GROUP_STATIC_WALL);
    CVector3 hit;
    // The ray runs through the centre of the spheres and meets their surface at 0 - 0.5. From the
    // other side the wall comes first, at 3 + 0.5.
    ASSERT_TRUE(world.RayCast(volumes | walls, {-5, 1, 0}, {5, 1, 0}, &hit));
    EXPECT_NEAR(hit.x, -0.5f, 0.05f); // the nearer of the two
    ASSERT_TRUE(world.RayCast(volumes | walls, {5, 1, 0}, {-5, 1, 0}, &hit));
    EXPECT_NEAR(hit.x, 3.5f, 0.05f);
    // Without the volume bit the ray passes through the spheres and stops at the wall's near face,
    // 3 - 0.5.
    ASSERT_TRUE(world.RayCast(walls, {-5, 1, 0}, {5, 1, 0}, &hit));
    EXPECT_NEAR(hit.x, 2.5f, 0.05f);
    EXPECT_TRUE(world.IsPathBlocked(volumes, {-5, 0}, {5, 0}, 0.0f) == false); // the path's rays run at 0.1
    // At height 1 the spheres reach down to 0.5, above the path's rays; lowering one copy to 0.1
    // puts its centre in their way.
    copies[0]->SetPosition({0, 0.1f, 0});
    EXPECT_TRUE(world.IsPathBlocked(volumes, {-5, 0}, {5, 0}, 0.0f));
}

} // namespace
