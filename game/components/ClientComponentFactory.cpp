/*
 * Keeps one constructor slot per component type and builds client components through that table.
 * Registration writes a slot; creation looks up the slot for the definition's type, constructs the
 * component and initialises it before returning it.
 */
#include "game/components/ClientComponentFactory.h"

#include "game/components/ClientComponent.h"
#include "game/components/ComponentDef.h"

#include <array>

namespace {

std::array<FClientComponentConstructor, COMPONENT_TYPE_COUNT>& ConstructorTable()
{
    // A function-local static is built on first use, so a registration made during static
    // initialisation finds a ready table with every slot null.
    static std::array<FClientComponentConstructor, COMPONENT_TYPE_COUNT> table{};
    return table;
}

bool InRegistry(std::int32_t type)
{
    // Tested while the id is still signed: cast to size_t first, -1 would become a huge index.
    return type >= 0 && type < COMPONENT_TYPE_COUNT;
}

} // namespace

FClientComponentConstructor GetClientComponentConstructor(std::int32_t type)
{
    return InRegistry(type) ? ConstructorTable()[static_cast<std::size_t>(type)] : nullptr;
}

FClientComponentConstructor SetClientComponentConstructor(std::int32_t type, FClientComponentConstructor constructor)
{
    if (!InRegistry(type))
        return nullptr;
    FClientComponentConstructor& slot = ConstructorTable()[static_cast<std::size_t>(type)];
    // Copied before the overwrite, because slot refers into the table itself.
    const FClientComponentConstructor previous = slot;
    slot = constructor;
    return previous;
}

IClientComponent* CreateClientComponent(CClientEntity* owner, const IComponentDef* def, std::uint32_t initValue)
{
    if (!def)
        return nullptr;
    const FClientComponentConstructor constructor = GetClientComponentConstructor(def->GetType());
    IClientComponent* component = constructor ? constructor(owner, def) : nullptr;
    if (!component)
        return nullptr;
    if (!component->Init(initValue)) {
        delete component;
        return nullptr;
    }
    return component;
}
