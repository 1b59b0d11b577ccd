#include "net/Client.h"

#include <atomic>

namespace {
constexpr std::size_t kMaxConsoleLines = 256;
std::atomic<bool> drawOnlineDebug{false};
std::atomic<bool> clientPrediction{true};
std::atomic<bool> clientExtrapolation{true};
std::atomic<bool> lagCompensation{true};
} // namespace

bool CClient::Init(std::int32_t defaultGameMode)
{
    gameMode = defaultGameMode;
    return true;
}

bool CClient::StartConnecting()
{
    connecting = true;
    return true;
}

void CClient::Update(float)
{
}

void CClient::Render()
{
}

void CClient::ExecuteChatCommand(const char* line)
{
    // Not connected and no game mode to take it: the console shows what was typed.
    PrintToConsole(line);
}

void CClient::PrintToConsole(const char* line)
{
    if (!line)
        return;
    if (consoleLines.size() >= kMaxConsoleLines)
        consoleLines.erase(consoleLines.begin());
    consoleLines.emplace_back(line);
}

void SetDrawOnlineDebug(bool on) { drawOnlineDebug.store(on); }
bool GetDrawOnlineDebug() { return drawOnlineDebug.load(); }
void SetClientPredictionEnabled(bool on) { clientPrediction.store(on); }
bool GetClientPredictionEnabled() { return clientPrediction.load(); }
void SetClientExtrapolationEnabled(bool on) { clientExtrapolation.store(on); }
bool GetClientExtrapolationEnabled() { return clientExtrapolation.load(); }
void SetLagCompensationEnabled(bool on) { lagCompensation.store(on); }
bool GetLagCompensationEnabled() { return lagCompensation.load(); }
