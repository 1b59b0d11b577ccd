#pragma once
// A streamed Ogg Vorbis player: decodes its sound (the compressed file held
// by the Ogg manager) into two 100 ms PCM buffers that take turns on a
// streaming voice. Fades, the voice and the virtual position live on the
// main thread; Stream, PrimeBuffers, QueueFillBuffer and Decode run on the
// Ogg manager's streaming thread (or on whoever drives its pass).
//
// Locks, always taken in this order: the Ogg manager's players lock, the
// player's lock (slot, start request, streaming, queueing), the decoder lock
// (every use of the decoder, so Rewind and Close on the main thread never
// meet a decode in progress).

#include "audio/AudioPlayer.h"
#include "audio/SoundBuffer.h"
#include "core/files/StreamIn.h"

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class CCriticalSection;

namespace Audio {

class CSoundOGGManager;

class COGGPlayer : public CAudioPlayer {
public:
    static constexpr float kBufferSeconds = 0.1f;

    COGGPlayer(CAudioManager* manager, CSoundOGGManager* oggManager);
    ~COGGPlayer() override;

    // The sound is a handle of the Ogg manager; the player takes a reference.
    // False when any step fails (the creator deletes the player).
    bool OpenOgg(std::int32_t sound, std::uint32_t newPriority, std::uint32_t categories, bool loop);
    // 1 or 2 channels: two buffers of 100 ms of 16-bit frames.
    bool CreateBuffers(std::int32_t channels, std::int32_t rate);

    void Close() override;
    void Rewind() override;
    std::uint32_t GetLength() const override;
    std::uint32_t GetSampleRate() const override;
    bool AcquireVoice() override;
    void ReleaseVoice() override;
    bool HasVoice() const override { return slot != -1; }
    void SetVoiceState(std::int32_t voiceState) override;
    void ApplyToVoice(float volumeValue, float pitchValue) override;
    // Stopped once the sound has ended and the voice has played its queue.
    std::int32_t GetVoiceState() const override;
    void UpdatePosition(float) override {}
    // Where the decoder stands: up to two buffers ahead of what is heard.
    std::uint32_t GetPlayPosition() const override { return decoderPosition.load(std::memory_order_relaxed); }
    void OnVoiceLost(std::int32_t lostSlot) override;

    // Streaming side. True when the fill buffer was decoded and is to be queued.
    bool Stream();
    void PrimeBuffers();
    void QueueFillBuffer();
    // Fills the whole buffer; after the end or an error the rest is silence.
    // False exactly when a sound that does not loop ended.
    bool Decode(CSoundBuffer& buffer);

    bool IsOpened() const { return opened; }
    std::int32_t GetSound() const { return sound; }
    std::uint32_t GetCategories() const { return categories; }
    std::int32_t GetChannels() const { return channels; }
    std::int32_t GetSlot() const { return slot; }
    bool IsEndOfData() const { return endOfData.load(std::memory_order_acquire); }
    bool HasStartRequest() const;
    bool IsStreaming() const;
    const CSoundBuffer& GetBufferA() const { return bufferA; }
    const CSoundBuffer& GetBufferB() const { return bufferB; }
    const CSoundBuffer* GetFillBuffer() const { return fillBuffer; }

protected:
    // vorbisfile's seek to a frame: 0 on success. Called with the decoder lock held.
    virtual int SeekDecoder(ogg_int64_t frame);

private:
    void TellDecoder();

    CSoundOGGManager* oggManager; // not owned
    bool opened = false;
    std::int32_t sound = -1;
    CStreamInMem stream;
    int currentSection = 0;
    OggVorbis_File* decoder = nullptr; // owned
    bool decoderOpen = false;
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t length = 0;
    std::atomic<bool> endOfData{false};
    std::uint32_t categories = 2; // music
    std::int32_t slot = -1;
    CSoundBuffer* fillBuffer = nullptr;
    CSoundBuffer* otherBuffer = nullptr;
    CSoundBuffer bufferA;
    CSoundBuffer bufferB;
    CCriticalSection* lock = nullptr; // owned
    bool startRequest = false;
    bool streaming = false;
    // The frame the start request seeks to, taken when the voice came.
    std::uint32_t startPosition = 0;
    // Counts voice acquisitions, so that the streaming side never queues a
    // buffer decoded for an earlier voice onto a later one.
    std::uint32_t voiceSerial = 0;
    std::uint32_t streamSerial = 0; // streaming side only
    std::mutex decoderLock;
    std::atomic<std::uint32_t> decoderPosition{0};
};

} // namespace Audio
