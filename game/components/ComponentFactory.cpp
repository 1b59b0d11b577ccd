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
#include "game/components/interaction/ComponentAmbush.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentDoor.h"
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

#include <array>
#include <new>

namespace {

template <typename T> IComponent* Construct(CEntity* entity, const IComponentDef* def)
{
    return new (std::nothrow) T(entity, def);
}

// The game's own classes; tests and tools may replace any of them.
std::array<FComponentConstructor, COMPONENT_TYPE_COUNT> BuiltInClasses()
{
    std::array<FComponentConstructor, COMPONENT_TYPE_COUNT> table{};
    table[COMPONENT_ACTION_IF_PERSISTENT_EVENT] = &Construct<CComponentActionIfPersistentEvent>;
    table[COMPONENT_ACTION_ON_COLLISION] = &Construct<CComponentActionOnCollision>;
    table[COMPONENT_ACTION_ON_EVENT] = &Construct<CComponentActionOnEvent>;
    table[COMPONENT_AMBUSH] = &Construct<CComponentAmbush>;
    table[COMPONENT_ANIMATION] = &Construct<CComponentAnimation>;
    table[COMPONENT_AUTOMATIC_DOOR] = &Construct<CComponentAutomaticDoor>;
    table[COMPONENT_BRAIN] = &Construct<CComponentBrain>;
    table[COMPONENT_BRAIN_ACTION_TREE] = &Construct<CComponentActionTree>;
    table[COMPONENT_BRAIN_BEHAVIOUR_TREE] = &Construct<CComponentBehaviourTree>;
    table[COMPONENT_BRAIN_COMPOUND] = &Construct<CComponentBrainCompound>;
    table[COMPONENT_BRAIN_COMPOUND_BASICENEMY] = &Construct<CComponentBrainBasicEnemy>;
    table[COMPONENT_CUSTOMIZATION] = &Construct<CComponentCustomization>;
    table[COMPONENT_DIALOG] = &Construct<CComponentDialog>;
    table[COMPONENT_DOOR] = &Construct<CComponentDoor>;
    table[COMPONENT_LEVEL] = &Construct<CComponentLevel>;
    table[COMPONENT_LEVEL_STATS] = &Construct<CComponentLevelStats>;
    table[COMPONENT_LIFE_TIME] = &Construct<CComponentLifeTime>;
    table[COMPONENT_OFFSCREEN_ARROW] = &Construct<CComponentOffScreenArrow>;
    table[COMPONENT_PLAYERSPAWN] = &Construct<CComponentPlayerSpawn>;
    table[COMPONENT_SHOP] = &Construct<CComponentShop>;
    table[COMPONENT_SPAWNER] = &Construct<CComponentSpawner>;
    table[COMPONENT_SPAWN_ON_CREATE] = &Construct<CComponentSpawnOnCreate>;
    table[COMPONENT_SPAWN_ON_DEATH] = &Construct<CComponentSpawnOnDeath>;
    table[COMPONENT_SPAWN_ON_DESTROY] = &Construct<CComponentSpawnOnDestroy>;
    table[COMPONENT_STATS] = &Construct<CComponentStats>;
    table[COMPONENT_TRAIL] = &Construct<CComponentTrail>;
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
    return table;
}

std::array<FComponentConstructor, COMPONENT_TYPE_COUNT>& ConstructorTable()
{
    static std::array<FComponentConstructor, COMPONENT_TYPE_COUNT> table = BuiltInClasses();
    return table;
}

bool InRegistry(std::int32_t type)
{
    return type >= 0 && type < COMPONENT_TYPE_COUNT;
}

} // namespace

FComponentConstructor GetComponentConstructor(std::int32_t type)
{
    return InRegistry(type) ? ConstructorTable()[static_cast<std::size_t>(type)] : nullptr;
}

FComponentConstructor SetComponentConstructor(std::int32_t type, FComponentConstructor constructor)
{
    if (!InRegistry(type))
        return nullptr;
    FComponentConstructor& slot = ConstructorTable()[static_cast<std::size_t>(type)];
    const FComponentConstructor previous = slot;
    slot = constructor;
    return previous;
}

IComponent* CreateComponent(CEntity* entity, const IComponentDef* def)
{
    if (!def)
        return nullptr;
    const FComponentConstructor constructor = GetComponentConstructor(def->GetType());
    IComponent* component = constructor ? constructor(entity, def) : nullptr;
    if (!component)
        return nullptr;
    if (!component->Init()) {
        delete component;
        return nullptr;
    }
    return component;
}
