/*
 * Creates the live component that belongs to a definition and attaches it to an entity's
 * construction. CreateComponent asks the definition for its type, finds the constructor under that
 * id in a table, constructs the component with the entity and the definition, then runs Init and
 * returns only a component whose Init succeeded. The table starts with the built-in classes and
 * can be changed slot by slot; unlike the definition factory, an empty slot has no fallback and
 * simply gives null. Access is not locked, so changes should be over before components are created
 * on other threads.
 */
#include "game/components/ComponentFactory.h"

#include "game/actions/ComponentActionIfPersistentEvent.h"
#include "game/actions/ComponentActionOnCollision.h"
#include "game/actions/ComponentActionOnEvent.h"
#include "game/actions/ComponentActionTree.h"
#include "game/actions/ComponentBehaviourTree.h"
#include "game/components/Component.h"
#include "game/components/ComponentAnimation.h"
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
#include "game/components/ComponentStats.h"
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
#include "game/components/interaction/ComponentUsablePhysicDisable.h"
#include "game/components/interaction/ComponentUsableResurrect.h"
#include "game/components/interaction/ComponentUsableSkill.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/components/interaction/ComponentUsableWorldEvent.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/ComponentLoa.h"

#include <array>
#include <new>

namespace {

// T needs a constructor taking the entity and the definition, and must convert to IComponent*. The
// definition arrives as the general IComponentDef, so a class that needs its own definition type
// has to convert it itself. That only works if the slot's class fits the definitions that report
// this id.
template <typename T> IComponent* Construct(CEntity* entity, const IComponentDef* def)
{
    // Gives null when memory runs out, which CreateComponent handles together with a missing
    // class. Exceptions from T's constructor are not caught.
    return new (std::nothrow) T(entity, def);
}

// The game's own classes; tests and tools may replace any of them.
std::array<FComponentConstructor, COMPONENT_TYPE_COUNT> BuiltInClasses()
{
    // Value-initialised, so each id without a line below stays null, and CreateComponent answers
    // null for it rather than calling a stray pointer.
    std::array<FComponentConstructor, COMPONENT_TYPE_COUNT> table{};
    // A new kind normally needs a line here and one in the definition factory's table. With only
    // the definition line, its blocks load but no component can be made from them; with only this
    // line, the definition has to come from the manager's fallback or from a replaced constructor.
    table[COMPONENT_ACCELERATOR] = &Construct<CComponentAccelerator>;
    table[COMPONENT_ACTION_IF_PERSISTENT_EVENT] = &Construct<CComponentActionIfPersistentEvent>;
    table[COMPONENT_ACTION_ON_COLLISION] = &Construct<CComponentActionOnCollision>;
    table[COMPONENT_ACTION_ON_EVENT] = &Construct<CComponentActionOnEvent>;
    table[COMPONENT_AMBUSH] = &Construct<CComponentAmbush>;
    table[COMPONENT_ANIMATION] = &Construct<CComponentAnimation>;
    table[COMPONENT_ATTACK] = &Construct<CComponentAttack>;
    table[COMPONENT_AUTOMATIC_DOOR] = &Construct<CComponentAutomaticDoor>;
    table[COMPONENT_BRAIN] = &Construct<CComponentBrain>;
    // The classes under the BRAIN ids must match the definition classes that the other table
    // stores under the same ids: here CComponentActionTree goes with CComponentActionTreeDef. A
    // mismatch would compile, because both sides meet only through the IComponentDef pointer.
    table[COMPONENT_BRAIN_ACTION_TREE] = &Construct<CComponentActionTree>;
    table[COMPONENT_BRAIN_ATTACK_ENEMY] = &Construct<CComponentAttackEnemy>;
    table[COMPONENT_BRAIN_BEHAVIOUR_TREE] = &Construct<CComponentBehaviourTree>;
    table[COMPONENT_BRAIN_CANNON] = &Construct<CComponentBrainCannon>;
    table[COMPONENT_BRAIN_CHASE_ENEMY] = &Construct<CComponentChaseEnemy>;
    table[COMPONENT_BRAIN_CIRCLE] = &Construct<CComponentBrainCircle>;
    table[COMPONENT_BRAIN_COMPOUND] = &Construct<CComponentBrainCompound>;
    table[COMPONENT_BRAIN_COMPOUND_BASICENEMY] = &Construct<CComponentBrainBasicEnemy>;
    table[COMPONENT_BRAIN_DAMAGERAY] = &Construct<CComponentDamageRay>;
    table[COMPONENT_BRAIN_FLAG] = &Construct<CComponentBrainFlag>;
    table[COMPONENT_BRAIN_FOLLOWER] = &Construct<CComponentFollower>;
    table[COMPONENT_BRAIN_GOTOENTITY] = &Construct<CComponentGoToEntity>;
    table[COMPONENT_BRAIN_IDLE] = &Construct<CComponentIdle>;
    table[COMPONENT_BRAIN_KOHTOKEN] = &Construct<CComponentBrainKOHToken>;
    table[COMPONENT_BRAIN_LASER_TOWER] = &Construct<CComponentBrainLaserTower>;
    table[COMPONENT_BRAIN_ORBIT] = &Construct<CComponentOrbit>;
    table[COMPONENT_BRAIN_PLAYER] = &Construct<CComponentBrainPlayer>;
    table[COMPONENT_BRAIN_ROTATIVE_TOWER] = &Construct<CComponentBrainRotativeTower>;
    table[COMPONENT_BRAIN_SHOOTBOOMERANG] = &Construct<CComponentShootBoomerang>;
    table[COMPONENT_BRAIN_SHOOTSEEK] = &Construct<CComponentShootSeek>;
    table[COMPONENT_BRAIN_SHOOT_ENEMY] = &Construct<CComponentShootEnemy>;
    table[COMPONENT_BRAIN_SPIKES] = &Construct<CComponentBrainSpikes>;
    table[COMPONENT_BRAIN_SPIKES_BLOCK] = &Construct<CComponentBrainSpikesBlock>;
    table[COMPONENT_BRAIN_TOTEMSLOW] = &Construct<CComponentBrainTotemSlow>;
    table[COMPONENT_BRAIN_WALL_BOUNCE] = &Construct<CComponentWallBounce>;
    table[COMPONENT_BUFFS] = &Construct<CComponentBuffs>;
    table[COMPONENT_BUMPER] = &Construct<CComponentBumper>;
    table[COMPONENT_CAST] = &Construct<CComponentCast>;
    table[COMPONENT_CUSTOMIZATION] = &Construct<CComponentCustomization>;
    table[COMPONENT_DAMAGE] = &Construct<CComponentDamage>;
    table[COMPONENT_DIALOG] = &Construct<CComponentDialog>;
    table[COMPONENT_DOOR] = &Construct<CComponentDoor>;
    table[COMPONENT_EFFECTAREA] = &Construct<CComponentEffectArea>;
    table[COMPONENT_ELECTRIC_FENCE] = &Construct<CComponentElectricFence>;
    table[COMPONENT_ENERGYBALL] = &Construct<CComponentEnergyBall>;
    table[COMPONENT_INCREASING_AREA] = &Construct<CComponentIncreasingArea>;
    table[COMPONENT_INVENTORY] = &Construct<CComponentInventory>;
    table[COMPONENT_INVULNERABLE_AURA] = &Construct<CComponentInvulnerableAura>;
    // The id is spelled this way in both tables; renaming it means changing both together.
    table[COMPONENT_LAG_COMPESATION] = &Construct<CComponentLagComp>;
    table[COMPONENT_LEVEL] = &Construct<CComponentLevel>;
    table[COMPONENT_LEVEL_STATS] = &Construct<CComponentLevelStats>;
    table[COMPONENT_LIFE_TIME] = &Construct<CComponentLifeTime>;
    table[COMPONENT_LOA] = &Construct<CComponentLoa>;
    table[COMPONENT_MAGNET] = &Construct<CComponentMagnet>;
    table[COMPONENT_NAVIGATION] = &Construct<CComponentNavigation>;
    table[COMPONENT_OFFSCREEN_ARROW] = &Construct<CComponentOffScreenArrow>;
    table[COMPONENT_PHYSIC] = &Construct<CComponentPhysic>;
    table[COMPONENT_PLAYERSPAWN] = &Construct<CComponentPlayerSpawn>;
    table[COMPONENT_RAY] = &Construct<CComponentRay>;
    table[COMPONENT_SHOCKWAVE] = &Construct<CComponentShockwave>;
    table[COMPONENT_SHOOTINFO] = &Construct<CComponentShootInfo>;
    table[COMPONENT_SHOOT] = &Construct<CComponentShoot>;
    table[COMPONENT_SHOP] = &Construct<CComponentShop>;
    table[COMPONENT_SNAKE] = &Construct<CComponentSnake>;
    table[COMPONENT_SPAWNER] = &Construct<CComponentSpawner>;
    table[COMPONENT_SPAWN_ON_CREATE] = &Construct<CComponentSpawnOnCreate>;
    table[COMPONENT_SPAWN_ON_DEATH] = &Construct<CComponentSpawnOnDeath>;
    table[COMPONENT_SPAWN_ON_DESTROY] = &Construct<CComponentSpawnOnDestroy>;
    table[COMPONENT_SPECIAL_ENEMY] = &Construct<CComponentSpecialEnemy>;
    // The definition side of this id lives in a separate header, ComponentStatsDef.h, so the two
    // factories include different files for it.
    table[COMPONENT_STATS] = &Construct<CComponentStats>;
    table[COMPONENT_SYNCHRONIZATION] = &Construct<CComponentSynchronization>;
    table[COMPONENT_TAKE_DAMAGE] = &Construct<CComponentTakeDamage>;
    table[COMPONENT_TAVORAK] = &Construct<CComponentTavorak>;
    table[COMPONENT_TRAIL] = &Construct<CComponentTrail>;
    table[COMPONENT_TRIGGER] = &Construct<CComponentTrigger>;
    table[COMPONENT_USABLE] = &Construct<CComponentUsable>;
    table[COMPONENT_USABLE_ALTAR_GOD] = &Construct<CComponentUsableAltarGod>;
    table[COMPONENT_USABLE_ANIM] = &Construct<CComponentUsableAnim>;
    table[COMPONENT_USABLE_BUFF] = &Construct<CComponentUsableBuff>;
    table[COMPONENT_USABLE_COMPOUND] = &Construct<CComponentUsableCompound>;
    table[COMPONENT_USABLE_DOOR] = &Construct<CComponentUsableDoor>;
    table[COMPONENT_USABLE_DRAG] = &Construct<CComponentUsableDrag>;
    table[COMPONENT_USABLE_DROP] = &Construct<CComponentUsableDrop>;
    table[COMPONENT_USABLE_EVENT] = &Construct<CComponentUsableEvent>;
    table[COMPONENT_USABLE_PHYSIC_DISABLE] = &Construct<CComponentUsablePhysicDisable>;
    table[COMPONENT_USABLE_RESURRECT] = &Construct<CComponentUsableResurrect>;
    table[COMPONENT_USABLE_SKILL] = &Construct<CComponentUsableSkill>;
    table[COMPONENT_USABLE_VENDOR] = &Construct<CComponentUsableVendor>;
    table[COMPONENT_USABLE_WORLD_EVENT] = &Construct<CComponentUsableWorldEvent>;
    table[COMPONENT_VAMPIRISM] = &Construct<CComponentVampirism>;
    return table;
}

// The one instance that both the getter and the setter work on. It is separate from the definition
// factory's table of the same name; the anonymous namespaces keep the two from clashing at link
// time, so replacing a definition class leaves its component class unchanged.
std::array<FComponentConstructor, COMPONENT_TYPE_COUNT>& ConstructorTable()
{
    // Filled on the first call, so a replacement made through SetComponentConstructor always lands
    // on top of the built-in classes and is not overwritten by them later.
    static std::array<FComponentConstructor, COMPONENT_TYPE_COUNT> table = BuiltInClasses();
    return table;
}

// Takes a plain integer rather than the enum, so any value can be tested before it is used as an
// index.
bool InRegistry(std::int32_t type)
{
    // Half-open range: 0 passes, COMPONENT_TYPE_COUNT - 1 passes, while -1 and
    // COMPONENT_TYPE_COUNT fail.
    return type >= 0 && type < COMPONENT_TYPE_COUNT;
}

} // namespace

// Returns the function without calling it. Null means that no component can be made for the id,
// either because it is out of range or because its slot is empty.
FComponentConstructor GetComponentConstructor(std::int32_t type)
{
    // The cast to an unsigned index happens only after the range test, so a negative id cannot
    // wrap round to a huge one.
    return InRegistry(type) ? ConstructorTable()[static_cast<std::size_t>(type)] : nullptr;
}

// Returns the constructor that was in the slot, so that a test can install its own class and later
// put the old one back with a second call. Components that already exist are not affected; only
// later calls to CreateComponent see the change.
FComponentConstructor SetComponentConstructor(std::int32_t type, FComponentConstructor constructor)
{
    // An id out of range changes nothing, and the null result is the same as for a slot that had
    // been empty.
    if (!InRegistry(type))
        return nullptr;
    // Bound by reference so that the write goes into the shared table.
    FComponentConstructor& slot = ConstructorTable()[static_cast<std::size_t>(type)];
    // Copied out first, because slot refers to the table entry itself and would show the new value
    // after the assignment.
    const FComponentConstructor previous = slot;
    // Null is accepted and removes the class: CreateComponent then gives null for this id.
    slot = constructor;
    return previous;
}

// The caller receives a raw pointer and is responsible for the component. The definition's
// reference count is not touched here, so if the component keeps the pointer, something else must
// keep the definition alive. The entity is passed on without a null test.
IComponent* CreateComponent(CEntity* entity, const IComponentDef* def)
{
    // Tested before GetType() is called on it. This also lets a failed definition lookup, such as
    // a null from CComponentDefSet::GetDef, be passed straight in.
    if (!def)
        return nullptr;
    // Uses the definition's own type, not its base type. A top-level CComponentDefSet files
    // definitions under the base type, which a whole family shares, so that key could not tell
    // which class of the family to build.
    const FComponentConstructor constructor = GetComponentConstructor(def->GetType());
    // A missing class and a failed allocation both end as null, and the single test below covers
    // them.
    IComponent* component = constructor ? constructor(entity, def) : nullptr;
    if (!component)
        return nullptr;
    // Init runs as a separate step after construction because it can report failure through its
    // result, which a constructor cannot do.
    if (!component->Init()) {
        // The component has not been returned to the caller yet, so it is destroyed here. It is
        // deleted through the interface pointer, which requires a virtual destructor in IComponent
        // for the class's own destructor to run.
        delete component;
        return nullptr;
    }
    // Reached only after Init returned true, so callers need not initialise the component again.
    return component;
}
