/*
 * Pins how decoded floats become 16-bit samples, how a track's play buffers are sized, and how the
 * track feeds its voice. The first two tests call the track class directly, with no film or voice.
 * The last opens a real film through the harness, then pushes PCM into the track by hand, so that
 * queue counts, fill offset and clock can be checked exactly.
 */
#include "tests/video/VideoTestUtil.h"

#include "audio/SoundBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace VideoTest;

TEST(VorbisTrackSamples, SamplesRoundAfterAddingAHalfAndClampToSixteenBits)
{
    struct SCase {
        float value;
        std::int16_t sample;
    };
    // The values follow value * 32767 + 0.5, rounded with halves away from zero, then clamped:
    // -1.0 gives -32766.5 and so -32767, while -2.0 gives -65533.5 and stops at -32768.
    const SCase cases[] = {
        {1.0f, 32767},   // 32768 clamped
        {-1.0f, -32767},
        {0.5f, 16384},
        {-0.5f, -16383}, // the half added first, then halves away from zero
        {0.0f, 1},       // 0.5 rounds away from zero
        {-1.0f / 32767.0f, -1}, // -0.5 after the half: away from zero too
        {2.0f, 32767},
        {-2.0f, -32768},
        {1e9f, 32767},
        {-1e9f, -32768},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Video::CVorbisTrack::ToSample(c.value), c.sample) << c.value;
}

TEST(VorbisTrackSamples, OnlyOneOrTwoChannelsGetBuffersOfATenthOfASecond)
{
    Video::CVorbisTrack track;
    EXPECT_TRUE(track.CreateBuffers(2, 48000));
    // A tenth of 48000 is 4800 frames; two channels of two bytes make 19200 bytes. The sample
    // count is per channel.
    for (std::uint32_t i = 0; i < Video::CVorbisTrack::kBufferCount; ++i) {
        ASSERT_NE(track.GetBuffer(i), nullptr);
        EXPECT_EQ(track.GetBuffer(i)->GetSampleCount(), 4800);
        EXPECT_EQ(track.GetBuffer(i)->GetSize(), 19200u);
        EXPECT_EQ(track.GetBuffer(i)->GetFormat(), SOUND_FORMAT_STEREO16);
    }
    EXPECT_TRUE(track.CreateBuffers(1, 44100));
    EXPECT_EQ(track.GetBuffer(0)->GetSampleCount(), 4410);
    // The mono buffers made just above must be gone after the first refusal: a failed call keeps
    // no earlier buffers.
    for (const std::int32_t channels : {0, 3, 6}) {
        EXPECT_FALSE(track.CreateBuffers(channels, 48000)) << channels;
        EXPECT_EQ(track.GetBuffer(0), nullptr);
    }
    EXPECT_FALSE(track.CreateBuffers(2, 0));
}

class VorbisTrack : public VideoHarness {
protected:
    // The Plain film's started track, its voice given and nothing decoded yet.
    Video::CVorbisTrack* StartTrack()
    {
        WritePack({{"Video/Plain.ogv", MakeFilm(TestFilmRecipes()[0].second)}});
        EXPECT_TRUE(OpenFilm("Video/Plain.ogv"));
        // Order matters: the update answers the sound format with a voice, and the decoder's step
        // then picks that answer up from the command ring.
        player.Update(kStep);
        decoder->Step(0.0f, &stop);
        return SoundTrack();
    }
};

TEST_F(VorbisTrack, OnlyFullBuffersAreQueuedAndTheVoiceStartsOnceTwoWait)
{
    Video::CVorbisTrack* track = StartTrack();
    ASSERT_NE(track, nullptr);
    track->Play();
    const std::int32_t slot = player.GetVoiceSlot();
    CAudioManager& audio = *GetAudioManager();
    vorbis_info info{};
    info.channels = 2;
    // Two and a half buffers of a ramp, left and right apart.
    const std::int32_t frames = 4800 * 2 + 2400;
    std::vector<float> left(frames), right(frames);
    for (std::int32_t i = 0; i < frames; ++i) {
        left[static_cast<std::size_t>(i)] = 0.5f;
        right[static_cast<std::size_t>(i)] = -0.5f;
    }
    float* channels[2] = {left.data(), right.data()};
    track->WritePcm(info, channels, 4800);
    EXPECT_EQ(audio.GetBuffersQueued(slot), 0u) << "a full buffer waits for the next write";
    // Of these 7200 frames, 4800 fill buffer 1 and 2400 go into buffer 2, at four bytes a frame.
    // Buffers 0 and 1 are queued on the way.
    track->WritePcm(info, channels, frames - 4800);
    EXPECT_EQ(audio.GetBuffersQueued(slot), 2u);
    EXPECT_EQ(track->GetCurrentBuffer(), 2u);
    EXPECT_EQ(track->GetFillOffset(), 2400u * 4);
    const std::uint8_t* bytes = track->GetBuffer(0)->GetData();
    EXPECT_EQ(static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8)), 16384);
    EXPECT_EQ(static_cast<std::int16_t>(bytes[2] | (bytes[3] << 8)), -16383);
    EXPECT_EQ(audio.GetVoiceState(slot), 1);
    track->Update(kStep);
    EXPECT_EQ(audio.GetVoiceState(slot), 0) << "two buffers wait: the voice starts";
    EXPECT_FALSE(track->WantsData());
    // This mixes 4800 frames, exactly one buffer, so only one is left waiting and the track asks
    // for more.
    Mix(0.1f);
    EXPECT_TRUE(track->WantsData());
    EXPECT_NEAR(track->GetTime(), 0.1f, 0.001f);

    // Stop keeps the position; a rewind ends the stream and time starts again.
    track->Stop();
    EXPECT_EQ(audio.GetVoiceState(slot), 1);
    EXPECT_FALSE(track->IsPlaying());
    decoder->GetSoundStream()->Rewind();
    Mix(0.01f);
    EXPECT_EQ(track->GetTime(), 0.0f);
    EXPECT_EQ(track->GetCurrentBuffer(), 0u);
    EXPECT_EQ(track->GetFillOffset(), 0u);
    EXPECT_EQ(audio.GetBuffersQueued(slot), 0u);
}

} // namespace
