#pragma once
// A brain condition's name resolved once, when the definition that names it
// loads: what the brain asks, without reading the name again.

#include <cstdint>

struct SBrainCondition {
    std::int32_t question = -1; // one of the brain's own, or -1
    std::int32_t stat = -1;     // the stat of the name, or -1
    std::int32_t event = -1;    // the persistent event of the name, or -1
};
