#pragma once
// Records for the byte ring's tests: a payload pattern and a whole-record read.

#include "core/ByteRingBuffer.h"

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> Pattern(std::uint32_t length, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return bytes;
}

// Reads one complete record, or fails.
inline bool ReadRecord(CByteRingBuffer& ring, std::uint32_t& tag, std::vector<std::uint8_t>& payload)
{
    std::uint32_t length = 0;
    if (!ring.ReadHeader(tag, length))
        return false;
    payload.assign(length, 0);
    return ring.ReadData(payload.data(), length);
}
