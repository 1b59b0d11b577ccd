/*
 * Identifies one Ogg stream as Theora or Vorbis from its header packets and then passes packets,
 * time and commands on to the track made for it. Init must succeed before pages go in; ReadHeaders
 * is called again as pages arrive until it reports done, and Start then builds the track from the
 * collected headers. The headers stay here for the stream's whole life, because decoding and
 * rewinding both use them again.
 */
#include "video/VideoStream.h"

#include "video/TheoraTrack.h"
#include "video/VideoDecoder.h"
#include "video/VorbisTrack.h"

#include <new>

namespace Video {

CVideoStream::~CVideoStream() { ClearAll(); }

void CVideoStream::ClearAll()
{
    // The tracks go first: libvorbis keeps a pointer to vorbisInfo inside the sound track's
    // synthesis state and reads it while that state is cleared, so the info must still be intact.
    delete pictureTrack;
    pictureTrack = nullptr;
    delete soundTrack;
    soundTrack = nullptr;
    // The libraries' structures are cleared only after a complete Init, which makes a second call
    // harmless; serial and volume are left as they are.
    if (initialised) {
        if (theoraSetup)
            th_setup_free(theoraSetup);
        theoraSetup = nullptr;
        th_comment_clear(&theoraComment);
        th_info_clear(&theoraInfo);
        vorbis_comment_clear(&vorbisComment);
        vorbis_info_clear(&vorbisInfo);
        ogg_stream_clear(&streamState);
    }
    initialised = false;
    active = false;
    kind = KIND_UNKNOWN;
    vorbisHeaders = 0;
}

bool CVideoStream::Init(std::int32_t newSerial)
{
    ClearAll();
    serial = newSerial;
    vorbis_info_init(&vorbisInfo);
    vorbis_comment_init(&vorbisComment);
    th_info_init(&theoraInfo);
    th_comment_init(&theoraComment);
    // On failure the four structures set up above are released here, since initialised is still
    // false and ClearAll would pass them by.
    if (ogg_stream_init(&streamState, newSerial) != 0) {
        th_comment_clear(&theoraComment);
        th_info_clear(&theoraInfo);
        vorbis_comment_clear(&vorbisComment);
        vorbis_info_clear(&vorbisInfo);
        return false;
    }
    initialised = true;
    return true;
}

bool CVideoStream::ReadHeaders(bool& done)
{
    if (!initialised)
        return false;
    bool failed = false;
    ogg_packet packet;
    // Each packet is peeked at first and taken out only once it proves not to be the first data
    // packet, which must stay for the decoder. In a Vorbis stream three packets parse as headers,
    // and the fourth gives OV_ENOTVORBIS and sets done. Running out of packets is no failure: the
    // call returns true with done still false, and more pages are needed.
    while (!done && ogg_stream_packetpeek(&streamState, &packet) > 0) {
        // Returns 0 at the first video data packet after the headers, a positive value for a
        // header and a negative one for anything else, such as a Vorbis packet.
        const int theora = th_decode_headerin(&theoraInfo, &theoraComment, &theoraSetup, &packet);
        done = theora == 0;
        if (theora > 0)
            kind = KIND_THEORA;
        if (!done && kind != KIND_THEORA) {
            const int vorbis = vorbis_synthesis_headerin(&vorbisInfo, &vorbisComment, &packet);
            done = kind == KIND_VORBIS && vorbis == OV_ENOTVORBIS;
            if (vorbis == 0) {
                kind = KIND_VORBIS;
                ++vorbisHeaders;
            }
        }
        if (!done && ogg_stream_packetout(&streamState, &packet) != 1) {
            failed = true;
            break;
        }
    }
    active = !failed;
    return active;
}

bool CVideoStream::HasCompleteHeaders() const
{
    // libtheora allocates the setup data when it parses the last of its headers, so a non-null
    // pointer shows that the setup header arrived.
    if (kind == KIND_THEORA)
        return theoraSetup != nullptr && theoraInfo.frame_width > 0 && theoraInfo.frame_height > 0;
    if (kind == KIND_VORBIS)
        return vorbisHeaders >= 3;
    return false;
}

bool CVideoStream::Start(const std::string& path, std::int32_t voiceSlot)
{
    CByteRingBuffer* events = decoder ? decoder->GetEventRing() : nullptr;
    if (kind == KIND_VORBIS) {
        delete soundTrack;
        soundTrack = new (std::nothrow) CVorbisTrack();
        if (!soundTrack)
            return false;
        // Hands over a volume that was set before the track existed.
        soundTrack->SetVolume(volume);
        if (!soundTrack->Start(voiceSlot, vorbisInfo, vorbisComment)) {
            delete soundTrack;
            soundTrack = nullptr;
            return false;
        }
        return true;
    }
    if (kind == KIND_THEORA) {
        delete pictureTrack;
        pictureTrack = new (std::nothrow) CTheoraTrack(events);
        return pictureTrack && pictureTrack->Start(path, theoraInfo, theoraComment, theoraSetup);
    }
    // A stream of unknown kind has nothing to play and counts as started.
    return true;
}

void CVideoStream::Decode(ogg_packet& packet)
{
    if (pictureTrack)
        pictureTrack->Decode(theoraInfo, packet);
    if (soundTrack)
        soundTrack->Decode(vorbisInfo, packet);
}

void CVideoStream::Update(float dt)
{
    if (pictureTrack)
        pictureTrack->Update(dt, theoraInfo);
    if (soundTrack)
        soundTrack->Update(dt);
}

void CVideoStream::Play()
{
    if (pictureTrack)
        pictureTrack->Play();
    if (soundTrack)
        soundTrack->Play();
}

void CVideoStream::Stop()
{
    if (pictureTrack)
        pictureTrack->Stop();
    if (soundTrack)
        soundTrack->Stop();
}

// Resetting the Ogg state drops buffered pages and partial packets from the old position; the
// headers are kept, so they need not be read again.
void CVideoStream::Rewind()
{
    if (initialised)
        ogg_stream_reset(&streamState);
    if (pictureTrack)
        pictureTrack->Rewind(theoraInfo, theoraSetup);
    if (soundTrack)
        soundTrack->Rewind(vorbisInfo);
}

float CVideoStream::GetTime() const
{
    if (pictureTrack)
        return pictureTrack->GetTime();
    if (soundTrack)
        return soundTrack->GetTime();
    return 0.0f;
}

void CVideoStream::SetVolume(float value)
{
    volume = value;
    if (soundTrack)
        soundTrack->SetVolume(value);
}

void CVideoStream::ReturnFrame(std::int32_t texture)
{
    if (pictureTrack)
        pictureTrack->ReturnFrame(texture);
}

bool CVideoStream::WantsData() const { return soundTrack && soundTrack->WantsData(); }

SVideoPicture CVideoStream::GetPicture() const
{
    SVideoPicture picture;
    const float frameWidth = static_cast<float>(theoraInfo.frame_width);
    const float frameHeight = static_cast<float>(theoraInfo.frame_height);
    // Theora codes frames in multiples of 16, so the picture may be smaller than its frame: 1080
    // rows in a 1088-row frame give scaleV 0.993. Before the headers are read the frame size is 0,
    // and the default offsets and scales stay.
    if (frameWidth > 0.0f && frameHeight > 0.0f) {
        picture.offsetU = static_cast<float>(theoraInfo.pic_x) / frameWidth;
        picture.offsetV = static_cast<float>(theoraInfo.pic_y) / frameHeight;
        picture.scaleU = static_cast<float>(theoraInfo.pic_width) / frameWidth;
        picture.scaleV = static_cast<float>(theoraInfo.pic_height) / frameHeight;
    }
    picture.width = theoraInfo.pic_width;
    picture.height = theoraInfo.pic_height;
    // A zero in either term means that the film states no aspect, and the pixels are taken as
    // square.
    picture.pixelAspect = theoraInfo.aspect_numerator != 0 && theoraInfo.aspect_denominator != 0
                              ? static_cast<float>(theoraInfo.aspect_numerator) /
                                    static_cast<float>(theoraInfo.aspect_denominator)
                              : 1.0f;
    return picture;
}

} // namespace Video
