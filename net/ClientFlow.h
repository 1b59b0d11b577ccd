#pragma once
// The records and rules of the client's game flow between levels: the run
// map's state as GO_TO_MAP and UPDATE_DUNGEON_MASTER_INFO carry it, the
// choice sent from the map, the loading screen's tip and the rewards added
// to the profile. CClient's flow operations (ClientFlow.cpp) use them.

#include "game/runmap/DungeonMasterClient.h"

#include <cstddef>
#include <cstdint>

class CGameInfo;
class CRandom;
struct STipInfo;

// CLIENT_ENTER_LEVEL_FROM_MAP: u32 node, u8 load level, u8 enter, 2 zero,
// u32 challenge option, u32 challenge id, u8 option chosen, 3 zero, u32 boss id.
struct SEnterLevelFromMap {
    static constexpr std::size_t kSize = 24;

    std::uint32_t node = 0;
    bool loadLevel = false;
    bool enter = false;
    std::uint32_t option = 0;
    std::uint32_t challengeId = 0;
    bool optionChosen = false;
    std::uint32_t bossId = 0;

    void Write(std::uint8_t out[kSize]) const;
};

// The 108-byte run record into the client's state, with the quest progress
// at byte 106. False, out untouched, unless the map has three rows and its
// nodes fit the state's arrays.
bool ReadRunMapState(const std::uint8_t* payload, std::size_t size, SRunMapState& out, std::uint8_t& questProgress);

// A counter plus a signed amount, held within 0 and the counter's range.
std::uint32_t AddSaturating(std::uint32_t value, std::int32_t amount);

// The first tip of the boss; for boss 0 or a boss without a tip, one drawn
// with the generator among the tips of no boss. Null when there is none.
const STipInfo* SelectLoadingTip(const CGameInfo* info, std::uint32_t bossId, CRandom& random);
