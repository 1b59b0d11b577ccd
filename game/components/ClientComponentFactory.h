#pragma once
// The client component factory: the definition's type chooses the class; the
// new component is initialised before it is handed out. The classes live
// above this library and fill the table at start-up.

#include <cstdint>

class CClientEntity;
class IClientComponent;
class IComponentDef;

// Constructs an uninitialised client component; null when out of memory.
using FClientComponentConstructor = IClientComponent* (*)(CClientEntity* owner, const IComponentDef* def);

// A new initialised client component for the definition, or null: a type
// without a class gives null at once, and a component whose Init fails is
// deleted. The caller owns what it gets.
IClientComponent* CreateClientComponent(CClientEntity* owner, const IComponentDef* def, std::uint32_t initValue);

// The class table, filled at start-up before any client entity is made and
// only read afterwards. Ids outside the registry have no class and take none.
FClientComponentConstructor GetClientComponentConstructor(std::int32_t type);
// Gives the constructor it replaces (null when there was none).
FClientComponentConstructor SetClientComponentConstructor(std::int32_t type, FClientComponentConstructor constructor);
