#include "frontend/GameModeFactory.h"

#include "frontend/FrontEndStandins.h"
#include "frontend/modes/MainGameMode.h"
#include "frontend/screens/InGameMenu.h"

std::unique_ptr<IGameMode> CreateFrontEndGameMode(std::int32_t id, CClient& client)
{
    if (id < MODE_INTRO || id > MODE_TEST)
        return nullptr;
    if (id == MODE_MAIN)
        return std::make_unique<CMainGameMode>(&client);
    return std::make_unique<CStandinFrontEndMode>(&client, id);
}

std::unique_ptr<IGameModeState> CreateFrontEndState(std::int32_t id, IGameMode& mode)
{
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    if (id == STATE_PLAYING)
        return std::make_unique<CPlayingState>(&mode);
    if (id == STATE_IN_GAME_MENU)
        return std::make_unique<CInGameMenuState>(&mode);
    return std::make_unique<CStandinGameModeState>(&mode, id);
}
