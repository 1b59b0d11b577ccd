/*
 * Tests for the physics, lag-compensation and ray components, run against a real world and its
 * Bullet physics. The fixture puts the game's own classes for these three into the factories, plus
 * a probe in the animation slot, before the world loads its archetypes. Most tests then spawn an
 * entity, drive its components by hand through Update, UpdateExtrapolate, events or parameter
 * codes, and read the result back from the bodies. The re-simulation tests hang a callback on the
 * probe, which runs inside ReplayTick ahead of the lag-compensation component. That callback and
 * the lag-compensation switch are global state, so they have to be put back after use.
 */
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/Component.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/combat/ComponentLagComp.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentRay.h"
#include "game/rules/DropManager.h"
#include "game/rules/DropManagerDef.h"
#include "game/session/NetSwitches.h"
#include "game/world/EntityEvent.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/support/WorldFixture.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// One simulation step, at thirty ticks per second.
constexpr float kTick = 1.0f / 30.0f;

// Runs what the test asks in the re-simulated ticks, before the
// lag-compensation component (which comes last in its entity).
class CResimulationProbe : public IComponent {
public:
    // Takes the same arguments as the other component constructors, so that MakeProbe can stand in
    // for a built-in one.
    CResimulationProbe(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    // Borrows the animation type, which is also the type SetUp registers it under; the tests need
    // no real animation component.
    EComponentType GetType() const override { return COMPONENT_ANIMATION; }
    void UpdateExtrapolate(std::int32_t ticks, float) override
    {
        // Calling an empty std::function throws, and the probe also runs in tests that set no
        // callback.
        if (during)
            during(ticks);
    }

    // Static because the world creates the probes itself and a test holds no pointer to them. It
    // is shared by the probes of all entities, and the lambdas put here capture test locals by
    // reference, so it must be emptied before those locals go out of scope.
    static inline std::function<void(std::int32_t)> during;
};

// A plain function, so that its address can be registered as a component constructor.
IComponent* MakeProbe(CEntity* entity, const IComponentDef* def) { return new CResimulationProbe(entity, def); }

// The world fixture with the game's own physics, lag-compensation and ray
// classes, in place before the world loads the test data's archetypes.
class PhysicComponentTest : public TestSupport::WorldFixture {
protected:
    // Reads the built-in constructors out of the factories before SetUp registers the test
    // classes. SetUp later puts these saved ones in place again, which is how the tests get the
    // real components.
    PhysicComponentTest()
    {
        for (const EComponentType type : kTypes) {
            builtInDefs.push_back(GetComponentDefConstructor(type));
            builtInClasses.push_back(GetComponentConstructor(type));
        }
    }
    ~PhysicComponentTest() override
    {
        // A test that stops early on a failed assertion may leave its callback set, with
        // references to locals that no longer exist.
        CResimulationProbe::during = nullptr;
        // Popping from the back undoes the registrations in the reverse of the order they were
        // made. Letting the vectors destroy themselves would not guarantee that order.
        while (!scoped.empty())
            scoped.pop_back();
        while (!scopedDefs.empty())
            scopedDefs.pop_back();
    }
    void SetUp() override
    {
        // Names the archetype fixture directly, because the steps that follow must happen in this
        // method's own order: classes first, then the player archetype, then the server and Init.
        ArchetypeTest::ArchetypeWorld::SetUp();
        TestSupport::RegisterWorldTestClasses(classes);
        // Comes after the test classes, so that for these three types the game's own definition
        // and component are the ones registered last. The saved vectors are indexed like kTypes.
        for (std::size_t i = 0; i < std::size(kTypes); ++i) {
            scopedDefs.push_back(std::make_unique<ComponentTest::CScopedDefClass>(kTypes[i], builtInDefs[i]));
            scoped.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(kTypes[i], builtInClasses[i]));
        }
        scoped.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, &MakeProbe));
        // The world makes the players' avatars at Init; with the game's own
        // physics class they need a shape.
        Rewrite("Archetypes/Test/Player.def", R"(*NAME "PLAYER"
*BASE_ARCHETYPE "BASE_ACTOR"
*DEFAULT_ENTITY_TEAM "PLAYERS"
*IS_PLAYER 1
*LAG_COMPENSATION 1
*COMPONENTS { { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "CAPSULE" *RADIUS 0.5 *HEIGHT 2 } } }
)");
        // The server is set before Init, as Init already makes the players' avatars.
        world.SetServer(&server);
        ASSERT_TRUE(world.Init(1234, nullptr));
        physics = world.GetPhysicWorld();
        ASSERT_NE(physics, nullptr);
    }

    static CComponentPhysic* Physic(const CHandle<CEntity>& entity)
    {
        // Gives null both for a handle whose entity is gone and for a component of another class,
        // so callers assert on the result before using it.
        return entity.Get() ? dynamic_cast<CComponentPhysic*>(entity.Get()->GetComponent(COMPONENT_PHYSIC)) : nullptr;
    }
    static CComponentLagComp* LagComp(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentLagComp*>(entity.Get()->GetComponent(COMPONENT_LAG_COMPESATION))
                            : nullptr;
    }
    // Spawns with a chosen latency in ticks, which ends up as the latency of the entity's body;
    // the lagged-shot test uses it to imitate shooters with different delays.
    CHandle<CEntity> SpawnDelayed(const std::string& name, const CVector3& at, std::uint32_t delayTicks)
    {
        return Entities().SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, CComponentParamsMap(), 0, false, 0,
                                                     delayTicks);
    }
    // Whether the broadphase and narrowphase would let the two bodies meet.
    static bool Meet(const CPhysicBody& a, const CPhysicBody& b)
    {
        // Both bodies must be in the world, since Bullet gives a rigid body its broadphase handle
        // when it is added and takes it away on removal.
        return CollisionFilterPass(a.GetRigidBody()->getBroadphaseHandle(), b.GetRigidBody()->getBroadphaseHandle(),
                                   true);
    }
    static void ExpectNear(const CVector3& got, const CVector3& want, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(got.x, want.x, tolerance);
        EXPECT_NEAR(got.y, want.y, tolerance);
        EXPECT_NEAR(got.z, want.z, tolerance);
    }
    // The entity's bodies, the main one first.
    static std::vector<CPhysicBody*> Bodies(const CComponentPhysic& physic)
    {
        // The hit volumes follow in index order, so index 0 is the main body and index i + 1 is
        // hit volume i.
        std::vector<CPhysicBody*> found{physic.GetBody()};
        for (std::uint32_t i = 0; i < physic.GetHitVolumeCount(); ++i)
            found.push_back(physic.GetHitVolume(i));
        return found;
    }
    // An entity that has stood still long enough to be re-simulated.
    CHandle<CEntity> SettledCharacter()
    {
        const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
        // The bound is inclusive, so this runs one tick more than the history holds and every
        // entry has been written since the spawn.
        for (std::uint32_t i = 0; i <= CEntity::kHistoryLength; ++i)
            Tick();
        return character;
    }

    // The order matters to SetUp, which pairs entry i here with entry i of builtInDefs and
    // builtInClasses.
    static constexpr EComponentType kTypes[] = {COMPONENT_PHYSIC, COMPONENT_LAG_COMPESATION, COMPONENT_RAY};
    std::vector<FComponentDefConstructor> builtInDefs;
    std::vector<FComponentConstructor> builtInClasses;
    std::vector<std::unique_ptr<ComponentTest::CScopedDefClass>> scopedDefs;
    std::vector<std::unique_ptr<ComponentTest::CScopedComponentClass>> scoped;
    CPhysicWorld* physics = nullptr;
};

TEST_F(PhysicComponentTest, BodiesTakeTheirFlagsAndSurfaceFromTheirCategory)
{
    // What one archetype should produce: the kind of body, the exact flag set, the surface values
    // and the number of hit volumes.
    struct SCase {
        const char* archetype;
        bool dynamic;
        std::uint32_t flags;
        float restitution;
        float friction;
        std::uint32_t hitVolumes;
    };
    const SCase cases[] = {
        // Characters leave projectiles to their nine hit volumes.
        {"PHYS_CHARACTER", true, PHYSIC_BODY_NO_PROJECTILES, 0.0f, 0.25f, 9},
        // A static body grips at 0.5 whatever FRICTION says.
        {"PHYS_WALL", false, 0, 0.75f, 0.5f, 0},
        // A negative restitution is full for static bodies, none for dynamic ones.
        {"PHYS_TARGET", false, PHYSIC_BODY_NO_PROJECTILES, 1.0f, 0.5f, 1},
        {"PHYS_SENSOR", true, PHYSIC_BODY_SENSOR, 0.0f, 0.0f, 0},
        {"BULLET", true, PHYSIC_BODY_CCD, 0.0f, 0.0f, 0},
        {"PHYS_FREE_ROTATION", true, PHYSIC_BODY_FREE_ROTATION, 0.0f, 0.0f, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.archetype);
        const CHandle<CEntity> entity = Spawn(c.archetype);
        CComponentPhysic* physic = Physic(entity);
        ASSERT_NE(physic, nullptr);
        CPhysicBody* body = physic->GetBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetOwner(), entity.Get());
        EXPECT_EQ(body->IsDynamic(), c.dynamic);
        // Compares the whole flag word, so an extra flag fails the test as much as a missing one.
        EXPECT_EQ(body->GetFlags(), c.flags);
        EXPECT_FLOAT_EQ(body->GetRestitution(), c.restitution);
        EXPECT_FLOAT_EQ(body->GetRigidBody()->getFriction(), c.friction);
        EXPECT_EQ(physic->GetHitVolumeCount(), c.hitVolumes);
    }
}

TEST_F(PhysicComponentTest, ACapsuleOfRadiusAndHeightStandsOnTheEntity)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER", {2.0f, 0.0f, 3.0f});
    CComponentPhysic* physic = Physic(character);
    ASSERT_NE(physic, nullptr);
    const auto* def = static_cast<const CComponentPhysicDef*>(physic->GetDef());
    // Radius 0.5 gives a width and depth of 1, and the height of 2 is the full height including
    // the caps.
    ExpectNear(def->GetSize(), {1.0f, 2.0f, 1.0f});
    // The entity's position is at its feet while the body's is at its centre, half the height of 2
    // further up: an entity at y = 0 has its body at y = 1.
    ExpectNear(physic->GetBody()->GetPosition(), {2.0f, 1.0f, 3.0f});
    // The entity follows its body, less the offset.
    physic->GetBody()->SetPosition({4.0f, 1.0f, 3.0f});
    // Update carries the body's position over to the entity. With the offset of (0, 1, 0) taken
    // off, a body at (4, 1, 3) puts the entity at (4, 0, 3).
    physic->Update(kTick);
    ExpectNear(character.Get()->GetPosition(), {4.0f, 0.0f, 3.0f});

    // A plane body cannot leave the horizontal plane.
    const CHandle<CEntity> crate = Spawn("PHYS_PLANE");
    // Bullet multiplies linear motion by this factor per axis, so a zero on y keeps the body at
    // its height whatever pushes it.
    const btVector3 factor = Physic(crate)->GetBody()->GetRigidBody()->getLinearFactor();
    EXPECT_FLOAT_EQ(factor.x(), 1.0f);
    EXPECT_FLOAT_EQ(factor.y(), 0.0f);
    EXPECT_FLOAT_EQ(factor.z(), 1.0f);
}

TEST_F(PhysicComponentTest, AFreelyTurningBodyTurnsItsOffsetWithTheYaw)
{
    const CHandle<CEntity> turner = Spawn("PHYS_FREE_ROTATION", {1.0f, 0.0f, 1.0f});
    CComponentPhysic* physic = Physic(turner);
    ASSERT_NE(physic, nullptr);
    for (const float yaw : {0.0f, HALF_PI, PI}) {
        SCOPED_TRACE(yaw);
        turner.Get()->SetYawImmediate(yaw);
        // The offset is one unit along the entity's facing. From (1, 0, 1) the body is at (1, 0,
        // 2) for yaw 0, at (2, 0, 1) for a quarter turn and at (1, 0, 0) for a half turn.
        ExpectNear(physic->GetBody()->GetPosition(), {1.0f + std::sin(yaw), 0.0f, 1.0f + std::cos(yaw)});
        physic->Update(kTick);
        // Update has to subtract the turned offset, not the one from the definition; otherwise the
        // entity would drift away from (1, 0, 1) as it turns.
        ExpectNear(turner.Get()->GetPosition(), {1.0f, 0.0f, 1.0f});
    }
}

TEST_F(PhysicComponentTest, ADefinitionWithoutAShapeMakesNoEntity)
{
    // Counted before the spawn, so that a body left behind by the refused entity would show up as
    // a difference.
    const std::size_t bodies = physics->GetBodies().size();
    EXPECT_FALSE(Spawn("PHYS_NO_SHAPE").IsValid());
    EXPECT_EQ(physics->GetBodies().size(), bodies);
}

TEST_F(PhysicComponentTest, BodiesLeaveTheWorldWhileInactiveOrDisabled)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
    CEntity* entity = character.Get();
    CComponentPhysic* physic = Physic(character);
    ASSERT_NE(physic, nullptr);
    // Checks the main body together with the hit volumes, as they must enter and leave the world
    // as one.
    const auto inWorld = [&](bool expected) {
        for (const CPhysicBody* body : Bodies(*physic))
            EXPECT_EQ(body->IsInWorld(), expected);
    };
    inWorld(true);
    physic->SetEnabled(false);
    inWorld(false);
    physic->RestoreCollisions(); // still disabled
    inWorld(false);
    physic->SetEnabled(true);
    inWorld(true);

    entity->SetActive(false, 0.0f);
    inWorld(false);
    physic->RestoreCollisions(); // still inactive
    inWorld(false);
    entity->SetActive(true, 0.0f);
    inWorld(true);

    // Unlike SetEnabled(false), this is undone by RestoreCollisions, provided the component is
    // enabled and the entity active. The two cases above show that RestoreCollisions alone cannot
    // override either of those.
    physic->DisableCollisions();
    inWorld(false);
    physic->RestoreCollisions();
    inWorld(true);

    // Soft disabling keeps what the entity shows.
    entity->SetVisible(true);
    entity->SetPhysicsDisabled(true);
    EXPECT_FALSE(physic->IsEnabled());
    EXPECT_TRUE(entity->IsVisible());
    inWorld(false);
    entity->SetPhysicsDisabled(false);
    EXPECT_TRUE(physic->IsEnabled());
    inWorld(true);
}

TEST_F(PhysicComponentTest, TheDelaysStopCollisionsThenReportsAndCountOnlyLiveTime)
{
    // This archetype has two delays running from its spawn, one before it collides and a longer
    // one before it reports contacts. The updates below add up to 0.05, 0.11 and 0.21 seconds:
    // collisions begin between the first two sums and reports between the last two.
    const CHandle<CEntity> crate = Spawn("PHYS_PLANE");
    CComponentPhysic* physic = Physic(crate);
    ASSERT_NE(physic, nullptr);
    CPhysicBody* body = physic->GetBody();
    // Flags are cleared first, because WriteSnapshot works on a record that other components may
    // share, and the checks compare the whole word.
    const auto snapshotFlags = [&] {
        SNetEntityState record;
        record.flags = 0;
        physic->WriteSnapshot(record);
        return record.flags;
    };
    EXPECT_FALSE(body->IsCollisionEnabled());
    EXPECT_FALSE(body->ReportsContacts());
    EXPECT_EQ(snapshotFlags(), CComponentPhysic::kFlagEnabled | CComponentPhysic::kFlagActivationPending);

    physic->Update(0.05f);
    EXPECT_FALSE(body->IsCollisionEnabled());
    // Re-simulated time does not count.
    physic->UpdateExtrapolate(1, 1.0f);
    // The full second passed in above is longer than both delays, so counting it by mistake would
    // have ended the wait at once.
    EXPECT_TRUE(physic->IsActivationPending());
    EXPECT_FALSE(body->IsCollisionEnabled());

    physic->Update(0.06f);
    EXPECT_TRUE(body->IsCollisionEnabled());
    EXPECT_FALSE(body->ReportsContacts());
    // The pending flag goes away as soon as collisions begin, although contact reports are still
    // held back.
    EXPECT_EQ(snapshotFlags(), CComponentPhysic::kFlagEnabled);
    physic->Update(0.1f);
    EXPECT_TRUE(body->ReportsContacts());

    // A shorter delay never cuts a longer one; enabling ends it.
    physic->DelayActivation(1.0f);
    // The longer of the running and the requested delay is kept: with 1.0 running, asking for 0.5
    // leaves 1.0.
    physic->DelayActivation(0.5f);
    EXPECT_FLOAT_EQ(physic->GetActivationDelay(), 1.0f);
    EXPECT_FALSE(body->IsCollisionEnabled());
    physic->SetEnabled(true);
    EXPECT_FALSE(physic->IsActivationPending());
    EXPECT_TRUE(body->IsCollisionEnabled());

    // Disabled, the snapshot carries no velocity.
    body->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    physic->SetEnabled(false);
    SNetEntityState record;
    record.flags = 0;
    // Any non-zero value serves here; it shows that WriteSnapshot writes a zero for a disabled
    // body instead of leaving the field alone.
    record.packedVector = 77;
    physic->WriteSnapshot(record);
    EXPECT_EQ(record.packedVector, 0u);
    EXPECT_EQ(record.flags, 0u);
}

// Codes 0 and 2 set and add velocity, 3 and 4 add it under a speed limit, 1 is gravity and 6 the
// per-axis linear factor. Codes 7, 9 and 11 change friction, restitution and damping, and 8, 10
// and 12 bring back the definition's values. Numbers outside the range do nothing.
TEST_F(PhysicComponentTest, EachParameterCodeChangesItsOwnPartOfTheBody)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
    CComponentPhysic* physic = Physic(character);
    ASSERT_NE(physic, nullptr);
    CPhysicBody* body = physic->GetBody();
    struct SCase {
        std::int32_t code;
        CVector3 vector;
        float value;
        CVector3 velocity; // from (10, 0, 0)
        float gravity;
        float restitution;
        float damping;
        float friction;
    };
    const float f = 0.25f; // the definition's friction
    // The limited codes cap the new speed at the larger of the old speed and the value. Adding 2
    // to a speed of 10 gives 12: a value of 5 cuts it back to 10, 11 cuts it to 11, and 20 leaves
    // it. Adding 10 sideways gives a length of 14.14, which is scaled to 10, so both axes become
    // 7.07.
    const SCase cases[] = {
        {0, {1.0f, 2.0f, 3.0f}, 0.0f, {1.0f, 2.0f, 3.0f}, 0.0f, 0.0f, 0.0f, f},
        {1, {}, 2.0f, {10.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, f},
        {2, {1.0f, 0.0f, 1.0f}, 0.0f, {11.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0.0f, f},
        // Speeding past both the speed and the value: back to the larger.
        {3, {2.0f, 0.0f, 0.0f}, 5.0f, {10.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, f},
        {3, {2.0f, 0.0f, 0.0f}, 11.0f, {11.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, f},
        {3, {2.0f, 0.0f, 0.0f}, 20.0f, {12.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, f},
        // Slowing down is never limited.
        {4, {-4.0f, 0.0f, 0.0f}, 1.0f, {6.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, f},
        {4, {0.0f, 0.0f, 10.0f}, 5.0f, {7.0710678f, 0.0f, 7.0710678f}, 0.0f, 0.0f, 0.0f, f},
        {5, {0.0f, 0.0f, 2.0f}, 0.0f, {10.0f, 0.0f, 2.0f}, 0.0f, 0.0f, 0.0f, f},
        {7, {}, 0.0f, {10.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f},
        {9, {}, 0.5f, {10.0f, 0.0f, 0.0f}, 0.0f, 0.5f, 0.0f, f},
        {11, {}, 0.3f, {10.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.3f, f},
        {13, {5.0f, 5.0f, 5.0f}, 5.0f, {10.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, f},
        {-1, {5.0f, 5.0f, 5.0f}, 5.0f, {10.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.value);
        // Everything back to the definition's values through the restoring codes.
        physic->SetPhysicParam(1, {}, 0.0f, false);
        // One body serves all the cases, so friction, restitution and damping changed by an
        // earlier case have to be restored here or they would fail the next one.
        physic->SetPhysicParam(8, {}, 0.0f, false);
        physic->SetPhysicParam(10, {}, 0.0f, false);
        physic->SetPhysicParam(12, {}, 0.0f, false);
        physic->SetPhysicParam(6, {1.0f, 1.0f, 1.0f}, 0.0f, false);
        // The starting velocity each expected value is worked out from.
        physic->SetPhysicParam(0, {10.0f, 0.0f, 0.0f}, 0.0f, false);

        physic->SetPhysicParam(c.code, c.vector, c.value, false);
        ExpectNear(physic->GetLinearVelocity(), c.velocity);
        EXPECT_FLOAT_EQ(physic->GetGravityFactor(), c.gravity);
        EXPECT_FLOAT_EQ(physic->GetRestitution(), c.restitution);
        EXPECT_FLOAT_EQ(physic->GetLinearDamping(), c.damping);
        EXPECT_FLOAT_EQ(body->GetRigidBody()->getFriction(), c.friction);
    }

    // Tested apart from the table, because the result is read from the Bullet body and not from
    // the velocity.
    physic->SetPhysicParam(6, {1.0f, 0.0f, 0.5f}, 0.0f, false);
    const btVector3 factor = body->GetRigidBody()->getLinearFactor();
    EXPECT_FLOAT_EQ(factor.y(), 0.0f);
    EXPECT_FLOAT_EQ(factor.z(), 0.5f);

    // A static body ignores every code.
    const CHandle<CEntity> wall = Spawn("PHYS_WALL");
    CComponentPhysic* still = Physic(wall);
    ASSERT_NE(still, nullptr);
    // Runs through the setting codes as well as the restoring ones. The value 0.25 differs from
    // the wall's restitution of 0.75, so a change that got through and stayed would be seen.
    for (std::int32_t code = 0; code <= 12; ++code)
        still->SetPhysicParam(code, {1.0f, 2.0f, 3.0f}, 0.25f, false);
    ExpectNear(still->GetLinearVelocity(), {});
    EXPECT_FLOAT_EQ(still->GetRestitution(), 0.75f);
}

TEST_F(PhysicComponentTest, ANonFiniteChangeIsRefused)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
    CComponentPhysic* physic = Physic(character);
    ASSERT_NE(physic, nullptr);
    physic->SetPhysicParam(0, {1.0f, 0.0f, 0.0f}, 0.0f, false);
    CComponentLagComp* lag = LagComp(character);
    ASSERT_NE(lag, nullptr);
    // No network tick has passed, so the changes go into record 0. Its size is kept because a
    // refused change must not be recorded either: a replay would otherwise bring the bad number
    // back.
    const std::size_t recorded = lag->GetRecords()[0].params.size();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    physic->SetPhysicParam(0, {nan, 0.0f, 0.0f}, 0.0f, false);
    physic->SetPhysicParam(5, {0.0f, inf, 0.0f}, 0.0f, false);
    physic->SetPhysicParam(3, {1.0f, 0.0f, 0.0f}, nan, false);
    // The entity's own setter is tried too, as it leads to the same body by another way than
    // SetPhysicParam.
    character.Get()->SetVelocity({0.0f, 0.0f, -inf});
    ExpectNear(physic->GetLinearVelocity(), {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(lag->GetRecords()[0].params.size(), recorded);
}

TEST_F(PhysicComponentTest, ThrowingOffAHolderGoesAlongItsYawAndUp)
{
    const CHandle<CEntity> holder = Spawn("PHYS_FREE_ROTATION", {0.0f, 0.0f, 0.0f});
    const CHandle<CEntity> held = Spawn("PHYS_CHARACTER", {5.0f, 0.0f, 0.0f});
    CComponentPhysic* physic = Physic(held);
    ASSERT_NE(physic, nullptr);
    // A throw of speed 3 at 45 degrees splits evenly between forward and up, about 2.12 on each.
    // Forward is +z at yaw 0 and +x after a quarter turn.
    const float c = std::sqrt(0.5f) * 3.0f;
    struct SCase {
        float yaw;
        CVector3 velocity;
    };
    for (const SCase& t : {SCase{0.0f, {0.0f, c, c}}, SCase{HALF_PI, {c, c, 0.0f}}}) {
        SCOPED_TRACE(t.yaw);
        holder.Get()->SetYawImmediate(t.yaw);
        // Clears what the previous throw left behind, so the velocity checked below comes from
        // this one alone.
        physic->GetBody()->SetLinearVelocity({});
        SEntityEvent grab(ENTITY_EVENT_BEING_DRAGGED, 0);
        grab.source = holder;
        physic->HandleEntityEvent(grab);
        EXPECT_EQ(physic->GetDragger(), holder);
        // Held above the holder.
        physic->Update(kTick);
        // The held entity sits one unit above its holder, and its body is another unit up because
        // of its own capsule offset.
        ExpectNear(physic->GetBody()->GetPosition(), holder.Get()->GetPosition() + CVector3(0.0f, 2.0f, 0.0f));
        ExpectNear(held.Get()->GetPosition(), holder.Get()->GetPosition() + CVector3(0.0f, 1.0f, 0.0f));

        // This one event both lets go of the holder and gives the throw.
        physic->HandleEntityEvent(SEntityEvent(ENTITY_EVENT_STOP_BEING_DRAGGED, 0));
        EXPECT_FALSE(physic->GetDragger().IsValid());
        ExpectNear(physic->GetLinearVelocity(), t.velocity);
    }
}

TEST_F(PhysicComponentTest, ADropFliesOffWithItsStartVelocity)
{
    // A weightless, undamped body: it keeps the velocity it is given.
    Rewrite(CDropManagerDef::kFile, "{ *TYPE \"GOLD\" *ENTRIES { { *ARCHETYPE \"PHYS_CHARACTER\" *WEIGHT 1 } } }\n");
    // Loaded after Rewrite has replaced the file. The table has a single entry, so the draw does
    // not depend on the random seed.
    CDropManagerDef defs;
    ASSERT_TRUE(defs.Load(world.GetArchetypeManager()));
    CRandom random(7);
    CDropManager drops(&Entities(), &defs, &random);
    ASSERT_TRUE(drops.Init());
    const CVector3 at(3.0f, 1.0f, -2.0f);
    const CVector3 velocity(0.0f, 10.0f, -3.0f);
    std::vector<std::uint16_t> ids;
    // The first argument is a bit mask of drop types, hence the shift. The ids of the spawned
    // entities come back through the vector.
    drops.SpawnDrops(1u << DROP_TYPE_GOLD, at, velocity, {}, &ids, {});
    ASSERT_EQ(ids.size(), 1u);
    const CHandle<CEntity> drop = Entities().GetEntityById(ids[0]);
    ASSERT_NE(Physic(drop), nullptr);
    ExpectNear(drop.Get()->GetVelocity(), velocity);
    for (int i = 0; i < 3; ++i) {
        // The step moves the body and the tick then carries its position to the entity, so the
        // order matters. Three ticks are a tenth of a second, which takes the drop from (3, 1, -2)
        // to about (3, 2, -2.3).
        physics->Step(kTick, true, false, CPhysicWorld::kEveryEntity);
        Tick();
    }
    ExpectNear(drop.Get()->GetPosition(), at + velocity * (3.0f * kTick), 0.05f);
}

TEST_F(PhysicComponentTest, EntityEventsSetVelocityFrictionAndRestitution)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
    CComponentPhysic* physic = Physic(character);
    ASSERT_NE(physic, nullptr);
    physic->SetLinearVelocity({1.0f, 2.0f, 3.0f});
    // The event carries a whole number and replaces y alone: (1, 2, 3) becomes (1, 7, 3).
    physic->HandleEntityEvent(SEntityEvent(ENTITY_EVENT_SET_VELOCITY_Y, 7));
    ExpectNear(physic->GetLinearVelocity(), {1.0f, 7.0f, 3.0f});
    physic->HandleEntityEvent(SEntityEvent(ENTITY_EVENT_DISABLE_FRICTION, 0));
    EXPECT_FLOAT_EQ(physic->GetBody()->GetRigidBody()->getFriction(), 0.0f);
    physic->HandleEntityEvent(SEntityEvent(ENTITY_EVENT_RESTORE_FRICTION, 0));
    EXPECT_FLOAT_EQ(physic->GetBody()->GetRigidBody()->getFriction(), 0.25f);
    physic->HandleEntityEvent(SEntityEvent(ENTITY_EVENT_SET_RESTITUTION, 1));
    EXPECT_FLOAT_EQ(physic->GetRestitution(), 1.0f);
    physic->HandleEntityEvent(SEntityEvent(ENTITY_EVENT_RESTORE_RESTITUTION, 0));
    EXPECT_FLOAT_EQ(physic->GetRestitution(), 0.0f);

    // A small drift is snapped away at the next update.
    physic->GetBody()->SetLinearVelocity({0.005f, -0.01f, 2.0f});
    // Update sets tiny components to exactly zero, axis by axis, so the comparison uses no
    // tolerance. Here 0.005 and -0.01 vanish while the 2 on z stays.
    physic->Update(kTick);
    ExpectNear(physic->GetLinearVelocity(), {0.0f, 0.0f, 2.0f}, 0.0f);
}

TEST_F(PhysicComponentTest, AStandingCharacterKeepsNineStillVolumesInOnePlace)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER", {1.0f, 0.0f, 2.0f});
    CComponentPhysic* physic = Physic(character);
    ASSERT_NE(physic, nullptr);
    ASSERT_EQ(physic->GetHitVolumeCount(), 9u);
    // Twelve updates are more than the nine volumes, so the ring has gone all the way round and no
    // volume still has its place from the spawn.
    for (int i = 0; i < 12; ++i)
        physic->Update(kTick);
    for (std::uint32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const CPhysicBody* volume = physic->GetHitVolume(i);
        EXPECT_EQ(volume->GetCollisionGroup(), COLLISION_GROUP_HIT_VOLUME);
        // For a character the slot is the volume's place in the ring, which is what a shot's
        // latency is matched against.
        EXPECT_EQ(volume->GetHistorySlot(), static_cast<std::int32_t>(i));
        EXPECT_EQ(volume->GetOwner(), character.Get());
        ExpectNear(volume->GetPosition(), {1.0f, 1.0f, 2.0f});
        ExpectNear(volume->GetHitDirection(), {}, 0.0f);
    }
}

TEST_F(PhysicComponentTest, ALaggedShotMeetsOnlyTheVolumeItsShooterSaw)
{
    const CHandle<CEntity> runner = Spawn("PHYS_CHARACTER");
    CComponentPhysic* physic = Physic(runner);
    ASSERT_NE(physic, nullptr);
    // Twelve ticks one unit apart: the newest position is x = 11.
    for (int i = 0; i < 12; ++i) {
        // Each update writes the current position into the next volume of the ring. After twelve,
        // the nine volumes hold x = 3 to 11 and the first three positions are overwritten.
        physic->GetBody()->SetPosition({static_cast<float>(i), 1.0f, 0.0f});
        physic->Update(kTick);
    }
    struct SCase {
        std::uint32_t delay;
        float seenAt; // the one volume met
    };
    // A shot delayed by 3 ticks meets the volume at 11 - 3 = 8. A delay of 8 reaches the oldest
    // one at 3, and 12 is held to that same volume. The body still reports the full 12 as its
    // latency.
    for (const SCase& c : {SCase{0, 11.0f}, SCase{3, 8.0f}, SCase{8, 3.0f}, SCase{12, 3.0f}}) {
        SCOPED_TRACE(c.delay);
        const CHandle<CEntity> shot = SpawnDelayed("BULLET", {0.0f, 1.0f, 5.0f}, c.delay);
        CComponentPhysic* bullet = Physic(shot);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->GetBody()->GetLatencyTicks(), static_cast<std::int32_t>(c.delay));
        int met = 0;
        for (std::uint32_t i = 0; i < 9; ++i) {
            const CPhysicBody* volume = physic->GetHitVolume(i);
            // The filter decides on latency and slot, not on distance, so the shot can stay in one
            // place while the volumes are spread along x.
            if (Meet(*bullet->GetBody(), *volume)) {
                ++met;
                EXPECT_FLOAT_EQ(volume->GetPosition().x, c.seenAt);
            }
        }
        EXPECT_EQ(met, 1);
        // The main body leaves projectiles to the volumes.
        EXPECT_FALSE(Meet(*bullet->GetBody(), *physic->GetBody()));
    }

    // A static target's single volume meets every shot.
    const CHandle<CEntity> target = Spawn("PHYS_TARGET", {0.0f, 0.0f, -5.0f});
    CComponentPhysic* still = Physic(target);
    ASSERT_NE(still, nullptr);
    ASSERT_EQ(still->GetHitVolumeCount(), 1u);
    // Slot -1 marks a volume outside any ring, so the latency of a shot is not compared with it.
    EXPECT_EQ(still->GetHitVolume(0)->GetHistorySlot(), -1);
    for (const std::uint32_t delay : {0u, 3u, 12u}) {
        const CHandle<CEntity> shot = SpawnDelayed("BULLET", {0.0f, 1.0f, 5.0f}, delay);
        EXPECT_TRUE(Meet(*Physic(shot)->GetBody(), *still->GetHitVolume(0))) << delay;
    }
}

TEST_F(PhysicComponentTest, TheRingStandsStillWhileReSimulating)
{
    const CHandle<CEntity> runner = Spawn("PHYS_CHARACTER");
    CComponentPhysic* physic = Physic(runner);
    ASSERT_NE(physic, nullptr);
    physic->Update(kTick);
    // The index of the volume written last, which stands for the present position.
    const std::uint32_t cursor = physic->GetHitVolumeCursor();
    std::vector<CVector3> before;
    for (std::uint32_t i = 0; i < 9; ++i)
        before.push_back(physic->GetHitVolume(i)->GetPosition());
    physic->GetBody()->SetPosition({3.0f, 1.0f, 0.0f});
    // A re-simulated update must not write to the ring, or one live tick would take up several
    // volumes and later shots would be matched to the wrong moment.
    physic->UpdateExtrapolate(2, kTick);
    EXPECT_EQ(physic->GetHitVolumeCursor(), cursor);
    for (std::uint32_t i = 0; i < 9; ++i)
        ExpectNear(physic->GetHitVolume(i)->GetPosition(), before[i]);
    // The entity still follows its body.
    ExpectNear(runner.Get()->GetPosition(), {3.0f, 0.0f, 0.0f});
    // Moving the entity moves the body and only the volume at the cursor.
    runner.Get()->MoveTo({5.0f, 0.0f, 0.0f});
    // The past volumes must keep their places when the entity is moved, because they record where
    // others saw it.
    for (std::uint32_t i = 0; i < 9; ++i) {
        const float x = physic->GetHitVolume(i)->GetPosition().x;
        EXPECT_FLOAT_EQ(x, i == cursor ? 5.0f : before[i].x) << i;
    }
}

TEST_F(PhysicComponentTest, AReSimulatedTickReplaysItsChangesWithTheFreshSteering)
{
    // Settled first, since ReplayTick leaves out an entity without enough history behind it.
    const CHandle<CEntity> character = SettledCharacter();
    CComponentPhysic* physic = Physic(character);
    CComponentLagComp* lag = LagComp(character);
    ASSERT_NE(physic, nullptr);
    ASSERT_NE(lag, nullptr);
    CPhysicBody* body = physic->GetBody();
    struct SCase {
        const char* what;
        bool recordSteering;
        bool freshSteering;
        CVector3 replayed; // from rest
    };
    const SCase cases[] = {
        // The second steering of the tick is the one replaced.
        {"both", true, true, {1.0f, 5.0f, 1.0f}},
        // A tick without steering keeps its changes; the fresh one is dropped.
        {"no recorded steering", false, true, {0.0f, 0.0f, 1.0f}},
        // No fresh steering: the recorded one replays as nothing.
        {"no fresh steering", true, false, {1.0f, 0.0f, 1.0f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts a new tick and with it an empty record for the changes below, apart from those of
        // the previous case.
        lag->OnNetworkTick();
        // The records form a ring, so the tick counter is wrapped to find the one being written.
        const std::uint32_t tick = lag->GetTickCounter() % CComponentLagComp::kRecords;
        body->SetLinearVelocity({});
        if (c.recordSteering)
            physic->SetPhysicParam(4, {1.0f, 0.0f, 0.0f}, 100.0f, false);
        physic->SetPhysicParam(2, {0.0f, 0.0f, 1.0f}, 0.0f, false);
        if (c.recordSteering)
            physic->SetPhysicParam(4, {2.0f, 0.0f, 0.0f}, 100.0f, false);
        const SLagCompRecord& record = lag->GetRecords()[tick];
        ASSERT_EQ(record.params.size(), c.recordSteering ? 3u : 1u);
        // The index of the last steering change in the record, or -1 without one. With steering
        // the list is steering, push, steering, so the index is 2.
        EXPECT_EQ(record.steering, c.recordSteering ? 2 : -1);

        // Closes the tick just recorded: ReplayTick(0) replays the tick before the current one,
        // not the current one itself.
        lag->OnNetworkTick();
        body->SetLinearVelocity({});
        // Starts at a value the body never has, so the test also fails if the probe was not called
        // at all.
        CVector3 seenDuring(-1.0f, -1.0f, -1.0f);
        CResimulationProbe::during = [&](std::int32_t) {
            if (c.freshSteering)
                physic->SetPhysicParam(4, {0.0f, 5.0f, 0.0f}, 100.0f, false);
            EXPECT_TRUE(Entities().IsResimulating());
            // Live changes wait for the replay.
            seenDuring = physic->GetLinearVelocity();
        };
        // The probe acts first and its steering is held back. The lag-compensation component then
        // replays the record with that steering in place of entry 2: from rest, (1, 0, 0) + (0, 0,
        // 1) + (0, 5, 0) gives (1, 5, 1).
        Entities().ReplayTick(0, kTick);
        CResimulationProbe::during = nullptr;
        EXPECT_FALSE(Entities().IsResimulating());
        ExpectNear(seenDuring, {});
        ExpectNear(physic->GetLinearVelocity(), c.replayed);
        // The held steering is used up even when the tick had no place for it, so it cannot leak
        // into a later replay.
        EXPECT_FALSE(lag->HasPendingSteering());
        if (c.recordSteering) {
            // The replacement is written into the record itself, so another replay of this tick
            // would use the new steering. The first steering and the push are left as they were.
            ExpectNear(record.params[0].vector, {1.0f, 0.0f, 0.0f});
            ExpectNear(record.params[2].vector, c.freshSteering ? CVector3(0.0f, 5.0f, 0.0f) : CVector3());
        }
    }
}

TEST_F(PhysicComponentTest, OnlySteeringSurvivesAReSimulationPass)
{
    const CHandle<CEntity> character = SettledCharacter();
    CComponentPhysic* physic = Physic(character);
    CComponentLagComp* lag = LagComp(character);
    ASSERT_NE(lag, nullptr);
    lag->OnNetworkTick();
    lag->OnNetworkTick();
    physic->GetBody()->SetLinearVelocity({});
    CResimulationProbe::during = [&](std::int32_t) {
        // An impulse and a plain velocity change made during the pass are both dropped: they
        // neither move the body nor appear in a record, which the loop at the end checks.
        physic->ApplyImpulse({0.0f, 0.0f, 4.0f});
        physic->SetPhysicParam(0, {3.0f, 0.0f, 0.0f}, 0.0f, false);
    };
    Entities().ReplayTick(0, kTick);
    CResimulationProbe::during = nullptr;
    ExpectNear(physic->GetLinearVelocity(), {});
    for (const SLagCompRecord& record : lag->GetRecords())
        EXPECT_TRUE(record.params.empty());
}

TEST_F(PhysicComponentTest, ReplaysReachNoFurtherBackThanTheEntitysCreation)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
    CComponentPhysic* physic = Physic(character);
    CComponentLagComp* lag = LagComp(character);
    ASSERT_NE(lag, nullptr);
    // Recorded in tick 0, the oldest tick the replays below can reach.
    physic->SetPhysicParam(0, {2.0f, 0.0f, 0.0f}, 0.0f, false); // tick 0
    for (int i = 0; i < 3; ++i)
        lag->OnNetworkTick();
    // Nine ticks back from tick 3 is before the entity was made.
    physic->GetBody()->SetLinearVelocity({});
    // The component replays one tick more than the number passed in, so 8 means nine back. That
    // would be tick -6, and nothing is replayed.
    lag->UpdateExtrapolate(8, kTick);
    ExpectNear(physic->GetLinearVelocity(), {});
    // Two means three back, from tick 3 to tick 0, where the velocity change was recorded.
    lag->UpdateExtrapolate(2, kTick);
    ExpectNear(physic->GetLinearVelocity(), {2.0f, 0.0f, 0.0f});

    // Further back than 8 is 8: from tick 9, twelve back is tick 0.
    for (int i = 0; i < 6; ++i)
        lag->OnNetworkTick();
    physic->GetBody()->SetLinearVelocity({});
    // Twelve is first cut to 8 and then counted as nine back, which from tick 9 is tick 0 again.
    lag->UpdateExtrapolate(12, kTick);
    ExpectNear(physic->GetLinearVelocity(), {2.0f, 0.0f, 0.0f});
}

TEST_F(PhysicComponentTest, TheDelayTicksFollowHalfTheRoundTrip)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
    CComponentLagComp* lag = LagComp(character);
    ASSERT_NE(lag, nullptr);
    struct SCase {
        std::uint32_t rtt;
        std::uint32_t ticks;
    };
    // The results are half the round trip divided by 33, rounded to the nearest whole number, plus
    // 3. A round trip of 100 gives 50 / 33, rounded to 2, so 5; for 33 the quotient rounds to 0,
    // so 3. The largest 32-bit value shows that the sum does not wrap.
    for (const SCase& c : {SCase{0, 3}, SCase{100, 5}, SCase{300, 8}, SCase{33, 3}, SCase{0xFFFFFFFFu, 65075265u}}) {
        server.latency = c.rtt;
        EXPECT_EQ(lag->GetDelayTicks(), c.ticks) << c.rtt;
    }
    server.latency = 300;
    // The switch is shared by the whole process, so it is turned on again below for the tests that
    // follow.
    SetLagCompensationEnabled(false);
    EXPECT_EQ(lag->GetDelayTicks(), 0u);
    SetLagCompensationEnabled(true);
}

TEST_F(PhysicComponentTest, ABeamIsCutAtTheFirstWallAndReportsOnlyWhatItTouches)
{
    struct SCase {
        const char* what;
        bool wall;
        float length;
        bool farReported;
    };
    // For the walled case the length comes to about 4.02 + 0.8 = 4.82. The near character at z =
    // 2.5 is within that, while the far one at z = 6 has its closest side at 5.5.
    const SCase cases[] = {
        {"open", false, 10.0f, true},
        // A wall face 4 ahead of the beam's start (which is half a unit
        // back); the ray climbs one unit over the range, so it meets the
        // face a little further on, then reaches 0.8 into it.
        {"walled", true, 4.0f * std::sqrt(1.01f) + 0.8f, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The entities of the first case are still in the world when the second runs.
        const float x = c.wall ? 20.0f : 0.0f; // apart from the other case
        const CHandle<CEntity> emitter = Spawn("PHYS_RAY_EMITTER", {x, 0.0f, 0.0f});
        ASSERT_TRUE(emitter.IsValid());
        emitter.Get()->SetYawImmediate(0.0f); // along +z
        auto* ray = dynamic_cast<CComponentRay*>(emitter.Get()->GetComponent(COMPONENT_RAY));
        ASSERT_NE(ray, nullptr);
        EXPECT_FLOAT_EQ(ray->GetLength(), 10.0f);
        // The beam's body is centred halfway along its length: 10 long and starting at the entity,
        // so 5 ahead.
        ExpectNear(ray->GetBody()->GetPosition(), {x, 0.0f, 5.0f});
        if (c.wall) {
            ASSERT_TRUE(Spawn("PHYS_WALL", {x, 0.0f, 4.0f}).IsValid());
        }
        const CHandle<CEntity> near = Spawn("PHYS_CHARACTER", {x, 0.0f, 2.5f});
        const CHandle<CEntity> far = Spawn("PHYS_CHARACTER", {x, 0.0f, 6.0f});
        const auto reported = [&](const CHandle<CEntity>& other) {
            for (const SPhysicContactEx& contact : emitter.Get()->GetContacts()) {
                if (contact.otherEntity == other)
                    return true;
            }
            return false;
        };
        // Nothing is reported before the first update.
        physics->Step(kTick, true, true, CPhysicWorld::kEveryEntity);
        EXPECT_FALSE(reported(near));
        EXPECT_FALSE(reported(far));

        // The update looks for a wall and shortens the beam. Contacts are collected by a physics
        // step, so another one has to follow before they are read.
        ray->Update(kTick);
        EXPECT_NEAR(ray->GetLength(), c.length, 1e-3f);
        physics->Step(kTick, true, true, CPhysicWorld::kEveryEntity);
        EXPECT_TRUE(reported(near));
        EXPECT_EQ(reported(far), c.farReported);
    }
}

TEST_F(PhysicComponentTest, ABeamFollowsItsEntityAndLeavesTheWorldWithIt)
{
    const CHandle<CEntity> emitter = Spawn("PHYS_RAY_EMITTER");
    ASSERT_TRUE(emitter.IsValid());
    auto* ray = dynamic_cast<CComponentRay*>(emitter.Get()->GetComponent(COMPONENT_RAY));
    ASSERT_NE(ray, nullptr);
    emitter.Get()->SetYawImmediate(HALF_PI);
    // After a quarter turn the beam points along +x, with its centre 5 ahead. Both checks are made
    // without an update, so turning and moving must carry the body along at once.
    ExpectNear(ray->GetBody()->GetPosition(), {5.0f, 0.0f, 0.0f});
    emitter.Get()->MoveTo({0.0f, 0.0f, 3.0f});
    ExpectNear(ray->GetBody()->GetPosition(), {5.0f, 0.0f, 3.0f});

    ray->SetEnabled(false);
    EXPECT_FALSE(ray->GetBody()->IsInWorld());
    ray->SetEnabled(true);
    EXPECT_TRUE(ray->GetBody()->IsInWorld());
    emitter.Get()->SetActive(false, 0.0f);
    EXPECT_FALSE(ray->GetBody()->IsInWorld());
    emitter.Get()->SetActive(true, 0.0f);
    EXPECT_TRUE(ray->GetBody()->IsInWorld());

    // Taken while the beam is back in the world, so that destroying the emitter accounts for
    // exactly one body less. The tick comes before the second count to let the removal finish.
    const std::size_t bodies = physics->GetBodies().size();
    Entities().DestroyEntityByHandle(emitter, true, false);
    Tick();
    EXPECT_EQ(physics->GetBodies().size(), bodies - 1);
}

TEST_F(PhysicComponentTest, GhostModesAndTeamsReachTheBodies)
{
    const CHandle<CEntity> character = Spawn("PHYS_CHARACTER");
    CComponentPhysic* physic = Physic(character);
    ASSERT_NE(physic, nullptr);
    CPhysicBody* body = physic->GetBody();
    // Reads the ghost state as clients would receive it, from the snapshot flags, and masks out
    // the other bits.
    const auto ghostFlag = [&] {
        SNetEntityState record;
        record.flags = 0;
        physic->WriteSnapshot(record);
        return (record.flags & CComponentPhysic::kFlagGhost) != 0;
    };
    // The plain ghost mode suspends the body, while the sensor mode leaves it in place but not
    // solid. LeaveGhostMode ends whichever of the two is on.
    physic->EnterGhostMode();
    EXPECT_TRUE(body->IsSuspended());
    EXPECT_FALSE(body->IsNonSolid());
    EXPECT_TRUE(ghostFlag());
    // Once in, the other mode waits for the way out.
    physic->EnterSensorGhostMode();
    EXPECT_FALSE(body->IsNonSolid());
    physic->LeaveGhostMode();
    EXPECT_FALSE(body->IsSuspended());
    EXPECT_FALSE(ghostFlag());
    physic->EnterSensorGhostMode();
    EXPECT_TRUE(body->IsNonSolid());
    physic->LeaveGhostMode();
    EXPECT_FALSE(body->IsNonSolid());

    // The hit volumes need the new team as well as the main body, since projectiles meet the
    // volumes.
    character.Get()->SetTeam(0x12);
    for (const CPhysicBody* each : Bodies(*physic))
        EXPECT_EQ(each->GetTeam(), 0x12);
}

} // namespace
