/*
 * Keeps one request's answer waiting with the Steam platform object; a new request, a cancel or
 * the destructor withdraws it.
 */
#include "net/ServerBrowser.h"

#include "net/SteamPlatform.h"

CServerBrowser::~CServerBrowser()
{
    CancelRequest();
}

bool CServerBrowser::RequestServers()
{
    CancelRequest();
    servers.clear();
    CSteamPlatform* platform = GetSteamPlatform();
    if (!platform)
        return false;
    requesting = true;
    // Answered as Steam answers a list request that could not be made.
    platform->QueueCall(this, [this] { OnListFinished(true); });
    return true;
}

void CServerBrowser::CancelRequest()
{
    if (CSteamPlatform* platform = GetSteamPlatform())
        platform->CancelCalls(this);
    requesting = false;
}

void CServerBrowser::OnListFinished(bool failed)
{
    // Cleared before the callback, so a request started from inside it stays marked as running.
    requesting = false;
    if (user)
        user->OnServerListFinished(this, failed);
}
