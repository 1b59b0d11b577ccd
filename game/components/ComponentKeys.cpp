/*
 * Helpers the key tables call while ReadKeys fills a definition, each a pure function of its
 * arguments.
 */
#include "game/components/ComponentKeys.h"

#include "game/world/WorldEvent.h"

#include <cstring>
#include <numbers>

namespace ComponentKeys {

float DegreesToRadians(float degrees)
{
    return degrees * (std::numbers::pi_v<float> / 180.0f);
}

std::int32_t IndexOfName(const char* name, std::span<const char* const> table, std::int32_t fallback)
{
    // A null name counts as unknown; matching is case-sensitive, and the first of two equal
    // entries wins.
    if (!name)
        return fallback;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (std::strcmp(name, table[i]) == 0)
            return static_cast<std::int32_t>(i);
    }
    return fallback;
}

std::int32_t WorldEventIndex(const char* name)
{
    return static_cast<std::int32_t>(WorldEventFromName(name));
}

} // namespace ComponentKeys
