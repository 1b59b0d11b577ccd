#pragma once
// The front end's factories the client makes its modes and the modes their
// states with: the mode of a mode id (EGameModeType) and the state of a
// state id (1-10); null for an id without one.

#include "net/GameMode.h"

#include <cstdint>
#include <memory>

std::unique_ptr<IGameMode> CreateFrontEndGameMode(std::int32_t id, CClient& client);
std::unique_ptr<IGameModeState> CreateFrontEndState(std::int32_t id, IGameMode& mode);
