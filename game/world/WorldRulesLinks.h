#pragma once
// What the match manager and the rule set read of the server world: a slot's
// level statistics and avatar from the player list, the pins from the game
// info.

#include "game/rules/RulesWorldLinks.h"

class CWorld;

class CWorldRulesLinks final : public IRulesWorldLinks {
public:
    explicit CWorldRulesLinks(const CWorld& world) : world(world) {}

    // The avatar's level-statistics record; false for a slot without a
    // player in the game.
    bool GetLevelStats(std::uint8_t slot, SScoreCounters& out) const override;
    CHandle<CEntity> GetAvatar(std::uint8_t slot) const override;
    const SPinInfo* GetPinDef(std::uint32_t index) const override;

private:
    const CWorld& world;
};
