#include "app/Standins.h"

#include "game/session/NetMessage.h"
#include "net/Client.h"

#include <cstring>
#include <vector>

namespace {
CClientWorld* clientWorld = nullptr;
} // namespace

void SetClientWorldStandin(CClientWorld* world)
{
    clientWorld = world;
}

CClientWorld* GetClientWorldStandin()
{
    return clientWorld;
}

bool RequestFirstLevelStandin(CClient& client)
{
    // The host's level change: u32 level index, then the template's name.
    const std::uint32_t levelIndex = 1;
    std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(levelIndex), 0, 0, 0};
    payload.insert(payload.end(), kFirstLevelStandin, kFirstLevelStandin + std::strlen(kFirstLevelStandin));
    return client.SendMessage(ENetMessage::DEBUG_CHANGE_LEVEL, payload.data(), payload.size());
}
