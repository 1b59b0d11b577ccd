#pragma once
// What the server's step hands to the player list and the world that they do
// not take yet: a player's input record, and the rewind and replay of lag
// compensation. The server calls them through this interface; the stand-in
// keeps what it was given until the player list and the entity history land.

#include "game/session/PlayerInput.h"

#include <array>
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

// Stand-in: the last record of each slot, and how often each step was asked.
class CServerGameLinksStandin final : public IServerGameLinks {
public:
    void SetPlayerInput(std::uint8_t slot, const SPlayerInput& input) override;
    void RewindEntities(int) override { ++rewinds; }
    void ReplayTick(int, float) override { ++replays; }

    // Default for a slot that got none or one outside 0-7.
    SPlayerInput GetLastInput(std::uint8_t slot) const;

    std::uint64_t rewinds = 0;
    std::uint64_t replays = 0;

private:
    std::array<SPlayerInput, 8> inputs{};
};
