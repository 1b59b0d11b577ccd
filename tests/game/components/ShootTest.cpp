// The shoot, shot-info and attack components on the damage world: volleys,
// rates, weapon power, rays, what projectiles inherit, and melee attacks.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentAttack.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/rules/GameInfo.h"
#include "game/session/NetSwitches.h"
#include "game/session/Snapshot.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/GameDefs.h"
#include "tests/game/components/TakeDamageTestUtil.h"
#include "tests/support/GlobalState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using DamageTest::SeenEvents;

using DamageTest::MakeSpawnProbe;
using DamageTest::SpawnLog;

// Away from the avatars the world makes at the origin.
constexpr CVector3 kHere{40.0f, 0.0f, 40.0f};

// The fixture adds three weapons and a log of spawned entities to the damage world. A test makes a
// shooter, arms it if need be, fires, and then looks up by archetype name what was made.
class ShootWorld : public DamageTest::DamageWorld {
protected:
    // Off unless a test turns it on, and back as it was after.
    TestSupport::CScopedSwitch lagCompensation{&IsLagCompensationEnabled, &SetLagCompensationEnabled, false};

    void SetUp() override
    {
        DamageWorld::SetUp();
        // The probe class is registered under the animation component's id for as long as this
        // object lives.
        probe = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, &MakeSpawnProbe);
        CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
        // In the tests below kind 1 fires a lasting ray, kind 3 a ray blast and kind 0 ordinary
        // bolts.
        info->AddWeapon(Weapon(1, 1, "SHT_RAYGUN"));
        info->AddWeapon(Weapon(2, 3, "SHT_BLASTER"));
        info->AddWeapon(Weapon(3, 0, "SHT_GUN"));
        // Emptied last, so entities made while the world was set up do not count as a test's own.
        SpawnLog().clear();
    }
    void TearDown() override
    {
        // The world goes down while the probe class is still registered, and the log is emptied
        // last so that no handle reaches the next test.
        DamageWorld::TearDown();
        probe.reset();
        SpawnLog().clear();
    }

    static SWeaponInfo Weapon(std::uint8_t index, std::int32_t kind, const char* name)
    {
        SWeaponInfo weapon;
        weapon.index = index;
        // The number is cast unchecked, so the caller must pass a valid EWeaponType value.
        weapon.weaponType = static_cast<EWeaponType>(kind);
        weapon.name = name;
        return weapon;
    }

    // A shooter at kHere (facing -z, as new entities do), with its stats overridden, and the log
    // emptied of it.
    CHandle<CEntity> Shooter(const char* name, const std::vector<std::pair<const char*, float>>& stats = {})
    {
        const CHandle<CEntity> shooter = Spawn(name, kHere, stats);
        SpawnLog().clear();
        return shooter;
    }
    // A weapon carried by the shooter.
    CHandle<CEntity> Arm(const CHandle<CEntity>& shooter, const char* weaponName)
    {
        // The weapon lies five units to the -z side, off the +z line that many of the tests fire
        // along.
        const CHandle<CEntity> weapon = Spawn(weaponName, kHere + CVector3(0.0f, 0.0f, -5.0f));
        auto* inventory = dynamic_cast<CComponentInventory*>(shooter.Get()->GetComponent(COMPONENT_INVENTORY));
        // Equipped directly, without going through a pick-up. The log is then emptied so that the
        // weapon is not taken for something fired.
        inventory->EquipWeapon(weapon);
        SpawnLog().clear();
        return weapon;
    }
    static CEntity* Carried(const CHandle<CEntity>& shooter)
    {
        // Null once the weapon has been dropped, which the power tests rely on.
        return dynamic_cast<CComponentInventory*>(shooter.Get()->GetComponent(COMPONENT_INVENTORY))->GetWeapon().Get();
    }
    static CComponentShoot& Shoot(const CHandle<CEntity>& entity)
    {
        return *dynamic_cast<CComponentShoot*>(entity.Get()->GetComponent(COMPONENT_SHOOT));
    }
    static CComponentAttack& Attack(const CHandle<CEntity>& entity)
    {
        return *dynamic_cast<CComponentAttack*>(entity.Get()->GetComponent(COMPONENT_ATTACK));
    }
    // A plain shot along the direction, forced past the rate.
    static bool Fire(const CHandle<CEntity>& shooter, const CVector3& direction, bool force = true)
    {
        // With null origin and target the direction decides the shot; the last argument, the
        // random radius around an aimed point, is zero.
        return Shoot(shooter).Shoot(direction, force, false, {}, nullptr, nullptr, 0.0f);
    }
    // The logged entities of an archetype.
    static std::vector<CEntity*> Made(const std::string& name)
    {
        std::vector<CEntity*> found;
        for (const CHandle<CEntity>& handle : SpawnLog()) {
            // Entities destroyed since are skipped, so the result counts live ones only. The raw
            // pointers last no longer than the entities; tests that tick on keep handles instead.
            if (handle.Get() != nullptr && handle.Get()->GetName() == name)
                found.push_back(handle.Get());
        }
        return found;
    }
    static CVector3 VelocityOf(const CEntity* entity) { return entity->GetVelocity(); }
    // Reads the damage stat that the entity carries, not damage dealt. The entity must have a
    // stats component.
    static float DamageOf(CEntity* entity) { return CComponentStats::Of(entity)->GetStat(STAT_DAMAGE); }
    // The angle is measured from +z: (0, 0, 1) gives 0 and (1, 0, 0) gives half pi.
    static float Yaw(const CVector3& v) { return std::atan2(v.x, v.z); }

    std::unique_ptr<ComponentTest::CScopedComponentClass> probe;
};

TEST_F(ShootWorld, AVolleyFansOutByTheSpreadAndSharesOneSpawnGroup)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER", {{"PROJECTILES_COUNT", 3}});
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 4.0f}));
    const std::vector<CEntity*> bolts = Made("SHT_BOLT");
    ASSERT_EQ(bolts.size(), 3u);
    // Three bolts at a spread of 0.2 radians, centred on the aim: (i - 1) * 0.2. The direction's
    // length, 4, becomes each bolt's speed.
    const float expected[] = {-0.2f, 0.0f, 0.2f};
    for (std::size_t i = 0; i < bolts.size(); ++i) {
        const CVector3 v = VelocityOf(bolts[i]);
        // A positive angle turns +z toward +x.
        EXPECT_NEAR(Yaw(v), expected[i], 1e-4f) << i;
        EXPECT_NEAR(v.Length(), 4.0f, 1e-4f) << i;
        EXPECT_EQ(bolts[i]->GetSpawnGroup(), bolts[0]->GetSpawnGroup());
    }
    // Aimed, the same volley goes three times to the point.
    SpawnLog().clear();
    const CVector3 origin = kHere;
    const CVector3 target = kHere + CVector3(3.0f, 0.0f, 0.0f);
    // With origin and target given, the velocity is their difference, (3, 0, 0), and the empty
    // direction does not matter. No fan is applied.
    ASSERT_TRUE(Shoot(shooter).Shoot({}, true, false, {}, &origin, &target, 0.0f));
    for (CEntity* bolt : Made("SHT_BOLT")) {
        EXPECT_NEAR(VelocityOf(bolt).x, 3.0f, 1e-4f);
        EXPECT_NEAR(VelocityOf(bolt).z, 0.0f, 1e-4f);
    }
    // Checked apart from the loop, which would pass on an empty list.
    EXPECT_EQ(Made("SHT_BOLT").size(), 3u);
}

TEST_F(ShootWorld, LockedSidesSnapToTheDominantAxisAndKeepTheLength)
{
    const CHandle<CEntity> locked = Shooter("SHT_LOCKED");
    // z dominates, so the locked shot becomes (0, 0, 0.949), where 0.949 is the square root of
    // 0.09 + 0.81.
    const CVector3 aim(0.3f, 0.0f, 0.9f);
    ASSERT_TRUE(Fire(locked, aim));
    ASSERT_EQ(Made("SHT_BOLT").size(), 1u);
    const CVector3 v = VelocityOf(Made("SHT_BOLT")[0]);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, aim.Length(), 1e-5f);
    // From the muzzle ahead of it (OFFSET_Z 1); a new entity faces -z.
    EXPECT_NEAR(Made("SHT_BOLT")[0]->GetPosition().z, kHere.z - 1.0f, 1e-4f);

    SpawnLog().clear();
    const CHandle<CEntity> free = Shooter("SHT_SHOOTER");
    ASSERT_TRUE(Fire(free, aim));
    // An unlocked shooter keeps the sideways part of the same aim.
    EXPECT_NEAR(VelocityOf(Made("SHT_BOLT")[0]).x, 0.3f, 1e-5f);
}

TEST_F(ShootWorld, SpeedFactorsAreClampedAndScaleTheStatSpeed)
{
    const CHandle<CEntity> speedy = Shooter("SHT_SPEEDY", {{"PROJECTILE_SPEED", 10}});
    // The factors are read from the definition, so the clamping has already happened there, before
    // any shot.
    const auto* def = dynamic_cast<const CComponentShootDef*>(Shoot(speedy).GetDef());
    EXPECT_FLOAT_EQ(def->GetProjectileSpeedMinMod(), 0.1f);
    EXPECT_FLOAT_EQ(def->GetProjectileSpeedMaxMod(), 2.0f);
    for (int shot = 0; shot < 20; ++shot)
        ASSERT_TRUE(Fire(speedy, {0.0f, 0.0f, 0.5f}));
    float low = 1e9f;
    float high = 0.0f;
    for (CEntity* bolt : Made("SHT_BOLT")) {
        low = std::min(low, VelocityOf(bolt).Length());
        high = std::max(high, VelocityOf(bolt).Length());
    }
    // The stat of 10 times the factors 0.1 to 2.0 allows speeds from 1 to 20. The fired
    // direction's length of 0.5 plays no part.
    EXPECT_GE(low, 1.0f - 1e-4f);
    EXPECT_LE(high, 20.0f + 1e-4f);
    EXPECT_GT(high - low, 1.0f); // drawn, not fixed
}

TEST_F(ShootWorld, AWeaponAddsItsShotsSpreadSpeedAndRise)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER");
    const CHandle<CEntity> fan = Arm(shooter, "SHT_FAN");
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
    const std::vector<CEntity*> bolts = Made("SHT_BOLT");
    // Unarmed, this shooter fires a single bolt; the other two come from the weapon.
    ASSERT_EQ(bolts.size(), 3u);
    const float expected[] = {-0.5f, 0.0f, 0.5f};
    for (std::size_t i = 0; i < bolts.size(); ++i) {
        const CVector3 v = VelocityOf(bolts[i]);
        EXPECT_NEAR(Yaw(v), expected[i], 1e-4f) << i;
        // SPEED_Y joins the direction before it is scaled to the weapon's speed.
        EXPECT_NEAR(v.Length(), 10.0f, 1e-3f) << i;
        // A flat unit direction with a rise of 2 has length sqrt(5). Scaled to speed 10, the
        // vertical part is 20 / 2.236 = 8.94.
        EXPECT_NEAR(v.y, 10.0f * 2.0f / std::sqrt(5.0f), 1e-3f) << i;
    }
    // FORCE_ATTACK_RATE 4 with ATTACK_RATE 1: again after 0.25 s.
    for (int tick = 0; tick < 7; ++tick)
        Shoot(shooter).Update(kTick);
    // Seven ticks of 1/30 s are 0.233 s, still short of 0.25. The eighth brings it to 0.267 s.
    EXPECT_FALSE(Shoot(shooter).CanShoot());
    Shoot(shooter).Update(kTick);
    EXPECT_TRUE(Shoot(shooter).CanShoot());
    EXPECT_TRUE(fan.IsValid());
}

TEST_F(ShootWorld, TheRateFloorsAtOneHundredthAndExclusiveWaitsForTheLastShot)
{
    const CHandle<CEntity> slow = Shooter("SHT_SHOOTER", {{"ATTACK_RATE", 0}});
    EXPECT_TRUE(Shoot(slow).CanShoot()); // 1000 s since the last shot after Init
    ASSERT_TRUE(Fire(slow, {0.0f, 0.0f, 1.0f}, false));
    // A rate of 0 counts as 0.01 shots a second, that is one shot in 100 s. At 99.9 s the shot is
    // refused, and the next 0.1 s completes the wait.
    Shoot(slow).Update(99.9f);
    EXPECT_FALSE(Fire(slow, {0.0f, 0.0f, 1.0f}, false));
    Shoot(slow).Update(0.1f);
    EXPECT_TRUE(Fire(slow, {0.0f, 0.0f, 1.0f}, false));

    const CHandle<CEntity> exclusive = Shooter("SHT_EXCLUSIVE", {{"ATTACK_RATE", 30}});
    ASSERT_TRUE(Fire(exclusive, {0.0f, 0.0f, 1.0f}, false));
    // At rate 30 the wait is long over after a second, so the refusal below comes from the last
    // projectile still being alive.
    Shoot(exclusive).Update(1.0f);
    EXPECT_FALSE(Shoot(exclusive).CanShoot());
    Entities().DestroyEntityByHandle(Shoot(exclusive).GetLastProjectile(), true, false);
    Tick();
    EXPECT_TRUE(Shoot(exclusive).CanShoot());
    // Forced, the rate and the exclusivity are passed by.
    EXPECT_TRUE(Fire(exclusive, {0.0f, 0.0f, 1.0f}, true));
    // The second forced shot goes off with the first one's projectile still alive.
    EXPECT_TRUE(Fire(exclusive, {0.0f, 0.0f, 1.0f}, true));
}

TEST_F(ShootWorld, AWeaponOfCost25IsDroppedAfterItsFourthShot)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER");
    const CHandle<CEntity> gun = Arm(shooter, "SHT_GUN");
    auto* info = dynamic_cast<CComponentShootInfo*>(gun.Get()->GetComponent(COMPONENT_SHOOTINFO));
    EXPECT_FLOAT_EQ(info->GetPower(), 100.0f);
    for (int shot = 1; shot <= 3; ++shot) {
        ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
        // Power falls 100, 75, 50, 25, and the gun stays in hand as long as some is left.
        EXPECT_FLOAT_EQ(info->GetPower(), 100.0f - 25.0f * shot);
        EXPECT_EQ(Carried(shooter), gun.Get());
    }
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
    // The fourth shot brings the power to 0, and the gun leaves the inventory within that same
    // shot.
    EXPECT_EQ(Carried(shooter), nullptr);
    // Destruction is only pending here, which is why the gun's handle can still be followed.
    EXPECT_TRUE(Entities().IsPendingDestruction(gun.Get()->GetId()));
}

// WEAPON_POWER 0 (or below) counted as 1: before, the cost was infinite and
// the first shot dropped the weapon.
TEST_F(ShootWorld, AWeaponPowerStatOfZeroCountsAsOne)
{
    // The shot's cost is divided by this stat. Taken as 1, both values give the plain cost of 25
    // and leave 75.
    for (const float weaponPower : {0.0f, -2.0f}) {
        const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER", {{"WEAPON_POWER", weaponPower}});
        const CHandle<CEntity> gun = Arm(shooter, "SHT_GUN");
        auto* info = dynamic_cast<CComponentShootInfo*>(gun.Get()->GetComponent(COMPONENT_SHOOTINFO));
        ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
        EXPECT_FLOAT_EQ(info->GetPower(), 75.0f) << weaponPower;
        EXPECT_EQ(Carried(shooter), gun.Get()) << weaponPower;
    }
}

// The count is signed and bounded: before, 0 + 0 - 1 wrapped to about 4e9
// shots and a negative stat to as many.
TEST_F(ShootWorld, VolleyCountsBelowOneFireNothingAndAboveSixtyFourAreBounded)
{
    // With a weapon the count is the shooter's plus the weapon's less one, and SHT_DUD adds 0: 2 +
    // 0 - 1 = 1, and 0 + 0 - 1 = -1 fires nothing. Without a weapon the stat stands alone, so 500
    // is cut to 64.
    struct SCase {
        float count;
        const char* weapon;
        std::size_t bolts;
    } const cases[] = {
        {0.0f, "SHT_DUD", 0}, {-3.0f, nullptr, 0}, {-3.0f, "SHT_DUD", 0}, {500.0f, nullptr, 64}, {2.0f, "SHT_DUD", 1},
    };
    for (const SCase& c : cases) {
        const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER", {{"PROJECTILES_COUNT", c.count}});
        if (c.weapon != nullptr)
            Arm(shooter, c.weapon);
        // A shot that makes no bolt still reports success.
        EXPECT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f})) << c.count;
        // Shooter and Arm both empty the log, so the bolts counted belong to this case alone.
        EXPECT_EQ(Made("SHT_BOLT").size(), c.bolts) << c.count << " " << (c.weapon ? c.weapon : "-");
        Tick();
    }
}

// A zero direction without aim is the shooter's forward one: before, the
// normalised shot was NaN.
TEST_F(ShootWorld, AZeroDirectionFiresAlongTheShootersFacing)
{
    const CHandle<CEntity> speedy = Shooter("SHT_SPEEDY", {{"PROJECTILE_SPEED", 10}});
    speedy.Get()->SetYawImmediate(HALF_PI); // facing +x
    ASSERT_TRUE(Fire(speedy, {}));
    ASSERT_EQ(Made("SHT_BOLT").size(), 1u);
    const CVector3 v = VelocityOf(Made("SHT_BOLT")[0]);
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.z));
    // The slowest draw is 10 * 0.1 = 1, so 0.9 holds for whatever factor is drawn.
    EXPECT_GT(v.x, 0.9f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // Aimed at its own origin, likewise.
    SpawnLog().clear();
    const CVector3 origin = kHere;
    // The same point as origin and target gives a zero difference, which must fall back on the
    // facing as well.
    ASSERT_TRUE(Shoot(speedy).Shoot({}, true, false, {}, &origin, &origin, 0.0f));
    EXPECT_GT(VelocityOf(Made("SHT_BOLT")[0]).x, 0.9f);
}

TEST_F(ShootWorld, ProjectilesInheritTeamOwnerZoneDamageKillsDelayAndFacing)
{
    // The delay ticks checked below need the switch on; the fixture's scoped switch restores it
    // after the test.
    SetLagCompensationEnabled(true);
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER", {{"DAMAGE", 12}});
    // Two archetypes are added and one is taken away again, so the bolt must carry just the
    // remaining one.
    Shoot(shooter).AddSpawnOnKillArchetype("SHT_MARK");
    Shoot(shooter).AddSpawnOnKillArchetype("DMG_VICTIM");
    Shoot(shooter).RemoveSpawnOnKillArchetype("DMG_VICTIM");
    // Emptied so that the single SHOOT event counted below belongs to this shot.
    SeenEvents().clear();
    ASSERT_TRUE(Fire(shooter, {-2.0f, 0.0f, 0.5f}));
    ASSERT_EQ(Made("SHT_BOLT").size(), 1u);
    CEntity* bolt = Made("SHT_BOLT")[0];
    EXPECT_EQ(bolt->GetTeam(), shooter.Get()->GetTeam());
    EXPECT_TRUE(bolt->GetParentHandle() == shooter.Get());
    EXPECT_EQ(bolt->GetZoneId(), shooter.Get()->GetZoneId());
    EXPECT_FLOAT_EQ(DamageOf(bolt), 12.0f);
    EXPECT_EQ(Dealer(bolt->GetHandle())->GetSpawnOnKill(), std::set<std::string>{"SHT_MARK"});
    EXPECT_EQ(bolt->GetDelayTicks(), 3u); // (0 / 2 + 99) / 33 at latency 0
    // The x part, -2, outweighs the z part, 0.5, so the bolt faces along -x, and the shooter turns
    // the same way.
    EXPECT_EQ(bolt->GetDirectionIndex(), GetDominantDirection({-2.0f, 0.0f, 0.5f}));
    // The shooter heard SHOOT and faces the shot for half a second.
    EXPECT_EQ(EventsOf(shooter, ENTITY_EVENT_SHOOT).size(), 1u);
    EXPECT_EQ(shooter.Get()->GetDirectionIndex(), bolt->GetDirectionIndex());
    EXPECT_TRUE(shooter.Get()->IsAiming());
    SNetEntityState state;
    shooter.Get()->WriteSnapshot(state);
    // Bit 0x8 of the snapshot flags follows the aiming state: set now, cleared once the aim has
    // run out.
    EXPECT_NE(state.flags & 0x8u, 0u);
    // 14 ticks are 0.467 s, inside the half second. The double tick after them reaches 0.533 s and
    // ends the aim.
    for (int tick = 0; tick < 14; ++tick)
        shooter.Get()->Update(kTick);
    EXPECT_TRUE(shooter.Get()->IsAiming());
    shooter.Get()->Update(2.0f * kTick);
    EXPECT_FALSE(shooter.Get()->IsAiming());
    SNetEntityState later;
    shooter.Get()->WriteSnapshot(later);
    EXPECT_EQ(later.flags & 0x8u, 0u);

    SetLagCompensationEnabled(false);
    SpawnLog().clear();
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
    // With the switch off the same shooter's bolt gets no delay at all.
    EXPECT_EQ(Made("SHT_BOLT")[0]->GetDelayTicks(), 0u);
}

TEST_F(ShootWorld, ASteadyShotDoublesTheDamageOnlyWhileStandingStill)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER", {{"DAMAGE", 10}});
    // The second argument is the factor: 10 * 2 = 20 on the bolt.
    Shoot(shooter).SetSteadyShot(true, 2.0f);
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(DamageOf(Made("SHT_BOLT")[0]), 20.0f);
    ASSERT_EQ(Made("STEADY_SHOT_FX").size(), 1u);
    EXPECT_TRUE(Made("STEADY_SHOT_FX")[0]->FollowsParent());

    SpawnLog().clear();
    // Any real movement cancels both the bonus and its effect entity; the bolt falls back to the
    // plain 10.
    shooter.Get()->SetVelocity({2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(DamageOf(Made("SHT_BOLT")[0]), 10.0f);
    EXPECT_TRUE(Made("STEADY_SHOT_FX").empty());
}

TEST_F(ShootWorld, SpawnTargetMarksTheAimedPointAndHomingMissilesFollowTheirChance)
{
    // A probability of 100 makes the missile certain, so a single shot is enough to test it.
    const CHandle<CEntity> marker = Shooter("SHT_MARKER", {{"HOMING_MISSILE_PROB", 100}, {"DAMAGE", 3}});
    const CVector3 origin = kHere;
    const CVector3 target = kHere + CVector3(2.0f, 0.0f, 5.0f);
    ASSERT_TRUE(Shoot(marker).Shoot({}, true, false, {}, &origin, &target, 0.0f));
    ASSERT_EQ(Made("SHT_MARK").size(), 1u);
    EXPECT_NEAR((Made("SHT_MARK")[0]->GetPosition() - target).Length(), 0.0f, 1e-4f);
    EXPECT_TRUE(Made("SHT_MARK")[0]->GetParentHandle() == marker.Get());
    ASSERT_EQ(Made("PROJ_HOMINGMISSILE").size(), 1u);
    CEntity* missile = Made("PROJ_HOMINGMISSILE")[0];
    // The missile has ten times the shooter's damage: 3 * 10 = 30. It also starts one unit above
    // the shooter.
    EXPECT_FLOAT_EQ(DamageOf(missile), 30.0f);
    EXPECT_NEAR(missile->GetPosition().y, kHere.y + 1.0f, 1e-4f);

    // With a random radius the aimed point moves within it.
    SpawnLog().clear();
    for (int shot = 0; shot < 10; ++shot)
        ASSERT_TRUE(Shoot(marker).Shoot({}, true, false, {}, &origin, &target, 1.0f));
    // x and z are bounded separately, so the check is against a square of half-width 1 around the
    // target, not a circle.
    for (CEntity* mark : Made("SHT_MARK")) {
        EXPECT_LE(std::fabs(mark->GetPosition().x - target.x), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(mark->GetPosition().z - target.z), 1.0f + 1e-4f);
    }

    SpawnLog().clear();
    const CHandle<CEntity> plain = Shooter("SHT_SHOOTER", {{"HOMING_MISSILE_PROB", 0}});
    // Ten shots at probability 0 must never bring a missile.
    for (int shot = 0; shot < 10; ++shot)
        ASSERT_TRUE(Fire(plain, {0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(Made("PROJ_HOMINGMISSILE").empty());
}

TEST_F(ShootWorld, ARayHurtsItsTargetEveryQuarterSecondAndEndsAfterItsSilence)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER", {{"DAMAGE", 10}});
    const CHandle<CEntity> rayGun = Arm(shooter, "SHT_RAYGUN");
    // The foe stands one unit beside the line of fire. The ray still takes it as its target, and
    // the ray's position moves to the foe's x.
    const CHandle<CEntity> foe = Spawn("SHT_FOE", kHere + CVector3(1.0f, 0.0f, 6.0f));
    Tick(); // the update list holds the foe now
    const float health = Health(foe)->GetHealth();
    EXPECT_TRUE(Shoot(shooter).CanShoot());
    // Firing every tick for a second: damage at 0, 0.25, 0.5 and 0.75 s.
    for (int tick = 0; tick < 30; ++tick) {
        // Unforced on purpose: the shooter's attack rate does not hold back a ray.
        ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}, false));
        Tick();
    }
    EXPECT_FLOAT_EQ(Health(foe)->GetHealth(), health - 4 * 10.0f);
    // The thirty shots feed one ray entity rather than making one each.
    ASSERT_EQ(Made("PROJ_RAY").size(), 1u);
    const CHandle<CEntity> ray = Made("PROJ_RAY")[0]->GetHandle();
    EXPECT_NEAR(ray.Get()->GetPosition().x, foe.Get()->GetPosition().x, 1e-4f);
    EXPECT_TRUE(Shoot(shooter).IsRayActive());
    // The hit is announced once, although damage was dealt four times.
    EXPECT_EQ(EventsOf(shooter, ENTITY_EVENT_PROJECTILE_HIT).size(), 1u);
    // The ray drains power by the second, not by the shot.
    auto* info = dynamic_cast<CComponentShootInfo*>(rayGun.Get()->GetComponent(COMPONENT_SHOOTINFO));
    // 25 a second over 30 ticks is 0.83 a tick, so the tolerance of 1 covers about one tick more
    // or less. Charged by the shot, the power would have run out at the fourth.
    EXPECT_NEAR(info->GetPower(), 100.0f - 25.0f, 1.0f);

    // Silent for more than 0.3 s: the ray goes.
    for (int tick = 0; tick < 8; ++tick)
        Tick();
    // One tick already followed the last shot in the loop, so nine have passed, 0.3 s. The next
    // two make it 0.367 s.
    EXPECT_TRUE(ray.IsValid());
    Tick();
    Tick();
    EXPECT_FALSE(ray.IsValid());
    EXPECT_FALSE(Shoot(shooter).IsRayActive());
}

TEST_F(ShootWorld, ARayWithoutTargetStopsAtAWallAndEndsOnDeathOrAWeaponChange)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER");
    Arm(shooter, "SHT_RAYGUN");
    Spawn("DMG_WALL", kHere + CVector3(0.0f, 0.5f, 4.0f));
    // Not stepped: out of the update list, the wall's collisions would be
    // switched off.
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
    ASSERT_EQ(Made("PROJ_RAY").size(), 1u);
    CHandle<CEntity> ray = Made("PROJ_RAY")[0]->GetHandle();
    // The ray ends just before the wall, whose centre is at 4, instead of running its full length
    // of 10.
    EXPECT_NEAR(ray.Get()->GetPosition().z, kHere.z + 3.9f, 0.05f);
    // Turned away, the ray is moved to its full length.
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, -1.0f}));
    EXPECT_NEAR(ray.Get()->GetPosition().z, kHere.z - 10.0f, 1e-3f);
    // The second shot moved the existing ray and made no new one.
    EXPECT_EQ(Made("PROJ_RAY").size(), 1u);

    // Only the event is sent; the shooter is not really killed, so it can fire again below. One
    // tick is far less than the 0.3 s of silence, so it is the event that ends the ray.
    shooter.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    Tick();
    EXPECT_FALSE(ray.IsValid());
    EXPECT_FALSE(Shoot(shooter).IsRayActive());

    SpawnLog().clear();
    ASSERT_TRUE(Fire(shooter, {0.0f, 0.0f, 1.0f}));
    ray = Made("PROJ_RAY")[0]->GetHandle();
    Step(); // the world takes its new listeners in its update
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_WEAPON_CHANGED, shooter.Get()->GetId() + 1));
    EXPECT_TRUE(ray.IsValid());
    // The event's number says whose weapon changed. With the shooter's own id the ray is gone by
    // the next tick.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_WEAPON_CHANGED, shooter.Get()->GetId()));
    Tick();
    EXPECT_FALSE(ray.IsValid());
}

TEST_F(ShootWorld, ARayBlastIsHeldOnTheShooterAndGoesAfterATenthOfASecond)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER");
    Arm(shooter, "SHT_BLASTER");
    shooter.Get()->SetYawImmediate(HALF_PI);
    ASSERT_TRUE(Fire(shooter, {1.0f, 0.0f, 0.0f}));
    // A second shot at once keeps the existing blast going, so there is still just one.
    ASSERT_TRUE(Fire(shooter, {1.0f, 0.0f, 0.0f}));
    ASSERT_EQ(Made("PROJ_RAY_BLAST").size(), 1u);
    CEntity* blast = Made("PROJ_RAY_BLAST")[0];
    EXPECT_TRUE(blast->FollowsParent());
    EXPECT_TRUE(blast->RotatesWithParent());
    EXPECT_FLOAT_EQ(blast->GetYaw(), shooter.Get()->GetYaw());
    // The blast is about to be destroyed, so a handle is kept: unlike the raw pointer, it can be
    // asked whether the entity still exists.
    const CHandle<CEntity> held = blast->GetHandle();
    // Four ticks are 0.133 s, past the tenth of a second without a new shot.
    for (int tick = 0; tick < 4; ++tick)
        Tick();
    EXPECT_FALSE(held.IsValid());
}

TEST_F(ShootWorld, ProjectileMassComesFromTheWeaponsArchetypeElseTheDefinitions)
{
    const CHandle<CEntity> shooter = Shooter("SHT_SHOOTER");
    // Without a weapon the mass is that of the projectile named in the shooter's definition.
    EXPECT_FLOAT_EQ(Shoot(shooter).GetProjectileMass(), 0.25f);
    Arm(shooter, "SHT_RAYGUN"); // PROJ_RAY has no physics
    // The weapon's projectile decides even when it has no mass: the result is 0, not the
    // definition's 0.25.
    EXPECT_FLOAT_EQ(Shoot(shooter).GetProjectileMass(), 0.0f);
}

TEST_F(ShootWorld, AnAttackSpawnsOnceAfterItsDelayAheadOfTheAttacker)
{
    const CHandle<CEntity> melee = Spawn("SHT_MELEE", kHere);
    SpawnLog().clear();
    ASSERT_TRUE(Attack(melee).StartAttack(false));
    EXPECT_TRUE(Attack(melee).IsAttacking());
    // Nine ticks are 0.3 s, still too early; the tenth, at 0.333 s, brings the slash.
    for (int tick = 0; tick < 9; ++tick)
        Attack(melee).Update(kTick);
    EXPECT_TRUE(Made("SHT_SLASH").empty());
    Attack(melee).Update(kTick);
    ASSERT_EQ(Made("SHT_SLASH").size(), 1u);
    CEntity* slash = Made("SHT_SLASH")[0];
    // A unit ahead of the attacker, which faces -z.
    EXPECT_NEAR(slash->GetPosition().z, kHere.z - 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(DamageOf(slash), 7.0f);
    EXPECT_TRUE(slash->GetParentHandle() == melee.Get());
    // Over at 2 s, one spawn all along.
    for (int tick = 0; tick < 51; ++tick)
        Attack(melee).Update(kTick);
    EXPECT_FALSE(Attack(melee).IsAttacking());
    EXPECT_EQ(Made("SHT_SLASH").size(), 1u);
}

TEST_F(ShootWorld, AttackDelaysOfZeroAndBeyondTheDuration)
{
    const CHandle<CEntity> now = Spawn("SHT_MELEE_NOW", kHere);
    ASSERT_TRUE(Attack(now).StartAttack(false));
    // A delay of zero spawns on the first update after the start.
    Attack(now).Update(kTick);
    EXPECT_EQ(Made("SHT_SLASH").size(), 1u);

    SpawnLog().clear();
    const CHandle<CEntity> late = Spawn("SHT_MELEE_LATE", kHere);
    ASSERT_TRUE(Attack(late).StartAttack(false));
    for (int tick = 0; tick < 90; ++tick)
        Attack(late).Update(kTick);
    // After 90 ticks, 3 s, the attack has ended before its delay was reached, so its slash never
    // comes.
    EXPECT_FALSE(Attack(late).IsAttacking());
    EXPECT_TRUE(Made("SHT_SLASH").empty());
}

TEST_F(ShootWorld, TheAttackRateLimitsStartsUnlessForced)
{
    const CHandle<CEntity> melee = Spawn("SHT_MELEE", kHere, {{"ATTACK_RATE", 0.5f}});
    ASSERT_TRUE(Attack(melee).StartAttack(false));
    // A rate of 0.5 means one start every 2 s, so 1.9 s is still too early.
    Attack(melee).Update(1.9f);
    EXPECT_FALSE(Attack(melee).CanAttack());
    EXPECT_FALSE(Attack(melee).StartAttack(false));
    EXPECT_TRUE(Attack(melee).StartAttack(true));
    // A forced start resets the time since the last attack, which the rate is checked against. The
    // attack timer is separate.
    EXPECT_FLOAT_EQ(Attack(melee).GetTimeSinceAttack(), 0.0f);
    // The forced restart kept the attack timer running.
    EXPECT_NEAR(Attack(melee).GetAttackTimer(), 1.9f, 1e-5f);
    // The 2 s count from the forced start, not from the first one.
    Attack(melee).Update(2.0f);
    EXPECT_TRUE(Attack(melee).StartAttack(false));
}

TEST_F(ShootWorld, AnAttackOnItsTargetNeedsALiveTarget)
{
    const CHandle<CEntity> melee = Spawn("SHT_MELEE_TARGET", kHere);
    const CHandle<CEntity> hero = Hero(0, kHere + CVector3(3.0f, 0.0f, 0.0f));
    auto* brain = dynamic_cast<CComponentBrain*>(melee.Get()->GetComponent(COMPONENT_BRAIN));
    // The attack takes its target from the attacker's brain, so the slash appears at the hero,
    // three units along x, and not ahead of the attacker.
    brain->SetTarget(hero);
    SpawnLog().clear();
    ASSERT_TRUE(Attack(melee).StartAttack(true));
    Attack(melee).Update(kTick);
    ASSERT_EQ(Made("SHT_SLASH").size(), 1u);
    EXPECT_NEAR(Made("SHT_SLASH")[0]->GetPosition().x, kHere.x + 3.0f, 1e-4f);

    SpawnLog().clear();
    // Lets the first attack run out before the hero is killed, so the next start is a new attack.
    Attack(melee).Update(2.0f);
    Hit(hero, melee, 1000, Certain());
    ASSERT_TRUE(Health(hero)->IsDead());
    // The start is still granted with a dead target. The attack runs its 2 s, 61 ticks here, and
    // ends without spawning.
    ASSERT_TRUE(Attack(melee).StartAttack(true));
    for (int tick = 0; tick < 61; ++tick)
        Attack(melee).Update(kTick);
    EXPECT_FALSE(Attack(melee).IsAttacking());
    EXPECT_TRUE(Made("SHT_SLASH").empty());
}

} // namespace
