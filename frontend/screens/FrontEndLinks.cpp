/*
 * Looks up the client through the game mode on every call and forwards profile reads, profile
 * changes and save requests to its services, falling back without a client to one static record
 * for reads and for gold and medal writes, while a save request is then dropped.
 */
#include "frontend/screens/FrontEndLinks.h"

#include "game/world/ArchetypeManager.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/GameMode.h"

namespace {

CClient* ClientOf(IGameMode* mode) { return mode ? mode->GetClient() : nullptr; }

} // namespace

SProfileData& ScreenProfile(IGameMode* mode)
{
    if (CClient* client = ClientOf(mode))
        return client->GetServices().GetProfileData();
    // Created on the first call without a client and kept for the life of the program, so a value
    // written here is still there at the next call.
    static SProfileData fallback;
    return fallback;
}

void RequestScreenProfileSave(IGameMode* mode)
{
    if (CClient* client = ClientOf(mode))
        client->GetServices().RequestProfileSave();
}

void SetScreenProfileGold(IGameMode* mode, std::uint32_t gold)
{
    if (CClient* client = ClientOf(mode))
        client->GetServices().SetProfileGold(gold);
    else
        ScreenProfile(mode).gold = gold;
}

void SetScreenProfileMedals(IGameMode* mode, std::uint32_t medals)
{
    if (CClient* client = ClientOf(mode))
        client->GetServices().SetProfileMedals(medals);
    else
        ScreenProfile(mode).medals = medals;
}

const CGameInfo* ScreenGameInfo(IGameMode* mode)
{
    CClient* client = ClientOf(mode);
    CClientWorld* world = client ? client->GetClientWorld() : nullptr;
    return world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
}
