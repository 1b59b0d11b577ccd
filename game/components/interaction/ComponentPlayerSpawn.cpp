/*
 * Registers the entity as a spawn point with the world's player list on Init and takes it out
 * again on Deinit. Both calls name the point by the definition's team and the entity's id, so
 * these must be the same at both.
 */
#include "game/components/interaction/ComponentPlayerSpawn.h"

#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

namespace {

CPlayerList* PlayersOf(const CEntity* entity)
{
    const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    return world ? world->GetPlayerManager() : nullptr;
}

std::int32_t TeamOf(const IComponentDef* def)
{
    const auto* spawn = dynamic_cast<const CComponentPlayerSpawnDef*>(def);
    return spawn ? spawn->GetTeam() : -1;
}

} // namespace

bool CComponentPlayerSpawnDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    team = params.GetInt("TEAM", -1);
    SetLoaded(ok);
    return ok;
}

bool CComponentPlayerSpawn::Init()
{
    if (!IComponent::Init())
        return false;
    // With no world or player list Init still succeeds, just unregistered.
    if (CPlayerList* players = PlayersOf(GetEntity())) {
        players->AddSpawnPoint(TeamOf(GetDef()), GetEntity()->GetId(), GetEntity()->GetPosition());
        registered = true;
    }
    return true;
}

void CComponentPlayerSpawn::Deinit()
{
    // The destructor calls Deinit again, and the flag makes that second call skip the removal.
    if (registered) {
        if (CPlayerList* players = PlayersOf(GetEntity()))
            players->RemoveSpawnPoint(TeamOf(GetDef()), GetEntity()->GetId());
        registered = false;
    }
    IComponent::Deinit();
}
