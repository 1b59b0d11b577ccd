/*
 * Answers the rules' questions about the server world by looking them up at each call, and keeps
 * no copy. A slot goes through PlayerIn to its player, and a pin through the archetype manager to
 * the game info; a missing link gives false, an empty handle or null.
 */
#include "game/world/WorldRulesLinks.h"

#include "game/world/ArchetypeManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

namespace {

const CPlayer* PlayerIn(const CWorld& world, std::uint8_t slot)
{
    const CPlayerList* players = world.GetPlayerManager();
    // The slot is checked against kSlotCount before the player list is asked.
    return players && slot < CPlayerList::kSlotCount ? players->GetPlayerInSlot(slot) : nullptr;
}

} // namespace

bool CWorldRulesLinks::GetLevelStats(std::uint8_t slot, SScoreCounters& out) const
{
    const CPlayer* player = PlayerIn(world, slot);
    // On false, out is left as the caller passed it.
    if (!player || !player->IsInGame())
        return false;
    player->GetLevelStats(out);
    return true;
}

CHandle<CEntity> CWorldRulesLinks::GetAvatar(std::uint8_t slot) const
{
    const CPlayer* player = PlayerIn(world, slot);
    return player ? player->GetEntityHandle() : CHandle<CEntity>();
}

const SPinInfo* CWorldRulesLinks::GetPinDef(std::uint32_t index) const
{
    const CArchetypeManager* archetypes = world.GetArchetypeManager();
    const CGameInfo* info = archetypes ? archetypes->GetGameInfo() : nullptr;
    return info ? info->GetPinDef(index) : nullptr;
}
