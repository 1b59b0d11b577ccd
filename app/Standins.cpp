#include "app/Standins.h"

#include <cstring>

namespace {
CPlayerProfile* playerProfile = nullptr;
CLevelInfoManager* levelInfoManager = nullptr;
CClientWorld* clientWorld = nullptr;
} // namespace

void CPlayerProfile::UpdateStorage(float)
{
}

bool CreatePlayerProfile(CMainApp*)
{
    DestroyPlayerProfile();
    playerProfile = new CPlayerProfile();
    return true;
}

void DestroyPlayerProfile()
{
    delete playerProfile;
    playerProfile = nullptr;
}

CPlayerProfile* GetPlayerProfile()
{
    return playerProfile;
}

bool CreateLevelInfoManager()
{
    DestroyLevelInfoManager();
    levelInfoManager = new CLevelInfoManager();
    return true;
}

void DestroyLevelInfoManager()
{
    delete levelInfoManager;
    levelInfoManager = nullptr;
}

CLevelInfoManager* GetLevelInfoManager()
{
    return levelInfoManager;
}

std::int32_t GameModeFromName(const char* name)
{
    if (!name)
        return kGameModeMain;
    if (std::strcmp(name, "INTRO") == 0)
        return kGameModeIntro;
    if (std::strcmp(name, "MENU") == 0)
        return kGameModeMenu;
    if (std::strcmp(name, "TEST") == 0)
        return kGameModeTest;
    return kGameModeMain; // "MAIN", "NONE" and anything unknown
}

void SetClientWorldStandin(CClientWorld* world)
{
    clientWorld = world;
}

CClientWorld* GetClientWorldStandin()
{
    return clientWorld;
}
