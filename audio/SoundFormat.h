#pragma once
// PCM layouts of buffers and voices. Samples are little-endian; 8-bit samples
// are unsigned, 16-bit ones signed; a stereo frame is left, then right.

#include <cstdint>

enum ESoundFormat : std::int32_t {
    SOUND_FORMAT_MONO8 = 1,
    SOUND_FORMAT_MONO16 = 2,
    SOUND_FORMAT_STEREO8 = 3,
    SOUND_FORMAT_STEREO16 = 4,
};

// 0 for a code that names no layout.
inline std::uint32_t BytesPerFrame(std::int32_t format)
{
    switch (format) {
    case SOUND_FORMAT_MONO8:
        return 1;
    case SOUND_FORMAT_MONO16:
    case SOUND_FORMAT_STEREO8:
        return 2;
    case SOUND_FORMAT_STEREO16:
        return 4;
    default:
        return 0;
    }
}
