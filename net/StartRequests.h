#pragma once
// Start requests the command line leaves for the networking layer and the
// front end: a server to connect to, a Steam lobby to join, whether plain IPv4
// addresses are used instead of Steam, and a dungeon level to start at.

#include "net/NetAddress.h"

#include <cstdint>

struct SPendingConnect {
    bool pending = false;
    bool local = false;
    SNetAddress address;
};

struct SPendingLobbyJoin {
    bool pending = false;
    CSteamID lobby;
};

struct SStartRequests {
    SPendingConnect connect;
    SPendingLobbyJoin lobbyJoin;
    bool directAddress = false;
    bool levelRequested = false;
    std::int32_t requestedLevel = -1;
};

struct SLobbyConnectInfo;

SStartRequests& GetStartRequests();
// An invitation accepted while the game runs: the menu joins that lobby next.
void SetPendingLobbyJoin(const SLobbyConnectInfo& info);
void ResetStartRequests();
