/*
 * Checks that brain definitions built from `*KEY value` text report the right defaults and values
 * through their getters. Two tables name a brain, a key, a getter and the expected result, and one
 * test hands both to a shared table checker. The remaining tests cover what single rows cannot:
 * keys common to the brains in a list, limits between two keys, and definitions that must fail to
 * load. Each test builds its definitions afresh through the fixture, where a null result means the
 * load failed. The two tree brains load only with their tree files named, so their rows and tests
 * carry that text along.
 */
#include "game/actions/ComponentActionTree.h"
#include "game/actions/ComponentBehaviourTree.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/combat/ComponentAttackEnemy.h"
#include "game/components/combat/ComponentBrainCannon.h"
#include "game/components/combat/ComponentBrainCircle.h"
#include "game/components/combat/ComponentBrainFlag.h"
#include "game/components/combat/ComponentBrainLaserTower.h"
#include "game/components/combat/ComponentBrainPlayer.h"
#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "game/components/combat/ComponentBrainSpikes.h"
#include "game/components/combat/ComponentBrainSpikesBlock.h"
#include "game/components/combat/ComponentBrainTotemSlow.h"
#include "game/components/combat/ComponentDamageRay.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/combat/ComponentIdle.h"
#include "game/components/combat/ComponentOrbit.h"
#include "game/components/combat/ComponentShootBoomerang.h"
#include "game/components/combat/ComponentShootEnemy.h"
#include "game/components/combat/ComponentShootSeek.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/PhysicShape.h"
#include "tests/game/components/DefKeyTable.h"
#include "tests/game/components/DefsTestUtil.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

using namespace DefsTest;

namespace {

// Turns degrees into radians, because the angle keys are written in degrees while their getters
// answer in radians. A row that writes "20" therefore expects Rad(20), about 0.349. Being
// constexpr, it can be used directly inside the tables.
constexpr double Rad(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// What the tree brains need to load at all.
constexpr const char* kBehaviourTree = "*BEHAVIOUR_TREE \"BehaviourTrees/Test/Guard.def\" ";
// Names the alternative tree as well as the main one, since the CHANGE_ keys are read only when an
// alternative tree is given. The trailing space matters: callers append the next `*KEY` straight
// after this text.
constexpr const char* kActionTrees = "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"ActionTrees/Test/Flee.def\" ";

using Player = CComponentBrainPlayerDef;
using Shoot = CComponentShootEnemyDef;
using Laser = CComponentBrainLaserTowerDef;
using Rotative = CComponentBrainRotativeTowerDef;
using Cannon = CComponentBrainCannonDef;
using SpikesBlock = CComponentBrainSpikesBlockDef;
using Spikes = CComponentBrainSpikesDef;
using Ray = CComponentDamageRayDef;
using Totem = CComponentBrainTotemSlowDef;
using Seek = CComponentShootSeekDef;
using Orbit = CComponentOrbitDef;
using Boomerang = CComponentShootBoomerangDef;
using Circle = CComponentBrainCircleDef;
using GoTo = CComponentGoToEntityDef;
using Attack = CComponentAttackEnemyDef;
using Idle = CComponentIdleDef;
using Flag = CComponentBrainFlagDef;
using Basic = CComponentBrainBasicEnemyDef;
using BTree = CComponentBehaviourTreeDef;
using ATree = CComponentActionTreeDef;

// Each row gives brain, key, getter, the default without the key, the text written, the value then
// expected, and optionally text the brain needs to load. Flags and enums are compared as numbers
// too. A key is repeated where its value is converted. Basic enemy ACTIVATE_RADIUS 6 reads 36, its
// square, yet -1 stays -1, while the behaviour tree's key of that name stays unsquared. TEAM 300
// wraps to 300 - 256 = 44. IsRanged turns true at distance 5, so 4.9 gives 0. Cannon TYPE is
// case-sensitive, and an unknown name gives 0.
const SNumberKey kNumberKeys[] = {
    {"BRAIN_PLAYER", "SLOW_ON_SHOOT", &Number<Player, &Player::GetSlowOnShoot>, 0, "1", 1},
    {"BRAIN_PLAYER", "HIDE_TIME", &Number<Player, &Player::GetHideTime>, 4, "2.5", 2.5},
    {"BRAIN_SHOOT_ENEMY", "MIN_DISTANCE", &Number<Shoot, &Shoot::GetMinDistance>, 10, "3", 3},
    {"BRAIN_SHOOT_ENEMY", "NUM_TARGETS", &Number<Shoot, &Shoot::GetNumTargets>, 1, "3", 3},
    // The getter's rule: a negative fraction reads as 0, a fraction rounds.
    {"BRAIN_SHOOT_ENEMY", "NUM_TARGETS", &Number<Shoot, &Shoot::GetNumTargets>, 1, "-2.5", 0},
    {"BRAIN_SHOOT_ENEMY", "NUM_TARGETS", &Number<Shoot, &Shoot::GetNumTargets>, 1, "2.6", 3},
    {"BRAIN_LASER_TOWER", "MIN_ROTATION_SPEED", &Number<Laser, &Laser::GetMinRotationSpeed>, Rad(45), "20", Rad(20)},
    {"BRAIN_LASER_TOWER", "MAX_ROTATION_SPEED", &Number<Laser, &Laser::GetMaxRotationSpeed>, Rad(45), "120", Rad(120)},
    {"BRAIN_LASER_TOWER", "FOV", &Number<Laser, &Laser::GetFov>, Rad(90), "30", Rad(30)},
    {"BRAIN_LASER_TOWER", "CHASE_SPEED", &Number<Laser, &Laser::GetChaseSpeed>, 2.5, "1", 1},
    {"BRAIN_LASER_TOWER", "ALLWAYS_AWAKE", &Number<Laser, &Laser::GetAlwaysAwake>, 1, "0", 0},
    {"BRAIN_LASER_TOWER", "ALLOW_INVERT_SPEED", &Number<Laser, &Laser::GetAllowInvertSpeed>, 1, "0", 0},
    {"BRAIN_LASER_TOWER", "ATTACK_RADIUS", &Number<Laser, &Laser::GetAttackRadius>, 10, "4", 4},
    {"BRAIN_LASER_TOWER", "AWAKE_RADIUS", &Number<Laser, &Laser::GetAwakeRadius>, 20, "30", 30},
    {"BRAIN_LASER_TOWER", "OFFSET_X", &Component<Laser, &Laser::GetOffset, 0>, 0, "1", 1},
    {"BRAIN_LASER_TOWER", "OFFSET_Y", &Component<Laser, &Laser::GetOffset, 1>, 0, "2", 2},
    {"BRAIN_LASER_TOWER", "OFFSET_Z", &Component<Laser, &Laser::GetOffset, 2>, 0, "3", 3},
    {"BRAIN_LASER_TOWER", "WORLD_EVENT", &Number<Laser, &Laser::GetWorldEvent>, WORLD_EVENT_NONE, "\"ROOM_COMPLETE\"",
     WORLD_EVENT_ROOM_COMPLETE},
    {"BRAIN_ROTATIVE_TOWER", "MIN_ROTATION_SPEED", &Number<Rotative, &Rotative::GetMinRotationSpeed>, Rad(45), "10", Rad(10)},
    {"BRAIN_ROTATIVE_TOWER", "MAX_ROTATION_SPEED", &Number<Rotative, &Rotative::GetMaxRotationSpeed>, Rad(45), "90", Rad(90)},
    {"BRAIN_ROTATIVE_TOWER", "ALLOW_INVERT_SPEED", &Number<Rotative, &Rotative::GetAllowInvertSpeed>, 1, "0", 0},
    {"BRAIN_ROTATIVE_TOWER", "DUAL_SIDE_ARMS", &Number<Rotative, &Rotative::GetDualSideArms>, 1, "0", 0},
    {"BRAIN_ROTATIVE_TOWER", "NUM_ARMS", &Number<Rotative, &Rotative::GetNumArms>, 1, "4", 4},
    {"BRAIN_ROTATIVE_TOWER", "OFFSET_X", &Component<Rotative, &Rotative::GetOffset, 0>, 0, "1", 1},
    {"BRAIN_ROTATIVE_TOWER", "OFFSET_Y", &Component<Rotative, &Rotative::GetOffset, 1>, 0.5, "2", 2},
    {"BRAIN_ROTATIVE_TOWER", "OFFSET_Z", &Component<Rotative, &Rotative::GetOffset, 2>, 0, "3", 3},
    {"BRAIN_CANNON", "RELOAD_TIME", &Number<Cannon, &Cannon::GetReloadTime>, 2, "5", 5},
    {"BRAIN_CANNON", "AIM_ANGULAR_SPEED", &Number<Cannon, &Cannon::GetAimAngularSpeed>, 1, "3", 3},
    {"BRAIN_CANNON", "AIM_DISTANCE", &Number<Cannon, &Cannon::GetAimDistance>, -1, "8", 8},
    {"BRAIN_CANNON", "TYPE", &Number<Cannon, &Cannon::GetCannonType>, 0, "\"SYNC_AIM\"", 2},
    {"BRAIN_CANNON", "TYPE", &Number<Cannon, &Cannon::GetCannonType>, 0, "\"SYNC_BOMB\"", 3},
    {"BRAIN_CANNON", "TYPE", &Number<Cannon, &Cannon::GetCannonType>, 0, "\"sync_bomb\"", 0},
    {"BRAIN_CANNON", "TYPE", &Number<Cannon, &Cannon::GetCannonType>, 0, "\"SIDEWAYS\"", 0},
    {"BRAIN_CANNON", "CHECK_ROOM", &Number<Cannon, &Cannon::GetCheckRoom>, 0, "1", 1},
    {"BRAIN_SPIKES_BLOCK", "ATTACK_VELOCITY", &Number<SpikesBlock, &SpikesBlock::GetAttackVelocity>, 10, "12", 12},
    {"BRAIN_SPIKES_BLOCK", "RETURN_VELOCITY", &Number<SpikesBlock, &SpikesBlock::GetReturnVelocity>, 2.5, "1", 1},
    {"BRAIN_SPIKES", "WORLD_EVENTS", &Number<Spikes, &Spikes::GetWorldEvents>, 0, "1", 1},
    {"BRAIN_SPIKES", "ACTIVATION_DELAY", &Number<Spikes, &Spikes::GetActivationDelay>, 0.2, "1", 1},
    {"BRAIN_DAMAGERAY", "MAX_DISTANCE", &Number<Ray, &Ray::GetMaxDistance>, 10, "4", 4},
    {"BRAIN_DAMAGERAY", "DAMAGE_TIME", &Number<Ray, &Ray::GetDamageTime>, 0.25, "1", 1},
    {"BRAIN_DAMAGERAY", "DAMAGE_MOD", &Number<Ray, &Ray::GetDamageMod>, 0.3, "2", 2},
    {"BRAIN_TOTEMSLOW", "MAX_DISTANCE", &Number<Totem, &Totem::GetMaxDistance>, 10, "6", 6},
    {"BRAIN_SHOOTSEEK", "BOUNCES", &Number<Seek, &Seek::GetBounces>, 0, "2", 2},
    {"BRAIN_SHOOTSEEK", "SPEED", &Number<Seek, &Seek::GetSpeed>, 1, "3", 3},
    {"BRAIN_SHOOTSEEK", "STRAIGHT_VELOCITY", &Number<Seek, &Seek::GetStraightVelocity>, 0, "1", 1},
    {"BRAIN_SHOOTSEEK", "FORCEY_ZERO", &Number<Seek, &Seek::GetForceYZero>, 1, "0", 0},
    {"BRAIN_SHOOTSEEK", "RANDOM_START", &Number<Seek, &Seek::GetRandomStart>, 0, "1", 1},
    {"BRAIN_SHOOTSEEK", "SEEK_SCALE", &Number<Seek, &Seek::GetSeekScale>, 1, "2", 2},
    {"BRAIN_SHOOTSEEK", "SEEK_DIST", &Number<Seek, &Seek::GetSeekDist>, 5, "7", 7},
    {"BRAIN_SHOOTSEEK", "OSC_MOV", &Number<Seek, &Seek::GetOscMov>, 0, "1", 1},
    {"BRAIN_SHOOTSEEK", "OSC_FREQ", &Number<Seek, &Seek::GetOscFreq>, 1, "2", 2},
    {"BRAIN_SHOOTSEEK", "OSC_AMP", &Number<Seek, &Seek::GetOscAmp>, 1, "3", 3},
    {"BRAIN_SHOOTSEEK", "SEEK_TIMER", &Number<Seek, &Seek::GetSeekTimer>, 0.15, "1", 1},
    {"BRAIN_ORBIT", "SPEED", &Number<Orbit, &Orbit::GetSpeed>, 0.5, "2", 2},
    {"BRAIN_ORBIT", "ORBIT_DIST", &Number<Orbit, &Orbit::GetOrbitDist>, 1, "3", 3},
    {"BRAIN_ORBIT", "OSC_MOV", &Number<Orbit, &Orbit::GetOscMov>, 0, "1", 1},
    {"BRAIN_ORBIT", "OSC_FREQ", &Number<Orbit, &Orbit::GetOscFreq>, 1, "2", 2},
    {"BRAIN_ORBIT", "OSC_AMP", &Number<Orbit, &Orbit::GetOscAmp>, 1, "2", 2},
    {"BRAIN_ORBIT", "DESTROY_TIME", &Number<Orbit, &Orbit::GetDestroyTime>, 0, "4", 4},
    {"BRAIN_SHOOTBOOMERANG", "FLYTIME", &Number<Boomerang, &Boomerang::GetFlyTime>, 1, "2", 2},
    {"BRAIN_SHOOTBOOMERANG", "RETURNSPEED", &Number<Boomerang, &Boomerang::GetReturnSpeed>, 1, "3", 3},
    {"BRAIN_SHOOTBOOMERANG", "RETURN_ON_COLLISION", &Number<Boomerang, &Boomerang::GetReturnOnCollision>, 0, "1", 1},
    {"BRAIN_CIRCLE", "CLOCKWISE", &Number<Circle, &Circle::GetClockwise>, 0, "1", 1},
    {"BRAIN_CIRCLE", "ZIGZAG", &Number<Circle, &Circle::GetZigzag>, 0, "1", 1},
    {"BRAIN_CIRCLE", "HALF_TIME_SCALE", &Number<Circle, &Circle::GetHalfTimeScale>, 1, "2", 2},
    {"BRAIN_CIRCLE", "TIME", &Number<Circle, &Circle::GetTime>, 1, "3", 3},
    {"BRAIN_GOTOENTITY", "DETECTION_RADIUS", &Number<GoTo, &GoTo::GetDetectionRadius>, 1, "2", 2},
    {"BRAIN_GOTOENTITY", "SPEED", &Number<GoTo, &GoTo::GetSpeed>, 40, "20", 20},
    {"BRAIN_GOTOENTITY", "GOTO_NEAREST_PLAYER", &Number<GoTo, &GoTo::GetGotoNearestPlayer>, 0, "1", 1},
    {"BRAIN_GOTOENTITY", "GOTO_OWNER", &Number<GoTo, &GoTo::GetGotoOwner>, 0, "1", 1},
    {"BRAIN_GOTOENTITY", "DELAY", &Number<GoTo, &GoTo::GetDelay>, 0, "2", 2},
    {"BRAIN_GOTOENTITY", "HEIGHT_THRESHOLD", &Number<GoTo, &GoTo::GetHeightThreshold>, 0, "1", 1},
    {"BRAIN_GOTOENTITY", "CONVERT_TO_SENSOR", &Number<GoTo, &GoTo::GetConvertToSensor>, 0, "1", 1},
    {"BRAIN_GOTOENTITY", "START_DISABLED", &Number<GoTo, &GoTo::GetStartDisabled>, 0, "1", 1},
    {"BRAIN_GOTOENTITY", "RADIUS_BLINK", &Number<GoTo, &GoTo::GetRadiusBlink>, 0, "3", 3},
    {"BRAIN_GOTOENTITY", "ATTACH_BEHAVIOUR", &Number<GoTo, &GoTo::GetAttachBehaviour>, 0, "1", 1},
    {"BRAIN_ATTACK_ENEMY", "MIN_DISTANCE", &Number<Attack, &Attack::GetMinDistance>, 10, "2", 2},
    {"BRAIN_ATTACK_ENEMY", "MIN_DISTANCE", &Number<Attack, &Attack::IsRanged>, 1, "4.9", 0},
    {"BRAIN_ATTACK_ENEMY", "MIN_DISTANCE", &Number<Attack, &Attack::IsRanged>, 1, "5", 1},
    {"BRAIN_ATTACK_ENEMY", "ANGLE", &Number<Attack, &Attack::GetAngle>, 0, "45", Rad(45)},
    // A lob needs an angle in [0, 90): outside it the launch speed is no number.
    {"BRAIN_ATTACK_ENEMY", "ANGLE", &Number<Attack, &Attack::GetAngle>, 0, "90", Rad(89)},
    {"BRAIN_ATTACK_ENEMY", "ANGLE", &Number<Attack, &Attack::GetAngle>, 0, "-10", 0},
    {"BRAIN_ATTACK_ENEMY", "SPECIAL_ATTACK_SHOOT", &Number<Attack, &Attack::GetSpecialAttackShoot>, 0, "1", 1},
    {"BRAIN_ATTACK_ENEMY", "SPECIAL_ATTACK_EXPLODE", &Number<Attack, &Attack::GetSpecialAttackExplode>, 0, "1", 1},
    {"BRAIN_ATTACK_ENEMY", "TARGET_RAND_RADIUS", &Number<Attack, &Attack::GetTargetRandRadius>, 0, "2", 2},
    {"BRAIN_ATTACK_ENEMY", "BLAST", &Number<Attack, &Attack::GetBlast>, 0, "1", 1},
    {"BRAIN_ATTACK_ENEMY", "BLAST_NUM", &Number<Attack, &Attack::GetBlastNum>, 1, "3", 3},
    {"BRAIN_ATTACK_ENEMY", "BLAST_TIME", &Number<Attack, &Attack::GetBlastTime>, 1, "0.5", 0.5},
    {"BRAIN_IDLE", "IDLE_TYPE", &Number<Idle, &Idle::GetIdleType>, 0, "\"CIRCLE\"", 1},
    {"BRAIN_IDLE", "IDLE_TYPE", &Number<Idle, &Idle::GetIdleType>, 0, "\"SQUARE\"", 0},
    {"BRAIN_FLAG", "TEAM", &Number<Flag, &Flag::GetTeam>, 0, "3", 3},
    // Kept in 8 bits.
    {"BRAIN_FLAG", "TEAM", &Number<Flag, &Flag::GetTeam>, 0, "300", 44},
    {"BRAIN_COMPOUND_BASICENEMY", "WAIT", &Number<Basic, &Basic::IsWaiting>, 0, "1", 1},
    {"BRAIN_COMPOUND_BASICENEMY", "ACTIVATE_RADIUS", &Number<Basic, &Basic::GetActivateRadius>, -1, "6", 36},
    {"BRAIN_COMPOUND_BASICENEMY", "ACTIVATE_RADIUS", &Number<Basic, &Basic::GetActivateRadius>, -1, "-1", -1},
    {"BRAIN_BEHAVIOUR_TREE", "INITIAL_DELAY", &Number<BTree, &BTree::GetInitialDelay>, 0, "2", 2, kBehaviourTree},
    {"BRAIN_BEHAVIOUR_TREE", "ACTIVATE_RADIUS", &Number<BTree, &BTree::GetActivateRadius>, -1, "3", 3, kBehaviourTree},
    {"BRAIN_BEHAVIOUR_TREE", "DEFENSE_RADIUS", &Number<BTree, &BTree::GetDefenseRadius>, -1, "4", 4, kBehaviourTree},
    {"BRAIN_BEHAVIOUR_TREE", "IGNORE_INACTIVE", &Number<BTree, &BTree::GetIgnoreInactive>, 0, "1", 1, kBehaviourTree},
    {"BRAIN_ACTION_TREE", "CHANGE_RADIUS", &Number<ATree, &ATree::GetChangeRadius>, -1, "5", 5, kActionTrees},
    {"BRAIN_ACTION_TREE", "CHANGE_EVENT", &Number<ATree, &ATree::GetChangeEvent>, WORLD_EVENT_NONE, "\"ROOM_COMPLETE\"",
     WORLD_EVENT_ROOM_COMPLETE, kActionTrees},
};

// Rows here hold no written value: the fourth column is the default text expected when the key is
// absent. DEFAULT_IDLE adds the behaviour tree text because its brain yields no definition without
// it.
const STextKey kTextKeys[] = {
    {"BRAIN_PLAYER", "TARGET_MARK", &Text<Player, &Player::GetTargetMark>, ""},
    {"BRAIN_LASER_TOWER", "LASER_ARQ", &Text<Laser, &Laser::GetLaserArchetype>, "PROJ_LASER"},
    {"BRAIN_ROTATIVE_TOWER", "ARM_ARQ", &Text<Rotative, &Rotative::GetArmArchetype>, "ENEMY_ROTATIVE_TOWER_ARM"},
    {"BRAIN_CANNON", "ANIM", &Text<Cannon, &Cannon::GetAnim>, "Shoot"},
    {"BRAIN_SPIKES", "ANIM_OUT", &Text<Spikes, &Spikes::GetAnimOut>, "Out"},
    {"BRAIN_SPIKES", "ANIM_IN", &Text<Spikes, &Spikes::GetAnimIn>, "In"},
    {"BRAIN_SPIKES", "ANIM_WARNING", &Text<Spikes, &Spikes::GetAnimWarning>, "Warning"},
    {"BRAIN_GOTOENTITY", "ENTITY_ARCH", &Text<GoTo, &GoTo::GetEntityArch>, ""},
    {"BRAIN_BEHAVIOUR_TREE", "DEFAULT_IDLE", &Text<BTree, &BTree::GetDefaultIdle>, "", kBehaviourTree},
};

// Every brain key of every class, against an archetype's component block.
constexpr const char* kBrains[] = {
    "BRAIN", "BRAIN_COMPOUND", "BRAIN_PLAYER", "BRAIN_CHASE_ENEMY", "BRAIN_SHOOT_ENEMY", "BRAIN_LASER_TOWER",
    "BRAIN_ROTATIVE_TOWER", "BRAIN_CANNON", "BRAIN_SPIKES_BLOCK", "BRAIN_SPIKES", "BRAIN_DAMAGERAY", "BRAIN_TOTEMSLOW",
    "BRAIN_SHOOTSEEK", "BRAIN_ORBIT", "BRAIN_SHOOTBOOMERANG", "BRAIN_CIRCLE", "BRAIN_FOLLOWER", "BRAIN_GOTOENTITY",
    "BRAIN_WALL_BOUNCE", "BRAIN_ATTACK_ENEMY", "BRAIN_COMPOUND_BASICENEMY", "BRAIN_BEHAVIOUR_TREE",
    "BRAIN_ACTION_TREE", "BRAIN_IDLE", "BRAIN_FLAG", "BRAIN_KOHTOKEN",
};

// Supplies the parameters without which a brain would not load, so one loop can treat the whole
// list alike. It returns a string by value, which lets a caller append more keys with `+`. A new
// brain that has a mandatory key needs a branch here as well as its entry in the list.
std::string Needed(const char* brain)
{
    // Copied into a std::string so that `==` compares the characters; on two `const char*` values
    // it would compare addresses.
    const std::string key = brain;
    if (key == "BRAIN_BEHAVIOUR_TREE")
        return kBehaviourTree;
    // Gives both trees although the main one is enough to load, so the base keys are also tried on
    // a definition with an alternative.
    if (key == "BRAIN_ACTION_TREE")
        return kActionTrees;
    // An empty result means the brain is expected to load with no parameters at all.
    return "";
}

} // namespace

// Runs the two tables row by row. Adding a simple key takes only a new row; a key that depends on
// another key or on a file is better served by a test of its own.
TEST_F(DefsWorld, BrainKeysReadTheirDefaultsAndTheirValues)
{
    // The checker is given a callback for building definitions, and the lambda captures `this`
    // because Create belongs to the fixture. Passing the table arrays whole saves keeping a
    // separate row count.
    ExpectKeyTable(kNumberKeys, kTextKeys,
                   [this](const char* component, const char* params) { return Create(component, params); });
}

// Builds each listed brain twice, first with only what it needs to load and then with the shared
// base keys written. This shows that a derived class still reads the base keys alongside its own.
TEST_F(DefsWorld, EveryBrainReadsTheBrainBaseKeys)
{
    for (const char* brain : kBrains) {
        // Adds the brain's name to failure messages, which would otherwise show the same line for
        // each pass of the loop.
        SCOPED_TRACE(brain);
        // The temporary string from Needed lives until the end of this full expression, so the
        // pointer from c_str() stays valid throughout the call. Storing that pointer for later use
        // would leave it dangling.
        DefPtr plain = Create(brain, Needed(brain).c_str());
        // A fatal check, since the lines below dereference the pointer. It leaves the whole test,
        // so the brains after a failing one are not tried in that run.
        ASSERT_NE(plain, nullptr);
        // A static_cast checks nothing at run time, so names in the list must belong to classes
        // derived from CComponentBrainDef. The result only borrows the object, and `plain` has to
        // outlive it.
        const auto* base = static_cast<const CComponentBrainDef*>(plain.get());
        EXPECT_EQ(plain->GetBaseType(), COMPONENT_BRAIN);
        EXPECT_FLOAT_EQ(base->GetCreateEntityOffset().x, 0.0f);
        EXPECT_FLOAT_EQ(base->GetCreateEntityOffset().y, 0.0f);
        EXPECT_FLOAT_EQ(base->GetCreateEntityOffset().z, 0.0f);
        // The one flag here that starts out true. That is why the written text below sets it to 0
        // while the other flags are set to 1.
        EXPECT_TRUE(base->IsMainTeamWise());
        EXPECT_FALSE(base->IgnoresFear());
        EXPECT_FALSE(base->StopsChargeOnCollision());
        EXPECT_TRUE(base->GetAnimationArchetypes().empty());

        // Each value differs from the default checked above, so an ignored key cannot pass
        // unnoticed. The offsets 1, 2 and 3 also differ from each other, which exposes swapped
        // axes. Needed ends in a space or is empty, so the first key can follow it directly, and
        // the second literal starts with a space to keep 3 apart from the next key.
        const std::string written = Needed(brain) +
                                    "*CREATE_ENTITY_OFFSET_X 1 *CREATE_ENTITY_OFFSET_Y 2 *CREATE_ENTITY_OFFSET_Z 3"
                                    " *MAIN_TEAM_WISE 0 *IGNORE_FEAR 1 *STOP_CHARGE_ON_COLLISION 1 *DISABLE_ON_INIT 1";
        // A second definition is built rather than the first one changed, so both sets of
        // expectations start from a fresh load.
        DefPtr def = Create(brain, written.c_str());
        ASSERT_NE(def, nullptr);
        const auto* read = static_cast<const CComponentBrainDef*>(def.get());
        EXPECT_FLOAT_EQ(read->GetCreateEntityOffset().x, 1.0f);
        EXPECT_FLOAT_EQ(read->GetCreateEntityOffset().y, 2.0f);
        EXPECT_FLOAT_EQ(read->GetCreateEntityOffset().z, 3.0f);
        EXPECT_FALSE(read->IsMainTeamWise());
        EXPECT_TRUE(read->IgnoresFear());
        EXPECT_TRUE(read->StopsChargeOnCollision());
        EXPECT_TRUE(read->IsDisabledOnInit());
    }
}

// The minimum wins when the two speeds conflict: the maximum is raised to meet it and the minimum
// is left as written. The rule also applies when one of the two is only a default.
TEST_F(DefsWorld, TowerRotationSpeedsKeepTheMaximumAtLeastTheMinimum)
{
    // The expected speeds are kept in degrees, like the text, and are converted only at the
    // comparison.
    struct SCase {
        const char* params;
        double minimum;
        double maximum;
    };
    // With 30 and 60 the maximum rises to 60. With only a minimum of 60, the default maximum of 45
    // rises to 60; with only a maximum of 30, the default minimum of 45 lifts it to 45. In the
    // last row -30 is already greater than -60, so both stay: the comparison uses the sign, not
    // the size. Rows with both keys write the maximum first, so the rule must still hold when the
    // minimum comes later in the text.
    const SCase cases[] = {
        {"*MAX_ROTATION_SPEED 30 *MIN_ROTATION_SPEED 60", 60, 60},
        {"*MIN_ROTATION_SPEED 60", 60, 60},
        {"*MAX_ROTATION_SPEED 30", 45, 45},
        {"*MAX_ROTATION_SPEED 90 *MIN_ROTATION_SPEED 10", 10, 90},
        {"*MAX_ROTATION_SPEED -30 *MIN_ROTATION_SPEED -60", -60, -30},
    };
    // Both towers have the same two keys and the same 45 degree defaults, so one set of cases
    // serves both.
    for (const char* tower : {"BRAIN_LASER_TOWER", "BRAIN_ROTATIVE_TOWER"}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(tower) + " " + c.params);
            DefPtr def = Create(tower, c.params);
            // Must stay ahead of the GetType call and the getters, which dereference the
            // definition.
            ASSERT_NE(def, nullptr);
            // The two towers are separate classes with their own getters, so the definition's type
            // picks the matching one. Using the Laser getter on a rotative tower would read the
            // object as the wrong class.
            const bool laser = def->GetType() == COMPONENT_BRAIN_LASER_TOWER;
            const double minimum = laser ? Number<Laser, &Laser::GetMinRotationSpeed>(*def)
                                         : Number<Rotative, &Rotative::GetMinRotationSpeed>(*def);
            const double maximum = laser ? Number<Laser, &Laser::GetMaxRotationSpeed>(*def)
                                         : Number<Rotative, &Rotative::GetMaxRotationSpeed>(*def);
            // Compared within a small tolerance, in radians, because the degree conversion rounds.
            // The allowance of 1e-5 is far below the gap between any two different speeds in the
            // cases.
            EXPECT_NEAR(minimum, Rad(c.minimum), 1e-5);
            EXPECT_NEAR(maximum, Rad(c.maximum), 1e-5);
        }
    }
}

// A laser tower definition holds two shapes, one for waking and one for attacking, and is only
// usable with both. The test covers a normal load first and then two loads that must give null.
TEST_F(DefsWorld, LaserTowerMakesBothSpheresOrFails)
{
    // The radii differ, 3 against 9, so the two spheres describe different sizes.
    DefPtr def = Create("BRAIN_LASER_TOWER", "*ATTACK_RADIUS 3 *AWAKE_RADIUS 9");
    ASSERT_NE(def, nullptr);
    const auto* tower = static_cast<const Laser*>(def.get());
    // Fatal for the awake sphere in particular, because IsCreated is called on it further down.
    ASSERT_NE(tower->GetAwakeSphere(), nullptr);
    ASSERT_NE(tower->GetAttackSphere(), nullptr);
    // Compares addresses: each radius must have a shape object of its own, not one shared by both
    // getters.
    EXPECT_NE(tower->GetAwakeSphere(), tower->GetAttackSphere());
    EXPECT_TRUE(tower->GetAwakeSphere()->IsCreated());

    // Without a physics world there are no shapes, so no tower.
    CRecordingArchetypeManager withoutPhysics(nullptr);
    // Calls the factory directly instead of the fixture's Create, so that this manager can be
    // passed in. The parameter block is empty and the radii would take their defaults, which
    // leaves the absent physics world as the reason for the null result.
    EXPECT_EQ(CreateComponentDef(&withoutPhysics, ComponentTest::ParseBlock(ComponentBlock("BRAIN_LASER_TOWER", "")),
                                 "TOWER"),
              nullptr);
    // With no manager at all the factory must also answer with null instead of dereferencing it.
    EXPECT_EQ(CreateComponentDef(nullptr, ComponentTest::ParseBlock(ComponentBlock("BRAIN_LASER_TOWER", "")), "TOWER"),
              nullptr);
}

// A tree brain without a usable tree must not load at all, in place of loading with a null root
// that later code would meet.
TEST_F(DefsWorld, TreeBrainsNeedTheirTrees)
{
    struct SCase {
        const char* component;
        const char* params;
        // True when Create should return a definition, false when it should return null.
        bool loads;
    };
    // The two brains differ on a file without blocks: the behaviour tree refuses Empty.def, the
    // action tree accepts it. The main tree is mandatory for both. The alternative is optional
    // only while its key is absent; once written, it must name a tree that builds, so even an
    // empty path fails the load. An alternative alone does not stand in for the main tree.
    const SCase cases[] = {
        {"BRAIN_BEHAVIOUR_TREE", "", false},
        {"BRAIN_BEHAVIOUR_TREE", "*INITIAL_DELAY 2", false},
        {"BRAIN_BEHAVIOUR_TREE", "*BEHAVIOUR_TREE \"BehaviourTrees/Test/Missing.def\"", false},
        {"BRAIN_BEHAVIOUR_TREE", "*BEHAVIOUR_TREE \"\"", false},
        // A file without a first block builds no tree.
        {"BRAIN_BEHAVIOUR_TREE", "*BEHAVIOUR_TREE \"BehaviourTrees/Test/Empty.def\"", false},
        {"BRAIN_BEHAVIOUR_TREE", "*BEHAVIOUR_TREE \"BehaviourTrees/Test/Guard.def\"", true},
        {"BRAIN_ACTION_TREE", "", false},
        {"BRAIN_ACTION_TREE", "*ALT_ACTION_TREE \"ActionTrees/Test/Flee.def\"", false},
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Missing.def\"", false},
        // A file of keys only is a tree whose body does nothing; one whose
        // tree cannot be built fails.
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Empty.def\"", true},
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"AI/Test/MissingComponentInFor.def\"", false},
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Patrol.def\"", true},
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"ActionTrees/Test/Flee.def\"", true},
        // The main tree loads, the alternative does not: the whole definition fails.
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"ActionTrees/Test/Gone.def\"", false},
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"AI/Test/MissingComponentInFor.def\"", false},
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"\"", false},
    };
    for (const SCase& c : cases) {
        // Component and parameters together identify the row, since the same brain name comes back
        // in many of them.
        SCOPED_TRACE(std::string(c.component) + " " + c.params);
        DefPtr def = Create(c.component, c.params);
        // Compares two booleans and never touches the definition, so a non-fatal check is enough
        // and the remaining rows still run after a failure.
        EXPECT_EQ(def != nullptr, c.loads);
    }
}

// Loads the same CHANGE_ keys twice, once without and once with the alternative tree. Without it
// they are skipped silently: the load succeeds and the getters keep their defaults.
TEST_F(DefsWorld, ActionTreeReadsTheAlternativeKeysOnlyWithItsTree)
{
    // Starts with a space so it can follow a path whose text ends at the closing quote. The empty
    // middle block is there to show that a nameless entry keeps its place in the list.
    const char* change = " *CHANGE_RADIUS 5 *CHANGE_EVENT \"ROOM_COMPLETE\" *CHANGE_ARCHETYPES { { *NAME \"GOLEM\" } { } { *NAME \"IMP\" } }";
    // The joined string is a temporary that lasts until this statement ends, which covers the
    // whole Create call.
    DefPtr without = Create("BRAIN_ACTION_TREE", (std::string("*ACTION_TREE \"ActionTrees/Test/Patrol.def\"") + change).c_str());
    ASSERT_NE(without, nullptr);
    const auto* plain = static_cast<const ATree*>(without.get());
    // The text asks for radius 5, yet the getter still gives -1, the same default the number table
    // expects. The event and the archetype list below stay unset in the same way.
    EXPECT_FLOAT_EQ(plain->GetChangeRadius(), -1.0f);
    EXPECT_EQ(plain->GetChangeEvent(), WORLD_EVENT_NONE);
    EXPECT_TRUE(plain->GetChangeArchetypes().empty());
    EXPECT_NE(plain->GetRoot(), nullptr);
    // A null alternative root beside a valid main root is a legal state, so code that uses the
    // definition has to test for it.
    EXPECT_EQ(plain->GetAltRoot(), nullptr);
    EXPECT_EQ(plain->GetPath(), "ActionTrees/Test/Patrol.def");

    // The CHANGE_ text is unchanged and only the alternative tree is added, so any difference from
    // the first definition comes from that key.
    DefPtr with = Create("BRAIN_ACTION_TREE", (std::string(kActionTrees) + change).c_str());
    ASSERT_NE(with, nullptr);
    const auto* tree = static_cast<const ATree*>(with.get());
    EXPECT_FLOAT_EQ(tree->GetChangeRadius(), 5.0f);
    EXPECT_EQ(tree->GetChangeEvent(), WORLD_EVENT_ROOM_COMPLETE);
    // In order; a block without NAME gives an empty name.
    EXPECT_EQ(tree->GetChangeArchetypes(), (std::vector<std::string>{"GOLEM", "", "IMP"}));
    // Both the built tree and the path it came from are kept, and the path is expected exactly as
    // it was written in the parameters.
    EXPECT_NE(tree->GetAltRoot(), nullptr);
    EXPECT_EQ(tree->GetAltPath(), "ActionTrees/Test/Flee.def");
}
