/*
 * Answers two questions about the world: a level number that is 1 whatever world is passed, and
 * whether an entity is the one a player slot's handle resolves to.
 */
#include "game/components/ComponentStatsStandins.h"

#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

std::uint32_t StatsWorldLevelNumber(const CWorld*) { return 1; }

bool StatsIsPlayerAvatarWithCamera(const CEntity& entity)
{
    const CEntityManager* entities = entity.GetEntityManager();
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    // An entity outside any world, or a world without a player list, has no avatars.
    if (players == nullptr)
        return false;
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        const CPlayer* player = players->GetPlayerInSlot(slot);
        if (player && player->GetEntityHandle().Get() == &entity)
            return true;
    }
    return false;
}
