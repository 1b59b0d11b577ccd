#include "net/ClientStandins.h"
#include "game/world/StandinRecord.h"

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
        AppendStandinRecord(*log, "console Enable");
}

void CStandinClientConsole::Disable()
{
    enabled = false;
    typing = false;
    if (log)
        AppendStandinRecord(*log, "console Disable");
}

void CStandinClientConsole::PrintLine(std::int32_t, const char* text)
{
    AppendStandinRecord(lines, text ? text : "");
}

void CStandinClientConsole::PrintMessage(std::int32_t, const char16_t* name, std::uint32_t, const char16_t* text)
{
    const std::string sender = Narrow(name);
    AppendStandinRecord(lines, sender.empty() ? Narrow(text) : sender + ": " + Narrow(text));
}

CStandinGameMode::~CStandinGameMode()
{
    Record("deleted");
}

void CStandinGameMode::Record(const char* what)
{
    if (log)
        AppendStandinRecord(*log, "mode " + std::to_string(id) + " " + what);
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
    AppendStandinRecord(log, "CreateClientWorld");
    if (worldFactory)
        return worldFactory(client);
    auto world = std::make_unique<CClientWorld>(&client, &worldServices);
    if (!world->InitClientWorld())
        return nullptr;
    return world;
}

std::unique_ptr<IGameMode> CStandinClientServices::CreateGameMode(std::int32_t id, CClient& client)
{
    AppendStandinRecord(log, "CreateGameMode " + std::to_string(id));
    if (modeFactory)
        return modeFactory(id, client);
    if (id < MODE_INTRO || id > MODE_TEST)
        return nullptr;
    return std::make_unique<CStandinGameMode>(&client, id, &log);
}

std::unique_ptr<IClientConsole> CStandinClientServices::CreateConsole(CClient&)
{
    AppendStandinRecord(log, "CreateConsole");
    if (!consoleOpens)
        return nullptr;
    auto made = std::make_unique<CStandinClientConsole>(&log);
    console = made.get();
    return made;
}

bool CStandinClientServices::LoadLoadingScreen(const char* layout)
{
    AppendStandinRecord(log, std::string("LoadLoadingScreen ") + (layout ? layout : ""));
    return loadingScreenLoads;
}

void CStandinClientServices::ShowLoadingScreen(bool withTip, std::uint32_t bossId)
{
    loadingShown = true;
    AppendStandinRecord(log, withTip ? "ShowLoadingScreen tip " + std::to_string(bossId) : "ShowLoadingScreen");
}

void CStandinClientServices::HideLoadingScreen()
{
    if (loadingShown)
        AppendStandinRecord(log, "HideLoadingScreen");
    loadingShown = false;
}

void CStandinClientServices::RenderLoadingScreen() { AppendStandinRecord(log, "RenderLoadingScreen"); }

bool CStandinClientServices::InitProfileSync(CClientWorld&)
{
    AppendStandinRecord(log, "InitProfileSync");
    return profileSyncInits;
}

void CStandinClientServices::UpdateProfileSync(float) { AppendStandinRecord(log, "UpdateProfileSync"); }

void CStandinClientServices::OnProfileUpdate(const CSnapshot& snapshot)
{
    profileUpdates.push_back(snapshot.GetTick());
}

void CStandinClientServices::OnOnlineCommand(std::uint16_t commandId, const std::uint8_t*, std::size_t)
{
    onlineCommands.push_back(commandId);
}

void CStandinClientServices::ReleaseProfileSync() { AppendStandinRecord(log, "ReleaseProfileSync"); }

bool CStandinClientServices::InitChallengeWindow(CClientWorld&)
{
    AppendStandinRecord(log, "InitChallengeWindow");
    return challengeWindowInits;
}

void CStandinClientServices::RenderChallengeWindow() { AppendStandinRecord(log, "RenderChallengeWindow"); }
void CStandinClientServices::ReleaseChallengeWindow() { AppendStandinRecord(log, "ReleaseChallengeWindow"); }

void CStandinClientServices::ShowMessageBox(const char* textKey)
{
    const std::string key = textKey ? textKey : "";
    AppendStandinRecord(log, "ShowMessageBox " + key);
    std::string text = key;
    if (const CTextTable* table = GetTextTable()) {
        const std::u16string wide = table->GetText(key.c_str());
        WideToNarrow(wide.data(), wide.size(), text);
    }
    Platform::ShowMessageBox("Full Juvo Tavorak", text.c_str());
}

void CStandinClientServices::StopMusic(std::int32_t slot) { AppendStandinRecord(log, "StopMusic " + std::to_string(slot)); }

void CStandinClientServices::StopServer()
{
    AppendStandinRecord(log, "StopServer");
    StopServerThread();
}

void CStandinClientServices::PostLocalServerEvent(std::uint32_t event, std::uint32_t value)
{
    AppendStandinRecord(log, "PostLocalServerEvent " + std::to_string(event) + " " + std::to_string(value));
}

void CStandinClientServices::UpdateInput(float) { AppendStandinRecord(log, "UpdateInput"); }
