#pragma once
// What the video player and its decode thread exchange: records of a 4-byte
// type, a 4-byte length and the payload, in one byte ring each way.

#include <atomic>
#include <cstdint>
#include <string>

class CByteRingBuffer;
class IRasterizerContext;

// Main thread to decode thread.
enum EVideoCommand : std::uint32_t {
    VIDEO_COMMAND_PLAY_ONCE = 0,
    VIDEO_COMMAND_PLAY_LOOPING = 1,
    VIDEO_COMMAND_PAUSE = 2,
    VIDEO_COMMAND_STOP = 3,
    VIDEO_COMMAND_REWIND = 4,
    VIDEO_COMMAND_SOUND_VOICE = 5, // i32 slot, -1 for none
    VIDEO_COMMAND_FRAME_DONE = 6,  // i32 texture
    VIDEO_COMMAND_SOUND_VOLUME = 7, // f32
};

// Decode thread to main thread.
enum EVideoEvent : std::uint32_t {
    VIDEO_EVENT_SOUND_FORMAT = 8, // i32 channels, i32 sample rate
    VIDEO_EVENT_PICTURE = 9,      // SVideoPicture
    VIDEO_EVENT_FRAME = 10,       // i32 texture
    VIDEO_EVENT_ENDED = 11,
    VIDEO_EVENT_LOOPED = 12,
};

// Where the picture lies inside the frame textures.
struct SVideoPicture {
    static constexpr std::uint32_t kBytes = 28;

    float offsetU = 0.0f, offsetV = 0.0f; // left and top edge, texture coordinates
    float scaleU = 1.0f, scaleV = 1.0f;   // width and height, texture coordinates
    std::uint32_t width = 1, height = 1;  // pixels
    float pixelAspect = 1.0f;             // a pixel's width over its height

    void Write(std::uint8_t out[kBytes]) const;
    static SVideoPicture Read(const std::uint8_t in[kBytes]);
};

// What the decode thread is given; the player owns it.
struct SVideoThreadArgs {
    CByteRingBuffer* events = nullptr;
    CByteRingBuffer* commands = nullptr;
    IRasterizerContext* context = nullptr;
    std::atomic<bool> stopRequest{false}; // main thread writes
    std::atomic<bool> running{false};     // the decode thread clears it when it ends
    std::string path;
};

namespace Video {

// Learns how a film goes on; slot order as declared.
class IVideoEventReceiver {
public:
    virtual void OnVideoLooped() = 0;
    virtual void OnVideoEnded() = 0;

protected:
    ~IVideoEventReceiver() = default;
};

// Ring helpers: every record is consumed whole by its length, whatever its
// type, so that a record a side does not know never puts the ones after it
// out of step.
bool WriteRecord(CByteRingBuffer& ring, std::uint32_t type, const void* payload, std::uint32_t length);
bool WriteInt(CByteRingBuffer& ring, std::uint32_t type, std::int32_t value);
bool WriteFloat(CByteRingBuffer& ring, std::uint32_t type, float value);
// After a header of length bytes: copies min(length, capacity) bytes into out
// and drops the rest; the bytes copied.
std::uint32_t ReadPayload(CByteRingBuffer& ring, std::uint32_t length, void* out, std::uint32_t capacity);
// An i32 (f32) payload, or the fallback when the record is shorter.
std::int32_t ReadIntPayload(CByteRingBuffer& ring, std::uint32_t length, std::int32_t fallback);
float ReadFloatPayload(CByteRingBuffer& ring, std::uint32_t length, float fallback);

} // namespace Video
