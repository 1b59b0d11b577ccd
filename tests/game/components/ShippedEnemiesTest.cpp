// The shipped grunt and archer on the drawn two-room level, against one
// player that stands where the test puts it.

#include "anim/AnimGraph.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/combat/ComponentChaseEnemy.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/session/PlayerInput.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/game/components/NavigationTestUtil.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Thirty updates make a second, so the loops of 15, 150, 300 and 600 ticks below last 0.5, 5, 10
// and 20 seconds.
constexpr float kTick = 1.0f / 30.0f;
// Drop types are passed as a bit mask, one bit for each type; this one holds gold alone.
constexpr std::uint32_t kGold = 1u << DROP_TYPE_GOLD;

// Each test gets a private data tree in a scratch directory, a world that runs on it, the drawn
// level and one active player. The tests then spawn enemies by archetype name, step the world by
// kTick and read the components' state. They put the player back on its spot before each update,
// so that neither its own movement nor a push changes the distances they measure.
class ShippedEnemiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_FALSE(scratch.Root().empty());
        const std::string source(FJT_SOURCE_DIR);
        const std::filesystem::path archetypes = scratch.Path("data/DataCommon/Archetypes");
        std::filesystem::create_directories(archetypes);
        for (const auto& entry : std::filesystem::directory_iterator(source + "/data/Archetypes"))
            if (entry.path().extension() == ".def")
                std::filesystem::copy_file(entry.path(), archetypes / entry.path().filename());
        // The trees of the tree and caster enemies.
        std::filesystem::copy(source + "/data/AI", scratch.Path("data/DataCommon/AI"));
        // The level places nothing of its own.
        scratch.Write("data/DataCommon/DungeonTemplates/Test/Shipped.def", "*KIND \"DUNGEON\"\n");
        // The graphs with their clips built, so that their timed events fire.
        std::filesystem::create_directories(scratch.Path("pack/Anims/Actor"));
        std::filesystem::copy(source + "/data/AnimGraphs", scratch.Path("pack/AnimGraphs"));
        for (const auto& entry : std::filesystem::directory_iterator(source + "/data/Anims/Actor")) {
            // Each source clip is built under its own stem as an .anim file, into the tree that is
            // packed below, so this loop has to finish before the archive is made.
            const std::string clip = scratch.Path("pack/Anims/Actor/" + entry.path().stem().string() + ".anim");
            ASSERT_EQ(TestSupport::RunTool("animc", TestSupport::Quote(entry.path().string()) + " " +
                                                        TestSupport::Quote(clip)),
                      0);
        }
        // The archive lies within the data root and is written before the file system is
        // initialised, so that it is already there at start-up.
        FilesTest::BuildArchive(scratch.Path("data/DataCommon/Graphs.pak"), scratch.Path("pack/"));
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(scratch.Path("data/"));
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
        world.SetServer(&server);
        ASSERT_TRUE(world.Init(7, &CreateClientComponentDef));
        // The champion roll's drops, as a level that places grunts holds them.
        ASSERT_TRUE(world.GetDropDefs()->AcquireDropTypes(kGold));
        // Set only once the acquire has succeeded, so TearDown releases nothing that was not
        // taken.
        dropsHeld = true;
        // Built from the world's own managers, so the world must be initialised first.
        dungeon = std::make_unique<NavigationTest::CDrawnDungeon>(
            world.GetPhysicWorld(), world.GetEntityManager(), world.GetArchetypeManager(), SDungeonServices());
        const SDungeonLayout layout =
            NavigationTest::ReadLayout(source + "/tests/game/data/DataCommon/DungeonLayouts/Navigation.txt");
        ASSERT_TRUE(dungeon->Build(layout, "DungeonTemplates/Test/Shipped.def"));
        // The world gets a plain pointer while the fixture keeps ownership; TearDown sets it back
        // to null before the dungeon is freed.
        world.dungeon = dungeon.get();
        CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(0);
        ASSERT_NE(player, nullptr);
        player->SetState(PLAYER_STATE_ACTIVE);
        avatar = player->GetEntityHandle();
        ASSERT_TRUE(avatar.IsValid());
    }
    // This also runs when an assertion stopped SetUp half way, hence the checks on the drops and
    // the dungeon. Entities go first, while the drops, the level and the world they use still
    // exist. The dungeon is cleared before the world whose managers it was given, and the file
    // system goes last.
    void TearDown() override
    {
        world.GetEntityManager()->DestroyEverything();
        if (dropsHeld)
            world.GetDropDefs()->ReleaseDropTypes(kGold);
        if (dungeon)
            dungeon->Clear();
        world.dungeon = nullptr;
        world.Clear();
        dungeon.reset();
        DestroyFileSystem();
    }

    // An invalid handle is reported but still returned, so callers assert on it before they use
    // the entity.
    CHandle<CEntity> Spawn(const char* name, const CVector3& at)
    {
        const CHandle<CEntity> spawned =
            world.GetEntityManager()->SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, {}, 0, false, 0, 0);
        EXPECT_TRUE(spawned.IsValid()) << name;
        return spawned;
    }
    // Gives null if the brain is of another class, so it suits the grunt and the archer, for which
    // it is used here. The entity must be alive.
    static CComponentBrainBasicEnemy* Brain(const CHandle<CEntity>& entity)
    {
        return dynamic_cast<CComponentBrainBasicEnemy*>(entity.Get()->GetComponent(COMPONENT_BRAIN));
    }
    // Measured on the ground plane: the height is dropped, so a difference in y does not count as
    // distance.
    static float Distance(const CHandle<CEntity>& a, const CHandle<CEntity>& b)
    {
        CVector3 d = a.Get()->GetPosition() - b.Get()->GetPosition();
        d.y = 0.0f;
        return d.Length();
    }

    FilesTest::CScratch scratch;
    // Declared before the world, which keeps a pointer to it, so that it is destroyed after the
    // world.
    TestSupport::CRecordingWorldServer server;
    DamageTest::CEventWorld world;
    std::unique_ptr<NavigationTest::CDrawnDungeon> dungeon;
    CHandle<CEntity> avatar;
    bool dropsHeld = false;
};

// What this fixture shows of the fight: both wake on the player, the grunt
// runs at it at its MOVEMENT_SPEED, and the archer, in reach, shoots at once
// from nine units away.
TEST_F(ShippedEnemiesTest, TheGruntWakesAndRunsAtThePlayerTheArcherShootsFromRange)
{
    // Room 1 of the drawn level: x 18..30, z 2..14.
    const CVector3 stand(20.0f, 0.0f, 12.0f);
    avatar.Get()->Teleport(stand);
    // The grunt starts seven units from the player along x and the archer nine along z, so the
    // signs of their velocities below tell whether they head for the player.
    const CHandle<CEntity> grunt = Spawn("ENEMY_GRUNT", CVector3(27.0f, 0.0f, 12.0f));
    const CHandle<CEntity> archer = Spawn("ENEMY_ARCHER", CVector3(20.0f, 0.0f, 3.0f));
    ASSERT_TRUE(grunt.IsValid() && archer.IsValid());
    EXPECT_EQ(Brain(grunt)->GetMode(), CComponentBrainBasicEnemy::kWaiting);
    EXPECT_EQ(Brain(archer)->GetMode(), CComponentBrainBasicEnemy::kWaiting);

    auto* bow = dynamic_cast<CComponentShoot*>(archer.Get()->GetComponent(COMPONENT_SHOOT));
    // The chase brain is a part inside the grunt's compound brain, so it is looked up beneath
    // COMPONENT_BRAIN and not in a slot of its own.
    auto* chase = dynamic_cast<CComponentChaseEnemy*>(grunt.Get()->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY));
    auto* physic = dynamic_cast<CComponentPhysic*>(grunt.Get()->GetComponent(COMPONENT_PHYSIC));
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(chase, nullptr);
    ASSERT_NE(physic, nullptr);
    bool shot = false;
    for (int tick = 0; tick < 15; ++tick) {
        avatar.Get()->Teleport(stand);
        world.Update(kTick);
        ASSERT_TRUE(grunt.IsValid() && archer.IsValid()) << "tick " << tick;
        // The last projectile may not exist yet or may be gone again, so the handle is resolved
        // anew each tick. Only the first arrow seen is examined.
        if (const CEntity* arrow = bow->GetLastProjectile().Get(); arrow != nullptr && !shot) {
            shot = true;
            EXPECT_EQ(arrow->GetName(), "PROJ_ENEMY");
            // The archer stands at z 3 and the player at z 12, so an arrow towards the player
            // flies along positive z.
            EXPECT_GT(arrow->GetVelocity().z, 0.0f);
        }
    }
    EXPECT_EQ(Brain(grunt)->GetMode(), CComponentBrainBasicEnemy::kAwake);
    EXPECT_EQ(Brain(archer)->GetMode(), CComponentBrainBasicEnemy::kAwake);
    EXPECT_EQ(chase->GetTarget().Get(), avatar.Get());
    EXPECT_FALSE(chase->IsHeld());
    const CVector3 run = physic->GetLinearVelocity();
    EXPECT_NEAR(run.Length(), 3.5f, 1e-3f);
    // With a speed of 3.5, more than 3 along negative x leaves at most about 1.8 sideways, so the
    // grunt is running mainly at the player.
    EXPECT_LT(run.x, -3.0f);
    EXPECT_TRUE(shot);
    EXPECT_GT(Distance(archer, avatar), 7.0f);
}

} // namespace

namespace {

// Over five seconds the grunt closes in and its strikes hurt the player, and
// the archer keeps loosing arrows.
TEST_F(ShippedEnemiesTest, TheGruntClosesInAndStrikesAndTheArcherKeepsShooting)
{
    const CVector3 stand(20.0f, 0.0f, 12.0f);
    avatar.Get()->Teleport(stand);
    const CHandle<CEntity> grunt = Spawn("ENEMY_GRUNT", CVector3(27.0f, 0.0f, 12.0f));
    const CHandle<CEntity> archer = Spawn("ENEMY_ARCHER", CVector3(20.0f, 0.0f, 3.0f));
    ASSERT_TRUE(grunt.IsValid() && archer.IsValid());
    auto* bow = dynamic_cast<CComponentShoot*>(archer.Get()->GetComponent(COMPONENT_SHOOT));
    auto* wounds = dynamic_cast<CComponentTakeDamage*>(avatar.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(wounds, nullptr);
    const float healthBefore = wounds->GetHealthPercent();
    float closest = Distance(grunt, avatar);
    // The same arrow stays the last projectile for several ticks; a set of ids counts it once.
    std::set<std::uint32_t> arrows;
    for (int tick = 0; tick < 150; ++tick) {
        avatar.Get()->Teleport(stand);
        world.Update(kTick);
        ASSERT_TRUE(grunt.IsValid() && archer.IsValid()) << "tick " << tick;
        closest = std::min(closest, Distance(grunt, avatar));
        if (const CEntity* arrow = bow->GetLastProjectile().Get())
            arrows.insert(arrow->GetId());
    }
    // From seven units away the grunt must have come within two at some tick; where it stands at
    // the end does not matter.
    EXPECT_LT(closest, 2.0f);
    EXPECT_LT(wounds->GetHealthPercent(), healthBefore);
    EXPECT_GE(arrows.size(), 2u);
}


// The caster against a player that comes within three units and stays: it
// backs off to its shooting range and fires its bursts there.
TEST_F(ShippedEnemiesTest, TheCasterBacksOffAFoeThatClosesInAndKeepsFiringAtItsRate)
{
    const CVector3 stand(24.0f, 0.0f, 8.0f);
    avatar.Get()->Teleport(stand);
    const CHandle<CEntity> caster = Spawn("ENEMY_AT", CVector3(27.0f, 0.0f, 8.0f));
    ASSERT_TRUE(caster.IsValid());
    auto* wounds = dynamic_cast<CComponentTakeDamage*>(avatar.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(wounds, nullptr);
    // Holds the addresses of the shots now in flight, so that each is counted on the first tick it
    // is seen.
    std::set<CEntity*> seen;
    int shots = 0;
    int hurts = 0;
    float closestAfterBackingOff = 1e9f;
    std::uint32_t health = wounds->GetHealth();
    // Twenty seconds hold seven full rounds of 2.6 s (18.2 s), which is 21 shots at three a burst.
    // The 18 asked for below leave one burst to spare for the time spent backing off.
    for (int tick = 0; tick < 600; ++tick) {
        avatar.Get()->Teleport(stand);
        world.Update(kTick);
        ASSERT_TRUE(caster.IsValid());
        // The first 60 ticks, two seconds, are left out, as the caster starts at three units and
        // needs them to get away.
        if (tick >= 60)
            closestAfterBackingOff = std::min(closestAfterBackingOff, Distance(caster, avatar));
        for (std::uint16_t id = 0; id < 1024; ++id) {
            CEntity* shot = world.GetEntityManager()->GetEntityById(id).Get();
            if (shot && shot->GetName() == "PROJ_ENEMY" && seen.insert(shot).second)
                ++shots;
        }
        // Forgets shots that no longer exist, since a new one may be created at the same address
        // and would otherwise go uncounted. The stored pointer is only compared and not followed,
        // because its entity may be gone.
        std::erase_if(seen, [&](CEntity* shot) {
            for (std::uint16_t id = 0; id < 1024; ++id)
                if (world.GetEntityManager()->GetEntityById(id).Get() == shot)
                    return false;
            return true;
        });
        // Counts the ticks in which health fell, so two hits within one tick count once. Health is
        // read again after each tick, so a later gain does not hide the next loss.
        hurts += wounds->GetHealth() < health ? 1 : 0;
        health = wounds->GetHealth();
    }
    EXPECT_GE(closestAfterBackingOff, 5.0f) << "within two seconds it stands off at its range";
    // Its round is 2.6 s at the least: three shots in each of seven bursts.
    EXPECT_GE(shots, 18);
    EXPECT_GE(hurts, 5);
}

// The tree enemy against a player that stands aiming and firing at it: it
// sidesteps now and then but closes in and strikes, again and again.
TEST_F(ShippedEnemiesTest, TheTreeEnemyClosesInOnAPlayerHoldingFireAndStrikes)
{
    const CVector3 stand(20.0f, 0.0f, 8.0f);
    avatar.Get()->Teleport(stand);
    const CHandle<CEntity> enemy = Spawn("ENEMY_BT", CVector3(27.0f, 0.0f, 8.0f));
    ASSERT_TRUE(enemy.IsValid());
    // The shots must not end the test: it takes no damage.
    auto* enemyHealth = dynamic_cast<CComponentTakeDamage*>(enemy.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(enemyHealth, nullptr);
    enemyHealth->SetGodMode(true);
    auto* wounds = dynamic_cast<CComponentTakeDamage*>(avatar.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(wounds, nullptr);
    CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(0);
    int hurts = 0;
    float closest = 1e9f;
    std::uint32_t health = wounds->GetHealth();
    for (int tick = 0; tick < 300; ++tick) {
        avatar.Get()->Teleport(stand);
        // Taken from where the enemy stood after the previous tick, so the aim follows it as it
        // sidesteps.
        const CVector3 to = enemy.Get()->GetPosition() - stand;
        SPlayerInput aim;
        // With x first in atan2, angle 0 points along positive z and 90 along positive x. The
        // enemy starts seven units along x, so the first aim is 90 degrees, stored as a half
        // float.
        aim.facingAngle = FloatToHalf(RadToDeg(std::atan2(to.x, to.z)));
        aim.fireAmount = 255;
        // Given anew before each update, so the player keeps firing with the fresh angle
        // throughout.
        player->SetInput(aim);
        world.Update(kTick);
        ASSERT_TRUE(enemy.IsValid());
        closest = std::min(closest, Distance(enemy, avatar));
        hurts += wounds->GetHealth() < health ? 1 : 0;
        health = wounds->GetHealth();
    }
    EXPECT_LT(closest, 2.0f);
    // Three separate ticks with a loss of health are asked for, so one lucky strike is not enough.
    EXPECT_GE(hurts, 3) << "closest " << closest;
}

// The grunt's strike is told to its brain and its animation: it stands in
// its attacking mode and plays its attack while the strike runs, and is back
// awake when the attack animation is over; every strike hurts.
TEST_F(ShippedEnemiesTest, TheGruntsStrikesPlayItsAttackAndHoldItsAttackingMode)
{
    const CVector3 stand(20.0f, 0.0f, 12.0f);
    avatar.Get()->Teleport(stand);
    const CHandle<CEntity> grunt = Spawn("ENEMY_GRUNT", CVector3(24.0f, 0.0f, 12.0f));
    ASSERT_TRUE(grunt.IsValid());
    auto* animation = dynamic_cast<CComponentAnimation*>(grunt.Get()->GetComponent(COMPONENT_ANIMATION));
    auto* wounds = dynamic_cast<CComponentTakeDamage*>(avatar.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(wounds, nullptr);
    int attackingTicks = 0;
    int attackAnimationTicks = 0;
    // Counts changes, not ticks: one for each time the grunt is awake on the tick after an
    // attacking one.
    int backAwake = 0;
    int hurts = 0;
    std::uint32_t health = wounds->GetHealth();
    bool wasAttacking = false;
    for (int tick = 0; tick < 150; ++tick) {
        avatar.Get()->Teleport(stand);
        world.Update(kTick);
        ASSERT_TRUE(grunt.IsValid()) << "tick " << tick;
        const bool attacking = Brain(grunt)->GetMode() == CComponentBrainBasicEnemy::kAttacking;
        attackingTicks += attacking ? 1 : 0;
        // Needs the previous tick's value, so it has to come before wasAttacking is overwritten.
        // Leaving the attack for a mode other than awake is not counted.
        backAwake += wasAttacking && Brain(grunt)->GetMode() == CComponentBrainBasicEnemy::kAwake ? 1 : 0;
        wasAttacking = attacking;
        const std::vector<SAnimLayerState>& layers = animation->GetLayers();
        // Only the lowest layer is looked at, and it may have no current state, so both are
        // checked before the name is read.
        if (!layers.empty() && layers[0].current != nullptr && std::string(layers[0].current->name) == "Attack")
            ++attackAnimationTicks;
        if (wounds->GetHealth() < health)
            ++hurts;
        health = wounds->GetHealth();
    }
    EXPECT_GE(hurts, 2);
    EXPECT_GT(attackingTicks, 0);
    // A lower bound only: the left side counts ticks and the right side strikes that hurt, so an
    // attack that plays for several ticks passes easily, while strikes without the animation fail.
    EXPECT_GE(attackAnimationTicks, hurts) << "each strike plays the attack";
    EXPECT_GE(backAwake, 2) << "each attack animation ends the attacking mode";
}

} // namespace
