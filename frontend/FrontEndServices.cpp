#include "frontend/FrontEndServices.h"

#include "core/input/InputManager.h"
#include "frontend/GameModeFactory.h"
#include "net/Client.h"
#include "net/ClientConsole.h"

std::unique_ptr<IGameMode> CFrontEndClientServices::CreateGameMode(std::int32_t id, CClient& client)
{
    return CreateFrontEndGameMode(id, client);
}

std::unique_ptr<IClientConsole> CFrontEndClientServices::CreateConsole(CClient& client)
{
    // Without its layout the client goes on without a console.
    auto console = std::make_unique<CClientConsole>(&client);
    if (!console->Open())
        return nullptr;
    return console;
}

void CFrontEndClientServices::UpdateInput(float dt)
{
    CStandinClientServices::UpdateInput(dt);
    if (CInputManager* input = GetInputManager())
        input->Update(dt);
}

void InstallFrontEnd(CClient& client)
{
    SetGameModeStateFactory(&CreateFrontEndState);
    client.AdoptServices(std::make_unique<CFrontEndClientServices>());
}
