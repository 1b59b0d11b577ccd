#pragma once
// Plays an Ogg film (a Theora picture, optionally a Vorbis sound) from the
// packs. The player lives on the main thread and shares nothing with its
// decode thread but two byte rings and two flags: commands go one way,
// events (sound format, picture description, frames, end, loop) the other.

#include "audio/VoiceUser.h"
#include "video/VideoProtocol.h"

#include <cstdint>
#include <deque>
#include <string>

class CByteRingBuffer;
class CThread;

namespace Engine {
class CRasterizerContext;
}

namespace Video {

class CVideoPlayer final : public Audio::IVoiceUser {
public:
    static constexpr std::uint32_t kRingBytes = 1024;
    static constexpr std::uint32_t kVoicePriority = 31;
    // The decode thread's stack; libtheora needs more than a small one.
    static constexpr std::uint32_t kThreadStackBytes = 256 * 1024;

    explicit CVideoPlayer(IVideoEventReceiver* receiver = nullptr) : receiver(receiver) {}
    ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    bool Open(const std::string& path);
    void Close();
    void Play(bool loop);
    void Pause();
    void Stop();
    void Rewind();
    void SetStreamValue(float volume);
    void Update(float dt);
    void Render(float alpha);

    bool AcquireVoice(std::int32_t channels, std::int32_t rate);
    void ReleaseVoice();
    void OnVoiceLost(std::int32_t slot) override;

    // The drawn rectangle of a picture on a screen: a landscape picture fills
    // the width, a portrait one the height, centred on the other axis.
    struct SFit {
        float x, y, width, height;
    };
    static SFit FitPicture(const SVideoPicture& picture, float screenWidth, float screenHeight);

    // Inspection.
    bool IsOk() const { return ok; }
    bool IsStopped() const { return stopped; }
    bool IsDecoding() const { return thread != nullptr; }
    std::int32_t GetVoiceSlot() const { return voiceSlot; }
    const SVideoPicture& GetPicture() const { return picture; }
    const std::deque<std::int32_t>& GetFrames() const { return frames; }
    // The rings as the decode thread sees them (tests script the other side).
    CByteRingBuffer* GetCommandRing() const { return commands; }
    CByteRingBuffer* GetEventRing() const { return events; }
    // Rings without a thread: what a test needs to play the decode thread's part.
    bool OpenRingsOnly();

private:
    bool MakeRings();
    void Send(std::uint32_t type);

    bool ok = false;
    IVideoEventReceiver* receiver;
    CThread* thread = nullptr;
    CByteRingBuffer* commands = nullptr;
    CByteRingBuffer* events = nullptr;
    SVideoThreadArgs threadArgs;
    std::int32_t voiceSlot = -1;
    std::deque<std::int32_t> frames;
    SVideoPicture picture;
    bool stopped = true;
    Engine::CRasterizerContext* context = nullptr;
};

} // namespace Video
