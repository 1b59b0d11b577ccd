/*
 * Checks with GoogleTest how component definitions read their "*KEY value" blocks. A test gives
 * Make a component name and a parameter text, gets back an owning DefPtr that is null when the
 * load failed, casts it with As and compares what the getters return. Two tables cover the keys
 * that can be tested one by one; the separate tests take what a row cannot show, such as defaults
 * that follow other keys, lists, drop masks, resource handles, reloads and failing loads. The
 * fixture supplies the side manager, the scratch files and the log of resource requests that these
 * tests share.
 */
#include "game/actions/ComponentActionOnCollision.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentCustomization.h"
#include "game/components/ComponentOffScreenArrow.h"
#include "game/components/ComponentSpawnOnDeath.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/interaction/ComponentAmbush.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/components/interaction/ComponentPlayerSpawn.h"
#include "game/components/interaction/ComponentSpawnOnCreate.h"
#include "game/components/interaction/ComponentSpawner.h"
#include "game/components/interaction/ComponentTrail.h"
#include "game/components/interaction/ComponentUsableAltarGod.h"
#include "game/components/interaction/ComponentUsableAnim.h"
#include "game/components/interaction/ComponentUsableBuff.h"
#include "game/components/interaction/ComponentUsableDrop.h"
#include "game/components/interaction/ComponentUsableEvent.h"
#include "game/components/interaction/ComponentUsableWorldEvent.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/RuleNames.h"
#include "game/world/EntityEvent.h"
#include "game/world/WorldEvent.h"
#include "tests/game/components/DefKeyTable.h"
#include "tests/game/components/InteractionDefsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace DefsTest;

namespace {

using Life = CComponentLifeTimeDef;
using Destroy = CComponentSpawnOnDestroyDef;
using OnCreate = CComponentSpawnOnCreateDef;
using Trail = CComponentTrailDef;
using Spawner = CComponentSpawnerDef;
using UBuff = CComponentUsableBuffDef;
using UDrop = CComponentUsableDropDef;
using UWorld = CComponentUsableWorldEventDef;
using Compound = CComponentUsableCompoundDef;
using Door = CComponentDoorDef;
using PSpawn = CComponentPlayerSpawnDef;
using Collision = CComponentActionOnCollisionDef;
using AnimDef = CComponentAnimationDef;
using Buffs = CComponentBuffsDef;
using Arrow = CComponentOffScreenArrowDef;
using Custom = CComponentCustomizationDef;
using Ambush = CComponentAmbushDef;

// An ambush loads only with its enemy-group file.
constexpr const char* kWave = "*ENEMY_GROUP \"EnemyGroups/Test/Wave.def\"\n";

// A row holds the component, the key, a getter, the value expected without the key, the text
// written for it, the value expected then, and optionally more parameters the block needs to load
// at all. The first row says that a lifetime reads 1 by default and 3 after "*LIFE_TIME 3". The
// written value mostly differs from the default, since otherwise a key that is never read would
// pass; where both agree, the row shows that the text is not accepted or not looked at. Component
// and Channel4 take the index of the axis or colour channel as their last argument, so OFFSET_Y
// uses 1 and a colour's A uses 3.
const SNumberKey kNumberKeys[] = {
    // Life, spawning, doors and usables.
    {"LIFE_TIME", "LIFE_TIME", &Number<Life, &Life::GetLifeTime>, 1, "3", 3},
    {"LIFE_TIME", "SHRINK_TIME", &Number<Life, &Life::GetShrinkTime>, 0, "0.5", 0.5},
    {"LIFE_TIME", "PROXIMITY_RADIUS", &Number<Life, &Life::GetProximityRadius>, -1, "4", 4},
    {"LIFE_TIME", "PREDICT_DEATH_ON_CLIENT", &Number<Life, &Life::GetPredictDeathOnClient>, 0, "1", 1},
    {"LIFE_TIME", "PAUSED", &Number<Life, &Life::IsPaused>, 0, "1", 1},
    {"SPAWN_ON_DESTROY", "SPAWN_IN_ANGLES", &Number<Destroy, &Destroy::GetSpawnInAngles>, 0, "1", 1},
    {"SPAWN_ON_DESTROY", "IGNORE_DESTROY_NO_IMPACT", &Number<Destroy, &Destroy::GetIgnoreDestroyNoImpact>, 0, "1", 1},
    {"SPAWN_ON_DESTROY", "INHERIT_DAMAGE", &Number<Destroy, &Destroy::GetInheritDamage>, 0, "1", 1},
    {"SPAWN_ON_DEATH", "DAMAGE_FACTOR", &Number<Destroy, &Destroy::GetDamageFactor>, 1, "2", 2},
    {"SPAWN_ON_CREATE", "OFFSET_Y", &Component<OnCreate, &OnCreate::GetOffset, 1>, 0, "2", 2},
    {"SPAWN_ON_CREATE", "OFFSET2_Z", &Component<OnCreate, &OnCreate::GetOffset2, 2>, 0, "3", 3},
    {"SPAWN_ON_CREATE", "ATTACH_TO_OWNER", &Number<OnCreate, &OnCreate::GetAttachToOwner>, 0, "1", 1},
    {"SPAWN_ON_CREATE", "INHERIT_OWNER", &Number<OnCreate, &OnCreate::GetInheritOwner>, 1, "0", 0},
    {"SPAWN_ON_CREATE", "AMBUSH_BEHAVIOUR", &Number<OnCreate, &OnCreate::GetAmbushBehaviour>, 0, "1", 1},
    {"TRAIL", "SPACE", &Number<Trail, &Trail::GetSpace>, 1, "2.5", 2.5},
    {"AMBUSH", "MIN_MIN_STEPS", &Number<Ambush, &Ambush::GetMinMinSteps>, 2, "5", 5, kWave},
    {"AMBUSH", "MAX_MIN_STEPS", &Number<Ambush, &Ambush::GetMaxMinSteps>, 2, "6", 6, kWave},
    {"AMBUSH", "MIN_MAX_STEPS", &Number<Ambush, &Ambush::GetMinMaxSteps>, 3, "7", 7, kWave},
    // Raised to MIN_MAX_STEPS when it would lie below it.
    {"AMBUSH", "MAX_MAX_STEPS", &Number<Ambush, &Ambush::GetMaxMaxSteps>, 3, "9", 9, kWave},
    {"AMBUSH", "MIN_ENEMY_COUNT", &Number<Ambush, &Ambush::GetMinEnemyCount>, 8, "3", 3, kWave},
    {"AMBUSH", "MAX_ENEMY_COUNT", &Number<Ambush, &Ambush::GetMaxEnemyCount>, 8, "12", 12, kWave},
    {"AMBUSH", "WAVES", &Number<Ambush, &Ambush::GetWaves>, 1, "3", 3, kWave},
    {"AMBUSH", "WAVE_TIMER", &Number<Ambush, &Ambush::GetWaveTimer>, 5, "2.5", 2.5, kWave},
    {"AMBUSH", "ADDITIONAL_AS_ENEMY", &Number<Ambush, &Ambush::GetAdditionalAsEnemy>, 0, "1", 1, kWave},
    {"AMBUSH", "FORCE_SPECIAL_ENEMY", &Number<Ambush, &Ambush::GetForceSpecialEnemy>, 0, "1", 1, kWave},
    {"AMBUSH", "ENTITY_ACTIVATION_EVENT", &Number<Ambush, &Ambush::GetEntityActivationEvent>, ENTITY_EVENT_NONE,
     "\"SPAWN_AMBUSH\"", ENTITY_EVENT_SPAWN_AMBUSH, kWave},
    {"AMBUSH", "ENTITY_ACTIVATION_EVENT", &Number<Ambush, &Ambush::GetEntityActivationEvent>, ENTITY_EVENT_NONE,
     "\"UNKNOWN\"", ENTITY_EVENT_NONE, kWave},
    {"SPAWNER", "SPAWNTIME", &Number<Spawner, &Spawner::GetSpawnTime>, 0, "2", 2},
    {"SPAWNER", "RADIUS", &Number<Spawner, &Spawner::GetRadius>, 0, "3", 3},
    {"SPAWNER", "PICKUPSPAWNER", &Number<Spawner, &Spawner::IsPickupSpawner>, 0, "1", 1},
    {"SPAWNER", "START_IDLE", &Number<Spawner, &Spawner::GetStartIdle>, 0, "1", 1},
    {"SPAWNER", "LOOPSEQUENCE", &Number<Spawner, &Spawner::GetLoopSequence>, 0, "1", 1},
    {"SPAWNER", "MAX_SPAWNED_ENTITIES", &Number<Spawner, &Spawner::GetMaxSpawnedEntities>, 0, "6", 6},
    {"SPAWNER", "USER_CONTROLLED", &Number<Spawner, &Spawner::IsUserControlled>, 0, "1", 1},
    {"USABLE_BUFF", "VALUE", &Number<UBuff, &UBuff::GetValue>, 0, "2", 2},
    {"USABLE_BUFF", "TIME", &Number<UBuff, &UBuff::GetTime>, 10, "4", 4},
    {"USABLE_DROP", "MIN_DROPS", &Number<UDrop, &UDrop::GetMinDrops>, 1, "3", 3},
    // MAX_DROPS follows MIN_DROPS unless written.
    {"USABLE_DROP", "MIN_DROPS", &Number<UDrop, &UDrop::GetMaxDrops>, 1, "3", 3},
    {"USABLE_DROP", "MAX_DROPS", &Number<UDrop, &UDrop::GetMaxDrops>, 1, "5", 5},
    {"USABLE_DROP", "INITIAL_VEL_X", &Component<UDrop, &UDrop::GetInitialVelocity, 0>, 0, "1", 1},
    {"USABLE_DROP", "USE_OFFSET", &Number<UDrop, &UDrop::GetUseOffset>, 1, "0", 0},
    {"USABLE_COMPOUND", "CHARGES", &Number<Compound, &Compound::GetCharges>, 1, "-2", -2},
    {"USABLE_COMPOUND", "COOLDOWN", &Number<Compound, &Compound::GetCooldown>, 120, "30", 30},
    {"USABLE_COMPOUND", "UPDATE_FX_STATE", &Number<Compound, &Compound::GetUpdateFxState>, 0, "1", 1},
    {"USABLE_COMPOUND", "AUTO_USE", &Number<Compound, &Compound::GetAutoUse>, 1, "0", 0},
    {"USABLE_COMPOUND", "VISIBILITY_DISTANCE", &Number<Compound, &Compound::GetVisibilityDistance>, -1, "9", 9},
    {"USABLE_COMPOUND", "USE_TIME", &Number<Compound, &Compound::GetUseTime>, 0, "2", 2},
    {"USABLE_COMPOUND", "DISABLE_MINIMAP", &Number<Compound, &Compound::GetDisableMinimap>, 0, "1", 1},
    {"USABLE_COMPOUND", "SHOW_USABLE_GUI", &Number<Compound, &Compound::GetShowUsableGui>, 1, "0", 0},
    {"USABLE_COMPOUND", "USABLE_GUI_OFFSET", &Number<Compound, &Compound::GetUsableGuiOffset>, 0, "1.5", 1.5},
    {"USABLE_COMPOUND", "LOCKABLE", &Number<Compound, &Compound::IsLockable>, 0, "1", 1},
    {"USABLE_COMPOUND", "DISSOLVE_AFTER_USE", &Number<Compound, &Compound::GetDissolveAfterUse>, 0, "1", 1},
    {"USABLE_COMPOUND", "DISABE_PHYSIC_WHEN_NO_CHARGES", &Number<Compound, &Compound::GetDisablePhysicWhenNoCharges>, 0,
     "1", 1},
    {"USABLE_COMPOUND", "LOCK_PARTICLES_SCALE_Y", &Component<Compound, &Compound::GetLockParticlesScale, 1>, 1, "2", 2},
    {"USABLE_COMPOUND", "PLAYER_RADIUS", &Number<Compound, &Compound::GetPlayerRadius>, 5, "7", 7},
    {"USABLE_COMPOUND", "REQUIRE_ALL_PLAYERS", &Number<Compound, &Compound::GetRequireAllPlayers>, 0, "1", 1},
    {"USABLE_COMPOUND", "EVENT", &Number<Compound, &Compound::GetEvent>, ENTITY_EVENT_NONE, "\"BEING_DRAGGED\"", ENTITY_EVENT_BEING_DRAGGED},
    {"USABLE_COMPOUND", "WORLD_EVENT", &Number<Compound, &Compound::GetWorldEvent>, WORLD_EVENT_NONE,
     "\"ROOM_COMPLETE\"", WORLD_EVENT_ROOM_COMPLETE},
    {"USABLE_COMPOUND", "TEAM_TEST", &Number<Compound, &Compound::GetTeamTest>, 1, "\"OPPOSITE\"", 2},
    {"USABLE_COMPOUND", "TEAM_TEST", &Number<Compound, &Compound::GetTeamTest>, 1, "\"FRIENDS\"", 0},
    {"DOOR", "DOOR_TYPE", &Number<Door, &Door::GetDoorType>, 0, "\"EXIT_DUNGEON\"", 2},
    {"DOOR", "DOOR_TYPE", &Number<Door, &Door::GetDoorType>, 0, "\"NEW_STAGE\"", 1},
    {"DOOR", "DOOR_TYPE", &Number<Door, &Door::GetDoorType>, 0, "\"BACK\"", 4},
    {"DOOR", "AUTO_EXIT_DOOR", &Number<Door, &Door::IsAutoExitDoor>, 0, "1", 1},
    {"DOOR", "ENEMY_FREE_RADIUS", &Number<Door, &Door::GetEnemyFreeRadius>, 15, "8", 8},
    {"DOOR", "PLAYER_RADIUS", &Number<Door, &Door::GetPlayerRadius>, 5, "3", 3},
    {"DOOR", "CLOSED_BY_QUEST", &Number<Door, &Door::IsClosedByQuest>, 0, "1", 1},
    {"DOOR", "SHOW_LEVEL_STATS", &Number<Door, &Door::GetShowLevelStats>, 0, "1", 1},
    {"DOOR", "OPEN_PARTICLES_COLOR_R", &Channel4<Door, &Door::GetOpenParticlesColor, 0>, 0, "0.5", 0.5},
    {"DOOR", "OPEN_PARTICLES_COLOR_G", &Channel4<Door, &Door::GetOpenParticlesColor, 1>, 1, "0.5", 0.5},
    {"DOOR", "OPEN_PARTICLES_COLOR_A", &Channel4<Door, &Door::GetOpenParticlesColor, 3>, 1, "0.5", 0.5},
    {"DOOR", "CLOSED_PARTICLES_COLOR_R", &Channel4<Door, &Door::GetClosedParticlesColor, 0>, 1, "0.5", 0.5},
    {"DOOR", "CLOSED_PARTICLES_COLOR_B", &Channel4<Door, &Door::GetClosedParticlesColor, 2>, 0, "0.5", 0.5},
    {"DOOR", "WORLD_EVENT", &Number<Door, &Door::GetWorldEvent>, WORLD_EVENT_NONE, "\"ROOM_COMPLETE\"",
     WORLD_EVENT_ROOM_COMPLETE},
    {"PLAYERSPAWN", "TEAM", &Number<PSpawn, &PSpawn::GetTeam>, -1, "2", 2},
    // Characters, items, actions.
    {"ACTION_ON_COLLISION", "ENTITIES_ONLY", &Number<Collision, &Collision::GetEntitiesOnly>, 0, "1", 1},
    {"ACTION_ON_COLLISION", "DESTROY", &Number<Collision, &Collision::GetDestroy>, 0, "1", 1},
    {"ACTION_ON_COLLISION", "DESTROY_ON_LANDING", &Number<Collision, &Collision::GetDestroyOnLanding>, 0, "1", 1},
    {"ACTION_ON_COLLISION", "DESTROY_ON_OWNER", &Number<Collision, &Collision::GetDestroyOnOwner>, 0, "1", 1},
    {"ACTION_ON_COLLISION", "SPAWN_ONLY_IF_ENTITY", &Number<Collision, &Collision::GetSpawnOnlyIfEntity>, 0, "1", 1},
    {"ACTION_ON_COLLISION", "USE_OWNER_AS_SOURCE", &Number<Collision, &Collision::GetUseOwnerAsSource>, 0, "1", 1},
    {"ACTION_ON_COLLISION", "DESTROY_ON_LANDING_DELAY", &Number<Collision, &Collision::GetDestroyOnLandingDelay>, 0,
     "2", 2},
    {"ACTION_ON_COLLISION", "ACTION", &Number<Collision, &Collision::GetAction>, 0, "\"DROP_COIN\"", 4},
    {"ACTION_ON_COLLISION", "ACTION", &Number<Collision, &Collision::GetAction>, 0, "\"SELL_PICKUP\"", 3},
    {"ACTION_ON_COLLISION", "ACTION", &Number<Collision, &Collision::GetAction>, 0, "\"BUFF\"", 1},
    // A trailing blank makes no known action.
    {"ACTION_ON_COLLISION", "ACTION", &Number<Collision, &Collision::GetAction>, 0, "\"BUFF \"", 0},
    {"ACTION_ON_COLLISION", "INHERIT_DAMAGE", &Number<Collision, &Collision::GetInheritDamage>, 0, "1", 1},
    {"ACTION_ON_COLLISION", "DAMAGE_FACTOR", &Number<Collision, &Collision::GetDamageFactor>, 1, "3", 3},
    // Without ACTION WORLD_EVENT the key is not read.
    {"ACTION_ON_COLLISION", "WORLD_EVENT", &Number<Collision, &Collision::GetWorldEvent>, 0, "\"ROOM_COMPLETE\"", 0},
    {"ANIMATION", "MAX_IDLE_SPEED", &Number<AnimDef, &AnimDef::GetMaxIdleSpeed>, 0.75, "1", 1},
    {"ANIMATION", "IGNORE_SERVER_STATE", &Number<AnimDef, &AnimDef::GetIgnoreServerState>, 0, "1", 1},
    {"ANIMATION", "CHANGE_TO_NORMAL_ON_END", &Number<AnimDef, &AnimDef::GetChangeToNormalOnEnd>, 1, "0", 0},
    {"BUFFS", "NOTIFY_CLIENT_GUI", &Number<Buffs, &Buffs::GetNotifyClientGui>, 0, "1", 1},
    {"OFFSCREEN_ARROW", "ARROW_COLOR_G", &Channel4<Arrow, &Arrow::GetArrowColor, 1>, 1, "0.5", 0.5},
    {"OFFSCREEN_ARROW", "ICON_COLOR_A", &Channel4<Arrow, &Arrow::GetIconColor, 3>, 1, "0.25", 0.25},
    {"OFFSCREEN_ARROW", "ONLY_IF_QUEST_COMPLETE", &Number<Arrow, &Arrow::GetOnlyIfQuestComplete>, 0, "1", 1},
    {"OFFSCREEN_ARROW", "USE_TEAM_COLOR", &Number<Arrow, &Arrow::GetUseTeamColor>, 0, "1", 1},
    {"CUSTOMIZATION", "FORCE_TEXTURE1", &Number<Custom, &Custom::GetForceTexture1>, 0, "1", 1},
    {"CUSTOMIZATION", "FORCE_TEXTURE2", &Number<Custom, &Custom::GetForceTexture2>, 0, "1", 1},
    {"CUSTOMIZATION", "FORCE_ATTACH1", &Number<Custom, &Custom::GetForceAttach1>, 0, "1", 1},
    {"CUSTOMIZATION", "FORCE_ATTACH2", &Number<Custom, &Custom::GetForceAttach2>, 0, "1", 1},
};

// These rows carry the default text but no value to write. The getter has to return exactly this
// default when the key is absent, so changing a default path in a definition means changing it
// here as well. The AMBUSH rows add kWave for the same reason as in the number table: without an
// enemy group there would be no definition to ask.
const STextKey kTextKeys[] = {
    {"SPAWN_ON_DESTROY", "ARCHETYPE", &Text<Destroy, &Destroy::GetArchetype>, ""},
    {"SPAWN_ON_CREATE", "ARCHETYPE", &Text<OnCreate, &OnCreate::GetArchetype>, ""},
    {"SPAWN_ON_CREATE", "ARCHETYPE2", &Text<OnCreate, &OnCreate::GetArchetype2>, ""},
    {"SPAWN_ON_CREATE", "PARTICLE_SYSTEM", &Text<OnCreate, &OnCreate::GetParticleSystem>, ""},
    {"SPAWN_ON_CREATE", "SPAWN_ON_BONE", &Text<OnCreate, &OnCreate::GetSpawnOnBone>, ""},
    {"TRAIL", "ARCHETYPE", &Text<Trail, &Trail::GetArchetype>, ""},
    {"AMBUSH", "ADDITIONAL_SPAWN_ARCHETYPE", &Text<Ambush, &Ambush::GetAdditionalSpawnArchetype>, "", kWave},
    {"AMBUSH", "END_ARCHETYPE", &Text<Ambush, &Ambush::GetEndArchetype>, "", kWave},
    {"AMBUSH", "ATTACH_TO_ENEMIES_ARCHETYPE", &Text<Ambush, &Ambush::GetAttachToEnemiesArchetype>, "", kWave},
    {"SPAWNER", "ARCH", &Text<Spawner, &Spawner::GetArchetype>, ""},
    {"SPAWNER", "SPAWN_FX_ARCH", &Text<Spawner, &Spawner::GetSpawnFxArchetype>, ""},
    {"USABLE_ANIM", "USE_ANIM", &Text<CComponentUsableAnimDef, &CComponentUsableAnimDef::GetUseAnim>, ""},
    {"USABLE_ANIM", "READY_ANIM", &Text<CComponentUsableAnimDef, &CComponentUsableAnimDef::GetReadyAnim>, ""},
    {"USABLE_EVENT", "EVENT", &Text<CComponentUsableEventDef, &CComponentUsableEventDef::GetEvent>, ""},
    {"USABLE_ALTAR_GOD", "ON_MASK", &Text<CComponentUsableAltarGodDef, &CComponentUsableAltarGodDef::GetOnMask>, ""},
    {"USABLE_ALTAR_GOD", "OFF_MASK", &Text<CComponentUsableAltarGodDef, &CComponentUsableAltarGodDef::GetOffMask>, ""},
    {"USABLE_DROP", "ARCHETYPE", &Text<UDrop, &UDrop::GetArchetype>, ""},
    {"USABLE_COMPOUND", "SHOWGUIMSG", &Text<Compound, &Compound::GetShowGuiMessage>, ""},
    {"USABLE_COMPOUND", "SPECIAL_TEXTURE", &Text<Compound, &Compound::GetSpecialTexture>, ""},
    {"USABLE_COMPOUND", "LOCK_PARTICLES", &Text<Compound, &Compound::GetLockParticles>, "ParticleSystems/UsableLock.ps"},
    {"USABLE_COMPOUND", "LOCK_ARCHETYPE", &Text<Compound, &Compound::GetLockArchetype>, ""},
    {"USABLE_COMPOUND", "PLAY_SOUND_ON_USE", &Text<Compound, &Compound::GetPlaySoundOnUse>, ""},
    {"USABLE_COMPOUND", "PLAY_SOUND_ON_START_USE", &Text<Compound, &Compound::GetPlaySoundOnStartUse>, ""},
    {"USABLE_COMPOUND", "RADIUS_PARTICLES", &Text<Compound, &Compound::GetRadiusParticles>,
     "ParticleSystems/DoorRadius.ps"},
    {"DOOR", "DUNGEON_TEMPLATE", &Text<Door, &Door::GetDungeonTemplate>, ""},
    {"DOOR", "GUI_MESSAGE", &Text<Door, &Door::GetGuiMessage>, ""},
    {"DOOR", "OPEN_PARTICLES", &Text<Door, &Door::GetOpenParticles>, "ParticleSystems/Door.ps"},
    {"DOOR", "CLOSED_PARTICLES", &Text<Door, &Door::GetClosedParticles>, "ParticleSystems/DoorClosed.ps"},
    {"DOOR", "RADIUS_PARTICLES", &Text<Door, &Door::GetRadiusParticles>, "ParticleSystems/DoorRadius.ps"},
    {"DOOR", "ROGUE_LIKE_OPEN_PARTICLES", &Text<Door, &Door::GetRogueLikeOpenParticles>,
     "ParticleSystems/RogueLike/Door.ps"},
    {"DOOR", "ROGUE_LIKE_CLOSED_PARTICLES", &Text<Door, &Door::GetRogueLikeClosedParticles>,
     "ParticleSystems/RogueLike/DoorClosed.ps"},
    {"DOOR", "ROGUE_LIKE_RADIUS_PARTICLES", &Text<Door, &Door::GetRogueLikeRadiusParticles>,
     "ParticleSystems/RogueLike/DoorRadius.ps"},
    {"ACTION_ON_COLLISION", "SPAWN_ARCH", &Text<Collision, &Collision::GetSpawnArchetype>, ""},
    {"ACTION_ON_COLLISION", "SPAWN_ONDESTROY_SPECIFIC_ARCH",
     &Text<Collision, &Collision::GetSpawnOnDestroySpecificArchetype>, ""},
    {"ACTION_ON_COLLISION", "ENABLE_GOD", &Text<Collision, &Collision::GetEnableGod>, ""},
    {"ANIMATION", "ANIM_GRAPH", &Text<AnimDef, &AnimDef::GetAnimGraph>, ""},
    {"ANIMATION", "TAVORAK_ANIM_GRAPH", &Text<AnimDef, &AnimDef::GetTavorakAnimGraph>, ""},
    {"ANIMATION", "FORCED_ANIM", &Text<AnimDef, &AnimDef::GetForcedAnim>, ""},
    {"OFFSCREEN_ARROW", "ARROW_TEXTURE", &Text<Arrow, &Arrow::GetArrowTexture>, "Textures/GUI/OffScreenArrow.tex"},
    {"OFFSCREEN_ARROW", "ICON_TEXTURE", &Text<Arrow, &Arrow::GetIconTexture>, ""},
    {"CUSTOMIZATION", "BONE_WEAPON", &Text<Custom, &Custom::GetBoneWeapon>, "Default"},
};

// Views a definition as its concrete type. The caller must have checked the pointer for null and
// must name the type that belongs to the component string given to Make. The reference points into
// the object held by the DefPtr, so it stays usable across a second Load of that object but not
// after the DefPtr is gone.
template <typename T> const T& As(const DefPtr& def)
{
    // A static_cast does no check at run time, so a wrong T compiles as long as the classes are
    // related and then reads foreign memory instead of failing the test.
    return static_cast<const T&>(*def);
}

} // namespace

// Runs both tables against the real loader. A key whose default or effect depends on a combination
// of other keys needs a test of its own, because a row writes one key beside its fixed extra
// parameters.
TEST_F(InteractionDefs, KeysReadTheirDefaultsAndTheirValues)
{
    // The lambda hands the fixture's Make to the table check, which is not a member and could not
    // reach it otherwise. It captures this, so it may be used only while the test object lives,
    // which holds for the length of this call.
    ExpectKeyTable(kNumberKeys, kTextKeys,
                   [this](const char* component, const char* params) { return Make(component, params); });
}

// Loads each component from an empty block and looks at what the tables cannot express: lists,
// masks, shapes and handles. The ASSERT_NE before each group matters because As dereferences the
// pointer; an EXPECT there would let the test run on into a null definition.
TEST_F(InteractionDefs, EmptyBlocksGiveEmptyListsAndNoHandles)
{
    // The primary drop mask is left out here on purpose of clarity: for an empty block it is not 0
    // but 254, which the drop group test covers. Only the lists and the secondary mask start
    // empty.
    DefPtr destroy = Make("SPAWN_ON_DESTROY", "");
    ASSERT_NE(destroy, nullptr);
    EXPECT_TRUE(As<Destroy>(destroy).GetEntries().empty());
    EXPECT_TRUE(As<Destroy>(destroy).GetProbabilities().empty());
    EXPECT_EQ(As<Destroy>(destroy).GetSecondaryDropTypeMask(), 0u);

    DefPtr create = Make("SPAWN_ON_CREATE", "");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(As<OnCreate>(create).GetDropTypeMask(), 0u);
    // A handle of -1 stands for no resource held. Code that uses a handle has to test for it
    // before passing it on.
    EXPECT_EQ(As<OnCreate>(create).GetParticleSystemHandle(), -1);

    DefPtr spawner = Make("SPAWNER", "");
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(As<Spawner>(spawner).GetDropTypeMask(), 0u);
    EXPECT_TRUE(As<Spawner>(spawner).GetOffsets().empty());
    EXPECT_TRUE(As<Spawner>(spawner).GetSequence().empty());

    DefPtr buff = Make("USABLE_BUFF", "");
    ASSERT_NE(buff, nullptr);
    EXPECT_EQ(As<UBuff>(buff).GetBuffId(), -1);

    DefPtr drop = Make("USABLE_DROP", "");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(As<UDrop>(drop).GetDropTypeMask(), 0u);

    DefPtr compound = Make("USABLE_COMPOUND", "");
    ASSERT_NE(compound, nullptr);
    // Walking up to HANDLE_COUNT takes in handles added to the enum later. Some of the paths
    // behind them have non-empty defaults, such as the lock particles, and still read -1 here:
    // loading stores the path and does not yet take the resource.
    for (std::uint32_t i = 0; i < Compound::HANDLE_COUNT; ++i) {
        EXPECT_EQ(As<Compound>(compound).GetHandle(static_cast<Compound::EHandle>(i)), -1);
    }
    DefPtr door = Make("DOOR", "");
    ASSERT_NE(door, nullptr);
    // A door gets its box and both spheres even from an empty block, with the radii at their
    // defaults of 15 and 5. The usable compound differs, as it makes its sphere only on request.
    EXPECT_NE(As<Door>(door).GetBox(), nullptr);
    EXPECT_NE(As<Door>(door).GetEnemyFreeSphere(), nullptr);
    EXPECT_NE(As<Door>(door).GetPlayerSphere(), nullptr);
    for (std::uint32_t i = 0; i < Door::HANDLE_COUNT; ++i) {
        EXPECT_EQ(As<Door>(door).GetHandle(static_cast<Door::EHandle>(i)), -1);
    }

    DefPtr animation = Make("ANIMATION", "");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(As<AnimDef>(animation).GetAnimGraphId(), -1);
    EXPECT_EQ(As<AnimDef>(animation).GetTavorakAnimGraphId(), -1);
    EXPECT_TRUE(As<AnimDef>(animation).GetEventHandles().empty());
    // With no animation graph named there is no file that could have changed, so the query has to
    // answer false rather than fail on the missing graph.
    EXPECT_FALSE(animation->HasChangedOnDisk());

    DefPtr custom = Make("CUSTOMIZATION", "");
    ASSERT_NE(custom, nullptr);
    // The slots name "Default" as material and bone when the keys are absent, so a reader of these
    // names gets a usable word and not an empty one.
    EXPECT_EQ(As<Custom>(custom).GetTextureSlot1().material, "Default");
    EXPECT_EQ(As<Custom>(custom).GetTextureSlot2().material, "Default");
    EXPECT_EQ(As<Custom>(custom).GetAttachment1().bone, "Default");
    EXPECT_EQ(As<Custom>(custom).GetAttachment2().bone, "Default");
    // The texture list is empty, so index 0 is already outside it. The getter answers -1 instead
    // of reading past the list.
    EXPECT_EQ(As<Custom>(custom).GetTexture1(0), -1);

    DefPtr cast = Make("CAST", "");
    ASSERT_NE(cast, nullptr);
    EXPECT_TRUE(As<CComponentCastDef>(cast).GetSkills().empty());

    DefPtr arrow = Make("OFFSCREEN_ARROW", "");
    ASSERT_NE(arrow, nullptr);
    // ARROW_TEXTURE has a default path, yet the handle is -1 after loading, just like that of the
    // icon, which has no path by default.
    EXPECT_EQ(As<Arrow>(arrow).GetArrowTextureHandle(), -1);
    EXPECT_EQ(As<Arrow>(arrow).GetIconTextureHandle(), -1);
}

// A proximity radius pauses the lifetime by itself, whatever PAUSED says. The limit is a small
// tolerance above zero and not zero itself, so a radius that is only rounding noise does not stop
// the clock.
TEST_F(InteractionDefs, LifeTimeIsPausedByAProximityRadiusBeyondTheTolerance)
{
    struct SCase {
        const char* params;
        bool paused;
    };
    // The second case shows that an explicit PAUSED 0 loses against a radius of 2. The two tiny
    // radii enclose the tolerance: 0.000001 must still count as none and 0.0001 must already
    // count, so the limit may move between them but not beyond. The last case uses a negative
    // radius, where PAUSED 1 has to keep its effect.
    const SCase cases[] = {
        {"*PROXIMITY_RADIUS 2", true},
        {"*PROXIMITY_RADIUS 2 *PAUSED 0", true},
        {"*PROXIMITY_RADIUS 0.000001", false},
        {"*PROXIMITY_RADIUS 0.0001", true},
        {"*PROXIMITY_RADIUS 0", false},
        {"*PROXIMITY_RADIUS -3 *PAUSED 1", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        DefPtr def = Make("LIFE_TIME", c.params);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(As<Life>(def).IsPaused(), c.paused);
    }
}

// The drop mask has one bit for each drop type, and its default depends on which keys are present,
// not on what they contain. The cases separate a missing group from an empty one, because the two
// give opposite masks.
TEST_F(InteractionDefs, SpawnOnDestroyDropGroups)
{
    struct SCase {
        const char* name;
        const char* params;
        std::uint32_t mask;
        std::uint32_t secondary;
        // Holds the probabilities expected in the table, in any order. Types that drop without a
        // written PROBABILITY appear in the mask but not here.
        std::vector<std::pair<EDropType, float>> table;
    };
    // 254 is binary 11111110, so bits 1 to 7 are set and bit 0 is clear. This mask applies while
    // there is neither an ARCHETYPES list nor a DROP_GROUP; either of them, even an empty group,
    // starts from 0 instead. A secondary group counts only beside a primary one. In the case with
    // two GOLD entries, 0.2 is overwritten by 0.5, and the empty third entry adds the VOID bit
    // without a probability. In the last case the secondary entry's probability of 3 stays out of
    // the table.
    const SCase cases[] = {
        {"nothing named drops anything", "", 254, 0, {}},
        {"only ARCHETYPE drops anything", "*ARCHETYPE \"BONES\"", 254, 0, {}},
        {"an entry drops nothing by itself", "*ARCHETYPES { { *NAME \"BONES\" } }", 0, 0, {}},
        {"an empty group is a group", "*DROP_GROUP { }", 0, 0, {}},
        {"a second group alone is ignored", "*SECONDARY_DROP_GROUP { { *DROP_TYPE \"GOLD\" } }", 254, 0, {}},
        {"a later probability replaces an earlier",
         "*DROP_GROUP { { *DROP_TYPE \"GOLD\" *PROBABILITY 0.2 } { *DROP_TYPE \"GOLD\" *PROBABILITY 0.5 } { } }",
         (1u << DROP_TYPE_GOLD) | (1u << DROP_TYPE_VOID), 0, {{DROP_TYPE_GOLD, 0.5f}}},
        {"both groups", "*DROP_GROUP { { *DROP_TYPE \"WEAPON\" } } *SECONDARY_DROP_GROUP { { *DROP_TYPE \"MEDAL\" "
                        "*PROBABILITY 3 } }",
         1u << DROP_TYPE_WEAPON, 1u << DROP_TYPE_MEDAL, {}},
    };
    // Both components must treat drop groups alike, and both are read through the same definition
    // type. The component name goes into the trace, because the case name alone would not tell
    // which of the two failed.
    for (const char* component : {"SPAWN_ON_DESTROY", "SPAWN_ON_DEATH"}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(component) + ": " + c.name);
            DefPtr def = Make(component, c.params);
            ASSERT_NE(def, nullptr);
            const Destroy& read = As<Destroy>(def);
            EXPECT_EQ(read.GetDropTypeMask(), c.mask);
            EXPECT_EQ(read.GetSecondaryDropTypeMask(), c.secondary);
            // The size is compared first so that an unexpected extra entry fails. The loop below
            // looks up only the expected types and would miss it; with equal sizes and each
            // expected type found, the tables match.
            ASSERT_EQ(read.GetProbabilities().size(), c.table.size());
            for (const auto& [type, probability] : c.table) {
                const auto it = read.GetProbabilities().find(SProbDropType(type));
                // This has to be an ASSERT, since the next check dereferences the iterator and the
                // end iterator must not be dereferenced.
                ASSERT_NE(it, read.GetProbabilities().end());
                EXPECT_FLOAT_EQ(it->second, probability);
            }
        }
    }
}

// An empty pair of braces is an entry of its own and takes the defaults: no name, a count of 1 and
// a cool force of 1. It is not skipped, so an entry's index equals its place in the text.
TEST_F(InteractionDefs, SpawnOnDestroyEntriesKeepTheirOrderAndDefaults)
{
    DefPtr def = Make("SPAWN_ON_DESTROY",
                      "*ARCHETYPES { { *NAME \"A\" *NUM 3 *RANDOM_OFFSET 1 *SPAWN_COOL 1 *SPAWN_COOL_FORCE 2 } { } }");
    ASSERT_NE(def, nullptr);
    const auto& entries = As<Destroy>(def).GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[0].num, 3u);
    EXPECT_TRUE(entries[0].randomOffset);
    EXPECT_TRUE(entries[0].spawnCool);
    EXPECT_FLOAT_EQ(entries[0].spawnCoolForce, 2.0f);
    EXPECT_EQ(entries[1].name, "");
    EXPECT_EQ(entries[1].num, 1u);
    EXPECT_FALSE(entries[1].randomOffset);
    EXPECT_FALSE(entries[1].spawnCool);
    EXPECT_FLOAT_EQ(entries[1].spawnCoolForce, 1.0f);
}

// A count from the data is limited to 256 so that one mistyped number cannot ask for billions of
// spawns. The load still succeeds, and the cut is reported on stderr.
TEST_F(InteractionDefs, SpawnOnDestroyCountsAreCutToAFewHundredWithOneLine)
{
    // Capturing has to start before Make, because the message is printed during the load. The text
    // is fetched before the first ASSERT, so a failing check cannot leave the test while stderr is
    // still redirected.
    testing::internal::CaptureStderr();
    DefPtr def = Make("SPAWN_ON_DESTROY", "*ARCHETYPES { { *NAME \"A\" *NUM 4000000000 } { *NAME \"B\" *NUM 256 } }");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(def, nullptr);
    const auto& entries = As<Destroy>(def).GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    // 4000000000 fits into an unsigned 32-bit number, whose largest value is 4294967295, but not
    // into a signed one. The count therefore reaches the limit check as a huge value and not as a
    // negative one.
    EXPECT_EQ(entries[0].num, 256u);
    EXPECT_EQ(entries[1].num, 256u);
    // The second entry asks for exactly 256, which is allowed and must print nothing. One line for
    // two entries therefore shows that the limit itself is included.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // The message names the archetype, the written number and the number used, which lets a data
    // author find the entry. The wording is compared literally, so changing it in the loader means
    // changing it here.
    EXPECT_NE(printed.find("spawns of \"A\" NUM 4000000000 is more than 256; using 256"), std::string::npos) << printed;
}

// An upper bound that is not written takes its default from a value read earlier, and after the
// reads each upper bound is raised to its own lower bound. Both steps are needed for the results
// below, and their order shows in one of them.
TEST_F(InteractionDefs, AmbushRangesFollowTheValuesReadBeforeThemAndNeverEndBelowTheirStart)
{
    struct SCase {
        const char* params;
        std::uint32_t minMinSteps, maxMinSteps, minMaxSteps, maxMaxSteps, minEnemies, maxEnemies;
    };
    // With MIN_MIN_STEPS 4, MAX_MIN_STEPS follows to 4 and MAX_MAX_STEPS follows that to 4, while
    // MIN_MAX_STEPS stays 3. With MIN_MIN_STEPS 4 and MAX_MIN_STEPS 1, MAX_MAX_STEPS takes the
    // written 1 and is then raised to 3, while MAX_MIN_STEPS is raised to 4. Raising MAX_MIN_STEPS
    // before MAX_MAX_STEPS is read would give 4 there instead of 3. The enemy counts work the same
    // way: a maximum of 3 below the default minimum of 8 ends as 8.
    const SCase cases[] = {
        {"", 2, 2, 3, 3, 8, 8},
        {"*MIN_MIN_STEPS 4", 4, 4, 3, 4, 8, 8},
        {"*MAX_MIN_STEPS 6", 2, 6, 3, 6, 8, 8},
        // The last step bound follows MAX_MIN_STEPS, never MIN_MAX_STEPS,
        // but an upper end below its lower end is raised to it.
        {"*MIN_MAX_STEPS 9", 2, 2, 9, 9, 8, 8},
        {"*MIN_MIN_STEPS 4 *MAX_MAX_STEPS 1", 4, 4, 3, 3, 8, 8},
        {"*MIN_MIN_STEPS 4 *MAX_MIN_STEPS 1", 4, 4, 3, 3, 8, 8},
        {"*MIN_ENEMY_COUNT 5", 2, 2, 3, 3, 5, 5},
        {"*MAX_ENEMY_COUNT 3", 2, 2, 3, 3, 8, 8},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        // The group line goes in front of each case, since otherwise the load would fail before
        // any range could be compared.
        DefPtr def = Make("AMBUSH", (std::string(kWave) + c.params).c_str());
        ASSERT_NE(def, nullptr);
        const Ambush& read = As<Ambush>(def);
        EXPECT_EQ(read.GetMinMinSteps(), c.minMinSteps);
        EXPECT_EQ(read.GetMaxMinSteps(), c.maxMinSteps);
        EXPECT_EQ(read.GetMinMaxSteps(), c.minMaxSteps);
        EXPECT_EQ(read.GetMaxMaxSteps(), c.maxMaxSteps);
        EXPECT_EQ(read.GetMinEnemyCount(), c.minEnemies);
        EXPECT_EQ(read.GetMaxEnemyCount(), c.maxEnemies);
    }
}

// Follows the enemy group table through the life of a definition: absent before Load, filled from
// the named file, replaced by a second Load. ENEMY_GROUP is required, so the ranges alone do not
// make an ambush.
TEST_F(InteractionDefs, AmbushOwnsTheEnemyGroupTableOfItsFile)
{
    // Before any Load there is no table and the ranges hold their defaults.
    CComponentAmbushDef fresh(&side);
    EXPECT_EQ(fresh.GetEnemyGroupTable(), nullptr);
    // The value is 2 here, although a loaded ambush with no step keys reads 3. Raising the upper
    // bound to MIN_MAX_STEPS is part of Load, so a fresh object can still have its upper end below
    // its lower end.
    EXPECT_EQ(fresh.GetMaxMaxSteps(), 2u);
    EXPECT_EQ(fresh.GetEntityActivationEvent(), ENTITY_EVENT_NONE);

    DefPtr def = Make("AMBUSH", kWave);
    ASSERT_NE(def, nullptr);
    const Ambush& read = As<Ambush>(def);
    EXPECT_EQ(read.GetEnemyGroup(), "EnemyGroups/Test/Wave.def");
    // The table belongs to the definition. This pointer must not be used after the reload further
    // down, which puts a new table in its place; the checks there ask the getter again.
    const CEnemyGroupTable* table = read.GetEnemyGroupTable();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsLoaded());
    std::vector<std::uint32_t> sizes;
    for (const auto& [size, choices] : table->GetBuckets())
        sizes.push_back(size);
    // The sizes are collected in the order of iteration and compared as a list, so the buckets
    // must come in ascending order as well as be complete. These figures describe Wave.def and
    // have to change together with it.
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{1, 3, 4}));
    ASSERT_EQ(table->GetBuckets().at(1).size(), 2u);
    EXPECT_FLOAT_EQ(table->GetBuckets().at(1)[0].probability, 0.25f);
    EXPECT_FLOAT_EQ(table->GetBuckets().at(1)[1].probability, 1.0f);

    // A file without groups is a table without buckets; a missing file or
    // none at all fails the definition.
    scratch.Write("data/DataCommon/EnemyGroups/Test/None.def", "// No group yet.\n");
    struct SCase {
        const char* params;
        bool loads;
    };
    // A file that exists but defines no group is valid data, whereas a name that cannot be opened
    // is an error. The case with only MIN_MIN_STEPS shows that other valid keys do not make up for
    // a missing group.
    const SCase cases[] = {
        {"*ENEMY_GROUP \"EnemyGroups/Test/None.def\"", true},
        {"*ENEMY_GROUP \"EnemyGroups/Test/Missing.def\"", false},
        {"*ENEMY_GROUP \"\"", false},
        {"*MIN_MIN_STEPS 4", false},
        {"", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        DefPtr other = Make("AMBUSH", c.params);
        EXPECT_EQ(other != nullptr, c.loads);
        // Half of the purpose of these cases is to give null, so the table may be asked for only
        // when a definition came back.
        if (other) {
            ASSERT_NE(As<Ambush>(other).GetEnemyGroupTable(), nullptr);
            EXPECT_TRUE(As<Ambush>(other).GetEnemyGroupTable()->GetBuckets().empty());
        }
    }

    // A second Load starts from a new table: nothing of the first is left.
    ASSERT_TRUE(def->Load(ComponentTest::ParseBlock("*ENEMY_GROUP \"EnemyGroups/Test/None.def\""), "HOLDER"));
    // The reference read still names the same object after the reload, so this getter returns the
    // new table. The first file gave three buckets; any of them left over would show up in the
    // next check.
    ASSERT_NE(read.GetEnemyGroupTable(), nullptr);
    EXPECT_TRUE(read.GetEnemyGroupTable()->GetBuckets().empty());
    EXPECT_FALSE(def->Load(ComponentTest::ParseBlock("*ENEMY_GROUP \"EnemyGroups/Test/Missing.def\""), "HOLDER"));
    // A failed Load also takes away the loaded state that the earlier success had set. A caller
    // that reloads must look at the result, as the definition does not fall back to its previous
    // data.
    EXPECT_FALSE(def->IsLoaded());
}

// SPAWN_ON_CREATE and SPAWNER keep just a mask of drop types. A PROBABILITY in their groups does
// no harm and has no effect, and an empty entry still sets the bit of its default type, which
// differs between the lists.
TEST_F(InteractionDefs, MaskOnlyDropGroupsIgnoreProbabilities)
{
    DefPtr create = Make("SPAWN_ON_CREATE", "*DROP_GROUP { { *DROP_TYPE \"GOLD\" *PROBABILITY 0.5 } { } }");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(As<OnCreate>(create).GetDropTypeMask(), (1u << DROP_TYPE_GOLD) | (1u << DROP_TYPE_VOID));

    // The spawner's drop group entry defaults to NULL; its sequence's DROP to
    // VOID, and every DROP joins the mask.
    DefPtr spawner = Make("SPAWNER", "*DROP_GROUP { { } { *DROP_TYPE \"TRASH\" } }\n"
                                     "*SEQUENCE { { *ARCH \"BAT\" *DROP \"MEDAL\" *NEXT 1 *SPAWN_IF_ALIVE 1 } { } }\n"
                                     "*OFFSETS { { *OFFSET_X 1 *OFFSET_Z -2 } { *OFFSET_Y 3 } }");
    ASSERT_NE(spawner, nullptr);
    const Spawner& read = As<Spawner>(spawner);
    // Two bits come from the group, NULL from its empty entry and TRASH from the named one. The
    // other two come from the sequence, MEDAL from its first step and VOID from the second, which
    // names no DROP. A reader of this mask therefore cannot tell a group entry from a sequence
    // step.
    EXPECT_EQ(read.GetDropTypeMask(), (1u << DROP_TYPE_NULL) | (1u << DROP_TYPE_TRASH) | (1u << DROP_TYPE_MEDAL) |
                                          (1u << DROP_TYPE_VOID));
    ASSERT_EQ(read.GetSequence().size(), 2u);
    EXPECT_EQ(read.GetSequence()[0].archetype, "BAT");
    // A step stores the shifted bit and not the number of the type, so it can be tested against
    // the mask directly; shifting it again would be a mistake.
    EXPECT_EQ(read.GetSequence()[0].dropBit, 1u << DROP_TYPE_MEDAL);
    EXPECT_FLOAT_EQ(read.GetSequence()[0].next, 1.0f);
    EXPECT_TRUE(read.GetSequence()[0].spawnIfAlive);
    EXPECT_EQ(read.GetSequence()[1].archetype, "");
    EXPECT_EQ(read.GetSequence()[1].dropBit, 1u << DROP_TYPE_VOID);
    // NEXT defaults to 3 and not to 0, so a step without it does not follow at once.
    EXPECT_FLOAT_EQ(read.GetSequence()[1].next, 3.0f);
    EXPECT_FALSE(read.GetSequence()[1].spawnIfAlive);
    ASSERT_EQ(read.GetOffsets().size(), 2u);
    EXPECT_FLOAT_EQ(read.GetOffsets()[0].x, 1.0f);
    EXPECT_FLOAT_EQ(read.GetOffsets()[0].z, -2.0f);
    // Axes that an entry does not name are 0, and the two entries do not influence each other: the
    // X of 1 from the first must not appear in the second.
    EXPECT_FLOAT_EQ(read.GetOffsets()[1].y, 3.0f);
    EXPECT_FLOAT_EQ(read.GetOffsets()[1].x, 0.0f);
}

// The sphere serves the test for all players, so PLAYER_RADIUS alone makes none. This keeps
// compounds that do not need it free of any demand for a physics world.
TEST_F(InteractionDefs, UsableCompoundMakesItsSphereOnlyForAllPlayers)
{
    struct SCase {
        const char* params;
        bool sphere;
    };
    // The third case writes no radius and still expects a sphere, made from the default radius of
    // 5. It also shows that a list of sub-components does not get in the way.
    const SCase cases[] = {
        {"*PLAYER_RADIUS 8", false},
        {"*REQUIRE_ALL_PLAYERS 1 *PLAYER_RADIUS 8", true},
        {"*REQUIRE_ALL_PLAYERS 1 *SUB_COMPONENTS { { *COMPONENT \"USABLE_ANIM\" } }", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        DefPtr def = Make("USABLE_COMPOUND", c.params);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(As<Compound>(def).GetPlayerSphere() != nullptr, c.sphere);
    }
    // Without a physics world the sphere cannot be made, and the load fails.
    CRecordingSideManager bare(&meta, nullptr);
    // The block is built and parsed by hand because Make takes no side manager as an argument, and
    // this check needs the one without physics.
    const auto block = ComponentTest::ParseBlock(ComponentBlock("USABLE_COMPOUND", "*REQUIRE_ALL_PLAYERS 1"));
    // CreateComponentDef returns a raw pointer that the caller owns. Wrapping it in a DefPtr at
    // once frees the object should the load succeed against expectation.
    EXPECT_EQ(DefPtr(CreateComponentDef(&bare, block, "HOLDER")), nullptr);
    const auto plain = ComponentTest::ParseBlock(ComponentBlock("USABLE_COMPOUND", "*PLAYER_RADIUS 8"));
    // The same side loads this compound, which shows that the failure above comes from the sphere
    // and not from the missing physics world as such.
    EXPECT_NE(DefPtr(CreateComponentDef(&bare, plain, "HOLDER")), nullptr);
    // A failing sub-definition fails the compound before its own keys.
    EXPECT_EQ(Make("USABLE_COMPOUND", "*SUB_COMPONENTS { { *COMPONENT \"USABLE_WORLD_EVENT\" } }"), nullptr);
}

// A required key that is missing fails the load, but an unknown name as its value does not. The
// difference matters to data authors, since a misspelt event name produces a component that loads
// and carries no event.
TEST_F(InteractionDefs, InvalidDataFailsTheLoad)
{
    struct SCase {
        const char* component;
        const char* params;
        bool loads;
    };
    // The two BUFF cases differ in the BUFF block: without it nothing is looked up and the load
    // succeeds, with it the result of that lookup decides. WORLD_EVENT as an action needs its key,
    // whereas other actions leave the key unread, as the number table shows.
    const SCase cases[] = {
        {"USABLE_WORLD_EVENT", "", false},
        {"USABLE_WORLD_EVENT", "*EVENT \"NOT_AN_EVENT\"", true},
        {"ACTION_ON_COLLISION", "*ACTION \"WORLD_EVENT\"", false},
        {"ACTION_ON_COLLISION", "*ACTION \"WORLD_EVENT\" *WORLD_EVENT \"ROOM_COMPLETE\"", true},
        {"ACTION_ON_COLLISION", "*ACTION \"BUFF\"", true},
        // The BUFF block's result: this side has no game info to look buffs up.
        {"ACTION_ON_COLLISION", "*ACTION \"BUFF\" *BUFF { { *NAME \"HASTE\" } }", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.params);
        EXPECT_EQ(Make(c.component, c.params) != nullptr, c.loads);
    }
    // What the required keys read as when they are there.
    DefPtr usable = Make("USABLE_WORLD_EVENT", "*EVENT \"ROOM_COMPLETE\"");
    ASSERT_NE(usable, nullptr);
    EXPECT_EQ(As<UWorld>(usable).GetEvent(), WORLD_EVENT_ROOM_COMPLETE);
    DefPtr unknown = Make("USABLE_WORLD_EVENT", "*EVENT \"NOT_AN_EVENT\"");
    ASSERT_NE(unknown, nullptr);
    // An unknown event name reads as 0, so code that uses the event has to expect that value from
    // a definition that loaded without error.
    EXPECT_EQ(As<UWorld>(unknown).GetEvent(), 0);
    DefPtr collision = Make("ACTION_ON_COLLISION", "*ACTION \"WORLD_EVENT\" *WORLD_EVENT \"ROOM_COMPLETE\"");
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(As<Collision>(collision).GetWorldEvent(), WORLD_EVENT_ROOM_COMPLETE);
    EXPECT_EQ(As<Collision>(collision).GetAction(), Collision::ACTION_WORLD_EVENT);
}

// Entries with no skill name are dropped and the others move up. ICE is written as the fourth
// entry and ends at index 1, so an index into this list is not the position in the text.
TEST_F(InteractionDefs, CastKeepsTheNamedSkillsInOrder)
{
    DefPtr def = Make("CAST", "*SKILLS { { *NAME \"FIRE\" } { *NAME \"\" } { } { *NAME \"ICE\" } }");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(As<CComponentCastDef>(def).GetSkills(), (std::vector<std::string>{"FIRE", "ICE"}));
    // A second load starts from nothing.
    ASSERT_TRUE(def->Load(ComponentTest::ParseBlock("*SKILLS { { *NAME \"WIND\" } }"), "HOLDER"));
    // Load replaces the list. If it appended instead, FIRE and ICE would still stand before WIND
    // after a reload.
    EXPECT_EQ(As<CComponentCastDef>(def).GetSkills(), (std::vector<std::string>{"WIND"}));
}

// A choice is referred to by its index, so entries keep their places even when they are empty or
// lack a part. Dropping an empty one, as the skill list does, would shift the choices after it.
TEST_F(InteractionDefs, CustomizationChoicesKeepTheirIndices)
{
    DefPtr def = Make("CUSTOMIZATION", "*MATERIAL_TEXTURE1 \"Skin\"\n"
                                       "*TEXTURES1 { { *TEXTURE \"a.tex\" *EMISSIVE \"a_e.tex\" } { *TEXTURE \"b.tex\" } }\n"
                                       "*TEXTURES2 { { *TEXTURE \"c.tex\" } }\n"
                                       "*BONE_ATTACHABLE1 \"Head\" *ATTACHABLES1 { { *MODEL \"hat.mdl\" } }\n"
                                       "*ATTACHABLES2 { { *MODEL \"cape.mdl\" } { } }");
    ASSERT_NE(def, nullptr);
    const Custom& read = As<Custom>(def);
    EXPECT_EQ(read.GetTextureSlot1().material, "Skin");
    EXPECT_EQ(read.GetTextureSlot1().textures, (std::vector<std::string>{"a.tex", "b.tex"}));
    // The second texture has no EMISSIVE and leaves an empty string in its place. Both lists thus
    // have the same length, and one index finds the texture and the map that belongs to it.
    EXPECT_EQ(read.GetTextureSlot1().emissives, (std::vector<std::string>{"a_e.tex", ""}));
    EXPECT_EQ(read.GetTextureSlot2().textures, (std::vector<std::string>{"c.tex"}));
    EXPECT_EQ(read.GetTextureSlot2().emissives, (std::vector<std::string>{""}));
    EXPECT_EQ(read.GetAttachment1().bone, "Head");
    EXPECT_EQ(read.GetAttachment1().models, (std::vector<std::string>{"hat.mdl"}));
    // The empty entry stays as a choice without a model at index 1.
    EXPECT_EQ(read.GetAttachment2().models, (std::vector<std::string>{"cape.mdl", ""}));

    // Handles exist only between AcquireCounted and ReleaseCounted; loading by itself fills in
    // just the names. The result is asserted, since the handle checks would mean nothing after a
    // failed acquire.
    ASSERT_TRUE(def->AcquireCounted());
    // Handles by index: the texture and its emissive map line up; a choice
    // without EMISSIVE has none; outside the lists -1.
    EXPECT_NE(read.GetTexture1(0), -1);
    EXPECT_NE(read.GetEmissive1(0), -1);
    EXPECT_NE(read.GetTexture1(1), -1);
    EXPECT_EQ(read.GetEmissive1(1), -1);
    // Index 2 is the first one past a list of two, the place where a bounds check that is off by
    // one would show.
    EXPECT_EQ(read.GetTexture1(2), -1);
    EXPECT_NE(read.GetTexture2(0), -1);
    EXPECT_EQ(read.GetEmissive2(0), -1);
    EXPECT_EQ(read.GetTexture2(1), -1);
    EXPECT_NE(read.GetAttachable1(0), -1);
    EXPECT_EQ(read.GetAttachable1(1), -1);
    // This is the largest 32-bit index, the value that -1 becomes when converted to unsigned. A
    // bounds check that adds 1 to the index first would wrap to 0 and let it through, so the index
    // has to be compared with the size as it is.
    EXPECT_EQ(read.GetAttachable1(0xFFFFFFFFu), -1);
    // Balances the acquire above. Afterwards the getters must answer -1 again and not return
    // handles that have been given back.
    def->ReleaseCounted();
    EXPECT_EQ(read.GetTexture1(0), -1);
    EXPECT_EQ(read.GetAttachable1(0), -1);
}

// Reads a nested block from the dialogs down to single lines, actions and requirements, with an
// empty entry beside a filled one on several levels to show the defaults. Lookups through FindStep
// use positions counted from 0.
TEST_F(InteractionDefs, DialogsStepsLinesActionsAndRequirements)
{
    DefPtr empty = Make("DIALOG", "");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(As<CComponentDialogDef>(empty).GetDialogs().empty());
    // The layout handle is valid straight after loading, unlike the handles of doors, arrows or
    // customizations, which wait for an acquire. It is there even when the block contains no
    // dialog.
    EXPECT_NE(As<CComponentDialogDef>(empty).GetLayoutHandle(), -1);
    EXPECT_EQ(As<CComponentDialogDef>(empty).FindStep(0, 0), nullptr);

    // The first dialog has one full step and one empty step, and the second dialog is empty
    // altogether. DANCE is no known action type and stands there to show what happens to such an
    // entry.
    DefPtr def = Make("DIALOG", "*DIALOG {\n"
                                "  { *TAG \"intro\" *LEVEL 2 *IDLE_AFTER_DIALOG 1 *STEP {\n"
                                "    { *REQUIRE_CONFIRMATION 1\n"
                                "      *START_CONVERSATION { { *CHARACTER \"Sage\" *TEXT \"HELLO\" *CAMERA_SHAKE 1 *VOX \"v1\" } }\n"
                                "      *IDLE_CONVERSATION { { } }\n"
                                "      *ACTIONS { { *TYPE \"OBJECT\" *PARAM \"AMULET\" *TIME 2 *NPARAM 3 *PERCENT 1\n"
                                "                   *REQ_NUM_PLAYERS 2 *SET_PLAYER_OWNER 1 *OFFSET_Y 1 *SPAWNFX 1 }\n"
                                "                 { *TYPE \"DANCE\" } }\n"
                                "      *END_REQUIREMENT { { *TYPE \"GOLD\" *NPARAM 50 } }\n"
                                "      *EXECUTE_REQUIREMENT { { *TYPE \"OBJECT\" *PARAM \"KEY\" } { } } }\n"
                                "    { } } }\n"
                                "  { } }");
    ASSERT_NE(def, nullptr);
    const auto& dialog = As<CComponentDialogDef>(def);
    ASSERT_EQ(dialog.GetDialogs().size(), 2u);
    const SDialog& first = dialog.GetDialogs()[0];
    // The number is not written in the data; it is the position of the dialog in the list, so
    // inserting a dialog in front renumbers those after it.
    EXPECT_EQ(first.number, 0u);
    EXPECT_EQ(first.tag, "intro");
    EXPECT_EQ(first.level, 2u);
    EXPECT_TRUE(first.idleAfterDialog);
    ASSERT_EQ(first.steps.size(), 2u);
    const SDialog& second = dialog.GetDialogs()[1];
    EXPECT_EQ(second.number, 1u);
    EXPECT_EQ(second.tag, "");
    EXPECT_EQ(second.level, 0u);
    EXPECT_FALSE(second.idleAfterDialog);
    EXPECT_TRUE(second.steps.empty());

    const SDialogStep* step = dialog.FindStep(0, 0);
    ASSERT_NE(step, nullptr);
    // FindStep returns a pointer into the definition's own list and not a copy. The pointer is
    // therefore good only as long as the definition lives and keeps its dialogs.
    EXPECT_EQ(step, &first.steps[0]);
    EXPECT_TRUE(step->requireConfirmation);
    ASSERT_EQ(step->startLines.size(), 1u);
    EXPECT_EQ(step->startLines[0].character, "Sage");
    EXPECT_EQ(step->startLines[0].text, "HELLO");
    EXPECT_TRUE(step->startLines[0].cameraShake);
    EXPECT_EQ(step->startLines[0].vox, "v1");
    ASSERT_EQ(step->idleLines.size(), 1u);
    EXPECT_EQ(step->idleLines[0].text, "");
    EXPECT_FALSE(step->idleLines[0].cameraShake);
    ASSERT_EQ(step->actions.size(), 2u);
    const SDialogAction& object = step->actions[0];
    EXPECT_EQ(object.type, DIALOG_ACTION_OBJECT);
    EXPECT_EQ(object.param, "AMULET");
    EXPECT_FLOAT_EQ(object.time, 2.0f);
    // An action's nparam is a floating-point number, while the field of the same name in a
    // requirement, compared further down, is an unsigned count.
    EXPECT_FLOAT_EQ(object.nparam, 3.0f);
    EXPECT_TRUE(object.percent);
    EXPECT_EQ(object.reqNumPlayers, 2u);
    EXPECT_TRUE(object.setPlayerOwner);
    EXPECT_FLOAT_EQ(object.offset.y, 1.0f);
    EXPECT_TRUE(object.spawnFx);
    // The unknown type becomes NONE and the entry stays in the list, so the load does not fail and
    // later actions keep their index. Code that runs actions has to accept NONE.
    EXPECT_EQ(step->actions[1].type, DIALOG_ACTION_NONE);
    EXPECT_FALSE(step->actions[1].percent);
    ASSERT_EQ(step->endRequirements.size(), 1u);
    EXPECT_EQ(step->endRequirements[0].type, DIALOG_REQUIREMENT_GOLD);
    EXPECT_EQ(step->endRequirements[0].nparam, 50u);
    ASSERT_EQ(step->executeRequirements.size(), 2u);
    EXPECT_EQ(step->executeRequirements[0].type, DIALOG_REQUIREMENT_OBJECT);
    EXPECT_EQ(step->executeRequirements[0].param, "KEY");
    // A requirement without a type is kept as NONE in the same way, and the list has two entries
    // although only one demands something.
    EXPECT_EQ(step->executeRequirements[1].type, DIALOG_REQUIREMENT_NONE);

    const SDialogStep* next = dialog.FindStep(0, 1);
    ASSERT_NE(next, nullptr);
    // An empty step still counts and has its own number, so a dialog can be walked by raising the
    // step index until FindStep returns null.
    EXPECT_EQ(next->number, 1u);
    EXPECT_FALSE(next->requireConfirmation);
    EXPECT_TRUE(next->actions.empty());
    // Three ways to miss: a step past the last one of dialog 0, a step in dialog 1 that has none,
    // and a dialog that does not exist. Each gives null, so a caller needs just one check.
    EXPECT_EQ(dialog.FindStep(0, 2), nullptr);
    EXPECT_EQ(dialog.FindStep(1, 0), nullptr);
    EXPECT_EQ(dialog.FindStep(2, 0), nullptr);
}

// The layout is tied to the definition: asked for while loading and released when the definition
// is destroyed. The inner scope ends the DefPtr's life at a known point, so the release can be
// looked up in the log afterwards.
TEST_F(InteractionDefs, DialogLayoutComesThroughTheSidesManager)
{
    // The layout is asked of this side's GUI manager, once, and given back
    // with the definition.
    {
        DefPtr def = Make("DIALOG", "");
        ASSERT_NE(def, nullptr);
        // The whole log is compared, so a second request for the layout, or a request for anything
        // else, would fail here.
        EXPECT_EQ(Log(), (std::vector<std::string>{"gui:GUI/AltarDialog.gui"}));
    }
    EXPECT_EQ(Log().back(), "-gui:10");
    // Without it the definition fails, with or without dialogs.
    meta.log.failing = {"GUI/AltarDialog.gui"};
    // The layout is needed whether or not the block contains dialogs, so both forms have to fail
    // once the manager cannot supply it.
    EXPECT_EQ(Make("DIALOG", ""), nullptr);
    EXPECT_EQ(Make("DIALOG", "*DIALOG { { *TAG \"a\" } }"), nullptr);
}
