/*
 * Keeps one process-wide record that callers read and change by reference.
 */
#include "net/StartRequests.h"

#include "net/LobbyConnectInfo.h"

namespace {
SStartRequests requests;
}

SStartRequests& GetStartRequests()
{
    return requests;
}

void ResetStartRequests()
{
    requests = SStartRequests{};
}

void SetPendingLobbyJoin(const SLobbyConnectInfo& info)
{
    // An invalid lobby clears an earlier pending join.
    requests.lobbyJoin.pending = info.lobby.IsValid();
    requests.lobbyJoin.lobby = info.lobby;
}
