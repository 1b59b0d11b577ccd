#pragma once
// What the match managers and the rule set read of the server world: the
// players' level statistics and avatars (the player list) and the pin records
// (the game info). The world answers them (CWorldRulesLinks); tests hand the
// rules their own.

#include "game/rules/GameInfo.h"
#include "game/world/Handle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CEntity;

// The level statistics of one player (the level-statistics component's
// record as the player gives it at the end of a level).
struct SScoreCounters {
    static constexpr std::size_t kSize = 20;

    std::uint16_t shots = 0;
    std::uint16_t accuracy = 0; // hits / shots × 65535 (the component gives 65535 without shots)
    std::uint16_t enemiesKilled = 0;
    std::uint16_t gold = 0;
    std::uint16_t items = 0;
    std::uint16_t damageTaken = 0;
    float distance = 0.0f; // thousands of units
    std::uint32_t score = 0;

    // Five little-endian 32-bit words: each pair of counters low half first,
    // the distance as its IEEE bits, the score.
    void Write(std::uint8_t out[kSize]) const;
};

class IRulesWorldLinks {
public:
    // The level statistics of a slot's player; false for an empty slot.
    virtual bool GetLevelStats(std::uint8_t slot, SScoreCounters& out) const = 0;
    // The avatar of a slot's player; empty without one.
    virtual CHandle<CEntity> GetAvatar(std::uint8_t slot) const = 0;
    // Null for an index the pin table lacks.
    virtual const SPinInfo* GetPinDef(std::uint32_t index) const = 0;

protected:
    ~IRulesWorldLinks() = default;
};

