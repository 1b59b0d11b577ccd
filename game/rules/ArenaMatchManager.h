#pragma once
// The arena matches (deathmatch, team deathmatch, king of the hill, capture
// the flag): dead players respawn, kills of opponents score, and in capture
// the flag a capture scores for the carrier. No arena match ends by itself:
// the host ends it with the end countdown.

#include "game/rules/MatchManager.h"

class CArenaMatchManager final : public CMatchManager {
public:
    static constexpr int kCapturePoints = 3;

    CArenaMatchManager(CWorld* world, std::int32_t gameMode) : CMatchManager(world, gameMode) {}

    const char* GetActName() const override { return "MULTIPLAYER"; }
    bool RespawnsPlayers() const override { return true; }
    bool IsArenaMatch() const override { return true; }

protected:
    void OnFlagEvent(const SWorldEvent& event) override;
};
