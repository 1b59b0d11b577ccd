/*
 * Checks that the combat component definitions turn their parameter keys into the right values,
 * and that they also load without any keys. Two constant tables pair a component and a key with a
 * reader that fetches the value back through a getter of the definition class. One test hands both
 * tables to ExpectKeyTable with a way to create definitions, so a further key is covered by a row
 * and needs no new test code. The other test walks a list of class names and creates each class
 * with an empty block, without a block and with the keys the classes share.
 */
#include "game/components/combat/ComponentAccelerator.h"
#include "game/components/combat/ComponentAttack.h"
#include "game/components/combat/ComponentBumper.h"
#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentEffectArea.h"
#include "game/components/combat/ComponentElectricFence.h"
#include "game/components/combat/ComponentEnergyBall.h"
#include "game/components/combat/ComponentIncreasingArea.h"
#include "game/components/combat/ComponentInvulnerableAura.h"
#include "game/components/combat/ComponentLagComp.h"
#include "game/components/combat/ComponentMagnet.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentRay.h"
#include "game/components/combat/ComponentShockwave.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/combat/ComponentSnake.h"
#include "game/components/combat/ComponentSpecialEnemy.h"
#include "game/components/combat/ComponentSynchronization.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/components/combat/ComponentTrigger.h"
#include "game/components/combat/ComponentVampirism.h"
#include "game/world/EntityEvent.h"
#include "game/world/WorldEvent.h"
#include "game/world/physics/PhysicShape.h"
#include "tests/game/components/DefKeyTable.h"
#include "tests/game/components/DefsTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DefsTest;

namespace {

// What the fence needs to load at all.
constexpr const char* kFence = "*RAY_EFFECT \"Rays/Spark.ray\" ";

using Physic = CComponentPhysicDef;
using Ray = CComponentRayDef;
using Damage = CComponentDamageDef;
using Take = CComponentTakeDamageDef;
using Nav = CComponentNavigationDef;
using Shoot = CComponentShootDef;
using Info = CComponentShootInfoDef;
using Attack = CComponentAttackDef;
using Area = CComponentEffectAreaDef;
using Aura = CComponentInvulnerableAuraDef;
using Trigger = CComponentTriggerDef;
using Wave = CComponentShockwaveDef;
using Fence = CComponentElectricFenceDef;
using Snake = CComponentSnakeDef;
using Bumper = CComponentBumperDef;
using Accel = CComponentAcceleratorDef;
using Magnet = CComponentMagnetDef;
using Ball = CComponentEnergyBallDef;
using Special = CComponentSpecialEnemyDef;
using Growing = CComponentIncreasingAreaDef;

// A row holds the component, the key, the reader, the value expected without the key, the text
// written for the key and the value that text must give. A last field may add parameters the class
// needs besides. The getter is a template argument, so each getter gets its own reader function,
// and the last argument of Component picks an axis or a colour channel from 0 to 2. A text that
// gave the default would prove little, hence flags that default to 1 are written as 0. Rows like
// SHAPE "TORUS", which gives 0 again, show the fallback for an unknown name.
const SNumberKey kNumberKeys[] = {
    {"PHYSIC", "SHAPE", &Number<Physic, &Physic::GetShapeKind>, 0, "\"CAPSULE\"", 4},
    {"PHYSIC", "SHAPE", &Number<Physic, &Physic::GetShapeKind>, 0, "\"TORUS\"", 0},
    {"PHYSIC", "SHAPE", &Number<Physic, &Physic::GetHitVolumeShapeKind>, 0, "\"BOX\"", 2},
    {"PHYSIC", "HIT_VOLUME_SHAPE", &Number<Physic, &Physic::GetHitVolumeShapeKind>, 0, "\"CYLINDER\"", 3},
    {"PHYSIC", "HIT_VOLUME_SHAPE", &Number<Physic, &Physic::HasOwnHitVolume>, 0, "\"CYLINDER\"", 1},
    {"PHYSIC", "TEAM_TEST", &Number<Physic, &Physic::GetTeamTest>, 0, "\"OPPOSITE\"", 2},
    {"PHYSIC", "TEAM_TEST", &Number<Physic, &Physic::GetTeamTest>, 0, "\"FRIENDS\"", 0},
    {"PHYSIC", "BULLET", &Number<Physic, &Physic::IsBullet>, 0, "1", 1},
    {"PHYSIC", "SENSOR", &Number<Physic, &Physic::IsSensor>, 0, "1", 1},
    {"PHYSIC", "GHOST", &Number<Physic, &Physic::IsGhost>, 0, "1", 1},
    {"PHYSIC", "FREE_ROTATION", &Number<Physic, &Physic::HasFreeRotation>, 0, "1", 1},
    {"PHYSIC", "IGNORE_HOLES", &Number<Physic, &Physic::IgnoresHoles>, 0, "1", 1},
    {"PHYSIC", "IGNORE_WALLS", &Number<Physic, &Physic::IgnoresWalls>, 0, "1", 1},
    {"PHYSIC", "CENTER_ON_ENTITY", &Number<Physic, &Physic::IsCenteredOnEntity>, 0, "1", 1},
    {"PHYSIC", "AFFECT_PATHFINDING", &Number<Physic, &Physic::AffectsPathfinding>, 1, "0", 0},
    {"PHYSIC", "SIZE_X", &Component<Physic, &Physic::GetSize, 0>, 1, "2", 2},
    {"PHYSIC", "SIZE_Y", &Component<Physic, &Physic::GetSize, 1>, 1, "3", 3},
    {"PHYSIC", "SIZE_Z", &Component<Physic, &Physic::GetSize, 2>, 1, "4", 4},
    // The hit volume follows the body where it has no size of its own.
    {"PHYSIC", "SIZE_Z", &Component<Physic, &Physic::GetHitVolumeSize, 2>, 1, "4", 4},
    {"PHYSIC", "LINEAR_DAMPING", &Number<Physic, &Physic::GetLinearDamping>, 1, "0.5", 0.5},
    {"PHYSIC", "MASS", &Number<Physic, &Physic::GetMass>, 1, "3", 3},
    {"PHYSIC", "GRAVITY_MOD", &Number<Physic, &Physic::GetGravityMod>, 1, "2", 2},
    {"PHYSIC", "RESTITUTION", &Number<Physic, &Physic::GetRestitution>, -1, "0.3", 0.3},
    {"PHYSIC", "FRICTION", &Number<Physic, &Physic::GetFriction>, 0, "0.7", 0.7},
    {"PHYSIC", "ACTIVATION_DELAY", &Number<Physic, &Physic::GetActivationDelay>, 0, "1", 1},
    {"PHYSIC", "NOTIFICATION_DELAY", &Number<Physic, &Physic::GetNotificationDelay>, 0, "2", 2},
    {"PHYSIC", "OFFSET_X", &Component<Physic, &Physic::GetOffset, 0>, 0, "1", 1},
    // Half the default height of 1 is added.
    {"PHYSIC", "OFFSET_Y", &Component<Physic, &Physic::GetOffset, 1>, 0.5, "2", 2.5},
    {"PHYSIC", "OFFSET_Z", &Component<Physic, &Physic::GetOffset, 2>, 0, "3", 3},
    {"PHYSIC", "DEATHMATCH_HIT_SCALE", &Number<Physic, &Physic::GetDeathmatchHitScale>, 1, "2", 2},
    {"PHYSIC", "PLANE_XZ", &Number<Physic, &Physic::IsPlaneXZ>, 0, "1", 1},
    {"PHYSIC", "IGNORE_MAGNETS", &Number<Physic, &Physic::IgnoresMagnets>, 0, "1", 1},
    {"PHYSIC", "RADIUS", &Component<Physic, &Physic::GetSize, 2>, 1, "1.5", 3},
    {"PHYSIC", "HEIGHT", &Component<Physic, &Physic::GetSize, 1>, 1, "5", 5},
    {"PHYSIC", "HIT_VOLUME_SIZE_X", &Component<Physic, &Physic::GetHitVolumeSize, 0>, 1, "2", 2},
    {"PHYSIC", "HIT_VOLUME_SIZE_Y", &Number<Physic, &Physic::HasOwnHitVolume>, 0, "2", 1},
    {"PHYSIC", "HIT_VOLUME_RADIUS", &Component<Physic, &Physic::GetHitVolumeSize, 1>, 1, "2", 4},
    {"PHYSIC", "HIT_VOLUME_HEIGHT", &Component<Physic, &Physic::GetHitVolumeSize, 1>, 1, "6", 6},
    {"PHYSIC", "HIT_VOLUME_HEIGHT", &Number<Physic, &Physic::HasOwnHitVolume>, 0, "6", 1},
    {"RAY", "WIDTH", &Number<Ray, &Ray::GetWidth>, 0.1, "0.5", 0.5},
    {"RAY", "HEIGHT", &Number<Ray, &Ray::GetHeight>, 1, "2", 2},
    {"RAY", "RANGE", &Number<Ray, &Ray::GetRange>, 10, "20", 20},
    {"RAY", "TEAM_TEST", &Number<Ray, &Ray::GetTeamTest>, 0, "\"SAME\"", 1},
    {"RAY", "PARTICLE_SYSTEM", &Number<Ray, &Ray::GetParticleSystemHandle>, -1, "\"Ps/A.ps\"", -1},
    {"DAMAGE", "IMPULSE_FORCE", &Number<Damage, &Damage::GetImpulseForce>, 0, "5", 5},
    {"DAMAGE", "TIME_BETWEEN_DAMAGES", &Number<Damage, &Damage::GetTimeBetweenDamages>, 1, "0.5", 0.5},
    {"DAMAGE", "HEAL_FACTOR_ON_DAMAGE", &Number<Damage, &Damage::GetHealFactorOnDamage>, 0, "0.2", 0.2},
    {"DAMAGE", "APPLY_IMPULSE_FROM_PARENT", &Number<Damage, &Damage::AppliesImpulseFromParent>, 0, "1", 1},
    {"DAMAGE", "DAMAGE_ALL", &Number<Damage, &Damage::DamagesAll>, 0, "1", 1},
    {"DAMAGE", "APPLY_IMPULSE_ALWAYS", &Number<Damage, &Damage::AppliesImpulseAlways>, 0, "1", 1},
    {"DAMAGE", "PERCENT_DAMAGE", &Number<Damage, &Damage::IsPercentDamage>, 0, "1", 1},
    {"TAKE_DAMAGE", "INVULNERABLE_TIME", &Number<Take, &Take::GetInvulnerableTime>, 0, "1", 1},
    {"TAKE_DAMAGE", "RED_TIME", &Number<Take, &Take::GetRedTime>, 0.2, "0.5", 0.5},
    {"TAKE_DAMAGE", "DEAD_EVENT", &Number<Take, &Take::GetDeadEvent>, WORLD_EVENT_NONE, "\"ROOM_COMPLETE\"",
     WORLD_EVENT_ROOM_COMPLETE},
    {"TAKE_DAMAGE", "DEAD_EVENT", &Number<Take, &Take::GetDeadEvent>, WORLD_EVENT_NONE, "\"BOOM\"", 0},
    {"TAKE_DAMAGE", "PERSISTENT_EVENT", &Number<Take, &Take::GetPersistentEvent>, 0, "\"Q3_HEAL_DISABLED\"", 3},
    {"TAKE_DAMAGE", "DEAD_BEHAVIOUR", &Number<Take, &Take::GetDeadBehaviour>, 0, "\"LEAVE_CORPSE\"", 1},
    {"TAKE_DAMAGE", "DEAD_BEHAVIOUR", &Number<Take, &Take::GetDeadBehaviour>, 0, "\"EXPLOSION\"", 2},
    {"TAKE_DAMAGE", "DEAD_BEHAVIOUR", &Number<Take, &Take::GetDeadBehaviour>, 0, "\"VANISH\"", 0},
    {"TAKE_DAMAGE", "CORPSE_TIME", &Number<Take, &Take::GetCorpseTime>, 3, "5", 5},
    {"TAKE_DAMAGE", "GUIHEALTHOFFSET", &Number<Take, &Take::GetGuiHealthOffset>, 0, "1", 1},
    {"TAKE_DAMAGE", "GUIHEALTHSCALE", &Number<Take, &Take::GetGuiHealthScale>, 1, "2", 2},
    {"TAKE_DAMAGE", "DRAWGUIHEALTH", &Number<Take, &Take::DrawsGuiHealth>, 0, "1", 1},
    {"TAKE_DAMAGE", "GOD_MODE", &Number<Take, &Take::IsGodMode>, 0, "1", 1},
    {"TAKE_DAMAGE", "LIGHT_SENSITIVE", &Number<Take, &Take::IsLightSensitive>, 0, "1", 1},
    {"TAKE_DAMAGE", "IGNORE_IMPULSE", &Number<Take, &Take::IgnoresImpulse>, 0, "1", 1},
    {"TAKE_DAMAGE", "IGNORE_DAMAGE", &Number<Take, &Take::IgnoresDamage>, 0, "1", 1},
    {"TAKE_DAMAGE", "DAMAGE_ON_CHILD_DEAD", &Number<Take, &Take::GetDamageOnChildDead>, 0, "7", 7},
    {"TAKE_DAMAGE", "SHIELD_FOV", &Number<Take, &Take::GetShieldFov>, -1, "90", 90},
    {"TAKE_DAMAGE", "DAMAGE_TO_PARENT", &Number<Take, &Take::DamagesParent>, 0, "1", 1},
    {"TAKE_DAMAGE", "IGNORE_SELF_DAMAGE", &Number<Take, &Take::IgnoresSelfDamage>, 0, "1", 1},
    {"TAKE_DAMAGE", "BOSS_GUI", &Number<Take, &Take::HasBossGui>, 0, "1", 1},
    {"TAKE_DAMAGE", "HEAL_ON_KILL", &Number<Take, &Take::HealsOnKill>, 1, "0", 0},
    {"TAKE_DAMAGE", "IGNORE_CONTACT_DAMAGE", &Number<Take, &Take::GetAcceptedDamage>, 0xFFFFFFFFu, "1", 0xFFFFFFFEu},
    {"TAKE_DAMAGE", "IGNORE_ATTACK_DAMAGE", &Number<Take, &Take::GetAcceptedDamage>, 0xFFFFFFFFu, "1", 0xFFFFFFFBu},
    {"TAKE_DAMAGE", "SPAWN_ON_DAMAGE", &Number<Take, &Take::SpawnsOnDamage>, 0, "1", 1},
    {"NAVIGATION", "USE_PATH_FINDING", &Number<Nav, &Nav::UsesPathFinding>, 0, "1", 1},
    {"NAVIGATION", "FOLLOW_PATH_RADIUS", &Number<Nav, &Nav::GetFollowPathRadius>, 0.5, "2", 2},
    {"NAVIGATION", "ADD_NOISE", &Number<Nav, &Nav::AddsNoise>, 0, "1", 1},
    {"NAVIGATION", "ADD_ANGLE_NOISE", &Number<Nav, &Nav::AddsAngleNoise>, 0, "1", 1},
    {"NAVIGATION", "NOISE_AMPLITUDE", &Number<Nav, &Nav::GetNoiseAmplitude>, 2, "3", 3},
    {"NAVIGATION", "NOISE_FREQ", &Number<Nav, &Nav::GetNoiseFreq>, 0.5, "1", 1},
    {"SHOOT", "SHOOT_LOCK_SIDE", &Number<Shoot, &Shoot::LocksSide>, 1, "0", 0},
    {"SHOOT", "SHOOT_AIM_ENTITY", &Number<Shoot, &Shoot::AimsEntity>, 1, "0", 0},
    {"SHOOT", "EXCLUSIVE", &Number<Shoot, &Shoot::IsExclusive>, 0, "1", 1},
    {"SHOOT", "SHOOT_SPREAD", &Number<Shoot, &Shoot::GetShootSpread>, 0, "15", 15},
    {"SHOOT", "FORCE_PROJECTILE_SPEED_FROM_STATS", &Number<Shoot, &Shoot::ForcesProjectileSpeedFromStats>, 0, "1", 1},
    {"SHOOT", "PROJECTILE_SPEED_FROM_STATS_MIN_MOD", &Number<Shoot, &Shoot::GetProjectileSpeedMinMod>, 1, "0.5", 0.5},
    {"SHOOT", "PROJECTILE_SPEED_FROM_STATS_MAX_MOD", &Number<Shoot, &Shoot::GetProjectileSpeedMaxMod>, 1, "1.5", 1.5},
    {"SHOOT", "OFFSET_X", &Component<Shoot, &Shoot::GetOffset, 0>, 0, "1", 1},
    {"SHOOT", "OFFSET_Y", &Component<Shoot, &Shoot::GetOffset, 1>, 0.5, "2", 2},
    {"SHOOT", "OFFSET_Z", &Component<Shoot, &Shoot::GetOffset, 2>, 0, "3", 3},
    {"SHOOT", "FORCE_RAY", &Number<Shoot, &Shoot::ForcesRay>, 0, "1", 1},
    {"SHOOTINFO", "SHOOT_RANDOM_AMPLITUDE", &Number<Info, &Info::GetShootRandomAmplitude>, 0, "1", 1},
    {"SHOOTINFO", "SHOOT_SPREAD", &Number<Info, &Info::GetShootSpread>, 0, "2", 2},
    {"SHOOTINFO", "SHOOT_NUMBER", &Number<Info, &Info::GetShootNumber>, 1, "3", 3},
    {"SHOOTINFO", "SHOOT_SPEED", &Number<Info, &Info::GetShootSpeed>, 0, "12", 12},
    {"SHOOTINFO", "SHOOT_MODE", &Number<Info, &Info::GetShootMode>, 0, "\"PARABOLIC_FIXED\"", 3},
    {"SHOOTINFO", "SHOOT_MODE", &Number<Info, &Info::GetShootMode>, 0, "\"CHARGING\"", 4},
    {"SHOOTINFO", "SHOOT_MODE", &Number<Info, &Info::GetShootMode>, 0, "\"charging\"", 0},
    {"SHOOTINFO", "COST", &Number<Info, &Info::GetCost>, 0, "2", 2},
    {"SHOOTINFO", "REGEN", &Number<Info, &Info::GetRegen>, 0, "3", 3},
    {"SHOOTINFO", "LOADTIME", &Number<Info, &Info::GetLoadTime>, 0, "4", 4},
    {"SHOOTINFO", "COLOR_WEAPONPOWER_R", &Component<Info, &Info::GetWeaponPowerColor, 0>, 0, "0.5", 0.5},
    {"SHOOTINFO", "COLOR_WEAPONPOWER_G", &Component<Info, &Info::GetWeaponPowerColor, 1>, 1, "0.5", 0.5},
    {"SHOOTINFO", "COLOR_WEAPONPOWER_B", &Component<Info, &Info::GetWeaponPowerColor, 2>, 0, "0.5", 0.5},
    {"SHOOTINFO", "FORCE_ATTACK_RATE", &Number<Info, &Info::GetForceAttackRate>, 0, "2", 2},
    {"SHOOTINFO", "FORCE_SPREAD", &Number<Info, &Info::ForcesSpread>, 0, "1", 1},
    {"SHOOTINFO", "SPEED_Y", &Number<Info, &Info::GetSpeedY>, 0, "1", 1},
    {"ATTACK", "OFFSET", &Number<Attack, &Attack::GetOffset>, 0, "1", 1},
    {"ATTACK", "TIME_DELAY", &Number<Attack, &Attack::GetTimeDelay>, 0, "0.5", 0.5},
    {"ATTACK", "USE_TARGET_POS", &Number<Attack, &Attack::UsesTargetPos>, 0, "1", 1},
    {"EFFECTAREA", "AFFECT_TEAM", &Number<Area, &Area::AffectsTeam>, 1, "0", 0},
    {"INVULNERABLE_AURA", "INVERSE", &Number<Aura, &Aura::IsInverse>, 0, "1", 1},
    {"TRIGGER", "SHAPE", &Number<Trigger, &Trigger::GetShapeKind>, 0, "\"SPHERE\"", 1},
    {"TRIGGER", "TEAM_TEST", &Number<Trigger, &Trigger::GetTeamTest>, 0, "\"SAME\"", 1},
    {"TRIGGER", "SIZE_X", &Component<Trigger, &Trigger::GetSize, 0>, 1, "2", 2},
    {"TRIGGER", "SIZE_Y", &Component<Trigger, &Trigger::GetSize, 1>, 1, "3", 3},
    {"TRIGGER", "SIZE_Z", &Component<Trigger, &Trigger::GetSize, 2>, 1, "4", 4},
    {"TRIGGER", "RADIUS", &Component<Trigger, &Trigger::GetSize, 1>, 1, "2", 4},
    {"TRIGGER", "ENTITY_EVENT_ON_ENTER", &Number<Trigger, &Trigger::GetEnterEvent>, ENTITY_EVENT_NONE, "\"DEAD\"",
     ENTITY_EVENT_DEAD},
    {"TRIGGER", "ENTITY_EVENT_ON_EXIT", &Number<Trigger, &Trigger::GetExitEvent>, ENTITY_EVENT_NONE,
     "\"SPAWN_AMBUSH\"", ENTITY_EVENT_SPAWN_AMBUSH},
    {"TRIGGER", "DISABLING_ENTITY_EVENT", &Number<Trigger, &Trigger::GetDisablingEvent>, ENTITY_EVENT_NONE,
     "\"NOT_AN_EVENT\"", ENTITY_EVENT_NONE},
    {"SHOCKWAVE", "RADIUS", &Number<Wave, &Wave::GetRadius>, 10, "4", 4},
    {"SHOCKWAVE", "TIME", &Number<Wave, &Wave::GetTime>, 0.5, "1", 1},
    {"SHOCKWAVE", "SAME_TEAM", &Number<Wave, &Wave::AffectsSameTeam>, 0, "1", 1},
    {"ELECTRIC_FENCE", "SIZE", &Number<Fence, &Fence::GetSize>, 3, "2", 2, kFence},
    {"ELECTRIC_FENCE", "OFF_EVENT", &Number<Fence, &Fence::GetOffEvent>, WORLD_EVENT_SWITCH_OFF, "\"NONE\"",
     WORLD_EVENT_NONE, kFence},
    {"SNAKE", "NUM_SEGMENTS", &Number<Snake, &Snake::GetNumSegments>, 5, "8", 8},
    {"SNAKE", "SEGMENT_DIST", &Number<Snake, &Snake::GetSegmentDist>, 1, "2", 2},
    {"SNAKE", "SEGMENT_DIST", &Number<Snake, &Snake::GetSegmentDist>, 1, "0.01", 0.1},
    {"SNAKE", "SEGMENT_DIST", &Number<Snake, &Snake::GetSegmentDist>, 1, "-3", 0.1},
    {"SNAKE", "CHAIN_DESTRUCTION", &Number<Snake, &Snake::HasChainDestruction>, 0, "1", 1},
    {"SNAKE", "CHAIN_DESTRUCTION_TIME", &Number<Snake, &Snake::GetChainDestructionTime>, 0.25, "1", 1},
    {"SNAKE", "DESTROY_WITH_LAST_LINK", &Number<Snake, &Snake::DestroysWithLastLink>, 0, "1", 1},
    {"SNAKE", "RENORMALIZE_VEL", &Number<Snake, &Snake::RenormalizesVel>, 1, "0", 0},
    {"SNAKE", "USE_HISTORY", &Number<Snake, &Snake::UsesHistory>, 1, "0", 0},
    {"BUMPER", "IMPULSE", &Number<Bumper, &Bumper::GetImpulse>, 50, "20", 20},
    {"BUMPER", "LIGHT_COLOR_R", &Component<Bumper, &Bumper::GetLightColor, 0>, 1, "0.5", 0.5},
    {"BUMPER", "LIGHT_COLOR_G", &Component<Bumper, &Bumper::GetLightColor, 1>, 1, "0.5", 0.5},
    {"BUMPER", "LIGHT_COLOR_B", &Component<Bumper, &Bumper::GetLightColor, 2>, 0, "0.5", 0.5},
    {"BUMPER", "LIGHT_COLOR_A", &Number<Bumper, &Bumper::GetLightAlpha>, 1, "0.5", 0.5},
    {"BUMPER", "LIGHT_RADIUS", &Number<Bumper, &Bumper::GetLightRadius>, 5, "2", 2},
    {"BUMPER", "LIGHT_MULT", &Number<Bumper, &Bumper::GetLightMult>, 1, "2", 2},
    {"BUMPER", "LIGHT_TIME", &Number<Bumper, &Bumper::GetLightTime>, 0.2, "1", 1},
    {"BUMPER", "LIGHT_OFFSET_X", &Component<Bumper, &Bumper::GetLightOffset, 0>, 0, "1", 1},
    {"BUMPER", "LIGHT_OFFSET_Y", &Component<Bumper, &Bumper::GetLightOffset, 1>, 0, "2", 2},
    {"BUMPER", "LIGHT_OFFSET_Z", &Component<Bumper, &Bumper::GetLightOffset, 2>, 0, "3", 3},
    {"ACCELERATOR", "IMPULSE", &Number<Accel, &Accel::GetImpulse>, 50, "10", 10},
    {"MAGNET", "ATTRACTION", &Number<Magnet, &Magnet::GetAttraction>, 5, "2", 2},
    {"MAGNET", "RADIUS", &Number<Magnet, &Magnet::GetRadius>, 5, "3", 3},
    // As written, not in radians.
    {"MAGNET", "FOV", &Number<Magnet, &Magnet::GetFov>, -1, "90", 90},
    {"MAGNET", "ACTIVATION_DELAY", &Number<Magnet, &Magnet::GetActivationDelay>, 0.2, "1", 1},
    {"MAGNET", "IGNORE_SYNC", &Number<Magnet, &Magnet::IgnoresSync>, 0, "1", 1},
    {"MAGNET", "DYNAMIC_BODY", &Number<Magnet, &Magnet::HasDynamicBody>, 0, "1", 1},
    {"MAGNET", "CHECK_ROOM", &Number<Magnet, &Magnet::ChecksRoom>, 0, "1", 1},
    {"MAGNET", "PARTICLES_OFFSET_X", &Component<Magnet, &Magnet::GetParticlesOffset, 0>, 0, "2", 2},
    {"MAGNET", "PARTICLES_OFFSET_Y", &Component<Magnet, &Magnet::GetParticlesOffset, 1>, 1, "2", 2},
    {"MAGNET", "PARTICLES_OFFSET_Z", &Component<Magnet, &Magnet::GetParticlesOffset, 2>, 0, "2", 2},
    {"MAGNET", "TEAM_TEST", &Number<Magnet, &Magnet::GetTeamTest>, 0, "\"OPPOSITE\"", 2},
    {"ENERGYBALL", "RADIUS", &Number<Ball, &Ball::GetRadius>, 2, "1", 1},
    {"SPECIAL_ENEMY", "PROBABILITY", &Number<Special, &Special::GetProbability>, 5, "20", 20},
    {"INCREASING_AREA", "MAX_RADIUS", &Number<Growing, &Growing::GetMaxRadius>, 5, "8", 8},
    {"INCREASING_AREA", "INCREASE_VEL", &Number<Growing, &Growing::GetIncreaseVel>, 1, "2", 2},
    {"INCREASING_AREA", "TEAM_TEST", &Number<Growing, &Growing::GetTeamTest>, 0, "\"SAME\"", 1},
    {"INCREASING_AREA", "ACTIVATION_DELAY", &Number<Growing, &Growing::GetActivationDelay>, 0, "1", 1},
};

// The text rows hold the component, the key, the reader and the default. They name no sample text,
// so the helper has to supply it. DEAD_PARTICLES is tried with DEAD_BEHAVIOUR set to EXPLOSION,
// and that extra text ends in a space so that another key can follow it. PARTICLE_SYSTEM of RAY is
// here for its name, while the number table checks that its handle is still -1 after creation.
// SHOOT_ARCHETYPE has two rows because SHOOT and SHOOTINFO each read a key of that name. ANIM of
// BUMPER falls back to Bumping, so data that omits the key depends on that name.
const STextKey kTextKeys[] = {
    {"RAY", "PARTICLE_SYSTEM", &Text<Ray, &Ray::GetParticleSystem>, ""},
    {"RAY", "RAY_EFFECT", &Text<Ray, &Ray::GetRayEffect>, ""},
    {"RAY", "ROGUE_LIKE_PARTICLE_SYSTEM", &Text<Ray, &Ray::GetRogueLikeParticleSystem>, ""},
    {"RAY", "ROGUE_LIKE_RAY_EFFECT", &Text<Ray, &Ray::GetRogueLikeRayEffect>, ""},
    {"RAY", "RAY_BONE", &Text<Ray, &Ray::GetRayBone>, ""},
    {"TAKE_DAMAGE", "NAME", &Text<Take, &Take::GetName>, ""},
    {"TAKE_DAMAGE", "SPAWN_ON_DAMAGE_ARCH", &Text<Take, &Take::GetSpawnOnDamageArchetype>, ""},
    {"TAKE_DAMAGE", "DEAD_PARTICLES", &Text<Take, &Take::GetDeadParticles>, "", "*DEAD_BEHAVIOUR \"EXPLOSION\" "},
    {"SHOOT", "SHOOT_ARCHETYPE", &Text<Shoot, &Shoot::GetShootArchetype>, ""},
    {"SHOOT", "SPAWN_TARGET", &Text<Shoot, &Shoot::GetSpawnTarget>, ""},
    {"SHOOTINFO", "SHOOT_ARCHETYPE", &Text<Info, &Info::GetShootArchetype>, ""},
    {"ATTACK", "ATTACK_ARCHETYPE", &Text<Attack, &Attack::GetAttackArchetype>, ""},
    {"SNAKE", "LINK_ARCH", &Text<Snake, &Snake::GetLinkArchetype>, ""},
    {"SNAKE", "TAIL_ARCH", &Text<Snake, &Snake::GetTailArchetype>, ""},
    {"BUMPER", "ANIM", &Text<Bumper, &Bumper::GetAnim>, "Bumping"},
    {"MAGNET", "PARTICLE_SYSTEM", &Text<Magnet, &Magnet::GetParticleSystem>, ""},
    {"ENERGYBALL", "PARTICLE_SYSTEM", &Text<Ball, &Ball::GetParticleSystem>, ""},
    {"SPECIAL_ENEMY", "POISON_PARTICLES", &Text<Special, &Special::GetPoisonParticles>,
     "ParticleSystems/DebuffVenom.ps"},
    {"INCREASING_AREA", "DECAL", &Text<Growing, &Growing::GetDecal>, ""},
};

} // namespace

// Some rows expect a number that differs from the written one, and they hold the rules most easily
// lost in a change. A radius is stored as a full size: RADIUS 1.5 of PHYSIC gives 3 on z, and
// RADIUS 2 of TRIGGER gives 4 on y. OFFSET_Y 2 of PHYSIC reads 2.5, but for SHOOT it stays 2,
// since the 0.5 there is a plain default that the key replaces. SEGMENT_DIST has a floor of 0.1,
// where both 0.01 and -3 end up. Case counts in names: SHOOT_MODE "CHARGING" gives 4, "charging"
// gives 0.
TEST_F(DefsWorld, CombatKeysReadTheirDefaultsAndTheirValues)
{
    // Create belongs to the fixture, so the lambda captures this, and the helper can make
    // definitions without knowing DefsWorld. Two kinds of row need care when they fail here. The
    // accepted damage of TAKE_DAMAGE is a mask that starts with all bits set:
    // IGNORE_CONTACT_DAMAGE clears bit 0 and leaves 0xFFFFFFFE, IGNORE_ATTACK_DAMAGE clears bit 2
    // and leaves 0xFFFFFFFB. The hit volume of PHYSIC copies the body until it gets a key of its
    // own: SHAPE "BOX" alone makes its kind 2 as well, while HIT_VOLUME_HEIGHT turns
    // HasOwnHitVolume to 1.
    ExpectKeyTable(kNumberKeys, kTextKeys,
                   [this](const char* component, const char* params) { return Create(component, params); });
}

// Every class loads from an empty PARAMS block (the fence but for its
// required effect) and from none at all, with the base keys read.
TEST_F(DefsWorld, EveryCombatClassLoadsFromEmptyParams)
{
    // These strings go to Create as they stand, LAG_COMPESATION included, so they have to match
    // the registered keys letter by letter. ELECTRIC_FENCE is absent because it does not load
    // without a RAY_EFFECT, and its rows in the number table pass kFence for that reason.
    // LAG_COMPESATION, VAMPIRISM, TAVORAK and SYNCHRONIZATION have no row in either table, which
    // makes this list the one place here that creates them. A class added to the list must load
    // without any required key, or the first assertion below stops the test.
    const char* const classes[] = {"PHYSIC",          "RAY",         "DAMAGE",     "TAKE_DAMAGE",  "NAVIGATION",
                                   "SHOOT",           "SHOOTINFO",   "ATTACK",     "LAG_COMPESATION", "EFFECTAREA",
                                   "VAMPIRISM",       "TAVORAK",     "INVULNERABLE_AURA", "TRIGGER", "SHOCKWAVE",
                                   "SNAKE",           "BUMPER",      "ACCELERATOR", "MAGNET", "SYNCHRONIZATION",
                                   "ENERGYBALL",      "SPECIAL_ENEMY", "INCREASING_AREA"};
    // Each pass makes three definitions of the same class from different input and shares nothing
    // with the pass before, so the order of the names does not matter.
    for (const char* key : classes) {
        // The checks below sit on the same source lines for every class. The trace adds the class
        // name to a failure message, which would otherwise not tell which of them failed.
        SCOPED_TRACE(key);
        // The definition is kept in a DefPtr because several checks look at the same object. An
        // empty string is a block that is present but has no keys, unlike the null pointer passed
        // further down.
        DefPtr empty = Create(key, "");
        // This has to be fatal, since the next lines dereference the pointer. It ends the whole
        // test and not just this pass, so classes later in the list go untried after such a
        // failure.
        ASSERT_NE(empty, nullptr);
        // Getting an object back is not taken as proof that it loaded, so the flag is checked on
        // its own.
        EXPECT_TRUE(empty->IsLoaded());
        // This is the default that the last part of the loop is measured against. Without it, a
        // class that reported itself disabled no matter what it read would still pass the check
        // after DISABLE_ON_INIT.
        EXPECT_FALSE(empty->IsDisabledOnInit());
        // A null pointer stands for a component with no PARAMS block at all, and the load has to
        // accept it as it accepts an empty one. The result is compared and dropped at once, since
        // nothing more is asked of it.
        EXPECT_NE(Create(key, nullptr), nullptr);
        // Both keys go into one block, which also shows that reading the first does not stop the
        // second from being read. In this format a star starts a key and its value follows after a
        // space, with names in quotes and numbers bare. The quotes need escaping here because they
        // are part of the text.
        DefPtr disabled = Create(key, "*DISABLE_ON_INIT 1 *DISABLE_PERSISTENT_EVENT \"Q3_POISON_DISABLED\"");
        // Fatal again, because a class might accept an empty block and still fail once there are
        // keys to read.
        ASSERT_NE(disabled, nullptr);
        // Together with the earlier check on the empty block, this shows that the key and not the
        // default decides the flag.
        EXPECT_TRUE(disabled->IsDisabledOnInit());
        // The event name is turned into a number while loading, and Q3_POISON_DISABLED must come
        // out as 2. The PERSISTENT_EVENT row of TAKE_DAMAGE expects 3 for Q3_HEAL_DISABLED in the
        // same way, so renumbering these events means changing the expected values in both places.
        EXPECT_EQ(disabled->GetDisablePersistentEvent(), 2);
    }
}
