#pragma once
// The cooperative match: the players share a run through the run map, keep
// their corpses and do not respawn; kills between players score nothing.

#include "game/rules/MatchManager.h"
#include "game/session/GameSettings.h"

class CVoidMatchManager final : public CMatchManager {
public:
    explicit CVoidMatchManager(CWorld* world) : CMatchManager(world, GAME_MODE_COOP) {}

    bool KeepsPlayerCorpses() const override { return true; }
    bool UsesRunMap() const override { return true; }
    void OnKill(std::uint16_t, std::uint16_t) override {}
};
