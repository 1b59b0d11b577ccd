#include "net/Client.h"

namespace {
constexpr std::size_t kMaxConsoleLines = 256;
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
