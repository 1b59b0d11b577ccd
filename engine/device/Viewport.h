#pragma once
// The viewport record: pixels, depth range and a seventh field that every
// caller sets to 0 but that still takes part in comparisons.

#include "core/math/MathUtils.h"

#include <cstdint>

namespace Engine {

struct SViewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    std::uint32_t reserved = 0;

    bool operator==(const SViewport& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height &&
               reserved == other.reserved && CompareFloats(minZ, other.minZ, EPSILON) == 0 &&
               CompareFloats(maxZ, other.maxZ, EPSILON) == 0;
    }
    bool operator!=(const SViewport& other) const { return !(*this == other); }
};

} // namespace Engine
