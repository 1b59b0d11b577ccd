/*
 * Answers a list request one platform update late: Refresh queues a call tied to this object,
 * which the destructor cancels, and OnListAnswered hands the user an empty list.
 */
#include "net/LobbyBrowser.h"

#include "net/SteamPlatform.h"

CLobbyBrowser::~CLobbyBrowser()
{
    if (CSteamPlatform* platform = GetSteamPlatform())
        platform->CancelCalls(this);
}

bool CLobbyBrowser::Refresh(std::int32_t filter)
{
    if (busy)
        return false;
    CSteamPlatform* platform = GetSteamPlatform();
    if (!platform)
        return false;
    busy = true;
    gameModeFilter = filter < 0 ? 0 : filter;
    // Answered as Steam answers a list request that could not be made.
    platform->QueueCall(this, [this] { OnListAnswered(true); });
    return true;
}

void CLobbyBrowser::OnListAnswered(bool failed)
{
    // Cleared before the user is called, so the callback may start the next Refresh.
    busy = false;
    entries.clear();
    if (user)
        user->OnLobbyListReceived(this, failed);
}
