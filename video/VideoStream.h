#pragma once
// One logical stream of a film's Ogg file: its libogg stream state, the
// headers read from it, and, once chosen, the track that plays it.

#include "video/VideoProtocol.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <string>

namespace Video {

class CTheoraTrack;
class CVorbisTrack;
class CVideoDecoder;

class CVideoStream {
public:
    enum EKind : std::int32_t {
        KIND_VORBIS = 0,
        KIND_THEORA = 1,
        KIND_UNKNOWN = 3,
    };

    explicit CVideoStream(CVideoDecoder* decoder) : decoder(decoder) {}
    ~CVideoStream();
    CVideoStream(const CVideoStream&) = delete;
    CVideoStream& operator=(const CVideoStream&) = delete;

    bool Init(std::int32_t serial);
    bool PageIn(ogg_page& page) { return ogg_stream_pagein(&streamState, &page) == 0; }
    // Reads header packets while done is false; done turns true at the first
    // data packet of a known stream, which stays in the stream state.
    bool ReadHeaders(bool& done);
    // Whether every header the stream's kind needs was read.
    bool HasCompleteHeaders() const;
    bool Start(const std::string& path, std::int32_t voiceSlot);
    void Decode(ogg_packet& packet);
    void Update(float dt);
    void Play();
    void Stop();
    void Rewind();
    float GetTime() const;
    // Kept for a sound track made later.
    void SetVolume(float value);
    void ReturnFrame(std::int32_t texture);
    bool WantsData() const;

    std::int32_t GetChannels() const { return vorbisInfo.channels; }
    std::int32_t GetSampleRate() const { return static_cast<std::int32_t>(vorbisInfo.rate); }
    SVideoPicture GetPicture() const;

    std::int32_t GetSerial() const { return serial; }
    EKind GetKind() const { return kind; }
    bool IsActive() const { return active; }
    // Its pages are dropped from now on (a sound track with no voice).
    void Deactivate() { active = false; }
    ogg_stream_state& GetStreamState() { return streamState; }
    const th_info& GetTheoraInfo() const { return theoraInfo; }
    CTheoraTrack* GetPictureTrack() const { return pictureTrack; }
    CVorbisTrack* GetSoundTrack() const { return soundTrack; }

private:
    void ClearAll();

    CVideoDecoder* decoder;
    std::int32_t serial = -1;
    EKind kind = KIND_UNKNOWN;
    bool active = false;
    bool initialised = false;
    ogg_stream_state streamState{};
    CTheoraTrack* pictureTrack = nullptr; // owned
    CVorbisTrack* soundTrack = nullptr;   // owned
    vorbis_info vorbisInfo{};
    vorbis_comment vorbisComment{};
    th_info theoraInfo{};
    th_comment theoraComment{};
    th_setup_info* theoraSetup = nullptr; // owned
    std::int32_t vorbisHeaders = 0;
    float volume = 1.0f;
};

} // namespace Video
