/*
 * Broadcasts a configured world event on use. The definition turns the EVENT name into a number
 * once at load, and the component sends that number with its entity's id.
 */
#include "game/components/interaction/ComponentUsableWorldEvent.h"

#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"

bool CComponentUsableWorldEventDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentUsableDef::Load(params, archetypeName);
    // Reset before anything can fail, so a failed reload does not keep the previous event.
    event = 0;
    if (ok) {
        // EVENT is mandatory: without it the definition counts as not loaded.
        ok = params.HasParam("EVENT");
        if (ok)
            event = static_cast<std::int32_t>(WorldEventFromName(params.GetString("EVENT", "")));
    }
    SetLoaded(ok);
    return ok;
}

void CComponentUsableWorldEvent::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    CEntity* self = GetEntity();
    CEntityManager* entities = self->GetEntityManager();
    // With no entity manager or world, the use broadcasts nothing.
    if (CWorld* world = entities ? entities->GetWorld() : nullptr)
        world->BroadcastWorldEvent(
            SWorldEvent(static_cast<const CComponentUsableWorldEventDef*>(GetDef())->GetEvent(), self->GetId()));
}
