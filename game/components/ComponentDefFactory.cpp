#include "game/components/ComponentDefFactory.h"

#include "game/components/ComponentDef.h"
#include "game/components/ComponentStatsDef.h"
#include "game/world/ArchetypeManager.h"

#include <array>
#include <new>

namespace {

template <typename T> IComponentDef* Construct(CArchetypeManager* manager)
{
    return new (std::nothrow) T(manager);
}

// The game's own classes; tests and tools may replace any of them.
std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT> BuiltInClasses()
{
    std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT> table{};
    table[COMPONENT_STATS] = &Construct<CComponentStatsDef>;
    return table;
}

std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT>& ConstructorTable()
{
    static std::array<FComponentDefConstructor, COMPONENT_TYPE_COUNT> table = BuiltInClasses();
    return table;
}

bool InRegistry(std::int32_t type)
{
    return type >= 0 && type < COMPONENT_TYPE_COUNT;
}

} // namespace

FComponentDefConstructor GetComponentDefConstructor(std::int32_t type)
{
    return InRegistry(type) ? ConstructorTable()[static_cast<std::size_t>(type)] : nullptr;
}

FComponentDefConstructor SetComponentDefConstructor(std::int32_t type, FComponentDefConstructor constructor)
{
    if (!InRegistry(type))
        return nullptr;
    FComponentDefConstructor& slot = ConstructorTable()[static_cast<std::size_t>(type)];
    const FComponentDefConstructor previous = slot;
    slot = constructor;
    return previous;
}

IComponentDef* CreateComponentDef(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                                  const std::string& archetypeName)
{
    const EComponentType type = ComponentTypeFromName(block.GetString("COMPONENT", "NULL"));
    const FComponentDefConstructor constructor = GetComponentDefConstructor(type);
    if (!constructor)
        return manager ? manager->CreateFallbackComponentDef(block, archetypeName) : nullptr;

    IComponentDef* def = constructor(manager);
    if (!def)
        return nullptr;
    const DefinitionBlock::CDefNodeRef params = block.GetChild("PARAMS");
    if (!def->Load(params, archetypeName)) {
        // Not through the count: nothing else has seen the definition yet.
        delete def;
        return nullptr;
    }
    return def;
}
