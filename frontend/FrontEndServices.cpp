#include "frontend/FrontEndServices.h"

#include "core/input/InputManager.h"
#include "frontend/GameModeFactory.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "game/session/PlayerProfile.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientWorld.h"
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

bool CFrontEndClientServices::InitProfileSync(CClientWorld& world)
{
    CPlayerProfile* profile = GetPlayerProfile();
    if (!profile)
        return CStandinClientServices::InitProfileSync(world);
    profile->SetGameInfo(world.GetArchetypeManager().GetGameInfo());
    profileSync.emplace(profile);
    return profileSync->Init();
}

void CFrontEndClientServices::UpdateProfileSync(float dt)
{
    if (profileSync)
        profileSync->Update(dt);
}

void CFrontEndClientServices::OnProfileUpdate(const CSnapshot& snapshot)
{
    if (profileSync)
        profileSync->OnProfileUpdate(snapshot);
    else
        CStandinClientServices::OnProfileUpdate(snapshot);
}

void CFrontEndClientServices::OnOnlineCommand(std::uint16_t commandId, const std::uint8_t* payload, std::size_t size)
{
    if (profileSync)
        profileSync->OnOnlineCommand(commandId, payload, size);
    else
        CStandinClientServices::OnOnlineCommand(commandId, payload, size);
}

void CFrontEndClientServices::ReleaseProfileSync()
{
    if (!profileSync)
        return CStandinClientServices::ReleaseProfileSync();
    profileSync.reset();
    // The tables go with the client world.
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->SetGameInfo(nullptr);
}

void CFrontEndClientServices::RequestProfileLoad()
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->RequestLoad();
    else
        CStandinClientServices::RequestProfileLoad();
}

bool CFrontEndClientServices::IsProfileLoadDone() const
{
    const CPlayerProfile* profile = GetPlayerProfile();
    return profile ? profile->IsLoadDone() : CStandinClientServices::IsProfileLoadDone();
}

const SProfileData& CFrontEndClientServices::GetProfile() const
{
    const CPlayerProfile* profile = GetPlayerProfile();
    return profile ? profile->GetData() : CStandinClientServices::GetProfile();
}

SProfileData& CFrontEndClientServices::GetProfileData()
{
    CPlayerProfile* profile = GetPlayerProfile();
    return profile ? profile->GetData() : CStandinClientServices::GetProfileData();
}

void CFrontEndClientServices::RequestProfileSave()
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->RequestSave();
    else
        CStandinClientServices::RequestProfileSave();
}

void CFrontEndClientServices::SetProfileGold(std::uint32_t gold)
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->SetGold(gold);
    else
        CStandinClientServices::SetProfileGold(gold);
}

void CFrontEndClientServices::SetProfileMedals(std::uint32_t medals)
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->SetMedals(medals);
    else
        CStandinClientServices::SetProfileMedals(medals);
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

bool CFrontEndClientServices::InitChallengeWindow(CClientWorld& world)
{
    return challengeWindow.Init(&world);
}

void CFrontEndClientServices::ShowChallenge(std::uint32_t challengeId, std::uint8_t node)
{
    challengeWindow.ShowChallenge(challengeId, node);
}

void CFrontEndClientServices::ShowChallengeResult(std::uint32_t challengeId, std::uint32_t option)
{
    challengeWindow.ShowResult(challengeId, option);
}
