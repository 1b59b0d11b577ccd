#include "frontend/GameModeFactory.h"

#include "frontend/FrontEndStandins.h"

std::unique_ptr<IGameMode> CreateFrontEndGameMode(std::int32_t id, CClient& client)
{
    if (id < MODE_INTRO || id > MODE_TEST)
        return nullptr;
    return std::make_unique<CStandinFrontEndMode>(&client, id);
}

std::unique_ptr<IGameModeState> CreateFrontEndState(std::int32_t id, IGameMode& mode)
{
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    return std::make_unique<CStandinGameModeState>(&mode, id);
}
