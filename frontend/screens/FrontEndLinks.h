#pragma once
// What the menu screens read and change outside their layouts: the client's
// profile and save requests, and the game-info tables of the client world.

#include "game/rules/GameInfo.h"
#include "game/session/ProfileData.h"

#include <cstdint>

class IGameMode;

// The client's profile record; a fallback record without a client.
SProfileData& ScreenProfile(IGameMode* mode);
void RequestScreenProfileSave(IGameMode* mode);
void SetScreenProfileGold(IGameMode* mode, std::uint32_t gold);
void SetScreenProfileMedals(IGameMode* mode, std::uint32_t medals);
// The client world's game info; null without a client world.
const CGameInfo* ScreenGameInfo(IGameMode* mode);
