#pragma once
// The definition factory: the COMPONENT key of a component block chooses the
// class by its type id; ids without a class go to the archetype manager's
// fallback factory (the client-only kinds).

#include "core/defs/DefNode.h"
#include "game/components/ComponentType.h"

#include <string>

class CArchetypeManager;
class IComponentDef;

// Constructs an unloaded definition with the manager; null when out of memory.
using FComponentDefConstructor = IComponentDef* (*)(CArchetypeManager* manager);

// A new loaded definition (reference count 1) for one component block, or
// null: a Load that fails deletes the definition at once; a type without a
// class gives what the manager's fallback gives (null without a manager).
IComponentDef* CreateComponentDef(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                                  const std::string& archetypeName);

// The class table, filled at start-up before any world loads archetypes and
// only read afterwards. Ids outside the registry have no class and take none.
FComponentDefConstructor GetComponentDefConstructor(std::int32_t type);
// Gives the constructor it replaces (null when there was none).
FComponentDefConstructor SetComponentDefConstructor(std::int32_t type, FComponentDefConstructor constructor);
