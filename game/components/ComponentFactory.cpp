#include "game/components/ComponentFactory.h"

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <array>

namespace {

std::array<FComponentConstructor, COMPONENT_TYPE_COUNT>& ConstructorTable()
{
    static std::array<FComponentConstructor, COMPONENT_TYPE_COUNT> table{};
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
