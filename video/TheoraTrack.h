#pragma once
// The picture side of a film: Theora packets decoded on the decode thread,
// each new frame converted into one of three staged textures of its own and
// handed to the main thread, which gives it back when a newer one arrives.

#include <theora/theoradec.h>

#include <cstdint>
#include <deque>
#include <string>

class CByteRingBuffer;

namespace Video {

class CTheoraTrack {
public:
    static constexpr std::uint32_t kTextureCount = 3;
    // Larger frames are refused: a header's sizes alone would otherwise ask
    // for gigabytes of textures and decoder buffers.
    static constexpr std::uint32_t kMaxFrameSide = 4096;

    // Frame events go to events (the decoder's ring; may be null in tests).
    explicit CTheoraTrack(CByteRingBuffer* events) : events(events) {}
    ~CTheoraTrack() { Clear(); }
    CTheoraTrack(const CTheoraTrack&) = delete;
    CTheoraTrack& operator=(const CTheoraTrack&) = delete;

    // The decoder from the headers and three cleared textures named after
    // the path; false when any of them cannot be had.
    bool Start(const std::string& path, const th_info& info, const th_comment& comment, const th_setup_info* setup);
    void Clear();
    // Always true: a packet that gives no new frame (a duplicate, or broken
    // data) leaves the waiting frame as it is.
    bool Decode(const th_info& info, ogg_packet& packet);
    // Converts the newest frame into the oldest free texture and sends it;
    // with no free texture the frame is dropped.
    void Update(float dt, const th_info& info);
    void Play() {}
    void Stop() {}
    void Rewind(const th_info& info, const th_setup_info* setup);
    // Only the track's own textures, each once, go back to the free queue.
    void ReturnFrame(std::int32_t texture);
    float GetTime() const { return frameTime; }

    // Inspection.
    std::int32_t GetTexture(std::uint32_t index) const { return index < kTextureCount ? textures[index] : -1; }
    std::size_t GetFreeCount() const { return freeTextures.size(); }
    bool HasNewFrame() const { return newFrame; }

private:
    bool MakeDecoder(const th_info& info, const th_setup_info* setup);
    void FreeDecoder();
    static bool ClearTexture(std::int32_t texture, std::uint32_t width, std::uint32_t height);

    CByteRingBuffer* events;
    th_dec_ctx* decoder = nullptr;
    std::int32_t textures[kTextureCount] = {-1, -1, -1};
    float frameTime = 0.0f;
    bool newFrame = false;
    ogg_int64_t granulePosition = 0;
    std::deque<std::int32_t> freeTextures;
};

} // namespace Video
