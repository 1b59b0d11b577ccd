/*
 * Walks null-tolerant from an entity through its entity manager and world to the server or the
 * player list. EntityWorld is the shared first step of the other three lookups, so an entity
 * without a manager or world yields null or an empty list, not a crash.
 */
#include "game/components/interaction/PlayerAvatars.h"

#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

CWorld* EntityWorld(const CEntity* entity)
{
    const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

IServer* EntityServer(const CEntity* entity)
{
    const CWorld* world = EntityWorld(entity);
    return world ? world->GetServer() : nullptr;
}

CEntity* AvatarOfSlot(const CEntity* entity, std::uint32_t slot)
{
    const CWorld* world = EntityWorld(entity);
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    // The range test comes before the lookup because the slot number may come straight from a
    // client's request.
    const CPlayer* player = players && slot < CPlayerList::kSlotCount ? players->GetPlayerInSlot(slot) : nullptr;
    return player ? player->GetEntityHandle().Get() : nullptr;
}

std::vector<CEntity*> AvatarsInGame(const CEntity* entity)
{
    std::vector<CEntity*> avatars;
    const CWorld* world = EntityWorld(entity);
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    for (std::uint32_t slot = 0; players && slot < CPlayerList::kSlotCount; ++slot) {
        const CPlayer* player = players->GetPlayerInSlot(slot);
        // Unlike AvatarOfSlot, this also requires the player to be in game.
        CEntity* avatar = player && player->IsInGame() ? player->GetEntityHandle().Get() : nullptr;
        if (avatar)
            avatars.push_back(avatar);
    }
    return avatars;
}
