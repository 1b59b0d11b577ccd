#pragma once
// The settings of one run or match, handed to the server when it starts.

#include <cstdint>

struct SGameSettings {
    SGameSettings() { Reset(); }
    void Reset()
    {
        gameMode = 1; // cooperative
        matchParameter = 0;
        option0 = 0;
        option1 = 0;
        option2 = 1;
    }

    std::int32_t gameMode;
    std::int32_t matchParameter;
    std::uint8_t option0;
    std::uint8_t option1;
    std::uint8_t option2;
};
