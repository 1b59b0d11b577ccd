/*
 * Stands in for the layers above the client: most methods append a line to the shared log and
 * answer from public fields that can be set beforehand. Incoming profile updates and online
 * commands go to vectors of their own instead, and the gold and medal setters change the record
 * without leaving a trace. The three Create methods prefer a factory when one is set. Four methods
 * also act on the running program: the message box, the HUD switch, the server stop and the events
 * posted to the server thread.
 */
#include "net/ClientStandins.h"
#include "game/world/StandinRecord.h"

#include "core/TextTable.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/session/Snapshot.h"
#include "game/world/Player.h"
#include "net/ClientConsole.h"
#include "net/ServerThread.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <string>


std::unique_ptr<CClientWorld> CStandinClientServices::CreateClientWorld(IClientWorldClient& client)
{
    // Logged before the outcome is known, so a creation that fails still shows in the log.
    AppendStandinRecord(log, "CreateClientWorld");
    // The factory's world goes back as it is: InitClientWorld is not called on it here, so the
    // factory has to hand over a world that is already initialised, or null.
    if (worldFactory)
        return worldFactory(client);
    auto world = std::make_unique<CClientWorld>(&client, &worldServices);
    // A world that does not initialise is destroyed on return, and the caller sees null.
    if (!world->InitClientWorld())
        return nullptr;
    return world;
}

std::unique_ptr<IGameMode> CStandinClientServices::CreateGameMode(std::int32_t id, CClient& client)
{
    AppendStandinRecord(log, "CreateGameMode " + std::to_string(id));
    return modeFactory ? modeFactory(id, client) : nullptr;
}

std::unique_ptr<IClientConsole> CStandinClientServices::CreateConsole(CClient& client)
{
    AppendStandinRecord(log, "CreateConsole");
    // Tested before the factory, so consoleOpens set to false gives null even when consoleFactory
    // is set.
    if (!consoleOpens)
        return nullptr;
    if (consoleFactory)
        return consoleFactory(client);
    auto made = std::make_unique<CClientConsole>(&client);
    if (!made->Open())
        return nullptr;
    return made;
}

bool CStandinClientServices::LoadLoadingScreen(const char* layout)
{
    // A null layout is logged as an empty name, because appending a null pointer to a std::string
    // is undefined.
    AppendStandinRecord(log, std::string("LoadLoadingScreen ") + (layout ? layout : ""));
    return loadingScreenLoads;
}

void CStandinClientServices::ShowLoadingScreen(const SLoadingScreenView& view)
{
    loadingShown = true;
    lastLoadingView = view;
    // With a tip for boss 7 the line reads "ShowLoadingScreen tip 7". The tip's text and texture
    // are not in the log; they are found in lastLoadingView.
    AppendStandinRecord(log, view.withTip ? "ShowLoadingScreen tip " + std::to_string(view.bossId) : "ShowLoadingScreen");
}

void CStandinClientServices::HideLoadingScreen()
{
    // Hiding a screen that is not shown leaves no line, so two calls in a row after one show log a
    // single "HideLoadingScreen".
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
    // Keeps just the snapshot's tick, in order of arrival; nothing goes to the log.
    profileUpdates.push_back(snapshot.GetTick());
}

void CStandinClientServices::OnOnlineCommand(std::uint16_t commandId, const std::uint8_t*, std::size_t)
{
    onlineCommands.push_back(commandId);
}

void CStandinClientServices::ReleaseProfileSync() { AppendStandinRecord(log, "ReleaseProfileSync"); }
void CStandinClientServices::RequestProfileLoad() { AppendStandinRecord(log, "RequestProfileLoad"); }

void CStandinClientServices::RequestProfileSave()
{
    // The counter gives the number of saves without searching the log for them.
    ++saveRequests;
    AppendStandinRecord(log, "RequestProfileSave");
}

// Values above the cap are cut down to it, not refused. A write through GetProfileData reaches the
// same record without this limit.
void CStandinClientServices::SetProfileGold(std::uint32_t gold) { profile.gold = std::min(gold, CPlayer::kMaxGold); }

void CStandinClientServices::SetProfileMedals(std::uint32_t medals)
{
    profile.medals = std::min(medals, CPlayer::kMaxMedals);
}

bool CStandinClientServices::InitChallengeWindow(CClientWorld&)
{
    AppendStandinRecord(log, "InitChallengeWindow");
    return challengeWindowInits;
}

void CStandinClientServices::RenderChallengeWindow() { AppendStandinRecord(log, "RenderChallengeWindow"); }
void CStandinClientServices::ReleaseChallengeWindow() { AppendStandinRecord(log, "ReleaseChallengeWindow"); }

void CStandinClientServices::ShowChallenge(std::uint32_t challengeId, std::uint8_t node)
{
    AppendStandinRecord(log, "ShowChallenge " + std::to_string(challengeId) + " " + std::to_string(node));
}

void CStandinClientServices::HideChallenge() { AppendStandinRecord(log, "HideChallenge"); }

void CStandinClientServices::ShowChallengeResult(std::uint32_t challengeId, std::uint32_t option)
{
    AppendStandinRecord(log, "ShowChallengeResult " + std::to_string(challengeId) + " " + std::to_string(option));
}

void CStandinClientServices::HideChallengeResult() { AppendStandinRecord(log, "HideChallengeResult"); }

void CStandinClientServices::ShowMessageBox(const char* textKey)
{
    // A null key becomes an empty string here, so the log line, the lookup and the box below have
    // valid text to work with.
    const std::string key = textKey ? textKey : "";
    AppendStandinRecord(log, "ShowMessageBox " + key);
    // The key itself is the fallback text: without a loaded table the box shows the key.
    std::string text = key;
    if (const CTextTable* table = GetTextTable()) {
        const std::u16string wide = table->GetText(key.c_str());
        WideToNarrow(wide.data(), wide.size(), text);
    }
    Platform::ShowMessageBox("Full Juvo Tavorak", text.c_str());
}

void CStandinClientServices::ShowQuestMessage(const std::string& image, const std::string& text, bool unlocked)
{
    // Example: image "a", text "b" and unlocked give "ShowQuestMessage a b MSG_UNLOCK". The inner
    // brackets are needed since + binds tighter than the conditional.
    AppendStandinRecord(log, "ShowQuestMessage " + image + " " + text + (unlocked ? " MSG_UNLOCK" : ""));
}

void CStandinClientServices::SetPlayerHUDVisible(CClientEntity& localPlayer, bool visible)
{
    // A missing component and one without this interface both come out of the cast as null, and
    // the call then does nothing.
    if (auto* gui = dynamic_cast<IPlayerGUIAccess*>(localPlayer.GetComponent(COMPONENT_PLAYER_GUI)))
        gui->SetHUDVisible(visible);
}

void CStandinClientServices::StopMusic(std::int32_t slot) { AppendStandinRecord(log, "StopMusic " + std::to_string(slot)); }

void CStandinClientServices::StopServer()
{
    AppendStandinRecord(log, "StopServer");
    StopServerThread();
}

bool CStandinClientServices::IsLocalServerReady() const
{
    // The flag alone is enough. Without it the thread must be running and its address ready, so a
    // server still starting up counts as not ready.
    return localServerReady || (IsServerThreadRunning() && IsServerAddressReady());
}

void CStandinClientServices::PostLocalServerEvent(std::uint32_t event, std::uint32_t value)
{
    // Logged whether or not a server runs, so the line does not show that the event was delivered.
    // Setting localServerReady does not help delivery either: the check below asks for the real
    // thread.
    AppendStandinRecord(log, "PostLocalServerEvent " + std::to_string(event) + " " + std::to_string(value));
    // The client's event numbers are the thread's command numbers.
    if (!IsServerThreadRunning())
        return;
    // Two events are passed on to the thread; others end as a log line.
    if (event == SERVER_COMMAND_PAUSE_FLAGS)
        PostServerPauseFlags(value);
    else if (event == SERVER_COMMAND_SEND_LIMIT)
        PostServerSendLimit(value);
}

void CStandinClientServices::UpdateInput(float) { AppendStandinRecord(log, "UpdateInput"); }
