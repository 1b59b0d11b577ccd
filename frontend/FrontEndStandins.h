#pragma once
// Stand-ins for the front end's states whose own work has not landed: one
// state class for every state id without its screen; a state draws nothing.
// Each is replaced here when its own screen arrives.

#include "net/GameMode.h"

#include <cstdint>

class CStandinGameModeState final : public IGameModeState {
public:
    CStandinGameModeState(IGameMode* mode, std::int32_t id) : IGameModeState(mode), id(id) {}
    ~CStandinGameModeState() override { Unload(); }

    void Render() override {}
    std::int32_t GetStateId() const override { return id; }

private:
    std::int32_t id;
};
