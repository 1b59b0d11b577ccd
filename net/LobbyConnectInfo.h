#pragma once
// A lobby to join, as the lobby list shows it or an invitation names it.

#include "net/NetAddress.h"

#include <cstdint>
#include <string>

struct SLobbyConnectInfo {
    CSteamID lobby;
    std::string name;
    std::string gameModeText;
    std::int32_t members = 0;
    std::int32_t memberLimit = 0;
};
