#include "game/components/ComponentFactory.h"

#include "game/components/Component.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentBrainCompound.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentSpawnOnDeath.h"
#include "game/components/ComponentSpawnOnDestroy.h"
#include "game/components/ComponentStats.h"
#include "game/components/ComponentUsable.h"
#include "game/components/ComponentUsableCompound.h"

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
    table[COMPONENT_BRAIN] = &Construct<CComponentBrain>;
    table[COMPONENT_BRAIN_COMPOUND] = &Construct<CComponentBrainCompound>;
    table[COMPONENT_BRAIN_COMPOUND_BASICENEMY] = &Construct<CComponentBrainBasicEnemy>;
    table[COMPONENT_SPAWN_ON_DEATH] = &Construct<CComponentSpawnOnDeath>;
    table[COMPONENT_SPAWN_ON_DESTROY] = &Construct<CComponentSpawnOnDestroy>;
    table[COMPONENT_STATS] = &Construct<CComponentStats>;
    table[COMPONENT_USABLE] = &Construct<CComponentUsable>;
    table[COMPONENT_USABLE_COMPOUND] = &Construct<CComponentUsableCompound>;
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
