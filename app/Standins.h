#pragma once
// Minimal stand-ins for neighbouring subsystems that are not built yet: each
// succeeds and does nothing, with just the state its callers read back. Every
// one of them is replaced, here, when its own subsystem arrives:
//   the client's client world and the run-map screen's first choice.

#include "app/StartupSettings.h"
// The game-mode names (GameModeFromName) are the client's.
#include "net/GameMode.h"

#include <cstdint>

class CClient;
class CClientWorld;

// Client: the client world the debug menu reaches, null until the client
// holds one (the menu's client entries then do nothing). Not owned.
void SetClientWorldStandin(CClientWorld* world);
CClientWorld* GetClientWorldStandin();

// Run map: until the run map's screen is built, no player can choose a node
// of the map the server offers, so the single-player host asks its own
// server for this level once it waits for one or stands on the map. False
// when the request could not be sent.
inline constexpr const char* kFirstLevelStandin = "Crypt";
bool RequestFirstLevelStandin(CClient& client);
