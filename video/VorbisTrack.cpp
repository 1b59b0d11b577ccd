/*
 * Decodes Vorbis packets, interleaves the result as 16-bit samples and feeds it to a streaming
 * voice through a rotating set of sound buffers. Decode drives the synthesis and WritePcm fills
 * the buffer at currentBuffer from fillOffset on, queueing it once it is full. Play only sets a
 * flag; Update starts the voice when enough sound is queued. Start must succeed first, and Clear
 * undoes it in any state.
 */
#include "video/VorbisTrack.h"

#include "audio/AudioManager.h"
#include "audio/SoundBuffer.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"

#include <algorithm>

namespace Video {

bool CVorbisTrack::Start(std::int32_t slot, vorbis_info& info, vorbis_comment&)
{
    // Runs before voiceSlot changes, so that the stream is ended on the old voice and not on the
    // new one.
    Clear();
    voiceSlot = slot;
    if (slot == -1)
        return false;
    if (!InitSynthesis(info))
        return false;
    // The rate is a long in libvorbis; checking its range here keeps the cast below from cutting
    // it.
    if (info.rate <= 0 || info.rate > kMaxSampleRate)
        return false;
    return CreateBuffers(info.channels, static_cast<std::int32_t>(info.rate));
}

bool CVorbisTrack::InitSynthesis(vorbis_info& info)
{
    if (vorbis_synthesis_init(&state, &info) != 0)
        return false;
    // Each flag is set as soon as its half is ready, so ClearSynthesis can release a start that
    // failed halfway.
    stateReady = true;
    if (vorbis_block_init(&state, &block) != 0)
        return false;
    blockReady = true;
    return true;
}

void CVorbisTrack::ClearSynthesis()
{
    // The block refers to the synthesis state, so it is cleared before it.
    if (blockReady)
        vorbis_block_clear(&block);
    if (stateReady)
        vorbis_dsp_clear(&state);
    blockReady = stateReady = false;
}

bool CVorbisTrack::CreateBuffers(std::int32_t channels, std::int32_t rate)
{
    DeleteBuffers();
    if ((channels != 1 && channels != 2) || rate <= 0 || rate > kMaxSampleRate)
        return false;
    // A tenth of a second: 44100 Hz gives 4410 frames, which is 17640 bytes in stereo.
    const std::uint32_t frames = RoundToUnsigned(static_cast<float>(rate) * 0.1f);
    const std::int32_t format = channels == 2 ? SOUND_FORMAT_STEREO16 : SOUND_FORMAT_MONO16;
    for (Audio::CSoundBuffer*& buffer : buffers) {
        buffer = new Audio::CSoundBuffer(GetAudioManager());
        if (frames == 0 || !buffer->Create(format, static_cast<std::int32_t>(frames), rate, nullptr, 0)) {
            // Either all three buffers exist or none does, which lets the other methods test
            // buffers[0] alone.
            DeleteBuffers();
            return false;
        }
    }
    currentBuffer = 0;
    fillOffset = 0;
    return true;
}

void CVorbisTrack::DeleteBuffers()
{
    for (Audio::CSoundBuffer*& buffer : buffers) {
        delete buffer;
        buffer = nullptr;
    }
    currentBuffer = 0;
    fillOffset = 0;
}

void CVorbisTrack::Clear()
{
    // The voice's stream ends before the buffers that may still be queued on it are deleted.
    EndStream();
    DeleteBuffers();
    ClearSynthesis();
}

bool CVorbisTrack::Decode(vorbis_info& info, ogg_packet& packet)
{
    if (!stateReady || !blockReady)
        return true;
    if (vorbis_synthesis(&block, &packet) == 0)
        vorbis_synthesis_blockin(&state, &block);
    float** pcm = nullptr;
    int frames = 0;
    while ((frames = vorbis_synthesis_pcmout(&state, &pcm)) > 0) {
        WritePcm(info, pcm, frames);
        // Marks the frames as consumed; without it vorbis_synthesis_pcmout would return the same
        // ones again and the loop would not end. It comes after WritePcm because pcm points into
        // the synthesis state's own storage.
        vorbis_synthesis_read(&state, frames);
    }
    return true;
}

std::int16_t CVorbisTrack::ToSample(float value)
{
    // Full scale 1.0 becomes 32767.5, rounds to 32768 and is clamped to 32767; -1.0 becomes
    // -32766.5 and ends as -32767.
    const float scaled = static_cast<float>(static_cast<double>(value) * 32767.0 + 0.5);
    return static_cast<std::int16_t>(std::clamp(RoundToInt(scaled), -32768, 32767));
}

void CVorbisTrack::WritePcm(const vorbis_info& info, float** samples, std::int32_t frames)
{
    const std::uint32_t channels = info.channels > 0 ? static_cast<std::uint32_t>(info.channels) : 0;
    Audio::CSoundBuffer* first = buffers[0];
    if (!samples || frames <= 0 || channels == 0 || !first ||
        BytesPerFrame(first->GetFormat()) != channels * 2)
        return;
    const std::uint32_t frameBytes = channels * 2;
    CAudioManager* audio = GetAudioManager();
    std::uint32_t position = 0;
    const std::uint32_t total = static_cast<std::uint32_t>(frames);
    while (position < total) {
        Audio::CSoundBuffer* buffer = buffers[currentBuffer];
        // A full buffer is queued when the next samples arrive, not at the moment it fills. With
        // 16384 of 17640 bytes used, 1024 stereo frames are split: 314 fill the remaining 1256
        // bytes, the buffer is queued, and the other 710 open the next one.
        if (fillOffset >= buffer->GetSize()) {
            if (audio)
                audio->QueueStreamBuffer(voiceSlot, buffer);
            fillOffset = 0;
            currentBuffer = (currentBuffer + 1) % kBufferCount;
            buffer = buffers[currentBuffer];
        }
        const std::uint64_t wanted = std::uint64_t{total - position} * frameBytes;
        const std::uint32_t length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, buffer->GetSize() - fillOffset));
        // When no memory is given, the rest of these samples is dropped and fillOffset keeps its
        // value.
        std::uint8_t* out = buffer->Lock(fillOffset, length);
        if (!out)
            return;
        const std::uint32_t count = length / frameBytes;
        for (std::uint32_t i = 0; i < count; ++i)
            for (std::uint32_t c = 0; c < channels; ++c) {
                const auto sample = static_cast<std::uint16_t>(ToSample(samples[c][position + i]));
                *out++ = static_cast<std::uint8_t>(sample);
                *out++ = static_cast<std::uint8_t>(sample >> 8);
            }
        buffer->Unlock();
        fillOffset += length;
        position += count;
    }
}

bool CVorbisTrack::WantsData() const
{
    CAudioManager* audio = GetAudioManager();
    // Two queued buffers leave the third free to be filled.
    return audio && buffers[0] && audio->GetBuffersQueued(voiceSlot) < 2;
}

float CVorbisTrack::GetTime() const
{
    CAudioManager* audio = GetAudioManager();
    if (!audio || !buffers[0] || buffers[0]->GetSampleRate() <= 0)
        return 0.0f;
    return static_cast<float>(audio->GetSamplesPlayed(voiceSlot)) / static_cast<float>(buffers[0]->GetSampleRate());
}

void CVorbisTrack::Update(float)
{
    CAudioManager* audio = GetAudioManager();
    if (!audio || voiceSlot == -1)
        return;
    // The volume first, so that a voice starting now is heard at it at once.
    const CVector3 zero(0.0f, 0.0f, 0.0f);
    audio->Update3D(voiceSlot, zero, zero, 1.0f, volume, 1.0f, VOLUME_CATEGORY_VIDEO);
    // Waiting for two buffers gives the voice a reserve when it starts; the check runs on each
    // update, so it also resumes a voice after Stop and Play.
    if (audio->GetBuffersQueued(voiceSlot) > 1 && playing)
        audio->SetVoiceState(voiceSlot, 0);
}

void CVorbisTrack::Stop()
{
    CAudioManager* audio = GetAudioManager();
    if (audio && voiceSlot != -1)
        audio->SetVoiceState(voiceSlot, 1);
    playing = false;
}

void CVorbisTrack::Rewind(vorbis_info& info)
{
    // The old synthesis is released before a new one is made over it. The buffers are kept, but a
    // partly filled one is abandoned by resetting the indices, and playing does not change.
    ClearSynthesis();
    InitSynthesis(info);
    EndStream();
    currentBuffer = 0;
    fillOffset = 0;
}

void CVorbisTrack::EndStream()
{
    CAudioManager* audio = GetAudioManager();
    if (audio && voiceSlot != -1)
        audio->EndStream(voiceSlot);
}

} // namespace Video
