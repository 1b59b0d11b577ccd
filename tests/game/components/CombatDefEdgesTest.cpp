/*
 * Checks what the combat component definitions make of their parameter text: loaded values,
 * collision shapes, and the archetypes and resources they acquire. A test builds a definition from
 * a component name and a parameter string, where a null result means that the load failed, then
 * casts it to its concrete class and reads the getters. The acquisition tests go on to call
 * AcquireCounted and ReleaseCounted as a pair and compare the manager's log, the resource counts
 * or the handles. Tables of cases cover defaults, bounds, reloads and failures, and the last test
 * loads whole archetype files instead of inline text.
 */
#include "game/components/ComponentDefSet.h"
#include "game/components/combat/ComponentEffectArea.h"
#include "game/components/combat/ComponentElectricFence.h"
#include "game/components/combat/ComponentEnergyBall.h"
#include "game/components/combat/ComponentMagnet.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentRay.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentSnake.h"
#include "game/components/combat/ComponentSpecialEnemy.h"
#include "game/components/combat/ComponentSynchronization.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/combat/ComponentTrigger.h"
#include "game/components/combat/ComponentVampirism.h"
#include "game/world/Archetype.h"
#include "game/world/EntityEvent.h"
#include "game/world/physics/PhysicShape.h"
#include "tests/game/components/DefsTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace DefsTest;

namespace {

// The cast is not checked at run time, so T must be the class that the component name given to
// Create stands for. It also dereferences the pointer, which is why the tests assert that a
// definition is not null before most uses. The reference is good only while the DefPtr holds the
// definition.
template <typename T> const T& As(const DefPtr& def)
{
    return static_cast<const T&>(*def);
}

// Valid for a sphere only: the static_cast would read another kind of shape as if it were one.
// Where the kind is in question, the caller compares GetType first.
float SphereRadius(const CPhysicShape* shape)
{
    return static_cast<const btSphereShape*>(shape->GetLibraryShape())->getRadius();
}

// Returns the full edge lengths of a box, since Bullet keeps half extents: a half extent of (0.25,
// 1, 4) comes back as (0.5, 2, 8). The argument must be a box, for the same reason as in
// SphereRadius.
CVector3 BoxSize(const CPhysicShape* shape)
{
    // Bullet takes the collision margin off the stored half extents, and this getter adds it back.
    // That subtraction and addition can round, so box sizes are compared with a tolerance of 1e-4
    // and not with EXPECT_FLOAT_EQ.
    const btVector3 half = static_cast<const btBoxShape*>(shape->GetLibraryShape())->getHalfExtentsWithMargin();
    return CVector3(half.x() * 2.0f, half.y() * 2.0f, half.z() * 2.0f);
}

} // namespace

TEST_F(DefsWorld, PhysicRadiusMakesTheBodyAndRaisesItsCentre)
{
    // The offset is half the height: a radius of 0.5 gives a body 1 high, so its centre is lifted
    // by 0.5.
    DefPtr def = Create("PHYSIC", "*RADIUS 0.5 *SHAPE \"SPHERE\"");
    ASSERT_NE(def, nullptr);
    const auto& physic = As<CComponentPhysicDef>(def);
    ASSERT_NE(physic.GetShape(), nullptr);
    EXPECT_EQ(physic.GetShape()->GetType(), COLLISION_SHAPE_SPHERE);
    EXPECT_FLOAT_EQ(SphereRadius(physic.GetShape()), 0.5f);
    EXPECT_FLOAT_EQ(physic.GetOffset().y, 0.5f);
    EXPECT_FALSE(physic.HasOwnHitVolume());
    // The hit volume is the body's shape, made apart from it.
    ASSERT_NE(physic.GetHitVolumeShape(), nullptr);
    EXPECT_NE(physic.GetHitVolumeShape(), physic.GetShape());
    EXPECT_FLOAT_EQ(SphereRadius(physic.GetHitVolumeShape()), 0.5f);

    // CENTER_ON_ENTITY leaves the half height out, so the offset is just the written OFFSET_Y,
    // 0.25, with nothing added for the radius of 0.5.
    DefPtr centred = Create("PHYSIC", "*RADIUS 0.5 *SHAPE \"SPHERE\" *CENTER_ON_ENTITY 1 *OFFSET_Y 0.25");
    ASSERT_NE(centred, nullptr);
    EXPECT_FLOAT_EQ(As<CComponentPhysicDef>(centred).GetOffset().y, 0.25f);

    // HEIGHT after RADIUS sets the height alone, and the offset follows it.
    DefPtr tall = Create("PHYSIC", "*RADIUS 0.5 *HEIGHT 3 *SHAPE \"CAPSULE\"");
    // The width stays at twice the radius, 2 * 0.5 = 1, while the height becomes 3 and the offset
    // 3 / 2 = 1.5.
    ASSERT_NE(tall, nullptr);
    EXPECT_FLOAT_EQ(As<CComponentPhysicDef>(tall).GetSize().x, 1.0f);
    EXPECT_FLOAT_EQ(As<CComponentPhysicDef>(tall).GetSize().y, 3.0f);
    EXPECT_FLOAT_EQ(As<CComponentPhysicDef>(tall).GetOffset().y, 1.5f);

    // NULL and CONVEX make no shape here, and Load still succeeds.
    for (const char* kind : {"NULL", "CONVEX"}) {
        // The assertions of a loop share their lines, so the trace is what tells which case
        // failed.
        SCOPED_TRACE(kind);
        DefPtr none = Create("PHYSIC", (std::string("*SHAPE \"") + kind + "\"").c_str());
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(As<CComponentPhysicDef>(none).GetShape(), nullptr);
        EXPECT_EQ(As<CComponentPhysicDef>(none).GetDeathmatchHitVolumeShape(), nullptr);
    }
    // Nor does a missing physics world fail it.
    CRecordingArchetypeManager withoutPhysics(nullptr);
    // The manager is declared before the definition made with it, so it is destroyed after it.
    DefPtr bare(CreateComponentDef(&withoutPhysics, ComponentTest::ParseBlock(ComponentBlock("PHYSIC", "*SHAPE \"BOX\"")),
                                   "CRATE"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(As<CComponentPhysicDef>(bare).GetShape(), nullptr);
}

TEST_F(DefsWorld, PhysicHitVolumeKeysMarkAnOwnVolume)
{
    // A single HIT_VOLUME key is enough to mark an own volume. What it leaves out comes from the
    // body, here the sphere kind, and the body itself keeps its default radius of 0.5.
    DefPtr def = Create("PHYSIC", "*SHAPE \"SPHERE\" *HIT_VOLUME_RADIUS 2");
    ASSERT_NE(def, nullptr);
    const auto& physic = As<CComponentPhysicDef>(def);
    EXPECT_TRUE(physic.HasOwnHitVolume());
    EXPECT_EQ(physic.GetHitVolumeShapeKind(), COLLISION_SHAPE_SPHERE);
    EXPECT_FLOAT_EQ(SphereRadius(physic.GetShape()), 0.5f);
    EXPECT_FLOAT_EQ(SphereRadius(physic.GetHitVolumeShape()), 2.0f);

    // The sizes of the hit volume are filled in axis by axis: x is 2 from the body's SIZE_X, y is
    // the default 1, and z is 3 from the volume's own key.
    DefPtr box = Create("PHYSIC", "*SHAPE \"SPHERE\" *HIT_VOLUME_SHAPE \"BOX\" *SIZE_X 2 *HIT_VOLUME_SIZE_Z 3");
    ASSERT_NE(box, nullptr);
    const auto& boxed = As<CComponentPhysicDef>(box);
    EXPECT_EQ(boxed.GetHitVolumeShapeKind(), COLLISION_SHAPE_BOX);
    const CVector3 size = BoxSize(boxed.GetHitVolumeShape());
    EXPECT_NEAR(size.x, 2.0f, 1e-4);
    EXPECT_NEAR(size.y, 1.0f, 1e-4);
    EXPECT_NEAR(size.z, 3.0f, 1e-4);
}

TEST_F(DefsWorld, PhysicDeathmatchVolumeScalesAllButTheHeight)
{
    // All three kinds start from a hit volume of 2 x 4 x 6 and a scale of 1.5, so their results
    // can be compared. The sphere has radius 2 / 2 = 1, scaled to 1.5. The box grows on every
    // axis, height included, to 3 x 6 x 9. Only the capsule keeps its total height.
    const char* params = "*SHAPE \"SPHERE\" *HIT_VOLUME_SHAPE \"%s\" *HIT_VOLUME_SIZE_X 2 *HIT_VOLUME_SIZE_Y 4 "
                         "*HIT_VOLUME_SIZE_Z 6 *DEATHMATCH_HIT_SCALE 1.5";
    auto make = [&](const char* kind) {
        // The "%s" is a plain marker replaced by hand, and the 2 below is its length; no
        // formatting function sees this text.
        std::string text = params;
        text.replace(text.find("%s"), 2, kind);
        return Create("PHYSIC", text.c_str());
    };
    // The null check stands at each call and not in the lambda, because gtest's ASSERT macros
    // return without a value and so cannot be used in a function that returns one.
    DefPtr sphere = make("SPHERE");
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(SphereRadius(As<CComponentPhysicDef>(sphere).GetDeathmatchHitVolumeShape()), 1.5f);

    DefPtr box = make("BOX");
    ASSERT_NE(box, nullptr);
    const CVector3 size = BoxSize(As<CComponentPhysicDef>(box).GetDeathmatchHitVolumeShape());
    EXPECT_NEAR(size.x, 3.0f, 1e-4);
    EXPECT_NEAR(size.y, 6.0f, 1e-4);
    EXPECT_NEAR(size.z, 9.0f, 1e-4);

    DefPtr capsule = make("CAPSULE");
    ASSERT_NE(capsule, nullptr);
    const auto* scaled =
        static_cast<const btCapsuleShape*>(As<CComponentPhysicDef>(capsule).GetDeathmatchHitVolumeShape()->GetLibraryShape());
    const auto* plain =
        static_cast<const btCapsuleShape*>(As<CComponentPhysicDef>(capsule).GetHitVolumeShape()->GetLibraryShape());
    // getHalfHeight covers the straight part only. With a total height of 4, the plain capsule has
    // 1 + 1 = 2 from centre to tip, and the scaled one 0.5 + 1.5 = 2.
    EXPECT_FLOAT_EQ(scaled->getRadius(), 1.5f);
    EXPECT_FLOAT_EQ(plain->getRadius(), 1.0f);
    // The total height stays 4: the straight part gives what the larger caps take.
    EXPECT_FLOAT_EQ(scaled->getHalfHeight() + scaled->getRadius(), 2.0f);
}

// The definition holds one reference to each shape, which every entity of
// the archetype shares; releasing the definition gives it back.
TEST_F(DefsWorld, ShapesAreSharedAndGoWithTheirDefinition)
{
    DefPtr def = Create("PHYSIC", "*SHAPE \"BOX\"");
    ASSERT_NE(def, nullptr);
    // AddRef and Release are called through this pointer, so the const of the getter is cast away.
    // The shape's contents are not changed.
    auto* shape = const_cast<CPhysicShape*>(As<CComponentPhysicDef>(def).GetShape());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetRefCount(), 1);
    // Two bodies take it.
    shape->AddRef();
    // The count is now 3: one for the definition and one for each body. Resetting the definition
    // takes away its own, which leaves the 2 expected below, and the two Release calls then bring
    // it to zero. The shape must not be read after that.
    shape->AddRef();
    // GetShape hands out the same object each time and not a copy, which is what lets the entities
    // share it.
    EXPECT_EQ(As<CComponentPhysicDef>(def).GetShape(), shape);
    def.reset();
    EXPECT_EQ(shape->GetRefCount(), 2);
    shape->Release();
    shape->Release();

    // A reload gives the old shapes back before it makes new ones.
    DefPtr trigger = Create("TRIGGER", "*SHAPE \"SPHERE\" *RADIUS 2");
    ASSERT_NE(trigger, nullptr);
    auto* sphere = const_cast<CPhysicShape*>(As<CComponentTriggerDef>(trigger).GetShape());
    ASSERT_NE(sphere, nullptr);
    // This extra reference keeps the old sphere alive through the reload. Without it the count
    // could not be read afterwards, and the new box might be placed at the freed address, which
    // would make the comparison of pointers below meaningless.
    sphere->AddRef();
    ASSERT_TRUE(trigger->Load(ComponentTest::ParseBlock("*SHAPE \"BOX\""), "CRATE"));
    EXPECT_EQ(sphere->GetRefCount(), 1);
    EXPECT_NE(As<CComponentTriggerDef>(trigger).GetShape(), sphere);
    sphere->Release();
}

TEST_F(DefsWorld, VolumesOfTheAreaClassesNeedAPhysicsWorld)
{
    // The classes name their getters differently, GetBox or GetSphere, so each row brings its own
    // accessor. The lambdas capture nothing and therefore convert to a plain function pointer.
    // Only one of box and radius counts in a row, chosen by type.
    struct SCase {
        const char* component;
        const char* params;
        const CPhysicShape* (*shape)(const IComponentDef&);
        ECollisionShape type;
        CVector3 box; // the full size of a box
        float radius; // the radius of a sphere
    };
    // RAY maps WIDTH, HEIGHT and RANGE to the full x, y and z sizes. The fence's SIZE is a half
    // side: 2 gives 4 along x and z, with a height of 1. ENERGYBALL names no radius and gets its
    // default of 2.
    const SCase cases[] = {
        {"RAY", "*WIDTH 0.5 *HEIGHT 2 *RANGE 8",
         [](const IComponentDef& d) { return static_cast<const CComponentRayDef&>(d).GetBox(); }, COLLISION_SHAPE_BOX,
         CVector3(0.5f, 2.0f, 8.0f), 0.0f},
        {"ELECTRIC_FENCE", "*RAY_EFFECT \"Rays/Spark.ray\" *SIZE 2",
         [](const IComponentDef& d) { return static_cast<const CComponentElectricFenceDef&>(d).GetBox(); },
         COLLISION_SHAPE_BOX, CVector3(4.0f, 1.0f, 4.0f), 0.0f},
        {"MAGNET", "*RADIUS 3",
         [](const IComponentDef& d) { return static_cast<const CComponentMagnetDef&>(d).GetSphere(); },
         COLLISION_SHAPE_SPHERE, CVector3(), 3.0f},
        {"ENERGYBALL", "",
         [](const IComponentDef& d) { return static_cast<const CComponentEnergyBallDef&>(d).GetSphere(); },
         COLLISION_SHAPE_SPHERE, CVector3(), 2.0f},
    };
    CRecordingArchetypeManager withoutPhysics(nullptr);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.component);
        DefPtr def = Create(c.component, c.params);
        ASSERT_NE(def, nullptr);
        const CPhysicShape* shape = c.shape(*def);
        ASSERT_NE(shape, nullptr);
        // This has to be an ASSERT: the helpers below cast by the type it confirms, and going on
        // with the wrong type would read a shape as another class.
        ASSERT_EQ(shape->GetType(), c.type);
        if (c.type == COLLISION_SHAPE_SPHERE) {
            EXPECT_FLOAT_EQ(SphereRadius(shape), c.radius);
        } else {
            const CVector3 size = BoxSize(shape);
            EXPECT_NEAR(size.x, c.box.x, 1e-4);
            EXPECT_NEAR(size.y, c.box.y, 1e-4);
            EXPECT_NEAR(size.z, c.box.z, 1e-4);
        }
        // The same text that has just loaded gives null once the manager has no physics world, so
        // the failure comes from the missing world and not from the parameters.
        EXPECT_EQ(CreateComponentDef(&withoutPhysics, ComponentTest::ParseBlock(ComponentBlock(c.component, c.params)),
                                     "CRATE"),
                  nullptr);
    }

    // A trigger makes a sphere or a box only, and never fails.
    struct STrigger {
        const char* params;
        bool shape;
    };
    // A trigger without a SHAPE key has no shape either, so code that uses a trigger has to expect
    // a null GetShape from a definition that loaded well.
    const STrigger triggers[] = {
        {"*SHAPE \"SPHERE\" *SIZE_X 3", true},
        {"*SHAPE \"BOX\"", true},
        {"*SHAPE \"CAPSULE\"", false},
        {"*SHAPE \"CYLINDER\"", false},
        {"", false},
    };
    for (const STrigger& t : triggers) {
        SCOPED_TRACE(t.params);
        DefPtr def = Create("TRIGGER", t.params);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(As<CComponentTriggerDef>(def).GetShape() != nullptr, t.shape);
        DefPtr bare(CreateComponentDef(&withoutPhysics, ComponentTest::ParseBlock(ComponentBlock("TRIGGER", t.params)),
                                       "CRATE"));
        EXPECT_NE(bare, nullptr);
    }
    // SIZE_X is a diameter for a sphere: 3 gives a radius of 1.5.
    DefPtr ball = Create("TRIGGER", "*SHAPE \"SPHERE\" *SIZE_X 3");
    EXPECT_FLOAT_EQ(SphereRadius(As<CComponentTriggerDef>(ball).GetShape()), 1.5f);
}

TEST_F(DefsWorld, ShootSpeedModifiersStayInOrder)
{
    struct SCase {
        const char* params;
        float minimum;
        float maximum;
    };
    // An unset modifier counts as 1. The minimum is raised to at least 0.1; the maximum is capped
    // at 2 and then raised to the minimum if it lies below it. A maximum of 0.05 alone therefore
    // becomes 1, the default minimum. In the last row 5 is capped to 2 and then lifted to 3, so
    // the order of the two bounds matters.
    const SCase cases[] = {
        {"*PROJECTILE_SPEED_FROM_STATS_MIN_MOD 0", 0.1f, 1.0f},
        {"*PROJECTILE_SPEED_FROM_STATS_MIN_MOD -4", 0.1f, 1.0f},
        {"*PROJECTILE_SPEED_FROM_STATS_MAX_MOD 5", 1.0f, 2.0f},
        {"*PROJECTILE_SPEED_FROM_STATS_MAX_MOD 0.05", 1.0f, 1.0f},
        {"*PROJECTILE_SPEED_FROM_STATS_MIN_MOD 0.5 *PROJECTILE_SPEED_FROM_STATS_MAX_MOD 0.2", 0.5f, 0.5f},
        {"*PROJECTILE_SPEED_FROM_STATS_MIN_MOD 0 *PROJECTILE_SPEED_FROM_STATS_MAX_MOD 0", 0.1f, 0.1f},
        // A minimum above the upper bound holds the maximum with it.
        {"*PROJECTILE_SPEED_FROM_STATS_MIN_MOD 3 *PROJECTILE_SPEED_FROM_STATS_MAX_MOD 5", 3.0f, 3.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        DefPtr def = Create("SHOOT", c.params);
        ASSERT_NE(def, nullptr);
        EXPECT_FLOAT_EQ(As<CComponentShootDef>(def).GetProjectileSpeedMinMod(), c.minimum);
        EXPECT_FLOAT_EQ(As<CComponentShootDef>(def).GetProjectileSpeedMaxMod(), c.maximum);
    }
}

TEST_F(DefsWorld, TakeDamageIgnoresClearOnlyTheirBits)
{
    // Damage is accepted by a mask that starts with all 32 bits set, and each IGNORE key clears
    // one bit. These two clear 2 and 8. All four together clear the low four bits, 1 + 2 + 4 + 8 =
    // 15, which gives 0xFFFFFFF0.
    DefPtr def = Create("TAKE_DAMAGE", "*IGNORE_PROJECTILE_DAMAGE 1 *IGNORE_EXPLOSION_DAMAGE 1");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(As<CComponentTakeDamageDef>(def).GetAcceptedDamage(), 0xFFFFFFFFu & ~2u & ~8u);
    DefPtr all = Create("TAKE_DAMAGE", "*IGNORE_CONTACT_DAMAGE 1 *IGNORE_PROJECTILE_DAMAGE 1 *IGNORE_ATTACK_DAMAGE 1 "
                                       "*IGNORE_EXPLOSION_DAMAGE 1");
    EXPECT_EQ(As<CComponentTakeDamageDef>(all).GetAcceptedDamage(), 0xFFFFFFF0u);
    // A reload starts from every bit again.
    ASSERT_TRUE(all->Load(ComponentTest::ParseBlock("*IGNORE_ATTACK_DAMAGE 1"), "CRATE"));
    // Only the attack bit, 4, is missing now: 0xFFFFFFFF - 4 = 0xFFFFFFFB. The three bits cleared
    // by the first load are set again.
    EXPECT_EQ(As<CComponentTakeDamageDef>(all).GetAcceptedDamage(), 0xFFFFFFFBu);

    // DEAD_PARTICLES counts only for an explosion.
    DefPtr corpse = Create("TAKE_DAMAGE", "*DEAD_BEHAVIOUR \"LEAVE_CORPSE\" *DEAD_PARTICLES \"Ps/Blood.ps\"");
    EXPECT_EQ(As<CComponentTakeDamageDef>(corpse).GetDeadParticles(), "");
}

TEST_F(DefsWorld, SynchronizationGroupsKeepTheirDivisorsAboveZero)
{
    struct SGroup {
        bool inverse;
        std::uint32_t reference, mod, div;
        float delay;
    };
    struct SCase {
        const char* params;
        std::vector<SGroup> groups;
    };
    // A missing GROUPS key and an empty block both give one default group, so the list is not
    // empty in either case. MOD and DIV are raised from 0 to 1 separately: with MOD 0 and DIV 7
    // only the first changes.
    const SCase cases[] = {
        {"", {{false, 0, 1, 1, 0.0f}}},
        {"*GROUPS { }", {{false, 0, 1, 1, 0.0f}}},
        {"*GROUPS { { *INV 1 *REF 2 *MOD 3 *DIV 4 *DELAY 0.5 } { *MOD 0 *DIV 0 } }",
         {{true, 2, 3, 4, 0.5f}, {false, 0, 1, 1, 0.0f}}},
        {"*GROUPS { { *MOD 0 *DIV 7 } }", {{false, 0, 1, 7, 0.0f}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        DefPtr def = Create("SYNCHRONIZATION", c.params);
        ASSERT_NE(def, nullptr);
        const std::vector<SSyncGroup>& groups = As<CComponentSynchronizationDef>(def).GetGroups();
        // The sizes must match before the loop, which indexes both lists by the size of the first.
        ASSERT_EQ(groups.size(), c.groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].inverse, c.groups[i].inverse);
            EXPECT_EQ(groups[i].reference, c.groups[i].reference);
            EXPECT_EQ(groups[i].mod, c.groups[i].mod);
            EXPECT_EQ(groups[i].div, c.groups[i].div);
            EXPECT_FLOAT_EQ(groups[i].delay, c.groups[i].delay);
        }
    }
    // A reload does not keep the earlier groups.
    DefPtr def = Create("SYNCHRONIZATION", "*GROUPS { { } { } }");
    // The new text has no GROUPS key, so the two groups of the first load give way to the single
    // default one.
    ASSERT_TRUE(def->Load(ComponentTest::ParseBlock("*UNUSED 1"), "CRATE"));
    EXPECT_EQ(As<CComponentSynchronizationDef>(def).GetGroups().size(), 1u);
}

TEST_F(DefsWorld, DefinitionsAcquireTheArchetypesTheyName)
{
    struct SCase {
        const char* component;
        const char* params;
        std::vector<std::string> acquired;
    };
    // The order inside a row is part of the expectation. SHOOT takes the archetypes it names first
    // and its two fixed ones after them, while SHOOTINFO has no fixed ones. A snake whose tail
    // follows its link acquires the same name twice, and so has to release it twice.
    const SCase cases[] = {
        {"SHOOT", "", {"+STEADY_SHOT_FX", "+PROJ_HOMINGMISSILE"}},
        {"SHOOT", "*SHOOT_ARCHETYPE \"BOLT\" *SPAWN_TARGET \"MARK\"",
         {"+BOLT", "+MARK", "+STEADY_SHOT_FX", "+PROJ_HOMINGMISSILE"}},
        {"SHOOTINFO", "", {}},
        {"SHOOTINFO", "*SHOOT_ARCHETYPE \"BOLT\"", {"+BOLT"}},
        {"ATTACK", "*ATTACK_ARCHETYPE \"SLASH\"", {"+SLASH"}},
        {"TAVORAK", "", {"+EXPLOSION_TAVORAK"}},
        // The tail follows the link unless it is named.
        {"SNAKE", "*LINK_ARCH \"LINK\"", {"+LINK", "+LINK"}},
        {"SNAKE", "*LINK_ARCH \"LINK\" *TAIL_ARCH \"TAIL\"", {"+LINK", "+TAIL"}},
        {"SNAKE", "", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.params);
        DefPtr def = Create(c.component, c.params);
        ASSERT_NE(def, nullptr);
        // The manager belongs to the fixture and is shared by all the cases, so the log is emptied
        // to leave only what the next call writes.
        manager.log.clear();
        EXPECT_TRUE(def->AcquireCounted());
        EXPECT_EQ(manager.log, c.acquired);
        // Each acquisition has its release, in the reverse order.
        manager.log.clear();
        def->ReleaseCounted();
        std::vector<std::string> released;
        // Turns the expected acquisitions into releases by walking them backwards and swapping the
        // sign: "+BOLT", "+MARK" becomes "-MARK", "-BOLT".
        for (auto it = c.acquired.rbegin(); it != c.acquired.rend(); ++it)
            released.push_back("-" + it->substr(1));
        EXPECT_EQ(manager.log, released);
    }
    DefPtr snake = Create("SNAKE", "*LINK_ARCH \"LINK\"");
    EXPECT_EQ(As<CComponentSnakeDef>(snake).GetTailArchetype(), "LINK");

    // This comes after the table because the name stays in the failing set, and every SHOOT case
    // above acquires it. BOLT is still acquired; the failure of a later archetype is enough to
    // make the whole acquisition fail.
    manager.failing.insert("STEADY_SHOT_FX");
    DefPtr shoot = Create("SHOOT", "*SHOOT_ARCHETYPE \"BOLT\"");
    EXPECT_FALSE(shoot->AcquireCounted());
    shoot->ReleaseCounted();
}

TEST_F(DefsWorld, StatsAndBuffBlocksDecideTheLoad)
{
    const char* good = "*STATSMODIF { { *STAT \"HEALTH\" *TYPE \"ADD\" *VALUE 5 } }";
    const char* bad = "*STATSMODIF { { *STAT \"NOPE\" *TYPE \"ADD\" } }";
    const char* buff = "*BUFF { { *NAME \"EVADE\" } }";
    struct SCase {
        const char* component;
        std::string params;
        bool loads;
    };
    // These cases must run before LoadArchetypes is called below, since they depend on the game
    // info not being there yet. Until then a buff block fails the load even beside good stat
    // modifiers.
    const SCase cases[] = {
        {"VAMPIRISM", good, true},
        {"VAMPIRISM", bad, false},
        {"TAVORAK", bad, false},
        {"EFFECTAREA", good, true},
        {"EFFECTAREA", bad, false},
        // Without a game info the buffs cannot be looked up.
        {"EFFECTAREA", buff, false},
        {"EFFECTAREA", std::string(good) + " " + buff, false},
        {"EFFECTAREA", std::string(bad) + " " + buff, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.params);
        EXPECT_EQ(Create(c.component, c.params.c_str()) != nullptr, c.loads);
    }
    DefPtr vampirism = Create("VAMPIRISM", good);
    EXPECT_EQ(static_cast<const CComponentVampirismDef&>(*vampirism).GetStatModifiers().size(), 1u);

    // With the game info loaded the buff block is good, and it is read last.
    ASSERT_TRUE(manager.LoadArchetypes());
    // The same text was refused in the table above; only the game info has changed.
    EXPECT_NE(Create("EFFECTAREA", buff), nullptr);
    EXPECT_NE(Create("EFFECTAREA", (std::string(bad) + " " + buff).c_str()), nullptr);
    // The order in the text makes no difference: with the buff block first or last, its result is
    // the one that decides the load.
    EXPECT_EQ(Create("EFFECTAREA", (std::string(buff) + " " + bad).c_str()) != nullptr, true);
}

TEST_F(DefsWorld, InvalidFenceAndSpecialEnemyDataFailTheLoad)
{
    // RAY_EFFECT is the key a fence cannot do without. Other keys do not make up for it, and it is
    // enough by itself.
    EXPECT_EQ(Create("ELECTRIC_FENCE", ""), nullptr);
    EXPECT_EQ(Create("ELECTRIC_FENCE", "*SIZE 2 *OFF_EVENT \"NONE\""), nullptr);
    EXPECT_NE(Create("ELECTRIC_FENCE", "*RAY_EFFECT \"Rays/Spark.ray\""), nullptr);

    // One entry without a TYPE fails the whole load, even though the entry before it is good. An
    // entry with only some other key, such as KIND, counts as having none.
    EXPECT_EQ(Create("SPECIAL_ENEMY", "*ALLOWED_TYPES { { *TYPE \"TANK\" } { } }"), nullptr);
    EXPECT_EQ(Create("SPECIAL_ENEMY", "*ALLOWED_TYPES { { *KIND \"TANK\" } }"), nullptr);
    DefPtr def = Create("SPECIAL_ENEMY", "*ALLOWED_TYPES { { *TYPE \"TANK\" } { *TYPE \"FIRE\" } { *TYPE \"GHOST\" } }");
    ASSERT_NE(def, nullptr);
    // The types are kept in the order of the text and are not sorted: TANK is 3, FIRE 5 and GHOST
    // 1.
    EXPECT_EQ(As<CComponentSpecialEnemyDef>(def).GetAllowedTypes(), (std::vector<std::int32_t>{3, 5, 1}));
}

TEST_F(DefsWorld, SpecialEnemyDropGroupKeepsTheLastProbability)
{
    // The mask and the probabilities are filled separately. JUVO has no PROBABILITY, so it sets
    // its bit in the mask but gets no entry in the map. The second GOLD sets a bit that is already
    // set and replaces 0.2 with 0.6.
    DefPtr def = Create("SPECIAL_ENEMY", "*DROP_GROUP { { *DROP_TYPE \"GOLD\" *PROBABILITY 0.2 } { *DROP_TYPE \"JUVO\" } "
                                         "{ *DROP_TYPE \"GOLD\" *PROBABILITY 0.6 } }");
    ASSERT_NE(def, nullptr);
    const auto& special = As<CComponentSpecialEnemyDef>(def);
    EXPECT_EQ(special.GetDropTypeMask(), (1u << DROP_TYPE_GOLD) | (1u << DROP_TYPE_JUVO));
    // begin() is dereferenced below, which needs at least one entry, so the test stops here if the
    // size is wrong.
    ASSERT_EQ(special.GetDropProbabilities().size(), 1u);
    EXPECT_EQ(special.GetDropProbabilities().begin()->first.type, DROP_TYPE_GOLD);
    EXPECT_FLOAT_EQ(special.GetDropProbabilities().begin()->second, 0.6f);
    DefPtr none = Create("SPECIAL_ENEMY", "");
    EXPECT_EQ(As<CComponentSpecialEnemyDef>(none).GetDropTypeMask(), 0u);
}

TEST_F(DefsWorld, SpecialEnemyAcquisitionStopsAtItsFirstFailure)
{
    // A recording manager with resource managers behind it.
    class CMetaRecording : public CArchetypeManager {
    public:
        explicit CMetaRecording(IMetaManager* meta) : CArchetypeManager(meta, nullptr, nullptr, nullptr) {}
        bool AcquireArchetypeByName(const std::string& name) override
        {
            // The attempt is logged before its result is known, so a failed acquisition also
            // leaves a "+" line. It is told from a good one by having no "-" line to match.
            log.push_back("+" + name);
            return failing.count(name) == 0;
        }
        void ReleaseArchetypeByName(const std::string& name) override { log.push_back("-" + name); }
        std::vector<std::string> log;
        std::set<std::string> failing;
    };
    // An empty string in the first two fields means that nothing is made to fail. particleReleases
    // is 1 if the particle system was acquired and so has to be given back, and 0 if not.
    struct SCase {
        const char* missingParticles;
        const char* failingArchetype;
        bool acquired;
        std::vector<std::string> log; // acquisition, then release
        int particleReleases;
    };
    // The rows follow the order of acquisition: particles, POISONFIELD, then the projectile.
    // Missing particles stop it before any archetype is asked for, hence the empty log. When the
    // projectile fails, only POISONFIELD is released, because the failed name was never held.
    const SCase cases[] = {
        {"", "", true, {"+POISONFIELD", "+PROJ_ORBIT_ENEMY_FIRE", "-PROJ_ORBIT_ENEMY_FIRE", "-POISONFIELD"}, 1},
        {"ParticleSystems/DebuffVenom.ps", "", false, {}, 0},
        {"", "POISONFIELD", false, {"+POISONFIELD"}, 1},
        {"", "PROJ_ORBIT_ENEMY_FIRE", false, {"+POISONFIELD", "+PROJ_ORBIT_ENEMY_FIRE", "-POISONFIELD"}, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.missingParticles) + c.failingArchetype);
        // Both managers are made anew for each case, so that no missing name, failing name or log
        // line carries over to the next. They are also declared before the definition, which is
        // thus destroyed first.
        TestSupport::CFakeMetaManager resources;
        if (*c.missingParticles)
            resources.particleSystems.missing.insert(c.missingParticles);
        CMetaRecording recording(&resources);
        if (*c.failingArchetype)
            recording.failing.insert(c.failingArchetype);
        DefPtr def(CreateComponentDef(&recording, ComponentTest::ParseBlock(ComponentBlock("SPECIAL_ENEMY", "")), "IMP"));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->AcquireCounted(), c.acquired);
        // Read between the two calls on purpose: even after a failed acquisition, the particles
        // obtained before the failure are still held, and their handle is valid.
        EXPECT_EQ(As<CComponentSpecialEnemyDef>(def).GetPoisonParticlesHandle() != -1, c.particleReleases == 1);
        // Release follows a failed acquisition as well as a good one. It gives back just what was
        // obtained, which brings the particle count to 0 and the handle to -1 in all four cases.
        def->ReleaseCounted();
        EXPECT_EQ(recording.log, c.log);
        EXPECT_EQ(resources.particleSystems.Count("ParticleSystems/DebuffVenom.ps"), 0);
        EXPECT_EQ(As<CComponentSpecialEnemyDef>(def).GetPoisonParticlesHandle(), -1);
    }
}

TEST_F(DefsWorld, HandlesOfTheAreaClassesResolveByName)
{
    // The handles need resource managers behind the archetype manager, so this test builds its own
    // in place of the fixture's and adds only the fixture's physics world.
    TestSupport::CFakeMetaManager resources;
    CArchetypeManager withResources(&resources, &physics, nullptr, nullptr);
    auto make = [&](const char* component, const char* params) {
        return DefPtr(CreateComponentDef(&withResources, ComponentTest::ParseBlock(ComponentBlock(component, params)), "X"));
    };
    DefPtr ray = make("RAY", "*PARTICLE_SYSTEM \"Ps/Ray.ps\" *ROGUE_LIKE_RAY_EFFECT \"Rays/Rogue.ray\"");
    ASSERT_NE(ray, nullptr);
    // Loading only stores the names; a handle stays at -1 until AcquireCounted looks its name up.
    EXPECT_EQ(As<CComponentRayDef>(ray).GetParticleSystemHandle(), -1);
    EXPECT_TRUE(ray->AcquireCounted());
    EXPECT_NE(As<CComponentRayDef>(ray).GetParticleSystemHandle(), -1);
    // The plain ray effect was not named in the text. Its handle stays at -1, and that does not
    // make the acquisition fail.
    EXPECT_EQ(As<CComponentRayDef>(ray).GetRayEffectHandle(), -1);
    EXPECT_NE(As<CComponentRayDef>(ray).GetRogueLikeRayEffectHandle(), -1);
    EXPECT_EQ(resources.rays.Count("Rays/Rogue.ray"), 1);
    ray->ReleaseCounted();
    EXPECT_EQ(As<CComponentRayDef>(ray).GetParticleSystemHandle(), -1);
    EXPECT_EQ(resources.particleSystems.Count("Ps/Ray.ps"), 0);
    EXPECT_EQ(resources.rays.Count("Rays/Rogue.ray"), 0);

    // A name that is given but cannot be found does fail the acquisition, unlike one left out. The
    // definition itself still loads, since the decal is not looked up until then.
    resources.decals.missing.insert("Decals/Gone.dcl");
    DefPtr area = make("INCREASING_AREA", "*DECAL \"Decals/Gone.dcl\"");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->AcquireCounted());
    area->ReleaseCounted();
    DefPtr fence = make("ELECTRIC_FENCE", "*RAY_EFFECT \"Rays/Fence.ray\"");
    EXPECT_TRUE(fence->AcquireCounted());
    EXPECT_EQ(resources.rays.Count("Rays/Fence.ray"), 1);
    fence->ReleaseCounted();
    EXPECT_EQ(resources.rays.Count("Rays/Fence.ray"), 0);
}

// The data root's actors load through their archetype files.
TEST_F(DefsWorld, CombatActorsOfTheDataRootLoad)
{
    CArchetype* ambusher = manager.LoadArchetypeFile("Archetypes/Combat/Ambusher.def");
    ASSERT_NE(ambusher, nullptr);
    const CComponentDefSet* defs = ambusher->GetComponentDefSet();
    ASSERT_NE(defs, nullptr);
    // GetDef returns the definition registered for that type, so the class in the cast must belong
    // to the constant passed. The cast keeps a null pointer null, so the assertion after it still
    // catches a missing component.
    const auto* physic = static_cast<const CComponentPhysicDef*>(defs->GetDef(COMPONENT_PHYSIC));
    ASSERT_NE(physic, nullptr);
    EXPECT_EQ(physic->GetShapeKind(), COLLISION_SHAPE_CAPSULE);
    EXPECT_FLOAT_EQ(physic->GetSize().y, 2.0f);
    // Again half the height, 2 / 2 = 1, now with values read from a file.
    EXPECT_FLOAT_EQ(physic->GetOffset().y, 1.0f);
    EXPECT_TRUE(physic->HasOwnHitVolume());
    EXPECT_FLOAT_EQ(physic->GetHitVolumeSize().x, 1.5f);
    const auto* shoot = static_cast<const CComponentShootDef*>(defs->GetDef(COMPONENT_SHOOT));
    ASSERT_NE(shoot, nullptr);
    EXPECT_EQ(shoot->GetShootArchetype(), "AMBUSHER_BOLT");
    EXPECT_FLOAT_EQ(shoot->GetProjectileSpeedMaxMod(), 2.0f);
    const auto* special = static_cast<const CComponentSpecialEnemyDef*>(defs->GetDef(COMPONENT_SPECIAL_ENEMY));
    ASSERT_NE(special, nullptr);
    EXPECT_FLOAT_EQ(special->GetProbability(), 20.0f);
    EXPECT_EQ(special->GetAllowedTypes(), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(special->GetDropTypeMask(), (1u << DROP_TYPE_GOLD) | (1u << DROP_TYPE_JUVO));

    CArchetype* snare = manager.LoadArchetypeFile("Archetypes/Combat/Snare.def");
    ASSERT_NE(snare, nullptr);
    // The snare has both a trigger and a physic component, each with its own definition; the
    // trigger's sphere and the body are read and checked separately.
    const auto* trigger = static_cast<const CComponentTriggerDef*>(snare->GetComponentDefSet()->GetDef(COMPONENT_TRIGGER));
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(trigger->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(SphereRadius(trigger->GetShape()), 1.5f);
    EXPECT_EQ(trigger->GetTeamTest(), 2);
    EXPECT_EQ(trigger->GetEnterEvent(), ENTITY_EVENT_SPAWN_AMBUSH);
    EXPECT_EQ(trigger->GetExitEvent(), ENTITY_EVENT_NONE);
    EXPECT_EQ(trigger->GetDisablingEvent(), ENTITY_EVENT_DEAD);
    const auto* body = static_cast<const CComponentPhysicDef*>(snare->GetComponentDefSet()->GetDef(COMPONENT_PHYSIC));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsSensor());
    // The snare's body is not lifted by half its height, in contrast to the ambusher's offset of
    // 1.
    EXPECT_FLOAT_EQ(body->GetOffset().y, 0.0f);
}
