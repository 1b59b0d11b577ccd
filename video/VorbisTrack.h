#pragma once
// The sound side of a film: Vorbis packets decoded on the decode thread into
// three 100 ms 16-bit buffers queued in turn on the video's streaming voice.
// The frames that voice has played are the film's master clock.

#include <vorbis/codec.h>

#include <cstdint>

namespace Audio {
class CSoundBuffer;
}

namespace Video {

class CVorbisTrack {
public:
    static constexpr std::uint32_t kBufferCount = 3;
    static constexpr std::int32_t kMaxSampleRate = 192000;

    CVorbisTrack() = default;
    ~CVorbisTrack() { Clear(); }
    CVorbisTrack(const CVorbisTrack&) = delete;
    CVorbisTrack& operator=(const CVorbisTrack&) = delete;

    // False for slot -1, more than two channels, or synthesis that cannot start.
    bool Start(std::int32_t voiceSlot, vorbis_info& info, vorbis_comment& comment);
    bool CreateBuffers(std::int32_t channels, std::int32_t rate);
    void Clear();
    // Always true; a packet that is not audio adds nothing, but what the
    // synthesis already holds is still written.
    bool Decode(vorbis_info& info, ogg_packet& packet);
    void WritePcm(const vorbis_info& info, float** samples, std::int32_t frames);
    bool WantsData() const;
    float GetTime() const;
    void Update(float dt);
    void Play() { playing = true; }
    void Stop();
    void Rewind(vorbis_info& info);
    void EndStream();
    void SetVolume(float value) { volume = value; }

    // One sample as the buffers hold it: rounded half away from zero after
    // adding 0.5, clamped to 16 bits.
    static std::int16_t ToSample(float value);

    // Inspection.
    std::int32_t GetVoiceSlot() const { return voiceSlot; }
    float GetVolume() const { return volume; }
    bool IsPlaying() const { return playing; }
    std::uint32_t GetCurrentBuffer() const { return currentBuffer; }
    std::uint32_t GetFillOffset() const { return fillOffset; }
    const Audio::CSoundBuffer* GetBuffer(std::uint32_t index) const
    {
        return index < kBufferCount ? buffers[index] : nullptr;
    }

private:
    bool InitSynthesis(vorbis_info& info);
    void ClearSynthesis();
    void DeleteBuffers();

    vorbis_dsp_state state{};
    vorbis_block block{};
    bool stateReady = false;
    bool blockReady = false;
    bool playing = false;
    float volume = 1.0f;
    std::int32_t voiceSlot = -1;
    Audio::CSoundBuffer* buffers[kBufferCount] = {};
    std::uint32_t currentBuffer = 0;
    std::uint32_t fillOffset = 0;
};

} // namespace Video
