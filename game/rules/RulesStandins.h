#pragma once
// Stand-ins for what the match managers read of the server world beyond its
// shell, until the world holds them: the entity manager, the players' level
// statistics (the player list) and the world's game-over state. The world
// will answer these itself; until then they are handed to the managers.

#include <cstddef>
#include <cstdint>

class CEntityManager;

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
    // Null while the world has none.
    virtual CEntityManager* GetEntityManager() const = 0;
    // The level statistics of a slot's player; false for an empty slot.
    virtual bool GetLevelStats(std::uint8_t slot, SScoreCounters& out) const = 0;
    // The world's game-over state (the header's game-over flag).
    virtual void SetGameOver(bool on) = 0;

protected:
    ~IRulesWorldLinks() = default;
};
