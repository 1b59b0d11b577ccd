#include "frontend/FrontEndServices.h"

#include "frontend/GameModeFactory.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "net/Client.h"
#include "net/ClientConsole.h"

CFrontEndClientServices::CFrontEndClientServices() = default;
CFrontEndClientServices::~CFrontEndClientServices() = default;

IRasterizerContext* CFrontEndClientServices::GetLoaderContext()
{
    if (!loaderContext) {
        if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer())
            loaderContext.reset(rasterizer->CreateContext());
    }
    return loaderContext.get();
}

void CFrontEndClientServices::UpdateInput(float dt)
{
    if (CInputManager* input = GetInputManager())
        input->Update(dt);
}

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

void InstallFrontEnd(CClient& client)
{
    SetGameModeStateFactory(&CreateFrontEndState);
    client.AdoptServices(std::make_unique<CFrontEndClientServices>());
}

namespace {

FStartLocalServer localServerStarter = nullptr;

} // namespace

void SetLocalServerStarter(FStartLocalServer starter)
{
    localServerStarter = starter;
}

bool StartLocalServer(const SLocalServerStart& values)
{
    return localServerStarter && localServerStarter(values);
}
