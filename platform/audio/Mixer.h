#pragma once
// The audio engine's place on this platform: a mixer of source voices that
// play queued PCM buffers into one 48 kHz stereo float output. A voice plays
// 8-bit unsigned or 16-bit signed little-endian samples, mono or stereo, at
// any rate, through a linear-interpolation resampler, a one-pole low-pass, a
// volume and an output matrix; the sum is scaled by the master volume and
// clipped. Every voice call and every mix take one short mutex, so voices may
// be driven from any thread; the mix neither allocates nor waits for anything
// else. The mixer itself only mixes: an output back end (AudioOutput.h), or a
// test, calls Render.

#include <cstdint>
#include <mutex>

namespace Platform::Audio {

constexpr std::uint32_t kDeviceSampleRate = 48000;
constexpr std::uint32_t kDeviceChannels = 2;
constexpr std::uint32_t kSpeakerFrontLeft = 0x1;
constexpr std::uint32_t kSpeakerFrontRight = 0x2;
constexpr std::uint32_t kDeviceChannelMask = kSpeakerFrontLeft | kSpeakerFrontRight;

constexpr float kMaxFrequencyRatio = 2.0f;
constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;
constexpr std::uint32_t kMinSourceRate = 1000;
constexpr std::uint32_t kMaxSourceRate = 200000;
constexpr std::uint32_t kLoopInfinite = 255;
constexpr std::uint32_t kMaxQueuedBuffers = 64;
// sqrt(1/2): the constant-power centre, where a mono voice starts.
constexpr float kCentreGain = 0.70710678f;

struct SVoiceFormat {
    std::uint32_t channels = 1;       // 1 or 2
    std::uint32_t bitsPerSample = 16; // 8 (unsigned) or 16 (signed)
    std::uint32_t sampleRate = 48000; // frames per second
};

// One buffer for a voice's queue. The samples are not copied: they must stay
// untouched until the voice has played the buffer or dropped it.
struct SSourceBuffer {
    const std::uint8_t* audioData = nullptr;
    std::uint32_t audioBytes = 0;
    std::uint32_t playBegin = 0;  // frames
    std::uint32_t playLength = 0; // 0: the whole buffer (only with playBegin 0)
    std::uint32_t loopBegin = 0;
    std::uint32_t loopLength = 0;
    std::uint32_t loopCount = 0; // loop-backs; kLoopInfinite loops for ever
    bool endOfStream = false;
    void* context = nullptr;
};

struct SVoiceState {
    // Buffers not yet played to their last frame, the playing one included.
    std::uint32_t buffersQueued = 0;
    // Source frames consumed since creation or since the last end-of-stream
    // buffer completed.
    std::uint64_t samplesPlayed = 0;
    void* currentContext = nullptr; // the playing buffer's; null when none
};

class CMixer;

class CSourceVoice {
public:
    void Start();
    // Pauses; the position in the queue is kept.
    void Stop();
    bool IsRunning() const;
    // False (and nothing queued) for a bad play or loop region, a full queue
    // or missing samples.
    bool SubmitSourceBuffer(const SSourceBuffer& buffer);
    // Drops the queued buffers. A running voice finishes the one it plays; a
    // stopped voice drops that one too.
    void FlushSourceBuffers();
    SVoiceState GetState() const;

    void SetVolume(float volume);
    float GetVolume() const;
    // Clamped to [kMinFrequencyRatio, kMaxFrequencyRatio].
    void SetFrequencyRatio(float ratio);
    float GetFrequencyRatio() const;
    // levels[destination * sourceChannels + source]; false unless the counts
    // are the voice's channels and the device's two.
    bool SetOutputMatrix(std::uint32_t sourceChannels, std::uint32_t destinationChannels, const float* levels);
    void GetOutputMatrix(float levels[4]) const;
    // frequency is 2 sin(pi fc / fs); 1 or more bypasses the filter. 1/Q is
    // accepted and has no effect on a one-pole filter.
    void SetLowPass(float frequency, float oneOverQ);
    float GetLowPassFrequency() const;

    const SVoiceFormat& GetFormat() const { return format; }

private:
    friend class CMixer;

    struct SQueued {
        SSourceBuffer buffer;
        std::uint32_t frames = 0;  // whole frames in the data
        std::uint32_t playEnd = 0; // playBegin + playLength
        std::uint32_t loopEnd = 0;
    };

    CSourceVoice(CMixer& mixer, const SVoiceFormat& format);
    ~CSourceVoice() = default;
    CSourceVoice(const CSourceVoice&) = delete;
    CSourceVoice& operator=(const CSourceVoice&) = delete;

    const SQueued& Head() const { return queue[head]; }
    void PopHead();
    void BeginHead();
    // Advances one source frame; false when the queue ran dry.
    bool Advance();
    // The frame after the cursor, as Advance would reach it, without moving.
    const std::uint8_t* PeekNext() const;
    const std::uint8_t* FrameAt(const SQueued& entry, std::uint32_t frame) const
    {
        return entry.buffer.audioData + static_cast<std::size_t>(frame) * frameBytes;
    }
    void UpdateStep();
    template <std::uint32_t Channels, std::uint32_t Bits>
    void Mix(float* out, std::uint32_t frames);

    CMixer& mixer;
    const SVoiceFormat format;
    const std::uint32_t frameBytes;
    CSourceVoice* previous = nullptr;
    CSourceVoice* next = nullptr;

    bool running = false;
    float volume = 1.0f;
    float ratio = 1.0f;
    float matrix[4] = {}; // [destination][source]; source 1 unused for mono
    float lowPassFrequency = 1.0f;
    float lowPassA = 1.0f; // y += a (x - y); 1 when bypassed
    bool lowPassOn = false;
    float lowPassState[2] = {};

    SQueued queue[kMaxQueuedBuffers];
    std::uint32_t head = 0;
    std::uint32_t count = 0;
    std::uint32_t cursor = 0;    // frame of the head buffer being played
    std::uint32_t loopsLeft = 0; // of the head buffer
    std::uint64_t phase = 0;     // 32.32 fraction between cursor and the next frame
    std::uint64_t step = 0;      // 32.32 source frames per output frame
    std::uint64_t samplesPlayed = 0;
};

class CMixer {
public:
    CMixer() = default;
    ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    // Null for a format the mixer does not play (channels other than 1 or 2,
    // samples other than 8 or 16 bits, a rate outside
    // [kMinSourceRate, kMaxSourceRate]). The voice starts stopped, at volume
    // 1, ratio 1, the default matrix and the filter bypassed.
    CSourceVoice* CreateSourceVoice(const SVoiceFormat& format);
    // Null is ignored. The samples of its buffers are no longer read once this returns.
    void DestroyVoice(CSourceVoice* voice);
    std::uint32_t GetVoiceCount() const;

    void SetMasterVolume(float volume);
    float GetMasterVolume() const;
    std::uint32_t GetChannelCount() const { return kDeviceChannels; }
    std::uint32_t GetChannelMask() const { return kDeviceChannelMask; }
    std::uint32_t GetSampleRate() const { return kDeviceSampleRate; }

    // Mixes frames of interleaved stereo float into out, on the caller's thread.
    void Render(std::uint32_t frames, float* out);

private:
    friend class CSourceVoice;

    mutable std::mutex mutex;
    CSourceVoice* first = nullptr;
    std::uint32_t voiceCount = 0;
    float masterVolume = 1.0f;
};

} // namespace Platform::Audio
