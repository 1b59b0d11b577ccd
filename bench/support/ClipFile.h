#pragma once
// A synthetic clip file: every bone with position, rotation and scale keys
// every 8 frames, the values drawn from seed.

#include "core/files/Resource.h"
#include "engine/resources/RecordIo.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Bench {

inline std::uint16_t Half(float value)
{
    // Small exact values only: sign, exponent and 10 bits of mantissa.
    if (value == 0.0f)
        return 0;
    int exponent = 0;
    const float mantissa = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
    const auto bits = static_cast<std::uint16_t>(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f));
    return static_cast<std::uint16_t>((value < 0 ? 0x8000 : 0) | ((exponent - 1 + 15) << 10) | (bits & 0x3FF));
}

// keysPerChannel keys a channel, so frames must reach (keysPerChannel - 1) * 8.
inline std::vector<unsigned char> MakeClipFile(std::uint32_t bones, std::uint32_t frames,
                                               std::uint32_t keysPerChannel, std::uint32_t seed)
{
    std::vector<unsigned char> body;
    Engine::CRecordWriter writer(body);
    writer.U32(frames);
    writer.F32(30.0f);
    for (int i = 0; i < 10; ++i)
        writer.F32(0.0f);
    writer.Zero(24);
    writer.U32(bones);
    for (std::uint32_t bone = 0; bone < bones; ++bone)
        for (int channel = 0; channel < 3; ++channel) {
            writer.U32(bone * keysPerChannel);
            writer.U32(keysPerChannel);
        }
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f;
    };
    for (int channel = 0; channel < 3; ++channel) {
        writer.U32(bones * keysPerChannel);
        for (std::uint32_t bone = 0; bone < bones; ++bone)
            for (std::uint32_t key = 0; key < keysPerChannel; ++key) {
                writer.U16(static_cast<std::uint16_t>(key * 8));
                const float scale = channel == 1 ? 0.5f : 2.0f;
                for (int axis = 0; axis < 3; ++axis)
                    writer.U16(Half((next() - 0.5f) * scale + (channel == 2 ? 1.0f : 0.0f)));
            }
    }
    std::vector<unsigned char> file;
    // GCC 12 reports the header's first insert into the empty vector as an
    // overflow (a false positive of that release at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
    Engine::AppendResource(file, kResourceAnim, body);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return file;
}

} // namespace Bench
