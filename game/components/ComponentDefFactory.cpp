/*
 * Turns one component block into a loaded definition through a table of constructor functions
 * indexed by type id. CreateComponentDef reads the COMPONENT name, converts it to an id, looks up
 * the constructor, builds an unloaded definition and hands it the PARAMS child; an empty slot
 * sends the whole block to the manager's fallback instead. The table is built on first use and
 * shared by the getter, the setter and the creator. Nothing here locks it, so replacements have to
 * be finished before other threads create definitions.
 */
#include "game/components/ComponentDefFactory.h"

#include "game/actions/ComponentActionIfPersistentEvent.h"
#include "game/actions/ComponentActionOnCollision.h"
#include "game/actions/ComponentActionOnEvent.h"
#include "game/actions/ComponentActionTree.h"
#include "game/actions/ComponentBehaviourTree.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentAudio.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentBrainCompound.h"
#include "game/components/ComponentCustomization.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentLevel.h"
#include "game/components/ComponentLevelStats.h"
#include "game/components/ComponentOffScreenArrow.h"
#include "game/components/ComponentSpawnOnDeath.h"
#include "game/components/ComponentSpawnOnDestroy.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/ComponentUsable.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/combat/ComponentAccelerator.h"
#include "game/components/combat/ComponentAttack.h"
#include "game/components/combat/ComponentAttackEnemy.h"
#include "game/components/combat/ComponentBrainCannon.h"
#include "game/components/combat/ComponentBrainCircle.h"
#include "game/components/combat/ComponentBrainFlag.h"
#include "game/components/combat/ComponentBrainKOHToken.h"
#include "game/components/combat/ComponentBrainLaserTower.h"
#include "game/components/combat/ComponentBrainPlayer.h"
#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "game/components/combat/ComponentBrainSpikes.h"
#include "game/components/combat/ComponentBrainSpikesBlock.h"
#include "game/components/combat/ComponentBrainTotemSlow.h"
#include "game/components/combat/ComponentBumper.h"
#include "game/components/combat/ComponentChaseEnemy.h"
#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentDamageRay.h"
#include "game/components/combat/ComponentEffectArea.h"
#include "game/components/combat/ComponentElectricFence.h"
#include "game/components/combat/ComponentEnergyBall.h"
#include "game/components/combat/ComponentFollower.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/combat/ComponentIdle.h"
#include "game/components/combat/ComponentIncreasingArea.h"
#include "game/components/combat/ComponentInvulnerableAura.h"
#include "game/components/combat/ComponentLagComp.h"
#include "game/components/combat/ComponentMagnet.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentOrbit.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentRay.h"
#include "game/components/combat/ComponentShockwave.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentShootBoomerang.h"
#include "game/components/combat/ComponentShootEnemy.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/combat/ComponentShootSeek.h"
#include "game/components/combat/ComponentSnake.h"
#include "game/components/combat/ComponentSpecialEnemy.h"
#include "game/components/combat/ComponentSynchronization.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/components/combat/ComponentTrigger.h"
#include "game/components/combat/ComponentVampirism.h"
#include "game/components/combat/ComponentWallBounce.h"
#include "game/components/interaction/ComponentAmbush.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/components/interaction/ComponentPlayerSpawn.h"
#include "game/components/interaction/ComponentShop.h"
#include "game/components/interaction/ComponentSpawnOnCreate.h"
#include "game/components/interaction/ComponentSpawner.h"
#include "game/components/interaction/ComponentTrail.h"
#include "game/components/interaction/ComponentUsableAltarGod.h"
#include "game/components/interaction/ComponentUsableAnim.h"
#include "game/components/interaction/ComponentUsableBuff.h"
#include "game/components/interaction/ComponentUsableDoor.h"
#include "game/components/interaction/ComponentUsableDrag.h"
#include "game/components/interaction/ComponentUsableDrop.h"
#include "game/components/interaction/ComponentUsableEvent.h"
#include "game/components/interaction/ComponentUsableLight.h"
#include "game/components/interaction/ComponentUsablePhysicDisable.h"
#include "game/components/interaction/ComponentUsableResurrect.h"
#include "game/components/interaction/ComponentUsableSkill.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/components/interaction/ComponentUsableWorldEvent.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/ComponentLoa.h"
#include "game/world/ArchetypeManager.h"

#include <array>
#include <new>

namespace {

// Each instantiation has the same signature whatever class it builds, which lets the table hold
// plain function pointers. T must be constructible from a manager pointer and convert to
// IComponentDef*. The manager is passed on unchecked, so a null one reaches T's constructor.
template <typename T> IComponentDef* Construct(CArchetypeManager* manager)
{
    // The nothrow form makes a failed allocation yield null, which CreateComponentDef tests for,
    // instead of throwing std::bad_alloc. An exception thrown by T's own constructor would still
    // pass through.
    return new (std::nothrow) T(manager);
}

// The game's own classes; tests and tools may replace any of them.
std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT> BuiltInClasses()
{
    // The braces matter: they set every slot to null, and null is how the lookup says that an id
    // has no class. Without them an id that is not assigned below would hold an indeterminate
    // pointer.
    std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT> table{};
    // The id is the array index, so the order of these lines has no effect, and a second
    // assignment to the same id would silently replace the first. The slot chooses only the
    // definition class. CComponentDefSet and CreateComponent later ask the definition itself for
    // its type, so a class whose GetType() differs from its slot is filed and instantiated under
    // the type it reports.
    table[COMPONENT_LIFE_TIME] = &Construct<CComponentLifeTimeDef>;
    table[COMPONENT_BRAIN] = &Construct<CComponentBrainDef>;
    table[COMPONENT_BRAIN_COMPOUND] = &Construct<CComponentBrainCompoundDef>;
    table[COMPONENT_BRAIN_PLAYER] = &Construct<CComponentBrainPlayerDef>;
    // Ids and class names do not always match: several BRAIN ids, this one included, map to
    // classes without Brain in their name. Search by id, not by class name, when looking for an
    // entry.
    table[COMPONENT_BRAIN_CHASE_ENEMY] = &Construct<CComponentChaseEnemyDef>;
    table[COMPONENT_BRAIN_SHOOT_ENEMY] = &Construct<CComponentShootEnemyDef>;
    table[COMPONENT_BRAIN_LASER_TOWER] = &Construct<CComponentBrainLaserTowerDef>;
    table[COMPONENT_BRAIN_ROTATIVE_TOWER] = &Construct<CComponentBrainRotativeTowerDef>;
    table[COMPONENT_BRAIN_CANNON] = &Construct<CComponentBrainCannonDef>;
    table[COMPONENT_BRAIN_SPIKES_BLOCK] = &Construct<CComponentBrainSpikesBlockDef>;
    table[COMPONENT_BRAIN_SPIKES] = &Construct<CComponentBrainSpikesDef>;
    table[COMPONENT_BRAIN_DAMAGERAY] = &Construct<CComponentDamageRayDef>;
    table[COMPONENT_BRAIN_TOTEMSLOW] = &Construct<CComponentBrainTotemSlowDef>;
    table[COMPONENT_PHYSIC] = &Construct<CComponentPhysicDef>;
    table[COMPONENT_RAY] = &Construct<CComponentRayDef>;
    table[COMPONENT_ACTION_ON_COLLISION] = &Construct<CComponentActionOnCollisionDef>;
    table[COMPONENT_ACTION_ON_EVENT] = &Construct<CComponentActionOnEventDef>;
    table[COMPONENT_SPAWN_ON_DEATH] = &Construct<CComponentSpawnOnDeathDef>;
    table[COMPONENT_SPAWN_ON_DESTROY] = &Construct<CComponentSpawnOnDestroyDef>;
    table[COMPONENT_SPAWN_ON_CREATE] = &Construct<CComponentSpawnOnCreateDef>;
    table[COMPONENT_DAMAGE] = &Construct<CComponentDamageDef>;
    table[COMPONENT_TAKE_DAMAGE] = &Construct<CComponentTakeDamageDef>;
    table[COMPONENT_ANIMATION] = &Construct<CComponentAnimationDef>;
    table[COMPONENT_DOOR] = &Construct<CComponentDoorDef>;
    table[COMPONENT_NAVIGATION] = &Construct<CComponentNavigationDef>;
    table[COMPONENT_SHOOT] = &Construct<CComponentShootDef>;
    table[COMPONENT_ATTACK] = &Construct<CComponentAttackDef>;
    table[COMPONENT_INVENTORY] = &Construct<CComponentInventoryDef>;
    // This id, COMPONENT_AUDIO and COMPONENT_USABLE_LIGHT have a definition class here but no
    // entry in the built-in table of ComponentFactory.cpp. A definition that reports one of these
    // types loads normally, yet CreateComponent gives null for it until SetComponentConstructor
    // fills the slot.
    table[COMPONENT_PICKUP] = &Construct<CComponentPickupDef>;
    table[COMPONENT_STATS] = &Construct<CComponentStatsDef>;
    table[COMPONENT_SHOOTINFO] = &Construct<CComponentShootInfoDef>;
    table[COMPONENT_BRAIN_SHOOTSEEK] = &Construct<CComponentShootSeekDef>;
    table[COMPONENT_BRAIN_ORBIT] = &Construct<CComponentOrbitDef>;
    table[COMPONENT_BRAIN_SHOOTBOOMERANG] = &Construct<CComponentShootBoomerangDef>;
    table[COMPONENT_BRAIN_CIRCLE] = &Construct<CComponentBrainCircleDef>;
    table[COMPONENT_BRAIN_FOLLOWER] = &Construct<CComponentFollowerDef>;
    table[COMPONENT_OFFSCREEN_ARROW] = &Construct<CComponentOffScreenArrowDef>;
    table[COMPONENT_CAST] = &Construct<CComponentCastDef>;
    table[COMPONENT_LEVEL] = &Construct<CComponentLevelDef>;
    table[COMPONENT_BRAIN_GOTOENTITY] = &Construct<CComponentGoToEntityDef>;
    table[COMPONENT_BRAIN_WALL_BOUNCE] = &Construct<CComponentWallBounceDef>;
    table[COMPONENT_EFFECTAREA] = &Construct<CComponentEffectAreaDef>;
    table[COMPONENT_AMBUSH] = &Construct<CComponentAmbushDef>;
    table[COMPONENT_USABLE] = &Construct<CComponentUsableDef>;
    table[COMPONENT_USABLE_COMPOUND] = &Construct<CComponentUsableCompoundDef>;
    table[COMPONENT_USABLE_DROP] = &Construct<CComponentUsableDropDef>;
    table[COMPONENT_USABLE_ANIM] = &Construct<CComponentUsableAnimDef>;
    table[COMPONENT_USABLE_DRAG] = &Construct<CComponentUsableDragDef>;
    table[COMPONENT_BRAIN_ATTACK_ENEMY] = &Construct<CComponentAttackEnemyDef>;
    table[COMPONENT_BRAIN_COMPOUND_BASICENEMY] = &Construct<CComponentBrainBasicEnemyDef>;
    // The tree classes of this entry and the next are declared in the game/actions headers,
    // although their ids belong with the brains.
    table[COMPONENT_BRAIN_BEHAVIOUR_TREE] = &Construct<CComponentBehaviourTreeDef>;
    table[COMPONENT_BRAIN_ACTION_TREE] = &Construct<CComponentActionTreeDef>;
    table[COMPONENT_DIALOG] = &Construct<CComponentDialogDef>;
    table[COMPONENT_BRAIN_IDLE] = &Construct<CComponentIdleDef>;
    table[COMPONENT_TRIGGER] = &Construct<CComponentTriggerDef>;
    table[COMPONENT_SHOCKWAVE] = &Construct<CComponentShockwaveDef>;
    table[COMPONENT_TRAIL] = &Construct<CComponentTrailDef>;
    table[COMPONENT_INVULNERABLE_AURA] = &Construct<CComponentInvulnerableAuraDef>;
    table[COMPONENT_VAMPIRISM] = &Construct<CComponentVampirismDef>;
    table[COMPONENT_USABLE_BUFF] = &Construct<CComponentUsableBuffDef>;
    table[COMPONENT_USABLE_SKILL] = &Construct<CComponentUsableSkillDef>;
    table[COMPONENT_USABLE_VENDOR] = &Construct<CComponentUsableVendorDef>;
    table[COMPONENT_CUSTOMIZATION] = &Construct<CComponentCustomizationDef>;
    table[COMPONENT_PLAYERSPAWN] = &Construct<CComponentPlayerSpawnDef>;
    table[COMPONENT_SPAWNER] = &Construct<CComponentSpawnerDef>;
    table[COMPONENT_BUFFS] = &Construct<CComponentBuffsDef>;
    table[COMPONENT_BRAIN_FLAG] = &Construct<CComponentBrainFlagDef>;
    table[COMPONENT_BRAIN_KOHTOKEN] = &Construct<CComponentBrainKOHTokenDef>;
    table[COMPONENT_LAG_COMPESATION] = &Construct<CComponentLagCompDef>;
    table[COMPONENT_USABLE_PHYSIC_DISABLE] = &Construct<CComponentUsablePhysicDisableDef>;
    table[COMPONENT_AUDIO] = &Construct<CComponentAudioDef>;
    table[COMPONENT_USABLE_EVENT] = &Construct<CComponentUsableEventDef>;
    table[COMPONENT_ELECTRIC_FENCE] = &Construct<CComponentElectricFenceDef>;
    table[COMPONENT_USABLE_WORLD_EVENT] = &Construct<CComponentUsableWorldEventDef>;
    table[COMPONENT_USABLE_DOOR] = &Construct<CComponentUsableDoorDef>;
    table[COMPONENT_AUTOMATIC_DOOR] = &Construct<CComponentAutomaticDoorDef>;
    table[COMPONENT_USABLE_LIGHT] = &Construct<CComponentUsableLightClientDef>;
    table[COMPONENT_USABLE_ALTAR_GOD] = &Construct<CComponentUsableAltarGodDef>;
    table[COMPONENT_USABLE_RESURRECT] = &Construct<CComponentUsableResurrectDef>;
    table[COMPONENT_SHOP] = &Construct<CComponentShopDef>;
    table[COMPONENT_TAVORAK] = &Construct<CComponentTavorakDef>;
    table[COMPONENT_SNAKE] = &Construct<CComponentSnakeDef>;
    table[COMPONENT_BUMPER] = &Construct<CComponentBumperDef>;
    table[COMPONENT_ACCELERATOR] = &Construct<CComponentAcceleratorDef>;
    table[COMPONENT_MAGNET] = &Construct<CComponentMagnetDef>;
    table[COMPONENT_SYNCHRONIZATION] = &Construct<CComponentSynchronizationDef>;
    table[COMPONENT_ENERGYBALL] = &Construct<CComponentEnergyBallDef>;
    table[COMPONENT_LEVEL_STATS] = &Construct<CComponentLevelStatsDef>;
    table[COMPONENT_LOA] = &Construct<CComponentLoaDef>;
    table[COMPONENT_SPECIAL_ENEMY] = &Construct<CComponentSpecialEnemyDef>;
    table[COMPONENT_ACTION_IF_PERSISTENT_EVENT] = &Construct<CComponentActionIfPersistentEventDef>;
    table[COMPONENT_INCREASING_AREA] = &Construct<CComponentIncreasingAreaDef>;
    return table;
}

// Returned by reference because SetComponentDefConstructor writes into this same array; a copy
// would lose the replacement.
std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT>& ConstructorTable()
{
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together. It also makes the table usable from other static initialisers, whatever
    // order they run in. The guarantee covers the initialisation only, not later writes to slots.
    static std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT> table = BuiltInClasses();
    return table;
}

// Guards each index into the table, since std::array's operator[] does no bounds check of its own.
bool InRegistry(std::int32_t type)
{
    // Valid ids run from 0 to COMPONENT_TYPE_COUNT - 1. The parameter is signed so that the first
    // test can reject negatives: -1 cast to std::size_t would become the largest possible index.
    // COMPONENT_TYPE_COUNT itself is one past the last slot and is rejected too.
    return type >= 0 && type < COMPONENT_TYPE_COUNT;
}

} // namespace

// Null covers two cases that callers cannot tell apart: an id outside the range and a valid id
// whose slot is empty. CreateComponentDef treats both alike and goes to the fallback.
FComponentDefConstructor GetComponentDefConstructor(std::int32_t type)
{
    return InRegistry(type) ? ConstructorTable()[static_cast<std::size_t>(type)] : nullptr;
}

// Passing null empties the slot, which makes CreateComponentDef use the manager's fallback for
// that id. To undo a replacement, pass the returned value back; this also works when it was null,
// as that empties the slot again.
FComponentDefConstructor SetComponentDefConstructor(std::int32_t type, FComponentDefConstructor constructor)
{
    // The null returned here looks the same as the one for a slot that was empty, so the result
    // does not show whether the new constructor was stored.
    if (!InRegistry(type))
        return nullptr;
    // A reference, not a copy, so that the assignment below changes the table.
    FComponentDefConstructor& slot = ConstructorTable()[static_cast<std::size_t>(type)];
    // Has to be read before the slot is overwritten, or the old constructor would be lost to the
    // caller.
    const FComponentDefConstructor previous = slot;
    slot = constructor;
    return previous;
}

// The caller owns the single reference on the result. Null does not say why it failed: no class
// and no manager, a failed fallback, no memory and a failed Load look the same.
// CComponentDefSet::Load stops at the first null.
IComponentDef* CreateComponentDef(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                                  const std::string& archetypeName)
{
    // A block without a COMPONENT key is looked up under the name NULL, so it takes the same path
    // as a block that names it explicitly.
    const EComponentType type = ComponentTypeFromName(block.GetString("COMPONENT", "NULL"));
    // The lookup checks the range, so whatever id the name gave, the table is not read out of
    // bounds.
    const FComponentDefConstructor constructor = GetComponentDefConstructor(type);
    // The fallback gets the whole block, not just PARAMS, and its result is returned as it is:
    // Load is not called on it here.
    if (!constructor)
        return manager ? manager->CreateFallbackComponentDef(block, archetypeName) : nullptr;

    // The manager may still be null at this point; it was tested only on the fallback path.
    IComponentDef* def = constructor(manager);
    if (!def)
        return nullptr;
    // The built-in classes see only this child. Keys that sit beside PARAMS in the block,
    // COMPONENT among them, are not passed to Load.
    const DefinitionBlock::CDefNodeRef params = block.GetChild("PARAMS");
    if (!def->Load(params, archetypeName)) {
        // Not through the count: nothing else has seen the definition yet.
        delete def;
        return nullptr;
    }
    // Handed over with the reference it was created with; no AddRef is needed by the first holder.
    return def;
}
