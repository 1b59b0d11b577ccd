#pragma once
// PCM fixtures and offline renders for the mixer's tests.

#include "platform/audio/Mixer.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace MixerTest {

using namespace Platform::Audio;

inline std::vector<std::uint8_t> Pcm16(std::initializer_list<int> samples)
{
    std::vector<std::uint8_t> bytes;
    for (int s : samples) {
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

inline std::vector<std::uint8_t> Pcm8(std::initializer_list<int> samples)
{
    std::vector<std::uint8_t> bytes;
    for (int s : samples)
        bytes.push_back(static_cast<std::uint8_t>(s));
    return bytes;
}

// A 16-bit sample as the mixer reads it.
inline float S16(int s) { return static_cast<float>(s) / 32768.0f; }

inline SSourceBuffer Whole(const std::vector<std::uint8_t>& bytes, bool endOfStream = false)
{
    SSourceBuffer buffer;
    buffer.audioData = bytes.data();
    buffer.audioBytes = static_cast<std::uint32_t>(bytes.size());
    buffer.endOfStream = endOfStream;
    return buffer;
}

struct SStereo {
    std::vector<float> left;
    std::vector<float> right;
};

inline SStereo Render(CMixer& mixer, std::uint32_t frames)
{
    std::vector<float> out(frames * 2, 123.0f); // the render overwrites whatever was there
    mixer.Render(frames, out.data());
    SStereo split;
    for (std::uint32_t i = 0; i < frames; ++i) {
        split.left.push_back(out[2 * i]);
        split.right.push_back(out[2 * i + 1]);
    }
    return split;
}

// A mono 16-bit 48 kHz voice that sends its sample to the left channel only.
inline CSourceVoice* LeftOnlyMono(CMixer& mixer, std::uint32_t rate = 48000)
{
    CSourceVoice* voice = mixer.CreateSourceVoice({1, 16, rate});
    const float levels[2] = {1.0f, 0.0f};
    if (voice)
        voice->SetOutputMatrix(1, 2, levels);
    return voice;
}

} // namespace MixerTest
