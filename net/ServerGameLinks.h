#pragma once
// What the server's step hands to parts of the world that are reached through
// a seam: a player's input record and the rewind and replay of lag
// compensation (IServerGameLinks, which the server forwards to its world
// unless a test records them).

#include "game/session/PlayerInput.h"

#include <cstdint>

class IServerGameLinks {
public:
    virtual ~IServerGameLinks() = default;
    // The player list's SetPlayerInput: the record the slot's player runs on.
    virtual void SetPlayerInput(std::uint8_t slot, const SPlayerInput& input) = 0;
    // The world's RewindEntities: the entities go back this many ticks.
    virtual void RewindEntities(int ticks) = 0;
    // The world's ReplayTick: the tick that many ticks back runs again on the
    // true records, one 1/30 s physics step without contacts.
    virtual void ReplayTick(int ticksBack, float dt) = 0;
};
