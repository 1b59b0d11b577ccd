#pragma once
// The decode thread's film: the Ogg file read from the pack archives in
// 4096-byte blocks, split into logical streams by serial, the first Vorbis
// and the first Theora stream chosen, and steps that apply the player's
// commands and decode up to a clock that follows the sound.

#include <ogg/ogg.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class CByteRingBuffer;
class IFile;
struct SVideoThreadArgs;

namespace Video {

class CVideoStream;

class CVideoDecoder {
public:
    enum EState : std::int32_t {
        STATE_STOPPED = 0,
        STATE_PAUSED = 1,
        STATE_PLAYING = 2,
    };
    static constexpr std::uint32_t kReadBlockBytes = 4096;
    static constexpr std::uint32_t kMaxPicturePacketsPerStep = 4;
    static constexpr float kClockTolerance = 0.05f;
    // Each logical stream holds libogg buffers and codec headers: a file
    // that begins more streams than this does not open.
    static constexpr std::size_t kMaxStreams = 16;

    CVideoDecoder(CByteRingBuffer* events, CByteRingBuffer* commands) : events(events), commands(commands) {}
    ~CVideoDecoder() { Close(); }
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // False for a file outside the packs, or one in which no stream has a
    // whole set of headers; then nothing has been sent.
    bool Open(const std::string& path);
    void Close();
    void Step(float dt, const std::atomic<bool>* stop);
    void SetState(std::int32_t newState);
    void Rewind();
    bool ReadPage(ogg_page& page);
    bool ReadPacket(CVideoStream& stream, ogg_packet& packet);

    CByteRingBuffer* GetEventRing() const { return events; }
    bool IsOk() const { return ok; }
    std::int32_t GetState() const { return state; }
    bool IsLooping() const { return loop; }
    bool IsSoundPending() const { return soundPending; }
    bool IsEndOfFile() const { return endOfFile; }
    float GetClock() const { return clock; }
    CVideoStream* GetPictureStream() const { return pictureStream; }
    CVideoStream* GetSoundStream() const { return soundStream; }
    std::size_t GetStreamCount() const { return streams.size(); }

private:
    bool ReadHeaders();
    void ChooseStreams(const std::string& path);
    void ApplyCommands();
    static bool Stopping(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_acquire); }

    CByteRingBuffer* events;
    CByteRingBuffer* commands;
    bool ok = false;
    IFile* file = nullptr;
    ogg_sync_state sync{};
    bool syncReady = false;
    std::map<std::int32_t, CVideoStream*> streams;
    CVideoStream* pictureStream = nullptr;
    CVideoStream* soundStream = nullptr;
    bool soundPending = false;
    float clock = 0.0f;
    std::int32_t state = STATE_STOPPED;
    bool loop = false;
    bool endOfFile = false;
    // The sound stream has read its last packet.
    bool soundDrained = false;
};

} // namespace Video

// The decode thread: opens the film, then steps about every 2 ms until the
// stop request; clears running when it ends.
void DecodeVideoThread(void* args);
