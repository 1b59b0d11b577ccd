#pragma once
// Minimal stand-ins for neighbouring subsystems that are not built yet: each
// succeeds and does nothing, with just the state its callers read back. Every
// one of them is replaced, here, when its own subsystem arrives:
//   the client's client world.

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
