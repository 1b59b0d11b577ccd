#include "net/ClientStandins.h"

#include "core/TextTable.h"
#include "game/world/ClientWorld.h"
#include "game/session/Snapshot.h"
#include "net/ServerThread.h"
#include "platform/MessageBox.h"

#include <string>

namespace {

std::string Narrow(const char16_t* text)
{
    std::string out;
    if (text) {
        std::size_t length = 0;
        while (text[length])
            ++length;
        WideToNarrow(text, length, out);
    }
    return out;
}

} // namespace

void CStandinClientConsole::Enable()
{
    enabled = true;
    if (log)
        log->push_back("console Enable");
}

void CStandinClientConsole::Disable()
{
    enabled = false;
    typing = false;
    if (log)
        log->push_back("console Disable");
}

void CStandinClientConsole::PrintLine(std::int32_t, const char* text)
{
    lines.emplace_back(text ? text : "");
}

void CStandinClientConsole::PrintMessage(std::int32_t, const char16_t* name, std::uint32_t, const char16_t* text)
{
    const std::string sender = Narrow(name);
    lines.push_back(sender.empty() ? Narrow(text) : sender + ": " + Narrow(text));
}

CStandinGameMode::~CStandinGameMode()
{
    Record("deleted");
}

void CStandinGameMode::Record(const char* what)
{
    if (log)
        log->push_back("mode " + std::to_string(id) + " " + what);
}

bool CStandinGameMode::Load()
{
    // May run on the creator thread: it records nothing.
    return loadResult;
}

bool CStandinGameMode::Init()
{
    Record("Init");
    return initResult;
}

void CStandinGameMode::Update(float) { Record("Update"); }
void CStandinGameMode::UpdateStates(float) { Record("UpdateStates"); }
void CStandinGameMode::Interpolate(float, float) { Record("Interpolate"); }
void CStandinGameMode::Render() { Record("Render"); }
void CStandinGameMode::RenderOverlay() { Record("RenderOverlay"); }

void CStandinGameMode::OnText(const char16_t* line)
{
    Record(("OnText " + Narrow(line)).c_str());
}

void CStandinGameMode::Shutdown() { Record("Shutdown"); }

std::unique_ptr<CClientWorld> CStandinClientServices::CreateClientWorld(IClientWorldClient& client)
{
    log.push_back("CreateClientWorld");
    if (worldFactory)
        return worldFactory(client);
    auto world = std::make_unique<CClientWorld>(&client, &worldServices);
    if (!world->InitClientWorld())
        return nullptr;
    return world;
}

std::unique_ptr<IGameMode> CStandinClientServices::CreateGameMode(std::int32_t id, CClient& client)
{
    log.push_back("CreateGameMode " + std::to_string(id));
    if (modeFactory)
        return modeFactory(id, client);
    if (id < MODE_INTRO || id > MODE_TEST)
        return nullptr;
    return std::make_unique<CStandinGameMode>(&client, id, &log);
}

std::unique_ptr<IClientConsole> CStandinClientServices::CreateConsole(CClient&)
{
    log.push_back("CreateConsole");
    if (!consoleOpens)
        return nullptr;
    auto made = std::make_unique<CStandinClientConsole>(&log);
    console = made.get();
    return made;
}

bool CStandinClientServices::LoadLoadingScreen(const char* layout)
{
    log.push_back(std::string("LoadLoadingScreen ") + (layout ? layout : ""));
    return loadingScreenLoads;
}

void CStandinClientServices::ShowLoadingScreen(bool withTip, std::uint32_t bossId)
{
    loadingShown = true;
    log.push_back(withTip ? "ShowLoadingScreen tip " + std::to_string(bossId) : "ShowLoadingScreen");
}

void CStandinClientServices::HideLoadingScreen()
{
    if (loadingShown)
        log.push_back("HideLoadingScreen");
    loadingShown = false;
}

void CStandinClientServices::RenderLoadingScreen() { log.push_back("RenderLoadingScreen"); }

bool CStandinClientServices::InitProfileSync(CClientWorld&)
{
    log.push_back("InitProfileSync");
    return profileSyncInits;
}

void CStandinClientServices::UpdateProfileSync(float) { log.push_back("UpdateProfileSync"); }

void CStandinClientServices::OnProfileUpdate(const CSnapshot& snapshot)
{
    profileUpdates.push_back(snapshot.GetTick());
}

void CStandinClientServices::OnOnlineCommand(std::uint16_t commandId, const std::uint8_t*, std::size_t)
{
    onlineCommands.push_back(commandId);
}

void CStandinClientServices::ReleaseProfileSync() { log.push_back("ReleaseProfileSync"); }

bool CStandinClientServices::InitChallengeWindow(CClientWorld&)
{
    log.push_back("InitChallengeWindow");
    return challengeWindowInits;
}

void CStandinClientServices::RenderChallengeWindow() { log.push_back("RenderChallengeWindow"); }
void CStandinClientServices::ReleaseChallengeWindow() { log.push_back("ReleaseChallengeWindow"); }

void CStandinClientServices::ShowMessageBox(const char* textKey)
{
    const std::string key = textKey ? textKey : "";
    log.push_back("ShowMessageBox " + key);
    std::string text = key;
    if (const CTextTable* table = GetTextTable()) {
        const std::u16string wide = table->GetText(key.c_str());
        WideToNarrow(wide.data(), wide.size(), text);
    }
    Platform::ShowMessageBox("Full Juvo Tavorak", text.c_str());
}

void CStandinClientServices::StopMusic(std::int32_t slot) { log.push_back("StopMusic " + std::to_string(slot)); }

void CStandinClientServices::StopServer()
{
    log.push_back("StopServer");
    StopServerThread();
}

void CStandinClientServices::PostLocalServerEvent(std::uint32_t event, std::uint32_t value)
{
    log.push_back("PostLocalServerEvent " + std::to_string(event) + " " + std::to_string(value));
}

void CStandinClientServices::UpdateInput(float) { log.push_back("UpdateInput"); }
