#pragma once
// The component factory: the definition's type chooses the class; the new
// component is initialised before it is handed out.

#include <cstdint>

class CEntity;
class IComponent;
class IComponentDef;

// Constructs an uninitialised component; null when out of memory.
using FComponentConstructor = IComponent* (*)(CEntity* entity, const IComponentDef* def);

// A new initialised component for the definition, or null: a type without a
// class gives null at once, and a component whose Init fails is deleted.
IComponent* CreateComponent(CEntity* entity, const IComponentDef* def);

// The class table, filled at start-up before any entity is made and only read
// afterwards. Ids outside the registry have no class and take none.
FComponentConstructor GetComponentConstructor(std::int32_t type);
// Gives the constructor it replaces (null when there was none).
FComponentConstructor SetComponentConstructor(std::int32_t type, FComponentConstructor constructor);
