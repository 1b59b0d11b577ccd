/*
 * Checks the rules that decide which physics bodies may touch, from the plain group tables up to a
 * stepped world. The group functions give each collision group its filter bits, mask and
 * properties; CollisionFilterPass then combines those bits with teams, the enabled state and, for
 * history copies, the latency of a projectile. CollisionPairs asks that function directly with the
 * broadphase handles of real bodies, while the owner test runs the simulation, because an owner's
 * refusal shows in movement and reported contacts. The last test covers the 64-bit key by which
 * contacts are told apart.
 */
#include "tests/game/world/physics/PhysicsTestUtil.h"

#include "game/world/physics/PhysicContact.h"

#include <cstdint>
#include <string>

using namespace PhysicsTest;

namespace {

TEST(CollisionGroups, NamesMapExactlyAndUnknownNamesGiveDynamicBig)
{
    for (std::int32_t group = 0; group < COLLISION_GROUP_COUNT; ++group) {
        // The flag starts at the opposite of the expected answer, here and in the loop below, so a
        // lookup that forgets to write it fails the test.
        bool found = false;
        EXPECT_EQ(CollisionGroupFromName(GetCollisionGroupName(group), found), group);
        EXPECT_TRUE(found);
    }
    // Names have to match exactly: other case, a trailing space, an empty string and null all
    // count as unknown. The caller still receives a usable group, so the flag is the one way to
    // tell a real DYNAMIC_BIG from the fallback.
    for (const char* name : {"characters", "STATIC ", "", "HIT_VOLUMES", static_cast<const char*>(nullptr)}) {
        bool found = true;
        EXPECT_EQ(CollisionGroupFromName(name, found), COLLISION_GROUP_DYNAMIC_BIG) << (name ? name : "null");
        EXPECT_FALSE(found);
    }
    EXPECT_EQ(GetCollisionGroupName(19), nullptr);
}

TEST(CollisionGroups, SharedBitsDifferentMasksAndProperties)
{
    // Two groups can share a bit and still differ elsewhere: STATIC_BIG and LOCK_USABLE both use
    // 0x0010 with different masks, and DYNAMIC_BIG and ORBIT_PROJECTILE share bit and mask but not
    // category. A group therefore can't be worked back from its bits, and the properties must be
    // looked up by group.
    struct SRow {
        ECollisionGroup group;
        std::uint16_t bits, mask;
        bool isStatic, big, actor, movable;
        std::int32_t category;
    } const rows[] = {
        {COLLISION_GROUP_CHARACTERS, 0x0001, 0x17DF, false, false, true, true, 1},
        {COLLISION_GROUP_STATIC_BIG, 0x0010, 0x5DE1, true, true, false, false, 1},
        {COLLISION_GROUP_LOCK_USABLE, 0x0010, 0x0001, true, false, false, false, 0},
        {COLLISION_GROUP_PROJECTILES, 0x0020, 0x2116, false, false, false, false, 2},
        {COLLISION_GROUP_ATTACKS, 0x0040, 0x1117, false, false, false, false, 4},
        {COLLISION_GROUP_DYNAMIC_BIG, 0x0100, 0xDFFF, false, true, false, true, 1},
        {COLLISION_GROUP_EXPLOSION, 0x0400, 0x1191, false, false, false, false, 8},
        {COLLISION_GROUP_SNAKE, 0x1000, 0x07DF, false, false, true, true, 1},
        {COLLISION_GROUP_HIT_VOLUME, 0x2000, 0x0020, false, false, false, false, 0},
        {COLLISION_GROUP_ORBIT_PROJECTILE, 0x0100, 0xDFFF, false, false, false, false, 2},
        {COLLISION_GROUP_PORTAL, 0x0008, 0x1001, true, false, false, false, 1},
    };
    for (const SRow& r : rows) {
        const std::string name = GetCollisionGroupName(r.group);
        EXPECT_EQ(CollisionFilterGroupOf(r.group), r.bits) << name;
        EXPECT_EQ(CollisionFilterMaskOf(r.group), r.mask) << name;
        EXPECT_EQ(IsStaticCollisionGroup(r.group), r.isStatic) << name;
        EXPECT_EQ(IsBigCollisionGroup(r.group), r.big) << name;
        EXPECT_EQ(IsActorCollisionGroup(r.group), r.actor) << name;
        EXPECT_EQ(IsCharacterCollisionGroup(r.group), r.actor) << name;
        EXPECT_EQ(IsMovableCollisionGroup(r.group), r.movable) << name;
        EXPECT_EQ(GetCollisionCategory(r.group), r.category) << name;
    }
    // A number outside the table gets mask 0. Any bit ANDed with 0 gives 0, so such a body could
    // meet nothing.
    for (const std::int32_t outside : {-1, 19, 1000}) {
        EXPECT_EQ(CollisionFilterMaskOf(outside), 0);
        EXPECT_FALSE(IsStaticCollisionGroup(outside));
        EXPECT_EQ(GetCollisionCategory(outside), 0);
    }
}

class CollisionPairs : public PhysicsFixture {
protected:
    // Weightless sensors far apart: the pair test reads only their proxies.
    CPhysicBody* At(std::int32_t group, std::uint8_t team = 0, std::int32_t relation = 0)
    {
        // Spheres of radius 0.5 set 5 units apart leave a gap of 4, so no two bodies overlap
        // however many a test places.
        const float x = static_cast<float>(placed++) * 5.0f;
        return Body(true, group, Sphere(0.5f), {x, 5.0f, 0.0f}, PHYSIC_BODY_SENSOR, 0.0f, team, relation);
    }
    // With complete set the whole rule is applied; without it, the coarser question of the
    // broadphase is asked, which leaves the choice among history copies open.
    static bool Pass(const CPhysicBody* a, const CPhysicBody* b, bool complete = true)
    {
        return CollisionFilterPass(a->GetRigidBody()->getBroadphaseHandle(), b->GetRigidBody()->getBroadphaseHandle(),
                                   complete);
    }
    int placed = 0;
};

TEST_F(CollisionPairs, GroupsAndTeamsDecideBothWays)
{
    // Both bodies must accept each other's bits. Projectile and hit volume pass because 0x2116
    // contains 0x2000 and 0x0020 contains 0x0020; two snakes fail because 0x07DF lacks their own
    // bit 0x1000. Teams are weighed on top of that: relation 1 refuses different teams, relation 2
    // refuses equal ones, relation 0 refuses nothing, and a body of team 0 is not refused under
    // SAME. One refusing side is enough.
    struct SCase {
        const char* what;
        ECollisionGroup a, b;
        std::uint8_t teamA, teamB;
        std::int32_t relationA, relationB;
        bool pass;
    } const cases[] = {
        {"projectile and character", COLLISION_GROUP_PROJECTILES, COLLISION_GROUP_CHARACTERS, 0, 0, 0, 0, false},
        {"projectile and hit volume", COLLISION_GROUP_PROJECTILES, COLLISION_GROUP_HIT_VOLUME, 0, 0, 0, 0, true},
        {"lock usable and character", COLLISION_GROUP_LOCK_USABLE, COLLISION_GROUP_CHARACTERS, 0, 0, 0, 0, true},
        {"lock usable and small dynamic", COLLISION_GROUP_LOCK_USABLE, COLLISION_GROUP_DYNAMIC_SMALL, 0, 0, 0, 0, false},
        {"two snakes", COLLISION_GROUP_SNAKE, COLLISION_GROUP_SNAKE, 0, 0, 0, 0, false},
        {"two characters", COLLISION_GROUP_CHARACTERS, COLLISION_GROUP_CHARACTERS, 0, 0, 0, 0, true},
        {"teams 1 and 2 under SAME", COLLISION_GROUP_CHARACTERS, COLLISION_GROUP_CHARACTERS, 1, 2, 1, 1, false},
        {"teams 1 and 2 under OPPOSITE", COLLISION_GROUP_CHARACTERS, COLLISION_GROUP_CHARACTERS, 1, 2, 2, 2, true},
        {"teams 3 and 3 under OPPOSITE", COLLISION_GROUP_CHARACTERS, COLLISION_GROUP_CHARACTERS, 3, 3, 2, 2, false},
        {"team 0 under SAME", COLLISION_GROUP_CHARACTERS, COLLISION_GROUP_CHARACTERS, 0, 2, 1, 1, true},
        {"only the second body's relation refuses", COLLISION_GROUP_CHARACTERS, COLLISION_GROUP_CHARACTERS, 3, 3, 0, 2, false},
        {"only the first body's relation refuses", COLLISION_GROUP_CHARACTERS, COLLISION_GROUP_CHARACTERS, 1, 2, 1, 0, false},
    };
    for (const SCase& c : cases) {
        CPhysicBody* a = At(c.a, c.teamA, c.relationA);
        CPhysicBody* b = At(c.b, c.teamB, c.relationB);
        ASSERT_TRUE(a && b) << c.what;
        EXPECT_EQ(Pass(a, b), c.pass) << c.what;
        // The order in which the library hands over a pair is not under the game's control, so the
        // answer must not depend on it.
        EXPECT_EQ(Pass(b, a), c.pass) << c.what << " (exchanged)";
        EXPECT_EQ(Pass(a, b, false), c.pass) << c.what << " (broadphase)";
    }
}

TEST_F(CollisionPairs, ADisabledBodyMeetsNothing)
{
    // These two groups accept each other's bits and have no team, so the switch alone changes the
    // answer below.
    CPhysicBody* a = At(COLLISION_GROUP_DYNAMIC_BIG);
    CPhysicBody* b = At(COLLISION_GROUP_CHARACTERS);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(Pass(a, b));
    a->DisableCollision();
    EXPECT_FALSE(Pass(a, b));
    EXPECT_FALSE(Pass(b, a));
    a->EnableCollision();
    EXPECT_TRUE(Pass(b, a));
    EXPECT_FALSE(CollisionFilterPass(nullptr, b->GetRigidBody()->getBroadphaseHandle(), true));
}

TEST_F(CollisionPairs, AProjectileMeetsOnlyTheHistoryCopyOfItsLatency)
{
    // Nine copies of one actor, slot 4 the newest, which moved along +x.
    CPhysicBody* copies[9];
    for (int slot = 0; slot < 9; ++slot) {
        copies[slot] = At(COLLISION_GROUP_HIT_VOLUME);
        ASSERT_NE(copies[slot], nullptr);
        copies[slot]->SetHistorySlot(slot);
        // The slots form a ring of nine, and every copy must know which one is newest to work out
        // its own age. Latency n selects slot (4 - n + 9) % 9: 2 gives slot 2, and 8 gives slot 5,
        // the oldest.
        copies[slot]->SetCurrentSlot(4);
        copies[slot]->SetHitDirection({1.0f, 0.0f, 0.0f});
    }
    CPhysicBody* shot = At(COLLISION_GROUP_PROJECTILES);
    ASSERT_NE(shot, nullptr);
    // Collects the slots that pass as a string of digits. Slots stay below 10, so "24" can only
    // mean slots 2 and 4. Each pair is also asked in both orders on the way.
    auto passing = [&](bool complete) {
        std::string slots;
        for (int slot = 0; slot < 9; ++slot) {
            const bool ab = Pass(copies[slot], shot, complete);
            EXPECT_EQ(ab, Pass(shot, copies[slot], complete)) << slot;
            if (ab)
                slots += std::to_string(slot);
        }
        return slots;
    };
    // The newest copy is added when the shot flies nearly head-on against the hit direction,
    // judged by the dot product of the two unit vectors. For velocity (-5, 0, 4.5) that is -5 /
    // 6.73, about -0.74, which is not yet enough.
    struct SCase {
        std::int32_t latency;
        CVector3 velocity;
        const char* slots;
    } const cases[] = {
        {0, {1, 0, 0}, "4"},       // no latency: the newest copy only
        {2, {0, 0, 0}, "2"},       // at rest: the copy two ticks old
        {2, {5, 0, 0}, "2"},       // along the actor's motion
        {2, {-5, 0, 0}, "24"},     // against it: the newest copy too
        {2, {-5, 0, 4.5f}, "2"},   // not enough against it (dot -0.74)
        {12, {0, 0, 0}, "5"},      // counts as 8
        {-1, {0, 0, 0}, "5"},      // compared unsigned: huge, counts as 8
    };
    for (const SCase& c : cases) {
        // One shot serves all the cases, so latency and velocity are both set anew each time;
        // otherwise a case would inherit them from the one before.
        shot->SetLatencyTicks(c.latency);
        shot->SetLinearVelocity(c.velocity);
        EXPECT_EQ(passing(true), c.slots) << "latency " << c.latency << " velocity x " << c.velocity.x;
    }
    // The broadphase keeps every copy; the slots decide later.
    EXPECT_EQ(passing(false), "012345678");
    // A hit volume without history is an ordinary one.
    copies[0]->SetHistorySlot(-1);
    // Latency 3 selects slot 1, so copy 0 would be refused in its old slot 0. It passes because
    // slot -1 takes it out of the history rule.
    shot->SetLatencyTicks(3);
    EXPECT_TRUE(Pass(copies[0], shot));
}

TEST_F(CollisionPairs, OwnersThatRefuseEachOtherPassThroughAndBothHearOfIt)
{
    for (const bool refuse : {false, true}) {
        CTestOwner player(1), pickup(2);
        // Just one of the two owners refuses, which has to be enough to let the bodies through.
        player.refusesAll = refuse;
        Floor();
        CPhysicBody* walker = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {-3.0f, 0.5f, 0.0f}, 0, 0.0f);
        CPhysicBody* item = Body(false, COLLISION_GROUP_STATIC, Box({1.0f, 1.0f, 1.0f}), {0.0f, 0.5f, 0.0f});
        ASSERT_TRUE(walker && item);
        walker->SetOwner(&player);
        item->SetOwner(&pickup);
        for (int i = 0; i < 45; ++i) {
            // The speed is set again before each step so that friction or the contact itself can't
            // wear it down and decide the result.
            walker->SetLinearVelocity({4.0f, 0.0f, 0.0f});
            ServerStep();
        }
        bool toldOfEachOther = false;
        for (const SContactSeen& seen : player.contacts)
            toldOfEachOther = toldOfEachOther || seen.other == &pickup;
        // A refusal takes away the physical response, not the report: both owners must hear of the
        // contact in either round.
        EXPECT_TRUE(toldOfEachOther) << refuse;
        EXPECT_FALSE(pickup.contacts.empty()) << refuse;
        if (refuse)
            EXPECT_GT(walker->GetPosition().x, 2.0f); // walked through
        else
            EXPECT_LT(walker->GetPosition().x, -0.9f); // stopped at the face
        // The owners live for one round while the bodies hold pointers to them, so the fixture is
        // torn down before they go out of scope. The test framework calls TearDown once more after
        // the test, so it must bear being repeated.
        TearDown();
    }
}

TEST(PhysicContacts, TheKeyHoldsTheOwnBodyHighAndTheOtherLow)
{
    // The other id is 0xFFFF, with all its low bits set, to show that it stays out of the high
    // half.
    CPhysicBody own(nullptr, true, 7), other(nullptr, true, 0xFFFF);
    const SPhysicContact client({}, &other, &own, 3, true, {1, 2, 3}, {0, 1, 0});
    EXPECT_EQ(client.key, (std::uint64_t{7} << 32) | 0xFFFFu);
    EXPECT_FALSE(client.otherEntity.IsValid());
    const SPhysicContactEx server({}, nullptr, &own, 14, false, {}, {}, true, {4, 5, 6});
    EXPECT_EQ(server.key, std::uint64_t{7} << 32);
    EXPECT_TRUE(server.lagCompensated);
    EXPECT_FLOAT_EQ(server.position.z, 6.0f);
    // The key function takes the body for the high half first, whereas the contact constructors
    // take the other body before the own one. A missing body counts as 0, so here the 7 lands in
    // the low half.
    EXPECT_EQ(MakePhysicContactKey(nullptr, &own), 7u);
}

} // namespace
