#pragma once
// Stand-ins for the front end's modes and states whose own work has not
// landed: one mode class for the game and the test scene, and one state
// class for every state id without its screen. A mode makes the states it
// owns in Load and enters its first one in Init; a state draws nothing. Each
// is replaced here when its own screen arrives.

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

// The game and the test scene. The game owns states 9 and 10 and starts
// playing; its fade-out ends at once, with its action at the next step.
class CStandinFrontEndMode final : public IMainGameMode {
public:
    CStandinFrontEndMode(CClient* client, std::int32_t id) : IMainGameMode(client), id(id) {}
    ~CStandinFrontEndMode() override { Shutdown(); }

    bool Load() override;
    bool Init() override;
    void Update(float dt) override;
    std::int32_t GetModeId() const override { return id; }
    void SetFade(std::int32_t kind) override;
    void SetAfterFadeAction(std::int32_t action) override { afterFade = action; }

    std::int32_t GetFade() const { return fade; }
    std::int32_t GetAfterFadeAction() const { return afterFade; }

private:
    // The state ids the mode owns: [first, last], none when first is 0.
    void GetOwnedStates(std::int32_t& first, std::int32_t& last) const;

    std::int32_t id;
    std::int32_t fade = kFadeNone;
    std::int32_t afterFade = kAfterFadeNothing;
    bool fadeOutDone = false;
};
