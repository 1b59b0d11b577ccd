#include "app/Standins.h"

#include <cstring>

namespace {
GUI::CGUIManager* guiManager = nullptr;
CPlayerProfile* playerProfile = nullptr;
CLevelInfoManager* levelInfoManager = nullptr;
} // namespace

namespace GUI {
void CGUIManager::Update(float)
{
}

void CGUIManager::Render()
{
}

bool CGUIManager::SetResolution(std::uint32_t newWidth, std::uint32_t newHeight)
{
    width = newWidth;
    height = newHeight;
    return true;
}
} // namespace GUI

bool CreateGUIManager()
{
    DestroyGUIManager();
    guiManager = new GUI::CGUIManager();
    return true;
}

void DestroyGUIManager()
{
    delete guiManager;
    guiManager = nullptr;
}

GUI::CGUIManager* GetGUIManager()
{
    return guiManager;
}

IComponentDef* CreateClientComponentDef(const char*)
{
    return nullptr;
}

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
