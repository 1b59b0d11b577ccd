/*
 * Binds a usable to a world-event script. Init resolves a script name, from the definition or else
 * from the act, and loads it to obtain an event id; a later use starts that id with this entity's
 * id as the source. The hasEvent flag links the two steps and tells a loaded id from the initial
 * 0.
 */
#include "game/components/interaction/ComponentUsableEvent.h"

#include "game/rules/LevelInfo.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/WorldEventScript.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <string>

namespace {

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

// Null when the entity, its manager, its world or the script object is absent, so callers test one
// result.
CWorldEventScript* ScriptsOf(const CEntity* entity)
{
    const CWorld* world = WorldOf(entity);
    return world ? world->GetEventScript() : nullptr;
}

} // namespace

bool CComponentUsableEventDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    if (ok)
        event = params.GetString("EVENT", "");
    SetLoaded(ok);
    return ok;
}

bool CComponentUsableEvent::Init()
{
    bool ok = CComponentUsable::Init();
    hasEvent = false;
    eventId = 0;
    CEntity* entity = GetEntity();
    CWorldEventScript* scripts = ScriptsOf(entity);
    if (ok && scripts != nullptr) {
        std::string name = static_cast<const CComponentUsableEventDef*>(GetDef())->GetEvent();
        // No name until the level-info table is read from its file.
        if (name.empty())
            name = PickActEventOf(*WorldOf(entity));
        hasEvent = scripts->Load(name, eventId);
        // A failed load fails Init, whereas a world without scripts leaves ok as the base returned
        // it.
        ok = hasEvent;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentUsableEvent::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    CWorldEventScript* scripts = ScriptsOf(GetEntity());
    // Without the flag, a use would start event 0 although nothing was loaded.
    if (hasEvent && scripts != nullptr)
        scripts->StartEvent(GetEntity()->GetId(), eventId);
}
