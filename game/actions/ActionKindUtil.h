#pragma once
// Small lookups the action kinds and the collision reactions share.

#include "game/actions/ActionList.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <string>

class CWorld;

namespace ActionKinds {

inline CWorld* WorldOf(const CEntity* entity)
{
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

// An action's definition as its own kind's class.
template <class Def> const Def& DefOf(const IAction& action)
{
    return *static_cast<const Def*>(action.GetDef());
}

// A definition string, empty for none.
inline std::string Text(const char* text)
{
    return text ? text : "";
}

} // namespace ActionKinds
