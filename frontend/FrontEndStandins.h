#pragma once
// Stand-ins for the front end's modes and states whose own work has not
// landed: one mode class for every mode id and one state class for every
// state id. A mode makes the states it owns in Load and enters its first
// one in Init; a state draws nothing. Each is replaced here when its own
// screen arrives.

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

// The intro, the menus and the test scene. The menus own states 1-8 and
// start on the main menu.
class CStandinFrontEndMode final : public IGameMode {
public:
    CStandinFrontEndMode(CClient* client, std::int32_t id) : IGameMode(client), id(id) {}
    ~CStandinFrontEndMode() override { Shutdown(); }

    bool Load() override;
    bool Init() override;
    void Update(float dt) override;
    std::int32_t GetModeId() const override { return id; }

private:
    // The state ids the mode owns: [first, last], none when first is 0.
    void GetOwnedStates(std::int32_t& first, std::int32_t& last) const;

    std::int32_t id;
    bool profileLoadAsked = false;
};
